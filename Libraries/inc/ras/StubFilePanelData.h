// What a raster store knows of one chart panel without opening its raster:
// its texts (height and depth datums and units, projection), native
// horizontal datum, geographic outline, pixel outline, description, scale,
// panel and sub-panel numbers and manual WGS84 shift. Held by the chart's
// stub data (StubFileChartData.h) through shared pointers.
//
// Archived with a one-byte schema (current 3; 1 and 2 still load). The
// manual shift in the archive is only a fallback: when the shift may be
// modified, the "Manual Datum Shifts" machine settings decide it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <dag/HorizontalDatumIdentity.h>
#include <geo/GeoArea_Rhumb.h>
#include <pvc/GeoPoint.h>
#include <qvx/PlanePolygon.h>
#include <qvx/PooledText.h>

namespace plat::mfc {
class CArchive;
}

namespace ras {

class CScnsPanel;
class CStubFileChartData;

class CStubFilePanelData {
public:
    static constexpr uint8_t kCurrentSchema = 3;

    CStubFilePanelData() = default;
    // The chart writer's panel: texts and datum keep their constructed
    // values, the shift point is (0, 0) and not set.
    CStubFilePanelData(const geo::CGeoArea_Rhumb& area, const qvx::CPlanePolygon& pixelOutline,
                       bool shiftCanBeModified, const std::wstring& description, int32_t scale, int32_t panelNumber,
                       int32_t subPanelNumber);
    // A panel of a legacy catalogue record at position panelNumber.
    CStubFilePanelData(const CScnsPanel& panel, int32_t panelNumber);

    void SetHeightDatumAndUnits(const std::wstring& datum, const std::wstring& units);
    void SetDepthDatumAndUnits(const std::wstring& datum, const std::wstring& units);

    void Serialize(plat::mfc::CArchive& ar);

    // When the shift may be modified, reads it from the machine settings.
    void LoadManualShift(const CStubFileChartData& chart);
    // "<chart number>_<panel number>_<sub-panel number>".
    std::wstring ManualShiftValueName(const std::wstring& chartNumber) const;
    // Only when the shift may be modified: keeps the shift (an undefined
    // point for none) and the flag and writes them to the machine settings.
    // False when the shift may not be modified or the settings did not keep
    // the value (the machine settings are not writable); the shift is then
    // still held here for this run.
    bool SetManualShift(const std::wstring& chartNumber, const pvc::CGeoPoint& shift, bool isSet);
    // Whether the position lies inside the panel's outline.
    bool ContainsPoint(const pvc::CGeoPoint& point) const;

    bool operator==(const CStubFilePanelData& other) const;

    CPooledText m_heightDatum;
    CPooledText m_heightUnits;
    CPooledText m_depthDatum;
    CPooledText m_depthUnits;
    CPooledText m_projectionName;
    dag::CHorDatumID m_horizontalDatum;
    geo::CGeoArea_Rhumb m_outlineArea; // the extent: rhumb-line edges
    qvx::CPlanePolygon m_pixelOutline;
    std::wstring m_description;
    int32_t m_scale = 0;
    int32_t m_panelNumber = 0;
    int32_t m_subPanelNumber = 0;
    bool m_shiftCanBeModified = false;
    pvc::CGeoPoint m_manualShift; // undefined when constructed
    bool m_shiftIsSet = false;
};

} // namespace ras
