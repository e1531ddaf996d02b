/*
 * Returns one of three datum texts by index, or an empty string otherwise.
 */
#include <pvc/DatumTexts.h>

std::wstring GetTextTableEntry(int n)
{
    static const wchar_t* const Texts[] = {L"WGE", L"WGS84", L"World Geodetic System 1984 (WGS84)"};
    if (n < 0 || n > 2)
        return std::wstring();
    return Texts[n];
}
