// The CD prompt as a window under the private display: its buttons' end
// codes, the remembered Chart CD taken without showing anything, and a
// typed folder holding the CD closing it by itself.
#include "XvfbEnvironment.h"

#include "ArcsPromptTestSupport.h"
#include "cdgen/ArcsCd.h"
#include "wizard/ProgramResources.h"
#include "wizard/PromptForARCS_CD_Dlg.h"

#include <file/SpecialFolder.h>
#include <mfcx/BitmapWnd.h>
#include <mfcx/IconWnd.h>
#include <qvx/AppRegistry.h>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include <unistd.h>

namespace prompt_dlg_test {

using namespace mfcx_ui_test;
namespace fs = std::filesystem;

// The named folder the tests give as the Update CD's.
constexpr int kUpdateCdFolder = 7;

// Runs a stored callable at each tick. DoModal keeps the test body waiting in its own event loop,
// so a test arms these timers first and acts on the dialog from inside that loop. The callables
// capture locals by reference; a timer is therefore declared after what it captures, to be
// destroyed (and stopped) before it.
class CLater : public wxTimer {
public:
    explicit CLater(std::function<void()> f) : m_f(std::move(f)) {}
    void Notify() override { m_f(); }

private:
    std::function<void()> m_f;
};

class PromptForArcsCdDlg : public arcs_prompt_test::CPromptTest {
protected:
    // GTEST_SKIP returns from SetUp before the base fixture is set up, yet googletest still calls
    // TearDown after a skip. That is why TearDown asks HaveDisplay again before it undoes
    // anything.
    void SetUp() override
    {
        if (!HaveDisplay())
            GTEST_SKIP() << "no display (Xvfb) for the window tests";
        CPromptTest::SetUp();
        file::CNamedFolders::Instance().Register(kUpdateCdFolder, L"Folder", L"ARCS Update CD", L"Update CD Folder",
                                                 L"", L"", 1);
        arcs::RegisterProgramResources();
    }
    void TearDown() override
    {
        if (!HaveDisplay())
            return;
        Pump(50);
        // Instance() is shared by all tests of the process, so it is reset before the base fixture
        // is taken down.
        file::CNamedFolders::Instance().Reset();
        CPromptTest::TearDown();
    }
    // Hands the dialog's event handler a button event directly, without mouse, focus or screen
    // position. The id has to be that of a child window, which is set as the sender as with a real
    // press.
    static void Click(wxDialog& dialog, int id)
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(dialog.FindWindow(id));
        dialog.GetEventHandler()->ProcessEvent(click);
    }
};

// The issue asked for throughout: a CD dated "20180514" is just new enough, one dated "20180513"
// is a day too old.
const pvc::CDateTime kRc1Date = arcstest::Day(2018, 5, 14);

TEST_F(PromptForArcsCdDlg, ButtonsEndWithSkipAttemptOrCancel)
{
    // Cancel needs no id of its own here: kEndCancel is both the button's id and the end code
    // expected from it.
    const struct {
        int id;
        int end;
    } cases[] = {{rasui::CPromptForARCS_CD_Dlg::kIdSkip, rasui::CPromptForARCS_CD_Dlg::kEndSkip},
                 {rasui::CPromptForARCS_CD_Dlg::kIdAttempt, rasui::CPromptForARCS_CD_Dlg::kEndOk},
                 {rasui::CPromptForARCS_CD_Dlg::kEndCancel, rasui::CPromptForARCS_CD_Dlg::kEndCancel}};
    // The folder control starts at the Update CD's remembered folder, which
    // holds no ARCS CD: the dialog stays until a button is pressed, and
    // Attempt hands that folder on unchecked.
    fs::create_directories(m_dir / "drive");
    file::CNamedFolders::Instance().SetFolder(kUpdateCdFolder, file::CFolderName((m_dir / "drive").wstring()));
    for (const auto& c : cases) {
        rasui::CPromptForARCS_CD_Dlg dialog(L"RC1", kRc1Date, kUpdateCdFolder, false, nullptr);
        // Pressed once the folder control has reported its folder (its check
        // runs in the background), or after five seconds.
        int tries = 0;
        // The count only rises while no folder is reported. At the 50th tick of 100 ms, 50 < 50 is
        // false and the button is pressed anyway, so a missing report shows up as a failed folder
        // check below and not as a test that hangs.
        CLater press([&] {
            if (dialog.GetFolder().empty() && ++tries < 50)
                return;
            // The timer repeats, so it is stopped before the press; a further tick could otherwise
            // press again while the dialog is ending.
            press.Stop();
            Click(dialog, c.id);
        });
        press.Start(100);
        EXPECT_EQ(dialog.DoModal(), c.end) << c.id;
        // The folder was set without a trailing slash and is handed back with one, whichever
        // button ended the dialog.
        EXPECT_EQ(dialog.GetFolder(), (m_dir / "drive").wstring() + L"/") << c.id;
    }
}

TEST_F(PromptForArcsCdDlg, EnterPressesSkipAndEscapeCancels)
{
    for (const auto& [key, end] : {std::pair{int(WXK_RETURN), rasui::CPromptForARCS_CD_Dlg::kEndSkip},
                                   std::pair{int(WXK_ESCAPE), rasui::CPromptForARCS_CD_Dlg::kEndCancel}}) {
        rasui::CPromptForARCS_CD_Dlg dialog(L"RC1", kRc1Date, kUpdateCdFolder, false, nullptr);
        bool defaultIsSkip = false;
        CLater press([&] {
            auto* skip = dynamic_cast<wxButton*>(dialog.FindWindow(rasui::CPromptForARCS_CD_Dlg::kIdSkip));
            // Noted while the window exists and checked after DoModal has returned.
            defaultIsSkip = skip && dialog.GetDefaultItem() == skip;
            if (skip)
                skip->SetFocus();
            // The simulated key goes to whichever window has the keyboard focus, hence the
            // SetFocus before it.
            wxUIActionSimulator().Char(key);
        });
        // Ends the dialog with -99 after four seconds if the key did nothing, so that the
        // comparison fails instead of the test waiting for ever. EndModal may only be called on a
        // dialog that is modal, hence the check.
        CLater stop([&] {
            if (dialog.IsModal())
                dialog.EndModal(-99);
        });
        press.StartOnce(400);
        stop.StartOnce(4000);
        EXPECT_EQ(dialog.DoModal(), end) << key;
        EXPECT_TRUE(defaultIsSkip);
    }
}

TEST_F(PromptForArcsCdDlg, ARememberedChartCdEndsTheDialogBeforeItIsShown)
{
    const std::wstring folder = Cd("rc1", "RC1", "20180514");
    // The memory is filled through the rules class directly, so this test doesn't depend on an
    // earlier dialog having written it.
    rasui::CPromptForArcsCdRules::WriteCdLocation(L"RC1", folder);
    rasui::CPromptForARCS_CD_Dlg dialog(L"RC1", kRc1Date, kUpdateCdFolder, false, nullptr);
    CLater stop([&] {
        if (dialog.IsModal())
            dialog.EndModal(-99);
    });
    stop.StartOnce(3000);
    EXPECT_EQ(dialog.DoModal(), rasui::CPromptForARCS_CD_Dlg::kEndOk);
    // A null handle shows that no window was ever created: DoModal decided from the remembered
    // folder alone.
    EXPECT_EQ(dialog.GetHandle(), nullptr) << "never shown";
    EXPECT_EQ(dialog.GetFolder(), folder);
}

// Shown for RC1, the generated CD's folder typed into it: it closes by
// itself and the folder is remembered. A second request for RC1 is then
// answered without the window.
TEST_F(PromptForArcsCdDlg, TypingTheFolderOfTheCdClosesTheDialogByItself)
{
    // Both CDs carry the name RC1 and differ only in their date, so a refusal of this one can only
    // come from its being a day older than asked for.
    const std::wstring older = Cd("older", "RC1", "20180513");
    const std::wstring folder = Cd("rc1", "RC1", "20180514");
    {
        // The fourth argument asks for the drive to be ejected. The flag is already set before
        // DoModal, so the attempt belongs to the construction.
        rasui::CPromptForARCS_CD_Dlg dialog(L"RC1", kRc1Date, kUpdateCdFolder, true, nullptr);
        EXPECT_TRUE(dialog.WasEjectAttempted());
        std::wstring insertText, headline;
        bool stillOpenWithOlder = false;
        CLater typeOlder([&] {
            insertText = dialog.FindWindow(rasui::CPromptForARCS_CD_Dlg::kInsertTextId)->GetLabel().ToStdWstring();
            headline = dialog.FindWindow(rasui::CPromptForARCS_CD_Dlg::kHeadlineId)->GetLabel().ToStdWstring();
            auto* picture = dynamic_cast<mfcx::CBitmapWnd*>(dialog.FindWindow(rasui::CPromptForARCS_CD_Dlg::kPictureId));
            // An ASSERT inside a lambda leaves only the lambda. The test goes on, and the later
            // timers still bring the dialog to its end.
            ASSERT_NE(picture, nullptr);
            EXPECT_TRUE(picture->HasPicture());
            auto* icon = dynamic_cast<mfcx::CIconWnd*>(dialog.FindWindow(rasui::CPromptForARCS_CD_Dlg::kIconId));
            ASSERT_NE(icon, nullptr);
            EXPECT_FALSE(icon->GetIcon().IsEmpty());
            EXPECT_TRUE(SaveClientShot(&dialog, "arcs-cd-prompt.png"));
            // SetValue sends the text event as typing does (ChangeValue would not), and it is this
            // event that lets the dialog notice the new folder.
            dynamic_cast<wxTextCtrl*>(dialog.FindWindow(rasui::CPromptForARCS_CD_Dlg::kFolderEditId))
                ->SetValue(wxString(older));
        });
        CLater typeRight([&] {
            stillOpenWithOlder = dialog.IsModal();
            dynamic_cast<wxTextCtrl*>(dialog.FindWindow(rasui::CPromptForARCS_CD_Dlg::kFolderEditId))
                ->SetValue(wxString(folder));
        });
        CLater stop([&] {
            if (dialog.IsModal())
                dialog.EndModal(-99);
        });
        // The older CD has two seconds (500 to 2500 ms) in which it could wrongly close the
        // dialog; the right one then has five and a half (2500 to 8000 ms) to close it.
        typeOlder.StartOnce(500);
        typeRight.StartOnce(2500);
        stop.StartOnce(8000);
        EXPECT_EQ(dialog.DoModal(), rasui::CPromptForARCS_CD_Dlg::kEndOk);
        EXPECT_TRUE(stillOpenWithOlder) << "an issue a day older is not taken";
        EXPECT_EQ(dialog.GetFolder(), folder);
        EXPECT_EQ(dialog.GetTitle(), "Find ARCS CD");
        // rfind from position 0 tests for a beginning. The date that follows depends on the user's
        // locale and is left out of the comparison.
        EXPECT_EQ(insertText.rfind(L"Please insert the ARCS Chart CD RC1 dated ", 0), 0u) << insertText;
        EXPECT_EQ(headline, L"Update processing will continue automatically");
    }
    EXPECT_EQ(rasui::CPromptForArcsCdRules::ReadCdLocation(L"RC1"), folder);
    // No timer acts on this dialog: only the folder remembered by the first one can end it.
    rasui::CPromptForARCS_CD_Dlg again(L"RC1", kRc1Date, kUpdateCdFolder, false, nullptr);
    EXPECT_EQ(again.DoModal(), rasui::CPromptForARCS_CD_Dlg::kEndOk);
    EXPECT_EQ(again.GetHandle(), nullptr);
}

} // namespace prompt_dlg_test
