#include <file/FileVersionInfo.h>

#include <file/FileName.h>
#include <file/SpecialFolder.h>
#include <plat/AppIdentity.h>
#include <plat/Process.h>
#include <plat/Text.h>

#include "LittleEndian.h"
#include <plat/VersionInfo.h>
#include <file/FilePE.h>

#include <dlfcn.h>
#include <glob.h>
#include <link.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace file {
namespace {

std::atomic<uint16_t> g_languageOverride{0};

using le::U16;
using le::U32;

size_t Align4(size_t offset) { return (offset + 3) & ~static_cast<size_t>(3); }

// One block of a version resource: key, value and children, each checked
// against the block's and the buffer's extent.
struct Block {
    std::wstring key;
    const uint8_t* value = nullptr;
    size_t valueBytes = 0;
    bool isText = false;
    std::vector<Block> children;
};

bool ParseBlock(const uint8_t* base, size_t size, size_t offset, Block& out, size_t& next, int depth)
{
    if (depth > 8 || offset + 6 > size)
        return false;
    const size_t length = U16(base + offset);
    const size_t valueLength = U16(base + offset + 2);
    const uint16_t type = U16(base + offset + 4);
    if (length < 6 || offset + length > size)
        return false;
    const size_t end = offset + length;
    size_t p = offset + 6;
    std::u16string key;
    while (p + 2 <= end && U16(base + p) != 0) {
        key.push_back(static_cast<char16_t>(U16(base + p)));
        p += 2;
    }
    p += 2;
    out.key = plat::text::FromUtf16(key);
    p = Align4(p);
    out.isText = type == 1;
    out.valueBytes = out.isText ? valueLength * 2 : valueLength;
    if (out.valueBytes > 0 && p + out.valueBytes <= end) {
        out.value = base + p;
        p = Align4(p + out.valueBytes);
    } else {
        out.valueBytes = 0;
    }
    while (p + 6 <= end) {
        Block child;
        size_t childNext = 0;
        if (!ParseBlock(base, size, p, child, childNext, depth + 1))
            break;
        out.children.push_back(std::move(child));
        p = Align4(childNext);
    }
    next = end;
    return true;
}

std::wstring TextValue(const Block& b)
{
    if (!b.value)
        return {};
    std::u16string text;
    for (size_t i = 0; i + 1 < b.valueBytes; i += 2) {
        const char16_t c = static_cast<char16_t>(U16(b.value + i));
        if (c == 0)
            break;
        text.push_back(c);
    }
    return plat::text::FromUtf16(text);
}

std::wstring Hex4(uint16_t v)
{
    wchar_t buffer[8];
    std::swprintf(buffer, 8, L"%04x", v);
    return buffer;
}

bool IsThisProgram(const std::wstring& path)
{
    std::error_code ec;
    return std::filesystem::equivalent(plat::text::ToUtf8(path), "/proc/self/exe", ec);
}

// The version a shared library carries in its real file name.
bool VersionFromFileName(const std::wstring& path, uint16_t parts[4])
{
    std::error_code ec;
    const auto real = std::filesystem::canonical(plat::text::ToUtf8(path), ec);
    if (ec)
        return false;
    const std::string name = real.filename().string();
    const size_t so = name.find(".so.");
    if (so == std::string::npos)
        return false;
    std::istringstream in(name.substr(so + 4));
    std::string piece;
    int i = 0;
    while (i < 4 && std::getline(in, piece, '.')) {
        if (piece.empty() || piece.find_first_not_of("0123456789") != std::string::npos)
            return i > 0;
        parts[i++] = static_cast<uint16_t>(std::min(std::stoul(piece), 65535UL));
    }
    return i > 0;
}

std::wstring ServiceProgram(const std::wstring& title)
{
    const std::string unit = plat::text::ToUtf8(title) + ".service";
    for (const char* dir : {"/etc/systemd/system/", "/lib/systemd/system/", "/usr/lib/systemd/system/"}) {
        std::ifstream in(std::string(dir) + unit);
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("ExecStart=", 0) != 0)
                continue;
            std::string command = line.substr(10);
            while (!command.empty() && std::string("-@+!:").find(command[0]) != std::string::npos)
                command.erase(0, 1);
            std::string path;
            for (char c : command)
                if (c != '"')
                    path.push_back(c);
            for (const char* ext : {".exe", ".sys"}) {
                const size_t at = path.find(ext);
                if (at != std::string::npos)
                    return plat::text::FromUtf8(path.substr(0, at + 4));
            }
            const size_t blank = path.find(' ');
            return plat::text::FromUtf8(blank == std::string::npos ? path : path.substr(0, blank));
        }
    }
    return {};
}

} // namespace

uint16_t GetUserDefaultLanguage()
{
    if (const uint16_t forced = g_languageOverride.load())
        return forced;
    const char* lang = std::getenv("LC_ALL");
    if (!lang || !*lang)
        lang = std::getenv("LANG");
    const std::string l = lang ? lang : "";
    struct Row { const char* prefix; uint16_t id; };
    static const Row rows[] = {{"en_US", 0x0409}, {"en_GB", 0x0809}, {"de_DE", 0x0407}, {"fr_FR", 0x040C},
                               {"nl_NL", 0x0413}, {"es_ES", 0x0C0A}, {"it_IT", 0x0410}, {"da_DK", 0x0406},
                               {"sv_SE", 0x041D}, {"nb_NO", 0x0414}, {"fi_FI", 0x040B}, {"ja_JP", 0x0411}};
    for (const auto& r : rows)
        if (l.rfind(r.prefix, 0) == 0)
            return r.id;
    return 0x0809;
}

void SetUserDefaultLanguage(uint16_t language)
{
    g_languageOverride = language;
}

std::wstring GetModuleFilePath(const void* address)
{
    Dl_info info{};
    const void* a = address ? address : reinterpret_cast<const void*>(&GetModuleFilePath);
    if (::dladdr(a, &info) == 0 || !info.dli_fname || info.dli_fname[0] != '/') {
        return plat::app::ExecutablePath();
    }
    return plat::text::FromUtf8(info.dli_fname);
}

std::wstring FindModuleFile(const std::wstring& moduleName)
{
    if (moduleName.empty())
        return {};
    // 1. A module of that name loaded in this process.
    struct Search {
        std::wstring lowerName;
        std::wstring found;
    } search{plat::text::ToLower(CFileName(moduleName).GetNameAndExtension()), {}};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            if (!info->dlpi_name || !*info->dlpi_name)
                return 0;
            const std::wstring path = plat::text::FromUtf8(info->dlpi_name);
            if (plat::text::ToLower(CFileName(path).GetNameAndExtension()) == s->lowerName) {
                s->found = path;
                return 1;
            }
            return 0;
        },
        &search);
    if (!search.found.empty() && moduleName.find(L'/') == std::wstring::npos)
        return search.found;
    // 2. The name itself, relative to the current folder or a full path.
    glob_t g{};
    if (::glob(plat::text::ToUtf8(moduleName).c_str(), 0, nullptr, &g) == 0 && g.gl_pathc > 0) {
        std::error_code ec;
        const auto full = std::filesystem::absolute(g.gl_pathv[0], ec);
        ::globfree(&g);
        if (!ec && std::filesystem::is_regular_file(full, ec))
            return plat::text::FromUtf8(full.string());
    } else {
        ::globfree(&g);
    }
    // 3. The maker's shared program folder.
    const CFileName common(GetSpecialFolder(9).Combine(moduleName));
    if (common.Exists())
        return common.AsString();
    // 4. The executable search path.
    if (moduleName.find(L'/') == std::wstring::npos) {
        if (const std::string found = plat::proc::FindOnSearchPath(plat::text::ToUtf8(moduleName)); !found.empty())
            return plat::text::FromUtf8(found);
    }
    // 4b. A shared library as the dynamic linker would find it.
    if (plat::text::ToLower(moduleName).find(L".so") != std::wstring::npos) {
        if (void* handle = ::dlopen(plat::text::ToUtf8(moduleName).c_str(), RTLD_LAZY | RTLD_LOCAL)) {
            link_map* map = nullptr;
            std::wstring path;
            if (::dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && map->l_name[0] == '/')
                path = plat::text::FromUtf8(map->l_name);
            ::dlclose(handle);
            if (!path.empty())
                return path;
        }
    }
    // 5. An installed service of that title.
    return ServiceProgram(CFileName(moduleName).GetTitle());
}

CFileVersionInfo::CFileVersionInfo(const wchar_t* name) : m_name(name ? name : L"")
{
    m_filePath = name ? FindModuleFile(name) : GetModuleFilePath(nullptr);
    if (!name) {
        // This program: an ELF file whose version information was built in.
        const std::wstring self = plat::app::ExecutablePath();
        if (!self.empty())
            m_filePath = self;
    }
    if (m_filePath.empty())
        return;
    if (!name || IsThisProgram(m_filePath)) {
        const auto& info = plat::version::ThisModule();
        m_fixed.signature = kFixedFileInfoSignature;
        m_fixed.structVersion = 0x10000;
        m_fixed.fileVersionMS = static_cast<uint32_t>(info.major) << 16 | info.minor;
        m_fixed.fileVersionLS = static_cast<uint32_t>(info.patch) << 16 | info.build;
        m_fixed.productVersionMS = m_fixed.fileVersionMS;
        m_fixed.productVersionLS = m_fixed.fileVersionLS;
        const std::wstring prefix = Hex4(m_language) + Hex4(m_codePage) + L"\\";
        m_strings[prefix + L"FileDescription"] = info.description;
        m_strings[prefix + L"ProductName"] = info.productName;
        m_strings[prefix + L"CompanyName"] = info.companyName;
        m_strings[prefix + L"FileVersion"] = info.versionText;
        m_strings[prefix + L"LegalCopyright"] = info.legalCopyright;
        return;
    }
    CFilePE pe;
    std::wstring error;
    if (pe.Open(m_filePath, error)) {
        size_t available = 0;
        const uint8_t* resources = pe.GetDataDirectory(2, &available);
        // Type 16 (version) -> first name -> first language -> data entry.
        // Directories are found by their offset in the section, checked
        // against its size before any pointer is formed from it.
        auto findEntry = [&](size_t dirOffset, uint32_t wantedId, bool anyId, uint32_t& target) -> bool {
            if (!resources || dirOffset > available || available - dirOffset < 16)
                return false;
            const uint8_t* d = resources + dirOffset;
            const size_t count = static_cast<size_t>(U16(d + 12)) + U16(d + 14);
            for (size_t i = 0; i < count; ++i) {
                const size_t at = dirOffset + 16 + i * 8;
                if (at + 8 > available)
                    return false;
                const uint32_t id = U32(resources + at);
                if (anyId || (!(id & 0x80000000u) && id == wantedId)) {
                    target = U32(resources + at + 4);
                    return true;
                }
            }
            return false;
        };
        uint32_t t = 0;
        if (findEntry(0, 16, false, t) && (t & 0x80000000u)) {
            uint32_t n = 0;
            if (findEntry(t & 0x7FFFFFFFu, 0, true, n) && (n & 0x80000000u)) {
                uint32_t l = 0;
                if (findEntry(n & 0x7FFFFFFFu, 0, true, l) && !(l & 0x80000000u) &&
                    static_cast<size_t>(l) + 16 <= available) {
                    const uint32_t rva = U32(resources + l);
                    const uint32_t size = U32(resources + l + 4);
                    size_t dataAvailable = 0;
                    const uint8_t* data = pe.RvaToPointer(rva, &dataAvailable);
                    if (data && size <= dataAvailable)
                        ReadResource(data, size);
                }
            }
        }
        return;
    }
    uint16_t parts[4] = {0, 0, 0, 0};
    if (VersionFromFileName(m_filePath, parts)) {
        m_fixed.signature = kFixedFileInfoSignature;
        m_fixed.fileVersionMS = static_cast<uint32_t>(parts[0]) << 16 | parts[1];
        m_fixed.fileVersionLS = static_cast<uint32_t>(parts[2]) << 16 | parts[3];
    }
}

void CFileVersionInfo::ReadResource(const uint8_t* data, size_t size)
{
    Block root;
    size_t next = 0;
    if (!ParseBlock(data, size, 0, root, next, 0))
        return;
    m_data = std::make_shared<std::vector<uint8_t>>(data, data + size);
    if (root.value && root.valueBytes >= 52 && U32(root.value) == kFixedFileInfoSignature) {
        uint32_t v[13];
        for (int i = 0; i < 13; ++i)
            v[i] = U32(root.value + 4 * i);
        m_fixed = FixedFileInfo{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12]};
    }
    const uint16_t user = GetUserDefaultLanguage();
    for (const Block& child : root.children) {
        if (child.key == L"VarFileInfo") {
            for (const Block& var : child.children) {
                if (var.key != L"Translation" || !var.value || var.valueBytes < 4)
                    continue;
                m_language = U16(var.value);
                m_codePage = U16(var.value + 2);
                for (size_t i = 4; i + 4 <= var.valueBytes; i += 4) {
                    if (U16(var.value + i) == user) {
                        m_language = U16(var.value + i);
                        m_codePage = U16(var.value + i + 2);
                        break;
                    }
                }
            }
        } else if (child.key == L"StringFileInfo") {
            for (const Block& table : child.children)
                for (const Block& value : table.children)
                    m_strings[plat::text::ToLower(table.key) + L"\\" + value.key] = TextValue(value);
        }
    }
}

std::wstring CFileVersionInfo::GetString(const std::wstring& valueName) const
{
    const auto it = m_strings.find(Hex4(m_language) + Hex4(m_codePage) + L"\\" + valueName);
    return it == m_strings.end() ? std::wstring() : it->second;
}

std::wstring CFileVersionInfo::FormatVersion() const
{
    wchar_t buffer[64];
    std::swprintf(buffer, 64, L"%d,%d,%d,%d", static_cast<int>(m_fixed.fileVersionMS >> 16),
                  static_cast<int>(m_fixed.fileVersionMS & 0xFFFF), static_cast<int>(m_fixed.fileVersionLS >> 16),
                  static_cast<int>(m_fixed.fileVersionLS & 0xFFFF));
    return buffer;
}

} // namespace file
