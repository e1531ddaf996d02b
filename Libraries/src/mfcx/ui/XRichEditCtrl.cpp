/*
 * Builds a rich text box on wxTextCtrl that adds lines at its end, runs its own edit menu and
 * passes clicked links to a handler. Create binds the events, so the handlers here stay idle until
 * it has succeeded. Menu commands and the Ctrl+V and Ctrl+X keys meet in PasteText and CutText.
 * AddLine and OnSize both ask IsFollowingEnd whether the view should stay at the last line. While
 * registered, the control gets palette changes through OnSubjectChanged, and Unregister ends that
 * before the object goes away.
 */
#include <mfcx/XRichEditCtrl.h>

#include <plat/MfcException.h>
#include <winx/Clipboard.h>

#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace mfcx {

CXRichEditCtrl::CXRichEditCtrl(CLinkHandler linkHandler) : m_linkHandler(std::move(linkHandler)) {}

CXRichEditCtrl::~CXRichEditCtrl()
{
    Unregister();
}

bool CXRichEditCtrl::Create(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style)
{
    style |= wxTE_MULTILINE | wxTE_RICH2 | wxTE_NOHIDESEL;
    // URL events need this style at creation, so the handler must already be set; the constructor
    // takes it.
    if (m_linkHandler)
        style |= wxTE_AUTO_URL;
    if (!wxTextCtrl::Create(parent, id, wxString(), position, size, style))
        return false;
    // The flag holds what Register returned, and testing it first keeps a second Create from
    // registering the control twice.
    if (auto* subject = qvx::CurrentDisplayPaletteSubject(); subject && !m_registered)
        m_registered = subject->Register(this);
    Bind(wxEVT_CONTEXT_MENU, &CXRichEditCtrl::OnContextMenu, this);
    Bind(wxEVT_MENU, &CXRichEditCtrl::OnMenuCommand, this);
    Bind(wxEVT_KEY_DOWN, &CXRichEditCtrl::OnKeyDown, this);
    Bind(wxEVT_TEXT_URL, &CXRichEditCtrl::OnUrl, this);
    Bind(wxEVT_DESTROY, &CXRichEditCtrl::OnDestroy, this);
    Bind(wxEVT_SIZE, &CXRichEditCtrl::OnSize, this);
    // A colour chosen before the window existed was only stored; it is applied here.
    if (m_colourIndex >= 0)
        SetBackgroundSysColor(m_colourIndex);
    return true;
}

bool CXRichEditCtrl::IsFollowingEnd() const
{
    long column = 0, line = 0;
    PositionToXY(GetInsertionPoint(), &column, &line);
    return GetNumberOfLines() == line + 1;
}

void CXRichEditCtrl::AddLine(const std::wstring& text)
{
    long from = 0, to = 0;
    GetSelection(&from, &to);
    // Must be asked before the insertion point moves to the end, or the answer would be true for
    // every reader.
    const bool atEnd = IsFollowingEnd();
    SetInsertionPointEnd();
    WriteText(text.empty() ? wxString() : wxString(text) + "\n");
    if (atEnd) {
        // The view keeps following the end.
        SetInsertionPointEnd();
        ShowPosition(GetLastPosition());
    } else {
        // A reader who moved up is not disturbed.
        SetSelection(from, to);
    }
}

// ChangeValue replaces the whole text without sending a text event, unlike SetValue.
void CXRichEditCtrl::SetText(const std::wstring& text)
{
    ChangeValue(text.empty() ? wxString() : wxString(text) + "\n");
    SetInsertionPointEnd();
}

void CXRichEditCtrl::SetBackgroundSysColor(int index)
{
    // Stored even without a window, for Create and OnSubjectChanged to use. A negative index means
    // no system colour: it stops later updates but leaves the present background as it is.
    m_colourIndex = index;
    if (index >= 0 && GetHandle())
        SetBackgroundColour(wxSystemSettings::GetColour(wxSystemColour(index)));
}

void CXRichEditCtrl::SetTabStops(const std::vector<int>& twips)
{
    wxArrayInt tabs;
    for (const int stop : TabStopsInTenthsOfMillimetre(twips))
        tabs.Add(stop);
    wxTextAttr attr;
    attr.SetTabs(tabs);
    // The default style covers text written later, the SetStyle call below the text already there;
    // both are needed for even columns.
    SetDefaultStyle(attr);
    SetStyle(0, GetLastPosition(), attr);
}

SRichEditMenuState CXRichEditCtrl::GetMenuState() const
{
    SRichEditMenuScene scene;
    GetSelection(&scene.selectionStart, &scene.selectionEnd);
    scene.textLength = GetLastPosition();
    scene.readOnly = !IsEditable();
    // The clipboard is opened just for an editable control; otherwise clipboardHasText keeps its
    // initial value.
    if (!scene.readOnly) {
        winx::CClipboard clipboard(true);
        std::wstring text;
        scene.clipboardHasText = clipboard.GetText(text);
    }
    return DecideRichEditMenu(scene);
}

std::unique_ptr<CXMenu> CXRichEditCtrl::BuildContextMenu() const
{
    const SRichEditMenuState state = GetMenuState();
    auto menu = std::make_unique<CXMenu>();
    // The toolkit's stock edit commands (the system's numbers lie beyond its
    // range of ids).
    menu->Append(wxID_COPY, "Copy\tctrl+C")->Enable(state.copy);
    menu->Append(wxID_CUT, "Cut\tctrl+X")->Enable(state.cut);
    menu->Append(wxID_PASTE, "Paste\tctrl+V")->Enable(state.paste);
    menu->Append(wxID_SELECTALL, "Select All")->Enable(state.selectAll);
    return menu;
}

void CXRichEditCtrl::PasteText()
{
    if (!IsEditable())
        return;
    std::wstring text;
    {
        // The inner block ends the clipboard object's life before WriteText changes the control.
        winx::CClipboard clipboard(true);
        if (!clipboard.GetText(text))
            return;
    }
    WriteText(text);
}

void CXRichEditCtrl::CutText()
{
    if (IsEditable() && CanCut())
        Cut();
}

void CXRichEditCtrl::OnSubjectChanged(int)
{
    if (m_colourIndex >= 0 && GetHandle())
        SetBackgroundSysColor(m_colourIndex);
}

void CXRichEditCtrl::OnContextMenu(wxContextMenuEvent& event)
{
    if (event.GetEventObject() != this) {
        event.Skip();
        return;
    }
    const std::unique_ptr<CXMenu> menu = BuildContextMenu();
    wxPoint at = event.GetPosition();
    // A menu opened from the keyboard carries wxDefaultPosition, which is no screen point and must
    // reach PopupMenu unconverted.
    at = at == wxDefaultPosition ? wxDefaultPosition : ScreenToClient(at);
    m_menuShowing = true;
    SetCursor(wxCursor(wxCURSOR_ARROW));
    // PopupMenu returns once the menu is closed, so the flag and the arrow cursor last exactly as
    // long as the menu is up.
    PopupMenu(menu.get(), at);
    SetCursor(wxNullCursor);
    m_menuShowing = false;
}

void CXRichEditCtrl::OnMenuCommand(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case wxID_COPY:
        Copy();
        break;
    case wxID_CUT:
        CutText();
        break;
    case wxID_PASTE:
        PasteText();
        break;
    case wxID_SELECTALL:
        SetSelection(-1, -1);
        break;
    // The handler is bound without an id and so sees foreign menu commands too; Skip lets them
    // travel on.
    default:
        event.Skip();
    }
}

void CXRichEditCtrl::OnKeyDown(wxKeyEvent& event)
{
    // Keyboard pasting and cutting take the menu's way.
    if (event.GetModifiers() == wxMOD_CONTROL && (event.GetKeyCode() == 'V' || event.GetKeyCode() == 'X')) {
        if (event.GetKeyCode() == 'V')
            PasteText();
        else
            CutText();
        // Leaving without Skip keeps the toolkit from doing its own paste or cut as well.
        return;
    }
    event.Skip();
}

// A link is followed on releasing the left button with Ctrl held; the handler gets the text
// between the link's start and end positions.
void CXRichEditCtrl::OnUrl(wxTextUrlEvent& event)
{
    const wxMouseEvent& mouse = event.GetMouseEvent();
    if (m_linkHandler && mouse.LeftUp() && mouse.ControlDown())
        m_linkHandler(GetRange(event.GetURLStart(), event.GetURLEnd()).ToStdWstring());
    event.Skip();
}

void CXRichEditCtrl::OnDestroy(wxWindowDestroyEvent& event)
{
    // Destroy events of child windows can arrive here too, and those must not end the
    // registration.
    if (event.GetEventObject() == this)
        Unregister();
    event.Skip();
}

void CXRichEditCtrl::OnSize(wxSizeEvent& event)
{
    event.Skip();
    // The toolkit lays the lines out again for the new width and scrolls
    // back to the first; a view that followed the end is put back there
    // once the new size is in place.
    if (IsFollowingEnd())
        CallAfter([this] { ShowPosition(GetLastPosition()); });
}

// Runs from both OnDestroy and the destructor; the flag makes the second call do nothing. If the
// subject no longer exists, just the flag is cleared.
void CXRichEditCtrl::Unregister()
{
    if (!m_registered)
        return;
    if (auto* subject = qvx::CurrentDisplayPaletteSubject())
        subject->Unregister(this);
    m_registered = false;
}

// Puts the control in the place of the dialog item with this id, taking over its rectangle,
// read-only style, tab position, enabled and shown state and sizer slot. Later calls return at
// once because the control then has a handle.
void DDX_XRichEditCtrl(wxWindow* dialog, int id, CXRichEditCtrl& control)
{
    if (control.GetHandle())
        return;
    wxWindow* item = dialog ? dialog->FindWindow(id) : nullptr;
    if (!item || item == &control)
        throw plat::mfc::CNotSupportedException();
    long style = 0;
    if (auto* text = dynamic_cast<wxTextCtrl*>(item); text && !text->IsEditable())
        style |= wxTE_READONLY;
    const wxRect rect = item->GetRect();
    if (!control.Create(item->GetParent(), id, rect.GetPosition(), rect.GetSize(), style))
        throw plat::mfc::CNotSupportedException();
    control.MoveAfterInTabOrder(item);
    control.Enable(item->IsThisEnabled());
    control.Show(item->IsShown());
    if (wxSizer* sizer = item->GetContainingSizer())
        sizer->Replace(item, &control);
    // Comes last, since the steps above still read the item's state and use it as the anchor for
    // tab order and sizer.
    item->Destroy();
}

} // namespace mfcx
