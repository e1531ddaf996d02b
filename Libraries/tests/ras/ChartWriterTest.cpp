/*
 * Runs chart creators derived from rastest::CMinimalChart against a temporary folder and checks
 * the containers they leave behind. Each test calls Create(), then reads the result back in two
 * ways: as raw entry bytes through rastest::ContainerEntries, and as parsed panels through
 * ras::CStubFileChartData. The creator subclasses override single callbacks for palettes,
 * outlines, scale or panel counts, so a test changes one input and keeps the minimal chart's
 * answers for the others. The fixture supplies the temporary registry and folder, and the registry
 * key is set before a test body runs.
 */
#include <qvtest/ras/MinimalChart.h>
#include "RasTestSupport.h"

#include <ras/ArcCreate.h>
#include <ras/ArcMultiFile.h>
#include <ras/RencFolderName.h>
#include <ras/StubFileChartData.h>

#include <env/Exception.h>
#include <qvx/AppRegistry.h>
#include <qvx/Crc32.h>
#include <qvx/ProfilePrivate.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Compares the last four bytes with the CRC-32 of everything before them. The size test comes
// first because size() - 4 is unsigned and would wrap round on a shorter entry.
bool CrcTrailerHolds(const std::vector<uint8_t>& bytes)
{
    return bytes.size() >= 4 &&
           static_cast<uint32_t>(rastest::Get32(bytes, bytes.size() - 4)) == qvx::UpdateCrc32(0, bytes.data(), bytes.size() - 4);
}

class ChartWriter : public testing::Test {
protected:
    // The members are constructed before this body runs and destroyed after the destructor's body,
    // so the key is set and reset while m_registry and m_folder still exist.
    ChartWriter() { qvx::SetApplicationRegistryKey(L"Quarvane", L"RasWriterTest"); }
    ~ChartWriter() override { qvx::SetApplicationRegistryKey(L""); }
    bool Exists(const std::string& name) const { return std::filesystem::exists(m_folder.Utf8(name)); }

    rastest::CTempRegistry m_registry;
    rastest::CTempFolder m_folder;
};

TEST_F(ChartWriter, MinimalCreatorWritesAWholeChart)
{
    // The folder given is not a store, so the container lands directly in it; the store test below
    // gets a charts subfolder instead.
    rastest::CMinimalChart chart(L"Q1234", m_folder.Wide(""));
    ASSERT_TRUE(chart.Create());
    EXPECT_EQ(chart.GetContainerPath(), m_folder.Wide("Q1234.ras"));
    const auto entries = rastest::ContainerEntries(chart.GetContainerPath());
    std::set<std::wstring> names;
    for (const auto& [name, bytes] : entries)
        names.insert(name);
    // Comparing whole sets makes an unexpected extra entry fail as well as a lacking one.
    EXPECT_EQ(names, (std::set<std::wstring>{L"pal", L"hdr", L"chr", L"chi", L"lor", L"loi", L"n00", L"p00", L"snarcs"}));
    for (const wchar_t* name : {L"chr", L"chi", L"lor", L"loi"})
        EXPECT_TRUE(CrcTrailerHolds(entries.at(name))) << name;
    // Two colours give 48 + 48 + 544 + 8 = 648 bytes. A table of 16 bytes is 8 + 4 * 2, and the
    // 272-byte tables are 256 bytes longer.
    EXPECT_EQ(entries.at(L"pal").size(), 48u + 3 * 16 + 2 * 272 + 8);

    const ras::CStubFileChartData stub(chart.GetContainerPath());
    EXPECT_EQ(stub.m_chartNumber, L"Q1234");
    EXPECT_TRUE(stub.m_complete);
    EXPECT_EQ(stub.m_countryOfOrigin.GetText(), L"United Kingdom");
    // The country must also have been stored in the registry as a default, which is why the
    // fixture needs a registry of its own.
    EXPECT_EQ(qvx::CProfilePrivate(L"ARCS Defaults").GetString(L"Country of origin", L"absent", false), L"United Kingdom");
    // An assertion rather than an expectation, since the next line indexes the first panel.
    ASSERT_EQ(stub.Panels().size(), 1u);
    const ras::CStubFilePanelData& panel = *stub.Panels()[0];
    EXPECT_EQ(panel.m_description, L" (Main panel)");
    EXPECT_EQ(panel.m_projectionName.GetText(), L"Unknown");
    EXPECT_EQ(panel.m_horizontalDatum.Code(), L"UND");
    // A panel that has just one sub-panel is numbered -1, not 0.
    EXPECT_EQ(panel.m_subPanelNumber, -1);
    EXPECT_FALSE(panel.m_shiftCanBeModified);   // WGS84 polynomials were given
    // Estimated from the top edge of linear polynomials at 1:10,000: the
    // polynomials take 1852/60 m to the arc-second on a sphere, the estimate
    // measures on the ellipsoid, 0.4 % apart at 50.5 N.
    EXPECT_NEAR(panel.m_scale, 10000, 50);
    EXPECT_EQ(panel.m_pixelOutline.GetVertices().size(), 4u);

    // The header names the projection "ZZ" and the datum "UND"; the pixel at
    // (0, H) is the reference position.
    const auto& p00 = entries.at(L"p00");
    // Offsets into the entry count from its start, so each one adds the 48 bytes that stand before
    // the record.
    EXPECT_EQ(std::string(p00.begin() + 48 + 102, p00.begin() + 48 + 104), "ZZ");
    EXPECT_EQ(std::string(p00.begin() + 48 + 215, p00.begin() + 48 + 218), "UND");
    // The outline starts at 48 + 254 + 2404 = 2706. Each point takes 17 characters, so skipping 3
    // * 17 = 51 of them reaches the fourth corner, (0, H).
    const size_t outline = 48 + 254 + 4 * 601;
    EXPECT_EQ(std::string(p00.begin() + static_cast<long>(outline) + 3 * 17, p00.begin() + static_cast<long>(outline) + 4 * 17),
              "+5030000-00115000");
}

// A creator with its own palettes and two panels, the second of two
// sub-panels, writing into a store.
class CTwoPanelChart : public rastest::CMinimalChart {
public:
    using rastest::CMinimalChart::CMinimalChart;
    // Fills the largest palette these tests get accepted, 128 entries. They rise from 0 to 127 *
    // 0x010203 = 0x7FFF7D, so no two are alike.
    void GetDayPalette(std::vector<uint32_t>& c) override
    {
        c.clear();
        for (uint32_t i = 0; i < 128; ++i)
            c.push_back(i * 0x010203);
    }
    // Changes the list in place without clearing it, so the number of colours stays that of the
    // list handed in. The night palette works the same way.
    void GetDuskPalette(std::vector<uint32_t>& c) override
    {
        for (auto& v : c)
            v /= 2;
    }
    void GetNightPalette(std::vector<uint32_t>& c) override
    {
        for (auto& v : c)
            v &= 0x0000FF;
    }
    // The remainder keeps each index within 0 to 127, the range of the 128 colours above, for
    // coordinates that are not negative.
    int GetPixel(int32_t x, int32_t y, bool) override { return (x / 7 + y / 5) % 128; }
    // Panel 0 has one sub-panel and panel 1 has two, which makes the three panels the stub must
    // report.
    void GetSubPanelCounts(std::vector<int32_t>& counts) override { counts = {1, 2}; }
    std::wstring GetTitle() override { return L"Tasman Bay"; }
    // Panel 0 takes the default outline. The two sub-panels of panel 1 lie side by side, x from 0
    // to 250 and from 250 to 500, sharing the edge at 250.
    void GetPanelOutline(int panel, int subPanel, std::vector<plat::gdi::Point>& o) override
    {
        if (panel == 0)
            return CArcCreate::GetPanelOutline(panel, subPanel, o);
        const int32_t left = subPanel == 0 ? 0 : 250;
        o = {{left, 0}, {left + 250, 0}, {left + 250, 150}, {left, 150}};
    }
};

TEST_F(ChartWriter, OwnPalettesAndPanelsLandInTheStoresChartsFolder)
{
    // The store has to exist before the chart is created: its presence is what sends the container
    // to store/charts and gives the marker path checked below.
    const ras::CRencFolderName store{file::CFolderName(m_folder.Wide("store"))};
    store.Create();
    CTwoPanelChart chart(L"NZ61401", m_folder.Wide("store"));
    ASSERT_TRUE(chart.Create());
    EXPECT_EQ(chart.GetContainerPath(), m_folder.Wide("store/charts/NZ61401.ras"));
    EXPECT_EQ(chart.GetMarkerPath(), m_folder.Wide("store/quarvane.renc"));
    const auto entries = rastest::ContainerEntries(chart.GetContainerPath());
    for (const wchar_t* name : {L"n01", L"p01"})
        EXPECT_EQ(entries.count(name), 1u) << name;
    // With 128 colours a table takes 8 + 4 * 128 = 520 bytes and the longer ones 520 + 256 = 776,
    // 3168 bytes in all.
    EXPECT_EQ(entries.at(L"pal").size(), 48u + 3 * 520 + 2 * 776 + 8);
    const auto& p01 = entries.at(L"p01");
    EXPECT_EQ(std::string(p01.begin() + 36, p01.begin() + 38), "14");
    EXPECT_EQ(std::string(p01.begin() + 48, p01.begin() + 50), "12");

    const ras::CStubFileChartData stub(chart.GetContainerPath());
    // The first sub-panel of panel 1 is described by the panel number alone and the second adds
    // its own number, while m_subPanelNumber tells them apart as 0 and 1.
    ASSERT_EQ(stub.Panels().size(), 3u);
    EXPECT_EQ(stub.Panels()[0]->m_description, L"Tasman Bay (Main panel)");
    EXPECT_EQ(stub.Panels()[0]->m_subPanelNumber, -1);
    EXPECT_EQ(stub.Panels()[1]->m_description, L"Tasman Bay (Panel 1)");
    EXPECT_EQ(stub.Panels()[1]->m_subPanelNumber, 0);
    EXPECT_EQ(stub.Panels()[2]->m_description, L"Tasman Bay (Panel 1:1)");
    EXPECT_EQ(stub.Panels()[2]->m_subPanelNumber, 1);
    EXPECT_EQ(stub.Panels()[2]->m_panelNumber, 1);
}

// A creator whose public fields choose the way it fails. With the fields left at their defaults,
// Create() succeeds.
class CDecliningChart : public rastest::CMinimalChart {
public:
    using rastest::CMinimalChart::CMinimalChart;
    // All the colours are the same grey, since the tests depend on their count and not on their
    // values.
    void GetDayPalette(std::vector<uint32_t>& c) override { c.assign(colours, 0x808080); }
    bool ConfirmOverwrite(const std::wstring&) override { return overwrite; }
    void GetSubPanelCounts(std::vector<int32_t>& counts) override { counts = {subPanels}; }
    size_t colours = 2;
    bool overwrite = true;
    int32_t subPanels = 1;
};

TEST_F(ChartWriter, DecliningAndRefusingLeaveNoNewContainer)
{
    // All the charts here share the name C, so the order matters: the failing ones run first,
    // while no C.ras exists that could hide a leftover.
    CDecliningChart big(L"C", m_folder.Wide(""));
    // One more than the 128 colours that the two-panel chart gets accepted.
    big.colours = 129;
    EXPECT_FALSE(big.Create());
    EXPECT_FALSE(Exists("C.ras"));

    CDecliningChart unset(L"C", m_folder.Wide(""));
    unset.reference.SetUndefined();
    EXPECT_FALSE(unset.Create());
    EXPECT_FALSE(Exists("C.ras")) << "a container started is removed";

    CDecliningChart tooMany(L"C", m_folder.Wide(""));
    // Too many sub-panels raise a user exception, where the two cases above just return false; the
    // container must be absent all the same.
    tooMany.subPanels = 10;
    EXPECT_THROW(tooMany.Create(), env::CExceptionUser);
    EXPECT_FALSE(Exists("C.ras"));

    CDecliningChart first(L"C", m_folder.Wide(""));
    ASSERT_TRUE(first.Create());
    // The bytes of the first chart serve as the baseline for the declined overwrite.
    const auto before = rastest::ReadAllBytes(m_folder.Utf8("C.ras"));
    CDecliningChart keep(L"C", m_folder.Wide(""));
    keep.overwrite = false;
    // A different number of colours would change the pal entry, so equal bytes afterwards prove
    // that the old container was left alone.
    keep.colours = 3;
    EXPECT_FALSE(keep.Create());
    EXPECT_EQ(rastest::ReadAllBytes(m_folder.Utf8("C.ras")), before);
    CDecliningChart replace(L"C", m_folder.Wide(""));
    replace.colours = 3;
    ASSERT_TRUE(replace.Create());
    // Three colours take the room of four: 8 + 4 * 4 = 24 bytes a table, 688 in all against 648
    // for the two-colour chart that was replaced.
    EXPECT_EQ(rastest::ContainerEntries(m_folder.Wide("C.ras")).at(L"pal").size(), 48u + 3 * 24 + 2 * 280 + 8);
}

// Lets a test supply the outline and the scale. An empty outline asks for the creator's default
// one.
class COutlineChart : public rastest::CMinimalChart {
public:
    using rastest::CMinimalChart::CMinimalChart;
    void GetPanelOutline(int p, int q, std::vector<plat::gdi::Point>& o) override
    {
        if (outline.empty())
            return CArcCreate::GetPanelOutline(p, q, o);
        o = outline;
    }
    int32_t GetScale(int, int) override { return scale; }
    std::vector<plat::gdi::Point> outline;
    int32_t scale = 0;
};

// Reads the container afresh, so the outline returned is the stored one and not the creator's own
// copy. With no panels at(0) throws, which fails the test.
std::vector<plat::gdi::Point> StoredPixelOutline(const std::wstring& container)
{
    const ras::CStubFileChartData stub(container);
    return stub.Panels().at(0)->m_pixelOutline.GetVertices();
}

TEST_F(ChartWriter, OutlinesTurnCounterClockwiseOnTheGround)
{
    using P = plat::gdi::Point;
    struct Row {
        std::vector<P> given;
        int32_t scale;
        std::vector<P> stored;
        const char* why;
    };
    // The second row loses its closing (0, 0) and is then read backwards, so it starts at (500,
    // 0), the last point left. In the twelve-point default the thirds are cut to whole pixels: 500
    // / 3 gives 166 and 1000 / 3 gives 333. The two scales sit on either side of the limit, which
    // itself still gets four corners.
    const Row rows[] = {
        {{{0, 0}, {500, 0}, {500, 300}, {0, 300}}, 0, {{0, 0}, {500, 0}, {500, 300}, {0, 300}}, "kept"},
        {{{0, 0}, {0, 300}, {500, 300}, {500, 0}, {0, 0}}, 0, {{500, 0}, {500, 300}, {0, 300}, {0, 0}},
         "clockwise reversed, closing point dropped"},
        {{}, 3500000, {{0, 0}, {500, 0}, {500, 300}, {0, 300}}, "default: four corners"},
        {{}, 3500001,
         {{0, 0}, {166, 0}, {333, 0}, {500, 0}, {500, 100}, {500, 200}, {500, 300}, {333, 300}, {166, 300}, {0, 300},
          {0, 200}, {0, 100}},
         "default: twelve points above 1:3,500,000"},
    };
    // Each row writes O.ras again, so from the second row on Create() replaces the container of
    // the row before.
    for (const Row& row : rows) {
        COutlineChart chart(L"O", m_folder.Wide(""));
        chart.outline = row.given;
        chart.scale = row.scale;
        ASSERT_TRUE(chart.Create()) << row.why;
        EXPECT_EQ(StoredPixelOutline(chart.GetContainerPath()), row.stored) << row.why;
        // A row with scale 0 names no scale to compare with.
        if (row.scale > 0) {
            EXPECT_EQ(ras::CStubFileChartData(chart.GetContainerPath()).Panels()[0]->m_scale, row.scale);
        }
    }
}

TEST_F(ChartWriter, PanelsAtTheAntimeridian)
{
    // Linear polynomials at 1:10,000 and 200 micrometres on the equator:
    // 15.43 pixels per arc-second. The right edge lies `beyond` arc-seconds
    // east of 180 degrees.
    const double pixelsPerSecond = (1852.0 / 60.0) / 2.0;
    for (double beyond : {0.3, 2.0}) {
        COutlineChart chart(L"A", m_folder.Wide(""));
        chart.width = 1000;
        chart.scale = 10000;
        // Works back from the right edge: 180 degrees are 648000 arc-seconds, and the 1000 pixels
        // of width take 1000 / 15.43 = 64.8 of them.
        chart.reference.Set(0.0, (648000.0 + beyond - 1000.0 / pixelsPerSecond) / 3600.0);
        // 0.3 arc-seconds are 4.6 pixels and get pulled back, while 2.0 are 30.9 pixels and get
        // refused.
        if (beyond > 1.0) {
            try {
                chart.Create();
                ADD_FAILURE() << "a panel 30 pixels across 180 degrees was accepted";
            } catch (const env::CExceptionUser& e) {
                EXPECT_EQ(e.GetProblem(), L"Found a panel that crosses 180\u00B0 longitude");
                // The source line is part of the error, so the test holds it fixed together with
                // the text.
                EXPECT_EQ(e.GetSourceLine(), 986);
            }
            EXPECT_FALSE(Exists("A.ras"));
            continue;
        }
        ASSERT_TRUE(chart.Create());
        // Moved to 0.4 mm at chart scale (0.1296") inside 180 degrees.
        const double moved = 1000.0 - (beyond + 0.1296) * pixelsPerSecond;
        const auto outline = StoredPixelOutline(chart.GetContainerPath());
        ASSERT_EQ(outline.size(), 4u);
        EXPECT_EQ(outline[1].X, static_cast<int32_t>(std::round(moved)));
        EXPECT_EQ(outline[2].X, static_cast<int32_t>(std::round(moved)));
        EXPECT_EQ(outline[0].X, 0);
    }
}

} // namespace
