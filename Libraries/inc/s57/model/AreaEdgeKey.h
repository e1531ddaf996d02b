// The edge key of an area feature: the identifiers of its edges, ring by
// ring, in a canonical order, so that features bounded by the same rings
// share one set of faces and find their faces in the cell catalyst. The key
// does not depend on where a ring starts, on its direction, or on the order
// of the rings after the first.
#pragma once

#include <s57/model/CellCatalyst.h>
#include <vc/Edge.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace s57 {

// Edge (its topology part) to its vector record identifier (RCID).
using EdgeIdMap = std::unordered_map<const vc::CEdge*, uint32_t>;

// flags: one byte per edge, bits 0-1 ORNT (1 forwards, else backwards).
// Throws env::CExceptionUser "Failed to find edge in map" for an edge the
// map lacks, "Invalid parameter" when the flags do not match the edges.
AreaEdgeKey MakeAreaEdgeKey(const std::vector<const vc::CEdge*>& edges, const std::vector<uint8_t>& flags,
                            const EdgeIdMap& ids);

// Whether an edge flag byte walks its edge forwards (ORNT 1).
inline bool AreaEdgeForwards(uint8_t flag) { return (flag & 3) == 1; }

} // namespace s57
