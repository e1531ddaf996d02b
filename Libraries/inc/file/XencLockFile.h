// The store's exclusive-writer lock: the writer holds the store's marker file
// open for reading and writing while denying write access to everybody
// else, for its whole run. A second writer, in this or another process, is
// refused. Releasing the lock can touch the marker's last-write time, the
// change signal that open stores in the SDK watch for.
#pragma once

#include <functional>
#include <string>

#include <plat/File.h>

class CXencLockFile {
public:
    // Takes the lock or throws: env::CExceptionUser for a read-only marker
    // or another writer, env::CExceptionMFC_File for any other failure.
    CXencLockFile(std::wstring lockFilePath, bool touchOnRelease, const wchar_t* storeKind);
    ~CXencLockFile();
    CXencLockFile(const CXencLockFile&) = delete;
    CXencLockFile& operator=(const CXencLockFile&) = delete;

    // Ends the lock now: closes the marker and touches it (whether or not
    // the lock was taken to touch on release), so that watchers see the
    // change at once; the destructor then does nothing more.
    void Release();

    // Called with the marker path when the release could not touch it, so
    // that the missing change signal is reported; the default writes to the
    // standard error stream.
    using TouchFailureHandler = std::function<void(const std::wstring& path, const std::wstring& reason)>;
    static void SetTouchFailureHandler(TouchFailureHandler handler);

private:
    void CloseAndTouch();

    plat::fs::CFile m_file;
    std::wstring m_path;
    bool m_touchOnRelease;
};
