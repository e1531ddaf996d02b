// Component servers in a program of their own, over the session bus (GDBus).
// A server program owns its well-known name on the bus and exports one
// class object per class it registers; a client's CoCreateInstance (or
// CoGetClassObject) with CLSCTX_LOCAL_SERVER finds the class's
// LocalServer32 (the program) and its named value "BusName" under the
// classes root, starts the program with "/Embedding" when nobody owns the
// name and waits for it (and once more when the server it found ends
// before answering), and gets back an IDispatch that forwards Invoke and
// GetIDsOfNames to the object in the server. An object in the server cannot
// be aggregated (CLASS_E_NOAGGREGATION). Arguments and results travel as VARIANTs of
// the types VT_EMPTY, VT_I4, VT_R8, VT_BOOL, VT_BSTR, VT_DISPATCH and
// VT_UNKNOWN (an object the server hands out is exported for the caller in
// turn; one the caller got from the server goes back as the server's own
// object, any other as a stand-in whose calls fail). Every answer carries
// the HRESULT and the server's error information (description, source,
// interface), which the proxy leaves on the calling thread.
//
// A proxy answers QueryInterface as its object does: IEnumVARIANT (Next,
// Skip, Reset and Clone over the bus), IConnectionPointContainer and
// IConnectionPoint, and any dual interface whose generated proxy is
// registered (DispatchProxy.h). A sink advised at a connection point must
// answer the point's events interface (else CONNECT_E_CANNOTCONNECT); it stays
// in the client: the server's connection point holds a stand-in for it
// that sends each event as a D-Bus signal to that client alone; the client
// hands the events, in order, to the sink on the thread that advised,
// through that thread's GLib main context (DispatchLocalServerEvents runs
// it for a client without a toolkit's loop). When the server lets the
// stand-in go, the client lets the sink go.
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
// Work the server does beyond what clients hold (jobs running on threads of
// their own): while the test answers true, the idle callback waits,
// looking again every tenth of a second in the server's main context.
QV_COM_API void SetLocalServerWorkTest(std::function<bool()> working);

// The client's event pump, DispatchLocalServerEvents, is in plat/com/Client.h.

} // namespace plat::com
