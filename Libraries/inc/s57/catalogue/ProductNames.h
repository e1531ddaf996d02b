// Short and long names of the S-57 product codes. The short name names a
// product's cell folders in a SENC (so it never changes: stores depend on
// it) and appears in the feature pages; the long name is the product's
// description. Both are empty for a code the table does not hold.
#pragma once

#include <cstdint>
#include <string>

namespace s57 {

std::wstring ProductShortName(uint8_t product);
std::wstring ProductLongName(uint8_t product);

// The product whose short name this is (case-blind); false when none.
bool ProductFromShortName(const std::wstring& shortName, uint8_t& product);

} // namespace s57
