// SYMINS02 (a cell's own symbol instructions), aio___01 (the overlay
// information areas) and sdd___01 (source data diagrams). The choices they
// make are exposed for the tests; the procedures themselves are declared
// with the table (ConditionalProcedures.h).
#pragma once

#include <cstdint>
#include <string>

namespace s57 {

class CDrawingList;
class CFeature;

// The colour token of an overlay information area (noinfo NODTA, tempnm
// CHRED, prelnm UINFB with viewing group 50003 on, else CHRED); -1 for any
// other class.
int32_t OverlayAreaColour(const CDrawingList& list, const CFeature& feature);

// Whether sdd___01 handles the feature: M_QUAL when SORIND begins "US,",
// otherwise M_SREL.
bool IsSourceDataDiagram(const CFeature& feature);
// The label of a source data diagram: M_QUAL by CATZOC ("A1" to "U"), else
// its SORDAT year; M_SREL by its SUREND year, else "1:" and the smaller
// scale value in the user's locale. Empty when there is none.
std::wstring SourceDataLabel(const CFeature& feature);

} // namespace s57
