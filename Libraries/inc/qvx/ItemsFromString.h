// Items and positions from texts. Clients and tables hand over texts that
// hold several items: a position as latitude and longitude separated by a
// comma, an area as blank-separated positions, lists separated by commas,
// semicolons or other characters. qvx::SplitString cuts a text into items in
// one of three modes; GeoPointFromString and GeoPointsFromString read
// positions for the geographic point and area objects of the COM interface.
// A malformed number inside a position reads as 0; only a point that cannot
// exist fails.
#pragma once

#include <pvc/GeoPoint.h>
#include <pvc/GeoPos.h>

#include <cctype>
#include <cwctype>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace qvx {

namespace detail {

inline bool IsSplitSpace(wchar_t c) { return std::iswspace(static_cast<std::wint_t>(c)) != 0; }
inline bool IsSplitSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

template <class Ch>
std::basic_string_view<Ch> TrimSplitItem(std::basic_string_view<Ch> item)
{
    size_t first = 0, last = item.size();
    while (first < last && IsSplitSpace(item[first]))
        ++first;
    while (last > first && IsSplitSpace(item[last - 1]))
        --last;
    return item.substr(first, last - first);
}

template <class Ch, class OutIt>
OutIt SplitStringImpl(std::basic_string_view<Ch> text, std::basic_string_view<Ch> delimiters, int mode, OutIt out)
{
    using String = std::basic_string<Ch>;
    auto isDelimiter = [&](Ch c) { return delimiters.find(c) != std::basic_string_view<Ch>::npos; };
    switch (mode) {
    case 0:
    case 2: {
        // Every delimiter ends an item: one item more than delimiters.
        size_t start = 0;
        for (size_t i = 0; i <= text.size(); ++i) {
            if (i == text.size() || isDelimiter(text[i])) {
                const std::basic_string_view<Ch> item = text.substr(start, i - start);
                *out++ = String(mode == 0 ? TrimSplitItem(item) : item);
                start = i + 1;
            }
        }
        return out;
    }
    case 1: {
        // Maximal runs of non-delimiters, trimmed; empty ones are dropped.
        size_t i = 0;
        while (i < text.size()) {
            while (i < text.size() && isDelimiter(text[i]))
                ++i;
            const size_t start = i;
            while (i < text.size() && !isDelimiter(text[i]))
                ++i;
            const std::basic_string_view<Ch> item = TrimSplitItem(text.substr(start, i - start));
            if (!item.empty())
                *out++ = String(item);
        }
        return out;
    }
    default:
        return out;
    }
}

} // namespace detail

// Cuts the text at any character of the delimiter set.
//   mode 0: every delimiter ends an item; items trimmed of white space;
//           empty items stay (an empty text gives one empty item);
//   mode 1: runs of delimiters count as one, items trimmed, empty items
//           dropped;
//   mode 2: as mode 0 without trimming;
//   other:  no items.
// Returns the output iterator after the last item written.
template <class OutIt>
OutIt SplitString(std::wstring_view text, std::wstring_view delimiters, int mode, OutIt out)
{
    return detail::SplitStringImpl<wchar_t>(text, delimiters, mode, out);
}

template <class OutIt>
OutIt SplitString(std::string_view text, std::string_view delimiters, int mode, OutIt out)
{
    return detail::SplitStringImpl<char>(text, delimiters, mode, out);
}

inline std::vector<std::wstring> SplitString(std::wstring_view text, std::wstring_view delimiters, int mode)
{
    std::vector<std::wstring> items;
    SplitString(text, delimiters, mode, std::back_inserter(items));
    return items;
}

inline std::vector<std::string> SplitString(std::string_view text, std::string_view delimiters, int mode)
{
    std::vector<std::string> items;
    SplitString(text, delimiters, mode, std::back_inserter(items));
    return items;
}

} // namespace qvx

// "lat,lon" in degrees. Not exactly two comma-separated items: an undefined
// point. A point that cannot be made throws env::CExceptionUser
// "Invalid position " followed by the text.
pvc::CGeoPoint GeoPointFromString(const std::wstring& text);

// Blank-separated "lat,lon" items; an item without exactly two parts is
// skipped. A point that cannot be made throws as above, naming the item.
std::vector<pvc::CGeoPoint> GeoPointsFromString(const std::wstring& text);

// CR LF, then LF, then CR each become one blank.
std::wstring ReplaceLineBreaksWithBlanks(const std::wstring& text);

// Blank-separated "lat,lon" items as positions, read as GeoPointsFromString
// reads them (items without exactly two parts skipped; a pair that is no
// point throws "Invalid position " and the item); each position keeps its
// numbers, the latitude clamped to +-90 and the longitude turned once by 360
// into +-180, rounded to 1e-7 degree half away from zero.
std::vector<pvc::CGeoPos> ItemsFromString(const std::wstring& text);
