/*
 * Shows a running job on a page: bars, texts, log lines and posted notifications, on top of what
 * qvx::CProgressMonitor does. ShowProgress is the repeated step; it updates the controls, posts
 * what the notification mode asks for and pumps messages last. The log view is reached through
 * m_logDestination, which is registered as a bare pointer, so each path that drops it unregisters
 * both slots first. Work on the log view or the end texts is done only while the page window
 * exists.
 */
#include <qvxui/ProgressMonitorPropPage.h>

#include <env/ContextScope.h>
#include <qvx/LocaleNumberFormat.h>
#include <qvx/ProfilePrivateDebug.h>

namespace qvxui {

namespace {

constexpr wchar_t kProgressPageUnit[] = L"ProgressMonitorPropPage.cpp";
constexpr int kCloseTextLine = 360;
constexpr int kCancelledTextLine = 369;
constexpr int kFinishedTextLine = 371;
// The log view's destinations: the page's messages and the technical ones.
constexpr int kViewDestination = 0;
constexpr int kTechnicalDestination = 2;
// A problem's later context lines are indented by this many spaces and one
// more for every line before them.
constexpr size_t kContextIndent = 9;

// The problem as the log view shows it. A converted file or archive
// exception has a fixed problem text that names no file; its detail, the
// platform exception's message, names it, so the line carries both.
std::wstring ProblemLine(const env::CExceptionBase& e)
{
    if (dynamic_cast<const env::CExceptionMFC_File*>(&e) || dynamic_cast<const env::CExceptionMFC_Archive*>(&e))
        return e.GetProblem() + L" - " + e.GetDetail();
    return e.GetProblem();
}

} // namespace

CProgressPageMonitor::CProgressPageMonitor(int notificationMode) : m_notificationMode(notificationMode) {}

// The body runs before the members are destroyed, so neither slot is left pointing at a dead
// m_logDestination.
CProgressPageMonitor::~CProgressPageMonitor()
{
    RemoveDestination(kViewDestination);
    RemoveDestination(kTechnicalDestination);
}

std::wstring CProgressPageMonitor::PercentText(int percent)
{
    return qvx::FormatIntegerForLocale(percent) + L"%";
}

// Starts from nothing on each call, so it can be repeated to attach, detach or attach again. Both
// slots are emptied before reset() destroys the object they point to. When detached, or without a
// window or log view, it ends there with no destination set.
void CProgressPageMonitor::SetLogDetached(bool detached)
{
    m_logDetached = detached;
    RemoveDestination(kViewDestination);
    RemoveDestination(kTechnicalDestination);
    m_logDestination.reset();
    qvx::CLogView* view = !detached && PageWindowExists() ? LogView() : nullptr;
    if (!view)
        return;
    m_logDestination = std::make_unique<qvx::CLogViewDestination>(*view);
    SetDestination(kViewDestination, m_logDestination.get());
    // Written back, so that the switch shows in the settings.
    if (qvx::CProfilePrivateDebug().GetBool(L"Log Technical", false, true))
        SetDestination(kTechnicalDestination, m_logDestination.get());
}

// Takes effect once. The flag is set before the window test, so a job that ends without a window
// still counts as finished and EnableCancel leaves the controls alone from then on.
void CProgressPageMonitor::Finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (!PageWindowExists())
        return;
    ShowSheetClose(env::TranslateText(L"Close", kProgressPageUnit, kCloseTextLine));
    ShowEndAction();
}

void CProgressPageMonitor::ShowEndAction()
{
    if (!PageWindowExists())
        return;
    SetActionText(IsAborted() ? env::TranslateText(L"Cancelled", kProgressPageUnit, kCancelledTextLine)
                              : env::TranslateText(L"Finished", kProgressPageUnit, kFinishedTextLine));
}

void CProgressPageMonitor::EnableCancel(bool enable)
{
    qvx::CProgressMonitor::EnableCancel(enable);
    if (PageWindowExists() && !m_finished)
        EnableCancelControls(enable);
}

void CProgressPageMonitor::LogProblem(const env::CExceptionBase& e, const env::CContextTrail& trail)
{
    qvx::CProgressMonitor::LogProblem(e, trail);
    qvx::CLogView* view = PageWindowExists() ? LogView() : nullptr;
    if (!view)
        return;
    view->AddLogLine(L"Problem: " + ProblemLine(e));
    size_t written = 0;
    for (const env::CContextTrailEntry& entry : trail) {
        const std::wstring text = env::FormatContextEntry(entry);
        // The first line's label "Context: " is 9 characters wide. The second entry gets 9 + 1 =
        // 10 spaces and the third 11, so the trail steps to the right under the first entry.
        view->AddLogLine(written == 0 ? L"Context: " + text : std::wstring(kContextIndent + written, L' ') + text);
        ++written;
    }
}

void CProgressPageMonitor::ShowProgress(int percent, int overallPercent, const std::wstring& action)
{
    SetOperationBar(percent);
    SetActionText(action);
    SetBatchBar(overallPercent);
    SetBatchPercentText(PercentText(overallPercent));
    SetOperationPercentText(PercentText(percent));
    // Start is posted once, ahead of the first percent or action. The flag also tells
    // EndNotifications that a closing Reset is owed.
    if (m_notificationMode != 0 && !m_notificationsStarted) {
        Notify(SProgressNotification::EKind::Start);
        m_notificationsStarted = true;
    }
    // Mode 1 posts the operation's percent on each call. Mode 2 posts only when an operation
    // stands at 0 percent, and then sends the overall percent.
    if (m_notificationMode == 1 || (m_notificationMode == 2 && percent == 0)) {
        Notify(SProgressNotification::EKind::Percent, m_notificationMode == 1 ? percent : overallPercent);
        // The shortened text is compared, since that is what Notify remembers. Two actions that
        // differ only beyond kMaxNotifiedAction characters count as the same and are sent once.
        const std::wstring sent = action.substr(0, kMaxNotifiedAction);
        if (sent != m_lastSentAction)
            Notify(SProgressNotification::EKind::Action, 0, sent);
    }
    PumpMessages();
}

void CProgressPageMonitor::Reset()
{
    if (PageWindowExists() && LogView())
        ClearLog();
    SetOperationBar(0);
    SetBatchBar(0);
    SetActionText(std::wstring());
    SetOperationPercentText(PercentText(0));
    SetBatchPercentText(PercentText(0));
    EndNotifications();
    qvx::CProgressMonitor::Reset();
}

void CProgressPageMonitor::OnWindowGone()
{
    RemoveDestination(kViewDestination);
    RemoveDestination(kTechnicalDestination);
    m_logDestination.reset();
    EndNotifications();
}

void CProgressPageMonitor::Notify(SProgressNotification::EKind kind, int percent, const std::wstring& action)
{
    SProgressNotification notification;
    notification.kind = kind;
    notification.percent = percent;
    notification.action = action;
    if (kind == SProgressNotification::EKind::Action)
        m_lastSentAction = action;
    PostNotification(notification);
}

// Posts the Reset that matches an earlier Start. Reset and OnWindowGone both call it, and clearing
// the flag keeps the second call from posting another one.
void CProgressPageMonitor::EndNotifications()
{
    if (!m_notificationsStarted)
        return;
    Notify(SProgressNotification::EKind::Reset);
    m_notificationsStarted = false;
}

} // namespace qvxui
