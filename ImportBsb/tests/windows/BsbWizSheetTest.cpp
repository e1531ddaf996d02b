// The BSB wizard's sheet and its store, Begin and Options pages under the
// private display: the first page for a new and a valid store, the Begin
// page's lines and buttons on the sample folder, the store page's offer of
// a new store, and the options' three-state boxes.
#include "XvfbEnvironment.h"

#include "RasTestSupport.h"
#include "wizard/BsbWizSheet.h"

#include <file/SpecialFolder.h>
#include <mfcx/PropSheetState.h>
#include <qvx/AppRegistry.h>
#include <ras/RencFolderName.h>

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <filesystem>

namespace bsb_sheet_test {

using namespace mfcx_ui_test;
namespace fs = std::filesystem;

const fs::path kSample = fs::path(QV_SHARED_DATA) / "bsb";
constexpr int kSourceFolder = 0;
constexpr int kStoreFolder = 1;

// A store page whose question the test answers.
class BsbWizSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveDisplay())
            GTEST_SKIP() << "no display (Xvfb) for the window tests";
        qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportBsbTest");
        file::CNamedFolders::Instance().Register(kSourceFolder, L"", L"BSB Import Folder", L"Import Folder", L"",
                                                 kSample.wstring(), 1);
        file::CNamedFolders::Instance().Register(kStoreFolder, L"", L"Renc Path", L"Renc Path", L"", L"", 0);
    }
    void TearDown() override
    {
        if (!HaveDisplay())
            return;
        if (m_sheet && !m_sheet->IsBeingDeleted())
            m_sheet->Destroy();
        Pump(100);
        file::CNamedFolders::Instance().Reset();
        qvx::SetApplicationRegistryKey(L"");
    }
    rasui::CImportBsb_WizSheet& Make(const std::wstring& store)
    {
        m_sheet = new rasui::CImportBsb_WizSheet(kSourceFolder, kStoreFolder, nullptr, store);
        EXPECT_TRUE(m_sheet->Create(nullptr, "ImportBsb"));
        m_sheet->Show();
        Pump(600);
        return *m_sheet;
    }
    bool Enabled(int id) const { return m_sheet->FindWindow(id) && m_sheet->FindWindow(id)->IsEnabled(); }
    void Click(int id)
    {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(m_sheet->FindWindow(id));
        m_sheet->FindWindow(id)->GetEventHandler()->ProcessEvent(event);
        Pump(300);
    }
    std::wstring Line(mfcx::CXPropPage& page, int id) const
    {
        return page.GetPanel()->FindWindow(id)->GetLabel().ToStdWstring();
    }
    rastest::CTempRegistry m_registry;
    rastest::CTempFolder m_temp;
    rasui::CImportBsb_WizSheet* m_sheet = nullptr;
};

TEST_F(BsbWizSheet, AValidStoreOpensOnBeginWhichDescribesTheSampleFolder)
{
    const std::wstring store = m_temp.Wide("store") + L"/";
    ras::CRencFolderName{file::CFolderName(store)}.Create();
    rasui::CImportBsb_WizSheet& sheet = Make(store);
    EXPECT_EQ(sheet.GetPageCount(), 3) << "no store page before the work pages";
    ASSERT_NE(sheet.GetActivePage(), nullptr);
    EXPECT_EQ(sheet.GetActivePage()->GetTemplateId(), uint32_t(rasui::kPageBegin));
    rasui::CImportBsb_WizPage_Begin& begin = *sheet.GetBeginPage();
    EXPECT_EQ(Line(begin, rasui::CImportBsb_WizPage_Begin::kTypeLineId), L"BSB Chart Data");
    EXPECT_EQ(Line(begin, rasui::CImportBsb_WizPage_Begin::kInfoLineId), L"Install bases/updates from this folder");
    EXPECT_TRUE(Enabled(mfcx::sheetid::kNext));
    EXPECT_FALSE(Enabled(mfcx::sheetid::kBack)) << "no store page to go back to";
    EXPECT_TRUE(SaveClientShot(&sheet, "bsb-begin.png"));

    // An empty folder: its volume, no Next.
    fs::create_directories(m_temp.Utf8("empty"));
    auto* edit = dynamic_cast<wxTextCtrl*>(begin.GetPanel()->FindWindow(rasui::CImportBsb_WizPage_Begin::kFolderEditId));
    ASSERT_NE(edit, nullptr);
    edit->SetValue(wxString(m_temp.Wide("empty")));
    Pump(400);
    begin.RefreshDescription();
    Pump(100);
    EXPECT_FALSE(begin.GetDescription().holdsBsbData);
    EXPECT_NE(Line(begin, rasui::CImportBsb_WizPage_Begin::kTypeLineId), L"BSB Chart Data");
    EXPECT_EQ(Line(begin, rasui::CImportBsb_WizPage_Begin::kInfoLineId), L"");
}

TEST_F(BsbWizSheet, ANewStoreFolderOpensOnTheStorePage)
{
    rasui::CImportBsb_WizSheet& sheet = Make(m_temp.Wide("none") + L"/");
    EXPECT_EQ(sheet.GetPageCount(), 4);
    ASSERT_NE(sheet.GetActivePage(), nullptr);
    EXPECT_EQ(sheet.GetActivePage()->GetTemplateId(), rasui::CStoreFolderPage::kTemplateId);
    rasui::CStoreFolderPage& page = *sheet.GetFindRencPage();
    auto* edit = dynamic_cast<wxTextCtrl*>(page.GetPanel()->FindWindow(rasui::CStoreFolderPage::kFolderEditId));
    ASSERT_NE(edit, nullptr);
    fs::create_directories(m_temp.Utf8("new-store"));
    edit->SetValue(wxString(m_temp.Wide("new-store")));
    Pump(400);
    page.RefreshDescription();
    Pump(100);
    EXPECT_FALSE(page.GetState().isStore);
    EXPECT_EQ(page.GetPanel()->FindWindow(rasui::CStoreFolderPage::kStateLineId)->GetLabel().ToStdWstring(),
              L"This folder is not currently used for Raster Charts\n\nPress Next to enable it as a Raster Chart "
              L"Folder");
    EXPECT_TRUE(Enabled(mfcx::sheetid::kNext));
    EXPECT_EQ(sheet.GetStoreFolder(), m_temp.Wide("new-store"));
    EXPECT_TRUE(SaveClientShot(&sheet, "bsb-findrenc.png"));
}

TEST_F(BsbWizSheet, OptionsStartOffAndTheThirdStateKeepsTheValue)
{
    const std::wstring store = m_temp.Wide("store") + L"/";
    ras::CRencFolderName{file::CFolderName(store)}.Create();
    rasui::CImportBsb_WizSheet& sheet = Make(store);
    EXPECT_FALSE(sheet.GetScaleTo200Microns());
    EXPECT_FALSE(sheet.GetAntiAlias());
    EXPECT_FALSE(sheet.GetPauseOnError());
    sheet.SetActivePage(sheet.FindPageByTemplate(rasui::kPageOptions));
    Pump(200);
    wxPanel* panel = sheet.GetOptionsPage()->GetPanel();
    auto* scale = dynamic_cast<wxCheckBox*>(panel->FindWindow(rasui::CImportBsb_WizPage_Options::kScaleId));
    auto* pause = dynamic_cast<wxCheckBox*>(panel->FindWindow(rasui::CImportBsb_WizPage_Options::kPauseId));
    ASSERT_NE(scale, nullptr);
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(scale->Get3StateValue(), wxCHK_UNCHECKED);
    scale->Set3StateValue(wxCHK_CHECKED);
    pause->Set3StateValue(wxCHK_UNDETERMINED);
    sheet.GetState().pauseOnError = true;
    EXPECT_EQ(sheet.GetOptionsPage()->OnWizardNext(), 0);
    EXPECT_TRUE(sheet.GetScaleTo200Microns());
    EXPECT_TRUE(sheet.GetPauseOnError()) << "the third state keeps the value";
    EXPECT_EQ(sheet.GetOptionsPage()->OnWizardBack(), rasui::kPageSelect);
    EXPECT_TRUE(SaveClientShot(&sheet, "bsb-options.png"));
}

} // namespace bsb_sheet_test
