// Dates and times as the chart update service writes them: ISO 8601 in UTC
// without a zone or fraction, "2024-03-05T08:07:06" (the "-" and ":" may be
// left out or placed anywhere: they are removed before reading).
#pragma once

#include <pvc/DateTime.h>

#include <string>

namespace nydrac {

// The instant in UTC; the null time when the text, trimmed and without its
// "-" and ":", is not YYYYMMDD "T" hhmmss or names no real date and time.
// A text of that length without the "T" throws env::CExceptionUser "Could
// not parse date" whose detail is the text without its "-" and ":".
pvc::CDateTime ParseDateTime(const std::wstring& text);

} // namespace nydrac
