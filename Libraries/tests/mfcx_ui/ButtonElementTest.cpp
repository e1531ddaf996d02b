#include "XvfbEnvironment.h"

#include <mfcx/ButtonElement.h>
#include <mfcx/XPropSheet.h>

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/textctrl.h>

#include <vector>

using namespace mfcx_ui_test;

namespace {

constexpr uint32_t kBrowseMessage = 0x8001;

class ButtonElementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveDisplay())
            GTEST_SKIP() << "no display (Xvfb) for the window tests";
        m_frame = new wxFrame(nullptr, wxID_ANY, "Folder", wxPoint(40, 40), wxSize(420, 120));
        m_owner = new wxTextCtrl(m_frame, 1000, "", wxPoint(10, 10), wxSize(300, 30));
        m_owner->Bind(mfcx::EVT_MFCX_APP_MESSAGE, [this](wxCommandEvent& e) {
            m_received.push_back({e.GetId(), e.GetExtraLong()});
        });
        m_frame->Show();
        Pump(100);
    }
    void TearDown() override
    {
        if (m_frame)
            m_frame->Destroy();
        if (HaveDisplay())
            Pump(50);
    }
    static void Click(wxButton* button)
    {
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->ProcessWindowEvent(click);
        Pump(50);
    }
    wxFrame* m_frame = nullptr;
    wxTextCtrl* m_owner = nullptr;
    std::vector<std::pair<int, long>> m_received;
};

} // namespace

TEST_F(ButtonElementTest, AClickReachesTheOwnerAsItsMessageAndTheButtonIsNeverTheDefault)
{
    auto* button = new mfcx::CButtonElement;
    ASSERT_TRUE(button->Create(wxRect(312, 10, 30, 30), L"...", 102, m_owner, kBrowseMessage));
    EXPECT_EQ(button->GetParent(), m_frame) << "a child of the owner's parent";
    EXPECT_EQ(button->GetRect(), wxRect(312, 10, 30, 30));
    EXPECT_EQ(button->GetLabel(), "...");
    EXPECT_TRUE(button->IsShown());

    Click(button);
    ASSERT_EQ(m_received.size(), 1u);
    EXPECT_EQ(m_received[0], std::make_pair(int(kBrowseMessage), 0L));

    // Enter in the page never browses: the button refuses to be the default.
    EXPECT_EQ(button->SetDefault(), nullptr);
    EXPECT_NE(m_frame->GetDefaultItem(), button);

    // Once the owner is gone a click posts nothing.
    m_owner->Destroy();
    m_owner = nullptr;
    Pump(50);
    EXPECT_EQ(button->GetOwner(), nullptr);
    Click(button);
    EXPECT_EQ(m_received.size(), 1u);
}

TEST_F(ButtonElementTest, TheButtonOfAHiddenOwnerStartsHiddenAndNoOwnerMakesNoButton)
{
    m_owner->Hide();
    auto* button = new mfcx::CButtonElement;
    ASSERT_TRUE(button->Create(wxRect(312, 10, 30, 30), L"...", 102, m_owner, kBrowseMessage));
    EXPECT_FALSE(button->IsShown());

    mfcx::CButtonElement orphan;
    EXPECT_FALSE(orphan.Create(wxRect(0, 0, 30, 30), L"...", 102, nullptr, kBrowseMessage));
    EXPECT_EQ(orphan.GetHandle(), nullptr);
}
