// A small client of the chart SDK, using only its public header and the
// component layer: reports the SDK's version line and, with a command,
// works with its objects as any client program would.
//
//   chartcom_client [library]        prints the version line
//   chartcom_client palette          creates a ChartCom.DisplayPalette and
//                                    prints its values, then changed ones
//   chartcom_client library          creates ChartCom.Library objects and
//                                    prints what Construct, DoIdle, Version
//                                    and the position formats answer, then
//                                    reads and shows a few positions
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
#include <optional>
#include <string>
#include <string_view>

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

void Palette()
{
    GUID clsid{};
    ThrowIfFailed(CLSIDFromProgID(L"ChartCom.DisplayPalette", &clsid));
    CComPtr<IDisplayPalette> palette;
    ThrowIfFailed(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDisplayPalette, palette.Out()));
    PrintPalette(*palette.Get());
    ThrowIfFailed(palette->put_PalType(static_cast<PaletteType>(42)));
    ThrowIfFailed(palette->put_Saturation(-1.0));
    ThrowIfFailed(palette->put_Luminance(1000.0));
    PrintPalette(*palette.Get());
}

// The answer of a call: its HRESULT and, on failure, the error object's
// text (line breaks shown as "|") and source.
std::string Answer(HRESULT hr)
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    std::string text = hr == S_OK ? "S_OK" : code;
    if (FAILED(hr)) {
        if (const std::optional<CErrorInfo> info = GetErrorInfo()) {
            std::string description = plat::text::ToUtf8(info->description);
            for (char& c : description)
                if (c == '\n')
                    c = '|';
            text += " \"" + description + "\" from \"" + plat::text::ToUtf8(info->source) + "\"";
        }
    }
    return text;
}

template <class Itf>
CComPtr<Itf> Make(const wchar_t* progId, const GUID& iid)
{
    GUID clsid{};
    ThrowIfFailed(CLSIDFromProgID(progId, &clsid));
    CComPtr<Itf> made;
    ThrowIfFailed(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, made.Out()));
    return made;
}

std::string Text(const CComBSTR& text)
{
    return static_cast<BSTR>(text) ? plat::text::ToUtf8(text.Text()) : "<null>";
}

// The position a point shows in the current settings.
std::string Shown(double lat, double lon)
{
    CComPtr<IGeoPoint> point = Make<IGeoPoint>(L"ChartCom.GeoPoint", IID_IGeoPoint);
    ThrowIfFailed(point->put_Lat(lat));
    ThrowIfFailed(point->put_Lon(lon));
    CComBSTR text;
    const HRESULT hr = point->get_FormattedPosition(&text);
    return FAILED(hr) ? Answer(hr) : Text(text);
}

void PrintLibrary()
{
    CComPtr<ILibrary> library = Make<ILibrary>(L"ChartCom.Library", IID_ILibrary);
    VARIANT_BOOL busy = VARIANT_FALSE;
    CComBSTR version;
    std::printf("DoIdle before Construct: %s\n", Answer(library->DoIdle(&busy)).c_str());
    std::printf("Version before Construct: %s\n", Answer(library->get_Version(&version)).c_str());
    std::printf("Construct: %s\n", Answer(library->Construct()).c_str());
    std::printf("Construct again: %s\n", Answer(library->Construct()).c_str());
    {
        CComPtr<ILibrary> second = Make<ILibrary>(L"ChartCom.Library", IID_ILibrary);
        std::printf("Second Library: %s\n", Answer(second->Construct()).c_str());
    }
    ThrowIfFailed(library->DoIdle(&busy));
    std::printf("DoIdle: %s\n", busy ? "true" : "false");
    ThrowIfFailed(library->get_Version(&version));
    std::printf("Version: %s\n", Text(version).c_str());

    CComPtr<IGeoPointFormatter> formatter;
    ThrowIfFailed(library->get_GeoPointFormatter(&formatter));
    LatLonFormat format = D_MM_SS_S;
    UniversalGridType grid = Grid_MGRS;
    VARIANT_BOOL universal = VARIANT_TRUE, national = VARIANT_TRUE;
    ThrowIfFailed(formatter->get_Format(&format));
    ThrowIfFailed(formatter->get_UniversalGrid(&grid));
    ThrowIfFailed(formatter->get_UseUniversalGrid(&universal));
    ThrowIfFailed(formatter->get_UseNationalGrid(&national));
    std::printf("Format %d, UniversalGrid %d, UseUniversalGrid %d, UseNationalGrid %d\n", int(format), int(grid),
                int(universal), int(national));
    std::printf("50.5,-1.25: %s\n", Shown(50.5, -1.25).c_str());
    ThrowIfFailed(formatter->put_Format(D_MM_SS_SS));
    std::printf("50.5,-1.25 in D_MM_SS_SS: %s\n", Shown(50.5, -1.25).c_str());
    ThrowIfFailed(formatter->put_UseUniversalGrid(VARIANT_TRUE));
    ThrowIfFailed(formatter->put_UniversalGrid(Grid_MGRS));
    std::printf("50,3 in MGRS: %s\n", Shown(50, 3).c_str());
    std::printf("85,3 in MGRS: %s\n", Shown(85, 3).c_str());

    CComPtr<IGeoPoint> point = Make<IGeoPoint>(L"ChartCom.GeoPoint", IID_IGeoPoint);
    CComBSTR text;
    std::printf("ParseMGRS 31 U DQ 00000 00000: %s\n",
                Answer(point->ParseMGRS(CComBSTR(L"31 U DQ 00000 00000"))).c_str());
    ThrowIfFailed(point->get_LatLonString(&text));
    std::printf("LatLonString: %s\n", Text(text).c_str());
    std::printf("ParseMGRS 31U DQ 00000 00000: %s\n",
                Answer(point->ParseMGRS(CComBSTR(L"31U DQ 00000 00000"))).c_str());
    std::printf("ParseUTM E003 N 500000 0: %s\n", Answer(point->ParseUTM(CComBSTR(L"E003 N 500000 0"))).c_str());
    ThrowIfFailed(point->get_LatLonString(&text));
    std::printf("LatLonString: %s\n", Text(text).c_str());
    std::printf("LatLonString 0,1000: %s\n", Answer(point->put_LatLonString(CComBSTR(L"0,1000"))).c_str());
    std::printf("ParseLatLon 50°30'N 1°15'W: %s\n",
                Answer(point->ParseLatLon(CComBSTR(L"50°30'N 1°15'W"))).c_str());
    ThrowIfFailed(point->get_LatLonString(&text));
    std::printf("LatLonString: %s\n", Text(text).c_str());

    CComPtr<IGeoPoints> points = Make<IGeoPoints>(L"ChartCom.GeoPoints", IID_IGeoPoints);
    ThrowIfFailed(points->Add(point.Get()));
    ThrowIfFailed(points->AddLatLon(100, 10));
    CComPtr<IGeoPoint> first;
    ThrowIfFailed(points->get_Item(CComVariant(std::wstring_view(L"1")), &first));
    int32_t count = 0;
    ThrowIfFailed(points->get_Count(&count));
    std::printf("GeoPoints: %d, Item(\"1\") is the point added: %s, Remove(2): %s\n", int(count),
                first.Get() == point.Get() ? "yes" : "no", Answer(points->Remove(2)).c_str());

    // Without the core the settings are gone.
    library.Reset();
    std::printf("After the Library's release: %s\n", Shown(50, 3).c_str());
}

// Runs a command with the component layer initialised; a failure is
// reported with the error object's text.
int RunWithComponents(void (*command)())
{
    CoInitialize();
    int result = 0;
    try {
        command();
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

// A palette made and released, for the SDK to be unloaded after it.
void MakePalette()
{
    GUID clsid{};
    ThrowIfFailed(CLSIDFromProgID(L"ChartCom.DisplayPalette", &clsid));
    CComPtr<IDisplayPalette> palette;
    ThrowIfFailed(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDisplayPalette, palette.Out()));
}

int Unload()
{
    const int result = RunWithComponents(&MakePalette);
    std::printf("SDK loaded after unloading: %s\n", IsLoaded(QV_CHARTCOM_PATH) ? "yes" : "no");
    std::printf("Drawing libraries loaded after unloading: %s\n", IsLoaded("libpixman-1.so.0") ? "yes" : "no");
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "palette") == 0)
        return RunWithComponents(&Palette);
    if (argc > 1 && std::strcmp(argv[1], "library") == 0)
        return RunWithComponents(&PrintLibrary);
    if (argc > 1 && std::strcmp(argv[1], "unload") == 0)
        return Unload();
    return PrintVersion(argc > 1 ? argv[1] : QV_CHARTCOM_PATH);
}
