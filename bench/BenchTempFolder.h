// A folder of the system's temporary folder that one benchmark run works in,
// removed with everything in it when the run ends (held by a static, it goes
// at the program's exit), so that no run leaves its files behind.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

class CBenchTempFolder {
public:
    // Made as "<prefix>-XXXXXX"; Path() is empty when it could not be made.
    explicit CBenchTempFolder(const std::string& prefix)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~CBenchTempFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    CBenchTempFolder(CBenchTempFolder&& other) noexcept : m_path(std::move(other.m_path)) { other.m_path.clear(); }
    CBenchTempFolder(const CBenchTempFolder&) = delete;
    CBenchTempFolder& operator=(const CBenchTempFolder&) = delete;

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};
