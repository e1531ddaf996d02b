// The program's place in the registry: the maker's key word and the
// profile name the application gives at start-up, the key paths built from
// them, and the application's own per-user profile, one registry key per
// section under HKEY_CURRENT_USER\Software\<maker>\<profile name>.
//
// The application object sets the identity once, early in its start-up
// (SetApplicationRegistryKey with "Quarvane"); every function here reads it
// afresh, so it may also be changed later (tests do). Until a key word is
// set, the application profile reads as empty and refuses writes, the way
// a program that never named its registry key has no registry profile.
// The identity itself is the framework application object's
// (plat/AppIdentity.h), which the file layer's special folders read too.
#pragma once

#include <string>

namespace qvx {

// The application object's SetRegistryKey: the maker's key word, and the
// profile name (empty: the program's own name, the title of its file).
void SetApplicationRegistryKey(const std::wstring& companyName, const std::wstring& profileName = std::wstring());

// The maker's key word set at start-up ("Quarvane").
std::wstring GetCompanyName();
// The application's profile name.
std::wstring GetApplicationKeyName();
// "<maker>/<application>/": a folder relative to the application-data folders.
std::wstring GetCompanyAppSubFolder();
// "SOFTWARE\<maker>\<application>", under HKEY_LOCAL_MACHINE.
std::wstring GetMachineKeyPath();
// "SOFTWARE\<maker>\<profile name>", under HKEY_CURRENT_USER.
std::wstring GetUserKeyPath();

// The application profile's value of the section, empty when absent (or
// not a text value).
std::wstring GetApplicationProfileString(const std::wstring& section, const std::wstring& entry);
// Writes the value as REG_SZ, creating the section's key; false when the
// profile cannot be written.
bool WriteApplicationProfileString(const std::wstring& section, const std::wstring& entry, const std::wstring& value);

} // namespace qvx
