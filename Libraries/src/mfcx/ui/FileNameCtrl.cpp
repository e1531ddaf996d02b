#include <mfcx/FileNameCtrl.h>

#include "PathEditParts.h"

#include <mfcx/DialogZOrder.h>
#include <mfcx/FileSaveDialog.h>
#include <mfcx/FileSaveName.h>
#include <mfcx/MessageBox.h>
#include <mfcx/XPropSheet.h>
#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/FolderOperations.h>
#include <file/SpecialFolder.h>

#include <wx/app.h>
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

// Restarts the control's check when mounted volumes change.
class CFileNameCtrl::CDeviceChangeHook : public pathedit::CDeviceChangeHookBase {
public:
    using CDeviceChangeHookBase::CDeviceChangeHookBase;
};

CFileNameCtrl::CFileNameCtrl(int mode, int remember, CFileCheckCallback check, std::wstring title,
                             std::wstring filter, int namedEntry, uint32_t stateMessage, uint32_t changeMessage,
                             bool emptyAllowed)
    : m_checkTicker(this),
      m_recheckTicker(this),
      m_controller(*this,
                   [&] {
                       SFileCheckSettings s;
                       s.mode = mode;
                       s.remember = remember;
                       s.check = std::move(check);
                       s.namedEntry = namedEntry;
                       s.stateMessage = stateMessage;
                       s.changeMessage = changeMessage;
                       s.emptyAllowed = emptyAllowed;
                       return s;
                   }()),
      m_worker(std::make_unique<CCheckWorker>(m_controller)),
      m_remember(remember),
      m_title(title.empty() ? DefaultTitle(mode) : std::move(title)),
      m_filter(std::move(filter)),
      m_alive(std::make_shared<CFileNameCtrl*>(this))
{
}

CFileNameCtrl::~CFileNameCtrl()
{
    Detach();
}

void CFileNameCtrl::Detach()
{
    m_controller.Shutdown();
    m_hook.reset();
    if (m_edit)
        m_edit->Unbind(wxEVT_KILL_FOCUS, &CFileNameCtrl::OnKillFocus, this);
    m_edit = nullptr;
    m_button = nullptr;
}

bool CFileNameCtrl::AttachEdit(wxTextCtrl* edit)
{
    if (!edit || m_edit)
        return false;
    m_edit = edit;
    Attach(edit);
    m_button = pathedit::AddBrowseButton(*edit, kBrowseCommandId, [alive = std::weak_ptr<CFileNameCtrl*>(m_alive)] {
        if (auto self = alive.lock())
            (*self)->Browse();
    });
    pathedit::MakeEditFonts(*edit, m_button.get(), m_normalFont, m_underlinedFont);
    edit->Bind(wxEVT_KILL_FOCUS, &CFileNameCtrl::OnKillFocus, this);

    if (edit->GetValue().empty() && !m_controller.Settings().emptyAllowed)
        SetDefaultText();
    else
        Validate(false);
    // The first validation shows its look even without a flip.
    ShowInvalidLook(!IsValid());
    m_hook = std::make_unique<CDeviceChangeHook>(m_controller);
    m_hook->HookMainWindow();
    m_recheckTicker.Start(CPathCheckController::kRecheckPeriod);
    return true;
}

bool CFileNameCtrl::WindowProc(wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_TEXT && event.GetEventObject() == m_edit) {
        Validate(false);
    } else if ((type == wxEVT_SIZE || type == wxEVT_MOVE) && event.GetEventObject() == m_edit && m_button) {
        pathedit::FollowEdit(*m_edit, *m_button);
    } else if (type == wxEVT_DESTROY && event.GetEventObject() == m_edit) {
        Detach();
    }
    return CXEdit::WindowProc(event);
}

void CFileNameCtrl::OnKillFocus(wxFocusEvent& event)
{
    event.Skip();
    if (!m_edit || m_controller.ProgrammaticDepth() < 0)
        return;
    SLeaveScene scene = pathedit::LeaveScene(event, *m_edit, m_button.get());
    scene.warnOnLeaving = m_killFocusCheck;
    scene.text = GetCheckedText();
    scene.lastWarnedText = m_controller.GetLastWarnedText();
    const bool warn = ShouldWarnOnLeaving(scene);
    // The box opens once the focus has moved.
    m_edit->CallAfter([alive = std::weak_ptr<CFileNameCtrl*>(m_alive), warn] {
        if (auto self = alive.lock(); self && (*self)->m_edit)
            (*self)->Validate(warn);
    });
}

bool CFileNameCtrl::Validate(bool showMessage)
{
    return m_controller.Validate(showMessage);
}

file::CFileName CFileNameCtrl::GetFileName() const
{
    return file::CFileName(GetCheckedText());
}

void CFileNameCtrl::SetDefaultText()
{
    const int entry = m_controller.Settings().namedFolderIndex;
    SetText(entry >= 0 ? file::CNamedFolders::Instance().GetFile(entry) : file::GetSpecialFolder(5).AsString());
}

void CFileNameCtrl::SetText(const std::wstring& text)
{
    if (!m_edit)
        return;
    ++m_controller.ProgrammaticDepth();
    m_edit->ChangeValue(text);
    Validate(false);
    --m_controller.ProgrammaticDepth();
}

std::wstring CFileNameCtrl::GetDefaultExtension() const
{
    if (m_controller.Settings().namedFolderIndex < 0)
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

bool CFileNameCtrl::IsShownToUser() const
{
    return m_edit && m_edit->IsShownOnScreen();
}

void CFileNameCtrl::ShowInvalidLook(bool invalid)
{
    // A usable path is the one drawn underlined.
    if (m_edit)
        pathedit::ShowUnderlined(*m_edit, m_normalFont, m_underlinedFont, !invalid);
}

void CFileNameCtrl::PostToOwner(uint32_t message, int wParam, const std::wstring& text)
{
    pathedit::PostToWindow(m_notify ? m_notify : (m_edit ? m_edit->GetParent() : nullptr), message, wParam, text);
}

void CFileNameCtrl::SelectAllAndFocus()
{
    if (m_edit)
        pathedit::SelectAllAndFocus(*m_edit);
}

void CFileNameCtrl::StartWorker(std::shared_ptr<CCheckJob> job)
{
    if (m_edit)
        m_worker->Start(std::move(job));
}

void CFileNameCtrl::StoreNamedEntry(int index, const std::wstring& text)
{
    file::CNamedFolders::Instance().StoreValue(index, text);
}

bool CFileNameCtrl::AskYesNo(const std::wstring& question)
{
    return ShowMessageBox(question, kMbYesNo | kMbIconWarning) == kIdAnswerYes;
}

void CFileNameCtrl::ShowWarning(const std::wstring& text)
{
    ShowMessageBox(text, kMbOk | kMbIconWarning);
}

void CFileNameCtrl::OnTik(winx::TickerIndex<0>)
{
    m_controller.OnCheckTick();
}

void CFileNameCtrl::OnTik(winx::TickerIndex<1>)
{
    m_controller.OnRecheckTick();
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
    --m_controller.ProgrammaticDepth();
    try {
        ok = RunFileDialog(request, chosen);
    } catch (const env::CExceptionBase&) {
        env::TakeContextTrail(env::ThreadContextTrail());
    } catch (const std::exception&) {
        env::TakeContextTrail(env::ThreadContextTrail());
    }
    ++m_controller.ProgrammaticDepth();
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
