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
#include "GmlPanelFixture.h"
#include "geotiff/GeoTiffFile.h"
#include "wizard/GeoTiffWizSheet.h"
#include "wizard/ProgramResources.h"

#include <file/SpecialFolder.h>
#include <mfcx/IconWnd.h>
#include <mfcx/ListCtrlRules.h>
#include <mfcx/PropSheetState.h>
#include <plat/Text.h>
#include <qvx/AppRegistry.h>
#include <qvx/ProfileLocalMachine.h>
#include <qvx/ProfilePrivateDebug.h>
#include <qvxui/ExceptionDlg.h>
#include <qvxui/ImporterIcons.h>
#include <ras/ChartDirectory.h>
#include <ras/RencFolderName.h>
#include <ras/RencMetaData.h>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/weakref.h>
#include <wx/listbase.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace geotiff_sheet_test {

using namespace mfcx_ui_test;
namespace fs = std::filesystem;
using mfcx::sheetid::kBack;
using mfcx::sheetid::kCancel;
using mfcx::sheetid::kFinish;
using mfcx::sheetid::kNext;

// The two indexes under which SetUp registers the wizard's folders with CNamedFolders. Make hands
// the same two to the sheet, so the registration and the constructor call must agree on them.
constexpr int kImageFolder = 0;
constexpr int kStoreFolder = 1;
// The day of the clock that SetUp fixes, written the way the log files are named. The tests build
// names such as kDay + ".log" from it, so it must change together with the date given to SetClock.
const std::string kDay = "2026-12-28";

// Counts what the error dialog would offer the user to send.
class CSupport : public mfcx::CSupportAction {
public:
    void Execute(const std::wstring&) override {}
};

// Ends the error dialog once it is shown, keeping its problem text.
class CErrorDialogCloser : public wxTimer {
public:
    // A repeating timer, ticking every 80 ms. The error dialog runs its own event loop inside the
    // button click that raised it, so the click does not return until something closes the dialog;
    // this timer still ticks in that loop and does so. It must therefore exist before the click.
    CErrorDialogCloser() { Start(80); }
    std::wstring title;
    int shown = 0;
    void Notify() override
    {
        // The dialog is found by its type among the open top-level windows. IsModal() is asked as
        // well because EndModal is valid only on a dialog whose modal loop is running; a tick that
        // finds none does nothing and the next one looks again.
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* dlg = dynamic_cast<qvxui::CExceptionDlg*>(top); dlg && dlg->IsModal()) {
                // Counted per dialog closed, so a test that expects 1 also fails when the error is
                // raised a second time. Title and picture are taken before EndModal, while the
                // dialog is still on screen.
                ++shown;
                title = dlg->GetTexts().title;
                SaveClientShot(dlg, "geotiff-store-error.png");
                dlg->EndModal(qvxui::CExceptionDlg::kIdNo);
                return;
            }
    }
};

// Sets up folders, settings, message boxes, clock and GDAL for each test, and drives the sheet
// from outside as a user would. The test body calls Make once its store and settings are ready,
// then works through Click, Type, TypeImages and SelectOnly, which pump events so that the pages
// can react before the next check.
class GeoTiffWizSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP leaves SetUp here and the test body does not run, but TearDown still does.
        // That is why TearDown repeats this check: nothing below has been set up that it could
        // undo.
        if (!HaveDisplay())
            GTEST_SKIP() << "no display (Xvfb) for the window tests";
        qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportGeoTiffTest");
        // The selection page searches an empty folder until told otherwise.
        fs::create_directories(m_temp.Utf8("images"));
        file::CNamedFolders::Instance().Register(kImageFolder, L"", L"TIFF Import Folder", L"TIFF Import Folder",
                                                 L"", m_temp.Wide("images") + L"/", 0);
        file::CNamedFolders::Instance().Register(kStoreFolder, L"", L"RENC", L"RENC", L"", L"", 0);
        // The recorder answers the wizard's questions without a window and keeps their texts. It
        // is a member of the fixture, so TearDown has to put the previous boxes back before the
        // fixture goes, or the global pointer would outlive it.
        m_previousBoxes = mfcx::SetMessageBoxes(&m_boxes);
        // A fixed clock makes the names of the day's logs predictable; without it the checks
        // against kDay would hold on a single day.
        rasui::CRencLog::SetClock([] { return pvc::CDateTime::FromUtcFields(2026, 12, 28, 9, 30, 0); });
        // As the program registers them at start.
        geotiff::RegisterProgramResources();
        qvxui::RegisterImporterIcons();
        m_database = std::make_shared<geotiff::CBriselLatLonFormatterDB>(L"", false);
        geotiff::InitGdal(L"");
    }
    void TearDown() override
    {
        if (!HaveDisplay())
            return;
        // Finish can already have destroyed the sheet. The weak reference is then null, and
        // testing it first keeps m_sheet from being dereferenced. IsBeingDeleted covers a sheet
        // whose destruction has been asked for but not yet carried out.
        if (m_weakSheet && !m_sheet->IsBeingDeleted())
            m_sheet->Destroy();
        // Destroy on a top-level window only schedules the deletion, which happens when events are
        // handled. Pumping here lets the sheet go while GDAL, the database and the recorded
        // message boxes it may use are still in place; the lines below take those away.
        Pump(100);
        geotiff::ExitGdal();
        m_database.reset();
        rasui::CRencLog::SetClock(nullptr);
        mfcx::SetMessageBoxes(m_previousBoxes);
        file::CNamedFolders::Instance().Reset();
        qvx::SetApplicationRegistryKey(L"");
    }
    // Creates the sheet on the given store and shows it. The long pump lets the first page finish
    // what it starts on being shown, such as the store page's tick at 0.1 s, so a test can check
    // the page at once. Creation is checked with EXPECT because gtest's ASSERT macros need a
    // function returning void.
    rasui::CImportGeoTiff_WizSheet& Make(const std::wstring& store)
    {
        // Not deleted by the fixture: a wx top-level window is freed through Destroy, called by
        // TearDown or by the wizard's own end.
        m_sheet = new rasui::CImportGeoTiff_WizSheet(kImageFolder, kStoreFolder, &m_support, store, m_database);
        m_weakSheet = m_sheet;
        EXPECT_TRUE(m_sheet->Create(nullptr, "ImportGeoTiff"));
        m_sheet->Show();
        Pump(600);
        return *m_sheet;
    }
    // Makes a store folder on disk and returns its path with the trailing slash, the form in which
    // GetStoreFolder is later compared. The version decides where the wizard opens: 2 is the
    // current one, 1 is older and can lead to the upgrade page, 3 is newer and ends there.
    std::wstring Store(const std::string& name, int version = 2) const
    {
        const std::wstring folder = m_temp.Wide(name) + L"/";
        const ras::CRencFolderName store{file::CFolderName(folder)};
        store.Create();
        // Version 0 leaves the meta data as Create wrote it.
        if (version)
            ras::CRencMetaData(store.GetMetaDataFile().AsString()).SetVersionNumber(version);
        return folder;
    }
    // True only for a button that exists, is shown and is enabled. A false result therefore does
    // not tell a greyed button from a hidden or absent one; Shown answers that part.
    bool Enabled(int id) const
    {
        wxWindow* w = m_sheet->FindWindow(id);
        return w && w->IsShown() && w->IsEnabled();
    }
    bool Shown(int id) const { return m_sheet->FindWindow(id) && m_sheet->FindWindow(id)->IsShown(); }
    // Hands the event straight to the button's handler, so it arrives even when the button is
    // disabled. Tests use this to check that the sheet itself stays put, for instance on Back with
    // no page before it. The handler runs inside this call: a modal dialog it opens holds the call
    // up until the dialog is closed. The id must belong to an existing button.
    void Click(int id)
    {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(m_sheet->FindWindow(id));
        m_sheet->FindWindow(id)->GetEventHandler()->ProcessEvent(event);
        Pump(300);
    }
    // 0 stands for no active page, so a comparison with a page's id fails instead of crashing.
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
        // SetValue sends a text event, as typing does. The page's status is then asked for
        // directly, because the ticker that would refresh it may be up to 5 s away.
        edit->SetValue(wxString(folder));
        Pump(300);
        page.UpdateFolderStatus();
        Pump(100);
    }
    std::wstring StateLine() const
    {
        return Line(*m_sheet->GetFindRencPage(), rasui::CStoreFolderPage::kStateLineId);
    }
    // The installation page's run, started once the page is shown.
    void WaitForInstallation()
    {
        // The run starts some time after the page is shown. Without this first pump IsRunning
        // could still be false and the loop would end before the installation had begun.
        Pump(200);
        // Gives up after 600 rounds without reporting a failure; the checks that follow in the
        // test then fail on the missing results. The pump after the loop lets the page bring its
        // buttons up to date.
        for (int i = 0; i < 600 && m_sheet->GetInstallPage()->IsRunning(); ++i)
            Pump(100);
        Pump(200);
    }
    std::wstring DpiText() const
    {
        auto* edit = dynamic_cast<wxTextCtrl*>(
            m_sheet->GetOptionsPage()->GetPanel()->FindWindow(rasui::CImportGeoTiff_WizPage_Options::kMaximumDpiId));
        // "?" is no number the field would hold, so a missing edit shows up as a failed
        // comparison.
        return edit ? edit->GetValue().ToStdWstring() : L"?";
    }
    void SetDpiText(const std::wstring& text)
    {
        // ChangeValue sends no text event, unlike SetValue. The page hears nothing of the new
        // number until Next makes it read the field, which is the moment the range check is
        // tested.
        dynamic_cast<wxTextCtrl*>(
            m_sheet->GetOptionsPage()->GetPanel()->FindWindow(rasui::CImportGeoTiff_WizPage_Options::kMaximumDpiId))
            ->ChangeValue(wxString(text));
    }
    wxCheckBox* PauseBox() const
    {
        return dynamic_cast<wxCheckBox*>(
            m_sheet->GetOptionsPage()->GetPanel()->FindWindow(rasui::CImportGeoTiff_WizPage_Options::kPauseId));
    }
    using SelectPage = rasui::CImportGeoTiff_WizPage_Select;
    SelectPage& Select() const { return *m_sheet->GetSelectPage(); }
    // A copy of the sample images in the test's folder.
    fs::path Samples() const
    {
        const fs::path copy = m_temp.Utf8("samples");
        // Copied at the first call in a test, and later calls return the same folder. A test can
        // thus delete or add files without touching the shared data, and a file it removed does
        // not come back with the next call.
        if (!fs::exists(copy))
            fs::copy(fs::path(QV_SHARED_DATA) / "geotiff", copy, fs::copy_options::recursive);
        return copy;
    }
    wxTextCtrl* ImageFolderEdit() const
    {
        return dynamic_cast<wxTextCtrl*>(Select().GetPanel()->FindWindow(SelectPage::kFolderEditId));
    }
    // Types the image folder and waits for its search and listing; the
    // most rows the list showed meanwhile.
    int TypeImages(const fs::path& folder)
    {
        // The peak is kept beside the final count because rows of a cancelled search could appear
        // and be replaced again before the end; the final count alone would not show them.
        int most = 0;
        // The line the search's end fills, emptied so that the last one's
        // does not count.
        Select().GetPanel()->FindWindow(SelectPage::kResultLineId)->SetLabel("");
        ImageFolderEdit()->SetValue(wxString(folder.wstring()));
        for (int i = 0; i < 200; ++i) {
            Pump(50);
            most = std::max(most, Select().GetList()->GetItemCount());
            const std::wstring result = Line(Select(), SelectPage::kResultLineId);
            // Done when three things hold: the result line has text, the text is not the progress
            // message, and the folder control has no job left. The line alone could be filled
            // while a job still runs, and the missing job alone is also true before the search has
            // started. After 200 rounds the wait ends anyway.
            if (!result.empty() && result != L"Scanning..." && !Select().GetFolderCtrl().GetController().GetCurrentJob())
                break;
        }
        Pump(100);
        // Counted once more, as the last rows may have reached the list during the final pump.
        return std::max(most, Select().GetList()->GetItemCount());
    }
    // The list's row of an image title, -1 when not listed.
    int Row(const std::wstring& title) const
    {
        mfcx::CXListCtrl* list = Select().GetList();
        for (int i = 0; i < list->GetItemCount(); ++i)
            if (list->GetItemText(i, 0) == title)
                return i;
        return -1;
    }
    // Clears the whole selection first, then selects by title, so the result does not depend on
    // the sort order or on earlier steps. A title that is not listed fails the test and ends this
    // helper, but the calling test carries on with the titles selected so far.
    void SelectOnly(const std::vector<std::wstring>& titles)
    {
        mfcx::CXListCtrl* list = Select().GetList();
        for (int i = 0; i < list->GetItemCount(); ++i)
            list->SelectItem(i, false);
        for (const std::wstring& title : titles) {
            ASSERT_GE(Row(title), 0) << plat::text::ToUtf8(title);
            list->SelectItem(Row(title), true);
        }
        Pump(100);
    }

    // Members are destroyed in reverse order, so the temporary registry and folder, declared
    // first, outlast the others.
    rastest::CTempRegistry m_registry;
    rastest::CTempFolder m_temp;
    CRecordedMessageBoxes m_boxes;
    mfcx::CMessageBoxes* m_previousBoxes = nullptr;
    // Passed to the sheet by address, so it has to live as long as the sheet does; TearDown
    // destroys the sheet before the members go.
    CSupport m_support;
    std::shared_ptr<geotiff::CBriselLatLonFormatterDB> m_database;
    rasui::CImportGeoTiff_WizSheet* m_sheet = nullptr;
    // Becomes null by itself when the window is destroyed. It is the way to ask whether the sheet
    // still exists, which the plain pointer beside it cannot tell.
    wxWeakRef<wxWindow> m_weakSheet;
};

// Every title of the list whole, and every text of the given columns (the
// path column's texts keep their ends: the file name shows).
void ExpectWholeColumns(mfcx::CXListCtrl& list, const std::vector<int>& wholeTexts, int pathColumn = -1)
{
    // Titles and cells are measured with separate device contexts, since the header and the body
    // each have their own font. The measuring lambda refers to the body's context and is used only
    // while that exists.
    wxClientDC headerDc(list.GetHeaderCtrl());
    headerDc.SetFont(list.GetHeaderCtrl()->GetFont());
    wxClientDC dc(list.GetBody());
    dc.SetFont(list.GetFont());
    const auto measure = [&dc](const std::wstring& text) { return dc.GetTextExtent(wxString(text)).x; };
    for (int column = 0; column < list.GetColumnCount(); ++column) {
        const wxString title = list.GetHeaderCtrl()->GetColumn(unsigned(column)).GetTitle();
        // A title 40 pixels wide, for example, needs a column of at least 56.
        EXPECT_GE(list.GetColumnWidth(column), headerDc.GetTextExtent(title).x + 16) << title;
    }
    for (int row = 0; row < list.GetItemCount(); ++row) {
        for (const int column : wholeTexts)
            EXPECT_FALSE(mfcx::ShortenCellText(list.GetItemText(row, column), list.GetColumnWidth(column),
                                               list.GetHeaderCtrl()->GetColumnFormat(column), measure)
                             .shortened)
                << plat::text::ToUtf8(list.GetItemText(row, column));
        if (pathColumn >= 0) {
            const std::wstring path = list.GetItemText(row, pathColumn);
            const std::wstring shown = mfcx::ShortenPathCellText(path, list.GetColumnWidth(pathColumn),
                                                                 mfcx::kColumnLeft, measure)
                                           .text;
            const std::wstring name = fs::path(path).filename().wstring();
            // Compares the end of the shown text with the file name. The minimum guards the
            // subtraction: if 6 characters are shown of a name of 12, the start becomes 0 and the
            // two texts simply differ, where 6 - 12 would wrap around and make substr throw.
            EXPECT_EQ(shown.substr(shown.size() - std::min(shown.size(), name.size())), name)
                << plat::text::ToUtf8(shown);
        }
    }
}

TEST_F(GeoTiffWizSheet, AWritableStoreOpensOnTheSelectionWithItsRunLogAndTheOrderSkipsTheDatumPageUnlessNeeded)
{
    const std::wstring store = Store("store");
    rasui::CImportGeoTiff_WizSheet& sheet = Make(store);
    // Five pages without the store page; the read-only store in a later test gets six.
    EXPECT_EQ(sheet.GetPageCount(), 5) << "no store page";
    ASSERT_EQ(Active(), uint32_t(rasui::kGeoTiffPageSelect));
    EXPECT_FALSE(Enabled(kBack)) << "the store page is not in the wizard";
    EXPECT_FALSE(Enabled(kNext)) << "nothing selected";
    EXPECT_EQ(sheet.GetTitle(), "GEOTIFF Velmora - Select source data");
    EXPECT_TRUE(fs::exists(m_temp.Utf8("store/LogTIFF/" + kDay + ".log"))) << "the day's run log is open";
    // The store page object exists and holds the logs even when the page is not part of the
    // wizard, so the run log is reached through it here as well.
    ASSERT_NE(sheet.GetFindRencPage()->GetLogs().RunLog(), nullptr);
    EXPECT_EQ(sheet.GetStoreFolder(), store);
    EXPECT_TRUE(SaveClientShot(&sheet, "geotiff-select.png"));

    // Nothing lacks a datum: the options follow.
    TypeImages(Samples() / "rasterio");
    SelectOnly({L"RGB.byte"});
    EXPECT_TRUE(Enabled(kNext));
    // Scale, width, height, DPI and datum whole under whole titles.
    ExpectWholeColumns(*Select().GetList(), {1, 2, 3, 4, 6});
    EXPECT_TRUE(SaveClientShot(&sheet, "geotiff-select-images.png"));
    Click(kNext);
    ASSERT_EQ(Active(), uint32_t(rasui::kGeoTiffPageOptions));
    EXPECT_TRUE(Enabled(kBack));
    EXPECT_TRUE(SaveClientShot(&sheet, "geotiff-options.png"));
    Click(kNext);
    ASSERT_EQ(Active(), uint32_t(rasui::kGeoTiffPageInstall));
    WaitForInstallation();
    EXPECT_FALSE(Enabled(kNext));
    EXPECT_TRUE(SaveClientShot(&sheet, "geotiff-install.png"));
    // Back from a finished installation leads to the selection and passes over the options.
    Click(kBack);
    EXPECT_EQ(Active(), uint32_t(rasui::kGeoTiffPageSelect));

    // The debug setting shows the datum page anyway; then Back from the
    // options past it.
    qvx::CProfilePrivateDebug().SetBool(L"Show all on DatumsAndGrids page", true);
    Click(kNext);
    ASSERT_EQ(Active(), uint32_t(rasui::kGeoTiffPageDatum));
    EXPECT_EQ(sheet.GetTitle(), "Choose horizontal datum and grid");
    EXPECT_TRUE(Enabled(kBack));
    EXPECT_TRUE(Enabled(kNext)) << "no image lacks anything";
    if (auto* datumList = dynamic_cast<mfcx::CXListCtrl*>(
            sheet.GetActivePage()->GetPanel()->FindWindow(geotiffui::CWizPage_Datum::kListId)))
        ExpectWholeColumns(*datumList, {1, 2}, 0);
    else
        ADD_FAILURE() << "no datum list";
    EXPECT_TRUE(SaveClientShot(&sheet, "geotiff-datum.png"));
    Click(kNext);
    ASSERT_EQ(Active(), uint32_t(rasui::kGeoTiffPageOptions));
    Click(kBack);
    EXPECT_EQ(Active(), uint32_t(rasui::kGeoTiffPageSelect));
    // The click is delivered although Back is disabled, and must change nothing.
    Click(kBack);
    EXPECT_EQ(Active(), uint32_t(rasui::kGeoTiffPageSelect)) << "Back is off";
}

TEST_F(GeoTiffWizSheet, AnOlderStoreAskingForTheWarningOpensOnTheUpgradePageWithoutBack)
{
    // Written before Make, because the sheet chooses its opening page from the store and this
    // setting when it is made.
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
    for (const int icon : {rasui::CStoreUpgradePage::kProgramIconId, rasui::CStoreUpgradePage::kWarningIconId}) {
        auto* window = dynamic_cast<mfcx::CIconWnd*>(page.GetPanel()->FindWindow(icon));
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(window->GetIcon().IsEmpty()) << "icon window " << icon << " has no icon";
    }
    EXPECT_TRUE(SaveClientShot(&sheet, "geotiff-upgrade-older.png"));
    Click(kNext);
    ASSERT_EQ(Active(), uint32_t(rasui::kGeoTiffPageSelect));
    // The upgrade page is not one to return to, and a store given at the start means that there is
    // no store page to go back to either.
    EXPECT_FALSE(Enabled(kBack));
}

TEST_F(GeoTiffWizSheet, ANewerStoreOffersFinishWhichEndsTheWizardWithoutInstalling)
{
    // One version above the 2 that the wizard works with, so no upgrade is possible and the page
    // can only end the wizard.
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
    // From the click on, the sheet is gone, and the references sheet and page must not be used
    // again. The remaining checks go to the weak reference and to the disk.
    EXPECT_FALSE(m_weakSheet) << "Finish left the wizard open";
    // The charts folder was made by Store, so it is there but must hold nothing.
    EXPECT_TRUE(fs::is_empty(m_temp.Utf8("newer/charts"))) << "nothing installed";
    // Read afresh from the store's file: the wizard must not have written its own lower version
    // over the 3.
    EXPECT_EQ(ras::CRencMetaData(ras::CRencFolderName(file::CFolderName(store)).GetMetaDataFile().AsString())
                  .GetVersionNumber(),
              3);
}

TEST_F(GeoTiffWizSheet, TheStorePageMakesAStoreOnlyWhenAskedAndKeepsTheLogsOnTheFirstStore)
{
    const std::wstring readOnly = Store("locked");
    // The mark in the store's meta data is what makes it read-only for the wizard, not the rights
    // on the folder. It has to be set before the sheet opens.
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
    // Yes to the question, so that the attempt is really made and its failure reaches the error
    // dialog.
    m_boxes.answer = mfcx::kIdAnswerYes;
    {
        // Started before the click, which would otherwise wait in the dialog for ever. The block
        // ends its life here, so that a dialog raised by a later step is not closed unnoticed.
        CErrorDialogCloser closer;
        Click(kNext);
        Pump(300);
        EXPECT_EQ(closer.shown, 1);
        // rfind from position 0 tests for a beginning: whatever the dialog adds after this text is
        // left open.
        EXPECT_EQ(closer.title.rfind(L"Cannot create Raster chart folder - Folder is not empty", 0), 0u)
            << plat::text::ToUtf8(closer.title);
    }
    EXPECT_EQ(Active(), uint32_t(rasui::kGeoTiffPageFindRenc));
    EXPECT_FALSE(ras::CRencFolderName(file::CFolderName(m_temp.Wide("full/"))).IsRenc());

    // An empty folder: No stays, Yes makes the store and goes on.
    fs::create_directories(m_temp.Utf8("new-store"));
    Type(m_temp.Wide("new-store"));
    EXPECT_TRUE(SaveClientShot(&sheet, "geotiff-findrenc-new.png"));
    // The question about the full folder is still recorded. Emptied here, the list's size of 1
    // belongs to this click.
    m_boxes.texts.clear();
    m_boxes.answer = mfcx::kIdAnswerNo;
    Click(kNext);
    ASSERT_EQ(m_boxes.texts.size(), 1u);
    // The folder was typed without its trailing slash; the question shows it with one.
    EXPECT_EQ(m_boxes.texts[0],
              m_temp.Wide("new-store/") + L"\n\nDo you want to start using this folder for Raster Charts?");
    EXPECT_EQ(Active(), uint32_t(rasui::kGeoTiffPageFindRenc));
    EXPECT_FALSE(fs::exists(m_temp.Utf8("new-store/charts")));
    EXPECT_EQ(sheet.GetFindRencPage()->GetLogs().RunLog(), nullptr);
    m_boxes.answer = mfcx::kIdAnswerYes;
    // The same Next on the same folder, with the answer as the sole change.
    Click(kNext);
    ASSERT_EQ(Active(), uint32_t(rasui::kGeoTiffPageSelect));
    Pump(300);
    EXPECT_EQ(Line(Select(), SelectPage::kResultLineId), L"Installable data (GeoTIFF)")
        << "the image folder searched as soon as the page shows";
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
    // Choosing the second store changes the store folder but not the open log, whose path still
    // lies in the first one.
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
    // The pump in Make has already let the tick at 0.1 s pass, so the long period is in force.
    EXPECT_EQ(ticker.GetPeriod(), 5000);
    EXPECT_NE(StateLine(), L"") << "the first tick described the folder";
    EXPECT_TRUE(SaveClientShot(&sheet, "geotiff-findrenc.png"));

    // Each event with the period expected right after its message: 100 means the ticker was set to
    // look again soon, 5000 that it was left alone.
    const struct {
        uintptr_t kind;
        int64_t period;
    } events[] = {
        {0x0007, 5000}, // another device event: nothing to look at
        {mfcx::CFolderNameCtrl::kDeviceArrival, 100},
        {mfcx::CFolderNameCtrl::kDeviceRemoveComplete, 100},
    };
    for (const auto& e : events) {
        // Lets the short tick of the previous event pass. After an arrival the period is 100, the
        // tick comes within this pump and sets 5000 again, which the next line requires before the
        // next event is sent.
        Pump(400);
        ASSERT_EQ(ticker.GetPeriod(), 5000);
        // Posting only queues the message, so nothing has happened until the pending events are
        // processed below. A full pump would be too much: the short tick could pass in it, and the
        // period would read 5000 again.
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
    // The same message that shortened the period above, now with the page hidden.
    mfcx::PostAppMessage(&sheet, mfcx::CFolderNameCtrl::kMsgDeviceChange, mfcx::CFolderNameCtrl::kDeviceArrival);
    Pump(300);
    EXPECT_FALSE(ticker.IsRunning());
}

TEST_F(GeoTiffWizSheet, TheSelectionPageListsTheImagesSortsThemAndHandsTheSelectionOn)
{
    rasui::CImportGeoTiff_WizSheet& sheet = Make(Store("store"));
    ASSERT_EQ(Active(), uint32_t(rasui::kGeoTiffPageSelect));
    // The search goes down into subfolders, so one typed folder brings in the images of all the
    // sample directories.
    TypeImages(Samples());
    mfcx::CXListCtrl* list = Select().GetList();
    ASSERT_EQ(list->GetItemCount(), 8) << "rgba_geotiff.tiff is no '.tif'";
    EXPECT_EQ(Line(Select(), SelectPage::kResultLineId), L"Installable data (GeoTIFF)");
    const int rgb = Row(L"RGB.byte");
    ASSERT_GE(rgb, 0);
    const std::vector<std::wstring> texts{L"RGB.byte", L"1:1,150,000", L"791", L"718", L"96", L"",
                                          L"World Geodetic System 1984"};
    for (size_t c = 0; c < texts.size(); ++c)
        EXPECT_EQ(list->GetItemText(rgb, int(c)), texts[c]) << c;
    // Every title and the texts whole; the columns leave no gap (the last
    // one takes any rest of the list's width, else the rows scroll across).
    ExpectWholeColumns(*list, {0, 1, 2, 3, 4, 6});
    int others = 0;
    for (int c = 0; c + 1 < list->GetColumnCount(); ++c)
        others += list->GetColumnWidth(c);
    EXPECT_GE(others + list->GetColumnWidth(7), list->GetBody()->GetClientSize().x - 1);
    EXPECT_EQ(Line(Select(), SelectPage::kBottomLineId), L"Select one or more files from the list");

    // A header click on Scale puts the largest scale first, a second turns it round.
    wxListEvent click(wxEVT_LIST_COL_CLICK, SelectPage::kListId);
    click.SetColumn(1);
    list->GetEventHandler()->ProcessEvent(click);
    // The largest scale has the smallest number after "1:", so descending scale means ascending
    // denominators.
    EXPECT_EQ(list->GetItemText(0, 0), L"raster");
    list->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(list->GetItemText(list->GetItemCount() - 1, 0), L"raster");

    SelectOnly({L"toronto"});
    EXPECT_TRUE(Enabled(kNext));
    EXPECT_EQ(Line(Select(), SelectPage::kBottomLineId), L"Press Next to specify datum(s)");
    EXPECT_TRUE(SaveClientShot(&sheet, "geotiff-select-page.png"));
    SelectOnly({L"RGB.byte"});
    EXPECT_EQ(Line(Select(), SelectPage::kBottomLineId), L"Press Next to set options");
    Click(kNext);
    ASSERT_EQ(Active(), uint32_t(rasui::kGeoTiffPageOptions));
    // The selection is handed on in groups, one per chart. RGB.byte is no panel of a larger chart
    // and makes a group of its own.
    ASSERT_EQ(sheet.GetImageGroups().size(), 1u);
    ASSERT_EQ(sheet.GetImageGroups()[0].size(), 1u);
    EXPECT_EQ(sheet.GetImageGroups()[0][0].m_path, (Samples() / "rasterio" / "RGB.byte.tif").wstring());
    EXPECT_FALSE(sheet.GetState().IsDatumNeeded());

    // Back, and toronto lacking its datum leads to the datum page.
    Click(kBack);
    ASSERT_EQ(Active(), uint32_t(rasui::kGeoTiffPageSelect));
    // One image without a datum is enough to bring in the datum page. The two are unrelated
    // charts, hence two groups below.
    SelectOnly({L"toronto", L"RGB.byte"});
    Click(kNext);
    EXPECT_EQ(Active(), uint32_t(rasui::kGeoTiffPageDatum));
    EXPECT_EQ(sheet.GetImageGroups().size(), 2u);
    EXPECT_TRUE(sheet.GetState().IsDatumNeeded());
}

TEST_F(GeoTiffWizSheet, RedRowsCannotBeChosenAndAPanelFileLightsUpItsChartsOtherPanels)
{
    rasui::CImportGeoTiff_WizSheet& sheet = Make(Store("store"));
    // Without this file toronto has no transformation from pixels to the projection. It stays in
    // the list with the reason in column 7, but cannot be installed.
    fs::remove(Samples() / "mapserver" / "toronto.tfw");
    // Written before the folder is typed, so that the search finds them: the 8 samples, toronto
    // still among them, and 3 panels make the 11 rows.
    ASSERT_FALSE(geotiff_test::WriteAb12Panels(Samples() / "panels").empty());
    TypeImages(Samples());
    mfcx::CXListCtrl* list = Select().GetList();
    ASSERT_EQ(list->GetItemCount(), 11);
    const int toronto = Row(L"toronto");
    ASSERT_GE(toronto, 0);
    EXPECT_EQ(list->GetItemText(toronto, 7), L"No pixel to projection transformation");
    EXPECT_EQ(list->GetItemText(toronto, 1), L"");
    for (const wchar_t* panel : {L"AB12_1", L"AB12_2", L"CD34_1"})
        EXPECT_EQ(list->GetItemText(Row(panel), 5), L"Yes") << plat::text::ToUtf8(panel);

    SelectOnly({L"toronto"});
    EXPECT_FALSE(Enabled(kNext));
    EXPECT_EQ(Line(Select(), SelectPage::kBottomLineId), L"Select one or more files from the list");
    // Sent despite the disabled button: a selection of unusable rows must not get past the sheet
    // either.
    Click(kNext);
    EXPECT_EQ(Active(), uint32_t(rasui::kGeoTiffPageSelect));

    // AB12_1 selected: AB12_2 is drawn highlighted too, CD34_1 not.
    SelectOnly({L"AB12_1", L"toronto"});
    EXPECT_TRUE(Enabled(kNext));
    const std::vector<size_t> selected = Select().GetSelectedEntries();
    // Selection and highlighting work with entry numbers, not row numbers. The row's item data
    // gives the entry, so the check holds in any sort order.
    const auto entryOf = [&](const wchar_t* title) { return size_t(list->GetItemData(Row(title))); };
    EXPECT_TRUE(Select().GetRows().IsHighlighted(entryOf(L"AB12_2"), false, true, selected));
    EXPECT_FALSE(Select().GetRows().IsHighlighted(entryOf(L"CD34_1"), false, true, selected));
    EXPECT_TRUE(SaveClientShot(&sheet, "geotiff-select-panels.png"));
    Click(kNext);
    ASSERT_EQ(Active(), uint32_t(rasui::kGeoTiffPageOptions));
    ASSERT_EQ(sheet.GetImageGroups().size(), 1u) << "one group of AB12's panels; the red row skipped";
    // Two images although one of AB12's panels was selected: the other panel of the chart comes
    // along by itself.
    ASSERT_EQ(sheet.GetImageGroups()[0].size(), 2u);
    EXPECT_EQ(sheet.GetImageGroups()[0][1].m_path, (Samples() / "panels" / "AB12_2.tif").wstring());
}

TEST_F(GeoTiffWizSheet, ANewFolderTypedWhileASearchRunsCancelsItsFilesForGood)
{
    Make(Store("store"));
    // A tree that takes a while to search.
    const fs::path big = m_temp.Utf8("big");
    // 100 folders of 100 files, 10,000 in all. They are empty; what counts is that the search has
    // enough names to go through to be still running when the next folder is typed.
    for (int d = 0; d < 100; ++d) {
        fs::create_directories(big / std::to_string(d));
        for (int f = 0; f < 100; ++f)
            std::ofstream(big / std::to_string(d) / ("big" + std::to_string(f) + ".tif"));
    }
    ImageFolderEdit()->SetValue(wxString(big.wstring()));
    const mfcx::CPathCheckController& control = Select().GetFolderCtrl().GetController();
    // Small steps of about a millisecond in place of Pump, to stop as soon as the job exists. A
    // longer wait could let rows arrive or the search end, and there would be nothing left to
    // cancel.
    for (int i = 0; i < 5000 && !control.GetCurrentJob(); ++i)
        wxTheApp->ProcessPendingEvents(), wxMilliSleep(1), wxTheApp->Yield(true);
    ASSERT_NE(control.GetCurrentJob(), nullptr) << "the search of the big tree started";
    ASSERT_EQ(Select().GetList()->GetItemCount(), 0);
    // The 5 is the peak that TypeImages saw, not just the final count.
    EXPECT_EQ(TypeImages(Samples() / "rasterio"), 5) << "no row of the cancelled search ever showed";
    EXPECT_EQ(Select().GetList()->GetItemCount(), 5);
    EXPECT_EQ(Row(L"big0"), -1);
    Pump(500);
    EXPECT_EQ(Select().GetList()->GetItemCount(), 5) << "nothing of the cancelled search arrives later";
}

TEST_F(GeoTiffWizSheet, TheOptionsRefuseResolutionsOutOfRangeAndTheInstallationFillsTheStore)
{
    const std::wstring store = Store("store");
    rasui::CImportGeoTiff_WizSheet& sheet = Make(store);
    TypeImages(Samples() / "rasterio");
    SelectOnly({L"RGB.byte"});
    Click(kNext);
    ASSERT_EQ(Active(), uint32_t(rasui::kGeoTiffPageOptions));
    rasui::CImportGeoTiff_WizPage_Options& options = *sheet.GetOptionsPage();
    EXPECT_FALSE(PauseBox()->GetValue());
    EXPECT_EQ(DpiText(), L"1200");
    EXPECT_EQ(Line(options, rasui::CImportGeoTiff_WizPage_Options::kBottomLineId),
              L"Press Next to import geotiff files");
    EXPECT_TRUE(Enabled(kBack));
    EXPECT_TRUE(Enabled(kNext));
    EXPECT_TRUE(SaveClientShot(&sheet, "geotiff-options-page.png"));

    // The nearest numbers outside the allowed range on each side, 48 - 1 and 12000 + 1.
    for (const wchar_t* refused : {L"47", L"12001"}) {
        m_boxes.texts.clear();
        SetDpiText(refused);
        Click(kNext);
        EXPECT_EQ(Active(), uint32_t(rasui::kGeoTiffPageOptions)) << plat::text::ToUtf8(refused);
        // Compares the whole list, so exactly one message per refused number is required; that is
        // why the texts are emptied in each round.
        EXPECT_EQ(m_boxes.texts, std::vector<std::wstring>{L"Please enter an integer between 48 and 12000."});
    }
    // The option still has its starting value while the field shows the refused number: a number
    // is taken over only once it passes the check.
    EXPECT_EQ(options.GetMaximumDpi(), 1200u) << "a refused number is not kept";

    // 200 and Pause on error: the run's options; the charts and the
    // directory in the store, the run in its log.
    SetDpiText(L"200");
    PauseBox()->SetValue(true);
    Click(kNext);
    ASSERT_EQ(Active(), uint32_t(rasui::kGeoTiffPageInstall));
    EXPECT_EQ(sheet.GetMaximumDpi(), 200u);
    EXPECT_TRUE(sheet.GetPauseOnError());
    WaitForInstallation();
    EXPECT_TRUE(Enabled(kBack));
    EXPECT_TRUE(Enabled(kFinish));
    // The chart's name in the store is the image title in capitals, RGB.byte becoming RGB.BYTE,
    // and it is the same in the directory and in the log.
    EXPECT_TRUE(fs::exists(m_temp.Utf8("store/charts/RGB.BYTE.ras")));
    // Built after the run, so that it reflects what the installation left in the store.
    const ras::CChartDirectory directory{ras::CRencFolderName(file::CFolderName(store))};
    EXPECT_NE(directory.Find(L"RGB.BYTE"), directory.end());
    // Read while the wizard is still open, so the entry must have reached the file by the end of
    // the run and not wait for the log to be closed.
    std::ifstream log(m_temp.Utf8("store/LogTIFF/" + kDay + ".log"));
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("GeoTIFF installed: RGB.BYTE"), std::string::npos);
    EXPECT_TRUE(SaveClientShot(&sheet, "geotiff-install-page.png"));

    // Back to the selection and on: the options as they were entered.
    Click(kBack);
    ASSERT_EQ(Active(), uint32_t(rasui::kGeoTiffPageSelect));
    // No image is selected anew: the selection has outlasted the installation, or Next would not
    // lead on to the options.
    Click(kNext);
    ASSERT_EQ(Active(), uint32_t(rasui::kGeoTiffPageOptions));
    EXPECT_EQ(DpiText(), L"200");
    EXPECT_TRUE(PauseBox()->GetValue());
}

} // namespace geotiff_sheet_test
