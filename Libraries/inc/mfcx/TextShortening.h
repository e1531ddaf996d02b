// Shortening a text with an ellipsis to fit a width, as the font windows
// show their texts; the widths come from the caller's measure.
#pragma once

#include <functional>
#include <string>

namespace mfcx {

using TextMeasure = std::function<int(const std::wstring& text)>;

// The text whole when it is no wider than the width; otherwise its longest
// beginning (at least one character) narrower than the width less that of
// "...", followed by "...".
std::wstring ShortenAtEnd(const std::wstring& text, int width, const TextMeasure& measure);

} // namespace mfcx
