/*
 * Nests two scopes that hold the main window's close button and reads the button's state from the
 * toolkit after each step. The frame has to be the application's top window before the first scope
 * starts. Without a display the test is skipped.
 */
#include "../mfcx_ui/XvfbEnvironment.h"
#include "CloseCommandSupport.h"

#include <qvxui/DisableMainWindowClose.h>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>

#include <optional>

using namespace mfcx_ui_test;

TEST(DisableMainWindowClose, NestedScopesEnableCloseOnlyWhenTheOuterEnds)
{
    if (!HaveDisplay())
        GTEST_SKIP() << "no display (Xvfb) for the window tests";
    auto* main = new wxFrame(nullptr, wxID_ANY, "Import charts", wxDefaultPosition, wxSize(300, 200));
    wxTheApp->SetTopWindow(main);
    main->Show();
    Pump(100);
    ASSERT_TRUE(qvxui_test::CloseCommandEnabled(main));
    {
        // The optional lets reset() end the outer scope inside the block, so the checks that
        // follow see its release.
        std::optional<qvxui::CDisableMainWindowClose> outer(std::in_place);
        EXPECT_FALSE(qvxui_test::CloseCommandEnabled(main));
        {
            const qvxui::CDisableMainWindowClose inner;
            EXPECT_EQ(qvxui::CDisableMainWindowClose::GetCount(), 2);
            EXPECT_FALSE(qvxui_test::CloseCommandEnabled(main));
        }
        EXPECT_FALSE(qvxui_test::CloseCommandEnabled(main)) << "the outer scope still holds it";
        outer.reset();
        EXPECT_TRUE(qvxui_test::CloseCommandEnabled(main));
        EXPECT_EQ(qvxui::CDisableMainWindowClose::GetCount(), 0);
    }
    wxTheApp->SetTopWindow(nullptr);
    main->Destroy();
    Pump(50);
}
