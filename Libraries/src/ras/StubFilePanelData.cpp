/*
 * Holds one panel of a chart stub: its outline on the ground and in pixels, its datums and units,
 * numbers, scale and manual shift. A panel is built from explicit values, from a legacy CScnsPanel
 * or by Serialize. After Serialize has loaded it, the chart calls LoadManualShift, which needs the
 * panel numbers just read and replaces the archived shift if the panel allows changes.
 */
#include <ras/StubFilePanelData.h>

#include <mfcx/ArchiveSchema.h>
#include <plat/Archive.h>
#include <ras/ManualDatumShift.h>
#include <ras/ScnsChart.h>
#include <ras/StubFileChartData.h>

namespace ras {

namespace {

pvc::CGeoPoint StubPanelOrigin()
{
    pvc::CGeoPoint point;
    point.Set(0.0, 0.0);
    return point;
}

// Two undefined points are the same, and an undefined one never matches a defined one. Coordinates
// must be exactly equal, with no tolerance.
bool StubPanelSamePoint(const pvc::CGeoPoint& a, const pvc::CGeoPoint& b)
{
    if (a.IsUndefined() || b.IsUndefined())
        return a.IsUndefined() == b.IsUndefined();
    return a.Lat() == b.Lat() && a.Lon() == b.Lon();
}

// Edges are compared by index, so the same ring starting at another vertex counts as different.
bool StubPanelSameArea(const geo::CGeoArea_Rhumb& a, const geo::CGeoArea_Rhumb& b)
{
    if (a.arcs.size() != b.arcs.size() || a.refLon != b.refLon || a.rect.latN != b.rect.latN ||
        a.rect.latS != b.rect.latS || a.rect.lonE != b.rect.lonE || a.rect.lonW != b.rect.lonW)
        return false;
    for (size_t i = 0; i < a.arcs.size(); ++i) {
        const auto& x = a.arcs[i];
        const auto& y = b.arcs[i];
        if (!StubPanelSamePoint(x.vertex, y.vertex) || x.isArc != y.isArc || x.clockwise != y.clockwise ||
            x.edgeVisible != y.edgeVisible)
            return false;
        // Centre and through point are compared for arcs only; on a straight edge they have no
        // effect on the result.
        if (x.isArc && (!StubPanelSamePoint(x.centre, y.centre) || !StubPanelSamePoint(x.through, y.through)))
            return false;
    }
    return true;
}

} // namespace

CStubFilePanelData::CStubFilePanelData(const geo::CGeoArea_Rhumb& area, const qvx::CPlanePolygon& pixelOutline,
                                       bool shiftCanBeModified, const std::wstring& description, int32_t scale,
                                       int32_t panelNumber, int32_t subPanelNumber)
    : m_outlineArea(area),
      m_pixelOutline(pixelOutline),
      m_description(description),
      m_scale(scale),
      m_panelNumber(panelNumber),
      m_subPanelNumber(subPanelNumber),
      m_shiftCanBeModified(shiftCanBeModified),
      m_manualShift(StubPanelOrigin())
{
}

CStubFilePanelData::CStubFilePanelData(const CScnsPanel& panel, int32_t panelNumber)
    : m_panelNumber(panelNumber), m_subPanelNumber(-1)
{
    // Such a panel keeps its two numbers and no other data from the record. ConvertFrom filters
    // these out before it gets here.
    if (panel.outline.size() < 3)
        return;
    m_heightDatum.Set(panel.heightDatum);
    m_heightUnits.Set(panel.heightUnits);
    m_depthDatum.Set(panel.depthDatum);
    m_depthUnits.Set(panel.depthUnits);
    m_projectionName.Set(panel.projectionName);
    m_outlineArea = geo::CGeoArea_Rhumb(panel.outline);
    m_pixelOutline = panel.pixelOutline;
    m_description = panel.description;
    m_scale = panel.scale;
    // The record says that the shift is fixed, the member that it may change, hence the negation.
    m_shiftCanBeModified = !panel.fixedShift;
    m_manualShift = StubPanelOrigin();
}

void CStubFilePanelData::SetHeightDatumAndUnits(const std::wstring& datum, const std::wstring& units)
{
    m_heightDatum.Set(datum);
    m_heightUnits.Set(units);
}

void CStubFilePanelData::SetDepthDatumAndUnits(const std::wstring& datum, const std::wstring& units)
{
    m_depthDatum.Set(datum);
    m_depthUnits.Set(units);
}

// The order of the calls is the stored format. The part up to the pixel outline is shared by both
// directions; after it, the storing and loading code must be kept in step by hand.
void CStubFilePanelData::Serialize(plat::mfc::CArchive& ar)
{
    const mfcx::CArchiveSchemaByte schema(ar, 1, kCurrentSchema);
    m_depthDatum.Serialize(ar);
    m_depthUnits.Serialize(ar);
    m_heightDatum.Serialize(ar);
    m_heightUnits.Serialize(ar);
    m_projectionName.Serialize(ar);
    m_horizontalDatum.Serialize(ar);
    m_outlineArea.Serialize(ar);
    m_pixelOutline.Serialize(ar);
    if (ar.IsStoring()) {
        pvc::WriteGeoPoint(ar, m_manualShift);
        ar << m_panelNumber << m_subPanelNumber << m_description << m_scale << m_shiftCanBeModified;
        return;
    }
    pvc::ReadGeoPoint(ar, m_manualShift);
    // These values are dropped but must still be read, or the panel number would be taken from the
    // bytes of the text.
    if (schema == 1) {
        // A text and four bytes that only the first form had.
        (void)ar.ReadStringW();
        int32_t dropped = 0;
        ar >> dropped;
    }
    ar >> m_panelNumber;
    // Schemas 1 and 2 have no sub-panel number and get 0, unlike panels converted from a legacy
    // record, which get -1.
    m_subPanelNumber = 0;
    if (schema >= 3)
        ar >> m_subPanelNumber;
    ar >> m_description >> m_scale >> m_shiftCanBeModified;
    // The flag is not in the archive; it stays false until LoadManualShift or SetManualShift sets
    // it.
    m_shiftIsSet = false;
}

// A panel with a fixed shift keeps the one from the archive. Otherwise both the shift and its flag
// are replaced, so the chart number and panel numbers must already be filled in.
void CStubFilePanelData::LoadManualShift(const CStubFileChartData& chart)
{
    if (!m_shiftCanBeModified)
        return;
    const SManualDatumShift shift = ReadManualDatumShift(chart.m_chartNumber, m_panelNumber, m_subPanelNumber);
    m_manualShift = shift.point;
    m_shiftIsSet = shift.isSet;
}

// Uses the same chart, panel and sub-panel numbers as the reading and writing of the shift;
// SetManualShift relies on this to find the value it has just written.
std::wstring CStubFilePanelData::ManualShiftValueName(const std::wstring& chartNumber) const
{
    return MakeManualShiftValueName(chartNumber, m_panelNumber, m_subPanelNumber);
}

// m_shiftIsSet counts although it is not archived, so two panels loaded from the same bytes can
// differ if the stored shift changed in between.
bool CStubFilePanelData::operator==(const CStubFilePanelData& other) const
{
    const auto& vertices = m_pixelOutline.GetVertices();
    return m_heightDatum == other.m_heightDatum && m_heightUnits == other.m_heightUnits &&
           m_depthDatum == other.m_depthDatum && m_depthUnits == other.m_depthUnits &&
           m_projectionName == other.m_projectionName && m_horizontalDatum == other.m_horizontalDatum &&
           StubPanelSameArea(m_outlineArea, other.m_outlineArea) && vertices == other.m_pixelOutline.GetVertices() &&
           m_description == other.m_description && m_scale == other.m_scale && m_panelNumber == other.m_panelNumber &&
           m_subPanelNumber == other.m_subPanelNumber && m_shiftCanBeModified == other.m_shiftCanBeModified &&
           StubPanelSamePoint(m_manualShift, other.m_manualShift) && m_shiftIsSet == other.m_shiftIsSet;
}

} // namespace ras
