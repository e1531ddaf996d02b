#include <mfcx/UpperCase.h>

#include <cwctype>

namespace mfcx {

std::wstring UpperCase(std::wstring_view text)
{
    std::wstring upper(text);
    for (wchar_t& c : upper)
        c = wchar_t(std::towupper(std::wint_t(c)));
    return upper;
}

} // namespace mfcx
