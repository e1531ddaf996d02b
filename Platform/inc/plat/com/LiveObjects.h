// The process-local registry of live component objects. A server records
// every interface pointer it hands out together with the object behind it
// and the object's class; when another object of the server is given such a
// pointer by a client, it resolves it here instead of trusting a number
// read from the pointer. A pointer the server never handed out, one of
// another class, or one of an object already destroyed finds nothing.
#pragma once

#include <plat/ComError.h>

#ifndef QV_COM_API
#define QV_COM_API __attribute__((visibility("default")))
#endif

namespace plat::com {

// Records that interface is an interface pointer of object, of class cls.
QV_COM_API void RegisterLiveObject(const void* interface, void* object, const GUID& cls);
// Forgets every interface pointer of object (its destructor calls this).
QV_COM_API void UnregisterLiveObject(void* object);
// The object behind interface when it is live and of class cls, else null.
QV_COM_API void* FindLiveObject(const void* interface, const GUID& cls);
// How many objects are live (for tests and for unloading).
QV_COM_API int LiveObjectCount();

} // namespace plat::com
