/*
 * Drives the working page inside a real wizard sheet and checks its buttons, labels, log and error
 * dialog. A click on Next leads from the welcome page to CScanPage, whose Run does a short timed
 * scan; RunScan then handles events until that work is over. Tests look at the wizard in the
 * middle of the work through the atStep hook and at its final state afterwards. Closing the wizard
 * destroys the sheet, so a weak reference tells whether the plain sheet pointer may still be used.
 */
#include "../mfcx_ui/XvfbEnvironment.h"

#include <rasui/Manage_WizPage_Progress.h>

#include <env/ContextScope.h>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <chrono>
#include <functional>
#include <thread>

// Declared by hand so that the GTK headers are not needed. The C linkage and the int result, GTK's
// gboolean, must match the library's function.
extern "C" int gtk_window_get_deletable(void* window);

using namespace mfcx_ui_test;
using mfcx::sheetid::kBack;
using mfcx::sheetid::kCancel;
using mfcx::sheetid::kFinish;
using mfcx::sheetid::kNext;

namespace {

// Stands before the working page so that the scan starts with a click on Next and not when the
// sheet is created.
class CWelcomePage : public mfcx::CXPropPage {
public:
    CWelcomePage() : CXPropPage(0, L"Welcome", true) { SetTemplateSize(wxSize(440, 280)); }

protected:
    void CreateControls() override
    {
        new wxStaticText(GetPanel(), wxID_ANY, "The BSB charts of the folder will be scanned.", wxPoint(10, 10),
                         wxSize(420, 20));
    }
};

// The ids must be those of the controls the page creates. The table is passed on by pointer and
// count, and as a namespace constant it outlives the pages.
const mfcx::SAnchorRow kScanAnchors[] = {{qvxui::kLogViewId, 1, 1},
                                         {qvxui::kOperationBarId, 1, 0},
                                         {qvxui::kActionTextId, 1, 0},
                                         {rasui::CManage_WizPage_Progress::kBottomLineId, 1, 2}};

// A working page whose work is one scan of 100 checked steps; a hook acts
// at a step, and the work may fail at one.
class CScanPage : public rasui::CManage_WizPage_Progress {
public:
    CScanPage() : CManage_WizPage_Progress(kScanAnchors, int(std::size(kScanAnchors)), nullptr, 0, nullptr)
    {
        SetTemplateSize(wxSize(440, 280));
    }
    // Called before each step is reported, so whatever it does takes effect in that same step.
    std::function<void(int step)> atStep;
    // Steps count from 1, so 0 means that the work does not fail.
    int failAt = 0;
    int runs = 0;
    int lastStep = 0;
    // Set only at the very end of Run, so it stays false after a stop or a failure.
    bool done = false;

protected:
    void CreateControls() override
    {
        wxPanel* p = GetPanel();
        // The label starts empty and gets its text later; without wxST_NO_AUTORESIZE it would
        // resize itself to each new text and lose its width.
        new wxStaticText(p, qvxui::kActionTextId, "", wxPoint(10, 8), wxSize(420, 18), wxST_NO_AUTORESIZE);
        new wxGauge(p, qvxui::kOperationBarId, 100, wxPoint(10, 30), wxSize(420, 16));
        CreateLogView(wxPoint(10, 54), wxSize(420, 180));
        new wxStaticText(p, kBottomLineId, "", wxPoint(10, 244), wxSize(420, 18), wxST_NO_AUTORESIZE);
    }
    void Run() override
    {
        // Counted before anything else, because RunScan takes the change as the sign that a new
        // run has begun.
        ++runs;
        done = false;
        const env::CContextScope scope(L"Scanning the source folder", L"/media/bsb/", L"ScanPage.cpp", 30);
        Start(100, L"Scanning BSB charts");
        Log(0, L"12:00:00\tScan started");
        for (int step = 1; step <= 100; ++step) {
            // Makes the scan last at least 400 ms, 100 steps of 4 ms each, far below the 20
            // seconds RunScan allows.
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
            if (atStep)
                atStep(step);
            // Thrown before the step is reported, so failAt 20 leaves lastStep at 19.
            if (step == failAt)
                throw env::CExceptionUser(L"The folder holds no BSB charts", L"", L"ScanPage.cpp", 44);
            Step(true);
            lastStep = step;
        }
        Log(0, L"12:00:01\tScan finished");
        // The page itself offers Back and Finish when its work succeeds. A stop or a failure
        // leaves Run earlier and does not get here.
        GetSheet()->SetWizardButtons(mfcx::kWizardBack | mfcx::kWizardFinish, false);
        done = true;
    }
};

// Ends the error dialog the page shows, with a picture of it.
class CProblemAnswerer : public wxTimer {
public:
    // A modal dialog holds up the code that opened it until it is ended. The timer still fires in
    // the dialog's own event loop and looks for it every 80 ms.
    explicit CProblemAnswerer(int answer) : m_answer(answer) { Start(80); }
    int shown = 0;
    bool asked = false;
    void Notify() override
    {
        // EndModal needs a dialog that is running modally, hence the IsModal test. At most one
        // dialog is ended per tick.
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* dlg = dynamic_cast<qvxui::CExceptionDlg*>(top); dlg && dlg->IsModal()) {
                ++shown;
                asked = dlg->FindWindow(qvxui::CExceptionDlg::kQuestionBoxId) &&
                        dlg->FindWindow(qvxui::CExceptionDlg::kQuestionBoxId)->IsShown();
                // The picture has to be taken before EndModal, while the dialog is still on the
                // screen.
                SaveClientShot(dlg, "raster-progress-problem-dialog.png");
                dlg->EndModal(m_answer);
                return;
            }
    }

private:
    int m_answer;
};

bool CloseEnabled(wxWindow* window)
{
    return gtk_window_get_deletable(window->GetHandle()) != 0;
}

class ManageWizPageProgressWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveDisplay())
            GTEST_SKIP() << "no display (Xvfb) for the window tests";
        m_page = std::make_shared<CScanPage>();
        m_sheet = new mfcx::CXPropSheet(nullptr, true);
        m_sheet->SetWizardMode();
        m_sheet->AddPage(std::make_shared<CWelcomePage>());
        m_sheet->AddPage(m_page);
        ASSERT_TRUE(m_sheet->Create(nullptr, "Import BSB charts"));
        wxTheApp->SetTopWindow(m_sheet);
        // Becomes null when the sheet is destroyed, whereas m_sheet keeps its old address. Once a
        // test has closed the wizard, only this one may be consulted.
        m_weakSheet = m_sheet;
        Pump(200);
    }
    void TearDown() override
    {
        // TearDown also runs after SetUp has skipped the test, and then there is no sheet to take
        // down.
        if (!HaveDisplay())
            return;
        wxTheApp->SetTopWindow(nullptr);
        // The weak reference is tested first, so m_sheet is used only while the sheet exists. A
        // sheet already on its way out is not destroyed a second time.
        if (m_weakSheet && !m_sheet->IsBeingDeleted())
            m_sheet->Destroy();
        // Destroy on a top-level window only schedules the deletion, which then happens while
        // events are handled.
        Pump(100);
    }
    wxWindow* Button(int id) { return m_sheet->FindWindow(id); }
    // Sends the button's event directly, so its handlers have run when this returns. A disabled
    // button would get the event too, which is why tests check IsEnabled themselves. The id must
    // belong to an existing control.
    void Click(int id)
    {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(Button(id));
        Button(id)->GetEventHandler()->ProcessEvent(event);
    }
    // Next to the working page, then until its work is over.
    void RunScan()
    {
        // The page is not running yet right after the click. Waiting for the count to change as
        // well keeps the loop from ending before the work has begun.
        const int before = m_page->runs;
        Click(kNext);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        do
            Pump(30);
        while ((m_page->runs == before || m_page->IsRunning()) && std::chrono::steady_clock::now() < end);
        ASSERT_FALSE(m_page->IsRunning());
        Pump(100);
    }
    std::wstring BottomLine()
    {
        return m_page->GetPanel()->FindWindow(rasui::CManage_WizPage_Progress::kBottomLineId)->GetLabel().ToStdWstring();
    }

    std::shared_ptr<CScanPage> m_page;
    mfcx::CXPropSheet* m_sheet = nullptr;
    wxWeakRef<wxWindow> m_weakSheet;
};

} // namespace

TEST_F(ManageWizPageProgressWindow, TheWorkRunsInTheWizardWithStopAndFinishClosesIt)
{
    bool sawRunning = false;
    m_page->atStep = [&](int step) {
        if (step != 50)
            return;
        // The whole state is taken in one moment during the work. Back and Next are expected to be
        // disabled but Finish to be hidden, so the tests on them differ.
        sawRunning = m_page->IsRunning() && Button(kCancel)->GetLabel() == "Stop" && Button(kCancel)->IsEnabled() &&
                     !Button(kBack)->IsEnabled() && !Button(kNext)->IsEnabled() && !Button(kFinish)->IsShown() &&
                     !CloseEnabled(m_sheet);
        EXPECT_TRUE(SaveClientShot(m_sheet, "raster-progress-running.png"));
    };
    RunScan();
    EXPECT_TRUE(sawRunning) << "no wizard button, Close greyed and Stop while the work runs";
    EXPECT_TRUE(m_page->done);
    EXPECT_EQ(Button(kCancel)->GetLabel(), "Cancel");
    EXPECT_TRUE(CloseEnabled(m_sheet));
    EXPECT_TRUE(Button(kFinish)->IsShown() && Button(kFinish)->IsEnabled());
    const std::wstring log = m_page->GetLogView()->GetValue().ToStdWstring();
    EXPECT_NE(log.find(L"12:00:01\tScan finished\n"), std::wstring::npos);

    Click(kFinish);
    Pump(200);
    EXPECT_FALSE(m_weakSheet) << "Finish closes the wizard";
}

TEST_F(ManageWizPageProgressWindow, StopEndsTheWorkAtItsNextStepThenCloseEndsTheWizard)
{
    bool disabledAtOnce = false;
    m_page->atStep = [&](int step) {
        if (step == 30) {
            // Clicked before step 30 is reported, so that step throws and lastStep stays at 29.
            Click(kCancel);
            disabledAtOnce = !Button(kCancel)->IsEnabled();
            EXPECT_TRUE(m_weakSheet && m_sheet->IsShown()) << "Stop does not close the wizard";
        }
    };
    RunScan();
    EXPECT_TRUE(disabledAtOnce) << "Stop is disabled at once";
    EXPECT_EQ(m_page->lastStep, 29) << "the work ended at its next checked step";
    EXPECT_TRUE(m_page->IsAborted());
    EXPECT_EQ(Button(kCancel)->GetLabel(), "Close");
    EXPECT_TRUE(Button(kCancel)->IsEnabled());
    EXPECT_EQ(BottomLine(), L"Press 'Close' to close this wizard");
    EXPECT_TRUE(Button(kBack)->IsEnabled());
    EXPECT_FALSE(Button(kNext)->IsEnabled());
    EXPECT_TRUE(CloseEnabled(m_sheet));
    EXPECT_TRUE(SaveClientShot(m_sheet, "raster-progress-stopped.png"));

    // Back and Next run the work again, from a reset monitor.
    Click(kBack);
    Pump(100);
    // Without this the hook would press Stop again at step 30 of the second run.
    m_page->atStep = nullptr;
    RunScan();
    EXPECT_EQ(m_page->runs, 2);
    EXPECT_TRUE(m_page->done);
    EXPECT_FALSE(m_page->IsAborted());
    EXPECT_EQ(Button(kCancel)->GetLabel(), "Cancel");

    // The button that stopped the first run now closes the wizard, because no work is running.
    Click(kCancel);
    Pump(200);
    EXPECT_FALSE(m_weakSheet) << "Cancel after the work closes the wizard";
}

TEST_F(ManageWizPageProgressWindow, AFailureShowsTheErrorDialogAndLeavesBackOnly)
{
    m_page->failAt = 20;
    // Has to exist before RunScan, since the dialog opens during that call and would otherwise
    // wait there with nobody to end it.
    CProblemAnswerer answerer(qvxui::CExceptionDlg::kIdNo);
    RunScan();
    EXPECT_EQ(answerer.shown, 1);
    EXPECT_FALSE(answerer.asked) << "nothing remains to ask about";
    EXPECT_TRUE(Button(kBack)->IsEnabled());
    EXPECT_FALSE(Button(kNext)->IsEnabled());
    EXPECT_FALSE(Button(kFinish)->IsShown());
    EXPECT_EQ(Button(kCancel)->GetLabel(), "Close");
    EXPECT_EQ(BottomLine(), L"Press 'Close' to close this wizard");
    const std::wstring log = m_page->GetLogView()->GetValue().ToStdWstring();
    // The log puts "Problem: " before the exception's text, and the newline in the search shows
    // that the text ends the line.
    EXPECT_NE(log.find(L"Problem: The folder holds no BSB charts\n"), std::wstring::npos) << log;
    EXPECT_TRUE(SaveClientShot(m_sheet, "raster-progress-failed.png"));
}
