#include <pvc/NoticesToMarinersNumber.h>

#include <plat/Archive.h>

#include "TextFormat.h"

#include <algorithm>

namespace pvc {

std::wstring CNoticesToMarinersNumber::ToText() const
{
    return detail::FormatW(L"%05i of %04i", number, year);
}

int CNoticesToMarinersNumber::Compare(const CNoticesToMarinersNumber& a, const CNoticesToMarinersNumber& b)
{
    // The difference of two int32 can leave the int range; keep its sign.
    const int64_t d = a.year != b.year ? int64_t{a.year} - b.year : int64_t{a.number} - b.number;
    return static_cast<int>(std::clamp<int64_t>(d, INT32_MIN, INT32_MAX));
}

void CNoticesToMarinersNumber::Serialize(plat::mfc::CArchive& ar)
{
    if (ar.IsStoring())
        ar << year << number;
    else
        ar >> year >> number;
}

} // namespace pvc
