/*
 * Keeps the program's company and profile names in one record under a mutex and builds its
 * registry-style key path and its subfolder from them. Without a profile, the title of the running
 * executable stands in. The getters take the lock themselves and the mutex is not recursive, so
 * none may be called while holding it.
 */
#include "plat/AppIdentity.h"

#include "plat/Text.h"

#include <mutex>
#include <string>

#include <unistd.h>

namespace plat::app {

namespace {

struct SAppIdentity {
    std::mutex lock;
    std::wstring company;
    std::wstring profile;
};

SAppIdentity& AppIdentityRecord()
{
    static SAppIdentity identity;
    return identity;
}

// The title of the program's file: its name without folder and extension.
std::wstring AppIdentityProgramTitle()
{
    std::wstring name = ExecutablePath();
    const size_t slash = name.rfind(L'/');
    if (slash != std::wstring::npos)
        name.erase(0, slash + 1);
    // The last dot counts, and a dot in front does not: "app.v2.bin" gives "app.v2", while ".tool"
    // stays whole.
    const size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos && dot > 0)
        name.erase(dot);
    return name;
}

} // namespace

std::wstring ExecutablePath()
{
    char path[4096];
    // readlink adds no terminating zero, so the text is cut by the returned length; a failure
    // gives an empty path.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return std::wstring();
    return plat::text::FromUtf8(std::string(path, static_cast<size_t>(length)));
}

void SetRegistryKey(const std::wstring& company, const std::wstring& profile)
{
    SAppIdentity& identity = AppIdentityRecord();
    std::lock_guard<std::mutex> guard(identity.lock);
    identity.company = company;
    identity.profile = profile;
}

std::wstring CompanyName()
{
    SAppIdentity& identity = AppIdentityRecord();
    std::lock_guard<std::mutex> guard(identity.lock);
    return identity.company;
}

std::wstring ApplicationKeyName()
{
    {
        SAppIdentity& identity = AppIdentityRecord();
        std::lock_guard<std::mutex> guard(identity.lock);
        if (!identity.profile.empty())
            return identity.profile;
    }
    return AppIdentityProgramTitle();
}

std::wstring CompanyAppSubFolder()
{
    return CompanyName() + L"/" + ApplicationKeyName() + L"/";
}

std::wstring ApplicationKeyPath()
{
    return L"SOFTWARE\\" + CompanyName() + L"\\" + ApplicationKeyName();
}

} // namespace plat::app
