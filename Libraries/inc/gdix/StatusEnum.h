// The drawing surface's status codes as texts, and the check that turns a
// failing status into the system's "GDI+ Error" exception.
#pragma once

#include <plat/gdi/Types.h>

#include <string>

namespace gdix {

// The text of a status ("Unknown error" for a number outside the table).
std::wstring GetStatusText(plat::gdi::Status status);

// Nothing for Ok, nor while an exception is already unwinding; otherwise
// throws env::CExceptionUser("GDI+ Error", the status text).
void CheckStatus(plat::gdi::Status status);

} // namespace gdix
