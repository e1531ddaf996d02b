// Names of BSB chart panels in a store: "B", the chart number, "_" and the
// panel index in letters (base 26, "A" is 0): chart 12345, panel 27 is
// "B12345_BB". A panel's container is named after it, so a container's file
// name leads back to the chart number and the panel.
#pragma once

#include <cstdint>
#include <string>

namespace ras {

// The panel index in letters, most significant first: 0 A, 25 Z, 26 BA,
// 675 ZZ, 676 BAA.
std::wstring PanelLetters(uint32_t index);

// "B", the file title of the chart number text (no folder, no extension),
// "_", the panel letters.
std::wstring MakeBsbChartName(const std::wstring& chartNumber, uint32_t panelIndex);
// The panel's key in the store: the same name.
inline std::wstring MakeBsbPanelKey(const std::wstring& chartNumber, uint32_t panelIndex)
{
    return MakeBsbChartName(chartNumber, panelIndex);
}

// From the path of a chart container: the chart number (the file title's
// text before its first "_", without the leading "B") and the panel index
// (the letters after it). False, with the outputs untouched, for a title
// that is not such a name: no "_", no chart number before it, or anything
// but capital letters after it, or an index beyond 32 bits.
bool ParseBsbChartName(const std::wstring& path, std::wstring& chartNumber, uint32_t& panelIndex);

} // namespace ras
