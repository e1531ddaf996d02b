#include <mfcx/FileSaveDialog.h>
#include <mfcx/DialogZOrder.h>
#include <mfcx/MessageBox.h>

#include <env/ContextScope.h>
#include <file/FileName.h>
#include <winx/ErrorText.h>
#include <file/SpecialFolder.h>

#include <wx/filedlg.h>
#include <wx/weakref.h>

#include <filesystem>

namespace mfcx {

namespace {

constexpr const wchar_t* kFileSaveUnit = L"FileSaveDialog.cpp";
constexpr int kTooLongLine = 130;

std::wstring FolderPart(const std::wstring& name)
{
    const size_t slash = name.find_last_of(L"/\\");
    return slash == std::wstring::npos ? std::wstring() : name.substr(0, slash);
}

std::wstring NamePart(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"/\\");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

} // namespace

CFileSaveDialog::CFileSaveDialog(std::wstring title, const wchar_t* initialName, const wchar_t* filter,
                                 int namedFolder, bool confirmOverwrite, wxWindow* parent)
    : m_title(std::move(title)), m_filter(filter ? filter : L""), m_confirmOverwrite(confirmOverwrite),
      m_namedFolder(namedFolder), m_parent(parent)
{
    if (initialName)
        m_name = std::wstring(initialName).substr(0, kSaveNameLimit);
}

int CFileSaveDialog::DoModal()
{
    // A name with a folder opens in its folder; else the named folder.
    m_startingFolder = FolderPart(m_name);
    if (m_namedFolder >= 0 && m_startingFolder.empty())
        m_startingFolder = file::CNamedFolders::Instance().GetFolder(m_namedFolder).GetWithoutBackslash();
    for (;;) {
        if (!RunPlatformDialog())
            return kIdCancel;
        if (m_path.size() > kSaveNameLimit) {
            std::wstring text;
            FormatString1(text, env::TranslateText(L"%1\nThe file name is too long.", kFileSaveUnit, kTooLongLine),
                          m_path);
            ShowMessageBox(text, kMbIconWarning);
            m_name = NamePart(m_path).substr(0, kSaveNameLimit);
            continue;
        }
        if (!OnFileNameOK())
            return kIdOk;
        // Asked again with the name kept, in the folder it was chosen in.
        m_name = NamePart(m_path);
        m_startingFolder = FolderPart(m_path);
    }
}

std::wstring CFileSaveDialog::GetPathNameWithExtension() const
{
    return PathWithExtension(m_path, NamePart(m_path), FilterExtension(m_filter, m_filterIndex));
}

bool CFileSaveDialog::OnFileNameOK()
{
    if (!m_confirmOverwrite)
        return false;
    const std::wstring path = GetPathNameWithExtension();
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(std::filesystem::path(path), ec))
        return false;
    return ShowMessageBox(ReplaceQuestion(path), kMbIconWarning | kMbYesNo) == kIdAnswerNo;
}

bool CFileSaveDialog::RunPlatformDialog()
{
    wxWeakRef<wxWindow> focus(wxWindow::FindFocus());
    wxFileDialog dialog(m_parent, wxString(m_title), wxString(m_startingFolder), wxString(NamePart(m_name)),
                        wxString(ToolkitWildcard(m_filter)), wxFD_SAVE);
    if (m_filterIndex >= 1)
        dialog.SetFilterIndex(m_filterIndex - 1);
    int result;
    {
        CModalOwnerLock lock(&dialog, m_parent);
        result = dialog.ShowModal();
    }
    if (focus && wxWindow::FindFocus() != focus.get() && !focus->IsBeingDeleted())
        focus->SetFocus();
    if (result != wxID_OK)
        return false;
    m_path = dialog.GetPath().ToStdWstring();
    m_filterIndex = dialog.GetFilterIndex() + 1;
    return true;
}

} // namespace mfcx
