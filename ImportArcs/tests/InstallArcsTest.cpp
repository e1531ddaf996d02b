#include "arcs/ArcCat.h"
#include "arcs/Install_ARCS.h"
#include "ChartLog.h"
#include "cdgen/ArcsCd.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <list>

#include <env/ContextScope.h>
#include <plat/Locale.h>
#include <pvcui/DateTimeFormatter.h>
#include <dag/HorizontalDatumIdentity.h>
#include <qvx/Crc32.h>
#include <qvx/LocaleNumberFormat.h>
#include <plat/gdi/Bitmap.h>
#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Graphics.h>
#include <qvx/ProgressMonitor.h>
#include <ras/ChartDataCache.h>
#include <ras/ChartHeader.h>
#include <ras/ChartDibDraw.h>
#include <ras/StubFileChartData.h>

#include <ChartDrawTestCharts.h>
#include <RencStoreFixture.h>

namespace {

using arcstest::Day;
using arcstest::SCd;

class InstallArcsTest : public rastest::CRencStoreFixture {
protected:

    std::wstring Cd(const SCd& cd, const std::string& name = "cd")
    {
        return plat::text::FromUtf8(arcstest::WriteCd(cd, m_folder.Path() + name).root);
    }
    std::unique_ptr<CInstall_ARCS> Run(const std::wstring& cd, const CInstall_ARCS::CChartNames& charts,
                                       bool catalogueOnly, CInstall_ARCS::CFreeSpaceQuery space = {})
    {
        // A monitor per run: one that gave up after a failure stays so.
        qvx::CProgressMonitor& monitor = m_monitors.emplace_back();
        monitor.SetDestination(0, &m_page);
        monitor.SetDestination(1, &m_run);
        monitor.AddOperations(static_cast<int>(charts.size()));
        return std::make_unique<CInstall_ARCS>(monitor, charts, cd, m_store, catalogueOnly, std::move(space));
    }
    std::wstring Live(const std::wstring& chart) const { return m_store.GetChartsFolder().Combine(chart + L".ras"); }
    static std::vector<std::wstring> Keys(const CInstall_ARCS::CResultMap& map)
    {
        std::vector<std::wstring> keys;
        for (const auto& [key, flag] : map)
            keys.push_back(key);
        return keys;
    }

    const plat::locale::CScopedLocale m_us {plat::locale::EnglishUS()};
    std::list<qvx::CProgressMonitor> m_monitors;
    arcstest::CChartLog m_page;
    arcstest::CChartLog m_run;
};

TEST_F(InstallArcsTest, CatalogueEntriesAreCreatedThenKept)
{
    const std::wstring cd = Cd(arcstest::ThreeChartCd());
    auto run = Run(cd, {L"2182A", L"5011", L"1267"}, true);
    EXPECT_EQ(Keys(run->GetInstalled()), (std::vector<std::wstring> {L"1267", L"2182A", L"5011"})) << "natural order";
    EXPECT_TRUE(run->GetInstalled().at(L"2182A")) << "the catalogue-only flag";
    EXPECT_TRUE(run->GetFailed().empty());
    EXPECT_EQ(m_page.lines.front(), L"Installing ARCS charts from RC1 (5/14/2018)");
    EXPECT_EQ(m_page.Of(L"2182A"), std::vector<std::wstring> {L"Catalogue entry created 01234 of 2018 (4/12/2018) 750,000"});
    EXPECT_EQ(m_run.Of(L"2182A"), std::vector<std::wstring> {L"Catalogue entry created\t01234 of 2018 (4/12/2018)\t750,000"});
    EXPECT_EQ(m_page.Of(L"5011"), std::vector<std::wstring> {L"Catalogue entry created 00001 of 2017 "})
        << "no correction date, no scale";

    const ras::CStubFileChartData a(Live(L"2182A"));
    EXPECT_EQ(a.m_chartNumber, L"2182A");
    EXPECT_EQ(a.m_internationalChartNumber, L"2182A");
    EXPECT_EQ(a.m_rasterIssueDate, Day(2018, 3, 1));
    EXPECT_EQ(a.m_latestCorrectionDate, Day(2018, 4, 12));
    EXPECT_EQ(a.m_editionDate, Day(2017, 6, 1));
    EXPECT_EQ(a.m_latestNotice, pvc::CNoticesToMarinersNumber(2018, 1234));
    EXPECT_EQ(a.m_nativeFormat.Value(), ras::CNativeFormat::ARCS);
    EXPECT_EQ(a.m_installationDisc, (ras::CArcCdIdentity {L"RC1", Day(2018, 3, 1)})) << "the CD holding the chart";
    EXPECT_EQ(a.m_description, L"North Sea, Central Part");
    EXPECT_EQ(a.m_countryOfOrigin.GetText(), L"United Kingdom");
    EXPECT_FALSE(a.m_complete);
    EXPECT_FALSE(a.m_withdrawn);
    EXPECT_TRUE(a.m_furtherFlag);
    EXPECT_EQ(a.m_overviewFactor, 6);
    ASSERT_EQ(a.Panels().size(), 1u) << "only outlines of at least 3 vertices";
    const ras::CStubFilePanelData& outline = *a.Panels()[0];
    EXPECT_EQ(outline.m_panelNumber, 0);
    EXPECT_EQ(outline.m_subPanelNumber, -1);
    EXPECT_EQ(outline.m_scale, 750000);
    EXPECT_EQ(outline.m_description, L"North Sea, Central Part");
    EXPECT_EQ(outline.m_outlineArea.arcs.size(), 3u);
    EXPECT_FALSE(outline.m_shiftCanBeModified);
    EXPECT_EQ(ras::CStubFileChartData(Live(L"5011")).m_installationDisc.description, L"UPDATE");

    // Again: every entry is up to date.
    m_page.lines.clear();
    auto again = Run(cd, {L"2182A", L"5011", L"1267"}, true);
    EXPECT_TRUE(again->GetInstalled().empty());
    EXPECT_EQ(again->GetNotInstalled().size(), 3u);
    for (const wchar_t* chart : {L"2182A", L"5011", L"1267"})
        EXPECT_EQ(m_page.Of(chart), std::vector<std::wstring> {L"Chart catalogue entry is already up to date"});
}

TEST_F(InstallArcsTest, CatalogueEntriesOverWhatTheStoreHolds)
{
    const std::wstring cd = Cd(arcstest::ThreeChartCd());
    const auto stubOf = [](bool complete, bool withdrawn, int32_t series, pvc::CDateTime issue) {
        ras::CStubFileChartData stub;
        stub.m_complete = complete;
        stub.m_withdrawn = withdrawn;
        stub.m_nativeFormat = series;
        stub.m_rasterIssueDate = issue;
        return stub;
    };
    auto full = stubOf(true, false, ras::CNativeFormat::ARCS, Day(2018, 3, 1));
    auto withdrawn = stubOf(false, true, ras::CNativeFormat::ARCS, Day(2019, 1, 1));
    auto seafarer = stubOf(false, false, ras::CNativeFormat::Seafarer, Day(2010, 1, 1));
    WriteStubChart("2182A.ras", full);
    WriteStubChart("5011.ras", withdrawn);
    WriteStubChart("1267.ras", seafarer);
    const auto fullBytes = rastest::ReadAllBytes(plat::text::ToUtf8(Live(L"2182A")));

    auto run = Run(cd, {L"2182A", L"5011", L"1267"}, true);
    EXPECT_EQ(m_page.Of(L"2182A"), std::vector<std::wstring> {L"Chart catalogue entry will not overwrite fully installed chart"});
    EXPECT_EQ(m_page.Of(L"5011"), std::vector<std::wstring> {L"Catalogue entry updated 00001 of 2017 "});
    EXPECT_EQ(m_page.Of(L"1267"),
              std::vector<std::wstring> {L"Seafarer catalogue entry will not be replaced by a ARCS catalogue entry"});
    EXPECT_EQ(Keys(run->GetInstalled()), std::vector<std::wstring> {L"5011"});
    EXPECT_EQ(Keys(run->GetNotInstalled()), (std::vector<std::wstring> {L"1267", L"2182A"}));
    EXPECT_EQ(rastest::ReadAllBytes(plat::text::ToUtf8(Live(L"2182A"))), fullBytes);
    EXPECT_FALSE(ras::CStubFileChartData(Live(L"5011")).m_withdrawn);
}

TEST_F(InstallArcsTest, FailedChartsAndRefusedRuns)
{
    const std::wstring cd = Cd(arcstest::ThreeChartCd());
    // A chart the catalogue does not hold, and names that would leave the store.
    auto run = Run(cd, {L"9999", L"../x", L"a/b", L"2182A"}, true);
    EXPECT_EQ(Keys(run->GetFailed()), (std::vector<std::wstring> {L"9999", L"../x", L"a/b"})) << "natural order";
    EXPECT_EQ(Keys(run->GetInstalled()), std::vector<std::wstring> {L"2182A"});
    const auto problems = [this](const std::wstring& problem) {
        return std::count(m_run.lines.begin(), m_run.lines.end(), problem);
    };
    EXPECT_EQ(problems(L"Failed to read CD catalogue entry"), 1);
    const auto unread = std::find(m_run.lines.begin(), m_run.lines.end(), L"Failed to read CD catalogue entry");
    ASSERT_NE(unread, m_run.lines.end());
    EXPECT_NE((unread + 1)->find(L"9999"), std::wstring::npos) << "the catalogue's message names the chart";
    EXPECT_EQ(problems(L"Invalid chart name"), 2);
    std::vector<std::string> stored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder.Path()))
        if (entry.path().extension() == ".ras")
            stored.push_back(entry.path().lexically_relative(m_folder.Path()).string());
    EXPECT_EQ(stored, std::vector<std::string> {"store/charts/2182A.ras"}) << "nothing else written";

    // Not a chart CD: every chart fails.
    SCd notArcs = arcstest::ThreeChartCd();
    notArcs.marker = "NOTHCRF";
    auto invalid = Run(Cd(notArcs, "other"), {L"2182A", L"5011"}, false);
    EXPECT_EQ(invalid->GetFailed().size(), 2u);
    EXPECT_EQ(problems(L"Invalid installation CD"), 2);

    // A store that may not be changed ends the run before any chart.
    SetVersion(3);
    EXPECT_THROW(Run(cd, {L"5011"}, true), env::CExceptionUser);
    env::ThreadContextTrail().clear();
}

// A Chart CD of two charts with their files written by the chart writer.
class FullInstallTest : public InstallArcsTest {
protected:
    FullInstallTest()
    {
        SCd cd;
        for (const char* name : {"2182A", "5011", "1267"}) {
            arcstest::SChart chart;
            chart.name = name;
            chart.title = std::string("Chart ") + name;
            chart.scale = "50000";
            chart.outline = {{"+5030000", "-00130000"}, {"+5030000", "-00110000"}, {"+5050000", "-00110000"}};
            cd.charts.push_back(chart);
        }
        m_fields.numberText = "2182a";
        const arcstest::SLayout layout = arcstest::WriteChartCd(
            cd, m_folder.Path() + "cd",
            [this](const arcstest::SChart& chart) {
                arcstest::SChartFileFields fields = m_fields;
                fields.twoPanels = chart.name == "1267";
                return fields;
            },
            m_folder.Path() + "writer");
        m_cd = plat::text::FromUtf8(layout.root);
    }
    std::unique_ptr<CInstall_ARCS> Install(const CInstall_ARCS::CChartNames& charts,
                                           CInstall_ARCS::CFreeSpaceQuery space = [](const std::wstring&) {
                                               return 1e12;
                                           })
    {
        return Run(m_cd, charts, false, std::move(space));
    }
    std::string CdFile(const std::string& chart, const std::string& extension) const
    {
        return plat::text::ToUtf8(m_cd) + "RASCHTS/" + arcstest::GroupOf(chart) + "/" + chart + "/" + chart + "." +
               extension;
    }

    std::wstring m_cd;
    arcstest::SChartFileFields m_fields;
};

TEST_F(FullInstallTest, ChartsAreInstalledWithTheirStubs)
{
    auto run = Install({L"2182A", L"5011", L"1267"});
    EXPECT_EQ(Keys(run->GetInstalled()), (std::vector<std::wstring> {L"1267", L"2182A", L"5011"}));
    EXPECT_FALSE(run->GetInstalled().at(L"2182A")) << "not catalogue-only";
    EXPECT_TRUE(run->GetFailed().empty());
    EXPECT_EQ(m_page.Of(L"2182A"), std::vector<std::wstring> {L"Installed chart issued 3/1/2018 01234 of 2018 50,000"});
    EXPECT_EQ(m_run.Of(L"2182A"), std::vector<std::wstring> {L"Installed chart issued 3/1/2018\t01234 of 2018\t50,000"});

    std::set<std::wstring> names;
    for (const auto& [name, bytes] : rastest::ContainerEntries(Live(L"2182A")))
        names.insert(name);
    EXPECT_EQ(names, (std::set<std::wstring> {L"chr", L"chi", L"lor", L"loi", L"pal", L"hdr", L"p00", L"n00", L"snarcs"}));
    EXPECT_EQ(rastest::ContainerEntryBytes(m_store.GetChartsFolder().Combine(L"2182A.CHR")),
              rastest::ReadAllBytes(CdFile("2182A", "CHR")));
    // The catalogue's CRC fields are those of the installed copy.
    for (const wchar_t* chart : {L"2182A", L"1267"}) {
        ras::CArcCat catalogue;
        ASSERT_EQ(catalogue.Read(m_cd + L"CHARTCAT/", chart, 110), 0);
        uint32_t index = 0;
        uint32_t raster = 0;
        ras::CChartHeader(m_store.GetChartsFolder().AsString(), chart, true).VerifyInternalFiles(index, raster, false, false);
        EXPECT_EQ(index, catalogue.GetCRCIndex()) << plat::text::ToUtf8(chart);
        EXPECT_EQ(raster, catalogue.GetCRCRaster()) << plat::text::ToUtf8(chart);
        EXPECT_NE(catalogue.GetCRCIndex(), 0u);
    }

    const ras::CStubFileChartData stub(Live(L"2182A"));
    EXPECT_EQ(stub.m_chartNumber, L"2182A");
    EXPECT_EQ(stub.m_internationalChartNumber, L"2182A") << "upper-cased";
    EXPECT_EQ(stub.m_rasterIssueDate, Day(2018, 3, 1));
    EXPECT_EQ(stub.m_editionDate, Day(2017, 6, 1));
    EXPECT_TRUE(stub.m_latestCorrectionDate.IsNull());
    EXPECT_EQ(stub.m_latestNotice, pvc::CNoticesToMarinersNumber(2018, 1234));
    EXPECT_EQ(stub.m_nativeFormat.Value(), ras::CNativeFormat::ARCS);
    EXPECT_EQ(stub.m_installationDisc, (ras::CArcCdIdentity {L"RC1", Day(2018, 5, 14)})) << "the CD read";
    EXPECT_EQ(stub.m_description, L"Chart 2182A");
    EXPECT_EQ(stub.m_firstProducer.GetText(), L"United Kingdom");
    EXPECT_EQ(stub.m_secondProducer.GetText(), L"France");
    EXPECT_TRUE(stub.m_complete);
    EXPECT_FALSE(stub.m_withdrawn);
    EXPECT_EQ(stub.m_overviewFactor, 6);
    ASSERT_EQ(stub.Panels().size(), 1u);
    const ras::CStubFilePanelData& panel = *stub.Panels()[0];
    EXPECT_EQ(panel.m_panelNumber, 0);
    EXPECT_EQ(panel.m_subPanelNumber, -1) << "a single sub-panel";
    EXPECT_EQ(panel.m_scale, 50000);
    EXPECT_GE(panel.m_pixelOutline.GetVertices().size(), 3u);
    EXPECT_GE(panel.m_outlineArea.arcs.size(), 3u);
    EXPECT_NEAR(panel.m_outlineArea.rect.CentrePoint().Lat(), 50.5, 0.5) << "placed where the writer put it";
    EXPECT_TRUE(std::filesystem::is_empty(plat::text::ToUtf8(m_store.GetWorkingFolder().AsString())));

    // Two panels, the second of two sub-panels.
    names.clear();
    for (const auto& [name, bytes] : rastest::ContainerEntries(Live(L"1267")))
        names.insert(name);
    EXPECT_EQ(names, (std::set<std::wstring> {L"chr", L"chi", L"lor", L"loi", L"pal", L"hdr", L"p00", L"n00", L"p01",
                                              L"n01", L"snarcs"}));
    const ras::CStubFileChartData two(Live(L"1267"));
    std::vector<std::pair<int32_t, int32_t>> numbers;
    bool allWgs84 = true;
    for (const auto& p : two.Panels()) {
        numbers.emplace_back(p->m_panelNumber, p->m_subPanelNumber);
        allWgs84 = allWgs84 && !p->m_shiftCanBeModified;
    }
    EXPECT_EQ(numbers, (std::vector<std::pair<int32_t, int32_t>> {{0, -1}, {1, 0}, {1, 1}}));
    EXPECT_EQ(two.m_furtherFlag, allWgs84);
    EXPECT_FALSE(two.Panels()[1]->m_shiftCanBeModified) << "panel 1 is on WGS84";
    EXPECT_EQ(two.Panels()[1]->m_horizontalDatum, dag::FindHorDatumIdentity(L"WGE"));
    EXPECT_EQ(two.Panels()[1]->m_scale, 12500);
    EXPECT_EQ(two.GetScale(), 75000) << "the main panel's";
    const plat::gdi::RectL left = two.Panels()[1]->m_pixelOutline.GetBounds();
    const plat::gdi::RectL right = two.Panels()[2]->m_pixelOutline.GetBounds();
    EXPECT_LT(left.left, right.left) << "the inset's two halves";

    // Again: every chart is up to date.
    m_page.lines.clear();
    const auto before = rastest::ReadAllBytes(plat::text::ToUtf8(Live(L"2182A")));
    auto again = Install({L"2182A", L"5011", L"1267"});
    EXPECT_EQ(again->GetNotInstalled().size(), 3u);
    EXPECT_EQ(m_page.Of(L"5011"), std::vector<std::wstring> {L"Issued on 3/1/2018 does not need replacing"});
    EXPECT_EQ(rastest::ReadAllBytes(plat::text::ToUtf8(Live(L"2182A"))), before);
}

// The installed charts open in the SDK and draw; the picture is written
// beside the tests ("importarcs_installed_1267.png") to be looked at.
TEST_F(FullInstallTest, InstalledChartsOpenAndDrawInTheSdk)
{
    Install({L"2182A", L"1267"});
    ras::CChartDataCache cache(m_store.RootFolder().AsString());
    ras::CChartDibDraw target;
    target.SetRect({0, 0, 1100, 760});
    target.OpenChart(cache.Load(L"1267"));
    ASSERT_TRUE(target.ChartData());
    EXPECT_EQ(target.ChartSize(), (plat::gdi::Size {1097, 757}));
    EXPECT_NE(target.PanelGeoPix(257), nullptr) << "the inset panel";

    const plat::gdi::RectL r = target.GetRect();
    auto file = plat::gdi::DeviceContext::CreatePng(std::string(QV_BINARY_DIR) + "/importarcs_installed_1267.png",
                                                    r.right - r.left, r.bottom - r.top);
    {
        plat::gdi::Graphics g(*file);
        target.Draw(g);
        g.Flush();
    }
    file->Close();
    auto image = plat::gdi::DeviceContext::CreateImage(r.right - r.left, r.bottom - r.top);
    {
        plat::gdi::Graphics g(*image);
        g.Clear(0xFF000000);
        target.Draw(g);
        g.Flush();
    }
    const auto snapshot = image->Snapshot();
    const auto at = [&](int x, int y) {
        plat::gdi::ARGB colour = 0;
        snapshot->GetPixel(x, y, colour);
        return colour & 0xFFFFFF;
    };
    const auto rgb = [](int index) {
        return rastest::CDrawTestChart::Rgb(rastest::CDrawTestChart::DayColours()[static_cast<size_t>(index)]);
    };
    EXPECT_EQ(at(10, 10), rgb(rastest::CDrawTestChart::Pixel(10, 10))) << "sea";
    EXPECT_EQ(at(800, 500), rgb(rastest::CDrawTestChart::Pixel(800, 500))) << "the inset";
    EXPECT_EQ(at(630, 130), rgb(rastest::CDrawTestChart::Red));

    target.OpenChart(cache.Load(L"2182A"));
    EXPECT_EQ(target.ChartSize(), (plat::gdi::Size {500, 300}));
}

TEST_F(FullInstallTest, WhatTheStoreHoldsDecides)
{
    // A catalogue entry is replaced by the full chart; a Seafarer chart of
    // the same name is left alone.
    Run(m_cd, {L"2182A"}, true);
    ras::CStubFileChartData seafarer;
    seafarer.m_nativeFormat = ras::CNativeFormat::Seafarer;
    seafarer.m_complete = true;
    WriteStubChart("5011.ras", seafarer);
    const auto seafarerBytes = rastest::ReadAllBytes(plat::text::ToUtf8(Live(L"5011")));
    m_page.lines.clear();
    auto run = Install({L"2182A", L"5011"});
    EXPECT_EQ(m_page.Of(L"2182A"),
              std::vector<std::wstring> {L"Replaced catalogue entry with full chart issued 3/1/2018 01234 of 2018 50,000"});
    EXPECT_EQ(m_page.Of(L"5011"), std::vector<std::wstring> {L"Seafarer chart will not be replaced by a ARCS chart"});
    EXPECT_EQ(Keys(run->GetNotInstalled()), std::vector<std::wstring> {L"5011"});
    EXPECT_EQ(rastest::ReadAllBytes(plat::text::ToUtf8(Live(L"5011"))), seafarerBytes);

    // A full chart of the same day is kept; one a day older is replaced.
    ras::CStubFileChartData older(Live(L"2182A"));
    older.m_rasterIssueDate = Day(2018, 2, 28);
    older.StoreToContainer(Live(L"2182A"));
    m_page.lines.clear();
    Install({L"2182A"});
    EXPECT_EQ(m_page.Of(L"2182A"),
              std::vector<std::wstring> {L"Replaced chart issued 2/28/2018 with 3/1/2018 01234 of 2018 50,000"});
    ras::CStubFileChartData later(Live(L"2182A"));
    later.m_rasterIssueDate = Day(2018, 3, 1) + 0.5;
    later.StoreToContainer(Live(L"2182A"));
    m_page.lines.clear();
    Install({L"2182A"});
    EXPECT_EQ(m_page.Of(L"2182A"), std::vector<std::wstring> {L"Issued on 3/2/2018 does not need replacing"})
        << "12 hours later (midnight), current schema";

    // The same day in an older stub schema is rewritten.
    std::vector<uint8_t> stubBytes = rastest::ContainerEntryBytes(Live(L"2182A"));
    stubBytes.resize(stubBytes.size() - 2);
    rastest::Put32(stubBytes, 0, 12);
    rastest::PutContainerEntry(Live(L"2182A"), stubBytes);
    ASSERT_FALSE(ras::CStubFileChartData(Live(L"2182A")).IsCurrentSchema());
    m_page.lines.clear();
    Install({L"2182A"});
    EXPECT_EQ(m_page.Of(L"2182A"), std::vector<std::wstring> {
                                       L"Replaced old format chart issued 3/2/2018 with 3/1/2018 01234 of 2018 50,000"});
    EXPECT_TRUE(ras::CStubFileChartData(Live(L"2182A")).IsCurrentSchema());
}

// Chart results go to the page and the run log only; the store's upgrade
// also reaches the technical log.
TEST_F(FullInstallTest, TheTechnicalLogGetsTheUpgradeAlone)
{
    SetVersion(1);
    arcstest::CChartLog technical;
    qvx::CProgressMonitor& monitor = m_monitors.emplace_back();
    monitor.SetDestination(0, &m_page);
    monitor.SetDestination(1, &m_run);
    monitor.SetDestination(2, &technical);
    monitor.AddOperations(1);
    // The volume's own free space asked (nothing injected).
    const CInstall_ARCS run(monitor, {L"2182A"}, m_cd, m_store, false);
    EXPECT_EQ(Keys(run.GetInstalled()), std::vector<std::wstring> {L"2182A"});
    const std::wstring upgrade = L"Raster chart folder upgraded to version 2 from version 1";
    EXPECT_EQ(technical.lines, std::vector<std::wstring> {upgrade});
    for (const arcstest::CChartLog* log : {&m_page, &m_run}) {
        EXPECT_EQ(std::count(log->lines.begin(), log->lines.end(), upgrade), 1);
        EXPECT_EQ(log->Of(L"2182A").size(), 1u);
    }
}

TEST_F(FullInstallTest, DiskSpaceIsCheckedAgainstTheNeed)
{
    double needed = 0.0;
    for (const char* extension : {"CHR", "CHI", "LOR", "LOI", "PAL", "HDR", "P00", "N00"})
        needed += static_cast<double>(rastest::ReadAllBytes(CdFile("2182A", extension)).size()) + 16384.0;
    needed *= 1.1 * 2.0; // a new chart
    auto tight = Install({L"2182A"}, [&](const std::wstring&) { return needed - 1.0; });
    EXPECT_EQ(Keys(tight->GetFailed()), std::vector<std::wstring> {L"2182A"});
    const auto at = std::find(m_run.lines.begin(), m_run.lines.end(), L"Insufficient disk space");
    ASSERT_NE(at, m_run.lines.end());
    EXPECT_EQ(*(at + 1), m_store.RootFolder().AsString() + L": " + qvx::FormatIntegerForLocale(needed - 1.0) + L" < " +
                             qvx::FormatIntegerForLocale(needed))
        << "the store is named";
    EXPECT_FALSE(std::filesystem::exists(plat::text::ToUtf8(Live(L"2182A"))));

    auto exact = Install({L"2182A"}, [&](const std::wstring&) { return needed; });
    EXPECT_EQ(Keys(exact->GetInstalled()), std::vector<std::wstring> {L"2182A"});
}

// Asks for a cancel once the chart's copying has begun.
class CCancelDuringCopy : public qvx::CProgressMonitor {
protected:
    void ShowProgress(int percent, int overallPercent, const std::wstring& action) override
    {
        qvx::CProgressMonitor::ShowProgress(percent, overallPercent, action);
        if (percent >= 40)
            RequestCancel();
    }
};

TEST_F(FullInstallTest, FailuresLeaveTheLiveChartAsItWas)
{
    Install({L"2182A", L"5011"});
    const auto before = rastest::ReadAllBytes(plat::text::ToUtf8(Live(L"2182A")));
    const auto older = [this] {
        ras::CStubFileChartData stub(Live(L"2182A"));
        stub.m_rasterIssueDate = Day(2017, 1, 1);
        stub.StoreToContainer(Live(L"2182A"));
        return rastest::ReadAllBytes(plat::text::ToUtf8(Live(L"2182A")));
    };
    const auto live = older();
    ASSERT_NE(live, before);

    // One byte changed in the CD's raster.
    auto raster = rastest::ReadAllBytes(CdFile("2182A", "CHR"));
    raster[raster.size() / 2] ^= 0x01;
    rastest::WriteAllBytes(CdFile("2182A", "CHR"), raster);
    auto damaged = Install({L"2182A"});
    EXPECT_EQ(Keys(damaged->GetFailed()), std::vector<std::wstring> {L"2182A"});
    EXPECT_NE(std::find(m_run.lines.begin(), m_run.lines.end(), L"An internal file has a CRC inconsistency"),
              m_run.lines.end());
    EXPECT_EQ(rastest::ReadAllBytes(plat::text::ToUtf8(Live(L"2182A"))), live);
    EXPECT_FALSE(std::filesystem::exists(plat::text::ToUtf8(m_store.GetWorkingFolder().Combine(L"2182A.ras"))))
        << "the refused copy is not left in the working folder";
    raster[raster.size() / 2] ^= 0x01;
    rastest::WriteAllBytes(CdFile("2182A", "CHR"), raster);

    // An index listing a record longer than the check's buffer (its own
    // CRC made right, so the record itself is what fails).
    const auto index = rastest::ReadAllBytes(CdFile("2182A", "CHI"));
    auto longRecord = index;
    longRecord[2] = static_cast<uint8_t>(20000 & 0xFF);
    longRecord[3] = static_cast<uint8_t>(20000 >> 8);
    const uint32_t crc = qvx::UpdateCrc32(0, longRecord.data(), longRecord.size() - 4);
    for (int i = 0; i < 4; ++i)
        longRecord[longRecord.size() - 4 + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (8 * i));
    rastest::WriteAllBytes(CdFile("2182A", "CHI"), longRecord);
    m_run.lines.clear();
    auto tooLong = Install({L"2182A"});
    EXPECT_EQ(Keys(tooLong->GetFailed()), std::vector<std::wstring> {L"2182A"});
    EXPECT_NE(std::find(m_run.lines.begin(), m_run.lines.end(), L"An internal file could not be read correctly"),
              m_run.lines.end());
    EXPECT_EQ(rastest::ReadAllBytes(plat::text::ToUtf8(Live(L"2182A"))), live);
    rastest::WriteAllBytes(CdFile("2182A", "CHI"), index);

    // A panel file missing on the CD: the main panel's, and the second
    // panel's of the chart of two.
    std::filesystem::rename(CdFile("2182A", "P00"), CdFile("2182A", "P00.gone"));
    auto missing = Install({L"2182A"});
    EXPECT_EQ(Keys(missing->GetFailed()), std::vector<std::wstring> {L"2182A"});
    EXPECT_EQ(rastest::ReadAllBytes(plat::text::ToUtf8(Live(L"2182A"))), live);
    std::filesystem::rename(CdFile("2182A", "P00.gone"), CdFile("2182A", "P00"));
    Install({L"1267"});
    ras::CStubFileChartData twoPanels(Live(L"1267"));
    twoPanels.m_rasterIssueDate = Day(2017, 1, 1);
    twoPanels.StoreToContainer(Live(L"1267"));
    const auto liveTwoPanels = rastest::ReadAllBytes(plat::text::ToUtf8(Live(L"1267")));
    std::filesystem::remove(CdFile("1267", "P01"));
    auto missingSecond = Install({L"1267"});
    EXPECT_EQ(Keys(missingSecond->GetFailed()), std::vector<std::wstring> {L"1267"});
    EXPECT_EQ(rastest::ReadAllBytes(plat::text::ToUtf8(Live(L"1267"))), liveTwoPanels);

    // A cancel during the chart: stopped, which is no failure.
    CCancelDuringCopy cancelling;
    cancelling.AddOperations(1);
    const CInstall_ARCS cancelled(cancelling, {L"2182A"}, m_cd, m_store, false, [](const std::wstring&) { return 1e12; });
    EXPECT_TRUE(cancelled.GetFailed().empty());
    EXPECT_TRUE(cancelled.GetFailures().empty());
    EXPECT_EQ(cancelled.GetStopped(), arcs::CStoppedCharts {L"2182A"});
    EXPECT_EQ(rastest::ReadAllBytes(plat::text::ToUtf8(Live(L"2182A"))), live);
    env::ThreadContextTrail().clear();
}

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
