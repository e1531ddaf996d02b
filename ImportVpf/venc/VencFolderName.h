// A VENC is one folder; every path into it is built here, so no other unit
// of the importer spells a VENC file name. Layout (relative to the folder):
//   quarvane.venc   marker: makes the VENC, is the writers' lock and the
//                   change signal the SDK watches
//   database/       one folder per installed VPF database ("DNC17/")
//   working/        scratch area of installations
//   log/            the run logs (made by the first log)
// The marker holds two CR LF lines: the creation time in UTC
// ("20180314T101500Z") and the VENC's folder path. Readers never read them:
// a folder is a VENC when its marker opens. There is no metadata file and
// no version in a VENC.
#pragma once

#include <file/FileName.h>

#include <string>

namespace vpf {

class CVencFolderName {
public:
    CVencFolderName() = default;
    // A relative folder is taken from the current folder.
    explicit CVencFolderName(const file::CFolderName& folder);

    const file::CFolderName& GetFolder() const { return m_folder; }

    // The paths only join text; they never touch the disk.
    std::wstring GetMarkerFile() const;
    file::CFolderName GetDatabaseFolder() const;
    file::CFolderName GetWorkingFolder() const { return m_folder.CombineFolder(L"working"); }
    file::CFolderName GetLogFolder() const { return m_folder.CombineFolder(L"log"); }

    // The folder exists and its marker opens for reading (also while a
    // writer holds the lock); never throws.
    bool IsValid() const;
    // Makes a new VENC in an empty folder: "database/" and "working/", then
    // the marker, so a failed Create leaves no VENC. Throws
    // env::CExceptionUser "This folder is already a valid VENC" or "Cannot
    // create VENC - Folder is not empty" (detail "m_folder(<folder>)"), or
    // the file failures of the folders and the marker.
    void Create();

    // Paths that differ only in letter case (or in the final separator)
    // name the same VENC.
    bool operator==(const std::wstring& path) const;
    bool operator!=(const std::wstring& path) const { return !(*this == path); }

private:
    file::CFolderName m_folder;
};

} // namespace vpf
