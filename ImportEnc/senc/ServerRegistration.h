// ImportEnc as a component server: the identities of its two creatable
// classes, its type library and its application, and the registration the
// switches /RegServer and /UnregServer (also with "PerUser") write and
// remove under the classes root of the user hive. Each class gets its
// versioned and version-independent ProgIDs and its CLSID key with
// LocalServer32 = the program's path (named value "BusName": the program's
// well-known name on the session bus), its AppID and TypeLib; the type
// library gets TypeLib\<libid>\1.0.
#pragma once

#include <plat/ComError.h>
#include <plat/com/Registration.h>

#include <string>

namespace s57ui {

// {5EB4574E-71BA-4350-8C43-058F1EE9CA4C}: "ImportEnc.Manager".
inline constexpr plat::com::GUID kClsidManager = {0x5EB4574E, 0x71BA, 0x4350, {0x8C, 0x43, 0x05, 0x8F, 0x1E, 0xE9, 0xCA, 0x4C}};
// {322BF0B1-EF92-4119-888A-F3F598850ACE}: "ImportEnc.CellsForUpdate".
inline constexpr plat::com::GUID kClsidCellsForUpdate = {0x322BF0B1, 0xEF92, 0x4119,
                                              {0x88, 0x8A, 0xF3, 0xF5, 0x98, 0x85, 0x0A, 0xCE}};
// {C5ED5A52-E9DF-42E5-8A0B-0FD13FFC3815}: the type library "ImportEnc" 1.0.
inline constexpr plat::com::GUID kLibidImportEnc = {0xC5ED5A52, 0xE9DF, 0x42E5, {0x8A, 0x0B, 0x0F, 0xD1, 0x3F, 0xFC, 0x38, 0x15}};
// {3E011166-04BD-40E1-9D32-E7615E63635B}: the program's AppID.
inline constexpr plat::com::GUID kAppIdImportEnc = {0x3E011166, 0x04BD, 0x40E1, {0x9D, 0x32, 0xE7, 0x61, 0x5E, 0x63, 0x63, 0x5B}};

// The program's well-known name on the session bus.
inline constexpr const wchar_t* kImportEncBusName = L"com.quarvane.ImportEnc";

// The registration of one class ("Manager" or "CellsForUpdate").
plat::com::CRegistryScript ImportEncClassScript(const std::wstring& className, const plat::com::GUID& clsid);
// The type library's registration for the program at modulePath.
plat::com::CRegistryScript ImportEncTypeLibScript(const std::wstring& modulePath);

// Writes (or removes) both classes and the type library for the program at
// modulePath; S_OK, or the failure of the first script that failed
// (SELFREG_E_CLASS, SELFREG_E_TYPELIB).
plat::com::HRESULT RegisterImportEncServer(const std::wstring& modulePath);
plat::com::HRESULT UnregisterImportEncServer(const std::wstring& modulePath);

} // namespace s57ui
