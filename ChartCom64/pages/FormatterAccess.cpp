/*
 * Picks the current formatter out of a table and turns heights and edition numbers into page text.
 * Formatters are returned by reference, so the caller must not outlive the table's hold on them.
 */
#include "pages/FormatterAccess.h"

#include <pvcui/BrgFormatter.h>
#include <pvcui/DateTimeFormatter.h>
#include <pvcui/DistanceFormatter.h>
#include <qvx/HtmlText.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace s57 {

const pvcui::CBrgFormatterAbs& GetBearingFormatter(const pvcui::CBrgFormatterAbsDB& formats)
{
  return *formats.Current();
}

const pvcui::CDistanceFormatter& GetDistanceFormatter(const pvcui::CDistanceFormatterDB& formats)
{
  return *formats.Current();
}

const pvcui::CDistanceFormatter& GetDistanceFormatter(const std::shared_ptr<pvcui::CDistanceFormatterDB>& formats)
{
  // An empty table hands out the process-wide default formatter.
  static const pvcui::CDistanceFormatterDB none(std::vector<std::shared_ptr<pvcui::CDistanceFormatter>>{});
  // The fallback table is static because the returned reference must outlive this call.
  return GetDistanceFormatter(formats ? *formats : none);
}

std::wstring HeightText(double metres, const pvcui::CDistanceFormatter& formatter)
{
  constexpr double metresPerFoot = 0.3048;
  // FormatValue is still given metres, so the whole feet are converted back: 10 m is 32.81 ft,
  // rounds to 33 ft and goes on as 10.0584 m.
  if (formatter.Unit() == pvc::DistanceUnits::Feet) metres = std::round(metres / metresPerFoot) * metresPerFoot;
  std::wstring text;
  pvcui::FormatValue(metres, text, formatter);
  return EscapeHtml(text);
}

pvcui::CDateTimeFormatter& GetDateTimeFormatter(pvcui::CDateTimeFormatterDB& formats, int dateStyle, int timeStyle)
{
  return *formats.Formatter(dateStyle, timeStyle);
}

std::wstring CEditionAndUpdate::ToText() const
{
  wchar_t text[32];
  // The size counts characters, not bytes. Two 32-bit numbers and the dot need at most 23.
  std::swprintf(text, sizeof text / sizeof text[0], L"%d.%03d", edition, update);
  return text;
}

}  // namespace s57
