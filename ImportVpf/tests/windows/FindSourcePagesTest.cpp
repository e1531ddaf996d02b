// The source and work pages under the private display: Find Database on
// the sample root, on a library folder and on zips made here; Find Updates
// on a folder of update files, on one holding them only in a sub-folder,
// and on zips; the Install page after an installation, the Update page
// after a failing updater and without one.
#include "VpfSheetFixture.h"

#include "../VpfSourceFixtures.h"

#include <mfcx/MessageBox.h>
#include <mfcx/PropSheetState.h>
#include <plat/Text.h>
#include <qvx/AppRegistry.h>
#include <qvx/ProfileLocalMachine.h>
#include <vpf/Venc.h>

#include <gtest/gtest.h>

#include <file/SpecialFolder.h>

#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace vpf_source_test {

using namespace mfcx_ui_test;
namespace fs = std::filesystem;

const fs::path kDnc17 = fs::path(QV_SHARED_DATA) / "vpf/dnc17/DNC17";
// The tests expect this zip to be refused by itself and taken when wrapped in another zip;
// unpacked that way it must match kDnc17 file by file.
const fs::path kCoa17dZip = fs::path(QV_SHARED_DATA) / "vpf/dnc17_zip/coa17d.zip";

// Drives the wizard through its own controls. Open() leads to a source page, Type() fills it in,
// PumpUntil() waits for the page's verdict and RunWorkPage() carries out the work. The VENC the
// tests work on is m_temp's venc folder, made before the sheet opens.
class FindSourcePages : public vpf_windows_test::CVpfSheetTest {
protected:
    FindSourcePages() : CVpfSheetTest(L"ImportVpfSourceTest") {}
    void SetUp() override
    {
        CVpfSheetTest::SetUp();
        // A skip in the base SetUp() returns from that function only, so it has to be looked for
        // here before more is set up.
        if (IsSkipped())
            return;
        // No test of this fixture changes this answer, so a message box that comes up gets No.
        m_boxes.answer = mfcx::kIdAnswerNo;
        fs::create_directories(m_temp.Utf8("venc"));
        vpf::CVencFolderName(file::CFolderName(m_temp.Wide("venc"))).Create();
    }
    // The wizard on the VENC, gone on to the source page of the action.
    vpf::CManage_WizSheet& Open(int action)
    {
        // Given a VENC, the wizard opens on Choose Action, so a single Next reaches the source
        // page.
        Make(m_temp.Wide("venc"), 400);
        auto* button = dynamic_cast<wxRadioButton*>(m_sheet->GetChooseActionPage()->GetPanel()->FindWindow(
            action == vpf::kActionUpdate ? vpf::CWizPage_Choose_Action::kUpdateId
                                         : vpf::CWizPage_Choose_Action::kInstallId));
        // SetValue() sends no wxEVT_RADIOBUTTON, so no click handler runs here and Next has to go
        // by the button's state.
        button->SetValue(true);
        Click(mfcx::sheetid::kNext);
        return *m_sheet;
    }
    // Goes on to the work page and lets its work run to its end.
    void RunWorkPage(vpf::CWizPage_Progress& page, uint32_t templateId)
    {
        Click(mfcx::sheetid::kNext);
        // A failed ASSERT here leaves this helper, not the test that called it.
        ASSERT_EQ(Active(), templateId);
        // Waits for the end of the work and for Back as well, since the callers look at the
        // buttons next.
        ASSERT_TRUE(PumpUntil([&] { return !page.IsRunning() && Enabled(mfcx::sheetid::kBack); }));
        Pump(200);
    }
    static std::wstring Log(vpf::CWizPage_Progress& page)
    {
        return page.GetLogView()->GetValue().ToStdWstring();
    }
    static std::wstring Label(mfcx::CXPropPage& page, int id)
    {
        return page.GetPanel()->FindWindow(id)->GetLabel().ToStdWstring();
    }
    // Types into an edit of the page and lets its control look.
    static void Type(mfcx::CXPropPage& page, int id, const std::wstring& text)
    {
        auto* edit = dynamic_cast<wxTextCtrl*>(page.GetPanel()->FindWindow(id));
        ASSERT_NE(edit, nullptr);
        // SetValue() sends wxEVT_TEXT as typing does; ChangeValue() would leave the page unaware
        // of the new text.
        edit->SetValue(wxString(text));
        Pump(400);
    }
    // Pumps until the condition holds (the zip checks run in the background).
    static bool PumpUntil(const std::function<bool()>& done)
    {
        // The condition is tried before each pump, so one that already holds costs no wait, and
        // one that never holds gives up after 100 rounds. It is called many times and must have no
        // side effects.
        for (int i = 0; i < 100 && !done(); ++i)
            Pump(100);
        // Asked once more, so that a condition met during the last pump still counts.
        return done();
    }
    std::wstring Zip(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries)
    {
        // WriteZip() returns the path even when writing failed; the failure is reported by its own
        // EXPECT checks.
        return plat::text::FromUtf8(vpftest::WriteZip(m_temp.Utf8(name), entries).string());
    }
};

// One page is taken through a good root, a bad root, a refused zip, a good zip and a bad zip. Each
// step starts from the state the one before left, so the order matters to what the waits can rely
// on.
TEST_F(FindSourcePages, FindDatabaseDescribesTheSampleRootAndTakesAZipOfItsZip)
{
    vpf::CManage_WizSheet& sheet = Open(vpf::kActionInstall);
    ASSERT_EQ(Active(), uint32_t(vpf::kPageFindDatabase));
    EXPECT_EQ(sheet.GetTitle().ToStdWstring(), L"DNC Velmora - Choose charts to Install");
    vpf::CWizPage_Find_Database& page = *sheet.GetFindDatabasePage();
    using Page = vpf::CWizPage_Find_Database;
    EXPECT_FALSE(page.GetPanel()->FindWindow(Page::kZipEditId)->IsEnabled()) << "folder mode at first";

    Type(page, Page::kFolderEditId, plat::text::FromUtf8(kDnc17.string()));
    ASSERT_TRUE(PumpUntil([&] { return page.IsValid(); })) << plat::text::ToUtf8(page.GetDescriptionText());
    const std::wstring text = page.GetDescriptionText();
    // rfind() with position 0 can match only at the start, so this tests that the text begins with
    // the name.
    EXPECT_EQ(text.rfind(L"DNC17", 0), 0u) << plat::text::ToUtf8(text);
    EXPECT_NE(text.find(L"Directory name of the database   DNC17"), std::wstring::npos) << plat::text::ToUtf8(text);
    EXPECT_TRUE(Enabled(mfcx::sheetid::kBack));
    EXPECT_TRUE(Enabled(mfcx::sheetid::kNext));
    EXPECT_EQ(Label(page, vpf::kPromptLineId), L"Press 'Next' to begin the Installation");
    EXPECT_EQ(sheet.GetDatabaseName(), L"DNC17");
    // The path was typed without a separator at its end; the sheet gives it back with one.
    EXPECT_EQ(sheet.GetInstallFolder(), plat::text::FromUtf8(kDnc17.string()) + L"/");
    EXPECT_TRUE(SaveClientShot(&sheet, "vpf-find-database-folder.png"));

    // A library folder inside a good root is no root itself. The DHT file is looked for directly
    // in the chosen folder, here as DNC17/COA17D/DHT, and is not there.
    Type(page, Page::kFolderEditId, plat::text::FromUtf8((kDnc17 / "COA17D").string()));
    // The page was valid until now, so turning invalid shows that the new path has been looked at.
    ASSERT_TRUE(PumpUntil([&] { return !page.IsValid(); }));
    EXPECT_NE(page.GetDescriptionText().find(L"Not a valid DNC Database root"), std::wstring::npos);
    // The file at fault is named under the refusal, as it is spelt.
    EXPECT_NE(page.GetDescriptionText().find(plat::text::FromUtf8((kDnc17 / "COA17D/DHT").string()) +
                                             L": the file is missing"),
              std::wstring::npos)
        << plat::text::ToUtf8(page.GetDescriptionText());
    EXPECT_TRUE(Enabled(mfcx::sheetid::kBack));
    EXPECT_FALSE(Enabled(mfcx::sheetid::kNext));
    EXPECT_EQ(Label(page, vpf::kPromptLineId), L"");
    EXPECT_EQ(sheet.GetDatabaseName(), L"") << "no name of the earlier root survives";

    // Zip mode: the sample zip itself is refused, a zip holding it taken.
    page.SetMode(Page::kModeZip);
    Pump(100);
    EXPECT_FALSE(page.GetPanel()->FindWindow(Page::kFolderEditId)->IsEnabled());
    EXPECT_TRUE(page.GetPanel()->FindWindow(Page::kZipEditId)->IsEnabled());
    Type(page, Page::kZipEditId, plat::text::FromUtf8(kCoa17dZip.string()));
    // The page was already invalid after the step above, so waiting for that could end before the
    // zip was checked. The refusal text appears only with the result.
    ASSERT_TRUE(PumpUntil([&] { return page.GetDescriptionText().find(L"Zip should contain zip files") !=
                                       std::wstring::npos; }))
        << plat::text::ToUtf8(page.GetDescriptionText());
    EXPECT_FALSE(Enabled(mfcx::sheetid::kNext));

    // The outer zip holds the sample zip as its single entry, which is the nesting the page asks
    // for.
    const std::wstring outer = Zip("dnc17.zip", {{"coa17d.zip", vpftest::FileBytes(kCoa17dZip)}});
    Type(page, Page::kZipEditId, outer);
    ASSERT_TRUE(PumpUntil([&] { return page.IsValid(); })) << plat::text::ToUtf8(page.GetDescriptionText());
    EXPECT_EQ(page.GetZipResult().zip, outer);
    // The name is that of the folder the data is unpacked into, DNC17, and not the outer file's,
    // dnc17.zip.
    EXPECT_EQ(page.GetZipResult().databaseFolder, L"DNC17");
    EXPECT_EQ(sheet.GetDatabaseName(), L"DNC17");
    // An ASSERT, because the next line dereferences it.
    ASSERT_TRUE(page.GetZipResult().unpacked);
    // DNC17/ is appended directly, so the unpack folder's path must end in a separator.
    EXPECT_EQ(sheet.GetInstallFolder(), page.GetZipResult().unpacked->GetPath().AsString() + L"DNC17/");
    EXPECT_TRUE(vpftest::SameTree(plat::text::ToUtf8(sheet.GetInstallFolder()), kDnc17));
    EXPECT_TRUE(Enabled(mfcx::sheetid::kNext));
    EXPECT_EQ(Label(page, vpf::kPromptLineId), L"Press 'Next' to begin the Installation");
    EXPECT_TRUE(SaveClientShot(&sheet, "vpf-find-database-zip.png"));

    // A zip whose entries lie outside any folder.
    Type(page, Page::kZipEditId, Zip("bare.zip", {{"inner.zip", vpftest::FileBytes(vpftest::WriteZip(
                                                                     m_temp.Utf8("inner.zip"), {{"LAT", "x"}}))}}));
    // Two waits in turn: first the earlier zip's valid state has to go, then the reason has to
    // arrive, which may come later because the check runs in the background.
    ASSERT_TRUE(PumpUntil([&] { return !page.IsValid(); }));
    ASSERT_TRUE(PumpUntil([&] {
        return page.GetDescriptionText().find(L"File data should be in database subfolder") != std::wstring::npos;
    })) << plat::text::ToUtf8(page.GetDescriptionText());
    EXPECT_FALSE(Enabled(mfcx::sheetid::kNext));

    Click(mfcx::sheetid::kBack);
    EXPECT_EQ(Active(), uint32_t(vpf::kPageChooseAction));
}

// Folder and zip are judged differently on depth: an update file in a sub-folder does not count
// for a folder but does for a zip.
TEST_F(FindSourcePages, FindUpdatesTellsWhetherAFolderOrAZipHoldsUpdateFiles)
{
    fs::create_directories(m_temp.Utf8("updates"));
    // A single byte is enough content, as it is the file's name that counts here.
    rastest::WriteAllBytes(m_temp.Utf8("updates/COA17D.rtp"), {'u'});
    fs::create_directories(m_temp.Utf8("deep/sub"));
    rastest::WriteAllBytes(m_temp.Utf8("deep/sub/COA17D.rtp"), {'u'});

    vpf::CManage_WizSheet& sheet = Open(vpf::kActionUpdate);
    ASSERT_EQ(Active(), uint32_t(vpf::kPageFindUpdates));
    EXPECT_EQ(sheet.GetTitle().ToStdWstring(), L"DNC Velmora - Locate update files");
    vpf::CWizPage_Find_Updates& page = *sheet.GetFindUpdatesPage();
    using Page = vpf::CWizPage_Find_Updates;

    Type(page, Page::kFolderEditId, m_temp.Wide("updates"));
    ASSERT_TRUE(PumpUntil([&] { return page.GetView().valid; }));
    EXPECT_EQ(Label(page, Page::kSecondLineId), L"This folder contains DNC update files");
    EXPECT_NE(Label(page, Page::kFirstLineId).find(L"HDD"), std::wstring::npos);
    EXPECT_TRUE(Enabled(mfcx::sheetid::kNext));
    EXPECT_EQ(sheet.GetUpdatesFolder(), m_temp.Wide("updates") + L"/");
    EXPECT_TRUE(SaveClientShot(&sheet, "vpf-find-updates-folder.png"));

    Type(page, Page::kFolderEditId, m_temp.Wide("deep"));
    ASSERT_TRUE(PumpUntil([&] { return !page.GetView().valid; }));
    // The expected label ends in a space and is compared exactly.
    EXPECT_EQ(Label(page, Page::kSecondLineId), L"This folder does not contain DNC update files ");
    EXPECT_FALSE(Enabled(mfcx::sheetid::kNext));
    EXPECT_TRUE(Enabled(mfcx::sheetid::kBack));

    page.SetMode(Page::kModeZip);
    // The same layout as the refused "deep" folder, now inside a zip, and taken.
    const std::wstring withUpdate = Zip("u.zip", {{"sub/COA17D.rtp", "update"}});
    Type(page, Page::kZipEditId, withUpdate);
    ASSERT_TRUE(PumpUntil([&] { return page.GetView().valid; })) << plat::text::ToUtf8(Label(page, Page::kFirstLineId));
    EXPECT_EQ(Label(page, Page::kSecondLineId), L"This zip file contains DNC update files");
    ASSERT_TRUE(page.GetZipResult().unpacked);
    // The updates folder is the top of the unpacked tree, although the file lies in its sub/.
    EXPECT_EQ(sheet.GetUpdatesFolder(), page.GetZipResult().unpacked->GetPath().AsString());
    EXPECT_TRUE(Enabled(mfcx::sheetid::kNext));
    EXPECT_TRUE(SaveClientShot(&sheet, "vpf-find-updates-zip.png"));

    Type(page, Page::kZipEditId, Zip("n.zip", {{"readme.txt", "r"}}));
    // Waits for the reason itself; an invalid page alone could also mean that the check is still
    // running.
    ASSERT_TRUE(PumpUntil([&] { return Label(page, Page::kFirstLineId) == L"Zip does not contain update files"; }))
        << plat::text::ToUtf8(Label(page, Page::kFirstLineId));
    EXPECT_EQ(Label(page, Page::kSecondLineId), L"");
    EXPECT_FALSE(Enabled(mfcx::sheetid::kNext));
    // The folder unpacked from the earlier zip must no longer be offered to the Update page.
    EXPECT_EQ(sheet.GetUpdatesFolder(), L"");
    EXPECT_TRUE(SaveClientShot(&sheet, "vpf-find-updates-nozip.png"));
}

TEST_F(FindSourcePages, TheInstallPageInstallsTheChosenRootAndEndsWithBackAndFinish)
{
    vpf::CManage_WizSheet& sheet = Open(vpf::kActionInstall);
    vpf::CWizPage_Find_Database& find = *sheet.GetFindDatabasePage();
    Type(find, vpf::CWizPage_Find_Database::kFolderEditId, plat::text::FromUtf8(kDnc17.string()));
    ASSERT_TRUE(PumpUntil([&] { return find.IsValid(); }));
    vpf::CWizPage_Install& page = *sheet.GetInstallPage();
    RunWorkPage(page, vpf::kPageInstall);
    EXPECT_EQ(sheet.GetTitle().ToStdWstring(), L"DNC Velmora - Installing");
    const std::wstring log = Log(page);
    EXPECT_NE(log.find(L"Installing library: COA17D/"), std::wstring::npos) << plat::text::ToUtf8(log);
    EXPECT_NE(log.find(L"Finished"), std::wstring::npos) << plat::text::ToUtf8(log);
    EXPECT_TRUE(Enabled(mfcx::sheetid::kBack));
    EXPECT_TRUE(Shown(mfcx::sheetid::kFinish) && Enabled(mfcx::sheetid::kFinish));
    EXPECT_EQ(page.GetPromptText(), L"Press 'Finish' to close the wizard");
    // The installed copy has the same relative files and the same bytes as the source, with
    // nothing added or left out.
    EXPECT_TRUE(vpftest::SameTree(m_temp.Utf8("venc/database/DNC17"), kDnc17));
    EXPECT_TRUE(SaveClientShot(&sheet, "vpf-install-finished.png"));

    // Back and Next again: the work runs again and merges.
    Click(mfcx::sheetid::kBack);
    // Back leads to the source page with the root still chosen, so RunWorkPage() can press Next at
    // once without typing again.
    ASSERT_EQ(Active(), uint32_t(vpf::kPageFindDatabase));
    RunWorkPage(page, vpf::kPageInstall);
    EXPECT_NE(Log(page).find(L"Finished"), std::wstring::npos);
    EXPECT_TRUE(Enabled(mfcx::sheetid::kFinish));

    Click(mfcx::sheetid::kFinish);
    Pump(300);
    // The weak reference empties when the window is destroyed, which the pump above allows to
    // happen. From here on sheet, find and page refer to objects that are gone and must not be
    // used.
    EXPECT_FALSE(m_weakSheet) << "Finish closes the wizard";
}

// The zip is unpacked into a scratch folder that is gone after the run:
// the VENC's log names the zip the user chose.
TEST_F(FindSourcePages, AnInstallationFromAZipIsLoggedUnderTheZipsName)
{
    vpf::CManage_WizSheet& sheet = Open(vpf::kActionInstall);
    vpf::CWizPage_Find_Database& find = *sheet.GetFindDatabasePage();
    find.SetMode(vpf::CWizPage_Find_Database::kModeZip);
    Pump(100);
    const std::wstring outer = Zip("dnc17.zip", {{"coa17d.zip", vpftest::FileBytes(kCoa17dZip)}});
    Type(find, vpf::CWizPage_Find_Database::kZipEditId, outer);
    ASSERT_TRUE(PumpUntil([&] { return find.IsValid(); })) << plat::text::ToUtf8(find.GetDescriptionText());
    RunWorkPage(*sheet.GetInstallPage(), vpf::kPageInstall);
    EXPECT_TRUE(vpftest::SameTree(m_temp.Utf8("venc/database/DNC17"), kDnc17));
    std::string log;
    for (const auto& entry : fs::directory_iterator(m_temp.Utf8("venc/log")))
        if (entry.path().filename().string().find("(T)") == std::string::npos)
            log += vpftest::FileBytes(entry.path());
    // The whole line is matched, from its two-space indent to its CR LF ending, so nothing may
    // follow the zip's path.
    EXPECT_NE(log.find("  Installing DNC database DNC17 from " + plat::text::ToUtf8(outer) + "\r\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("quarvane_"), std::string::npos) << log;
}

// Two runs in one wizard tell two failures apart. With no updater to start, the work stops and
// Finish is not offered; with an updater that starts and fails, the run still ends with "Finished"
// and the Finish button.
TEST_F(FindSourcePages, TheUpdatePageLogsAFailingUpdaterAndWithoutOneOffersOnlyBack)
{
    // An empty library folder is enough to have something to update; the second run's log names
    // it.
    fs::create_directories(m_temp.Utf8("venc/database/DNC17/COA17D"));
    fs::create_directories(m_temp.Utf8("updates"));
    rastest::WriteAllBytes(m_temp.Utf8("updates/COA17D.rtp"), {'u'});
    // The name holds a space, so the run works only if the path is passed on as one piece.
    const std::string updater = m_temp.Utf8("failing updater");
    {
        // The block closes the stream before the script is started: its text is then on disk and
        // the file is no longer open for writing, which could keep it from being executed.
        std::ofstream out(updater);
        // The script prints its second argument without the folders, so a path ending in
        // updates/COA17D.rtp becomes COA17D.rtp, and ends with status 3. Both are looked for in
        // the logs below.
        out << "#!/bin/sh\nprintf 'cannot apply %s' \"${2##*/}\"\nexit 3\n";
    }
    // A file written by a stream is not executable until it is given the permission.
    fs::permissions(updater, fs::perms(0755));
    qvx::CProfileLocalMachine(L"Directories").SetString(L"DNC updater", m_temp.Wide("missing updater"));

    vpf::CManage_WizSheet& sheet = Open(vpf::kActionUpdate);
    vpf::CWizPage_Find_Updates& find = *sheet.GetFindUpdatesPage();
    Type(find, vpf::CWizPage_Find_Updates::kFolderEditId, m_temp.Wide("updates"));
    ASSERT_TRUE(PumpUntil([&] { return find.GetView().valid; }));
    vpf::CWizPage_Update& page = *sheet.GetUpdatePage();
    RunWorkPage(page, vpf::kPageUpdate);
    EXPECT_EQ(sheet.GetTitle().ToStdWstring(), L"DNC Velmora - Updating");
    EXPECT_NE(Log(page).find(L"Unable to find the updater application"), std::wstring::npos)
        << plat::text::ToUtf8(Log(page));
    EXPECT_TRUE(Enabled(mfcx::sheetid::kBack));
    // Holds when Finish is hidden and also when it is shown but disabled.
    EXPECT_FALSE(Shown(mfcx::sheetid::kFinish) && Enabled(mfcx::sheetid::kFinish)) << "after a failure Back only";
    EXPECT_FALSE(Enabled(mfcx::sheetid::kNext));
    EXPECT_TRUE(SaveClientShot(&sheet, "vpf-update-no-updater.png"));

    // With a failing updater the run goes to its end and logs the failure.
    qvx::CProfileLocalMachine(L"Directories").SetString(L"DNC updater", plat::text::FromUtf8(updater));
    Click(mfcx::sheetid::kBack);
    ASSERT_EQ(Active(), uint32_t(vpf::kPageFindUpdates));
    RunWorkPage(page, vpf::kPageUpdate);
    const std::wstring log = Log(page);
    // The 3 is the script's own exit status, so the script was really started and its result came
    // back.
    EXPECT_NE(log.find(L"Update of " + m_temp.Wide("venc/database/DNC17/COA17D") + L" failed (exit status 3)"),
              std::wstring::npos)
        << plat::text::ToUtf8(log);
    EXPECT_NE(log.find(L"Finished"), std::wstring::npos) << plat::text::ToUtf8(log);
    EXPECT_TRUE(Shown(mfcx::sheetid::kFinish) && Enabled(mfcx::sheetid::kFinish));
    EXPECT_EQ(page.GetPromptText(), L"Press 'Finish' to close the wizard");
    EXPECT_TRUE(SaveClientShot(&sheet, "vpf-update-failed-updater.png"));
    // The updater's report reached the VENC's log.
    std::string logs;
    for (const auto& entry : fs::directory_iterator(m_temp.Utf8("venc/log")))
        logs += vpftest::FileBytes(entry.path());
    // The file name in the report also shows that the updater got the update file's path as its
    // second argument.
    EXPECT_NE(logs.find("cannot apply COA17D.rtp"), std::string::npos) << logs;
}

} // namespace vpf_source_test
