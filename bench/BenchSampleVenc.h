// The private copy of the sample DNC database that the VPF benchmarks
// walk and draw: a VENC (its marker and "database/DNC17/") made once per
// program in the temporary folder and removed at exit.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

inline const std::filesystem::path& BenchSampleVenc()
{
    struct SFolder {
        std::filesystem::path path;
        SFolder()
        {
            std::string pattern = (std::filesystem::temp_directory_path() / "qv-bench-venc-XXXXXX").string();
            if (!::mkdtemp(pattern.data()))
                std::abort();
            path = pattern;
            std::ofstream(path / "quarvane.venc").flush();
            std::filesystem::create_directories(path / "database");
            std::filesystem::copy(std::filesystem::path(QV_SHARED_DATA) / "vpf/dnc17/DNC17",
                                  path / "database/DNC17", std::filesystem::copy_options::recursive);
        }
        ~SFolder()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const SFolder folder;
    return folder.path;
}
