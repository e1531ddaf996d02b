// A stand-in for the desktop's mail composer in the tests.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace qvxui_test {

namespace fs = std::filesystem;

// A program search path holding only a stand-in "xdg-email" that records
// its arguments (one per line, each followed by "--") and exits with the
// given code; restored afterwards.
class CFakeMailComposer {
public:
    explicit CFakeMailComposer(int exitCode, bool install = true)
        : m_dir(fs::temp_directory_path() / ("qv-xdg-email-" + std::to_string(::getpid()) + "-" +
                                             std::to_string(exitCode) + (install ? "" : "-none")))
    {
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        if (install) {
            const fs::path program = m_dir / "xdg-email";
            std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n--\\n' \"$a\"; done > \""
                                   << (m_dir / "args").string() << "\"\nexit " << exitCode << "\n";
            fs::permissions(program, fs::perms::owner_all);
        }
        const char* path = std::getenv("PATH");
        m_oldPath = path ? path : "";
        ::setenv("PATH", m_dir.c_str(), 1);
    }
    ~CFakeMailComposer()
    {
        ::setenv("PATH", m_oldPath.c_str(), 1);
        fs::remove_all(m_dir);
    }
    std::vector<std::string> Arguments() const
    {
        std::ifstream in(m_dir / "args");
        std::vector<std::string> out;
        std::string line, arg;
        bool first = true;
        while (std::getline(in, line)) {
            if (line == "--") {
                out.push_back(arg);
                arg.clear();
                first = true;
                continue;
            }
            arg += (first ? "" : "\n") + line;
            first = false;
        }
        return out;
    }

public:
    const fs::path& Dir() const { return m_dir; }

private:
    fs::path m_dir;
    std::string m_oldPath;
};

} // namespace qvxui_test
