#include <qvx/Unzipper.h>

#include "ZipLocalHeaders.h"

#include <env/Exception.h>
#include <plat/File.h>
#include <plat/Text.h>

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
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

[[noreturn]] void ThrowExtractFailed(uint64_t index, const std::wstring& folder)
{
    throw env::CExceptionUser(L"Failed to extract file",
                              env::FormatNamedValue(L"nFileNumber", Unsigned(index)) + L" " +
                                  env::FormatNamedValue(L"fn", folder),
                              kUnzipperSource, kLineExtract);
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
    if ((st.valid & ZIP_STAT_SIZE) != 0 && st.size == 0)
        return true;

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
    std::vector<uint8_t> buffer(bufferSize == 0 ? 65535 : bufferSize);
    for (;;) {
        // The library checks the entry's CRC when its end is read.
        const zip_int64_t got = zip_fread(file.get(), buffer.data(), buffer.size());
        if (got < 0)
            fail(zip_file_strerror(file.get()));
        if (got == 0)
            break;
        if (static_cast<uint64_t>(got) > maxSize - out.size())
            fail("entry larger than the limit of " + std::to_string(maxSize) + " bytes");
        out.insert(out.end(), buffer.begin(), buffer.begin() + got);
    }
    return true;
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

void CUnzipper::ExtractFile(uint64_t nFileNumber, const std::wstring& folder)
{
    namespace fs = std::filesystem;
    if (nFileNumber >= m_entries)
        ThrowExtractFailed(nFileNumber, folder);
    const char* rawName = zip_get_name(m_archive, nFileNumber, ZIP_FL_ENC_GUESS);
    if (rawName == nullptr)
        ThrowExtractFailed(nFileNumber, folder);
    const std::string name = rawName;
    const auto parts = RelativeParts(name);
    if (!parts)
        ThrowExtractFailed(nFileNumber, folder);

    fs::path target = fs::path(plat::text::ToUtf8(folder));
    for (const std::string& part : *parts)
        target /= part;
    const bool isFolder = name.back() == '/' || name.back() == '\\';

    std::error_code ec;
    fs::create_directories(isFolder ? target : target.parent_path(), ec);
    if (ec)
        ThrowExtractFailed(nFileNumber, folder);
    if (isFolder)
        return;

    bool written = false;
    bool created = false;
    try {
        ZipFilePtr file(zip_fopen_index(m_archive, nFileNumber, 0));
        if (file) {
            plat::fs::CFile out(target.string(), plat::fs::Access::Write, plat::fs::Share::DenyWrite,
                                plat::fs::Disposition::CreateAlways);
            created = true;
            std::vector<uint8_t> buffer(65535);
            zip_int64_t got = 0;
            while ((got = zip_fread(file.get(), buffer.data(), buffer.size())) > 0)
                out.Write(buffer.data(), static_cast<size_t>(got));
            written = got == 0;
        }
    } catch (const plat::fs::CFileError&) {
        written = false;
    }
    if (!written) {
        // A damaged entry leaves no half-written file behind.
        if (created)
            fs::remove(target, ec);
        ThrowExtractFailed(nFileNumber, folder);
    }
}
