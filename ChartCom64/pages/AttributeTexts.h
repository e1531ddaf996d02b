// The texts one S-57 attribute gives on the feature pages, without a
// presentation: its label, its stored value as the catalogue writes it (or
// the placeholder of the catalogue's failure), its place among a feature's
// lines, a range in nautical miles, a security marking kept as a key=value
// item of a cell's comment, and the acronym orders of the list pages.
//
// Label and value texts are markup: chart and catalogue texts are escaped
// here, before a link is made of them.
#pragma once

#include <cstdint>
#include <string>

namespace s57 {

class CFeature;

// The catalogue's name of the attribute when the catalogue has an acronym
// for it, else "Unknown attribute %d"; escaped.
std::wstring AttributeLabel(uint16_t attribute);
// The catalogue's display text of the stored value, or the placeholder for
// its failure ("<<Unknown attribute code>>", "<<Bad number>>", "<<Not
// found>>", "<<No value>>"); escaped, so placeholders show as text.
std::wstring AttributeValueText(uint16_t attribute, const std::wstring& value);
// The value of the attribute's key (20663 "ido status", 20664 "protective
// marking", 20665 "owner authority", 20666 "caveat"; keys in any case) in
// a ";"-separated key=value text, tokens trimmed of blanks and of the runs
// of double quotes at both ends; a token with more than one "=" is no item.
// As stored (not escaped); empty when absent or for any other attribute.
std::wstring SecurityItem(const std::wstring& text, uint16_t attribute);

// The place of the attribute among a feature's lines: metadata attributes
// 3000 with the switch, else 0 (not shown); 2 and 4 800, 13 801, 75 900, 76
// 901, 107 and 171 1001, 141 1002, 142 1003, 92 1004, 143 1100, 136 and 159
// 1900, other category attributes 1000, every other code 2000.
int AttributeDisplayOrder(uint16_t attribute, bool showMetadataAttributes);

// True and the value times 1852 when the feature has the attribute as a
// number; else false and 0.
bool NauticalMilesAttribute(const CFeature& feature, uint16_t attribute, double& metres);

// Strict orders of codes by their catalogue acronyms, compared code unit by
// code unit (so "CATLIT" goes before "catlit"); codes of equal acronyms
// (two unknown codes, say) are equivalent.
bool AttributeAcronymLess(uint16_t a, uint16_t b);
bool ObjectClassAcronymLess(uint32_t a, uint32_t b);

}  // namespace s57
