/*
 * Checks the font that a CFontDescription starts with and what the setters do to one built from a
 * given font and extra value.
 */
#include <mfcx/FontDescription.h>

#include <gtest/gtest.h>

TEST(FontDescription, DefaultAndSetters)
{
    mfcx::CFontDescription none;
    EXPECT_EQ(none.GetLogFont().height, -13);
    EXPECT_EQ(none.GetLogFont().weight, 400);
    EXPECT_EQ(none.GetLogFont().faceName, L"Microsoft Sans Serif");

    mfcx::LogFont window = mfcx::CFontDescription::DefaultDescription();
    window.weight = 600;
    mfcx::CFontDescription caption(&window, 7);
    // Switching bold on and off ends at 400, not at the 600 it started from.
    caption.SetBold(true);
    caption.SetBold(false);
    EXPECT_EQ(caption.GetLogFont().weight, 400);
    caption.SetHeight(-30);
    caption.SetPitchAndFamily(34);
    caption.SetQuality(2);
    EXPECT_EQ(caption.GetLogFont().height, -30);
    EXPECT_EQ(caption.GetExtra(), 7u);
}
