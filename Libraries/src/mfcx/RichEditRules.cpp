/*
 * Pure decisions for a rich edit control: which menu commands are available, and tab stops
 * converted to tenths of a millimetre.
 */
#include <mfcx/RichEditRules.h>

#include <algorithm>
#include <cmath>

namespace mfcx {

SRichEditMenuState DecideRichEditMenu(const SRichEditMenuScene& scene)
{
    const bool selection = scene.selectionStart != scene.selectionEnd;
    // An end of -1 stands for the end of the text, so 0 to -1 counts as everything.
    const bool all =
        scene.selectionStart == 0 && (scene.selectionEnd == -1 || scene.selectionEnd == scene.textLength);
    SRichEditMenuState state;
    state.copy = selection;
    state.cut = selection && !scene.readOnly;
    state.paste = !scene.readOnly && scene.clipboardHasText;
    state.selectAll = !all;
    return state;
}

std::vector<int> TabStopsInTenthsOfMillimetre(const std::vector<int>& twips)
{
    std::vector<int> stops;
    const size_t count = std::min(twips.size(), size_t(kMaxTabStops));
    // 1440 twips are one inch, so 720 becomes 127. Stops beyond kMaxTabStops are dropped.
    for (size_t i = 0; i < count; ++i)
        stops.push_back(int(std::lround(double(twips[i]) * 254.0 / 1440.0)));
    return stops;
}

} // namespace mfcx
