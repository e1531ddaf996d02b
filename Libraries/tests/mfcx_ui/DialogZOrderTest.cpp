#include "XvfbEnvironment.h"

#include <mfcx/DialogZOrder.h>
#include <mfcx/DialogZOrderBlock.h>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/frame.h>

using namespace mfcx_ui_test;

namespace {

class DialogZOrderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveDisplay())
            GTEST_SKIP() << "no display (Xvfb) for the window tests";
        m_main = new wxFrame(nullptr, wxID_ANY, "Main window (hidden)");
        wxTheApp->SetTopWindow(m_main);
        m_dialog = new wxDialog(nullptr, wxID_ANY, "Modal");
    }
    void TearDown() override
    {
        mfcx::EnableDialogZOrder(false);
        if (m_dialog)
            m_dialog->Destroy();
        if (m_main)
            m_main->Destroy();
        if (HaveDisplay())
            Pump(30);
    }
    wxFrame* m_main = nullptr;
    wxDialog* m_dialog = nullptr;
};

} // namespace

TEST_F(DialogZOrderTest, ScopeDoesNothingWhileTheSwitchIsOff)
{
    const mfcx::CDialogZOrderBlock before = mfcx::GetDialogZOrderBlock();
    {
        mfcx::CModalOwnerLock scope(m_dialog, nullptr);
        EXPECT_EQ(mfcx::GetDialogZOrderBlock().m_openScopeCount, before.m_openScopeCount);
        EXPECT_EQ(mfcx::GetDialogZOrderBlock().m_innermostDialog, before.m_innermostDialog);
        EXPECT_TRUE(m_main->IsEnabled());
        EXPECT_EQ(scope.GetDisabledWindow(), nullptr);
    }
    EXPECT_EQ(mfcx::GetDialogZOrderBlock().m_openScopeCount, before.m_openScopeCount);
}

TEST_F(DialogZOrderTest, NestedScopesRecordTheInnermostDialogAndDisableTheHiddenMainWindowOnce)
{
    mfcx::EnableDialogZOrder(true);
    auto* inner = new wxDialog(nullptr, wxID_ANY, "Inner");
    {
        mfcx::CDialogZOrder_ScopedDisableWindows outer(m_dialog, nullptr);
        EXPECT_EQ(mfcx::GetDialogZOrderBlock().m_openScopeCount, 1);
        EXPECT_EQ(mfcx::GetDialogZOrderBlock().m_innermostDialog, static_cast<void*>(m_dialog));
        EXPECT_FALSE(m_main->IsEnabled()) << "hidden, enabled and not the window the dialog sits over";
        EXPECT_EQ(outer.GetDisabledWindow(), m_main);
        {
            mfcx::CDialogZOrder_ScopedDisableWindows nested(inner, m_dialog);
            EXPECT_EQ(mfcx::GetDialogZOrderBlock().m_openScopeCount, 2);
            EXPECT_EQ(mfcx::GetDialogZOrderBlock().m_innermostDialog, static_cast<void*>(inner));
            EXPECT_EQ(nested.GetDisabledWindow(), nullptr) << "only the first scope disables";
        }
        EXPECT_EQ(mfcx::GetDialogZOrderBlock().m_innermostDialog, static_cast<void*>(m_dialog));
        EXPECT_FALSE(m_main->IsEnabled());
    }
    EXPECT_EQ(mfcx::GetDialogZOrderBlock().m_openScopeCount, 0);
    EXPECT_EQ(mfcx::GetDialogZOrderBlock().m_innermostDialog, nullptr);
    EXPECT_TRUE(m_main->IsEnabled()) << "enabled again when the last scope closes";

    // A dialog over the main window itself leaves it alone when the last
    // active window is the main window too.
    mfcx::CDialogZOrder::OnWindowActivated(m_main);
    {
        mfcx::CDialogZOrder_ScopedDisableWindows over(m_dialog, m_main);
        EXPECT_TRUE(m_main->IsEnabled());
    }
    inner->Destroy();
}

TEST_F(DialogZOrderTest, ActivationRemembersTheLastWindowOnlyWhileNoScopeIsOpen)
{
    auto* other = new wxFrame(nullptr, wxID_ANY, "Other");
    mfcx::CDialogZOrder::OnWindowActivated(other);
    EXPECT_EQ(mfcx::CDialogZOrder::GetLastActiveWindow(), other);

    mfcx::EnableDialogZOrder(true);
    m_dialog->Show();
    other->Show();
    {
        mfcx::CDialogZOrder_ScopedDisableWindows scope(m_dialog, nullptr);
        mfcx::CDialogZOrder::OnWindowActivated(m_main);
        EXPECT_EQ(mfcx::CDialogZOrder::GetLastActiveWindow(), other) << "not remembered while a scope is open";
        Pump(100); // the dialog is raised after the activation
    }
    other->Destroy();
    Pump(30);
    EXPECT_EQ(mfcx::CDialogZOrder::GetLastActiveWindow(), nullptr) << "a destroyed window is forgotten";
}
