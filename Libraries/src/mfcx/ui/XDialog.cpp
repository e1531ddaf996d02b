/*
 * Gives dialogs anchored resizing, icons that follow a display subject, and ownership that is
 * dropped while minimised. Create binds the handlers and builds the controls; the init event then
 * runs OnInitDialog once, which registers with the subject, adds the grip, records the starting
 * layout and sets the size limits. Until that has set m_initialised, size events move nothing.
 * Button events go to OnDialogButton first, and OK closes the dialog only after validation and
 * data transfer succeed.
 */
#include <mfcx/XDialog.h>

#include <mfcx/DialogZOrder.h>
#include <mfcx/XWnd.h>

#include "XWindowSystem.h"

#include <wx/button.h>
#include <wx/iconbndl.h>
#include <wx/stattext.h>

#include <optional>

namespace mfcx {

namespace {

wxIcon IconOf(const CIconHolder& holder)
{
    wxIcon icon;
    if (const HICON image = holder.GetHandle())
        icon.CopyFromBitmap(ToWxBitmap(*image));
    return icon;
}

// A button that shows only its picture.
bool IsIconOnlyButton(wxWindow* window)
{
    auto* button = dynamic_cast<wxButton*>(window);
    return button && button->HasFlag(wxBU_NOTEXT);
}

} // namespace

CXDialog::CXDialog() = default;

CXDialog::CXDialog(uint32_t templateId, wxWindow* parent) : m_templateId(templateId), m_createParent(parent) {}

CXDialog::CXDialog(const SAnchorRow* anchors, size_t count, uint32_t templateId, wxWindow* parent)
    : m_resizer(anchors, count), m_templateId(templateId), m_createParent(parent)
{
}

CXDialog::~CXDialog()
{
    // The window's own destruction, after this part is gone, must not reach
    // these handlers.
    Unbind(wxEVT_INIT_DIALOG, &CXDialog::OnInitDialogEvent, this);
    Unbind(wxEVT_SIZE, &CXDialog::OnSizeEvent, this);
    Unbind(wxEVT_ACTIVATE, &CXDialog::OnActivateEvent, this);
    Unbind(wxEVT_ICONIZE, &CXDialog::OnIconizeEvent, this);
    Unbind(wxEVT_DESTROY, &CXDialog::OnDestroyEvent, this);
    Unbind(wxEVT_BUTTON, &CXDialog::OnButtonEvent, this);
    // The destroy handler is unbound by now, so the subject must be told here or it would keep a
    // pointer to a dead dialog.
    Unregister();
}

// Only a dialog fixed in both directions loses the resize border; OnInitDialog uses the same test
// for the grip and size limits.
long CXDialog::FrameStyle() const
{
    long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX;
    if (!(m_resizer.IsFixedWidth() && m_resizer.IsFixedHeight()))
        style |= wxRESIZE_BORDER;
    return style;
}

bool CXDialog::Create(wxWindow* parent, const wxString& title, const wxSize& clientSize, const wxPoint& position)
{
    m_createParent = parent;
    if (!wxDialog::Create(parent, wxID_ANY, title, position, wxDefaultSize, FrameStyle()))
        return false;
    Bind(wxEVT_INIT_DIALOG, &CXDialog::OnInitDialogEvent, this);
    Bind(wxEVT_SIZE, &CXDialog::OnSizeEvent, this);
    Bind(wxEVT_ACTIVATE, &CXDialog::OnActivateEvent, this);
    Bind(wxEVT_ICONIZE, &CXDialog::OnIconizeEvent, this);
    Bind(wxEVT_DESTROY, &CXDialog::OnDestroyEvent, this);
    Bind(wxEVT_BUTTON, &CXDialog::OnButtonEvent, this);
    // Escape and the close box act as a click on the button with this id.
    SetEscapeId(kIdCancel);
    SetClientSize(clientSize);
    CreateControls();
    return true;
}

bool CXDialog::OnInitDialog()
{
    // The init handler does not pass its event on, so the toolkit's own transfer does not run and
    // is done here.
    TransferDataToWindow();
    if (auto* subject = qvx::CurrentDisplayPaletteSubject(); subject && !m_registered)
        m_registered = subject->Register(this);
    SetIcons();

    if (!(m_resizer.IsFixedWidth() && m_resizer.IsFixedHeight())) {
        const wxSize client = GetClientSize();
        const bool rightToLeft = IsRightToLeftLayout();
        auto* grip = new CSizingGrip;
        if (grip->Create(wxPoint(rightToLeft ? 0 : client.x, client.y), this, kGripId)) {
            m_grip = grip;
            // At the bottom of the stacking order the grip cannot cover a control that shares its
            // corner.
            m_grip->Lower();
        } else {
            delete grip;
        }
        m_initialSize = GetSize();
        // In a right-to-left layout the grip keeps to the left edge.
        const SAnchorRow gripRow{kGripId, rightToLeft ? 0 : 2, 2};
        m_resizer.Add(&gripRow, 1);
        std::vector<int32_t> children;
        for (wxWindow* child : GetChildren())
            children.push_back(child->GetId());
        m_resizer.Init(
            [this](int32_t id) -> std::optional<plat::gdi::RectL> {
                wxWindow* control = FindWindow(id);
                if (!control || control == this)
                    return std::nullopt;
                const wxRect r = control->GetRect();
                return plat::gdi::RectL{r.x, r.y, r.x + r.width, r.y + r.height};
            },
            {client.x, client.y}, children);
        // Limits are worked out from the outer size, frame included, whereas the layout above
        // starts from the client size. A drag of the grip obeys them through the window's minimum
        // and maximum.
        const STrackSizes limits = ComputeTrackSizes(m_resizer, {m_initialSize.x, m_initialSize.y});
        SetSizeHints(wxSize(limits.minimum.Width, limits.minimum.Height),
                     wxSize(limits.maximum.Width, limits.maximum.Height));
    }

    for (wxWindow* child : GetChildren())
        if (IsIconOnlyButton(child))
            child->SetToolTip(child->GetLabel());

    if (!m_accelerators.empty())
        SetAcceleratorTable(wxAcceleratorTable(int(m_accelerators.size()), m_accelerators.data()));

    m_rememberedOwner = GetParent();
    m_initialised = true;
    return true;
}

int CXDialog::DoModal()
{
    // A window already made by Create is used as it is; -1 means none could be made.
    if (!GetHandle() && !CreateFromTemplate())
        return -1;
    // Lives until ShowModal has returned, so the lock covers the whole modal run.
    CModalOwnerLock owner(this, GetParent());
    return ShowModal();
}

void CXDialog::SetIcon(uint32_t id)
{
    m_bigIcon.SetIcon(uint16_t(id), true, 0, {32, 32});
    m_smallIcon.SetIcon(uint16_t(id), true, 0, {16, 16});
    // Before the window exists the holders just keep the images, and OnInitDialog applies them.
    if (GetHandle())
        SetIcons();
}

void CXDialog::SetIcons()
{
    wxIconBundle icons;
    const wxIcon small = IconOf(m_smallIcon), big = IconOf(m_bigIcon);
    if (small.IsOk())
        icons.AddIcon(small);
    if (big.IsOk())
        icons.AddIcon(big);
    if (!icons.IsEmpty())
        wxDialog::SetIcons(icons);
}

void CXDialog::OnSubjectChanged(int)
{
    SetIcons();
}

int CXDialog::HitTestGrip(const wxPoint& screenPoint) const
{
    if (!m_grip || !m_grip->HitTest(screenPoint))
        return kHitNowhere;
    return IsRightToLeftLayout() ? kHitBottomLeft : kHitBottomRight;
}

void CXDialog::Resize(int cx, int cy)
{
    const auto layout = m_resizer.Layout(cx, cy);
    if (layout.empty())
        return;
    Freeze();
    // The flag makes a coordinate of -1 a real position; without it wx would read -1 as keep the
    // old value.
    for (const auto& [id, r] : layout)
        if (wxWindow* control = FindWindow(id); control && control != this)
            control->SetSize(r.left, r.top, r.right - r.left, r.bottom - r.top, wxSIZE_ALLOW_MINUS_ONE);
    // Static texts repaint at their new places.
    for (const auto& [id, r] : layout)
        if (auto* text = dynamic_cast<wxStaticText*>(FindWindow(id)); text && !text->GetLabel().empty())
            text->Refresh(false);
    Thaw();
}

void CXDialog::OnInitDialogEvent(wxInitDialogEvent&)
{
    // wx sends this event on each modal showing; a second run would add another grip and anchor
    // row.
    if (!m_initialised)
        OnInitDialog();
}

void CXDialog::OnSizeEvent(wxSizeEvent& event)
{
    // A minimised window's size says nothing about the layout, so the controls stay put.
    if (m_initialised && !IsIconized()) {
        const wxSize client = GetClientSize();
        Resize(client.x, client.y);
    }
    event.Skip();
}

void CXDialog::OnActivateEvent(wxActivateEvent& event)
{
    if (event.GetActive())
        CDialogZOrder::OnWindowActivated(this);
    event.Skip();
}

void CXDialog::OnIconizeEvent(wxIconizeEvent& event)
{
    if (event.IsIconized()) {
        // Minimised, an owned dialog stands on its own, with a taskbar entry.
        if (GetParent() && x11::SetOwner(this, nullptr))
            m_standingAlone = true;
    } else if (m_standingAlone) {
        // m_standingAlone is set only if the owner was really removed, so a restore undoes just
        // that.
        x11::SetOwner(this, m_rememberedOwner);
        m_standingAlone = false;
    }
    event.Skip();
}

void CXDialog::OnDestroyEvent(wxWindowDestroyEvent& event)
{
    // Destroy events of child windows travel up to the dialog too; those must not end its
    // registration.
    if (event.GetEventObject() == this)
        Unregister();
    event.Skip();
}

void CXDialog::OnButtonEvent(wxCommandEvent& event)
{
    // When OnDialogButton returns true the button is dealt with, OK and Cancel included.
    if (OnDialogButton(event.GetId()))
        return;
    if (event.GetId() == kIdOk) {
        if (Validate() && TransferDataFromWindow())
            EndDialog(kIdOk);
    } else if (event.GetId() == kIdCancel) {
        EndDialog(kIdCancel);
    } else {
        event.Skip();
    }
}

void CXDialog::Unregister()
{
    if (!m_registered)
        return;
    // With no current subject there is nobody to tell, and only the flag is cleared.
    if (auto* subject = qvx::CurrentDisplayPaletteSubject())
        subject->Unregister(this);
    m_registered = false;
}

} // namespace mfcx
