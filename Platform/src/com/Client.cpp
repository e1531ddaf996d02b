/*
 * Creates COM objects by looking up their classes in the current user's registry. A class
 * identifier leads to a shared library, loaded once and kept in a process-wide table, or else to a
 * server in another process. CoCreateInstance goes through CoGetClassObject, which refuses a
 * thread that has not called CoInitialize. A mutex guards the table, while the initialization
 * count belongs to each thread.
 */
#include <plat/com/Client.h>

#include "LocalServerClient.h"

#include <plat/Registry.h>
#include <plat/Text.h>

#include <dlfcn.h>

#include <cwctype>
#include <map>
#include <mutex>
#include <string>

namespace plat::com {

namespace {

thread_local int t_apartmentCalls = 0;

struct LoadedServer {
    void* handle = nullptr;
    DllGetClassObjectFn getClassObject = nullptr;
    // Null when the library lacks this export; CoFreeUnusedLibraries then leaves it loaded.
    DllCanUnloadNowFn canUnloadNow = nullptr;
};

struct ServerTable {
    std::mutex lock;
    std::map<std::string, LoadedServer> byPath;
};

ServerTable& Servers()
{
    static ServerTable* table = new ServerTable; // used until the process's very end
    return *table;
}

bool ReadDefault(const std::wstring& path, std::wstring& value)
{
    reg::CKey key;
    if (reg::CKey::Open(reg::Hive::CurrentUser, path, reg::Access::Read, key) != reg::Error::Success)
        return false;
    return key.GetString(L"", value) == reg::Error::Success;
}

std::wstring ClassKey(const GUID& clsid)
{
    return std::wstring(kClassesRoot) + L"\\CLSID\\" + GuidKeyText(clsid);
}

} // namespace

HRESULT CoInitialize(void*)
{
    // The first call sees 0 and gives S_OK; a nested one gives S_FALSE, also a success that needs
    // its own CoUninitialize.
    return t_apartmentCalls++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    // A surplus call leaves the count at 0 instead of taking it negative.
    if (t_apartmentCalls > 0)
        --t_apartmentCalls;
}

bool IsApartmentThread()
{
    return t_apartmentCalls > 0;
}

HRESULT CLSIDFromProgID(const wchar_t* progId, GUID* clsid)
{
    if (!progId || !clsid)
        return E_INVALIDARG;
    std::wstring name = progId;
    const std::wstring root = std::wstring(kClassesRoot) + L"\\";
    // A version-independent ProgID names its current version.
    std::wstring current;
    // One step only: the current version's own CurVer is not followed.
    if (ReadDefault(root + name + L"\\CurVer", current) && !current.empty())
        name = current;
    std::wstring text;
    if (name.empty() || name.find(L'\\') != std::wstring::npos || !ReadDefault(root + name + L"\\CLSID", text) ||
        !GUID::FromString(text, *clsid))
        return CO_E_CLASSSTRING;
    return S_OK;
}

HRESULT ProgIDFromCLSID(const GUID& clsid, BSTR* progId)
{
    if (!progId)
        return E_POINTER;
    *progId = nullptr;
    std::wstring text;
    if (!ReadDefault(ClassKey(clsid) + L"\\ProgID", text) || text.empty())
        return REGDB_E_CLASSNOTREG;
    *progId = ToBstr(text);
    return S_OK;
}

HRESULT CoGetClassObject(const GUID& clsid, uint32_t context, const GUID& iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!IsApartmentThread())
        return CO_E_NOTINITIALIZED;
    std::wstring path;
    // The in-process entry wins when the context allows both. A registered library that fails to
    // load is reported as such, without trying the local server.
    if (!(context & CLSCTX_INPROC_SERVER) || !ReadDefault(ClassKey(clsid) + L"\\InprocServer32", path) ||
        path.empty()) {
        if (context & CLSCTX_LOCAL_SERVER)
            return detail::GetLocalServerClassObject(clsid, iid, object);
        return REGDB_E_CLASSNOTREG;
    }
    const std::string file = text::ToUtf8(path);
    DllGetClassObjectFn getClassObject = nullptr;
    {
        ServerTable& servers = Servers();
        // Held over lookup and load, so that two threads cannot both add the same path.
        std::lock_guard guard(servers.lock);
        auto found = servers.byPath.find(file);
        if (found == servers.byPath.end()) {
            void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!handle)
                return CO_E_DLLNOTFOUND;
            LoadedServer server;
            server.handle = handle;
            server.getClassObject = reinterpret_cast<DllGetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
            server.canUnloadNow = reinterpret_cast<DllCanUnloadNowFn>(dlsym(handle, "DllCanUnloadNow"));
            // Without its entry function the library is closed again and not remembered.
            if (!server.getClassObject) {
                dlclose(handle);
                return CO_E_ERRORINDLL;
            }
            found = servers.byPath.emplace(file, server).first;
        }
        getClassObject = found->second.getClassObject;
    }
    // Called after the lock is gone: the library may itself create objects here, and the mutex is
    // not recursive.
    return getClassObject(&clsid, &iid, object);
}

HRESULT CoCreateInstance(const GUID& clsid, IUnknown* outer, uint32_t context, const GUID& iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    IClassFactory* factory = nullptr;
    HRESULT hr = CoGetClassObject(clsid, context, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr))
        return hr;
    hr = factory->CreateInstance(outer, iid, object);
    // The created object stands by itself; the factory was needed for this one call.
    factory->Release();
    return hr;
}

void CoFreeUnusedLibraries()
{
    ServerTable& servers = Servers();
    std::lock_guard guard(servers.lock);
    for (auto it = servers.byPath.begin(); it != servers.byPath.end();) {
        const LoadedServer& server = it->second;
        // Only a library that itself answers S_OK is closed.
        if (server.canUnloadNow && server.canUnloadNow() == S_OK) {
            dlclose(server.handle);
            it = servers.byPath.erase(it);
        } else {
            ++it;
        }
    }
}

int LoadedServerCount()
{
    ServerTable& servers = Servers();
    std::lock_guard guard(servers.lock);
    return int(servers.byPath.size());
}

} // namespace plat::com
