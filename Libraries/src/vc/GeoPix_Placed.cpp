#include <vc/GeoPix_Placed.h>

namespace vc {

bool CGeoPix_Placed::SetPixelSizeMetres(const pvc::CDistance& size)
{
    if (!(size.GetMetres() >= 1e-6))
        return false;
    if (pvc::CDistance::Compare(size, m_pixelSize, pvc::CDistance::Metres(1e-6)) == 0)
        return false;
    m_pixelSize = size;
    RecomputeView();
    return true;
}

bool CGeoPix_Placed::SetDisplayScale(uint32_t scale, const plat::gdi::Point& pixel)
{
    // A scale of 0 would make every pixel a point and the view's matrices
    // infinite.
    if (scale == m_scale || scale == 0)
        return false;
    if (pixel.X == -1 && pixel.Y == -1) {
        m_scale = scale;
        RecomputeView();
        return true;
    }
    pvc::CGeoPos shown;
    PixelToGeoPos(shown, plat::gdi::PointF{float(pixel.X), float(pixel.Y)});
    m_scale = scale;
    PlacePositionAtPixel(shown, pixel);
    return true;
}

bool CGeoPix_Placed::SetDirectionOfUp(const pvc::CBrg& up, const plat::gdi::Point& pixel)
{
    if (up.Degrees() == m_up)
        return false;
    if (pixel.X == -1 && pixel.Y == -1) {
        m_up = up.Degrees();
        RecomputeView();
        return true;
    }
    pvc::CGeoPos shown;
    PixelToGeoPos(shown, plat::gdi::PointF{float(pixel.X), float(pixel.Y)});
    m_up = up.Degrees();
    PlacePositionAtPixel(shown, pixel);
    return true;
}

bool CGeoPix_Placed::SetSize(const plat::gdi::Size& size)
{
    if (size.Width == m_width && size.Height == m_height)
        return false;
    m_width = size.Width;
    m_height = size.Height;
    m_centreX = static_cast<int32_t>((int64_t{m_width} + 1) / 2);
    m_centreY = static_cast<int32_t>((int64_t{m_height} + 1) / 2);
    RecomputeView();
    return true;
}

bool CGeoPix_Placed::Scroll(const plat::gdi::Size& offset)
{
    if (offset.Width == 0 && offset.Height == 0)
        return false;
    pvc::CGeoPos shown;
    PixelToGeoPos(shown, plat::gdi::PointF{static_cast<float>(double(m_centreX) + offset.Width),
                                           static_cast<float>(double(m_centreY) + offset.Height)});
    CentreOn(shown);
    return true;
}

void CGeoPix_Placed::SetClipMargin(int32_t margin)
{
    if (margin == m_clipMargin)
        return;
    m_clipMargin = margin;
    RecomputeView();
}

} // namespace vc
