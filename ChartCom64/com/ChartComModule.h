// The SDK's server module: the module lock count that decides unloading,
// the object map (every creatable class in the fixed order of registration
// and lookup, with its cached class factory) and the four server entry
// points' work (class objects, registration, unregistration, can-unload).
// One module object per loaded SDK.
#pragma once

#include <plat/com/Registration.h>
#include <plat/com/TypeLib.h>
#include <plat/com/Unknown.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <span>
#include <string>

namespace chartcom {

// Makes a new object of a class: (outer unknown or null, IID, out pointer).
using CreatorFn = plat::com::HRESULT (*)(plat::com::IUnknown* outer, const plat::com::GUID& iid, void** object);

class CClassFactory;

// One entry of the object map.
struct CObjectMapEntry {
    const wchar_t* className;
    const plat::com::GUID* clsid;
    int registryScript;    // the class's script number
    bool hasProgId;        // registered with "ChartCom.<Class>.3" and "ChartCom.<Class>"
    bool aggregatable;
    CreatorFn creator;     // null while the class is not built: neither registered nor served
};

class CChartComModule {
public:
    // The AppID of the server.
    static constexpr plat::com::GUID kAppId{0x9318EDC7, 0xFD4A, 0x437C, {0xB1, 0xD9, 0xD7, 0x58, 0x1A, 0x23, 0x92, 0x5E}};

    static CChartComModule& Instance();

    void Lock() { m_locks.fetch_add(1); }
    void Unlock() { m_locks.fetch_sub(1); }
    int32_t LockCount() const { return m_locks.load(); }
    // Objects of this module alive now (each also holds a lock).
    void ObjectCreated() { m_objects.fetch_add(1); }
    void ObjectDestroyed() { m_objects.fetch_sub(1); }
    int32_t ObjectCount() const { return m_objects.load(); }

    std::span<const CObjectMapEntry> ObjectMap() const;
    const CObjectMapEntry* FindEntry(const plat::com::GUID& clsid) const;
    // The ProgID registered for a class of the map ("ChartCom.<Class>.3"),
    // empty for a class registered without one.
    std::wstring ProgIdOf(const plat::com::GUID& clsid) const;

    plat::com::HRESULT GetClassObject(const plat::com::GUID& clsid, const plat::com::GUID& iid, void** object);
    plat::com::HRESULT CanUnloadNow() const;
    plat::com::HRESULT RegisterServer();
    plat::com::HRESULT UnregisterServer();

    // The path registered as the server's module (this library's file).
    std::wstring ModulePath() const;

    // The scripts of the server, as registration runs them.
    static plat::com::CRegistryScript AppIdScript();
    static plat::com::CRegistryScript ClassScript(const CObjectMapEntry& entry);
    plat::com::CReplacements Replacements() const;

    ~CChartComModule();

private:
    CChartComModule();

    std::atomic<int32_t> m_locks{0};
    std::atomic<int32_t> m_objects{0};
    std::mutex m_factoryLock;
    std::unique_ptr<CClassFactory*[]> m_factories;
};

// The type library of the SDK (generated tables).
const plat::com::CTypeLibrary& TypeLibrary();

} // namespace chartcom
