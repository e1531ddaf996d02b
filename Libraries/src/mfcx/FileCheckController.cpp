/*
 * Connects the file name check to the general path controller. The settings are split: the shared
 * part goes to the base class, while mode, flags and callbacks stay here. CheckText and
 * FillMessage supply the check and its wording, and AfterCheck follows up with the removable drive
 * note and the overwrite question.
 */
#include <mfcx/FileCheckController.h>

#include "PathText.h"

#include <file/FileName.h>

namespace mfcx {

namespace {

SPathCheckSettings SharedSettings(const SFileCheckSettings& s)
{
    SPathCheckSettings shared;
    shared.bindToNamedFolder = s.remember;
    shared.namedFolderIndex = s.namedEntry;
    shared.stateMessage = s.stateMessage;
    shared.changeMessage = s.changeMessage;
    shared.emptyAllowed = s.emptyAllowed;
    shared.reportInvalid = true;
    shared.resultLimit = kPostedTextLimit;
    return shared;
}

} // namespace

CFileCheckController::CFileCheckController(IPathCheckHost& host, SFileCheckSettings settings)
    : CPathCheckController(host, SharedSettings(settings)),
      m_mode(settings.mode),
      m_flags(FileDialogFlags(settings.mode)),
      m_check(std::move(settings.check)),
      m_driveType(std::move(settings.driveType))
{
}

std::wstring CFileCheckController::CheckText(const std::wstring& text, bool interactive)
{
    SFileCheckOptions options;
    options.flags = m_flags;
    options.emptyAllowed = Settings().emptyAllowed;
    options.interactive = interactive;
    // Borrows this; the options last no longer than the call.
    options.askYesNo = [this](const std::wstring& question) { return m_host.AskYesNo(question); };
    options.driveType = m_driveType;
    return CheckFileName(text, options);
}

std::wstring CFileCheckController::FillMessage(const std::wstring& message, const std::wstring& text)
{
    return FillFileMessage(message, text);
}

// Returns true only when the overwrite question was put to the user, whatever the answer.
bool CFileCheckController::AfterCheck(const std::wstring& text, bool valid, bool changed, bool showMessage)
{
    const std::wstring path = text.empty() ? text : pathtext::AbsolutePath(text);
    // Cleared first, so a path that became invalid or moved to a fixed drive leaves nothing
    // behind.
    m_removablePath.clear();
    if (valid && !path.empty()) {
        const int drive = m_driveType ? m_driveType(path) : PathDriveType(path);
        if (drive == kDriveRemovable || drive == kDriveCdRom)
            m_removablePath = text;
    }
    if (changed) {
        m_refused = false;
        // A changed text makes the question due again, but only if it is valid and the mode asks.
        m_overwritePending = valid && m_mode == kFileSaveAskOverwrite;
    }
    if (!showMessage || !m_overwritePending)
        return false;
    // Cleared before asking, so a nested call while the question is open does not ask again for an
    // unchanged text.
    m_overwritePending = false;
    if (!file::CFileName(path).Exists())
        return false;
    if (m_host.AskYesNo(OverwriteQuestion(text))) {
        m_refused = false;
    } else {
        // Asked again only once the text has changed, or on the next save.
        m_refused = true;
        m_overwritePending = true;
    }
    return true;
}

// Returns false when no check function was set, although the path is filled in either way.
bool CFileCheckController::FillJob(CCheckJob& job)
{
    job.path = GetLastText();
    job.checkFile = m_check;
    return bool(m_check);
}

void CFileCheckController::OnRecheckTick()
{
    // Hidden controls leave the tick to the base class; shown ones are validated before the check
    // tick runs.
    if (!m_host.IsShownToUser()) {
        CPathCheckController::OnRecheckTick();
        return;
    }
    Validate(false);
    OnCheckTick();
}

} // namespace mfcx
