// The world vector shoreline painted beneath the charts. On every draw the
// drawing list queries the shoreline directory for the view, sorts the
// features found into eight lists of pixel geometry (land, Antarctic land,
// lakes, their outlines, borders, rivers) and paints them back to front:
// background, land, Antarctic land, lakes, land outlines, Antarctic
// outlines, lake outlines, borders, rivers. Which resolution level of the
// shoreline product is drawn follows the display scale. The chart drawing
// keeps the settings and the palette pending until Update.
#pragma once

#include <cvc/Directory.h>
#include <cvc/FeatureHandle.h>
#include <gdix/Colour.h>
#include <geo/GeoPix.h>
#include <geo/PixelPolyLines.h>
#include <geo/PixelPolygons.h>
#include <plat/gdi/Types.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace plat::gdi {
class DeviceContext;
class Graphics;
} // namespace plat::gdi

// The display palette as drawing code holds it.
using CDisplayPaletteData = CColourAdjustment;

// Colours are ARGB (alpha in the top byte); a colour with alpha 0 is not
// drawn. The land outline width serves the Antarctic outlines too.
struct CWvsDisplaySettingsData {
    uint32_t backgroundColour = 0x00000000;
    uint32_t landColour = 0xFFF3D198;
    uint32_t landOutlineColour = 0xFF404040;
    uint32_t antarcticaColour = 0xFFF3D198;
    uint32_t antarcticaOutlineColour = 0xFF404040;
    uint32_t lakeColour = 0xFFADDCFF;
    uint32_t lakeOutlineColour = 0xFF404040;
    uint32_t borderColour = 0x7FC4C4C4;
    uint32_t riverColour = 0xBFB4B4FF;
    float landOutlineWidth = 1.0f;
    float lakeOutlineWidth = 1.0f;
    float borderWidth = 2.0f;
    float riverWidth = 2.0f;
    bool show = true;

    // The drawing defaults.
    CWvsDisplaySettingsData() = default;
    // The defaults with which the display-settings value object starts:
    // pale green land, pale blue lakes.
    void InitValueObjectDefaults();
    // Colours and the flag compared exactly, widths as floats.
    bool Differs(const CWvsDisplaySettingsData& other) const;
};

namespace cvc {

// The shoreline product's code in the low 16 bits of a cell-set key.
constexpr uint16_t kWvsProductCode = 25;

// Whether the cell set of the key is drawn at the display scale: levels 0
// to 6 of the shoreline product each have a band of scales (lower bound
// inclusive, upper exclusive); every other key is always drawn.
bool WvsCellSetDrawn(uint32_t key, uint32_t scale);

class CWvsDrawingList {
public:
    CWvsDrawingList();

    void SetDirectory(std::shared_ptr<const CDirectory> directory) { m_directory = std::move(directory); }
    void SetSettings(const CWvsDisplaySettingsData& settings) { m_settings = settings; }
    const CWvsDisplaySettingsData& Settings() const { return m_settings; }

    // Fills the lists for the view; every buffer holds what one projection
    // produced. Errors of a damaged file pass out as exceptions.
    void Build(const geo::CGeoPix& view);
    void AddFeature(const CFeatureHandle& feature, const geo::CGeoPix& view,
                    const CCylindricalPositionReader& positions);
    // Builds and paints; nothing at all when the show flag is off.
    void Draw(plat::gdi::DeviceContext& dc, const plat::gdi::RectL& rect, const geo::CGeoPix& view);
    void Draw(plat::gdi::Graphics& graphics, const plat::gdi::RectL& rect, const geo::CGeoPix& view);

    std::vector<CPixelPolygons> m_landAreas;
    std::vector<CPixelPolygons> m_antarcticAreas;
    std::vector<CPixelPolygons> m_lakeAreas;
    std::vector<geo::CPixelPolyLines> m_landOutlines;
    std::vector<geo::CPixelPolyLines> m_antarcticOutlines;
    std::vector<geo::CPixelPolyLines> m_lakeOutlines;
    std::vector<geo::CPixelPolyLines> m_borders;
    std::vector<geo::CPixelPolyLines> m_rivers;

private:
    void Paint(plat::gdi::Graphics& graphics, const plat::gdi::RectL& rect) const;

    CWvsDisplaySettingsData m_settings;
    std::shared_ptr<const CDirectory> m_directory;
};

class CWvsChartDraw {
public:
    CWvsChartDraw();
    virtual ~CWvsChartDraw();

    // Null: nothing but the background is drawn.
    void SetDirectory(std::shared_ptr<const CDirectory> directory);
    // False when the type is the same and both factors are within 1e-6.
    bool SetDisplayPalette(const CDisplayPaletteData& palette);
    bool SetPalette(const CDisplayPaletteData& palette) { return SetDisplayPalette(palette); }
    void SetSettings(const CWvsDisplaySettingsData& settings);
    // Area symbol offsets and the device's horizontal resolution, kept for
    // the next drawing (the shoreline lists do not use them).
    void SetOffsets(const plat::gdi::Point& areaSymbolOffsets, int32_t horizontalDpi);
    // Applies pending changes: the outline fallbacks, then the palette on
    // every colour.
    void Update();
    void Draw(plat::gdi::DeviceContext& dc, const plat::gdi::RectL& rect, const geo::CGeoPix& view);
    void Draw(plat::gdi::Graphics& graphics, const plat::gdi::RectL& rect, const geo::CGeoPix& view);

    bool IsDirty() const { return m_dirty; }
    const CWvsDisplaySettingsData& Settings() const { return m_settings; }
    const plat::gdi::Point& AreaSymbolOffsets() const { return m_offsets; }
    int32_t HorizontalDpi() const { return m_dpi; }
    const CWvsDrawingList& DrawingList() const { return *m_list; }

private:
    bool m_dirty = true;
    std::shared_ptr<const CDirectory> m_directory;
    CDisplayPaletteData m_palette;
    std::shared_ptr<CWvsDrawingList> m_list;
    CWvsDisplaySettingsData m_settings;
    plat::gdi::Point m_offsets{0, 0};
    int32_t m_dpi = 96;
};

} // namespace cvc
