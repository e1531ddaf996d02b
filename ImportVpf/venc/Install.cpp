/*
 * Builds new data under "working/" and moves it to "database/" only when it is complete and
 * checked. CInstall takes the marker lock and clears leftovers in its constructor, each Step
 * copies one library, and the last Step copies the top-level tables, checks the whole and moves or
 * merges it. The folder names used during a merge are a contract with RecoverInterruptedInstall,
 * which reads them after a kill to finish or undo the merge. Code that changes "working/" must
 * hold the marker lock, since recovery empties that folder.
 */
#include "venc/Install.h"

#include "venc/DatabaseCheck.h"
#include "venc/DatabaseName.h"
#include "venc/FileCompare.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/FolderOperations.h>
#include <file/TemporaryFolder.h>
#include <plat/Text.h>
#include <vpf/Venc.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#include <fcntl.h>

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

// Removes an entry of "working/": a link standing in its place is removed
// itself, nothing it points at is touched.
void RemoveWorkingEntry(const std::filesystem::path& path)
{
    std::error_code error;
    // The link test comes first because is_directory follows links, and a link to a folder would
    // then be handed to Delete as if it were a folder.
    if (std::filesystem::is_symlink(path, error)) {
        std::filesystem::remove(path, error);
        return;
    }
    if (std::filesystem::is_directory(path, error))
        file::CFolderName(plat::text::FromUtf8(path.string())).Delete();
    else
        std::filesystem::remove(path, error);
}

std::mutex g_mergeSeamLock;
std::function<void(int)> g_mergeMoveHook;
std::atomic<int> g_exchangeFailure{0};

void BeforeMergeMove(int move)
{
    std::function<void(int)> hook;
    {
        const std::lock_guard<std::mutex> guard(g_mergeSeamLock);
        // The hook is copied and called outside the lock, so it may take its time or call
        // SetMergeMoveHook itself without a deadlock.
        hook = g_mergeMoveHook;
    }
    if (hook)
        hook(move);
}

// Exchanges two folders in one step. False, with nothing changed, when the
// file system (or the kernel) cannot; other failures give their reason.
bool ExchangeFolders(const file::CFolderName& a, const file::CFolderName& b, std::wstring& failure)
{
    const int injected = g_exchangeFailure;
    if (injected != 0)
        errno = injected;
    else if (::renameat2(AT_FDCWD, Utf8(a.GetWithoutBackslash()).c_str(), AT_FDCWD,
                         Utf8(b.GetWithoutBackslash()).c_str(), RENAME_EXCHANGE) == 0)
        return true;
    // False tells Merge to fall back to two moves. True means the exchange was tried and settled,
    // and the caller must still look at failure: empty is success, as on the return above.
    if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)
        return false;
    failure = plat::text::FromUtf8(std::strerror(errno));
    return true;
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
        // The lock must be held before recovery runs, as that deletes what is in "working/",
        // including anything another writer may be copying there. It is kept until Complete
        // releases it or the object goes.
        m_lock = std::make_unique<CXencLockFile>(venc.GetMarkerFile(), false, L"VENC");
    } catch (const env::CExceptionBase&) {
        throw env::CExceptionUser(L"Unable to lock the DNC chart folder", L"", kInstallUnit, 74);
    }
    env::CContextScope deleting(L"Deleting old working files", m_working.AsString(), kInstallUnit, 76);
    qvx::CLogger log;
    // Recovery also leaves "working/" cleared, which InstallFile needs, since it does not
    // overwrite files. The messages go to a logger of this scope, not to the one given to Step.
    RecoverInterruptedInstall(venc, &log);
}

CInstall::~CInstall() = default;

// With 3 libraries, the first three calls copy one each and return true, the fourth runs Complete
// and returns false, and later calls return false at once. A failure is logged and thrown on.
bool CInstall::Step(qvx::CLogger& logger)
{
    env::CContextScope scope(L"Copying files",
                             Named(L"_fnSrc", m_source.AsString()) + L" " + Named(L"_fnWorking", m_working.AsString()),
                             kInstallUnit, 100);
    if (m_finished)
        return false;
    try {
        if (!m_started) {
            m_started = true;
            logger.Log(1, L"Installing DNC database " + m_name + L" from " +
                              (m_sourceName.empty() ? m_source.AsString() : m_sourceName));
        }
        if (m_cursor < m_libraries.GetCount()) {
            const file::CFileList files(m_libraries.GetPath(m_cursor) + L"*.*", true, nullptr);
            for (uint32_t n = 0; n < files.GetCount(); ++n)
                InstallFile(file::CFileName(files.GetPath(n)), logger);
            ++m_cursor;
            return true;
        }
        Complete(logger);
    } catch (const env::CExceptionBase& e) {
        logger.Log(1, L"Failed to install DNC database " + m_name + L": " + e.GetProblem() +
                          (e.GetDetail().empty() ? std::wstring() : L" - " + e.GetDetail()));
        throw;
    }
    return false;
}

// The order matters: the top-level tables are copied last, the whole is checked in "working/", and
// only then is "database/" touched, so a failed check leaves the installed copy as it was.
void CInstall::Complete(qvx::CLogger& logger)
{
    // The database's own tables (the header, the library attribute table).
    const file::CFileList files(m_source, L"*.*", false);
    for (uint32_t n = 0; n < files.GetCount(); ++n)
        InstallFile(file::CFileName(files.GetPath(n)), logger);

    // What would reach "database/" must be what a reader can use: a merge
    // never replaces a sound table with a damaged one.
    {
        env::CContextScope checking(L"Checking the DNC database", m_working.AsString(), kInstallUnit, 115);
        // A linked file or folder of the source is not copied: refused, not
        // left out.
        if (const auto link = FindSymbolicLink(m_source))
            throw env::CExceptionUser(kDamagedDatabaseProblem, link->file + L": " + link->reason, kInstallUnit, 118);
        if (const auto fault = FindDatabaseFault(m_working, m_live.Exists() ? m_live : file::CFolderName())) {
            // A fault under "working/" is reported by its place in the source, which the user
            // knows: working path plus "LIB1/CAT" becomes source path plus "LIB1/CAT". A fault
            // elsewhere keeps its path.
            const std::wstring& working = m_working.AsString();
            const std::wstring file = fault->file.compare(0, working.size(), working) == 0
                                          ? m_source.AsString() + fault->file.substr(working.size())
                                          : fault->file;
            throw env::CExceptionUser(kDamagedDatabaseProblem, file + L": " + fault->reason, kInstallUnit, 121);
        }
    }

    env::CContextScope moving(L"Moving new files into DNC chart folder",
                              Named(L"_fnWorking", m_working.AsString()) + L" " + Named(L"_fnFinal", m_live.AsString()),
                              kInstallUnit, 120);
    const bool merging = m_live.Exists();
    if (merging) {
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
    logger.Log(1, L"Finished installing DNC database " + m_name + L" into " + m_live.AsString() +
                      (merging ? L" (merged with the installed copy)" : L""));
    m_finished = true;
}

void CInstall::InstallFile(const file::CFileName& source, qvx::CLogger& logger)
{
    // The source path without its root is joined to the working root, so "LIB1/CAT" keeps its
    // place in the tree. This holds only for files inside m_source.
    const std::wstring relative = source.AsString().substr(m_source.AsString().size());
    const file::CFileName target(m_working.Combine(relative));
    const std::wstring names = Named(L"csSrc", source.AsString()) + L" " + Named(L"csNew", target.AsString());
    env::CContextScope scope(L"Installing files", names, kInstallUnit, 140);
    const file::CFolderName folder = target.GetFolderName();
    if (!folder.Exists()) {
        if (folder.GetParent() == m_working)
            logger.Log(qvx::CLogger::CDestinationSet(0, 1),
                       L"Installing library: " + folder.AsString().substr(m_working.AsString().size()));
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
    // The merged database is built beside the live one, which stays untouched until the exchange;
    // a throw before that leaves it as it was.
    LookForDifferentDHTLATFiles(m_live, m_working);
    const file::CFolderName workingParent = m_working.GetParent();
    // The folder's name continues this prefix with an underscore, giving the "<name>_merged_" that
    // recovery searches for, so the two must change together. Lying under "working/", it can be
    // renamed into place without copying.
    const file::CTemporaryFolder merged(workingParent, m_name + L"_merged");
    m_live.CopyTo(merged.GetPath(), true);
    m_working.CopyTo(merged.GetPath(), true);
    // One exchange: the live name holds the old copy up to it and the
    // merged one from it; the old copy is then removed with the merged
    // folder's name.
    BeforeMergeMove(1);
    std::wstring failure;
    // After a successful exchange the path of merged holds the old copy, so leaving the function
    // removes that one and not the new data.
    if (ExchangeFolders(merged.GetPath(), m_live, failure)) {
        if (!failure.empty())
            throw env::CExceptionUser(L"Failed to move merged working folder into live database: " + failure, L"",
                                      kInstallUnit, 171);
        BeforeMergeMove(2);
        return;
    }
    // Two moves: a writer opening the VENC after a kill between them finds
    // the old copy aside and the complete merged one (RecoverInterruptedInstall).
    // The kept copy's name is the marker of the unfinished merge that
    // readers look for (CVenc::kKeptCopyMark).
    std::wstring keptPrefix = m_name + CVenc::kKeptCopyMark;
    // CTemporaryFolder adds the separator after its prefix, so the mark's last character is taken
    // off here to appear once in the name.
    keptPrefix.pop_back();
    const file::CTemporaryFolder oldCopy(workingParent, keptPrefix);
    // From here until the second move there is no live folder. The old copy is moved aside only
    // with the merged one complete, which is what lets recovery prefer the merged one when both
    // are found.
    failure = MoveFolder(m_live, oldCopy.GetPath());
    if (!failure.empty())
        throw env::CExceptionUser(L"Failed to remove old folder: " + failure, L"", kInstallUnit, 166);
    BeforeMergeMove(2);
    failure = MoveFolder(merged.GetPath(), m_live);
    if (!failure.empty()) {
        // The old copy goes back under the live name before the throw, because oldCopy would
        // otherwise take the installed data with it when it is destroyed.
        MoveFolder(oldCopy.GetPath(), m_live);
        throw env::CExceptionUser(L"Failed to move merged working folder into live database: " + failure, L"",
                                  kInstallUnit, 171);
    }
    BeforeMergeMove(3);
}

// Only files directly in the two folders are compared, not those of the libraries. Names match
// without regard to case, so "dht" and "DHT" are one file; a file on one side only passes, and a
// shared one must have the same bytes.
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

// Needs the marker lock held by the caller. The first loop restores databases whose live folder is
// missing, the second clears "working/"; a failed move throws before the second, so the remaining
// copies are not deleted. True means at least one database came back.
bool RecoverInterruptedInstall(const CVencFolderName& venc, qvx::CLogger* logger)
{
    bool putBack = false;
    namespace fs = std::filesystem;
    const file::CFolderName working = venc.GetWorkingFolder();
    const fs::path workingPath(Utf8(working.GetWithoutBackslash()));
    std::error_code error;
    if (!fs::is_directory(workingPath, error))
        return false;
    // Names are collected before anything is moved, since a folder iterator need not reflect
    // changes made meanwhile. Sorting makes the outcome independent of the file system's order.
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(workingPath, error))
        entries.push_back(entry.path().filename().string());
    std::sort(entries.begin(), entries.end());

    static const std::string kOldMark = plat::text::ToUtf8(CVenc::kKeptCopyMark);
    for (const std::string& entry : entries) {
        const size_t mark = entry.rfind(kOldMark);
        if (mark == std::string::npos || fs::is_symlink(workingPath / entry, error))
            continue;
        const std::wstring name = plat::text::FromUtf8(entry.substr(0, mark));
        if (PlainDatabaseName(name) != name)
            continue;
        const file::CFolderName live = venc.GetDatabaseFolder().CombineFolder(name);
        // With a live folder in place nothing needs restoring, and the kept copy is left to the
        // cleanup below.
        if (live.Exists())
            continue;
        // The installed copy was moved aside only once the merged copy was
        // complete: the merge is finished from it when it is there, else
        // undone.
        const std::string mergedPrefix = entry.substr(0, mark) + "_merged_";
        std::optional<std::string> merged;
        for (const std::string& other : entries) {
            if (other.compare(0, mergedPrefix.size(), mergedPrefix) == 0 && fs::is_directory(workingPath / other, error) &&
                !fs::is_symlink(workingPath / other, error))
                merged = other;
        }
        // When the merged copy is used, the kept old one stays in "working/" and is removed by the
        // cleanup.
        const std::string from = merged ? *merged : entry;
        const std::wstring failure =
            MoveFolder(working.CombineFolder(plat::text::FromUtf8(from)), live);
        if (!failure.empty())
            throw env::CExceptionUser(L"Failed to recover an interrupted installation",
                                      Named(L"from", working.AsString() + plat::text::FromUtf8(from)) + L" " +
                                          Named(L"to", live.AsString()) + L" " + failure,
                                      kInstallUnit, 230);
        putBack = true;
        if (logger)
            logger->Log(1, merged ? L"Finished the interrupted installation of DNC database " + name
                                  : L"Undid the interrupted installation of DNC database " + name);
    }
    for (const std::string& entry : entries) {
        // An entry moved to "database/" is gone by now and skipped. symlink_status does not follow
        // links, so a link whose target is missing still counts as present and is removed.
        if (fs::exists(fs::symlink_status(workingPath / entry, error)))
            RemoveWorkingEntry(workingPath / entry);
    }
    return putBack;
}

// Unlike the constructor of CInstall, this treats a lock that cannot be taken as nothing to do and
// returns false. A recovery that fails to move a folder still throws.
bool RecoverOnOpening(const CVencFolderName& venc, qvx::CLogger* logger)
{
    env::CContextScope scope(L"Recovering an interrupted installation", venc.GetFolder().AsString(), kInstallUnit,
                             __LINE__);
    if (!venc.IsValid())
        return false;
    std::unique_ptr<CXencLockFile> lock;
    try {
        lock = std::make_unique<CXencLockFile>(venc.GetMarkerFile(), false, L"VENC");
    } catch (const env::CExceptionBase&) {
        // Another writer holds the VENC: it recovers what it finds, and
        // readers take a kept copy meanwhile.
        env::TakeContextTrail(env::ThreadContextTrail());
        return false;
    }
    if (!RecoverInterruptedInstall(venc, logger))
        return false;
    // A database came back: readers that have the VENC open look again.
    lock->Release();
    return true;
}

// An empty function turns the hook off. Merge calls it with 1 before the exchange or first move,
// with 2 after it, and with 3 only after the second of two moves.
void SetMergeMoveHook(std::function<void(int)> hook)
{
    const std::lock_guard<std::mutex> guard(g_mergeSeamLock);
    g_mergeMoveHook = std::move(hook);
}

// The value 0 restores the real call. ENOSYS makes Merge use two moves, while a value such as EIO
// makes it throw with that error's text.
void SetFolderExchangeFailure(int errorNumber)
{
    g_exchangeFailure = errorNumber;
}

} // namespace vpf
