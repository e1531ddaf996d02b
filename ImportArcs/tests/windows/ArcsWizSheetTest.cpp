// The ARCS wizard under the private display: a writable store opening on
// the Charts page without Back, its one-off chart directory, the options
// stored on leaving, the Update CD page's verdicts on generated CDs, the
// planning page's lines for a plan that needs another CD and one that needs
// none, a read-only store opening on the store page, and the About text.
#include "XvfbEnvironment.h"

#include "RasTestSupport.h"
#include "cdgen/ArcsCd.h"
#include "wizard/ImportArcsApp.h"
#include "wizard/ProgramResources.h"
#include "wizard/PromptForArcsCdRules.h"

#include <env/Exception.h>
#include <file/SpecialFolder.h>
#include <mfcx/IconWnd.h>
#include <mfcx/PropSheetState.h>
#include <qvx/AppRegistry.h>
#include <winx/ApplicationMutex.h>
#include <qvxui/ImporterIcons.h>
#include <qvxui/ProgressMonitorPropPage.h>
#include <ras/ChartDirectory.h>
#include <ras/RencFileLock.h>
#include <ras/RencFolderName.h>
#include <ras/RencMetaData.h>

#include <gtest/gtest.h>

#include <wx/weakref.h>
#include <wx/checkbox.h>
#include <wx/gauge.h>
#include <wx/dcclient.h>
#include <wx/stattext.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace arcs_sheet_test {

using namespace mfcx_ui_test;
namespace fs = std::filesystem;

// Gives each test a store, generated CDs and a live wizard. A test makes its store and CDs first,
// then opens the sheet with Make and drives it by Click or by setting pages, pumping events in
// between so that the sheet can react.
class ArcsWizSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip here leaves out the test's body but not TearDown, which therefore asks for the
        // display again.
        if (!HaveDisplay())
            GTEST_SKIP() << "no display (Xvfb) for the window tests";
        qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportArcsTest");
        CImportArcs::RegisterNamedFolders(L"");
    }
    void TearDown() override
    {
        if (!HaveDisplay())
            return;
        // A sheet that a test has already closed must not be touched here, so such a test sets
        // m_sheet to null. Tests that open no sheet leave it null from the start.
        if (m_sheet && !m_sheet->IsBeingDeleted())
            m_sheet->Destroy();
        // A top-level window is deleted from the event loop after Destroy, so events are pumped
        // before the folders and the registry key it may use are reset.
        Pump(100);
        file::CNamedFolders::Instance().Reset();
        qvx::SetApplicationRegistryKey(L"");
    }
    // Makes an empty store at the current version and returns its path with a final "/". The
    // version is written so that the store counts as neither older nor newer than the program; a
    // test that wants a newer one overwrites it afterwards.
    std::wstring Store(const char* name, bool readOnly = false)
    {
        const std::wstring folder = m_temp.Wide(name) + L"/";
        const ras::CRencFolderName store{file::CFolderName(folder)};
        store.Create();
        ras::CRencMetaData meta(store.GetMetaDataFile().AsString());
        meta.SetVersionNumber(ras::CRencMetaData::GetCurrentVersion());
        if (readOnly)
            meta.SetInt(L"ReadOnly", 1);
        return folder;
    }
    // Writes a CD into a subfolder of the test's folder and returns its root, which ends in "/".
    // The marker decides the date as well: "HCRF_B", used for Update CDs, gives 14 March 2018, and
    // another marker gives 14 May 2018. Without charts the catalogue is empty, which is enough
    // where just the CD record matters.
    std::wstring Cd(const char* folder, const std::string& name, const std::string& marker,
                    std::vector<arcstest::SChart> charts = {})
    {
        arcstest::SCd cd;
        cd.name = name;
        cd.date = marker == "HCRF_B" ? "20180314" : "20180514";
        cd.marker = marker;
        cd.charts = std::move(charts);
        fs::create_directories(m_temp.Utf8(folder));
        return plat::text::FromUtf8(arcstest::WriteCd(cd, m_temp.Utf8(folder)).root);
    }
    // Opens the wizard on the store, which must exist already because the sheet picks its pages
    // and its first page from the store's state. The sheet stays in m_sheet for TearDown to
    // destroy; the returned reference is valid until then or until Finish closes the wizard.
    CMainDialog& Make(const std::wstring& store)
    {
        m_sheet = new CMainDialog(14.0, nullptr, store);
        EXPECT_TRUE(m_sheet->Create(nullptr, "ImportArcs"));
        m_sheet->Show();
        Pump(600);
        return *m_sheet;
    }
    // A button that does not exist counts as disabled, so a false result does not prove that the
    // button is there.
    bool Enabled(int id) const { return m_sheet->FindWindow(id) && m_sheet->FindWindow(id)->IsEnabled(); }
    void Click(int id)
    {
        // The event goes straight to the button's handler, which works even on a disabled button.
        // Tests that care whether the user could press it check Enabled first. The button must
        // exist, as the pointer is not checked.
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(m_sheet->FindWindow(id));
        m_sheet->FindWindow(id)->GetEventHandler()->ProcessEvent(event);
        Pump(400);
    }
    static std::wstring Line(mfcx::CXPropPage& page, int id)
    {
        return page.GetPanel()->FindWindow(id)->GetLabel().ToStdWstring();
    }
    // Gives 0 when no page is active, so that a comparison with a page's number fails instead of
    // crashing.
    uint32_t Active() const { return m_sheet->GetActivePage() ? m_sheet->GetActivePage()->GetTemplateId() : 0; }
    // Waits for a working page's run to end.
    void WaitForRun(rasui::CImportArcs_WizPage_Progress& page)
    {
        // The first three rounds are pumped even if the page is not running yet, which gives a run
        // time to start. After 600 rounds the wait ends without a failure, so callers check the
        // plan or the log themselves.
        for (int i = 0; i < 600 && (page.IsRunning() || i < 3); ++i)
            Pump(100);
    }

    // Both are constructed before SetUp and destroyed after TearDown, so they outlast the sheet
    // that TearDown destroys.
    rastest::CTempRegistry m_registry;
    rastest::CTempFolder m_temp;
    CMainDialog* m_sheet = nullptr;
};

// Walks the first three pages in order; each click depends on the page reached before it, which is
// why the page checks in between are assertions that end the test.
TEST_F(ArcsWizSheet, AWritableStoreRunsChartsOptionsAndUpdateCdPages)
{
    const std::wstring store = Store("store");
    CMainDialog& sheet = Make(store);
    // The read-only store further down gives seven pages; the one missing here is the store page.
    EXPECT_EQ(sheet.GetPageCount(), 6) << "no store page for a writable store";
    EXPECT_EQ(Active(), uint32_t(rasui::kArcsPageCharts));
    EXPECT_TRUE(Enabled(mfcx::sheetid::kNext));
    EXPECT_FALSE(Enabled(mfcx::sheetid::kBack));
    EXPECT_EQ(Line(*sheet.GetChartsPage(), rasui::CImportArcs_WizPage_Charts::kNoteId),
              L"A performance upgrade will applied when you press 'Next'");
    EXPECT_TRUE(SaveClientShot(&sheet, "arcs-charts.png"));

    // Next builds the chart directory and leads to the options.
    Click(mfcx::sheetid::kNext);
    EXPECT_TRUE(ras::CRencFolderName(file::CFolderName(store)).GetDirectoryFile().Exists());
    ASSERT_EQ(Active(), uint32_t(rasui::kArcsPageOptions));
    rasui::CImportArcs_WizPage_Options& options = *sheet.GetOptionsPage();
    EXPECT_NE(Line(options, rasui::CImportArcs_WizPage_Options::kExplanationId).find(L"over two weeks ago"),
              std::wstring::npos);
    auto* pause = dynamic_cast<wxCheckBox*>(options.GetPanel()->FindWindow(rasui::CImportArcs_WizPage_Options::kPauseId));
    auto* eject = dynamic_cast<wxCheckBox*>(options.GetPanel()->FindWindow(rasui::CImportArcs_WizPage_Options::kEjectId));
    ASSERT_TRUE(pause && eject);
    EXPECT_FALSE(pause->GetValue());
    EXPECT_TRUE(eject->GetValue());
    // Setting a wxCheckBox from code sends no event, so the new value can reach the settings only
    // by being read from the box when the page is left.
    pause->SetValue(true);
    EXPECT_TRUE(SaveClientShot(&sheet, "arcs-options.png"));
    Click(mfcx::sheetid::kNext);
    EXPECT_TRUE(sheet.GetPauseOnError());
    // Read back from the stored settings as well as from the sheet, since the sheet's own value
    // would not show that it was saved.
    EXPECT_TRUE(rasui::CInstallSettings::Read().pauseOnError) << "leaving the page stores the boxes";

    // The Update CD page: Next only for an Update CD.
    ASSERT_EQ(Active(), uint32_t(rasui::kArcsPageSelectCD));
    rasui::CImportArcs_WizPage_SelectCD& select = *sheet.GetSelectCdPage();
    auto* edit = dynamic_cast<wxTextCtrl*>(select.GetPanel()->FindWindow(rasui::CImportArcs_WizPage_SelectCD::kFolderEditId));
    ASSERT_NE(edit, nullptr);
    // Both CDs are written while this table is built. The refused Chart CD comes first, so the
    // second round shows Next turning from disabled to enabled, and the picture below shows the
    // accepted CD.
    const struct {
        std::wstring folder;
        const wchar_t* status;
        bool next;
    } cds[] = {
        {Cd("chart", "RC1", "HCRF_A"), L"This is a Chart CD not an Update CD", false},
        {Cd("update", "WK11_18", "HCRF_B"), L"Press 'Next' to begin updating your chart portfolio", true},
    };
    for (const auto& c : cds) {
        edit->SetValue(wxString(c.folder));
        Pump(300);
        // Called directly so that the check does not depend on when the page would refresh its
        // verdict by itself.
        select.RefreshDescription();
        Pump(100);
        EXPECT_EQ(Line(select, rasui::CImportArcs_WizPage::kBottomLineId), c.status);
        EXPECT_EQ(Enabled(mfcx::sheetid::kNext), c.next) << c.folder;
        EXPECT_TRUE(Enabled(mfcx::sheetid::kBack));
    }
    EXPECT_TRUE(SaveClientShot(&sheet, "arcs-selectcd.png"));
}

TEST_F(ArcsWizSheet, ThePlanningPageListsTheCdsThePlanNeeds)
{
    const std::wstring store = Store("store");
    // The store has no charts, and this entry names RC1 as its CD while it stands in the catalogue
    // of WK11_18. The plan must therefore ask for RC1; the second case has an empty catalogue and
    // needs nothing more.
    arcstest::SChart chart;
    chart.name = "2182A";
    chart.cdName = "RC1";
    chart.title = "Chart 2182A";
    const struct {
        std::wstring cd;
        const wchar_t* expected;
    } cases[] = {
        {Cd("needs-rc1", "WK11_18", "HCRF_B", {chart}), L"The following CDs will be required:\nRC1\tdated "},
        {Cd("needs-none", "WK11_18", "HCRF_B"), L"No additional CDs are needed."},
    };
    // One sheet serves both cases, so the second also shows that nothing of the first plan is left
    // over.
    CMainDialog& sheet = Make(store);
    for (const auto& c : cases) {
        sheet.GetState().cdFolder = c.cd;
        // Each arrival from the Update CD page plans afresh.
        sheet.SetActivePage(sheet.FindPageByTemplate(rasui::kArcsPageSelectCD));
        Pump(200);
        // Set again after the Update CD page has been shown, so that planning starts from this
        // case's folder whatever that page put there.
        sheet.GetState().cdFolder = c.cd;
        sheet.SetActivePage(sheet.FindPageByTemplate(rasui::kArcsPagePreUpdate));
        rasui::CImportArcs_WizPage_PreUpdate& page = *sheet.GetPreUpdatePage();
        WaitForRun(page);
        const std::wstring log = page.GetLogView()->GetValue().ToStdWstring();
        // The log is given as the message because it tells why a plan was not built; the checks
        // below use the plan and would crash without it.
        ASSERT_NE(page.GetPlan(), nullptr) << "the plan is built: " << plat::text::ToUtf8(log);
        EXPECT_NE(log.find(L"Building a list of what needs to be done"), std::wstring::npos) << log;
        EXPECT_NE(log.find(c.expected), std::wstring::npos) << log;
        EXPECT_NE(log.find(L"Ready to begin the update"), std::wstring::npos) << log;
        // A search backwards limited to position 0 tests that the line begins with these words;
        // what follows depends on the CD.
        EXPECT_EQ(Line(page, rasui::CImportArcs_WizPage_Progress::kCdLineId).rfind(L"Updating from ", 0), 0u);
        EXPECT_TRUE(Enabled(mfcx::sheetid::kNext));
        EXPECT_TRUE(Enabled(mfcx::sheetid::kBack));
        EXPECT_TRUE(page.GetPlan()->HoldsStoreLock());
        // The picture is named after the case by its expected text: "No additional..." begins with
        // N and gives "none", "The following..." gives "rc1".
        EXPECT_TRUE(SaveClientShot(&sheet, std::string("arcs-preupdate-") +
                                               (c.expected[0] == L'N' ? "none" : "rc1") + ".png"));
        // Back deletes the plan and frees the store's lock.
        EXPECT_EQ(page.OnWizardBack(), rasui::kArcsPageSelectCD);
        EXPECT_EQ(page.GetPlan(), nullptr);
        // Taking the lock would throw if the plan still held it. The temporary gives it up at the
        // end of the statement, so the next plan can lock the store again.
        EXPECT_NO_THROW(ras::CRencFileLock(ras::CRencFolderName(file::CFolderName(store)).GetMarkerFile().AsString(),
                                           false));
    }
}

// A store made by a later version cannot be updated: the Upgrade page says
// so, offers Finish alone, and Finish ends the wizard.
TEST_F(ArcsWizSheet, ANewerStoreShowsTheUpgradePageWhoseFinishEndsTheWizard)
{
    // Registered before the sheet is made, since the icon windows checked below take their
    // pictures from these resources.
    arcs::RegisterProgramResources();
    qvxui::RegisterImporterIcons();
    const std::wstring store = Store("newer");
    // Raises the version that Store wrote by one, the smallest step that makes the store newer
    // than the program.
    ras::CRencMetaData(ras::CRencFolderName(file::CFolderName(store)).GetMetaDataFile().AsString())
        .SetVersionNumber(ras::CRencMetaData::GetCurrentVersion() + 1);
    CMainDialog& sheet = Make(store);
    ASSERT_EQ(Active(), rasui::CStoreUpgradePage::kTemplateId);
    rasui::CStoreUpgradePage& page = *sheet.GetUpgradePage();
    EXPECT_EQ(sheet.GetTitle(), "Raster Velmora - Raster Chart Database Upgrade") << "the page's caption";
    EXPECT_EQ(Line(page, rasui::CStoreUpgradePage::kBottomLineId), L"Press 'Finish' to close the wizard");
    EXPECT_TRUE(Enabled(mfcx::sheetid::kFinish));
    EXPECT_FALSE(sheet.FindWindow(mfcx::sheetid::kCancel)->IsShown());
    // An icon window can exist and still be empty if its picture was not found, so the window and
    // its icon are checked separately.
    for (const int icon : {rasui::CStoreUpgradePage::kProgramIconId, rasui::CStoreUpgradePage::kWarningIconId}) {
        auto* window = dynamic_cast<mfcx::CIconWnd*>(page.GetPanel()->FindWindow(icon));
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(window->GetIcon().IsEmpty()) << "icon window " << icon << " has no icon";
    }
    EXPECT_TRUE(SaveClientShot(&sheet, "arcs-upgrade-newer.png"));

    // The weak reference turns null when the window is deleted, so it can be asked after Finish,
    // when the plain reference may already dangle.
    wxWeakRef<wxWindow> alive(&sheet);
    Click(mfcx::sheetid::kFinish);
    // More pumping on top of Click's own, because the deletion waits for the event loop.
    Pump(400);
    EXPECT_FALSE(alive) << "Finish left the wizard open";
    // Keeps TearDown away from the deleted sheet. If Finish failed to close it, the pointer stays
    // and TearDown destroys the sheet.
    if (!alive)
        m_sheet = nullptr;
}

// Tries two folders on the store page: the read-only store, which must block Next, and then a
// folder that does not exist, which must allow it. The second check shows that the refusal is not
// left standing.
TEST_F(ArcsWizSheet, AReadOnlyStoreOpensOnTheStorePageWhichRefusesIt)
{
    const std::wstring store = Store("locked", true);
    CMainDialog& sheet = Make(store);
    EXPECT_EQ(sheet.GetPageCount(), 7);
    ASSERT_EQ(Active(), uint32_t(rasui::kArcsPageFindRenc));
    rasui::CImportArcs_WizPage_FindRenc& page = *sheet.GetFindRencPage();
    auto* edit = dynamic_cast<wxTextCtrl*>(page.GetPanel()->FindWindow(rasui::CStoreFolderPage::kFolderEditId));
    ASSERT_NE(edit, nullptr);
    edit->SetValue(wxString(store));
    Pump(300);
    page.RefreshDescription();
    Pump(100);
    EXPECT_EQ(Line(page, rasui::CStoreFolderPage::kStateLineId),
              L"This folder contains read-only Raster Charts and cannot be updated");
    EXPECT_EQ(Line(page, rasui::CStoreFolderPage::kBottomLineId), L"");
    EXPECT_FALSE(Enabled(mfcx::sheetid::kNext));
    EXPECT_TRUE(SaveClientShot(&sheet, "arcs-findrenc.png"));

    // A missing folder is offered for creation.
    edit->SetValue(wxString(m_temp.Wide("new-store")));
    Pump(300);
    page.RefreshDescription();
    Pump(100);
    EXPECT_EQ(Line(page, rasui::CStoreFolderPage::kStateLineId), L"This folder does not exist");
    EXPECT_EQ(Line(page, rasui::CStoreFolderPage::kBottomLineId),
              L"Press Next to create the folder and enable it for Raster Charts");
    EXPECT_TRUE(Enabled(mfcx::sheetid::kNext));
}

// The end-to-end run: the wizard takes an empty store through planning and updating with real CD
// data, then the command-line tool repeats the update on the same store.
TEST_F(ArcsWizSheet, AWholeUpdateRunsFromChartsToFinish)
{
    // The generated Chart CD RC1 and the Update CD WK20_18 that corrects
    // it; RC1 is remembered where it lies, so its request needs no answer.
    const std::string cds = m_temp.Utf8("cds") + "/";
    ASSERT_EQ(std::system((std::string(QV_ARCSTOOL) + " make-cd " + cds + " >/dev/null").c_str()), 0);
    // Must be written before the run reaches RC1. Without a remembered place the request for the
    // CD would wait for an answer that no one gives here.
    rasui::CPromptForArcsCdRules::WriteCdLocation(L"RC1", plat::text::FromUtf8(cds + "RC1/"));
    const std::wstring store = Store("store");
    CMainDialog& sheet = Make(store);
    ASSERT_EQ(Active(), uint32_t(rasui::kArcsPageCharts));
    Click(mfcx::sheetid::kNext);
    ASSERT_EQ(Active(), uint32_t(rasui::kArcsPageOptions));
    Click(mfcx::sheetid::kNext);
    ASSERT_EQ(Active(), uint32_t(rasui::kArcsPageSelectCD));
    rasui::CImportArcs_WizPage_SelectCD& select = *sheet.GetSelectCdPage();
    auto* edit = dynamic_cast<wxTextCtrl*>(select.GetPanel()->FindWindow(rasui::CImportArcs_WizPage_SelectCD::kFolderEditId));
    ASSERT_NE(edit, nullptr);
    edit->SetValue(wxString(plat::text::FromUtf8(cds + "WK20_18/")));
    Pump(300);
    select.RefreshDescription();
    Pump(100);
    ASSERT_TRUE(Enabled(mfcx::sheetid::kNext));

    Click(mfcx::sheetid::kNext);
    ASSERT_EQ(Active(), uint32_t(rasui::kArcsPagePreUpdate));
    WaitForRun(*sheet.GetPreUpdatePage());
    ASSERT_NE(sheet.GetPlan(), nullptr);
    // RC1 is needed because the Update CD's entries for 1267 and 2182A both name it, while the
    // store holds neither chart yet.
    EXPECT_NE(sheet.GetPreUpdatePage()->GetLogView()->GetValue().ToStdWstring().find(L"RC1\tdated "),
              std::wstring::npos);
    EXPECT_TRUE(SaveClientShot(&sheet, "arcs-run-preupdate.png"));
    // The CD line shows its whole text within its label.
    {
        auto* cdLine = dynamic_cast<wxStaticText*>(
            sheet.GetPreUpdatePage()->GetPanel()->FindWindow(rasui::CImportArcs_WizPage_Progress::kCdLineId));
        ASSERT_NE(cdLine, nullptr);
        wxClientDC dc(cdLine);
        // Measured in the label's own font, since another font would give an extent that says
        // nothing about what is cut off on the screen. The multi-line measure counts line breaks
        // in the label too.
        dc.SetFont(cdLine->GetFont());
        wxCoord width = 0, height = 0;
        dc.GetMultiLineTextExtent(cdLine->GetLabel(), &width, &height);
        EXPECT_LE(width, cdLine->GetSize().x) << cdLine->GetLabel();
        EXPECT_LE(height, cdLine->GetSize().y) << cdLine->GetLabel();
        EXPECT_NE(cdLine->GetLabel().Find("Updating from"), wxNOT_FOUND);
    }

    Click(mfcx::sheetid::kNext);
    ASSERT_EQ(Active(), uint32_t(rasui::kArcsPageUpdate));
    WaitForRun(*sheet.GetUpdatePage());
    const std::wstring log = sheet.GetUpdatePage()->GetLogView()->GetValue().ToStdWstring();
    // Checked before the page's buttons so that a failed run shows its log first.
    EXPECT_NE(log.find(L"Portfolio update finished"), std::wstring::npos) << plat::text::ToUtf8(log);
    EXPECT_TRUE(Enabled(mfcx::sheetid::kBack));
    EXPECT_TRUE(Enabled(mfcx::sheetid::kFinish));
    EXPECT_EQ(Line(*sheet.GetUpdatePage(), rasui::CImportArcs_WizPage::kBottomLineId),
              L"Press 'Finish' to close this wizard");
    auto* batch = dynamic_cast<wxGauge*>(sheet.GetUpdatePage()->GetPanel()->FindWindow(qvxui::kBatchBarId));
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->GetValue(), batch->GetRange()) << "a finished run shows the whole batch done";
    EXPECT_EQ(sheet.GetTitle(), "ARCS Velmora - Updating Portfolio") << "the page's caption";
    EXPECT_TRUE(SaveClientShot(&sheet, "arcs-run-update.png"));

    // The charts are in the store's directory, the run log in "LogARCS/".
    const ras::CRencFolderName renc{file::CFolderName(store)};
    const ras::CChartDirectory directory(renc);
    // 1267 and 2182A come from RC1 and 5011 from the Update CD itself. The catalogue's fourth
    // chart, 4100, has no files on either CD and is not looked for.
    for (const wchar_t* chart : {L"1267", L"2182A", L"5011"})
        EXPECT_NE(directory.Find(chart), directory.end()) << plat::text::ToUtf8(chart);
    EXPECT_FALSE(fs::is_empty(fs::path(m_temp.Utf8("store")) / "LogARCS"));
    // The run log was closed with the run: another run writes it at once.
    EXPECT_FALSE(sheet.GetState().GetLogs().RunLog()) << "the run log stayed open";
    // The arguments are the store, the Update CD and then the Chart CD. This runs in another
    // process while the wizard is still open, so it also fails if the wizard keeps something
    // locked that the run needs.
    const std::string again = std::string(QV_ARCSTOOL) + " run " + m_temp.Utf8("store") + "/ " + cds + "WK20_18/ " +
                              cds + "RC1/ >/dev/null 2>&1";
    EXPECT_EQ(std::system(again.c_str()), 0) << "a second run on the store after the wizard's";
}

// Uses the built program in processes of its own and opens no sheet in this one, since the check
// is about two processes competing for one name.
TEST_F(ArcsWizSheet, ASecondCopyOfTheProgramEndsAndTheFirstKeepsItsWindow)
{
    const std::wstring store = Store("store");
    const std::string program = std::string(QV_IMPORTARCS) + " -r " + m_temp.Utf8("store") + "/";
    // The first copy runs in the background until it is ended.
    const std::string pidFile = m_temp.Utf8("first.pid");
    // The shell starts the program in the background and writes its process number to the file, so
    // this call returns at once and the number can be read straight after it.
    ASSERT_EQ(std::system((program + " >/dev/null 2>&1 & echo $! > " + pidFile).c_str()), 0);
    std::string pid;
    std::ifstream(pidFile) >> pid;
    bool running = false;
    // The second copy must not start before the first holds the name: it would then become the
    // first itself and keep the blocking call below from returning. The loop ends as soon as the
    // name is taken, or after 300 rounds.
    for (int i = 0; i < 300 && !running; ++i) {
        Pump(100);
        running = winx::CApplicationMutex(L"importarcs").IsRunning(false);
    }
    ASSERT_TRUE(running) << "the first copy took the program's name";
    const int second = std::system((program + " >/dev/null 2>&1").c_str());
    EXPECT_EQ(second, 0) << "the second copy ends at once, quietly";
    EXPECT_TRUE(winx::CApplicationMutex(L"importarcs").IsRunning(false)) << "the first copy still runs";
    // TearDown knows nothing of this process, so it is ended here by its number; otherwise it
    // would go on running after its store is deleted.
    std::system(("kill " + pid + " 2>/dev/null").c_str());
}

TEST_F(ArcsWizSheet, AStopDuringTheUpdateEndsWithCancelledAndClose)
{
    const std::wstring store = Store("store");
    CMainDialog& sheet = Make(store);
    // The folder is put straight into the sheet's state and the earlier pages are skipped. The CD
    // has no charts, so the plan needs no other CD.
    sheet.GetState().cdFolder = Cd("update", "WK11_18", "HCRF_B");
    sheet.SetActivePage(sheet.FindPageByTemplate(rasui::kArcsPagePreUpdate));
    WaitForRun(*sheet.GetPreUpdatePage());
    ASSERT_NE(sheet.GetPlan(), nullptr);
    // The user's Stop reaches the run's last operation.
    int runs = 0;
    // Replaces the page's work with a run that just reports a cancel. It has to be set before
    // Next, because entering the update page starts the run. The counter is captured by reference
    // and outlives the wait below.
    sheet.GetUpdatePage()->SetRunner([&](ras::CPortfolio_ARCS&, qvx::CProgressMonitor& monitor) {
        ++runs;
        monitor.HandleException(env::CExceptionCancel(), false);
    });
    Click(mfcx::sheetid::kNext);
    ASSERT_EQ(Active(), uint32_t(rasui::kArcsPageUpdate));
    rasui::CImportArcs_WizPage_Update& update = *sheet.GetUpdatePage();
    WaitForRun(update);
    // Shows that the replacement ran, and ran once, so the log below comes from its cancel and not
    // from a real update.
    EXPECT_EQ(runs, 1);
    const std::wstring log = update.GetLogView()->GetValue().ToStdWstring();
    EXPECT_NE(log.find(L"Portfolio update cancelled"), std::wstring::npos) << plat::text::ToUtf8(log);
    EXPECT_EQ(log.find(L"Portfolio update finished"), std::wstring::npos);
    EXPECT_EQ(Line(update, rasui::CImportArcs_WizPage::kBottomLineId), L"Press 'Close' to close this wizard");
    // The button keeps the Cancel id and changes its label, so it is still found by that id.
    EXPECT_EQ(m_sheet->FindWindow(mfcx::sheetid::kCancel)->GetLabel().ToStdWstring(), L"Close");
    EXPECT_TRUE(Enabled(mfcx::sheetid::kBack));
    EXPECT_TRUE(Enabled(mfcx::sheetid::kFinish));
    EXPECT_TRUE(SaveClientShot(&sheet, "arcs-update-stopped.png"));
    sheet.DisableLogging();
}

TEST_F(ArcsWizSheet, TheNamedFoldersAreTheUpdateCdAndTheStore)
{
    // A program key with nothing remembered yet.
    qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportArcsFoldersTest");
    // SetUp has already registered the folders with an empty store path; they are cleared so that
    // the path given next is the one found.
    file::CNamedFolders::Instance().Reset();
    CImportArcs::RegisterNamedFolders(L"/charts/arcs/");
    EXPECT_EQ(file::CNamedFolders::Instance().GetFolder(CImportArcs::kStoreFolderIndex).AsString(), L"/charts/arcs/");
    // No such files are made, so the answer rests on the name alone; the upper-case ending shows
    // that the case of the letters does not matter.
    EXPECT_TRUE(CImportArcs::IsHtmlHelpFile(L"/opt/help/ImportArcs.CHM"));
    EXPECT_FALSE(CImportArcs::IsHtmlHelpFile(L"/opt/help/ImportArcs.pdf"));
}

// Stands outside the fixture because the text is made without a window, so it also runs where
// there is no display.
TEST(ArcsAbout, TheAboutTextNamesTheVersionAndTheStore)
{
    EXPECT_EQ(CAboutDlg::MakeText(L"3,0,0,0", L"/charts/store/"),
              L"ImportArcs Version: 3,0,0,0\r\n\r\nRENC path: /charts/store/\r\n");
}

} // namespace arcs_sheet_test
