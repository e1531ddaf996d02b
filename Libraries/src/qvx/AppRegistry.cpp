#include <qvx/AppRegistry.h>

#include <plat/Registry.h>
#include <plat/Text.h>
#include <winx/RegistryKey.h>

#include <mutex>
#include <unistd.h>

namespace qvx {

namespace {

struct CIdentity {
    std::mutex lock;
    std::wstring company;
    std::wstring profile;
};

CIdentity& Identity()
{
    static CIdentity identity;
    return identity;
}

// The title of the program's file: its name without folder and extension.
std::wstring ProgramTitle()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return std::wstring();
    std::string name(path, static_cast<size_t>(length));
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return plat::text::FromUtf8(name);
}

// The key of the application profile's section; empty section gives the
// profile's own key.
std::wstring SectionKeyPath(const std::wstring& section)
{
    const std::wstring company = GetCompanyName();
    if (company.empty())
        return std::wstring();
    std::wstring path = L"Software\\" + company + L"\\" + GetApplicationKeyName();
    if (!section.empty())
        path += L"\\" + section;
    return path;
}

} // namespace

void SetApplicationRegistryKey(const std::wstring& companyName, const std::wstring& profileName)
{
    CIdentity& identity = Identity();
    std::lock_guard<std::mutex> guard(identity.lock);
    identity.company = companyName;
    identity.profile = profileName;
}

std::wstring GetCompanyName()
{
    CIdentity& identity = Identity();
    std::lock_guard<std::mutex> guard(identity.lock);
    return identity.company;
}

std::wstring GetApplicationKeyName()
{
    {
        CIdentity& identity = Identity();
        std::lock_guard<std::mutex> guard(identity.lock);
        if (!identity.profile.empty())
            return identity.profile;
    }
    return ProgramTitle();
}

std::wstring GetCompanyAppSubFolder()
{
    return GetCompanyName() + L"/" + GetApplicationKeyName() + L"/";
}

std::wstring GetMachineKeyPath()
{
    return L"SOFTWARE\\" + GetCompanyName() + L"\\" + GetApplicationKeyName();
}

std::wstring GetUserKeyPath()
{
    return L"SOFTWARE\\" + GetCompanyName() + L"\\" + GetApplicationKeyName();
}

std::wstring GetApplicationProfileString(const std::wstring& section, const std::wstring& entry)
{
    const std::wstring path = SectionKeyPath(section);
    if (path.empty())
        return std::wstring();
    std::wstring text;
    winx::ReadRegistryText(winx::OpenRegistryKey(plat::reg::Hive::CurrentUser, path), entry, text);
    return text;
}

bool WriteApplicationProfileString(const std::wstring& section, const std::wstring& entry, const std::wstring& value)
{
    const std::wstring path = SectionKeyPath(section);
    if (path.empty())
        return false;
    plat::reg::CKey key;
    if (plat::reg::CKey::Create(plat::reg::Hive::CurrentUser, path, plat::reg::Access::All, key) !=
        plat::reg::Error::Success)
        return false;
    return key.SetString(entry, value) == plat::reg::Error::Success;
}

} // namespace qvx
