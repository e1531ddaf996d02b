// Installing one VPF database into a VENC. Each library (each sub-folder of
// the source) is copied into a working copy "working/<name>/", then the
// database's own files; the working copy is then moved to
// "database/<name>/", or, when the VENC holds the database already, merged
// with it (new files replace those of the same name, installed libraries
// not in the source stay), provided the database-level files of both are
// the same. The whole installation holds the VENC's writer lock, and only a
// completed one touches the marker, the SDK's signal to look again.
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
#include <memory>
#include <string>

namespace vpf {

class CInstall {
public:
    // Checks the VENC and the name, takes the lock and deletes a working
    // copy left by an earlier installation. Throws env::CExceptionUser "Not
    // a valid DNC chart folder", "Not a valid DNC database name" or "Unable
    // to lock the DNC chart folder"; nothing is held then.
    CInstall(const CVencFolderName& venc, const file::CFolderName& source, const std::wstring& databaseName);
    ~CInstall();
    CInstall(const CInstall&) = delete;
    CInstall& operator=(const CInstall&) = delete;

    // The libraries to copy: the source's sub-folders.
    uint32_t GetLibraryCount() const { return m_libraries.GetCount(); }
    // Copies the next library (true), or, once all are copied, completes
    // the installation (false, and false on every later call). Logs to
    // destination 0 of the logger.
    bool Step(qvx::CLogger& logger);
    // Copies one file of the source into the working copy.
    void InstallFile(const file::CFileName& source, qvx::CLogger& logger);

    const file::CFolderName& GetWorkingFolder() const { return m_working; }
    const file::CFolderName& GetLiveFolder() const { return m_live; }
    bool IsFinished() const { return m_finished; }

private:
    void Merge();

    file::CFolderName m_source;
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

} // namespace vpf
