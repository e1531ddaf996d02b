// Objects a library keeps for the whole run of the process: made on first
// use and never destroyed, so that code running late in the process's exit
// (static destructors of other units, threads that still log or record a
// context) still finds them.
//
// A shared library built from these sources is different when its host
// unloads it before the process ends: its memory goes, and with it the only
// pointers to those objects. Such a library asks, once it knows it is about
// to be unloaded (its can-unload entry point answered yes),
// ReleaseKeptObjectsAtUnload(); its finaliser then gives every kept object
// back, in reverse order of keeping, after all its static destructors have
// run. Without that request nothing is ever released (programs, and a
// library that stays loaded until the process exits).
//
// Each module (program or shared library) has its own list: the list lives
// in the static library linked into it.
#pragma once

namespace plat::module {

// Adds a release to the module's list. Thread-safe.
void KeepUntilUnload(void* object, void (*release)(void*));

// Keeps the object for the run and returns it; an unload on request
// releases it (delete by default).
template <class T>
T* KeepForRun(T* object)
{
    KeepUntilUnload(const_cast<void*>(static_cast<const void*>(object)),
                    [](void* p) { delete static_cast<T*>(p); });
    return object;
}

// Keeps a reference-counted object that holds one reference of its own for
// the run; an unload on request drops that reference.
template <class T>
T* KeepReferenceForRun(T* object)
{
    KeepUntilUnload(static_cast<void*>(object), [](void* p) { static_cast<T*>(p)->Release(); });
    return object;
}

// The module is about to be unloaded: its finaliser releases the kept
// objects. Nothing of the module may run after it is unloaded, so nothing
// can find them gone.
void ReleaseKeptObjectsAtUnload();

// How many objects the module keeps (for tests).
int KeptObjectCount();

} // namespace plat::module
