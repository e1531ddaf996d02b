// The look-up table modules of a DAI text (LUPT, ATTC, INST, DISC and LUCM
// in this order) made into look-up entries, in text order. Entries of a
// class the object catalogue does not know are left out with a message;
// "######" entries, the tables' defaults, are kept. For libraries of
// edition 4 or later the entries of one class, geometry and table are
// reordered so that one whose conditions include all of an earlier one's
// comes first. With addObjectNames, classes that can carry OBJNAM get a
// text instruction writing it, before their conditional symbology call.
#pragma once

#include "preslib/Symbology.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace qvx {
class CProgressMonitor;
} // namespace qvx

namespace s57 {

class CPresentationLibrary;

struct SSymbologyImport {
    std::wstring acronym; // the object class, or "######"
    std::shared_ptr<CSymbology> symbology;
};

std::vector<SSymbologyImport> ImportSymbologies(const char* text, size_t length, qvx::CProgressMonitor& monitor,
                                                const CPresentationLibrary* library, bool addObjectNames);

// Whether the text's LBID field gives edition 4 or later (EDTN, its third
// piece, read completely as a number of at least 4).
bool IsEdition4OrLater(const std::wstring& lbid);

// The instruction text with the OBJNAM text instruction of the geometry and
// class added, unless it writes OBJNAM already; unchanged for a class
// without OBJNAM.
std::wstring AddObjectNameInstruction(const std::wstring& instructions, int32_t geometry, uint32_t objectCode,
                                      const std::wstring& acronym);

} // namespace s57
