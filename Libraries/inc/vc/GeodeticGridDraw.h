// The graticule over the charts: parallels and meridians at a spacing chosen
// from the display scale (meridians thinning out towards the poles band by
// band), in three weights drawn with three pens, and labels in degrees and
// minutes where the lines cross strips half an inch inside the left and top
// edges. Every line is a temporary topology edge projected through the view,
// so the graticule follows whatever projection the view implements. Settings
// and palette are pending until Update; lines are rebuilt at every Draw.
#pragma once

#include <gdix/Colour.h>
#include <geo/GeoPix.h>
#include <geo/PixelPolyLines.h>
#include <plat/gdi/Types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat::gdi {
class DeviceContext;
class Graphics;
class Pen;
} // namespace plat::gdi

// The display palette as drawing code holds it.
using CDisplayPaletteData = CColourAdjustment;

struct CGridPenData {
    uint32_t colour = 0xFF000000;
    float width = 1.0f;
    bool dashed = false;
    bool show = true;

    bool Differs(const CGridPenData& other) const
    {
        return colour != other.colour || width != other.width || dashed != other.dashed || show != other.show;
    }
    friend bool operator==(const CGridPenData& a, const CGridPenData& b) { return !a.Differs(b); }
    // The pen in pixels, its colour through the palette; dashed 10, 10.
    std::shared_ptr<plat::gdi::Pen> CreatePen(const CDisplayPaletteData& palette) const;
};

struct CGridDisplaySettingsData {
    bool show = true;
    bool showLabels = false;
    CGridPenData primary;
    CGridPenData secondary;
    CGridPenData tertiary;
    uint32_t labelColour = 0;

    // Dark green at half opacity everywhere; primary pen 3 pixels, tertiary dashed.
    CGridDisplaySettingsData();
    friend bool operator==(const CGridDisplaySettingsData&, const CGridDisplaySettingsData&) = default;
};

using GridPenData = CGridPenData;
using GridDrawSettingsData = CGridDisplaySettingsData;

namespace vc {

// Parallel spacing in minutes for a display scale; the meridian spacing of
// a band for the scale times the band's factor.
double GraticuleLatitudeSpacing(double scale);
double GraticuleLongitudeSpacing(double scale);

class CGeodeticGridDraw {
public:
    class CDrawingList {
    public:
        struct CLabel {
            std::wstring text;
            float x = 0;
            float y = 0;
            double rotation = 0;   // degrees clockwise on the screen
        };

        CDrawingList();
        void Build(const plat::gdi::RectL& rect, const geo::CGeoPix& view, bool labels);
        // Latitudes and longitudes in minutes of arc.
        void AddParallel(const geo::CGeoPix& view, double latitude, double west, double east, bool labels);
        void AddMeridian(const geo::CGeoPix& view, double longitude, double from, double to, bool labels);
        void AddLabel(const geo::CGeoPix& view, double value, bool isLatitude, std::vector<geo::CPixelPolyLines>& list);
        void Draw(plat::gdi::Graphics& graphics, const CDisplayPaletteData& palette, const CGridPenData& primary,
                  const CGridPenData& secondary, const CGridPenData& tertiary, uint32_t labelColour) const;

        std::vector<geo::CPixelPolyLines> m_minor;
        std::vector<geo::CPixelPolyLines> m_wholeDegree;
        std::vector<geo::CPixelPolyLines> m_major;
        std::vector<CLabel> m_labels;

    private:
        std::vector<geo::CPixelPolyLines>& ListFor(double value, bool isLatitude);
    };

    CGeodeticGridDraw();

    bool SetSettings(const CGridDisplaySettingsData& settings);
    bool SetShow(bool show);
    bool SetDisplayPalette(const CDisplayPaletteData& palette);
    bool SetPalette(const CDisplayPaletteData& palette) { return SetDisplayPalette(palette); }
    void Update();
    void Prepare() { Update(); }
    // The lines are rebuilt at every draw: nothing to forget.
    void Invalidate() {}
    void Draw(plat::gdi::DeviceContext& dc, const plat::gdi::RectL& rect, const geo::CGeoPix& view);
    void Draw(plat::gdi::Graphics& graphics, const plat::gdi::RectL& rect, const geo::CGeoPix& view);

    const CGridDisplaySettingsData& CurrentSettings() const { return m_current; }
    const CDrawingList& DrawingList() const { return *m_list; }

private:
    CGridDisplaySettingsData m_pending;
    CGridDisplaySettingsData m_current;
    CDisplayPaletteData m_pendingPalette;
    CDisplayPaletteData m_currentPalette;
    std::shared_ptr<CDrawingList> m_list;
    bool m_dirty = true;
};

} // namespace vc
