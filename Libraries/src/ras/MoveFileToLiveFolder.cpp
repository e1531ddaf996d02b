#include <ras/MoveFileToLiveFolder.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/FileName.h>
#include <plat/File.h>
#include <plat/Text.h>
#include <winx/ErrorText.h>

namespace ras {

namespace {

constexpr const wchar_t* kMoveFileToLiveFolderSource = L"MoveFileToLiveFolder";
constexpr const wchar_t* kRasFileSource = L"RasFile";
constexpr int kLiveMoveAttempts = 10;
constexpr int kLiveMoveDelayMs = 50;
constexpr int kMoveContextLine = 66;
constexpr int kMoveFailedLine = 78;
constexpr int kCopyContextLine = 84;
constexpr int kCopyFailedLine = 121;
constexpr int kDeleteContextLine = 127;
constexpr int kDeleteFailedLine = 142;

// The retry loop of the live-folder operations: the attempt returns true
// when the operation is done, or false (or throws the file layer's error)
// with the system's error text of its failure in lastError. False when all
// attempts failed.
bool RetryLiveFolderStep(const std::function<bool(std::wstring& lastError)>& attempt, std::wstring& lastError)
{
    for (int i = 0; i < kLiveMoveAttempts; ++i) {
        try {
            if (attempt(lastError))
                return true;
        } catch (const plat::fs::CFileError& e) {
            lastError = winx::GetErrorText(static_cast<uint32_t>(e.Error()));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kLiveMoveDelayMs));
    }
    return false;
}

// "csSrc(...) csDst(...) sError(...)".
std::wstring PathsAndErrorDetail(const std::wstring& source, const std::wstring& destination,
                                 const std::wstring& error)
{
    return env::FormatNamedValue(L"csSrc", source) + L" " + env::FormatNamedValue(L"csDst", destination) + L" " +
           env::FormatNamedValue(L"sError", error);
}

void MakeWritableWhenPresent(const file::CFileName& name)
{
    if (name.Exists())
        name.MakeWritable();
}

} // namespace

void MoveFileToLiveFolder(const std::wstring& source, const std::wstring& destination)
{
    env::CContextScope scope(L"Moving file to live folder", source + L"  " + destination, kMoveFileToLiveFolderSource,
                             kMoveContextLine);
    const file::CFileName from(source);
    const file::CFileName to(destination);
    std::wstring lastError;
    const bool moved = RetryLiveFolderStep([&](std::wstring&) {
        MakeWritableWhenPresent(from);
        MakeWritableWhenPresent(to);
        plat::fs::ReplaceFile(plat::text::ToUtf8(source), plat::text::ToUtf8(destination));
        return true;
    }, lastError);
    if (!moved)
        throw env::CExceptionUser(L"Failed to update live folder", PathsAndErrorDetail(source, destination, lastError),
                                  kMoveFileToLiveFolderSource, kMoveFailedLine);
}

void CopyFileFromLiveFolder(const std::wstring& source, const std::wstring& destination)
{
    env::CContextScope scope(L"Copying file from live folder", source + L"  " + destination, kRasFileSource,
                             kCopyContextLine);
    const file::CFileName from(source);
    const file::CFileName to(destination);
    const std::string sourcePath = plat::text::ToUtf8(source);
    const std::string destinationPath = plat::text::ToUtf8(destination);
    std::wstring lastError;
    const bool copied = RetryLiveFolderStep([&](std::wstring&) {
        MakeWritableWhenPresent(from);
        MakeWritableWhenPresent(to);
        if (to.Exists())
            plat::fs::RemoveFile(destinationPath);
        plat::fs::CFile in(sourcePath, plat::fs::Access::Read, plat::fs::Share::DenyWrite);
        plat::fs::CFile out(destinationPath, plat::fs::Access::Write, plat::fs::Share::DenyAll,
                            plat::fs::Disposition::CreateNew);
        try {
            std::vector<char> buffer(32768);
            for (;;) {
                const size_t got = in.Read(buffer.data(), buffer.size());
                if (got == 0)
                    break;
                out.Write(buffer.data(), got);
            }
            out.SetLastWriteTime(in.GetLastWriteTime());
            out.Close();
        } catch (...) {
            // A partial copy is never left for the next attempt or the caller.
            out.Close();
            try {
                plat::fs::RemoveFile(destinationPath);
            } catch (const plat::fs::CFileError&) {
            }
            throw;
        }
        return true;
    }, lastError);
    if (!copied)
        throw env::CExceptionUser(L"Failed to copy file", PathsAndErrorDetail(source, destination, lastError),
                                  kRasFileSource, kCopyFailedLine);
}

void DeleteFileInLiveFolder(const std::wstring& path)
{
    env::CContextScope scope(L"Deleting file in live folder", path, kRasFileSource, kDeleteContextLine);
    const file::CFileName live(path);
    if (!live.Exists())
        return;
    std::wstring lastError;
    const bool deleted = RetryLiveFolderStep([&](std::wstring& error) {
        live.MakeWritable();
        try {
            plat::fs::RemoveFile(plat::text::ToUtf8(path));
        } catch (const plat::fs::CFileError& e) {
            error = winx::GetErrorText(static_cast<uint32_t>(e.Error()));
        }
        return !live.Exists();
    }, lastError);
    if (!deleted)
        throw env::CExceptionUser(L"Failed to delete file in live folder",
                                  env::FormatNamedValue(L"liveFile", path) + L" " +
                                      env::FormatNamedValue(L"sError", lastError),
                                  kRasFileSource, kDeleteFailedLine);
}

void DiscardWorkingFile(const std::wstring& path) noexcept
{
    try {
        if (file::CFileName(path).Exists())
            plat::fs::RemoveFile(plat::text::ToUtf8(path));
    } catch (...) {
    }
}

} // namespace ras
