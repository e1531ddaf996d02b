#include "venc/Install.h"

#include "venc/DatabaseName.h"
#include "venc/FileCompare.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/FolderOperations.h>
#include <file/TemporaryFolder.h>
#include <plat/Text.h>

#include <filesystem>
#include <map>
#include <optional>
#include <system_error>

namespace vpf {

namespace {

constexpr const wchar_t* kInstallUnit = L"Install.cpp";

std::string Utf8(const std::wstring& text)
{
    return plat::text::ToUtf8(text);
}

std::wstring Named(const wchar_t* name, const std::wstring& value)
{
    return env::FormatNamedValue(name, value);
}

// Renames a folder; the system's reason when it fails.
std::wstring MoveFolder(const file::CFolderName& from, const file::CFolderName& to)
{
    std::error_code error;
    std::filesystem::rename(Utf8(from.GetWithoutBackslash()), Utf8(to.GetWithoutBackslash()), error);
    return error ? plat::text::FromUtf8(error.message()) : std::wstring();
}

// Removes a working copy: a link standing in its place is removed itself,
// nothing it points at is touched.
void RemoveWorkingCopy(const file::CFolderName& folder)
{
    std::error_code error;
    const std::filesystem::path path(Utf8(folder.GetWithoutBackslash()));
    if (std::filesystem::is_symlink(path, error)) {
        std::filesystem::remove(path, error);
        return;
    }
    if (folder.Exists())
        folder.Delete();
}

} // namespace

CInstall::CInstall(const CVencFolderName& venc, const file::CFolderName& source, const std::wstring& databaseName)
    : m_source(source),
      m_libraries(source.Combine(L"*.*"), false, nullptr, file::CFileList::Kind::Folders)
{
    env::CContextScope scope(L"Installing DNC chart data", source.AsString(), kInstallUnit, 60);
    if (!venc.IsValid())
        throw env::CExceptionUser(L"Not a valid DNC chart folder", venc.GetFolder().AsString(), kInstallUnit, 63);
    const std::optional<std::wstring> name = PlainDatabaseName(databaseName);
    if (!name)
        throw env::CExceptionUser(L"Not a valid DNC database name", databaseName, kInstallUnit, 66);
    m_name = *name;
    m_working = venc.GetWorkingFolder().CombineFolder(m_name);
    m_live = venc.GetDatabaseFolder().CombineFolder(m_name);
    try {
        m_lock = std::make_unique<CXencLockFile>(venc.GetMarkerFile(), false, L"VENC");
    } catch (const env::CExceptionBase&) {
        throw env::CExceptionUser(L"Unable to lock the DNC chart folder", L"", kInstallUnit, 74);
    }
    env::CContextScope deleting(L"Deleting old working files", m_working.AsString(), kInstallUnit, 76);
    RemoveWorkingCopy(m_working);
}

CInstall::~CInstall() = default;

bool CInstall::Step(qvx::CLogger& logger)
{
    env::CContextScope scope(L"Copying files",
                             Named(L"_fnSrc", m_source.AsString()) + L" " + Named(L"_fnWorking", m_working.AsString()),
                             kInstallUnit, 100);
    if (m_cursor < m_libraries.GetCount()) {
        const file::CFileList files(m_libraries.GetPath(m_cursor) + L"*.*", true, nullptr);
        for (uint32_t n = 0; n < files.GetCount(); ++n)
            InstallFile(file::CFileName(files.GetPath(n)), logger);
        ++m_cursor;
        return true;
    }
    if (m_finished)
        return false;
    // The database's own tables (the header, the library attribute table).
    const file::CFileList files(m_source, L"*.*", false);
    for (uint32_t n = 0; n < files.GetCount(); ++n)
        InstallFile(file::CFileName(files.GetPath(n)), logger);

    env::CContextScope moving(L"Moving new files into DNC chart folder",
                              Named(L"_fnWorking", m_working.AsString()) + L" " + Named(L"_fnFinal", m_live.AsString()),
                              kInstallUnit, 120);
    if (m_live.Exists()) {
        Merge();
    } else {
        m_live.GetParent().Create();
        const std::wstring failure = MoveFolder(m_working, m_live);
        if (!failure.empty())
            throw env::CExceptionUser(L"Failed to move working folder into live database: " + failure, L"",
                                      kInstallUnit, 127);
    }
    // Closing and touching the marker tells the SDK.
    m_lock->Release();
    logger.Log(0, L"Finished");
    m_finished = true;
    return false;
}

void CInstall::InstallFile(const file::CFileName& source, qvx::CLogger& logger)
{
    const std::wstring relative = source.AsString().substr(m_source.AsString().size());
    const file::CFileName target(m_working.Combine(relative));
    const std::wstring names = Named(L"csSrc", source.AsString()) + L" " + Named(L"csNew", target.AsString());
    env::CContextScope scope(L"Installing files", names, kInstallUnit, 140);
    const file::CFolderName folder = target.GetFolderName();
    if (!folder.Exists()) {
        if (folder.GetParent() == m_working)
            logger.Log(0, L"Installing library: " + folder.AsString().substr(m_working.AsString().size()));
        folder.Create();
    }
    std::error_code error;
    std::filesystem::copy_file(Utf8(source.AsString()), Utf8(target.AsString()), std::filesystem::copy_options::none,
                               error);
    if (error)
        throw env::CExceptionUser(L"Unable to copy file", names + L" " + plat::text::FromUtf8(error.message()),
                                  kInstallUnit, 152);
}

void CInstall::Merge()
{
    LookForDifferentDHTLATFiles(m_live, m_working);
    const file::CFolderName workingParent = m_working.GetParent();
    const file::CTemporaryFolder merged(workingParent, m_name + L"_merged");
    const file::CTemporaryFolder oldCopy(workingParent, m_name + L"_originalfinal");
    m_live.CopyTo(merged.GetPath(), true);
    m_working.CopyTo(merged.GetPath(), true);
    std::wstring failure = MoveFolder(m_live, oldCopy.GetPath());
    if (!failure.empty())
        throw env::CExceptionUser(L"Failed to remove old folder: " + failure, L"", kInstallUnit, 166);
    failure = MoveFolder(merged.GetPath(), m_live);
    if (!failure.empty()) {
        MoveFolder(oldCopy.GetPath(), m_live);
        throw env::CExceptionUser(L"Failed to move merged working folder into live database: " + failure, L"",
                                  kInstallUnit, 171);
    }
}

void LookForDifferentDHTLATFiles(const file::CFolderName& live, const file::CFolderName& working)
{
    env::CContextScope scope(L"LookForDifferentDHTLATFiles",
                             Named(L"folder1", live.AsString()) + L" " + Named(L"folder2", working.AsString()),
                             kInstallUnit, 180);
    std::map<std::wstring, std::wstring> installed;
    const file::CFileList liveFiles(live, L"*.*", false);
    for (uint32_t n = 0; n < liveFiles.GetCount(); ++n) {
        const std::wstring path = liveFiles.GetPath(n);
        installed.emplace(plat::text::ToUpper(path.substr(live.AsString().size())), path);
    }
    const file::CFileList workingFiles(working, L"*.*", false);
    for (uint32_t n = 0; n < workingFiles.GetCount(); ++n) {
        const file::CFileName path(workingFiles.GetPath(n));
        const auto found = installed.find(plat::text::ToUpper(path.AsString().substr(working.AsString().size())));
        if (found != installed.end() && !FilesHaveSameBytes(path, file::CFileName(found->second)))
            throw env::CExceptionUser(L"File already installed", path.GetNameAndExtension(), kInstallUnit, 195);
    }
}

} // namespace vpf
