// Small helpers shared by the raster library tests: a private temporary
// folder and whole-file byte access.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <env/Exception.h>
#include <plat/Text.h>

namespace rastest {

class CTempFolder {
public:
    CTempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-ras-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern + "/";
    }
    ~CTempFolder()
    {
        std::error_code ignored;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(m_path, ignored);
    }
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    // Folder path ending in "/".
    const std::string& Path() const { return m_path; }
    std::string Utf8(const std::string& name) const { return m_path + name; }
    std::wstring Wide(const std::string& name) const { return plat::text::FromUtf8(m_path + name); }

private:
    std::string m_path;
};

// A private registry for one test: both hives in a temporary folder.
class CTempRegistry {
public:
    CTempRegistry()
    {
        setenv("QV_REGISTRY_USER_DIR", m_folder.Utf8("user").c_str(), 1);
        setenv("QV_REGISTRY_MACHINE_DIR", m_folder.Utf8("machine").c_str(), 1);
    }
    ~CTempRegistry()
    {
        unsetenv("QV_REGISTRY_USER_DIR");
        unsetenv("QV_REGISTRY_MACHINE_DIR");
    }
    CTempRegistry(const CTempRegistry&) = delete;
    CTempRegistry& operator=(const CTempRegistry&) = delete;

private:
    CTempFolder m_folder;
};

inline std::vector<uint8_t> ReadAllBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteAllBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline int32_t Get32(const std::vector<uint8_t>& bytes, size_t at)
{
    return static_cast<int32_t>(static_cast<uint32_t>(bytes.at(at)) | static_cast<uint32_t>(bytes.at(at + 1)) << 8 |
                                static_cast<uint32_t>(bytes.at(at + 2)) << 16 |
                                static_cast<uint32_t>(bytes.at(at + 3)) << 24);
}

inline void Put32(std::vector<uint8_t>& bytes, size_t at, int32_t value)
{
    const auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}

// Bytes 0, 1, 2, ... wrapping at 251 (a prime, so runs do not line up with
// power-of-two block sizes).
// The problem and detail of the env::CExceptionUser a call throws; empty
// texts when it throws none.
template <class F>
std::pair<std::wstring, std::wstring> FailureOf(F&& call)
{
    try {
        call();
    } catch (const env::CExceptionUser& e) {
        return {e.GetProblem(), e.GetDetail()};
    }
    return {};
}

inline std::vector<uint8_t> PatternBytes(size_t count, uint8_t seed = 0)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>((i + seed) % 251);
    return bytes;
}

} // namespace rastest
