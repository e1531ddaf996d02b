// Case-blind comparison of the ASCII codes the S-57 tables hold (country and
// producer codes, acronyms, PSDN texts); other characters compare as they are.
#pragma once

#include <string_view>

namespace s57::detail {

constexpr wchar_t AsciiUpper(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - 32) : c; }

constexpr bool EqualsCaseBlind(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

} // namespace s57::detail
