/*
 * Draws a small corner grip and lets the user size the enclosing top-level window by dragging it.
 * A left press records the mouse position and the window's rectangle and captures the mouse;
 * motion then computes the new size from those starting values, and release or loss of capture
 * ends the drag. The process-wide layout flag is read when a grip is created and fixes its corner,
 * cursor and drawing side.
 */
#include <mfcx/SizingGrip.h>

#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/toplevel.h>

#include <algorithm>

namespace mfcx {

namespace {

bool g_rightToLeft = false;

// Used where the toolkit gives no scroll-bar size.
constexpr int kFallbackGripEdge = 16;

} // namespace

bool IsRightToLeftLayout()
{
    return g_rightToLeft;
}

void SetProcessDefaultLayout(bool rightToLeft)
{
    g_rightToLeft = rightToLeft;
}

wxSize CSizingGrip::GripSize()
{
    const int w = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X);
    const int h = wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y);
    // A metric the platform lacks comes back as -1, so anything not above zero gives way to the
    // fallback.
    return {w > 0 ? w : kFallbackGripEdge, h > 0 ? h : kFallbackGripEdge};
}

bool CSizingGrip::Create(const wxPoint& corner, wxWindow* parent, wxWindowID id)
{
    m_rightToLeft = IsRightToLeftLayout();
    const wxSize size = GripSize();
    // With a 16 by 16 grip and the corner at 400,300 the origin is 384,284; right to left it is
    // 400,284.
    const wxPoint origin(m_rightToLeft ? corner.x : corner.x - size.x, corner.y - size.y);
    if (!wxWindow::Create(parent, id, origin, size, wxCLIP_SIBLINGS | wxBORDER_NONE))
        return false;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetCursor(wxCursor(m_rightToLeft ? wxCURSOR_SIZENESW : wxCURSOR_SIZENWSE));
    Bind(wxEVT_PAINT, &CSizingGrip::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CSizingGrip::OnLeftDown, this);
    Bind(wxEVT_MOTION, &CSizingGrip::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &CSizingGrip::OnLeftUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CSizingGrip::OnCaptureLost, this);
    return true;
}

bool CSizingGrip::HitTest(const wxPoint& screenPoint) const
{
    return IsShown() && GetScreenRect().Contains(screenPoint);
}

void CSizingGrip::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
    dc.Clear();
    // Three ridges across the corner: a highlight line and two shadow lines
    // each, from the bottom edge to the far side.
    const wxPen highlight(wxSystemSettings::GetColour(wxSYS_COLOUR_3DHIGHLIGHT));
    const wxPen shadow(wxSystemSettings::GetColour(wxSYS_COLOUR_3DSHADOW));
    const int edge = std::min(size.x, size.y);
    for (int ridge = 0; ridge < 3; ++ridge) {
        // For an edge of 16 the ridges start at 11, 7 and 3, so the lines run at 11 to 13, 7 to 9
        // and 3 to 5.
        const int start = edge - 1 - (ridge + 1) * edge / 4;
        for (int line = 0; line < 3; ++line) {
            const int offset = start + line;
            if (offset < 0 || offset >= edge)
                continue;
            dc.SetPen(line == 0 ? highlight : shadow);
            if (m_rightToLeft)
                dc.DrawLine(size.x - 1 - offset, size.y - 1, 0, size.y - 1 - (edge - 1 - offset));
            else
                dc.DrawLine(offset, size.y - 1, size.x - 1, size.y - 1 - (edge - 1 - offset));
        }
    }
}

void CSizingGrip::OnLeftDown(wxMouseEvent& event)
{
    wxWindow* top = wxGetTopLevelParent(this);
    if (!top) {
        event.Skip();
        return;
    }
    // Screen coordinates are needed because the grip itself moves as the window grows.
    m_dragStart = ClientToScreen(event.GetPosition());
    m_startRect = top->GetRect();
    m_dragging = true;
    if (!HasCapture())
        CaptureMouse();
}

void CSizingGrip::OnMotion(wxMouseEvent& event)
{
    if (!m_dragging) {
        event.Skip();
        return;
    }
    wxWindow* top = wxGetTopLevelParent(this);
    const wxPoint now = ClientToScreen(event.GetPosition());
    const int dx = now.x - m_dragStart.x, dy = now.y - m_dragStart.y;
    const wxSize minimum = top->GetMinSize(), maximum = top->GetMaxSize();
    // A limit of -1 means none. The minimum is applied last and so wins over a smaller maximum,
    // and no side falls below 1.
    auto clamp = [](int v, int lo, int hi) {
        if (hi > 0)
            v = std::min(v, hi);
        return std::max(v, std::max(lo, 1));
    };
    // Right to left, a drag of 20 to the left gives dx -20 and widens 300 to 320.
    const int width = clamp(m_startRect.width + (m_rightToLeft ? -dx : dx), minimum.x, maximum.x);
    const int height = clamp(m_startRect.height + dy, minimum.y, maximum.y);
    // From the bottom-left corner the right edge stays where it was.
    if (m_rightToLeft)
        top->SetSize(m_startRect.GetRight() + 1 - width, m_startRect.y, width, height);
    else
        top->SetSize(wxSize(width, height));
}

void CSizingGrip::OnLeftUp(wxMouseEvent& event)
{
    if (m_dragging)
        EndDrag();
    else
        event.Skip();
}

void CSizingGrip::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // The capture is already gone here, so only the flag is cleared.
    m_dragging = false;
}

void CSizingGrip::EndDrag()
{
    m_dragging = false;
    if (HasCapture())
        ReleaseMouse();
}

} // namespace mfcx
