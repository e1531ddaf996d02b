/*
 * Holds the built-in symbol names of the three kinds and translates between name and number. The
 * name arrays are expanded from the symbol lists of the header, and a name's position is its
 * number. Going from number to name is a checked array access; going from name to number is a
 * binary search in a sorted copy that is made on first use.
 */
#include "preslib/SymbolEnums.h"

#include <algorithm>
#include <array>
#include <utility>

namespace s57 {

namespace {

// Makes a wide string of each listed identifier, so the names match the identifiers letter for
// letter.
#define QV_SYMBOL_NAME(name) L## #name,
constexpr std::wstring_view kSymbolAreaNames[] = {QV_SYMBOL_AREAS(QV_SYMBOL_NAME)};
constexpr std::wstring_view kSymbolLineNames[] = {QV_SYMBOL_LINES(QV_SYMBOL_NAME)};
constexpr std::wstring_view kSymbolPointNames[] = {QV_SYMBOL_POINTS(QV_SYMBOL_NAME)};
#undef QV_SYMBOL_NAME

static_assert(std::size(kSymbolAreaNames) == 25 && std::size(kSymbolLineNames) == 56 &&
              std::size(kSymbolPointNames) == 614);

// The names with their numbers in name order, for the look-up by name.
template <size_t N>
std::array<std::pair<std::wstring_view, int32_t>, N> SymbolNamesSorted(const std::wstring_view (&names)[N])
{
    std::array<std::pair<std::wstring_view, int32_t>, N> sorted;
    for (size_t i = 0; i < N; ++i)
        sorted[i] = {names[i], static_cast<int32_t>(i)};
    // Pairs compare by name first, which is the order SymbolFind searches in.
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

template <size_t N>
std::wstring_view SymbolNameOf(const std::wstring_view (&names)[N], int32_t number)
{
    // The sign is tested before the cast, as a negative number would turn into a huge size_t.
    return number >= 0 && static_cast<size_t>(number) < N ? names[number] : std::wstring_view();
}

template <size_t N>
bool SymbolFind(const std::array<std::pair<std::wstring_view, int32_t>, N>& sorted, std::wstring_view name,
                int32_t& number)
{
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), name,
                                     [](const auto& entry, std::wstring_view n) { return entry.first < n; });
    // lower_bound stops at the first name not less than the wanted one, so equality still has to
    // be tested.
    if (it == sorted.end() || it->first != name)
        return false;
    number = it->second;
    return true;
}

template <typename Enum, size_t N>
bool SymbolFindAs(const std::wstring_view (&names)[N], std::wstring_view name, Enum& number)
{
    // There is one sorted copy per enumeration and array size, made from the array of the first
    // call. This holds because each enumeration is paired with a single array below.
    static const auto sorted = SymbolNamesSorted(names);
    int32_t found = 0;
    if (!SymbolFind(sorted, name, found))
        return false;
    number = static_cast<Enum>(found);
    return true;
}

} // namespace

std::wstring_view BuiltInSymbolName(SymbolArea number)
{
    return SymbolNameOf(kSymbolAreaNames, static_cast<int32_t>(number));
}

std::wstring_view BuiltInSymbolName(SymbolLine number)
{
    return SymbolNameOf(kSymbolLineNames, static_cast<int32_t>(number));
}

std::wstring_view BuiltInSymbolName(SymbolPoint number)
{
    return SymbolNameOf(kSymbolPointNames, static_cast<int32_t>(number));
}

bool FindBuiltInSymbol(std::wstring_view name, SymbolArea& number)
{
    return SymbolFindAs(kSymbolAreaNames, name, number);
}

bool FindBuiltInSymbol(std::wstring_view name, SymbolLine& number)
{
    return SymbolFindAs(kSymbolLineNames, name, number);
}

bool FindBuiltInSymbol(std::wstring_view name, SymbolPoint& number)
{
    return SymbolFindAs(kSymbolPointNames, name, number);
}

} // namespace s57
