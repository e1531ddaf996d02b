#include "pages/AgeClass.h"

#include <pvc/TimeZone.h>

namespace s57 {

namespace {

constexpr int kAgeClassDayUnit = 2;  // CDateTime::Truncate: the start of the day
constexpr double kAgeClassWeekDays = 7.0;

}  // namespace

int AgeClass(const pvc::CDateTime& date, const pvc::CDateTime& reference)
{
  if (date.IsNull()) return 3;
  const pvc::CTimeZone& utc = pvc::CTimeZone::Utc();
  const pvc::DaylightMode mode = pvc::DaylightModes::Standard;
  // The start of the reference's week, then of the two weeks before it.
  const pvc::CDateTime thisWeek =
      pvc::CDateTime::Truncate(reference, kAgeClassDayUnit, utc, mode) - reference.DayOfWeek(utc, mode);
  const pvc::CDateTime lastWeek = thisWeek - kAgeClassWeekDays;
  const pvc::CDateTime twoWeeksAgo = lastWeek - kAgeClassWeekDays;
  if (date >= thisWeek) return 0;
  if (date >= lastWeek) return 1;
  if (date >= twoWeeksAgo) return 2;
  return 3;
}

std::wstring AgeClassAttribute(int ageClass)
{
  switch (ageClass) {
  case 0: return L"class=\"WhenThisWeek\"";
  case 1: return L"class=\"WhenLastWeek\"";
  case 2: return L"class=\"WhenTwoWeeksAgo\"";
  default: return {};
  }
}

std::wstring AgeClassText(int ageClass)
{
  switch (ageClass) {
  case 0: return L"this week";
  case 1: return L"last week";
  case 2: return L"two weeks ago";
  default: return L"more than two weeks ago";
  }
}

}  // namespace s57
