#include <mfcx/FolderDialog.h>

#include <wx/dirdlg.h>

namespace mfcx {

CFolderDialog::CFolderDialog(const std::wstring& startFolder, const std::wstring& title)
    : m_start(startFolder), m_title(title)
{
}

int CFolderDialog::DoModal()
{
    wxDirDialog dialog(nullptr, wxString(m_title), wxString(m_start),
                       wxDD_DEFAULT_STYLE | wxRESIZE_BORDER);
    if (dialog.ShowModal() != wxID_OK)
        return kIdCancel;
    m_chosen = dialog.GetPath().ToStdWstring();
    return kIdOk;
}

} // namespace mfcx
