#include <mfcx/FolderNameCtrl.h>

#include "PathEditParts.h"

#include <mfcx/FolderCheck.h>
#include <mfcx/FolderDialog.h>
#include <mfcx/MessageBox.h>
#include <mfcx/XPropSheet.h>
#include <env/ContextScope.h>
#include <file/SpecialFolder.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/validate.h>

#include <cwctype>

namespace mfcx {

namespace {

constexpr const wchar_t* kFolderWndUnit = L"FolderNameCtrl.cpp";
constexpr int kSelectDirectoryLine = 610;

// The exchange of the folder text through the item's validator.
class CFolderNameValidator : public wxValidator {
public:
    CFolderNameValidator(std::wstring* value, bool showMessage) : m_value(value), m_showMessage(showMessage) {}
    wxObject* Clone() const override { return new CFolderNameValidator(m_value, m_showMessage); }
    bool Validate(wxWindow*) override { return true; }
    bool TransferToWindow() override
    {
        CFolderNameCtrl* control = FolderCtrlOf(GetWindow());
        if (!control)
            return false;
        if (control->GetController().Settings().bindToNamedFolder == 1)
            control->SetDefaultFolder();
        else
            control->SetText(*m_value);
        return true;
    }
    bool TransferFromWindow() override
    {
        CFolderNameCtrl* control = FolderCtrlOf(GetWindow());
        if (!control)
            return false;
        wxTextCtrl* edit = control->GetEdit();
        if (!edit->IsEnabled() || !edit->IsEditable())
            return true;
        if (!control->Validate(m_showMessage))
            return false;
        *m_value = control->GetFolderName().AsString();
        return true;
    }

private:
    std::wstring* m_value;
    bool m_showMessage;
};

} // namespace

// Restarts the control's check when mounted volumes change.
class CFolderNameCtrl::CDeviceChangeHook : public pathedit::CDeviceChangeHookBase {
public:
    using CDeviceChangeHookBase::CDeviceChangeHookBase;
};

CFolderNameCtrl::CFolderNameCtrl(int offerCreate, int bindToNamedFolder, CDescribeCallback describe,
                                 std::wstring browseTitle, int namedFolderIndex, uint32_t stateMessage,
                                 uint32_t changeMessage)
    : m_checkTicker(this),
      m_recheckTicker(this),
      m_controller(*this,
                   [&] {
                       SPathCheckSettings s;
                       s.offerCreate = offerCreate;
                       s.bindToNamedFolder = bindToNamedFolder;
                       s.namedFolderIndex = namedFolderIndex;
                       s.stateMessage = stateMessage;
                       s.changeMessage = changeMessage;
                       s.describe = std::move(describe);
                       return s;
                   }()),
      m_worker(std::make_unique<CCheckWorker>(m_controller)),
      m_browseTitle(std::move(browseTitle)),
      m_alive(std::make_shared<CFolderNameCtrl*>(this))
{
}

CFolderNameCtrl::~CFolderNameCtrl()
{
    Detach();
}

void CFolderNameCtrl::Detach()
{
    m_controller.Shutdown();
    m_hook.reset();
    if (m_edit)
        m_edit->Unbind(wxEVT_KILL_FOCUS, &CFolderNameCtrl::OnKillFocus, this);
    m_edit = nullptr;
    m_button = nullptr;
}

bool CFolderNameCtrl::AttachEdit(wxTextCtrl* edit)
{
    if (!edit || m_edit)
        return false;
    m_edit = edit;
    Attach(edit);
    m_button = pathedit::AddBrowseButton(*edit, kBrowseButtonId, [alive = std::weak_ptr<CFolderNameCtrl*>(m_alive)] {
        if (auto self = alive.lock())
            (*self)->Browse();
    });
    pathedit::MakeEditFonts(*edit, m_button.get(), m_normalFont, m_invalidFont);
    edit->Bind(wxEVT_KILL_FOCUS, &CFolderNameCtrl::OnKillFocus, this);

    if (edit->GetValue().empty() && !m_controller.Settings().emptyAllowed)
        SetDefaultFolder();
    else
        Validate(false);
    // The first validation shows its look even without a flip.
    ShowInvalidLook(!IsValid());
    m_hook = std::make_unique<CDeviceChangeHook>(m_controller);
    m_hook->HookMainWindow();
    m_recheckTicker.Start(CPathCheckController::kRecheckPeriod);
    return true;
}

bool CFolderNameCtrl::WindowProc(wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_TEXT && event.GetEventObject() == m_edit) {
        Validate(false);
    } else if ((type == wxEVT_SIZE || type == wxEVT_MOVE) && event.GetEventObject() == m_edit && m_button) {
        // The button follows the field (a page's anchors move and size it).
        pathedit::FollowEdit(*m_edit, *m_button);
    } else if (type == wxEVT_DESTROY && event.GetEventObject() == m_edit) {
        Detach();
    }
    return CXEdit::WindowProc(event);
}

void CFolderNameCtrl::OnKillFocus(wxFocusEvent& event)
{
    event.Skip();
    if (!m_edit || m_controller.ProgrammaticDepth() < 0)
        return;
    SLeaveScene scene = pathedit::LeaveScene(event, *m_edit, m_button.get());
    scene.warnOnLeaving = m_warnOnLeaving;
    scene.text = GetCheckedText();
    scene.lastWarnedText = m_controller.GetLastWarnedText();
    const bool warn = ShouldWarnOnLeaving(scene);
    // The box opens once the focus has moved.
    m_edit->CallAfter([alive = std::weak_ptr<CFolderNameCtrl*>(m_alive), warn] {
        if (auto self = alive.lock(); self && (*self)->m_edit)
            (*self)->Validate(warn);
    });
}

bool CFolderNameCtrl::Validate(bool showMessage)
{
    return m_controller.Validate(showMessage);
}

file::CFolderName CFolderNameCtrl::GetFolderName() const
{
    return file::CFolderName(GetCheckedText());
}

bool CFolderNameCtrl::FolderExists() const
{
    const file::CFolderName folder = GetFolderName();
    return IsValid() && !folder.IsEmpty() && folder.Exists();
}

void CFolderNameCtrl::SetDefaultFolder()
{
    const SPathCheckSettings& s = m_controller.Settings();
    SetText(s.namedFolderIndex >= 0 ? file::CNamedFolders::Instance().GetFolder(s.namedFolderIndex).AsString()
                                    : file::GetSpecialFolder(5).AsString());
}

void CFolderNameCtrl::SetText(const std::wstring& text)
{
    if (!m_edit)
        return;
    ++m_controller.ProgrammaticDepth();
    m_edit->ChangeValue(text);
    Validate(false);
    m_edit->CallAfter([alive = std::weak_ptr<CFolderNameCtrl*>(m_alive)] {
        if (auto self = alive.lock(); self && (*self)->m_edit)
            (*self)->m_edit->SelectAll();
    });
    --m_controller.ProgrammaticDepth();
}

std::wstring CFolderNameCtrl::GetCheckedText() const
{
    if (!m_edit)
        return {};
    std::wstring text = m_edit->GetValue().ToStdWstring();
    while (!text.empty() && std::iswspace(wint_t(text.back())))
        text.pop_back();
    if (!text.empty() && text.back() != L'/')
        text += L'/';
    return text;
}

bool CFolderNameCtrl::IsShownToUser() const
{
    return m_edit && m_edit->IsShownOnScreen();
}

void CFolderNameCtrl::ShowInvalidLook(bool invalid)
{
    if (m_edit)
        pathedit::ShowUnderlined(*m_edit, m_normalFont, m_invalidFont, invalid);
}

void CFolderNameCtrl::PostToOwner(uint32_t message, int wParam, const std::wstring& text)
{
    pathedit::PostToWindow(m_notify ? m_notify : (m_edit ? m_edit->GetParent() : nullptr), message, wParam, text);
}

void CFolderNameCtrl::PostFindingsToOwner(uint32_t message, int wParam, const std::wstring& text,
                                          std::any findings)
{
    wxWindow* target = m_notify ? m_notify : (m_edit ? m_edit->GetParent() : nullptr);
    if (!target)
        return;
    auto* event = new CPathFindingsEvent(EVT_MFCX_APP_MESSAGE, int(message), std::move(findings));
    event->SetExtraLong(wParam);
    event->SetString(wxString(text));
    event->SetEventObject(target);
    target->GetEventHandler()->QueueEvent(event);
}

void CFolderNameCtrl::SelectAllAndFocus()
{
    if (m_edit)
        pathedit::SelectAllAndFocus(*m_edit);
}

void CFolderNameCtrl::StartWorker(std::shared_ptr<CCheckJob> job)
{
    if (m_edit)
        m_worker->Start(std::move(job));
}

void CFolderNameCtrl::StoreNamedEntry(int index, const std::wstring& text)
{
    file::CNamedFolders::Instance().SetFolder(index, file::CFolderName(text));
}

bool CFolderNameCtrl::AskYesNo(const std::wstring& question)
{
    return ShowMessageBox(question, kMbYesNo | kMbIconWarning) == kIdAnswerYes;
}

void CFolderNameCtrl::ShowWarning(const std::wstring& text)
{
    ShowMessageBox(text, kMbOk | kMbIconWarning);
}

void CFolderNameCtrl::OnTik(winx::TickerIndex<0>)
{
    m_controller.OnCheckTick();
}

void CFolderNameCtrl::OnTik(winx::TickerIndex<1>)
{
    m_controller.OnRecheckTick();
}

bool CFolderNameCtrl::RunFolderDialog(const std::wstring& title, const std::wstring& start, std::wstring& chosen)
{
    CFolderDialog dialog(start, title);
    if (dialog.DoModal() != CFolderDialog::kIdOk)
        return false;
    chosen = dialog.GetFolderName().AsString();
    return true;
}

void CFolderNameCtrl::Browse()
{
    if (!m_edit)
        return;
    std::wstring start = m_edit->GetValue().ToStdWstring();
    const SPathCheckSettings& s = m_controller.Settings();
    if (start.empty() && s.namedFolderIndex >= 0)
        start = file::CNamedFolders::Instance().GetFolder(s.namedFolderIndex).AsString();
    // A folder that does not exist gives way to its nearest existing parent.
    file::CFolderName folder(start);
    while (!folder.IsEmpty() && !folder.Exists()) {
        if (folder.AsString().size() < 3) {
            folder = file::CFolderName();
            break;
        }
        folder = folder.GetParent();
    }
    if (folder.IsEmpty())
        folder = file::GetSpecialFolder(5);
    const std::wstring title =
        m_browseTitle.empty() ? env::TranslateText(L"Select directory", kFolderWndUnit, kSelectDirectoryLine)
                              : m_browseTitle;
    std::wstring chosen;
    --m_controller.ProgrammaticDepth();
    const bool ok = RunFolderDialog(title, folder.AsString(), chosen);
    ++m_controller.ProgrammaticDepth();
    if (!ok || !m_edit)
        return;
    // The choice counts as the user's change.
    m_edit->ChangeValue(file::CFolderName(chosen).AsString());
    Validate(false);
}

CFolderNameCtrl* FolderCtrlOf(wxWindow* item)
{
    for (winx::CSubclassWnd* s = winx::CSubclassWnd::CSubclassWndMap::Instance().Head(item); s; s = s->GetNext())
        if (auto* control = dynamic_cast<CFolderCtrlInterface*>(s))
            return &control->GetFolderCtrl();
    return nullptr;
}

void DDX_FolderNameCtrl(wxTextCtrl* item, CFolderNameCtrl& control)
{
    if (!control.IsAttached()) {
        if (!control.AttachEdit(item))
            throw env::CExceptionUser(L"The folder field cannot be bound", L"", kFolderWndUnit, 700);
        control.GetCheckTicker().Start(CPathCheckController::kCheckDelay);
    }
}

bool DDX_FolderItem(wxWindow* parent, int editId, CFolderNameCtrl& control, std::wstring& value, bool showMessage)
{
    auto* item = parent ? dynamic_cast<wxTextCtrl*>(parent->FindWindow(editId)) : nullptr;
    if (!item)
        return false;
    DDX_FolderNameCtrl(item, control);
    DDX_FolderName(item, value, showMessage);
    return true;
}

void DDX_FolderName(wxTextCtrl* item, std::wstring& value, bool showMessage)
{
    if (item)
        item->SetValidator(CFolderNameValidator(&value, showMessage));
}

} // namespace mfcx
