/*
 * Checks that the metrics come filled in with usable sizes and fonts whether or not there is a
 * display; the return value alone tells the two cases apart.
 */
#include "XvfbEnvironment.h"

#include <mfcx/NonClientMetrics.h>

#include <gtest/gtest.h>

TEST(NonClientMetrics, PositiveSizesAndNamedFonts)
{
    winx::NonClientMetrics m;
    const bool asked = winx::GetNonClientMetrics(m);
    EXPECT_EQ(asked, mfcx_ui_test::HaveDisplay());
    EXPECT_GT(m.captionHeight, 0);
    EXPECT_GT(m.menuHeight, 0);
    EXPECT_GT(m.scrollWidth, 0);
    for (const mfcx::LogFont* f : {&m.captionFont, &m.smallCaptionFont, &m.menuFont, &m.statusFont, &m.messageFont}) {
        EXPECT_FALSE(f->faceName.empty());
        EXPECT_LT(f->height, 0);
    }
    EXPECT_EQ(m.captionFont.weight, 700);
}
