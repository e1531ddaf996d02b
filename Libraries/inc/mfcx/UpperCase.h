// An upper-case copy of a text, character by character with the run time's
// wide conversion of the current locale.
#pragma once

#include <string>
#include <string_view>

namespace mfcx {

std::wstring UpperCase(std::wstring_view text);

} // namespace mfcx
