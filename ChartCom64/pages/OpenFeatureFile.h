// Which file a page's "shellexecute:" command may hand to the desktop. The
// command comes from a page built of chart data, so it opens nothing but a
// document of the named record's own feature: the file its TXTDSC, NTXTDS or
// PICREP names (a plain file name), found in its cell's auxiliary folder as
// the pages find it (FeatureAuxiliaryFile: exact spelling, else ignoring
// case), whose real path (links followed) stays inside that folder, and which is a
// picture or a PDF (never a page, a script, a desktop entry or a program).
#pragma once

#include "pages/HtmlPresentation.h"

#include <cstdint>
#include <string>

namespace s57 {

class CFeature;

// The file name the feature's TXTDSC (158), NTXTDS (304) or PICREP (120)
// gives: the value when it is a plain file name (no "/", "\" or ":", not
// ".."), with ".txt" added to a text description without a "."; else empty.
std::wstring FeatureFileName(const CFeature& feature, uint16_t attributeCode);

// .pdf, .jpg, .jpeg, .png, .gif, .bmp, .tif or .tiff, in any case.
bool IsOpenableDocument(const std::wstring& name);

// The real path (UTF-8) of the target when it may be opened for the record,
// else empty.
std::string OpenableFeatureFile(const CHtmlPresentation& presentation, const CHtmlPresentation::SFeatureNode& record,
                                const std::wstring& target);

}  // namespace s57
