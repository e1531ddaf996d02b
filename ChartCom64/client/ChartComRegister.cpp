// Registers the chart SDK's classes in the classes root of the registry, or
// removes them with /u:
//
//   chartcom_register [/u | -u] [library]
//
// Without a library it registers the one installed beside it
// (<prefix>/lib/libChartCom64.so for <prefix>/bin/chartcom_register), else
// the one of its build.
#include "ToolMain.h"

#include <plat/com/Client.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage = "usage: chartcom_register [/u | -u] [LIBRARY]\n";

std::string DefaultLibrary()
{
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path installed = self.parent_path().parent_path() / "lib" / "libChartCom64.so";
        if (std::filesystem::is_regular_file(installed, ec))
            return installed.string();
    }
    return QV_CHARTCOM_PATH;
}

int Register(int argc, char** argv)
{
    // "/u" is the switch of the Windows registration tools; a library is
    // never named by it.
    std::vector<std::string> words;
    bool unregister = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "/u") == 0)
            unregister = true;
        else
            words.push_back(argv[i]);
    }
    const tools::CCommandLine line(words, {{"-u"}});
    line.Expect(0, 1);
    unregister = unregister || line.Has("-u");
    const std::string library = line.Count() > 0 ? line[0] : DefaultLibrary();
    const char* path = library.c_str();
    void* lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        std::fprintf(stderr, "chartcom_register: Unable to load %s: %s\n", path, dlerror());
        return 1;
    }
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto fn = reinterpret_cast<plat::com::DllRegisterServerFn>(dlsym(lib, entry));
    if (!fn) {
        std::fprintf(stderr, "chartcom_register: %s has no entry point %s\n", path, entry);
        dlclose(lib);
        return 1;
    }
    const plat::com::HRESULT hr = fn();
    if (plat::com::FAILED(hr)) {
        std::fprintf(stderr, "chartcom_register: %s in %s failed: 0x%08X\n", entry, path, static_cast<unsigned>(hr));
        return 1; // loaded until the end, as below
    }
    std::printf("%s in %s succeeded.\n", entry, path);
    if (auto canUnload = reinterpret_cast<plat::com::DllCanUnloadNowFn>(dlsym(lib, "DllCanUnloadNow")))
        canUnload();
    // The library stays loaded until the process ends: this thread used its
    // thread-local objects, and a library unloaded under them leaves the
    // thread's dynamic TLS table to the C library's exit alone.
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return tools::RunTool("chartcom_register", kUsage, argc, argv, [&] { return Register(argc, argv); });
}
