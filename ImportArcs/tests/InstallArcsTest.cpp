#include "arcs/Install_ARCS.h"

#include <gtest/gtest.h>

#include <plat/Locale.h>
#include <pvcui/DateTimeFormatter.h>
#include <ras/StubFileChartData.h>

namespace {

TEST(InstallArcs, LatestNoticeText)
{
    const plat::locale::CScopedLocale us(plat::locale::EnglishUS());
    const pvcui::CDateTimeFormatter formatter(pvcui::CDateTimeFormatter::DateShort, pvcui::CDateTimeFormatter::TimeNone,
                                              pvc::CTimeZone::Utc(), plat::locale::kLocaleUserDefault,
                                              pvc::DaylightModes::Automatic);
    const pvc::CDateTime corrected = pvc::CDateTime::FromUtcFields(2018, 4, 12, 12);
    const struct {
        pvc::CNoticesToMarinersNumber notice;
        pvc::CDateTime correction;
        const wchar_t* text;
    } rows[] = {
        {{2018, 123}, corrected, L"00123 of 2018 (4/12/2018)"},
        {{2018, 123}, pvc::CDateTime(), L"00123 of 2018"},
        {{0, 123}, corrected, L""},
        {{0, 0}, pvc::CDateTime(), L""},
    };
    for (const auto& row : rows) {
        ras::CStubFileChartData stub;
        stub.m_latestNotice = row.notice;
        stub.m_latestCorrectionDate = row.correction;
        EXPECT_EQ(FormatLatestNotice(stub, formatter), row.text) << plat::text::ToUtf8(row.text);
    }
}

} // namespace
