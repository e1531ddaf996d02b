#include <mfcx/TextShortening.h>

namespace mfcx {

std::wstring ShortenAtEnd(const std::wstring& text, int width, const TextMeasure& measure)
{
    if (measure(text) <= width)
        return text;
    static const std::wstring kEllipsis = L"...";
    const int room = width - measure(kEllipsis);
    std::wstring shown = text;
    while (shown.size() >= 2 && measure(shown) >= room)
        shown.pop_back();
    return shown + kEllipsis;
}

} // namespace mfcx
