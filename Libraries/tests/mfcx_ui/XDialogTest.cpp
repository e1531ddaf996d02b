/*
 * Exercises a dialog whose controls move and grow by anchor rows as it is resized, together with
 * its sizing grip, icons, accelerators, minimising and modal run. kControls gives the designed
 * places, CAnchoredDialog creates the controls from it, and the resize test compares their new
 * places with those Expected() computes. A test usually gets its dialog from Make(), shows it and
 * runs the event loop with Pump(), so that initialisation and layout have taken place before it
 * checks. The fixture destroys what is left in m_dialog and m_frame.
 */
#include "XvfbEnvironment.h"

#include "../mfcx/IconFixtures.h"
#include "../../src/mfcx/ui/XWindowSystem.h"

#include <mfcx/XDialog.h>
#include <qvx/InterestSubject.h>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <map>

using namespace mfcx_ui_test;
using plat::gdi::RectL;

namespace {

struct SDesigned {
    int32_t id, horizontal, vertical;
    RectL rect;
};

// One control of every anchor kind, and an anchor whose control is missing.
const SDesigned kControls[] = {
    {1001, 0, 0, {10, 10, 110, 30}},   {1002, 1, 1, {10, 40, 290, 140}}, {1003, 2, 2, {200, 150, 280, 175}},
    {1004, 3, 2, {10, 150, 90, 175}},  {1005, 4, 0, {120, 10, 200, 30}}, {1006, 5, 5, {100, 150, 190, 200}},
};
// Ids and kinds have to agree with kControls: the dialog lays out by these rows while Expected()
// works from kControls. Row 1099 has to be passed over.
const mfcx::SAnchorRow kAnchors[] = {{1001, 0, 0}, {1002, 1, 1}, {1003, 2, 2}, {1004, 3, 2},
                                     {1005, 4, 0}, {1006, 5, 5}, {1099, 1, 1}};
constexpr uint16_t kIconId = 26101;

// Creates all six controls whichever anchors it is given, so a test can pass fewer rows. The using
// lines make base members reachable, letting a test set icons and accelerators before Create().
class CAnchoredDialog : public mfcx::CXDialog {
public:
    CAnchoredDialog(const mfcx::SAnchorRow* anchors, size_t count, wxWindow* parent)
        : CXDialog(anchors, count, 9001, parent)
    {
    }
    using CXDialog::m_accelerators;
    using CXDialog::m_bigIcon;
    using CXDialog::m_smallIcon;

protected:
    void CreateControls() override
    {
        for (const auto& c : kControls) {
            const wxPoint at(c.rect.left, c.rect.top);
            const wxSize size(c.rect.right - c.rect.left, c.rect.bottom - c.rect.top);
            if (c.id == 1002)
                new wxTextCtrl(this, c.id, "Grows with the dialog", at, size, wxTE_MULTILINE);
            else if (c.id == 1006)
                new wxListBox(this, c.id, at, size);
            else if (c.id == 1003 || c.id == 1004)
                new wxButton(this, c.id, c.id == 1003 ? "Moves" : "Half", at, size);
            else
                new wxStaticText(this, c.id, c.id == 1001 ? "Fixed" : "Grows by half", at, size);
        }
    }
};

// right and bottom are one past the last pixel, unlike wxRect::GetRight(), so they compare
// directly with the designed edges: x 10 and width 100 give right 110.
RectL RectOf(wxWindow* w)
{
    const wxRect r = w->GetRect();
    return {r.x, r.y, r.x + r.width, r.y + r.height};
}

// Moves each edge of the designed rect on its own; the flag is true for a left or top edge, false
// for a right or bottom one. The library's own MoveEdge does the sums, so the comparison covers
// how the dialog applies it to its controls, not its arithmetic.
RectL Expected(const SDesigned& c, int dx, int dy)
{
    RectL r{mfcx::MoveEdge(c.horizontal, c.rect.left, true, dx), mfcx::MoveEdge(c.vertical, c.rect.top, true, dy),
            mfcx::MoveEdge(c.horizontal, c.rect.right, false, dx),
            mfcx::MoveEdge(c.vertical, c.rect.bottom, false, dy)};
    return r;
}


class XDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveDisplay())
            GTEST_SKIP() << "no display (Xvfb) for the window tests";
    }
    void TearDown() override
    {
        // The layout direction is process-wide, so it is reset even when a test stopped half-way
        // through the right-to-left pass.
        mfcx::SetProcessDefaultLayout(false);
        // The dialog goes before the frame, which may be its parent. A test that destroys its
        // dialog itself has to set m_dialog to null, or it would be destroyed a second time here.
        if (m_dialog)
            m_dialog->Destroy();
        if (m_frame)
            m_frame->Destroy();
        if (HaveDisplay())
            Pump(50);
    }
    // Remembers only the latest dialog, so a test that calls this in a loop destroys the previous
    // one first. The size given is the client size, 300 by 210, which kControls is laid out for.
    CAnchoredDialog* Make(const mfcx::SAnchorRow* anchors, size_t count, wxWindow* parent = nullptr)
    {
        m_dialog = new CAnchoredDialog(anchors, count, parent);
        EXPECT_TRUE(m_dialog->Create(parent, "Anchors", wxSize(300, 210), wxPoint(20, 20)));
        return m_dialog;
    }
    CAnchoredDialog* m_dialog = nullptr;
    wxFrame* m_frame = nullptr;
};

} // namespace

TEST_F(XDialogTest, ResizedControlsFollowTheirAnchorsAndComeBackAtTheInitialSize)
{
    auto* dialog = Make(kAnchors, std::size(kAnchors));
    EXPECT_TRUE(dialog->HasFlag(wxRESIZE_BORDER)) << "some control grows";
    dialog->Show();
    Pump(300);
    ASSERT_TRUE(dialog->IsInitialised()) << "showing runs the dialog's initialisation";
    const wxSize client = dialog->GetClientSize();
    ASSERT_EQ(client, wxSize(300, 210));
    ASSERT_NE(dialog->GetGrip(), nullptr);
    EXPECT_EQ(dialog->GetGrip()->GetId(), mfcx::CXDialog::kGripId);
    const wxSize grip = mfcx::CSizingGrip::GripSize();
    EXPECT_EQ(RectOf(dialog->GetGrip()), (RectL{300 - grip.x, 210 - grip.y, 300, 210})) << "in the corner";
    EXPECT_EQ(dialog->GetInitialWindowSize(), dialog->GetSize());
    EXPECT_EQ(dialog->GetMinSize(), dialog->GetSize()) << "never smaller than the first size";
    ASSERT_TRUE(SaveClientShot(dialog, "dialog-initial.png"));

    // Odd steps leave a remainder when halved (101 / 2 is 50.5), and the return to +0,+0 after
    // each shows that no rounding adds up: the places must follow from the design, not from the
    // last layout.
    for (const auto& [dx, dy] : {std::pair{101, 61}, std::pair{0, 0}, std::pair{37, 5}, std::pair{0, 0}}) {
        dialog->SetClientSize(300 + dx, 210 + dy);
        Pump(300);
        ASSERT_EQ(dialog->GetClientSize(), wxSize(300 + dx, 210 + dy));
        for (const auto& c : kControls)
            EXPECT_EQ(RectOf(dialog->FindWindow(c.id)), Expected(c, dx, dy)) << c.id << " at +" << dx << ",+" << dy;
        EXPECT_EQ(RectOf(dialog->GetGrip()), (RectL{300 + dx - grip.x, 210 + dy - grip.y, 300 + dx, 210 + dy}));
        if (dx == 101) {
            EXPECT_TRUE(SaveClientShot(dialog, "dialog-resized.png"));
        }
    }
}

TEST_F(XDialogTest, WithoutGrowingAnchorsTheFrameIsFixedAndHasNoGrip)
{
    // Kinds 2 and 3 do not make a control grow, so these rows must give the same fixed frame as no
    // rows at all.
    const mfcx::SAnchorRow moving[] = {{1003, 2, 2}, {1004, 3, 3}};
    for (const auto& rows : {std::vector<mfcx::SAnchorRow>{}, std::vector<mfcx::SAnchorRow>(moving, moving + 2)}) {
        auto* dialog = Make(rows.data(), rows.size());
        EXPECT_FALSE(dialog->HasFlag(wxRESIZE_BORDER));
        dialog->Show();
        Pump(200);
        ASSERT_TRUE(dialog->IsInitialised());
        EXPECT_EQ(dialog->GetGrip(), nullptr);
        EXPECT_EQ(dialog->FindWindow(mfcx::CXDialog::kGripId), nullptr);
        EXPECT_EQ(dialog->GetInitialWindowSize(), wxSize(0, 0));
        // The last pixel of the 300 by 210 client area, where a grip would have been.
        EXPECT_EQ(dialog->HitTestGrip(dialog->ClientToScreen(wxPoint(299, 209))), mfcx::kHitNowhere);
        dialog->Destroy();
        m_dialog = nullptr;
        Pump(50);
    }
}

TEST_F(XDialogTest, GrowingOnlyHorizontallyPinsTheHeight)
{
    const mfcx::SAnchorRow wide[] = {{1002, 1, 0}, {1003, 2, 2}};
    auto* dialog = Make(wide, 2);
    dialog->Show();
    Pump(200);
    const wxSize size = dialog->GetSize();
    EXPECT_EQ(dialog->GetMinSize(), size);
    // -1 leaves the width without a limit, while equal minimum and maximum heights pin the height.
    EXPECT_EQ(dialog->GetMaxSize(), wxSize(-1, size.y));
}

TEST_F(XDialogTest, GripHitTestAndDragFollowTheLayoutDirection)
{
    for (const bool rightToLeft : {false, true}) {
        mfcx::SetProcessDefaultLayout(rightToLeft);
        auto* dialog = Make(kAnchors, std::size(kAnchors));
        dialog->Show();
        Pump(200);
        mfcx::CSizingGrip* grip = dialog->GetGrip();
        ASSERT_NE(grip, nullptr);
        const wxRect onScreen = grip->GetScreenRect();
        EXPECT_EQ(grip->GetPosition().x, rightToLeft ? 0 : 300 - grip->GetSize().x);
        const wxPoint middle(onScreen.x + onScreen.width / 2, onScreen.y + onScreen.height / 2);
        EXPECT_EQ(dialog->HitTestGrip(middle), rightToLeft ? mfcx::kHitBottomLeft : mfcx::kHitBottomRight);
        EXPECT_EQ(dialog->HitTestGrip(dialog->ClientToScreen(wxPoint(150, 5))), mfcx::kHitNowhere);

        // A drag of (+40, +20) from the grip: the window grows from its corner.
        const wxRect before = dialog->GetRect();
        const wxPoint start(grip->GetSize().x / 2, grip->GetSize().y / 2);
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.SetPosition(start);
        grip->GetEventHandler()->ProcessEvent(down);
        EXPECT_TRUE(grip->IsDragging());
        wxMouseEvent move(wxEVT_MOTION);
        // From the bottom left corner a pull to the left widens the window, so -40 must also give
        // +40 in width.
        move.SetPosition(start + wxPoint(rightToLeft ? -40 : 40, 20));
        // A hand-made motion event reports no button held unless told.
        move.SetLeftDown(true);
        grip->GetEventHandler()->ProcessEvent(move);
        wxMouseEvent up(wxEVT_LEFT_UP);
        up.SetPosition(move.GetPosition());
        grip->GetEventHandler()->ProcessEvent(up);
        Pump(300);
        EXPECT_FALSE(grip->IsDragging());
        const wxRect after = dialog->GetRect();
        EXPECT_EQ(after.GetSize(), before.GetSize() + wxSize(40, 20)) << rightToLeft;
        if (rightToLeft) {
            EXPECT_TRUE(SaveClientShot(dialog, "dialog-right-to-left.png"));
        }
        dialog->Destroy();
        m_dialog = nullptr;
        Pump(50);
    }
}

TEST_F(XDialogTest, IconsAcceleratorsAndIconButtonTooltips)
{
    mfcx::CIconResources resources;
    resources.Add(kIconId, true,
                  mfcx_test::MakeIconFile(1, {{16, 16, 1, 32, mfcx_test::MakeDiscImage(16, 0xFF2080D0u)},
                                              {32, 32, 1, 32, mfcx_test::MakeDiscImage(32, 0xFF2080D0u)}}));
    CInterestSubject_DisplayPalette_Dummy palette;
    // Not through Make(), since the icons and the accelerator are set before Create(). m_dialog is
    // set at once so that TearDown destroys the dialog if an ASSERT ends the test.
    auto* dialog = new CAnchoredDialog(kAnchors, std::size(kAnchors), nullptr);
    m_dialog = dialog;
    dialog->m_smallIcon.SetIcon(kIconId, true, 0, {16, 16}, &resources);
    dialog->m_bigIcon.SetIcon(kIconId, true, 0, {32, 32}, &resources);
    dialog->m_accelerators.emplace_back(wxACCEL_CTRL, int('K'), 1003);
    ASSERT_TRUE(dialog->Create(nullptr, "Icons", wxSize(300, 210)));
    auto* iconButton = new wxButton(dialog, 1010, "Print", wxPoint(220, 10), wxSize(30, 30), wxBU_NOTEXT);
    iconButton->SetLabel("Print"); // its caption, not shown
    iconButton->SetBitmap(wxBitmap(16, 16));
    auto* textButton = new wxButton(dialog, 1011, "Save", wxPoint(250, 10), wxSize(40, 30));
    dialog->Show();
    Pump(200);

    EXPECT_EQ(dialog->GetIcons().GetIconCount(), 2u);
    EXPECT_EQ(dialog->GetIcons().GetIcon(32).GetWidth(), 32);
    // Empties the bundle through the base class, so the count of 2 afterwards can only come from
    // the palette notification.
    dialog->wxDialog::SetIcons(wxIconBundle());
    palette.NotifyAll();
    EXPECT_EQ(dialog->GetIcons().GetIconCount(), 2u) << "a palette change sets the icons again";
    ASSERT_TRUE(SaveClientShot(dialog, "dialog-icon-button.png"));

    ASSERT_NE(dialog->GetAcceleratorTable(), nullptr);
    EXPECT_TRUE(dialog->GetAcceleratorTable()->IsOk());
    int command = 0;
    dialog->Bind(wxEVT_MENU, [&](wxCommandEvent& e) { command = e.GetId(); });
    wxUIActionSimulator keys;
    // Without a window manager the keys go to the window under the pointer.
    keys.MouseMove(dialog->ClientToScreen(wxPoint(150, 120)));
    dialog->Raise();
    dialog->SetFocus();
    Pump(100);
    keys.Char('K', wxMOD_CONTROL);
    Pump(200);
    EXPECT_EQ(command, 1003) << "Ctrl+K gives the accelerator's command";
    EXPECT_EQ(iconButton->GetToolTipText(), "Print");
    EXPECT_EQ(textButton->GetToolTip(), nullptr) << "a button with a text face has no tooltip";
    // SetIcon loads the program's own resource at both sizes and shows them.
    mfcx::CIconResources::Default().Add(kIconId, true, *resources.Find(kIconId, true));
    dialog->wxDialog::SetIcons(wxIconBundle());
    dialog->SetIcon(kIconId);
    mfcx::CIconResources::Default().Remove(kIconId, true);
    ASSERT_EQ(dialog->GetIcons().GetIconCount(), 2u);
    EXPECT_EQ(dialog->GetIcons().GetIcon(16).GetWidth(), 16);
    EXPECT_EQ(dialog->GetIcons().GetIcon(32).GetWidth(), 32);
    dialog->Destroy();
    m_dialog = nullptr;
    palette.NotifyAll(); // the dialog has left the subject
}

TEST_F(XDialogTest, MinimisedOwnedDialogStandsAloneUntilRestored)
{
    m_frame = new wxFrame(nullptr, wxID_ANY, "Owner", wxPoint(0, 0), wxSize(200, 100));
    m_frame->Show();
    auto* dialog = Make(kAnchors, std::size(kAnchors), m_frame);
    dialog->Show();
    Pump(200);
    const int64_t owner = mfcx::x11::WindowId(m_frame);
    // 0 also stands for no owner below, so a frame without a window id would make the comparisons
    // meaningless.
    ASSERT_NE(owner, 0);
    EXPECT_EQ(mfcx::x11::OwnerOf(dialog), owner);
    EXPECT_EQ(dialog->GetRememberedOwner(), m_frame);

    // The iconise events are made by hand, as the display has no window manager to send them.
    // While minimised the dialog drops its owner window (0), and restoring puts the remembered one
    // back.
    wxIconizeEvent minimised(dialog->GetId(), true);
    minimised.SetEventObject(dialog);
    dialog->GetEventHandler()->ProcessEvent(minimised);
    EXPECT_TRUE(dialog->IsStandingAlone());
    EXPECT_EQ(mfcx::x11::OwnerOf(dialog), 0);

    wxIconizeEvent restored(dialog->GetId(), false);
    restored.SetEventObject(dialog);
    dialog->GetEventHandler()->ProcessEvent(restored);
    EXPECT_FALSE(dialog->IsStandingAlone());
    EXPECT_EQ(mfcx::x11::OwnerOf(dialog), owner);
}

TEST_F(XDialogTest, DialogWithoutWindowOrTemplateDoesNotRun)
{
    mfcx::CXDialog later; // a modeless dialog created later
    // Returns -1 at once instead of entering a modal loop, which nothing here could end.
    EXPECT_EQ(later.DoModal(), -1);
    EXPECT_FALSE(later.IsInitialised());
    EXPECT_EQ(later.GetTemplateId(), 0u);
}

TEST_F(XDialogTest, CancelEndsTheModalRunWithItsId)
{
    auto* dialog = Make(kAnchors, std::size(kAnchors));
    new wxButton(dialog, mfcx::CXDialog::kIdCancel, "Cancel", wxPoint(200, 180), wxSize(80, 25));
    // Queued before DoModal(), which returns only when the dialog ends, so the click is delivered
    // inside the modal loop. Sent directly at this point, it would come too early to end the run.
    dialog->CallAfter([dialog] {
        wxCommandEvent click(wxEVT_BUTTON, mfcx::CXDialog::kIdCancel);
        click.SetEventObject(dialog->FindWindow(mfcx::CXDialog::kIdCancel));
        dialog->GetEventHandler()->ProcessEvent(click);
    });
    EXPECT_EQ(dialog->DoModal(), mfcx::CXDialog::kIdCancel);
    EXPECT_TRUE(dialog->IsInitialised());
}
