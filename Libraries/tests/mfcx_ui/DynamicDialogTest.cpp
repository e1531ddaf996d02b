#include "XvfbEnvironment.h"

#include "../mfcx/IconFixtures.h"

#include <mfcx/DynamicDialog.h>
#include <mfcx/IconWnd.h>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <filesystem>
#include <functional>

using namespace mfcx_ui_test;

namespace {

constexpr uint16_t kDynamicIconId = 26201;

mfcx::CDynamicDialog::CTemplate SupportLikeTemplate()
{
    mfcx::CDynamicDialog::CTemplate t(0, 0, 220, 110);
    t.SetTitle(L"Built in memory");
    t.AddIcon(1008, 7, 7, 21, 20, 0, 0);
    t.AddText(L"The application must close due to an error", 1009, 35, 7, 178, 10, 1, 0);
    t.AddItem(L"Problem: the text of the error", 1010, L"RichEdit20A",
              mfcx::dlgstyle::kEditMultiLine | mfcx::dlgstyle::kEditReadOnly, 7, 30, 206, 50, 1, 1);
    t.AddButton(L"Copy / Send to Support", 1003, 7, 88, 100, 14, 0, 2);
    t.AddDefaultButton(L"OK", 1, 163, 88, 50, 14, 2, 2);
    return t;
}

// Runs a function once the modal loop has painted the dialog.
class COneShot : public wxTimer {
public:
    explicit COneShot(std::function<void()> f) : m_f(std::move(f)) {}
    void Notify() override { m_f(); }

private:
    std::function<void()> m_f;
};


class CIconDynamicDialog : public mfcx::CDynamicDialog {
public:
    CIconDynamicDialog(const CTemplate& t, const mfcx::CIconResources* resources)
        : CDynamicDialog(t, nullptr), m_resources(resources)
    {
    }
    bool OnInitDialog() override
    {
        CDynamicDialog::OnInitDialog();
        if (auto* icon = dynamic_cast<mfcx::CIconWnd*>(FindWindow(1008)))
            icon->SetIcon(kDynamicIconId, {32, 32}, mfcx::CIconWnd::kDrawNormal, m_resources);
        return true;
    }

private:
    const mfcx::CIconResources* m_resources;
};

} // namespace

TEST(DynamicDialog, ModalRunWithItsControlsReturnsTheEndCode)
{
    if (!HaveDisplay())
        GTEST_SKIP() << "no display (Xvfb) for the window tests";
    mfcx::CIconResources resources;
    resources.Add(kDynamicIconId, true,
                  mfcx_test::MakeIconFile(1, {{32, 32, 1, 32, mfcx_test::MakeDiscImage(32, 0xFFD02020u)}}));
    for (const int button : {1, 1003}) {
        CIconDynamicDialog dialog(SupportLikeTemplate(), &resources);
        bool seen = false;
        COneShot check([&] {
            seen = true;
            EXPECT_TRUE(dialog.IsModal());
            EXPECT_TRUE(dialog.HasFlag(wxRESIZE_BORDER)) << "the rich text grows";
            EXPECT_NE(dynamic_cast<wxButton*>(dialog.FindWindow(1)), nullptr);
            EXPECT_NE(dynamic_cast<wxStaticText*>(dialog.FindWindow(1009)), nullptr);
            auto* text = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(1010));
            ASSERT_NE(text, nullptr);
            EXPECT_FALSE(text->IsEditable());
            auto* icon = dynamic_cast<mfcx::CIconWnd*>(dialog.FindWindow(1008));
            ASSERT_NE(icon, nullptr);
            EXPECT_FALSE(icon->GetIcon().IsEmpty());
            EXPECT_EQ(dialog.GetClientSize(), dialog.ConvertDialogToPixels(wxSize(220, 110)));
            if (button == 1) {
                EXPECT_TRUE(SaveClientShot(&dialog, "dynamic-dialog.png"));
                wxCommandEvent click(wxEVT_BUTTON, 1);
                click.SetEventObject(dialog.FindWindow(1));
                dialog.GetEventHandler()->ProcessEvent(click);
            } else {
                dialog.EndModal(1003);
            }
        });
        check.StartOnce(500);
        EXPECT_EQ(dialog.DoModal(), button);
        EXPECT_TRUE(seen);
    }
}

TEST(DynamicDialog, ModalDialogLaysItsItemsOutByTheirAnchors)
{
    if (!HaveDisplay())
        GTEST_SKIP() << "no display (Xvfb) for the window tests";
    mfcx::CDynamicDialog dialog(SupportLikeTemplate(), nullptr);
    wxRect before, after;
    COneShot check([&] {
        before = dialog.FindWindow(1)->GetRect();
        dialog.SetClientSize(dialog.GetClientSize() + wxSize(101, 61));
        COneShot* later = new COneShot([&] {
            after = dialog.FindWindow(1)->GetRect();
            SaveClientShot(&dialog, "dynamic-dialog-resized.png");
            dialog.EndModal(2);
        });
        later->StartOnce(300);
        dialog.Bind(wxEVT_DESTROY, [later](wxWindowDestroyEvent& e) { delete later; e.Skip(); });
    });
    check.StartOnce(300);
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_EQ(after.GetPosition(), before.GetPosition() + wxPoint(101, 61)) << "OK moves with the corner";
}

TEST(DynamicDialog, ModelessDialogRegistersItsAnchorsAfterItsInitialisation)
{
    if (!HaveDisplay())
        GTEST_SKIP() << "no display (Xvfb) for the window tests";
    auto* dialog = new mfcx::CDynamicDialog(SupportLikeTemplate(), nullptr);
    ASSERT_TRUE(dialog->Create());
    EXPECT_FALSE(dialog->Create()) << "made once";
    EXPECT_FALSE(dialog->HasFlag(wxRESIZE_BORDER));
    EXPECT_EQ(dialog->GetGrip(), nullptr);
    EXPECT_EQ(dialog->GetResizer().GetEntries().size(), 5u);
    dialog->Show();
    Pump(200);
    const wxRect ok = dialog->FindWindow(1)->GetRect();
    dialog->SetClientSize(dialog->GetClientSize() + wxSize(50, 30));
    Pump(200);
    EXPECT_EQ(dialog->FindWindow(1)->GetRect(), ok) << "items keep their places";
    dialog->Destroy();
    Pump(50);
}
