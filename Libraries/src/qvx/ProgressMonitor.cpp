/*
 * Follows a series of operations, displays their progress and deals with cancelling and problems.
 * AddOperations announces how many there are, Start begins each one, and SetProgress or Step moves
 * through it, throwing env::CExceptionCancel if asked to check and a cancel was requested. A
 * failure then goes to HandleException or HandleProblem, which decide, usually by asking, whether
 * the rest goes on and set m_aborted if not. An operation counts as finished only when the next
 * one takes the position back to 0.
 */
#include <qvx/ProgressMonitor.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

const wchar_t* const kProgressMonitorSource = L"ProgressMonitor.cpp";

constexpr double kOneHour = 1.0 / 24.0;
constexpr double kDisplayInterval = 0.2 / 86400.0; // 200 ms in days
constexpr double kUnixEpochDay = 719529.0;         // 1 January 1970

// Rounded half away from zero, then clamped to 0..100.
int Percent(double value)
{
    // Tested first, as converting a NaN or an infinity to int is undefined.
    if (!std::isfinite(value))
        return 0;
    const double rounded = std::round(value);
    if (rounded < 0.0)
        return 0;
    if (rounded > 100.0)
        return 100;
    return static_cast<int>(rounded);
}

// A failure record seen as an exception, so the monitor's logging and
// questions, which take an exception, can report it.
class CNotReallyAnException : public env::CExceptionBase {
public:
    explicit CNotReallyAnException(const qvx::CProblemRecord& record) : m_record(record) {}
    std::wstring GetProblem() const override { return m_record.problem; }
    std::wstring GetDetail() const override
    {
        wchar_t thread[32];
        std::swprintf(thread, 32, L"Thread 0x%01X", static_cast<unsigned>(m_record.threadId));
        return m_record.detail + L" (" + thread + L")";
    }
    std::wstring GetSourceFile() const override { return m_record.sourceFile; }
    int GetSourceLine() const override { return m_record.line; }

private:
    // A reference, so the record must outlive this object; it is only created for the length of a
    // call.
    const qvx::CProblemRecord& m_record;
};

} // namespace

namespace qvx {

// The registration lasts as long as this object, and the monitor must outlive it. Id 0 marks
// listeners added by AddCancelListener, so m_nextCancelId has to start above 0.
CProgressMonitor::CCancelCallback::CCancelCallback(CProgressMonitor& monitor, std::function<void()> callback)
    : m_monitor(monitor), m_id(monitor.m_nextCancelId++)
{
    m_monitor.m_cancelListeners.emplace_back(m_id, std::move(callback));
}

CProgressMonitor::CCancelCallback::~CCancelCallback()
{
    auto& listeners = m_monitor.m_cancelListeners;
    const auto found = std::find_if(listeners.begin(), listeners.end(),
                                    [this](const auto& entry) { return entry.first == m_id; });
    if (found != listeners.end())
        listeners.erase(found);
}

CProgressMonitor::CProgressMonitor()
{
    // Set an hour back so that the first new position is displayed at once, even at 0 percent.
    m_lastDisplayTime = pvc::CDateTime::Difference(pvc::CDateTime::Now(), kOneHour);
}

CProgressMonitor::~CProgressMonitor() = default;

pvc::CDateTime CProgressMonitor::CurrentTime() const
{
    // Read at every position, for the spacing of the displays only: the
    // coarse system clock (steps of a few milliseconds) is plenty for that
    // and costs far less than the calendar fields Now() goes through.
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0)
        return pvc::CDateTime::Now();
    return pvc::CDateTime(kUnixEpochDay + (static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9) /
                                              86400.0);
}

void CProgressMonitor::AddOperations(int count)
{
    m_operationCount += count;
}

void CProgressMonitor::Start(int total, const std::wstring& action)
{
    m_action = action;
    if (m_operationCount <= 0)
        m_operationCount = 1;
    // Counts the previous operation as finished if its position had left 0. When it is still 0, as
    // after Reset, the call returns early and nothing is counted.
    SetProgress(false, 0);
    m_total = total;
}

void CProgressMonitor::SetProgress(bool checkCancel, int position)
{
    // Tested before the early return below, so a cancel is noticed even if the position has not
    // changed.
    if (checkCancel && m_cancelRequested)
        throw env::CExceptionCancel();
    if (position == m_position)
        return;
    // Back at 0 a new operation begins, and a cancel meant for the previous one is forgotten.
    if (position == 0) {
        ++m_finishedCount;
        m_cancelRequested = false;
    }
    if (checkCancel != m_cancelEnabled || position == 0) {
        m_cancelEnabled = checkCancel;
        EnableCancel(checkCancel);
    }
    m_position = position;
    const int percent = m_total == 0 ? 0 : Percent(static_cast<double>(position) * 100.0 / m_total);
    const pvc::CDateTime now = CurrentTime();
    const double sinceDisplay = pvc::CDateTime::Span(now, m_lastDisplayTime);
    // An unknown span (NaN) counts as long enough.
    if (percent != m_lastPercent || !(sinceDisplay <= kDisplayInterval)) {
        m_lastPercent = percent;
        m_lastDisplayTime = now;
        // With 4 operations, 1 finished and the current one at 50 percent, this is (100 + 50) / 4
        // = 37.5, shown as 38.
        const int overall = m_operationCount <= 0
                                ? 0
                                : Percent((m_finishedCount * 100.0 + percent) / m_operationCount);
        ShowProgress(percent, overall, m_action);
    }
    // Tested again, as a cancel may have been requested while ShowProgress or EnableCancel ran.
    if (checkCancel && m_cancelRequested)
        throw env::CExceptionCancel();
}

void CProgressMonitor::Step(bool checkCancel)
{
    SetProgress(checkCancel, m_position + 1);
}

void CProgressMonitor::RequestCancel()
{
    // Listeners run once per request; one that calls RequestCancel itself returns here, because
    // the flag is set before they are called.
    if (m_cancelRequested)
        return;
    m_cancelRequested = true;
    if (m_cancelEnabled) {
        m_cancelEnabled = false;
        EnableCancel(false);
    }
    // A copy: a listener may add listeners, or end a registration (whose
    // callback is then skipped).
    const auto listeners = m_cancelListeners;
    for (const auto& [id, listener] : listeners) {
        const bool registered =
            id == 0 || std::any_of(m_cancelListeners.begin(), m_cancelListeners.end(),
                                   [id = id](const auto& entry) { return entry.first == id; });
        if (registered && listener)
            listener();
    }
}

void CProgressMonitor::AddCancelListener(std::function<void()> listener)
{
    m_cancelListeners.emplace_back(0, std::move(listener));
}

void CProgressMonitor::HandleException(const env::CExceptionBase& e, bool canContinue)
{
    const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
    // An operation that failed at position 0 must still count as finished, and the next Start only
    // counts one that has moved.
    if (m_position == 0)
        m_position = 1;
    // The current operation is not in m_finishedCount yet, hence the - 1. With 3 operations and 1
    // finished, the second has failed and one remains: 1 < 2.
    const bool more = canContinue && m_finishedCount < m_operationCount - 1;
    bool goOn = false;
    // A cancel is not logged as a problem, and the question put is a different one.
    if (dynamic_cast<const env::CExceptionCancel*>(&e)) {
        m_cancelRequested = false;
        goOn = more && AskContinueAfterCancel();
    } else {
        LogProblem(e, trail);
        if (m_askOnProblem)
            goOn = AskCancelRemaining(more, e, trail);
        else
            goOn = more;
    }
    if (!goOn)
        m_aborted = true;
}

void CProgressMonitor::HandleException(const env::CExceptionWin32& e, bool canContinue)
{
    // The wrapper is an env::CExceptionBase, so this calls the overload above and not itself.
    HandleException(env::CExceptionWin32Texts(e), canContinue);
}

// Works like HandleException, but the trail comes from the record and this thread's own is not
// taken.
void CProgressMonitor::HandleProblem(const CProblemRecord& record, bool more)
{
    if (m_position == 0)
        m_position = 1;
    const bool moreRemain = more && m_finishedCount < m_operationCount - 1;
    const CNotReallyAnException e(record);
    LogProblem(e, record.trail);
    bool goOn = moreRemain;
    if (m_askOnProblem)
        goOn = AskCancelRemaining(moreRemain, e, record.trail);
    if (!goOn)
        m_aborted = true;
}

void CProgressMonitor::LogProblemRecord(const CProblemRecord& record)
{
    LogProblem(CNotReallyAnException(record), record.trail);
}

void CProgressMonitor::CompleteAll()
{
    if (m_total > 0)
        SetProgress(false, m_total);
    // Runs the remaining operations as empty ones so that the overall figure reaches 100. With 3
    // operations and the first one current, two rounds bring m_finishedCount to 2, giving (200 +
    // 100) / 3.
    while (m_finishedCount < m_operationCount - 1) {
        Start(1, std::wstring());
        SetProgress(false, 1);
    }
}

void CProgressMonitor::EnableCancel(bool)
{
}

void CProgressMonitor::LogProblem(const env::CExceptionBase& e, const env::CContextTrail& trail)
{
    Log(1, e.GetProblem());
    Log(1, e.GetDetail());
    for (const env::CContextTrailEntry& entry : trail)
        Log(1, L"\t" + entry.description);
}

std::wstring CProgressMonitor::FormatProblemMessage(const env::CExceptionBase& e, const env::CContextTrail& trail)
{
    std::wstring message = L"Problem: " + env::FormatException(e);
    message += L"\n";
    message += env::TranslateText(L"Context:", kProgressMonitorSource, 165);
    if (trail.empty()) {
        message += L"\n    ";
        message += env::TranslateText(L"<< No context available >>", kProgressMonitorSource, 168);
    }
    for (const env::CContextTrailEntry& entry : trail) {
        message += L"\n    ";
        message += env::FormatContextEntry(entry);
    }
    return message;
}

// Returns true to go on. The question is whether to cancel, so Yes means stop. With nothing
// remaining the message is only shown, and the false result makes the caller set m_aborted.
bool CProgressMonitor::AskCancelRemaining(bool more, const env::CExceptionBase& e, const env::CContextTrail& trail)
{
    std::wstring message = FormatProblemMessage(e, trail);
    if (more) {
        message += L"\n\n";
        message += env::TranslateText(L"Cancel remaining operations ?", kProgressMonitorSource, 182);
        return Ask(message, CQuestion::Buttons::YesNo) != CQuestion::Answer::Yes;
    }
    Ask(message, CQuestion::Buttons::Ok);
    return false;
}

bool CProgressMonitor::AskContinueAfterCancel()
{
    const std::wstring message =
        env::TranslateText(L"Action cancelled\n\nContinue with remaining operations ?", kProgressMonitorSource, 192);
    return Ask(message, CQuestion::Buttons::YesNo) == CQuestion::Answer::Yes;
}

void CProgressMonitor::ShowProgress(int, int, const std::wstring&)
{
}

// Cancel listeners, the action text and the question object are kept.
void CProgressMonitor::Reset()
{
    m_total = 100;
    m_position = 0;
    m_lastPercent = 0;
    m_cancelRequested = false;
    m_cancelEnabled = false;
    m_operationCount = 0;
    m_finishedCount = 0;
    m_aborted = false;
    m_askOnProblem = true;
    m_lastDisplayTime = pvc::CDateTime::Difference(CurrentTime(), kOneHour);
}

CProgressMonitor::CQuestion::Answer CProgressMonitor::Ask(const std::wstring& message, CQuestion::Buttons buttons)
{
    if (m_question)
        return m_question->Ask(message, buttons);
    // With nobody to ask, No is the answer: after a problem the remaining operations go on, after
    // a cancel they do not.
    return buttons == CQuestion::Buttons::Ok ? CQuestion::Answer::Ok : CQuestion::Answer::No;
}

} // namespace qvx
