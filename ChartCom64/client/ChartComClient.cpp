// A small client of the chart SDK: loads the library and reports what it holds.
#include <plat/VersionInfo.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>

int main(int argc, char** argv)
{
    const char* path = argc > 1 ? argv[1] : QV_CHARTCOM_PATH;
    void* lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        std::fprintf(stderr, "Unable to load %s: %s\n", path, dlerror());
        return 1;
    }
    using VersionFn = const char* (*)();
    auto fn = reinterpret_cast<VersionFn>(dlsym(lib, "ChartComVersionLine"));
    if (!fn) {
        std::fprintf(stderr, "%s has no version entry point\n", path);
        dlclose(lib);
        return 1;
    }
    std::puts(fn());
    // Asked before unloading, the library gives back what it keeps.
    using CanUnloadFn = int32_t (*)();
    if (auto canUnload = reinterpret_cast<CanUnloadFn>(dlsym(lib, "DllCanUnloadNow")); canUnload && canUnload() != 0) {
        std::fprintf(stderr, "%s cannot be unloaded now\n", path);
        return 0;
    }
    dlclose(lib);
    return 0;
}
