// Dates written as eight digits "yyyymmdd" (product lists, permits): the
// day at 12:00 UTC, so the date stays the same day in every time zone.
#pragma once

#include <pvc/DateTime.h>

#include <string>

namespace pvc {

// Throws env::CExceptionUser "Unable to convert a date string" (detail: the
// text) unless the text is exactly eight characters that read as a date.
CDateTime SimpleDateFromText(const std::wstring& text);

} // namespace pvc
