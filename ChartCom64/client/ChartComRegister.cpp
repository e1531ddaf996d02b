// Registers the chart SDK's classes in the classes root of the registry, or
// removes them with /u:
//
//   chartcom_register [/u] [library]
#include <plat/com/Client.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    bool unregister = false;
    const char* path = QV_CHARTCOM_PATH;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "/u") == 0 || std::strcmp(argv[i], "-u") == 0)
            unregister = true;
        else
            path = argv[i];
    }
    void* lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        std::fprintf(stderr, "Unable to load %s: %s\n", path, dlerror());
        return 1;
    }
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto fn = reinterpret_cast<plat::com::DllRegisterServerFn>(dlsym(lib, entry));
    if (!fn) {
        std::fprintf(stderr, "%s has no entry point %s\n", path, entry);
        dlclose(lib);
        return 1;
    }
    const plat::com::HRESULT hr = fn();
    if (plat::com::FAILED(hr)) {
        std::fprintf(stderr, "%s in %s failed: 0x%08X\n", entry, path, static_cast<unsigned>(hr));
        dlclose(lib);
        return 1;
    }
    std::printf("%s in %s succeeded.\n", entry, path);
    if (auto canUnload = reinterpret_cast<plat::com::DllCanUnloadNowFn>(dlsym(lib, "DllCanUnloadNow")))
        canUnload();
    dlclose(lib);
    return 0;
}
