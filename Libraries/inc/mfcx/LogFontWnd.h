// Font windows: a static text drawn in its own shared font and colour that
// shortens its text with "..." to fit its width, and the wizard pages' big
// bold title whose font fills the window's height. They stand on their
// parent's static background and never take the mouse.
#pragma once

#include <mfcx/FontDescription.h>
#include <mfcx/XFont.h>
#include <mfcx/XWnd.h>

#include <string>

namespace mfcx {

class CLogFontWnd : public CXWnd {
public:
    // Mode 1 shortens at the end (every font window of the programs); any
    // other mode shows the text whole.
    CLogFontWnd(int shorteningMode = 1, bool fixedPalette = true);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);

    // Takes the described font (through the shared cache) and its colour
    // index; the text is shortened again.
    virtual void SetLogFont(const CFontDescription& description);

    // A text that differs from the shown one becomes the full text.
    void SetLabel(const wxString& label) override;
    wxString GetLabel() const override { return wxString(m_shown); }

    const std::wstring& GetShownText() const { return m_shown; }
    const std::wstring& GetFullText() const { return m_full; }
    const CXFont& GetXFont() const { return m_font; }
    int GetColourIndex() const { return m_colourIndex; }

protected:
    void PaintOver(wxDC& dc) const override;
    // Shortens the full text for the client width and shows it.
    void Reshorten();

private:
    void OnSize(wxSizeEvent& event);

    CXFont m_font;
    std::wstring m_shown;
    std::wstring m_full;
    int m_colourIndex = 0;
    int m_mode;
    bool m_fixedPalette;
};

class CBigBoldFontWnd : public CLogFontWnd {
public:
    CBigBoldFontWnd();
    // Made with its size, then given the bold font of its client height.
    bool Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);
};

} // namespace mfcx
