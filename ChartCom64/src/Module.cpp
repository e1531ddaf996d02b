// Module entry points of the chart SDK shared library.
#include <plat/VersionInfo.h>

#include <string>

extern "C" __attribute__((visibility("default"))) const char* ChartComVersionLine()
{
    static const std::string line = plat::version::VersionLine(plat::version::ThisModule());
    return line.c_str();
}
