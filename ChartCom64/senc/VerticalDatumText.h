// The texts of a cell's vertical and sounding datum codes: the meanings of
// the values of the attribute VERDAT in the attribute catalogue.
#pragma once

#include <s57/catalogue/Catalogue.h>

#include <cstdint>
#include <string>

namespace s57 {

// The meaning of the code, or "<unknown enum value %d>" with the code.
std::wstring VerticalDatumText(uint8_t datum);

// The meaning of the code, or the empty text when the catalogue does not
// list it.
std::wstring VerdatText(uint8_t datum);

} // namespace s57
