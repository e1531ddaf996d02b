// A small window showing one icon at a chosen size, centred, on the
// background its parent gives static controls. It follows the display
// palette (a change repaints it) and never takes the mouse.
#pragma once

#include <mfcx/Icon.h>
#include <mfcx/XWnd.h>
#include <qvx/InterestSubject.h>

#include <cstdint>

namespace mfcx {

class CIconWnd : public CXWnd, public qvx::CInterestObserver<qvx::CInterestSubject_DisplayPaletteInterface> {
public:
    // The drawing flags: the normal drawing, and the mask alone.
    static constexpr uint32_t kDrawNormal = 3;
    static constexpr uint32_t kDrawMask = 1;

    CIconWnd();
    CIconWnd(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize);
    ~CIconWnd() override;
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);

    // The icon at that size; true (and the window repainted when it exists
    // and holds an icon) when icon, size or flags changed.
    bool SetIcon(const CIconHolder& icon, const plat::gdi::Size& size, uint32_t flags = kDrawNormal);
    bool SetIcon(uint16_t resourceId, const plat::gdi::Size& size, uint32_t flags = kDrawNormal,
                 HINSTANCE module = nullptr);

    const CIconHolder& GetIcon() const { return m_icon; }
    plat::gdi::Size GetIconSize() const { return {m_width, m_height}; }
    // Repaints asked for since the window was made.
    int GetRepaintRequests() const { return m_repaints; }

    void OnSubjectChanged(int hint) override;

protected:
    void PaintContent(plat::gdi::Bitmap& target, const plat::gdi::RectL& client) const override;

private:
    void Repaint();
    void OnDestroy(wxWindowDestroyEvent& event);

    CIconHolder m_icon;
    int32_t m_width = 0;
    int32_t m_height = 0;
    uint32_t m_flags = kDrawNormal;
    bool m_registered = false;
    int m_repaints = 0;
};

} // namespace mfcx
