/*
 * Takes a snapshot of the operating system and the machine and turns it into one-line
 * descriptions. The default constructors query uname, sysconf and the os-release file once; the
 * comparison and description methods then work only on the stored members, so later changes in the
 * system are not seen.
 */
#include <winx/SystemInfo.h>

#include <plat/Text.h>
#include <plat/LocaleNumberFormat.h>

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cwchar>
#include <fstream>
#include <string>

namespace winx {
namespace {

std::wstring DistributionName()
{
    // The first file with a PRETTY_NAME line wins. A file that can't be opened makes getline fail
    // at once, and the loop moves on to the next.
    for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("PRETTY_NAME=", 0) != 0)
                continue;
            // 12 is the length of "PRETTY_NAME=".
            std::string value = line.substr(12);
            // The size test keeps a lone quote, which is front and back at once, from being taken
            // for a pair, and keeps front() off an empty string.
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            return plat::text::FromUtf8(value);
        }
    }
    return L"Linux";
}

} // namespace

COSVersion::COSVersion() : m_productName(DistributionName())
{
    utsname u{};
    if (::uname(&u) == 0) {
        unsigned a = 0, b = 0, c = 0;
        // Parsing stops at the first text that doesn't fit: "5.15.0-91-generic" gives 5, 15, 0,
        // and "6.1-rc3" gives 6, 1, 0.
        std::sscanf(u.release, "%u.%u.%u", &a, &b, &c);
        m_major = a;
        m_minor = b;
        m_build = c;
    }
}

COSVersion::COSVersion(std::wstring productName, uint32_t major, uint32_t minor, uint32_t build,
                       uint32_t platformId, std::wstring servicePack)
    : m_productName(std::move(productName)), m_major(major), m_minor(minor), m_build(build),
      m_platformId(platformId), m_servicePack(std::move(servicePack))
{
}

bool COSVersion::IsServicePackAtLeast(uint32_t major, uint32_t minor, uint32_t servicePack) const
{
    if (m_platformId != 2)
        return false;
    // The service pack counts only when major and minor are equal: 5.2 without a pack satisfies a
    // request for 5.1 with pack 2.
    if (m_major != major)
        return m_major > major;
    if (m_minor != minor)
        return m_minor > minor;
    unsigned sp = 0;
    // Text of another form, the empty string included, counts as pack 0.
    if (std::swscanf(m_servicePack.c_str(), L"Service Pack %u", &sp) != 1)
        sp = 0;
    return sp >= servicePack;
}

std::wstring COSVersion::GetDescription() const
{
    wchar_t buffer[256];
    // The wide printf needs %ls for a wide string, as plain %s means a narrow one here. Only the
    // low 16 bits of the build are shown: 67000 prints as 1464.
    std::swprintf(buffer, 256, L" Version %u.%u %ls(Build %u)", m_major, m_minor, m_servicePack.c_str(),
                  m_build & 0xFFFF);
    return m_productName + buffer;
}

std::wstring COSVersion::GetDescriptionWithBrowser() const
{
    std::wstring text = m_platformId != 2 ? L"Windows ??" : GetDescription();
    text += L"  IE ";
    text += m_browserVersion.empty() ? L" not installed" : m_browserVersion;
    return text;
}

CSystemInfo::CSystemInfo()
{
    utsname u{};
    std::string machine;
    if (::uname(&u) == 0)
        machine = u.machine;
    // The i?86 test accepts i386 to i686 alike. A machine name that matches no branch leaves the
    // member at its initial value.
    if (machine == "x86_64")
        m_architecture = 9;
    else if (machine.size() == 4 && machine[0] == 'i' && machine.substr(2) == "86")
        m_architecture = 0;
    else if (machine == "ia64")
        m_architecture = 6;
    else if (machine == "aarch64")
        m_architecture = 12;
    const long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf returns -1 on failure; one processor and a 4096-byte page stand in then.
    m_processors = processors > 0 ? static_cast<uint32_t>(processors) : 1;
    const long page = ::sysconf(_SC_PAGESIZE);
    m_pageSize = page > 0 ? static_cast<uint32_t>(page) : 4096;
    // A 32-bit build on a 64-bit kernel.
    if (sizeof(void*) == 4 && machine == "x86_64") {
        // Must come after the mapping above, since it replaces the 9 set there for x86_64.
        m_wow64 = 1;
        m_architecture = 0;
    }
}

std::wstring CSystemInfo::GetDescription() const
{
    std::wstring kind;
    switch (m_architecture) {
    case 0: kind = L"Intel"; break;
    case 6: kind = L"IA64"; break;
    case 9: kind = L"AMD64"; break;
    default: kind = L"Unknown CPU"; break;
    }
    std::wstring text = kind + L" x " + plat::locale::FormatIntegerForLocale(m_processors) + L" Page " +
                        plat::locale::FormatIntegerForLocale(m_pageSize);
    if (m_wow64 == 1)
        text += L" Wow64";
    return text;
}

} // namespace winx
