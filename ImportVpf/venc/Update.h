// Applying DNC updates to the libraries of a VENC through the external
// updater. For every library "database/<db>/<lib>/" with an update file
// "<lib>.rtp" in the updates folder, the updater runs once with the
// library folder and the update file as its two arguments; what it prints
// is logged whole as one message of the VENC's system log (destination 1),
// and a non-zero exit or a signal is logged as the library's failure,
// after which the next library still runs. Each updater is waited for
// before the next starts, and the marker (the SDK's change signal) is
// touched only after the last has ended.
//
// The updater is outside this system: the machine setting "Directories" /
// "DNC updater" (an absolute path), else "patch" beside the program. It
// must be a regular executable file that no one but its owner may change.
#pragma once

#include "venc/VencFolderName.h"

#include <file/FileName.h>
#include <file/XencLockFile.h>
#include <qvx/Logger.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vpf {

// The updater the setting names, else "patch" in the program's folder.
file::CFileName DncUpdaterPath();

class CUpdate {
public:
    // Checks the VENC, the updater and the updates folder, takes the lock
    // and lists the work. Throws env::CExceptionUser "Not a valid DNC chart
    // folder", "Unable to find the updater application", "The updater
    // application can be changed by other users", "No update files (*.rtp)
    // found" or "Unable to lock the DNC chart folder".
    CUpdate(const CVencFolderName& venc, const file::CFolderName& updates,
            const file::CFileName& updater = DncUpdaterPath());
    ~CUpdate();
    CUpdate(const CUpdate&) = delete;
    CUpdate& operator=(const CUpdate&) = delete;

    // What a window needs done while an updater runs (its messages
    // handled); called between reads of at most 100 ms.
    void SetPump(std::function<void()> pump) { m_pump = std::move(pump); }

    size_t GetLibraryCount() const { return m_libraries.size(); }
    const std::vector<std::wstring>& GetLibraries() const { return m_libraries; }
    const std::vector<std::wstring>& GetUpdateFiles() const { return m_updates; }
    // Updates the next library (true) or, when none is left, completes the
    // update (false).
    bool Step(qvx::CLogger& logger);
    // The libraries whose updater failed so far.
    size_t GetFailureCount() const { return m_failures; }

private:
    file::CFileName m_updater;
    std::vector<std::wstring> m_libraries;
    std::vector<std::wstring> m_updates;
    size_t m_cursor = 0;
    bool m_finished = false;
    size_t m_failures = 0;
    std::unique_ptr<CXencLockFile> m_lock;
    std::function<void()> m_pump;
};

// Runs the updater for one library and logs its report; the pump runs
// between slices of the wait. True when the updater exited with 0. Throws
// env::CExceptionUser "Unable to start <updater>" when it cannot be started.
bool RunPatchApplication(const file::CFileName& updater, const std::wstring& library, const std::wstring& update,
                         qvx::CLogger& logger, const std::function<void()>& pump = {});

} // namespace vpf
