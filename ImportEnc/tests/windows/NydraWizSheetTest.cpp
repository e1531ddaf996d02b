// The update-service wizard on the private display, against the update
// service's mock: the options page with and without a saved provider, the
// download page run to Back and Finish with its steps on the instruction
// line, Stop during the downloads, a failed cell with "Pause on error"
// checked and a refused catalogue in the error dialog, and the cell
// manager's "Update from Internet..." running the wizard modally and
// refilling its list afterwards.
#include "WizardTestSupport.h"

#include "../UpdateServiceRoutes.h"

#include "senc/ChartUpdateRun.h"
#include "senc/ModelCellBuilder.h"
#include "wizard/CellManagerDlg.h"
#include "wizard/NydraWizPages.h"

#include <plat/MessageLoop.h>
#include <pvcui/DateTimeFormatter.h>
#include <qvx/Logger.h>
#include <qvx/ProfileLocalMachine.h>
#include <qvx/ProfilePrivate.h>
#include <qvxui/ExceptionDlg.h>
#include <s57/store/SencFolderName.h>

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/gauge.h>
#include <wx/radiobut.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace nydra_sheet_test {

using namespace mfcx_ui_test;
using enc_wizard_test::Label;
namespace fs = std::filesystem;

namespace {

// Runs the real wizard sheet against a local mock service and reads back what a user would see:
// labels, page flags, gauges, log text and problem dialogs. The fixture's SetUp prepares the mock,
// the cell builder and the log probe; a download test then sets its routes, opens the sheet with
// ShowSheet and calls RunDownload, which clicks through and pumps events until an outcome is
// there. Meanwhile m_probe samples the instruction line at each logged line and can stop the run
// from there. The cell manager's test opens the wizard modally, so a timer does the clicking from
// inside that modal loop.
const fs::path kSheetUs4 = fs::path(QV_SHARED_DATA) / "s57" / "noaa_US4MD81M" / "US4MD81M";
const fs::path kSheetUs5 = fs::path(QV_SHARED_DATA) / "s57" / "noaa_US5HA24M" / "US5HA24M";
const std::wstring kStep1 = L"Preparing to install charts (Step 1 of 2)";
const std::wstring kStep2 = L"Installing charts (Step 2 of 2)";

// Every line the monitors log to destination 0, with the download page's
// instruction line as it read then; it can press Stop once a line starts
// with a given text.
class CLineProbe : public qvx::CLogger::CDestination {
public:
    void Write(const std::wstring& text) override
    {
        // The label is sampled now because it will have moved on by the end of the run. Lines
        // logged before ShowSheet has set page are kept with an empty instruction.
        lines.push_back({text, page ? Label(page->GetPanel(), s57ui::kInstructionLineId) : L""});
        // rfind from position 0 is a prefix test, which an empty stopAt would pass for every line,
        // hence the check for empty.
        if (page && !stopAt.empty() && text.rfind(stopAt, 0) == 0 && !stopped) {
            // Set before the call below, so a matching line logged while OnQueryCancel runs cannot
            // press Stop a second time.
            stopped = true;
            // OnQueryCancel answers whether the sheet may close, so false is the refusal recorded
            // here.
            stopRefused = !page->OnQueryCancel();
        }
    }
    // The instruction line when the first line starting with prefix came.
    std::wstring InstructionAt(const std::wstring& prefix) const
    {
        for (const auto& [text, instruction] : lines)
            if (text.rfind(prefix, 0) == 0)
                return instruction;
        // A text that no instruction line carries, so a missing log line fails the comparison with
        // its reason instead of looking like an empty label.
        return L"<no such line>";
    }
    // Compares the whole line, unlike the prefix search in InstructionAt.
    bool Has(const std::wstring& text) const
    {
        for (const auto& line : lines)
            if (line.first == text)
                return true;
        return false;
    }
    // Borrowed from the sheet, not owned; ShowSheet points it at the download page of each new
    // sheet.
    s57ui::CImportEnc_Nydra_WizPage_Download* page = nullptr;
    std::wstring stopAt;
    bool stopped = false;
    bool stopRefused = false;
    std::vector<std::pair<std::wstring, std::wstring>> lines;
};

// A button's click, as the toolkit delivers it.
void Click(wxWindow* parent, int id)
{
    // A null parent and an unknown id fail in the same way. The assertion leaves only this
    // function, so the calling test runs on after a missing button.
    wxWindow* button = parent ? parent->FindWindow(id) : nullptr;
    ASSERT_NE(button, nullptr) << id;
    const wxEventType type = dynamic_cast<wxRadioButton*>(button) ? wxEVT_RADIOBUTTON : wxEVT_BUTTON;
    // A made-up event does not change the control, and SetValue sends no event of its own. The
    // button is therefore checked first and the event sent after it, so a handler that reads the
    // button sees the new state.
    if (auto* radio = dynamic_cast<wxRadioButton*>(button))
        radio->SetValue(true);
    wxCommandEvent click(type, id);
    click.SetEventObject(button);
    // The event is handled before this returns and, being a command event, can travel up to the
    // panel or sheet. If a handler opens a modal dialog, Click returns only once that dialog has
    // closed.
    button->GetEventHandler()->ProcessEvent(click);
}

// False stands for an unchecked button, but also for a null parent, a missing id or a window that
// is no radio button.
bool Checked(wxWindow* parent, int id)
{
    auto* radio = parent ? dynamic_cast<wxRadioButton*>(parent->FindWindow(id)) : nullptr;
    return radio && radio->GetValue();
}

class NydraWizSheet : public enc_wizard_test::CWizardTest {
protected:
    void SetUp() override
    {
        CWizardTest::SetUp();
        // A skip in the base class returns only from the base's SetUp, so it has to be asked for
        // here before anything else is set up.
        if (IsSkipped())
            return;
        ASSERT_GT(m_mock.Port(), 0) << "the mock service did not start";
        ::setenv("no_proxy", "127.0.0.1", 1);
        ::unsetenv("https_proxy");
        ::unsetenv("HTTPS_PROXY");
        qvx::CProfileLocalMachine(L"Web").SetString(L"CA file", m_mock.CertificateFile());
        updatetest::ServeProviders(m_mock);
        s57::UseModelCellBuilder();
        // The logger gets the address of a fixture member, so TearDown must remove it before the
        // fixture is destroyed.
        qvx::CLogger::SetGlobalDestination(0, &m_probe);
        // Ages the marker by 60 minutes. MarkerTouched asks for less than 30, so it stays false
        // until a run writes the marker again.
        fs::last_write_time(MarkerPath(), fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    void TearDown() override
    {
        // googletest calls TearDown after a skipped SetUp too, so there may be nothing registered
        // to remove.
        qvx::CLogger::RemoveGlobalDestination(0);
        s57::SetCellBuilder(nullptr);
        CWizardTest::TearDown();
    }

    // The service offering US5HA24M and, with us4, US4MD81M 31/0-31/2,
    // whose first update carries the bytes given.
    void ServeCharts(bool us4, const std::string& us4Update1 = nydractest::ReadBytes(kSheetUs4 / "US4MD81M.001"))
    {
        // Each inner pair is edition and update: {8, 0} is the base cell of edition 8, {31, 2} the
        // second update of edition 31. They must match the numbers given to ServeChart below.
        std::vector<updatetest::SRunCell> cells = {{"US5HA24M", {{8, 0}}}};
        if (us4)
            cells.push_back({"US4MD81M", {{31, 0}, {31, 1}, {31, 2}}});
        // Only the catalogue depends on us4. The US4MD81M files are routed in either case, but
        // without an entry here the service does not offer them.
        updatetest::ServeCatalogue(m_mock, cells, "2025-09-23T14:30:05", false);
        updatetest::ServeChart(m_mock, "US5HA24M", 8, 0, kSheetUs5 / "US5HA24M.000");
        updatetest::ServeChart(m_mock, "US4MD81M", 31, 0, kSheetUs4 / "US4MD81M.000");
        // The bytes go out under the name US4MD81M.001 whatever they hold, which lets a test pass
        // the content of another update and make this cell fail.
        updatetest::ServeChartBytes(m_mock, "US4MD81M", 31, 1, L"US4MD81M.001", us4Update1);
        updatetest::ServeChart(m_mock, "US4MD81M", 31, 2, kSheetUs4 / "US4MD81M.002");
    }

    s57ui::CImportEnc_Nydra_WizSheet& ShowSheet(const std::wstring& base)
    {
        // A test that opens a second sheet first destroys m_sheet, sets it to null and pumps.
        auto& sheet = Show(new s57ui::CImportEnc_Nydra_WizSheet(m_senc, nullptr, base));
        m_probe.page = sheet.GetDownloadPage();
        return sheet;
    }
    // NOAA chosen on the options page, then Next: the download runs to its end.
    s57ui::CImportEnc_Nydra_WizPage_Download& RunDownload(s57ui::CImportEnc_Nydra_WizSheet& sheet,
                                                          bool pauseOnError = false)
    {
        wxWindow* options = sheet.GetOptionsPage()->GetPanel();
        // The provider comes before Next, because the options page leaves Next off until one is
        // chosen.
        Click(options, s57ui::kNoaaButtonId);
        if (auto* pause = dynamic_cast<wxCheckBox*>(options->FindWindow(s57ui::kPauseOnErrorId)))
            pause->SetValue(pauseOnError);
        Click(&sheet, mfcx::sheetid::kNext);
        s57ui::CImportEnc_Nydra_WizPage_Download& page = *sheet.GetDownloadPage();
        // The outcome is negative until a run has ended, so waiting for IsRunning alone could
        // return before the run has begun.
        PumpUntil([&] { return page.GetLastOutcome() >= 0 && !page.IsRunning(); });
        // Lets events still queued at the end of the run reach the labels, gauges and log before
        // the test reads them.
        Pump(100);
        return page;
    }
    // The toolkit's events and the thread's own loop until done, at most
    // four minutes.
    void PumpUntil(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(4);
        // Running out of time is not reported here; the wait just ends, and the caller's check of
        // the outcome then fails.
        while (!done() && std::chrono::steady_clock::now() < end) {
            Pump(20);
            // Both loops get a turn in each round, since the toolkit's pump and the thread's own
            // message loop are separate. Work posted to one would otherwise wait while the other
            // runs.
            plat::thread::CMessageLoop::ForThisThread().PumpUntil(done, 30);
        }
    }
    fs::path MarkerPath() const { return fs::path(s57::CSencFolderName(m_senc).GetMarkerFile().AsString()); }
    bool MarkerTouched() const
    {
        return fs::last_write_time(MarkerPath()) > fs::file_time_type::clock::now() - std::chrono::minutes(30);
    }
    // Finds out by trying: the lock is taken on the marker's path and let go when probe leaves
    // scope. An exception from the constructor is read as the lock being held.
    bool LockFree() const
    {
        try {
            const s57::CSencLockFile probe(MarkerPath().wstring(), false);
            return true;
        } catch (const env::CExceptionBase&) {
            return false;
        }
    }
    // Looks only for the cell's folder in the SENC, not at what is in it.
    bool Installed(const wchar_t* cell) const
    {
        return fs::exists(s57::GetSencCellFolder(m_senc, s57::SCellIdentifier::FromName(cell, 1)).AsString());
    }
    static std::wstring LogText(s57ui::CImportEnc_Nydra_WizPage_Download& page)
    {
        return page.GetLogView()->GetValue().ToStdWstring();
    }

    nydractest::CMockService m_mock;
    CLineProbe m_probe;
};

// The cell manager with its real update wizard, made modeless.
class CUpdateCellManager : public s57ui::CCellManagerDlg {
public:
    using CCellManagerDlg::CCellManagerDlg;
    bool Make() { return CreateFromTemplate(); }
};

// Drives the modal update wizard: NOAA and Next on the options page, then
// Finish once the download has ended.
class CUpdateSheetScript : public wxTimer {
public:
    // The timer starts on construction, so the script must exist before the click that opens the
    // wizard; that click does not return until the wizard closes.
    CUpdateSheetScript() { Start(100); }
    // Stays at -1 if the script never sees a finished run, which matches no outcome the test
    // accepts.
    int outcome = -1;
    bool changed = false;
    std::wstring instruction;
    int ticks = 0;
    void Notify() override
    {
        ++ticks;
        // The test holds no pointer to the sheet, which the cell manager makes itself, so it is
        // looked up by type among the open windows.
        for (wxWindow* top : wxTopLevelWindows) {
            auto* sheet = dynamic_cast<s57ui::CImportEnc_Nydra_WizSheet*>(top);
            if (!sheet || !sheet->IsModal())
                continue;
            // 2400 ticks of 100 ms are 240 seconds. Ending the modal loop here makes the test fail
            // on its outcome instead of hanging.
            if (ticks > 2400) {
                static_cast<wxDialog*>(sheet)->EndModal(mfcx::sheetid::kCancel); // four minutes: give up
                return;
            }
            s57ui::CImportEnc_Nydra_WizPage_Download* download = sheet->GetDownloadPage();
            if (m_state == 0 && sheet->GetActivePage() == sheet->GetOptionsPage()) {
                // The state moves on before the clicks, so a tick that arrives while they are
                // being handled does not click again.
                m_state = 1;
                Click(sheet->GetOptionsPage()->GetPanel(), s57ui::kNoaaButtonId);
                Click(sheet, mfcx::sheetid::kNext);
            } else if (m_state == 1 && download->GetLastOutcome() >= 0 && !download->IsRunning()) {
                m_state = 2;
                // Everything is read before Finish is clicked, because that click ends the dialog.
                outcome = download->GetLastOutcome();
                changed = sheet->IsChanged();
                instruction = Label(download->GetPanel(), s57ui::kInstructionLineId);
                Click(sheet, mfcx::sheetid::kFinish);
            }
            // Leaves the loop after the one modal sheet, as the clicks may have changed the window
            // list being walked.
            return;
        }
    }

private:
    int m_state = 0;
};

} // namespace

TEST_F(NydraWizSheet, OptionsPageOffersNextOnlyOnceAProviderIsCheckedAndNextWritesTheSettings)
{
    auto& sheet = ShowSheet(m_mock.Base());
    ASSERT_EQ(sheet.GetActivePage(), sheet.GetOptionsPage()) << "a current SENC starts on the options page";
    s57ui::CImportEnc_Nydra_WizPage_Options& options = *sheet.GetOptionsPage();
    wxWindow* panel = options.GetPanel();
    EXPECT_EQ(options.GetCaption(), L"ENC Velmora - Choose Which Chart Provider to Update");
    for (int id : s57ui::kProviderButtonIds)
        EXPECT_FALSE(Checked(panel, id)) << "no saved provider: no button checked (" << id << ")";
    EXPECT_EQ(Label(panel, s57ui::kNoaaButtonId), L"Update Charts for US Waters from NOAA");
    EXPECT_EQ(Label(panel, s57ui::kPrimarButtonId), L"Update Charts from PRIMAR");
    EXPECT_EQ(Label(panel, s57ui::kAvcsButtonId), L"Update Charts from AVCS");
    EXPECT_EQ(Label(panel, s57ui::kPauseOnErrorId), L"Pause on error");
    EXPECT_EQ(Label(panel, s57ui::kInstructionLineId), L"Click a button to decide what to update.");
    // No flag at all means neither Back, Next nor Finish is offered; choosing PRIMAR below turns
    // on Next alone.
    EXPECT_EQ(sheet.GetWizardFlags(), 0u) << "Next is off";
    EXPECT_TRUE(sheet.FindWindow(mfcx::sheetid::kCancel)->IsShown());
    Pump(100);
    EXPECT_TRUE(SaveClientShot(&sheet, "enc-update-options-none.png"));

    Click(panel, s57ui::kPrimarButtonId);
    Pump(50);
    EXPECT_EQ(sheet.GetWizardFlags(), mfcx::kWizardNext);
    EXPECT_EQ(Label(panel, s57ui::kInstructionLineId), L"Press 'Next' to update your charts");
    EXPECT_TRUE(sheet.FindWindow(mfcx::sheetid::kCancel)->IsShown());
    EXPECT_EQ(sheet.GetProvider(), s57::kProviderPrimar);
    dynamic_cast<wxCheckBox*>(panel->FindWindow(s57ui::kPauseOnErrorId))->SetValue(true);
    EXPECT_TRUE(sheet.PauseOnError()) << "the check box as it stands";
    panel->Refresh();
    Pump(300);
    EXPECT_TRUE(SaveClientShot(&sheet, "enc-update-options.png"));
    // Called directly instead of clicking Next, so that the returned page id can be checked. The
    // settings it writes are read back just below.
    EXPECT_EQ(options.OnWizardNext(), int(s57ui::kPageNydraDownload));
    {
        qvx::CProfilePrivate profile(L"Install settings");
        // The fallback "absent" tells a value that was never written from one that was written
        // wrongly.
        EXPECT_EQ(profile.GetString(L"Provider", L"absent", false), L"1");
        EXPECT_EQ(profile.GetString(L"Pause on error", L"absent", false), L"1");
    }
    // Destroying a top-level window is put off until the event loop runs, so the pointer is
    // cleared and events are pumped before the next sheet opens.
    m_sheet->Destroy();
    m_sheet = nullptr;
    Pump(100);

    // A saved PRIMAR checks its button when the page opens.
    auto& again = ShowSheet(m_mock.Base());
    wxWindow* reopened = again.GetOptionsPage()->GetPanel();
    EXPECT_TRUE(Checked(reopened, s57ui::kPrimarButtonId));
    EXPECT_FALSE(Checked(reopened, s57ui::kNoaaButtonId));
    EXPECT_FALSE(Checked(reopened, s57ui::kAvcsButtonId));
    EXPECT_TRUE(dynamic_cast<wxCheckBox*>(reopened->FindWindow(s57ui::kPauseOnErrorId))->GetValue());
    // The saved provider alone turns Next on, without a click.
    EXPECT_EQ(again.GetWizardFlags(), mfcx::kWizardNext);
    Pump(200);
    EXPECT_TRUE(SaveClientShot(&again, "enc-update-options-saved.png"));
}

TEST_F(NydraWizSheet, DownloadPageShowsItsStepsOnTheInstructionLineAndEndsWithBackAndFinish)
{
    ServeCharts(false);
    auto& sheet = ShowSheet(m_mock.Base());
    s57ui::CImportEnc_Nydra_WizPage_Download& page = RunDownload(sheet);
    ASSERT_EQ(page.GetLastOutcome(), s57::kOutcomeSucceeded) << LogText(page);
    // The probe's samples show the order: the catalogue line arrived while step 1 stood on the
    // page, the install line during step 2.
    EXPECT_EQ(m_probe.InstructionAt(L"NOAA catalogue downloaded"), kStep1);
    EXPECT_EQ(m_probe.InstructionAt(L"Installed US5HA24M"), kStep2);
    // The step texts belong to the instruction line only. They must be neither logged as lines of
    // their own nor, as checked below, appear in the page's log view.
    EXPECT_FALSE(m_probe.Has(kStep1));
    EXPECT_FALSE(m_probe.Has(kStep2));
    const std::wstring log = LogText(page);
    EXPECT_NE(log.find(L"Installed US5HA24M"), std::wstring::npos) << log;
    EXPECT_EQ(log.find(L"Step 1 of 2"), std::wstring::npos) << log;
    EXPECT_EQ(log.find(L"Step 2 of 2"), std::wstring::npos) << log;
    EXPECT_EQ(page.GetOperationBar()->GetValue(), 100);
    EXPECT_EQ(page.GetBatchBar()->GetValue(), 100);
    EXPECT_EQ(Label(page.GetPanel(), s57ui::kInstructionLineId), L"Click 'Finish' or 'Back'");
    EXPECT_EQ(sheet.GetWizardFlags(), mfcx::kWizardBack | mfcx::kWizardFinish);
    EXPECT_TRUE(sheet.IsChanged());
    EXPECT_EQ(sheet.FindWindow(mfcx::sheetid::kCancel)->GetLabel(), "Cancel");
    EXPECT_TRUE(LockFree());
    EXPECT_TRUE(MarkerTouched());
    EXPECT_TRUE(Installed(L"US5HA24M"));
    EXPECT_EQ(page.OnWizardBack(), int(s57ui::kPageNydraOptions));
    EXPECT_TRUE(SaveClientShot(&sheet, "enc-update-finished.png"));
}

TEST_F(NydraWizSheet, StopDuringTheDownloadsKeepsTheSheetWithBackAndFinish)
{
    ServeCharts(true);
    // Stop is pressed from inside the log call for this download, while the run is still going and
    // US5HA24M is not yet installed.
    m_probe.stopAt = L"Downloaded US4MD81M";
    auto& sheet = ShowSheet(m_mock.Base());
    s57ui::CImportEnc_Nydra_WizPage_Download& page = RunDownload(sheet);
    EXPECT_TRUE(m_probe.stopped);
    EXPECT_TRUE(m_probe.stopRefused) << "Stop during the run keeps the sheet";
    EXPECT_EQ(page.GetLastOutcome(), s57::kOutcomeCancelled);
    const std::wstring log = LogText(page);
    EXPECT_NE(log.find(L"Import operation cancelled"), std::wstring::npos) << log;
    EXPECT_EQ(Label(page.GetPanel(), s57ui::kInstructionLineId), L"Cancelled - Click 'Finish' or 'Back'");
    EXPECT_EQ(sheet.GetWizardFlags(), mfcx::kWizardBack | mfcx::kWizardFinish);
    EXPECT_TRUE(sheet.IsShown());
    EXPECT_FALSE(Installed(L"US5HA24M"));
    EXPECT_TRUE(LockFree());
    // The same call that refused during the run now agrees, so the answer depends on whether a run
    // is going on.
    EXPECT_TRUE(page.OnQueryCancel()) << "after the run Cancel lets the sheet go";
    EXPECT_TRUE(SaveClientShot(&sheet, "enc-update-cancelled.png"));
}

TEST_F(NydraWizSheet, AFailedCellAsksWithPauseOnErrorARefusedCatalogueOrAnUnreachableServiceIsShownThenFails)
{
    {
        // US4MD81M's first update carries update number 2, so that cell
        // fails while US5HA24M, one cell at a time, still waits.
        ServeCharts(true, nydractest::ReadBytes(kSheetUs4 / "US4MD81M.002"));
        auto& sheet = ShowSheet(m_mock.Base());
        // Set before the run starts. With more runners US5HA24M could be installed before the
        // other cell fails, and there would be nothing left to ask about.
        sheet.GetDownloadPage()->GetDownload().SetMaxRunners(1);
        // Must exist before RunDownload, since the problem dialog opens and is answered while that
        // function pumps events.
        enc_wizard_test::CProblemAnswerer answerer(qvxui::CExceptionDlg::kIdNo);
        s57ui::CImportEnc_Nydra_WizPage_Download& page = RunDownload(sheet, true);
        EXPECT_EQ(answerer.shown, 1);
        EXPECT_TRUE(answerer.asked) << "a cell remained";
        EXPECT_EQ(answerer.title, L"Failed to install cell.");
        // Answering No to the question counts as a cancellation, not a failure; the refused
        // catalogue below ends as failed, since nothing was asked.
        EXPECT_EQ(page.GetLastOutcome(), s57::kOutcomeCancelled) << LogText(page);
        EXPECT_FALSE(Installed(L"US5HA24M")) << "No stopped the installation";
        EXPECT_EQ(Label(page.GetPanel(), s57ui::kInstructionLineId), L"Cancelled - Click 'Finish' or 'Back'");
        EXPECT_TRUE(LockFree());
        m_sheet->Destroy();
        m_sheet = nullptr;
        Pump(100);
    }
    {
        // Replaces only the catalogue's answer with a 404. The provider list from SetUp is still
        // served, so the run gets past the providers and fails at the catalogue.
        m_mock.Route("/svc/Catalog/Get/" + updatetest::kRunNoaaId + "?APIVersion=1.0", 404);
        auto& sheet = ShowSheet(m_mock.Base());
        enc_wizard_test::CProblemAnswerer answerer(qvxui::CExceptionDlg::kIdNo);
        s57ui::CImportEnc_Nydra_WizPage_Download& page = RunDownload(sheet, true);
        EXPECT_EQ(answerer.shown, 1) << "the problem is shown";
        EXPECT_FALSE(answerer.asked) << "nothing remains to ask about";
        EXPECT_EQ(page.GetLastOutcome(), s57::kOutcomeFailed);
        const std::wstring log = LogText(page);
        const size_t problem = log.find(L"Problem: ");
        // Must hold before the position is compared with that of the closing line, which shows
        // that the problem is logged ahead of the outcome.
        ASSERT_NE(problem, std::wstring::npos) << log;
        EXPECT_LT(problem, log.find(L"Import operation failed")) << log;
        EXPECT_EQ(log.find(L"Import operation cancelled"), std::wstring::npos) << log;
        EXPECT_EQ(Label(page.GetPanel(), s57ui::kInstructionLineId), L"Click 'Finish' or 'Back'");
        EXPECT_EQ(sheet.GetWizardFlags(), mfcx::kWizardBack | mfcx::kWizardFinish);
        EXPECT_TRUE(LockFree());
        EXPECT_TRUE(SaveClientShot(&sheet, "enc-update-refused.png"));
        m_sheet->Destroy();
        m_sheet = nullptr;
        Pump(100);
    }
    for (const std::wstring& address : {std::wstring(L"not a url"), std::wstring(L"https://127.0.0.1:9/svc")}) {
        // An address that is no URL, and one where nothing answers: said
        // plainly, with the address and without places in the code.
        auto& sheet = ShowSheet(address);
        enc_wizard_test::CProblemAnswerer answerer(qvxui::CExceptionDlg::kIdNo);
        s57ui::CImportEnc_Nydra_WizPage_Download& page = RunDownload(sheet, true);
        EXPECT_EQ(answerer.shown, 1);
        // The address stands between two separators, as in "could not be reached - not a url - "
        // followed by the cause.
        EXPECT_NE(answerer.report.find(L"The chart update service could not be reached - " + address + L" - "),
                  std::wstring::npos)
            << answerer.report;
        EXPECT_EQ(answerer.report.find(L"RequestProviders("), std::wstring::npos) << answerer.report;
        EXPECT_EQ(page.GetLastOutcome(), s57::kOutcomeFailed);
        const std::wstring log = LogText(page);
        EXPECT_EQ(log.find(L"Import operation cancelled"), std::wstring::npos) << log;
        EXPECT_EQ(log.find(L"RequestProviders("), std::wstring::npos) << log;
        EXPECT_EQ(Label(page.GetPanel(), s57ui::kInstructionLineId), L"Click 'Finish' or 'Back'");
        m_sheet->Destroy();
        m_sheet = nullptr;
        Pump(100);
    }
}

TEST_F(NydraWizSheet, UpdateFromInternetRunsTheWizardAndTheCellManagerRefillsItsList)
{
    ServeCharts(false);
    // The cell manager builds the wizard itself, so the mock's address reaches it through the
    // machine profile and not through a constructor argument.
    qvx::CProfileLocalMachine(L"Web").SetString(L"Nydra", m_mock.Base());
    auto* dialog = new CUpdateCellManager(s57::CSencFolderName(m_senc), 2, 3, nullptr,
                                          std::make_shared<pvcui::CDateTimeFormatterDB>(), std::nullopt);
    ASSERT_TRUE(dialog->Make());
    dialog->Show();
    Pump(200);
    EXPECT_EQ(dialog->GetCellsList()->GetItemCount(), 0);
    {
        // The block ends the script, and with it the timer, as soon as the wizard has closed. Its
        // results are complete when Click returns.
        CUpdateSheetScript script;
        Click(dialog, s57ui::CCellManagerDlg::kUpdateId);
        EXPECT_EQ(script.outcome, s57::kOutcomeSucceeded);
        EXPECT_TRUE(script.changed);
        EXPECT_EQ(script.instruction, L"Click 'Finish' or 'Back'");
    }
    Pump(100);
    // An assertion, because the next line reads row 0 and needs it to exist.
    ASSERT_EQ(dialog->GetCellsList()->GetItemCount(), 1) << "the list is refilled after Finish";
    EXPECT_EQ(dialog->GetCellsList()->GetItemText(0, s57ui::kColumnCell), L"US5HA24M");
    dialog->Destroy();
    Pump(50);
}

} // namespace nydra_sheet_test
