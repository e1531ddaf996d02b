#include <mfcx/BitmapWnd.h>

#include <plat/gdi/Graphics.h>

#include <mutex>

namespace mfcx {

namespace {

// The one matrix of all bitmap windows; only the red, green and blue
// entries of its translation row change, all three together. Windows live
// on the user-interface thread, the lock only keeps readers elsewhere safe.
std::mutex g_matrixLock;
plat::gdi::ColorMatrix g_sharedMatrix;

void SetSharedTranslation(float value)
{
    std::lock_guard<std::mutex> lock(g_matrixLock);
    g_sharedMatrix.m[4][0] = g_sharedMatrix.m[4][1] = g_sharedMatrix.m[4][2] = value;
}

} // namespace

CBitmapWnd::CBitmapWnd() = default;

CBitmapWnd::CBitmapWnd(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
{
    Create(parent, id, pos, size);
}

CBitmapWnd::~CBitmapWnd()
{
    if (m_registered)
        if (auto* subject = qvx::CurrentDisplayPaletteSubject())
            subject->Unregister(this);
    m_registered = false;
    m_picture.reset();
}

bool CBitmapWnd::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
{
    if (!CXWnd::Create(parent, id, pos, size))
        return false;
    // The shared matrix follows the palette in force now, so a window made
    // under a dusk or night palette starts darkened; without a subject the
    // do-nothing palette's type 0 applies.
    FollowPalette();
    if (auto* subject = qvx::CurrentDisplayPaletteSubject())
        m_registered = subject->Register(this);
    Bind(wxEVT_DESTROY, &CBitmapWnd::OnDestroy, this);
    return true;
}

void CBitmapWnd::OnDestroy(wxWindowDestroyEvent& event)
{
    if (event.GetEventObject() == this) {
        if (m_registered)
            if (auto* subject = qvx::CurrentDisplayPaletteSubject())
                subject->Unregister(this);
        m_registered = false;
        m_picture.reset();
    }
    event.Skip();
}

void CBitmapWnd::SetBitmap(uint16_t resourceId, int32_t placement, uint32_t transparentColorRef, HINSTANCE module)
{
    m_placement = placement;
    m_keyOn = true;
    m_keyColour = 0xFF000000u | ((transparentColorRef & 0xFFu) << 16) | (transparentColorRef & 0xFF00u) |
                  ((transparentColorRef >> 16) & 0xFFu);
    if (resourceId != 0) {
        const CIconResources& resources = module ? *module : CIconResources::Default();
        const std::vector<uint8_t>* bytes = resources.FindBitmap(resourceId);
        if (!bytes)
            return;
        plat::gdi::Status status = plat::gdi::Status::Ok;
        std::unique_ptr<plat::gdi::Bitmap> picture = plat::gdi::Bitmap::FromEncoded(bytes->data(), bytes->size(), status);
        if (!picture || status != plat::gdi::Status::Ok || picture->GetStatus() != plat::gdi::Status::Ok)
            return;
        m_width = picture->Width();
        m_height = picture->Height();
        m_picture = std::move(picture);
    }
    if (GetHandle())
        Repaint();
}

float CBitmapWnd::TranslationForPalette(int paletteType)
{
    switch (paletteType) {
    case 3: return -0.25f;
    case 4:
    case 5: return -0.5f;
    default: return 0.0f;
    }
}

plat::gdi::ColorMatrix CBitmapWnd::SharedColorMatrix()
{
    std::lock_guard<std::mutex> lock(g_matrixLock);
    return g_sharedMatrix;
}

void CBitmapWnd::FollowPalette()
{
    // Without a subject the do-nothing palette's type 0 applies.
    qvx::CInterestSubject_DisplayPaletteInterface* subject = qvx::CurrentDisplayPaletteSubject();
    const int type = subject ? subject->GetPalette().palette : 0;
    SetSharedTranslation(TranslationForPalette(type));
}

void CBitmapWnd::OnSubjectChanged(int)
{
    FollowPalette();
    Repaint();
}

void CBitmapWnd::Repaint()
{
    ++m_repaints;
    Refresh(true);
}

void CBitmapWnd::PaintContent(plat::gdi::Bitmap& target, const plat::gdi::RectL& client) const
{
    if (!m_picture)
        return;
    int32_t x = 0, y = 0;
    if (m_placement == kPlacementCentred) {
        x = (client.left + client.right) / 2 - m_width / 2;
        y = (client.top + client.bottom) / 2 - m_height / 2;
    }
    plat::gdi::Graphics g(target);
    g.SetPageUnit(plat::gdi::Unit::Pixel);
    g.SetCompositingMode(plat::gdi::CompositingMode::SourceOver);
    plat::gdi::ImageAttributes attributes;
    if (m_keyOn)
        attributes.SetColorKey(m_keyColour, m_keyColour);
    attributes.SetColorMatrix(SharedColorMatrix());
    g.DrawImage(*m_picture, plat::gdi::RectF{float(x), float(y), float(m_width), float(m_height)},
                plat::gdi::RectF{0, 0, float(m_width), float(m_height)}, &attributes);
}

} // namespace mfcx
