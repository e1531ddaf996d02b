// Component servers in a program of their own, over the session bus (GDBus).
// A server program owns its well-known name on the bus and exports one
// class object per class it registers; a client's CoCreateInstance (or
// CoGetClassObject) with CLSCTX_LOCAL_SERVER finds the class's
// LocalServer32 (the program) and its named value "BusName" under the
// classes root, starts the program with "/Embedding" when nobody owns the
// name and waits for it, and gets back an IDispatch that forwards Invoke to
// the object in the server. Arguments and results travel as VARIANTs of
// the types VT_EMPTY, VT_I4, VT_R8, VT_BOOL, VT_BSTR and VT_DISPATCH (an
// object the server hands out is exported for the caller in turn).
//
// The server runs on the thread that started it, through the default GLib
// main context (which a toolkit's main loop runs), so calls arrive while
// any dialog is open. An object a client holds lives until the client
// releases it or the client's connection goes (a killed client keeps
// nothing alive). The idle callback runs whenever the last object held by
// clients goes: a program started for a client ends there.
#pragma once

#include <plat/com/Client.h>
#include <plat/com/Unknown.h>

#include <functional>
#include <string>

#ifndef QV_COM_API
#define QV_COM_API __attribute__((visibility("default")))
#endif

namespace plat::com {

inline constexpr uint32_t REGCLS_MULTIPLEUSE = 1;
inline constexpr HRESULT CO_E_SERVER_EXEC_FAILURE = static_cast<HRESULT>(0x80080005u);
inline constexpr HRESULT RPC_E_DISCONNECTED = static_cast<HRESULT>(0x80010108u);

// Connects to the session bus and takes busName; CO_E_SERVER_EXEC_FAILURE
// when the bus cannot be reached or another process owns the name. Class
// objects registered before or after are exported.
QV_COM_API HRESULT StartLocalServer(const std::wstring& busName);
// Releases what clients hold, withdraws the exports and gives the name up.
QV_COM_API void StopLocalServer();

// The class object (an IClassFactory) for local-server use; the cookie
// revokes it. Only CLSCTX_LOCAL_SERVER with REGCLS_MULTIPLEUSE.
QV_COM_API HRESULT CoRegisterClassObject(const GUID& clsid, IUnknown* classObject, uint32_t context, uint32_t flags,
                                         uint32_t* cookie);
QV_COM_API HRESULT CoRevokeClassObject(uint32_t cookie);

// How many objects clients hold now; the callback when that falls to 0.
QV_COM_API int LocalServerClientObjectCount();
QV_COM_API void SetLocalServerIdleCallback(std::function<void()> callback);

} // namespace plat::com
