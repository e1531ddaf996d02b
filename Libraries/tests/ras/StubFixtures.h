// A chart stub with every field away from its constructed value, shared by
// the stub data tests and the fuzz replay's seeds.
#pragma once

#include <memory>

#include <ras/StubFileChartData.h>

namespace rastest {

// Latitude comes first, then longitude, both in degrees; west is negative.
inline pvc::CGeoPoint Pt(double lat, double lon)
{
    pvc::CGeoPoint p;
    p.Set(lat, lon);
    return p;
}

// Builds panels that differ only in their numbers and the shift flag. Returns a shared pointer
// because a chart and its copies hold the same panel object.
inline std::shared_ptr<ras::CStubFilePanelData> MakePanel(int32_t panelNumber, int32_t subPanel, bool shiftCanBeModified)
{
    // A square of 0.3 degrees, its corners running from south-west over south-east and north-east
    // to north-west. Four corners give a real extent, which the container loading insists on.
    const geo::CGeoArea_Rhumb area({Pt(50.1, -4.2), Pt(50.1, -3.9), Pt(50.4, -3.9), Pt(50.4, -4.2)});
    const qvx::CPlanePolygon pixels({{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}});
    auto panel = std::make_shared<ras::CStubFilePanelData>(area, pixels, shiftCanBeModified, L"Plymouth Sound", 12500,
                                                      panelNumber, subPanel);
    panel->SetHeightDatumAndUnits(L"Mean High Water Springs", L"Metres");
    panel->SetDepthDatumAndUnits(L"Lowest Astronomical Tide", L"Metres");
    panel->m_projectionName.Set(L"Transverse Mercator");
    panel->m_horizontalDatum = dag::CHorDatumID::WGS84();
    return panel;
}

// A chart with every field away from its constructed value.
inline ras::CStubFileChartData MakeChart()
{
    // Tests repeat several of these values, so a change here has to be made there too: the chart
    // number and its length 6, highest notice 2021/3400, overview factor 9, source edition 3 and
    // edition 12, 3.
    ras::CStubFileChartData chart;
    chart.m_chartNumber = L"GB1267";
    chart.m_internationalChartNumber = L"INT 1601";
    chart.m_rasterIssueDate = pvc::CDateTime::FromUtcFields(2019, 3, 14, 12);
    chart.m_latestCorrectionDate = pvc::CDateTime::FromUtcFields(2021, 7, 1, 12);
    chart.m_editionDate = pvc::CDateTime::FromUtcFields(2018, 11, 2, 12);
    chart.m_lastChanged = pvc::CDateTime::FromUtcFields(2021, 7, 2, 9, 30);
    chart.m_latestNotice = pvc::CNoticesToMarinersNumber(2021, 3345);
    chart.m_nativeFormat = ras::CNativeFormat(ras::CNativeFormat::ARCS);
    chart.m_installationDisc = {L"ARCS CD 12", pvc::CDateTime::FromUtcFields(2019, 4, 1)};
    chart.m_missingUpdateDisc = {L"Update 145", pvc::CDateTime::FromUtcFields(2021, 8, 1)};
    chart.m_missingReinstallationDisc = {L"ARCS CD 13", pvc::CDateTime::FromUtcFields(2020, 1, 1)};
    // Differs from the latest notice, 3345, so that a mix-up of the two fields shows.
    chart.m_highestNotice = pvc::CNoticesToMarinersNumber(2021, 3400);
    chart.m_notices = {{pvc::CNoticesToMarinersNumber(2020, 12), L"Buoy moved"},
                       {pvc::CNoticesToMarinersNumber(2021, 3345), L"Wreck added"}};
    chart.m_description = L"Plymouth Sound and Approaches";
    chart.m_countryOfOrigin.Set(L"United Kingdom");
    chart.m_firstProducer.Set(L"GB");
    chart.m_secondProducer.Set(L"FR");
    chart.m_complete = true;
    chart.m_reservedFlag = true;
    chart.m_withdrawn = true;
    // False is the unusual value here: a stub too old to hold this flag loads with true.
    chart.m_furtherFlag = false;
    chart.m_reservedBytes = {1, 2, 3, 4, 5, 6, 7, 8};
    chart.m_overviewFactor = 9;
    chart.m_sourceEdition = 3;
    chart.m_noticesEdition = ras::CEditionNumber(12, 3);
    chart.m_antiAliased = true;
    chart.m_scaledTo200Microns = true;
    // The order matters: the first panel is later found under 256 and the second under 257. Only
    // the second has a sub-panel number other than -1.
    chart.AddPanel(MakePanel(0, -1, false));
    chart.AddPanel(MakePanel(1, 0, false));
    return chart;
}

} // namespace rastest
