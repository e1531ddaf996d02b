#include <ras/PanelDirectory.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <geo/GeoArea_Rhumb.h>
#include <ras/ChartDirectory.h>

#include "RencStoreFixture.h"

namespace {

using ras::CPanelDirectory;

std::vector<std::wstring> Names(const CPanelDirectory& directory)
{
    std::vector<std::wstring> names;
    for (const CPanelDirectory::directory_entry& entry : directory)
        names.push_back(entry.identifier.Chart() + L"/" + std::to_wstring(entry.identifier.Panel()));
    return names;
}

// A hand-made chart of one panel with a straight-edged outline.
ras::CStubFileChartData StubChart(const std::wstring& number, const std::vector<pvc::CGeoPoint>& outline)
{
    ras::CStubFileChartData chart;
    chart.m_chartNumber = number;
    const geo::CGeoArea_Rhumb area(outline);
    chart.AddPanel(std::make_shared<ras::CStubFilePanelData>(area, qvx::CPlanePolygon(), false, number, 50000, 0,
                                                             -1));
    return chart;
}

class PanelDirectoryTest : public rastest::CRencStoreFixture {
protected:
    // Charts of the chart writer in the Solent (two overlapping), the
    // Andaman Sea and, turned by 30 degrees, off Sydney; a hand-made panel
    // across the 180th meridian.
    void SetUp() override
    {
        WriteChart(L"A1", 50.5, -1.25);
        WriteChart(L"A2", 50.501, -1.249);
        WriteChart(L"B1", 10.0, 100.0);
        WriteChart(L"C1", -33.8, 151.2, 30.0);
        ras::CStubFileChartData across = StubChart(
            L"X1", {pvc::CGeoPoint(-10, 179), pvc::CGeoPoint(-10, -179), pvc::CGeoPoint(-20, -179),
                    pvc::CGeoPoint(-20, 179)});
        ASSERT_TRUE(across.Panels()[0]->m_outlineArea.rect.CrossesDateLine());
        WriteStubChart("X1.ras", across);
        SaveDirectory();
    }

    std::shared_ptr<ras::CStubFilePanelData> Panel(const ras::CChartDirectory& charts, const wchar_t* chart)
    {
        return charts.Find(chart)->second->PanelByNumber(256);
    }
};

TEST_F(PanelDirectoryTest, BuildHoldsEveryPanelOnceAndAnEmptyDirectoryEndsAtOnce)
{
    const ras::CChartDirectory charts(m_store);
    const CPanelDirectory all(charts);
    // Five panels stay at the root, in directory order.
    EXPECT_EQ(Names(all), (std::vector<std::wstring>{L"A1/256", L"A2/256", L"B1/256", L"C1/256", L"X1/256"}));
    EXPECT_EQ(all.begin()->panel, Panel(charts, L"A1")) << "entries share the stub panel data";

    const CPanelDirectory empty;
    EXPECT_TRUE(empty.begin() == empty.end());
    EXPECT_TRUE(empty.PanelsInGeoRect(pvc::CGeoRect::WholeWorld()).empty());
    EXPECT_EQ(CPanelDirectory(ras::CChartDirectory(ras::CRencFolderName(file::CFolderName(m_folder.Wide("none/")))))
                  .size(),
              0u);
}

TEST_F(PanelDirectoryTest, PanelsAtPointHoldThePointInTheirOutline)
{
    const ras::CChartDirectory charts(m_store);
    const CPanelDirectory all(charts);
    const pvc::CGeoPoint solent = Panel(charts, L"A2")->m_outlineArea.rect.CentrePoint();
    struct SRow {
        pvc::CGeoPoint point;
        std::vector<std::wstring> expected;
        const char* why;
    };
    const std::vector<SRow> rows = {
        {solent, {L"A1/256", L"A2/256"}, "the overlap of the two Solent charts"},
        {Panel(charts, L"B1")->m_outlineArea.rect.CentrePoint(), {L"B1/256"}, "the Andaman Sea chart alone"},
        {pvc::CGeoPoint(-15, 179.5), {L"X1/256"}, "west of the 180th meridian"},
        {pvc::CGeoPoint(-15, -179.5), {L"X1/256"}, "east of the 180th meridian"},
        {pvc::CGeoPoint(0, 0), {}, "open sea"},
        {pvc::CGeoPoint(), {}, "an unset point"},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(Names(all.PanelsAtPoint(row.point)), row.expected);
    }
}

TEST_F(PanelDirectoryTest, PanelsInGeoRectMeetTheRhumbLineAreaOfTheRectangle)
{
    const ras::CChartDirectory charts(m_store);
    const CPanelDirectory all(charts);
    EXPECT_EQ(Names(all.PanelsInGeoRect(pvc::CGeoRect::FromAngles(51, 50, -1, -2))),
              (std::vector<std::wstring>{L"A1/256", L"A2/256"}));
    EXPECT_EQ(Names(all.PanelsInRect(pvc::CGeoRect::FromAngles(0, -40, -170, 140))),
              (std::vector<std::wstring>{L"C1/256", L"X1/256"}));
    EXPECT_TRUE(all.PanelsInGeoRect(pvc::CGeoRect()).empty());

    // The turned chart's bounding rectangle has corners outside its outline:
    // a small rectangle in the north-west corner meets the bounding
    // rectangle but not the outline.
    const pvc::CGeoRect bounds = Panel(charts, L"C1")->m_outlineArea.rect;
    const int32_t w = static_cast<int32_t>(bounds.WidthUnits() / 20), h = static_cast<int32_t>(bounds.HeightUnits() / 20);
    const pvc::CGeoRect corner(bounds.latN - h, bounds.latN - 2 * h, bounds.lonW + 2 * w, bounds.lonW + w);
    ASSERT_TRUE(bounds.ContainsRect(corner));
    ASSERT_FALSE(Panel(charts, L"C1")->m_outlineArea.Contains(corner.CentrePoint()));
    EXPECT_TRUE(all.PanelsInGeoRect(corner).empty());
    // The same rectangle moved to the middle of the chart finds it.
    const pvc::CGeoPos centre = bounds.Centre();
    const pvc::CGeoRect middle(centre.lat + h / 2, centre.lat - h / 2, centre.lon + w / 2, centre.lon - w / 2);
    EXPECT_EQ(Names(all.PanelsInGeoRect(middle)), (std::vector<std::wstring>{L"C1/256"}));
}

TEST_F(PanelDirectoryTest, ResultsAreDirectoriesOfTheirOwnSharingTheEntries)
{
    const ras::CChartDirectory charts(m_store);
    const CPanelDirectory all(charts);
    const CPanelDirectory found = all.PanelsInGeoRect(pvc::CGeoRect::FromAngles(51, 50, -1, -2));
    EXPECT_EQ(found.begin().Shared(), all.begin().Shared());
    const CPanelDirectory copy = found;
    EXPECT_EQ(&copy.GetIndex(), &found.GetIndex());
    const CPanelDirectory again = found.PanelsAtPoint(Panel(charts, L"A1")->m_outlineArea.rect.CentrePoint());
    EXPECT_EQ(Names(again).front(), L"A1/256");
}

} // namespace
