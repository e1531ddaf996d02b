// The client's way to a class served by a program of its own (LocalServer.cpp).
#pragma once

#include <plat/ComError.h>

namespace plat::com::detail {

// The class object of a local server (an IClassFactory that forwards to the
// program's class object over the session bus), the program started when
// it does not serve yet; REGDB_E_CLASSNOTREG without LocalServer32 and its
// "BusName", CO_E_SERVER_EXEC_FAILURE when the program does not come up.
HRESULT GetLocalServerClassObject(const GUID& clsid, const GUID& iid, void** object);

} // namespace plat::com::detail
