/*
 * Writes a registry script's tree of keys into the current user's hive and takes it out again.
 * Both directions open the same root and walk the entries recursively, parent before children,
 * stopping at the first failure, which callers see as SELFREG_E_CLASS. Names and values pass
 * through the same placeholder replacement, so unregistering needs the replacements that
 * registering used for key names.
 */
#include <plat/com/Client.h>
#include <plat/com/Registration.h>
#include <plat/Registry.h>
#include <plat/Text.h>

#include <dlfcn.h>

#include <climits>
#include <cstdlib>

namespace plat::com {

namespace {

// Text put in is not scanned again. An unknown name keeps its percent sign and the scan moves on
// by one character, so its closing sign may open the next name: with B standing for x, "%a%B%"
// gives "%ax".
std::wstring Replace(const std::wstring& text, const CReplacements& replacements)
{
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'%') {
            const size_t end = text.find(L'%', i + 1);
            if (end != std::wstring::npos) {
                const auto found = replacements.find(text.substr(i + 1, end - i - 1));
                if (found != replacements.end()) {
                    out += found->second;
                    i = end;
                    continue;
                }
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

bool WriteKey(const reg::CKey& parent, const CRegistryScriptKey& entry, const CReplacements& replacements)
{
    const std::wstring name = Replace(entry.name, replacements);
    reg::CKey parentCopy = parent;
    // The old tree goes first, so values from an earlier registration do not survive; on a first
    // registration there is nothing to delete, which is no failure.
    if (entry.removal == CRegistryScriptKey::Removal::ForceRemove) {
        const reg::Error e = parentCopy.DeleteTree(name);
        if (e != reg::Error::Success && e != reg::Error::FileNotFound)
            return false;
    }
    reg::CKey key;
    if (parent.CreateSubKey(name, reg::Access::All, key) != reg::Error::Success)
        return false;
    if (entry.defaultValue && key.SetString(L"", Replace(*entry.defaultValue, replacements)) != reg::Error::Success)
        return false;
    // Only the value's text is replaced; its name is written as it stands in the script.
    for (const auto& [valueName, value] : entry.values)
        if (key.SetString(valueName, Replace(value, replacements)) != reg::Error::Success)
            return false;
    for (const CRegistryScriptKey& sub : entry.subKeys)
        if (!WriteKey(key, sub, replacements))
            return false;
    return true;
}

bool RemoveKey(reg::CKey& parent, const CRegistryScriptKey& entry, const CReplacements& replacements)
{
    const std::wstring name = Replace(entry.name, replacements);
    // Deleting takes the whole tree, including keys the script does not list, so the sub-entries
    // need no visit. A NoRemove key stays, and only its listed children are handled.
    if (entry.removal != CRegistryScriptKey::Removal::NoRemove) {
        const reg::Error e = parent.DeleteTree(name);
        return e == reg::Error::Success || e == reg::Error::FileNotFound;
    }
    reg::CKey key;
    if (parent.OpenSubKey(name, reg::Access::All, key) != reg::Error::Success)
        return true; // nothing of it is there
    for (const CRegistryScriptKey& sub : entry.subKeys)
        if (!RemoveKey(key, sub, replacements))
            return false;
    return true;
}

bool OpenRoot(reg::CKey& root)
{
    return reg::CKey::Create(reg::Hive::CurrentUser, kClassesRoot, reg::Access::All, root) == reg::Error::Success;
}

} // namespace

HRESULT RegisterScript(const CRegistryScript& script, const CReplacements& replacements)
{
    reg::CKey root;
    if (!OpenRoot(root))
        return SELFREG_E_CLASS;
    for (const CRegistryScriptKey& entry : script)
        if (!WriteKey(root, entry, replacements))
            return SELFREG_E_CLASS;
    return S_OK;
}

HRESULT UnregisterScript(const CRegistryScript& script, const CReplacements& replacements)
{
    reg::CKey root;
    if (!OpenRoot(root))
        return SELFREG_E_CLASS;
    for (const CRegistryScriptKey& entry : script)
        if (!RemoveKey(root, entry, replacements))
            return SELFREG_E_CLASS;
    return S_OK;
}

// Returns the path of the loaded module that contains the address, with links resolved; empty when
// the address lies in no module, and the loader's own name for it when realpath fails.
std::wstring ModulePathOf(const void* address)
{
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname)
        return {};
    char resolved[PATH_MAX];
    if (!realpath(info.dli_fname, resolved))
        return text::FromUtf8(info.dli_fname);
    return text::FromUtf8(resolved);
}

} // namespace plat::com
