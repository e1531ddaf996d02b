/*
 * Checks the report texts and version comparisons of the system information classes, first with
 * made-up versions that have fixed answers, then with the machine the test runs on.
 */
#include <winx/SystemInfo.h>

#include <gtest/gtest.h>

TEST(SystemInfo, DescriptionsInTheReportLayout)
{
    const winx::COSVersion debian(L"Debian GNU/Linux 12 (bookworm)", 6, 1, 112, 2, L"");
    EXPECT_EQ(debian.GetDescription(), L"Debian GNU/Linux 12 (bookworm) Version 6.1 (Build 112)");
    EXPECT_EQ(debian.GetDescriptionWithBrowser(), debian.GetDescription() + L"  IE  not installed");
    EXPECT_TRUE(debian.IsAtLeastWindows2000());

    struct Row { uint32_t major, minor; const wchar_t* sp; uint32_t wantMajor, wantMinor, wantSp; bool ok; };
    // The version is compared before the service pack: 6.0 passes against 5.9 pack 9, while 5.0
    // without a pack counts as pack 0 and fails against pack 1.
    const Row rows[] = {{5, 0, L"Service Pack 4", 5, 0, 4, true}, {5, 0, L"", 5, 0, 1, false},
                        {6, 0, L"", 5, 9, 9, true}, {5, 1, L"", 5, 2, 0, false}, {3, 1, L"", 3, 2, 0, false}};
    for (const auto& r : rows)
        EXPECT_EQ(winx::COSVersion(L"x", r.major, r.minor, 0, 2, r.sp).IsServicePackAtLeast(r.wantMajor, r.wantMinor, r.wantSp), r.ok);
    EXPECT_FALSE(winx::COSVersion(L"x", 9, 9, 0, 1, L"").IsAtLeastWindows2000()) << "other platforms never pass";

    const winx::COSVersion here;
    EXPECT_GE(here.GetMajor(), 3u);
    const winx::CSystemInfo cpu;
    // On other architectures the prefix is empty and matches any text, so the check has force only
    // where the value is 9.
    EXPECT_EQ(cpu.GetDescription().rfind(cpu.GetProcessorArchitecture() == 9 ? L"AMD64 x " : L"", 0), 0u);
    EXPECT_NE(cpu.GetDescription().find(L" Page "), std::wstring::npos);
}
