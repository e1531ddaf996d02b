#include "XvfbEnvironment.h"

#include <winx/Clipboard.h>

#include <gtest/gtest.h>

#include <wx/clipbrd.h>

using namespace mfcx_ui_test;

TEST(Clipboard, LineEndsBecomeLineFeeds)
{
    EXPECT_EQ(winx::CClipboard::NormaliseLineEnds(L"a\r\nb"), L"a\nb");
    EXPECT_EQ(winx::CClipboard::NormaliseLineEnds(L"a\nb"), L"a\nb");
    EXPECT_EQ(winx::CClipboard::NormaliseLineEnds(L"a\rb\r"), L"ab");
}

TEST(Clipboard, HoldsTheTextAsPlaced)
{
    if (!HaveDisplay())
        GTEST_SKIP() << "no display (Xvfb) for the window tests";
    for (const wchar_t* text : {L"a\r\nb", L"a\nb"}) {
        {
            winx::CClipboard clipboard;
            ASSERT_TRUE(clipboard.IsOpen());
            EXPECT_TRUE(clipboard.SetText(text));
        }
        Pump(20);
        winx::CClipboard reading(true);
        std::wstring back = L"old";
        ASSERT_TRUE(reading.GetText(back));
        EXPECT_EQ(back, L"a\nb");
        std::string rtf;
        EXPECT_FALSE(reading.GetRichText(rtf)) << "no rich text was placed";
        // A second clipboard object while one is open opens nothing.
        winx::CClipboard second;
        EXPECT_FALSE(second.IsOpen());
        EXPECT_FALSE(second.SetText(L"x"));
        EXPECT_FALSE(second.GetText(back));
        EXPECT_TRUE(back.empty());
    }
}
