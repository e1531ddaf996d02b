// The annotations drawn over a chart after it is drawn: a vertical scale bar
// in nautical miles or kilometres with distance labels, a north arrow turned
// with the view, and the overscale ("X2.0") and overlap indications. Colours
// are display colours dimmed and desaturated with the display palette's
// factors, so the annotations follow the chart at dusk and night. Drawing
// failures stay in the graphics object's last status. Built for one drawing.
#pragma once

#include <geo/GeoPix.h>
#include <plat/gdi/Types.h>
#include <pvc/Brg.h>
#include <pvc/Distance.h>

#include <cstdint>

namespace plat::gdi {
class Graphics;
}

namespace vc {

class CChartAnnotations {
public:
    // Where the scale bar goes and what it shows; drawn is false when the
    // bar would be meaningless (rectangle under 20 x 50 pixels, scale above
    // 1:10,000,000, centre within 0.1 degree of a pole, bar under 10 pixels).
    struct SScaleBar {
        bool drawn = false;
        double length = 0;          // in the unit: 1 or 10
        int32_t segments = 0;       // 10 or 5
        int32_t colours[2] = {0, 0};
        float barPixels = 0;        // g
        float segmentPixels = 0;    // D
        int32_t x = 0;
        int32_t foot = 0;           // y0
        float penWidth = 0;
        float fontPixels = 0;
    };

    CChartAnnotations(int32_t paletteType = 0, double saturation = 1.0, double luminance = 1.0)
        : m_paletteType(paletteType), m_saturation(saturation), m_luminance(luminance) {}

    // A display colour as opaque ARGB through the palette's factors.
    uint32_t Colour(int32_t index) const;

    SScaleBar ScaleBarLayout(const plat::gdi::RectL& rect, const geo::CGeoPix& view, pvc::DistanceUnit unit) const;
    void DrawScaleBar(plat::gdi::Graphics& graphics, const plat::gdi::RectL& rect, const geo::CGeoPix& view,
                      bool labels, pvc::DistanceUnit unit) const;
    // Rotation 0 points up; the arrow's centre is pixel (60, 60).
    void DrawNorthArrow(plat::gdi::Graphics& graphics, const pvc::CBrg& rotation) const;
    // "X%.1f" ending 20 pixels left of the right edge, 20 below the top;
    // nothing at or below 1.05.
    void DrawOverscale(plat::gdi::Graphics& graphics, const plat::gdi::RectL& rect, double factor) const;
    // "Overlap" one text line below where the overscale indication stands.
    void DrawOverlap(plat::gdi::Graphics& graphics, const plat::gdi::RectL& rect) const;

    // Points at the screen's 96 dots per inch, as whole pixels.
    static float DisplayPixelsFromPoints(int32_t points);

    // Names other units use for the same operations.
    void SetPalette(int32_t paletteType, double saturation, double luminance)
    {
        m_paletteType = paletteType;
        m_saturation = saturation;
        m_luminance = luminance;
    }

private:
    int32_t m_paletteType;
    double m_saturation;
    double m_luminance;
};

using CAnnotationDraw = CChartAnnotations;

} // namespace vc
