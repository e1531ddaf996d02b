#include "pages/FormatterAccess.h"

#include <pvcui/BrgFormatter.h>
#include <pvcui/DateTimeFormatter.h>
#include <pvcui/DistanceFormatter.h>

#include <cstdio>

namespace s57 {

const pvcui::CBrgFormatterAbs& GetBearingFormatter(const pvcui::CBrgFormatterAbsDB& formats)
{
  return *formats.Current();
}

const pvcui::CDistanceFormatter& GetDistanceFormatter(const pvcui::CDistanceFormatterDB& formats)
{
  return *formats.Current();
}

pvcui::CDateTimeFormatter& GetDateTimeFormatter(pvcui::CDateTimeFormatterDB& formats, int dateStyle, int timeStyle)
{
  return *formats.Formatter(dateStyle, timeStyle);
}

std::wstring CEditionAndUpdate::ToText() const
{
  wchar_t text[32];
  std::swprintf(text, sizeof text / sizeof text[0], L"%d.%03d", edition, update);
  return text;
}

}  // namespace s57
