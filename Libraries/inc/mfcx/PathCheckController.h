// The state machine behind the folder-name control (and the file-name
// control that shares it), without windows: validating the typed text, the
// underlined look of an invalid one, remembering it in a named folder, the
// check tick that announces the state and starts a background check, the
// periodic re-check, and the background check's results, dropped when a
// newer check has overtaken them. The window side supplies the host: its
// text, visibility, look, messages to the owner, tickers and worker.
#pragma once

#include <mfcx/FolderCheck.h>

#include <file/FileFinder.h>
#include <file/FileName.h>

#include <any>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace mfcx {

// The state message's kinds (its first parameter).
enum EPathState : int { kPathInvalid = 0, kPathValid = 1, kPathVolume = 2, kPathDescription = 3 };

// The device-change message the controls hear on the main window
// (WM_DEVICECHANGE) and its arrival and removal kinds.
constexpr uint32_t kDeviceChangeMessage = 0x0219;
constexpr uintptr_t kDeviceArrivalKind = 0x8000;
constexpr uintptr_t kDeviceRemovalKind = 0x8004;

// Produces the description of a folder in the background; polls the flag.
using CDescribeCallback = std::function<std::wstring(const file::CFolderName& folder, const std::atomic<bool>& cancel)>;
// A description that also hands over what it found (files, say): left in
// findings, it reaches the owner with the description, owned by that
// message, never through memory the worker and the window share.
using CDescribeFindingsCallback =
    std::function<std::wstring(const file::CFolderName& folder, const std::atomic<bool>& cancel, std::any& findings)>;
// The owner's verdict on a file, computed in the background: "OK" or the
// reason; polls the flag and answers an empty text when stopped.
using CFileCheckCallback = std::function<std::wstring(const file::CFileName& file, const std::atomic<bool>& stop)>;

// One background check: what the worker reads and fills. Shared between the
// window side and the worker, so results never point into the control.
struct CCheckJob {
    // The folder (ending in its separator) or, with a file check, the file.
    std::wstring path;
    CDescribeCallback describe;
    CFileCheckCallback checkFile;
    // In place of describe: the description with its findings, which the
    // worker fills before it delivers the description.
    CDescribeFindingsCallback describeFindings;
    std::any findings;
    std::atomic<bool> cancel{false};
};

// What the worker produces, step by step, each handed over as a copy: for a
// folder the volume's one-line description (kPathVolume), then the
// description (kPathDescription); for a file only the owner's verdict
// (kPathDescription). Returns 0, 1 when cancelled, 2 after a failure.
int RunCheckJob(CCheckJob& job, const std::function<void(int kind, const std::wstring& text)>& deliver);

class IPathCheckHost {
public:
    virtual ~IPathCheckHost() = default;
    // The text in its checked form (a folder ends in its separator).
    virtual std::wstring GetCheckedText() const = 0;
    virtual bool IsShownToUser() const = 0;
    virtual void ShowInvalidLook(bool invalid) = 0;
    // Posts a message to the owner; the text travels as a copy.
    virtual void PostToOwner(uint32_t message, int wParam, const std::wstring& text) = 0;
    // The same with a check's findings moved into the message; a host that
    // cannot carry them posts the text alone.
    virtual void PostFindingsToOwner(uint32_t message, int wParam, const std::wstring& text, std::any findings)
    {
        (void)findings;
        PostToOwner(message, wParam, text);
    }
    // After a warning: all text selected, caret shown, focus on the field.
    virtual void SelectAllAndFocus() = 0;
    virtual void StartCheckTicker(double seconds) = 0;
    virtual void StopCheckTicker() = 0;
    virtual void StartRecheckTicker(double seconds) = 0;
    virtual void StopRecheckTicker() = 0;
    // Runs the job on a worker; its results come back through
    // OnJobResult and OnJobFinished on the host's thread.
    virtual void StartWorker(std::shared_ptr<CCheckJob> job) = 0;
    // Remembers the text (in its checked form) in the named entry.
    virtual void StoreNamedEntry(int index, const std::wstring& text) = 0;
    // A Yes/No question; true for Yes.
    virtual bool AskYesNo(const std::wstring& question) = 0;
    // A warning box.
    virtual void ShowWarning(const std::wstring& text) = 0;
};

struct SPathCheckSettings {
    int offerCreate = 0;
    int bindToNamedFolder = 0;
    int namedFolderIndex = -1;
    uint32_t stateMessage = 0;
    uint32_t changeMessage = 0;
    uint32_t flipMessage = 0;
    bool emptyAllowed = false;
    bool reportInvalid = true;
    CDescribeCallback describe;
    CDescribeFindingsCallback describeFindings;
    // The background result's posted copy is cut here.
    size_t resultLimit = kDescriptionLimit;
};

class CPathCheckController {
public:
    static constexpr double kCheckDelay = 0.1;
    static constexpr double kRecheckPeriod = 10.0;
    static constexpr double kHiddenRecheckPeriod = 1.0;

    CPathCheckController(IPathCheckHost& host, SPathCheckSettings settings);
    virtual ~CPathCheckController();

    // Checks the text, interactive with the flag (the warning box, the
    // create question); the validity.
    bool Validate(bool showMessage);
    // The check ticker fired.
    void OnCheckTick();
    // The re-check ticker fired.
    virtual void OnRecheckTick();
    // The worker's results: dropped unless the job is the current one. The
    // description carries the job's findings, moved out of the job.
    void OnJobResult(const CCheckJob* job, int kind, const std::wstring& text);
    void OnJobFinished(const CCheckJob* job);
    // The mounted volumes changed.
    void OnDeviceChange();
    // The window goes: the running check is cancelled, the tickers stop.
    void Shutdown();

    bool IsValid() const { return m_valid; }
    const std::wstring& GetLastText() const { return m_lastText; }
    const std::wstring& GetLastShortError() const { return m_lastShortError; }
    const std::wstring& GetLastWarnedText() const { return m_lastWarnedText; }
    // The current check's last result (its copy as posted).
    const std::wstring& GetLastResult() const { return m_lastResult; }
    const CCheckJob* GetCurrentJob() const { return m_job.get(); }
    bool IsPendingChange() const { return m_pendingChange; }
    SPathCheckSettings& Settings() { return m_settings; }
    const SPathCheckSettings& Settings() const { return m_settings; }
    // Above 0 while the control sets its own text; below 0 while browsing.
    int& ProgrammaticDepth() { return m_programmaticDepth; }

protected:
    // The message for a text, empty when usable ("%1" for the path).
    virtual std::wstring CheckText(const std::wstring& text, bool interactive);
    // The identity of what the text names; one left empty never counts as
    // another.
    virtual void TakeStamp(const std::wstring& text, file::CFolderSnapshot& stamp);
    // The warning shown for a message.
    virtual std::wstring FillMessage(const std::wstring& message, const std::wstring& text);
    // Called by Validate once the rules have spoken (valid: they accept the
    // text; changed: text or verdict differ from the last); may ask about an
    // accepted text when messages may be shown. True when it asked, which
    // counts as the last message shown.
    virtual bool AfterCheck(const std::wstring& text, bool valid, bool changed, bool showMessage);
    // An accepted text the user has refused counts as invalid.
    virtual bool IsRefused() const { return false; }
    // Fills a new background job for the text last validated; false when
    // there is nothing to run in the background.
    virtual bool FillJob(CCheckJob& job);

    IPathCheckHost& m_host;

private:
    SPathCheckSettings m_settings;
    std::wstring m_lastText;
    std::wstring m_lastShortError;
    std::wstring m_lastWarnedText;
    std::wstring m_lastResult;
    file::CFolderSnapshot m_stamp;
    bool m_valid = false;
    bool m_pendingChange = false;
    // The last check fell while the control was hidden.
    bool m_checkWhenShown = false;
    int m_programmaticDepth = 0;
    std::shared_ptr<CCheckJob> m_job;
};

} // namespace mfcx
