/*
 * Computes time zone changes and converts between UTC, local time, calendar fields and file times.
 * Moments are int64_t seconds since 1970, and a local moment is its wall clock counted as if it
 * were UTC. Biases are minutes with UTC = local + bias, the opposite sign of the C library's
 * offsets. A zone's yearly rules become UTC moments in TransitionsInYear, IsDaylightAt compares
 * against those, and both conversion directions build on it. The current zone is the machine's,
 * derived by probing localtime_r through a year, unless a zone has been injected; one mutex guards
 * both.
 */
#include "plat/TimeZone.h"

#include "plat/Text.h"

#include <mutex>
#include <vector>

#include <time.h>

namespace plat::tz {

namespace {

constexpr int64_t kSecondsPerDay = 86400;
// Seconds from 1 January 1601 to 1 January 1970.
constexpr int64_t kFileTimeEpochOffset = 11644473600LL;

// Days since 1970-01-01 of a proleptic Gregorian date (exact for all years).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so January and February belong to the year before and the leap
  // day comes last, where it shifts no other month.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of the March-based year: 153 days per five months reproduces the 31 and 30 day pattern. 1
  // January is month 10 there, (153 * 10 + 2) / 5 = 306.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 146097 days make a 400-year era; 719468 is the count from 1 March of year 0 to 1 January 1970,
  // so that date gives 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, with the same eras and March-based years.
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out before dividing by 365. The last term matters on an era's final day:
  // 146096 - 100 + 4 - 1 = 145999 gives year 399, where 146000 would give 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
}

bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must be 1 to 12, since it indexes the table; callers with outside data check it first.
unsigned DaysInMonth(int64_t y, unsigned m) {
  static constexpr unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// 0 = Sunday.
unsigned WeekdayFromDays(int64_t z) {
  // Day 0 was a Thursday, hence the 4. The remainder is negative for early dates: day -5 gives -1,
  // corrected to 6, a Saturday.
  const int64_t w = (z + 4) % 7;
  return static_cast<unsigned>(w < 0 ? w + 7 : w);
}

// Rounds down where plain division rounds toward zero, so second -1 falls on day -1, 31 December
// 1969, and not on day 0.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// The local moment (seconds, wall clock counted as UTC) of a rule's change in
// a year; nullopt when the record describes no valid change.
std::optional<int64_t> ChangeMoment(const CSystemTime& date, int64_t year) {
  if (date.wMonth < 1 || date.wMonth > 12 || date.wHour > 23 || date.wMinute > 59 || date.wSecond > 59)
    return std::nullopt;
  unsigned day = 0;
  if (date.wYear != 0) {
    // Absolute form: the change happens on that date only.
    if (date.wYear != year || date.wDay < 1 || date.wDay > DaysInMonth(year, date.wMonth)) return std::nullopt;
    day = date.wDay;
  } else {
    // In the yearly form wDay is not a date but the weekday's occurrence, 1 to 5, with 5 for the
    // last.
    if (date.wDay < 1 || date.wDay > 5 || date.wDayOfWeek > 6) return std::nullopt;
    const unsigned first = WeekdayFromDays(DaysFromCivil(year, date.wMonth, 1));
    // The second Sunday of March 2024: the 1st is a Friday (5), so 1 + 2 + 7 = 10. A fifth
    // occurrence may overshoot and steps back by weeks: the last Sunday of October 2024 comes out
    // as 34, then 27.
    day = 1 + (date.wDayOfWeek + 7 - first) % 7 + 7 * (date.wDay - 1u);
    while (day > DaysInMonth(year, date.wMonth)) day -= 7;
  }
  return DaysFromCivil(year, date.wMonth, day) * kSecondsPerDay + date.wHour * 3600 + date.wMinute * 60 +
         date.wSecond;
}

int64_t YearOf(int64_t seconds) {
  int64_t y;
  unsigned m, d;
  CivilFromDays(FloorDiv(seconds, kSecondsPerDay), y, m, d);
  return y;
}

// Not recursive: a function holding it must not call MachineTimeZone or CurrentTimeZone.
std::mutex& ZoneMutex() {
  static std::mutex m;
  return m;
}
// Empty means the machine's zone applies. Use it only with ZoneMutex held.
std::optional<CTimeZoneInfo>& InjectedZone() {
  static std::optional<CTimeZoneInfo> zone;
  return zone;
}

// YearlyRule(11, 0, 1, 2) is the first Sunday in November at 02:00.
CSystemTime YearlyRule(unsigned month, unsigned weekday, unsigned occurrence, unsigned hour) {
  CSystemTime t;
  t.wMonth = static_cast<uint16_t>(month);
  t.wDayOfWeek = static_cast<uint16_t>(weekday);
  t.wDay = static_cast<uint16_t>(occurrence);
  t.wHour = static_cast<uint16_t>(hour);
  return t;
}

// A local moment as a yearly rule: the weekday's occurrence in its month,
// with the last occurrence written as 5.
CSystemTime RuleFromLocal(int64_t localSeconds) {
  CSystemTime t = SecondsToSystemTime(localSeconds);
  const unsigned dim = DaysInMonth(t.wYear, t.wMonth);
  // A day with no same weekday left in the month is the last one: 27 October gives 34 > 31, so 5.
  // 10 March gives 9 / 7 + 1 = 2.
  t.wDay = t.wDay + 7u > dim ? 5 : static_cast<uint16_t>((t.wDay - 1) / 7 + 1);
  // Year 0 selects the yearly form in ChangeMoment.
  t.wYear = 0;
  t.wMilliseconds = 0;
  return t;
}

// The offset is in seconds east of UTC, so UTC+1 is 3600 here and -60 as a Bias.
struct CLocalState {
  long offset = 0;
  bool dst = false;
  std::string name;
};

// A time the C library cannot convert yields the default state: offset 0, no daylight time, no
// name.
CLocalState StateAt(int64_t t) {
  const time_t tt = static_cast<time_t>(t);
  struct tm tm {};
  CLocalState s;
  if (!localtime_r(&tt, &tm)) return s;
  s.offset = tm.tm_gmtoff;
  s.dst = tm.tm_isdst > 0;
  if (tm.tm_zone) s.name = tm.tm_zone;
  return s;
}

} // namespace

CTimeZoneInfo Utc() {
  CTimeZoneInfo z;
  z.StandardName = L"UTC";
  z.DaylightName = L"UTC";
  return z;
}

CTimeZoneInfo UsEastern() {
  CTimeZoneInfo z;
  z.Bias = 300;
  z.StandardName = L"Eastern Standard Time";
  z.StandardDate = YearlyRule(11, 0, 1, 2);
  z.DaylightName = L"Eastern Daylight Time";
  z.DaylightDate = YearlyRule(3, 0, 2, 2);
  z.DaylightBias = -60;
  return z;
}

// The end is given as 03:00 because the clock still shows summer time then; both changes fall at
// 01:00 UTC.
CTimeZoneInfo CentralEurope() {
  CTimeZoneInfo z;
  z.Bias = -60;
  z.StandardName = L"Central European Standard Time";
  z.StandardDate = YearlyRule(10, 0, 5, 3);
  z.DaylightName = L"Central European Summer Time";
  z.DaylightDate = YearlyRule(3, 0, 5, 2);
  z.DaylightBias = -60;
  return z;
}

// Builds yearly rules from the changes observed in the given year; 0 means the current year, taken
// in UTC.
CTimeZoneInfo MachineTimeZone(int year) {
  std::lock_guard lock(ZoneMutex());
  // localtime_r is not required to read the zone setting itself, so it is refreshed here.
  tzset();
  if (year == 0) year = static_cast<int>(YearOf(static_cast<int64_t>(::time(nullptr))));
  const int64_t begin = DaysFromCivil(year, 1, 1) * kSecondsPerDay;
  const int64_t end = DaysFromCivil(year + 1, 1, 1) * kSecondsPerDay;

  // Walk the year by days and pin each change of the local state down to the
  // second; tz rules change at most a few times a year.
  struct CChange {
    int64_t at;
    CLocalState before, after;
  };
  std::vector<CChange> changes;
  CLocalState previous = StateAt(begin);
  const CLocalState first = previous;
  for (int64_t t = begin + kSecondsPerDay; t <= end; t += kSecondsPerDay) {
    CLocalState now = StateAt(t);
    // The name is not compared, so a mere renaming counts as no change.
    if (now.offset != previous.offset || now.dst != previous.dst) {
      int64_t lo = t - kSecondsPerDay, hi = t;  // state(lo) == previous, state(hi) == now
      // Halves the day until lo and hi are adjacent, about 17 steps; hi is then the first second
      // of the new state.
      while (hi - lo > 1) {
        const int64_t mid = lo + (hi - lo) / 2;
        const CLocalState s = StateAt(mid);
        if (s.offset == previous.offset && s.dst == previous.dst) lo = mid;
        else hi = mid;
      }
      changes.push_back({hi, previous, now});
    }
    previous = now;
  }

  // The standard part: the last non-daylight state seen in the year.
  CLocalState standard = first;
  if (standard.dst) standard.offset = 0;
  bool haveStandard = !first.dst;
  for (const auto& c : changes)
    if (!c.after.dst) {
      standard = c.after;
      haveStandard = true;
    }

  CTimeZoneInfo z;
  const std::optional<CChange> toDaylight = [&]() -> std::optional<CChange> {
    for (const auto& c : changes)
      if (!c.before.dst && c.after.dst) return c;
    return std::nullopt;
  }();
  // Searched from the end, while the start is the first one found, so a short break within
  // daylight time does not split the period.
  const std::optional<CChange> toStandard = [&]() -> std::optional<CChange> {
    for (auto it = changes.rbegin(); it != changes.rend(); ++it)
      if (it->before.dst && !it->after.dst) return *it;
    return std::nullopt;
  }();
  if (!haveStandard) {
    // Daylight time all year (a permanent offset flagged as daylight): treat it as standard.
    standard = first;
  }
  z.Bias = static_cast<int32_t>(-standard.offset / 60);
  z.StandardName = text::FromUtf8(standard.name.empty() ? std::string("UTC") : standard.name);
  z.DaylightName = z.StandardName;
  // A rule needs both changes. A year with only one, such as when a zone gives up daylight time,
  // yields a fixed bias.
  if (haveStandard && toDaylight && toStandard) {
    const CLocalState& daylight = toDaylight->after;
    z.DaylightBias = static_cast<int32_t>(-(daylight.offset - standard.offset) / 60);
    z.DaylightName = text::FromUtf8(daylight.name);
    z.DaylightDate = RuleFromLocal(toDaylight->at + standard.offset);
    // The moment is UTC; adding the offset in force before the change gives the wall clock that
    // TransitionsInYear expects. For Central Europe, 01:00 UTC plus 7200 seconds is 03:00.
    z.StandardDate = RuleFromLocal(toStandard->at + toStandard->before.offset);
  }
  return z;
}

// The lock is released before MachineTimeZone is called, since that takes the same mutex.
CTimeZoneInfo CurrentTimeZone() {
  {
    std::lock_guard lock(ZoneMutex());
    if (InjectedZone()) return *InjectedZone();
  }
  return MachineTimeZone();
}

void SetCurrentTimeZoneForTesting(std::optional<CTimeZoneInfo> zone) {
  std::lock_guard lock(ZoneMutex());
  InjectedZone() = std::move(zone);
}

// Replaces the zone for the whole process, all threads included, and remembers the one before.
// Nested scopes must end in reverse order for the right one to return.
CScopedTimeZone::CScopedTimeZone(const CTimeZoneInfo& zone) {
  std::lock_guard lock(ZoneMutex());
  m_previous = InjectedZone();
  InjectedZone() = zone;
}

CScopedTimeZone::~CScopedTimeZone() {
  std::lock_guard lock(ZoneMutex());
  InjectedZone() = m_previous;
}

// Gives both changes in UTC, or nullopt if either rule is invalid for that year. For UsEastern in
// 2024, 10 March 02:00 plus 300 minutes is 07:00 UTC, and 3 November 02:00 plus 240 minutes is
// 06:00 UTC.
std::optional<CTransitions> TransitionsInYear(const CTimeZoneInfo& zone, int year) {
  if (!zone.HasDaylightSaving()) return std::nullopt;
  const auto d = ChangeMoment(zone.DaylightDate, year);
  const auto s = ChangeMoment(zone.StandardDate, year);
  if (!d || !s) return std::nullopt;
  CTransitions t;
  // Each change is given in the local time in force before it.
  t.daylightBegins = *d + int64_t{zone.Bias + zone.StandardBias} * 60;
  t.standardBegins = *s + int64_t{zone.Bias + zone.DaylightBias} * 60;
  return t;
}

bool IsDaylightAt(const CTimeZoneInfo& zone, int64_t utcSeconds) {
  // The rules belong to local years, so the year is taken from local standard time and not from
  // UTC.
  const int64_t localStandard = utcSeconds - int64_t{zone.Bias + zone.StandardBias} * 60;
  const auto t = TransitionsInYear(zone, static_cast<int>(YearOf(localStandard)));
  if (!t) return false;
  if (t->daylightBegins < t->standardBegins)
    return utcSeconds >= t->daylightBegins && utcSeconds < t->standardBegins;
  // Southern zones begin daylight time late in the year and end it early, so it covers both ends
  // of the year.
  return utcSeconds >= t->daylightBegins || utcSeconds < t->standardBegins;
}

int64_t UtcToLocal(const CTimeZoneInfo& zone, int64_t utcSeconds) {
  const int32_t bias = zone.Bias + (IsDaylightAt(zone, utcSeconds) ? zone.DaylightBias : zone.StandardBias);
  return utcSeconds - int64_t{bias} * 60;
}

int64_t LocalToUtc(const CTimeZoneInfo& zone, int64_t localSeconds) {
  const int64_t asStandard = localSeconds + int64_t{zone.Bias + zone.StandardBias} * 60;
  if (!zone.HasDaylightSaving()) return asStandard;
  // Example in UsEastern, 2024: 01:30 on 3 November reads as 05:30 UTC, before the 06:00 change,
  // so daylight holds. 02:30 on 10 March reads as 06:30 UTC, before daylight begins, so the
  // standard reading, 07:30 UTC, is used.
  const int64_t asDaylight = localSeconds + int64_t{zone.Bias + zone.DaylightBias} * 60;
  // Daylight reading wins wherever it is consistent, which covers the repeated
  // autumn hour; everything else, the skipped spring hour included, is read
  // with the standard bias.
  return IsDaylightAt(zone, asDaylight) ? asDaylight : asStandard;
}

// Rounding the day down keeps the rest within 0 to 86399 for moments before 1970 too. Milliseconds
// are left to the callers, and the year has to fit 16 bits.
CSystemTime SecondsToSystemTime(int64_t seconds) {
  const int64_t days = FloorDiv(seconds, kSecondsPerDay);
  const int64_t rest = seconds - days * kSecondsPerDay;
  int64_t y;
  unsigned m, d;
  CivilFromDays(days, y, m, d);
  CSystemTime t;
  t.wYear = static_cast<uint16_t>(y);
  t.wMonth = static_cast<uint16_t>(m);
  t.wDay = static_cast<uint16_t>(d);
  t.wDayOfWeek = static_cast<uint16_t>(WeekdayFromDays(days));
  t.wHour = static_cast<uint16_t>(rest / 3600);
  t.wMinute = static_cast<uint16_t>(rest / 60 % 60);
  t.wSecond = static_cast<uint16_t>(rest % 60);
  return t;
}

// Leaves seconds untouched on failure. The weekday is not checked, and valid milliseconds are
// dropped, so callers carry them over themselves.
bool SystemTimeToSeconds(const CSystemTime& time, int64_t& seconds) {
  if (time.wMonth < 1 || time.wMonth > 12 || time.wDay < 1 || time.wDay > DaysInMonth(time.wYear, time.wMonth) ||
      time.wHour > 23 || time.wMinute > 59 || time.wSecond > 59 || time.wMilliseconds > 999)
    return false;
  seconds = DaysFromCivil(time.wYear, time.wMonth, time.wDay) * kSecondsPerDay + time.wHour * 3600 +
            time.wMinute * 60 + time.wSecond;
  return true;
}

CSystemTime SystemTimeNow() {
  struct timespec ts {};
  clock_gettime(CLOCK_REALTIME, &ts);
  CSystemTime t = SecondsToSystemTime(ts.tv_sec);
  t.wMilliseconds = static_cast<uint16_t>(ts.tv_nsec / 1000000);
  return t;
}

bool SystemTimeToTzSpecificLocalTime(const CTimeZoneInfo& zone, const CSystemTime& utc, CSystemTime& local) {
  int64_t s = 0;
  if (!SystemTimeToSeconds(utc, s)) return false;
  // Read before local is written, so both arguments may be the same object. Biases are whole
  // minutes and leave the milliseconds as they are.
  const uint16_t ms = utc.wMilliseconds;
  local = SecondsToSystemTime(UtcToLocal(zone, s));
  local.wMilliseconds = ms;
  return true;
}

bool TzSpecificLocalTimeToSystemTime(const CTimeZoneInfo& zone, const CSystemTime& local, CSystemTime& utc) {
  int64_t s = 0;
  if (!SystemTimeToSeconds(local, s)) return false;
  const uint16_t ms = local.wMilliseconds;
  utc = SecondsToSystemTime(LocalToUtc(zone, s));
  utc.wMilliseconds = ms;
  return true;
}

bool FileTimeToSystemTime(uint64_t fileTime, CSystemTime& time) {
  if (fileTime > 0x7FFFFFFFFFFFFFFFULL) return false;
  // File times count 100-nanosecond steps from 1601: 116444736000000000 gives 11644473600 seconds,
  // which is 0 here. Anything finer than a millisecond is lost.
  const int64_t seconds = static_cast<int64_t>(fileTime / 10000000) - kFileTimeEpochOffset;
  CSystemTime t = SecondsToSystemTime(seconds);
  t.wMilliseconds = static_cast<uint16_t>(fileTime / 10000 % 1000);
  time = t;
  return true;
}

bool SystemTimeToFileTime(const CSystemTime& time, uint64_t& fileTime) {
  int64_t s = 0;
  // Earlier years would give a negative count, which the unsigned result cannot hold.
  if (time.wYear < 1601 || !SystemTimeToSeconds(time, s)) return false;
  fileTime = static_cast<uint64_t>(s + kFileTimeEpochOffset) * 10000000ULL + time.wMilliseconds * 10000ULL;
  return true;
}

} // namespace plat::tz
