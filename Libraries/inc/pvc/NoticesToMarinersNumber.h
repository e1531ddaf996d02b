// The number of a notice to mariners: the year and the running number within
// it, which together identify a chart correction and order corrections
// chronologically (by year, then by number).
#pragma once

#include <cstdint>
#include <string>

namespace plat::mfc { class CArchive; }

namespace pvc {

class CNoticesToMarinersNumber {
public:
    int32_t year = 0;
    int32_t number = 0;

    CNoticesToMarinersNumber() = default;
    CNoticesToMarinersNumber(int32_t y, int32_t n) : year(y), number(n) {}

    // "%05i of %04i" of number and year, e.g. "00123 of 2021".
    std::wstring ToText() const;
    // Negative, zero or positive as a is before, equal to or after b.
    static int Compare(const CNoticesToMarinersNumber& a, const CNoticesToMarinersNumber& b);
    // Year then number, each a little-endian int32.
    void Serialize(plat::mfc::CArchive& ar);

    friend bool operator==(const CNoticesToMarinersNumber&, const CNoticesToMarinersNumber&) = default;
    friend bool operator<(const CNoticesToMarinersNumber& a, const CNoticesToMarinersNumber& b)
    {
        return Compare(a, b) < 0;
    }
};

} // namespace pvc
