/*
 * Gives custom-drawn controls a flicker-free paint path. OnPaint has Render fill a bitmap with the
 * control background and PaintContent's drawing, copies it to the window through ToWxBitmap and
 * then lets PaintOver draw on top with the toolkit's own device context. Derived classes override
 * the two empty paint methods.
 */
#include <mfcx/XWnd.h>

#include <plat/gdi/DeviceContext.h>

#include <wx/dcbuffer.h>
#include <wx/image.h>

#include <cstring>

namespace mfcx {

CXWnd::CXWnd() = default;

CXWnd::CXWnd(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
{
    Create(parent, id, pos, size);
}

bool CXWnd::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
{
    // wxAutoBufferedPaintDC requires this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxWindow::Create(parent, id, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE))
        return false;
    Bind(wxEVT_PAINT, &CXWnd::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, &CXWnd::OnEraseBackground, this);
    return true;
}

std::optional<plat::gdi::ARGB> CXWnd::ParentStaticBackground() const
{
    const wxWindow* parent = GetParent();
    if (!parent)
        return std::nullopt;
    const wxColour c = parent->GetBackgroundColour();
    if (!c.IsOk())
        return std::nullopt;
    // Packs an opaque colour as alpha, red, green, blue: red 0x12, green 0x34 and blue 0x56 give
    // 0xFF123456.
    return 0xFF000000u | (plat::gdi::ARGB(c.Red()) << 16) | (plat::gdi::ARGB(c.Green()) << 8) | c.Blue();
}

plat::gdi::Bitmap CXWnd::Render() const
{
    const wxSize size = GetClientSize();
    // A window not laid out yet can have a zero size; the bitmap is kept at one pixel at least
    // each way.
    plat::gdi::Bitmap bitmap(std::max(size.x, 1), std::max(size.y, 1), plat::gdi::PixelFormat::Rgb32);
    const plat::gdi::RectL client{0, 0, bitmap.Width(), bitmap.Height()};
    {
        // The block ends the device context before PaintContent gets the same bitmap.
        auto dc = plat::gdi::DeviceContext::ForBitmap(bitmap);
        ::PaintControlBackground(*dc, this, client);
    }
    PaintContent(bitmap, client);
    return bitmap;
}

void CXWnd::PaintContent(plat::gdi::Bitmap&, const plat::gdi::RectL&) const {}

void CXWnd::PaintOver(wxDC&) const {}

void CXWnd::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.DrawBitmap(ToWxBitmap(Render()), 0, 0, false);
    PaintOver(dc);
}

void CXWnd::OnEraseBackground(wxEraseEvent&)
{
    // The paint handler covers the whole client area.
}

wxBitmap ToWxBitmap(const plat::gdi::Bitmap& bitmap)
{
    const int w = bitmap.Width(), h = bitmap.Height();
    wxImage image(w, h, false);
    const bool alpha = bitmap.Format() == plat::gdi::PixelFormat::Argb32;
    // Creates the alpha buffer; GetAlpha below would give null without it.
    if (alpha)
        image.SetAlpha();
    unsigned char* rgb = image.GetData();
    unsigned char* a = alpha ? image.GetAlpha() : nullptr;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            plat::gdi::ARGB c = 0;
            bitmap.GetPixel(x, y, c);
            // Colours take three bytes a pixel and alpha one: in an image 10 wide, the pixel at x
            // 3, y 2 has i = 23, its red at byte 69 and its alpha at byte 23.
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            rgb[3 * i] = uint8_t(c >> 16);
            rgb[3 * i + 1] = uint8_t(c >> 8);
            rgb[3 * i + 2] = uint8_t(c);
            if (a)
                a[i] = uint8_t(c >> 24);
        }
    return wxBitmap(image, 32);
}

} // namespace mfcx
