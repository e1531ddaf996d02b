// The SENC folder dialog on the private display: the status line follows
// the folder control's check of the typed folder; OK on an empty folder
// makes the SENC there with its scheme certificate and remembers it; Cancel
// writes nothing.
#include "ScratchWithHives.h"
#include "XvfbEnvironment.h"

#include "wizard/ProgramResources.h"
#include "wizard/SencFolderDlg.h"

#include <file/SpecialFolder.h>
#include <plat/Locale.h>
#include <plat/Text.h>
#include <qvx/AppRegistry.h>
#include <s57/store/SencFolderName.h>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace senc_folder_dlg_test {

using namespace mfcx_ui_test;
namespace fs = std::filesystem;

// Lets a test act on the SENC folder dialog while DoModal blocks it: a 100 ms timer runs a
// callback that types a folder, polls the status line, notes what it sees and presses a button.
// The expectations are mostly checked after DoModal returns. The callbacks hold the test's locals
// by reference, so the timer is declared after them and destroyed first. The fixture gives each
// test a scratch folder, registry hives and a default chart folder of its own, and removes them
// afterwards.
class CLater : public wxTimer {
public:
    explicit CLater(std::function<void()> f) : m_f(std::move(f)) {}
    void Notify() override { m_f(); }

private:
    std::function<void()> m_f;
};

class SencFolderDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveDisplay())
            GTEST_SKIP() << "no display (Xvfb) for the window tests";
        // The programs' settings in hives of the test's own.
        m_scratch = importenc_windows_test::MakeScratchWithHives("qv_senc_folder_dlg");
        ASSERT_FALSE(m_scratch.empty());
        qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportEnc");
        // Folder 0 is the one the dialog remembers its choice in. Starting it at "default" in the
        // scratch folder makes a later change to it visible.
        file::CNamedFolders::Instance().Register(0, L"", L"SENC", L"SENC", L"",
                                                 (m_scratch / "default").wstring() + L"/", 0);
        s57ui::RegisterProgramResources();
    }
    void TearDown() override
    {
        // Also reached after a skip, when nothing was registered and there is no scratch folder to
        // delete.
        if (!HaveDisplay())
            return;
        // Pending window events are handled before the folders and registry key they might use are
        // taken away.
        Pump(50);
        file::CNamedFolders::Instance().Reset();
        qvx::SetApplicationRegistryKey(L"");
        // With an error code remove_all does not throw, so a failed clean-up does not fail the
        // test.
        std::error_code ec;
        fs::remove_all(m_scratch, ec);
    }
    static void Click(wxDialog& dialog, int id)
    {
        // The event goes straight to the dialog's handler, so a disabled button would not hold it
        // back. Whether OK is on is therefore read separately through OkEnabled.
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(dialog.FindWindow(id));
        dialog.GetEventHandler()->ProcessEvent(click);
    }
    static wxTextCtrl* Edit(wxDialog& dialog)
    {
        return dynamic_cast<wxTextCtrl*>(dialog.FindWindow(s57ui::CSencFolderDlg::kFolderEditId));
    }
    static std::wstring Status(wxDialog& dialog)
    {
        return dialog.FindWindow(s57ui::CSencFolderDlg::kStatusId)->GetLabel().ToStdWstring();
    }
    static bool OkEnabled(wxDialog& dialog) { return dialog.FindWindow(s57ui::CSencFolderDlg::kIdOk)->IsEnabled(); }

    // Fixes the language for the lifetime of the fixture, as the tests compare the dialog's texts
    // word for word.
    plat::locale::CScopedLocale m_locale {plat::locale::EnglishUS()};
    fs::path m_scratch;
};

TEST_F(SencFolderDlgTest, TheStatusFollowsTheTypedFolderAndOkMakesAnEmptySenc)
{
    const fs::path full = m_scratch / "full";
    s57::CSencFolderName(file::CFolderName(full.wstring())).Create();
    const fs::path empty = m_scratch / "empty";
    fs::create_directories(empty);

    s57ui::CSencFolderDlg dialog(true, false, 0, std::nullopt);
    struct SSeen {
        std::wstring status;
        bool ok = false;
    } onFull, onEmpty;
    std::wstring title;
    int step = 0, waited = 0;
    // Each step waits for the folder control's background check to report.
    CLater drive([&] {
        ++waited;
        switch (step) {
        case 0:
            title = dialog.GetTitle().ToStdWstring();
            Edit(dialog)->SetValue(wxString(full.wstring()));
            step = 1;
            waited = 0;
            return;
        case 1:
            // Polls for at most 50 ticks of 100 ms, about five seconds, then records whatever is
            // shown, so a wrong status fails with its text and does not hang.
            if (Status(dialog) != L"Full function SENC" && waited < 50)
                return;
            onFull = {Status(dialog), OkEnabled(dialog)};
            Edit(dialog)->SetValue(wxString(empty.wstring()));
            step = 2;
            waited = 0;
            return;
        case 2:
            // The old status stays up until the new check reports, so the wait is for a text other
            // than the one seen for the full SENC.
            if (Status(dialog) == onFull.status && waited < 50)
                return;
            onEmpty = {Status(dialog), OkEnabled(dialog)};
            EXPECT_TRUE(SaveClientShot(&dialog, "importenc-senc-folder.png"));
            // Set before the click, so later ticks fall to the default case and do not press OK
            // again.
            step = 3;
            Click(dialog, s57ui::CSencFolderDlg::kIdOk);
            return;
        default:
            // waited is not reset on entering step 3, so it counts from the typing of the empty
            // folder: past 80 ticks, about eight seconds, the dialog is ended with -99, which is
            // not kEndAccepted.
            if (dialog.IsModal() && waited > 80)
                dialog.EndModal(-99);
        }
    });
    drive.Start(100);
    EXPECT_EQ(dialog.DoModal(), s57ui::CSencFolderDlg::kEndAccepted);
    drive.Stop();
    EXPECT_EQ(title, L"ENC Chart Folder");
    EXPECT_EQ(onFull.status, L"Full function SENC");
    EXPECT_TRUE(onFull.ok);
    EXPECT_EQ(onEmpty.status, L"Press 'OK' to create an empty chart folder here");
    EXPECT_TRUE(onEmpty.ok);
    // The dialog returns the folder with a trailing slash, although it was typed without one.
    EXPECT_EQ(dialog.GetFolder(), empty.wstring() + L"/");
    EXPECT_TRUE(s57::CSencFolderName(file::CFolderName(empty.wstring())).IsSenc());
    EXPECT_GT(fs::file_size(empty / "certificates" / "iho.crt"), 0u);
    EXPECT_EQ(file::CNamedFolders::Instance().GetFolder(0).AsString(), empty.wstring() + L"/") << "remembered";
}

TEST_F(SencFolderDlgTest, CancelWritesNothingAndAFolderThatMayNotBeMadeKeepsOkOff)
{
    const fs::path plain = m_scratch / "plain";
    fs::create_directories(plain);
    // With false as the first argument the dialog does not offer to make a SENC in a plain folder,
    // where the other tests pass true and get that offer.
    s57ui::CSencFolderDlg dialog(false, false, 0, std::nullopt);
    std::wstring status;
    // Starts as true so that the check for a disabled OK fails if the callback never got as far as
    // reading the button.
    bool ok = true;
    int waited = 0;
    bool typed = false;
    CLater drive([&] {
        ++waited;
        if (!typed) {
            Edit(dialog)->SetValue(wxString(plain.wstring()));
            typed = true;
            waited = 0;
            return;
        }
        if (Status(dialog) != L"Not a valid folder" && waited < 50)
            return;
        status = Status(dialog);
        ok = OkEnabled(dialog);
        // Stopped before the click, so no further tick touches the dialog while it closes.
        drive.Stop();
        Click(dialog, s57ui::CSencFolderDlg::kIdCancel);
    });
    drive.Start(100);
    EXPECT_EQ(dialog.DoModal(), s57ui::CSencFolderDlg::kIdCancel);
    EXPECT_EQ(status, L"Not a valid folder");
    EXPECT_FALSE(ok);
    EXPECT_TRUE(fs::is_empty(plain));
}

TEST_F(SencFolderDlgTest, OkOnAPathThatDoesNotExistYetMakesTheSencThere)
{
    // Neither "new" nor "charts" exists yet, so OK has to make both levels.
    const fs::path missing = m_scratch / "new" / "charts";
    s57ui::CSencFolderDlg dialog(true, false, 0, std::nullopt);
    std::wstring status;
    int waited = 0;
    bool typed = false;
    CLater drive([&] {
        ++waited;
        if (!typed) {
            Edit(dialog)->SetValue(wxString(missing.wstring()));
            typed = true;
            waited = 0;
            return;
        }
        if (Status(dialog) != L"Press 'OK' to create an empty chart folder here" && waited < 50)
            return;
        status = Status(dialog);
        drive.Stop();
        Click(dialog, s57ui::CSencFolderDlg::kIdOk);
        // Still modal means OK was not accepted. Ending with -99 lets DoModal return and the test
        // fail, where the stopped timer could no longer help.
        if (dialog.IsModal())
            dialog.EndModal(-99);
    });
    drive.Start(100);
    EXPECT_EQ(dialog.DoModal(), s57ui::CSencFolderDlg::kEndAccepted);
    EXPECT_EQ(status, L"Press 'OK' to create an empty chart folder here");
    EXPECT_TRUE(s57::CSencFolderName(file::CFolderName(missing.wstring())).IsSenc());
    EXPECT_TRUE(fs::exists(missing / "certificates" / "iho.crt"));
}

} // namespace senc_folder_dlg_test
