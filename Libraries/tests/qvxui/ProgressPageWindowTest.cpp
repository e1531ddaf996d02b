/*
 * Runs a progress page inside a real wizard sheet and checks bars, log, message boxes, buttons and
 * notifications. Make puts a welcome page first; clicking Next activates the batch page, which
 * queues its work so that it runs from the event loop. SetProgress pumps messages during the
 * batch, which lets queued clicks act in the middle of it, and a timer answers the message boxes.
 * The sheet is a raw pointer ended through Destroy or its own Close, while the test's shared
 * pointer keeps the batch page alive beyond it.
 */
#include "../mfcx_ui/XvfbEnvironment.h"

#include <qvxui/ProgressMonitorPropPage.h>

#include <env/ContextScope.h>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace mfcx_ui_test;
using mfcx::sheetid::kCancel;
using mfcx::sheetid::kNext;

namespace {

// Comes first in the wizard so that the batch page is not active at once, and the test can bind
// its handler before Next starts the work.
class CWelcomePage : public mfcx::CXPropPage {
public:
    CWelcomePage() : CXPropPage(0, L"Welcome", true) { SetTemplateSize(wxSize(420, 260)); }

protected:
    void CreateControls() override
    {
        // The panel owns its child controls and deletes them, so the pointer is not kept.
        new wxStaticText(GetPanel(), wxID_ANY, "Three charts will be imported.", wxPoint(10, 10), wxSize(400, 20));
    }
};

// The log view grows with the page; the texts and bars stay on top.
const mfcx::SAnchorRow kProgressAnchors[] = {{qvxui::kLogViewId, 1, 1},      {qvxui::kOperationBarId, 1, 0},
                                             {qvxui::kBatchBarId, 1, 0},     {qvxui::kOperationPercentId, 2, 0},
                                             {qvxui::kBatchPercentId, 2, 0}, {qvxui::kActionTextId, 1, 0}};

// A progress page running a made-up batch of three imports when activated;
// the second fails. Hooks let the test act at a given step.
class CBatchPage : public qvxui::CProgressMonitorPropPage {
public:
    explicit CBatchPage(bool full = true)
        : CProgressMonitorPropPage(kProgressAnchors, int(std::size(kProgressAnchors)), 0, L"Import", true, 2),
          m_full(full)
    {
        SetTemplateSize(wxSize(420, 260));
    }
    std::function<void(int op, int step)> atStep;
    // Set at the first activation and not cleared, so a page object runs its batch once; running
    // covers the time inside Run.
    bool ran = false;
    bool running = false;

    bool OnSetActive() override
    {
        const bool active = CProgressMonitorPropPage::OnSetActive();
        if (active && !ran) {
            ran = true;
            GetSheet()->SetWizardButtons(0, true);
            // Run pumps messages and takes a while, so it is queued to start after the activation
            // has returned. The queued call holds a pointer to this page, which has to outlive it.
            GetPanel()->CallAfter([this] { Run(); });
        }
        return active;
    }

protected:
    void CreateControls() override
    {
        wxPanel* p = GetPanel();
        // The small page gets the operation bar alone, so five of the six anchor rows name ids
        // without a control there.
        if (m_full) {
            new wxStaticText(p, qvxui::kActionTextId, "", wxPoint(10, 8), wxSize(340, 18), wxST_NO_AUTORESIZE);
            new wxStaticText(p, qvxui::kOperationPercentId, "", wxPoint(360, 30), wxSize(50, 18));
            new wxGauge(p, qvxui::kBatchBarId, 100, wxPoint(10, 56), wxSize(340, 16));
            new wxStaticText(p, qvxui::kBatchPercentId, "", wxPoint(360, 56), wxSize(50, 18));
            CreateLogView(wxPoint(10, 82), wxSize(400, 170));
        }
        new wxGauge(p, qvxui::kOperationBarId, 100, wxPoint(10, 30), wxSize(340, 16));
    }

private:
    void Run()
    {
        running = true;
        AddOperations(3);
        // An aborted batch starts no further chart, whereas a failure after which the user goes on
        // just leads to the next one.
        for (int op = 1; op <= 3 && !IsAborted(); ++op) {
            try {
                const env::CContextScope scope(L"Importing chart", std::to_wstring(op), L"BatchPage.cpp", 20);
                Start(10, L"Importing chart " + std::to_wstring(op) + L" of 3");
                for (int step = 1; step <= 10; ++step) {
                    // Stretches a full operation to at least 250 ms, so that timers and queued
                    // clicks get to act while it runs.
                    std::this_thread::sleep_for(std::chrono::milliseconds(25));
                    // Comes before SetProgress, so at step 5 the bar still shows 4 of 10 steps, or
                    // 40 %.
                    if (atStep)
                        atStep(op, step);
                    if (op == 2 && step == 6)
                        throw env::CExceptionUser(L"The cell US4MA1AG is damaged", L"", L"BatchPage.cpp", 1);
                    SetProgress(true, step);
                }
                Log(0, L"Chart " + std::to_wstring(op) + L" installed");
            } catch (const env::CExceptionBase& e) {
                HandleException(e, true);
            }
        }
        // Also reached after a cancel, since the loop catches the exceptions; the final text then
        // reads Cancelled and not Finished.
        Finish();
        running = false;
    }
    bool m_full;
};

// Answers the page's message boxes: a picture of the box, then the answer.
class CBoxAnswerer : public wxTimer {
public:
    // A modal box runs its own event loop, and the timer fires there while the batch is held up
    // waiting for the answer.
    CBoxAnswerer(int answer, std::string picture) : m_answer(answer), m_picture(std::move(picture)) { Start(80); }
    std::vector<std::wstring> asked;
    void Notify() override
    {
        // Matches the generic message dialog class. A box that is not running modally is passed
        // over, because EndModal needs a modal dialog.
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* box = dynamic_cast<wxGenericMessageDialog*>(top); box && box->IsModal()) {
                asked.push_back(box->GetMessage().ToStdWstring());
                // The current text is already in asked, so size 1 means the first box.
                if (!m_picture.empty() && asked.size() == 1)
                    SaveClientShot(box, m_picture);
                box->EndModal(m_answer);
                return;
            }
    }

private:
    int m_answer;
    std::string m_picture;
};

class ProgressPageWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveDisplay())
            GTEST_SKIP() << "no display (Xvfb) for the window tests";
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp. A test that has closed the sheet itself sets
        // m_sheet to null beforehand.
        if (HaveDisplay()) {
            wxTheApp->SetTopWindow(nullptr);
            if (m_sheet && !m_sheet->IsBeingDeleted())
                m_sheet->Destroy();
            Pump(100);
        }
    }
    void Make(const std::shared_ptr<CBatchPage>& batch)
    {
        m_sheet = new mfcx::CXPropSheet(nullptr, true);
        m_sheet->SetWizardMode();
        m_sheet->AddPage(std::make_shared<CWelcomePage>());
        m_sheet->AddPage(batch);
        ASSERT_TRUE(m_sheet->Create(nullptr, "Import charts"));
        wxTheApp->SetTopWindow(m_sheet);
        // Bound before the Next click, so the Start notification is among those collected.
        m_sheet->Bind(qvxui::EVT_QVXUI_PROGRESS_NOTIFICATION,
                      [this](qvxui::CProgressNotificationEvent& e) { m_notified.push_back(e.GetNotification()); });
        Pump(200);
    }
    // The handlers have run when this returns. The id must belong to a control in the sheet.
    void Click(int id)
    {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(m_sheet->FindWindow(id));
        m_sheet->FindWindow(id)->GetEventHandler()->ProcessEvent(event);
    }
    // Runs until the batch is done (at most a few seconds).
    void RunBatch(CBatchPage& page)
    {
        Click(kNext);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Goes on while the page is not yet activated or is inside Run, and gives up after 20
        // seconds; the assertion below then fails if the batch is still running.
        do
            Pump(50);
        while ((!page.ran || page.running) && std::chrono::steady_clock::now() < end);
        ASSERT_FALSE(page.running);
        Pump(100);
    }

    mfcx::CXPropSheet* m_sheet = nullptr;
    std::vector<qvxui::SProgressNotification> m_notified;
};

} // namespace

TEST_F(ProgressPageWindow, BatchFillsBarsAndLogAsksAtTheFailureAndRefusesTheCloseBox)
{
    auto page = std::make_shared<CBatchPage>();
    Make(page);
    bool stillOpen = false;
    page->atStep = [&](int op, int step) {
        // Queued so that the close request arrives from the event loop while the batch pumps
        // messages, as a real click would, and not inside the hook.
        if (op == 1 && step == 2)
            m_sheet->CallAfter([this] { m_sheet->Close(); }); // the close box, mid-run
        // stillOpen starts as false, so the test also fails if this step is not reached.
        if (op == 1 && step == 5)
            stillOpen = m_sheet->IsShown() && !m_sheet->IsClosing();
        if (op == 3 && step == 5) {
            EXPECT_FALSE(m_sheet->FindWindow(kCancel)->GetLabel() == "Close");
            SaveClientShot(m_sheet, "progress-mid-run.png");
            // Chart 3 has done 4 of 10 steps. The failed chart 2 counts as a whole operation: (100
            // + 100 + 40) / 3 = 80 %.
            EXPECT_EQ(page->GetOperationBar()->GetValue(), 40);
            EXPECT_EQ(page->GetBatchBar()->GetValue(), 80);
            EXPECT_EQ(page->GetOperationPercent()->GetLabel(), "40%");
        }
    };
    CBoxAnswerer answerer(wxID_NO, "progress-question.png"); // No: the rest goes on
    RunBatch(*page);
    EXPECT_TRUE(stillOpen) << "the close box does nothing during the work";
    EXPECT_NE(m_sheet->GetGrip(), nullptr) << "the log view grows with the sheet";
    ASSERT_EQ(answerer.asked.size(), 1u);
    EXPECT_NE(answerer.asked[0].find(L"The cell US4MA1AG is damaged"), std::wstring::npos);
    EXPECT_NE(answerer.asked[0].find(L"Cancel remaining operations ?"), std::wstring::npos);

    const std::wstring log = page->GetLogView()->GetValue().ToStdWstring();
    EXPECT_FALSE(page->GetLogView()->HasFlag(wxHSCROLL)) << "long lines wrap, their ends in view";
    EXPECT_NE(log.find(L"Chart 1 installed\n"), std::wstring::npos);
    // The position and text come from the scope in Run, with the chart number as its detail.
    EXPECT_NE(log.find(L"Problem: The cell US4MA1AG is damaged\nContext: BatchPage.cpp(20): Importing chart - 2\n"),
              std::wstring::npos);
    EXPECT_EQ(log.find(L"Chart 2 installed"), std::wstring::npos);
    EXPECT_NE(log.find(L"Chart 3 installed\n"), std::wstring::npos);
    EXPECT_EQ(page->GetOperationBar()->GetValue(), 100);
    EXPECT_EQ(page->GetActionText()->GetLabel(), "Finished");
    EXPECT_EQ(m_sheet->FindWindow(kCancel)->GetLabel(), "Close");
    EXPECT_TRUE(m_sheet->FindWindow(kCancel)->IsShown() && m_sheet->FindWindow(kCancel)->IsEnabled());
    ASSERT_FALSE(m_notified.empty());
    EXPECT_EQ(m_notified.front().kind, qvxui::SProgressNotification::EKind::Start);
    ASSERT_TRUE(SaveClientShot(m_sheet, "progress-finished.png"));

    // Close ends the finished wizard.
    const wxWeakRef<wxWindow> sheet(m_sheet);
    Click(kCancel);
    Pump(100);
    EXPECT_FALSE(sheet) << "the sheet is gone";
    if (!sheet)
        m_sheet = nullptr;
}

TEST_F(ProgressPageWindow, CancelStopsTheBatchAtItsNextCheck)
{
    auto page = std::make_shared<CBatchPage>();
    Make(page);
    page->atStep = [&](int op, int step) {
        if (op == 1 && step == 3)
            m_sheet->CallAfter([this] { Click(kCancel); });
    };
    // No has the opposite effect here: after a failure it declines to cancel the rest, after a
    // cancel it declines to continue.
    CBoxAnswerer answerer(wxID_NO, ""); // not to continue after the cancel
    RunBatch(*page);
    EXPECT_TRUE(m_sheet->IsShown()) << "Cancel during the work keeps the wizard";
    ASSERT_EQ(answerer.asked.size(), 1u);
    EXPECT_NE(answerer.asked[0].find(L"Action cancelled"), std::wstring::npos);
    EXPECT_TRUE(page->IsAborted());
    // The click is queued at step 3 and handled by a later pump. If step 4 still passes its check,
    // the bar reaches 40 %.
    EXPECT_LE(page->GetOperationBar()->GetValue(), 40) << "stopped at the check after the request";
    const std::wstring log = page->GetLogView()->GetValue().ToStdWstring();
    EXPECT_EQ(log.find(L"installed"), std::wstring::npos);
    EXPECT_EQ(page->GetActionText()->GetLabel(), "Cancelled");
    ASSERT_TRUE(SaveClientShot(m_sheet, "progress-cancelled.png"));
}

TEST_F(ProgressPageWindow, PageWithOnlyTheOperationBarRunsItsBatch)
{
    auto page = std::make_shared<CBatchPage>(false);
    Make(page);
    CBoxAnswerer answerer(wxID_NO, "");
    RunBatch(*page);
    EXPECT_EQ(page->GetLogView(), nullptr);
    EXPECT_EQ(page->GetOperationBar()->GetValue(), 100);
    // Chart 2 fails on this page too, and the question comes without a log view; No lets chart 3
    // bring the bar to 100.
    EXPECT_EQ(answerer.asked.size(), 1u);
    EXPECT_EQ(m_sheet->FindWindow(kCancel)->GetLabel(), "Close");
}

#include "CloseCommandSupport.h"

// The switch a page makes while its work runs: both close commands greyed
// and "Stop" on the button; afterwards both back and "Cancel".
TEST_F(ProgressPageWindow, SheetCancelSwitchesCloseCommandsAndTheButtonText)
{
    auto page = std::make_shared<CBatchPage>();
    Make(page);
    wxWindow* cancel = m_sheet->FindWindow(kCancel);
    ASSERT_TRUE(cancel);
    // Called on the class with the sheet as argument, so no batch is needed: Next was not clicked
    // and the welcome page is still in front.
    qvxui::CProgressMonitorPropPage::EnableSheetCancel(false, m_sheet);
    Pump(50);
    EXPECT_FALSE(qvxui_test::CloseCommandEnabled(m_sheet));
    EXPECT_EQ(cancel->GetLabel(), "Stop");
    qvxui::CProgressMonitorPropPage::EnableSheetCancel(true, m_sheet);
    Pump(50);
    EXPECT_TRUE(qvxui_test::CloseCommandEnabled(m_sheet));
    EXPECT_EQ(cancel->GetLabel(), "Cancel");
}
