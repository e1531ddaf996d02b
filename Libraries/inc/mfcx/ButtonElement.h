// The "..." browse button of the path controls: a push button placed
// beside its owner (a child of the owner's parent, shown when the owner is)
// that hands a click to the owner as the owner's chosen message
// (EVT_MFCX_APP_MESSAGE with that id, extra long 0). Dialog navigation
// treats it like static text: it never becomes the default button, so Enter
// in a page never browses. The toolkit draws it in the desktop's theme,
// hover look included.
#pragma once

#include <wx/button.h>
#include <wx/weakref.h>

#include <cstdint>
#include <string>

namespace mfcx {

class CButtonElement : public wxButton {
public:
    CButtonElement() = default;

    // Remembers owner and message and makes the button at the rectangle, in
    // the coordinates of the owner's parent.
    bool Create(const wxRect& rect, const std::wstring& caption, int id, wxWindow* owner, uint32_t clickMessage);

    wxWindow* GetOwner() const { return m_owner.get(); }
    uint32_t GetClickMessage() const { return m_clickMessage; }
    // The mouse is over the button.
    bool IsHot() const { return m_hot; }

    // Never the default button.
    wxWindow* SetDefault() override { return nullptr; }

private:
    void OnClick(wxCommandEvent& event);

    // Null once the owner is gone.
    wxWeakRef<wxWindow> m_owner;
    uint32_t m_clickMessage = 0;
    bool m_hot = false;
};

} // namespace mfcx
