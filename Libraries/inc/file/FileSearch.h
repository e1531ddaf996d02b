// A search of a folder and all its sub-folders for the files whose names
// match a wildcard: each file's full path goes to a callback, which may stop
// the search. A folder that is missing or cannot be read yields nothing;
// hidden files (names beginning with a dot), folders and devices are never
// reported; a symbolic link counts as the regular file it leads to. Hidden
// sub-folders are walked; links to folders are never entered, so the walk
// cannot leave the tree or loop.
//
// Order: a folder's matching files first, then each sub-folder depth first
// (its files, then its own sub-folders, before the next sibling); the
// entries of one folder in name order.
#pragma once

#include <file/FileName.h>

#include <functional>
#include <string>

namespace file {

// Answers true to stop the search.
using CFileSearchCallback = std::function<bool(const std::wstring& path)>;

// True for the names "." and "..".
bool IsDotOrDotDot(const std::wstring& name);

// One search, made whole by its constructor. The pattern is not copied: it
// must outlive the object. An exception of the callback ends the search and
// leaves the constructor.
class CFileSearch {
public:
    CFileSearch(const CFolderName& folder, const wchar_t* pattern, CFileSearchCallback callback);
    CFileSearch(const CFileSearch&) = delete;
    CFileSearch& operator=(const CFileSearch&) = delete;

    bool IsStopped() const { return m_stopped; }

private:
    // The search path is a folder followed by the wildcard.
    void Search(const std::wstring& searchPath);
    void OnEntry(const std::wstring& searchPath, const std::wstring& name, uint32_t attributes);

    CFileSearchCallback m_callback;
    const wchar_t* m_pattern;
    bool m_stopped = false;
};

// Searches folder (ending in its separator) for names matching pattern
// ("*.*" for every name).
void SearchFiles(const CFolderName& folder, const wchar_t* pattern, const CFileSearchCallback& callback);

} // namespace file
