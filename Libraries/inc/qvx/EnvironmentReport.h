// The plain-text report of the program's environment that follows the
// error in a support message: program and version, system, processor, time,
// process figures, loaded modules with versions and places, which folders
// and settings keys can be written, the program's settings (secrets
// masked) and the hardware. Built on request, never written anywhere.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <plat/ComError.h>
#include <plat/Registry.h>

namespace file {
class CFileVersionInfo;
}

// `version` is the program's version information, which the application
// information of the framework layer (mfcx::CApplicationInformation) holds
// and passes on.
std::wstring GetEnvironmentReport(const file::CFileVersionInfo& version, const std::vector<std::wstring>& modules,
                                  const std::vector<std::pair<std::wstring, plat::com::GUID>>& components);

std::wstring GetEnvironmentHeader(const file::CFileVersionInfo& version);
std::wstring GetDependencyReport(const std::wstring* module);
std::wstring GetFolderWriteReport();
std::wstring GetRegistryReport();
std::wstring GetComRegistrationReport(const plat::com::GUID& id);
std::wstring GetHardwareReport();

// Where the classes root lives in the registry stand-in.
constexpr const wchar_t* kClassesRootPath = L"Software\\Classes";

enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine };
std::wstring GetRegistryRootName(RegistryRoot root);
std::wstring GetRegistryTypeName(uint32_t type);
std::wstring GetRegistryKeyReport(RegistryRoot root, const std::wstring& path);
// Appends the dump lines; depth -1 all levels, binaryLimit -1 whole values.
// Values whose names mark them as secrets are masked. Returns the last
// error code met (0 none).
int32_t DumpRegistry(std::vector<std::wstring>& lines, RegistryRoot root, const std::wstring& path, int depth,
                     int binaryLimit, int indent = 0);
// Whether a value name marks a secret (password, token, key, ...).
bool IsSecretValueName(const std::wstring& name);
