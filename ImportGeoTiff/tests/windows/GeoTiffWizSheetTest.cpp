// The GeoTIFF import wizard under the private display, on temporary store
// folders: the page it opens on for a writable, an older, a newer and a
// read-only store, Back only where its page is in the wizard, the order of
// the pages with and without the datum page, the store page's verdicts, its
// offer of a new store (No stays, Yes makes it, a folder with files in it is
// refused in the error dialog), the logs kept on the first store chosen, the
// technical log, the store page's rechecks (ticker and mounted volumes), and
// the upgrade page's Finish ending the wizard. Each page is photographed.
#include "XvfbEnvironment.h"

#include "RasTestSupport.h"
#include "RecordedMessageBoxes.h"
#include "wizard/GeoTiffWizSheet.h"

#include <file/SpecialFolder.h>
#include <mfcx/PropSheetState.h>
#include <qvx/AppRegistry.h>
#include <qvx/ProfileLocalMachine.h>
#include <qvx/ProfilePrivateDebug.h>
#include <qvxui/ExceptionDlg.h>
#include <qvxui/ImporterIcons.h>
#include <ras/RencFolderName.h>
#include <ras/RencMetaData.h>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <filesystem>
#include <fstream>

namespace geotiff_sheet_test {

using namespace mfcx_ui_test;
namespace fs = std::filesystem;
using mfcx::sheetid::kBack;
using mfcx::sheetid::kCancel;
using mfcx::sheetid::kFinish;
using mfcx::sheetid::kNext;

constexpr int kImageFolder = 0;
constexpr int kStoreFolder = 1;
const std::string kDay = "2026-12-28";

// Counts what the error dialog would offer the user to send.
class CSupport : public mfcx::CSupportAction {
public:
    void Execute(const std::wstring&) override {}
};

// Ends the error dialog once it is shown, keeping its problem text.
class CErrorDialogCloser : public wxTimer {
public:
    CErrorDialogCloser() { Start(80); }
    std::wstring title;
    int shown = 0;
    void Notify() override
    {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* dlg = dynamic_cast<qvxui::CExceptionDlg*>(top); dlg && dlg->IsModal()) {
                ++shown;
                title = dlg->GetTexts().title;
                SaveClientShot(dlg, "geotiff-store-error.png");
                dlg->EndModal(qvxui::CExceptionDlg::kIdNo);
                return;
            }
    }
};

class GeoTiffWizSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveDisplay())
            GTEST_SKIP() << "no display (Xvfb) for the window tests";
        qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportGeoTiffTest");
        file::CNamedFolders::Instance().Register(kImageFolder, L"", L"TIFF Import Folder", L"TIFF Import Folder",
                                                 L"", L"", 0);
        file::CNamedFolders::Instance().Register(kStoreFolder, L"", L"RENC", L"RENC", L"", L"", 0);
        m_previousBoxes = mfcx::SetMessageBoxes(&m_boxes);
        rasui::CRencLog::SetClock([] { return pvc::CDateTime::FromUtcFields(2026, 12, 28, 9, 30, 0); });
        qvxui::RegisterImporterIcons();
        m_database = std::make_shared<geotiff::CBriselLatLonFormatterDB>(L"", false);
    }
    void TearDown() override
    {
        if (!HaveDisplay())
            return;
        if (m_weakSheet && !m_sheet->IsBeingDeleted())
            m_sheet->Destroy();
        Pump(100);
        m_database.reset();
        rasui::CRencLog::SetClock(nullptr);
        mfcx::SetMessageBoxes(m_previousBoxes);
        file::CNamedFolders::Instance().Reset();
        qvx::SetApplicationRegistryKey(L"");
    }
    rasui::CImportGeoTiff_WizSheet& Make(const std::wstring& store)
    {
        m_sheet = new rasui::CImportGeoTiff_WizSheet(kImageFolder, kStoreFolder, &m_support, store, m_database);
        m_weakSheet = m_sheet;
        EXPECT_TRUE(m_sheet->Create(nullptr, "ImportGeoTiff"));
        m_sheet->Show();
        Pump(600);
        return *m_sheet;
    }
    std::wstring Store(const std::string& name, int version = 2) const
    {
        const std::wstring folder = m_temp.Wide(name) + L"/";
        const ras::CRencFolderName store{file::CFolderName(folder)};
        store.Create();
        if (version)
            ras::CRencMetaData(store.GetMetaDataFile().AsString()).SetVersionNumber(version);
        return folder;
    }
    bool Enabled(int id) const
    {
        wxWindow* w = m_sheet->FindWindow(id);
        return w && w->IsShown() && w->IsEnabled();
    }
    bool Shown(int id) const { return m_sheet->FindWindow(id) && m_sheet->FindWindow(id)->IsShown(); }
    void Click(int id)
    {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(m_sheet->FindWindow(id));
        m_sheet->FindWindow(id)->GetEventHandler()->ProcessEvent(event);
        Pump(300);
    }
    uint32_t Active() const { return m_sheet->GetActivePage() ? m_sheet->GetActivePage()->GetTemplateId() : 0; }
    static std::wstring Line(mfcx::CXPropPage& page, int id)
    {
        return page.GetPanel()->FindWindow(id)->GetLabel().ToStdWstring();
    }
    // Types a folder on the store page and lets the page look at it.
    void Type(const std::wstring& folder)
    {
        rasui::CImportGeoTiff_WizPage_FindRenc& page = *m_sheet->GetFindRencPage();
        auto* edit = dynamic_cast<wxTextCtrl*>(page.GetPanel()->FindWindow(rasui::CStoreFolderPage::kFolderEditId));
        ASSERT_NE(edit, nullptr);
        edit->SetValue(wxString(folder));
        Pump(300);
        page.UpdateFolderStatus();
        Pump(100);
    }
    std::wstring StateLine() const
    {
        return Line(*m_sheet->GetFindRencPage(), rasui::CStoreFolderPage::kStateLineId);
    }

    rastest::CTempRegistry m_registry;
    rastest::CTempFolder m_temp;
    CRecordedMessageBoxes m_boxes;
    mfcx::CMessageBoxes* m_previousBoxes = nullptr;
    CSupport m_support;
    std::shared_ptr<geotiff::CBriselLatLonFormatterDB> m_database;
    rasui::CImportGeoTiff_WizSheet* m_sheet = nullptr;
    wxWeakRef<wxWindow> m_weakSheet;
};

TEST_F(GeoTiffWizSheet, AWritableStoreOpensOnTheSelectionWithItsRunLogAndTheOrderSkipsTheDatumPageUnlessNeeded)
{
    const std::wstring store = Store("store");
    rasui::CImportGeoTiff_WizSheet& sheet = Make(store);
    EXPECT_EQ(sheet.GetPageCount(), 5) << "no store page";
    ASSERT_EQ(Active(), uint32_t(rasui::kGeoTiffPageSelect));
    EXPECT_FALSE(Enabled(kBack)) << "the store page is not in the wizard";
    EXPECT_TRUE(Enabled(kNext));
    EXPECT_EQ(sheet.GetTitle(), "GEOTIFF Velmora - Select source data");
    EXPECT_TRUE(fs::exists(m_temp.Utf8("store/LogTIFF/" + kDay + ".log"))) << "the day's run log is open";
    ASSERT_NE(sheet.GetFindRencPage()->GetLogs().RunLog(), nullptr);
    EXPECT_EQ(sheet.GetStoreFolder(), store);
    EXPECT_TRUE(SaveClientShot(&sheet, "geotiff-select.png"));

    // Nothing lacks a datum: the options follow.
    Click(kNext);
    ASSERT_EQ(Active(), uint32_t(rasui::kGeoTiffPageOptions));
    EXPECT_TRUE(Enabled(kBack));
    EXPECT_TRUE(SaveClientShot(&sheet, "geotiff-options.png"));
    Click(kNext);
    ASSERT_EQ(Active(), uint32_t(rasui::kGeoTiffPageInstall));
    EXPECT_FALSE(Enabled(kNext));
    EXPECT_TRUE(SaveClientShot(&sheet, "geotiff-install.png"));
    Click(kBack);
    EXPECT_EQ(Active(), uint32_t(rasui::kGeoTiffPageSelect));

    // A datum lacking: the datum page, then Back from the options past it.
    sheet.SetDatumNeeded(true);
    Click(kNext);
    ASSERT_EQ(Active(), uint32_t(rasui::kGeoTiffPageDatum));
    EXPECT_EQ(sheet.GetTitle(), "Choose horizontal datum and grid");
    EXPECT_TRUE(Enabled(kBack));
    EXPECT_TRUE(Enabled(kNext)) << "no image lacks anything";
    EXPECT_TRUE(SaveClientShot(&sheet, "geotiff-datum.png"));
    Click(kNext);
    ASSERT_EQ(Active(), uint32_t(rasui::kGeoTiffPageOptions));
    Click(kBack);
    EXPECT_EQ(Active(), uint32_t(rasui::kGeoTiffPageSelect));
    Click(kBack);
    EXPECT_EQ(Active(), uint32_t(rasui::kGeoTiffPageSelect)) << "Back is off";
}

TEST_F(GeoTiffWizSheet, AnOlderStoreAskingForTheWarningOpensOnTheUpgradePageWithoutBack)
{
    qvx::CProfileLocalMachine(L"custom").SetBool(L"ShowSchemaWarning", true);
    rasui::CImportGeoTiff_WizSheet& sheet = Make(Store("older", 1));
    ASSERT_EQ(Active(), rasui::CStoreUpgradePage::kTemplateId);
    EXPECT_EQ(sheet.GetTitle(), "Raster Velmora - Raster Chart Database Upgrade");
    rasui::CStoreUpgradePage& page = *sheet.GetUpgradePage();
    EXPECT_EQ(Line(page, rasui::CStoreUpgradePage::kFirstLineId),
              L"About to upgrade this Raster chart folder from version 1 to version 2.");
    EXPECT_EQ(Line(page, rasui::CStoreUpgradePage::kBottomLineId), L"Press 'Next' to continue with the upgrade");
    EXPECT_FALSE(Enabled(kBack));
    EXPECT_TRUE(Enabled(kNext));
    EXPECT_TRUE(SaveClientShot(&sheet, "geotiff-upgrade-older.png"));
    Click(kNext);
    ASSERT_EQ(Active(), uint32_t(rasui::kGeoTiffPageSelect));
    EXPECT_FALSE(Enabled(kBack));
}

TEST_F(GeoTiffWizSheet, ANewerStoreOffersFinishWhichEndsTheWizardWithoutInstalling)
{
    const std::wstring store = Store("newer", 3);
    rasui::CImportGeoTiff_WizSheet& sheet = Make(store);
    ASSERT_EQ(Active(), rasui::CStoreUpgradePage::kTemplateId);
    rasui::CStoreUpgradePage& page = *sheet.GetUpgradePage();
    EXPECT_EQ(Line(page, rasui::CStoreUpgradePage::kFirstLineId),
              L"This Raster chart folder (version 3) has been created using a later version of ImportGeoTiff.");
    EXPECT_EQ(Line(page, rasui::CStoreUpgradePage::kFirstLineId + 2),
              L"You must use a newer version of ImportGeoTiff to update charts.");
    EXPECT_EQ(Line(page, rasui::CStoreUpgradePage::kBottomLineId), L"Press 'Finish' to close the wizard");
    EXPECT_TRUE(Enabled(kFinish));
    EXPECT_FALSE(Enabled(kBack));
    EXPECT_FALSE(Shown(kCancel));
    EXPECT_TRUE(SaveClientShot(&sheet, "geotiff-upgrade-newer.png"));
    Click(kFinish);
    Pump(300);
    EXPECT_FALSE(m_weakSheet) << "Finish left the wizard open";
    EXPECT_TRUE(fs::is_empty(m_temp.Utf8("newer/charts"))) << "nothing installed";
    EXPECT_EQ(ras::CRencMetaData(ras::CRencFolderName(file::CFolderName(store)).GetMetaDataFile().AsString())
                  .GetVersionNumber(),
              3);
}

TEST_F(GeoTiffWizSheet, TheStorePageMakesAStoreOnlyWhenAskedAndKeepsTheLogsOnTheFirstStore)
{
    const std::wstring readOnly = Store("locked");
    ras::CRencMetaData(ras::CRencFolderName(file::CFolderName(readOnly)).GetMetaDataFile().AsString())
        .SetInt(L"ReadOnly", 1);
    qvx::CProfilePrivateDebug().SetBool(L"Log Technical", true);
    rasui::CImportGeoTiff_WizSheet& sheet = Make(readOnly);
    EXPECT_EQ(sheet.GetPageCount(), 6);
    ASSERT_EQ(Active(), uint32_t(rasui::kGeoTiffPageFindRenc));
    EXPECT_EQ(sheet.GetTitle(), "Raster Velmora");
    EXPECT_FALSE(Enabled(kBack));
    EXPECT_EQ(sheet.GetFindRencPage()->GetLogs().RunLog(), nullptr) << "no logs before a store is chosen";

    Type(readOnly);
    EXPECT_EQ(StateLine(), L"This folder contains a read-only Raster Chart Database and cannot be updated");
    EXPECT_FALSE(Enabled(kNext));
    EXPECT_FALSE(Enabled(kBack));
    EXPECT_TRUE(SaveClientShot(&sheet, "geotiff-findrenc-readonly.png"));

    // A folder with files in it cannot become a store.
    fs::create_directories(m_temp.Utf8("full"));
    std::ofstream(m_temp.Utf8("full/readme.txt")) << "charts elsewhere";
    Type(m_temp.Wide("full"));
    EXPECT_EQ(StateLine(),
              L"This folder is not currently used for Raster Charts\n\nPress Next to enable it as a Raster Chart "
              L"Folder");
    EXPECT_TRUE(Enabled(kNext));
    m_boxes.answer = mfcx::kIdAnswerYes;
    {
        CErrorDialogCloser closer;
        Click(kNext);
        Pump(300);
        EXPECT_EQ(closer.shown, 1);
        EXPECT_EQ(closer.title.rfind(L"Cannot create Raster chart folder - Folder is not empty", 0), 0u)
            << plat::text::ToUtf8(closer.title);
    }
    EXPECT_EQ(Active(), uint32_t(rasui::kGeoTiffPageFindRenc));
    EXPECT_FALSE(ras::CRencFolderName(file::CFolderName(m_temp.Wide("full/"))).IsRenc());

    // An empty folder: No stays, Yes makes the store and goes on.
    fs::create_directories(m_temp.Utf8("new-store"));
    Type(m_temp.Wide("new-store"));
    EXPECT_TRUE(SaveClientShot(&sheet, "geotiff-findrenc-new.png"));
    m_boxes.texts.clear();
    m_boxes.answer = mfcx::kIdAnswerNo;
    Click(kNext);
    ASSERT_EQ(m_boxes.texts.size(), 1u);
    EXPECT_EQ(m_boxes.texts[0],
              m_temp.Wide("new-store/") + L"\n\nDo you want to start using this folder for Raster Charts?");
    EXPECT_EQ(Active(), uint32_t(rasui::kGeoTiffPageFindRenc));
    EXPECT_FALSE(fs::exists(m_temp.Utf8("new-store/charts")));
    EXPECT_EQ(sheet.GetFindRencPage()->GetLogs().RunLog(), nullptr);
    m_boxes.answer = mfcx::kIdAnswerYes;
    Click(kNext);
    ASSERT_EQ(Active(), uint32_t(rasui::kGeoTiffPageSelect));
    EXPECT_TRUE(ras::CRencFolderName(file::CFolderName(m_temp.Wide("new-store/"))).IsRenc());
    EXPECT_TRUE(fs::is_directory(m_temp.Utf8("new-store/charts")));
    EXPECT_TRUE(fs::is_directory(m_temp.Utf8("new-store/working")));
    EXPECT_TRUE(Enabled(kBack)) << "the store page is in the wizard";
    EXPECT_TRUE(fs::exists(m_temp.Utf8("new-store/LogTIFF/" + kDay + ".log")));
    EXPECT_TRUE(fs::exists(m_temp.Utf8("new-store/LogTIFF/" + kDay + "(T).log"))) << "\"Log Technical\" is on";

    // A second store after Back: the wizard goes on with it, the logs stay.
    Click(kBack);
    ASSERT_EQ(Active(), uint32_t(rasui::kGeoTiffPageFindRenc));
    const std::wstring second = Store("second");
    Type(second);
    EXPECT_EQ(StateLine(), L"This folder is used for Raster Charts\n\nPress Next to update the charts in this folder");
    m_boxes.texts.clear();
    Click(kNext);
    ASSERT_EQ(Active(), uint32_t(rasui::kGeoTiffPageSelect));
    EXPECT_TRUE(m_boxes.texts.empty()) << "a store is taken without a question";
    EXPECT_EQ(fs::path(sheet.GetStoreFolder()), fs::path(second));
    EXPECT_EQ(sheet.GetFindRencPage()->GetLogs().RunLog()->GetPath(),
              m_temp.Wide("new-store/LogTIFF/" + kDay + ".log"));
    EXPECT_FALSE(fs::exists(m_temp.Utf8("second/LogTIFF")));
}

TEST_F(GeoTiffWizSheet, TheStorePageLooksAgainSoonAfterShowingAndAfterAVolumeCameOrWent)
{
    rasui::CImportGeoTiff_WizSheet& sheet = Make(L"");
    ASSERT_EQ(Active(), uint32_t(rasui::kGeoTiffPageFindRenc));
    rasui::CImportGeoTiff_WizPage_FindRenc& page = *sheet.GetFindRencPage();
    const winx::CTicker_Base& ticker = page.GetTicker();
    // Shown: a tick at 0.1 s, then every 5 s.
    ASSERT_TRUE(ticker.IsRunning());
    EXPECT_EQ(ticker.GetPeriod(), 5000);
    EXPECT_NE(StateLine(), L"") << "the first tick described the folder";
    EXPECT_TRUE(SaveClientShot(&sheet, "geotiff-findrenc.png"));

    const struct {
        uintptr_t kind;
        int64_t period;
    } events[] = {
        {0x0007, 5000}, // another device event: nothing to look at
        {mfcx::CFolderNameCtrl::kDeviceArrival, 100},
        {mfcx::CFolderNameCtrl::kDeviceRemoveComplete, 100},
    };
    for (const auto& e : events) {
        Pump(400);
        ASSERT_EQ(ticker.GetPeriod(), 5000);
        mfcx::PostAppMessage(&sheet, mfcx::CFolderNameCtrl::kMsgDeviceChange, e.kind);
        // The message alone, before the shared timer can tick.
        wxTheApp->ProcessPendingEvents();
        EXPECT_EQ(ticker.GetPeriod(), e.period) << "kind " << e.kind;
    }
    Pump(400);
    EXPECT_EQ(ticker.GetPeriod(), 5000) << "back to every 5 s after the tick";

    // Not shown: no ticker, and a volume change does not start it.
    Type(Store("store"));
    Click(kNext);
    ASSERT_EQ(Active(), uint32_t(rasui::kGeoTiffPageSelect));
    EXPECT_FALSE(ticker.IsRunning());
    mfcx::PostAppMessage(&sheet, mfcx::CFolderNameCtrl::kMsgDeviceChange, mfcx::CFolderNameCtrl::kDeviceArrival);
    Pump(300);
    EXPECT_FALSE(ticker.IsRunning());
}

} // namespace geotiff_sheet_test
