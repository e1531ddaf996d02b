/*
 * Checks calendar arithmetic, daylight-saving rules and the choice of time zone against fixed
 * dates worked out beforehand. Two helpers translate between calendar fields and seconds since
 * 1970, so the tables can state instants as readable text; both go through the conversions that
 * the first test checks, so a fault there shows up in the later tests too. Local times are held
 * the same way, as the wall clock's fields counted as if they were UTC. The tests that depend on
 * the machine's zone change TZ or the current zone through scoped objects, which put the earlier
 * state back when their block ends.
 */
#include <plat/TimeZone.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <time.h>

using namespace plat::tz;

namespace {

// Overloads the library's Utc(), which takes no arguments and gives a zone; the argument list
// decides which one a table row means. The weekday is left unset, so the conversion must not
// depend on it. A refused date is recorded as a test failure, and the rows then carry on with 0.
int64_t Utc(int y, int mo, int d, int h, int mi, int s = 0) {
  CSystemTime t;
  t.wYear = static_cast<uint16_t>(y);
  t.wMonth = static_cast<uint16_t>(mo);
  t.wDay = static_cast<uint16_t>(d);
  t.wHour = static_cast<uint16_t>(h);
  t.wMinute = static_cast<uint16_t>(mi);
  t.wSecond = static_cast<uint16_t>(s);
  int64_t seconds = 0;
  EXPECT_TRUE(SystemTimeToSeconds(t, seconds));
  return seconds;
}

// Milliseconds are not printed. Six 16-bit fields of at most five digits, five separators and the
// terminator need 36 bytes, so the buffer holds any record.
std::string Text(int64_t seconds) {
  const CSystemTime t = SecondsToSystemTime(seconds);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                t.wSecond);
  return buf;
}

// Sets TZ for the lifetime of the object and restores it after.
class CTzEnv {
public:
  explicit CTzEnv(const char* value) {
    // The old value is copied because setenv may invalidate the pointer getenv gave. The flag
    // keeps a TZ that was set but empty apart from one that was not set at all.
    if (const char* old = std::getenv("TZ")) m_old = old, m_had = true;
    setenv("TZ", value, 1);
    // localtime_r is not required to reread TZ, so the C library is told of each change, here and
    // on restoring.
    tzset();
  }
  ~CTzEnv() {
    if (m_had) setenv("TZ", m_old.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
private:
  std::string m_old;
  bool m_had = false;
};

} // namespace

TEST(TimeZone, CalendarConversionsRoundTrip) {
  // 1970-01-01 was a Thursday; 2000-01-01 a Saturday; 2024-02-29 a Thursday.
  struct Row { int64_t seconds; const char* text; uint16_t weekday; };
  // Weekdays count from Sunday as 0. The row for -1 needs rounding down to the previous day:
  // rounding toward zero would put it on 1 January 1970.
  const Row rows[] = {
      {0, "1970-01-01 00:00:00", 4},
      {946684800, "2000-01-01 00:00:00", 6},
      {1709208000, "2024-02-29 12:00:00", 4},
      {-1, "1969-12-31 23:59:59", 3},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(Text(r.seconds), r.text);
    EXPECT_EQ(SecondsToSystemTime(r.seconds).wDayOfWeek, r.weekday) << r.text;
    int64_t back = 0;
    ASSERT_TRUE(SystemTimeToSeconds(SecondsToSystemTime(r.seconds), back));
    EXPECT_EQ(back, r.seconds);
  }
  CSystemTime bad;
  bad.wYear = 2021, bad.wMonth = 2, bad.wDay = 29;
  int64_t s = 0;
  EXPECT_FALSE(SystemTimeToSeconds(bad, s));
  // The day is made valid first, so that hour 24 is the only reason left for refusal.
  bad.wDay = 28, bad.wHour = 24;
  EXPECT_FALSE(SystemTimeToSeconds(bad, s));
}

TEST(TimeZone, FileTimeConversions) {
  // 1 January 1970 is 116444736000000000 intervals after 1601.
  CSystemTime t;
  // The added 12345678 intervals of 100 ns are 1.2345678 s: second 1 and 234 ms. The remaining
  // 0.5678 ms has no field, so the way back gives 12340000.
  ASSERT_TRUE(FileTimeToSystemTime(116444736000000000ULL + 12345678ULL, t));
  EXPECT_EQ(t.wYear, 1970);
  EXPECT_EQ(t.wSecond, 1);
  EXPECT_EQ(t.wMilliseconds, 234);
  uint64_t ft = 0;
  ASSERT_TRUE(SystemTimeToFileTime(t, ft));
  EXPECT_EQ(ft, 116444736000000000ULL + 12340000ULL);
  EXPECT_FALSE(FileTimeToSystemTime(0x8000000000000000ULL, t));
}

TEST(TimeZone, TransitionInstantsOfReadyMadeRules) {
  struct Row { CTimeZoneInfo zone; int year; const char* daylight; const char* standard; };
  // The years cover months with four Sundays (March 2021) and five (March 2024), and in 2026 March
  // and November both begin on a Sunday, so the first Sunday is day 1.
  const Row rows[] = {
      // Central Europe: 01:00 UTC on the last Sundays of March and October.
      {CentralEurope(), 2021, "2021-03-28 01:00:00", "2021-10-31 01:00:00"},
      {CentralEurope(), 2024, "2024-03-31 01:00:00", "2024-10-27 01:00:00"},
      // US Eastern: 2nd Sunday of March 02:00 EST = 07:00 UTC, 1st Sunday of November 02:00 EDT = 06:00 UTC.
      {UsEastern(), 2021, "2021-03-14 07:00:00", "2021-11-07 06:00:00"},
      {UsEastern(), 2026, "2026-03-08 07:00:00", "2026-11-01 06:00:00"},
  };
  for (const auto& r : rows) {
    const auto t = TransitionsInYear(r.zone, r.year);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(Text(t->daylightBegins), r.daylight);
    EXPECT_EQ(Text(t->standardBegins), r.standard);
  }
  EXPECT_FALSE(TransitionsInYear(Utc(), 2021).has_value());
}

TEST(TimeZone, UtcToLocalAcrossChanges) {
  struct Row { const char* what; CTimeZoneInfo zone; int64_t utc; const char* local; bool daylight; };
  const CTimeZoneInfo ce = CentralEurope(), us = UsEastern();
  // Each change is probed at its exact instant and one second before. In spring 00:59:59 UTC plus
  // one hour is 01:59:59, and 01:00:00 plus two hours is 03:00:00; in autumn the local clock falls
  // from 02:59:59 to 02:00:00.
  const Row rows[] = {
      {"CE winter", ce, Utc(2021, 1, 15, 12, 0), "2021-01-15 13:00:00", false},
      {"CE last second before spring change", ce, Utc(2021, 3, 28, 0, 59, 59), "2021-03-28 01:59:59", false},
      {"CE spring change", ce, Utc(2021, 3, 28, 1, 0), "2021-03-28 03:00:00", true},
      {"CE summer", ce, Utc(2021, 7, 1, 12, 0), "2021-07-01 14:00:00", true},
      {"CE before autumn change", ce, Utc(2021, 10, 31, 0, 59, 59), "2021-10-31 02:59:59", true},
      {"CE autumn change", ce, Utc(2021, 10, 31, 1, 0), "2021-10-31 02:00:00", false},
      {"US winter", us, Utc(2021, 1, 15, 12, 0), "2021-01-15 07:00:00", false},
      {"US spring change", us, Utc(2021, 3, 14, 7, 0), "2021-03-14 03:00:00", true},
      {"US before spring change", us, Utc(2021, 3, 14, 6, 59, 59), "2021-03-14 01:59:59", false},
      {"US before autumn change", us, Utc(2021, 11, 7, 5, 59, 59), "2021-11-07 01:59:59", true},
      {"US autumn change", us, Utc(2021, 11, 7, 6, 0), "2021-11-07 01:00:00", false},
      {"UTC", Utc(), Utc(2021, 7, 1, 12, 0), "2021-07-01 12:00:00", false},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(Text(UtcToLocal(r.zone, r.utc)), r.local) << r.what;
    EXPECT_EQ(IsDaylightAt(r.zone, r.utc), r.daylight) << r.what;
  }
}

TEST(TimeZone, LocalToUtcEdgeHours) {
  struct Row { const char* what; CTimeZoneInfo zone; int64_t local; const char* utc; };
  const CTimeZoneInfo ce = CentralEurope(), us = UsEastern();
  const Row rows[] = {
      {"CE summer", ce, Utc(2021, 7, 1, 14, 0), "2021-07-01 12:00:00"},
      {"CE winter", ce, Utc(2021, 1, 15, 13, 0), "2021-01-15 12:00:00"},
      // The skipped hour reads with the standard bias.
      {"CE skipped hour", ce, Utc(2021, 3, 28, 2, 30), "2021-03-28 01:30:00"},
      {"CE first hour of daylight", ce, Utc(2021, 3, 28, 3, 0), "2021-03-28 01:00:00"},
      // The repeated hour reads as daylight time, its first occurrence.
      {"CE repeated hour", ce, Utc(2021, 10, 31, 2, 30), "2021-10-31 00:30:00"},
      {"CE after repeated hour", ce, Utc(2021, 10, 31, 3, 0), "2021-10-31 02:00:00"},
      {"US skipped hour", us, Utc(2021, 3, 14, 2, 30), "2021-03-14 07:30:00"},
      {"US repeated hour", us, Utc(2021, 11, 7, 1, 30), "2021-11-07 05:30:00"},
      {"US after repeated hour", us, Utc(2021, 11, 7, 2, 0), "2021-11-07 07:00:00"},
  };
  for (const auto& r : rows) EXPECT_EQ(Text(LocalToUtc(r.zone, r.local)), r.utc) << r.what;
  // Away from the edges the two directions are inverse.
  for (int64_t t = Utc(2021, 1, 1, 0, 0); t < Utc(2022, 1, 1, 0, 0); t += 3 * 3600 + 17) {
    for (const auto& zone : {ce, us}) {
      const int64_t local = UtcToLocal(zone, t);
      EXPECT_EQ(LocalToUtc(zone, local), t) << Text(t);
    }
  }
}

TEST(TimeZone, CalendarRecordConversionKeepsMilliseconds) {
  CSystemTime utc;
  utc.wYear = 2021, utc.wMonth = 7, utc.wDay = 1, utc.wHour = 23, utc.wMinute = 30, utc.wMilliseconds = 250;
  CSystemTime local;
  ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(CentralEurope(), utc, local));
  EXPECT_EQ(local.wDay, 2);
  EXPECT_EQ(local.wHour, 1);
  EXPECT_EQ(local.wDayOfWeek, 5);  // Friday 2 July 2021
  EXPECT_EQ(local.wMilliseconds, 250);
  CSystemTime back;
  ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(CentralEurope(), local, back));
  // Compared with a full literal, not with the input, because the result carries a computed
  // weekday (4, Thursday) that the input never set.
  EXPECT_EQ(back, (CSystemTime{2021, 7, 4, 1, 23, 30, 0, 250}));
  CSystemTime bad;
  EXPECT_FALSE(SystemTimeToTzSpecificLocalTime(CentralEurope(), bad, local));
}

TEST(TimeZone, SouthernRuleWrapsYearEnd) {
  // A southern-hemisphere rule: daylight from the 1st Sunday of October to the 1st Sunday of April.
  CTimeZoneInfo z;
  // Biases are minutes to add to local time to get UTC, so this zone is 10 hours ahead, and 11 in
  // daylight time.
  z.Bias = -600;
  z.DaylightBias = -60;
  // Year 0 marks a yearly rule: month 10, weekday 0 (Sunday), first occurrence, 02:00 on the wall
  // clock.
  z.DaylightDate = CSystemTime{0, 10, 0, 1, 2, 0, 0, 0};
  z.StandardDate = CSystemTime{0, 4, 0, 1, 3, 0, 0, 0};
  EXPECT_TRUE(IsDaylightAt(z, Utc(2021, 1, 15, 0, 0)));
  EXPECT_FALSE(IsDaylightAt(z, Utc(2021, 7, 15, 0, 0)));
  // Already 07:00 on 1 January 2022 locally, so the UTC and local years differ here.
  EXPECT_TRUE(IsDaylightAt(z, Utc(2021, 12, 31, 20, 0)));
  EXPECT_EQ(Text(UtcToLocal(z, Utc(2021, 1, 15, 0, 0))), "2021-01-15 11:00:00");
}

TEST(TimeZone, MachineZoneFromTzDatabase) {
  {
    CTzEnv env("Europe/Berlin");
    const CTimeZoneInfo z = MachineTimeZone(2021);
    EXPECT_EQ(z.Bias, -60);
    EXPECT_EQ(z.DaylightBias, -60);
    EXPECT_EQ(z.StandardBias, 0);
    EXPECT_EQ(z.StandardName, L"CET");
    EXPECT_EQ(z.DaylightName, L"CEST");
    // 28 March 2021 is both the fourth and the last Sunday; matching the ready-made rule requires
    // reading it as the last.
    EXPECT_EQ(z.DaylightDate, CentralEurope().DaylightDate);
    EXPECT_EQ(z.StandardDate, CentralEurope().StandardDate);
  }
  {
    CTzEnv env("America/New_York");
    const CTimeZoneInfo z = MachineTimeZone(2021);
    EXPECT_EQ(z.Bias, 300);
    EXPECT_EQ(z.DaylightDate, UsEastern().DaylightDate);
    EXPECT_EQ(z.StandardDate, UsEastern().StandardDate);
    // The derived rule agrees with the C library all year.
    for (int64_t t = Utc(2021, 1, 1, 0, 0); t < Utc(2022, 1, 1, 0, 0); t += 7200 + 31) {
      const time_t tt = static_cast<time_t>(t);
      struct tm tm {};
      ASSERT_TRUE(localtime_r(&tt, &tm));
      // tm_gmtoff is seconds east of UTC, the opposite sign to Bias. TZ must still name New York
      // here, so the loop stays inside the scope of env.
      EXPECT_EQ(UtcToLocal(z, t), t + tm.tm_gmtoff) << Text(t);
    }
  }
  {
    CTzEnv env("UTC");
    const CTimeZoneInfo z = MachineTimeZone(2021);
    EXPECT_EQ(z.Bias, 0);
    EXPECT_FALSE(z.HasDaylightSaving());
  }
  {
    CTzEnv env("Asia/Kolkata");
    const CTimeZoneInfo z = MachineTimeZone(2021);
    EXPECT_EQ(z.Bias, -330);
    EXPECT_FALSE(z.HasDaylightSaving());
  }
}

// Scopes nest: ending the inner one brings back the outer zone, not the machine's.
TEST(TimeZone, InjectedZoneIsCurrentUntilRestored) {
  const CTimeZoneInfo machine = CurrentTimeZone();
  {
    CScopedTimeZone scope(UsEastern());
    EXPECT_EQ(CurrentTimeZone(), UsEastern());
    {
      CScopedTimeZone inner(CentralEurope());
      EXPECT_EQ(CurrentTimeZone(), CentralEurope());
    }
    EXPECT_EQ(CurrentTimeZone(), UsEastern());
  }
  EXPECT_EQ(CurrentTimeZone(), machine);
}
