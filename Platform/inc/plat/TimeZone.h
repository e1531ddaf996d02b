// Time zones as the system describes them: one yearly rule with a base bias,
// a standard and a daylight part each with its name, extra bias and the
// local moment of the change (a calendar-style record whose day field is the
// weekday's occurrence in the month, 5 meaning the last). The machine's zone
// is derived from the tz database for the current year; tests inject their
// own. Conversions between UTC and a zone's local time follow the same rule
// record, so a zone stored or handed over keeps its meaning.
//
// Sign convention (as the record defines it): UTC = local time + bias, so a
// zone east of Greenwich has a negative Bias (Central Europe: -60).
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace plat::tz {

// A calendar moment with the field names of the record it mirrors. In a
// transition date of a zone rule, wYear 0 marks the yearly form: occurrence
// wDay (1..5, 5 = last) of weekday wDayOfWeek (0 = Sunday) in wMonth at
// wHour:wMinute. wMonth 0 means "no transition".
struct CSystemTime {
  uint16_t wYear = 0;
  uint16_t wMonth = 0;
  uint16_t wDayOfWeek = 0;
  uint16_t wDay = 0;
  uint16_t wHour = 0;
  uint16_t wMinute = 0;
  uint16_t wSecond = 0;
  uint16_t wMilliseconds = 0;

  friend bool operator==(const CSystemTime&, const CSystemTime&) = default;
};

struct CTimeZoneInfo {
  int32_t Bias = 0;               // minutes; UTC = local + Bias (+ the part's own bias)
  std::wstring StandardName;
  CSystemTime StandardDate;       // local (daylight) time at which standard time begins
  int32_t StandardBias = 0;
  std::wstring DaylightName;
  CSystemTime DaylightDate;       // local (standard) time at which daylight time begins
  int32_t DaylightBias = 0;       // usually -60

  // True when the rule has a yearly change between standard and daylight time.
  bool HasDaylightSaving() const { return StandardDate.wMonth != 0 && DaylightDate.wMonth != 0; }

  friend bool operator==(const CTimeZoneInfo&, const CTimeZoneInfo&) = default;
};

// Ready-made zones.
CTimeZoneInfo Utc();                // both names "UTC", no change
CTimeZoneInfo UsEastern();          // -5 h; daylight from the 2nd Sunday of March 02:00 to the 1st Sunday of November 02:00
CTimeZoneInfo CentralEurope();      // +1 h; daylight from the last Sunday of March 02:00 to the last Sunday of October 03:00

// The machine's zone expressed as a rule for the given year (the current UTC
// year when 0), derived from the C library's view of the tz database (TZ, or
// /etc/localtime). A zone without a change that year has no transition dates.
// When the C library knows no zone, UTC.
CTimeZoneInfo MachineTimeZone(int year = 0);

// The process's current zone: the injected one when a test set one, else the
// machine's zone for the current year.
CTimeZoneInfo CurrentTimeZone();
// Injects a zone for the whole process (nullopt restores the machine's).
void SetCurrentTimeZoneForTesting(std::optional<CTimeZoneInfo> zone);

class CScopedTimeZone {
public:
  explicit CScopedTimeZone(const CTimeZoneInfo& zone);
  ~CScopedTimeZone();
  CScopedTimeZone(const CScopedTimeZone&) = delete;
  CScopedTimeZone& operator=(const CScopedTimeZone&) = delete;
private:
  std::optional<CTimeZoneInfo> m_previous;
};

// The instants (seconds since 1970, UTC) at which daylight time begins and
// standard time begins in a year; nullopt when the rule has no change.
struct CTransitions {
  int64_t daylightBegins = 0;
  int64_t standardBegins = 0;
};
std::optional<CTransitions> TransitionsInYear(const CTimeZoneInfo& zone, int year);

// Whether daylight time is in force at a UTC instant: from the daylight
// change (inclusive) to the standard change (exclusive), read in the year of
// the local standard time; southern rules (standard change first in the
// year) are handled by wrapping around the year end.
bool IsDaylightAt(const CTimeZoneInfo& zone, int64_t utcSeconds);

// UTC -> local seconds (the local wall clock counted as if it were UTC).
int64_t UtcToLocal(const CTimeZoneInfo& zone, int64_t utcSeconds);
// Local -> UTC. Edge hours: a local time in the hour skipped in spring does
// not exist and is read with the standard bias (so 02:30 becomes the instant
// that the clock shows as 03:30 daylight time); a local time in the hour
// repeated in autumn is read as daylight time, its first occurrence.
int64_t LocalToUtc(const CTimeZoneInfo& zone, int64_t localSeconds);

// The same on calendar records (milliseconds kept). They return false for a
// record whose fields are out of range.
bool SystemTimeToTzSpecificLocalTime(const CTimeZoneInfo& zone, const CSystemTime& utc, CSystemTime& local);
bool TzSpecificLocalTimeToSystemTime(const CTimeZoneInfo& zone, const CSystemTime& local, CSystemTime& utc);

// Calendar helpers: seconds since 1970 <-> calendar record (proleptic
// Gregorian, wDayOfWeek filled in). SecondsToSystemTime keeps milliseconds 0.
CSystemTime SecondsToSystemTime(int64_t seconds);
bool SystemTimeToSeconds(const CSystemTime& time, int64_t& seconds);
// The current UTC time as a calendar record, with milliseconds.
CSystemTime SystemTimeNow();

// 100-nanosecond intervals since 1 January 1601 (the stored file-time form)
// <-> calendar record. FileTimeToSystemTime fails beyond the year 30827.
bool FileTimeToSystemTime(uint64_t fileTime, CSystemTime& time);
bool SystemTimeToFileTime(const CSystemTime& time, uint64_t& fileTime);

} // namespace plat::tz
