// Entry point of the ImportArcs program.
#include <plat/VersionInfo.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--version") {
            std::puts(plat::version::VersionLine(plat::version::ThisModule()).c_str());
            return 0;
        }
    }
    std::puts(plat::version::VersionLine(plat::version::ThisModule()).c_str());
    return 0;
}
