#include <mfcx/PathEditCtrl.h>

#include "PathEditParts.h"

#include <mfcx/FileNameCtrl.h>
#include <mfcx/FolderNameCtrl.h>
#include <mfcx/MessageBox.h>

#include <wx/event.h>

namespace mfcx {

template <class TCtrl, class TController, class TSettings>
CPathEditCtrl<TCtrl, TController, TSettings>::CPathEditCtrl(TCtrl* self, SPathEditLook look, TSettings settings)
    : m_checkTicker(self),
      m_recheckTicker(self),
      m_controller(*this, std::move(settings)),
      m_worker(std::make_unique<CCheckWorker>(m_controller)),
      m_look(look),
      m_alive(std::make_shared<TCtrl*>(self))
{
}

template <class TCtrl, class TController, class TSettings>
CPathEditCtrl<TCtrl, TController, TSettings>::~CPathEditCtrl()
{
    Detach();
}

template <class TCtrl, class TController, class TSettings>
void CPathEditCtrl<TCtrl, TController, TSettings>::Detach()
{
    m_controller.Shutdown();
    m_hook.reset();
    if (m_edit)
        m_edit->Unbind(wxEVT_KILL_FOCUS, &CPathEditCtrl::OnKillFocus, this);
    m_edit = nullptr;
    m_button = nullptr;
}

template <class TCtrl, class TController, class TSettings>
bool CPathEditCtrl<TCtrl, TController, TSettings>::AttachEdit(wxTextCtrl* edit)
{
    if (!edit || m_edit)
        return false;
    m_edit = edit;
    Attach(edit);
    // Both controls' buttons carry the folder control's id.
    m_button =
        pathedit::AddBrowseButton(*edit, CFolderNameCtrl::kBrowseButtonId, [alive = std::weak_ptr<TCtrl*>(m_alive)] {
            if (auto self = alive.lock())
                (*self)->Browse();
        });
    pathedit::MakeEditFonts(*edit, m_button.get(), m_normalFont, m_underlinedFont);
    edit->Bind(wxEVT_KILL_FOCUS, &CPathEditCtrl::OnKillFocus, this);

    if (edit->GetValue().empty() && !m_controller.Settings().emptyAllowed)
        SetDefaultPath();
    else
        Validate(false);
    // The first validation shows its look even without a flip.
    ShowInvalidLook(!IsValid());
    m_hook = std::make_unique<pathedit::CDeviceChangeHookBase>(m_controller);
    m_hook->HookMainWindow();
    m_recheckTicker.Start(CPathCheckController::kRecheckPeriod);
    return true;
}

template <class TCtrl, class TController, class TSettings>
bool CPathEditCtrl<TCtrl, TController, TSettings>::WindowProc(wxEvent& event)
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

template <class TCtrl, class TController, class TSettings>
void CPathEditCtrl<TCtrl, TController, TSettings>::OnKillFocus(wxFocusEvent& event)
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
    m_edit->CallAfter([alive = std::weak_ptr<TCtrl*>(m_alive), warn] {
        if (auto self = alive.lock(); self && (*self)->GetEdit())
            (*self)->Validate(warn);
    });
}

template <class TCtrl, class TController, class TSettings>
bool CPathEditCtrl<TCtrl, TController, TSettings>::Validate(bool showMessage)
{
    return m_controller.Validate(showMessage);
}

template <class TCtrl, class TController, class TSettings>
void CPathEditCtrl<TCtrl, TController, TSettings>::SetText(const std::wstring& text)
{
    if (!m_edit)
        return;
    ++m_controller.ProgrammaticDepth();
    m_edit->ChangeValue(text);
    Validate(false);
    if (m_look.selectAllAfterOwnText)
        m_edit->CallAfter([alive = std::weak_ptr<TCtrl*>(m_alive)] {
            if (auto self = alive.lock(); self && (*self)->GetEdit())
                (*self)->GetEdit()->SelectAll();
        });
    --m_controller.ProgrammaticDepth();
}

template <class TCtrl, class TController, class TSettings>
wxWindow* CPathEditCtrl<TCtrl, TController, TSettings>::OwnerWindow() const
{
    return m_notify ? m_notify : (m_edit ? m_edit->GetParent() : nullptr);
}

template <class TCtrl, class TController, class TSettings>
bool CPathEditCtrl<TCtrl, TController, TSettings>::IsShownToUser() const
{
    return m_edit && m_edit->IsShownOnScreen();
}

template <class TCtrl, class TController, class TSettings>
void CPathEditCtrl<TCtrl, TController, TSettings>::ShowInvalidLook(bool invalid)
{
    const bool underline = m_look.underline == SPathEditLook::EUnderline::UsablePath ? !invalid : invalid;
    if (m_edit)
        pathedit::ShowUnderlined(*m_edit, m_normalFont, m_underlinedFont, underline);
}

template <class TCtrl, class TController, class TSettings>
void CPathEditCtrl<TCtrl, TController, TSettings>::PostToOwner(uint32_t message, int wParam, const std::wstring& text)
{
    pathedit::PostToWindow(OwnerWindow(), message, wParam, text);
}

template <class TCtrl, class TController, class TSettings>
void CPathEditCtrl<TCtrl, TController, TSettings>::SelectAllAndFocus()
{
    if (m_edit)
        pathedit::SelectAllAndFocus(*m_edit);
}

template <class TCtrl, class TController, class TSettings>
void CPathEditCtrl<TCtrl, TController, TSettings>::StartWorker(std::shared_ptr<CCheckJob> job)
{
    if (m_edit)
        m_worker->Start(std::move(job));
}

template <class TCtrl, class TController, class TSettings>
bool CPathEditCtrl<TCtrl, TController, TSettings>::AskYesNo(const std::wstring& question)
{
    return ShowMessageBox(question, kMbYesNo | kMbIconWarning) == kIdAnswerYes;
}

template <class TCtrl, class TController, class TSettings>
void CPathEditCtrl<TCtrl, TController, TSettings>::ShowWarning(const std::wstring& text)
{
    ShowMessageBox(text, kMbOk | kMbIconWarning);
}

template <class TCtrl, class TController, class TSettings>
void CPathEditCtrl<TCtrl, TController, TSettings>::OnTik(winx::TickerIndex<0>)
{
    m_controller.OnCheckTick();
}

template <class TCtrl, class TController, class TSettings>
void CPathEditCtrl<TCtrl, TController, TSettings>::OnTik(winx::TickerIndex<1>)
{
    m_controller.OnRecheckTick();
}

// The two controls, the only ones made on this machinery.
template class CPathEditCtrl<CFolderNameCtrl, CPathCheckController, SPathCheckSettings>;
template class CPathEditCtrl<CFileNameCtrl, CFileCheckController, SFileCheckSettings>;

} // namespace mfcx
