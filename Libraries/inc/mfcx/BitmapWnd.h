// A small child window showing one bitmap resource, unscaled, with one
// colour drawn transparent and the whole picture darkened under a dusk or
// night display palette. All bitmap windows share one colour matrix, whose
// red, green and blue translation follows the display palette's type.
#pragma once

#include <mfcx/Icon.h>
#include <mfcx/XWnd.h>
#include <plat/gdi/Graphics.h>
#include <qvx/InterestSubject.h>

#include <cstdint>
#include <memory>

namespace mfcx {

class CBitmapWnd : public CXWnd, public qvx::CInterestObserver<qvx::CInterestSubject_DisplayPaletteInterface> {
public:
    // Placement: the picture centred in the client area; any other value
    // puts it at the top-left corner.
    static constexpr int32_t kPlacementCentred = 1;

    CBitmapWnd();
    CBitmapWnd(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize);
    ~CBitmapWnd() override;
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);

    // The bitmap resource of that number (0: keep the picture), its
    // placement, and the colour drawn transparent as 0x00BBGGRR. A number
    // naming no readable bitmap keeps the previous picture and its size and
    // asks for no repaint.
    void SetBitmap(uint16_t resourceId, int32_t placement, uint32_t transparentColorRef, HINSTANCE module = nullptr);

    int32_t GetPlacement() const { return m_placement; }
    plat::gdi::ARGB GetKeyColour() const { return m_keyColour; }
    bool IsColourKeyOn() const { return m_keyOn; }
    plat::gdi::Size GetDrawingSize() const { return {m_width, m_height}; }
    bool HasPicture() const { return m_picture != nullptr; }
    bool IsRegistered() const { return m_registered; }
    // Repaints asked for since the window was made.
    int GetRepaintRequests() const { return m_repaints; }

    // The translation added to red, green and blue for a palette type:
    // -0.25 at dusk (3), -0.5 at night (4, 5), 0 otherwise.
    static float TranslationForPalette(int paletteType);
    // The matrix every bitmap window draws with.
    static plat::gdi::ColorMatrix SharedColorMatrix();

    void OnSubjectChanged(int hint) override;

protected:
    void PaintContent(plat::gdi::Bitmap& target, const plat::gdi::RectL& client) const override;

private:
    void Repaint();
    void FollowPalette();
    void OnDestroy(wxWindowDestroyEvent& event);

    int32_t m_placement = 0;
    bool m_keyOn = true;
    plat::gdi::ARGB m_keyColour = 0xFF000000u;
    int32_t m_width = 32;
    int32_t m_height = 32;
    std::shared_ptr<plat::gdi::Bitmap> m_picture;
    bool m_registered = false;
    int m_repaints = 0;
};

} // namespace mfcx
