// The rich-edit control of the dialogs and pages, above all the progress
// page's log view: a multi-line rich text control in plain-text mode that
// appends a line while keeping the view at the end (unless the reader moved
// the caret up), replaces its whole content, takes its background from a
// system colour (again whenever the display palette changes), sets
// paragraph tab stops, and offers Copy, Cut, Paste and Select All in its
// context menu; Ctrl+V and Ctrl+X go through the same commands. Links are
// detected, and a click on one with Ctrl held hands its text to the handler.
// Only plain text is taken (the toolkit's text view reads no RTF).
#pragma once

#include <mfcx/RichEditRules.h>
#include <qvx/InterestSubject.h>

#include <wx/textctrl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class wxMenu;

namespace mfcx {

// The context menu; the toolkit's menu destroys itself with its object.
using CXMenu = wxMenu;

class CXRichEditCtrl : public wxTextCtrl,
                       public qvx::CInterestObserver<qvx::CInterestSubject_DisplayPaletteInterface> {
public:
    using CLinkHandler = std::function<void(const std::wstring& link)>;

    explicit CXRichEditCtrl(CLinkHandler linkHandler = {});
    ~CXRichEditCtrl() override;
    // Multi-line and rich, with link detection when a handler is set; style
    // adds to that (wxTE_READONLY, say).
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style = 0);

    // Appends the text as the last line; a view that followed the end (the
    // caret on the last line) goes on following it, also when the control
    // is resized and its lines wrap anew.
    void AddLine(const std::wstring& text);
    bool IsFollowingEnd() const;
    // Replaces the whole content (a non-empty text gets a final line break);
    // the caret goes to the end.
    void SetText(const std::wstring& text);
    // The same as SetText (the toolkit's own AppendText stays on the base).
    void AppendText(const std::wstring& text) { SetText(text); }
    // A system colour index for the background (the toolkit's system colours
    // keep the system's numbers); -1 keeps the control's own.
    void SetBackgroundSysColor(int index);
    int GetBackgroundSysColor() const { return m_colourIndex; }
    // Paragraph tab stops in twips, the first 32.
    void SetTabStops(const std::vector<int>& twips);

    // The context menu for the current selection and clipboard.
    SRichEditMenuState GetMenuState() const;
    std::unique_ptr<CXMenu> BuildContextMenu() const;
    bool IsMenuShowing() const { return m_menuShowing; }
    // The menu's commands.
    void PasteText();
    void CutText();

    void OnSubjectChanged(int hint) override;

private:
    void OnContextMenu(wxContextMenuEvent& event);
    void OnMenuCommand(wxCommandEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnUrl(wxTextUrlEvent& event);
    void OnDestroy(wxWindowDestroyEvent& event);
    void OnSize(wxSizeEvent& event);
    void Unregister();

    CLinkHandler m_linkHandler;
    int m_colourIndex = -1;
    bool m_menuShowing = false;
    bool m_registered = false;
};

// Binds the control to the dialog's item on the first exchange (the
// control has no window yet): the control takes the item's place, id,
// rectangle, read-only state, visibility, tab position and place in a sizer,
// and the item goes. Throws the platform's not-supported exception when the
// dialog has no such item or the control cannot be made there.
void DDX_XRichEditCtrl(wxWindow* dialog, int id, CXRichEditCtrl& control);

} // namespace mfcx
