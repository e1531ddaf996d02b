// The order in which file, folder, chart and settings names are sorted:
// letters without regard to case, runs of digits by their numeric value, so
// "chart2" comes before "chart10" and "Chart007" equals "chart7".
#pragma once

#include <string>
#include <string_view>

// Negative, 0 or positive as a orders before, with or after b.
int CompareNatural(std::wstring_view a, std::wstring_view b);

// True when a orders before b.
bool CompareNaturalLess(std::wstring_view a, std::wstring_view b);

// The ordering as a comparator for sorted containers.
struct CNaturalOrder {
    bool operator()(std::wstring_view a, std::wstring_view b) const { return CompareNatural(a, b) < 0; }
};
