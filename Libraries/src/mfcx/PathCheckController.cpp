#include <mfcx/PathCheckController.h>

#include <mfcx/FolderCheck.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <env/ExceptionWin32.h>
#include <file/VolumeInfo.h>

#include <exception>

namespace mfcx {

namespace {

std::wstring Cut(const std::wstring& text, size_t limit)
{
    return text.size() > limit ? text.substr(0, limit) : text;
}

} // namespace

int RunCheckJob(CCheckJob& job, const std::function<void(int kind, const std::wstring& text)>& deliver)
{
    try {
        if (!job.cancel && !job.folder.empty())
            deliver(kPathVolume, file::CVolumeInfo(job.folder).GetDescription());
        if (!job.cancel && job.describe && file::CFolderName(job.folder).Exists())
            deliver(kPathDescription, job.describe(file::CFolderName(job.folder), job.cancel));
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
    std::wstring message = CheckFolder(text, options, &created);
    if (created)
        m_host.StartCheckTicker(kCheckDelay);
    return message;
}

void CPathCheckController::TakeStamp(const std::wstring& text, file::CFolderSnapshot& stamp)
{
    stamp.Take(file::CFolderName(text));
}

bool CPathCheckController::Validate(bool showMessage)
{
    const std::wstring text = m_host.GetCheckedText();
    const std::wstring message = CheckText(text, showMessage);
    const bool valid = message.empty();
    const std::wstring shortError = ShortFolderError(message);
    if (!valid) {
        m_stamp.Clear();
    } else {
        file::CFolderSnapshot stamp;
        TakeStamp(text, stamp);
        // Another folder behind the same path (another disc, a folder made
        // again): it counts as changed.
        if (stamp.Differs(m_stamp)) {
            m_stamp = stamp;
            m_lastText.clear();
        }
    }
    const bool changed = text != m_lastText || shortError != m_lastShortError;
    m_lastText = text;
    m_lastShortError = shortError;

    if (showMessage) {
        if (!valid) {
            m_lastWarnedText = text;
            m_host.ShowWarning(FillFolderMessage(message, file::CFolderName(text).GetWithoutBackslash()));
            m_host.SelectAllAndFocus();
        } else {
            m_lastWarnedText.clear();
        }
    }
    if (valid != m_valid) {
        m_valid = valid;
        m_host.ShowInvalidLook(!valid);
        if (m_settings.flipMessage && m_host.IsShownToUser())
            m_host.PostToOwner(m_settings.flipMessage, valid ? 1 : 0, {});
    }
    if (changed && (valid || m_settings.offerCreate == 1 || m_settings.reportInvalid)) {
        if (m_settings.namedFolderIndex >= 0 && !text.empty() && m_settings.bindToNamedFolder == 1)
            m_host.StoreNamedFolder(m_settings.namedFolderIndex, file::CFolderName(text));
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
    m_host.StopCheckTicker();
    if (m_pendingChange && m_settings.changeMessage)
        m_host.PostToOwner(m_settings.changeMessage, 1, {});
    const bool shown = m_host.IsShownToUser();
    if (m_settings.stateMessage && shown) {
        if (m_valid)
            m_host.PostToOwner(m_settings.stateMessage, kPathValid, Cut(m_lastText, kPostedTextLimit));
        else if (m_settings.reportInvalid)
            m_host.PostToOwner(m_settings.stateMessage, kPathInvalid, Cut(m_lastShortError, kPostedTextLimit));
    }
    if (shown) {
        m_job = std::make_shared<CCheckJob>();
        m_job->folder = file::CFolderName(m_lastText).AsString();
        m_job->describe = m_settings.describe;
        m_host.StartWorker(m_job);
        m_host.StartRecheckTicker(kRecheckPeriod);
    }
    m_pendingChange = false;
}

void CPathCheckController::OnRecheckTick()
{
    if (m_host.IsShownToUser())
        Validate(false);
    else
        m_host.StartRecheckTicker(kHiddenRecheckPeriod);
}

void CPathCheckController::OnJobResult(const CCheckJob* job, int kind, const std::wstring& text)
{
    if (!job || job != m_job.get())
        return;
    const std::wstring copy = Cut(text, kind == kPathDescription ? kDescriptionLimit : kPostedTextLimit);
    if (m_settings.stateMessage && m_host.IsShownToUser())
        m_host.PostToOwner(m_settings.stateMessage, kind, copy);
}

void CPathCheckController::OnJobFinished(const CCheckJob* job)
{
    if (job && job == m_job.get())
        m_job.reset();
}

void CPathCheckController::OnDeviceChange()
{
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
