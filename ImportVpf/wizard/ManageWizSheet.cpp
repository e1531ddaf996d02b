/*
 * Builds the wizard sheet and its first two pages, and routes between all the pages. Find VENC
 * polls the typed folder through Check, driven by a ticker and by the folder control's messages,
 * and its Next turns the folder into the VENC the run works on. Choose Action stores install or
 * update, which the sheet reads back to pick the next page and the prompt text. Pages hold a
 * reference to the sheet and ask it for routes, prompts and error dialogs, while the rules
 * themselves come from the VencWizard functions. Opening a VENC, by Next or at start, goes through
 * EnableLoggingInternal, which also recovers an interrupted merge.
 */
#include "wizard/ManageWizSheet.h"

#include "venc/Install.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <mfcx/MessageBox.h>
#include <plat/MfcException.h>
#include <qvxui/ExceptionDlg.h>

#include <wx/app.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <exception>
#include <iterator>

namespace vpf {

namespace {

constexpr const wchar_t* kFindVencUnit = L"WizPage_Find_Venc";
constexpr const wchar_t* kChooseActionUnit = L"WizPage_Choose_Action";
constexpr int kEnterPathLine = 40;
constexpr int kBrowseTitleLine = 41;
constexpr int kCreateLine = 210;
constexpr int kInstallLine = 30;
constexpr int kUpdateLine = 31;
// The folder control's state and change message (WM_APP + 100).
constexpr uint32_t kFolderMessage = mfcx::kMsgPageChanged;
constexpr uint32_t kMbIconQuestion = 0x20;
// 424 - 24 = 400: controls that start at x = 12 keep the same 12 free on the right.
constexpr int kControlWidth = kVencPageWidth - 24;

// The page gets this table by pointer with a count from std::size, so a new row needs no other
// change, but the table must outlive the page.
const mfcx::SAnchorRow kFindVencAnchors[] = {{CWizPage_Find_Venc::kFolderEditId, 1, 0},
                                             {CWizPage_Find_Venc::kDescriptionId, 1, 1},
                                             {kPromptLineId, 1, 2}};
const mfcx::SAnchorRow kChooseActionAnchors[] = {{CWizPage_Choose_Action::kInstallId, 0, 0},
                                                 {CWizPage_Choose_Action::kUpdateId, 0, 0},
                                                 {kPromptLineId, 1, 2}};

std::wstring T(const wchar_t* text, const wchar_t* unit, int line)
{
    return env::TranslateText(text, unit, line);
}

void AddPromptLine(wxPanel* panel)
{
    // The line sits at y = 328 - 28 = 300 and is 20 high, which leaves 8 below it. Controls placed
    // above must end before 300.
    new wxStaticText(panel, kPromptLineId, "", wxPoint(12, kVencPageHeight - 28), wxSize(kControlWidth, 20));
}

} // namespace

void SetItemText(wxWindow* parent, int id, const std::wstring& text)
{
    // A null parent is accepted so that a page can update its texts before it has a panel.
    if (wxWindow* w = parent ? parent->FindWindow(id) : nullptr)
        w->SetLabel(wxString(text));
}

// ---------------------------------------------------------------------------

CWizPage_Find_Venc::CWizPage_Find_Venc(CManage_WizSheet& sheet, const CVencFolderName& startFolder,
                                       int vencFolderIndex, mfcx::CSupportAction* supportAction)
    : CXPropPage(kFindVencAnchors, int(std::size(kFindVencAnchors)), kPageFindVenc,
                 L"DNC Velmora - Locate DNC chart folder", true),
      m_sheet(sheet),
      m_venc(startFolder),
      m_supportAction(supportAction),
      m_folder(1, 1, {}, T(L"Choose a DNC Chart Folder", kFindVencUnit, kBrowseTitleLine), vencFolderIndex,
               kFolderMessage, kFolderMessage),
      m_ticker(this)
{
    SetTemplateSize(wxSize(kVencPageWidth, kVencPageHeight));
    // A missing folder is offered for creation by Next alone: were leaving
    // the field to make it first, Next would take it for a folder the user
    // chose and ask again whether to use it.
    m_folder.DisableLeaveWarning();
}

CWizPage_Find_Venc::~CWizPage_Find_Venc() = default;

void CWizPage_Find_Venc::CreateControls()
{
    wxPanel* p = GetPanel();
    new wxStaticText(p, wxID_ANY,
                     wxString(T(L"Enter the path of the DNC chart folder that you want to work with", kFindVencUnit,
                                kEnterPathLine)),
                     wxPoint(12, 12), wxSize(kControlWidth, 36));
    new wxTextCtrl(p, kFolderEditId, "", wxPoint(12, 52), wxSize(kControlWidth - 36, 28));
    // Height 328 - 128 = 200, so the box runs from 88 to 288 and stops 12 above the prompt line.
    auto* description = new mfcx::CXRichEditCtrl;
    description->Create(p, kDescriptionId, wxPoint(12, 88), wxSize(kControlWidth, kVencPageHeight - 128),
                        wxTE_MULTILINE | wxTE_READONLY);
    // The panel owns the control. The member is a weak reference that turns null when the window
    // is destroyed, so Check tests it before use.
    m_description = description;
    AddPromptLine(p);
}

bool CWizPage_Find_Venc::ExchangeData(bool save)
{
    // Saving validates the folder (and offers to create a missing one).
    mfcx::DDX_FolderItem(GetPanel(), kFolderEditId, m_folder, m_folderText, true);
    return CXPropPage::ExchangeData(save);
}

bool CWizPage_Find_Venc::WindowProc(wxEvent& event)
{
    // The folder control was given the same number for its state and its change message, so one
    // test catches both. The event still goes on to the base class.
    if (event.GetEventType() == mfcx::EVT_MFCX_APP_MESSAGE && event.GetId() == int(kFolderMessage))
        Check();
    return CXPropPage::WindowProc(event);
}

void CWizPage_Find_Venc::OnDeviceChange(uintptr_t kind)
{
    // Does not look at the folder inside the notification: it starts the ticker with a short
    // delay, and OnTik then checks and returns to its usual 5.0 interval.
    if (kind == mfcx::CFolderNameCtrl::kDeviceArrival || kind == mfcx::CFolderNameCtrl::kDeviceRemoveComplete)
        m_ticker.Start(0.1);
}

// Works from the edit's current text, not from m_folderText, so a path still being typed is
// described too. It stores what it finds in m_state and m_reportedExisting, which outlive the
// call.
void CWizPage_Find_Venc::Check()
{
    std::wstring text;
    if (auto* edit = GetPanel() ? dynamic_cast<wxTextCtrl*>(GetPanel()->FindWindow(kFolderEditId)) : nullptr)
        text = edit->GetValue().ToStdWstring();
    const bool exists = m_folder.IsAttached() && m_folder.FolderExists();
    // OnWizardNext relies on this value to tell a folder that was there before from one that
    // saving the page has just created.
    m_reportedExisting = exists;
    // For an existing folder the control's own folder name is described; otherwise the typed text
    // stands in for it.
    m_state = DescribeVencFolder(exists, text, exists ? m_folder.GetFolderName().AsString() : text);
    if (m_description)
        m_description->AppendText(m_state.description);
    SetItemText(GetPanel(), kPromptLineId, L"");
    // The buttons belong to the sheet and are shared by its pages. A device message can start this
    // page's ticker while another page is showing, and without the IsActive test the check would
    // overwrite that page's buttons.
    if (IsActive() && GetSheet())
        GetSheet()->SetWizardButtons(m_state.nextAllowed ? mfcx::kWizardNext : 0, true);
    SetItemText(GetPanel(), kPromptLineId, m_state.prompt);
}

bool CWizPage_Find_Venc::OnSetActive()
{
    const bool ok = CXPropPage::OnSetActive();
    // The first check comes from the ticker shortly after the page appears, not from this call.
    m_ticker.Start(0.1);
    return ok;
}

bool CWizPage_Find_Venc::OnKillActive()
{
    // Ends the polling while the user is on another page.
    m_ticker.Stop();
    return CXPropPage::OnKillActive();
}

void CWizPage_Find_Venc::OnTik(winx::TickerIndex<1>)
{
    env::CContextScope scope(L"OnTik()", L"", kFindVencUnit, 150);
    Check();
    // Started again after each check, so a folder made or removed outside the program shows up
    // without any message from the control.
    m_ticker.Start(5.0);
}

// Returning -1 keeps the wizard on this page. The steps must stay in this order: note whether the
// folder existed, save (which may create it), make it a VENC, then open it. For example, a missing
// folder that saving creates has existed == false and becomes a VENC without a question, while an
// existing folder that is no VENC has existed == true and the user is asked first.
int CWizPage_Find_Venc::OnWizardNext()
{
    // What the page last showed: the sheet's Next may already have saved the
    // page's data (creating a missing folder) before it asks the page.
    const bool existed = m_reportedExisting;
    if (!ExchangeData(true))
        return -1;
    SFindVencNextHost host;
    host.askYesNo = [](const std::wstring& question) {
        return mfcx::ShowMessageBox(question, mfcx::kMbYesNo | kMbIconQuestion) == mfcx::kIdAnswerYes;
    };
    host.showError = [this] {
        try {
            // Rethrows the exception FindVencNext is handling at that moment, to find its type.
            // This works only while a catch block is active; called outside one, a bare throw ends
            // the program through std::terminate.
            throw;
        } catch (const env::CExceptionBase& e) {
            m_sheet.ShowCaughtError(e);
        } catch (const plat::mfc::CFileException& e) {
            // The dialog takes an env::CExceptionBase, so file and standard exceptions are wrapped
            // in one. The file exception is caught ahead of std::exception so that it gets its own
            // wrapper.
            m_sheet.ShowCaughtError(env::CExceptionMFC_File(&e, kFindVencUnit, kCreateLine));
        } catch (const std::exception& e) {
            m_sheet.ShowCaughtError(env::CExceptionSTL(e, kFindVencUnit, kCreateLine));
        }
    };
    if (!FindVencNext(m_folderText, existed, host)) {
        // Reached when the user declines or the creation fails. The folder may have come into
        // being meanwhile, so the page is refreshed; this also updates m_reportedExisting, and the
        // next attempt treats such a folder as an existing one.
        Check();
        return -1;
    }
    // Until this point GetVencFolder returns the folder the wizard was started with.
    m_venc = CVencFolderName(file::CFolderName(m_folderText));
    try {
        EnableLoggingInternal(m_venc);
    } catch (const env::CExceptionBase& e) {
        // A VENC whose logs or recovery fail is not entered: the error is shown and the page
        // stays, so the user can press Next again or choose another folder.
        m_sheet.ShowCaughtError(e);
        return -1;
    }
    return m_sheet.GetNextPage(kPageFindVenc);
}

void CWizPage_Find_Venc::EnableLoggingInternal(const CVencFolderName& venc)
{
    // Logging is enabled ahead of the recovery so that the recovery has a run log to write to.
    // Failures are left to the two callers, Next and the sheet's constructor, which both show an
    // env::CExceptionBase in the error dialog.
    m_logs.Enable(venc);
    // Taking the VENC is opening it for writing: a merge a kill stopped is
    // put right now (logged to its run log), not only at the next run.
    qvx::CLogger log;
    RecoverOnOpening(venc, &log);
}

// ---------------------------------------------------------------------------

CWizPage_Choose_Action::CWizPage_Choose_Action(CManage_WizSheet& sheet)
    : CXPropPage(kChooseActionAnchors, int(std::size(kChooseActionAnchors)), kPageChooseAction,
                 L"DNC Velmora - Install or Update", true),
      m_sheet(sheet)
{
    SetTemplateSize(wxSize(kVencPageWidth, kVencPageHeight));
}

CWizPage_Choose_Action::~CWizPage_Choose_Action() = default;

void CWizPage_Choose_Action::CreateControls()
{
    wxPanel* p = GetPanel();
    // wxRB_GROUP starts a new group here and the second button, without the flag, joins it, which
    // makes the two exclude each other. The creation order therefore matters.
    auto* install = new wxRadioButton(p, kInstallId, wxString(T(L"Install a DNC database", kChooseActionUnit,
                                                                 kInstallLine)),
                                      wxPoint(24, 24), wxSize(kControlWidth - 24, 24), wxRB_GROUP);
    auto* update = new wxRadioButton(p, kUpdateId, wxString(T(L"Update your DNC charts", kChooseActionUnit,
                                                               kUpdateLine)),
                                     wxPoint(24, 56), wxSize(kControlWidth - 24, 24));
    for (wxRadioButton* button : {install, update}) {
        button->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) {
            // Saved before the prompt is rebuilt, because the sheet's GetPrompt reads the action
            // back from this page.
            ExchangeData(true);
            ShowPrompt();
        });
    }
    AddPromptLine(p);
}

bool CWizPage_Choose_Action::ExchangeData(bool save)
{
    // Anything but a checked update button is stored as install. Without a panel or its buttons
    // m_action keeps its value, which starts as install.
    if (wxPanel* p = GetPanel()) {
        auto* install = dynamic_cast<wxRadioButton*>(p->FindWindow(kInstallId));
        auto* update = dynamic_cast<wxRadioButton*>(p->FindWindow(kUpdateId));
        if (install && update) {
            if (save)
                m_action = update->GetValue() ? kActionUpdate : kActionInstall;
            else
                (m_action == kActionUpdate ? update : install)->SetValue(true);
        }
    }
    return CXPropPage::ExchangeData(save);
}

void CWizPage_Choose_Action::ShowPrompt()
{
    SetItemText(GetPanel(), kPromptLineId, m_sheet.GetPrompt(kPageChooseAction));
}

bool CWizPage_Choose_Action::OnSetActive()
{
    const bool ok = CXPropPage::OnSetActive();
    // Back is offered only when Find VENC was added to the sheet; otherwise this is the first page
    // and there is nothing to return to.
    if (GetSheet())
        GetSheet()->SetWizardButtons(m_sheet.HasPageOne() ? mfcx::kWizardBack | mfcx::kWizardNext
                                                          : mfcx::kWizardNext,
                                     true);
    ExchangeData(true);
    ShowPrompt();
    return ok;
}

int CWizPage_Choose_Action::OnWizardBack()
{
    return m_sheet.GetPreviousPage(kPageChooseAction);
}

int CWizPage_Choose_Action::OnWizardNext()
{
    // The choice must be stored first, since the sheet picks the next page from GetAction().
    if (!ExchangeData(true))
        return -1;
    return m_sheet.GetNextPage(kPageChooseAction);
}

// ---------------------------------------------------------------------------

CManage_WizSheet::CManage_WizSheet(int installFolderIndex, int installZipIndex, int vencFolderIndex,
                                   int updateFolderIndex, int updateZipIndex, mfcx::CSupportAction* supportAction,
                                   const CVencFolderName& startFolder)
    : CXPropSheet(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, false),
      m_supportAction(supportAction),
      m_sources {installFolderIndex, installZipIndex, updateFolderIndex, updateZipIndex}
{
    // Find VENC is built even when it is not added as a page: it holds the VENC folder and the run
    // logs, and GetVencFolder reads them from it.
    m_findVenc = std::make_shared<CWizPage_Find_Venc>(*this, startFolder, vencFolderIndex, supportAction);
    m_chooseAction = std::make_shared<CWizPage_Choose_Action>(*this);
    m_findDatabase = std::make_shared<CWizPage_Find_Database>(*this, installFolderIndex, installZipIndex);
    m_findUpdates = std::make_shared<CWizPage_Find_Updates>(*this, updateFolderIndex, updateZipIndex);
    m_install = std::make_shared<CWizPage_Install>(*this, supportAction);
    m_update = std::make_shared<CWizPage_Update>(*this, supportAction);
    // A start folder that is a VENC already skips the first page, so the opening work of that
    // page's Next is done here instead. If it fails, the error is shown and the wizard still
    // starts at Choose Action.
    if (startFolder.IsValid()) {
        try {
            m_findVenc->EnableLoggingInternal(startFolder);
        } catch (const env::CExceptionBase& e) {
            ShowCaughtError(e);
        }
    } else {
        AddPage(m_findVenc);
        m_pageOne = true;
    }
    // Next on Find VENC and Choose Action returns a page's template id, so the route does not
    // follow the order of these calls.
    AddPage(m_chooseAction);
    AddPage(m_findDatabase);
    AddPage(m_findUpdates);
    AddPage(m_install);
    AddPage(m_update);
    SetWizardMode();
}

CManage_WizSheet::~CManage_WizSheet() = default;

int CManage_WizSheet::GetNextPage(int templateId) const
{
    // The page object exists from construction and its action starts as install, so this gives an
    // answer before Choose Action has been shown.
    return VencWizardNextPage(templateId, m_chooseAction->GetAction());
}

int CManage_WizSheet::GetPreviousPage(int templateId) const
{
    return VencWizardPreviousPage(templateId);
}

std::wstring CManage_WizSheet::GetPrompt(int templateId) const
{
    return VencWizardPrompt(templateId, m_chooseAction->GetAction());
}

bool CManage_WizSheet::OnInitDialog()
{
    const bool ok = CXPropSheet::OnInitDialog();
    // Mounted file systems coming and going reach the main window.
    Bind(mfcx::EVT_MFCX_APP_MESSAGE, &CManage_WizSheet::OnAppMessage, this);
    return ok;
}

void CManage_WizSheet::OnAppMessage(wxCommandEvent& event)
{
    if (event.GetId() == int(mfcx::CFolderNameCtrl::kMsgDeviceChange)) {
        // Passed to the three pages that look at folders, whether active or not; each decides by
        // the kind of change whether to start its ticker.
        m_findVenc->OnDeviceChange(uintptr_t(event.GetExtraLong()));
        m_findDatabase->OnDeviceChange(uintptr_t(event.GetExtraLong()));
        m_findUpdates->OnDeviceChange(uintptr_t(event.GetExtraLong()));
    }
    // Lets other handlers of the same event see it too.
    event.Skip();
}

void CManage_WizSheet::PostNcDestroy()
{
    CXPropSheet::PostNcDestroy();
}

void CManage_WizSheet::ShowCaughtError(const env::CExceptionBase& failure)
{
    // The context trail belongs to the current thread, so this has to be called on the thread
    // where the failure was caught.
    const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
    qvxui::ShowExceptionDlg(false, failure, trail, kVencErrorIcon, m_supportAction, 0, nullptr, false);
}

} // namespace vpf
