// What the vector chart views share of their placement: the display scale,
// the pixel size, the direction of up, the size with its centre pixel and
// the clip margin, and the setters that change them. A setter given a pixel
// keeps that pixel on the position it shows while the scale or the
// direction of up changes; the pixel (-1, -1) keeps the centre instead.
// Each view derives its state from the placement (RecomputeView), moves
// itself so that a position shows at a pixel (PlacePositionAtPixel) and
// centres itself on a position (CentreOn) in its own projection.
#pragma once

#include <geo/GeoPix.h>
#include <plat/gdi/Types.h>
#include <pvc/Brg.h>
#include <pvc/Distance.h>
#include <pvc/GeoPos.h>

#include <cstdint>

namespace vc {

class CGeoPix_Placed : public geo::CGeoPix {
public:
    bool SetPixelSizeMetres(const pvc::CDistance& size) override;
    bool SetDisplayScale(uint32_t scale, const plat::gdi::Point& pixel) override;
    bool SetDirectionOfUp(const pvc::CBrg& up, const plat::gdi::Point& pixel) override;
    bool SetSize(const plat::gdi::Size& size) override;
    bool Scroll(const plat::gdi::Size& offset) override;
    void SetClipMargin(int32_t margin) override;

    pvc::CDistance PixelSizeMetres() const override { return m_pixelSize; }
    uint32_t DisplayScale() const override { return m_scale; }
    pvc::CBrg DirectionOfUp() const override { return pvc::CBrg(m_up); }
    plat::gdi::Size GetSize() const override { return {m_width, m_height}; }
    plat::gdi::RectL ViewportRect() const override { return {0, 0, m_width, m_height}; }

    plat::gdi::Point CentrePixel() const { return {m_centreX, m_centreY}; }
    int32_t ClipMargin() const { return m_clipMargin; }

protected:
    CGeoPix_Placed() = default;
    CGeoPix_Placed(const CGeoPix_Placed&) = default;

    // The view's derived state from its placement.
    virtual void RecomputeView() = 0;
    // Moves the view so that the position shows at the pixel.
    virtual void PlacePositionAtPixel(const pvc::CGeoPos& pos, const plat::gdi::Point& target) = 0;
    // Centres the view on the position, then recomputes it.
    virtual void CentreOn(const pvc::CGeoPos& pos) = 0;

    // 1:10,000, 0.2 mm pixels, 1000 x 1000 pixels, north up.
    uint32_t m_scale = 10000;
    pvc::CDistance m_pixelSize = pvc::CDistance::Metres(0.0002);
    int32_t m_width = 1000;
    int32_t m_height = 1000;
    int32_t m_centreX = 500;
    int32_t m_centreY = 500;
    double m_up = 0.0;
    int32_t m_clipMargin = 20;
};

} // namespace vc
