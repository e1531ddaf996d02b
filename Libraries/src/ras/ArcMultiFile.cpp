/*
 * Opens named entries inside container files and rebuilds a container so that it holds just its
 * current entries. An entry is addressed by one path whose last extension is the entry name, and
 * the split of that path decides which container is touched. Compacting copies entry by entry into
 * a working container in the same folder and replaces the original as the last step, so a failure
 * during the copy leaves the original in place.
 */
#include <ras/ArcMultiFile.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/Text.h>
#include <winx/ErrorText.h>

namespace ras {

using plat::mfc::CFileException;

namespace {

constexpr const wchar_t* kArcMultiFileSource = L"ArcMultiFile";

std::wstring ArcFolderOf(const std::wstring& path)
{
    // The slash is kept, so "charts/a.ras" gives "charts/" and a bare name gives an empty string;
    // either can be prefixed directly to a file name.
    const size_t slash = path.rfind(L'/');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

} // namespace

CArcMultiFile::CArcMultiFile(const std::wstring& name, uint32_t openFlags, bool retry)
{
    CFileException last;
    // Each failure overwrites last, so the exception thrown after the loop describes the final
    // attempt. Without retry the loop ends after the first.
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        if (Open(name, openFlags, &last))
            return;
        if (!retry)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(kRetryDelayMs));
    }
    throw CFileException(last.m_cause, last.m_lOsError, last.m_strFileName);
}

CArcMultiFile::~CArcMultiFile()
{
    // An object still open here was not closed by its user, for example because an exception
    // passed through. Code that wants its written data kept calls Close itself, as Compact does.
    if (IsOpen())
        Abort();
}

bool CArcMultiFile::SplitName(const std::wstring& name, std::wstring& containerPath, std::wstring& entryName) const
{
    const size_t dot = name.rfind(L'.');
    if (dot == std::wstring::npos) {
        containerPath = name;
        entryName.clear();
        return false;
    }
    // "charts/a.B1" gives container "charts/a.ras" and entry "b1".
    containerPath = name.substr(0, dot) + L".ras";
    entryName = plat::text::ToLower(name.substr(dot + 1));
    // Naming the container itself selects the entry "snarcs", so "charts/a.ras" and
    // "charts/a.snarcs" address the same data.
    if (entryName == L"ras")
        entryName = L"snarcs";
    return true;
}

std::wstring CArcMultiFile::GetContainerPath(const std::wstring& name)
{
    std::wstring containerPath;
    std::wstring entryName;
    if (!CArcMultiFile().SplitName(name, containerPath, entryName))
        return {};
    return containerPath;
}

bool CArcMultiFile::EntryExists(const std::wstring& name, plat::fs::CFileStatus& status)
{
    CArcMultiFile container;
    return container.GetStatus(name, status);
}

void CArcMultiFile::Compact(const std::wstring& containerPath)
{
    env::CContextScope scope(L"Compacting " + containerPath, std::wstring(), kArcMultiFileSource, 115);
    const std::wstring folder = ArcFolderOf(containerPath);
    const std::wstring working = folder + L"compact.ras";
    const std::string workingUtf8 = plat::text::ToUtf8(working);
    try {
        // A working file left by an interrupted run must go first, or its old entries would mix
        // with the new copies. Its absence is the normal case, hence the exception for ENOENT.
        plat::fs::RemoveFile(workingUtf8);
    } catch (const plat::fs::CFileError& e) {
        if (e.Error() != ENOENT)
            throw env::CExceptionUser(L"Failed to delete file." + winx::GetErrorText(static_cast<uint32_t>(e.Error())),
                                      std::wstring(), kArcMultiFileSource, 119);
    }

    // This block ends the life of the iterator and the source before the replacement, so the
    // container is no longer held open when it is swapped.
    bool copied = false;
    {
        CArcMultiFile source(containerPath, modeRead | shareDenyWrite, true);
        CDirIterator it(source);
        while (it.Next()) {
            // An entry is copied by opening "compact.<name>": a name from a
            // damaged directory that would map elsewhere (a dot, a folder
            // separator, upper case) must not steer the copy outside the
            // working file.
            const std::wstring copyName = folder + L"compact." + it.GetName();
            std::wstring copyContainer;
            std::wstring copyEntry;
            // Splitting the built name must give back exactly the working file and the entry name.
            // An entry called "ras" fails too, as it would come back as "snarcs".
            if (!source.SplitName(copyName, copyContainer, copyEntry) || copyContainer != working ||
                copyEntry != it.GetName())
                throw env::CExceptionUser(L"Invalid entry name in chart container.", it.GetName(),
                                          kArcMultiFileSource, 131);
            const std::vector<uint8_t> data = it.GetData();
            CArcMultiFile target(copyName, modeCreate | shareExclusive | modeWrite, true);
            if (!data.empty())
                target.Write(data.data(), data.size());
            // Closed explicitly because the destructor would abort the entry, and because the next
            // target opens the same working container exclusively.
            target.Close();
            copied = true;
        }
        source.Close();
    }
    // A container without entries has nothing to keep and no working file.
    if (!copied)
        return;

    try {
        plat::fs::ReplaceFile(workingUtf8, plat::text::ToUtf8(containerPath));
    } catch (const plat::fs::CFileError& e) {
        throw env::CExceptionUser(L"Renaming compacted file failed. " +
                                      winx::GetErrorText(static_cast<uint32_t>(e.Error())),
                                  std::wstring(), kArcMultiFileSource, 142);
    }
}

} // namespace ras
