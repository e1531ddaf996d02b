/*
 * Describes the program's registry entries as trees of keys and has the platform write or remove
 * them. Registering and unregistering build the same trees from the same functions, so a key added
 * to a script is covered by both. Class scripts carry placeholders that are filled in when the
 * script runs, while the type library script has the program's path built in. The two classes go
 * first and the type library last.
 */
#include "senc/ServerRegistration.h"

#include <plat/Registry.h>
#include <plat/com/Client.h>

namespace s57ui {

namespace {

using plat::com::FAILED;
using plat::com::HRESULT;
using plat::com::S_OK;
using plat::com::SELFREG_E_TYPELIB;

using Key = plat::com::CRegistryScriptKey;

constexpr const wchar_t* kTypeLibHelp = L"Quarvane ImportEnc 1.0 Type Library";
constexpr const wchar_t* kTypeLibVersion = L"1.0";
// The type library's locale (1033) as its key spells it.
constexpr const wchar_t* kTypeLibLocale = L"409";

// Gives the values for %MODULE% and %APPID% in the class scripts. A new placeholder in a script
// needs its entry here, as both registering and unregistering take their replacements from this
// function.
plat::com::CReplacements Replacements(const std::wstring& modulePath)
{
    return {{L"MODULE", modulePath}, {L"APPID", plat::com::GuidKeyText(kAppIdImportEnc)}};
}

} // namespace

plat::com::CRegistryScript ImportEncClassScript(const std::wstring& className, const plat::com::GUID& clsid)
{
    const std::wstring id = plat::com::GuidKeyText(clsid);
    const std::wstring help = className + L" Class";
    const std::wstring independent = L"ImportEnc." + className;
    // For "Manager" the two names are ImportEnc.Manager and ImportEnc.Manager.1.
    const std::wstring progId = independent + L".1";
    const Key server{L"LocalServer32", Key::Removal::Normal, L"%MODULE%", {{L"BusName", kImportEncBusName}}, {}};
    // The class key belongs to this program alone, hence ForceRemove; the CLSID root it hangs
    // under is shared with other programs' classes, hence NoRemove below.
    const Key classKey{id,
                       Key::Removal::ForceRemove,
                       help,
                       {{L"AppID", L"%APPID%"}},
                       {Key{L"ProgID", Key::Removal::Normal, progId, {}, {}},
                        Key{L"VersionIndependentProgID", Key::Removal::Normal, independent, {}, {}},
                        Key{L"Programmable", Key::Removal::ForceRemove, std::nullopt, {}, {}}, server,
                        Key{L"TypeLib", Key::Removal::Normal, plat::com::GuidKeyText(kLibidImportEnc), {}, {}}}};
    // Both ProgIDs lead to the same CLSID, and CurVer leads from the version-independent name to
    // the versioned one.
    return {Key{progId, Key::Removal::Normal, help, {}, {Key{L"CLSID", Key::Removal::Normal, id, {}, {}}}},
            Key{independent, Key::Removal::Normal, help, {},
                {Key{L"CLSID", Key::Removal::Normal, id, {}, {}},
                 Key{L"CurVer", Key::Removal::Normal, progId, {}, {}}}},
            Key{L"CLSID", Key::Removal::NoRemove, std::nullopt, {}, {classKey}}};
}

plat::com::CRegistryScript ImportEncTypeLibScript(const std::wstring& modulePath)
{
    // Keeps the trailing slash: "/opt/app/prog" gives "/opt/app/". For a path without a slash,
    // npos + 1 wraps round to 0 and the folder is empty.
    const std::wstring folder = modulePath.substr(0, modulePath.find_last_of(L'/') + 1);
    const Key locale{kTypeLibLocale, Key::Removal::Normal, std::nullopt, {},
                     {Key{L"linux64", Key::Removal::Normal, modulePath, {}, {}}}};
    const Key version{kTypeLibVersion, Key::Removal::Normal, kTypeLibHelp, {},
                      {locale, Key{L"FLAGS", Key::Removal::Normal, L"0", {}, {}},
                       Key{L"HELPDIR", Key::Removal::Normal, folder, {}, {}}}};
    return {Key{L"TypeLib", Key::Removal::NoRemove, std::nullopt, {},
                {Key{plat::com::GuidKeyText(kLibidImportEnc), Key::Removal::Normal, std::nullopt, {}, {version}}}}};
}

plat::com::HRESULT RegisterImportEncServer(const std::wstring& modulePath)
{
    const plat::com::CReplacements replacements = Replacements(modulePath);
    for (const auto& [name, clsid] : {std::pair{L"Manager", kClsidManager}, std::pair{L"CellsForUpdate", kClsidCellsForUpdate}}) {
        // A class failure is returned as it came and ends the registration; the type library
        // script below reports anything but S_OK as SELFREG_E_TYPELIB.
        const HRESULT hr = plat::com::RegisterScript(ImportEncClassScript(name, clsid), replacements);
        if (FAILED(hr))
            return hr;
    }
    return plat::com::RegisterScript(ImportEncTypeLibScript(modulePath), replacements) == S_OK ? S_OK
                                                                                               : SELFREG_E_TYPELIB;
}

plat::com::HRESULT UnregisterImportEncServer(const std::wstring& modulePath)
{
    const plat::com::CReplacements replacements = Replacements(modulePath);
    // Unlike registering, removal goes on after a failure so that as much as possible goes, and
    // the first failure is the one returned.
    HRESULT result = S_OK;
    for (const auto& [name, clsid] : {std::pair{L"Manager", kClsidManager}, std::pair{L"CellsForUpdate", kClsidCellsForUpdate}}) {
        const HRESULT hr = plat::com::UnregisterScript(ImportEncClassScript(name, clsid), replacements);
        if (FAILED(hr) && result == S_OK)
            result = hr;
    }
    if (plat::com::UnregisterScript(ImportEncTypeLibScript(modulePath), replacements) != S_OK && result == S_OK)
        result = SELFREG_E_TYPELIB;
    // The TypeLib root goes with the last library registered under it (a
    // key with sub-keys is not deleted); the CLSID root always stays.
    plat::reg::CKey classes;
    // Neither a classes root that does not open nor a TypeLib key that cannot be deleted changes
    // the result, since other libraries may still be registered there.
    if (plat::reg::CKey::Open(plat::reg::Hive::CurrentUser, plat::com::kClassesRoot, plat::reg::Access::All,
                              classes) == plat::reg::Error::Success)
        classes.DeleteKey(L"TypeLib");
    return result;
}

} // namespace s57ui
