// Installing one VPF database into a VENC. Each library (each sub-folder of
// the source) is copied into a working copy "working/<name>/", then the
// database's own files; the working copy must then pass the database check
// (venc/DatabaseCheck.h), and is moved to "database/<name>/", or, when the
// VENC holds the database already, merged with it (new files replace those
// of the same name, installed libraries not in the source stay), provided
// the database-level files of both are the same. The whole installation
// holds the VENC's writer lock, and only a completed one touches the
// marker, the SDK's signal to look again. Each installation is recorded in
// the VENC's system log (destination 1): its source, database, libraries
// and result.
//
// A merge builds the merged copy beside the installed one in "working/"
// and exchanges the two folders in one step, so that at every instant
// "database/<name>/" holds the old or the new database, whatever stops the
// program; only where the file system cannot exchange folders does it take
// two moves. The installed copy moved aside (CVenc::kKeptCopyMark) marks a
// merge stopped between them: readers take it for the database, and a
// writer that opens the VENC afterwards finishes or undoes what a killed
// installation left (RecoverInterruptedInstall, RecoverOnOpening) and
// clears "working/".
//
// The name comes from the data, and "working/<name>/" is deleted with all
// in it: only a plain folder name is taken (venc/DatabaseName.h).
#pragma once

#include "venc/VencFolderName.h"

#include <file/FileFinder.h>
#include <file/FileName.h>
#include <file/XencLockFile.h>
#include <qvx/Logger.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vpf {

class CInstall {
public:
    // Checks the VENC and the name, takes the lock, puts right what an
    // interrupted installation left and clears "working/". Throws
    // env::CExceptionUser "Not a valid DNC chart folder", "Not a valid DNC
    // database name" or "Unable to lock the DNC chart folder"; nothing is
    // held then.
    CInstall(const CVencFolderName& venc, const file::CFolderName& source, const std::wstring& databaseName);
    ~CInstall();
    CInstall(const CInstall&) = delete;
    CInstall& operator=(const CInstall&) = delete;

    // The libraries to copy: the source's sub-folders.
    uint32_t GetLibraryCount() const { return m_libraries.GetCount(); }
    // Copies the next library (true), or, once all are copied, checks the
    // working copy and completes the installation (false, and false on every
    // later call). A working copy that fails the check throws
    // env::CExceptionUser "The DNC database is damaged or incomplete" with
    // the source's file and the reason, and nothing in "database/" changes.
    // Logs to destination 0 of the logger, and the installation's record to
    // destination 1 (a failure too).
    bool Step(qvx::CLogger& logger);
    // Copies one file of the source into the working copy.
    void InstallFile(const file::CFileName& source, qvx::CLogger& logger);

    // How the log names the source (the zip a source was unpacked from);
    // the source folder when not set.
    void SetSourceName(const std::wstring& name) { m_sourceName = name; }

    const file::CFolderName& GetWorkingFolder() const { return m_working; }
    const file::CFolderName& GetLiveFolder() const { return m_live; }
    bool IsFinished() const { return m_finished; }

private:
    void Complete(qvx::CLogger& logger);
    void Merge();

    file::CFolderName m_source;
    std::wstring m_sourceName;
    bool m_started = false;
    std::wstring m_name;
    file::CFolderName m_working;
    file::CFolderName m_live;
    file::CFileList m_libraries;
    uint32_t m_cursor = 0;
    bool m_finished = false;
    std::unique_ptr<CXencLockFile> m_lock;
};

// Before a merge: the files directly inside both folders whose names agree
// without regard to case must hold the same bytes. Throws
// env::CExceptionUser "File already installed" with the first file's name.
void LookForDifferentDHTLATFiles(const file::CFolderName& live, const file::CFolderName& working);

// What a killed installation left, put right by a writer that has just
// locked the VENC: a database whose merge was stopped between its two moves
// (only where folders cannot be exchanged) is finished from the complete
// merged copy, or, without one, the installed copy is moved back; then
// everything in "working/" is removed (a link as a link). Each database
// put back is logged to destination 1 of the logger when one is given.
// Throws env::CExceptionUser "Failed to recover an interrupted
// installation" when a database cannot be moved back. True when a database
// was put back.
bool RecoverInterruptedInstall(const CVencFolderName& venc, qvx::CLogger* logger);

// A writer opening the VENC (venctool's list, the wizard taking the VENC):
// unless another writer holds the VENC (which recovers it itself), takes
// the writer lock, puts right what a killed installation left
// (RecoverInterruptedInstall) and lets go, touching the marker when a
// database was put back so that open readers look again. True when one
// was; false for a folder that is no VENC. Throws as
// RecoverInterruptedInstall does.
bool RecoverOnOpening(const CVencFolderName& venc, qvx::CLogger* logger);

// For tests: the moves of a merge are counted from 1 within each merge (the
// exchange, then the removal of the old copy; where folders are not
// exchanged: the installed copy moved aside, the merged copy moved in, the
// removal), and the hook, when set, is called with the move's number just
// before it. A non-zero error number makes the one-step exchange fail with
// it, as a file system that cannot exchange folders does (EINVAL: the
// two-move way is taken); 0 lets the exchange run.
void SetMergeMoveHook(std::function<void(int)> hook);
void SetFolderExchangeFailure(int errorNumber);

} // namespace vpf
