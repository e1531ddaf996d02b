#include <file/FilePE.h>

#include <plat/Text.h>

#include "LittleEndian.h"
#include <file/FileVersionInfo.h>

#include <link.h>

#include <algorithm>
#include <cstring>

namespace file {
namespace {

using le::U16;
using le::U32;

constexpr uint32_t kPeSignature = 0x00004550;

} // namespace

bool CFileExe::Open(const std::wstring& path, std::wstring& errorText)
{
    m_headerOffset = -1;
    m_kind = NotExe;
    if (!OpenInternal(errorText, path, false, 0, false))
        return false;
    const uint64_t size = GetSize();
    const uint8_t* p = Bytes();
    if (size < 64 || U16(p) != 0x5A4D) {
        errorText = L"Invalid format";
        return false;
    }
    if (U16(p + 0x18) < 0x40) {
        m_kind = Dos;
        return true;
    }
    const uint32_t offset = U32(p + 0x3C);
    if (offset > 0x7FFFFFFF || static_cast<uint64_t>(offset) + 4 > size) {
        errorText = L"Invalid format";
        return false;
    }
    m_headerOffset = static_cast<int32_t>(offset);
    const uint16_t word = U16(p + offset);
    if (word == 0x454C)
        m_kind = LE;
    else if (word == 0x454E)
        m_kind = NE;
    else if (word == 0x4558)
        m_kind = LX;
    if (U32(p + offset) == kPeSignature)
        m_kind = PE;
    return true;
}

bool CFilePE::Open(const std::wstring& path, std::wstring& errorText)
{
    m_peHeader = nullptr;
    m_sections.clear();
    m_directoryCount = 0;
    if (!CFileExe::Open(path, errorText))
        return false;
    if (m_kind != PE || !ReadHeaders()) {
        errorText = L"Not a valid PE file";
        m_peHeader = nullptr;
        return false;
    }
    return true;
}

// File header (20 bytes) after the 4-byte signature, then the optional
// header: the PE32 layout keeps its data directory 96 bytes in, PE32+ 112.
bool CFilePE::ReadHeaders()
{
    const uint64_t size = GetSize();
    const uint64_t fileHeader = static_cast<uint64_t>(m_headerOffset) + 4;
    if (fileHeader + 20 > size)
        return false;
    const uint8_t* p = Bytes();
    const uint16_t sectionCount = U16(p + fileHeader + 2);
    const uint16_t optionalSize = U16(p + fileHeader + 16);
    const uint64_t optional = fileHeader + 20;
    if (optional + optionalSize > size || optionalSize < 2)
        return false;
    const uint16_t magic = U16(p + optional);
    const uint32_t directoryAt = magic == 0x20B ? 112 : 96;
    if (optionalSize >= directoryAt) {
        const uint32_t declared = U32(p + optional + directoryAt - 4);
        const uint32_t fit = (optionalSize - directoryAt) / 8;
        m_directoryCount = std::min<uint32_t>({declared, fit, 16});
        m_directoryOffset = static_cast<uint32_t>(optional + directoryAt);
    }
    const uint64_t sections = optional + optionalSize;
    if (sections + static_cast<uint64_t>(sectionCount) * 40 > size)
        return false;
    for (uint16_t i = 0; i < sectionCount; ++i) {
        const uint8_t* s = p + sections + static_cast<uint64_t>(i) * 40;
        m_sections.push_back({U32(s + 12), U32(s + 8), U32(s + 16), U32(s + 20)});
    }
    m_peHeader = p + m_headerOffset;
    return true;
}

int64_t CFilePE::GetDataDirectorySize(uint32_t index) const
{
    if (index > 15)
        return -1;
    if (!m_peHeader || index >= m_directoryCount)
        return 0;
    return U32(Bytes() + m_directoryOffset + index * 8 + 4);
}

const uint8_t* CFilePE::GetDataDirectory(uint32_t index, size_t* available) const
{
    if (!m_peHeader || index >= m_directoryCount)
        return nullptr;
    const uint32_t rva = U32(Bytes() + m_directoryOffset + index * 8);
    if (rva == 0)
        return nullptr;
    return RvaToPointer(rva, available);
}

const uint8_t* CFilePE::RvaToPointer(uint32_t rva, size_t* available) const
{
    const uint64_t size = GetSize();
    for (const auto& s : m_sections) {
        const uint64_t extent = std::min(s.virtualSize ? s.virtualSize : s.rawSize, s.rawSize);
        if (rva < s.virtualAddress || rva >= static_cast<uint64_t>(s.virtualAddress) + extent)
            continue;
        const uint64_t offset = static_cast<uint64_t>(s.rawOffset) + (rva - s.virtualAddress);
        if (offset >= size)
            return nullptr;
        const uint64_t sectionEnd = std::min<uint64_t>(static_cast<uint64_t>(s.rawOffset) + s.rawSize, size);
        if (available)
            *available = static_cast<size_t>(sectionEnd > offset ? sectionEnd - offset : 0);
        return Bytes() + offset;
    }
    return nullptr;
}

std::vector<std::wstring> CFilePE::GetImportNames() const
{
    std::vector<std::wstring> names;
    size_t available = 0;
    if (GetDataDirectorySize(1) <= 0)
        return names;
    const uint8_t* d = GetDataDirectory(1, &available);
    for (; d && available >= 20; d += 20, available -= 20) {
        const uint32_t nameRva = U32(d + 12);
        if (nameRva == 0)
            break;
        size_t nameAvailable = 0;
        const uint8_t* name = RvaToPointer(nameRva, &nameAvailable);
        if (!name)
            break;
        const void* end = std::memchr(name, 0, nameAvailable);
        if (!end)
            break;
        names.push_back(plat::text::FromAnsi(std::string(reinterpret_cast<const char*>(name),
                                                         static_cast<const uint8_t*>(end) - name)));
    }
    return names;
}

bool CModuleDependancyList::Contains(const std::wstring& name) const
{
    const std::wstring lower = plat::text::ToLower(name);
    for (const auto& n : *this)
        if (plat::text::ToLower(n) == lower)
            return true;
    return false;
}

CModuleDependancyList::CModuleDependancyList()
{
    // This program is an ELF file: its dependencies are the shared
    // libraries the process has loaded, in load order.
    const std::wstring self = GetModuleFilePath(nullptr);
    if (self.empty())
        return;
    push_back(CFileName(self).GetNameAndExtension());
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* list = static_cast<CModuleDependancyList*>(data);
            if (!info->dlpi_name || !*info->dlpi_name)
                return 0;
            const std::wstring name = CFileName(plat::text::FromUtf8(info->dlpi_name)).GetNameAndExtension();
            if (!list->Contains(name))
                list->push_back(name);
            return 0;
        },
        this);
}

CModuleDependancyList::CModuleDependancyList(const std::wstring& module)
{
    if (!FindModuleFile(module).empty())
        Add(module);
}

void CModuleDependancyList::Add(const std::wstring& name)
{
    if (Contains(name))
        return;
    push_back(name);
    const std::wstring path = FindModuleFile(name);
    if (path.empty())
        return;
    std::vector<std::wstring> imports;
    {
        CFilePE pe;
        std::wstring error;
        if (!pe.Open(path, error))
            return;
        imports = pe.GetImportNames();
    }
    for (const auto& import : imports)
        Add(import);
}

} // namespace file
