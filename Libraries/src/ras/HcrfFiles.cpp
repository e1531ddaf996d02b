/*
 * Copies files into entries of a multi-file container and undoes the work when the copy fails.
 * CopyFilesToArcMultifile derives the destinations, notes which containers do not exist yet, backs
 * up an existing one when it holds all destinations, and then has CopyManyFiles stream each source
 * through one shared buffer. An exception on the way triggers the restoring step and is then
 * passed on to the caller. Two separate helpers check a chart name and derive a group folder from
 * its digits.
 */
#include <ras/HcrfFiles.h>

#include <algorithm>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/FileName.h>
#include <file/FolderOperations.h>
#include <plat/Archive.h>
#include <plat/File.h>
#include <plat/MfcException.h>
#include <plat/Text.h>
#include <qvx/ProgressMonitor.h>
#include <ras/ArcMultiFile.h>

#include "FileLayerErrors.h"

namespace hcrf {

namespace {

constexpr const wchar_t* kHcrfFilesSource = L"HCRF";
constexpr int kCheckOriginalLine = 138;
constexpr int kReadOnlyLine = 142;
constexpr int kCreateCopyLine = 77;
constexpr int kCopyingToTemporaryLine = 163;
constexpr int kListLengthLine = 182;
constexpr int kCopyingLine = 191;

// Container flags of the copy: create, write, nobody else in.
constexpr uint32_t kCreateEntryFlags =
    ras::CMultiFile::modeCreate | ras::CMultiFile::shareExclusive | ras::CMultiFile::modeWrite;

// Deletes a file of the copy's own (the backup, a container it made), never
// throwing: what it cannot remove is left behind.
void RemoveOwnFile(const std::wstring& path) noexcept
{
    // The path conversion is inside the try as well: an exception leaving a noexcept function
    // would end the program, and this one runs while another exception is being handled.
    try {
        const std::string name = plat::text::ToUtf8(path);
        plat::fs::CFileStatus status;
        if (plat::fs::GetFileStatus(name, status))
            plat::fs::RemoveFile(name);
    } catch (...) {
    }
}

// Puts the container back as it was before the copy: the backup moved over
// it in one rename, or, without a backup (or when the rename fails), no
// container at all rather than a half-written one. Further containers the
// copy created go too.
void RestoreContainer(const std::wstring& container, const std::wstring& backup,
                      const std::vector<std::wstring>& created) noexcept
{
    // The main container is left out here because the steps below either replace it with the
    // backup or remove it.
    for (const std::wstring& path : created)
        if (path != container)
            RemoveOwnFile(path);
    if (!backup.empty()) {
        try {
            plat::fs::MoveFileOver(plat::text::ToUtf8(backup), plat::text::ToUtf8(container));
            // The move has used up the backup file, so nothing is left to delete.
            return;
        } catch (...) {
        }
    }
    RemoveOwnFile(container);
    if (!backup.empty())
        RemoveOwnFile(backup);
}

// A copy of the container in its own folder under a new unique name; empty
// when no copy could be made (nothing is then left behind).
std::wstring BackUpContainer(const std::wstring& container, std::vector<char>& buffer)
{
    const size_t trailBefore = env::ThreadContextTrail().size();
    std::wstring backup;
    try {
        // The backup lies in the container's own folder, so that restoring it stays within one
        // file system and can be a rename.
        backup = file::MakeUniqueFileName(L"", file::CFileName(container).GetFolderName(), L"sn").AsString();
        env::CContextScope scope(L"Creating copy of original file", backup, kHcrfFilesSource, kCreateCopyLine);
        plat::fs::CFile original;
        ras::OpenForReading(original, container);
        plat::fs::CFile copy;
        try {
            copy.Open(plat::text::ToUtf8(backup), plat::fs::Access::Write, plat::fs::Share::DenyAll,
                      plat::fs::Disposition::CreateAlways);
        } catch (const plat::fs::CFileError& e) {
            throw ras::FileLayerException(e, backup);
        }
        plat::mfc::CFileArchiveStream out(copy);
        CopyStream(out, original, buffer);
        // Closed inside the try, so that a failure thrown on closing also discards the backup
        // instead of returning a doubtful one.
        copy.Close();
        original.Close();
        return backup;
    } catch (...) {
        // The copy goes on without a backup: drop the failure and its trail.
        env::CContextTrail& trail = env::ThreadContextTrail();
        // The minimum keeps resize from lengthening a trail that is already shorter than it was at
        // the start.
        trail.resize(std::min(trail.size(), trailBefore));
        if (!backup.empty())
            RemoveOwnFile(backup);
        return {};
    }
}

} // namespace

// Accepts a name only if it is a single path component: separators, colons and control characters
// are refused, as are the two dot names. Dots within a longer name are allowed.
bool IsValidChartName(const std::wstring& name)
{
    if (name.empty() || name == L"." || name == L"..")
        return false;
    return std::none_of(name.begin(), name.end(), [](wchar_t c) {
        return c == L'/' || c == L'\\' || c == L':' || c < 0x20 || (c >= 0x7F && c <= 0x9F);
    });
}

std::wstring GetChartGroupFolder(const std::wstring& chartName)
{
    std::wstring digits;
    for (const wchar_t c : chartName)
        if (c >= L'0' && c <= L'9')
            digits += c;
    // Padding on the left makes short numbers sort into the low groups: "1234" becomes "01234" and
    // gives folder 012, while "12345_2" has the digits 123452 and gives 123.
    if (digits.size() < 5)
        digits.insert(0, 5 - digits.size(), L'0');
    return digits.substr(0, 3) + file::kSeparator;
}

// The result tells whether the first destination's container existed beforehand, not whether the
// copy succeeded; failures leave as exceptions.
bool CopyFilesToArcMultifile(qvx::CProgressMonitor& monitor, const std::vector<std::wstring>& files,
                             const std::wstring& destinationFolder)
{
    std::vector<std::wstring> destinations;
    destinations.reserve(files.size());
    for (const std::wstring& source : files)
        destinations.push_back(destinationFolder + file::CFileName(source).GetNameAndExtension());
    std::vector<char> buffer(kCopyBufferSize);

    bool existed = false;
    bool singleContainer = false;
    std::wstring container;
    if (!destinations.empty()) {
        // The first destination stands for the list: its container decides the read-only test, the
        // return value and whether a backup is tried.
        container = ras::CArcMultiFile::GetContainerPath(destinations.front());
        env::CContextScope scope(L"Checking for original file", container, kHcrfFilesSource, kCheckOriginalLine);
        plat::fs::CFileStatus status;
        if (plat::fs::GetFileStatus(plat::text::ToUtf8(container), status)) {
            // Tested before anything is created or written, so this refusal leaves the disk as it
            // was.
            if (status.m_attribute & 0x01)
                throw env::CExceptionUser(L"Destination file is Read-Only", L"", kHcrfFilesSource, kReadOnlyLine);
            existed = true;
            // Paths name files exactly here: two containers differing only in
            // letter case are two files.
            singleContainer = std::all_of(destinations.begin(), destinations.end(), [&](const std::wstring& d) {
                // One backup can restore one file only, so it is made only when every destination
                // lies in that container.
                return ras::CArcMultiFile::GetContainerPath(d) == container;
            });
        }
    }
    // The containers this call brings into being, removed again on failure.
    std::vector<std::wstring> created;
    // Must run before CopyManyFiles, which creates containers; afterwards new ones could no longer
    // be told from old ones.
    for (const std::wstring& destination : destinations) {
        const std::wstring path = ras::CArcMultiFile::GetContainerPath(destination);
        plat::fs::CFileStatus status;
        if (!path.empty() && std::find(created.begin(), created.end(), path) == created.end() &&
            !plat::fs::GetFileStatus(plat::text::ToUtf8(path), status))
            created.push_back(path);
    }

    // The backup path stays empty when no container existed, when the destinations span several,
    // or when the backup could not be made.
    const std::wstring backup = existed && singleContainer ? BackUpContainer(container, buffer) : std::wstring();
    {
        env::CContextScope scope(L"Copying files to temporary file", backup, kHcrfFilesSource,
                                 kCopyingToTemporaryLine);
        try {
            // Cancelling is checked for only when it can be undone. With an existing container and
            // no backup, the handler below would remove that container.
            CopyManyFiles(monitor, files, destinations, buffer, !backup.empty() || !existed);
        } catch (...) {
            if (!container.empty())
                RestoreContainer(container, backup, created);
            // RestoreContainer is noexcept, so the exception passed on is the one that stopped the
            // copy.
            throw;
        }
    }
    if (!backup.empty())
        RemoveOwnFile(backup);
    return existed;
}

void CopyManyFiles(qvx::CProgressMonitor& monitor, const std::vector<std::wstring>& sources,
                   const std::vector<std::wstring>& destinations, std::vector<char>& buffer, bool checkCancel)
{
    if (sources.size() != destinations.size())
        throw env::CExceptionUser(L"Source and destination lists differ in length", L"CopyManyFiles()",
                                  kHcrfFilesSource, kListLengthLine);
    if (sources.empty())
        return;
    // A first pass opens every destination for creation, so one that cannot be opened fails before
    // any source is read.
    for (const std::wstring& destination : destinations) {
        ras::CArcMultiFile entry(destination, kCreateEntryFlags, true);
        entry.Close();
    }
    for (size_t i = 0; i < sources.size(); ++i) {
        env::CContextScope scope(L"Copying " + sources[i] + L" => " + destinations[i], L"CopyManyFiles()",
                                 kHcrfFilesSource, kCopyingLine);
        plat::fs::CFile source;
        // The source is opened before its entry is reopened, so an unreadable source stops the
        // copy before that point.
        ras::OpenSourceForReading(source, sources[i]);
        ras::CArcMultiFile entry(destinations[i], kCreateEntryFlags, true);
        CopyStream(entry, source, buffer);
        // One step per file: progress counts files, not bytes.
        monitor.Step(checkCancel);
        entry.Close();
        source.Close();
    }
}

uint64_t CopyStream(plat::mfc::CArchiveStream& destination, plat::fs::CFile& source, std::vector<char>& buffer)
{
    // An empty buffer would make the chunk 0, and the loop below would then never advance.
    if (buffer.empty())
        buffer.resize(kCopyBufferSize);
    const size_t chunk = std::min(buffer.size(), kCopyBufferSize);
    plat::mfc::CFileArchiveStream in(source);
    // The length is taken once: bytes appended to the source during the copy are left out.
    const uint64_t length = source.Size();
    uint64_t copied = 0;
    while (copied < length) {
        // With a chunk of 100 and a length of 250 the reads are 100, 100 and 50.
        const size_t wanted = static_cast<size_t>(std::min<uint64_t>(length - copied, chunk));
        const size_t got = in.Read(buffer.data(), wanted);
        // A short read means the source ended before its stated length; it raises an error instead
        // of leaving a truncated entry that looks complete.
        if (got < wanted)
            throw plat::mfc::CFileException(plat::mfc::CFileException::endOfFile, -1,
                                            plat::text::FromUtf8(source.Path()));
        destination.Write(buffer.data(), got);
        copied += got;
    }
    return copied;
}

} // namespace hcrf
