/*
 * Runs the dialog in which the user picks the SENC folder. The folder control's kMsgFolderState
 * message reaches OnAppMessage, which calls UpdateStatus; that gathers the dialog's state into a
 * scene, has DecideSencFolderStatus judge it, and sets the status line and the OK button. Pressing
 * OK goes through OnDialogButton to OnOk, which settles m_folderText, makes an empty SENC where
 * there is none, remembers the folder and ends with kEndAccepted.
 */
#include "wizard/SencFolderDlg.h"

#include "senc/SencStartup.h"

#include <env/ContextScope.h>
#include <env/ConversionGuard.h>
#include <env/Exception.h>
#include <env/ExceptionWin32.h>
#include <file/SpecialFolder.h>
#include <mfcx/DlgPositioner.h>
#include <mfcx/IconWnd.h>
#include <mfcx/MessageBox.h>
#include <mfcx/XPropSheet.h>
#include <mfcx/XWinApp.h>
#include <qvxui/ExceptionDlg.h>
#include <winx/ApplicationMutex.h>

#include <wx/textctrl.h>

namespace s57ui {

namespace {

constexpr const wchar_t* kSencFolderDlgUnit = L"SencFolderDlg.cpp";
constexpr int32_t kFolderDlgStay = 0;
constexpr uint32_t kFolderDlgStatic = mfcx::dlgstyle::kChild | mfcx::dlgstyle::kVisible;
constexpr uint32_t kFolderDlgEdit = mfcx::dlgstyle::kChild | mfcx::dlgstyle::kVisible | mfcx::dlgstyle::kTabStop |
                                mfcx::dlgstyle::kBorder;
constexpr int kFolderDlgIconSide = 32;

std::wstring FolderDlgText(const wchar_t* text, int line)
{
    return env::TranslateText(text, kSencFolderDlgUnit, line);
}

// A template, so that both exception types OnOk catches reach the dialog under their own type. The
// thread's context trail is taken at the time of the failure and shown with it.
template <class E>
void ShowFailure(const E& failure, wxWindow* parent)
{
    const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
    qvxui::ShowExceptionDlg(false, failure, trail, 0, nullptr, 0, parent, false);
}

} // namespace

// Static, because the constructor needs the template before the base class exists. Each item's
// position and size are x, y, width and height in the template's units.
mfcx::CDynamicDialog::CTemplate CSencFolderDlg::MakeTemplate()
{
    mfcx::CDynamicDialog::CTemplate t(0, 0, 278, 120);
    t.SetTitle(FolderDlgText(L"ENC Chart Folder", 20));
    t.AddItem(L"", kChartsIconId, L"Static", kFolderDlgStatic, 7, 7, 21, 20, kFolderDlgStay, kFolderDlgStay);
    t.AddText(FolderDlgText(L"Please enter the folder where your charts are stored", 21), -1, 41, 16, 228, 8, kFolderDlgStay, kFolderDlgStay);
    t.AddItem(L"", kFolderIconId, L"Static", kFolderDlgStatic, 7, 34, 21, 20, kFolderDlgStay, kFolderDlgStay);
    t.AddItem(L"", kFolderEditId, L"Edit", kFolderDlgEdit, 42, 35, 228, 14, kFolderDlgStay, kFolderDlgStay);
    t.AddText(L"", kStatusId, 43, 58, 228, 16, kFolderDlgStay, kFolderDlgStay);
    t.AddDefaultButton(FolderDlgText(L"OK", 22), kIdOk, 85, 99, 47, 14, kFolderDlgStay, kFolderDlgStay);
    t.AddButton(FolderDlgText(L"Cancel", 23), kIdCancel, 145, 99, 47, 14, kFolderDlgStay, kFolderDlgStay);
    return t;
}

// m_folder is built from the parameter and not from m_namedFolderIndex, which is declared later
// and has no value yet. Without an instance name m_instance stays null and no name is held.
CSencFolderDlg::CSencFolderDlg(bool mayCreate, bool acceptReadOnly, int namedFolderIndex,
                               const std::optional<std::wstring>& instanceName, wxWindow* parent)
    : CDynamicDialog(MakeTemplate(), parent),
      m_folder(0, 1, {}, FolderDlgText(L"ENC Chart Folder", 24), namedFolderIndex, kMsgFolderState, kMsgFolderChange),
      m_namedFolderIndex(namedFolderIndex),
      m_mayCreate(mayCreate),
      m_acceptReadOnly(acceptReadOnly),
      m_instance(instanceName ? std::make_unique<winx::CApplicationMutex>(*instanceName) : nullptr)
{
}

// Defined here because the header only forward-declares CApplicationMutex, and unique_ptr needs
// the complete type to delete it.
CSencFolderDlg::~CSencFolderDlg() = default;

// The template declares both icons as Static items; making CIconWnd windows here is what lets the
// casts in OnInitDialog find them.
wxWindow* CSencFolderDlg::CreateItem(const CItem& item, const wxRect& rect)
{
    if (item.controlId == kChartsIconId || item.controlId == kFolderIconId)
        return new mfcx::CIconWnd(this, item.controlId, rect.GetPosition(), rect.GetSize());
    return CDynamicDialog::CreateItem(item, rect);
}

bool CSencFolderDlg::TransferDataToWindow()
{
    auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(kFolderEditId));
    if (!edit)
        return false;
    // Set first, so that the notify window is in place from the moment the edit field is attached.
    m_folder.SetNotifyWindow(this);
    mfcx::DDX_FolderNameCtrl(edit, m_folder);
    mfcx::DDX_FolderName(edit, m_folderText, false);
    return CDynamicDialog::TransferDataToWindow();
}

bool CSencFolderDlg::OnInitDialog()
{
    // Bound before the base class initialises, so that a state message arriving from then on finds
    // its handler.
    Bind(mfcx::EVT_MFCX_APP_MESSAGE, &CSencFolderDlg::OnAppMessage, this);
    CDynamicDialog::OnInitDialog();
    if (m_instance)
        m_instance->Lock(mfcx::WindowSystemId(this), false);
    SetIcon(kChartsIcon);
    if (auto* icon = dynamic_cast<mfcx::CIconWnd*>(FindWindow(kChartsIconId)))
        icon->SetIcon(kChartsIcon, {kFolderDlgIconSide, kFolderDlgIconSide}, mfcx::CIconWnd::kDrawNormal);
    if (auto* icon = dynamic_cast<mfcx::CIconWnd*>(FindWindow(kFolderIconId)))
        icon->SetIcon(kFolderIcon, {kFolderDlgIconSide, kFolderDlgIconSide}, mfcx::CIconWnd::kDrawNormal);
    m_folder.DisableLeaveWarning();
    // The status line is filled at once.
    mfcx::PostAppMessage(this, kMsgFolderState);
    mfcx::CDlgPositioner(1).Position(this, GetParent(), false);
    return true;
}

void CSencFolderDlg::OnAppMessage(wxCommandEvent& event)
{
    // The event's id carries the message number; others, such as kMsgFolderChange, are left to
    // further handlers.
    if (event.GetId() != int(kMsgFolderState)) {
        event.Skip();
        return;
    }
    UpdateStatus(event.GetString().ToStdWstring());
}

void CSencFolderDlg::UpdateStatus(const std::wstring& controlMessage)
{
    SSencFolderScene scene;
    if (auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(kFolderEditId)))
        scene.typedText = edit->GetValue().ToStdWstring();
    // scene.folder stays empty for a folder that does not exist, while typedText still holds what
    // was typed.
    scene.folderExists = m_folder.IsAttached() && m_folder.FolderExists();
    if (scene.folderExists)
        scene.folder = m_folder.GetFolderName().AsString();
    scene.controlMessage = controlMessage;
    scene.mayCreate = m_mayCreate;
    scene.acceptReadOnly = m_acceptReadOnly;
    SSencFolderStatus status;
    try {
        status = DecideSencFolderStatus(scene);
    } catch (const env::CExceptionBase& e) {
        // A SENC whose metadata cannot be read is no choice.
        env::TakeContextTrail(env::ThreadContextTrail());
        // The failure's problem text takes the place of the verdict and OK is disabled; no failure
        // dialog opens while the user is still typing.
        status = {e.GetProblem(), false};
    }
    if (wxWindow* line = FindWindow(kStatusId))
        line->SetLabel(wxString(status.text));
    if (wxWindow* ok = FindWindow(kIdOk))
        ok->Enable(status.okEnabled);
}

bool CSencFolderDlg::OnDialogButton(int id)
{
    // True is returned even when OnOk kept the dialog open: the button counts as handled, and the
    // dialog ends through OnOk's own EndDialog.
    if (id != kIdOk)
        return false;
    OnOk();
    return true;
}

void CSencFolderDlg::OnOk()
{
    // In this branch m_folderText is filled by TransferDataFromWindow, through the link made in
    // TransferDataToWindow; the other branch assigns it itself.
    if (m_folder.IsAttached() && m_folder.FolderExists()) {
        // Saving checks the folder; a folder the control refuses keeps the
        // dialog open.
        if (!Validate() || !TransferDataFromWindow())
            return;
    } else {
        // A path that does not exist yet becomes the new SENC's folder.
        auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(kFolderEditId));
        const std::wstring typed = edit ? edit->GetValue().ToStdWstring() : std::wstring();
        if (!m_mayCreate || typed.empty())
            return;
        m_folderText = file::CFolderName(typed).AsString();
    }
    const file::CFolderName folder(m_folderText);
    // The inner try lets QV_CONVERT_EXCEPTIONS turn exceptions into the types the outer handlers
    // catch. A failure returns before RememberFolder, so the folder is not stored and the user can
    // choose again.
    if (!s57::CSencFolderName(folder).IsSenc()) {
        try {
            try {
                CreateEmptySenc(folder);
            }
            QV_CONVERT_EXCEPTIONS(kSencFolderDlgUnit, 150)
        } catch (const env::CExceptionBase& e) {
            ShowFailure(e, this);
            return;
        } catch (const env::CExceptionWin32& e) {
            ShowFailure(e, this);
            return;
        }
    }
    RememberFolder();
    EndDialog(kEndAccepted);
}

void CSencFolderDlg::RememberFolder()
{
    // The SENC is usable all the same; the user learns why the next start
    // will ask again.
    const file::CNamedFolders::SStoreResult stored =
        file::CNamedFolders::Instance().SetFolder(m_namedFolderIndex, m_folderText);
    if (!stored.stored)
        mfcx::ShowMessageBox(FolderDlgText(L"The chart folder could not be remembered for the next start.", 160) +
                                 L"\n\n" + stored.failure,
                             mfcx::kMbOk | mfcx::kMbIconWarning);
}

} // namespace s57ui
