#include "com/ChartComModule.h"

#include "com/DisplayPalette.h"
#include "com/GeoArea.h"
#include "com/GeoLine.h"
#include "com/GeoPoint.h"
#include "com/GeoRect.h"
#include "com/HTMLGenerator.h"
#include "com/Library.h"
#include "com/PixelValues.h"
#include "com/RasCatalogueObserver.h"
#include "com/RasDraw.h"
#include "com/RasManager.h"
#include "com/RasValues.h"
#include "com/RouteCheck.h"
#include "com/S57Features.h"
#include "com/S57Manager.h"
#include "com/S57Draw.h"
#include "com/S57CatalogueObserver.h"
#include "com/S57ManagerInitialisationData.h"
#include "com/S57Query.h"
#include "com/S57Values.h"
#include "com/VPFCatalogueObserver.h"
#include "com/VPFFeatureSet.h"
#include "com/VPFManager.h"
#include "com/YARVTables.h"

#include <plat/com/Client.h>
#include <plat/com/Registration.h>
#include <plat/Registry.h>

#include <ChartCom64.h>

#include <clocale>
#include <locale.h>

namespace chartcom {

using namespace plat::com;

namespace {

// The creatable classes in the order of registration, unregistration and
// lookup. A class not built yet has no creator.
const CObjectMapEntry kObjectMap[] = {
    {L"DisplayPalette", &CLSID_DisplayPalette, 203, true, false, &CDisplayPalette::CreateNotAggregated},
    {L"GeoPoints", &CLSID_GeoPoints, 207, true, false, &CGeoPoints::CreateNotAggregated},
    {L"GeoArea", &CLSID_GeoArea, 206, true, false, &CGeoArea::CreateNotAggregated},
    {L"GeoPoint", &CLSID_GeoPoint, 208, true, false, &CGeoPoint::CreateNotAggregated},
    {L"GeoLine", &CLSID_GeoLine, 210, true, false, &CGeoLine::CreateNotAggregated},
    {L"GeoRect", &CLSID_GeoRect, 209, true, false, &CGeoRect::CreateNotAggregated},
    {L"PixelRect", &CLSID_PixelRect, 229, true, false, &CPixelRect::CreateNotAggregated},
    {L"PixelPoint", &CLSID_PixelPoint, 227, true, false, &CPixelPoint::CreateNotAggregated},
    {L"S57CellIdentifier", &CLSID_S57CellIdentifier, 217, true, false, &CS57CellIdentifier::CreateNotAggregated},
    {L"S57ColourValue", &CLSID_S57ColourValue, 231, true, false, &CS57ColourValue::CreateNotAggregated},
    {L"S57ManagerInitialisationData", &CLSID_S57ManagerInitialisationData, 233, true, false, &CS57ManagerInitialisationData::CreateNotAggregated},
    {L"S57FeatureIdentifier", &CLSID_S57FeatureIdentifier, 223, true, false, &CS57FeatureIdentifier::CreateNotAggregated},
    {L"S57CellIdentifiers", &CLSID_S57CellIdentifiers, 218, true, false, &CS57CellIdentifiers::CreateNotAggregated},
    {L"S57ObjectClass", &CLSID_S57ObjectClass, 221, true, false, &CS57ObjectClass::CreateNotAggregated},
    {L"S57Manager", &CLSID_S57Manager, 216, true, false, &CS57Manager::CreateNotAggregated},
    {L"S57ProductAndUsage", &CLSID_S57ProductAndUsage, 219, true, false, &CS57ProductAndUsage::CreateNotAggregated},
    {L"S57ColourValues", &CLSID_S57ColourValues, 232, true, false, &CS57ColourValues::CreateNotAggregated},
    {L"HTMLGenerator", &CLSID_HTMLGenerator, 234, true, false, &CHTMLGenerator::CreateNotAggregated},
    {L"S57Draw", &CLSID_S57Draw, 225, true, true, &CS57Draw::CreateInstance},
    {L"Library", &CLSID_Library, 202, true, false, &CLibrary::CreateNotAggregated},
    {L"S57FeatureIdentifiers", &CLSID_S57FeatureIdentifiers, 224, true, false, &CS57FeatureIdentifiers::CreateNotAggregated},
    {L"S57ProductAndUsages", &CLSID_S57ProductAndUsages, 220, true, false, &CS57ProductAndUsages::CreateNotAggregated},
    {L"PixelSize", &CLSID_PixelSize, 228, true, false, &CPixelSize::CreateNotAggregated},
    {L"RasChartPanelIdentifier", &CLSID_RasChartPanelIdentifier, 213, true, false, &CRasChartPanelIdentifier::CreateNotAggregated},
    {L"RasManager", &CLSID_RasManager, 100, true, false, &CRasManager::CreateNotAggregated},
    {L"RasCatalogueObserver", &CLSID_RasCatalogueObserver, 211, true, true, &CRasCatalogueObserver::CreateInstance},
    {L"RasDraw", &CLSID_RasDraw, 214, true, true, &CRasDraw::CreateInstance},
    {L"RouteCheck", &CLSID_RouteCheck, 235, true, false, &CRouteCheck::CreateNotAggregated},
    {L"S57CatalogueObserver", &CLSID_S57CatalogueObserver, 215, true, true, &CS57CatalogueObserver::CreateInstance},
    {L"S57Colour", &CLSID_S57Colour, 230, true, false, &CS57Colour::CreateNotAggregated},
    {L"VPFManager", &CLSID_VPFManager, 104, false, false, &CVPFManager::CreateNotAggregated},
    {L"S57ObjectClassCollection", &CLSID_S57ObjectClassCollection, 222, true, false, &CS57ObjectClassCollection::CreateNotAggregated},
    {L"S57FeatureQuery", &CLSID_S57FeatureQuery, 212, true, false, &CS57FeatureQuery::CreateNotAggregated},
    {L"VPFCatalogueObserver", &CLSID_VPFCatalogueObserver, 236, true, true, &CVPFCatalogueObserver::CreateInstance},
    {L"VPFFeatureSet", &CLSID_VPFFeatureSet, 107, false, false, &CVPFFeatureSet::CreateNotAggregated},
};
constexpr size_t kObjectMapSize = sizeof kObjectMap / sizeof kObjectMap[0];

// Runs the registration with the C conventions on the calling thread, as
// under the system default locale, and restores the thread's own after.
class CSystemLocaleScope {
public:
    CSystemLocaleScope()
        : m_c(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0))), m_previous(m_c ? uselocale(m_c) : nullptr)
    {
    }
    ~CSystemLocaleScope()
    {
        if (m_c) {
            uselocale(m_previous);
            freelocale(m_c);
        }
    }
    CSystemLocaleScope(const CSystemLocaleScope&) = delete;
    CSystemLocaleScope& operator=(const CSystemLocaleScope&) = delete;

private:
    locale_t m_c;
    locale_t m_previous;
};

std::wstring TypeLibVersionText()
{
    const CTypeLibrary& lib = TypeLibrary();
    return std::to_wstring(lib.majorVersion) + L"." + std::to_wstring(lib.minorVersion);
}

std::wstring HexText(uint32_t value)
{
    wchar_t text[16];
    std::swprintf(text, 16, L"%x", value);
    return text;
}

// The type library's registration: TypeLib\<libid>\<version> with its help
// text, the module for its locale and 64-bit system, flags and help folder.
CRegistryScriptKey TypeLibKey(const std::wstring& modulePath)
{
    const CTypeLibrary& lib = TypeLibrary();
    CRegistryScriptKey platform{L"linux64", CRegistryScriptKey::Removal::Normal, modulePath, {}, {}};
    CRegistryScriptKey locale{HexText(lib.locale), CRegistryScriptKey::Removal::Normal, std::nullopt, {}, {platform}};
    const std::wstring folder = modulePath.substr(0, modulePath.find_last_of(L'/') + 1);
    CRegistryScriptKey flags{L"FLAGS", CRegistryScriptKey::Removal::Normal, L"0", {}, {}};
    CRegistryScriptKey helpDir{L"HELPDIR", CRegistryScriptKey::Removal::Normal, folder, {}, {}};
    CRegistryScriptKey version{TypeLibVersionText(), CRegistryScriptKey::Removal::Normal, lib.help, {},
                               {locale, flags, helpDir}};
    return CRegistryScriptKey{GuidKeyText(lib.libid), CRegistryScriptKey::Removal::Normal, std::nullopt, {},
                              {version}};
}

HRESULT RegisterTypeLib(const std::wstring& modulePath)
{
    CRegistryScriptKey root{L"TypeLib", CRegistryScriptKey::Removal::NoRemove, std::nullopt, {},
                            {TypeLibKey(modulePath)}};
    return RegisterScript({root}, {}) == S_OK ? S_OK : SELFREG_E_TYPELIB;
}

HRESULT UnregisterTypeLib(const std::wstring& modulePath)
{
    CRegistryScriptKey root{L"TypeLib", CRegistryScriptKey::Removal::NoRemove, std::nullopt, {},
                            {TypeLibKey(modulePath)}};
    if (UnregisterScript({root}, {}) != S_OK)
        return SELFREG_E_TYPELIB;
    // The TypeLib root goes with the last library registered under it.
    plat::reg::CKey classes;
    if (plat::reg::CKey::Open(plat::reg::Hive::CurrentUser, kClassesRoot, plat::reg::Access::All, classes) ==
        plat::reg::Error::Success)
        classes.DeleteKey(L"TypeLib");
    return S_OK;
}

} // namespace

// The class object of one class, cached for the life of the module. It
// locks the module while a client holds it (its count above 1).
class CClassFactory final : public IClassFactory {
public:
    explicit CClassFactory(const CObjectMapEntry& entry) : m_entry(entry) {}

    HRESULT QueryInterface(const GUID& iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (SameGuid(iid, IID_IUnknown) || SameGuid(iid, IID_IClassFactory)) {
            *object = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    uint32_t AddRef() override
    {
        const uint32_t count = ++m_refs;
        if (count == 2)
            CChartComModule::Instance().Lock();
        return count;
    }
    uint32_t Release() override
    {
        const uint32_t count = --m_refs;
        if (count == 1)
            CChartComModule::Instance().Unlock();
        return count; // the module's cache holds the last reference
    }
    HRESULT CreateInstance(IUnknown* outer, const GUID& iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer && !SameGuid(iid, IID_IUnknown))
            return CLASS_E_NOAGGREGATION;
        return m_entry.creator(outer, iid, object);
    }
    HRESULT LockServer(bool lock) override
    {
        if (lock)
            CChartComModule::Instance().Lock();
        else
            CChartComModule::Instance().Unlock();
        return S_OK;
    }

private:
    const CObjectMapEntry& m_entry;
    std::atomic<uint32_t> m_refs{1};
};

const CTypeLibrary& TypeLibrary()
{
    return yarv::kTypeLibrary;
}

CChartComModule& CChartComModule::Instance()
{
    static CChartComModule module;
    return module;
}

CChartComModule::CChartComModule() : m_factories(new CClassFactory*[kObjectMapSize]())
{
}

CChartComModule::~CChartComModule()
{
    for (size_t i = 0; i < kObjectMapSize; ++i)
        delete m_factories[i];
}

std::span<const CObjectMapEntry> CChartComModule::ObjectMap() const
{
    return kObjectMap;
}

const CObjectMapEntry* CChartComModule::FindEntry(const GUID& clsid) const
{
    for (const CObjectMapEntry& entry : kObjectMap)
        if (SameGuid(*entry.clsid, clsid))
            return &entry;
    return nullptr;
}

std::wstring CChartComModule::ProgIdOf(const GUID& clsid) const
{
    const CObjectMapEntry* entry = FindEntry(clsid);
    if (!entry || !entry->hasProgId)
        return {};
    return std::wstring(L"ChartCom.") + entry->className + L".3";
}

HRESULT CChartComModule::GetClassObject(const GUID& clsid, const GUID& iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    const CObjectMapEntry* entry = FindEntry(clsid);
    if (!entry || !entry->creator)
        return CLASS_E_CLASSNOTAVAILABLE;
    const size_t index = size_t(entry - kObjectMap);
    CClassFactory* factory = nullptr;
    {
        std::lock_guard guard(m_factoryLock);
        if (!m_factories[index])
            m_factories[index] = new (std::nothrow) CClassFactory(*entry);
        factory = m_factories[index];
    }
    if (!factory)
        return E_OUTOFMEMORY;
    return factory->QueryInterface(iid, object);
}

HRESULT CChartComModule::CanUnloadNow() const
{
    return LockCount() == 0 && ObjectCount() == 0 ? S_OK : S_FALSE;
}

std::wstring CChartComModule::ModulePath() const
{
    return ModulePathOf(reinterpret_cast<const void*>(&TypeLibrary));
}

CReplacements CChartComModule::Replacements() const
{
    return {{L"MODULE", ModulePath()}, {L"APPID", kAppId.ToString()}};
}

CRegistryScript CChartComModule::AppIdScript()
{
    const std::wstring appId = kAppId.ToString();
    CRegistryScriptKey idKey{L"%APPID%", CRegistryScriptKey::Removal::Normal, L"ChartCom", {}, {}};
    CRegistryScriptKey dllKey{L"ChartCom.DLL", CRegistryScriptKey::Removal::Normal, std::nullopt,
                              {{L"AppID", L"%APPID%"}}, {}};
    return {CRegistryScriptKey{L"AppID", CRegistryScriptKey::Removal::NoRemove, std::nullopt, {}, {idKey, dllKey}}};
}

CRegistryScript CChartComModule::ClassScript(const CObjectMapEntry& entry)
{
    using Key = CRegistryScriptKey;
    const std::wstring name = entry.className;
    const std::wstring clsid = GuidKeyText(*entry.clsid);
    const std::wstring classHelp = name + L" Class";
    const std::wstring libid = GuidKeyText(TypeLibrary().libid);
    const std::wstring progId = L"ChartCom." + name + L".3";
    const std::wstring independent = L"ChartCom." + name;
    const Key programmable{L"Programmable", Key::Removal::ForceRemove, std::nullopt, {}, {}};
    const Key server{L"InprocServer32", Key::Removal::Normal, L"%MODULE%", {{L"ThreadingModel", L"Apartment"}}, {}};
    const Key typeLib{L"TypeLib", Key::Removal::Normal, libid, {}, {}};
    CRegistryScript script;
    Key classKey{clsid, Key::Removal::ForceRemove, classHelp, {}, {}};
    if (entry.hasProgId) {
        script.push_back(Key{progId, Key::Removal::Normal, classHelp, {},
                             {Key{L"CLSID", Key::Removal::Normal, clsid, {}, {}}}});
        script.push_back(Key{independent, Key::Removal::Normal, classHelp, {},
                             {Key{L"CLSID", Key::Removal::Normal, clsid, {}, {}},
                              Key{L"CurVer", Key::Removal::Normal, progId, {}, {}}}});
        classKey.values = {{L"AppID", L"%APPID%"}};
        classKey.subKeys = {Key{L"ProgID", Key::Removal::Normal, progId, {}, {}},
                            Key{L"VersionIndependentProgID", Key::Removal::Normal, independent, {}, {}},
                            programmable, server, typeLib};
    } else {
        classKey.subKeys = {programmable, server, typeLib, Key{L"Version", Key::Removal::Normal, L"3.0", {}, {}}};
    }
    script.push_back(Key{L"CLSID", Key::Removal::NoRemove, std::nullopt, {}, {classKey}});
    return script;
}

HRESULT CChartComModule::RegisterServer()
{
    CSystemLocaleScope locale;
    const CReplacements replacements = Replacements();
    HRESULT hr = RegisterScript(AppIdScript(), replacements);
    if (FAILED(hr))
        return hr;
    for (const CObjectMapEntry& entry : kObjectMap) {
        if (!entry.creator)
            continue;
        hr = RegisterScript(ClassScript(entry), replacements);
        if (FAILED(hr))
            return hr;
    }
    return RegisterTypeLib(ModulePath());
}

HRESULT CChartComModule::UnregisterServer()
{
    CSystemLocaleScope locale;
    const CReplacements replacements = Replacements();
    HRESULT hr = S_OK;
    for (const CObjectMapEntry& entry : kObjectMap) {
        if (!entry.creator)
            continue;
        hr = UnregisterScript(ClassScript(entry), replacements);
        if (FAILED(hr))
            return hr;
    }
    hr = UnregisterTypeLib(ModulePath());
    if (FAILED(hr))
        return hr;
    return UnregisterScript(AppIdScript(), replacements);
}

} // namespace chartcom
