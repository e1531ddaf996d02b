#include <mfcx/IconWnd.h>

#include <plat/gdi/Graphics.h>

namespace mfcx {

CIconWnd::CIconWnd() = default;

CIconWnd::CIconWnd(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
{
    Create(parent, id, pos, size);
}

CIconWnd::~CIconWnd()
{
    if (m_registered)
        if (auto* subject = qvx::CurrentDisplayPaletteSubject())
            subject->Unregister(this);
}

bool CIconWnd::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
{
    if (!CXWnd::Create(parent, id, pos, size))
        return false;
    if (auto* subject = qvx::CurrentDisplayPaletteSubject())
        m_registered = subject->Register(this);
    Bind(wxEVT_DESTROY, &CIconWnd::OnDestroy, this);
    return true;
}

void CIconWnd::OnDestroy(wxWindowDestroyEvent& event)
{
    if (event.GetEventObject() == this && m_registered) {
        if (auto* subject = qvx::CurrentDisplayPaletteSubject())
            subject->Unregister(this);
        m_registered = false;
    }
    event.Skip();
}

bool CIconWnd::SetIcon(const CIconHolder& icon, const plat::gdi::Size& size, uint32_t flags)
{
    bool changed = false;
    m_width = size.Width;
    m_height = size.Height;
    CIconHolder sized(icon.GetIcon(), icon.GetVariant(), size);
    if (sized.GetHandle() != m_icon.GetHandle()) {
        m_icon = sized;
        changed = true;
    }
    if (flags != m_flags) {
        m_flags = flags;
        changed = true;
    }
    if (changed && GetHandle() && !m_icon.IsEmpty())
        Repaint();
    return changed;
}

bool CIconWnd::SetIcon(uint16_t resourceId, const plat::gdi::Size& size, uint32_t flags, HINSTANCE module)
{
    return SetIcon(CIconHolder(resourceId, 0, size, module), size, flags);
}

void CIconWnd::OnSubjectChanged(int)
{
    Repaint();
}

void CIconWnd::Repaint()
{
    ++m_repaints;
    Refresh(true);
}

void CIconWnd::PaintContent(plat::gdi::Bitmap& target, const plat::gdi::RectL& client) const
{
    const HICON image = m_icon.GetHandle();
    if (!image)
        return;
    const int x = (client.right - client.left - m_width) / 2;
    const int y = (client.bottom - client.top - m_height) / 2;
    if (m_flags == kDrawMask) {
        // The mask alone: the icon's opaque pixels in black.
        plat::gdi::Bitmap mask(*image);
        for (int my = 0; my < mask.Height(); ++my)
            for (int mx = 0; mx < mask.Width(); ++mx) {
                plat::gdi::ARGB c = 0;
                mask.GetPixel(mx, my, c);
                mask.SetPixel(mx, my, (c >> 24) >= 0x80 ? 0xFF000000u : 0);
            }
        plat::gdi::Graphics g(target);
        g.DrawImage(mask, x, y, m_width, m_height);
        return;
    }
    plat::gdi::Graphics g(target);
    g.DrawImage(*image, x, y, m_width, m_height);
}

} // namespace mfcx
