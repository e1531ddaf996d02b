/*
 * Passes on the company and application names and the registry path kept by plat::app, and reads
 * and writes the application's profile strings under the current user. The names have to be set
 * before the profile is used: while the company name is empty, a read gives an empty string and a
 * write returns false.
 */
#include <qvx/AppRegistry.h>

#include <plat/AppIdentity.h>
#include <plat/Registry.h>
#include <plat/Text.h>
#include <winx/RegistryKey.h>

namespace qvx {

namespace {

// The key of the application profile's section; empty section gives the
// profile's own key.
std::wstring SectionKeyPath(const std::wstring& section)
{
    // Company "Example", application "App" and section "View" give "Software\Example\App\View". An
    // empty result means that there is no company name, and callers must test for it.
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
    plat::app::SetRegistryKey(companyName, profileName);
}

std::wstring GetCompanyName()
{
    return plat::app::CompanyName();
}

std::wstring GetApplicationKeyName()
{
    return plat::app::ApplicationKeyName();
}

std::wstring GetCompanyAppSubFolder()
{
    return plat::app::CompanyAppSubFolder();
}

// Machine and user share one path; the caller tells them apart by the hive it opens.
std::wstring GetMachineKeyPath()
{
    return plat::app::ApplicationKeyPath();
}

std::wstring GetUserKeyPath()
{
    return plat::app::ApplicationKeyPath();
}

std::wstring GetApplicationProfileString(const std::wstring& section, const std::wstring& entry)
{
    const std::wstring path = SectionKeyPath(section);
    if (path.empty())
        return std::wstring();
    std::wstring text;
    // The result of the read is not passed on, so the caller gets only the text, which starts out
    // empty.
    winx::ReadRegistryText(winx::OpenRegistryKey(plat::reg::Hive::CurrentUser, path), entry, text);
    return text;
}

bool WriteApplicationProfileString(const std::wstring& section, const std::wstring& entry, const std::wstring& value)
{
    const std::wstring path = SectionKeyPath(section);
    if (path.empty())
        return false;
    plat::reg::CKey key;
    // A key that cannot be created and a value that cannot be stored both come back as false.
    if (plat::reg::CKey::Create(plat::reg::Hive::CurrentUser, path, plat::reg::Access::All, key) !=
        plat::reg::Error::Success)
        return false;
    return key.SetString(entry, value) == plat::reg::Error::Success;
}

} // namespace qvx
