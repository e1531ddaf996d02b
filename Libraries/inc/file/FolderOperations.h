// Creating folder trees, deleting folders with everything in them, and names
// for temporary files and folders. Deletion never follows a symbolic link: a
// link inside a folder being deleted is removed, its target is left alone.
// Unique names are reserved atomically: the file or folder is created with
// the name before the name is handed out, so two programs never get the same
// one and a name that exists is never returned.
#pragma once

#include <string>

#include <file/FileName.h>

namespace file {

// Creates the folder and its missing parents (outermost first).
void CreateFolderPath(const CFolderName& folder);

// Deletes what is in the folder (with recurse, sub-folders too) and keeps the
// folder. With throwOnError false nothing is reported and the work stops at
// the first file that cannot be deleted.
void DeleteFolderContents(const CFolderName& folder, bool recurse, bool throwOnError);
// DeleteFolderContents, then the folder itself.
void AggressiveFolderDelete(const CFolderName& folder, bool recurse, bool throwOnError);
// Deletes the folder and everything in it; reports nothing.
void DeleteFolderAndContents(const CFolderName& folder);

// A new, empty file "<base>_<thread><counter>.<extension>" in the folder,
// created exclusively; its name is returned. Throws when no free name is found.
CFileName MakeUniqueFileName(const std::wstring& extension, const CFolderName& folder,
                             const std::wstring& base);
// A new, empty folder "<base>_<thread><n>" under the parent, created exclusively.
CFolderName MakeUniqueFolderName(const CFolderName& parent, const std::wstring& base);
// MakeUniqueFolderName under a special folder (GetSpecialFolder).
CFolderName MakeUniqueSpecialSubFolder(int kind, const std::wstring& base);

// Keeps the process's current directory across a call that may change it.
class CDirectorySaver {
public:
    CDirectorySaver();
    ~CDirectorySaver();
    CDirectorySaver(const CDirectorySaver&) = delete;
    CDirectorySaver& operator=(const CDirectorySaver&) = delete;

private:
    std::wstring m_folder;
};

} // namespace file
