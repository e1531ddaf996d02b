// The client side of the component layer: apartments, finding a class by
// its ProgID, creating objects of in-process servers and letting servers
// go that no longer serve anything. Class registrations are read from the
// classes root of the registry stand-in (the user hive's Software\Classes),
// where servers write them.
//
// An apartment is one thread that called CoInitialize; there is no
// marshalling, so objects are used on the thread that created them. A
// server library is loaded once, on the first object asked of it, and
// stays loaded until CoFreeUnusedLibraries finds that it can go.
#pragma once

#include <plat/com/Unknown.h>

#include <cwctype>
#include <string>

#ifndef QV_COM_API
#define QV_COM_API __attribute__((visibility("default")))
#endif

namespace plat::com {

inline constexpr uint32_t CLSCTX_INPROC_SERVER = 0x1;
// A class served by a program of its own (plat/com/LocalServer.h).
inline constexpr uint32_t CLSCTX_LOCAL_SERVER = 0x4;

// Where component registrations live in the user hive.
inline constexpr const wchar_t* kClassesRoot = L"Software\\Classes";

// S_OK for the thread's first call, S_FALSE for later ones; each call is
// matched by one CoUninitialize.
QV_COM_API HRESULT CoInitialize(void* reserved = nullptr);
QV_COM_API void CoUninitialize();
QV_COM_API bool IsApartmentThread();

// The CLSID of a ProgID, following CurVer to the current version's class;
// CO_E_CLASSSTRING when the ProgID is not registered.
QV_COM_API HRESULT CLSIDFromProgID(const wchar_t* progId, GUID* clsid);
// The ProgID registered for a CLSID as a new text the caller frees;
// REGDB_E_CLASSNOTREG when there is none (and *progId null).
QV_COM_API HRESULT ProgIDFromCLSID(const GUID& clsid, BSTR* progId);
inline HRESULT ProgIDFromCLSID(const GUID& clsid, std::wstring& progId)
{
    BSTR text = nullptr;
    const HRESULT hr = ProgIDFromCLSID(clsid, &text);
    if (SUCCEEDED(hr))
        progId = FromBstr(text);
    SysFreeString(text);
    return hr;
}

// The class object of an in-process server, or with CLSCTX_LOCAL_SERVER of
// a class without one, of a local server (plat/com/LocalServer.h):
// REGDB_E_CLASSNOTREG when the class has neither, CO_E_DLLNOTFOUND when the library does not
// load, CO_E_ERRORINDLL when it has no class-object entry point.
QV_COM_API HRESULT CoGetClassObject(const GUID& clsid, uint32_t context, const GUID& iid, void** object);
// CoGetClassObject, then CreateInstance on the factory.
QV_COM_API HRESULT CoCreateInstance(const GUID& clsid, IUnknown* outer, uint32_t context, const GUID& iid,
                                    void** object);
// Asks every loaded server whether it can be unloaded now and unloads those
// that answer S_OK.
QV_COM_API void CoFreeUnusedLibraries();
// How many server libraries are loaded (for tests).
QV_COM_API int LoadedServerCount();

// A GUID's registry spelling: braces, lower-case hexadecimal.
inline std::wstring GuidKeyText(const GUID& guid)
{
    std::wstring text = guid.ToString();
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

// A class served by a program of its own fails with CO_E_SERVER_EXEC_FAILURE
// when its program could not be started or reached and RPC_E_DISCONNECTED
// when it went while a call was on its way (plat/ComError.h).

// On a client's thread: runs the thread's GLib main context, delivering the
// events that arrived for sinks advised on it at a local server's objects,
// until timeoutMs have passed or, with untilOne, until something was
// delivered; true when something was. A client with a toolkit's main loop
// on that thread needs no call of it.
QV_COM_API bool DispatchLocalServerEvents(uint32_t timeoutMs, bool untilOne = true);

// The server entry points' signatures.
using DllGetClassObjectFn = HRESULT (*)(const GUID* clsid, const GUID* iid, void** object);
using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterServerFn = HRESULT (*)();

} // namespace plat::com
