/*
 * Checks the rules the save dialog adds around the platform's file chooser: completing the
 * extension, asking before an existing file is replaced, and cancelling. It also checks the
 * warning for a missing printer and the print dialog. The first tests swap the chooser and the
 * message boxes for scripted ones, while the window tests drive the toolkit's real dialogs and are
 * skipped without a display. Message boxes and the print system are reached through process-wide
 * pointers, which is why the former object is kept while a test's own is installed.
 */
#include "NativeDialogs.h"
#include "XvfbEnvironment.h"

#include <mfcx/FileSaveDialog.h>
#include <mfcx/SimplePrint.h>
#include <mfcx/ToolkitPrintSystem.h>
#include <mfcx/WindowMessageBoxes.h>

#include <file/FolderOperations.h>
#include <file/SpecialFolder.h>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/timer.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

using namespace mfcx_ui_test;

namespace {

const wchar_t* const kTextFilter = L"Text Files (*.txt)|*.txt|All Files (*.*)|*.*||";

// The platform dialog replaced by a script of answers (paths, or empty for
// Cancel); it changes the current folder as the toolkit's dialog may.
class CScriptedSaveDialog : public mfcx::CFileSaveDialog {
public:
    using CFileSaveDialog::CFileSaveDialog;
    std::vector<std::wstring> answers;
    std::vector<std::wstring> namesShown, foldersShown;

protected:
    // The name and folder are noted on entry, as the user would see them. An exhausted script
    // counts as Cancel, so a dialog that is shown once too often ends instead of looping. An empty
    // answer is not removed and cancels later calls as well.
    bool RunPlatformDialog() override
    {
        namesShown.push_back(m_name);
        foldersShown.push_back(m_startingFolder);
        EXPECT_EQ(::chdir("/"), 0);
        if (answers.empty() || answers.front().empty())
            return false;
        m_path = answers.front();
        answers.erase(answers.begin());
        return true;
    }
};

class CRecordedBoxes : public mfcx::CMessageBoxes {
public:
    // Installs itself on construction and puts the former boxes back on destruction, so two of
    // these must be destroyed in the reverse order of their creation.
    CRecordedBoxes() : m_previous(mfcx::SetMessageBoxes(this)) {}
    ~CRecordedBoxes() override { mfcx::SetMessageBoxes(m_previous); }
    int Show(const std::wstring& text, uint32_t style) override
    {
        shown.push_back({text, style});
        // Without a scripted answer the box is answered with OK.
        const int a = answers.empty() ? mfcx::kIdAnswerOk : answers.front();
        if (!answers.empty())
            answers.erase(answers.begin());
        return a;
    }
    std::vector<std::pair<std::wstring, uint32_t>> shown;
    std::vector<int> answers;

private:
    mfcx::CMessageBoxes* m_previous;
};

std::filesystem::path SaveFolder()
{
    // The folder is shared by the tests and may be left from an earlier run; create_directories
    // accepts one that exists.
    auto dir = std::filesystem::path(::testing::TempDir()) / "file-save-dialog";
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace

TEST(FileSaveDialog, AnExistingFileAsksAndNoShowsTheDialogAgainWithTheNameKept)
{
    const auto dir = SaveFolder();
    std::ofstream(dir / "support.txt") << "old";
    CRecordedBoxes boxes;
    // The first round is answered No, so the chooser comes back; the second is answered Yes and
    // the dialog ends with OK.
    boxes.answers = {mfcx::kIdAnswerNo, mfcx::kIdAnswerYes};
    CScriptedSaveDialog dialog(L"Save Support Message", L"support", kTextFilter, -1, true, nullptr);
    // Typed without an extension. The filter's .txt is added before the file is looked for, so the
    // question is about support.txt.
    const std::wstring typed = (dir / "support").wstring();
    dialog.answers = {typed, typed};
    EXPECT_EQ(dialog.DoModal(), mfcx::CFileSaveDialog::kIdOk);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].first, (dir / "support.txt").wstring() +
                                        L" \nThis document already exists. \nReplace existing document ?");
    EXPECT_EQ(boxes.shown[0].second, mfcx::kMbIconWarning | mfcx::kMbYesNo);
    ASSERT_EQ(dialog.namesShown.size(), 2u);
    // On the second round the chooser gets the name as it was typed, without the added extension,
    // and the folder it was typed in.
    EXPECT_EQ(dialog.namesShown[1], L"support");
    EXPECT_EQ(dialog.foldersShown[1], dir.wstring());
    EXPECT_EQ(dialog.GetPathNameWithExtension(), (dir / "support.txt").wstring());

    // Without confirmation nothing is asked.
    boxes.shown.clear();
    CScriptedSaveDialog quiet(L"Save", L"support", kTextFilter, -1, false, nullptr);
    quiet.answers = {typed};
    EXPECT_EQ(quiet.DoModal(), mfcx::CFileSaveDialog::kIdOk);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(FileSaveDialog, CancelGivesIdCancelAndTheCallersFolderIsRestored)
{
    const auto before = std::filesystem::current_path();
    {
        // The saver outlives the dialog within this block. Inside, the folder is still the one the
        // chooser left; it returns to the caller's when the block ends.
        file::CDirectorySaver saver;
        CScriptedSaveDialog dialog(L"Save", nullptr, kTextFilter, -1, true, nullptr);
        EXPECT_EQ(dialog.DoModal(), mfcx::CFileSaveDialog::kIdCancel);
        EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path("/"));
    }
    EXPECT_EQ(std::filesystem::current_path(), before);

    // A long initial name is cut to the limit.
    CScriptedSaveDialog longName(L"Save", std::wstring(700, L'n').c_str(), kTextFilter, -1, false, nullptr);
    EXPECT_EQ(longName.GetFileNameBuffer().size(), mfcx::kSaveNameLimit);
}

TEST(FileSaveDialogWindow, TheToolkitsDialogWithTheReplaceQuestion)
{
    if (!HaveDisplay())
        GTEST_SKIP() << "no display";
    const auto dir = SaveFolder();
    std::ofstream(dir / "support.txt") << "old";
    mfcx::CWindowMessageBoxes boxes;
    mfcx::CMessageBoxes* previous = mfcx::SetMessageBoxes(&boxes);
    // The script is set up first because DoModal blocks until the last chooser closes. Accepting
    // support.txt brings the question, No brings the chooser back, and cancelling that ends with
    // kIdCancel.
    CDialogScript script({{"Save Support Message", "save-dialog.png", kGtkAccept},
                          {"", "save-replace-question.png", kGtkNo},
                          {"Save Support Message", "save-dialog-again.png", kGtkCancel}});
    // The message box's title is the program's name: the second step finds
    // it as the one window besides the file chooser.
    const std::wstring initial = (dir / "support.txt").wstring();
    mfcx::CFileSaveDialog dialog(L"Save Support Message", initial.c_str(), kTextFilter, -1, true, nullptr);
    const int result = dialog.DoModal();
    // The boxes are a local object, so the pointer to them is withdrawn before the test returns.
    mfcx::SetMessageBoxes(previous);
    EXPECT_EQ(script.Done(), 3u);
    EXPECT_EQ(result, mfcx::CFileSaveDialog::kIdCancel);
    EXPECT_EQ(script.shotsTaken, 3);
}

TEST(PrintWindow, TheNoPrinterWarningAndThePrintDialog)
{
    if (!HaveDisplay())
        GTEST_SKIP() << "no display";
    mfcx::CWindowMessageBoxes boxes;
    mfcx::CMessageBoxes* previous = mfcx::SetMessageBoxes(&boxes);
    mfcx::CToolkitPrintSystem system;
    mfcx::CPrintSystem* previousSystem = mfcx::SetPrintSystem(&system);
    if (system.HasPrinterDefaults())
        GTEST_SKIP() << "this machine has a printer";
    {
        CDialogScript script({{"", "no-printer-warning.png", -5}});
        // The call itself shows the warning and returns false once the script has closed it.
        EXPECT_FALSE(mfcx::PrintersAvailable());
        EXPECT_EQ(script.Done(), 1u);
    }
    {
        CDialogScript script({{"Print", "print-dialog.png", kGtkCancel}});
        std::unique_ptr<mfcx::CPrintDevice> device;
        EXPECT_EQ(system.ShowPrintDialog(L"Support Message", device), mfcx::CPrintSystem::EDialog::Cancelled);
        // A cancelled print dialog leaves the caller's device pointer empty.
        EXPECT_FALSE(device);
        EXPECT_EQ(script.Done(), 1u);
    }
    mfcx::SetPrintSystem(previousSystem);
    mfcx::SetMessageBoxes(previous);
}
