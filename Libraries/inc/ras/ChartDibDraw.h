// The drawing state of one raster chart view: the open chart, the rectangle
// of it to draw (in pixels of the drawn chart: 0,0 is the chart's top left
// at the current magnification and raster), full size or overview, the
// magnification (1/256 units), whether update tiles are shown and framed,
// and the display palette settings; with the tile drawing (ChartDraw.h),
// the chart's palette and one geo/pixel mapping and one horizontal datum
// per panel. It draws into a device context and answers which panel,
// mapping and datum lie under a pixel.
//
// A rectangle change only lays the tile grid out again; a change of raster
// or magnification builds a new tile drawing; palette settings never
// rebuild. The caller's transform maps the chart's pixels to the device
// (for a view of the rectangle alone, a translation by its top left).
// Apartment-threaded: every call on the client's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <plat/gdi/Types.h>
#include <pvc/Distance.h>
#include <ras/ArcPal.h>
#include <ras/ChartDataCache.h>

namespace dag {
class CHorDatum;
}
namespace geo {
class CGeoPix;
}
namespace plat::gdi {
class DeviceContext;
class Graphics;
}

namespace ras {

class CChartDraw;
class CGeoPix_Image;
class CPanelNoteContainer;

class CChartDibDraw {
public:
    static constexpr int32_t kFirstPanelNumber = 256;
    // The margin the panel mappings clip lines to, in pixels.
    static constexpr int32_t kClipMargin = 20;

    CChartDibDraw();
    virtual ~CChartDibDraw();
    CChartDibDraw(const CChartDibDraw&) = delete;
    CChartDibDraw& operator=(const CChartDibDraw&) = delete;

    // Shows the handle's chart (an empty handle closes the chart). The same
    // chart data as now changes nothing. Errors of building the drawing
    // propagate; the chart is then open without a drawing.
    void OpenChart(CChartDataHandle handle);

    // False, and nothing else, when the rectangle is the stored one.
    bool SetRect(const plat::gdi::RectL& rect);
    const plat::gdi::RectL& GetRect() const { return m_rect; }
    void SetDisplayFullSize(bool fullSize);
    bool DisplayFullSize() const { return m_fullSize; }
    // 1/256 units, kept within 25 % to 4000 % (64 to 10240) like the tiles.
    void SetMagnify(int32_t magnification);
    int32_t Magnify() const { return m_magnify; }
    // Take effect at the next Draw.
    void SetDisplayUpdates(bool displayUpdates) { m_displayUpdates = displayUpdates; }
    bool DisplayUpdates() const { return m_displayUpdates; }
    void SetIndicateUpdates(bool indicateUpdates) { m_indicateUpdates = indicateUpdates; }
    bool IndicateUpdates() const { return m_indicateUpdates; }
    // Re-reads the chart's palette with the settings; no rebuild.
    void SetPaletteSettings(const SDisplayParams& settings);
    const SDisplayParams& GetPaletteSettings() const { return m_paletteSettings; }

    // Without a drawing: fills (0, 0) and the rectangle's size with display
    // colour 18 ("White"). Otherwise selects the chart's palette, clips to
    // the rectangle, draws the tiles and, when asked, frames the updated
    // areas in display colour 1 ("Red"); the context is left as it was.
    void Draw(plat::gdi::Graphics& graphics);
    // The same through a drawing of its own on the context (no transform).
    void Draw(plat::gdi::DeviceContext& dc);
    // The idle step: decodes one tile of the grid; false when none waits.
    bool DecodeNextTile();

    // Empty without a chart.
    std::wstring ChartIdentifier() const;
    // A new handle to the chart; empty without one.
    CChartDataHandle ChartData() const { return m_chart; }
    plat::gdi::Size ChartSize() const { return m_chartSize; }
    bool HasUpdates() const;
    // The chart's nominal pixel size; 0.2 mm without a chart.
    pvc::CDistance PixelSizeMetres() const;
    // The last panel whose mapping holds the pixel: its number (256 + its
    // position), mapping or datum; false or empty when none does.
    bool PanelAtPoint(const plat::gdi::Point& pixel, int32_t& panelNumber) const;
    std::shared_ptr<geo::CGeoPix> GeoPix(const plat::gdi::Point& pixel) const;
    std::shared_ptr<const dag::CHorDatum> HorizontalDatum(const plat::gdi::Point& pixel) const;
    // Empty for a number below 256 or past the last panel.
    std::shared_ptr<geo::CGeoPix> PanelGeoPix(int32_t panelNumber) const;
    // The mappings with a non-empty geographic extent, last panel first.
    void VisibleGeoPix(std::vector<std::shared_ptr<geo::CGeoPix>>& mappings) const;
    const CPanelNoteContainer* PanelNotes(int32_t panelNumber) const;
    // No stored chart carries update, permanent or warning texts: none.
    std::optional<std::wstring> UpdateMessage() const { return std::nullopt; }
    std::optional<std::wstring> PermanentMessage() const { return std::nullopt; }
    std::optional<std::wstring> WarningMessage() const { return std::nullopt; }

    // The tile drawing, null before the first rebuild with a chart.
    CChartDraw* TileDrawing() const { return m_draw.get(); }
    const CArcPal* Palette() const { return m_palette.get(); }

protected:
    void LoadChart(CChartDataHandle handle);
    void Rebuild();

private:
    // Index of the last panel whose mapping holds the pixel; -1 when none.
    int PanelIndexAtPoint(const plat::gdi::Point& pixel) const;

    plat::gdi::Size m_chartSize;
    plat::gdi::RectL m_rect {0, 0, 1000, 1000};
    bool m_fullSize = true;
    int32_t m_magnify = 256;
    bool m_displayUpdates = true;
    bool m_indicateUpdates = false;
    CChartDataHandle m_chart;
    std::unique_ptr<CChartDraw> m_draw;
    SDisplayParams m_paletteSettings {0, -1, 1.0, 1.0};
    std::unique_ptr<CArcPal> m_palette;
    std::vector<std::shared_ptr<CGeoPix_Image>> m_panelMappings;
    std::vector<std::shared_ptr<const dag::CHorDatum>> m_panelDatums;
};

} // namespace ras
