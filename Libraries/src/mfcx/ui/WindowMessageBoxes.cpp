/*
 * Shows message boxes as modal wx dialogs over the application's top window, turning style bits
 * into wx flags and the result into an answer id.
 */
#include <mfcx/WindowMessageBoxes.h>

#include <wx/app.h>
#include <wx/msgdlg.h>

namespace mfcx {

int CWindowMessageBoxes::Show(const std::wstring& text, uint32_t style)
{
    // The low four bits choose the buttons and the next four the icon; No is the preset answer to
    // a question.
    long flags = (style & 0xF) == kMbYesNo ? (wxYES_NO | wxNO_DEFAULT) : wxOK;
    switch (style & 0xF0) {
    case kMbIconError: flags |= wxICON_ERROR; break;
    case kMbIconWarning: flags |= wxICON_WARNING; break;
    case kMbIconInformation: flags |= wxICON_INFORMATION; break;
    default: break;
    }
    wxWindow* owner = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    const wxString caption = wxTheApp ? wxTheApp->GetAppDisplayName() : wxString();
    wxMessageDialog box(owner, wxString(text), caption, flags);
    switch (box.ShowModal()) {
    case wxID_YES: return kIdAnswerYes;
    case wxID_NO: return kIdAnswerNo;
    // A Yes/No box has no Cancel button, so a cancel result counts as No.
    case wxID_CANCEL: return (style & 0xF) == kMbYesNo ? kIdAnswerNo : kIdAnswerCancel;
    default: return kIdAnswerOk;
    }
}

void CWindowMessageBoxes::Install()
{
    static CWindowMessageBoxes boxes;
    SetMessageBoxes(&boxes);
}

} // namespace mfcx
