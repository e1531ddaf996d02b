/*
 * Checks that a redraw lock freezes a visible window for as long as it lives and leaves a hidden
 * one alone.
 */
#include "XvfbEnvironment.h"

#include <mfcx/RedrawLock.h>

#include <gtest/gtest.h>

#include <wx/frame.h>

TEST(RedrawLock, FreezesOnlyAVisibleWindow)
{
    if (!mfcx_ui_test::HaveDisplay())
        GTEST_SKIP() << "no display (Xvfb) for the window tests";
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Redraw lock");
    {
        mfcx::CRedrawLock hidden(frame);
        EXPECT_FALSE(hidden.TurnedOff());
        EXPECT_FALSE(frame->IsFrozen());
    }
    frame->Show();
    mfcx_ui_test::Pump(100);
    {
        mfcx::CRedrawLock shown(frame);
        EXPECT_TRUE(shown.TurnedOff());
        EXPECT_TRUE(frame->IsFrozen());
    }
    // The lock's destructor thawed the frame at the closing brace.
    EXPECT_FALSE(frame->IsFrozen());
    frame->Destroy();
    mfcx_ui_test::Pump(20);
}
