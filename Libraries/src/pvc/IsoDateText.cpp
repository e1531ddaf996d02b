/*
 * Parses ISO 8601 style texts and S-57 dates into CDateTime values, and writes ISO texts.
 * IsoDatePart and IsoTimePart first reduce a text to a compact form in which an omitted two-digit
 * field appears as two dashes, and the small parsers then read year, month, day, hour, minute and
 * second by offset. ParseIso joins these with the zone and with a default time that fills the
 * gaps. ParseS57DateText works out dates without a year itself and leaves other eight-character
 * texts to ParseIso.
 */
#include <pvc/IsoDateText.h>

#include <pvc/Calendar.h>

#include "TextFormat.h"

#include <cmath>
#include <optional>

namespace pvc {

namespace {

// A field read as a decimal integer: leading zeros skipped, the rest wholly
// digits (at most nine, so it cannot overflow). Empty rest reads 0.
std::optional<int> WholeNumber(const std::wstring& s)
{
    size_t i = 0;
    while (i < s.size() && s[i] == L'0')
        ++i;
    if (s.size() - i > 9)
        return std::nullopt;
    int v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < L'0' || s[i] > L'9')
            return std::nullopt;
        v = v * 10 + (s[i] - L'0');
    }
    return v;
}

int FieldOrZero(const std::wstring& s)
{
    // An unreadable field becomes 0, which the year, month and day parsers reject; in a time field
    // it stands as 0.
    return WholeNumber(s).value_or(0);
}

std::wstring Sub(const std::wstring& s, size_t pos, size_t n)
{
    // substr throws when pos lies beyond the end, so a text that is too short gives an empty field
    // instead.
    return pos < s.size() ? s.substr(pos, n) : std::wstring();
}

std::wstring Upper(const std::wstring& s)
{
    std::wstring r = s;
    for (wchar_t& c : r)
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
    return r;
}

std::wstring DoubleDashes(const std::wstring& s)
{
    // One dash stands for an omitted two-digit field. Doubling it keeps the later fields at their
    // offsets: "--0517" becomes "----0517", with the month at 4 and the day at 6.
    std::wstring r;
    for (wchar_t c : s) {
        r += c;
        if (c == L'-')
            r += L'-';
    }
    return r;
}

std::wstring FoldDashes(const std::wstring& s)
{
    std::wstring r;
    for (size_t i = 0; i < s.size(); ++i) {
        r += s[i];
        // Skips the second dash of a pair, which undoes DoubleDashes.
        if (s[i] == L'-' && i + 1 < s.size() && s[i + 1] == L'-')
            ++i;
    }
    return r;
}

// Day number of an ISO week date: week 1 is the week holding the year's
// first Thursday (so 4 January), weeks start on Monday, weekday 1..7.
int IsoWeekDateDay(int year, int week, int weekday)
{
    const int jan4 = DayCount(year, 1, 4);
    // Monday counts as 0 here. 4 January 2020 was a Saturday, so the offset is 5 and week 1 starts
    // on 30 December 2019.
    const int mondayOffset = (DayOfWeek(year, 1, 4) + 6) % 7;
    return jan4 - mondayOffset + 7 * (week - 1) + (weekday - 1);
}

// The day number a week date or an ordinal date names, when the rest of the
// date part is one of those forms.
std::optional<int> WeekOrOrdinalDay(const std::wstring& rest, int year)
{
    if (!rest.empty() && rest[0] == L'W') {
        const auto week = WholeNumber(Sub(rest, 1, 2));
        const auto weekday = WholeNumber(rest.substr(rest.size() - 1));
        if (rest.size() < 4 || !week || !weekday || *week < 1 || *week > 53 || *weekday < 1 || *weekday > 7)
            return std::nullopt;
        const int day = IsoWeekDateDay(year, *week, *weekday);
        // Week 53 exists only in years with 53 weeks.
        if (day >= IsoWeekDateDay(year + 1, 1, 1))
            return std::nullopt;
        return day;
    }
    // Day 60 is 1 March in 2021 but 29 February in 2020, which is why the year must be known
    // first.
    const auto n = WholeNumber(rest);
    // Day 366 of a common year would be the next year's first day.
    if (!n || *n < 1 || *n > DaysInYear(year))
        return std::nullopt;
    return DayCount(year, 1, 1) + *n - 1;
}

} // namespace

std::wstring IsoDatePart(const std::wstring& text)
{
    std::wstring d = Upper(text);
    const size_t t = d.find(L'T');
    if (t != std::wstring::npos) {
        d = d.substr(0, t);
    } else {
        std::wstring noDots;
        for (wchar_t c : d)
            if (c != L'.')
                noDots += c;
        // The extended date form is ten characters long; keep it whole.
        const bool extended = noDots.size() >= 10 && noDots[4] == L'-' && noDots[7] == L'-';
        d = noDots.substr(0, extended ? 10 : 8);
    }
    // "2024-05-17" becomes "20240517". The joined form is kept only if no dash is left in it, so a
    // text with omitted fields stays as it is.
    if (d.size() == 10 && d[4] == L'-' && d[7] == L'-') {
        const std::wstring join = d.substr(0, 4) + d.substr(5, 2) + d.substr(8, 2);
        if (join.find(L'-') == std::wstring::npos)
            d = join;
    }
    // A two-digit year lacks its century, which a leading dash marks: "24-05-17" becomes "-240517"
    // and, once doubled, "--240517".
    if (d.size() == 8 && d[2] == L'-' && d[5] == L'-') {
        const std::wstring join = d.substr(0, 2) + d.substr(3, 2) + d.substr(6, 2);
        if (join.find(L'-') == std::wstring::npos)
            d = L"-" + join;
    }
    return DoubleDashes(d);
}

std::wstring IsoTimePart(const std::wstring& text)
{
    const std::wstring u = Upper(text);
    const size_t t = u.find(L'T');
    if (t == std::wstring::npos)
        return {};
    std::wstring p;
    for (size_t i = t + 1; i < u.size(); ++i) {
        const wchar_t c = u[i];
        // With the T in front there is no date part, and the first sign is taken as the start of
        // the zone.
        if (t == 0 && (c == L'-' || c == L'+'))
            break;
        if ((c >= L'0' && c <= L'9') || c == L'Z')
            p += c;
        else if (c == L'-')
            p += L"--";
    }
    return p;
}

std::wstring IsoZoneDesignator(const std::wstring& text)
{
    const size_t n = text.size();
    // Looks back over at most six characters, the length of "+hh:mm". Digits and colons are
    // skipped, and the first other character decides.
    const size_t limit = n < 7 ? 0 : n - 6;
    for (size_t i = n; i-- > limit;) {
        const wchar_t c = text[i];
        if ((c >= L'0' && c <= L'9') || c == L':')
            continue;
        const bool sign = c == L'+' || c == L'-';
        if ((sign || c == L'Z' || c == L'z') && i >= 5) {
            // A sign counts only after a T; otherwise the last dash of "2024-05-17" would be read
            // as an offset.
            if (sign && Upper(text.substr(0, i)).find(L'T') == std::wstring::npos)
                return {};
            return Upper(text.substr(i));
        }
        return {};
    }
    return {};
}

bool ParseIsoZone(const std::wstring& text, CTimeZone& zone)
{
    const std::wstring d = IsoZoneDesignator(text);
    // A text without a designator is taken as UTC and counts as success.
    if (d.empty() || d[0] == L'Z') {
        zone = CTimeZone::Utc();
        return true;
    }
    int hours = 0, minutes = 0;
    if (d.size() > 2) {
        const auto h = WholeNumber(d.substr(1, 2));
        if (!h)
            return false;
        hours = *h;
    }
    // "+hh:mm" has the minutes after the colon; the compact "+hhmm" (which
    // ToIsoText writes) right after the hours.
    const size_t minutesAt = d.size() > 3 && d[3] == L':' ? 4 : 3;
    if (d.size() > minutesAt) {
        const auto m = WholeNumber(d.substr(minutesAt, 2));
        if (!m)
            return false;
        minutes = *m;
    }
    double offset = DayFraction(hours, minutes, 0, 0);
    // The bias has the opposite sign to the written offset: "+0200" gives minus two hours, a
    // twelfth of a day.
    if (d[0] == L'+')
        offset = -offset;
    zone = CTimeZone::FromBiasDays(offset);
    return true;
}

bool ParseIsoYear(const std::wstring& d, int centuryBase, int& year)
{
    year = 2000;
    if (d.size() < 4 || d[2] == L'-')
        return false;
    // Only the century is omitted: "--240517" with a century base of 1900 gives 1924.
    if (d[0] == L'-') {
        year = FieldOrZero(d.substr(2, 2)) + centuryBase;
        return true;
    }
    const int y = FieldOrZero(d.substr(0, 4));
    if (y == 0)
        return false;
    year = y;
    return true;
}

bool ParseIsoMonth(const std::wstring& d, int year, int& month)
{
    month = 1;
    if (d.size() < 6)
        return false;
    const std::wstring r = d.substr(4);
    // After the year, two characters are a month and four are month and day. A leading W means a
    // week date, and other lengths are read as an ordinal day.
    if (r[0] != L'W' && (r.size() == 2 || r.size() == 4)) {
        if (r[0] == L'-')
            return false;
        const int m = FieldOrZero(r.substr(0, 2));
        if (m < 1 || m > 12)
            return false;
        month = m;
        return true;
    }
    const auto day = WeekOrOrdinalDay(r, year);
    if (!day)
        return false;
    int y = 0, m = 0, dd = 0;
    CalendarFromDayCount(*day, y, m, dd);
    month = m;
    return true;
}

bool ParseIsoDay(const std::wstring& d, int year, int& day)
{
    day = 1;
    if (d.size() < 7)
        return false;
    const std::wstring r = d.substr(4);
    if (r[0] != L'W' && r.size() == 4) {
        if (r[2] == L'-')
            return false;
        const int v = FieldOrZero(r.substr(2, 2));
        if (v < 1 || v > 31)
            return false;
        day = v;
        return true;
    }
    // Week and ordinal dates are resolved again here just as in ParseIsoMonth, so month and day
    // come from the same day number.
    const auto n = WeekOrOrdinalDay(r, year);
    if (!n)
        return false;
    int y = 0, m = 0, dd = 0;
    CalendarFromDayCount(*n, y, m, dd);
    day = dd;
    return true;
}

namespace {
bool TimeField(const std::wstring& p, size_t at, int& value)
{
    // The offsets refer to the output of IsoTimePart, where colons are gone. A field is present
    // only if both of its characters exist and the first is not a dash.
    value = 0;
    if (p.size() < at + 2 || p[at] == L'-')
        return false;
    value = FieldOrZero(p.substr(at, 2));
    return true;
}
} // namespace

bool ParseIsoHour(const std::wstring& p, int& hour) { return TimeField(p, 0, hour); }
bool ParseIsoMinute(const std::wstring& p, int& minute) { return TimeField(p, 2, minute); }
bool ParseIsoSecond(const std::wstring& p, int& second) { return TimeField(p, 4, second); }

bool CDateTime::ParseIso(CDateTime& out, const std::wstring& text, const CDateTime& defaultTime, bool foldDashes)
{
    out = CDateTime();
    if (text.size() < 4)
        return false;
    const std::wstring copy = foldDashes ? FoldDashes(text) : text;

    CTimeZone zone = CTimeZone::Local();
    // The zone comes first because the default time is split in it. The local zone remains only
    // when a designator is found but its digits cannot be read.
    ParseIsoZone(copy, zone);

    int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    int centuryBase = 0;
    if (!defaultTime.IsNull()) {
        int ms = 0;
        defaultTime.SplitDate(year, month, day, zone, DaylightModes::Automatic);
        defaultTime.SplitTime(hour, minute, second, ms, zone, DaylightModes::Automatic);
        // A default in 2024 gives 2000, so a two-digit year falls in the default's century.
        centuryBase = year / 100 * 100;
    }

    const std::wstring d = IsoDatePart(copy);
    const std::wstring p = IsoTimePart(copy);
    int v = 0;
    if (ParseIsoYear(d, centuryBase, v))
        year = v;
    // A week date can start in the previous year or end in the next, so it
    // decides the year as well as month and day.
    std::optional<int> weekDay;
    if (d.size() >= 6 && d[4] == L'W')
        weekDay = WeekOrOrdinalDay(d.substr(4), year);
    if (weekDay) {
        // "2020W011" is 30 December 2019, so the year changes from 2020 to 2019 here.
        CalendarFromDayCount(*weekDay, year, month, day);
    } else {
        if (ParseIsoMonth(d, year, v))
            month = v;
        if (ParseIsoDay(d, year, v))
            day = v;
    }
    if (ParseIsoHour(p, v))
        hour = v;
    if (ParseIsoMinute(p, v))
        minute = v;
    if (ParseIsoSecond(p, v))
        second = v;

    out = FromLocalFields(year, month, day, hour, minute, second, 0.0, zone, DaylightModes::Automatic);
    return !out.IsNull();
}

bool CDateTime::ParseIsoWithoutDefault(CDateTime& out, const std::wstring& text)
{
    return ParseIso(out, text, CDateTime(), false);
}

std::wstring CDateTime::ToIsoText(const CDateTime& t, const CTimeZone& zone, unsigned f)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
    t.SplitDate(year, month, day, zone, DaylightModes::Automatic);
    t.SplitTime(hour, minute, second, ms, zone, DaylightModes::Automatic);

    const bool C = f & IsoFields::Century, Y = f & IsoFields::Year, M = f & IsoFields::Month, D = f & IsoFields::Day;
    const bool h = f & IsoFields::Hour, mi = f & IsoFields::Minute, s = f & IsoFields::Second;
    const bool S = f & IsoFields::Separators;
    const bool datePart = C || Y || M || D;
    const bool timePart = h || mi || s;

    std::wstring out;
    auto two = [&out](int v) { out += detail::FormatW(L"%02d", v); };
    // The year is written in two halves, 20 and 24 for 2024. A date field left out gets a dash
    // only when a later field follows: month and day alone give "--0517".
    if (C)
        two(year / 100);
    else if (Y || M || D)
        out += L"-";
    if (datePart) {
        if (Y)
            two(year % 100);
        else if (M || D || timePart)
            out += L"-";
        if (S)
            out += L"-";
        if (M)
            two(month);
        else if (D || timePart)
            out += L"-";
        if (S)
            out += L"-";
        if (D)
            two(day);
        else if (timePart)
            out += L"-";
    }
    if (f & IsoFields::TimeDesignator) {
        out += L"T";
    } else if (S && datePart) {
        // A date with separators ends here, without a trailing space, when neither time nor zone
        // is wanted.
        if (!timePart && !(f & IsoFields::Zone))
            return out;
        out += L" ";
    }
    if (timePart) {
        if (h)
            two(hour);
        else
            out += L"-";
        if (S)
            out += L":";
        if (mi)
            two(minute);
        else if (s)
            out += L"-";
        if (S)
            out += L":";
        if (s)
            two(second);
        else
            out += L"-";
        if (f & IsoFields::Millisecond)
            out += detail::FormatW(L".%03d", ms);
        if (f & IsoFields::Zone) {
            if (zone.IsUtc()) {
                out += L"Z";
            } else {
                // The offset in force at the instant, matching the fields
                // above (in summer the daylight offset), so that the text
                // names the same instant when read back.
                const int selector = CTimeZone::TextModeAt(t, zone, DaylightModes::Automatic);
                const double bias = zone.BiasDays(selector).Days();
                const CDateTimeSpan magnitude = std::fabs(bias);
                // A negative bias is written with a plus, matching the sign change in
                // ParseIsoZone. The absolute value keeps signs out of the hours and minutes.
                out += detail::FormatW(L"%c%02d%02d", bias < 0.0 ? L'+' : L'-', magnitude.Hours(), magnitude.Minutes());
            }
        }
    }
    return out;
}

bool AdjustPeriodicDate(CDateTime& out, const CDateTime& date, const CDateTime& reference, bool forward,
                        const CTimeZone& zone)
{
    CDateTime d = date;
    // Moves by one year at most, and a date equal to the reference stays. With a reference of 17
    // November 2024 and forward set, 5 January 2024 becomes 5 January 2025.
    if (forward && d < reference)
        d = CDateTime::NextYear(d, zone);
    else if (!forward && d > reference)
        d = CDateTime::PreviousYear(d, zone);
    out = d;
    return !out.IsNull();
}

bool ParseS57DateText(CDateTime& out, const CDateTime& reference, const std::wstring& text, bool forward,
                      const CDateTime& defaultTime, bool singleDashes)
{
    std::wstring copy = singleDashes ? text : DoubleDashes(text);
    CTimeZone zone = CTimeZone::Utc();
    ParseIsoZone(copy, zone);
    // Four zeros in place of the year mean that there is none: "00000517" becomes "--0517" and
    // takes the periodic branch.
    if (copy.size() == 8 && copy.compare(0, 4, L"0000") == 0)
        copy = L"--" + copy.substr(4);

    CDateTime date;
    bool parsed = false;
    const bool periodic = copy.size() >= 2 && copy[0] == L'-' && copy[1] == L'-';
    if (copy.size() == 4 && periodic) {
        const auto month = WholeNumber(copy.substr(2, 2));
        if (month && *month >= 1 && *month <= 12) {
            const int y = reference.Year(zone, DaylightModes::Automatic);
            date = CDateTime::FromLocal(y, *month, 1, 0.5, zone, DaylightModes::Automatic);
            parsed = true;
        }
    } else if (copy.size() == 6 && periodic) {
        const auto month = WholeNumber(copy.substr(2, 2));
        auto day = WholeNumber(copy.substr(4, 2));
        if (month && day && *month >= 1 && *month <= 12) {
            const int y = reference.Year(zone, DaylightModes::Automatic);
            // Day 31 stands for the last day of the month, and 29 February falls back to 28 in a
            // common year. Other days beyond the month's end, such as 30 February, leave the text
            // unparsed.
            if (*day == 31)
                *day = DaysInMonth(y, *month);
            if (*month == 2 && *day == 29 && !IsLeapYear(y))
                *day = 28;
            if (*day >= 1 && *day <= DaysInMonth(y, *month)) {
                date = CDateTime::FromLocal(y, *month, *day, 0.5, zone, DaylightModes::Automatic);
                parsed = true;
            }
        }
    } else if (copy.size() == 8) {
        // IsoDatePart doubles dashes itself, so ParseIso is told to fold the doubled ones first.
        parsed = CDateTime::ParseIso(date, copy, defaultTime, true);
    }
    if (parsed)
        return AdjustPeriodicDate(out, date, reference, forward, zone);
    // Even when nothing could be parsed, out receives a date one year from the reference, and only
    // the return value tells the two cases apart.
    out = forward ? CDateTime::NextYear(reference, zone) : CDateTime::PreviousYear(reference, zone);
    return false;
}

} // namespace pvc
