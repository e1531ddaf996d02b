// The BSB wizard's sheet and its pages under the private display: the first
// page for a new and a valid store, the Begin page's lines and buttons on the
// sample folder, the store page's offer of a new store, the options'
// three-state boxes, the chart list of the sample with its order and
// selection, and the run on the store with and without pause on error.
#include "XvfbEnvironment.h"

#include "BsbPatchWriter.h"
#include "RasTestSupport.h"
#include "wizard/BsbWizSheet.h"
#include "wizard/ProgramResources.h"

#include <file/SpecialFolder.h>
#include <mfcx/IconWnd.h>
#include <mfcx/ListCtrlRules.h>
#include <mfcx/PropSheetState.h>
#include <qvx/AppRegistry.h>
#include <ras/ChartDirectory.h>
#include <ras/RencFolderName.h>
#include <ras/RencMetaData.h>
#include <qvxui/ImporterIcons.h>
#include <qvxui/ProgressMonitorPropPage.h>
#include <qvxui/ExceptionDlg.h>

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <chrono>
#include <filesystem>

namespace bsb_sheet_test {

using namespace mfcx_ui_test;
namespace fs = std::filesystem;

const fs::path kSample = fs::path(QV_SHARED_DATA) / "bsb";
// The same numbers are registered as named folders in SetUp and handed to the sheet in Make, so
// both must use these constants.
constexpr int kSourceFolder = 0;
constexpr int kStoreFolder = 1;

// Ends the error dialog a working page shows, with the answer given.
class CProblemAnswerer : public wxTimer {
public:
    // A modal dialog runs its own event loop inside the test's Pump, so the test cannot answer it
    // in line. The timer ticks every 80 ms in that loop too and ends the dialog from there. It
    // must be started before the step that may fail.
    explicit CProblemAnswerer(int answer) : m_answer(answer) { Start(80); }
    int shown = 0;
    bool asked = false;
    void Notify() override
    {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* dlg = dynamic_cast<qvxui::CExceptionDlg*>(top); dlg && dlg->IsModal()) {
                ++shown;
                // The question box counts as asked only if it exists and is shown. The value
                // belongs to the dialog ended last, while shown counts them all.
                wxWindow* question = dlg->FindWindow(qvxui::CExceptionDlg::kQuestionBoxId);
                asked = question && question->IsShown();
                // The picture has to be taken before EndModal, while the dialog is still on the
                // screen. The return leaves the loop over the top windows at once, since ending a
                // dialog may change that list.
                SaveClientShot(dlg, "bsb-problem-dialog.png");
                dlg->EndModal(m_answer);
                return;
            }
    }

private:
    int m_answer;
};

class BsbWizSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping here keeps the test body from running, but TearDown is still called, so it
        // makes the same check.
        if (!HaveDisplay())
            GTEST_SKIP() << "no display (Xvfb) for the window tests";
        qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportBsbTest");
        // The source folder starts on the sample, so the Begin page has chart data to describe
        // without a folder being typed. The store has no default, as each test passes its own to
        // Make.
        file::CNamedFolders::Instance().Register(kSourceFolder, L"", L"BSB Import Folder", L"Import Folder", L"",
                                                 kSample.wstring(), 1);
        file::CNamedFolders::Instance().Register(kStoreFolder, L"", L"Renc Path", L"Renc Path", L"", L"", 0);
    }
    void TearDown() override
    {
        if (!HaveDisplay())
            return;
        // A test that pressed Finish has already destroyed the sheet, and m_sheet then dangles.
        // The weak reference turns null at that moment, so it has to be tested before the plain
        // pointer is used.
        if (m_weakSheet && !m_sheet->IsBeingDeleted())
            m_sheet->Destroy();
        // Destroying a top-level window is deferred to the event loop. Pumping lets the sheet go
        // before the named folders it was made with are reset.
        Pump(100);
        file::CNamedFolders::Instance().Reset();
        qvx::SetApplicationRegistryKey(L"");
    }
    rasui::CImportBsb_WizSheet& Make(const std::wstring& store)
    {
        // Made with plain new because wxWidgets deletes the window itself after Destroy. No smart
        // pointer may own it.
        m_sheet = new rasui::CImportBsb_WizSheet(kSourceFolder, kStoreFolder, nullptr, store);
        m_weakSheet = m_sheet;
        // EXPECT rather than ASSERT, since ASSERT can only be used in a function that returns
        // void.
        EXPECT_TRUE(m_sheet->Create(nullptr, "ImportBsb"));
        m_sheet->Show();
        Pump(600);
        return *m_sheet;
    }
    // A button that does not exist counts as not enabled, so a false result does not prove that
    // the button is there.
    bool Enabled(int id) const { return m_sheet->FindWindow(id) && m_sheet->FindWindow(id)->IsEnabled(); }
    void Click(int id)
    {
        // The event goes straight to the button's handler, without the mouse. The button must
        // exist. Whether a user could press it is not tested here, so tests check Enabled where
        // that matters.
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(m_sheet->FindWindow(id));
        m_sheet->FindWindow(id)->GetEventHandler()->ProcessEvent(event);
        Pump(300);
    }
    std::wstring Line(mfcx::CXPropPage& page, int id) const
    {
        return page.GetPanel()->FindWindow(id)->GetLabel().ToStdWstring();
    }
    // A valid store in the temporary folder.
    std::wstring MakeStore()
    {
        const std::wstring store = m_temp.Wide("store") + L"/";
        ras::CRencFolderName{file::CFolderName(store)}.Create();
        return store;
    }
    // Lets a working page, once shown, do its work.
    void WaitForWork(rasui::CManage_WizPage_Progress& page)
    {
        // The first Pump gives the page time to start, as IsRunning could still be false just
        // after the page change. After 120 seconds the wait gives up. The ASSERT then ends only
        // this helper, and the calling test goes on.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        Pump(300);
        while (page.IsRunning() && std::chrono::steady_clock::now() < end)
            Pump(50);
        ASSERT_FALSE(page.IsRunning());
        Pump(200);
    }
    // From the Begin page on the sample to the listed charts.
    rasui::CImportBsb_WizPage_Select& ToSelect()
    {
        // Needs the Begin page active with a usable source folder. On return the scan has ended,
        // so the list can be read at once.
        Click(mfcx::sheetid::kNext);
        rasui::CImportBsb_WizPage_Select& select = *m_sheet->GetSelectPage();
        EXPECT_EQ(m_sheet->GetActivePage(), &select);
        WaitForWork(select);
        return select;
    }
    bool Shown(int id) const { return m_sheet->FindWindow(id) && m_sheet->FindWindow(id)->IsShown(); }
    static bool InStore(const std::wstring& store, const wchar_t* key)
    {
        // Looks for the chart's file itself, independent of the chart directory class. The key is
        // the file name without ".ras".
        return fs::exists(fs::path(store) / "charts" / (std::wstring(key) + L".ras"));
    }
    rastest::CTempRegistry m_registry;
    rastest::CTempFolder m_temp;
    rasui::CImportBsb_WizSheet* m_sheet = nullptr;
    wxWeakRef<wxWindow> m_weakSheet;
};

TEST_F(BsbWizSheet, AValidStoreOpensOnBeginWhichDescribesTheSampleFolder)
{
    const std::wstring store = m_temp.Wide("store") + L"/";
    // The store must exist before the sheet is made, since the sheet chooses its pages then: 5
    // with a valid store, 6 when the store page comes first.
    ras::CRencFolderName{file::CFolderName(store)}.Create();
    rasui::CImportBsb_WizSheet& sheet = Make(store);
    EXPECT_EQ(sheet.GetPageCount(), 5) << "no store page before the work pages";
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
    // The description is refreshed by a direct call, so the checks below do not depend on when the
    // page would do it by itself.
    begin.RefreshDescription();
    Pump(100);
    EXPECT_FALSE(begin.GetDescription().holdsBsbData);
    // The volume's text differs from machine to machine, so the test only asks that the line no
    // longer announces chart data.
    EXPECT_NE(Line(begin, rasui::CImportBsb_WizPage_Begin::kTypeLineId), L"BSB Chart Data");
    EXPECT_EQ(Line(begin, rasui::CImportBsb_WizPage_Begin::kInfoLineId), L"");
}

// A store made by a later version: the Upgrade page offers Finish alone,
// which ends the wizard.
TEST_F(BsbWizSheet, ANewerStoreShowsTheUpgradePageWhoseFinishEndsTheWizard)
{
    // As the program registers them at start.
    bsb::RegisterProgramResources();
    // The icon checks further down need both registrations; without them the page's icon windows
    // could have nothing to show.
    qvxui::RegisterImporterIcons();
    const std::wstring store = MakeStore();
    // One above the current version, whatever that is, so the test holds when the version is
    // raised. It has to be written before Make, as the sheet reads the store when it chooses its
    // opening page.
    ras::CRencMetaData(ras::CRencFolderName(file::CFolderName(store)).GetMetaDataFile().AsString())
        .SetVersionNumber(ras::CRencMetaData::GetCurrentVersion() + 1);
    rasui::CImportBsb_WizSheet& sheet = Make(store);
    ASSERT_NE(sheet.GetActivePage(), nullptr);
    ASSERT_EQ(sheet.GetActivePage()->GetTemplateId(), rasui::CStoreUpgradePage::kTemplateId);
    EXPECT_EQ(Line(*sheet.GetUpgradePage(), rasui::CStoreUpgradePage::kBottomLineId),
              L"Press 'Finish' to close the wizard");
    // Finish must be both visible and usable, while Cancel is gone, which leaves the user one way
    // out.
    EXPECT_TRUE(Shown(mfcx::sheetid::kFinish) && Enabled(mfcx::sheetid::kFinish));
    EXPECT_FALSE(Shown(mfcx::sheetid::kCancel));
    for (const int icon : {rasui::CStoreUpgradePage::kProgramIconId, rasui::CStoreUpgradePage::kWarningIconId}) {
        auto* window = dynamic_cast<mfcx::CIconWnd*>(sheet.GetUpgradePage()->GetPanel()->FindWindow(icon));
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(window->GetIcon().IsEmpty()) << "icon window " << icon << " has no icon";
    }
    EXPECT_TRUE(SaveClientShot(&sheet, "bsb-upgrade-newer.png"));
    Click(mfcx::sheetid::kFinish);
    Pump(300);
    // The weak reference is null once the window has been destroyed. The reference named sheet is
    // dead from here on and must not be used.
    EXPECT_FALSE(m_weakSheet) << "Finish left the wizard open";
}

TEST_F(BsbWizSheet, ANewStoreFolderOpensOnTheStorePage)
{
    // Nothing has been made at this path, so the wizard has no valid store and begins one page
    // earlier.
    rasui::CImportBsb_WizSheet& sheet = Make(m_temp.Wide("none") + L"/");
    EXPECT_EQ(sheet.GetPageCount(), 6);
    ASSERT_NE(sheet.GetActivePage(), nullptr);
    EXPECT_EQ(sheet.GetActivePage()->GetTemplateId(), rasui::CStoreFolderPage::kTemplateId);
    rasui::CStoreFolderPage& page = *sheet.GetFindRencPage();
    auto* edit = dynamic_cast<wxTextCtrl*>(page.GetPanel()->FindWindow(rasui::CStoreFolderPage::kFolderEditId));
    ASSERT_NE(edit, nullptr);
    // The folder exists but holds no store, which is the case where the page offers to turn it
    // into one.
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
    // The sheet already returns the typed folder although Next has not been pressed.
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
    // Goes straight to Options without a scan or a selection, since only the boxes are under test.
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
    // The option starts as false, so it is set to true by hand. Otherwise a third state that
    // wrongly stored false could not be told from one that keeps the value.
    sheet.GetState().pauseOnError = true;
    // The page's handler is called directly rather than by a click, so its return value can be
    // checked as well as the transfer from the boxes to the sheet's state.
    EXPECT_EQ(sheet.GetOptionsPage()->OnWizardNext(), 0);
    EXPECT_TRUE(sheet.GetScaleTo200Microns());
    EXPECT_TRUE(sheet.GetPauseOnError()) << "the third state keeps the value";
    EXPECT_EQ(scale->Get3StateValue(), wxCHK_CHECKED) << "the box keeps the user's tick";
    // Back names its target page by template id, which leads to Select whichever way this page was
    // reached.
    EXPECT_EQ(sheet.GetOptionsPage()->OnWizardBack(), rasui::kPageSelect);
    Pump(200);
    EXPECT_TRUE(SaveClientShot(&sheet, "bsb-options.png"));
}

TEST_F(BsbWizSheet, SelectListsTheSampleSortsByHeaderClicksAndHandsTheSelectionOn)
{
    rasui::CImportBsb_WizSheet& sheet = Make(MakeStore());
    rasui::CImportBsb_WizPage_Select& select = ToSelect();
    mfcx::CXListCtrl* list = select.GetList();
    ASSERT_NE(list, nullptr);
    // The checks that follow read rows 0 and 1, so any other count must stop the test here.
    ASSERT_EQ(list->GetItemCount(), 2);
    // The window shows the rows' texts; the sample's two bases in the column order.
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 8; ++column)
            EXPECT_EQ(list->GetItemText(row, column), select.GetRows().GetText(size_t(row), size_t(column)));
    // The null in column 3 marks the edition date, whose text is not fixed here. The loop skips
    // it, and a later check asks only that it is not empty.
    const wchar_t* first[] = {L"19347", L"Base", L"CHANNELS BETWEEN MOLOKAI", nullptr, L"19", L"19.50", L"2", L""};
    const wchar_t* second[] = {L"19351", L"Base", L"CHANNELS BETWEEN OAHU MOLOKAI & LANAI", nullptr, L"11", L"11.91",
                               L"2", L""};
    for (int column = 0; column < 8; ++column) {
        if (!first[column])
            continue;
        EXPECT_EQ(list->GetItemText(0, column), first[column]) << column;
        EXPECT_EQ(list->GetItemText(1, column), second[column]) << column;
    }
    EXPECT_FALSE(list->GetItemText(0, 3).empty()) << "the edition date";
    // Every title and text shows whole (the rows scroll across the list at
    // its first size); in a list wider than they need, the last column takes
    // the rest.
    {
        // The rows and the header may use different fonts, so each has its own device context for
        // measuring. A text measured in the wrong font could pass while it is cut on the screen.
        wxClientDC dc(list->GetBody());
        dc.SetFont(list->GetFont());
        const auto measure = [&dc](const std::wstring& text) { return dc.GetTextExtent(wxString(text)).x; };
        wxClientDC headerDc(list->GetHeaderCtrl());
        headerDc.SetFont(list->GetHeaderCtrl()->GetFont());
        // Checks the titles and cells at the present widths and returns the sum of the columns,
        // which the caller compares with the visible width. The argument tells in a failure
        // message which size was being tested.
        const auto expectWhole = [&](const char* when) {
            int total = 0;
            for (int column = 0; column < 8; ++column) {
                total += list->GetColumnWidth(column);
                const wxString title = list->GetHeaderCtrl()->GetColumn(unsigned(column)).GetTitle();
                // A title must fit with 16 pixels to spare, not merely its bare text.
                EXPECT_GE(list->GetColumnWidth(column), headerDc.GetTextExtent(title).x + 16) << title << when;
                for (int row = 0; row < 2; ++row) {
                    // In the first column the text has only the label's rectangle, which can be
                    // narrower than the column, so the full column width would be too generous a
                    // measure.
                    const int width = column == 0 ? list->LabelRect(row).width : list->GetColumnWidth(column);
                    const mfcx::SCellText cell = mfcx::ShortenCellText(
                        list->GetItemText(row, column), width, list->GetHeaderCtrl()->GetColumnFormat(column), measure);
                    EXPECT_FALSE(cell.shortened) << "row " << row << " column " << column << ": "
                                                 << plat::text::ToUtf8(cell.text) << when;
                }
            }
            return total;
        };
        // At the first size the columns may be wider than the list, which then scrolls. They must
        // at least fill it, give or take one pixel.
        EXPECT_GE(expectWhole(" at the first size"), list->GetBody()->GetClientSize().x - 1);
        const wxSize shown = list->GetSize();
        list->SetSize(wxSize(1100, shown.y));
        Pump(100);
        // At 1,100 pixels there is room to spare, so the sum must equal the visible width less one
        // pixel. A larger sum would mean needless scrolling, a smaller one a gap at the right.
        EXPECT_EQ(expectWhole(" at 1,100 pixels"), list->GetBody()->GetClientSize().x - 1)
            << "the last column takes the rest";
        EXPECT_GT(list->GetColumnWidth(7), 150) << "the rest went to the last column";
        // Back to the first size, so the selection and the pictures that follow do not depend on
        // the wide list.
        list->SetSize(shown);
        Pump(100);
    }
    EXPECT_EQ(list->GetHeaderCtrl()->GetColumn(3).GetTitle(), "Edition Date");
    EXPECT_TRUE(Enabled(mfcx::sheetid::kBack));
    EXPECT_FALSE(Enabled(mfcx::sheetid::kNext)) << "nothing selected";
    EXPECT_EQ(Line(select, rasui::CImportBsb_WizPage_Select::kSelectLineId),
              L"Select one or more files from the list above");

    // A click on "Name", the first key, turns it round at once; the
    // selection stays with its chart.
    list->SelectItem(0, true);
    Pump(100);
    EXPECT_TRUE(Enabled(mfcx::sheetid::kNext));
    EXPECT_EQ(Line(select, rasui::CImportBsb_WizPage_Select::kSelectLineId), L"Press Next to continue");
    // The header click is built by hand for column 0. The list starts in ascending order, 19347
    // before 19351, so one click must give 19351 first.
    wxHeaderCtrlEvent click(wxEVT_HEADER_CLICK, list->GetHeaderCtrl()->GetId());
    click.SetEventObject(list->GetHeaderCtrl());
    click.SetColumn(0);
    list->GetHeaderCtrl()->GetEventHandler()->ProcessEvent(click);
    Pump(100);
    EXPECT_EQ(list->GetItemText(0, 0), L"19351");
    EXPECT_EQ(list->GetItemText(1, 0), L"19347");
    EXPECT_FALSE(list->IsSelected(0));
    // The selection was made on row 0. After the turn it must be on row 1, because it belongs to
    // the chart and not to the position.
    EXPECT_TRUE(list->IsSelected(1)) << "19347 is still selected";

    // Every row selected: bases, so Next leads to Options with both charts.
    list->SelectAll(true);
    list->GetBody()->SetFocus();
    Pump(200);
    EXPECT_TRUE(SaveClientShot(&sheet, "bsb-select.png"));
    Click(mfcx::sheetid::kNext);
    ASSERT_EQ(sheet.GetActivePage(), sheet.GetOptionsPage().get());
    const BsbInstallList& bases = sheet.GetState().basesToInstall;
    ASSERT_EQ(bases.size(), 2u);
    // The folder handed on ends with a slash, which the sample path lacks, so it is added before
    // comparing.
    EXPECT_EQ(bases.at(L"19347"), (kSample / "noaa_19347_Auau-Channel").wstring() + L"/");
    EXPECT_TRUE(sheet.GetState().updatesToApply.empty());

    // Back rescans; nothing is selected then, and a double click does nothing.
    Click(mfcx::sheetid::kBack);
    WaitForWork(select);
    EXPECT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetSelectedCount(), 0);
    // The same event object is sent twice. The first time no row is selected, and the page must
    // stay although the click lies within the list.
    wxMouseEvent dbl(wxEVT_LEFT_DCLICK);
    dbl.SetPosition(wxPoint(30, 4));
    list->GetBody()->GetEventHandler()->ProcessEvent(dbl);
    Pump(200);
    EXPECT_EQ(sheet.GetActivePage(), &select);
    // With a row selected a double click presses Next.
    list->ClickAt(list->LabelRect(1).GetPosition() + wxPoint(20, 4), false, 1000);
    // Still at the position set above; what has changed is that a row is now selected, and that is
    // enough to go on to Options.
    list->GetBody()->GetEventHandler()->ProcessEvent(dbl);
    Pump(200);
    EXPECT_EQ(sheet.GetActivePage(), sheet.GetOptionsPage().get());
}

TEST_F(BsbWizSheet, InstallRunsThePortfolioThenBackReturnsToBeginAndFinishCloses)
{
    const std::wstring store = MakeStore();
    rasui::CImportBsb_WizSheet& sheet = Make(store);
    ToSelect().GetList()->SelectAll(true);
    Pump(100);
    Click(mfcx::sheetid::kNext);
    ASSERT_EQ(sheet.GetActivePage(), sheet.GetOptionsPage().get());
    // The first Next led from Select to Options. This second one opens the Install page, whose
    // work starts once it is shown.
    Click(mfcx::sheetid::kNext);
    rasui::CImportBsb_WizPage_Install& install = *sheet.GetInstallPage();
    ASSERT_EQ(sheet.GetActivePage(), &install);
    WaitForWork(install);

    // The panels with images are installed; 19347's base panel has none.
    EXPECT_TRUE(InStore(store, L"B19347_B"));
    EXPECT_TRUE(InStore(store, L"B19351_B"));
    EXPECT_FALSE(InStore(store, L"B19347_A"));
    std::vector<std::wstring> charts;
    for (const auto& [key, stub] : ras::CChartDirectory(ras::CRencFolderName(file::CFolderName(store))))
        charts.push_back(key);
    // Comparing the complete list also rules out B19351_A and any other chart that the checks by
    // name would miss.
    EXPECT_EQ(charts, (std::vector<std::wstring>{L"B19347_B", L"B19351_B"}));
    // Panel A of 19347 has no image, yet without pause on error the run goes on to the other
    // panels and does not count as aborted.
    EXPECT_FALSE(install.IsAborted());
    EXPECT_TRUE(Shown(mfcx::sheetid::kFinish) && Enabled(mfcx::sheetid::kFinish));
    EXPECT_TRUE(Enabled(mfcx::sheetid::kBack));
    const std::wstring log = install.GetLogView()->GetValue().ToStdWstring();
    EXPECT_NE(log.find(L"BSB chart installed: B19351_B"), std::wstring::npos) << log;
    bool dayLog = false;
    // The file's name is left open and only the extension is checked, so the test gives the same
    // result on any day.
    for (const auto& entry : fs::directory_iterator(fs::path(store) / "LogBSB"))
        dayLog = dayLog || entry.path().extension() == ".log";
    EXPECT_TRUE(dayLog) << "the run log of the day";
    EXPECT_FALSE(sheet.GetState().GetLogs().RunLog()) << "the run log stays open after the run";
    EXPECT_EQ(sheet.GetTitle(), "BSB Velmora - Updating Portfolio") << "the page's caption";
    auto* batch = dynamic_cast<wxGauge*>(install.GetPanel()->FindWindow(qvxui::kBatchBarId));
    ASSERT_NE(batch, nullptr);
    // Compared with the bar's own range, so the number of steps in the batch does not matter.
    EXPECT_EQ(batch->GetValue(), batch->GetRange()) << "a finished run shows the whole batch done";
    EXPECT_TRUE(SaveClientShot(&sheet, "bsb-install.png"));

    // Back: the Begin page again, on the same store, the source chosen anew.
    Click(mfcx::sheetid::kBack);
    // After a run Back does not go to Options, the page before, but to the start of the wizard.
    // The store is kept and the source is dropped.
    EXPECT_EQ(sheet.GetActivePage(), sheet.GetBeginPage().get());
    EXPECT_EQ(sheet.GetStoreFolder(), store);
    EXPECT_FALSE(sheet.HasSourceFolder());
    ToSelect();
    EXPECT_FALSE(Enabled(mfcx::sheetid::kNext)) << "a new scan, nothing selected";
    // Row 1 is 19351 in the starting order, so the second run installs a chart that the store
    // already holds.
    sheet.GetSelectPage()->GetList()->SelectItem(1, true);
    Pump(100);
    Click(mfcx::sheetid::kNext);
    Click(mfcx::sheetid::kNext);
    // The Install page object is used again for the second run, so the reference taken before the
    // first one still holds.
    WaitForWork(install);
    ASSERT_TRUE(Enabled(mfcx::sheetid::kFinish));
    Click(mfcx::sheetid::kFinish);
    Pump(300);
    EXPECT_FALSE(m_weakSheet) << "Finish closes the wizard";
}

TEST_F(BsbWizSheet, PauseOnErrorAsksAtTheFirstFailureAndNoLeavesTheRestUntouched)
{
    const std::wstring store = MakeStore();
    rasui::CImportBsb_WizSheet& sheet = Make(store);
    ToSelect().GetList()->SelectAll(true);
    Pump(100);
    Click(mfcx::sheetid::kNext);
    auto* pause = dynamic_cast<wxCheckBox*>(
        sheet.GetOptionsPage()->GetPanel()->FindWindow(rasui::CImportBsb_WizPage_Options::kPauseId));
    ASSERT_NE(pause, nullptr);
    // The box is only ticked here; the click on Next further down carries it into the sheet's
    // state.
    pause->Set3StateValue(wxCHK_CHECKED);
    // Created before the click that starts the run, because the dialog opens within that click's
    // Pump or the wait after it and blocks until it is answered.
    CProblemAnswerer answerer(qvxui::CExceptionDlg::kIdNo);
    Click(mfcx::sheetid::kNext);
    rasui::CImportBsb_WizPage_Install& install = *sheet.GetInstallPage();
    ASSERT_EQ(sheet.GetActivePage(), &install);
    WaitForWork(install);
    answerer.Stop();

    EXPECT_TRUE(sheet.GetPauseOnError());
    // The failure is the missing image of 19347's base panel, the first in the run. A count of 2
    // would mean that the run went on after No.
    EXPECT_EQ(answerer.shown, 1) << "asked once, at B19347_A";
    EXPECT_TRUE(answerer.asked) << "further operations remained";
    EXPECT_TRUE(install.IsAborted());
    // B19347_B and B19351_B, which are installed when the run does not pause, must be missing too:
    // No stops everything that comes after the failed panel.
    for (const wchar_t* key : {L"B19347_A", L"B19347_B", L"B19351_A", L"B19351_B"})
        EXPECT_FALSE(InStore(store, key)) << key;
    EXPECT_TRUE(Enabled(mfcx::sheetid::kBack));
    EXPECT_FALSE(Enabled(mfcx::sheetid::kNext));
    EXPECT_FALSE(Shown(mfcx::sheetid::kFinish));
    // After a stopped run Finish stays hidden. The Cancel button, now labelled "Close", is the way
    // out beside Back.
    EXPECT_EQ(m_sheet->FindWindow(mfcx::sheetid::kCancel)->GetLabel(), "Close");
    EXPECT_TRUE(SaveClientShot(&sheet, "bsb-install-stopped.png"));
}

TEST_F(BsbWizSheet, AFailedScanLeavesTheListEmptyWithBackOnly)
{
    // A chart beside a patch whose tile record is short: the scan fails.
    const fs::path source = m_temp.Utf8("source");
    // The chart lies in a subfolder and the patch beside it at the top, so the scan has to get
    // through both to succeed.
    fs::create_directories(source / "19351");
    fs::copy_file(kSample / "noaa_19351_Molokai-Lanai-Channel" / "19351.BSB", source / "19351" / "19351.BSB");
    bsbtest::SPatchHeaderFields fields;
    fields.name = "broken";
    fields.editionDate = "09/01/2011";
    // The record carries three values, too few for a tile. The rest of the header is ordinary, and
    // the failure is expected from this line alone.
    fields.extra.push_back("TL0001/1,2,3");
    bsbtest::WritePatch((source / "19351_01_11_92_NTM_KAP.ptc").string(), fields, 3, {});

    rasui::CImportBsb_WizSheet& sheet = Make(MakeStore());
    rasui::CImportBsb_WizPage_Begin& begin = *sheet.GetBeginPage();
    auto* edit = dynamic_cast<wxTextCtrl*>(begin.GetPanel()->FindWindow(rasui::CImportBsb_WizPage_Begin::kFolderEditId));
    ASSERT_NE(edit, nullptr);
    edit->SetValue(wxString(source.wstring() + L"/"));
    Pump(400);
    begin.RefreshDescription();
    Pump(100);
    // The Begin page accepts the folder as chart data, so the fault must come to light later, in
    // the scan that Next starts.
    ASSERT_TRUE(begin.GetDescription().holdsBsbData);
    // The failure is shown in the error dialog, with nothing left to ask about.
    CProblemAnswerer answerer(mfcx::sheetid::kOk);
    rasui::CImportBsb_WizPage_Select& select = ToSelect();
    answerer.Stop();
    // One dialog for the failed scan. The question box stays hidden because no further work could
    // be continued, unlike in the install run that pauses.
    EXPECT_EQ(answerer.shown, 1);
    EXPECT_FALSE(answerer.asked);
    EXPECT_EQ(select.GetList()->GetItemCount(), 0) << "the source of a failed scan is not kept";
    EXPECT_EQ(select.GetRows().GetRowCount(), 0u);
    // With nothing listed there is nothing to go on with, so Back is the way to another source
    // folder.
    EXPECT_TRUE(Enabled(mfcx::sheetid::kBack));
    EXPECT_FALSE(Enabled(mfcx::sheetid::kNext));
    // The failure must also be left in the page's log, where it can still be read after the dialog
    // has been closed.
    const std::wstring log = select.GetLogView()->GetValue().ToStdWstring();
    EXPECT_NE(log.find(L"Problem"), std::wstring::npos) << log;
    EXPECT_TRUE(SaveClientShot(&sheet, "bsb-select-failed.png"));
    Click(mfcx::sheetid::kBack);
    EXPECT_EQ(sheet.GetActivePage(), sheet.GetBeginPage().get());
}

} // namespace bsb_sheet_test
