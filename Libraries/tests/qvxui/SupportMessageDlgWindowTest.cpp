/*
 * Runs the support message dialog as a real window and checks what mail, save, print and copy do
 * with its text. The fixture swaps the process-wide message boxes and print system for its own and
 * puts the former ones back, while a fake mail composer and a canned save answer stand in for the
 * desktop. A test makes the composer first, then the dialog, picks a choice and calls
 * TransferDataFromWindow, the step wxWidgets runs when OK is pressed. The outcome is read from the
 * recorded boxes, the composer's arguments, the written files or the clipboard.
 */
#include "../mfcx_ui/NativeDialogs.h"
#include "../mfcx_ui/RecordedMessageBoxes.h"
#include "../mfcx_ui/XvfbEnvironment.h"

#include "../mfcx/IconFixtures.h"
#include "FakeMailComposer.h"

#include <qvxui/SupportMessageDlg.h>

#include <mfcx/FileSaveDialog.h>
#include <mfcx/MessageBox.h>
#include <mfcx/SimplePrint.h>
#include <mfcx/WindowMessageBoxes.h>
#include <plat/Text.h>
#include <winx/Clipboard.h>

#include <gtest/gtest.h>

#include <wx/radiobut.h>
#include <wx/timer.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>

using namespace mfcx_ui_test;
namespace fs = std::filesystem;

namespace {

// Entry k is the disc drawn for icon resource kFirstIconResource + k, so the four choices can be
// told apart in the pictures.
constexpr uint32_t kIconColours[4] = {0xFF2040D0u, 0xFF20A020u, 0xFF808080u, 0xFFE0A000u};


// A fixed support text keeps the expected messages the same on every machine. The file description
// stays that of the base class, so the tests ask for it instead of spelling it out.
class CDlgTestInformation : public mfcx::CApplicationInformation {
public:
    std::wstring GetSupportText() const override { return L"Program: test_qvxui\nSystem: Linux\n"; }
};

// The save dialog answered by the test: a path, or Cancel when empty.
class CAnsweredSaveDialog : public mfcx::CFileSaveDialog {
public:
    CAnsweredSaveDialog(std::wstring answer)
        : CFileSaveDialog(L"Save", nullptr, L"Text Files (*.txt)|*.txt|All Files (*.*)|*.*||", -1, false, nullptr),
          m_answer(std::move(answer))
    {
    }

protected:
    // Returning true with path and name filled in means OK; returning false leaves both as they
    // were. The answer "/tmp/x/support" gives the name "support", without an extension.
    bool RunPlatformDialog() override
    {
        if (m_answer.empty())
            return false;
        m_path = m_answer;
        m_name = fs::path(m_answer).filename().wstring();
        return true;
    }

private:
    std::wstring m_answer;
};

// saveAnswer starts empty, so a save is cancelled until a test sets a path.
class CTestSupportDlg : public qvxui::CSupportMessageDlg {
public:
    using CSupportMessageDlg::CSupportMessageDlg;
    std::wstring saveAnswer;
    int saveDialogs = 0;

protected:
    std::unique_ptr<mfcx::CFileSaveDialog> MakeSaveDialog() const override
    {
        // The overridden method is const, hence the cast. Writing through it is defined because
        // Make() creates the dialogs as non-const objects.
        ++const_cast<CTestSupportDlg*>(this)->saveDialogs;
        return std::make_unique<CAnsweredSaveDialog>(saveAnswer);
    }
};

class SupportMessageDlgWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skip leaves SetUp before anything is replaced, but GoogleTest still calls TearDown.
        if (!HaveDisplay())
            GTEST_SKIP() << "no display (Xvfb) for the window tests";
        for (int k = 0; k < 4; ++k)
            mfcx::CIconResources::Default().Add(
                uint16_t(qvxui::CSupportMessageDlg::kFirstIconResource + k), true,
                mfcx_test::MakeIconFile(1, {{32, 32, 1, 32, mfcx_test::MakeDiscImage(32, kIconColours[k])}}));
        m_previousBoxes = mfcx::SetMessageBoxes(&m_boxes);
        m_previousPrinting = mfcx::SetPrintSystem(&m_printing);
    }
    void TearDown() override
    {
        // After a skip the saved pointers are still null, and restoring them would install null in
        // place of the real boxes and print system.
        if (!HaveDisplay())
            return;
        mfcx::SetMessageBoxes(m_previousBoxes);
        mfcx::SetPrintSystem(m_previousPrinting);
        for (int k = 0; k < 4; ++k)
            mfcx::CIconResources::Default().Remove(uint16_t(qvxui::CSupportMessageDlg::kFirstIconResource + k), true);
        // Tests that print nothing have no PDF; removing a file that does not exist is no error
        // here.
        fs::remove(m_pdf);
        // Destroy() on a top-level window only queues the deletion. Handling events here lets it
        // happen before the fixture members handed to the dialog go away.
        Pump(50);
    }
    // The blanks and the tab around the address are there to be trimmed. The caller ends the
    // dialog with Destroy(), not with delete.
    CTestSupportDlg* Make()
    {
        auto* dlg = new CTestSupportDlg(L"  support@quarvane.example \t", m_report, &m_info, nullptr);
        EXPECT_TRUE(dlg->Create());
        dlg->Show();
        Pump(150);
        return dlg;
    }
    // Choices 0 to 3 are mail, save, print and copy. An id without a radio button counts as not
    // checked, since the cast then yields null.
    bool Checked(wxWindow* dlg, int choice)
    {
        auto* radio = dynamic_cast<wxRadioButton*>(dlg->FindWindow(qvxui::CSupportMessageDlg::kFirstRadioId + choice));
        return radio && radio->GetValue();
    }

    const std::wstring m_report = L"Problem: CellReader.cpp(40): The cell file is damaged\nContext:\n    << No "
                                  L"context available >>\n\n";
    CDlgTestInformation m_info;
    CRecordedMessageBoxes m_boxes;
    mfcx::CMessageBoxes* m_previousBoxes = nullptr;
    // The process id keeps test runs at the same time from sharing one PDF.
    std::string m_pdf = (fs::temp_directory_path() / ("qv-support-" + std::to_string(::getpid()) + ".pdf")).string();
    // Has to stay below m_pdf: members are initialised in the order of declaration, and this one
    // takes the path.
    mfcx::CPdfPrintSystem m_printing{m_pdf};
    mfcx::CPrintSystem* m_previousPrinting = nullptr;
};

} // namespace

TEST_F(SupportMessageDlgWindow, MailThroughTheDesktopsComposer)
{
    const qvxui_test::CFakeMailComposer path(0);
    auto* dlg = Make();
    EXPECT_EQ(dlg->GetTitle(), "Create a Support Message");
    EXPECT_EQ(dlg->GetRecipient(), L"support@quarvane.example");
    EXPECT_EQ(dlg->GetText(), m_report + m_info.GetSupportText());
    EXPECT_EQ(dlg->GetChoice(), qvxui::CSupportMessageDlg::kChoiceMail);
    EXPECT_TRUE(Checked(dlg, 0));
    EXPECT_TRUE(dlg->FindWindow(qvxui::CSupportMessageDlg::kFirstRadioId + 2)->IsEnabled());
    EXPECT_TRUE(SaveClientShot(dlg, "support-message.png"));

    EXPECT_TRUE(dlg->TransferDataFromWindow());
    // Success is silent: a box appears just for failures.
    EXPECT_TRUE(m_boxes.texts.empty());
    const std::string subject = plat::text::ToUtf8(m_info.GetFileDescription() + L" Support Message");
    EXPECT_EQ(path.Arguments(), (std::vector<std::string>{"--subject", subject, "--body",
                                                           plat::text::ToUtf8(dlg->GetText()),
                                                           "support@quarvane.example"}));
    dlg->Destroy();
}

TEST_F(SupportMessageDlgWindow, WithoutAComposerSaveIsChosenAndMailReportsItUnavailable)
{
    const qvxui_test::CFakeMailComposer path(0, false);
    // Set before Make(), so that the dialog is built without a printer and shows the print choice
    // disabled.
    m_printing.SetHavePrinter(false);
    auto* dlg = Make();
    EXPECT_EQ(dlg->GetChoice(), qvxui::CSupportMessageDlg::kChoiceSave);
    EXPECT_TRUE(Checked(dlg, 1));
    EXPECT_FALSE(dlg->FindWindow(qvxui::CSupportMessageDlg::kFirstRadioId + 2)->IsEnabled());

    // A click on the mail icon chooses mail.
    wxWindow* icon = dlg->FindWindow(qvxui::CSupportMessageDlg::kFirstIconId);
    // The event goes straight to the icon's handler, so the test does not depend on where the
    // pointer is.
    wxMouseEvent click(wxEVT_LEFT_UP);
    click.SetEventObject(icon);
    icon->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(dlg->GetChoice(), qvxui::CSupportMessageDlg::kChoiceMail);
    EXPECT_TRUE(Checked(dlg, 0));
    // True although the mail failed: the dialog reports the problem and then ends, unlike after a
    // cancelled save.
    EXPECT_TRUE(dlg->TransferDataFromWindow());
    ASSERT_EQ(m_boxes.texts.size(), 1u);
    EXPECT_EQ(m_boxes.texts[0],
              L"Failed to send support message. The following problem was reported:\n\nMail unavailable.");

    // The toolkit's failure box, pictured.
    mfcx::CWindowMessageBoxes boxes;
    mfcx::SetMessageBoxes(&boxes);
    // The real box is modal, so the script that pictures and answers it must exist before the next
    // call opens it.
    CDialogScript script({{"", "support-mail-unavailable.png", kGtkAccept - 2, true}});
    dlg->TransferDataFromWindow();
    // boxes is a local object and must not stay installed after the test body returns.
    mfcx::SetMessageBoxes(&m_boxes);
    EXPECT_EQ(script.Done(), 1u);
    EXPECT_EQ(script.shotsTaken, 1);
    dlg->Destroy();
}

TEST_F(SupportMessageDlgWindow, SavePrintAndCopyPassTheSameText)
{
    const qvxui_test::CFakeMailComposer path(0, false);
    auto* dlg = Make();
    const std::wstring text = dlg->GetText();

    // Save: cancelling keeps the dialog open with the same choice.
    dlg->SetChoice(qvxui::CSupportMessageDlg::kChoiceSave);
    // saveAnswer is still empty, so the save dialog reports Cancel.
    EXPECT_FALSE(dlg->TransferDataFromWindow());
    EXPECT_EQ(dlg->saveDialogs, 1);
    EXPECT_EQ(dlg->GetChoice(), qvxui::CSupportMessageDlg::kChoiceSave);
    const fs::path file = path.Dir() / "support";
    dlg->saveAnswer = file.wstring();
    EXPECT_TRUE(dlg->TransferDataFromWindow());
    // The answer had no extension, and the file is found as "support.txt": the suffix was added on
    // saving.
    std::ifstream in(file.string() + ".txt", std::ios::binary);
    std::ostringstream saved;
    saved << in.rdbuf();
    EXPECT_EQ(saved.str(), plat::text::ToUtf8(text));
    // A file that cannot be written: the failure box, and the dialog ends.
    dlg->saveAnswer = (path.Dir() / "missing" / "s.txt").wstring();
    EXPECT_TRUE(dlg->TransferDataFromWindow());
    ASSERT_EQ(m_boxes.texts.size(), 1u);
    // rfind with position 0 tests for a prefix. The reason after it comes from the system and is
    // not compared.
    EXPECT_EQ(m_boxes.texts[0].rfind(L"Failed to write support message\n", 0), 0u);

    // Print: into the PDF, no dialog.
    dlg->SetChoice(qvxui::CSupportMessageDlg::kChoicePrint);
    EXPECT_TRUE(dlg->TransferDataFromWindow());
    EXPECT_EQ(m_printing.DialogsShown(), 0);
    std::ifstream pdf(m_pdf, std::ios::binary);
    std::string head(4, '\0');
    pdf.read(head.data(), 4);
    EXPECT_EQ(head, "%PDF");
    // Still the one box from the failed save, so printing reported nothing.
    EXPECT_EQ(m_boxes.texts.size(), 1u);

    // Copy: the clipboard holds the text.
    dlg->SetChoice(qvxui::CSupportMessageDlg::kChoiceCopy);
    EXPECT_TRUE(Checked(dlg, 3));
    EXPECT_TRUE(dlg->TransferDataFromWindow());
    std::wstring copied;
    {
        winx::CClipboard clipboard(true);
        EXPECT_TRUE(clipboard.GetText(copied));
    }
    EXPECT_EQ(copied, text);
    dlg->Destroy();
}

TEST_F(SupportMessageDlgWindow, TheSupportActionRunsTheInstalledDialog)
{
    const qvxui_test::CFakeMailComposer path(0, false);
    qvxui::InstallSupportMessageDialog();
    std::wstring shownText;
    int choice = -1;
    // Execute returns after the dialog is closed, so the test can reach the dialog just from an
    // event handled meanwhile. This timer runs f at that moment.
    struct CLater : wxTimer {
        std::function<void()> f;
        void Notify() override { f(); }
    } later;
    later.f = [&] {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* dlg = dynamic_cast<qvxui::CSupportMessageDlg*>(top); dlg && dlg->IsShown()) {
                shownText = dlg->GetText();
                choice = dlg->GetChoice();
                // Id 2 is the dialog's cancel button; pressing it ends the dialog and lets Execute
                // return.
                wxCommandEvent cancel(wxEVT_BUTTON, 2);
                cancel.SetEventObject(dlg->FindWindow(2));
                dlg->FindWindow(2)->GetEventHandler()->ProcessEvent(cancel);
            }
    };
    // Must be started before Execute, which would otherwise wait for a user.
    later.StartOnce(200);
    CLocalSupportAction action(&m_info);
    action.Execute(L"Problem: x\n");
    // The installed dialog is process-wide and would otherwise serve later tests too.
    CLocalSupportAction::SetMessageDialog(nullptr);
    EXPECT_EQ(shownText, L"Problem: x\n" + m_info.GetSupportText());
    EXPECT_EQ(choice, qvxui::CSupportMessageDlg::kChoiceSave);
}
