// Helpers shared by the ENC importer tests: the sample exchange sets, a
// temporary folder per test, and whole-file reads.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace enctest {

inline const std::filesystem::path kS57 = std::filesystem::path(QV_SHARED_DATA) / "s57";

struct STempFolder {
    std::filesystem::path path;
    explicit STempFolder(const std::string& name) : path(std::filesystem::path(testing::TempDir()) / name)
    {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~STempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

inline std::string ReadText(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace enctest
