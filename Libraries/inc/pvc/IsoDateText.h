// Reading ISO-8601-style date-time texts (basic and extended forms, ordinal
// and week dates, zone designators) with missing fields taken from a default
// date-time, and S-57 date texts: full dates "CCYYMMDD" and periodic dates
// without a year ("--MM", "--MMDD", "0000MMDD") placed in the year before or
// after a reference. Writing is CDateTime::ToIsoText. Nothing throws: readers
// answer false and the caller keeps its default.
#pragma once

#include <pvc/DateTime.h>
#include <pvc/TimeZone.h>

#include <string>

namespace pvc {

// The date characters of a text in compact form ("CCYYMMDD", "-YYMMDD",
// "CCYYDDD", "CCYYWwwd"), every "-" doubled so an omitted field reads "--".
std::wstring IsoDatePart(const std::wstring& text);
// The time characters after the first "T" (digits and "Z"; "-" doubled).
std::wstring IsoTimePart(const std::wstring& text);
// The zone designator at the end of the text ("Z", "+hh:mm", "-hhmm", ...),
// upper-cased; empty when there is none. A signed designator needs a time
// part (a "T" before it), so the day of a date-only text "CCYY-MM-DD" is not
// taken for a zone.
std::wstring IsoZoneDesignator(const std::wstring& text);
// UTC for no designator or "Z", else a fixed-offset zone. False (zone
// unchanged) when the designator's hours or minutes are not numbers.
bool ParseIsoZone(const std::wstring& text, CTimeZone& zone);

// Field readers on the parts above; each answers false and its fallback
// value (year 2000, month 1, day 1, time fields 0) when the field is omitted.
// centuryBase is the default date-time's century times 100 (0 without one).
bool ParseIsoYear(const std::wstring& datePart, int centuryBase, int& year);
bool ParseIsoMonth(const std::wstring& datePart, int year, int& month);
bool ParseIsoDay(const std::wstring& datePart, int year, int& day);
bool ParseIsoHour(const std::wstring& timePart, int& hour);
bool ParseIsoMinute(const std::wstring& timePart, int& minute);
bool ParseIsoSecond(const std::wstring& timePart, int& second);

// Moves a periodic date one year on (forward, when it lies before the
// reference) or back (not forward, when it lies after it).
bool AdjustPeriodicDate(CDateTime& out, const CDateTime& date, const CDateTime& reference, bool forward,
                        const CTimeZone& zone);

// An S-57 date text relative to a reference; on failure out is the reference
// moved a year in the given direction and the answer is false.
bool ParseS57DateText(CDateTime& out, const CDateTime& reference, const std::wstring& text, bool forward,
                      const CDateTime& defaultTime, bool singleDashes);

} // namespace pvc
