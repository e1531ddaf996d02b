// The plain child window of the dialog framework: it paints the background
// its parent gives static controls (white on a printer, the button face when
// the parent gives none) and never takes the mouse or the focus. Windows that
// show something derive from it and paint over that background.
#pragma once

#include <gdix/DibSectionBitmap.h>
#include <plat/gdi/Bitmap.h>
#include <plat/gdi/Types.h>

#include <wx/window.h>

#include <optional>

class wxDC;

namespace mfcx {

class CXWnd : public wxWindow, public ::CControlBackgroundSource {
public:
    CXWnd();
    CXWnd(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
          const wxSize& size = wxDefaultSize);
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);

    // The parent's background colour: what its static controls stand on.
    std::optional<plat::gdi::ARGB> ParentStaticBackground() const override;

    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

    // The client area as it is painted: background, then the window's own
    // picture.
    plat::gdi::Bitmap Render() const;

protected:
    // The window's picture over the background, in client pixels.
    virtual void PaintContent(plat::gdi::Bitmap& target, const plat::gdi::RectL& client) const;
    // Drawing with the toolkit's own device after the picture (texts).
    virtual void PaintOver(wxDC& dc) const;

private:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
};

// The bitmap as a toolkit bitmap (32-bit pixels, alpha kept).
wxBitmap ToWxBitmap(const plat::gdi::Bitmap& bitmap);

} // namespace mfcx
