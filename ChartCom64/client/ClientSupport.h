// What the small clients of the chart SDK share: objects made by ProgID,
// the answer of a call with its error object's text, texts of values, and
// running a command with the component layer initialised.
#pragma once

#include <ChartCom64.h>

#include <env/Exception.h>

#include <plat/com/Client.h>
#include <plat/com/ComPtr.h>
#include <plat/com/ErrorInfo.h>
#include <plat/com/Variant.h>
#include <plat/Text.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace chartcom_client {

using namespace plat::com;

inline void PrintPalette(IDisplayPalette& palette)
{
    PaletteType type = PalUnknown;
    double saturation = 0, luminance = 0;
    ThrowIfFailed(palette.get_PalType(&type));
    ThrowIfFailed(palette.get_Saturation(&saturation));
    ThrowIfFailed(palette.get_Luminance(&luminance));
    std::printf("PalType %d, Saturation %g, Luminance %g\n", int(type), saturation, luminance);
}

// The answer of a call: its HRESULT and, on failure, the error object's
// text (line breaks shown as "|") and source; with withInterface also
// whether the error names an interface.
inline std::string Answer(HRESULT hr, bool withInterface = false)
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
            if (withInterface)
                text += SameGuid(info->guid, IID_NULL) ? ", no interface" : ", an interface";
        }
    }
    return text;
}

// The answer of a call on a folder or file named on the command line: a
// failure goes on to the program's report with the error object's text
// and the path, so the user learns which of the places given was wrong.
inline void ThrowIfFailedOn(HRESULT hr, const std::wstring& path)
{
    if (SUCCEEDED(hr))
        return;
    const std::optional<CErrorInfo> info = GetErrorInfo();
    char code[48];
    std::snprintf(code, sizeof code, "The call failed (0x%08X)", static_cast<unsigned>(hr));
    throw env::CExceptionUser(info && !info->description.empty() ? info->description : plat::text::FromUtf8(code),
                              path, L"ClientSupport.h", __LINE__);
}
inline void ThrowIfFailedOn(HRESULT hr, const std::string& path)
{
    ThrowIfFailedOn(hr, plat::text::FromUtf8(path));
}

// The answer of finding or making one of the SDK's classes (named by its
// ProgID): a class that is not registered means the SDK is not registered
// for this user, and the user learns that and how to register it; any other
// failure goes on as the call's error.
constexpr int kNotRegisteredLine = 84;

inline void ThrowIfNotMade(HRESULT hr, const wchar_t* progId)
{
    if (hr == CO_E_CLASSSTRING || hr == REGDB_E_CLASSNOTREG)
        throw env::CExceptionUser(L"The chart SDK's classes are not registered on this computer for this user "
                                  L"(chartcom_register registers them)",
                                  std::wstring(progId) + L": " + CComError(hr).ErrorMessage(), L"ClientSupport.h",
                                  kNotRegisteredLine);
    ThrowIfFailed(hr);
}

template <class Itf>
CComPtr<Itf> Make(const wchar_t* progId, const GUID& iid)
{
    GUID clsid{};
    ThrowIfNotMade(CLSIDFromProgID(progId, &clsid), progId);
    CComPtr<Itf> made;
    ThrowIfNotMade(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, made.Out()), progId);
    return made;
}

// One of the SDK's classes made by its CLSID (progId names it to the user).
template <class Itf>
CComPtr<Itf> MakeByClsid(const GUID& clsid, const wchar_t* progId, const GUID& iid)
{
    CComPtr<Itf> made;
    ThrowIfNotMade(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, made.Out()), progId);
    return made;
}

inline std::string Text(const CComBSTR& text)
{
    return static_cast<BSTR>(text) ? plat::text::ToUtf8(text.Text()) : "<null>";
}

inline std::string PointText(IGeoPoint& point, int decimals)
{
    double lat = 0, lon = 0;
    ThrowIfFailed(point.get_Lat(&lat));
    ThrowIfFailed(point.get_Lon(&lon));
    char text[64];
    std::snprintf(text, sizeof text, "%.*f,%.*f", decimals, lat, decimals, lon);
    return text;
}

// The lines a stand-in importer wrote to the file, each in double quotes,
// once the file is there (at most 10 s).
inline std::vector<std::string> ArgumentsWritten(const std::filesystem::path& file)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(file) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back("\"" + line + "\"");
    return lines;
}

// Ends the stand-in importer of the folder: it ends when it finds the file
// "release" beside itself, and takes it away (waited for at most 10 s).
inline void ReleaseStub(const std::filesystem::path& folder)
{
    std::ofstream(folder / "release") << "";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::filesystem::exists(folder / "release") && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// Runs a command with the component layer initialised. A failure goes on to
// the program's report (ToolMain.h), which gives the error object's text; a
// COM error leaves the layer as a success does, while any other exception
// leaves it as it is, so that nothing it may refer to is unloaded under it.
// The SDK stays loaded until the process ends: the command's threads used
// its thread-local objects, and a library unloaded under them leaves their
// dynamic TLS tables pointing into it for the C library's exit, where the
// leak checker's tracer reads them. Only the unload command unloads it.
inline int RunWithComponents(void (*command)(), bool unload = false)
{
    const auto finish = [unload] {
        if (unload)
            CoFreeUnusedLibraries();
        CoUninitialize();
    };
    CoInitialize();
    try {
        command();
    } catch (const CComError&) {
        finish();
        throw;
    }
    finish();
    return 0;
}

} // namespace chartcom_client
