// Module entry points of the chart SDK shared library. The first entry into
// the library makes the objects it needs before any other work (the SDK's
// load); unloading the library destroys them.
#include "preslib/LoadTimeObjects.h"

#include <plat/ComError.h>
#include <plat/KeptObjects.h>
#include <plat/Text.h>
#include <plat/VersionInfo.h>

#include <string>

namespace {

// The SDK's load: made once, on the first entry.
s57::CLoadTimeObjects& Loaded()
{
    return s57::LoadTimeObjects();
}

} // namespace

extern "C" __attribute__((visibility("default"))) const char* ChartComVersionLine()
{
    Loaded();
    static const std::string line = plat::version::VersionLine(plat::version::ThisModule());
    return line.c_str();
}

// What the load made, one name a line, in the order of making.
extern "C" __attribute__((visibility("default"))) const char* ChartComLoadedObjects()
{
    static const std::string text = [] {
        std::string lines;
        for (const std::wstring& name : Loaded().Created())
            lines += plat::text::ToUtf8(name) + "\n";
        return lines;
    }();
    return text.c_str();
}

// Whether the host may unload the SDK now. No object of the SDK outlives its
// client yet, so the answer is yes; the objects the libraries it is built
// from keep for the run are then given back when the host unloads it, after
// the load's own objects.
extern "C" __attribute__((visibility("default"))) plat::com::HRESULT DllCanUnloadNow()
{
    plat::module::ReleaseKeptObjectsAtUnload();
    return plat::com::S_OK;
}
