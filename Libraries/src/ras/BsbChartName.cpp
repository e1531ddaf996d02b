/*
 * Converts a chart number and panel index to a title made of "B", the number, an underscore and
 * letters, and back again. The letters are base-26 digits with A as zero.
 */
#include <ras/BsbChartName.h>

#include <file/FileName.h>

namespace ras {

std::wstring PanelLetters(uint32_t index)
{
    std::wstring letters;
    // The loop runs at least once, so 0 gives "A"; 26 gives "BA" and 27 gives "BB".
    do {
        letters.insert(letters.begin(), static_cast<wchar_t>(L'A' + index % 26));
        index /= 26;
    } while (index > 0);
    return letters;
}

std::wstring MakeBsbChartName(const std::wstring& chartNumber, uint32_t panelIndex)
{
    return L"B" + file::CFileName(chartNumber).GetTitle() + L"_" + PanelLetters(panelIndex);
}

bool ParseBsbChartName(const std::wstring& path, std::wstring& chartNumber, uint32_t& panelIndex)
{
    const std::wstring title = file::CFileName(path).GetTitle();
    const size_t underscore = title.find(L'_');
    // Leaves at least one character for the chart number.
    if (underscore == std::wstring::npos || underscore < 2)
        return false;
    const std::wstring letters = title.substr(underscore + 1);
    if (letters.empty())
        return false;
    uint64_t index = 0;
    for (wchar_t c : letters) {
        if (c < L'A' || c > L'Z')
            return false;
        index = index * 26 + static_cast<uint64_t>(c - L'A');
        // Checked after each letter, so the 64-bit value cannot overflow however long the name is.
        if (index > 0xFFFFFFFFull)
            return false;
    }
    chartNumber = title.substr(1, underscore - 1);
    panelIndex = static_cast<uint32_t>(index);
    return true;
}

} // namespace ras
