// The rules of the rich-edit control without a window: which items of its
// context menu are offered for the selection, the text and the clipboard,
// and its paragraph tab stops, given in twips and set in tenths of a
// millimetre, at most 32 of them.
#pragma once

#include <vector>

namespace mfcx {

struct SRichEditMenuScene {
    long selectionStart = 0;
    long selectionEnd = 0; // -1: to the end
    long textLength = 0;
    bool readOnly = false;
    bool clipboardHasText = false;
};
struct SRichEditMenuState {
    bool copy = false;
    bool cut = false;
    bool paste = false;
    bool selectAll = false;
    bool operator==(const SRichEditMenuState&) const = default;
};
SRichEditMenuState DecideRichEditMenu(const SRichEditMenuScene& scene);

constexpr int kMaxTabStops = 32;
// The first kMaxTabStops stops, from twips (1/1440 inch) to tenths of a
// millimetre, rounded.
std::vector<int> TabStopsInTenthsOfMillimetre(const std::vector<int>& twips);

} // namespace mfcx
