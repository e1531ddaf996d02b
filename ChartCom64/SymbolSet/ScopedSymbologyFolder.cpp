/*
 * Unpacks a symbol set archive into a freshly made folder and opens a presentation library on it,
 * tying the folder's life to one object. The constructor picks a parent, creates a uniquely named
 * folder, unzips into it and only then builds the library, which is given that folder. A failure
 * at any step removes what was created and passes the exception on; otherwise the destructor
 * deletes the folder.
 */
#include "SymbolSet/ScopedSymbologyFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/FileName.h>
#include <file/FolderOperations.h>
#include <file/SpecialFolder.h>
#include <plat/Text.h>
#include <qvx/Unzipper.h>
#include <winx/ErrorText.h>

namespace vpf {

namespace {

const wchar_t* const kScopedFolderUnit = L"ScopedSymbologyFolder.cpp";
constexpr int kScopedFolderLineCreate = 25;
constexpr int kScopedFolderLineLibrary = 32;
constexpr int kScopedFolderLineUnzip = 40;
constexpr int kScopedFolderLineMkdir = 50;
constexpr int kScopedFolderLineTries = 55;
constexpr int kScopedFolderLineSize = 60;
const wchar_t* const kScopedFolderPrefix = L"yarv_vpfsymbols";
constexpr uint32_t kScopedFolderStep = 13;
constexpr uint32_t kScopedFolderMask = 0xFFFFFF;
// Equals the number of 24-bit counter values. The step of 13 is odd, so the counter takes each
// value once before it repeats.
constexpr uint32_t kScopedFolderMaxTries = 1u << 24;

// Supplies just a starting counter, which wraps after about 4.7 hours; uniqueness comes from mkdir
// in CreateScopedFolder.
uint32_t ScopedFolderTicks()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count()) &
           kScopedFolderMask;
}

} // namespace

void UnzipSymbolSet(const void* data, size_t size, const std::wstring& folder)
{
    env::CContextScope scope(L"Unzipping", std::wstring(), kScopedFolderUnit, kScopedFolderLineUnzip);
    // Must precede the cast below, which would cut a size of 0x100000001 down to 1.
    if (size > std::numeric_limits<uint32_t>::max())
        throw env::CExceptionUser(L"Symbol set too large", std::to_wstring(size), kScopedFolderUnit,
                                  kScopedFolderLineSize);
    CUnzipper unzipper(data, static_cast<uint32_t>(size));
    unzipper.ExtractAll(folder);
}

std::wstring CreateScopedFolder(const std::wstring& parent, const std::wstring& prefix, unsigned long thread,
                                uint32_t counter)
{
    const file::CFolderName parentFolder(parent);
    for (uint32_t tries = 0; tries < kScopedFolderMaxTries; ++tries) {
        wchar_t name[64];
        // Thread 0x1a2b with counter 0x3c gives "_001a2b00003c"; a longer thread number widens the
        // name and is not cut.
        std::swprintf(name, sizeof name / sizeof name[0], L"_%06lx%06x", thread, counter & kScopedFolderMask);
        const file::CFolderName folder = parentFolder.CombineFolder(prefix + name);
        // mkdir tests and creates in one step, so two processes cannot both claim a name. Mode
        // 0700 admits only the owner.
        if (::mkdir(plat::text::ToUtf8(folder.GetWithoutBackslash()).c_str(), 0700) == 0)
            return folder.AsString();
        if (errno != EEXIST)
            throw env::CExceptionUser(L"Unable to create folder " + folder.AsString(), winx::GetLastErrorText(),
                                      kScopedFolderUnit, kScopedFolderLineMkdir);
        // Wraps within 24 bits: 0xfffffa becomes 0x000007.
        counter = (counter + kScopedFolderStep) & kScopedFolderMask;
    }
    throw env::CExceptionUser(L"Unable to create a unique folder name", parentFolder.AsString() + prefix,
                              kScopedFolderUnit, kScopedFolderLineTries);
}

std::wstring ScopedFolderParent()
{
    // An unset, empty or nonexistent runtime directory falls through to the special folder.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        const file::CFolderName folder(plat::text::FromUtf8(runtime));
        if (folder.Exists())
            return folder.AsString();
    }
    return file::GetSpecialFolder(12).AsString();
}

CScopedSymbologyFolder::CScopedSymbologyFolder() : CScopedSymbologyFolder(GetBuiltInSymbolSet()) {}

CScopedSymbologyFolder::CScopedSymbologyFolder(SSymbolSetArchive archive)
{
    const std::wstring parent = ScopedFolderParent();
    try {
        {
            env::CContextScope scope(L"Create scoped folder", parent + kScopedFolderPrefix, kScopedFolderUnit,
                                     kScopedFolderLineCreate);
            // mkdir makes only the last level, so the parent has to exist first.
            file::CreateFolderPath(file::CFolderName(parent));
            m_folder = CreateScopedFolder(parent, kScopedFolderPrefix, static_cast<unsigned long>(::gettid()),
                                          ScopedFolderTicks());
            UnzipSymbolSet(archive.data, archive.size, m_folder);
        }
        env::CContextScope scope(L"Creating presentation library", std::wstring(), kScopedFolderUnit,
                                 kScopedFolderLineLibrary);
        m_library = std::make_shared<CPresentationLibrary>(m_folder);
    } catch (...) {
        // The destructor does not run when this constructor throws, so cleanup happens here. An
        // empty m_folder means nothing was created.
        m_library.reset();
        if (!m_folder.empty())
            file::DeleteFolderAndContents(file::CFolderName(m_folder));
        throw;
    }
}

CScopedSymbologyFolder::~CScopedSymbologyFolder()
{
    file::DeleteFolderAndContents(file::CFolderName(m_folder));
}

} // namespace vpf
