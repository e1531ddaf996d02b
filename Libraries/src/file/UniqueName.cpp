// Names of temporary files and folders, reserved by creating them.
#include <file/FolderOperations.h>
#include <file/SpecialFolder.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/Text.h>
#include <winx/ErrorText.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <vector>

namespace file {
namespace {

const wchar_t* const kUniqueNameSource = L"UniqueName.cpp";

// Milliseconds cut to 24 bits, to fit six hex digits; the value wraps after about 4.7 hours.
uint32_t TickCount24()
{
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<uint32_t>(ms) & 0xFFFFFF;
}

// Shared by all threads and seeded from the clock on first use, so a later process does not start
// again at the same number.
std::atomic<uint32_t>& Counter()
{
    static std::atomic<uint32_t> counter{TickCount24()};
    return counter;
}

std::wstring Format(const wchar_t* format, const std::wstring& base, unsigned long thread, uint32_t n,
                    const std::wstring* extension)
{
    // The spare 64 characters cover the underscore, up to 16 digits of thread id, six of n, the
    // dot and the terminator.
    std::vector<wchar_t> buffer(base.size() + (extension ? extension->size() : 0) + 64);
    if (extension)
        std::swprintf(buffer.data(), buffer.size(), format, base.c_str(), thread, n & 0xFFFFFF, extension->c_str());
    else
        std::swprintf(buffer.data(), buffer.size(), format, base.c_str(), thread, n & 0xFFFFFF);
    return buffer.data();
}

constexpr uint32_t kMaxTries = 1000001;

} // namespace

// The file is left behind empty as the reservation, and the caller has to remove it. Base log,
// thread 0x1a2b, number 0x3f and extension .tmp give log_001a2b00003f.tmp.
CFileName MakeUniqueFileName(const std::wstring& extension, const CFolderName& folder, const std::wstring& base)
{
    std::wstring ext = extension;
    // The format brings its own dot, so .tmp and tmp give the same name.
    while (!ext.empty() && ext.front() == L'.')
        ext.erase(ext.begin());
    const unsigned long thread = static_cast<unsigned long>(::gettid());
    for (uint32_t tries = 0; tries < kMaxTries; ++tries) {
        const uint32_t n = Counter().fetch_add(1);
        const CFileName name(folder.Combine(Format(L"%ls_%06lx%06x.%ls", base, thread, n, &ext)));
        // O_EXCL makes the test and the creation one step: of two processes trying the same name
        // only one succeeds, and the other sees EEXIST and goes on to the next number.
        const int fd = ::open(plat::text::ToUtf8(name.AsString()).c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        // Another number would not cure a missing folder or a lack of rights, so only a taken name
        // is tried again.
        if (errno != EEXIST)
            throw env::CExceptionUser(L"Unable to create file " + name.AsString(), winx::GetLastErrorText(),
                                      kUniqueNameSource, 64);
    }
    throw env::CExceptionUser(L"Unable to create a unique file name", folder.AsString() + base, kUniqueNameSource, 68);
}

CFolderName MakeUniqueFolderName(const CFolderName& parent, const std::wstring& base)
{
    uint32_t n = TickCount24();
    const unsigned long thread = static_cast<unsigned long>(::gettid());
    for (uint32_t tries = 0; tries < kMaxTries; ++tries) {
        const CFolderName name = parent.CombineFolder(Format(L"%ls_%06lx%06x", base, thread, n, nullptr));
        // The step is odd, so all 24-bit numbers come up before one repeats, far more than
        // kMaxTries.
        n = (n + 13) & 0xFFFFFF;
        // As with files, creating the folder is the test; mode 0700 keeps it to this user.
        if (::mkdir(plat::text::ToUtf8(name.GetWithoutBackslash()).c_str(), 0700) == 0)
            return name;
        if (errno != EEXIST)
            throw env::CExceptionUser(L"Unable to create folder " + name.AsString(), winx::GetLastErrorText(),
                                      kUniqueNameSource, 84);
    }
    throw env::CExceptionUser(L"Unable to create a unique folder name", parent.AsString() + base, kUniqueNameSource, 87);
}

CFolderName MakeUniqueSpecialSubFolder(int kind, const std::wstring& base)
{
    return MakeUniqueFolderName(GetSpecialFolder(kind), base);
}

CDirectorySaver::CDirectorySaver() : m_folder(GetCurrentDirectoryFolder().GetWithoutBackslash()) {}

CDirectorySaver::~CDirectorySaver()
{
    // A failed return to the old folder is ignored, and an empty name means there is none to
    // return to.
    if (!m_folder.empty())
        (void)::chdir(plat::text::ToUtf8(m_folder).c_str());
}

} // namespace file
