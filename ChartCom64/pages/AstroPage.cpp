// The astro page: the sun and the moon at the time and place of the pick,
// the moon's picture and the events of the week.
#include "pages/AstroEventsDescription.h"
#include "pages/FormatterAccess.h"
#include "pages/HtmlPresentation.h"

#include <dag/LatLonFormatterDB.h>
#include <env/ContextScope.h>
#include <pvcui/DateTimeFormatter.h>
#include <pvcui/LatLonFormatter.h>
#include <pvcui/LatLonFormatterDB.h>
#include <qvx/HtmlText.h>
#include <qvx/NumberWords.h>

#include <sstream>

namespace s57 {

namespace {

// The page builders report under the presentation's source name.
constexpr wchar_t kAstroPageSource[] = L"HtmlPresentation.cpp";
constexpr int kAstroPageLine = 40;
// The table covers today and the following days.
constexpr int kAstroFollowingDays = 6;
constexpr int kAstroPageDateStyle = 1;
constexpr int kAstroPageTimeStyle = 1;

}  // namespace

CAstroEventsDescription CHtmlPresentation::MakeAstroDescription(std::wostream& out) const
{
  return CAstroEventsDescription(out, m_pickTime, m_position, m_dateTimes);
}

std::wstring CHtmlPresentation::AstroPage()
{
  env::CContextScope scope(L"Building astro page", L"", kAstroPageSource, kAstroPageLine);
  std::wostringstream out;
  CAstroEventsDescription sky = MakeAstroDescription(out);

  const pvcui::CDateTimeFormatter& clock = GetDateTimeFormatter(sky.Formats(), kAstroPageDateStyle, kAstroPageTimeStyle);
  std::wstring when;
  pvcui::FormatDateTime(m_pickTime, when, clock);
  out << L"<h1>At " << EscapeHtml(when) << L" (" << EscapeHtml(TimeZoneName(m_pickTime, clock.TimeZone()))
      << L")</h1><p>";
  sky.WriteFullMoon();
  out << L"</p><p>";
  sky.WriteMoonPhase();
  out << L"</p>";

  static const pvcui::CLatLonFormatterDB fallback;
  const pvcui::LatLonFormatterPtr positions =
      m_positions ? m_positions->CurrentFormatter() : fallback.CurrentFormatter();
  std::wstring where;
  pvcui::FormatLatLon(m_position, where, *positions, true, true);
  out << L"<h1>At the same time at " << EscapeHtml(where) << L"</h1><p>";
  sky.WriteMoonPosition();
  out << L"</p>" << MoonPictureParagraph() << L"<p>";
  sky.WriteSunPosition();
  out << L"</p><h2>For today and the next " << EscapeHtml(NumberToWords(kAstroFollowingDays, false))
      << L" days</h2><div class=\"Border\">";
  sky.WriteEventsTable(kAstroFollowingDays + 1);
  out << L"</div>";
  return FramePage(out.str(), true);
}

}  // namespace s57
