// The country names of cell names (two-letter codes) and AML data set names
// (three-letter codes). Most digraphs follow FIPS 10-4 and most trigraphs ISO
// 3166-1 alpha-3, but the table also holds regions, NATO bodies, exercise
// countries and former states: the table is the definition, and its order
// decides which of two rows with one code answers.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace s57 {

// The name of the first row with that digraph (case-blind); empty for "--"
// and for a code no row holds.
std::wstring CountryNameFromDigraph(const std::wstring& code);

// The name of the first row with that trigraph (case-blind); empty for "---"
// and for a code no row holds.
std::wstring CountryNameFromTrigraph(const std::wstring& code);

// One row of the table: digraph ("--" in one row), trigraph ("---" in
// four), English name.
struct SCountryRow {
  const wchar_t* digraph;
  const wchar_t* trigraph;
  const wchar_t* name;
};

// The rows in table order (where a code occurs twice, the first row answers).
std::span<const SCountryRow> CountryTable();

// The number of rows of the table.
size_t CountryTableSize();

} // namespace s57
