// The dialog framework's list form of text splitting: the parts are
// appended to the caller's list (modes as qvx::SplitString).
#pragma once

#include <qvx/ItemsFromString.h>

#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace mfcx {

inline void SplitString(std::wstring_view text, std::wstring_view separators, int mode,
                        std::vector<std::wstring>& list)
{
    qvx::SplitString(text, separators, mode, std::back_inserter(list));
}

} // namespace mfcx
