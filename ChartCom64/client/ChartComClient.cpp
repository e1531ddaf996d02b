// A small client of the chart SDK, using only its public header and the
// component layer: reports the SDK's version line and, with a command,
// works with its objects as any client program would.
//
//   chartcom_client [library]        prints the version line
//   chartcom_client palette          creates a ChartCom.DisplayPalette and
//                                    prints its values, then changed ones
//   chartcom_client unload           creates a palette, lets the SDK be
//                                    unloaded and reports what stayed loaded
#include <ChartCom64.h>

#include <plat/com/Client.h>
#include <plat/com/ComPtr.h>
#include <plat/com/ErrorInfo.h>
#include <plat/Text.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using namespace plat::com;

int PrintVersion(const char* path)
{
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
    if (auto canUnload = reinterpret_cast<DllCanUnloadNowFn>(dlsym(lib, "DllCanUnloadNow"));
        canUnload && canUnload() != S_OK) {
        std::fprintf(stderr, "%s cannot be unloaded now\n", path);
        return 0;
    }
    dlclose(lib);
    return 0;
}

void PrintPalette(IDisplayPalette& palette)
{
    PaletteType type = PalUnknown;
    double saturation = 0, luminance = 0;
    ThrowIfFailed(palette.get_PalType(&type));
    ThrowIfFailed(palette.get_Saturation(&saturation));
    ThrowIfFailed(palette.get_Luminance(&luminance));
    std::printf("PalType %d, Saturation %g, Luminance %g\n", int(type), saturation, luminance);
}

int Palette()
{
    CoInitialize();
    int result = 0;
    try {
        GUID clsid{};
        ThrowIfFailed(CLSIDFromProgID(L"ChartCom.DisplayPalette", &clsid));
        CComPtr<IDisplayPalette> palette;
        ThrowIfFailed(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDisplayPalette, palette.Out()));
        PrintPalette(*palette.Get());
        ThrowIfFailed(palette->put_PalType(static_cast<PaletteType>(42)));
        ThrowIfFailed(palette->put_Saturation(-1.0));
        ThrowIfFailed(palette->put_Luminance(1000.0));
        PrintPalette(*palette.Get());
    } catch (const CComError& e) {
        std::fprintf(stderr, "%s\n", plat::text::ToUtf8(e.ErrorMessage()).c_str());
        result = 1;
    }
    CoFreeUnusedLibraries();
    CoUninitialize();
    return result;
}

// Whether a shared library is in the process, without loading it.
bool IsLoaded(const char* file)
{
    void* handle = dlopen(file, RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

int Unload()
{
    CoInitialize();
    int result = 0;
    try {
        GUID clsid{};
        ThrowIfFailed(CLSIDFromProgID(L"ChartCom.DisplayPalette", &clsid));
        CComPtr<IDisplayPalette> palette;
        ThrowIfFailed(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDisplayPalette, palette.Out()));
    } catch (const CComError& e) {
        std::fprintf(stderr, "%s\n", plat::text::ToUtf8(e.ErrorMessage()).c_str());
        result = 1;
    }
    CoFreeUnusedLibraries();
    CoUninitialize();
    std::printf("SDK loaded after unloading: %s\n", IsLoaded(QV_CHARTCOM_PATH) ? "yes" : "no");
    std::printf("Drawing libraries loaded after unloading: %s\n", IsLoaded("libpixman-1.so.0") ? "yes" : "no");
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "palette") == 0)
        return Palette();
    if (argc > 1 && std::strcmp(argv[1], "unload") == 0)
        return Unload();
    return PrintVersion(argc > 1 ? argv[1] : QV_CHARTCOM_PATH);
}
