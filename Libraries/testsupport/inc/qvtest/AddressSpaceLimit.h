// Runs a piece of work in a forked child under an address-space limit
// (RLIMIT_AS) of the child's present size plus some room, for tests that a
// reader of outside bytes asks for no more memory than the input can justify.
// The work's text comes back through a file; a child that dies, or cannot
// set the limit, gives a text saying so. Under the address sanitizer, which
// reserves the address space a limit would cap, tests skip instead
// (QV_ADDRESS_SPACE_LIMIT_UNUSABLE).
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define QV_ADDRESS_SPACE_LIMIT_UNUSABLE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_ADDRESS_SPACE_LIMIT_UNUSABLE 1
#endif
#endif

namespace qvtest {

// The address space this process holds now (VmSize), in bytes.
inline size_t AddressSpaceInUse()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0)
            return static_cast<size_t>(std::stoull(line.substr(7))) * 1024;
    return 0;
}

// The text `work` returns, run in a child whose address space may grow by
// `room` bytes; `report` is a scratch file.
inline std::string RunUnderAddressSpaceLimit(size_t room, const std::filesystem::path& report,
                                             const std::function<std::string()>& work)
{
    std::filesystem::remove(report);
    const pid_t child = ::fork();
    if (child < 0)
        return "fork failed";
    if (child == 0) {
        const rlim_t limit = static_cast<rlim_t>(AddressSpaceInUse() + room);
        const rlimit cap{limit, limit};
        if (::setrlimit(RLIMIT_AS, &cap) != 0)
            ::_exit(4);
        const std::string text = work();
        std::ofstream(report) << text;
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "child ended with status " + std::to_string(status);
    std::ifstream in(report);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace qvtest
