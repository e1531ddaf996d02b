/*
 * Builds a property sheet, tabbed or as a wizard, together with its pages. Create and DoModal lead
 * to MakeWindow, which makes the page panels and buttons, lays them out, initialises the pages and
 * then the sheet, and activates the start page. Afterwards the anchor resizers follow size
 * changes, and a page change asks the old page to let go before the new one is activated. Work
 * that must wait for the current event goes through PostAppMessage and returns in OnAppMessage.
 * The page objects are shared and sit in m_pages, while their panels belong to the book, so
 * teardown has to follow a fixed order.
 */
#include <mfcx/XPropSheet.h>

#include <mfcx/DialogZOrder.h>
#include <mfcx/NonClientMetrics.h>
#include <mfcx/XListCtrl.h>
#include <mfcx/XWnd.h>

#include "XWindowSystem.h"

#include <wx/app.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/iconbndl.h>
#include <wx/imaglist.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/simplebook.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace mfcx {

wxDEFINE_EVENT(EVT_MFCX_APP_MESSAGE, wxCommandEvent);

// The message number travels as the event id, wParam in the extra long and lParam in the int, so
// lParam must fit an int to arrive unchanged. QueueEvent takes ownership of the event, which is
// why it is created with new and not deleted here. A null window drops the message.
void PostAppMessage(wxWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (!window)
        return;
    auto* event = new wxCommandEvent(EVT_MFCX_APP_MESSAGE, int(message));
    event->SetExtraLong(long(wParam));
    event->SetInt(int(lParam));
    event->SetEventObject(window);
    window->GetEventHandler()->QueueEvent(event);
}

namespace {

// The gaps of the sheet's layout, in pixels.
constexpr int kSheetMargin = 7;
constexpr int kButtonGap = 6;
constexpr int kButtonRowGap = 8;
// LayOut starts from this width and widens the buttons together when a label needs more.
constexpr int kMinButtonWidth = 85;
// The standard buttons stand this far left of the right margin (room for the grip).
constexpr int kButtonShift = 20;

// The sheet's anchor rows when its pages grow.
constexpr SAnchorRow kSheetAnchors[] = {
    {sheetid::kOk, 2, 2},     {sheetid::kCancel, 2, 2}, {sheetid::kApply, 2, 2},  {sheetid::kHelp, 2, 2},
    {sheetid::kTabs, 1, 1},   {sheetid::kHeader, 1, 0}, {sheetid::kFooter, 1, 2}, {sheetid::kGrip, 2, 2},
    {sheetid::kNext, 2, 2},   {sheetid::kFinish, 2, 2}, {sheetid::kBack, 2, 2},   {sheetid::kDivider, 1, 2},
};

// The sheet's own window with the id: its buttons, book, header, footer,
// divider and grip are its direct children. The toolkit's FindWindow would
// also search the pages, whose controls may carry the same small ids (the
// path controls' browse button is 102, as the footer is), and the sheet's
// layout and anchors would then place a page's control.
wxWindow* OwnChild(wxWindow* sheet, int id)
{
    for (wxWindow* child : sheet->GetChildren())
        if (child->GetId() == id)
            return child;
    return nullptr;
}

// Without an image the icon stays not Ok, which SetWindowIcons tests before it adds it to the
// bundle.
wxIcon SheetIconOf(const CIconHolder& holder)
{
    wxIcon icon;
    if (const HICON image = holder.GetHandle())
        icon.CopyFromBitmap(ToWxBitmap(*image));
    return icon;
}

// Picks the class by which ApplyReadOnly decides how a control is locked. Labels, lines, list
// boxes and push buttons are left as they are, and a control that matches none of the tests, such
// as a wxChoice, ends as Other.
EControlClass ClassOfControl(wxWindow* w)
{
    if (dynamic_cast<CXListCtrl*>(w))
        return EControlClass::List;
    if (auto* text = dynamic_cast<wxTextCtrl*>(w))
        return text->HasFlag(wxTE_RICH2) || text->HasFlag(wxTE_RICH) ? EControlClass::RichEdit
                                                                      : EControlClass::Edit;
    if (dynamic_cast<wxCheckBox*>(w) || dynamic_cast<wxRadioButton*>(w))
        return EControlClass::CheckOrRadio;
    if (dynamic_cast<wxStaticText*>(w) || dynamic_cast<wxStaticBitmap*>(w) || dynamic_cast<wxStaticBox*>(w) ||
        dynamic_cast<wxStaticLine*>(w) || dynamic_cast<wxListBox*>(w) || dynamic_cast<wxButton*>(w))
        return EControlClass::Untouched;
    return EControlClass::Other;
}

// Turns position and size into edges: a control at 10,20 of size 30x40 gives {10, 20, 40, 60}.
// Code that applies a resizer's layout subtracts the edges again to get the size.
plat::gdi::RectL RectOfWindow(const wxWindow* w)
{
    const wxRect r = w->GetRect();
    return {r.x, r.y, r.x + r.width, r.y + r.height};
}

} // namespace

// ---------------------------------------------------------------- page

CXPropPage::CXPropPage(uint32_t templateId, const wchar_t* caption, bool sheetDefaultButton)
    : CPropPageState(sheetDefaultButton), m_templateId(templateId), m_caption(caption ? caption : L"")
{
}

// A negative rowCount counts as no anchors; cast to size_t without the max it would become a huge
// count.
CXPropPage::CXPropPage(const SAnchorRow* anchors, int rowCount, uint32_t templateId, const wchar_t* caption,
                       bool sheetDefaultButton)
    : CPropPageState(sheetDefaultButton), m_templateId(templateId), m_caption(caption ? caption : L""),
      m_resizer(anchors, size_t(std::max(0, rowCount)))
{
}

CXPropPage::~CXPropPage()
{
    // A page let go while its sheet lives takes its window with it.
    if (wxPanel* panel = GetPanel()) {
        Attach(nullptr);
        // Out of its book first, which would otherwise keep the window listed.
        if (auto* book = dynamic_cast<wxBookCtrlBase*>(panel->GetParent()))
            if (const int index = book->FindPage(panel); index != wxNOT_FOUND)
                book->RemovePage(size_t(index));
        // RemovePage only unlisted the panel, so this is where the window itself is deleted.
        panel->Destroy();
    }
}

// The static cast relies on the attached window being the wxPanel made in CreatePage. Callers test
// for null, which stands for a page whose window is not there.
wxPanel* CXPropPage::GetPanel() const
{
    return static_cast<wxPanel*>(GetWindow());
}

// Null when the page stands in no sheet of this class, so callers test the result.
CXPropSheet* CXPropPage::GetSheet() const
{
    return dynamic_cast<CXPropSheet*>(GetSheetState());
}

// A second call finds the panel and changes nothing, so the sheet may call this without asking
// first.
bool CXPropPage::CreatePage(wxWindow* book)
{
    if (GetPanel())
        return true;
    auto* panel = new wxPanel(book, wxID_ANY, wxDefaultPosition, m_templateSize, wxTAB_TRAVERSAL);
    // A mirrored sheet mirrors its pages too.
    if (book->GetLayoutDirection() == wxLayout_RightToLeft)
        panel->SetLayoutDirection(wxLayout_RightToLeft);
    // Attached before CreateControls, so that GetPanel already returns the parent for the new
    // controls.
    Attach(panel);
    CreateControls();
    // The size is set again in case making the controls changed it: OnInitDialog hands
    // m_templateSize to the resizer as the size that belongs to the controls' start positions.
    panel->SetSize(m_templateSize);
    return true;
}

bool CXPropPage::OnInitDialog()
{
    if (!GetPanel())
        return false;
    if (!m_captionStatic) {
        // Invisible, disabled and empty: the page's first static, so that no
        // control's mnemonic is taken from the caption.
        m_captionStatic = new wxStaticText(GetPanel(), kCaptionStaticId, wxString(), wxPoint(0, 0), wxSize(0, 0),
                                           wxST_NO_AUTORESIZE);
        m_captionStatic->Hide();
        m_captionStatic->Disable();
    }
    // Runs before m_resizer.Init, so that a control moved or made here is recorded at its new
    // place and later resizing starts from there.
    InitPage();
    m_resizer.Init(
        [this](int32_t id) -> std::optional<plat::gdi::RectL> {
            wxWindow* control = GetPanel()->FindWindow(id);
            // FindWindow also compares the panel's own id, so a match on the panel itself is
            // dropped; it would otherwise be moved as one of its own controls.
            if (!control || control == GetPanel())
                return std::nullopt;
            return RectOfWindow(control);
        },
        {m_templateSize.x, m_templateSize.y});
    // Icon-only buttons show their caption as tooltip.
    for (wxWindow* child : GetPanel()->GetChildren())
        if (auto* button = dynamic_cast<wxButton*>(child); button && button->HasFlag(wxBU_NOTEXT))
            button->SetToolTip(button->GetLabel());
    // The sheet's button is chosen through a posted message, after the current initialisation has
    // run. The 1 reaches SetDefaultButton as always == true, while a mere activation of the sheet
    // sends 0.
    if (GivesUpDefaultButton()) {
        StripDefaultButton();
        if (CXPropSheet* sheet = GetSheet())
            PostAppMessage(sheet, kMsgSetDefaultButton, 1);
    }
    return true;
}

// A page without a panel passes false to SetActive. ChangePage reads the result and goes back to
// the former page on false; the title and the default button change only when the page did become
// active.
bool CXPropPage::OnSetActive()
{
    const bool active = SetActive(GetPanel() != nullptr);
    // A wizard's title is the caption of the page it shows.
    if (CXPropSheet* sheet = GetSheet(); active && sheet && sheet->IsWizard() && !m_caption.empty())
        sheet->SetTitle(wxString(m_caption));
    if (active && GivesUpDefaultButton()) {
        StripDefaultButton();
        if (CXPropSheet* sheet = GetSheet())
            PostAppMessage(sheet, kMsgSetDefaultButton, 1);
    }
    return active;
}

// False means the page will not let go: ChangePage then stops, and OnPageChanging vetoes the tab
// change.
bool CXPropPage::OnKillActive()
{
    return KillActive();
}

CIconHolder CXPropPage::GetTabIcon()
{
    // Id 0 means the page has no tab icon. Other ids are cut to 16 bits.
    const uint32_t id = GetTabIconId();
    if (id == 0)
        return CIconHolder();
    return CIconHolder(uint16_t(id), 0, {16, 16});
}

bool CXPropPage::ExchangeData(bool save)
{
    // Without a window there is nothing to load, which counts as success, but saving fails because
    // no input can be read.
    if (!GetPanel())
        return !save;
    // Validate comes first, and its failure keeps the transfer from writing unchecked input into
    // the page's data.
    if (save)
        return GetPanel()->Validate() && GetPanel()->TransferDataFromWindow();
    return GetPanel()->TransferDataToWindow();
}

// Brings the panel's direct children in line with IsReadOnly. Each control's present state goes to
// m_locks, which answers with the kind of change and its new value, so calling this again after
// the state changed is the way to update the controls.
void CXPropPage::ApplyReadOnly()
{
    if (!GetPanel())
        return;
    const bool readOnly = IsReadOnly();
    for (wxWindow* child : GetPanel()->GetChildren()) {
        const EControlClass kind = ClassOfControl(child);
        auto* text = dynamic_cast<wxTextCtrl*>(child);
        const bool editReadOnly = text && !text->IsEditable();
        // IsThisEnabled gives the control's own state; IsEnabled would also report false when just
        // a parent is disabled, and that would be taken for the control's own setting.
        const auto d = m_locks.Decide(child, kind, readOnly, child->IsThisEnabled(), editReadOnly);
        switch (d.change) {
        case CReadOnlyLocks::EChange::None:
            break;
        case CReadOnlyLocks::EChange::EditReadOnly:
            if (text) {
                // d.value means read-only here, the opposite of editable: true gives
                // SetEditable(false) and, for a rich edit, the grey button-face background. False
                // restores editing and the window colour.
                text->SetEditable(!d.value);
                if (kind == EControlClass::RichEdit)
                    text->SetBackgroundColour(
                        wxSystemSettings::GetColour(d.value ? wxSYS_COLOUR_BTNFACE : wxSYS_COLOUR_WINDOW));
            }
            break;
        case CReadOnlyLocks::EChange::ListReadOnly:
            // The cast holds as long as Decide answers ListReadOnly just for the List class, which
            // ClassOfControl gives only to a CXListCtrl.
            static_cast<CXListCtrl*>(child)->SetReadOnly(d.value);
            break;
        case CReadOnlyLocks::EChange::Enable:
            child->Enable(d.value);
            break;
        }
    }
}

// Asks the page's handlers about the menu's items by sending an update event for each usable id
// through the panel, then copies the answers for enabling, check mark and text to the item.
void CXPropPage::UpdateMenuItems(wxMenu* menu)
{
    wxPanel* panel = GetPanel();
    if (!menu || !panel)
        return;
    for (size_t position = 0; position < menu->GetMenuItemCount();) {
        wxMenuItem* item = menu->FindItemByPosition(position);
        int id = item->GetId();
        if (wxMenu* sub = item->GetSubMenu()) {
            // A sub-menu stands for its first item.
            wxMenuItem* first = sub->GetMenuItemCount() ? sub->FindItemByPosition(0) : nullptr;
            // An empty sub-menu, or one that starts with another sub-menu, gets id 0 and is passed
            // over with its state unchanged.
            id = first && !first->GetSubMenu() ? first->GetId() : 0;
        }
        if (id == 0 || item->IsSeparator()) {
            ++position;
            continue;
        }
        // A handler may delete items, the current one included, so the counts are compared before
        // item is used again.
        const size_t countBefore = menu->GetMenuItemCount();
        wxUpdateUIEvent update(id);
        update.SetEventObject(menu);
        panel->GetEventHandler()->ProcessEvent(update);
        if (menu->GetMenuItemCount() < countBefore)
            continue; // the update removed items: the walk goes on at the same place
        // Every menu id lies below the system's commands (the toolkit's ids
        // stay under 0x7FFF): an item no handler answers is disabled.
        item->Enable(update.GetSetEnabled() && update.GetEnabled());
        // A sub-menu was asked about under its first item's id, so it takes over only the enabled
        // state; a check mark or text from the answer belongs to that first item.
        if (!item->GetSubMenu()) {
            if (update.GetSetChecked() && item->IsCheckable())
                item->Check(update.GetChecked());
            if (update.GetSetText())
                item->SetItemLabel(update.GetText());
        }
        ++position;
    }
}

// Clears the dialog's default button only if it is a direct child of this page; a default button
// of the sheet itself stays.
void CXPropPage::StripDefaultButton()
{
    auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(GetPanel()));
    if (!top)
        return;
    if (wxWindow* item = top->GetDefaultItem(); item && item->GetParent() == GetPanel())
        top->SetDefaultItem(nullptr);
}

bool CXPropPage::WindowProc(wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    // The message ends here and is not passed to the base class.
    if (type == EVT_MFCX_APP_MESSAGE && event.GetId() == int(kMsgPageChanged)) {
        OnChangeMessage();
        return true;
    }
    // A menu attached to a menu bar is left out, so just popup menus are updated for the page.
    if (type == wxEVT_MENU_OPEN && m_updateMenus)
        if (auto* open = static_cast<wxMenuEvent&>(event).GetMenu(); open && !open->IsAttached())
            UpdateMenuItems(open);
    // Size events of other windows are ignored, since the anchors count from the panel's client
    // area. wxSIZE_ALLOW_MINUS_ONE makes a computed -1 a real coordinate; without it the toolkit
    // would read it as a default and a control pushed to -1 would land elsewhere.
    if (type == wxEVT_SIZE && event.GetEventObject() == GetPanel()) {
        const wxSize client = GetPanel()->GetClientSize();
        for (const auto& [id, r] : m_resizer.Layout(client.x, client.y))
            if (wxWindow* control = GetPanel()->FindWindow(id); control && control != GetPanel())
                control->SetSize(r.left, r.top, r.right - r.left, r.bottom - r.top, wxSIZE_ALLOW_MINUS_ONE);
    }
    return CSubclassWnd::WindowProc(event);
}

// ---------------------------------------------------------------- sheet

CXPropSheet::CXPropSheet(wxWindow* parent, bool deleteOnDestroy)
    : CPropSheetState(EKind::Tabbed, true), m_createParent(parent), m_deleteOnDestroy(deleteOnDestroy)
{
}

CXPropSheet::~CXPropSheet()
{
    // The window's own destruction, after this part is gone, must not reach
    // these handlers.
    Unbind(EVT_MFCX_APP_MESSAGE, &CXPropSheet::OnAppMessage, this);
    Unbind(wxEVT_BUTTON, &CXPropSheet::OnButton, this);
    Unbind(wxEVT_CLOSE_WINDOW, &CXPropSheet::OnCloseEvent, this);
    Unbind(wxEVT_CHAR_HOOK, &CXPropSheet::OnCharHook, this);
    Unbind(wxEVT_SIZE, &CXPropSheet::OnSizeEvent, this);
    Unbind(wxEVT_ACTIVATE, &CXPropSheet::OnActivateEvent, this);
    Unbind(wxEVT_MENU, &CXPropSheet::OnButton, this);
    Unbind(wxEVT_ICONIZE, &CXPropSheet::OnIconizeEvent, this);
    Unbind(wxEVT_DESTROY, &CXPropSheet::OnDestroyEvent, this);
    if (wxBookCtrlBase* book = GetBookCtrl(); book && !m_destroyed) {
        book->Unbind(wxEVT_NOTEBOOK_PAGE_CHANGING, &CXPropSheet::OnPageChanging, this);
        book->Unbind(wxEVT_NOTEBOOK_PAGE_CHANGED, &CXPropSheet::OnPageChanged, this);
    }
    // OnDestroyEvent may have unregistered the sheet already; m_registered keeps this from
    // happening twice.
    if (m_registered)
        if (auto* subject = qvx::CurrentDisplayPaletteSubject())
            subject->Unregister(this);
    m_registered = false;
    // The page objects outlive their windows, which go with the book: the book
    // lets go of them first, so that a page released here (the sheet held its
    // last reference) finds no window left to destroy under the book.
    if (wxBookCtrlBase* book = GetBookCtrl(); book && !m_destroyed)
        book->DeleteAllPages();
    // m_pages still holds its references during this loop, so a page lives at least until its
    // state has been taken out of the sheet.
    for (const auto& page : m_pages)
        RemovePageState(page);
    m_pages.clear();
}

// The base class calls this from its Create, so the sheet must already be a wizard or tabbed when
// MakeWindow starts. A wizard gets a book without tabs, because its pages are changed by the
// buttons.
wxBookCtrlBase* CXPropSheet::CreateBookCtrl()
{
    if (IsWizard())
        return new wxSimplebook(this, sheetid::kTabs);
    return new wxNotebook(this, sheetid::kTabs);
}

// Before the sheet is initialised a page is only listed, and MakeWindow builds it later;
// afterwards it is built at once. Pages go to the end of both m_pages and the book, and that order
// must stay equal, since GetActivePage uses the book's selection as an index into m_pages.
void CXPropSheet::AddPage(const std::shared_ptr<CXPropPage>& page)
{
    if (!page)
        return;
    m_pages.push_back(page);
    AddPageState(page);
    if (wxBookCtrlBase* book = GetBookCtrl(); book && m_initialised) {
        page->CreatePage(book);
        book->AddPage(page->GetPanel(), page->GetCaption());
        page->OnInitDialog();
        FillTabIcons();
    }
}

void CXPropSheet::RemovePage(const std::shared_ptr<CXPropPage>& page)
{
    const auto it = std::find(m_pages.begin(), m_pages.end(), page);
    if (it == m_pages.end())
        return;
    // DeletePage also deletes the panel, so it is used only while the window lives and the page
    // has a panel.
    if (wxBookCtrlBase* book = GetBookCtrl(); book && page->GetPanel() && !m_destroyed) {
        const int index = book->FindPage(page->GetPanel());
        if (index != wxNOT_FOUND)
            book->DeletePage(size_t(index));
    }
    m_pages.erase(it);
    RemovePageState(page);
}

// Returns -1 without a book, after the window's destruction, and when nothing is selected.
int CXPropSheet::GetActiveIndex() const
{
    wxBookCtrlBase* book = GetBookCtrl();
    return book && !m_destroyed ? book->GetSelection() : -1;
}

CXPropPage* CXPropSheet::GetActivePage() const
{
    const int index = GetActiveIndex();
    return index >= 0 && size_t(index) < m_pages.size() ? m_pages[size_t(index)].get() : nullptr;
}

std::shared_ptr<CXPropPage> CXPropSheet::GetPage(int index) const
{
    return index >= 0 && size_t(index) < m_pages.size() ? m_pages[size_t(index)] : nullptr;
}

void CXPropSheet::SetActivePage(const std::shared_ptr<CXPropPage>& page)
{
    const auto it = std::find(m_pages.begin(), m_pages.end(), page);
    if (it != m_pages.end())
        SetActivePage(int(it - m_pages.begin()));
}

// The result tells whether the page is shown in the end: true also if it was already, false if the
// index is out of range or one of the two pages refused.
bool CXPropSheet::SetActivePage(int index)
{
    if (index < 0 || size_t(index) >= m_pages.size() || !GetBookCtrl())
        return false;
    ChangePage(index);
    return GetActiveIndex() == index;
}

// Changes the page from code: the old page is asked first, then the book switches, then the new
// page is activated. Choosing the current page does nothing, so it gets no second activation.
void CXPropSheet::ChangePage(int to)
{
    wxBookCtrlBase* book = GetBookCtrl();
    const int from = book->GetSelection();
    if (from == to)
        return;
    if (CXPropPage* old = GetActivePage(); old && old->IsActive() && !old->OnKillActive())
        return;
    // ChangeSelection sends no page events, unlike SetSelection, so OnPageChanging and
    // OnPageChanged do not ask and activate the pages a second time.
    book->ChangeSelection(size_t(to));
    // With no earlier selection from is -1; there is then no page to return to and the refusing
    // one stays visible.
    if (!m_pages[size_t(to)]->OnSetActive() && from >= 0 && from != to) {
        // The page refused: back to the one that was active.
        book->ChangeSelection(size_t(from));
        // The old page was deactivated above, so showing it again is not enough and it has to be
        // activated too.
        m_pages[size_t(from)]->OnSetActive();
    }
}

// Before the window exists the icons are only kept, and OnInitDialog puts them on it.
void CXPropSheet::SetIcon(uint32_t id)
{
    m_bigIcon.SetIcon(uint16_t(id), true, 0, {32, 32});
    m_smallIcon.SetIcon(uint16_t(id), true, 0, {16, 16});
    if (GetHandle())
        SetWindowIcons();
}

void CXPropSheet::SetWindowIcons()
{
    wxIconBundle icons;
    const wxIcon small = SheetIconOf(m_smallIcon), big = SheetIconOf(m_bigIcon);
    if (small.IsOk())
        icons.AddIcon(small);
    if (big.IsOk())
        icons.AddIcon(big);
    // An empty bundle is not passed on, so the window keeps the icon it has.
    if (!icons.IsEmpty())
        SetIcons(icons);
}

void CXPropSheet::FillTabIcons()
{
    wxBookCtrlBase* book = GetBookCtrl();
    if (!book || IsWizard())
        return;
    auto* images = new wxImageList(16, 16, false, 32); // the icons carry alpha
    // Maps page to image, with -1 for none. Pages without an icon take no slot in the list: if the
    // middle one of three has none, the result is {0, -1, 1}.
    std::vector<int> imageOf(m_pages.size(), -1);
    for (size_t i = 0; i < m_pages.size(); ++i) {
        const CIconHolder icon = m_pages[i]->GetTabIcon();
        if (const HICON handle = icon.GetHandle())
            imageOf[i] = images->Add(ToWxBitmap(*handle));
    }
    // The book takes ownership of the list, so it is not deleted here.
    book->AssignImageList(images);
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (imageOf[i] >= 0 && m_pages[i]->GetPanel()) {
            const int page = book->FindPage(m_pages[i]->GetPanel());
            if (page != wxNOT_FOUND)
                book->SetPageImage(size_t(page), imageOf[i]);
        }
}

// Reached through the display palette subject that MakeWindow registers with; both the window's
// and the tabs' icons are put in place again.
void CXPropSheet::OnSubjectChanged(int)
{
    SetWindowIcons();
    FillTabIcons();
}

bool CXPropSheet::Create(wxWindow* parent, const wxString& caption, long style)
{
    // Set before the window is built, so that the initialisation of pages and sheet already finds
    // the right mode.
    SetModeless(true);
    if (!MakeWindow(parent, caption, style))
        return false;
    Show();
    return true;
}

// Returns -1 when the window cannot be made. A window that already exists is shown again instead
// of being built anew.
int CXPropSheet::DoModal(const wxString& caption)
{
    SetModeless(false);
    if (!GetHandle() && !MakeWindow(m_createParent, caption, wxDEFAULT_DIALOG_STYLE))
        return -1;
    // A local object, so it lasts for the whole modal loop and ends when ShowModal returns.
    CModalOwnerLock owner(this, GetParent());
    return ShowModal();
}

// Builds the whole window. The order matters: panels before the layout that measures for them,
// pages before the sheet's own initialisation, and the wizard buttons last.
bool CXPropSheet::MakeWindow(wxWindow* parent, const wxString& caption, long style)
{
    // The sheet can grow in a direction as soon as one page can; with none in either direction it
    // gets no resizable border.
    m_growH = std::any_of(m_pages.begin(), m_pages.end(), [](const auto& p) { return !p->GetResizer().IsFixedWidth(); });
    m_growV =
        std::any_of(m_pages.begin(), m_pages.end(), [](const auto& p) { return !p->GetResizer().IsFixedHeight(); });
    if (m_growH || m_growV)
        style |= wxRESIZE_BORDER;
    else
        style &= ~long(wxRESIZE_BORDER);
    if (!(style & wxMAXIMIZE_BOX))
        style &= ~long(wxMAXIMIZE_BOX);
    SetSheetStyle(IsWizard() ? wxPROPSHEET_DEFAULT : wxPROPSHEET_NOTEBOOK);
    if (!wxPropertySheetDialog::Create(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, style))
        return false;
    // The process's right-to-left layout mirrors the sheet and its reading order.
    if (IsRightToLeftLayout()) {
        SetLayoutDirection(wxLayout_RightToLeft);
        GetBookCtrl()->SetLayoutDirection(wxLayout_RightToLeft);
    }
    // The controls stand where the layout puts them; the anchors move them.
    SetSizer(nullptr);
    SetEscapeId(sheetid::kCancel);
    // With no affirmative id the toolkit does not accept and close the dialog itself on OK; the
    // click is left to OnButton.
    SetAffirmativeId(wxID_NONE);
    // The destructor unbinds these handlers one by one, so a handler added here needs its Unbind
    // there.
    Bind(EVT_MFCX_APP_MESSAGE, &CXPropSheet::OnAppMessage, this);
    Bind(wxEVT_BUTTON, &CXPropSheet::OnButton, this);
    Bind(wxEVT_CLOSE_WINDOW, &CXPropSheet::OnCloseEvent, this);
    Bind(wxEVT_CHAR_HOOK, &CXPropSheet::OnCharHook, this);
    Bind(wxEVT_SIZE, &CXPropSheet::OnSizeEvent, this);
    Bind(wxEVT_ACTIVATE, &CXPropSheet::OnActivateEvent, this);
    // Menu commands, and with them accelerators, take the same way as button clicks.
    Bind(wxEVT_MENU, &CXPropSheet::OnButton, this);
    Bind(wxEVT_ICONIZE, &CXPropSheet::OnIconizeEvent, this);
    Bind(wxEVT_DESTROY, &CXPropSheet::OnDestroyEvent, this);
    GetBookCtrl()->Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, &CXPropSheet::OnPageChanging, this);
    GetBookCtrl()->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &CXPropSheet::OnPageChanged, this);
    if (auto* subject = qvx::CurrentDisplayPaletteSubject(); subject && !m_registered)
        m_registered = subject->Register(this);

    for (const auto& page : m_pages) {
        page->CreatePage(GetBookCtrl());
        GetBookCtrl()->AddPage(page->GetPanel(), page->GetCaption(), false);
    }
    MakeButtons();
    LayOut();
    for (const auto& page : m_pages)
        page->OnInitDialog();
    // Comes after the pages, because it reads the minimum sizes from resizers that their
    // OnInitDialog has set up.
    OnInitDialog();
    if (!m_pages.empty()) {
        const int start = GetStartPage();
        // A start page out of range falls back to the first: with three pages 2 is kept, while 3
        // and -1 both give 0.
        const size_t first = start > 0 && size_t(start) < m_pages.size() ? size_t(start) : 0;
        // This sends no page event either, so the page has to be activated by hand.
        GetBookCtrl()->ChangeSelection(first);
        m_pages[first]->OnSetActive();
    }
    // Done after the selection, since the Back button depends on the active index.
    if (IsWizard())
        ApplyWizardButtons(m_wizardFlags);
    return true;
}

// The sheet owns the new windows as their parent, so no pointers are kept; they are found again by
// id. A wizard gets both Next and Finish, and ApplyWizardButtons shows one of them at a time.
void CXPropSheet::MakeButtons()
{
    if (IsWizard()) {
        new wxStaticLine(this, sheetid::kDivider);
        new wxButton(this, sheetid::kBack, L"< Back");
        new wxButton(this, sheetid::kNext, L"Next >");
        new wxButton(this, sheetid::kFinish, L"Finish");
        new wxButton(this, sheetid::kCancel, L"Cancel");
    } else {
        new wxButton(this, sheetid::kOk, L"OK");
        new wxButton(this, sheetid::kCancel, L"Cancel");
        new wxButton(this, sheetid::kApply, L"Apply");
    }
}

// Works from the inside out: the largest page gives the book's size, the book the client width,
// and header, footer, divider and buttons add up to the height.
void CXPropSheet::LayOut()
{
    wxBookCtrlBase* book = GetBookCtrl();
    wxSize pageSize(0, 0);
    // IncTo takes the larger value per direction, so pages of 200x100 and 150x180 ask for 200x180.
    for (const auto& page : m_pages)
        pageSize.IncTo(page->GetTemplateSize());
    const wxSize bookSize = book->CalcSizeFromPage(pageSize);
    wxWindow* header = GetHeaderWnd();
    wxWindow* footer = GetFooterWnd();
    const int headerHeight = header ? header->GetSize().y : 0;
    const int footerHeight = footer ? footer->GetSize().y : 0;
    const int m = kSheetMargin;
    const int clientWidth = bookSize.x + 2 * m;
    if (header) {
        // The id lets the header's anchor row find this window later; the footer gets its id for
        // the same reason.
        header->SetId(sheetid::kHeader);
        header->SetSize(0, 0, clientWidth, headerHeight);
        header->Show();
    }
    book->SetSize(m, m + headerHeight, bookSize.x, bookSize.y);
    int y = m + headerHeight + bookSize.y;
    if (footer) {
        footer->SetId(sheetid::kFooter);
        footer->SetSize(m, y + 1, bookSize.x, footerHeight);
        footer->Show();
        y += footerHeight + 1;
    }
    y += kButtonRowGap;
    if (wxWindow* divider = OwnChild(this, sheetid::kDivider)) {
        divider->SetSize(m, y, bookSize.x, 2);
        y += 2 + kButtonRowGap;
    }
    // The row of buttons, right aligned, kButtonShift pixels left of the margin.
    const int order[] = {sheetid::kBack, sheetid::kNext, sheetid::kOk, sheetid::kCancel, sheetid::kApply};
    wxSize buttonSize(kMinButtonWidth, 0);
    // One size serves the whole row: the largest best width and height among the sheet's buttons.
    for (wxWindow* child : GetChildren())
        if (dynamic_cast<wxButton*>(child))
            buttonSize.IncTo(child->GetBestSize());
    // Buttons are placed from right to left, and missing ones take no room. With a client width of
    // 314 and buttons 85 wide, x starts at 314 - 7 - 20 = 287, which puts Apply at 202, Cancel at
    // 111 and OK at 20.
    int x = clientWidth - m - kButtonShift;
    for (auto it = std::rbegin(order); it != std::rend(order); ++it) {
        wxWindow* button = OwnChild(this, *it);
        if (!button)
            continue;
        x -= buttonSize.x;
        button->SetSize(x, y, buttonSize.x, buttonSize.y);
        // In a wizard Cancel stands apart, with 12 pixels instead of 6 between it and Next.
        x -= *it == sheetid::kCancel && IsWizard() ? 2 * kButtonGap : kButtonGap;
    }
    // Finish takes Next's place.
    if (wxWindow* finish = OwnChild(this, sheetid::kFinish))
        if (wxWindow* next = OwnChild(this, sheetid::kNext))
            finish->SetSize(next->GetRect());
    SetClientSize(clientWidth, y + buttonSize.y + m);
}

bool CXPropSheet::OnInitDialog()
{
    // A resizable frame with a wide border grows by it, so that the pages keep
    // their room inside it.
    if (m_growH || m_growV) {
        winx::NonClientMetrics metrics;
        winx::GetNonClientMetrics(metrics);
        // Inflate adds to each side, so a border of 5 makes the sheet 8 pixels wider and higher.
        if (metrics.borderWidth > 1)
            SetSize(GetRect().Inflate(metrics.borderWidth - 1));
    }
    // A non-zero id from GetIconId replaces icons set earlier through SetIcon; 0 keeps them.
    if (const uint32_t id = GetIconId()) {
        m_bigIcon.SetIcon(uint16_t(id), true, 0, {32, 32});
        m_smallIcon.SetIcon(uint16_t(id), true, 0, {16, 16});
    }
    SetWindowIcons();
    FillTabIcons();
    UpdateOkButtonText();
    // Accelerators set from here are only stored, because m_initialised is still false; the lines
    // below then install them.
    OnLoadSheet();
    if (!m_accelerators.empty())
        SetAcceleratorTable(wxAcceleratorTable(int(m_accelerators.size()), m_accelerators.data()));
    if (m_growH || m_growV) {
        // Taken after the border and OnLoadSheet have had their effect, since the anchors measure
        // later sizes from this one.
        const wxSize client = GetClientSize();
        m_initialSize = GetSize();
        auto* grip = new CSizingGrip;
        // The toolkit mirrors a right-to-left sheet: the grip is placed in its
        // logical bottom-right corner, which shows at the bottom left.
        const wxPoint corner(IsRightToLeftLayout() ? client.x - CSizingGrip::GripSize().x : client.x, client.y);
        // Once created, the grip belongs to the sheet as its child window; if that fails nobody
        // owns it and it is deleted here.
        if (grip->Create(corner, this, sheetid::kGrip))
            m_grip = grip;
        else
            delete grip;
        // The rows must be added, and the grip created, before Init looks the windows up. Ids the
        // sheet does not have, such as Back on a tabbed sheet, yield nothing.
        m_resizer.Add(kSheetAnchors, std::size(kSheetAnchors));
        m_resizer.Init(
            [this](int32_t id) -> std::optional<plat::gdi::RectL> {
                wxWindow* control = OwnChild(this, id);
                if (!control)
                    return std::nullopt;
                return RectOfWindow(control);
            },
            {client.x, client.y});
        // Never smaller than the first size plus what the pages' anchors need;
        // pinned in a direction no page grows.
        wxSize extra(0, 0);
        // The largest need per direction counts, not the sum: extras of 50x0 and 20x30 on a sheet
        // of 400x300 give a minimum of 450x330.
        for (const auto& page : m_pages) {
            const plat::gdi::Size e = page->GetResizer().GetMinExtra();
            extra.IncTo(wxSize(e.Width, e.Height));
        }
        const wxSize minimum = m_initialSize + extra;
        // Here -1 means no upper limit.
        const wxSize maximum(m_growH ? -1 : m_initialSize.x, m_growV ? -1 : m_initialSize.y);
        SetSizeHints(minimum, maximum);
    }
    // OnIconizeEvent uses this owner to release and restore the sheet; a popup-style sheet
    // remembers none and so keeps its owner when minimised.
    if (!HasFlag(wxPOPUP_WINDOW))
        m_rememberedOwner = GetParent();
    // Set last, because it switches on the layout in OnSizeEvent, which needs the anchors, as well
    // as the immediate work in AddPage and SetAccelerators.
    m_initialised = true;
    return true;
}

void CXPropSheet::SetAccelerators(uint16_t id, std::vector<wxAcceleratorEntry> rows)
{
    m_acceleratorId = id;
    m_accelerators = std::move(rows);
    // An empty list installs nothing and leaves the present table in place.
    if (m_initialised && !m_accelerators.empty())
        SetAcceleratorTable(wxAcceleratorTable(int(m_accelerators.size()), m_accelerators.data()));
}

bool CXPropSheet::TryAfter(wxEvent& event)
{
    // A sheet that stands on its own (no owner of this program) and is not the
    // main window hands the Help command nobody took to the main window. The
    // toolkit's ids stay below the system's number of the command, so its own
    // help id is the command too.
    const wxEventType type = event.GetEventType();
    const bool help = event.GetId() == wxID_HELP || event.GetId() == sheetid::kHelpCommand;
    if (!m_routingHelp && help && (type == wxEVT_MENU || type == wxEVT_BUTTON) && !GetParent() && wxTheApp)
        if (wxWindow* main = wxTheApp->GetTopWindow(); main && main != this && !main->IsBeingDeleted()) {
            // Stops a loop: if the event comes back to this sheet while the main window handles
            // it, it takes the base class's way.
            m_routingHelp = true;
            const bool handled = main->GetEventHandler()->SafelyProcessEvent(event);
            m_routingHelp = false;
            if (handled)
                return true;
        }
    return wxPropertySheetDialog::TryAfter(event);
}

void CXPropSheet::PostNcDestroy()
{
    while (!m_pages.empty())
        RemovePage(m_pages.back());
}

// An id without a window is ignored, here as in EnableButton and ShowButton, so callers need not
// know which buttons this kind of sheet has.
void CXPropSheet::SetButtonText(int id, const std::wstring& text)
{
    if (wxWindow* button = FindWindow(id))
        button->SetLabel(text);
}

void CXPropSheet::EnableButton(int id, bool enable)
{
    if (wxWindow* button = FindWindow(id))
        button->Enable(enable);
}

void CXPropSheet::ShowButton(int id, bool show)
{
    if (wxWindow* button = FindWindow(id))
        button->Show(show);
}

void CXPropSheet::PostSheetMessage(uint32_t message, uintptr_t wParam)
{
    PostAppMessage(this, message, wParam);
}

// The flags are applied after the current event, when GetActiveIndex gives the page the change has
// settled on.
void CXPropSheet::PostWizardButtons(uint32_t flags)
{
    PostAppMessage(this, kMsgSetWizardButtons, flags);
}

// Finish and Next exclude each other. With Back and Finish set on the second page, Back is
// enabled, Next is hidden and Finish is shown as the default button. On the first page Back stays
// disabled whatever the flags say.
void CXPropSheet::ApplyWizardButtons(uint32_t flags)
{
    m_wizardFlags = flags;
    const bool finish = (flags & kWizardFinish) != 0;
    EnableButton(sheetid::kBack, (flags & kWizardBack) != 0 && GetActiveIndex() > 0);
    ShowButton(sheetid::kNext, !finish);
    EnableButton(sheetid::kNext, (flags & kWizardNext) != 0);
    ShowButton(sheetid::kFinish, finish);
    EnableButton(sheetid::kFinish, finish);
    // A disabled target is not made the default, and the earlier default button then stays.
    if (auto* target = dynamic_cast<wxButton*>(FindWindow(finish ? sheetid::kFinish : sheetid::kNext));
        target && target->IsEnabled()) {
        target->SetDefault();
        m_defaultId = target->GetId();
    }
}

void CXPropSheet::PostClose()
{
    // Delayed, so that the caller's handler can finish before the window goes. False allows a
    // veto, so the close runs through OnCloseEvent to OnClose.
    CallAfter([this] { Close(false); });
}

void CXPropSheet::EndModal(int code)
{
    // The code is kept for a modeless sheet too, where no modal loop is there to receive it.
    m_modalCode = code;
    if (IsModal())
        wxPropertySheetDialog::EndModal(code);
}

void CXPropSheet::HideSheet()
{
    Hide();
}

// The first match wins. WizardTarget passes on the -1 for an unknown template id, and the wizard
// then stays on its page.
int CXPropSheet::FindPageByTemplate(uint32_t templateId) const
{
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i]->GetTemplateId() == templateId)
            return int(i);
    return -1;
}

// The page a wizard step leads to: the page's own answer (a template id,
// -1 to stay) or the neighbour in order.
static int WizardTarget(const CXPropSheet& sheet, int answer, int neighbour)
{
    if (answer < 0)
        return -1;
    if (answer > 0)
        return sheet.FindPageByTemplate(uint32_t(answer));
    // At either end there is no neighbour: Next on the last of three pages asks for 3, Back on the
    // first for -1, and both stay.
    return neighbour >= 0 && neighbour < sheet.GetPageCount() ? neighbour : -1;
}

void CXPropSheet::WizardNext()
{
    const int index = GetActiveIndex();
    CXPropPage* page = GetActivePage();
    // With nothing selected the answer is 0 and the index -1, so the step leads to page 0.
    const int to = WizardTarget(*this, page ? page->OnWizardNext() : 0, index + 1);
    if (to >= 0)
        ChangePage(to);
}

void CXPropSheet::WizardFinish()
{
    CXPropPage* page = GetActivePage();
    // A page that returns false keeps the wizard open.
    if (page && !page->OnWizardFinish())
        return;
    // A modeless wizard (a program's main window) ends as Cancel ends it:
    // the sheet is closed and its window destroyed.
    if (IsModal())
        EndModal(sheetid::kFinish);
    else if (!m_destroyed && !IsClosing())
        PostClose();
}

void CXPropSheet::WizardCancel()
{
    // A sheet that is already closing does not ask the page again, so the page cannot stop it at
    // this point.
    if (CXPropPage* page = GetActivePage(); page && !IsClosing() && !page->OnQueryCancel())
        return;
    if (IsModal())
        EndModal(sheetid::kCancel);
    else if (!m_destroyed)
        Destroy();
}

// Makes OK the default button, or Cancel when OK is not shown. The present default button and its
// enabled state go into the scene, from which DecideDefaultButton tells whether to change
// anything.
void CXPropSheet::SetDefaultButton(bool always)
{
    SDefaultButtonScene scene;
    scene.always = always;
    const int target = IsOkShown() ? sheetid::kOk : sheetid::kCancel;
    auto* targetButton = dynamic_cast<wxButton*>(FindWindow(target));
    scene.targetExists = targetButton != nullptr;
    if (wxWindow* current = GetDefaultItem()) {
        scene.currentId = current->GetId();
        scene.currentEnabled = current->IsEnabled();
    }
    if (!DecideDefaultButton(scene, IsOkShown()) || !targetButton)
        return;
    targetButton->SetDefault();
    m_defaultId = target;
    // Only an active sheet moves the focus, so that one in the background does not take it from
    // another window.
    if (IsActive())
        targetButton->SetFocus();
}

void CXPropSheet::OnAppMessage(wxCommandEvent& event)
{
    switch (uint32_t(event.GetId())) {
    case kMsgSetDefaultButton:
        // The extra long carries the wParam of PostAppMessage: 1 forces the choice, other values
        // leave it to the present state.
        SetDefaultButton(event.GetExtraLong() == 1);
        break;
    case kMsgSetWizardButtons:
        ApplyWizardButtons(uint32_t(event.GetExtraLong()));
        break;
    case kMsgFitActivePage:
        // The book fits its pages itself.
        if (wxBookCtrlBase* book = GetBookCtrl())
            book->SendSizeEvent();
        break;
    default:
        event.Skip();
    }
}

// Back is handled here, and the remaining ids go to OnCommand. What that does not take is skipped
// and travels on, which is how an unanswered Help command reaches TryAfter.
void CXPropSheet::OnButton(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id == sheetid::kBack) {
        const int index = GetActiveIndex();
        CXPropPage* page = GetActivePage();
        const int to = WizardTarget(*this, page ? page->OnWizardBack() : 0, index - 1);
        if (to >= 0)
            ChangePage(to);
        return;
    }
    if (!OnCommand(id))
        event.Skip();
}

void CXPropSheet::OnCloseEvent(wxCloseEvent& event)
{
    // A close that cannot be refused destroys the window at once. Otherwise the toolkit's own
    // closing is vetoed and OnClose decides what happens to the sheet.
    if (!event.CanVeto()) {
        Destroy();
        return;
    }
    event.Veto();
    OnClose();
}

void CXPropSheet::OnCharHook(wxKeyEvent& event)
{
    // The hook sees the key before the focused control does. If OnEscapeKey does not take it, the
    // key goes on and the dialog's escape id can act.
    if (event.GetKeyCode() == WXK_ESCAPE && OnEscapeKey())
        return;
    event.Skip();
}

void CXPropSheet::OnSizeEvent(wxSizeEvent& event)
{
    // Before initialisation the resizer has no start positions, and a minimised window has no
    // useful client size to lay out. Freeze and Thaw show the moved controls in one step.
    if (m_initialised && !IsIconized() && (m_growH || m_growV)) {
        const wxSize client = GetClientSize();
        Freeze();
        for (const auto& [id, r] : m_resizer.Layout(client.x, client.y))
            if (wxWindow* control = OwnChild(this, id))
                control->SetSize(r.left, r.top, r.right - r.left, r.bottom - r.top, wxSIZE_ALLOW_MINUS_ONE);
        Thaw();
    }
    event.Skip();
}

void CXPropSheet::OnActivateEvent(wxActivateEvent& event)
{
    if (event.GetActive())
        CDialogZOrder::OnWindowActivated(this);
    // Wizard pages are not told about activation.
    if (!IsWizard())
        if (CXPropPage* page = GetActivePage())
            page->OnSheetActivate(event.GetActive(), nullptr);
    // Posted, so that the default button is looked at after this activation has been handled; 0
    // means it is not forced.
    if (event.GetActive())
        PostSheetMessage(kMsgSetDefaultButton, 0);
    event.Skip();
}

void CXPropSheet::OnIconizeEvent(wxIconizeEvent& event)
{
    if (event.IsIconized()) {
        // Minimised, an owned sheet stands on its own, with a taskbar entry.
        if (m_rememberedOwner && x11::SetOwner(this, nullptr))
            m_standingAlone = true;
    } else if (m_standingAlone) {
        // The owner is given back only if it was really taken away, which m_standingAlone records.
        x11::SetOwner(this, m_rememberedOwner);
        m_standingAlone = false;
    }
    event.Skip();
}

void CXPropSheet::OnDestroyEvent(wxWindowDestroyEvent& event)
{
    // Destroy events of child windows also travel up to here and must not tear down the sheet.
    if (event.GetEventObject() == this) {
        if (m_registered)
            if (auto* subject = qvx::CurrentDisplayPaletteSubject())
                subject->Unregister(this);
        m_registered = false;
        // Keeps late size events from laying out windows that are going away.
        m_growH = m_growV = false;
        PostNcDestroy();
        // Set after PostNcDestroy, because RemovePage still takes the panels out of the book as
        // long as this is false.
        m_destroyed = true;
    }
    event.Skip();
}

void CXPropSheet::OnPageChanging(wxBookCtrlEvent& event)
{
    // A notebook inside a page sends the same events upward; those are none of the sheet's
    // business.
    if (event.GetEventObject() != GetBookCtrl())
        return event.Skip();
    // Relies on the book still reporting the old page while the change is pending. A page that is
    // not active is not asked.
    if (CXPropPage* old = GetActivePage(); old && old->IsActive() && !old->OnKillActive())
        event.Veto();
}

void CXPropSheet::OnPageChanged(wxBookCtrlEvent& event)
{
    if (event.GetEventObject() == GetBookCtrl())
        if (CXPropPage* page = GetActivePage())
            page->OnSetActive();
    event.Skip();
}

} // namespace mfcx
