#include <mfcx/DynamicDialog.h>

#include <mfcx/IconWnd.h>
#include <plat/Text.h>

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace mfcx {

using namespace dlgstyle;

namespace {

bool IsClass(const std::wstring& name, const wchar_t* wanted)
{
    return plat::text::ToLower(name) == plat::text::ToLower(wanted);
}

long StaticAlignment(uint32_t style)
{
    switch (style & kStaticTypeMask) {
    case kStaticCenter: return wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE;
    case kStaticRight: return wxALIGN_RIGHT | wxST_NO_AUTORESIZE;
    default: return wxALIGN_LEFT | wxST_NO_AUTORESIZE;
    }
}

// A multi-line button's text broken at blanks into lines that fit its
// width (the toolkit's buttons do not wrap by themselves).
wxString WrapButtonText(const wxWindow& button, const wxString& text, int width)
{
    const int room = width - 2 * button.ConvertDialogToPixels(wxSize(4, 0)).x;
    wxString out, line;
    for (const wxString& word : wxSplit(text, ' ', '\0')) {
        const wxString candidate = line.empty() ? word : line + " " + word;
        if (!line.empty() && button.GetTextExtent(candidate).x > room) {
            out += (out.empty() ? "" : "\n") + line;
            line = word;
        } else {
            line = candidate;
        }
    }
    return out.empty() ? line : out + "\n" + line;
}

} // namespace

CDynamicDialog::CDynamicDialog(const CTemplate& description, wxWindow* parent)
    : CXDialog(0, parent), m_template(description)
{
}

CDynamicDialog::~CDynamicDialog() = default;

void CDynamicDialog::AddAnchorRows()
{
    for (const SAnchorRow& row : m_template.GetAnchorRows())
        m_resizer.Add(&row, 1);
}

int CDynamicDialog::DoModal()
{
    if (!GetHandle())
        AddAnchorRows();
    return CXDialog::DoModal();
}

bool CDynamicDialog::Create()
{
    if (GetHandle() || !CreateFromTemplate())
        return false;
    InitDialog();
    AddAnchorRows();
    return true;
}

bool CDynamicDialog::CreateFromTemplate()
{
    return CXDialog::Create(GetCreateParent(), wxString(m_template.BuildTemplate()->title), wxDefaultSize);
}

void CDynamicDialog::CreateControls()
{
    const auto built = m_template.BuildTemplate();
    SetClientSize(ConvertDialogToPixels(wxSize(built->cx, built->cy)));
    // Placed in dialog units from the owner's client origin, or centred.
    if (wxWindow* parent = GetParent(); parent && (built->x || built->y))
        Move(parent->ClientToScreen(ConvertDialogToPixels(wxPoint(built->x, built->y))));
    else
        CentreOnParent();
    for (const CItem& item : built->items) {
        const wxPoint at = ConvertDialogToPixels(wxPoint(item.x, item.y));
        const wxSize size = ConvertDialogToPixels(wxSize(item.cx, item.cy));
        if (wxWindow* window = CreateItem(item, wxRect(at, size)); window && !(item.style & kVisible))
            window->Hide();
    }
}

wxWindow* CDynamicDialog::CreateItem(const CItem& item, const wxRect& rect)
{
    const wxString text(item.text);
    const int id = int(item.controlId);
    const bool button = item.classAtom == kButtonAtom || (item.classAtom == 0 && IsClass(item.className, L"Button"));
    if (button) {
        if ((item.style & kButtonTypeMask) == kAutoRadioButton)
            return new wxRadioButton(this, id, text, rect.GetPosition(), rect.GetSize(),
                                     (item.style & kGroup) ? wxRB_GROUP : 0);
        auto* b = new wxButton(this, id, text, rect.GetPosition(), rect.GetSize());
        if (item.style & kMultiLine)
            b->SetLabel(WrapButtonText(*b, text, rect.width));
        if ((item.style & kButtonTypeMask) == kDefPushButton)
            b->SetDefault();
        return b;
    }
    const bool isStatic = item.classAtom == kStaticAtom || (item.classAtom == 0 && IsClass(item.className, L"Static"));
    if (isStatic) {
        if ((item.style & kStaticTypeMask) == kStaticIcon)
            return new CIconWnd(this, id, rect.GetPosition(), rect.GetSize());
        if ((item.style & kStaticTypeMask) == kStaticEtchedHorizontal)
            return new wxStaticLine(this, id, rect.GetPosition(), wxSize(rect.width, 2));
        return new wxStaticText(this, id, text, rect.GetPosition(), rect.GetSize(), StaticAlignment(item.style));
    }
    if (IsClass(item.className, L"RichEdit20A") || IsClass(item.className, L"RichEdit20W") ||
        IsClass(item.className, L"Edit")) {
        long style = IsClass(item.className, L"Edit") ? 0 : wxTE_RICH2;
        if (item.style & kEditMultiLine)
            style |= wxTE_MULTILINE;
        if (item.style & kEditReadOnly)
            style |= wxTE_READONLY;
        return new wxTextCtrl(this, id, text, rect.GetPosition(), rect.GetSize(), style);
    }
    return nullptr;
}

} // namespace mfcx
