// The VPF importer's wizard under the private display: the first page for a
// VENC and for a plain folder, Choose Action's buttons and prompt, the Find
// VENC page's description of what is typed, its Next on an empty and on a
// missing folder, a mounted volume coming, Cancel, and the program's own
// choices (its folders, its icons).
#include "VpfSheetFixture.h"
#include "XvfbEnvironment.h"

#include "../VpfSourceFixtures.h"
#include "RasTestSupport.h"
#include "wizard/ImportVpfApp.h"
#include "wizard/ManageWizSheet.h"
#include "wizard/ProgramResources.h"

#include <file/SpecialFolder.h>
#include <mfcx/Icon.h>
#include <mfcx/MessageBox.h>
#include <mfcx/PropSheetState.h>
#include <qvx/AppRegistry.h>
#include <qvx/Logger.h>
#include <qvxui/ImporterIcons.h>

#include <gtest/gtest.h>

#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vpf_sheet_test {

using namespace mfcx_ui_test;
namespace fs = std::filesystem;

class ManageWizSheet : public vpf_windows_test::CVpfSheetTest {
protected:
    ManageWizSheet() : CVpfSheetTest(L"ImportVpfTest") {}
    std::wstring Folder(const std::string& name, bool venc = false)
    {
        fs::create_directories(m_temp.Utf8(name));
        if (venc)
            vpf::CVencFolderName(file::CFolderName(m_temp.Wide(name))).Create();
        return m_temp.Wide(name) + L"/";
    }
    static std::wstring Prompt(mfcx::CXPropPage& page)
    {
        return page.GetPanel()->FindWindow(vpf::kPromptLineId)->GetLabel().ToStdWstring();
    }
    // Types a folder into the Find VENC page and lets the control look at it.
    void Type(const std::wstring& text)
    {
        vpf::CWizPage_Find_Venc& page = *m_sheet->GetFindVencPage();
        auto* edit = dynamic_cast<wxTextCtrl*>(page.GetPanel()->FindWindow(vpf::CWizPage_Find_Venc::kFolderEditId));
        ASSERT_NE(edit, nullptr);
        edit->SetValue(wxString(text));
        Pump(500);
        page.Check();
        Pump(100);
    }
    std::wstring Description() const
    {
        return m_sheet->GetFindVencPage()->GetDescription()->GetValue().ToStdWstring();
    }
};

TEST_F(ManageWizSheet, AVencAtStartOpensOnChooseActionWhosePromptFollowsTheAction)
{
    const std::wstring venc = Folder("venc", true);
    vpf::CManage_WizSheet& sheet = Make(venc);
    EXPECT_FALSE(sheet.HasPageOne());
    EXPECT_EQ(sheet.FindPageByTemplate(vpf::kPageFindVenc), -1) << "no Find VENC page";
    ASSERT_EQ(Active(), uint32_t(vpf::kPageChooseAction));
    EXPECT_EQ(sheet.GetTitle().ToStdWstring(), L"DNC Velmora - Install or Update");
    EXPECT_FALSE(Enabled(mfcx::sheetid::kBack)) << "nothing to go back to";
    EXPECT_TRUE(Enabled(mfcx::sheetid::kNext));
    vpf::CWizPage_Choose_Action& choose = *sheet.GetChooseActionPage();
    EXPECT_EQ(Prompt(choose), L"Press 'Next' to choose an Install source");
    EXPECT_EQ(sheet.GetNextPage(vpf::kPageChooseAction), vpf::kPageFindDatabase);
    EXPECT_TRUE(SaveClientShot(&sheet, "vpf-choose-action.png"));

    // The user picks the updates: the prompt and Next's page follow.
    auto* update = dynamic_cast<wxRadioButton*>(choose.GetPanel()->FindWindow(vpf::CWizPage_Choose_Action::kUpdateId));
    ASSERT_NE(update, nullptr);
    update->SetValue(true);
    wxCommandEvent click(wxEVT_RADIOBUTTON, vpf::CWizPage_Choose_Action::kUpdateId);
    click.SetEventObject(update);
    update->GetEventHandler()->ProcessEvent(click);
    Pump(100);
    EXPECT_EQ(choose.GetAction(), vpf::kActionUpdate);
    EXPECT_EQ(Prompt(choose), L"Press 'Next' to choose an Update source");
    EXPECT_EQ(sheet.GetNextPage(vpf::kPageChooseAction), vpf::kPageFindUpdates);

    // The run logs were set up for the VENC given at start.
    ASSERT_NE(sheet.GetFindVencPage()->GetLogs().SystemLog(), nullptr);
    qvx::CLogger().Log(1, L"from the wizard");
    EXPECT_TRUE(fs::exists(m_temp.Utf8("venc/log")));
    EXPECT_EQ(sheet.GetVencFolder().GetFolder().AsString(), venc);

    // Cancel closes the wizard.
    Click(mfcx::sheetid::kCancel);
    Pump(300);
    EXPECT_FALSE(m_weakSheet) << "the sheet's window went";
}

// The wizard taking a VENC opens it for writing: a merge stopped between
// its two moves (the installed copy kept in working/, the merged copy
// beside it, no database/DNC17/) is finished at once and logged, given at
// start or chosen on Find VENC.
TEST_F(ManageWizSheet, TakingAVencFinishesAMergeStoppedBetweenItsMoves)
{
    for (const bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "given at start" : "chosen on Find VENC");
        const std::string name = atStart ? "stopped1" : "stopped2";
        const std::wstring venc = Folder(name, true);
        const fs::path working = m_temp.Utf8(name + "/working");
        const fs::path sample = fs::path(QV_SHARED_DATA) / "vpf/dnc17/DNC17/COA17D/LHT";
        for (const char* copy : {"DNC17_originalfinal_a1/COA17D", "DNC17_merged_b2/COA17D"}) {
            fs::create_directories(working / copy);
            fs::copy_file(sample, working / copy / "LHT");
        }
        rastest::WriteAllBytes((working / "DNC17_originalfinal_a1/COA17D/LHT").string(), {'o', 'l', 'd'});
        if (atStart) {
            Make(venc);
        } else {
            Make(Folder("plain"));
            Type(venc);
            Click(mfcx::sheetid::kNext);
            Pump(300);
        }
        ASSERT_EQ(Active(), uint32_t(vpf::kPageChooseAction));
        const fs::path live = m_temp.Utf8(name + "/database/DNC17/COA17D/LHT");
        ASSERT_TRUE(fs::exists(live));
        EXPECT_EQ(vpftest::FileBytes(live), vpftest::FileBytes(sample)) << "finished from the merged copy";
        EXPECT_TRUE(fs::is_empty(working));
        std::string log;
        for (const auto& entry : fs::directory_iterator(m_temp.Utf8(name + "/log")))
            log += vpftest::FileBytes(entry.path());
        EXPECT_NE(log.find("Finished the interrupted installation of DNC database DNC17"), std::string::npos) << log;
        Click(mfcx::sheetid::kCancel);
        Pump(300);
    }
}

TEST_F(ManageWizSheet, APlainFolderOpensOnFindVencWhichDescribesWhatIsTyped)
{
    vpf::CManage_WizSheet& sheet = Make(Folder("empty"));
    EXPECT_TRUE(sheet.HasPageOne());
    ASSERT_EQ(Active(), uint32_t(vpf::kPageFindVenc));
    EXPECT_EQ(sheet.GetTitle().ToStdWstring(), L"DNC Velmora - Locate DNC chart folder");
    vpf::CWizPage_Find_Venc& page = *sheet.GetFindVencPage();
    Pump(300);
    EXPECT_NE(Description().find(L"An empty folder that could be made into a DNC Chart Folder"), std::wstring::npos)
        << plat::text::ToUtf8(Description());
    EXPECT_TRUE(Enabled(mfcx::sheetid::kNext));
    EXPECT_FALSE(Enabled(mfcx::sheetid::kBack));
    EXPECT_EQ(Prompt(page), L"Press 'Next' to choose Update or Install");
    EXPECT_TRUE(SaveClientShot(&sheet, "vpf-find-venc-empty.png"));

    // A VENC holding the sample database.
    Folder("venc", true);
    fs::copy(fs::path(QV_SHARED_DATA) / "vpf/dnc17/DNC17", m_temp.Utf8("venc/database/DNC17"),
             fs::copy_options::recursive);
    Type(m_temp.Wide("venc"));
    const std::wstring listed = L"\nDNC Chart Folder containing the following DNC databases:\n\nDNC17\n";
    EXPECT_NE(Description().find(listed), std::wstring::npos) << plat::text::ToUtf8(Description());
    EXPECT_TRUE(Enabled(mfcx::sheetid::kNext));
    EXPECT_TRUE(SaveClientShot(&sheet, "vpf-find-venc-dnc17.png"));

    const struct {
        std::wstring text;
        const wchar_t* shows;
        bool next;
        const wchar_t* prompt;
    } rows[] = {
        {Folder("full/charts").substr(0, m_temp.Wide("full").size()), L"Not a valid DNC Chart Folder", false, L""},
        {m_temp.Wide("missing"), L"Press 'Next' to create an empty chart folder here", true,
         L"Press 'Next' to create a new DNC Chart Folder"},
        {L"", L"Not a valid folder", false, L""},
    };
    for (const auto& row : rows) {
        Type(row.text);
        EXPECT_NE(Description().find(row.shows), std::wstring::npos) << plat::text::ToUtf8(Description());
        EXPECT_EQ(Enabled(mfcx::sheetid::kNext), row.next) << plat::text::ToUtf8(row.text);
        EXPECT_EQ(Prompt(page), row.prompt) << plat::text::ToUtf8(row.text);
    }

    // A mounted volume coming makes the page look again at once.
    page.GetTicker().Start(5.0);
    mfcx::PostAppMessage(&sheet, mfcx::CFolderNameCtrl::kMsgDeviceChange, mfcx::CFolderNameCtrl::kDeviceArrival);
    Pump(50);
    EXPECT_EQ(page.GetTicker().GetPeriod(), 100);
}

TEST_F(ManageWizSheet, NextAsksBeforeTakingAnEmptyFolderAndCreatesAMissingOneWithoutAsking)
{
    vpf::CManage_WizSheet& sheet = Make(Folder("empty"));
    ASSERT_EQ(Active(), uint32_t(vpf::kPageFindVenc));
    const std::wstring empty = m_temp.Wide("empty") + L"/";

    // No: nothing is made, the page stays.
    m_boxes.answer = mfcx::kIdAnswerNo;
    Type(m_temp.Wide("empty"));
    Click(mfcx::sheetid::kNext);
    ASSERT_FALSE(m_boxes.texts.empty());
    EXPECT_EQ(m_boxes.texts.back(), empty + L"\n\nDo you want to start using this folder for DNC Charts?");
    EXPECT_EQ(Active(), uint32_t(vpf::kPageFindVenc));
    EXPECT_FALSE(fs::exists(m_temp.Utf8("empty/quarvane.venc")));

    // Yes: the VENC is made, taken, and the wizard goes on with Back on.
    m_boxes.answer = mfcx::kIdAnswerYes;
    Click(mfcx::sheetid::kNext);
    EXPECT_TRUE(fs::exists(m_temp.Utf8("empty/quarvane.venc")));
    EXPECT_TRUE(fs::is_directory(m_temp.Utf8("empty/database")));
    EXPECT_TRUE(fs::is_directory(m_temp.Utf8("empty/working")));
    ASSERT_EQ(Active(), uint32_t(vpf::kPageChooseAction));
    EXPECT_TRUE(Enabled(mfcx::sheetid::kBack));
    EXPECT_EQ(sheet.GetVencFolder().GetFolder().AsString(), empty);
    ASSERT_NE(sheet.GetFindVencPage()->GetLogs().SystemLog(), nullptr);
    EXPECT_EQ(sheet.GetFindVencPage()->GetLogs().SystemLog()->GetPath().rfind(empty + L"log/", 0), 0u);

    // Back, and a folder that does not exist: the control's own question,
    // then the VENC without the "start using" one.
    Click(mfcx::sheetid::kBack);
    ASSERT_EQ(Active(), uint32_t(vpf::kPageFindVenc));
    Type(m_temp.Wide("new/venc"));
    m_boxes.texts.clear();
    Click(mfcx::sheetid::kNext);
    EXPECT_TRUE(fs::exists(m_temp.Utf8("new/venc/quarvane.venc")));
    ASSERT_EQ(m_boxes.texts.size(), 1u);
    EXPECT_NE(m_boxes.texts[0].find(L"The directory does not exist.\nDo you want to create it ?"), std::wstring::npos)
        << plat::text::ToUtf8(m_boxes.texts[0]);
    EXPECT_EQ(Active(), uint32_t(vpf::kPageChooseAction));
    // The logs stay in the first VENC's folder.
    EXPECT_EQ(sheet.GetFindVencPage()->GetLogs().SystemLog()->GetPath().rfind(empty + L"log/", 0), 0u);
    EXPECT_EQ(sheet.GetVencFolder().GetFolder().AsString(), m_temp.Wide("new/venc") + L"/");
}

TEST(ImportVpfApp, TheFiveFoldersAndTheIcons)
{
    rastest::CTempRegistry registry;
    qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportVpfFoldersTest");
    file::CNamedFolders::Instance().Reset();
    CImportVpf::RegisterNamedFolders(CImportVpf::StartVencFolder(L"/charts/dnc"));
    file::CNamedFolders& folders = file::CNamedFolders::Instance();
    EXPECT_EQ(folders.GetFolder(CImportVpf::kVencFolderIndex).AsString(), L"/charts/dnc/");
    const std::wstring cd = file::GetSpecialFolder(10).AsString();
    // Without an optical drive the default is empty, which reads back as
    // the current folder.
    for (const int index : {CImportVpf::kInstallFolderIndex, CImportVpf::kUpdateFolderIndex})
        EXPECT_EQ(folders.GetFolder(index).AsString(), cd.empty() ? file::GetSpecialFolder(0).AsString() : cd)
            << index;
    for (const int index : {CImportVpf::kInstallZipIndex, CImportVpf::kUpdateZipIndex})
        EXPECT_EQ(folders.GetFile(index), cd) << index;
    EXPECT_EQ(CImportVpf::StartVencFolder(L"").AsString(), file::GetSpecialFolder(0).AsString());
    file::CNamedFolders::Instance().Reset();
    qvx::SetApplicationRegistryKey(L"");

    mfcx::CIconResources table;
    qvxui::RegisterImporterIcons(&table);
    vpf::RegisterProgramResources(&table);
    EXPECT_NE(table.Find(vpf::kProgramIcon, true), nullptr);
    // The error dialog's icon under the program's number, when the theme
    // gives one.
    const std::vector<uint8_t>* error = table.Find(qvxui::kErrorIcon, true);
    const std::vector<uint8_t>* ours = table.Find(vpf::kErrorDialogIcon, true);
    ASSERT_EQ(error != nullptr, ours != nullptr);
    if (error) {
        EXPECT_EQ(*ours, *error);
    }
}

} // namespace vpf_sheet_test
