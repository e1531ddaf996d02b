// Module entry points of the chart SDK shared library: the four server entry
// points and the version line. The first entry into the library makes the
// objects it needs before any other work (the SDK's load); unloading the
// library destroys them.
#include "com/ChartComApp.h"
#include "com/ChartComModule.h"
#include "preslib/LoadTimeObjects.h"

#include <plat/ComError.h>
#include <plat/gdi/KeptLibraries.h>
#include <plat/KeptObjects.h>
#include <plat/Text.h>
#include <plat/VersionInfo.h>

#include <string>

#define QV_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The SDK's load: the drawing libraries kept for the process's run, the
// objects made once on the first entry, then the application object.
s57::CLoadTimeObjects& Loaded()
{
    plat::gdi::KeepDrawingLibrariesLoaded();
    s57::CLoadTimeObjects& objects = s57::LoadTimeObjects();
    chartcom::CChartComApp::Instance();
    return objects;
}

} // namespace

QV_EXPORT const char* ChartComVersionLine()
{
    Loaded();
    static const std::string line = plat::version::VersionLine(plat::version::ThisModule());
    return line.c_str();
}

// What the load made, one name a line, in the order of making.
QV_EXPORT const char* ChartComLoadedObjects()
{
    static const std::string text = [] {
        std::string lines;
        for (const std::wstring& name : Loaded().Created())
            lines += plat::text::ToUtf8(name) + "\n";
        return lines;
    }();
    return text.c_str();
}

QV_EXPORT plat::com::HRESULT DllGetClassObject(const plat::com::GUID* clsid, const plat::com::GUID* iid,
                                               void** object)
{
    if (!object)
        return plat::com::E_POINTER;
    *object = nullptr;
    if (!clsid || !iid)
        return plat::com::E_INVALIDARG;
    Loaded();
    return chartcom::CChartComModule::Instance().GetClassObject(*clsid, *iid, object);
}

QV_EXPORT plat::com::HRESULT DllRegisterServer()
{
    Loaded();
    return chartcom::CChartComModule::Instance().RegisterServer();
}

QV_EXPORT plat::com::HRESULT DllUnregisterServer()
{
    Loaded();
    return chartcom::CChartComModule::Instance().UnregisterServer();
}

// Whether the host may unload the SDK now: only when no object of it lives
// and nothing holds a lock on the module (a held or locked class factory).
// After a yes, the objects the libraries it is built from keep for the run
// are given back when the host unloads it, after the load's own objects.
QV_EXPORT plat::com::HRESULT DllCanUnloadNow()
{
    const plat::com::HRESULT answer = chartcom::CChartComModule::Instance().CanUnloadNow();
    if (answer == plat::com::S_OK)
        plat::module::ReleaseKeptObjectsAtUnload();
    return answer;
}
