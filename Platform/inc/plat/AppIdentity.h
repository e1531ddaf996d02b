// The application object's registry identity: the maker's key word and the
// profile name the framework's application object is given at start-up
// (SetRegistryKey), and the names every layer derives from them: the
// per-user and machine key paths and the application-data sub-folder. It is
// process state of the framework, kept here so that the file layer's
// special folders and the settings layers above read one record.
//
// Thread-safe; every function reads the record afresh, so it may be changed
// later (tests do).
#pragma once

#include <string>

namespace plat::app {

// The full path of the program's file, as the system tells it; empty when
// it does not.
std::wstring ExecutablePath();

// The maker's key word, and the profile name (empty: the program's own
// name, the title of its file).
void SetRegistryKey(const std::wstring& company, const std::wstring& profile = std::wstring());

// The maker's key word; empty until set.
std::wstring CompanyName();
// The profile name, else the title of the program's file.
std::wstring ApplicationKeyName();
// "<maker>/<application>/": a folder relative to the application-data folders.
std::wstring CompanyAppSubFolder();
// "SOFTWARE\<maker>\<application>": the key path under the machine hive and
// under the current user's.
std::wstring ApplicationKeyPath();

} // namespace plat::app
