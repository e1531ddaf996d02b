// Small operations the page builders and the link commands share: the node
// argument that ties a link to a feature record of the current pick, which
// attributes the attribute summaries list, the attribute set headings and
// links of the object class page, the signed time offsets of the tidal
// stream table and a short number text.
#pragma once

#include "pages/HtmlPresentation.h"

#include <cstdint>
#include <string>

namespace s57 {

class CFeature;

// A settings list of two items: the text item (a file for "notes:",
// "image:" and "shellexecute:", else empty), then the record's handle as an
// unsigned 64-bit decimal number.
std::wstring NodeArgument(const CHtmlPresentation::SFeatureNode& record, const std::wstring& text);
// The text item and the handle of a node argument; an absent or non-numeric
// handle reads as 0.
void ReadNodeArgument(const std::wstring& argument, std::wstring& text, uint64_t& handle);

// Whether the attribute summaries list the attribute of the feature (the
// attributes shown elsewhere on the pages are not listed).
bool IsListedAttribute(const CFeature& feature, uint32_t attributeCode);
bool IsListedAttribute(uint32_t objectCode, uint32_t attributeCode);

// The bold label of set 0 "Characteristics", 1 "Presentation" or 2
// "Administration" as the link "attrSet:<set>"; empty for another set.
std::wstring AttributeSetHeading(int set);
// The attribute links of the class's set, in code order, for the attributes
// of the product's catalogue, separated by "&emsp;"; empty for an unknown
// class or set.
std::wstring AttributeSetLinks(uint32_t objectCode, int set, unsigned product);

// "+2h" (60-minute steps), "-1½h" / "+2 h" (30-minute steps), "+1:0"
// (other steps: hours and minutes); zero steps take "-".
std::wstring FormatTimeOffset(int steps, int stepMinutes);
// The value with "%g" in the C locale (a dot, whatever the process's locale).
std::wstring FormatShortNumber(double value);

}  // namespace s57
