// The server side of registration: a registration script is a tree of keys
// under the classes root, with default and named string values in which
// %NAME% is replaced (MODULE, the server's path; APPID, its application
// identity). Registering writes the tree; a key marked ForceRemove is
// replaced as a whole. Unregistering removes what the script wrote, except
// the keys marked NoRemove, which are only descended into (they are roots
// shared by every server).
#pragma once

#include <plat/ComError.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#ifndef QV_COM_API
#define QV_COM_API __attribute__((visibility("default")))
#endif

namespace plat::com {

struct CRegistryScriptKey {
    enum class Removal { Normal, ForceRemove, NoRemove };
    std::wstring name;
    Removal removal = Removal::Normal;
    std::optional<std::wstring> defaultValue;
    std::vector<std::pair<std::wstring, std::wstring>> values;
    std::vector<CRegistryScriptKey> subKeys;
};

using CRegistryScript = std::vector<CRegistryScriptKey>;
using CReplacements = std::map<std::wstring, std::wstring>;

// SELFREG_E_CLASS when the registry cannot be written.
QV_COM_API HRESULT RegisterScript(const CRegistryScript& script, const CReplacements& replacements);
QV_COM_API HRESULT UnregisterScript(const CRegistryScript& script, const CReplacements& replacements);

// The real path of the module (program or shared library) holding address.
QV_COM_API std::wstring ModulePathOf(const void* address);

} // namespace plat::com
