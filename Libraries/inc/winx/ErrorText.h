// Texts for the failure paths of every unit: the system's message for an
// error code (the usual detail of an exception after a failed system call),
// the texts of the mail hand-off's result codes, and the filling of
// numbered inserts ("%1", "%2", ...) into message texts.
#pragma once

#include <cstdint>
#include <string>

namespace winx {

// The system's message for an error code (an errno value), without trailing
// white space; empty for a code the system has no message for.
std::wstring GetErrorText(uint32_t code);

// GetErrorText of the calling thread's last error. Call it right after the
// failed system call, before anything else can change the error.
std::wstring GetLastErrorText();

// The text of a mail hand-off result code; "Unknown MAPI error (0x<code>)"
// for codes without one.
std::wstring GetMapiErrorText(uint32_t code);

} // namespace winx

// The format with its numbered inserts filled: "%1" to "%9" are the first to
// ninth inserts, "%A" to "%Z" the tenth and following; a number beyond the
// inserts given becomes "?"; any other "%" stays as it is.
void FormatString1(std::wstring& out, const std::wstring& format, const std::wstring& insert1);
void FormatString2(std::wstring& out, const std::wstring& format, const std::wstring& insert1,
                   const std::wstring& insert2);
void FormatString4(std::wstring& out, const std::wstring& format, const std::wstring& insert1,
                   const std::wstring& insert2, const std::wstring& insert3, const std::wstring& insert4);
