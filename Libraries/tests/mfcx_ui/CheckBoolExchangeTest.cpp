#include "XvfbEnvironment.h"

#include <mfcx/CheckBoolExchange.h>

#include <gtest/gtest.h>

#include <wx/dialog.h>

using namespace mfcx_ui_test;

TEST(CheckBoolExchange, UndeterminedLeavesTheValue)
{
    struct {
        wxCheckBoxState state;
        bool before, after;
    } const cases[] = {{wxCHK_CHECKED, false, true},
                       {wxCHK_UNCHECKED, true, false},
                       {wxCHK_UNDETERMINED, true, true},
                       {wxCHK_UNDETERMINED, false, false}};
    for (const auto& c : cases) {
        bool value = c.before;
        mfcx::TakeCheckState(c.state, value);
        EXPECT_EQ(value, c.after) << int(c.state);
    }
    EXPECT_EQ(mfcx::CheckStateOf(true), wxCHK_CHECKED);
    EXPECT_EQ(mfcx::CheckStateOf(false), wxCHK_UNCHECKED);
}

TEST(CheckBoolExchange, ThreeStateBoxThroughItsValidator)
{
    if (!HaveDisplay())
        GTEST_SKIP() << "no display (Xvfb) for the window tests";
    auto* dialog = new wxDialog(nullptr, wxID_ANY, "Exchange");
    auto* box = new wxCheckBox(dialog, 1001, "Keep", wxDefaultPosition, wxDefaultSize, wxCHK_3STATE);
    bool keep = true;
    mfcx::DDX_CheckBool(box, keep);
    ASSERT_TRUE(dialog->TransferDataToWindow());
    EXPECT_EQ(box->Get3StateValue(), wxCHK_CHECKED);
    box->Set3StateValue(wxCHK_UNDETERMINED);
    ASSERT_TRUE(dialog->TransferDataFromWindow());
    EXPECT_TRUE(keep);
    box->Set3StateValue(wxCHK_UNCHECKED);
    ASSERT_TRUE(dialog->TransferDataFromWindow());
    EXPECT_FALSE(keep);
    dialog->Destroy();
    Pump(20);
}
