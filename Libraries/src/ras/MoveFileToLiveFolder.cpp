#include <ras/MoveFileToLiveFolder.h>

#include <chrono>
#include <thread>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/FileName.h>
#include <plat/File.h>
#include <plat/Text.h>
#include <winx/ErrorText.h>

namespace ras {

namespace {

constexpr const wchar_t* kMoveFileToLiveFolderSource = L"MoveFileToLiveFolder";
constexpr int kLiveMoveAttempts = 10;
constexpr int kLiveMoveDelayMs = 50;

} // namespace

void MoveFileToLiveFolder(const std::wstring& source, const std::wstring& destination)
{
    env::CContextScope scope(L"Moving file to live folder", source + L"  " + destination, kMoveFileToLiveFolderSource,
                             20);
    const file::CFileName from(source);
    const file::CFileName to(destination);
    std::wstring lastError;
    for (int attempt = 0; attempt < kLiveMoveAttempts; ++attempt) {
        if (from.Exists())
            from.MakeWritable();
        if (to.Exists())
            to.MakeWritable();
        try {
            plat::fs::ReplaceFile(plat::text::ToUtf8(source), plat::text::ToUtf8(destination));
            return;
        } catch (const plat::fs::CFileError& e) {
            lastError = winx::GetErrorText(static_cast<uint32_t>(e.Error()));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kLiveMoveDelayMs));
    }
    throw env::CExceptionUser(L"Failed to update live folder",
                              env::FormatNamedValue(L"csSrc", source) + L" " +
                                  env::FormatNamedValue(L"csDst", destination) + L" " +
                                  env::FormatNamedValue(L"sError", lastError),
                              kMoveFileToLiveFolderSource, 41);
}

} // namespace ras
