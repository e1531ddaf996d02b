#include <file/FileMapping.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/Text.h>
#include <winx/ErrorText.h>

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace file {
namespace {

const wchar_t* const kFileMappingSource = L"FileMapping.cpp";

std::wstring ScopeValue(bool bWritable, uint64_t dwLength, bool bCreateNew)
{
    return env::FormatNamedValue(L"bWritable", bWritable ? L"true" : L"false") +
           env::FormatNamedValue(L"dwLength", std::to_wstring(dwLength)) +
           env::FormatNamedValue(L"bCreateNew", bCreateNew ? L"true" : L"false");
}

} // namespace

CFileMapping::CFileMapping(const CFileName& name, bool bWritable, uint64_t dwLength, bool bCreateNew)
{
    env::CContextScope scope(L"Creating file mapping " + name.AsString(), ScopeValue(bWritable, dwLength, bCreateNew),
                             kFileMappingSource, 37);
    std::wstring error;
    if (!OpenInternal(error, name.AsString(), bWritable, dwLength, bCreateNew))
        throw env::CExceptionUser(L"Unable to open file", error, kFileMappingSource, 40);
}

CFileMapping::CFileMapping(const std::wstring& name, bool bWritable, uint64_t dwLength, bool bCreateNew)
{
    std::wstring error;
    if (!OpenInternal(error, name, bWritable, dwLength, bCreateNew))
        throw env::CExceptionUser(L"Unable to open file", error, kFileMappingSource, 52);
}

CFileMapping::~CFileMapping()
{
    Release();
}

void CFileMapping::Release() noexcept
{
    m_view.Unmap();
    m_file.Close();
    m_size = 0;
    m_fileName.clear();
    m_writable = false;
}

bool CFileMapping::OpenInternal(std::wstring& errorText, const std::wstring& name, bool bWritable,
                                uint64_t dwLength, bool bCreateNew)
{
    env::CContextScope scope(L"Creating file mapping " + name, ScopeValue(bWritable, dwLength, bCreateNew), kFileMappingSource,
                             77);
    Release();
    const std::string path = plat::text::ToUtf8(name);
    try {
        if (bWritable)
            m_file.Open(path, plat::fs::Access::ReadWrite, plat::fs::Share::DenyAll,
                        bCreateNew ? plat::fs::Disposition::CreateAlways : plat::fs::Disposition::OpenExisting);
        else
            m_file.Open(path, plat::fs::Access::Read, plat::fs::Share::DenyWrite, plat::fs::Disposition::OpenExisting);
    } catch (const plat::fs::CFileError& e) {
        errorText = winx::GetErrorText(static_cast<uint32_t>(e.Error()));
        return false;
    }
    uint64_t length = dwLength;
    try {
        const uint64_t fileSize = m_file.Size();
        if (!bWritable && length > fileSize)
            length = 0;
        // Nothing to map: an empty file, or a new file given no length.
        if (length == 0 && fileSize == 0) {
            errorText = L"The file is empty";
            Release();
            return false;
        }
    } catch (const plat::fs::CFileError& e) {
        errorText = winx::GetErrorText(static_cast<uint32_t>(e.Error()));
        Release();
        return false;
    }
    const int rc = m_view.Map(m_file, bWritable ? plat::shm::Access::ReadWrite : plat::shm::Access::ReadOnly, length);
    if (rc != 0) {
        errorText = winx::GetErrorText(static_cast<uint32_t>(rc));
        Release();
        return false;
    }
    m_writable = bWritable;
    m_size = m_view.Size();
    m_fileName = name;
    return true;
}

} // namespace file

namespace {
// The record's constant marker GUID {947A3F42-D071-41AF-B2A7-BFAE66D2672E}.
constexpr plat::com::GUID kLinkMarker{0x947A3F42, 0xD071, 0x41AF, {0xB2, 0xA7, 0xBF, 0xAE, 0x66, 0xD2, 0x67, 0x2E}};

void PutGuid(uint8_t* p, const plat::com::GUID& g)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(g.Data1 >> (8 * i));
    p[4] = static_cast<uint8_t>(g.Data2);
    p[5] = static_cast<uint8_t>(g.Data2 >> 8);
    p[6] = static_cast<uint8_t>(g.Data3);
    p[7] = static_cast<uint8_t>(g.Data3 >> 8);
    std::memcpy(p + 8, g.Data4, 8);
}
} // namespace

CFileLink CFileLink::MakeNew()
{
    CFileLink link;
    uint8_t bytes[16];
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
        return link;
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80); // variant
    auto& g = link.m_guid;
    g.Data1 = static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
              static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
    g.Data2 = static_cast<uint16_t>(bytes[4] << 8 | bytes[5]);
    g.Data3 = static_cast<uint16_t>(bytes[6] << 8 | bytes[7]);
    std::memcpy(g.Data4, bytes + 8, 8);
    link.m_valid = true;
    return link;
}

bool CFileLink::Write(uint8_t* buffer, size_t size) const
{
    if (!buffer || size < kSize)
        return false;
    std::memset(buffer, 0, kSize);
    std::memcpy(buffer, "CFileLink", 10);
    if (m_valid) {
        PutGuid(buffer + 10, kLinkMarker);
        PutGuid(buffer + 26, m_guid);
    }
    return true;
}
