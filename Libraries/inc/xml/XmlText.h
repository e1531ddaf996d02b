// Escaping of texts written into XML, and the per-stream indentation the
// element writer keeps while it writes nested elements.
#pragma once

#include <ostream>
#include <string>

namespace xml {

// "&", "<", ">" always; with escapeQuotes also '"' and "'". newlineMode:
// 1 CR LF -> LF; 0 and 2 CR LF and LF -> "&#10;"; 3 LF -> "&#10;" (only
// with escapeQuotes) and CR -> "&#xD;"; 4 CR -> "&#xD;", LF -> "&#10;".
// Tabs become "&#09;" in every mode.
std::wstring Escape(const std::wstring& text, bool escapeQuotes, int newlineMode);

// The stream's indentation in blanks (starts at 0).
long& IndentLevel(std::wostream& stream);
// The stream's newline mode for Escape (starts at 0).
long& NewlineMode(std::wostream& stream);
// Non-zero: the element writer prints an element without attributes, text
// and children as "<name />" instead of leaving it out (starts at 0).
long& WriteEmptyElements(std::wostream& stream);

// Indentation, "<!-- ", the text and " -->\n".
std::wostream& WriteComment(std::wostream& stream, const std::wstring& comment);

} // namespace xml
