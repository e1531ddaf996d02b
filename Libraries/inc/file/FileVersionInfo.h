// The version information of a program module: the fixed part (file and
// product versions, flags) and the named texts ("FileDescription",
// "SpecialBuild", ...). Read from the version resource of a PE file, from
// the version information built into this program, or, for a shared
// library, from the version in its file name (libxml2.so.2.9.14 -> 2.9.14).
// Also: finding a module's file the way the system would load it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace file {

struct FixedFileInfo {
    uint32_t signature = 0; // 0xFEEF04BD when present
    uint32_t structVersion = 0;
    uint32_t fileVersionMS = 0, fileVersionLS = 0;
    uint32_t productVersionMS = 0, productVersionLS = 0;
    uint32_t flagsMask = 0, flags = 0, os = 0, type = 0, subtype = 0, dateMS = 0, dateLS = 0;
};

constexpr uint32_t kFixedFileInfoSignature = 0xFEEF04BD;

class CFileVersionInfo {
public:
    // null name: this program's own file.
    explicit CFileVersionInfo(const wchar_t* name = nullptr);

    std::wstring GetString(const std::wstring& valueName) const;
    // "%d,%d,%d,%d": major, minor, build, revision.
    std::wstring FormatVersion() const;
    const std::wstring& GetFilePath() const { return m_filePath; }
    const FixedFileInfo& GetFixedInfo() const { return m_fixed; }
    uint16_t GetLanguage() const { return m_language; }
    uint16_t GetCodePage() const { return m_codePage; }

    // Reads a version resource block (the bytes of a VS_VERSIONINFO).
    void ReadResource(const uint8_t* data, size_t size);

private:
    FixedFileInfo m_fixed;
    std::shared_ptr<std::vector<uint8_t>> m_data;
    std::map<std::wstring, std::wstring> m_strings; // "040904e4\\FileDescription" -> text
    uint16_t m_language = 0x0809;
    uint16_t m_codePage = 1200;
    std::wstring m_name;
    std::wstring m_filePath;
};

// The user's default language as a Windows language id (from LANG); 0x0809
// when unknown. Tests may fix it.
uint16_t GetUserDefaultLanguage();
void SetUserDefaultLanguage(uint16_t language); // 0 restores the default

// Full path of a module by name: a loaded module, a file of that name, the
// maker's shared program folder, the executable search path, an installed
// service's program; empty when nothing is found.
std::wstring FindModuleFile(const std::wstring& moduleName);
// The file of the module holding the given address (null: this code).
std::wstring GetModuleFilePath(const void* address);

} // namespace file
