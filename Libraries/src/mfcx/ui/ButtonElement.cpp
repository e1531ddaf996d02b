#include <mfcx/ButtonElement.h>

#include <mfcx/XPropSheet.h>

namespace mfcx {

bool CButtonElement::Create(const wxRect& rect, const std::wstring& caption, int id, wxWindow* owner,
                            uint32_t clickMessage)
{
    m_owner = owner;
    m_clickMessage = clickMessage;
    if (!owner || !owner->GetParent())
        return false;
    // Hidden until made, so that a button of a hidden owner never shows.
    Hide();
    if (!wxButton::Create(owner->GetParent(), id, wxString(caption), rect.GetPosition(), rect.GetSize(),
                          wxBU_EXACTFIT))
        return false;
    Show(owner->IsShown());
    Bind(wxEVT_BUTTON, &CButtonElement::OnClick, this);
    Bind(wxEVT_ENTER_WINDOW, [this](wxMouseEvent& e) {
        m_hot = true;
        e.Skip();
    });
    Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& e) {
        m_hot = false;
        e.Skip();
    });
    return true;
}

void CButtonElement::OnClick(wxCommandEvent&)
{
    if (m_owner)
        PostAppMessage(m_owner.get(), m_clickMessage, 0, 0);
}

} // namespace mfcx
