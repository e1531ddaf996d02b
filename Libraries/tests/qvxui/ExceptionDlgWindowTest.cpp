/*
 * Drives the exception dialog as real windows, in two ways. Make() builds a modeless dialog that
 * the test clicks, measures and destroys itself; ShowExceptionDlg() blocks in a modal loop, so a
 * CLater timer set up beforehand has to find the dialog and end it. The fixture registers the
 * error icon and swaps in recorded message boxes for each test, then puts both back. Layout checks
 * compare window rectangles with the dialog's computed layout, and some states are also saved as
 * pictures.
 */
#include "../mfcx_ui/NativeDialogs.h"
#include "../mfcx_ui/RecordedMessageBoxes.h"
#include "../mfcx_ui/XvfbEnvironment.h"

#include "../mfcx/IconFixtures.h"

#include <qvxui/ExceptionDlg.h>

#include <env/ExceptionWin32.h>
#include <mfcx/MessageBox.h>
#include <mfcx/WindowMessageBoxes.h>
#include <mfcx/XRichEditCtrl.h>
#include <winx/Ticker.h>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <functional>

using namespace mfcx_ui_test;

namespace {

constexpr uint16_t kErrorIcon = 26009;


// Keeps each report it is handed, so a test can check both how often the action ran and with what
// text.
class CCountingAction : public qvxui::CExceptionDlg::CSupportAction {
public:
    void Execute(const std::wstring& text) override { reports.push_back(text); }
    std::vector<std::wstring> reports;
};

// A mail tool that cannot be started.
class CThrowingAction : public qvxui::CExceptionDlg::CSupportAction {
public:
    void Execute(const std::wstring&) override
    {
        // Leaves Execute as an exception, so the dialog's own handling of a failed action is what
        // gets tested.
        throw env::CExceptionUser(L"Failed to start the mail program", L"xdg-email: not found", L"Support.cpp", 12);
    }
};

// Runs a function on the modal loop's first ticks.
class CLater : public wxTimer {
public:
    // One shot, 150 ms after construction. The timer needs a running event loop to fire, so the
    // object is made before the blocking call and must outlive it; its destructor stops a timer
    // still pending.
    explicit CLater(std::function<void()> f) : m_f(std::move(f)) { StartOnce(150); }
    void Notify() override { m_f(); }

private:
    std::function<void()> m_f;
};

// A modal call gives its caller no pointer to the dialog, so it is looked up among the top-level
// windows. Returns the first one shown, or null if there is none.
qvxui::CExceptionDlg* ShownExceptionDlg()
{
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* dlg = dynamic_cast<qvxui::CExceptionDlg*>(top); dlg && dlg->IsShown())
            return dlg;
    return nullptr;
}

// Sends the button event straight to its handler, without mouse or focus. ProcessEvent is
// synchronous, so the handler has run when this returns. A missing button fails the test but only
// leaves this function; the caller goes on.
void Click(wxWindow* dialog, int id)
{
    wxWindow* button = dialog->FindWindow(id);
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

std::wstring BoxText(wxWindow* dialog, int id)
{
    auto* box = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(id));
    return box ? box->GetValue().ToStdWstring() : L"<none>";
}

env::CContextTrail LongTrail(int frames)
{
    env::CContextTrail trail;
    for (int i = 0; i < frames; ++i)
        trail.push_back({L"Reading record " + std::to_wstring(i) + L" of the chart cell", L"GB5X01NE.000",
                         L"CellReader.cpp", 1200 + i});
    return trail;
}

class ExceptionDlgWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveDisplay())
            GTEST_SKIP() << "no display (Xvfb) for the window tests";
        mfcx::CIconResources::Default().Add(
            kErrorIcon, true,
            mfcx_test::MakeIconFile(1, {{32, 32, 1, 32, mfcx_test::MakeDiscImage(32, 0xFFD02020u)}}));
        m_previousBoxes = mfcx::SetMessageBoxes(&m_boxes);
    }
    void TearDown() override
    {
        // TearDown runs even when SetUp skipped the test. Nothing was installed then, and
        // m_previousBoxes is still null, so restoring it would be wrong.
        if (!HaveDisplay())
            return;
        mfcx::SetMessageBoxes(m_previousBoxes);
        mfcx::CIconResources::Default().Remove(kErrorIcon, true);
        // Destroy() on a top-level window is deferred; pumping lets the dialogs of this test go
        // before the next one starts.
        Pump(50);
    }
    // A modeless dialog, made and laid out.
    qvxui::CExceptionDlg* Make(bool ask, const env::CContextTrail& trail, uint32_t icon,
                               qvxui::CExceptionDlg::CSupportAction* action, uint32_t help, bool mustClose)
    {
        // The exception lives only in this function; the dialog is given the texts made from it.
        // The caller must Destroy() the returned dialog.
        const env::CExceptionUser e(L"The cell file is damaged", L"record 7 ends early", L"CellReader.cpp", 40);
        auto* dlg = new qvxui::CExceptionDlg(ask, qvxui::ExceptionTextsOf(e, trail), icon, action, help, nullptr,
                                             mustClose);
        EXPECT_TRUE(dlg->Create());
        dlg->Show();
        Pump(150);
        return dlg;
    }
    CRecordedMessageBoxes m_boxes;
    mfcx::CMessageBoxes* m_previousBoxes = nullptr;
};

} // namespace

TEST_F(ExceptionDlgWindow, CollapsedAndExpandedFollowTheirLayout)
{
    CCountingAction action;
    auto* dlg = Make(false, LongTrail(3), 0, &action, 0, false);
    const auto& texts = dlg->GetTexts();
    EXPECT_EQ(dlg->GetTitle(), wxTheApp->GetAppDisplayName());
    // The boxes hold the box lines; carriage returns never arrive.
    std::wstring expected;
    // Joins the lines with a line feed between them and none at the end, the form in which the
    // text control returns its value.
    for (const auto& line : qvxui::ProblemBoxLines(texts))
        expected += (expected.empty() ? L"" : L"\n") + line;
    EXPECT_EQ(BoxText(dlg, qvxui::CExceptionDlg::kProblemBoxId), expected);
    EXPECT_NE(BoxText(dlg, qvxui::CExceptionDlg::kDetailBoxId).find(L"  CellReader.cpp:1,201"), std::wstring::npos);

    const auto& first = dlg->GetLayout();
    const wxSize collapsed = dlg->GetClientSize();
    EXPECT_EQ(collapsed, wxSize(first.client.cx, first.client.cy));
    EXPECT_FALSE(dlg->FindWindow(qvxui::CExceptionDlg::kDetailBoxId)->IsShown());
    EXPECT_FALSE(dlg->FindWindow(qvxui::CExceptionDlg::kHelpId)->IsShown());
    EXPECT_FALSE(dlg->FindWindow(qvxui::CExceptionDlg::kYesId)->IsShown());
    EXPECT_TRUE(dlg->FindWindow(qvxui::CExceptionDlg::kCopySendId)->IsShown());
    // The boxes ask for room for all their lines.
    const auto input = dlg->MeasureLayout();
    // Three frames make seven lines: the heading, the problem, a blank line, "Context:" and one
    // line for each frame.
    EXPECT_GT(input.problem.cy, 7 * dlg->GetCharHeight());
    // Frame 0 is indented by four spaces, and the measured width has to include them.
    EXPECT_GT(input.problem.cx, dlg->GetTextExtent("    Reading record 0 of the chart cell").x);
    EXPECT_TRUE(SaveClientShot(dlg, "exception-collapsed.png"));

    Click(dlg, qvxui::CExceptionDlg::kMoreId);
    Pump(100);
    EXPECT_TRUE(dlg->IsExpanded());
    EXPECT_EQ(dlg->FindWindow(qvxui::CExceptionDlg::kMoreId)->GetLabel(), "Less <<");
    EXPECT_TRUE(dlg->FindWindow(qvxui::CExceptionDlg::kDetailBoxId)->IsShown());
    EXPECT_GT(dlg->GetClientSize().y, collapsed.y);
    Click(dlg, qvxui::CExceptionDlg::kMoreId);
    EXPECT_EQ(dlg->GetClientSize(), collapsed);
    EXPECT_EQ(dlg->FindWindow(qvxui::CExceptionDlg::kMoreId)->GetLabel(), "More >>");

    // Copy / Send hands over the report; the dialog stays.
    Click(dlg, qvxui::CExceptionDlg::kCopySendId);
    ASSERT_EQ(action.reports.size(), 1u);
    EXPECT_EQ(action.reports[0], texts.report);
    EXPECT_TRUE(dlg->IsShown());
    dlg->Destroy();

    // A long trail: the detail box stops at 400 pixels with a scroll bar's room.
    dlg = Make(false, LongTrail(40), 0, &action, 26124, false);
    Click(dlg, qvxui::CExceptionDlg::kMoreId);
    Pump(100);
    const wxRect detail = dlg->FindWindow(qvxui::CExceptionDlg::kDetailBoxId)->GetRect();
    // GetBottom() and GetRight() of a wxRect name the last pixel inside it, while the layout's
    // edges lie one past it; hence the + 1.
    EXPECT_EQ(detail.GetBottom() + 1, qvxui::kDetailBottomLimit);
    // The right margin equals the left one: with the scroll bar's room added, the box reaches all
    // the way to the margin.
    EXPECT_EQ(detail.GetRight() + 1, dlg->GetClientSize().x - dlg->GetLayout().detail.left);
    EXPECT_TRUE(dlg->FindWindow(qvxui::CExceptionDlg::kHelpId)->IsShown());
    EXPECT_TRUE(SaveClientShot(dlg, "exception-expanded-long-trail.png"));
    dlg->Destroy();
}

TEST_F(ExceptionDlgWindow, TheQuestionFormAndTheMustCloseBanner)
{
    auto* dlg = Make(true, {}, kErrorIcon, nullptr, 0, false);
    EXPECT_EQ(BoxText(dlg, qvxui::CExceptionDlg::kQuestionBoxId), L"Do you want to attempt the remaining operations?");
    EXPECT_EQ(dlg->FindWindow(qvxui::CExceptionDlg::kCloseId)->GetLabel(), "No");
    const wxRect yes = dlg->FindWindow(qvxui::CExceptionDlg::kYesId)->GetRect();
    const wxRect no = dlg->FindWindow(qvxui::CExceptionDlg::kCloseId)->GetRect();
    EXPECT_TRUE(dlg->FindWindow(qvxui::CExceptionDlg::kYesId)->IsShown());
    EXPECT_EQ(yes.y, no.y);
    // Centred: the middle of the pair lies at the middle of the dialog.
    EXPECT_NEAR((yes.x + no.GetRight()) / 2.0, dlg->GetClientSize().x / 2.0, 3.0);
    // Neither support action nor help: only More in the button column.
    EXPECT_FALSE(dlg->FindWindow(qvxui::CExceptionDlg::kCopySendId)->IsShown());
    EXPECT_FALSE(dlg->FindWindow(qvxui::CExceptionDlg::kHelpId)->IsShown());
    EXPECT_TRUE(dlg->FindWindow(qvxui::CExceptionDlg::kIconId)->IsShown());
    EXPECT_TRUE(SaveClientShot(dlg, "exception-question.png"));
    dlg->Destroy();

    CCountingAction action;
    dlg = Make(false, LongTrail(2), kErrorIcon, &action, 0, true);
    wxWindow* banner = dlg->FindWindow(qvxui::CExceptionDlg::kBannerId);
    EXPECT_TRUE(banner->IsShown());
    EXPECT_EQ(banner->GetLabel(), "The application must close due to an error");
    EXPECT_LT(banner->GetRect().GetBottom(), dlg->FindWindow(qvxui::CExceptionDlg::kProblemBoxId)->GetRect().y);
    EXPECT_TRUE(SaveClientShot(dlg, "exception-must-close-icon.png"));
    dlg->Destroy();
}

TEST_F(ExceptionDlgWindow, ModalAnswersAndTheTickersAreSuspendedMeanwhile)
{
    const env::CExceptionUser e(L"Failed", L"", L"a.cpp", 1);
    struct SCase {
        bool ask;
        int button;
        int result;
    };
    // Yes answers 6. The close button answers 7 both as the "No" of the question form and as the
    // plain form's only way out.
    for (const SCase c : {SCase{true, qvxui::CExceptionDlg::kYesId, 6}, SCase{true, qvxui::CExceptionDlg::kCloseId, 7},
                          SCase{false, qvxui::CExceptionDlg::kCloseId, 7}}) {
        bool suspended = false;
        // The click is what ends the modal call below. The captured variables stay valid because
        // that call returns before this pass of the loop ends.
        CLater later([&] {
            // Read from inside the modal loop; the checks before and after the call show that the
            // suspension lasts just as long as the dialog.
            suspended = winx::CTicker_Base::IsSuspended();
            if (auto* dlg = ShownExceptionDlg())
                Click(dlg, c.button);
        });
        EXPECT_FALSE(winx::CTicker_Base::IsSuspended());
        EXPECT_EQ(qvxui::ShowExceptionDlg(c.ask, e, {}, 0, nullptr, 0, nullptr, false), c.result);
        EXPECT_TRUE(suspended);
        EXPECT_FALSE(winx::CTicker_Base::IsSuspended());
    }
    // The close box ends it as No.
    CLater later([&] {
        if (auto* dlg = ShownExceptionDlg())
            dlg->Close();
    });
    EXPECT_EQ(qvxui::ShowExceptionDlg(true, e, {}, 0, nullptr, 0, nullptr, false), 7);
}

TEST_F(ExceptionDlgWindow, ATranslatedFaultShowsItsOwnProblemAndDetail)
{
    const env::CExceptionIntDivideByZero fault(0x401234);
    const auto texts = qvxui::ExceptionTextsOf(fault, {});
    EXPECT_EQ(texts.problem, fault.GetProblem());
    EXPECT_EQ(texts.title, fault.GetProblem() + L" - " + fault.GetDetail());
    // rfind with position 0 matches at the start only, so this tests that the report begins with
    // the formatted fault.
    EXPECT_EQ(texts.report.rfind(L"Problem: " + env::FormatException(fault) + L"\nContext:", 0), 0u);
    std::wstring problemBox;
    CLater later([&] {
        if (auto* dlg = ShownExceptionDlg()) {
            // The text has to be copied now, since the dialog is finished once the modal call has
            // returned.
            problemBox = BoxText(dlg, qvxui::CExceptionDlg::kProblemBoxId);
            Click(dlg, qvxui::CExceptionDlg::kCloseId);
        }
    });
    EXPECT_EQ(qvxui::ShowExceptionDlg(false, fault, {}, 0, nullptr, 0, nullptr, false), 7);
    EXPECT_NE(problemBox.find(L"    " + fault.GetProblem()), std::wstring::npos);
}

TEST_F(ExceptionDlgWindow, AFailingSupportActionIsShownAndTheDialogStays)
{
    CThrowingAction action;
    auto* dlg = Make(false, {}, kErrorIcon, &action, 0, false);
    Click(dlg, qvxui::CExceptionDlg::kCopySendId);
    // The action's exception does not leave the click: it ends up as one message box that shows
    // the problem text without the detail.
    ASSERT_EQ(m_boxes.texts.size(), 1u);
    EXPECT_EQ(m_boxes.texts[0], L"Failed to start the mail program");
    // The mask keeps the icon bits of the style, so the choice of buttons does not matter here.
    EXPECT_EQ(m_boxes.styles[0] & 0xF0, mfcx::kMbIconError);
    EXPECT_TRUE(dlg->IsShown());

    // The toolkit's box, pictured over the dialog.
    mfcx::CWindowMessageBoxes boxes;
    mfcx::SetMessageBoxes(&boxes);
    // The script has to be in place before SendToSupport(), which opens the box and waits for its
    // answer.
    CDialogScript script({{"", "exception-support-action-failed.png", kGtkAccept - 2, true}});
    dlg->SendToSupport();
    // Puts the recorder back before the local boxes object goes out of scope, so no pointer to it
    // remains installed.
    mfcx::SetMessageBoxes(&m_boxes);
    EXPECT_EQ(script.Done(), 1u);
    EXPECT_EQ(script.shotsTaken, 1);
    EXPECT_TRUE(dlg->IsShown());
    dlg->Destroy();
}

TEST_F(ExceptionDlgWindow, HelpAsksTheMainWindowForTheHelpTopic)
{
    auto* main = new wxFrame(nullptr, wxID_ANY, "Importer", wxPoint(0, 0), wxSize(300, 200));
    int helpCommands = 0;
    // The dialog's Help button is expected to arrive here as a menu command with wxID_HELP, so the
    // main window decides how help is opened.
    main->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++helpCommands; }, wxID_HELP);
    wxWindow* previousTop = wxTheApp->GetTopWindow();
    wxTheApp->SetTopWindow(main);
    main->Show();
    auto* dlg = Make(false, {}, 0, nullptr, 26124, false);
    EXPECT_TRUE(dlg->FindWindow(qvxui::CExceptionDlg::kHelpId)->IsShown());
    Click(dlg, qvxui::CExceptionDlg::kHelpId);
    Pump(100);
    EXPECT_EQ(helpCommands, 1);
    EXPECT_TRUE(dlg->IsShown());
    dlg->Destroy();
    // The application must not keep the frame as its top window once that is destroyed, so the
    // previous one is set first.
    wxTheApp->SetTopWindow(previousTop);
    main->Destroy();
}
