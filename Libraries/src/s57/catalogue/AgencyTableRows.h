// The constant rows of the producing-agency table (generated).
#pragma once

#include <cstddef>
#include <cstdint>

namespace s57::detail {

struct SAgencyRow {
  uint16_t code;
  const char* producer;      // two-character S-62 producer code
  uint32_t category;         // 0 IHO member office, 1 other state, 3 international body, 4 other producer
  const wchar_t* country;    // empty for categories 3 and 4
  const char* countryCode;   // ISO 3166-1 alpha-2; empty for categories 3 and 4
  const wchar_t* name;
};

extern const SAgencyRow kAgencyRows[];
extern const size_t kAgencyRowCount;

} // namespace s57::detail
