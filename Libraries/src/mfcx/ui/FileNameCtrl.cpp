#include <mfcx/FileNameCtrl.h>

#include <mfcx/DialogZOrder.h>
#include <mfcx/FileSaveDialog.h>
#include <mfcx/FileSaveName.h>
#include <mfcx/XPropSheet.h>
#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/FolderOperations.h>
#include <file/SpecialFolder.h>

#include <wx/filedlg.h>
#include <wx/toplevel.h>
#include <wx/validate.h>

#include <exception>

namespace mfcx {

namespace {

constexpr const wchar_t* kFileWndUnit = L"FileNameCtrl.cpp";
constexpr int kOpenTitleLine = 118;
constexpr int kSaveTitleLine = 120;
constexpr int kBindFailedLine = 702;

// The exchange of the file text through the item's validator.
class CFileNameValidator : public wxValidator {
public:
    CFileNameValidator(std::wstring* value, bool showMessage) : m_value(value), m_showMessage(showMessage) {}
    wxObject* Clone() const override { return new CFileNameValidator(m_value, m_showMessage); }
    bool Validate(wxWindow*) override { return true; }
    bool TransferToWindow() override
    {
        CFileNameCtrl* control = FileCtrlOf(GetWindow());
        if (!control)
            return false;
        if (control->GetRememberFlag() == 1)
            control->SetDefaultText();
        else
            control->SetText(*m_value);
        return true;
    }
    bool TransferFromWindow() override
    {
        CFileNameCtrl* control = FileCtrlOf(GetWindow());
        if (!control)
            return false;
        wxTextCtrl* edit = control->GetEdit();
        if (edit->IsEnabled() && edit->IsEditable() && !control->Validate(m_showMessage))
            return false;
        *m_value = control->GetFileName().AsString();
        return true;
    }

private:
    std::wstring* m_value;
    bool m_showMessage;
};

std::wstring DefaultTitle(int mode)
{
    return mode == kFileOpen ? env::TranslateText(L"Open File", kFileWndUnit, kOpenTitleLine)
                             : env::TranslateText(L"Save File", kFileWndUnit, kSaveTitleLine);
}

std::wstring NameOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L'/');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

} // namespace

CFileNameCtrl::CFileNameCtrl(int mode, int remember, CFileCheckCallback check, std::wstring title,
                             std::wstring filter, int namedEntry, uint32_t stateMessage, uint32_t changeMessage,
                             bool emptyAllowed)
    : CPathEditCtrl(this, {.underline = SPathEditLook::EUnderline::UsablePath, .selectAllAfterOwnText = false},
                          {.mode = mode,
                           .remember = remember,
                           .check = std::move(check),
                           .namedEntry = namedEntry,
                           .stateMessage = stateMessage,
                           .changeMessage = changeMessage,
                           .emptyAllowed = emptyAllowed,
                           .driveType = {}}),
      m_remember(remember),
      m_title(title.empty() ? DefaultTitle(mode) : std::move(title)),
      m_filter(std::move(filter))
{
}

CFileNameCtrl::~CFileNameCtrl() = default;

file::CFileName CFileNameCtrl::GetFileName() const
{
    return file::CFileName(GetCheckedText());
}

void CFileNameCtrl::SetDefaultText()
{
    const int entry = GetController().Settings().namedFolderIndex;
    SetText(entry >= 0 ? file::CNamedFolders::Instance().GetFile(entry) : file::GetSpecialFolder(5).AsString());
}

std::wstring CFileNameCtrl::GetDefaultExtension() const
{
    if (GetController().Settings().namedFolderIndex < 0)
        return {};
    const std::wstring extension = FilterExtension(m_filter, 1);
    return extension.empty() ? extension : L"." + extension;
}

std::wstring CFileNameCtrl::GetCheckedText() const
{
    if (!m_edit)
        return {};
    return TrimmedPathText(m_edit->GetValue().ToStdWstring());
}

void CFileNameCtrl::StoreNamedEntry(int index, const std::wstring& text)
{
    file::CNamedFolders::Instance().StoreValue(index, text);
}

bool CFileNameCtrl::RunFileDialog(const SFileDialogRequest& request, std::wstring& chosen)
{
    wxWindow* parent = m_edit ? wxGetTopLevelParent(m_edit.get()) : nullptr;
    if (!request.open) {
        CFileSaveDialog dialog(request.title, request.file.c_str(), request.filter.c_str(), -1,
                               request.confirmOverwrite, parent);
        if (dialog.DoModal() != CFileSaveDialog::kIdOk)
            return false;
        chosen = request.defaultExtension.empty() ? dialog.GetPathName() : dialog.GetPathNameWithExtension();
        return true;
    }
    wxFileDialog dialog(parent, wxString(request.title), wxString(request.folder), wxString(NameOf(request.file)),
                        wxString(ToolkitWildcard(request.filter)), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    int result;
    {
        CModalOwnerLock lock(&dialog, parent);
        result = dialog.ShowModal();
    }
    if (result != wxID_OK)
        return false;
    chosen = dialog.GetPath().ToStdWstring();
    return true;
}

void CFileNameCtrl::Browse()
{
    if (!m_edit)
        return;
    const file::CDirectorySaver keepCurrentFolder;
    const uint32_t flags = GetDialogFlags();
    const SBrowseStart start = BrowseStart(m_edit->GetValue().ToStdWstring(), flags,
                                           file::GetSpecialFolder(5).AsString());
    SFileDialogRequest request;
    request.open = (flags & kOfnFileMustExist) != 0;
    request.title = m_title;
    request.filter = m_filter;
    request.folder = start.folder;
    request.file = start.file;
    request.defaultExtension = GetDefaultExtension();
    request.confirmOverwrite = (flags & kOfnOverwritePrompt) != 0;
    std::wstring chosen;
    bool ok = false;
    --GetController().ProgrammaticDepth();
    try {
        ok = RunFileDialog(request, chosen);
    } catch (const env::CExceptionBase&) {
        env::TakeContextTrail(env::ThreadContextTrail());
    } catch (const std::exception&) {
        env::TakeContextTrail(env::ThreadContextTrail());
    }
    ++GetController().ProgrammaticDepth();
    // Cancel or a failing dialog leaves the text as it was.
    if (ok && m_edit)
        SetText(chosen);
}

CFileNameCtrl* FileCtrlOf(wxWindow* item)
{
    for (winx::CSubclassWnd* s = winx::CSubclassWnd::CSubclassWndMap::Instance().Head(item); s; s = s->GetNext())
        if (auto* control = dynamic_cast<CFileNameCtrl*>(s))
            return control;
    return nullptr;
}

void DDX_FileNameCtrl(wxTextCtrl* item, CFileNameCtrl& control, std::wstring& value, bool showMessage)
{
    if (!control.IsAttached()) {
        if (!control.AttachEdit(item))
            throw env::CExceptionUser(L"The file field cannot be bound", L"", kFileWndUnit, kBindFailedLine);
        control.GetCheckTicker().Start(CPathCheckController::kCheckDelay);
    }
    item->SetValidator(CFileNameValidator(&value, showMessage));
}

} // namespace mfcx
