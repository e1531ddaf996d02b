#include <mfcx/RichEditRules.h>

#include <gtest/gtest.h>

using mfcx::DecideRichEditMenu;
using mfcx::SRichEditMenuScene;
using mfcx::SRichEditMenuState;

TEST(RichEditRules, ContextMenuOffersWhatTheSelectionTextAndClipboardAllow)
{
    struct {
        SRichEditMenuScene scene;
        SRichEditMenuState offered; // copy, cut, paste, select all
    } const cases[] = {
        {{2, 7, 20, false, true}, {true, true, true, true}},     // editable, a selection, text to paste
        {{2, 7, 20, true, true}, {true, false, false, true}},    // read-only: Copy and Select All only
        {{4, 4, 20, true, true}, {false, false, false, true}},   // read-only, no selection: Select All only
        {{4, 4, 20, false, false}, {false, false, false, true}}, // nothing selected, clipboard empty
        {{0, -1, 20, false, true}, {true, true, true, false}},   // everything selected (to the end)
        {{0, 20, 20, true, false}, {true, false, false, false}}, // everything selected (by length)
        {{0, 0, 0, false, true}, {false, false, true, false}},   // empty text: all of it is selected
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecideRichEditMenu(c.scene), c.offered)
            << c.scene.selectionStart << ".." << c.scene.selectionEnd << " of " << c.scene.textLength;
}

TEST(RichEditRules, TabStopsBecomeTenthsOfAMillimetreAtMost32)
{
    EXPECT_EQ(mfcx::TabStopsInTenthsOfMillimetre({1440, 720, 567, 0}), (std::vector<int>{254, 127, 100, 0}));
    std::vector<int> many(40);
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = int(i + 1) * 1440;
    const std::vector<int> set = mfcx::TabStopsInTenthsOfMillimetre(many);
    ASSERT_EQ(set.size(), 32u);
    EXPECT_EQ(set.back(), 32 * 254);
}
