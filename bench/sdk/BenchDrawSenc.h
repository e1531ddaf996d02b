// A SENC holding the harbour cell US5HA24M's exchange set (or the sample
// exchange sets named) in a temporary folder, made by the importer's tool as a process of its own (so the
// importer's code stays out of the SDK benchmarks) and removed at the end.
// Its registry hives lie in the same folder.
#pragma once

#include <plat/Process.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace benchsdk {

// A SENC holding the harbour cell's exchange set, removed at the end.
class CBenchDrawSenc {
public:
    CBenchDrawSenc() : CBenchDrawSenc({QV_SHARED_DATA "/s57/noaa_US5HA24M"}) {}
    // The exchange sets' folders, imported in order.
    explicit CBenchDrawSenc(const std::vector<std::string>& sets)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv_bench_draw-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::system_error(errno, std::generic_category(), "mkdtemp");
        m_root = pattern;
        ::setenv("QV_REGISTRY_USER_DIR", (m_root / "user").c_str(), 1);
        ::setenv("QV_REGISTRY_MACHINE_DIR", (m_root / "machine").c_str(), 1);
        m_ok = Tool({"create", Folder()});
        for (const std::string& set : sets)
            m_ok = m_ok && Tool({"import", Folder(), set});
    }
    ~CBenchDrawSenc()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    bool Ok() const { return m_ok; }
    std::string Folder() const { return (m_root / "senc").string() + "/"; }

private:
    static bool Tool(const std::vector<std::string>& arguments)
    {
        plat::proc::StartInfo info;
        info.program = QV_SENCTOOL;
        info.arguments = arguments;
        info.captureOutput = true;
        plat::proc::CProcess tool = plat::proc::CProcess::Start(info);
        tool.ReadAllOutput();
        return tool.Wait(std::chrono::seconds(300)).value_or(-1) == 0;
    }

    std::filesystem::path m_root;
    bool m_ok = false;
};

} // namespace benchsdk
