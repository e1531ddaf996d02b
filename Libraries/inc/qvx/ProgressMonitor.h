// The progress monitor follows a batch of operations on one thread: it
// counts the operations, turns the position of the current one into the
// operation and batch percentages for a display, carries the user's cancel
// request into the running operation, and after a failure or a cancel
// decides whether the rest of the batch goes on, asking the user where that
// is wanted. It is a logger, so the work logs through it. Its display
// operations are empty here; a user interface overrides them. Questions go
// through an injectable interface (a dialog later, a script in tests).
//
// While a monitor lives, processor faults on its thread are translated into
// env::CExceptionWin32 objects; HandleException takes both roots.
#pragma once

#include <qvx/Logger.h>
#include <qvx/ProblemRecord.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <env/SETranslator.h>

#include <pvc/DateTime.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qvx {

class CProgressMonitor : public CLogger {
public:
    // The message boxes of the monitor.
    class CQuestion {
    public:
        enum class Buttons { Ok, YesNo };
        enum class Answer { Ok, Yes, No };
        virtual Answer Ask(const std::wstring& message, Buttons buttons) = 0;

    protected:
        ~CQuestion() = default;
    };

    // A cancel callback registered for the registration's lifetime; it must
    // end before its monitor. Callbacks run on the thread that asks for the
    // cancel, in the order they were registered.
    class CCancelCallback {
    public:
        CCancelCallback(CProgressMonitor& monitor, std::function<void()> callback);
        ~CCancelCallback();
        CCancelCallback(const CCancelCallback&) = delete;
        CCancelCallback& operator=(const CCancelCallback&) = delete;

    private:
        CProgressMonitor& m_monitor;
        uint64_t m_id;
    };

    CProgressMonitor();
    ~CProgressMonitor() override;

    void AddOperations(int count);
    // Begins an operation of `total` steps described by `action`.
    void Start(int total, const std::wstring& action);
    // Moves the current operation to a position; with checkCancel a pending
    // cancel request throws the monitor's cancel exception.
    void SetProgress(bool checkCancel, int position);
    void Step(bool checkCancel);
    // Records the user's request to cancel; the listeners run once per request.
    void RequestCancel();
    void AddCancelListener(std::function<void()> listener);
    // Called by the batch code's handler for a failed or cancelled operation.
    // Takes the thread's context trail; never rethrows.
    void HandleException(const env::CExceptionBase& e, bool canContinue);
    void HandleException(const env::CExceptionWin32& e, bool canContinue);
    // A failure captured on another thread, reported like HandleException
    // reports an exception (the record's own trail, not this thread's).
    void HandleProblem(const CProblemRecord& record, bool more);
    // Logs a failure record without asking; the batch state is unchanged.
    void LogProblemRecord(const CProblemRecord& record);
    // Completes the current operation and runs every remaining one of the
    // batch to its end, so both bars stand at 100 %.
    void CompleteAll();
    void SetAskOnProblem(bool ask) { m_askOnProblem = ask; }
    bool IsAborted() const { return m_aborted; }

    // Null restores the built-in answers used when no user interface is
    // present: OK, and No to every yes-or-no question (so a failure lets
    // the batch go on and a cancel ends it). Not owned.
    void SetQuestion(CQuestion* question) { m_question = question; }

    virtual void EnableCancel(bool enabled);
    // Logs the problem, the detail and the context descriptions to the run log.
    virtual void LogProblem(const env::CExceptionBase& e, const env::CContextTrail& trail);
    // Shows a failure; true when the batch goes on.
    virtual bool AskCancelRemaining(bool more, const env::CExceptionBase& e, const env::CContextTrail& trail);
    // After a cancel; true when the batch goes on.
    virtual bool AskContinueAfterCancel();
    virtual void ShowProgress(int percent, int overallPercent, const std::wstring& action);
    virtual void Reset();

    int GetOperationCount() const { return m_operationCount; }
    int GetFinishedCount() const { return m_finishedCount; }
    bool IsCancelRequested() const { return m_cancelRequested; }

    // "Problem: <one-line text>\nContext:" and one indented line per trail
    // entry, or "<< No context available >>" for an empty trail.
    static std::wstring FormatProblemMessage(const env::CExceptionBase& e, const env::CContextTrail& trail);

protected:
    // The current UTC time; tests replace it.
    virtual pvc::CDateTime CurrentTime() const;
    CQuestion::Answer Ask(const std::wstring& message, CQuestion::Buttons buttons);

private:
    // Lives as long as the monitor: faults on its thread become exceptions.
    env::CSETranslatorScope m_translatorScope;
    bool m_askOnProblem = true;
    std::wstring m_action;
    bool m_cancelRequested = false;
    bool m_cancelEnabled = false;
    int m_total = 100;
    int m_position = 0;
    int m_lastPercent = 0;
    bool m_aborted = false;
    int m_operationCount = 0;
    int m_finishedCount = 0;
    pvc::CDateTime m_lastDisplayTime;
    // Listeners added with AddCancelListener stay for the monitor's life
    // (id 0); a CCancelCallback's entry leaves with it.
    std::vector<std::pair<uint64_t, std::function<void()>>> m_cancelListeners;
    uint64_t m_nextCancelId = 1;
    CQuestion* m_question = nullptr;
};

} // namespace qvx
