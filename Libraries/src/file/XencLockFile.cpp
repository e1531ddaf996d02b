#include <file/XencLockFile.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/FileName.h>
#include <plat/MfcException.h>
#include <plat/Text.h>
#include <winx/ErrorText.h>

#include <cstdio>
#include <mutex>

namespace {

const wchar_t* const kXencLockFileSource = L"XencLockFile.cpp";

std::wstring InsertKind(const std::wstring& format, const wchar_t* kind)
{
    std::wstring out;
    FormatString1(out, format, kind ? kind : L"");
    return out;
}

std::mutex g_handlerLock;
CXencLockFile::TouchFailureHandler g_touchFailure;

} // namespace

void CXencLockFile::SetTouchFailureHandler(TouchFailureHandler handler)
{
    std::lock_guard<std::mutex> lock(g_handlerLock);
    g_touchFailure = std::move(handler);
}

CXencLockFile::CXencLockFile(std::wstring lockFilePath, bool touchOnRelease, const wchar_t* storeKind)
    : m_path(std::move(lockFilePath)), m_touchOnRelease(touchOnRelease)
{
    const std::wstring description = InsertKind(
        env::TranslateText(L"Opening lock file in order to gain exclusive write access to a %1", kXencLockFileSource, 32),
        storeKind);
    env::CContextScope scope(description, m_path, kXencLockFileSource, 33);

    const file::CFileName name(m_path);
    if (name.Exists() && name.IsReadOnly())
        throw env::CExceptionUser(
            InsertKind(env::TranslateText(L"Failed because file is read-only. Updating a %1 requires write access",
                                          kXencLockFileSource, 38),
                       storeKind),
            L"", kXencLockFileSource, 39);
    try {
        m_file.Open(plat::text::ToUtf8(m_path), plat::fs::Access::ReadWrite, plat::fs::Share::DenyWrite,
                    plat::fs::Disposition::OpenExisting);
    } catch (const plat::fs::CFileError& e) {
        plat::mfc::CFileException fe(plat::mfc::CFileException::ErrnoToCause(e.Error()), e.Error(), m_path);
        if (e.IsSharingViolation()) {
            fe.m_cause = plat::mfc::CFileException::sharingViolation;
            std::wstring detail;
            fe.GetErrorMessage(detail);
            if (detail.size() > 254)
                detail.resize(254);
            throw env::CExceptionUser(
                InsertKind(env::TranslateText(L"Only one application can open a particular %1 for update at any one time",
                                              kXencLockFileSource, 50),
                           storeKind),
                detail, kXencLockFileSource, 57);
        }
        throw env::CExceptionMFC_File(&fe, kXencLockFileSource, 61);
    }
}

CXencLockFile::~CXencLockFile()
{
    if (m_touchOnRelease)
        CloseAndTouch();
}

void CXencLockFile::Release()
{
    CloseAndTouch();
}

void CXencLockFile::CloseAndTouch()
{
    m_file.Close();
    m_touchOnRelease = false;
    // Called from the destructor: nothing here throws, not even when memory
    // runs out for the touch's name or for the reason's text.
    std::wstring reason;
    bool known = false;
    try {
        plat::fs::Touch(plat::text::ToUtf8(m_path));
        return;
    } catch (const plat::fs::CFileError& e) {
        try {
            reason = plat::text::FromUtf8(e.what());
            known = true;
        } catch (...) {
        }
    } catch (...) {
    }
    // The store was written; only the change signal is missing. Say so, so
    // that the reason open stores did not reload can be found.
    try {
        if (!known)
            reason = L"unknown failure";
        std::lock_guard<std::mutex> lock(g_handlerLock);
        if (g_touchFailure)
            g_touchFailure(m_path, reason);
        else
            std::fprintf(stderr, "Unable to signal the change of %s: %s\n", plat::text::ToUtf8(m_path).c_str(),
                         plat::text::ToUtf8(reason).c_str());
    } catch (...) {
    }
}
