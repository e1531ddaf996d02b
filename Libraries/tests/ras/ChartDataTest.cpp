/*
 * Writes small charts into a temporary folder, opens them with CChartData and checks the panels,
 * coordinate maps, update areas and keep-in-memory answer that result. Some tests then alter
 * single container entries or the stub and open the chart again, to show what the change does or
 * why the opening is refused. The writer subclasses vary one property of the minimal chart each.
 * Positions from the maps are in arc seconds, hence the factors of 3600.
 */
#include <ras/ChartData.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/Text.h>
#include <qvx/AppRegistry.h>
#include <ras/ArcMultiFile.h>
#include <ras/ManualDatumShift.h>
#include <ras/StubFilePanelData.h>

#include <qvtest/ras/MinimalChart.h>
#include "RasTestSupport.h"

namespace {

using ras::CArcMultiFile;
using ras::CChartData;
using ras::CMultiFile;

// Native polynomials only: the panel's shift may be set by hand.
class CNativeOnlyChart : public rastest::CMinimalChart {
public:
    using rastest::CMinimalChart::CMinimalChart;
    // Leaves the WGS84 polynomials untouched while the override below supplies the native ones. A
    // chart written this way opens with NoShift instead of ChartShift.
    void GetPolynomials(int, int, ras::CArcPolyCoef&, ras::CArcPolyCoef&) override {}
    void GetNativePolynomials(int p, int q, ras::CArcPolyCoef& pixelToGeo, ras::CArcPolyCoef& geoToPixel) override
    {
        CArcCreate::GetPolynomials(p, q, pixelToGeo, geoToPixel);
    }
};

// A main panel and a second panel file of two sub-panels side by side.
class CSplitChart : public rastest::CMinimalChart {
public:
    using rastest::CMinimalChart::CMinimalChart;
    // One sub-panel in the first panel file and two in the second, so the stub lists three panels.
    void GetSubPanelCounts(std::vector<int32_t>& counts) override { counts = {1, 2}; }
    void GetPanelOutline(int panel, int subPanel, std::vector<plat::gdi::Point>& o) override
    {
        if (panel == 0)
            return CArcCreate::GetPanelOutline(panel, subPanel, o);
        // The squares span x 100 to 200 and x 200 to 300, both with y from 100 to 200. They share
        // the edge x = 200, which lets the merge test join them into one outline.
        const int32_t left = subPanel == 0 ? 100 : 200;
        o = {{left, 100}, {left + 100, 100}, {left + 100, 200}, {left, 200}};
    }
    // One name for both sub-panels, so that they may merge.
    std::wstring GetPanelName(const std::wstring& title, int panel, int subPanel) override
    {
        return CArcCreate::GetPanelName(title, panel, panel == 0 ? subPanel : 0);
    }
};

void ChartDataPixelToGeo(const ras::CPixelPolyMap& map, double x, double y, double& lon, double& lat)
{
    // The block found is used as an index without a test, so the point passed in must lie in one
    // of the map's blocks.
    map.Blocks()[static_cast<size_t>(map.FindBlock(x, y))].Evaluate(x, y, lon, lat);
}

void ChartDataGeoToPixel(const ras::CGeoPolyMap& map, double lon, double lat, double& x, double& y)
{
    map.Blocks()[static_cast<size_t>(map.FindBlock(lon, lat))].Evaluate(lon, lat, x, y);
}

class ChartData : public testing::Test {
protected:
    // Manual datum shifts and other settings go through the application key, so each test has its
    // own temporary registry. The destructor resets the key before that registry is destroyed.
    ChartData() { qvx::SetApplicationRegistryKey(L"Quarvane", L"RasChartDataTest"); }
    ~ChartData() override { qvx::SetApplicationRegistryKey(L""); }

    std::wstring Folder() const { return m_folder.Wide(""); }

    rastest::CTempRegistry m_registry;
    rastest::CTempFolder m_folder;
};

TEST_F(ChartData, WrittenChartOpensWithItsPanelsPaletteAndRasters)
{
    rastest::CMinimalChart written(L"Q1234", Folder());
    ASSERT_TRUE(written.Create());
    const CChartData chart(Folder(), L"Q1234");
    EXPECT_EQ(chart.m_chart.m_chartNumber, L"Q1234");
    EXPECT_EQ(chart.m_overviewFactor, 6);
    EXPECT_NEAR(chart.m_nominalPixelSize.GetMetres(), 200e-6, 1e-12);
    EXPECT_TRUE(chart.KeepInMemory());
    // The palette bytes must equal the container's "pal" entry exactly.
    EXPECT_EQ(chart.PaletteBytes(), rastest::ContainerEntries(m_folder.Wide("Q1234.ras")).at(L"pal"));
    const auto palette = chart.CreatePalette();
    ASSERT_NE(palette, nullptr);
    ras::SDisplayParams night;
    night.ePal = 4;
    EXPECT_TRUE(chart.ApplyPaletteSettings(*palette, night));
    EXPECT_TRUE(chart.ApplyPaletteSettings(*palette, ras::SDisplayParams{}));
    ras::SDisplayParams unknown;
    unknown.ePal = 99;
    EXPECT_FALSE(chart.ApplyPaletteSettings(*palette, unknown)) << "no such palette";
    // The full-size raster needs four tile columns, while the overview, a sixth of the size, fits
    // in one.
    EXPECT_EQ(chart.DrawInit(true).TileColumns(), 4);
    EXPECT_EQ(chart.DrawInit(false).TileColumns(), 1);
    EXPECT_TRUE(chart.m_fullUpdateRects.empty());
    ASSERT_EQ(chart.m_panels.size(), 1u);
    const ras::CChartPanelGeometry& panel = chart.m_panels[0];
    EXPECT_EQ(panel.outline.GetVertices().size(), 4u);
    EXPECT_TRUE(panel.excluded.empty());
    EXPECT_EQ(panel.shiftState, ras::ChartShift) << "the writer gave WGS84 polynomials";
    EXPECT_EQ(panel.scale, chart.m_chart.Panels()[0]->m_scale);
    EXPECT_EQ(panel.datum.Code(), L"UND");
    // Panel numbers start at 256, so a chart with one panel has notes for 256 and none for 257.
    EXPECT_NE(chart.PanelNotes(256), nullptr);
    EXPECT_EQ(chart.PanelNotes(257), nullptr);

    // Pixel (0, 300) is the writer's reference position, 50.5 N 1.25 W; the
    // maps take it there and back.
    double lon = 0.0;
    double lat = 0.0;
    ChartDataPixelToGeo(panel.wgs84PixelToGeo, 0.0, 300.0, lon, lat);
    EXPECT_NEAR(lat, 50.5 * 3600.0, 1e-6);
    EXPECT_NEAR(lon, -1.25 * 3600.0, 1e-6);
    double x = 0.0;
    double y = 0.0;
    // 36 arc seconds are 0.01 degrees. The point lies off the reference position in both
    // directions, so a map that mixed up its axes or signs would not bring it back.
    ChartDataGeoToPixel(panel.nativeGeoToPixel, lon + 36.0, lat - 36.0, x, y);
    double backLon = 0.0;
    double backLat = 0.0;
    ChartDataPixelToGeo(panel.nativePixelToGeo, x, y, backLon, backLat);
    EXPECT_NEAR(backLon, lon + 36.0, 1e-6);
    EXPECT_NEAR(backLat, lat - 36.0, 1e-6);
}

TEST_F(ChartData, ManualShiftMovesTheWgs84MapsOnly)
{
    CNativeOnlyChart written(L"Q77", Folder());
    ASSERT_TRUE(written.Create());
    {
        // Opened before any shift is stored, as the baseline. The scope closes this chart before
        // the registry is written.
        const CChartData plain(Folder(), L"Q77");
        ASSERT_EQ(plain.m_panels.size(), 1u);
        EXPECT_EQ(plain.m_panels[0].shiftState, ras::NoShift);
    }
    const auto stubPanel = ras::CStubFileChartData(m_folder.Wide("Q77.ras")).Panels()[0];
    // The shift is stored for this panel under its chart, panel and sub-panel numbers, all read
    // from the stub, so the opening below looks it up under the same numbers.
    ASSERT_TRUE(stubPanel->m_shiftCanBeModified);
    ras::SManualDatumShift shift;
    // The first value is the latitude shift in degrees: 0.001 x 3600 = 3.6 arc seconds. The WGS84
    // latitude comes out that much smaller than the native one, and the longitude is unchanged.
    shift.point.Set(0.001, 0.0);
    shift.isSet = true;
    ras::WriteManualDatumShift(L"Q77", stubPanel->m_panelNumber, stubPanel->m_subPanelNumber, shift);

    const CChartData chart(Folder(), L"Q77");
    const ras::CChartPanelGeometry& panel = chart.m_panels[0];
    EXPECT_EQ(panel.shiftState, ras::ManualShiftSet);
    for (const auto& [px, py] : {std::pair{0.0, 300.0}, std::pair{250.0, 120.0}}) {
        double nativeLon = 0.0, nativeLat = 0.0, wgsLon = 0.0, wgsLat = 0.0;
        ChartDataPixelToGeo(panel.nativePixelToGeo, px, py, nativeLon, nativeLat);
        ChartDataPixelToGeo(panel.wgs84PixelToGeo, px, py, wgsLon, wgsLat);
        EXPECT_NEAR(wgsLat, nativeLat - 3.6, 1e-6) << "3.6 seconds south";
        EXPECT_NEAR(wgsLon, nativeLon, 1e-6);
        double x = 0.0, y = 0.0;
        // The inverse WGS84 map has to carry the same shift. Were it left native, the shifted
        // position would not return to its starting pixel.
        ChartDataGeoToPixel(panel.wgs84GeoToPixel, wgsLon, wgsLat, x, y);
        EXPECT_NEAR(x, px, 1e-6);
        EXPECT_NEAR(y, py, 1e-6);
    }
}

TEST_F(ChartData, InsetIsExcludedFromTheMainPanel)
{
    CSplitChart written(L"S5", Folder());
    ASSERT_TRUE(written.Create());
    const CChartData chart(Folder(), L"S5");
    // Here the stub lists both sub-panels, so they stay separate and each cuts its own hole in the
    // main panel. Compare the next test, where they merge.
    ASSERT_EQ(chart.m_panels.size(), 3u) << "the stub's three panels, one record each";
    ASSERT_EQ(chart.m_panels[0].excluded.size(), 2u);
    EXPECT_EQ(chart.m_panels[0].excluded[0].GetVertices(), chart.m_panels[1].outline.GetVertices());
    EXPECT_TRUE(chart.m_panels[1].excluded.empty()) << "the reverse is not tested";
    EXPECT_TRUE(chart.m_panels[2].excluded.empty());
    EXPECT_NE(chart.PanelNotes(257), nullptr);
    EXPECT_NE(chart.PanelNotes(258), nullptr);
}

TEST_F(ChartData, SubPanelsMergeWhenTheStubListsThePanelFileOnce)
{
    CSplitChart written(L"S6", Folder());
    ASSERT_TRUE(written.Create());
    const std::wstring container = m_folder.Wide("S6.ras");
    const ras::CStubFileChartData stub(container);
    ASSERT_EQ(stub.Panels().size(), 3u);
    // Rebuilds the stub with the second panel file listed once although that file still holds two
    // sub-panels. m_complete has to be set, because a stub without it is refused as a catalogue
    // entry.
    ras::CStubFileChartData trimmed;
    trimmed.m_chartNumber = stub.m_chartNumber;
    trimmed.m_complete = true;
    trimmed.AddPanel(stub.Panels()[0]);
    trimmed.AddPanel(stub.Panels()[1]);
    trimmed.StoreToContainer(container);

    const CChartData chart(Folder(), L"S6");
    ASSERT_EQ(chart.m_panels.size(), 2u);
    // Two squares have eight corners. The ends of the shared edge, (200, 100) and (200, 200),
    // coincide in pairs, which leaves six vertices.
    EXPECT_EQ(chart.m_panels[1].outline.GetVertices().size(), 6u) << "two squares sharing an edge";
    // Both sub-panels carry the chart's one linear georeferencing.
    for (const auto& [x, y] : {std::pair{150.0, 150.0}, std::pair{250.0, 150.0}}) {
        // x = 150 lies in the first square and x = 250 in the second, so both parts of the merged
        // panel's map are tried.
        double lon = 0.0, lat = 0.0, mainLon = 0.0, mainLat = 0.0;
        ChartDataPixelToGeo(chart.m_panels[1].wgs84PixelToGeo, x, y, lon, lat);
        ChartDataPixelToGeo(chart.m_panels[0].wgs84PixelToGeo, x, y, mainLon, mainLat);
        EXPECT_NEAR(lon, mainLon, 1e-6);
        EXPECT_NEAR(lat, mainLat, 1e-6);
    }
    // The merged panel is excluded as one area, where two separate sub-panels gave two.
    ASSERT_EQ(chart.m_panels[0].excluded.size(), 1u);
    EXPECT_EQ(chart.m_panels[0].excluded[0].GetVertices(), chart.m_panels[1].outline.GetVertices());
}

TEST_F(ChartData, UpdateTilesOnlyWithACorrectionDate)
{
    rastest::CMinimalChart written(L"U1", Folder());
    ASSERT_TRUE(written.Create());
    const std::wstring container = m_folder.Wide("U1.ras");
    // Update tiles at column 1, row 0 and column 0, row 2.
    rastest::PutContainerEntry(m_folder.Wide("U1.upr"), {1, 2, 3, 4, 5, 6, 7, 8});
    {
        const CChartData chart(Folder(), L"U1");
        EXPECT_TRUE(chart.m_fullUpdateRects.empty()) << "no correction date";
        // The update data is in the container already, but without a correction date in the stub
        // it is ignored, and the missing index is no error either.
        EXPECT_EQ(chart.DrawInit(true).File(ras::CArcDrawInit::kUpdateData), nullptr);
    }
    ras::CStubFileChartData stub(container);
    // From here on the chart counts as corrected, so the update data is used and its index becomes
    // compulsory.
    stub.m_latestCorrectionDate = pvc::CDateTime::FromUtcFields(2024, 5, 17);
    stub.StoreToContainer(container);
    {
        const auto [problem, detail] = rastest::FailureOf([&] { CChartData chart(Folder(), L"U1"); });
        EXPECT_EQ(problem, L"An internal file is missing") << "upr without upi";
        EXPECT_TRUE(detail.ends_with(L"U1.UPI"));
        // Empties the trail the failed opening left on this thread, so it does not stay behind for
        // later checks.
        env::TakeContextTrail(env::ThreadContextTrail());
    }
    rastest::PutContainerEntry(m_folder.Wide("U1.upi"), {1, 0, 4, 0, 0, 0, 0, 0, 0, 2, 4, 0, 4, 0, 0, 0, 9});
    const CChartData chart(Folder(), L"U1");
    // Tiles are 128 pixels wide and each area starts one pixel before its tile, but not below 0.
    // Column 1 gives 128 - 1 = 127 to 256, and row 2 gives 256 - 1 = 255 to 384.
    EXPECT_EQ(chart.m_fullUpdateRects, (std::vector<plat::gdi::RectL>{{127, 0, 256, 128}, {0, 255, 128, 384}}));
    // The same areas at a sixth, truncated, again starting one pixel early: 128 / 6 = 21 gives 20,
    // 256 / 6 = 42 gives 41, and the ends are 42, 21 and 64.
    EXPECT_EQ(chart.m_overviewUpdateRects, (std::vector<plat::gdi::RectL>{{20, 0, 42, 21}, {0, 41, 21, 64}}));
    EXPECT_NE(chart.DrawInit(true).File(ras::CArcDrawInit::kUpdateData), nullptr);
    // The update tiles belong to the full-size raster, so drawing the overview gets no update
    // file.
    EXPECT_EQ(chart.DrawInit(false).File(ras::CArcDrawInit::kUpdateData), nullptr);
    EXPECT_EQ(chart.UpdatedAreas(true, 256), chart.m_fullUpdateRects);
    EXPECT_EQ(chart.UpdatedAreas(false, 256), chart.m_overviewUpdateRects);
    // Every edge is scaled by 100 / 256 and truncated: 255 becomes 99, 128 becomes 50 and 384
    // becomes 150.
    EXPECT_EQ(chart.UpdatedAreas(true, 100), (std::vector<plat::gdi::RectL>{{49, 0, 100, 50}, {0, 99, 50, 150}}))
        << "127 x 100 / 256 truncates to 49";
}

TEST_F(ChartData, OtherKindsAreKeptInMemoryUpToFiveMebibytes)
{
    class CGeoTiffChart : public rastest::CMinimalChart {
    public:
        using rastest::CMinimalChart::CMinimalChart;
        // The format decides whether the size limit applies, so this chart is judged by its
        // container's size.
        ras::CNativeFormat GetNativeFormat() override { return ras::CNativeFormat(ras::CNativeFormat::GeoTIFF); }
    };
    CGeoTiffChart written(L"G6", Folder());
    ASSERT_TRUE(written.Create());
    const auto entries = rastest::ContainerEntries(m_folder.Wide("G6.ras"));
    // The same entries and a dummy one of the given size, in a container of their own.
    const auto build = [&](const std::string& sub, size_t dummy) {
        std::filesystem::create_directories(m_folder.Utf8(sub));
        const std::wstring folder = m_folder.Wide(sub + "/");
        // The entry listed as "snarcs" is written back under the .ras name; the others use their
        // own name as the extension.
        for (const auto& [name, bytes] : entries)
            rastest::PutContainerEntry(folder + L"G6." + (name == L"snarcs" ? std::wstring(L"ras") : name), bytes);
        rastest::PutContainerEntry(folder + L"G6.zzz", std::vector<uint8_t>(dummy, 0x5A));
        return static_cast<int64_t>(std::filesystem::file_size(m_folder.Utf8(sub + "/G6.ras")));
    };
    const int64_t probe = build("probe", 1000);
    // A container grows byte for byte with its dummy entry, so one probe is enough to work out the
    // size needed. If the probe came to 41,000 bytes, the rest would take 40,000 and the dummy
    // would need 5,202,880 to reach 5,242,880.
    const size_t exact = static_cast<size_t>(1000 + CChartData::kKeepInMemoryBytes - probe);
    ASSERT_EQ(build("at", exact), 5242880);
    ASSERT_EQ(build("over", exact + 1), 5242881);
    // The limit is inclusive: a container of exactly five mebibytes is kept, and one byte more is
    // not.
    EXPECT_TRUE(CChartData(m_folder.Wide("at/"), L"G6").KeepInMemory());
    EXPECT_FALSE(CChartData(m_folder.Wide("over/"), L"G6").KeepInMemory());
}

TEST_F(ChartData, RefusedOpeningsSayWhy)
{
    rastest::CMinimalChart written(L"Q1234", Folder());
    ASSERT_TRUE(written.Create());
    const auto entries = rastest::ContainerEntries(m_folder.Wide("Q1234.ras"));
    // One way to spoil a good chart: the edit to its container, then the problem text and the end
    // of the detail text that the refusal must give.
    struct Row {
        const char* why;
        std::function<void(const std::wstring& folder)> edit;
        std::wstring problem;
        std::wstring detail;
    };
    const std::vector<Row> rows = {
        {"catalogue only",
         [](const std::wstring& folder) {
             ras::CStubFileChartData stub(folder + L"Q1234.ras");
             // The container still has all its raster entries, so the refusal comes from this flag
             // alone.
             stub.m_complete = false;
             stub.StoreToContainer(folder + L"Q1234.ras");
         },
         L"This file is a catalog entry and cannot be opened as a chart", L"!m_chart.IsComplete()"},
        {"no overview index", [](const std::wstring&) {}, L"An internal file is missing", L"Q1234.LOI"},
        {"a stub panel more than the panel files hold",
         [](const std::wstring& folder) {
             ras::CStubFileChartData stub(folder + L"Q1234.ras");
             // A copy of the first panel makes the stub list two panels while the panel files hold
             // one, so the counts disagree.
             stub.AddPanel(std::make_shared<ras::CStubFilePanelData>(*stub.Panels()[0]));
             stub.StoreToContainer(folder + L"Q1234.ras");
         },
         L"Internal inconsistency in the chart data", L"scnsChart.GetNumPanels() != nSubPanels"},
        {"a full-size pixel size of 0",
         [](const std::wstring& folder) {
             auto hdr = rastest::ContainerEntries(folder + L"Q1234.ras").at(L"hdr");
             // Puts zeroes over three digits of the header entry, starting at byte 48 + 118 = 166.
             // The entry keeps its length, so it is the value that is refused.
             std::copy_n("000", 3, hdr.begin() + 48 + 118);
             rastest::PutContainerEntry(folder + L"Q1234.hdr", hdr);
         },
         L"Internal inconsistency in the chart data", L"CChartHeader pixel sizes"},
    };
    int n = 0;
    for (const Row& row : rows) {
        // Each row works in a folder of its own, so one row's edit cannot reach the next.
        const std::string sub = "case" + std::to_string(n++) + "/";
        std::filesystem::create_directories(m_folder.Utf8(sub));
        const std::wstring folder = m_folder.Wide(sub);
        // Copies all the entries, except that a row expecting the missing-file problem loses its
        // "loi" entry here. That is why its edit is empty. The test is on the problem text, so
        // another row with the same text would lose the entry too.
        for (const auto& [name, bytes] : entries)
            if (!(row.problem == L"An internal file is missing" && name == L"loi"))
                rastest::PutContainerEntry(folder + L"Q1234." + (name == L"snarcs" ? std::wstring(L"ras") : name), bytes);
        // The edit comes after the copying because it reads the stub or header back from the new
        // container before changing it.
        row.edit(folder);
        const auto [problem, detail] = rastest::FailureOf([&] { CChartData chart(folder, L"Q1234"); });
        EXPECT_EQ(problem, row.problem) << row.why;
        // The detail may begin with the temporary folder's path, which differs from run to run, so
        // just its end is compared.
        EXPECT_TRUE(detail.ends_with(row.detail)) << row.why << ": " << plat::text::ToUtf8(detail);
        std::wstring trail;
        // Taking the trail also empties it, so each row sees the entries of its own failure.
        for (const auto& entry : env::TakeContextTrail(env::ThreadContextTrail()))
            trail += env::FormatContextEntry(entry) + L"\n";
        EXPECT_NE(trail.find(L"Opening chart Q1234"), std::wstring::npos) << row.why;
        // The catalogue row is not required to have an entry about opening the container; the
        // other rows are.
        if (row.problem != L"This file is a catalog entry and cannot be opened as a chart") {
            EXPECT_NE(trail.find(L"Opening " + folder + L"Q1234.ras"), std::wstring::npos) << row.why;
        }
    }
}

} // namespace
