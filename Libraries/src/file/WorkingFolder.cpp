#include <file/WorkingFolder.h>

#include <env/Exception.h>
#include <file/FolderOperations.h>
#include <plat/File.h>
#include <plat/Text.h>

#include <chrono>
#include <thread>

namespace file {

namespace {

template <class Move>
void MoveWithRetry(const CFileName& source, const CFileName& destination, Move move)
{
    constexpr int kTries = 10;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        try {
            const CFolderName folder = destination.GetFolderName();
            if (!folder.IsEmpty() && !folder.Exists())
                CreateFolderPath(folder);
            move(plat::text::ToUtf8(source.AsString()), plat::text::ToUtf8(destination.AsString()));
            return;
        } catch (const plat::fs::CFileError&) {
        } catch (const env::CExceptionBase&) {
        }
        if (attempt + 1 < kTries)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    throw env::CExceptionUser(L"Failed to move file", source.AsString() + L" to " + destination.AsString(),
                              L"WorkingFolder", 60);
}

} // namespace

void MoveFileWithRetry(const CFileName& source, const CFileName& destination)
{
    MoveWithRetry(source, destination, plat::fs::ReplaceFile);
}

void MoveFileUnflushedWithRetry(const CFileName& source, const CFileName& destination)
{
    MoveWithRetry(source, destination, plat::fs::MoveFileOver);
}

CWorkingFolder::CWorkingFolder(const CFolderName& folder) : m_folder(folder)
{
    if (!m_folder.Exists())
        CreateFolderPath(m_folder);
}

CFileName CWorkingFolder::GetWorkingPath(const CFileName& finalPath) const
{
    return CFileName(m_folder.Combine(finalPath.GetNameAndExtension()));
}

void CWorkingFolder::Commit()
{
    for (const CFileName& finalPath : m_finalPaths)
        MoveFileWithRetry(GetWorkingPath(finalPath), finalPath);
    m_finalPaths.clear();
}

} // namespace file
