// The second process of the platform tests: starts the helper program with
// its output captured and its input piped, and reads its reports line by line.
#pragma once

#include <plat/Process.h>

#include <string>
#include <vector>

namespace plattest {

inline plat::proc::CProcess StartHelper(const std::vector<std::string>& args)
{
    plat::proc::StartInfo info;
    info.program = QV_PLATFORM_HELPER;
    info.arguments = args;
    info.captureOutput = true;
    info.pipeInput = true;
    return plat::proc::CProcess::Start(info);
}

inline std::string ReadLine(plat::proc::CProcess& process)
{
    std::string line;
    char c;
    while (process.ReadOutput(&c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

} // namespace plattest
