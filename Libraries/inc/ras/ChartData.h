// One raster chart of a store, opened for drawing: its stub data, one
// georeferencing record per displayed panel (panel numbers 256, 257, ... in
// record order), the panel notes, the full-resolution and overview drawing
// initialisations, the stored palette bytes, the rectangles its update tiles
// changed and its nominal pixel size. Everything is read from the chart's
// container in one pass when it is constructed; a chart that cannot be
// opened consistently throws and leaves nothing behind.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <dag/HorizontalDatumIdentity.h>
#include <plat/gdi/Types.h>
#include <pvc/Distance.h>
#include <qvx/PlanePolygon.h>
#include <ras/ArcDrawInit.h>
#include <ras/ArcPal.h>
#include <ras/PanelNoteContainer.h>
#include <ras/PolyMap.h>
#include <ras/StubFileChartData.h>

namespace plat::gdi {
class Graphics;
}

namespace ras {

class CChartDataCache;
class CChartDataHandle;

// Where a panel's WGS84 maps come from.
enum WGS84ShiftState : int32_t {
    ChartShift = 0,      // the chart's own WGS84 polynomials
    ManualShiftSet = 1,  // the native polynomials moved by the panel's manual shift
    NoShift = 2,         // the native polynomials unchanged
};

// The georeferencing of one displayed panel, in full-resolution chart pixels
// and seconds of arc (longitude first).
struct CChartPanelGeometry {
    qvx::CPlanePolygon outline;
    std::vector<qvx::CPlanePolygon> excluded;   // later panels (insets) whose centre lies inside
    CGeoPolyMap wgs84GeoToPixel;
    CPixelPolyMap wgs84PixelToGeo;
    CGeoPolyMap nativeGeoToPixel;
    CPixelPolyMap nativePixelToGeo;
    int32_t scale = 0;
    dag::CHorDatumID datum;
    WGS84ShiftState shiftState = NoShift;
};

class CChartData {
public:
    static constexpr int32_t kFirstPanelNumber = 256;
    // Charts of other kinds are kept in memory up to this container size.
    static constexpr int64_t kKeepInMemoryBytes = 5242880;

    // Opens chartsFolder + identifier + ".ras". Throws plat::mfc::CFileException
    // (the container), env::CExceptionUser with the texts of the failing step.
    CChartData(const std::wstring& chartsFolder, const std::wstring& identifier);
    ~CChartData();
    CChartData(const CChartData&) = delete;
    CChartData& operator=(const CChartData&) = delete;

    const CArcDrawInit& DrawInit(bool fullSize) const { return fullSize ? *m_fullDrawInit : *m_overviewDrawInit; }
    // Null when the panel has no notes.
    const CPanelNoteContainer* PanelNotes(int32_t panelNumber) const;
    bool KeepInMemory() const { return m_keepInMemory; }
    // A palette read from the stored bytes; null when they cannot be read.
    std::unique_ptr<CArcPal> CreatePalette() const;
    const std::vector<uint8_t>& PaletteBytes() const { return m_paletteBytes; }
    // Re-reads the stored bytes into the palette with the display settings;
    // false when they cannot be read or the settings name no palette.
    bool ApplyPaletteSettings(CArcPal& palette, const SDisplayParams& params) const;
    // The areas the update tiles changed, in full-size or overview pixels,
    // each coordinate scaled by magnification / 256 (truncating) when the
    // magnification is not 256: the rectangles the drawing frames.
    std::vector<plat::gdi::RectL> UpdatedAreas(bool fullSize, int32_t magnification) const;
    // Outlines those areas one pixel wide, just inside each rectangle, in
    // display colour 1 ("Red"); nothing when the chart has no updates.
    void FrameUpdatedAreas(plat::gdi::Graphics& graphics, bool fullSize, int32_t magnification) const;

    CStubFileChartData m_chart;   // first: m_chart.m_chartNumber is the chart's key
    int32_t m_overviewFactor = 0;
    std::vector<CChartPanelGeometry> m_panels;
    std::map<int32_t, std::unique_ptr<CPanelNoteContainer>> m_panelNotes;
    std::unique_ptr<CArcDrawInit> m_fullDrawInit;
    std::unique_ptr<CArcDrawInit> m_overviewDrawInit;
    std::vector<plat::gdi::RectL> m_fullUpdateRects;
    std::vector<plat::gdi::RectL> m_overviewUpdateRects;
    pvc::CDistance m_nominalPixelSize;
    bool m_keepInMemory = false;

    // The references counted by the chart data cache's handles.
    int32_t RefCount() const { return m_refCount; }

private:
    friend class CChartDataHandle;
    friend class CChartDataCache;

    void DoOpenChart(const std::wstring& containerPath);

    int32_t m_refCount = 1;
    CChartDataCache* m_owner = nullptr;

    std::vector<uint8_t> m_paletteBytes;
};

} // namespace ras
