/*
 * Turns folder numbers into Linux directories and keeps a process-wide table of remembered folders
 * and files backed by the registry. GetSpecialFolder takes its answer from the environment, the
 * mount table, the loaded module or a fixed path, depending on the number. A remembered entry has
 * to be registered before it can be read or stored; registering it also reads its effective value
 * and, where that differs from the saved one, writes it back. Reading looks at this user's overlay
 * before the machine's key, while storing tries the machine's key first and uses the overlay only
 * when that fails.
 */
#include <file/SpecialFolder.h>

#include "MountTable.h"

#include <plat/AppIdentity.h>
#include <plat/Registry.h>
#include <plat/Text.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace file {
namespace {

// An unset variable and one set to empty text give the same empty result, so callers need only
// test empty().
std::wstring Env(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v ? plat::text::FromUtf8(v) : std::wstring();
}

std::wstring Home()
{
    return Env("HOME");
}

// With HOME=/home/a and no XDG_DATA_HOME this gives /home/a/.local/share. Without either it stays
// empty, so that no path at the root of the disk is made up.
std::wstring DataHome()
{
    const std::wstring xdg = Env("XDG_DATA_HOME");
    if (!xdg.empty())
        return xdg;
    const std::wstring home = Home();
    return home.empty() ? std::wstring() : home + L"/.local/share";
}

// The documents folder the desktop names in user-dirs.dirs, else ~/Documents
// when it exists, else the home folder.
std::wstring Documents()
{
    const std::wstring home = Home();
    std::wstring config = Env("XDG_CONFIG_HOME");
    if (config.empty() && !home.empty())
        config = home + L"/.config";
    // A missing file leaves the stream failed, so the loop below does not run and the later
    // choices apply.
    std::ifstream in(plat::text::ToUtf8(config + L"/user-dirs.dirs"));
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_DOCUMENTS_DIR=\"";
        // The key itself ends in a quote, so a line holding only the key would pass the test for a
        // closing quote. The size test rejects it, and keeps the length computed below from going
        // under zero.
        if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"')
            continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        // Only a leading $HOME is expanded, and 5 is its length: $HOME/Papers becomes
        // /home/a/Papers when the home folder is /home/a.
        if (value.rfind("$HOME", 0) == 0)
            value = plat::text::ToUtf8(home) + value.substr(5);
        return plat::text::FromUtf8(value);
    }
    if (!home.empty() && CFolderName(home + L"/Documents").Exists())
        return home + L"/Documents";
    return home;
}

std::wstring ModulePath()
{
    // The address of a function in this unit makes dladdr name the shared library that holds this
    // code, or the program when it is linked in directly.
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&GetSpecialFolder), &info) == 0 || !info.dli_fname)
        return plat::app::ExecutablePath();
    std::wstring path = plat::text::FromUtf8(info.dli_fname);
    // The loader may report the name as it was given at start, which can be relative. Only an
    // absolute name is used; otherwise the executable's path stands in.
    if (path.empty() || path[0] != L'/')
        return plat::app::ExecutablePath();
    return path;
}

// The mount point of the first optical disc (optical == true) or the first
// removable medium, in the order the system lists its mounts.
std::wstring FirstMount(bool optical)
{
    for (const auto& m : mounts::ReadMounts()) {
        const bool isOptical = mounts::IsOpticalType(m.type);
        // An optical disc is left out of the search for removable media even if its drive counts
        // as removable, so kind 11 does not return a disc that belongs to kind 10.
        if (optical ? isOptical : (!isOptical && mounts::IsRemovableDevice(m.device)))
            return plat::text::FromUtf8(m.point);
    }
    return {};
}

// The maker and application sub-folder with this system's separator.
std::wstring CompanyAppSubFolder()
{
    std::wstring sub = plat::app::CompanyAppSubFolder();
    for (auto& c : sub)
        if (c == L'\\')
            c = kSeparator;
    return AddTrailingBackslash(sub);
}

} // namespace

// An empty result means that the folder is unknown or could not be worked out. No folder is
// created here.
std::wstring GetShellFolderPath(int csidl)
{
    switch (csidl) {
    case CSIDL_PERSONAL:
        return Documents();
    case CSIDL_APPDATA:
        return DataHome();
    case CSIDL_COMMON_APPDATA: {
        // The variable replaces /var/lib as it stands, with no test that the folder exists or can
        // be written.
        const std::wstring common = Env("QV_COMMON_APPDATA");
        return common.empty() ? L"/var/lib" : common;
    }
    case CSIDL_PROGRAM_FILES_COMMON:
    case CSIDL_PROGRAM_FILES:
        return L"/opt";
    case CSIDL_PROGRAMS: {
        const std::wstring data = DataHome();
        return data.empty() ? std::wstring() : data + L"/applications";
    }
    case CSIDL_COMMON_PROGRAMS:
        return L"/usr/share/applications";
    default:
        return {};
    }
}

// The two parts are joined as plain text, so the special folder's text has to bring the separator
// between them.
CFolderName::CFolderName(int specialFolderKind, const std::wstring& subFolder)
    : m_text(GetSpecialFolder(specialFolderKind).AsString() + AddTrailingBackslash(subFolder))
{
}

// Kinds 0, 3 and 4 return a finished folder at once, an unknown kind returns a default one, and
// the others leave their text in result for the common exit, which adds the trailing separator.
CFolderName GetSpecialFolder(int kind)
{
    // Falls back to the user's own data folder when there is no common one.
    auto orUserData = [](const std::wstring& common) {
        return common.empty() ? GetShellFolderPath(CSIDL_APPDATA) : common;
    };
    std::wstring result;
    switch (kind) {
    case 0:
        return GetCurrentDirectoryFolder();
    case 1:
        result = L"/etc";
        break;
    case 2:
        result = L"/usr/lib";
        break;
    case 3:
        return CFileName(ModulePath()).GetFolderName();
    case 4:
        return CFileName(plat::app::ExecutablePath()).GetFolderName();
    case 5:
        result = GetShellFolderPath(CSIDL_PERSONAL);
        break;
    case 6:
        result = AddTrailingBackslash(GetShellFolderPath(CSIDL_APPDATA)) + CompanyAppSubFolder();
        break;
    case 7:
        result = AddTrailingBackslash(orUserData(GetShellFolderPath(CSIDL_COMMON_APPDATA))) +
                 CompanyAppSubFolder();
        break;
    case 8:
        result = AddTrailingBackslash(orUserData(GetShellFolderPath(CSIDL_COMMON_APPDATA))) + plat::app::CompanyName() +
                 L"/Common/";
        break;
    case 9: {
        std::wstring root = GetShellFolderPath(CSIDL_PROGRAM_FILES_COMMON);
        if (root.empty())
            root = GetShellFolderPath(CSIDL_PROGRAM_FILES);
        result = AddTrailingBackslash(root) + plat::app::CompanyName();
        break;
    }
    case 10:
        result = FirstMount(true);
        break;
    case 11:
        result = FirstMount(false);
        break;
    case 12: {
        result = Env("TMPDIR");
        if (result.empty())
            result = L"/tmp";
        break;
    }
    case 13:
        result = GetShellFolderPath(CSIDL_PROGRAMS);
        break;
    case 14:
        result = GetShellFolderPath(CSIDL_COMMON_PROGRAMS);
        break;
    case 15:
        result = orUserData(GetShellFolderPath(CSIDL_COMMON_APPDATA));
        break;
    default:
        return {};
    }
    return CFolderName(AddTrailingBackslash(result));
}

// ---- remembered folders ----

std::wstring CNamedFolders::CEntry::GetKeyPath() const
{
    return plat::app::ApplicationKeyPath() + L"\\Directories";
}

std::wstring CNamedFolders::CEntry::GetOverlayKeyPath() const
{
    return L"Software\\Classes\\VirtualStore\\MACHINE\\" + GetKeyPath();
}

// A non-zero scope reads the current user's key alone. Scope 0 reads the overlay first and the
// machine's key after it. A key that cannot be opened, a missing value and an empty text all count
// as nothing found, so an empty overlay value does not hide the machine's.
std::wstring CNamedFolders::CEntry::ReadValue(const std::wstring& name) const
{
    const auto read = [&](plat::reg::Hive hive, const std::wstring& path) {
        plat::reg::CKey key;
        std::wstring text;
        if (plat::reg::CKey::Open(hive, path, plat::reg::Access::Read, key) != plat::reg::Error::Success ||
            key.GetString(name, text) != plat::reg::Error::Success)
            return std::wstring();
        return text;
    };
    if (scope)
        return read(plat::reg::Hive::CurrentUser, GetKeyPath());
    const std::wstring own = read(plat::reg::Hive::CurrentUser, GetOverlayKeyPath());
    return own.empty() ? read(plat::reg::Hive::LocalMachine, GetKeyPath()) : own;
}

// Built on the first call, so it can also be used while other units' static objects are still
// being set up.
CNamedFolders& CNamedFolders::Instance()
{
    static CNamedFolders instance;
    return instance;
}

// The pointer leads into m_entries and must not be kept across a call of Register, which may move
// the entries. An index skipped during registration gives a default entry, not null.
const CNamedFolders::CEntry* CNamedFolders::Find(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_entries.size())
        return nullptr;
    return &m_entries[static_cast<size_t>(index)];
}

// Registering an index again replaces its entry. Negative indexes are ignored.
void CNamedFolders::Register(int index, const std::wstring& kindText, const std::wstring& displayText,
                             const std::wstring& valueName, const std::wstring& fallbackNames,
                             const std::wstring& defaultValue, int scope)
{
    if (index < 0)
        return;
    CEntry entry;
    // An empty kindText marks a folder entry (1), any other text a file entry (2); StoreValue
    // shapes the saved text by this.
    entry.kind = kindText.empty() ? 1 : 2;
    entry.displayText = displayText;
    entry.valueName = valueName;
    entry.defaultValue = defaultValue;
    entry.scope = scope;
    size_t start = 0;
    // Splits at the bars and drops empty pieces: A||B gives A and B, and an empty text gives none.
    // After the last piece start is one past the size, which ends the loop.
    while (start <= fallbackNames.size()) {
        size_t end = fallbackNames.find(L'|', start);
        if (end == std::wstring::npos)
            end = fallbackNames.size();
        if (end > start)
            entry.fallbackNames.push_back(fallbackNames.substr(start, end - start));
        start = end + 1;
    }
    if (m_entries.size() < static_cast<size_t>(index) + 1)
        m_entries.resize(static_cast<size_t>(index) + 1);
    // The entry must be in the table before its effective value is asked for, because GetFolder,
    // GetFile and StoreValue look it up by index.
    m_entries[static_cast<size_t>(index)] = std::move(entry);
    // The effective value is written back under the value name, unless it
    // is there already: a user's overlay then only ever holds a choice of
    // his own or a default, never a copy of the machine's value.
    const CEntry& added = m_entries[static_cast<size_t>(index)];
    const std::wstring effective = added.kind == 1 ? GetFolder(index).AsString() : GetFile(index);
    if (added.valueName.empty() || added.ReadValue(added.valueName) != effective)
        StoreValue(index, effective);
}

// The first non-empty text wins: the value name, then the fallback names in their order, then the
// default. The caller's kind, not the entry's, decides whether the text is shaped as a folder or a
// file.
std::wstring CNamedFolders::GetValue(int index, int kind) const
{
    const CEntry* entry = Find(index);
    if (!entry)
        return {};
    std::wstring text;
    if (!entry->valueName.empty())
        text = entry->ReadValue(entry->valueName);
    for (size_t i = 0; text.empty() && i < entry->fallbackNames.size(); ++i)
        text = entry->ReadValue(entry->fallbackNames[i]);
    if (text.empty())
        text = entry->defaultValue;
    if (kind == 1) {
        // An extension is taken as the sign of a file path, which is cut back to its folder.
        if (!CFileName(text).GetExtension().empty())
            text = CFileName(text).GetFolderName().AsString();
    } else if (CFileName(text).GetNameAndExtension().empty()) {
        // A text that names only a folder gets the default's file name: /data/ with the default
        // /x/list.txt becomes /data/list.txt.
        text += CFileName(entry->defaultValue).GetNameAndExtension();
    }
    return text;
}

CFolderName CNamedFolders::GetFolder(int index) const
{
    const std::wstring text = GetValue(index, 1);
    // With no text from any source the current directory is the answer.
    if (text.empty())
        return GetSpecialFolder(0);
    return CFolderName(text);
}

std::wstring CNamedFolders::GetFile(int index) const
{
    return GetValue(index, 2);
}

CNamedFolders::SStoreResult CNamedFolders::SetFolder(int index, const CFolderName& folder)
{
    return StoreValue(index, folder.AsString());
}

namespace {

std::wstring RegistryErrorText(plat::reg::Error e)
{
    switch (e) {
    case plat::reg::Error::AccessDenied:
        return L"no right to write it";
    case plat::reg::Error::BadDb:
        return L"the settings file is damaged";
    case plat::reg::Error::RegistryIoFailed:
        return L"the settings file could not be written or stayed busy";
    default:
        return L"error " + std::to_wstring(static_cast<int32_t>(e));
    }
}

// The value into the key, created when missing; the error of the first
// step that failed.
plat::reg::Error WriteValue(plat::reg::Hive hive, const std::wstring& path, const std::wstring& name,
                            const std::wstring& value)
{
    plat::reg::CKey key;
    const plat::reg::Error created = plat::reg::CKey::Create(hive, path, plat::reg::Access::All, key);
    return created != plat::reg::Error::Success ? created : key.SetString(name, value);
}

std::wstring HiveText(plat::reg::Hive hive)
{
    return plat::text::FromUtf8(plat::reg::HivePath(hive));
}

} // namespace

CNamedFolders::SStoreResult CNamedFolders::StoreValue(int index, const std::wstring& text)
{
    SStoreResult result;
    const CEntry* entry = Find(index);
    // With no value name there is nowhere to save to. That counts as stored, so callers do not
    // report a failure.
    if (!entry || entry->valueName.empty()) {
        result.stored = true;
        return result;
    }
    std::wstring value = text;
    if (entry->kind == 1) {
        // A folder must arrive with its trailing separator: /data/in/ is kept whole, while in
        // /data/in the last part is taken for a file name and cut off.
        if (!CFileName(value).GetNameAndExtension().empty())
            value = CFileName(value).GetFolderName().AsString();
    } else if (CFileName(value).GetNameAndExtension().empty()) {
        value = CFolderName(value).Combine(CFileName(entry->defaultValue).GetNameAndExtension());
    }
    using plat::reg::Hive;
    // Entries with a scope belong to the user alone, so a failed write has no second place to go.
    if (entry->scope) {
        const plat::reg::Error e = WriteValue(Hive::CurrentUser, entry->GetKeyPath(), entry->valueName, value);
        result.stored = e == plat::reg::Error::Success;
        if (!result.stored)
            result.failure = L"The settings file " + HiveText(Hive::CurrentUser) + L" could not be written (" +
                             RegistryErrorText(e) + L").";
        return result;
    }
    const plat::reg::Error machine = WriteValue(Hive::LocalMachine, entry->GetKeyPath(), entry->valueName, value);
    if (machine == plat::reg::Error::Success) {
        // This user's earlier choice would hide the machine's new value.
        plat::reg::CKey own;
        // The overlay key is opened, not created, so a user without one does not gain an empty
        // key.
        if (plat::reg::CKey::Open(Hive::CurrentUser, entry->GetOverlayKeyPath(), plat::reg::Access::All, own) ==
            plat::reg::Error::Success)
            own.DeleteValue(entry->valueName);
        result.stored = true;
        return result;
    }
    // The machine's key refused the value, so it goes where ReadValue looks first. The
    // forThisUserOnly flag tells the caller that other users do not see the change.
    const plat::reg::Error user = WriteValue(Hive::CurrentUser, entry->GetOverlayKeyPath(), entry->valueName, value);
    result.stored = user == plat::reg::Error::Success;
    result.forThisUserOnly = result.stored;
    if (!result.stored)
        result.failure = L"Neither the machine settings " + HiveText(Hive::LocalMachine) + L" (" +
                         RegistryErrorText(machine) + L") nor this user's settings " + HiveText(Hive::CurrentUser) +
                         L" (" + RegistryErrorText(user) + L") could be written.";
    return result;
}

// Finds the nearest existing ancestor and asks whether entries may be made in it, without creating
// anything. For /srv/a/b/ where only /srv exists, it tries /srv/a/b and /srv/a, then answers for
// /srv.
bool CanMakeFolderAt(const CFolderName& folder)
{
    std::string path = plat::text::ToUtf8(folder.AsString());
    // The root folder becomes empty here and is answered by the last line.
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    while (!path.empty()) {
        if (::access(path.c_str(), F_OK) == 0)
            return ::access(path.c_str(), W_OK | X_OK) == 0;
        const size_t slash = path.find_last_of('/');
        // A relative path with no existing part ends here; the current directory is not tried.
        if (slash == std::string::npos)
            return false;
        path.erase(slash);
    }
    return ::access("/", W_OK | X_OK) == 0;
}

} // namespace file
