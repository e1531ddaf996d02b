// The sizing grip of the resizable dialogs and wizard sheets: a small window
// in a corner of its parent's client area, drawn as a size grip. Dragging it
// with the left button resizes the top-level window it sits in from that
// corner (the bottom-right one, or the bottom-left one in a right-to-left
// layout), within the window's minimum and maximum sizes.
#pragma once

#include <wx/window.h>

namespace mfcx {

// Whether the process's default layout is right-to-left (set with
// SetProcessDefaultLayout; left-to-right at start).
bool IsRightToLeftLayout();
void SetProcessDefaultLayout(bool rightToLeft);

class CSizingGrip : public wxWindow {
public:
    CSizingGrip() = default;

    // Covers the scroll-bar width and height up to the corner point (in the
    // parent's client coordinates); in a right-to-left layout the point is
    // the grip's bottom-left corner.
    bool Create(const wxPoint& corner, wxWindow* parent, wxWindowID id = 0);

    // Whether the grip is shown and the screen point lies on it.
    bool HitTest(const wxPoint& screenPoint) const;

    // The grip's edge length: the toolkit's scroll-bar width and height.
    static wxSize GripSize();

    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

    // Whether a drag is running.
    bool IsDragging() const { return m_dragging; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void EndDrag();

    bool m_rightToLeft = false;
    bool m_dragging = false;
    wxPoint m_dragStart;
    wxRect m_startRect;
};

} // namespace mfcx
