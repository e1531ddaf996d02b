/*
 * Checks a typed path in two stages. Validate judges the text at once and, when something relevant
 * changed, starts the check ticker; OnCheckTick then posts messages to the owner and hands a job
 * to a worker, where RunCheckJob gathers the volume and folder descriptions. The job object ties
 * the stages together: its cancel flag tells an overtaken run to stop, and its address lets
 * OnJobResult and OnJobFinished ignore jobs that are no longer current. The recheck ticker repeats
 * the validation without prompts.
 */
#include <mfcx/PathCheckController.h>

#include <mfcx/FolderCheck.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <env/ExceptionWin32.h>
#include <file/VolumeInfo.h>

#include <exception>
#include <utility>

namespace mfcx {

namespace {

std::wstring CutToLimit(const std::wstring& text, size_t limit)
{
    return text.size() > limit ? text.substr(0, limit) : text;
}

} // namespace

// Returns 0 when the job ran through, 1 when it was cancelled and 2 when an exception ended it.
// The cancel flag is read again before the folder stage, so a job cancelled while the volume was
// queried does not go on to the folder.
int RunCheckJob(CCheckJob& job, const std::function<void(int kind, const std::wstring& text)>& deliver)
{
    try {
        if (job.checkFile) {
            // The owner's verdict only: it reads the file and judges it.
            if (!job.cancel)
                deliver(kPathDescription, job.checkFile(file::CFileName(job.path), job.cancel));
            return job.cancel ? 1 : 0;
        }
        if (!job.cancel && !job.path.empty())
            deliver(kPathVolume, file::CVolumeInfo(job.path).GetDescription());
        // describeFindings wins when both callbacks are set; it also fills job.findings, which
        // OnJobResult passes on.
        if (!job.cancel && (job.describe || job.describeFindings) && file::CFolderName(job.path).Exists())
            deliver(kPathDescription, job.describeFindings
                                          ? job.describeFindings(file::CFolderName(job.path), job.cancel, job.findings)
                                          : job.describe(file::CFolderName(job.path), job.cancel));
        return job.cancel ? 1 : 0;
    } catch (const env::CExceptionBase&) {
    } catch (const env::CExceptionWin32&) {
    } catch (const std::exception&) {
    }
    // The check ends silently; the next change or device event starts another.
    env::TakeContextTrail(env::ThreadContextTrail());
    return 2;
}

CPathCheckController::CPathCheckController(IPathCheckHost& host, SPathCheckSettings settings)
    : m_host(host), m_settings(std::move(settings))
{
}

CPathCheckController::~CPathCheckController()
{
    // Raises the flag only; nothing here waits for the worker to end.
    if (m_job)
        m_job->cancel = true;
}

std::wstring CPathCheckController::CheckText(const std::wstring& text, bool interactive)
{
    SFolderCheckOptions options;
    options.emptyAllowed = m_settings.emptyAllowed;
    options.offerCreate = m_settings.offerCreate;
    options.interactive = interactive;
    options.askYesNo = [this](const std::wstring& question) { return m_host.AskYesNo(question); };
    bool created = false;
    // The check can create the folder after asking. The text is then unchanged, so the ticker is
    // started here to have the new folder described.
    std::wstring message = CheckFolder(text, options, &created);
    if (created)
        m_host.StartCheckTicker(kCheckDelay);
    return message;
}

void CPathCheckController::TakeStamp(const std::wstring& text, file::CFolderSnapshot& stamp)
{
    stamp.Take(file::CFolderName(text));
}

std::wstring CPathCheckController::FillMessage(const std::wstring& message, const std::wstring& text)
{
    return FillFolderMessage(message, file::CFolderName(text).GetWithoutBackslash());
}

// Hook for derived rules. Validate takes true to mean the user was already asked about this text,
// and remembers it as warned about.
bool CPathCheckController::AfterCheck(const std::wstring&, bool, bool, bool)
{
    return false;
}

// Returning false makes OnCheckTick start no worker. The path comes from m_lastText, the text last
// validated, not from what the control holds now.
bool CPathCheckController::FillJob(CCheckJob& job)
{
    job.path = file::CFolderName(m_lastText).AsString();
    job.describe = m_settings.describe;
    job.describeFindings = m_settings.describeFindings;
    return true;
}

bool CPathCheckController::Validate(bool showMessage)
{
    const std::wstring text = m_host.GetCheckedText();
    const std::wstring message = CheckText(text, showMessage);
    const std::wstring shortError = ShortFolderError(message);
    // A message that says nothing beyond its path accepts the text.
    bool valid = shortError.empty();
    if (!valid) {
        // With the stamp cleared, a folder that becomes reachable again differs from it and counts
        // as changed.
        m_stamp.Clear();
    } else {
        file::CFolderSnapshot stamp;
        TakeStamp(text, stamp);
        // Another folder behind the same path (another disc, a folder made
        // again): it counts as changed.
        if ((stamp.IsValid() || m_stamp.IsValid()) && stamp.Differs(m_stamp)) {
            m_stamp = stamp;
            // Emptying the remembered text makes the comparison below report a change although the
            // user typed nothing.
            m_lastText.clear();
        }
    }
    const bool changed = text != m_lastText || shortError != m_lastShortError;
    // A running check describes the old text: it is overtaken at once.
    if (changed && m_job) {
        m_job->cancel = true;
        m_job.reset();
    }
    m_lastText = text;
    m_lastShortError = shortError;

    const bool asked = AfterCheck(text, valid, changed, showMessage);
    if (showMessage) {
        if (!valid) {
            m_lastWarnedText = text;
            m_host.ShowWarning(FillMessage(message, text));
            m_host.SelectAllAndFocus();
        } else if (asked) {
            m_lastWarnedText = text;
        } else {
            m_lastWarnedText.clear();
        }
    }
    // A refusal turns accepted text invalid after the warning step, so it changes the look and the
    // result but brings up no warning here.
    valid = valid && !IsRefused();
    // The look and the flip message follow a change of validity only, so repeated rechecks of the
    // same state stay quiet.
    if (valid != m_valid) {
        m_valid = valid;
        m_host.ShowInvalidLook(!valid);
        if (m_settings.flipMessage && m_host.IsShownToUser())
            m_host.PostToOwner(m_settings.flipMessage, valid ? 1 : 0, {});
    }
    if (changed && (valid || m_settings.offerCreate == 1 || m_settings.reportInvalid)) {
        if (m_settings.namedFolderIndex >= 0 && !text.empty() && m_settings.bindToNamedFolder == 1)
            m_host.StoreNamedEntry(m_settings.namedFolderIndex, text);
        // While the depth is not zero the new text is still checked, but it does not cause a
        // change message.
        if (m_programmaticDepth == 0)
            m_pendingChange = true;
        m_host.StartCheckTicker(kCheckDelay);
    }
    return valid;
}

void CPathCheckController::OnCheckTick()
{
    if (m_job) {
        m_job->cancel = true;
        m_job.reset();
    }
    // The ticker serves as a single delay: each tick stops it, and the next change starts it
    // again.
    m_host.StopCheckTicker();
    if (m_pendingChange && m_settings.changeMessage)
        m_host.PostToOwner(m_settings.changeMessage, 1, {});
    const bool shown = m_host.IsShownToUser();
    if (m_settings.stateMessage && shown) {
        if (m_valid)
            m_host.PostToOwner(m_settings.stateMessage, kPathValid, CutToLimit(m_lastText, kPostedTextLimit));
        else if (m_settings.reportInvalid)
            m_host.PostToOwner(m_settings.stateMessage, kPathInvalid, CutToLimit(m_lastShortError, kPostedTextLimit));
    }
    if (shown) {
        m_lastResult.clear();
        auto job = std::make_shared<CCheckJob>();
        if (FillJob(*job)) {
            // m_job is set before the worker starts, because OnJobResult drops results whose job
            // is not the one stored here.
            m_job = std::move(job);
            m_host.StartWorker(m_job);
        }
        m_host.StartRecheckTicker(kRecheckPeriod);
    } else {
        // A control on a page not shown yet (a wizard's later page) is
        // checked, and its owner told, once it shows.
        m_checkWhenShown = true;
        m_host.StartRecheckTicker(kHiddenRecheckPeriod);
    }
    m_pendingChange = false;
}

// A hidden control only keeps polling. The first tick that finds it shown makes up for the skipped
// check and clears the flag; later ticks validate with no questions or warnings.
void CPathCheckController::OnRecheckTick()
{
    if (!m_host.IsShownToUser())
        m_host.StartRecheckTicker(kHiddenRecheckPeriod);
    else if (std::exchange(m_checkWhenShown, false))
        m_host.StartCheckTicker(kCheckDelay);
    else
        Validate(false);
}

void CPathCheckController::OnJobResult(const CCheckJob* job, int kind, const std::wstring& text)
{
    // A cancelled job may still deliver a text it was computing. By then m_job is empty or points
    // to a successor, so the late text is dropped.
    if (!job || job != m_job.get())
        return;
    const std::wstring copy = CutToLimit(text, kind == kPathDescription ? m_settings.resultLimit : kPostedTextLimit);
    if (kind == kPathDescription)
        m_lastResult = copy;
    if (!m_settings.stateMessage || !m_host.IsShownToUser())
        return;
    // The exchange moves the findings out of the job, so they are handed over once.
    if (kind == kPathDescription && m_job->findings.has_value())
        m_host.PostFindingsToOwner(m_settings.stateMessage, kind, copy, std::exchange(m_job->findings, {}));
    else
        m_host.PostToOwner(m_settings.stateMessage, kind, copy);
}

void CPathCheckController::OnJobFinished(const CCheckJob* job)
{
    // An overtaken job that ends late must not release the one that replaced it.
    if (job && job == m_job.get())
        m_job.reset();
}

void CPathCheckController::OnDeviceChange()
{
    // m_pendingChange is left alone, so the tick posts a change message only if an edit was
    // already waiting.
    m_host.StartCheckTicker(kCheckDelay);
}

void CPathCheckController::Shutdown()
{
    if (m_job) {
        m_job->cancel = true;
        m_job.reset();
    }
    m_host.StopCheckTicker();
    m_host.StopRecheckTicker();
}

} // namespace mfcx
