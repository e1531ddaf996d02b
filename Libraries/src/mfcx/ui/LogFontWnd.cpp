#include <mfcx/LogFontWnd.h>

#include <mfcx/TextShortening.h>
#include <vc/DisplayColour.h>

#include <wx/dc.h>

namespace mfcx {

CLogFontWnd::CLogFontWnd(int shorteningMode, bool fixedPalette) : m_mode(shorteningMode), m_fixedPalette(fixedPalette)
{
}

bool CLogFontWnd::Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                         const wxSize& size)
{
    if (!CXWnd::Create(parent, id, pos, size))
        return false;
    Bind(wxEVT_SIZE, &CLogFontWnd::OnSize, this);
    m_full = label.ToStdWstring();
    Reshorten();
    return true;
}

void CLogFontWnd::SetLogFont(const CFontDescription& description)
{
    m_font.Release();
    m_font.Create(description.GetLogFont());
    m_colourIndex = static_cast<int>(description.GetExtra());
    if (const wxFont* font = m_font.GetFont())
        SetFont(*font);
    Reshorten();
}

void CLogFontWnd::SetLabel(const wxString& label)
{
    const std::wstring text = label.ToStdWstring();
    if (text == m_shown)
        return;
    m_full = text;
    Reshorten();
}

void CLogFontWnd::Reshorten()
{
    std::wstring shown = m_full;
    if (m_mode == 1) {
        const wxFont font = GetFont();
        const int width = GetClientSize().x;
        shown = ShortenAtEnd(m_full, width, [&](const std::wstring& t) {
            int w = 0, h = 0;
            GetTextExtent(wxString(t), &w, &h, nullptr, nullptr, &font);
            return w;
        });
    }
    // A shortened text becomes the window's text: growing the window later
    // does not bring the rest back.
    m_shown = shown;
    m_full = shown;
    Refresh(true);
}

void CLogFontWnd::OnSize(wxSizeEvent& event)
{
    event.Skip();
    Reshorten();
}

void CLogFontWnd::PaintOver(wxDC& dc) const
{
    // The display colour is an 0x00BBGGRR value of the fixed table.
    const uint32_t c = GetDisplayColour(m_colourIndex, true);
    dc.SetFont(GetFont());
    dc.SetTextForeground(wxColour(uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawText(wxString(m_shown), 0, 0);
}

// ---------------------------------------------------------------------------

CBigBoldFontWnd::CBigBoldFontWnd() : CLogFontWnd(1, true) {}

bool CBigBoldFontWnd::Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                             const wxSize& size)
{
    if (!CLogFontWnd::Create(parent, id, label, pos, size))
        return false;
    CFontDescription description = DescribeWindowFont(this, 0);
    description.SetHeight(GetClientSize().y);
    description.SetBold(true);
    description.SetPitchAndFamily(34);
    description.SetQuality(2);
    SetLogFont(description);
    return true;
}

} // namespace mfcx
