/*
 * Takes the install wizard from choosing an exchange set, as a folder or a zip, through the
 * options to the finished import, on a scratch SENC. The Begin page checks a typed path in the
 * background and offers Next once the path is usable; its Next handler hands kind and path to the
 * sheet, where the Install page finds them. Tests that jump straight to the Install page set these
 * two themselves. Activating that page starts the import, so a cell builder or a competing lock
 * has to be in place before. Results are waited for with PumpUntil, which serves both event loops
 * involved.
 */
#include "WizardTestSupport.h"

#include "senc/ModelCellBuilder.h"
#include "wizard/InstallWizSheet.h"

#include <file/SpecialFolder.h>
#include <plat/Locale.h>
#include <plat/MessageLoop.h>
#include <plat/Text.h>
#include <qvx/AppRegistry.h>
#include <qvx/ProfilePrivate.h>
#include <s57/store/SencFolderName.h>
#include <s57/store/SencMetaData.h>

#include <gtest/gtest.h>

#include <wx/textctrl.h>

#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <list>

namespace install_sheet_test {

using namespace mfcx_ui_test;
using enc_wizard_test::CutLabels;
using enc_wizard_test::Label;
namespace fs = std::filesystem;

namespace {

const fs::path kChart1 = fs::path(QV_SHARED_DATA) / "s57" / "ecdis_chart1";
// Several exchange sets below one folder.
const fs::path kS58 = fs::path(QV_SHARED_DATA) / "s57" / "iho_s58";

// A zip of the folder's files (libzip), named by their paths below it.
bool ZipFolder(const fs::path& folder, const fs::path& zipPath)
{
    int error = 0;
    // An archive already at this path is replaced, not added to.
    zip_t* archive = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    // A list, because its elements stay where they are as it grows. In a growing vector the
    // strings would move, and the pointers already given to libzip could dangle.
    std::list<std::string> kept; // libzip reads the buffers at close
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        if (!item.is_regular_file())
            continue;
        std::ifstream in(item.path(), std::ios::binary);
        kept.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // The last argument 0 leaves the buffer's ownership here; libzip will not free it.
        zip_source_t* source = zip_source_buffer(archive, kept.back().data(), kept.back().size(), 0);
        if (!source || zip_file_add(archive, fs::relative(item.path(), folder).c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            // A source belongs to the archive only after it was added, so after a failure it is
            // freed here. Discarding the archive then drops it without writing a file.
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    // The zip is written only now, while the buffers are still alive.
    return zip_close(archive) == 0;
}
// Numbers under which the test registers its two remembered folders; the sheet gets the same
// numbers and finds the folders by them.
constexpr int kSetFolder = 2;
constexpr int kZipFile = 3;

class InstallWizSheet : public enc_wizard_test::CWizardTest {
protected:
    void SetUp() override
    {
        CWizardTest::SetUp();
        // Registered before a sheet is built, because the sheet is constructed with these numbers.
        file::CNamedFolders::Instance().Register(kSetFolder, L"", L"Exchange Set", L"Exchange Set", L"", L"", 0);
        file::CNamedFolders::Instance().Register(kZipFile, L"", L"Zipped Exchange Set", L"Zipped Exchange Set", L"",
                                                 L"", 0);
    }
    void TearDown() override
    {
        // The builder is set for the whole process, so one installed by a test is taken out again
        // before the next test.
        s57::SetCellBuilder(nullptr);
        CWizardTest::TearDown();
    }
    s57ui::CImportEnc_WizSheet& ShowSheet()
    {
        return Show(new s57ui::CImportEnc_WizSheet(kSetFolder, kZipFile, m_senc, nullptr));
    }
    // The toolkit's events and the thread's own loop (the import's
    // completion) until done, at most a minute.
    void PumpUntil(const std::function<bool()>& done)
    {
        // 1200 rounds of 20 + 30 milliseconds make the minute. Both loops are needed: Pump serves
        // the windows, the message loop the completions posted to this thread. Running out of time
        // is not reported, so callers test the condition again.
        for (int i = 0; i < 1200 && !done(); ++i) {
            Pump(20);
            plat::thread::CMessageLoop::ForThisThread().PumpUntil(done, 30);
        }
    }
};

} // namespace

TEST_F(InstallWizSheet, BeginPageDescribesTheTypedSetAndNextHandsItOn)
{
    auto& sheet = ShowSheet();
    ASSERT_EQ(sheet.GetActivePage(), sheet.GetBeginPage()) << "a current SENC starts on the Begin page";
    s57ui::CImportEnc_WizPage_Begin& begin = *sheet.GetBeginPage();
    // Zero means that there is no page to go back to, as the Upgrade page was not needed.
    EXPECT_EQ(sheet.PreviousPage(s57ui::kPageBegin), 0);
    auto* edit = dynamic_cast<wxTextCtrl*>(begin.GetPanel()->FindWindow(s57ui::CImportEnc_WizPage_Begin::kFolderEditId));
    ASSERT_NE(edit, nullptr);
    // SetValue sends the same text event as typing does, and that starts the check of the path.
    // The result comes later, hence the wait.
    edit->SetValue(wxString(kChart1.wstring()));
    PumpUntil([&] { return begin.GetChoice().Folder().usable; });
    ASSERT_TRUE(begin.GetChoice().Folder().usable);
    wxWindow* panel = begin.GetPanel();
    EXPECT_EQ(Label(panel, s57ui::CImportEnc_WizPage_Begin::kFolderDescriptionId),
              L"International Hydrographic Organization Standard Exchange Set");
    EXPECT_EQ(sheet.GetWizardFlags(), mfcx::kWizardNext);
    EXPECT_EQ(Label(panel, s57ui::kInstructionLineId), L"Press 'Next' for chart installation options");
    Pump(100);
    EXPECT_TRUE(SaveClientShot(&sheet, "enc-install-begin.png"));

    // The zip chosen, the valid folder no longer counts.
    begin.ChooseZip(true);
    Pump(50);
    // No button at all is offered while the zip field, now the chosen one, holds nothing usable.
    EXPECT_EQ(sheet.GetWizardFlags(), 0u);
    EXPECT_EQ(Label(panel, s57ui::kInstructionLineId), L"Select a Compressed Exchange Set");
    begin.ChooseZip(false);
    Pump(50);
    // The folder counts again without being retyped.
    EXPECT_EQ(sheet.GetWizardFlags(), mfcx::kWizardNext);
    // This call also stores the choice in the sheet, so kind and path are read only after it.
    EXPECT_EQ(begin.OnWizardNext(), int(s57ui::kPageInstallOptions));
    EXPECT_EQ(sheet.GetSourceKind(), 0);
    // The sheet keeps the folder with a trailing separator. Normalising does not remove one, so
    // "ecdis_chart1/" and "ecdis_chart1" would compare unequal; the appended empty part gives the
    // expected path its separator.
    EXPECT_EQ(fs::path(sheet.GetSourcePath()).lexically_normal(), (kChart1 / "").lexically_normal());
}

// Every line of the Begin page shows whole, the description of several
// sets on its two lines too; a note on a path ("File not found.") goes
// once a valid zip is typed.
TEST_F(InstallWizSheet, BeginPageLinesShowWholeAndANoteGoesWithItsPath)
{
    auto& sheet = ShowSheet();
    s57ui::CImportEnc_WizPage_Begin& begin = *sheet.GetBeginPage();
    wxWindow* panel = begin.GetPanel();
    EXPECT_EQ(CutLabels(panel), std::vector<std::string>{});
    auto* folder = dynamic_cast<wxTextCtrl*>(panel->FindWindow(s57ui::CImportEnc_WizPage_Begin::kFolderEditId));
    auto* zip = dynamic_cast<wxTextCtrl*>(panel->FindWindow(s57ui::CImportEnc_WizPage_Begin::kZipEditId));
    ASSERT_TRUE(folder && zip);
    folder->SetValue(wxString(kS58.wstring()));
    PumpUntil([&] { return begin.GetChoice().Folder().usable; });
    ASSERT_TRUE(begin.GetChoice().Folder().usable);
    const std::wstring several = Label(panel, s57ui::CImportEnc_WizPage_Begin::kFolderDescriptionId);
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix and leaves the rest of the line open.
    EXPECT_EQ(several.rfind(L"Multiple Exchange Sets from ", 0), 0u) << plat::text::ToUtf8(several);
    EXPECT_EQ(CutLabels(panel), std::vector<std::string>{});
    Pump(100);
    EXPECT_TRUE(SaveClientShot(&sheet, "enc-install-begin-multiple.png"));

    // An empty zip field, checked as every text is, has no note in its
    // greyed group: the instruction line asks for a path once it is chosen.
    zip->SetValue(wxString());
    // The expected result is that nothing appears, so there is no condition to wait for, only a
    // time in which a note would have come.
    Pump(2000);
    EXPECT_EQ(Label(panel, s57ui::CImportEnc_WizPage_Begin::kZipVolumeLineId), L"");
    EXPECT_EQ(Label(panel, s57ui::CImportEnc_WizPage_Begin::kZipDescriptionId), L"");

    const fs::path missing = m_scratch / "none.zip";
    const fs::path valid = m_scratch / "chart1.zip";
    ASSERT_TRUE(ZipFolder(kChart1, valid));
    begin.ChooseZip(true);
    // The missing file comes first, to put a note on the line that the valid zip then has to
    // clear.
    zip->SetValue(wxString(missing.wstring()));
    PumpUntil([&] {
        return Label(panel, s57ui::CImportEnc_WizPage_Begin::kZipVolumeLineId).find(L"not found") != std::wstring::npos;
    });
    const std::wstring note = Label(panel, s57ui::CImportEnc_WizPage_Begin::kZipVolumeLineId);
    EXPECT_NE(note.find(L"not found"), std::wstring::npos) << plat::text::ToUtf8(note);
    EXPECT_FALSE(begin.GetChoice().Zip().usable);
    zip->SetValue(wxString(valid.wstring()));
    PumpUntil([&] { return begin.GetChoice().Zip().usable; });
    ASSERT_TRUE(begin.GetChoice().Zip().usable);
    EXPECT_EQ(Label(panel, s57ui::CImportEnc_WizPage_Begin::kZipVolumeLineId), L"") << "the note stayed";
    EXPECT_EQ(Label(panel, s57ui::CImportEnc_WizPage_Begin::kZipDescriptionId),
              L"International Hydrographic Organization Standard Exchange Set");
    EXPECT_EQ(sheet.GetWizardFlags(), mfcx::kWizardNext);
    EXPECT_EQ(CutLabels(panel), std::vector<std::string>{});
    Pump(100);
    EXPECT_TRUE(SaveClientShot(&sheet, "enc-install-begin-zip.png"));
}

// Reached from the Upgrade page, the Begin page checks the remembered set
// folder as it does when the sheet starts on it: its lines describe the set
// and Next is offered without the user retyping the folder.
TEST_F(InstallWizSheet, TheBeginPageAfterTheUpgradePageChecksItsFolder)
{
    // The remembered folder, the version and the shared mark are all set before the sheet is
    // built: the first fills the Begin page, the other two make the sheet start on the Upgrade
    // page.
    file::CNamedFolders::Instance().SetFolder(kSetFolder, file::CFolderName(kChart1.wstring()));
    s57::CSencMetaData(m_senc).SetVersionNumber(2);
    s57::CSencMetaData(m_senc).SetInt(L"Shared", 1);
    auto& sheet = ShowSheet();
    ASSERT_EQ(sheet.GetActivePage(), sheet.GetUpgradePage());
    Pump(300);
    // The handler only names the next page; the test turns to it itself.
    ASSERT_EQ(sheet.GetUpgradePage()->OnWizardNext(), int(s57ui::kPageBegin));
    ASSERT_TRUE(sheet.SetActivePage(1)) << "the Begin page follows the Upgrade page";
    s57ui::CImportEnc_WizPage_Begin& begin = *sheet.GetBeginPage();
    // Waits for the button as well as for the check's result, since the checks below need both.
    PumpUntil([&] { return begin.GetChoice().Folder().usable && sheet.GetWizardFlags() == mfcx::kWizardNext; });
    auto* edit = dynamic_cast<wxTextCtrl*>(begin.GetPanel()->FindWindow(s57ui::CImportEnc_WizPage_Begin::kFolderEditId));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(fs::path(edit->GetValue().ToStdWstring()).lexically_normal(), (kChart1 / "").lexically_normal());
    EXPECT_TRUE(begin.GetChoice().Folder().usable);
    EXPECT_EQ(Label(begin.GetPanel(), s57ui::CImportEnc_WizPage_Begin::kFolderDescriptionId),
              L"International Hydrographic Organization Standard Exchange Set");
    EXPECT_EQ(sheet.GetWizardFlags(), mfcx::kWizardNext);
    EXPECT_EQ(Label(begin.GetPanel(), s57ui::kInstructionLineId), L"Press 'Next' for chart installation options");
}

TEST_F(InstallWizSheet, OptionsAreWrittenAndTheInstallPageRunsTheSetToBackAndFinish)
{
    auto& sheet = ShowSheet();
    {
        // Showing the sheet is enough to have the defaults written. The fallback "absent" would
        // give away a value that is not there.
        qvx::CProfilePrivate profile(L"Install settings");
        EXPECT_EQ(profile.GetString(L"Pause on error", L"absent", false), L"0");
        EXPECT_EQ(profile.GetString(L"Eject CD after use", L"absent", false), L"1");
    }
    sheet.SetActivePage(sheet.FindPageByTemplate(s57ui::kPageInstallOptions));
    Pump(100);
    EXPECT_EQ(sheet.GetWizardFlags(), mfcx::kWizardBack | mfcx::kWizardNext);
    EXPECT_EQ(CutLabels(sheet.GetOptionsPage()->GetPanel()), std::vector<std::string>{});
    EXPECT_EQ(sheet.GetOptionsPage()->OnWizardNext(), int(s57ui::kPageInstall));

    // Needed before the Install page is activated, because the import starts with that and builds
    // cells.
    s57::UseModelCellBuilder();
    // The Begin page was passed over in this test, so its part of handing on kind and path is done
    // here.
    sheet.SetSourceKind(0);
    sheet.SetSourcePath(kChart1.wstring());
    s57ui::CImportEnc_WizPage_Install& install = *sheet.GetInstallPage();
    sheet.SetActivePage(sheet.FindPageByTemplate(s57ui::kPageInstall));
    // The result is negative until an import has ended; after that 1 stands for success, and 0 is
    // what the locked SENC below gives.
    PumpUntil([&] { return install.GetLastResult() >= 0 && !install.IsRunning(); });
    Pump(100);
    EXPECT_EQ(install.GetLastResult(), 1);
    EXPECT_TRUE(sheet.IsChanged());
    EXPECT_EQ(sheet.GetWizardFlags(), mfcx::kWizardBack | mfcx::kWizardFinish);
    EXPECT_EQ(Label(install.GetPanel(), s57ui::kInstructionLineId), L"Press 'Finish' to close the wizard");
    const std::wstring log = install.GetLogView()->GetValue().ToStdWstring();
    EXPECT_NE(log.find(L"Installed AA5C1AB1"), std::wstring::npos) << log;
    // The SENC was empty before, so all 14 cells of the set count as new and the other counts stay
    // at zero.
    EXPECT_NE(log.find(L"14 new cells, 0 cells updated, 0 cells already up to date, 0 cells withdrawn, 0 cells failed"),
              std::wstring::npos)
        << log;
    EXPECT_EQ(CutLabels(install.GetPanel()), std::vector<std::string>{});
    // Not to the options page, although that one was shown before: a further set begins with
    // choosing its source.
    EXPECT_EQ(install.OnWizardBack(), int(s57ui::kPageBegin)) << "Back leads to the Begin page";
    EXPECT_TRUE(SaveClientShot(&sheet, "enc-install-finished.png"));
}

TEST_F(InstallWizSheet, ALockedSencIsLeftAsItWasWithBackAndFinishOffered)
{
    auto& sheet = ShowSheet();
    // Taken after the sheet is shown but before the Install page starts its work, and held to the
    // end of the test.
    const s57::CSencLockFile other(s57::CSencFolderName(m_senc).GetMarkerFile().AsString(), false);
    sheet.SetSourceKind(0);
    sheet.SetSourcePath(kChart1.wstring());
    s57ui::CImportEnc_WizPage_Install& install = *sheet.GetInstallPage();
    sheet.SetActivePage(sheet.FindPageByTemplate(s57ui::kPageInstall));
    PumpUntil([&] { return install.GetLastResult() >= 0 && !install.IsRunning(); });
    Pump(100);
    EXPECT_EQ(install.GetLastResult(), 0);
    EXPECT_TRUE(sheet.IsChanged()) << "the cell manager reloads, harmlessly";
    EXPECT_EQ(sheet.GetWizardFlags(), mfcx::kWizardBack | mfcx::kWizardFinish);
    const std::wstring log = install.GetLogView()->GetValue().ToStdWstring();
    EXPECT_NE(log.find(L"Problem: "), std::wstring::npos) << log;
    // Not even the folder for the cells was made, so the import gave up before it wrote any cell.
    EXPECT_FALSE(std::filesystem::exists(m_scratch / "senc" / "cells" / "ENC"));
}

} // namespace install_sheet_test
