/*
 * Checks that chart stubs survive storing and loading, covering the current schema 13, the shorter
 * schemas 9 to 12, a schema 8 record, a schema that is too new, and container files. StoreChart
 * and LoadChart run the same Serialize in opposite directions over a byte vector, while the
 * container test goes through a path. The tests start from MakeChart, LegacyStub or hand-made
 * panels, and compare what comes back with values written out here. Those values have to change
 * together with the fixture and the schema number.
 */
#include <ras/StubFileChartData.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <env/Exception.h>
#include <mfcx/ArchiveSchema.h>
#include <qvx/AppRegistry.h>
#include <ras/ManualDatumShift.h>
#include <ras/NoticeToMariners.h>

#include "LegacyRecordFixtures.h"
#include "RasTestSupport.h"
#include "StubFixtures.h"

namespace {

using ras::CStubFileChartData;
using ras::CStubFilePanelData;
using rastest::MakeChart;
using rastest::Pt;

// Takes the chart by non-const reference because Serialize serves loading as well as storing. A
// const chart has to be copied before it can be stored.
std::vector<uint8_t> StoreChart(CStubFileChartData& chart)
{
    return rastest::Archived([&chart](plat::mfc::CArchive& ar) { chart.Serialize(ar); });
}

CStubFileChartData LoadChart(const std::vector<uint8_t>& bytes)
{
    // Locals are destroyed in reverse order, so the archive goes before the stream it reads from.
    // Bytes left over after Serialize go unnoticed here, and an exception from it reaches the
    // caller.
    plat::mfc::CMemoryArchiveStream in(bytes);
    plat::mfc::CArchive ar(in, plat::mfc::CArchive::load);
    CStubFileChartData chart;
    chart.Serialize(ar);
    return chart;
}

TEST(StubFileData, CurrentSchemaRoundTripsByteForByte)
{
    CStubFileChartData chart = MakeChart();
    const auto bytes = StoreChart(chart);
    ASSERT_GE(bytes.size(), 10u);
    // The schema is the first 32-bit value, which the older-schema test relies on when it rewrites
    // the number in place. In the text that follows, 6 is the length of GB1267, and 'G', 0 is its
    // first 16-bit unit.
    EXPECT_EQ(rastest::Get32(bytes, 0), 13);
    // The chart number follows as a wide text.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 10),
              (std::vector<uint8_t> {0xFF, 0xFE, 0xFF, 6, 'G', 0}));

    CStubFileChartData back = LoadChart(bytes);
    EXPECT_TRUE(back == chart);
    EXPECT_FALSE(back.m_converted);
    EXPECT_EQ(back.GetSchema(), 13);
    EXPECT_TRUE(back.IsCurrentSchema());
    // Comparing the bytes of a second store also catches a difference that operator== might not
    // look at.
    EXPECT_EQ(StoreChart(back), bytes);

    // These numbers are handed out by position, starting at 256, and are separate from a panel's
    // own m_panelNumber: 257 is the second panel, whose own number is 1. A number on either side
    // of the range gives a null pointer.
    EXPECT_EQ(back.GetPanelNumbers(), (std::vector<int32_t> {256, 257}));
    EXPECT_EQ(back.PanelByNumber(257)->m_panelNumber, 1);
    EXPECT_EQ(back.PanelByNumber(255), nullptr);
    EXPECT_EQ(back.PanelByNumber(258), nullptr);

    // Copies share their panels.
    CStubFileChartData copy = back;
    // Comparing the raw pointers shows that a change made to a panel through one copy is seen
    // through the other.
    EXPECT_EQ(copy.PanelByNumber(256).get(), back.PanelByNumber(256).get());
}

// Each older stub is made from a current one by cutting its tail and lowering the schema number.
// That works only while later schemas add their fields at the end.
TEST(StubFileData, OlderSchemasLoadWithTheLaterFieldsAtTheirDefaults)
{
    CStubFileChartData chart = MakeChart();
    const auto current = StoreChart(chart);
    // Bytes the later schemas added at the end: 13 the two flags (2), 12
    // the source edition (2) and the edition number (8), 11 the highest
    // number (8) and the 32-bit value (4), 10 a byte and the further flag.
    struct Row {
        int32_t schema;
        size_t cut;
        bool furtherFlag;
        pvc::CNoticesToMarinersNumber highest;
        int32_t overviewFactor;
        int16_t sourceEdition;
        bool antiAliased;
    };
    // A cut counts back from the end of a schema 13 stub, so the sizes add up: schema 11 lacks 2 +
    // 10 = 12 bytes, schema 10 lacks 12 + 12 = 24 and schema 9 lacks 24 + 2 = 26. A field beyond
    // the cut is expected at its default, such as overview factor 6 instead of the fixture's 9.
    // Another field at the end of the current schema would raise every cut by its size.
    const Row rows[] = {
        {12, 2, false, {2021, 3400}, 9, 3, false},
        {11, 12, false, {2021, 3400}, 9, 0, false},
        {10, 24, false, {0, 0}, 6, 0, false},
        {9, 26, true, {0, 0}, 6, 0, false},
    };
    for (const Row& row : rows) {
        std::vector<uint8_t> bytes(current.begin(), current.end() - static_cast<std::ptrdiff_t>(row.cut));
        // The number must match the cut: the loader decides by it which trailing fields to expect,
        // and with 13 left in place it would look for bytes that are gone.
        rastest::Put32(bytes, 0, row.schema);
        const CStubFileChartData back = LoadChart(bytes);
        EXPECT_EQ(back.GetSchema(), row.schema);
        EXPECT_FALSE(back.IsCurrentSchema()) << row.schema;
        EXPECT_EQ(back.m_furtherFlag, row.furtherFlag) << row.schema;
        EXPECT_EQ(back.m_highestNotice, row.highest) << row.schema;
        EXPECT_EQ(back.m_overviewFactor, row.overviewFactor) << row.schema;
        EXPECT_EQ(back.m_sourceEdition, row.sourceEdition) << row.schema;
        // The comparison itself is the value under test: the fixture's edition 12, 3 has to be
        // there for schema 12 and absent for 11, 10 and 9.
        EXPECT_EQ(back.m_noticesEdition == ras::CEditionNumber(12, 3), row.schema >= 12) << row.schema;
        if (row.schema < 12) {
            EXPECT_TRUE(back.m_noticesEdition == ras::CEditionNumber()) << "major 0 without a minor part";
        }
        EXPECT_EQ(back.m_antiAliased, row.antiAliased) << row.schema;
        // Both flags are true in the fixture, and every row cuts at least the last two bytes, so
        // false can only come from the default.
        EXPECT_FALSE(back.m_scaledTo200Microns) << row.schema;
        EXPECT_EQ(back.m_chartNumber, L"GB1267") << row.schema;
        EXPECT_EQ(back.Panels().size(), 2u) << row.schema;
    }

    // A schema from a newer program is refused before anything is read.
    std::vector<uint8_t> newer = current;
    rastest::Put32(newer, 0, 14);
    // LoadChart is not used here because its chart is lost when Serialize throws, and this test
    // has to look at the chart afterwards.
    plat::mfc::CMemoryArchiveStream in(newer);
    plat::mfc::CArchive ar(in, plat::mfc::CArchive::load);
    CStubFileChartData untouched;
    try {
        untouched.Serialize(ar);
        ADD_FAILURE() << "schema 14 loaded";
    } catch (const mfcx::CArchiveSchemaException& e) {
        EXPECT_EQ(e.GetProblem(),
                  L"The archive is corrupted or uses a schema from a more recent version of this software.");
        EXPECT_EQ(e.GetDetail(), L"14 > 13");
    }
    // Equality with a fresh chart shows that the refused load left no field half set.
    EXPECT_TRUE(untouched == CStubFileChartData());
}

// A legacy (schema 8) stub: the chart record of an old store.
std::vector<uint8_t> LegacyStub()
{
    // The order of the writes is the record's layout, so a line cannot be moved or dropped without
    // shifting all that follows. The dates are distinct day numbers, which lets the conversion
    // test tell which stored date ended up in which field.
    return rastest::Archived([](plat::mfc::CArchive& ar) {
        ar << int32_t(8);
        ar << uint16_t(2); // BSB
        ar.WriteString(L"field two");
        ar << int32_t(11) << int32_t(1);
        ar.WriteString(L"second");
        ar.WriteString(L"Disc of June");
        ar.WriteString(L"third");
        rastest::WriteDate(ar, 42000.0); // installation disc date
        rastest::WriteDate(ar, 41000.0); // last changed
        rastest::WriteDate(ar, 41001.0);
        ar.WriteCount(0);                // string list
        rastest::WriteDate(ar, 40000.0); // edition date
        rastest::WriteDate(ar, 40001.0); // raster issue date
        ar.WriteString(L"gb2045a");
        ar.WriteString(L"int 1234");
        ar.WriteString(L"Harbour");
        ar.WriteString(L"United Kingdom");
        ar << int32_t(77);
        // Panels in the first panel form (vertex count, vertices): 3, 2, 4
        // points. Only the first and last become panels.
        ar.WriteCount(3);
        // Vertex v lies at pixel (10v, 20v) and at latitude 50.0 + 0.1v, longitude -1.0 - 0.1v.
        // The panel with 2 points cannot enclose an area, and it sits in the middle so that
        // dropping it leaves a visible gap in the numbering.
        for (int vertices : {3, 2, 4}) {
            ar.WriteCount(static_cast<uint64_t>(vertices));
            for (int v = 0; v < vertices; ++v)
                rastest::WriteVertex(ar, v * 10, v * 20, 50.0 + v * 0.1, -1.0 - v * 0.1);
        }
        // Both notices carry the same number, so only one can stay in a container keyed by it.
        ar.WriteCount(2);
        ras::WriteNotice(ar, pvc::CNoticesToMarinersNumber(2009, 17), L"first");
        ras::WriteNotice(ar, pvc::CNoticesToMarinersNumber(2009, 17), L"second");
        ar << int32_t(2009) << int32_t(17);
        // Bits 0 and 2 are set: 0x01 + 0x04.
        ar << uint16_t(0x05); // complete, withdrawn
        ar.WriteString(L"GB");
        ar.WriteString(L"NZ");
    });
}

TEST(StubFileData, LegacyRecordsConvert)
{
    const CStubFileChartData chart = LoadChart(LegacyStub());
    EXPECT_TRUE(chart.m_converted);
    EXPECT_EQ(chart.GetSchema(), 8);
    EXPECT_FALSE(chart.IsCurrentSchema());
    // The record holds gb2045a and int 1234 in lower case; the conversion puts both numbers in
    // capitals.
    EXPECT_EQ(chart.m_chartNumber, L"GB2045A");
    EXPECT_EQ(chart.m_internationalChartNumber, L"INT 1234");
    EXPECT_EQ(chart.m_description, L"Harbour");
    EXPECT_EQ(chart.m_countryOfOrigin.GetText(), L"United Kingdom");
    EXPECT_EQ(chart.m_editionDate.Value(), 40000.0);
    EXPECT_EQ(chart.m_rasterIssueDate.Value(), 40001.0);
    // The old record's installation disc date, 42000, also serves as the latest correction date.
    EXPECT_EQ(chart.m_latestCorrectionDate.Value(), 42000.0);
    EXPECT_EQ(chart.m_installationDisc.description, L"Disc of June");
    EXPECT_EQ(chart.m_lastChanged.Value(), 41000.0);
    EXPECT_EQ(chart.m_nativeFormat.Value(), ras::CNativeFormat::BSB);
    EXPECT_EQ(chart.m_latestNotice, pvc::CNoticesToMarinersNumber(2009, 17));
    ASSERT_EQ(chart.m_notices.size(), 1u);
    EXPECT_EQ(chart.m_notices.begin()->second, L"first") << "a repeated number keeps the first text";
    EXPECT_EQ(chart.m_firstProducer.GetText(), L"GB");
    EXPECT_EQ(chart.m_secondProducer.GetText(), L"NZ");
    EXPECT_TRUE(chart.m_complete);
    EXPECT_TRUE(chart.m_withdrawn);
    // The record has no overview factor, so this is the same default that schemas 9 and 10 end up
    // with.
    EXPECT_EQ(chart.m_overviewFactor, 6);

    // Position numbers stay without a gap, 256 and 257, although the record had three panels. The
    // ASSERT stops the test before the lookups below could dereference a null panel.
    ASSERT_EQ(chart.GetPanelNumbers(), (std::vector<int32_t> {256, 257}));
    // The panel's own number keeps the record index (a gap at 1).
    EXPECT_EQ(chart.PanelByNumber(256)->m_panelNumber, 0);
    EXPECT_EQ(chart.PanelByNumber(257)->m_panelNumber, 2);
    EXPECT_EQ(chart.PanelByNumber(257)->m_subPanelNumber, -1);
    // Four arcs for four vertices: the outline gets one edge per vertex, the last one closing the
    // ring.
    EXPECT_EQ(chart.PanelByNumber(257)->m_outlineArea.arcs.size(), 4u);
    EXPECT_FALSE(chart.PanelByNumber(257)->m_shiftCanBeModified) << "the first panel form fixes the shift";
    EXPECT_TRUE(chart.PanelByNumber(257)->m_horizontalDatum.IsUnknown());

    // Stored again, it is a current stub.
    CStubFileChartData again = chart;
    // The schema a chart was loaded with does not decide how it is stored: this one still came
    // from schema 8, yet its bytes are those of schema 13.
    const auto bytes = StoreChart(again);
    EXPECT_TRUE(LoadChart(bytes).IsCurrentSchema());
}

// Settings are written for both panels, so the modifiable flag alone decides which shift wins on
// loading. The archived shifts (0.001 to 0.004) and the one in the settings (0.5, -0.25) differ,
// which makes the source of a loaded value plain.
TEST(StubFileData, ManualShiftComesFromTheSettingsOnlyWhenItMayBeModified)
{
    rastest::CTempRegistry registry;
    qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportArcs");
    CStubFileChartData chart = MakeChart();
    chart.PanelByNumber(256)->m_shiftCanBeModified = false;
    chart.PanelByNumber(256)->m_manualShift = Pt(0.001, 0.002);
    chart.PanelByNumber(257)->m_shiftCanBeModified = true;
    chart.PanelByNumber(257)->m_manualShift = Pt(0.003, 0.004);
    // The value name joins chart number, panel number and sub-panel number: GB1267, 1 and 0.
    EXPECT_EQ(chart.PanelByNumber(257)->ManualShiftValueName(L"GB1267"), L"GB1267_1_0");
    for (const auto& [panel, sub] : {std::pair {0, -1}, std::pair {1, 0}})
        ras::WriteManualDatumShift(L"GB1267", panel, sub, ras::SManualDatumShift {Pt(0.5, -0.25), true});

    const CStubFileChartData back = LoadChart(StoreChart(chart));
    const auto fixed = back.PanelByNumber(256);
    // A shift taken from the archive does not count as set; the flag is raised for the panel that
    // found its shift in the settings.
    EXPECT_FALSE(fixed->m_shiftIsSet);
    EXPECT_DOUBLE_EQ(fixed->m_manualShift.Lat(), 0.001) << "the archived point stays";
    EXPECT_DOUBLE_EQ(fixed->m_manualShift.Lon(), 0.002);
    const auto modifiable = back.PanelByNumber(257);
    EXPECT_TRUE(modifiable->m_shiftIsSet);
    EXPECT_DOUBLE_EQ(modifiable->m_manualShift.Lat(), 0.5);
    EXPECT_DOUBLE_EQ(modifiable->m_manualShift.Lon(), -0.25);
    qvx::SetApplicationRegistryKey(L"");
}

// Storing does not check the panel extents; the refusal comes when the container is read. That is
// why StoreToContainer stands outside the try block, where an exception from it would fail the
// test.
TEST(StubFileData, ContainerStubWithAnUnplaceablePanelIsRefused)
{
    rastest::CTempFolder folder;
    const std::wstring path = folder.Wide("GB1267.ras");
    CStubFileChartData chart = MakeChart();
    chart.StoreToContainer(path);
    EXPECT_TRUE(CStubFileChartData(path) == chart);

    // Fills the area by hand from BuildStraight, which keeps the two edges. The second row passes
    // the same two points to the constructor and ends up with no edge, so the two rows reach the
    // check with different contents.
    const auto straight = [](const std::vector<pvc::CGeoPoint>& points) {
        geo::CGeoArea_Rhumb area;
        area.rect = area.BuildStraight(points);
        area.refLon = area.rect.Centre().Lon();
        return area;
    };
    struct Row {
        const char* why;
        geo::CGeoArea_Rhumb area;
    };
    const Row rows[] = {
        {"two edges without the arc flag", straight({Pt(50.1, -4.2), Pt(50.4, -3.9)})},
        {"no edge", geo::CGeoArea_Rhumb(std::vector<pvc::CGeoPoint> {Pt(50.1, -4.2), Pt(50.4, -3.9)})},
    };
    for (const Row& row : rows) {
        // A new chart for each row, since a panel is changed through its shared pointer and a
        // copied chart would carry the change along.
        CStubFileChartData bad = MakeChart();
        bad.PanelByNumber(257)->m_outlineArea = row.area;
        bad.StoreToContainer(path);
        try {
            CStubFileChartData read(path);
            ADD_FAILURE() << row.why;
        } catch (const env::CExceptionUser& e) {
            EXPECT_EQ(e.GetProblem(), L"Invalid panel extent") << row.why;
            EXPECT_EQ(e.GetSourceFile(), L"StubFileChartData");
            // The reported source name and line are compared as plain values, so they are part of
            // what the loader has to keep.
            EXPECT_EQ(e.GetSourceLine(), 74);
        }
    }
    // An undefined vertex is already refused by the area's own loading.
    CStubFileChartData undefinedPoint = MakeChart();
    undefinedPoint.PanelByNumber(256)->m_outlineArea.arcs[1].vertex.SetUndefined();
    undefinedPoint.StoreToContainer(path);
    // The exception type tells the two refusals apart: this one comes from the archive layer,
    // before the extent check could raise its CExceptionUser.
    EXPECT_THROW(CStubFileChartData {path}, plat::mfc::CArchiveException);

    // Two edges of which one is a rhumb-circle arc are a real extent.
    geo::CGeoArea_Rhumb::CArcPoint arc(Pt(50.1, -4.2));
    // The edge starting at this vertex is curved, and its centre is the midpoint of the two
    // vertices: (50.1 + 50.4) / 2 = 50.25 and (-4.2 - 3.9) / 2 = -4.05. The edge back is straight,
    // so the two enclose an area.
    arc.isArc = true;
    arc.centre = Pt(50.25, -4.05);
    arc.through = Pt(50.3, -3.95);
    CStubFileChartData curved = MakeChart();
    curved.PanelByNumber(256)->m_outlineArea =
        geo::CGeoArea_Rhumb(std::vector<geo::CGeoArea_Rhumb::CArcPoint> {arc, geo::CGeoArea_Rhumb::CArcPoint(Pt(50.4, -3.9))});
    curved.StoreToContainer(path);
    EXPECT_NO_THROW(CStubFileChartData {path});
}

TEST(StubFileData, MainPanelAndScale)
{
    // Panel number and scale per panel, in number order.
    const struct {
        std::vector<std::pair<int32_t, int32_t>> panels;
        int32_t scale;
        int mainIndex; // -1: none
    } rows[] = {
        {{}, 0, -1},
        {{{1, 0}, {2, 25000}, {3, 25000}}, 25000, -1},
        {{{1, 25000}, {2, 0}}, 0, -1},
        {{{1, 25000}, {2, 30000}}, 0, -1},
        {{{1, 25000}, {0, 50000}, {2, 10000}, {0, 70000}}, 50000, 1},
        {{{0, 0}, {1, 25000}}, 0, 0},
    };
    for (const auto& row : rows) {
        CStubFileChartData chart;
        for (const auto& [number, scale] : row.panels) {
            auto panel = rastest::MakePanel(number, -1, false);
            panel->m_scale = scale;
            chart.AddPanel(panel);
        }
        EXPECT_EQ(chart.GetScale(), row.scale) << ::testing::PrintToString(row.panels);
        // The index refers to the order of the AddPanel calls, which Panels() keeps. With numbers
        // 1, 0, 2, 0 the main panel is therefore at index 1, not 3.
        if (row.mainIndex < 0)
            EXPECT_EQ(chart.GetMainPanel(), nullptr);
        else
            EXPECT_EQ(chart.GetMainPanel(), chart.Panels()[static_cast<size_t>(row.mainIndex)]);
    }
}

} // namespace
