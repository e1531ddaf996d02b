#include "pages/AstroEventsDescription.h"

#include "pages/AstroEventTexts.h"
#include "pages/FormatterAccess.h"

#include <env/ContextScope.h>
#include <pvc/MagneticVariation.h>
#include <pvc/SunMoon.h>
#include <pvcui/AngleFormatter.h>
#include <pvcui/BrgFormatter.h>
#include <pvcui/DateTimeFormatter.h>
#include <qvx/HtmlText.h>
#include <qvx/NumberWords.h>
#include <winx/ErrorText.h>

#include <cstdio>
#include <vector>

namespace s57 {

const wchar_t kExtrapolatedVariationNote[] =
    L" (extrapolated: the date lies outside the span of the geomagnetic model)";

namespace {

constexpr wchar_t kAstroSource[] = L"AstroEventsDescription";
// The lines the sentence templates are translated for.
constexpr int kSunPositionLine = 101;
constexpr int kMoonPositionLine = 102;
constexpr int kWaningLastQuarterLine = 111;
constexpr int kWaxingFirstQuarterLine = 112;
constexpr int kWaxingGibbousLine = 113;
constexpr int kWaningGibbousLine = 114;
constexpr int kFullMoonTodayLine = 121;
constexpr int kFullMoonTomorrowLine = 122;
constexpr int kFullMoonInDaysLine = 123;
constexpr int kMagneticVariationLine = 131;
constexpr int kTwilightTodayLine = 141;
constexpr int kTwilightTomorrowLine = 142;
constexpr int kTwilightDateLine = 143;
// The days the phase and twilight sentences look ahead.
constexpr double kAstroPhaseDays = 9.0;
constexpr double kAstroTwilightDays = 1.5;
// Date-time styles: (date, time).
constexpr int kAstroNoDate = 0, kAstroShortDate = 1, kAstroLongDate = 2;
constexpr int kAstroNoTime = 0, kAstroLocaleTime = 1, kAstroTimeNoSeconds = 2;
// Truncation to the local day.
constexpr int kAstroDayUnit = 2;
// Bearings without a reference letter.
constexpr int kAstroNoReference = 3;

std::wstring AstroHooked(const wchar_t* text, int line) { return env::TranslateText(text, kAstroSource, line); }

// A formatter's text without the blanks that pad the parts it leaves out,
// escaped.
std::wstring AstroFormattedText(const std::wstring& text)
{
  const size_t first = text.find_first_not_of(L' ');
  if (first == std::wstring::npos) return {};
  return EscapeHtml(text.substr(first, text.find_last_not_of(L' ') - first + 1));
}

std::wstring AstroAzimuthText(double degrees)
{
  static const pvcui::CBrgFmtAbsDegs azimuths(kAstroNoReference, 1);
  std::wstring text;
  pvcui::FormatBrg(degrees, text, kAstroNoReference, azimuths);
  return EscapeHtml(text);
}

std::wstring AstroAltitudeText(double degrees)
{
  static const pvcui::CAngleFmtDegs altitudes(1);
  std::wstring text;
  pvcui::FormatAngle(degrees, text, altitudes);
  return EscapeHtml(text);
}

bool AstroIsSunRiseOrSet(pvc::AstroEventKind kind)
{
  return (kind >= pvc::AstroEventKinds::NauticalSunRise && kind <= pvc::AstroEventKinds::StandardSunRise) ||
         (kind >= pvc::AstroEventKinds::NauticalSunSet && kind <= pvc::AstroEventKinds::StandardSunSet);
}

bool AstroIsTransit(pvc::AstroEventKind kind)
{
  return kind == pvc::AstroEventKinds::SolarTransit || kind == pvc::AstroEventKinds::LunarTransit;
}

}  // namespace

std::wstring TimeZoneName(const pvc::CDateTime& instant, const pvc::CTimeZone& zone)
{
  return zone.Name(pvc::CTimeZone::TextModeAt(instant, zone, pvc::DaylightModes::Automatic));
}

CAstroEventsDescription::CAstroEventsDescription(std::wostream& out, const pvc::CDateTime& when,
                                                 const pvc::CGeoPoint& point,
                                                 std::shared_ptr<pvcui::CDateTimeFormatterDB> formats)
    : m_out(out),
      m_when(when),
      m_point(point),
      m_formats(formats ? std::move(formats) : std::make_shared<pvcui::CDateTimeFormatterDB>())
{
}

const pvc::CTimeZone& CAstroEventsDescription::Zone() const { return m_formats->TimeZone(); }

std::wstring CAstroEventsDescription::TimeText(const pvc::CDateTime& t, int dateStyle, int timeStyle)
{
  std::wstring text;
  pvcui::FormatDateTime(t, text, GetDateTimeFormatter(*m_formats, dateStyle, timeStyle));
  return EscapeHtml(text);
}

void CAstroEventsDescription::WritePosition(const wchar_t* sentence, int line, double azimuth, double altitude)
{
  std::wstring text;
  FormatString2(text, AstroHooked(sentence, line), AstroAzimuthText(azimuth), AstroAltitudeText(altitude));
  m_out << text;
}

void CAstroEventsDescription::WriteSunPosition()
{
  const pvc::SAzAlt sun = pvc::SunAzimuthAltitude(m_when.JulianEphemerisCenturies(), m_point);
  WritePosition(L"The sun is at azimuth %1, altitude %2", kSunPositionLine, sun.azimuth, sun.altitude);
}

void CAstroEventsDescription::WriteMoonPosition()
{
  const pvc::SAzAlt moon = pvc::CMoonPosition(m_when).AzimuthAltitude(m_point);
  WritePosition(L"The moon is at azimuth %1, altitude %2", kMoonPositionLine, moon.azimuth, moon.altitude);
}

void CAstroEventsDescription::WriteMoonPhase()
{
  pvc::CMoonPhaseSet phases;
  pvc::CollectMoonPhases(phases, m_when, kAstroPhaseDays);
  std::wstring sentence = L"%1% of the face is illuminated";
  if (!phases.empty()) {
    switch (phases[0].kind) {
    case pvc::MoonPhaseKinds::NewMoon:
      sentence = AstroHooked(L"The moon is waning, in its last quarter and %1% of the face is illuminated",
                        kWaningLastQuarterLine);
      break;
    case pvc::MoonPhaseKinds::FirstQuarter:
      sentence = AstroHooked(L"The moon is waxing, in its first quarter and %1% of the face is illuminated",
                        kWaxingFirstQuarterLine);
      break;
    case pvc::MoonPhaseKinds::FullMoon:
      sentence = AstroHooked(L"The moon is waxing, gibbous, in its second quarter and %1% of the face is illuminated",
                        kWaxingGibbousLine);
      break;
    case pvc::MoonPhaseKinds::LastQuarter:
      sentence = AstroHooked(L"The moon is waning, gibbous, in its third quarter and %1% of the face is illuminated",
                        kWaningGibbousLine);
      break;
    default: break;
    }
  }
  const long percent = static_cast<long>(pvc::CMoonPosition(m_when).Illumination().fraction * 100.0);
  wchar_t number[32];
  std::swprintf(number, 32, L"%li", percent);
  std::wstring text;
  FormatString1(text, sentence, number);
  m_out << text;
}

void CAstroEventsDescription::WriteFullMoon()
{
  const pvc::CDateTime full = pvc::CMoonPhases(m_when).NextPhase(pvc::MoonPhaseKinds::FullMoon);
  if (full.IsNull()) return;
  const int days = pvc::CDateTime::CalendarDaysBetween(m_when, full, Zone());
  if (days <= 0) {
    m_out << AstroHooked(L"There is a full moon today", kFullMoonTodayLine);
  } else if (days == 1) {
    m_out << AstroHooked(L"There will be a full moon is tomorrow", kFullMoonTomorrowLine);
  } else {
    std::wstring text;
    FormatString1(text, AstroHooked(L"There will be a full moon in %1 days", kFullMoonInDaysLine),
                  EscapeHtml(NumberToWords(days, false)));
    m_out << text;
  }
}

void CAstroEventsDescription::WriteMagneticVariation()
{
  static const pvcui::CBrgFmtRelMinutes variations(true, 15);
  static const pvcui::CBrgFmtRelSeconds changes(true, 15, true);
  const pvc::CMagneticVariation model(m_when, m_point);
  std::wstring variation, change, text;
  pvcui::FormatRelBrg(model.GetVariation().Degrees(), variation, variations);
  pvcui::FormatRelBrg(model.GetAnnualChange().Degrees(), change, changes);
  FormatString2(text, AstroHooked(L"Magnetic variation %1 changing by %2 annually", kMagneticVariationLine),
                AstroFormattedText(variation), AstroFormattedText(change));
  m_out << text;
  if (!model.IsWithinModelSpan()) m_out << kExtrapolatedVariationNote;
}

bool CAstroEventsDescription::WriteNextTwilight()
{
  pvc::CAstroEvents events(m_when, m_point, kAstroTwilightDays);
  events.Compute(pvc::AstroEventGroups::NauticalTwilight);
  for (const pvc::CAstroEvent& event : events.Events()) {
    if (!AstroIsSunRiseOrSet(event.kind) || event.time < m_when) continue;
    const int days = pvc::CDateTime::CalendarDaysBetween(m_when, event.time, Zone());
    // The time names its zone: the pages are in UTC unless the user chose
    // otherwise, and a dawn at sea must not read as an afternoon.
    const std::wstring zone = L" (" + EscapeHtml(TimeZoneName(event.time, Zone())) + L")";
    std::wstring text;
    if (days == 0)
      FormatString2(text, AstroHooked(L"%1 at %2 today", kTwilightTodayLine), AstroEventName(event),
                    TimeText(event.time, kAstroNoDate, kAstroLocaleTime) + zone);
    else if (days == 1)
      FormatString2(text, AstroHooked(L"%1 at %2 tomorrow", kTwilightTomorrowLine), AstroEventName(event),
                    TimeText(event.time, kAstroNoDate, kAstroLocaleTime) + zone);
    else
      FormatString2(text, AstroHooked(L"%1 at %2", kTwilightDateLine), AstroEventName(event),
                    TimeText(event.time, kAstroShortDate, kAstroLocaleTime) + zone);
    m_out << text;
    return true;
  }
  return false;
}

void CAstroEventsDescription::WriteEventsTable(int days)
{
  const pvc::CTimeZone& zone = Zone();
  const pvc::DaylightMode mode = m_formats->DaylightMode();
  const pvc::CDateTime start = pvc::CDateTime::Truncate(m_when, kAstroDayUnit, zone, mode);
  const pvc::CDateTime end = start + static_cast<double>(days);
  pvc::CAstroEvents computed(start, m_point, days);
  for (const pvc::AstroEventGroup group : {pvc::AstroEventGroups::StandardSun, pvc::AstroEventGroups::CivilTwilight,
                                           pvc::AstroEventGroups::NauticalTwilight, pvc::AstroEventGroups::Moon})
    computed.Compute(group);
  // A moon set just outside the window is kept by the computation; the
  // table shows the local days it names and nothing beyond them.
  std::vector<pvc::CAstroEvent> events;
  for (const pvc::CAstroEvent& event : computed.Events())
    if (event.time >= start && event.time <= end) events.push_back(event);

  m_out << L"<table><col class=\"textcolumn\"/><col class=\"textcolumn\"/><col class=\"textcolumn\"/>"
           L"<col class=\"numericcolumn\"/><col class=\"numericcolumn\"/>"
           L"<tr><th>Date</th><th>Time ("
        << EscapeHtml(TimeZoneName(start, zone)) << L")</th><th>Event</th><th>Azimuth</th><th>Altitude</th></tr>";
  for (size_t i = 0; i < events.size(); ++i) {
    const pvc::CAstroEvent& event = events[i];
    m_out << L"<tr>";
    const int day = event.time.Day(zone, mode);
    if (i == 0 || events[i - 1].time.Day(zone, mode) != day) {
      size_t run = 1;
      while (i + run < events.size() && events[i + run].time.Day(zone, mode) == day) ++run;
      m_out << L"<td rowspan=\"" << run << L"\">" << TimeText(event.time, kAstroLongDate, kAstroNoTime) << L"</td>";
    }
    m_out << L"<td>" << TimeText(event.time, kAstroNoDate, kAstroTimeNoSeconds) << L"</td><td>"
          << AstroEventName(event) << L"</td><td>";
    if (!AstroIsTransit(event.kind)) m_out << AstroAzimuthText(event.azimuth);
    m_out << L"</td><td>";
    if (AstroIsTransit(event.kind)) m_out << AstroAltitudeText(event.altitude);
    m_out << L"</td></tr>";
  }
  m_out << L"</table>";
}

}  // namespace s57
