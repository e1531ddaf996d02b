// The sentences and the events table of the sun and moon pages at fixed
// instants and places, in UTC and in a zone with summer time: positions
// checked against the sun's known noon at Greenwich on midsummer day, the
// phase and full-moon sentences placed about the phases of the moon the
// astronomy computes, the truncated percentage, the next twilight and its
// absence in the Arctic summer, the variation of the geomagnetic model
// with its note outside the models' span, and the week's table.
#include "pages/AstroEventsDescription.h"

#include <pvc/MagneticVariation.h>
#include <pvc/SunMoon.h>
#include <pvcui/BrgFormatter.h>
#include <pvcui/DateTimeFormatter.h>
#include <qvx/HtmlText.h>

#include <plat/Locale.h>
#include <plat/Text.h>

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

namespace astro_events_description_test {

using s57::CAstroEventsDescription;

std::string Narrow(const std::wstring& text) { return plat::text::ToUtf8(text); }

std::wstring Trimmed(const std::wstring& text)
{
  const size_t first = text.find_first_not_of(L' ');
  return first == std::wstring::npos ? std::wstring() : text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

const pvc::CGeoPoint kGreenwich(51.4769, 0.0);
const pvc::CGeoPoint kTromso(69.65, 18.96);

class AstroSentences : public testing::Test {
protected:
  // The sentence one operation writes at the instant and place.
  template <class Write>
  std::wstring Sentence(const pvc::CDateTime& when, const pvc::CGeoPoint& point, Write write,
                        const pvc::CTimeZone& zone = pvc::CTimeZone::Utc())
  {
    std::wostringstream out;
    CAstroEventsDescription sky(out, when, point, std::make_shared<pvcui::CDateTimeFormatterDB>(zone));
    write(sky);
    return out.str();
  }
  static pvc::CDateTime NextPhase(const pvc::CDateTime& from, pvc::MoonPhaseKind kind)
  {
    return pvc::CMoonPhases(from).NextPhase(kind);
  }

  plat::locale::CScopedLocale english{plat::locale::EnglishUS()};
  const pvc::CTimeZone europe{plat::tz::CentralEurope()};
};

TEST_F(AstroSentences, TheSunAtNoonOnMidsummerDayAtGreenwich)
{
  // Declination 23.44, so the noon altitude is 90 - 51.48 + 23.44 = 61.96;
  // at 12:00 UTC the sun is two minutes short of the meridian.
  const std::wstring sun = Sentence(pvc::CDateTime::FromUtcFields(2026, 6, 21, 12), kGreenwich,
                                    [](CAstroEventsDescription& s) { s.WriteSunPosition(); });
  EXPECT_EQ(sun, L"The sun is at azimuth 179\u00B0, altitude +62\u00B0") << Narrow(sun);
  // The moon's sentence has the same form.
  const std::wstring moon = Sentence(pvc::CDateTime::FromUtcFields(2026, 6, 21, 12), kGreenwich,
                                     [](CAstroEventsDescription& s) { s.WriteMoonPosition(); });
  EXPECT_TRUE(std::regex_match(Narrow(moon), std::regex("The moon is at azimuth \\d{3}\xC2\xB0, altitude [-+]\\d+\xC2\xB0")))
      << Narrow(moon);
}

TEST_F(AstroSentences, ThePhaseSentenceFollowsTheNextPhase)
{
  const pvc::CDateTime start = pvc::CDateTime::FromUtcFields(2026, 1, 1);
  const struct {
    pvc::MoonPhaseKind next;
    const char* opening;
  } rows[] = {
      {pvc::MoonPhaseKinds::NewMoon, "The moon is waning, in its last quarter and "},
      {pvc::MoonPhaseKinds::FirstQuarter, "The moon is waxing, in its first quarter and "},
      {pvc::MoonPhaseKinds::FullMoon, "The moon is waxing, gibbous, in its second quarter and "},
      {pvc::MoonPhaseKinds::LastQuarter, "The moon is waning, gibbous, in its third quarter and "},
  };
  for (const auto& row : rows) {
    // A day before the phase, that phase is the first of the next nine days.
    const pvc::CDateTime when = NextPhase(start, row.next) - 1.0;
    const std::string text =
        Narrow(Sentence(when, kGreenwich, [](CAstroEventsDescription& s) { s.WriteMoonPhase(); }));
    EXPECT_EQ(text.rfind(row.opening, 0), 0u) << text;
    const long percent = static_cast<long>(pvc::CMoonPosition(when).Illumination().fraction * 100.0);
    EXPECT_EQ(text.substr(std::string(row.opening).size()), std::to_string(percent) + "% of the face is illuminated");
  }

  // Just short of a full moon the lit fraction passes 0.997: 99, not 100.
  const pvc::CDateTime full = NextPhase(start, pvc::MoonPhaseKinds::FullMoon);
  pvc::CDateTime when = full;
  while (pvc::CMoonPosition(when).Illumination().fraction >= 0.998) when = when - 1.0 / 1440;
  const double fraction = pvc::CMoonPosition(when).Illumination().fraction;
  ASSERT_GE(fraction, 0.997);
  const std::wstring text = Sentence(when, kGreenwich, [](CAstroEventsDescription& s) { s.WriteMoonPhase(); });
  EXPECT_NE(text.find(L" and 99% of the face"), std::wstring::npos) << Narrow(text);
}

TEST_F(AstroSentences, TheFullMoonTodayTomorrowOrInDays)
{
  const pvc::CDateTime full = NextPhase(pvc::CDateTime::FromUtcFields(2026, 3, 1), pvc::MoonPhaseKinds::FullMoon);
  const auto sentence = [&](const pvc::CDateTime& when, const pvc::CTimeZone& zone) {
    return Sentence(when, kGreenwich, [](CAstroEventsDescription& s) { s.WriteFullMoon(); }, zone);
  };
  // Later the same local day.
  const pvc::CDateTime dayStart = pvc::CDateTime::Truncate(full, 2, europe, pvc::DaylightModes::Automatic);
  EXPECT_EQ(sentence(dayStart + (full - dayStart) / 2, europe), L"There is a full moon today");

  // A zone in which the full moon falls five minutes after local midnight,
  // asked ten minutes before it.
  const double utcTimeOfDay = full.Value() - std::floor(full.Value());
  const pvc::CTimeZone justAfterMidnight =
      pvc::CTimeZone::FromBiasDays(pvc::CDateTimeSpan(utcTimeOfDay - 5.0 / 1440));
  EXPECT_EQ(sentence(full - 10.0 / 1440, justAfterMidnight), L"There will be a full moon is tomorrow");
  EXPECT_EQ(sentence(full - 4.0 / 1440, justAfterMidnight), L"There is a full moon today");

  EXPECT_EQ(sentence(dayStart - 5.0 + 1.0 / 24, europe), L"There will be a full moon in five days");
  EXPECT_EQ(sentence(dayStart - 12.0 + 1.0 / 24, europe), L"There will be a full moon in twelve days");
}

TEST_F(AstroSentences, TheNextTwilightTodayTomorrowOrNone)
{
  // Greenwich in January: nautical dawn about 06:40 UTC, dusk about 17:20.
  const auto twilight = [&](const pvc::CDateTime& when, const pvc::CGeoPoint& point, bool& found) {
    return Sentence(when, point, [&](CAstroEventsDescription& s) { found = s.WriteNextTwilight(); });
  };
  bool found = false;
  std::string text = Narrow(twilight(pvc::CDateTime::FromUtcFields(2026, 1, 10, 3), kGreenwich, found));
  EXPECT_TRUE(found);
  EXPECT_TRUE(std::regex_match(text, std::regex("Nautical Sun Rise at 6:\\d\\d:\\d\\d AM \\(UTC\\) today"))) << text;
  text = Narrow(twilight(pvc::CDateTime::FromUtcFields(2026, 1, 10, 12), kGreenwich, found));
  EXPECT_TRUE(std::regex_match(text, std::regex("Nautical Sun Set at [45]:\\d\\d:\\d\\d PM \\(UTC\\) today"))) << text;
  text = Narrow(twilight(pvc::CDateTime::FromUtcFields(2026, 1, 10, 20), kGreenwich, found));
  EXPECT_TRUE(std::regex_match(text, std::regex("Nautical Sun Rise at 6:\\d\\d:\\d\\d AM \\(UTC\\) tomorrow"))) << text;

  // Midsummer at Tromso: the sun never sets, nothing is written.
  found = true;
  EXPECT_EQ(twilight(pvc::CDateTime::FromUtcFields(2026, 6, 21, 12), kTromso, found), L"");
  EXPECT_FALSE(found);
}

TEST_F(AstroSentences, TheModelsVariationAndItsNoteOutsideTheSpan)
{
  const auto variation = [&](const pvc::CDateTime& when) {
    return Sentence(when, kGreenwich, [](CAstroEventsDescription& s) { s.WriteMagneticVariation(); });
  };
  for (const int year : {2026, 2031}) {
    const pvc::CDateTime when = pvc::CDateTime::FromUtcFields(year, 3, 1);
    const pvc::CMagneticVariation model(when, kGreenwich);
    std::wstring expected, change;
    pvcui::FormatRelBrg(model.GetVariation().Degrees(), expected, pvcui::CBrgFmtRelMinutes(true, 15));
    pvcui::FormatRelBrg(model.GetAnnualChange().Degrees(), change, pvcui::CBrgFmtRelSeconds(true, 15, true));
    const std::wstring text = variation(when);
    EXPECT_EQ(text.rfind(L"Magnetic variation " + EscapeHtml(expected) + L" changing by " + EscapeHtml(Trimmed(change)) +
                             L" annually",
                         0),
              0u)
        << Narrow(text);
    const bool noted = text.find(s57::kExtrapolatedVariationNote) != std::wstring::npos;
    EXPECT_EQ(noted, year >= 2030) << Narrow(text);
    EXPECT_EQ(noted, !model.IsWithinModelSpan());
  }
}

// The rows of a table: each row's cells.
std::vector<std::vector<std::wstring>> Rows(const std::wstring& table, std::vector<int>& spans)
{
  std::vector<std::vector<std::wstring>> rows;
  const std::regex cell("<td( rowspan=\"(\\d+)\")?>(.*?)</td>");
  for (size_t at = table.find(L"<tr><td"); at != std::wstring::npos; at = table.find(L"<tr><td", at + 1)) {
    const std::string row = Narrow(table.substr(at, table.find(L"</tr>", at) - at));
    std::vector<std::wstring> cells;
    for (std::sregex_iterator it(row.begin(), row.end(), cell), end; it != end; ++it) {
      if ((*it)[2].matched) spans.push_back(std::stoi((*it)[2].str()));
      cells.push_back(plat::text::FromUtf8((*it)[3].str()));
    }
    rows.push_back(cells);
  }
  return rows;
}

TEST_F(AstroSentences, TheWeeksTableFromTheLocalStartOfTheDay)
{
  const pvc::CTimeZone eastern(plat::tz::UsEastern());
  // 03:00 UTC is 22:00 of the day before in New York.
  const pvc::CDateTime when = pvc::CDateTime::FromUtcFields(2026, 1, 10, 3);
  const pvc::CGeoPoint newYork(40.7, -74.0);
  const std::wstring table = Sentence(when, newYork, [](CAstroEventsDescription& s) { s.WriteEventsTable(7); }, eastern);
  EXPECT_EQ(table.rfind(L"<table><col class=\"textcolumn\"/><col class=\"textcolumn\"/><col class=\"textcolumn\"/>"
                        L"<col class=\"numericcolumn\"/><col class=\"numericcolumn\"/>"
                        L"<tr><th>Date</th><th>Time (" +
                            s57::TimeZoneName(when, eastern) + L")</th><th>Event</th><th>Azimuth</th><th>Altitude</th></tr>",
                        0),
            0u)
      << Narrow(table);
  std::vector<int> spans;
  const auto rows = Rows(table, spans);
  // Seven local days, each with one date cell over all its rows.
  ASSERT_EQ(spans.size(), 7u) << Narrow(table);
  int total = 0;
  for (const int span : spans) total += span;
  EXPECT_EQ(static_cast<size_t>(total), rows.size());
  // The first day is the local one of the pick, 9 January.
  pvcui::CDateTimeFormatterDB formats(eastern);
  std::wstring firstDay;
  formats.Formatter(2, 0)->Format(firstDay, when);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0][0], firstDay);
  EXPECT_NE(firstDay.find(L"9"), std::wstring::npos) << Narrow(firstDay);
  // Sun and moon events of each kind, an azimuth on rises and sets, an
  // altitude on transits only.
  int transits = 0;
  for (const auto& row : rows) {
    const size_t n = row.size();
    ASSERT_GE(n, 4u);
    const std::wstring& event = row[n - 3];
    const bool transit = event == L"Solar Transit" || event == L"Lunar Transit";
    transits += transit;
    EXPECT_EQ(row[n - 2].empty(), transit) << Narrow(event);
    EXPECT_EQ(row[n - 1].empty(), !transit) << Narrow(event);
  }
  EXPECT_GE(transits, 13);
  // The first day runs from local midnight, so it holds that morning's
  // sunrise, hours before the pick; and nothing of 8 January (local) from
  // before it, which would have opened the table with that date.
  int sunrises = 0;
  for (int i = 0; i < spans[0]; ++i) sunrises += rows[i][rows[i].size() - 3] == L"Standard Sun Rise";
  EXPECT_EQ(sunrises, 1);
  EXPECT_EQ(table.find(L"Invalid"), std::wstring::npos);
}

TEST_F(AstroSentences, TheZoneNameFollowsTheDate)
{
  EXPECT_EQ(s57::TimeZoneName(pvc::CDateTime::FromUtcFields(2026, 1, 10), europe), europe.StandardName);
  EXPECT_EQ(s57::TimeZoneName(pvc::CDateTime::FromUtcFields(2026, 7, 10), europe), europe.DaylightName);
  EXPECT_EQ(s57::TimeZoneName(pvc::CDateTime(), europe), europe.StandardName);
  EXPECT_NE(europe.StandardName, europe.DaylightName);
}

}  // namespace astro_events_description_test
