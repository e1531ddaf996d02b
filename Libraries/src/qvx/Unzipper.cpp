#include <qvx/Unzipper.h>

#include "ZipLocalHeaders.h"

#include <env/Exception.h>
#include <plat/Text.h>

#include <zip.h>

#include <file/FileMapping.h>
#include <file/FolderListing.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

constexpr const wchar_t* kUnzipperSource = L"Unzipper.cpp";
constexpr int kLineOpen = 31;
constexpr int kLineExtract = 50;

// Reservations follow the data, not the size the archive claims.
constexpr uint64_t kMaxReserve = 16u << 20;

std::wstring Unsigned(uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(value));
    return plat::text::FromUtf8(text);
}

// The detail names the entry by number, the folder, then (when known) the
// entry's stored name and why it could not be extracted.
[[noreturn]] void ThrowExtractFailed(const std::wstring& zipName, uint64_t index, const std::wstring& folder,
                                     const std::string& name = {}, const std::wstring& reason = {})
{
    std::wstring detail = zipName.empty() ? std::wstring() : env::FormatNamedValue(L"zip", zipName) + L" ";
    detail += env::FormatNamedValue(L"nFileNumber", Unsigned(index)) + L" " + env::FormatNamedValue(L"fn", folder);
    if (!name.empty())
        detail += L" " + env::FormatNamedValue(L"name", plat::text::FromUtf8(name));
    if (!reason.empty())
        detail += L" " + env::FormatNamedValue(L"reason", reason);
    throw env::CExceptionUser(L"Failed to extract file", detail, kUnzipperSource, kLineExtract);
}

std::wstring UnzipperErrno(const wchar_t* what)
{
    return std::wstring(what) + L": " + plat::text::FromUtf8(std::strerror(errno));
}

// The parts of a stored entry name as a path below the target folder.
// Both slashes separate (archives made on Windows use the backslash); "."
// and empty parts are dropped. Nothing when the name is absolute, names a
// drive, climbs with "..", or names nothing at all.
std::optional<std::vector<std::string>> RelativeParts(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\')
        return std::nullopt;
    if (name.size() >= 2 && name[1] == ':')
        return std::nullopt;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part == "..")
            return std::nullopt;
        if (!part.empty() && part != ".")
            parts.push_back(part);
        start = end + 1;
    }
    if (parts.empty())
        return std::nullopt;
    return parts;
}

struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using ZipFilePtr = std::unique_ptr<zip_file_t, ZipFileCloser>;

uint32_t UnzipperCrc32(uint32_t crc, const uint8_t* data, size_t size)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Reads one entry into `sink`, never past the size its header declares (one
// byte more is asked for, to see whether the data goes on). Gives the reason
// when the data is longer or shorter than declared, its CRC-32 differs, or
// the sink refuses; an empty text when the entry is sound.
std::string UnzipperCopyEntry(zip_file_t* file, const zip_stat_t& st, size_t bufferSize,
                              const std::function<std::string(const uint8_t*, size_t)>& sink)
{
    if ((st.valid & ZIP_STAT_SIZE) == 0)
        return "entry size unknown";
    std::vector<uint8_t> buffer(bufferSize == 0 ? 65535 : bufferSize);
    uint64_t total = 0;
    uint32_t crc = 0;
    for (;;) {
        const uint64_t want = std::min<uint64_t>(buffer.size(), st.size - total + 1);
        const zip_int64_t got = zip_fread(file, buffer.data(), want);
        if (got < 0)
            return zip_file_strerror(file);
        if (got == 0)
            break;
        total += static_cast<uint64_t>(got);
        if (total > st.size)
            return "entry holds more than its declared " + std::to_string(st.size) + " bytes";
        crc = UnzipperCrc32(crc, buffer.data(), static_cast<size_t>(got));
        const std::string refused = sink(buffer.data(), static_cast<size_t>(got));
        if (!refused.empty())
            return refused;
    }
    if (total != st.size)
        return "entry holds fewer than its declared " + std::to_string(st.size) + " bytes";
    if ((st.valid & ZIP_STAT_CRC) != 0 && crc != st.crc)
        return "CRC error";
    return {};
}

// Writes all of `data` to `fd`.
bool UnzipperWriteAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

CUnzipper::CEntry::CEntry(const CUnzipper& reader, uint64_t index) : m_reader(&reader), m_index(index)
{
    if (m_index < m_reader->m_entries)
        m_name = m_reader->GetFileName(m_index);
}

CUnzipper::CEntry& CUnzipper::CEntry::operator++()
{
    ++m_index;
    m_name = m_index < m_reader->m_entries ? m_reader->GetFileName(m_index) : std::wstring();
    return *this;
}

CUnzipper::CUnzipper(const void* data, uint32_t size, const std::optional<std::wstring>& password)
{
    Open(data, size, password);
}

CUnzipper::CUnzipper(const std::wstring& zipPath, const std::optional<std::wstring>& password,
                     const std::wstring& shownName)
    : m_shownName(shownName)
{
    const std::wstring named = shownName.empty() ? zipPath : shownName;
    auto mapping = std::make_shared<file::CFileMapping>(zipPath, false, 0, false);
    if (mapping->GetSize() > UINT32_MAX)
        throw env::CExceptionUser(L"Failed to open the zip archive",
                                  named + L" is 4 GiB or larger, more than the reader takes", kUnzipperSource,
                                  kLineOpen);
    const void* view = mapping->GetView();
    const auto size = static_cast<uint32_t>(mapping->GetSize());
    m_mapping = std::shared_ptr<const void>(mapping, view);
    try {
        Open(view, size, password);
    } catch (const env::CExceptionUser& e) {
        // The reader's reason alone does not say which file it refused.
        throw env::CExceptionUser(e.GetProblem(), named + L": " + e.GetDetail(), kUnzipperSource, kLineOpen);
    }
    if (m_entries > 0x10000)
        throw env::CExceptionUser(L"Failed to open the zip archive",
                                  named + L" holds more than 65,536 entries, more than the reader takes",
                                  kUnzipperSource, kLineOpen);
}

void CUnzipper::Open(const void* data, uint32_t size, const std::optional<std::wstring>& password)
{
    auto fail = [](const std::wstring& why) {
        throw env::CExceptionUser(L"Failed to open the zip archive", why, kUnzipperSource, kLineOpen);
    };
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (bytes == nullptr && size != 0)
        fail(L"No data");
    if (qvx::zipformat::HasVariantLocalSignature(bytes, size)) {
        m_restored.assign(bytes, bytes + size);
        qvx::zipformat::ReplaceLocalSignatures(m_restored.data(), m_restored.size(),
                                               qvx::zipformat::kVariantLocalSignature,
                                               qvx::zipformat::kLocalSignature);
        bytes = m_restored.data();
    }

    zip_error_t error;
    zip_error_init(&error);
    m_memoryFile = zip_source_buffer_create(bytes, size, 0, &error);
    if (m_memoryFile != nullptr) {
        m_archive = zip_open_from_source(m_memoryFile, ZIP_RDONLY, &error);
        if (m_archive == nullptr)
            zip_source_free(m_memoryFile);
    }
    if (m_archive == nullptr) {
        const std::wstring why = plat::text::FromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        fail(why);
    }
    zip_error_fini(&error);
    // The archive owns the memory file from here on.

    if (password) {
        const std::string utf8 = plat::text::ToUtf8(*password);
        zip_set_default_password(m_archive, utf8.c_str());
    }
    const zip_int64_t entries = zip_get_num_entries(m_archive, 0);
    m_entries = entries < 0 ? 0 : static_cast<uint64_t>(entries);
}

CUnzipper::~CUnzipper()
{
    zip_discard(m_archive);
}

bool CUnzipper::ExtractToMemory(uint16_t index, std::vector<uint8_t>& out, uint32_t bufferSize, uint64_t maxSize)
{
    out.clear();
    zip_stat_t st;
    zip_stat_init(&st);
    if (index >= m_entries || zip_stat_index(m_archive, index, 0, &st) != 0)
        return false;

    auto fail = [&](const std::string& why) {
        out.clear();
        throw env::CExceptionUser(L"Failed to extract file",
                                  env::FormatNamedValue(L"nFileNumber", Unsigned(index)) + L" " +
                                      plat::text::FromUtf8(why),
                                  kUnzipperSource, kLineExtract);
    };
    ZipFilePtr file(zip_fopen_index(m_archive, index, 0));
    if (!file)
        fail(zip_strerror(m_archive));
    if ((st.valid & ZIP_STAT_SIZE) != 0)
        out.reserve(static_cast<size_t>(std::min<uint64_t>(st.size, kMaxReserve)));
    const std::string why = UnzipperCopyEntry(file.get(), st, bufferSize, [&](const uint8_t* data, size_t size) {
        if (size > maxSize - out.size())
            return "entry larger than the limit of " + std::to_string(maxSize) + " bytes";
        out.insert(out.end(), data, data + size);
        return std::string();
    });
    if (!why.empty())
        fail(why);
    return true;
}

uint64_t CUnzipper::GetUnpackedSize(uint64_t index) const
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (index >= m_entries || zip_stat_index(m_archive, index, 0, &st) != 0 || (st.valid & ZIP_STAT_SIZE) == 0)
        return 0;
    return st.size;
}

void CUnzipper::VerifyEntry(uint64_t index)
{
    zip_stat_t st;
    zip_stat_init(&st);
    auto fail = [&](const std::string& why) {
        throw env::CExceptionUser(L"Failed to extract file",
                                  env::FormatNamedValue(L"nFileNumber", Unsigned(index)) + L" " +
                                      plat::text::FromUtf8(why),
                                  kUnzipperSource, kLineExtract);
    };
    if (index >= m_entries || zip_stat_index(m_archive, index, 0, &st) != 0)
        fail("no such entry");
    ZipFilePtr file(zip_fopen_index(m_archive, index, 0));
    if (!file)
        fail(zip_strerror(m_archive));
    const std::string why =
        UnzipperCopyEntry(file.get(), st, 65535, [](const uint8_t*, size_t) { return std::string(); });
    if (!why.empty())
        fail(why);
}

bool CUnzipper::IsSymbolicLink(uint64_t index) const
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (index >= m_entries || zip_file_get_external_attributes(m_archive, index, 0, &system, &attributes) != 0)
        return false;
    constexpr zip_uint32_t kTypeMask = 0170000, kLink = 0120000;
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & kTypeMask) == kLink;
}

std::wstring CUnzipper::GetFileName(uint64_t index) const
{
    if (index >= m_entries)
        return {};
    const char* name = zip_get_name(m_archive, index, ZIP_FL_ENC_GUESS);
    return name != nullptr ? plat::text::FromUtf8(name) : std::wstring();
}

void CUnzipper::ExtractAll(std::wstring folder)
{
    for (CEntry entry(*this, 0); entry != CEntry(*this, m_entries); ++entry)
        ExtractFile(entry.GetIndex(), folder);
}

bool CUnzipper::IsExtractable(uint64_t index) const
{
    if (index >= m_entries)
        return false;
    const char* name = zip_get_name(m_archive, index, ZIP_FL_ENC_GUESS);
    return name != nullptr && RelativeParts(name).has_value() && !IsSymbolicLink(index);
}

void CUnzipper::ExtractFile(uint64_t nFileNumber, const std::wstring& folder)
{
    namespace fs = std::filesystem;
    if (nFileNumber >= m_entries)
        ThrowExtractFailed(m_shownName, nFileNumber, folder, {}, L"no such entry");
    const char* rawName = zip_get_name(m_archive, nFileNumber, ZIP_FL_ENC_GUESS);
    if (rawName == nullptr)
        ThrowExtractFailed(m_shownName, nFileNumber, folder, {}, L"the entry has no readable name");
    const std::string name = rawName;
    const auto parts = RelativeParts(name);
    if (!parts)
        ThrowExtractFailed(m_shownName, nFileNumber, folder, name, L"the name is absolute or leaves the folder");
    if (IsSymbolicLink(nFileNumber))
        ThrowExtractFailed(m_shownName, nFileNumber, folder, name, L"the entry is a symbolic link");
    if (m_entries > m_maxEntries)
        ThrowExtractFailed(m_shownName, nFileNumber, folder, name, L"the archive holds more entries than allowed");
    {
        zip_stat_t sizes;
        zip_stat_init(&sizes);
        if (zip_stat_index(m_archive, nFileNumber, 0, &sizes) == 0 && (sizes.valid & ZIP_STAT_SIZE)) {
            if (sizes.size > m_maxUnpacked || m_unpacked > m_maxUnpacked - sizes.size)
                ThrowExtractFailed(m_shownName, nFileNumber, folder, name, L"the archive unpacks to more than allowed");
            m_unpacked += sizes.size;
        }
    }

    // The folder itself is the caller's; below it, no symbolic link already
    // on disk is followed, so an entry can never land outside it.
    fs::path target = fs::path(plat::text::ToUtf8(folder));
    std::error_code ec;
    fs::create_directories(target, ec);
    if (ec)
        ThrowExtractFailed(m_shownName, nFileNumber, folder, name, L"the folder cannot be created: " + plat::text::FromUtf8(ec.message()));
    const bool isFolder = name.back() == '/' || name.back() == '\\';
    const size_t folderParts = isFolder ? parts->size() : parts->size() - 1;
    for (size_t i = 0; i < folderParts; ++i) {
        target /= (*parts)[i];
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0) {
            if (errno != ENOENT || (::mkdir(target.c_str(), 0777) != 0 && errno != EEXIST) ||
                ::lstat(target.c_str(), &info) != 0)
                ThrowExtractFailed(m_shownName, nFileNumber, folder, name, UnzipperErrno(L"a folder of its path cannot be made"));
        }
        if (!S_ISDIR(info.st_mode))
            ThrowExtractFailed(m_shownName, nFileNumber, folder, name, L"a part of its path is not a folder");
    }
    if (isFolder)
        return;
    target /= parts->back();

    zip_stat_t st;
    zip_stat_init(&st);
    ZipFilePtr file(zip_stat_index(m_archive, nFileNumber, 0, &st) == 0 ? zip_fopen_index(m_archive, nFileNumber, 0)
                                                                         : nullptr);
    if (!file)
        ThrowExtractFailed(m_shownName, nFileNumber, folder, name,
                           L"the entry cannot be opened: " + plat::text::FromUtf8(zip_strerror(m_archive)));
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        ThrowExtractFailed(m_shownName, nFileNumber, folder, name, UnzipperErrno(L"the file cannot be created"));
    const std::string why = UnzipperCopyEntry(file.get(), st, 65535, [fd](const uint8_t* data, size_t size) {
        return UnzipperWriteAll(fd, data, size) ? std::string() : std::string("write failed");
    });
    const bool closed = ::close(fd) == 0;
    if (!why.empty() || !closed) {
        // A damaged entry leaves no half-written file behind.
        fs::remove(target, ec);
        ThrowExtractFailed(m_shownName, nFileNumber, folder, name,
                           why.empty() ? std::wstring(L"the file cannot be closed") : plat::text::FromUtf8(why));
    }
}

void CUnzipper::InstallAll(const std::wstring& target)
{
    namespace fs = std::filesystem;
    std::wstring clean = target;
    while (clean.size() > 1 && (clean.back() == L'/' || clean.back() == L'\\'))
        clean.pop_back();
    const fs::path destination(plat::text::ToUtf8(clean));
    const fs::path parent = destination.parent_path().empty() ? fs::path(".") : destination.parent_path();
    std::error_code ec;
    if (fs::exists(fs::symlink_status(destination, ec)))
        ThrowExtractFailed(m_shownName, 0, target, {}, L"the folder exists already");
    fs::create_directories(parent, ec);
    // The working folder is hidden and unique, beside the target on the same
    // file system, so that one rename puts the whole tree in place.
    std::string pattern = (parent / ("." + destination.filename().string() + ".unpacking-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
        ThrowExtractFailed(m_shownName, 0, target, {}, UnzipperErrno(L"the working folder cannot be made"));
    const fs::path working(pattern);
    try {
        ExtractAll(plat::text::FromUtf8(working.string()) + L"/");
        fs::rename(working, destination, ec);
        if (ec)
            ThrowExtractFailed(m_shownName, m_entries, target, {},
                               L"the unpacked folder cannot be moved into place: " + plat::text::FromUtf8(ec.message()));
    } catch (...) {
        // The standard remove_all would end the process if memory ran out
        // while it stepped through the folder; what cannot be removed now is
        // left, the first failure is the one reported.
        try {
            file::RemoveTree(working, ec);
        } catch (...) {
        }
        throw;
    }
}
