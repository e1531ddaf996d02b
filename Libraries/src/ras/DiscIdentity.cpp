/*
 * Compares, orders and labels discs by issue date and description. The description alone splits
 * them into updates and the rest, and each comparison takes that split into account. Dates are
 * compared through one shared day count in UTC.
 */
#include <ras/DiscIdentity.h>

#include <cmath>
#include <cstdio>

#include <pvc/TimeZone.h>
#include <pvcui/DateTimeFormatter.h>
#include <qvx/CompareNatural.h>

namespace ras {

int CDiscIdentity::DayDifference(const CDiscIdentity& other) const
{
    return pvc::CDateTime::CountCalendarSpans(issueDate, other.issueDate, 3, 1.0, pvc::CTimeZone::Utc(),
                                              pvc::DaylightModes::Automatic);
}

bool CDiscIdentity::IsUpdate() const
{
    // The week form is known by its length and first two letters, so WK05_24 counts as an update.
    return description == L"UPDATE" || (description.size() == 7 && description.compare(0, 2, L"WK") == 0);
}

bool CDiscIdentity::IsSame(const CDiscIdentity& other) const
{
    if (DayDifference(other) != 0)
        return false;
    // Two updates of one day are the same whatever their descriptions say.
    if (IsUpdate())
        return other.IsUpdate();
    return description == other.description;
}

bool CDiscIdentity::IsBefore(const CDiscIdentity& other) const
{
    const bool update = IsUpdate(), otherUpdate = other.IsUpdate();
    // Anything that is not an update sorts before an update, whatever the dates.
    if (update != otherUpdate)
        return otherUpdate;
    if (!update) {
        const int order = CompareNatural(description, other.description);
        if (order != 0)
            return order < 0;
    }
    // Reached by updates, and by other discs whose names compare equal.
    return DayDifference(other) < 0;
}

bool CDiscIdentity::IsSameSeriesNotOlder(const CDiscIdentity& other) const
{
    if (IsUpdate() || other.IsUpdate() || description != other.description)
        return false;
    return DayDifference(other) >= 0;
}

std::wstring CDiscIdentity::GetText(const pvcui::CDateTimeFormatter& formatter) const
{
    std::wstring date;
    formatter.Format(date, issueDate);
    return description + L" (" + date + L")";
}

std::wstring CDiscIdentity::GetWeekText() const
{
    if (!IsUpdate())
        return {};
    const pvc::CTimeZone& utc = pvc::CTimeZone::Utc();
    const int day = issueDate.DayOfYear(utc, pvc::DaylightModes::Automatic);
    const int year = issueDate.IsNull() ? 0 : issueDate.Year(utc, pvc::DaylightModes::Automatic);
    // Weeks count from 1 January: day 35 gives 5, day 36 gives 6 and day 365 gives 53.
    const int week = static_cast<int>(std::ceil(day / 7.0));
    wchar_t text[32];
    std::swprintf(text, sizeof text / sizeof text[0], L"WK%02i_%02i", week, year % 100);
    return text;
}

} // namespace ras
