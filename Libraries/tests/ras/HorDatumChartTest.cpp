/*
 * Writes small charts into a temporary folder, loads them back and checks the datum shift that
 * goes with a chart panel. One route goes from a loaded panel through MakePanelDatum or
 * CHorDatumChart to positions, converted between WGS84 and the chart's native datum. The other
 * sets a manual shift on a stub panel, which stores it in the machine settings, where a later
 * CChartData load picks it up. Order therefore matters: a chart is created before it is read, and
 * a shift shows in chart data loaded after it was stored. The tests share a fixture that holds the
 * registry and the folder.
 */
#include <ras/HorDatumChart.h>

#include <gtest/gtest.h>

#include <memory>

#include <plat/Locale.h>
#include <qvx/AppRegistry.h>
#include <qvx/ProfileLocalMachine.h>
#include <ras/GeoPix_Image.h>
#include <ras/ManualDatumShift.h>
#include <ras/StubFileChartData.h>
#include <ras/StubFilePanelData.h>

#include <qvtest/ras/GeoPixImageSupport.h>
#include "RasTestSupport.h"

namespace {

using ras::CChartData;
using ras::CHorDatumChart;

// A chart whose panel carries no WGS84 polynomials: its shift may be set.
class CNativeShiftChart : public rastest::CMappedChart {
public:
    using rastest::CMappedChart::CMappedChart;
    // Leaves both coefficient sets as the caller passed them, so the panel is written without a
    // WGS84 mapping. ManualShiftIsStoredAndMovesTheChartOnItsNextLoading relies on this to find
    // m_shiftCanBeModified true.
    void GetPolynomials(int, int, ras::CArcPolyCoef&, ras::CArcPolyCoef&) override {}
    void GetNativePolynomials(int p, int q, ras::CArcPolyCoef& pixelToGeo, ras::CArcPolyCoef& geoToPixel) override
    {
        // The mapping that would otherwise serve as the WGS84 one is written as the native one, so
        // the chart is still georeferenced.
        CArcCreate::GetPolynomials(p, q, pixelToGeo, geoToPixel);
    }
};

// Members are built before the constructor body and destroyed after the destructor body, so
// m_registry and m_folder exist both when the application key is set and when it is reset.
class HorDatumChart : public testing::Test {
protected:
    HorDatumChart() { qvx::SetApplicationRegistryKey(L"Quarvane", L"RasHorDatumChartTest"); }
    ~HorDatumChart() override { qvx::SetApplicationRegistryKey(L""); }

    std::wstring Folder() const { return m_folder.Wide(""); }
    std::shared_ptr<ras::CStubFilePanelData> StubPanel(const std::string& chart) const
    {
        // The chart data is a temporary. The returned shared pointer keeps the panel alive after
        // it is gone.
        return ras::CStubFileChartData(m_folder.Wide(chart + ".ras")).Panels()[0];
    }
    // The three items of a stored shift: latitude, longitude, flag (-1 when
    // the value is missing).
    static std::tuple<double, double, int> StoredItems(const std::wstring& valueName)
    {
        qvx::CProfileLocalMachine settings(L"Manual Datum Shifts");
        settings.SelectEntry(valueName);
        // The reads follow the order in which the items are stored. The default -999 lies outside
        // the range of latitudes and longitudes, so a missing item can't pass for a real one.
        const double lat = settings.ReadDouble(-999.0);
        const double lon = settings.ReadDouble(-999.0);
        return {lat, lon, settings.ReadInt(-1)};
    }

    rastest::CTempRegistry m_registry;
    rastest::CTempFolder m_folder;
};

TEST_F(HorDatumChart, NativeDatumConvertsThroughThePixelsAndKeepsItsTextsExtentsAndPixelError)
{
    // The native georeferencing puts every pixel 0.001 degree north and
    // 0.002 degree east of its WGS84 position.
    rastest::CMappedChart written(L"NAT", Folder(), 50.5, -1.25, 30.0);
    // The offset has to be given before Create, which writes the georeferencing to the file.
    written.WithNativeOffset(0.001, 0.002);
    ASSERT_TRUE(written.Create());
    const CChartData chart(Folder(), L"NAT");
    const ras::CChartPanelGeometry& panel = chart.m_panels[0];

    const auto datum = ras::MakePanelDatum(panel);
    const auto* native = dynamic_cast<const CHorDatumChart*>(datum.get());
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->GetCode(), panel.datum.Code());
    EXPECT_EQ(native->GetName(1, false), panel.datum.LongDescription());
    EXPECT_EQ(native->GetWGS84ShiftState(), panel.shiftState);
    EXPECT_EQ(ras::DatumWGS84ShiftState(*datum), ras::ChartShift);
    // Non-zero starting values; the answer looked for is the false result, meaning that no
    // ellipsoid difference is given.
    double da = 1.0, df = 1.0;
    EXPECT_FALSE(native->EllipsoidDifference(da, df));
    EXPECT_NEAR(native->ErrorDistanceMetres().GetMetres(), 2.0, 1e-3) << "one chart pixel";

    ras::CGeoPix_Image map(panel, chart.m_overviewFactor);
    map.SetViewRect(plat::gdi::RectL{0, 0, 500, 300});
    // One pixel near a corner and one in the middle, so the conversion is tried away from the
    // centre too.
    for (const plat::gdi::PointF pixel : {plat::gdi::PointF{20, 280}, plat::gdi::PointF{250, 150}}) {
        pvc::CGeoPoint wgs84;
        map.GeoPointFromPixelPoint(wgs84, pixel);
        const pvc::CGeoPoint local = native->FromWGS84(wgs84);
        EXPECT_NEAR(local.Lat() - wgs84.Lat(), 0.001, 1e-7);
        EXPECT_NEAR(local.Lon() - wgs84.Lon(), 0.002, 1e-6) << "the native reference's cosine is taken 0.001 degree north";
        // The round trip is held to 1e-9 degree, about 0.1 mm on the ground, far tighter than the
        // one-way checks against the nominal offset.
        const pvc::CGeoPoint back = native->ToWGS84(local);
        EXPECT_NEAR(back.Lat(), wgs84.Lat(), 1e-9);
        EXPECT_NEAR(back.Lon(), wgs84.Lon(), 1e-9);
        EXPECT_TRUE(native->IsInExtent(wgs84, true));
        EXPECT_TRUE(native->IsInExtent(local, false));
    }
    // 0.05 degree of longitude is about 3.5 km at this latitude, while 500 pixels of about 2 m
    // span 1 km.
    EXPECT_FALSE(native->IsInExtent(pvc::CGeoPoint(50.5, -1.3), true)) << "west of the chart";
    EXPECT_FALSE(native->IsInExtent(pvc::CGeoPoint(), true));

    ras::CChartPanelGeometry wgs84Panel = panel;
    // Only the datum id differs from the panel above, so it alone makes MakePanelDatum choose the
    // plain WGS84 datum.
    wgs84Panel.datum = dag::CHorDatumID::WGS84();
    const auto plain = ras::MakePanelDatum(wgs84Panel);
    EXPECT_NE(dynamic_cast<const dag::CHorDatumWGS84*>(plain.get()), nullptr);
    EXPECT_EQ(ras::DatumWGS84ShiftState(*plain), ras::ChartShift);

    ras::CChartPanelGeometry empty = panel;
    empty.outline = qvx::CPlanePolygon();
    const CHorDatumChart outlineless(empty);
    EXPECT_FALSE(outlineless.IsInExtent(pvc::CGeoPoint(50.5, -1.25), true)) << "no vertices, no extent";
}

TEST_F(HorDatumChart, ManualShiftIsStoredAndMovesTheChartOnItsNextLoading)
{
    CNativeShiftChart written(L"TEST1", Folder(), 50.5, -1.25, 0.0);
    ASSERT_TRUE(written.Create());
    // The stub is read once and kept. Both SetManualShift calls below go through it, while the
    // chart data is loaded afresh after each of them.
    const auto stub = StubPanel("TEST1");
    ASSERT_TRUE(stub->m_shiftCanBeModified);
    const std::wstring name = stub->ManualShiftValueName(L"TEST1");
    EXPECT_EQ(name, L"TEST1_" + std::to_wstring(stub->m_panelNumber) + L"_" + std::to_wstring(stub->m_subPanelNumber));

    ASSERT_TRUE(stub->SetManualShift(L"TEST1", pvc::CGeoPoint(0.001, 0.0), true));
    EXPECT_EQ(StoredItems(name), std::make_tuple(0.001, 0.0, 1));
    EXPECT_TRUE(stub->m_shiftIsSet);
    {
        const CChartData chart(Folder(), L"TEST1");
        const ras::CChartPanelGeometry& panel = chart.m_panels[0];
        EXPECT_EQ(panel.shiftState, ras::ManualShiftSet);
        const CHorDatumChart datum(panel);
        EXPECT_EQ(datum.GetWGS84ShiftState(), ras::ManualShiftSet);
        EXPECT_EQ(ras::DatumWGS84ShiftState(datum), ras::ManualShiftSet);
        const pvc::CGeoPoint chartPosition(50.502, -1.249);
        // The stored shift is subtracted on the way to WGS84: 50.502 - 0.001 = 50.501 degrees, and
        // 0.001 * 3600 = 3.6 seconds. The longitude shift is 0, so the longitude stays.
        const pvc::CGeoPoint wgs84 = datum.ToWGS84(chartPosition);
        EXPECT_NEAR((chartPosition.Lat() - wgs84.Lat()) * 3600.0, 3.6, 1e-6) << "3.6 seconds north";
        EXPECT_NEAR(chartPosition.Lon(), wgs84.Lon(), 1e-9);
    }

    // Cleared: an unset point is stored as latitude 100, longitude 0.
    ASSERT_TRUE(stub->SetManualShift(L"TEST1", pvc::CGeoPoint(), false));
    EXPECT_EQ(StoredItems(name), std::make_tuple(100.0, 0.0, 0));
    EXPECT_FALSE(ras::ReadManualDatumShift(L"TEST1", stub->m_panelNumber, stub->m_subPanelNumber).isSet);
    const CChartData cleared(Folder(), L"TEST1");
    EXPECT_EQ(cleared.m_panels[0].shiftState, ras::NoShift);
}

TEST_F(HorDatumChart, ShiftIsIgnoredWithTheChartsOwnWgs84AndRefusedOnFixedPanels)
{
    // The writer's default panel carries WGS84 polynomials.
    rastest::CMappedChart written(L"OWN", Folder(), 50.5, -1.25, 0.0);
    ASSERT_TRUE(written.Create());
    // Loaded before the shift is stored, as the reference for the mapping compared below.
    const CChartData before(Folder(), L"OWN");
    const auto stub = StubPanel("OWN");
    ras::SManualDatumShift shift;
    shift.point = pvc::CGeoPoint(0.001, 0.0);
    shift.isSet = true;
    // Written straight to the settings, past the panel's own check, so that the loading alone
    // decides whether the shift counts.
    ras::WriteManualDatumShift(L"OWN", stub->m_panelNumber, stub->m_subPanelNumber, shift);
    const CChartData after(Folder(), L"OWN");
    EXPECT_EQ(after.m_panels[0].shiftState, ras::ChartShift);
    double lon0 = 0, lat0 = 0, lon1 = 0, lat1 = 0;
    const auto& mapBefore = before.m_panels[0].wgs84PixelToGeo;
    const auto& mapAfter = after.m_panels[0].wgs84PixelToGeo;
    // Evaluate gives longitude first, then latitude. An applied shift would show as a 0.001 degree
    // difference in latitude.
    mapBefore.Blocks()[size_t(mapBefore.FindBlock(100, 100))].Evaluate(100, 100, lon0, lat0);
    mapAfter.Blocks()[size_t(mapAfter.FindBlock(100, 100))].Evaluate(100, 100, lon1, lat1);
    EXPECT_DOUBLE_EQ(lat0, lat1);
    EXPECT_DOUBLE_EQ(lon0, lon1);

    // A panel that may not be modified changes neither itself nor the settings.
    ras::CStubFilePanelData fixed = *stub;
    fixed.m_shiftCanBeModified = false;
    // A sub-panel number of its own gives a value name of its own. Under the old name the shift
    // stored above would be found and hide that nothing was written.
    fixed.m_subPanelNumber = 7;
    EXPECT_FALSE(fixed.SetManualShift(L"OWN", pvc::CGeoPoint(0.002, 0.0), true));
    EXPECT_FALSE(fixed.m_shiftIsSet);
    EXPECT_EQ(std::get<2>(StoredItems(fixed.ManualShiftValueName(L"OWN"))), -1) << "nothing written";
}

TEST_F(HorDatumChart, ShiftValueNameIsPlainDecimalInEveryLocale)
{
    // A panel without sub-panels has sub-panel number -1; a German locale
    // would group 1234 as "1.234".
    ras::CStubFilePanelData panel;
    panel.m_panelNumber = 0;
    panel.m_subPanelNumber = -1;
    plat::locale::CScopedLocale german(plat::locale::GermanDE());
    EXPECT_EQ(panel.ManualShiftValueName(L"TEST1"), L"TEST1_0_-1");
    panel.m_panelNumber = 1234;
    EXPECT_EQ(panel.ManualShiftValueName(L"TEST1"), L"TEST1_1234_-1");
}

TEST_F(HorDatumChart, ShiftThatTheMachineSettingsCannotKeepIsReportedAsFailed)
{
    CNativeShiftChart written(L"RO", Folder(), 50.5, -1.25, 0.0);
    ASSERT_TRUE(written.Create());
    const auto stub = StubPanel("RO");
    // A machine hive below a plain file cannot be created, not even by root.
    rastest::WriteAllBytes(m_folder.Utf8("plain"), {1});
    // Set after the chart and the stub exist, so the failure can come from storing the shift and
    // not from making the chart.
    setenv("QV_REGISTRY_MACHINE_DIR", m_folder.Utf8("plain/machine").c_str(), 1);
    EXPECT_FALSE(stub->SetManualShift(L"RO", pvc::CGeoPoint(0.001, 0.0), true));
    EXPECT_TRUE(stub->m_shiftIsSet) << "kept for this run";
}

TEST_F(HorDatumChart, StubPanelContainsThePositionsOfItsOutline)
{
    rastest::CMappedChart written(L"IN", Folder(), 50.5, -1.25, 0.0);
    ASSERT_TRUE(written.Create());
    const auto stub = StubPanel("IN");
    const CChartData chart(Folder(), L"IN");
    ras::CGeoPix_Image map(chart.m_panels[0], chart.m_overviewFactor);
    map.SetViewRect(plat::gdi::RectL{0, 0, 500, 300});
    pvc::CGeoPoint inside;
    // The position is derived from the view's middle pixel through the chart's own mapping, so it
    // lies on the chart whatever the exact georeferencing.
    map.GeoPointFromPixelPoint(inside, plat::gdi::PointF{250, 150});
    EXPECT_TRUE(stub->ContainsPoint(inside));
    EXPECT_FALSE(stub->ContainsPoint(pvc::CGeoPoint(50.5, -1.3)));
    EXPECT_FALSE(stub->ContainsPoint(pvc::CGeoPoint()));
}

} // namespace
