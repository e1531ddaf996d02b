// The formatters the paragraphs write bearings, distances and date-times
// with, handed out by reference from the formatter tables that own them (no
// copies), the text of a height, and the text of a cell's edition and
// update.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace pvcui {
class CBrgFormatterAbs;
class CBrgFormatterAbsDB;
class CDateTimeFormatter;
class CDateTimeFormatterDB;
class CDistanceFormatter;
class CDistanceFormatterDB;
}  // namespace pvcui

namespace s57 {

// The selected absolute-bearing formatter, else the table's fallback.
const pvcui::CBrgFormatterAbs& GetBearingFormatter(const pvcui::CBrgFormatterAbsDB& formats);
// The selected distance formatter, else the table's fallback.
const pvcui::CDistanceFormatter& GetDistanceFormatter(const pvcui::CDistanceFormatterDB& formats);
// The same for a table that may be absent: without one, the process-wide
// default formatter.
const pvcui::CDistanceFormatter& GetDistanceFormatter(const std::shared_ptr<pvcui::CDistanceFormatterDB>& formats);
// A height or depth in metres as the formatter writes it, rounded to whole
// feet (half away from zero) first when the formatter writes feet; escaped.
std::wstring HeightText(double metres, const pvcui::CDistanceFormatter& formatter);
// The cached formatter of the two styles in the table's zone, locale and
// daylight mode; the same object for the same styles.
pvcui::CDateTimeFormatter& GetDateTimeFormatter(pvcui::CDateTimeFormatterDB& formats, int dateStyle, int timeStyle);

// A cell's edition and update as the cell directory holds them.
struct CEditionAndUpdate {
  int32_t edition = 0;
  int32_t update = 0;

  // "%d.%03d": 3 and 5 give "3.005".
  std::wstring ToText() const;
  bool IsValid() const { return edition > 0 && update >= 0; }
  bool IsWithdrawn() const { return edition == 0; }
};

}  // namespace s57
