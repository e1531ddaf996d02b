/*
 * Lets the user name a folder or a zip as the source of a database or of updates, with one base
 * class for both pages. In folder mode the control's messages and a ticker lead to CheckFolder. In
 * zip mode the file control runs the zip check on its own thread and reports by message;
 * WindowProc puts the outcome in m_zipResult and calls RefreshZipView. Either way the derived page
 * turns the finding into a valid flag, an accepted folder and the state of Next. The mode decides
 * which path counts, and the check methods of the other mode return at once.
 */
#include "wizard/WizPageFindSource.h"

#include "wizard/ManageWizSheet.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/Text.h>

#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <iterator>

namespace vpf {

namespace {

constexpr const wchar_t* kFindDatabaseUnit = L"WizPage_Find_Database";
constexpr const wchar_t* kFindUpdatesUnit = L"WizPage_Find_Updates";
constexpr const wchar_t* kZipFilter = L"Zip Files (*.zip)|*.zip|All Files (*.*)|*.*||";
// The folder controls' change message (WM_APP + 100).
constexpr uint32_t kChangeMessage = mfcx::kMsgPageChanged;
// Find Database's folder control reports its state with WM_APP.
constexpr uint32_t kFolderStateMessage = 0x8000;
constexpr int kSourceControlWidth = kVencPageWidth - 24;

const mfcx::SAnchorRow kFindDatabaseAnchors[] = {
    {CWizPage_Find_Source::kFolderModeId, 0, 0}, {CWizPage_Find_Source::kFolderEditId, 1, 0},
    {CWizPage_Find_Source::kZipModeId, 0, 0},    {CWizPage_Find_Source::kZipEditId, 1, 0},
    {CWizPage_Find_Database::kDescriptionId, 1, 1}, {kPromptLineId, 1, 2}};
const mfcx::SAnchorRow kFindUpdatesAnchors[] = {
    {CWizPage_Find_Source::kFolderModeId, 0, 0}, {CWizPage_Find_Source::kFolderEditId, 1, 0},
    {CWizPage_Find_Source::kZipModeId, 0, 0},    {CWizPage_Find_Source::kZipEditId, 1, 0},
    {kPromptLineId, 1, 2}};

bool SameZip(const std::wstring& a, const std::wstring& b)
{
    // Paths that differ only in case count as the same zip, so a result for C:\A.ZIP is accepted
    // for c:\a.zip. Nothing else is normalised.
    return plat::text::ToLower(a) == plat::text::ToLower(b);
}

} // namespace

// ---------------------------------------------------------------------------

CWizPage_Find_Source::CWizPage_Find_Source(CManage_WizSheet& sheet, const SSetup& setup)
    : CXPropPage(setup.anchors, setup.anchorCount, setup.templateId, setup.caption, true),
      m_sheet(sheet),
      m_folder(setup.folderOfferCreate, 1, {}, setup.folderTitle, setup.folderIndex, setup.folderStateMessage,
               kChangeMessage),
      m_zipCheck(std::make_shared<CZipCheck>(setup.evaluate)),
      // The check holds the zip check, never the page: it may still run on
      // the check thread while the page goes.
      m_file(mfcx::kFileOpen, 1,
             [check = m_zipCheck](const file::CFileName& zip, const std::atomic<bool>& stop) {
                 return check->CheckZip(zip, stop);
             },
             setup.zipTitle, kZipFilter, setup.zipIndex, kZipMessage, kChangeMessage, false),
      m_ticker(this),
      m_folderStateMessage(setup.folderStateMessage),
      m_prompt(setup.prompt),
      m_deviceDelay(setup.deviceDelay)
{
    SetTemplateSize(wxSize(kVencPageWidth, kVencPageHeight));
}

int CWizPage_Find_Source::CreateSourceControls()
{
    wxPanel* p = GetPanel();
    new wxStaticText(p, wxID_ANY, wxString(m_prompt), wxPoint(12, 12), wxSize(kSourceControlWidth, 36));
    new wxRadioButton(p, kFolderModeId, "Folder", wxPoint(12, 52), wxSize(kSourceControlWidth, 22), wxRB_GROUP);
    new wxTextCtrl(p, kFolderEditId, "", wxPoint(24, 76), wxSize(kSourceControlWidth - 48, 28));
    new wxRadioButton(p, kZipModeId, "Zip File", wxPoint(12, 110), wxSize(kSourceControlWidth, 22));
    new wxTextCtrl(p, kZipEditId, "", wxPoint(24, 134), wxSize(kSourceControlWidth - 48, 28));
    for (int id : {kFolderModeId, kZipModeId}) {
        // The id is captured by value because the lambda runs long after the loop variable is
        // gone.
        p->FindWindow(id)->Bind(wxEVT_RADIOBUTTON,
                                [this, id](wxCommandEvent&) { SetMode(id == kZipModeId ? kModeZip : kModeFolder); });
    }
    new wxStaticText(p, kPromptLineId, "", wxPoint(12, kVencPageHeight - 28), wxSize(kSourceControlWidth, 20));
    // The y where the derived page may put its own controls: the zip edit ends at 134 + 28 = 162,
    // and 8 are left free.
    return 170;
}

bool CWizPage_Find_Source::ExchangeData(bool save)
{
    // Control bindings only; saving validates the control of the mode (the
    // other is disabled and left alone).
    wxPanel* p = GetPanel();
    // Without a panel a load has nothing to do and succeeds, while a save fails, because there is
    // nothing to validate.
    if (!p)
        return !save;
    mfcx::DDX_FolderItem(p, kFolderEditId, m_folder, m_folderText, true);
    if (auto* zip = dynamic_cast<wxTextCtrl*>(p->FindWindow(kZipEditId)))
        mfcx::DDX_FileNameCtrl(zip, m_file, m_zipText, true);
    return CXPropPage::ExchangeData(save);
}

bool CWizPage_Find_Source::OnInitDialog()
{
    const bool ok = CXPropPage::OnInitDialog();
    // Binds the two edits to their controls, so it comes before EnableForMode, which looks for the
    // browse buttons of those controls.
    ExchangeData(false);
    EnableForMode();
    return ok;
}

void CWizPage_Find_Source::EnableForMode()
{
    wxPanel* p = GetPanel();
    if (!p)
        return;
    // Setting the value in code raises no wxEVT_RADIOBUTTON, so this does not lead back into
    // SetMode.
    if (auto* button = dynamic_cast<wxRadioButton*>(p->FindWindow(m_mode == kModeZip ? kZipModeId : kFolderModeId)))
        button->SetValue(true);
    p->FindWindow(kFolderEditId)->Enable(m_mode == kModeFolder);
    p->FindWindow(kZipEditId)->Enable(m_mode == kModeZip);
    // The browse buttons follow their edits.
    if (m_folder.GetBrowseButton())
        m_folder.GetBrowseButton()->Enable(m_mode == kModeFolder);
    if (m_file.GetBrowseButton())
        m_file.GetBrowseButton()->Enable(m_mode == kModeZip);
}

void CWizPage_Find_Source::SetMode(int mode)
{
    // Choosing the current mode again just puts the controls in step; the source is not checked
    // anew.
    if (mode == m_mode) {
        EnableForMode();
        return;
    }
    // Set before the check below, because CheckFolder and RefreshZipView do nothing unless m_mode
    // is already theirs.
    m_mode = mode;
    EnableForMode();
    if (m_mode == kModeFolder)
        CheckFolder();
    else
        RefreshZipView();
}

bool CWizPage_Find_Source::WindowProc(wxEvent& event)
{
    if (event.GetEventType() == mfcx::EVT_MFCX_APP_MESSAGE) {
        auto& message = static_cast<wxCommandEvent&>(event);
        const uint32_t id = uint32_t(message.GetId());
        if (id == kZipMessage) {
            switch (message.GetExtraLong()) {
            case mfcx::kPathInvalid:
                // The whole result is replaced, not just its message, so that nothing of the
                // previous zip stays accepted.
                m_zipResult = SZipResult();
                m_zipResult.message = L"Invalid file";
                RefreshZipView();
                break;
            case mfcx::kPathValid:
                // The path is well formed but its contents are still being checked. Until the
                // result arrives the page shows this text and has no accepted zip.
                m_zipResult = SZipResult();
                m_zipResult.message = L"Checking file...";
                RefreshZipView();
                break;
            case mfcx::kPathDescription: {
                // The end of the current check: its result as handed over,
                // when it is about the zip the control holds.
                SZipResult handed = m_zipCheck ? m_zipCheck->TakeResult() : SZipResult();
                // If the user types b.zip while a.zip is being checked, the result for a.zip no
                // longer matches the control and is dropped, and the page keeps the message it
                // had.
                if (SameZip(handed.zip, m_file.GetFileName().AsString()))
                    m_zipResult = std::move(handed);
                RefreshZipView();
                break;
            }
            default:
                break;
            }
        } else if (id == m_folderStateMessage && m_mode == kModeFolder) {
            CheckFolder();
        }
    }
    return CXPropPage::WindowProc(event);
}

bool CWizPage_Find_Source::OnKillActive()
{
    m_ticker.Stop();
    return CXPropPage::OnKillActive();
}

void CWizPage_Find_Source::OnTik(winx::TickerIndex<1>)
{
    env::CContextScope scope(L"OnTik()", L"", kFindDatabaseUnit, 150);
    // A zip is not polled, since its control reports by message. The ticker is started again all
    // the same, so polling is already running when the user goes back to folder mode.
    if (m_mode == kModeFolder)
        CheckFolder();
    m_ticker.Start(5.0);
}

void CWizPage_Find_Source::OnDeviceChange(uintptr_t kind)
{
    // Waits for the page's own delay, 0.2 for Find Database and 0.1 for Find Updates, and leaves
    // the check to OnTik.
    if (kind == mfcx::CFolderNameCtrl::kDeviceArrival || kind == mfcx::CFolderNameCtrl::kDeviceRemoveComplete)
        m_ticker.Start(m_deviceDelay);
}

// ---------------------------------------------------------------------------

CWizPage_Find_Database::CWizPage_Find_Database(CManage_WizSheet& sheet, int folderIndex, int zipIndex)
    : CWizPage_Find_Source(
          sheet, SSetup{kFindDatabaseAnchors, int(std::size(kFindDatabaseAnchors)), kPageFindDatabase,
                        L"DNC Velmora - Choose charts to Install",
                        L"Enter the path of the folder or zip file that contains the DNC charts to install", 0,
                        env::TranslateText(L"Choose the root folder of a DNC Chart Database", kFindDatabaseUnit, 60), folderIndex,
                        kFolderStateMessage, env::TranslateText(L"Select a zip file to install", kFindDatabaseUnit, 61), zipIndex,
                        CFindDatabaseZip::EvaluateZip, 0.2})
{
}

CWizPage_Find_Database::~CWizPage_Find_Database() = default;

void CWizPage_Find_Database::CreateControls()
{
    const int y = CreateSourceControls();
    auto* description = new mfcx::CXRichEditCtrl;
    // With y = 170 the height is 328 - 170 - 36 = 122, so the box ends at 292, 8 above the prompt
    // line.
    description->Create(GetPanel(), kDescriptionId, wxPoint(12, y), wxSize(kSourceControlWidth, kVencPageHeight - y - 36),
                        wxTE_MULTILINE | wxTE_READONLY);
    m_description = description;
}

std::wstring CWizPage_Find_Database::CheckZip(const file::CFileName& zip, const std::atomic<bool>& stop)
{
    return m_zipCheck->CheckZip(zip, stop);
}

std::wstring CWizPage_Find_Database::GetDescriptionText() const
{
    return m_description ? m_description->GetValue().ToStdWstring() : std::wstring();
}

bool CWizPage_Find_Database::OnSetActive()
{
    const bool ok = CXPropPage::OnSetActive();
    // Shows the buttons for the last known result at once; the ticker then looks at the folder
    // again.
    ShowButtons();
    m_ticker.Start(0.2);
    return ok;
}

void CWizPage_Find_Database::ShowButtons()
{
    // Checks can run while another page is showing, as a device message starts the ticker here
    // too, and the sheet's buttons must then be left alone. The prompt is the page's own, so it is
    // set regardless.
    if (IsActive() && GetSheet())
        GetSheet()->SetWizardButtons(m_valid ? mfcx::kWizardBack | mfcx::kWizardNext : mfcx::kWizardBack, true);
    SetItemText(GetPanel(), kPromptLineId, m_valid ? m_sheet.GetPrompt(kPageFindDatabase) : std::wstring());
}

void CWizPage_Find_Database::CheckFolder()
{
    if (m_mode != kModeFolder)
        return;
    // A missing folder, or a control not yet attached, is passed on as an empty folder name, which
    // CheckFolderPath does not skip.
    CheckFolderPath(m_folder.IsAttached() && m_folder.FolderExists() ? m_folder.GetFolderName()
                                                                     : file::CFolderName());
}

// Common end of both modes: takes a typed folder or the database folder of an unpacked zip, and
// sets the valid flag, the install folder, the database name, the description and the buttons
// together.
void CWizPage_Find_Database::CheckFolderPath(const file::CFolderName& path)
{
    // The ticker comes back with the same folder again and again; leaving here spares a new
    // reading and a rewritten description. The empty path is exempt, so a missing folder is
    // evaluated on each call.
    if (path.AsString() == m_lastFolder && !m_lastFolder.empty())
        return;
    m_lastFolder = path.AsString();
    // The zip result goes along in zip mode only; a null pointer marks a plain folder.
    const SDatabaseFolderView view =
        CheckDatabaseFolder(path, m_mode == kModeZip, m_mode == kModeZip ? &m_zipResult : nullptr);
    m_valid = view.valid;
    // Only an accepted root names the install: no name of an earlier folder
    // survives a refusal.
    m_installFolder = view.valid ? path.AsString() : std::wstring();
    m_databaseName = view.databaseName;
    if (m_description)
        m_description->AppendText(DatabaseFolderText(view, m_mode == kModeZip ? &m_zipResult : nullptr));
    ShowButtons();
}

void CWizPage_Find_Database::RefreshZipView()
{
    if (m_mode != kModeZip)
        return;
    // A zip that passed is handled like a folder: the database folder inside the unpacked copy
    // takes the same route as a typed one. m_zipResult holds that copy, so it has to stay in place
    // while the path is in use.
    if (m_zipResult.ok && m_zipResult.unpacked) {
        CheckFolderPath(m_zipResult.unpacked->GetPath().CombineFolder(m_zipResult.databaseFolder));
        return;
    }
    // Forgetting the last folder makes the next check run in full, even when the user returns to
    // the very folder that was shown before the zip.
    m_lastFolder.clear();
    m_valid = false;
    m_installFolder.clear();
    m_databaseName.clear();
    if (m_description)
        m_description->AppendText(m_zipResult.message);
    ShowButtons();
}

int CWizPage_Find_Database::OnWizardBack()
{
    return m_sheet.GetPreviousPage(kPageFindDatabase);
}

int CWizPage_Find_Database::OnWizardNext()
{
    // The flag is tested first, so the controls are not validated for a source that was already
    // refused.
    if (!m_valid || !ExchangeData(true))
        return -1;
    return m_sheet.GetNextPage(kPageFindDatabase);
}

// ---------------------------------------------------------------------------

CWizPage_Find_Updates::CWizPage_Find_Updates(CManage_WizSheet& sheet, int folderIndex, int zipIndex)
    : CWizPage_Find_Source(
          sheet, SSetup{kFindUpdatesAnchors, int(std::size(kFindUpdatesAnchors)), kPageFindUpdates,
                        L"DNC Velmora - Locate update files",
                        L"Enter the path of the folder or zip file that contains the DNC updates to install", 1,
                        env::TranslateText(L"Choose a DNC Updates Folder", kFindUpdatesUnit, 60), folderIndex, kChangeMessage,
                        env::TranslateText(L"Select a zip file containing updates", kFindUpdatesUnit, 61), zipIndex,
                        CFindUpdatesZip::EvaluateZip, 0.1})
{
}

CWizPage_Find_Updates::~CWizPage_Find_Updates() = default;

void CWizPage_Find_Updates::CreateControls()
{
    const int y = CreateSourceControls();
    const wxString placeholder = "<< Description of what is at the current folder location >>";
    // The flag keeps the label at its full width; by default a wxStaticText resizes itself to each
    // new text.
    new wxStaticText(GetPanel(), kFirstLineId, placeholder, wxPoint(12, y + 8), wxSize(kSourceControlWidth, 22),
                     wxST_NO_AUTORESIZE);
    new wxStaticText(GetPanel(), kSecondLineId, placeholder, wxPoint(12, y + 34), wxSize(kSourceControlWidth, 22),
                     wxST_NO_AUTORESIZE);
    // Replaces the placeholders with the current view as soon as the labels exist. The argument is
    // m_view itself, so the first assignment in Show is then a self-assignment.
    Show(m_view);
}

std::wstring CWizPage_Find_Updates::CheckZip(const file::CFileName& zip, const std::atomic<bool>& stop)
{
    return m_zipCheck->CheckZip(zip, stop);
}

bool CWizPage_Find_Updates::OnSetActive()
{
    const bool ok = CXPropPage::OnSetActive();
    // The source is checked before the page is reported active, so the lines and Next reflect its
    // present state from the start. The ticker repeats the check in folder mode.
    if (m_mode == kModeFolder)
        CheckFolder();
    else
        RefreshZipView();
    m_ticker.Start(0.2);
    return ok;
}

// Takes over a finding from either mode. The view, the accepted folder, the two lines and the
// buttons change together here, so Next is not offered for a folder that m_updatesFolder does not
// hold. A refusal empties m_updatesFolder.
void CWizPage_Find_Updates::Show(const SUpdatesFolderView& view)
{
    m_view = view;
    m_updatesFolder = view.valid ? view.updatesFolder : std::wstring();
    SetItemText(GetPanel(), kFirstLineId, view.firstLine);
    SetItemText(GetPanel(), kSecondLineId, view.secondLine);
    if (IsActive() && GetSheet())
        GetSheet()->SetWizardButtons(view.valid ? mfcx::kWizardBack | mfcx::kWizardNext : mfcx::kWizardBack, true);
}

void CWizPage_Find_Updates::CheckFolder()
{
    if (m_mode != kModeFolder)
        return;
    const bool exists = m_folder.IsAttached() && m_folder.FolderExists();
    // The flag and the name go together: when the folder does not exist, an empty name is passed.
    Show(CheckUpdatesFolder(exists, exists ? m_folder.GetFolderName() : file::CFolderName()));
}

void CWizPage_Find_Updates::RefreshZipView()
{
    if (m_mode != kModeZip)
        return;
    // Also called while a zip is being checked or was refused, since m_zipResult then carries just
    // a message to describe.
    Show(DescribeUpdatesZip(m_zipResult));
}

int CWizPage_Find_Updates::OnWizardBack()
{
    return m_sheet.GetPreviousPage(kPageFindUpdates);
}

int CWizPage_Find_Updates::OnWizardNext()
{
    // Show has already stored the accepted folder, so the flag alone decides and nothing is read
    // from the controls here.
    if (!m_view.valid)
        return -1;
    return m_sheet.GetNextPage(kPageFindUpdates);
}

} // namespace vpf
