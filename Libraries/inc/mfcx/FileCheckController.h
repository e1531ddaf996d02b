// The file-name control's state machine, without windows: the folder
// control's machine (PathCheckController.h) with the file rules
// (FileCheck.h), the overwrite question of the save-with-question mode and
// its refusal, the memory of a path on removable media, the text itself
// remembered in the named entry, and the owner's check run again on every
// re-check tick.
#pragma once

#include <mfcx/FileCheck.h>
#include <mfcx/PathCheckController.h>

#include <functional>
#include <string>

namespace mfcx {

struct SFileCheckSettings {
    int mode = kFileOpen;
    // 1: every changed, non-empty text is remembered in the named entry.
    int remember = 0;
    CFileCheckCallback check;
    int namedEntry = -1;
    uint32_t stateMessage = 0;
    uint32_t changeMessage = 0;
    bool emptyAllowed = false;
    // The drive type of a path (tests); without one PathDriveType.
    std::function<int(const std::wstring& path)> driveType;
};

class CFileCheckController : public CPathCheckController {
public:
    CFileCheckController(IPathCheckHost& host, SFileCheckSettings settings);

    int GetMode() const { return m_mode; }
    uint32_t GetDialogFlags() const { return m_flags; }
    // The last valid text on a removable or optical drive; else empty.
    const std::wstring& GetRemovableMediaPath() const { return m_removablePath; }
    bool IsOverwritePending() const { return m_overwritePending; }
    bool IsRefused() const override { return m_refused; }
    // The check tick again: the owner's check runs anew each period.
    void OnRecheckTick() override;

protected:
    std::wstring CheckText(const std::wstring& text, bool interactive) override;
    // A file has no identity of its own here: its text decides.
    void TakeStamp(const std::wstring&, file::CFolderSnapshot&) override {}
    std::wstring FillMessage(const std::wstring& message, const std::wstring& text) override;
    bool AfterCheck(const std::wstring& text, bool valid, bool changed, bool showMessage) override;
    bool FillJob(CCheckJob& job) override;

private:
    int m_mode;
    uint32_t m_flags;
    CFileCheckCallback m_check;
    std::function<int(const std::wstring& path)> m_driveType;
    std::wstring m_removablePath;
    bool m_overwritePending = false;
    bool m_refused = false;
};

} // namespace mfcx
