// What the machine is: the operating system (distribution and kernel), the
// processor, and the display's metrics. The start-up checks test the system
// with it and the environment report prints its descriptions. The fields
// keep the shape of a version record: major, minor and build are the
// kernel's release numbers, the product name is the distribution's.
#pragma once

#include <cstdint>
#include <string>

namespace winx {

class COSVersion {
public:
    COSVersion();

    // For tests: a given system.
    COSVersion(std::wstring productName, uint32_t major, uint32_t minor, uint32_t build, uint32_t platformId,
               std::wstring servicePack);

    // The running system is at least the given version (and service pack,
    // read from "Service Pack %u").
    bool IsServicePackAtLeast(uint32_t major, uint32_t minor, uint32_t servicePack) const;
    // The oldest kernels this build supports (3.2, as the C library does).
    bool IsAtLeastWindows2000() const { return IsServicePackAtLeast(3, 2, 0); }
    bool IsAtLeastWindowsXP() const { return IsServicePackAtLeast(3, 2, 0); }

    // "<product> Version <major>.<minor> <service pack>(Build <build>)".
    std::wstring GetDescription() const;
    // The description and "  IE " with the browser version (" not
    // installed" when there is none).
    std::wstring GetDescriptionWithBrowser() const;
    // The edition text; empty where the system has no edition to report.
    std::wstring GetProductInfoText() const { return {}; }

    uint32_t GetMajor() const { return m_major; }
    uint32_t GetMinor() const { return m_minor; }
    uint32_t GetBuild() const { return m_build; }
    const std::wstring& GetProductName() const { return m_productName; }

private:
    std::wstring m_productName;
    uint32_t m_major = 0, m_minor = 0, m_build = 0;
    uint32_t m_platformId = 2; // the supported platform
    std::wstring m_servicePack;
    std::wstring m_browserVersion;
};

class CSystemInfo {
public:
    CSystemInfo();

    // 0 x86, 6 IA64, 9 x86-64, 12 ARM64, 0xFFFF unknown.
    uint16_t GetProcessorArchitecture() const { return m_architecture; }
    uint32_t GetNumberOfProcessors() const { return m_processors; }
    uint32_t GetPageSize() const { return m_pageSize; }
    bool IsWow64() const { return m_wow64 != 0; }
    // "<kind> x <processors> Page <page size>[ Wow64]".
    std::wstring GetDescription() const;

private:
    uint16_t m_architecture = 0xFFFF;
    uint32_t m_processors = 0;
    uint32_t m_pageSize = 0;
    uint32_t m_wow64 = 0;
};

} // namespace winx
