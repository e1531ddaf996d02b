/*
 * Walks the user through installing an S57 exchange set and hands the choices on to the import.
 * The begin page gives the sheet a source path and kind, the options page keeps two flags that the
 * sheet reads out of it, and the install page collects all of these when it runs. The sheet is the
 * shared state: pages refer to it and not to each other, and it names the next or previous page.
 * Going forward saves the controls first, because later steps read the saved members. The import
 * ends through a callback, which sets the closing buttons.
 */
#include "wizard/InstallWizSheet.h"

#include <env/ContextScope.h>
#include <mfcx/CheckBoolExchange.h>
#include <mfcx/FileCheck.h>
#include <mfcx/IconWnd.h>
#include <plat/Text.h>

#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace s57ui {

namespace {

// The unit names go to TranslateText with each text and a number. Neither is tied to where the
// code stands in this file, so moving code is no reason to change them.
constexpr const wchar_t* kBeginUnit = L"ImportEnc_WizPage_Begin.cpp";
constexpr const wchar_t* kOptionsUnit = L"ImportEnc_WizPage_Options2.cpp";
constexpr const wchar_t* kInstallUnit = L"ImportEnc_WizPage_Install.cpp";


// 11234 and 11248 are the ids that CreateControls gives the two static boxes. They are plain
// numbers in both places, so a change has to be made in both.
const mfcx::SAnchorRow kBeginAnchors[] = {{CImportEnc_WizPage_Begin::kFolderEditId, 1, 0},
                                          {CImportEnc_WizPage_Begin::kZipEditId, 1, 0},
                                          {11234, 1, 0},
                                          {11248, 1, 0}};
// The Begin page's boxes, and where their lines start below a box's top.
constexpr int kFolderBoxTop = 44;
// The folder box ends at 44 + 130 = 174, which leaves a gap of 4 before this one; the zip box ends
// at 178 + 130 = 308.
constexpr int kZipBoxTop = 178;
// Both boxes share this height. With the lines starting 70 below the top, 130 - 70 = 60 remains
// for the volume line and the two-line description.
constexpr int kBoxHeight = 130;
constexpr int kLinesTop = 70;
const mfcx::SAnchorRow kOptionsAnchors[] = {{kInstructionLineId, 1, 0}};
std::wstring T(const wchar_t* text, const wchar_t* unit, int line)
{
    return env::TranslateText(text, unit, line);
}

// A null parent or an id with no window is passed over silently, so callers need not check that
// the controls have been created.
void EnableItem(wxWindow* parent, int id, bool enable)
{
    if (wxWindow* w = parent ? parent->FindWindow(id) : nullptr)
        w->Enable(enable);
}

} // namespace

// ---------------------------------------------------------------------------

CImportEnc_WizPage_Begin::CImportEnc_WizPage_Begin(CImportEnc_WizSheet_Base& sheet, int folderIndex, int zipIndex)
    : CXPropPage(kBeginAnchors, int(std::size(kBeginAnchors)), kPageBegin,
                 WizardPageCaption(L"Exchange Set", kBeginUnit, 30).c_str(), true),
      m_sheet(sheet),
      m_folderCtrl(0, 1, DescribeFolder, T(L"Select a folder containing an Exchange Set", kBeginUnit, 40),
                   folderIndex, kMsgFolderState, kMsgFolderState),
      m_zipCtrl(mfcx::kFileOpen, 1, DescribeZip, T(L"Select a zip archive", kBeginUnit, 42),
                T(L"Zip Archive Files (*.zip)|*.zip|Any File (*.*)|*.*||", kBeginUnit, 43), zipIndex, kMsgZipState,
                kMsgZipState, false)
{
    // The two path controls were given different message ids above, and WindowProc tells the
    // folder's reports from the zip file's by that id alone.
    SetTemplateSize(wxSize(kWizardPageWidth, kWizardPageHeight));
    m_folderCtrl.DisableLeaveWarning();
}

CImportEnc_WizPage_Begin::~CImportEnc_WizPage_Begin() = default;

// Controls are found again later by id and not through stored pointers, so each id used here must
// match the one that ExchangeData, ShowLines and UpdateState look up.
void CImportEnc_WizPage_Begin::CreateControls()
{
    wxPanel* p = GetPanel();
    const int line = kWizardLineHeight;
    new wxStaticText(p, wxID_ANY,
                     wxString(T(L"Choose the type and location of the S57 Exchange Set that you want to install",
                                kBeginUnit, 50)),
                     wxPoint(12, 6), wxSize(kWizardControlWidth - 48, 2 * line));
    // Each box: its radio button, the path, then the volume line and the
    // description stacked in three lines' room (a description of several
    // sets, or a note, takes two).
    new wxStaticBox(p, 11234, wxString(T(L"Standard Exchange Set", kBeginUnit, 51)), wxPoint(8, kFolderBoxTop),
                    wxSize(kWizardControlWidth + 8, kBoxHeight));
    // wxRB_GROUP starts a new radio group here. The zip button below is made without it and so
    // joins this group, which is what makes the two exclude each other.
    new wxRadioButton(p, kFolderRadioId, wxString(T(L"Path to the root folder of the Exchange Set", kBeginUnit, 52)),
                      wxPoint(20, kFolderBoxTop + 18), wxSize(kWizardControlWidth - 20, 20), wxRB_GROUP);
    new wxTextCtrl(p, kFolderEditId, "", wxPoint(20, kFolderBoxTop + 40), wxSize(kWizardControlWidth - 56, 28));
    new wxStaticText(p, kFolderVolumeLineId, "", wxPoint(20, kFolderBoxTop + kLinesTop),
                     wxSize(kWizardControlWidth - 20, line), wxST_NO_AUTORESIZE);
    // The label starts empty and is filled by ShowLines. wxST_NO_AUTORESIZE keeps the toolkit from
    // shrinking it to its text on each change.
    new wxStaticText(p, kFolderDescriptionId, "", wxPoint(20, kFolderBoxTop + kLinesTop + line),
                     wxSize(kWizardControlWidth - 20, 2 * line), wxST_NO_AUTORESIZE);
    new wxStaticBox(p, 11248, wxString(T(L"Compressed Exchange Set (NOAA)", kBeginUnit, 53)), wxPoint(8, kZipBoxTop),
                    wxSize(kWizardControlWidth + 8, kBoxHeight));
    new wxRadioButton(p, kZipRadioId, wxString(T(L"Path to the compressed Exchange Set", kBeginUnit, 54)),
                      wxPoint(20, kZipBoxTop + 18), wxSize(kWizardControlWidth - 20, 20));
    new wxTextCtrl(p, kZipEditId, "", wxPoint(20, kZipBoxTop + 40), wxSize(kWizardControlWidth - 56, 28));
    new wxStaticText(p, kZipVolumeLineId, "", wxPoint(20, kZipBoxTop + kLinesTop), wxSize(kWizardControlWidth - 20, line),
                     wxST_NO_AUTORESIZE);
    new wxStaticText(p, kZipDescriptionId, "", wxPoint(20, kZipBoxTop + kLinesTop + line),
                     wxSize(kWizardControlWidth - 20, 2 * line), wxST_NO_AUTORESIZE);
    new wxStaticText(p, kInstructionLineId, "", wxPoint(12, kWizardPageHeight - 26), wxSize(kWizardControlWidth, 20),
                     wxST_NO_AUTORESIZE);
    // Setting a radio button from code sends no wxEVT_RADIOBUTTON, so ChooseZip can check the
    // button itself without being called again from here.
    p->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { ChooseZip(false); }, kFolderRadioId);
    p->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { ChooseZip(true); }, kZipRadioId);
}

// Only the chosen source takes part in a save. With the zip file chosen, its control is exchanged
// with save true and then validated, while the folder control gets false; a bad folder path
// therefore cannot block the page. With the folder chosen it is the other way round. When loading,
// both get false and ok stays true.
bool CImportEnc_WizPage_Begin::ExchangeData(bool save)
{
    wxPanel* p = GetPanel();
    bool ok = true;
    if (auto* zipEdit = p ? dynamic_cast<wxTextCtrl*>(p->FindWindow(kZipEditId)) : nullptr) {
        mfcx::DDX_FileNameCtrl(zipEdit, m_zipCtrl, m_zipPath, save && m_choice.IsZipChosen());
        if (save && m_choice.IsZipChosen())
            ok = m_zipCtrl.Validate(false);
    }
    if (p) {
        // The result counts only when the folder is being saved. Otherwise it is dropped, so that
        // it does not overwrite what the zip file's validation put into ok.
        const bool folderOk = mfcx::DDX_FolderItem(p, kFolderEditId, m_folderCtrl, m_folderPath,
                                                   save && !m_choice.IsZipChosen());
        if (save && !m_choice.IsZipChosen())
            ok = folderOk;
    }
    // The button is read after the paths, which went by the choice already in m_choice. The two
    // agree because ChooseZip stores the choice on each click.
    if (auto* radio = p ? dynamic_cast<wxRadioButton*>(p->FindWindow(kZipRadioId)) : nullptr) {
        if (save)
            m_choice.SetZipChosen(radio->GetValue());
        else
            radio->SetValue(m_choice.IsZipChosen());
    }
    // The base call stands first in the condition, so it runs even when a path was refused.
    return CXPropPage::ExchangeData(save) && ok;
}

// Takes the state reports of the two path controls and leaves all other events to the base class.
// A report is stored for its own side even if the other source is chosen, so switching the radio
// button later finds the state ready.
bool CImportEnc_WizPage_Begin::WindowProc(wxEvent& event)
{
    if (event.GetEventType() == mfcx::EVT_MFCX_APP_MESSAGE &&
        (event.GetId() == int(kMsgFolderState) || event.GetId() == int(kMsgZipState))) {
        // The cast is unchecked: an event of this type must be a wxCommandEvent, with the text in
        // its string and the state in its extra long.
        auto& message = static_cast<wxCommandEvent&>(event);
        const std::wstring text = message.GetString().ToStdWstring();
        const bool zip = event.GetId() == int(kMsgZipState);
        auto* edit = dynamic_cast<wxTextCtrl*>(GetPanel()->FindWindow(zip ? kZipEditId : kFolderEditId));
        // Empty is judged on the trimmed text, so a path of blanks counts as none. If the edit
        // control is missing, the path is reported as not empty.
        const bool empty = edit && mfcx::TrimmedPathText(edit->GetValue().ToStdWstring()).empty();
        m_choice.OnReport(zip, int(message.GetExtraLong()), &text, empty);
        // The labels are refreshed even on an inactive page, while UpdateState returns early there
        // and catches up in OnSetActive.
        ShowLines();
        UpdateState();
        return true;
    }
    return CXPropPage::WindowProc(event);
}

// Copies both sides' stored lines into the labels and then restacks them. The panel must exist,
// which WindowProc has relied on before it calls this.
void CImportEnc_WizPage_Begin::ShowLines()
{
    wxPanel* p = GetPanel();
    SetItemText(p, kFolderVolumeLineId, m_choice.Folder().volumeLine);
    SetItemText(p, kFolderDescriptionId, m_choice.Folder().descriptionLine);
    SetItemText(p, kZipVolumeLineId, m_choice.Zip().volumeLine);
    SetItemText(p, kZipDescriptionId, m_choice.Zip().descriptionLine);
    // The texts must be set before the stacking if it is to deal with the new ones. The folder's
    // stack starts at 44 + 70 = 114, the zip file's at 178 + 70 = 248, the same places as in
    // CreateControls.
    StackLabels(p, {kFolderVolumeLineId, kFolderDescriptionId}, kFolderBoxTop + kLinesTop, 0);
    StackLabels(p, {kZipVolumeLineId, kZipDescriptionId}, kZipBoxTop + kLinesTop, 0);
}

// Besides storing the choice this checks the matching button, so a call from code leaves the page
// as a click would. Without a panel only the choice is stored.
void CImportEnc_WizPage_Begin::ChooseZip(bool zip)
{
    m_choice.SetZipChosen(zip);
    if (auto* radio = GetPanel() ? dynamic_cast<wxRadioButton*>(GetPanel()->FindWindow(zip ? kZipRadioId
                                                                                             : kFolderRadioId))
                                 : nullptr)
        radio->SetValue(true);
    UpdateState();
}

// Brings the wizard buttons, the instruction line and the enabled fields into line with m_choice.
// It has to run after anything that changes the choice or a report.
void CImportEnc_WizPage_Begin::UpdateState()
{
    // The wizard buttons belong to the whole sheet, so a late report to a page that is not showing
    // must not change them.
    if (!IsActive())
        return;
    // Next is the one button this page can ask for; Back is not offered here.
    m_sheet.SetWizardButtons(m_choice.NextEnabled() ? mfcx::kWizardNext : 0, true);
    wxPanel* p = GetPanel();
    SetItemText(p, kInstructionLineId, m_choice.Instruction(m_sheet.InstructionText(kPageBegin)));
    const bool zip = m_choice.IsZipChosen();
    // Only the fields of the chosen source are enabled. The radio buttons are left out of both
    // lists, so the user can always switch.
    for (int id : {kFolderVolumeLineId, kFolderDescriptionId, kFolderEditId})
        EnableItem(p, id, !zip);
    for (int id : {kZipVolumeLineId, kZipDescriptionId, kZipEditId})
        EnableItem(p, id, zip);
}

bool CImportEnc_WizPage_Begin::OnSetActive()
{
    if (!CXPropPage::OnSetActive())
        return false;
    // This comes after the base call because UpdateState does nothing unless the page is active.
    UpdateState();
    return true;
}

// Saves the page and hands the source to the sheet, where the install page picks it up. A return
// of -1 keeps the wizard on this page, with nothing passed on.
int CImportEnc_WizPage_Begin::OnWizardNext()
{
    if (!ExchangeData(true))
        return -1;
    // A new pass starts as unchanged; the install page sets the flag again when an import ends.
    m_sheet.SetChanged(false);
    // Both paths are members filled by ExchangeData, so this must follow the successful save
    // above.
    m_sheet.SetSourcePath(m_choice.IsZipChosen() ? m_zipPath : m_folderPath);
    m_sheet.SetSourceKind(m_choice.SourceKind());
    return m_sheet.NextPage(kPageBegin);
}

// ---------------------------------------------------------------------------

CImportEnc_WizPage_Options2::CImportEnc_WizPage_Options2(CImportEnc_WizSheet_Base& sheet)
    : CXPropPage(kOptionsAnchors, int(std::size(kOptionsAnchors)), kPageInstallOptions,
                 WizardPageCaption(L"Install Options", kOptionsUnit, 30).c_str(), true),
      m_sheet(sheet),
      m_settings(SInstallSettings::Read())
{
    // The settings were read in the initializer list, so the sheet can ask for the flags even
    // before this page has any controls.
    SetTemplateSize(wxSize(kWizardPageWidth, kWizardPageHeight));
}

CImportEnc_WizPage_Options2::~CImportEnc_WizPage_Options2() = default;

void CImportEnc_WizPage_Options2::CreateControls()
{
    wxPanel* p = GetPanel();
    new wxCheckBox(p, kPauseId, wxString(T(L"Pause on error", kOptionsUnit, 40)), wxPoint(20, 24),
                   wxSize(kWizardControlWidth - 20, 22));
    new wxStaticText(p, wxID_ANY,
                     wxString(T(L"If there is a problem then installation will stop until you acknowledge the "
                                L"problem.",
                                kOptionsUnit, 41)),
                     wxPoint(40, 48), wxSize(kWizardControlWidth - 40, 36));
    new wxCheckBox(p, kEjectId, wxString(T(L"Eject disk / Unmount image after use", kOptionsUnit, 42)),
                   wxPoint(20, 100), wxSize(kWizardControlWidth - 20, 22));
    new wxStaticText(p, wxID_ANY,
                     wxString(T(L"When this option is on, a removable disk will be ejected and a .iso image will "
                                L"be unmounted automatically after use.",
                                kOptionsUnit, 43)),
                     wxPoint(40, 124), wxSize(kWizardControlWidth - 40, 36));
    new wxStaticText(p, kInstructionLineId, "", wxPoint(12, kWizardPageHeight - 26), wxSize(kWizardControlWidth, 20),
                     wxST_NO_AUTORESIZE);
}

// A check box that does not exist leaves its setting as it was, so saving before the controls are
// made keeps the values read at construction.
bool CImportEnc_WizPage_Options2::ExchangeData(bool save)
{
    wxPanel* p = GetPanel();
    auto* pause = p ? dynamic_cast<wxCheckBox*>(p->FindWindow(kPauseId)) : nullptr;
    auto* eject = p ? dynamic_cast<wxCheckBox*>(p->FindWindow(kEjectId)) : nullptr;
    if (save) {
        if (pause)
            m_settings.pauseOnError = pause->GetValue();
        if (eject)
            m_settings.ejectAfterUse = eject->GetValue();
    } else {
        if (pause)
            pause->SetValue(m_settings.pauseOnError);
        if (eject)
            eject->SetValue(m_settings.ejectAfterUse);
    }
    return CXPropPage::ExchangeData(save);
}

bool CImportEnc_WizPage_Options2::OnSetActive()
{
    if (!CXPropPage::OnSetActive())
        return false;
    // Nothing on this page can be incomplete, so Back and Next are both offered at once.
    m_sheet.SetWizardButtons(mfcx::kWizardBack | mfcx::kWizardNext, true);
    SetItemText(GetPanel(), kInstructionLineId, m_sheet.InstructionText(kPageInstallOptions));
    return true;
}

// Moves the check boxes into m_settings before writing. In the other order the old values would be
// written.
void CImportEnc_WizPage_Options2::Save()
{
    ExchangeData(true);
    m_settings.Write();
}

int CImportEnc_WizPage_Options2::OnWizardNext()
{
    Save();
    return m_sheet.NextPage(kPageInstallOptions);
}

// Going back saves too, so changed options are kept whichever way the user leaves the page.
int CImportEnc_WizPage_Options2::OnWizardBack()
{
    Save();
    return m_sheet.PreviousPage(kPageInstallOptions);
}

// ---------------------------------------------------------------------------

CImportEnc_WizPage_Install::CImportEnc_WizPage_Install(CImportEnc_WizSheet& sheet)
    : CManage_WizPage_Progress(sheet, kPageInstall,
                               WizardPageCaption(L"Installing Exchange Set", kInstallUnit, 30)),
      m_installSheet(sheet),
      m_install(*this)
{
}

CImportEnc_WizPage_Install::~CImportEnc_WizPage_Install() = default;

// Starts the import and returns while it is still running. OnImportFinished does the rest when the
// result arrives.
void CImportEnc_WizPage_Install::Run()
{
    SetInstructionLine(std::wstring());
    // The import goes on on its threads; its completion ends the work.
    ContinueAfterRun();
    // The source and the pause flag are read from the sheet now, so a second run after going back
    // uses the new choices. The callback holds this page's address, so the page must outlive the
    // import.
    m_install.Start(m_sheet.GetSencFolder(), m_sheet.GetSourceKind(),
                    std::filesystem::path(plat::text::ToUtf8(m_sheet.GetSourcePath())),
                    m_installSheet.PauseOnError(), [this](int result) { OnImportFinished(result); });
}

// Closes a run whatever its result: the result is kept, m_install finishes with the source, and
// the sheet gets its flag and buttons. A stopped run (0) goes through the same steps as a complete
// one (1).
void CImportEnc_WizPage_Install::OnImportFinished(int result)
{
    // Stored before anything else, so GetLastResult already gives the new value to whatever the
    // following calls set off.
    m_lastResult = result;
    m_install.Finish(result, m_installSheet.EjectAfterUse(),
                     std::filesystem::path(plat::text::ToUtf8(m_sheet.GetSourcePath())));
    // Even a refused installation counts: the cell manager's reload is
    // harmless.
    m_sheet.SetChanged(true);
    m_sheet.SetWizardButtons(mfcx::kWizardBack | mfcx::kWizardFinish, true);
    SetInstructionLine(m_sheet.InstructionText(kPageInstall));
    EndOfWork();
}

int CImportEnc_WizPage_Install::OnWizardBack()
{
    return m_sheet.PreviousPage(kPageInstall);
}

// ---------------------------------------------------------------------------

CImportEnc_WizSheet::CImportEnc_WizSheet(int folderIndex, int zipIndex, const file::CFolderName& sencFolder,
                                         mfcx::CSupportAction* supportAction)
    : CImportEnc_RuleSheet(EWizard::Install, sencFolder, supportAction),
      m_upgrade(std::make_shared<CImportEnc_WizPage_Upgrade>(*this)),
      m_begin(std::make_shared<CImportEnc_WizPage_Begin>(*this, folderIndex, zipIndex)),
      m_options(std::make_shared<CImportEnc_WizPage_Options2>(*this)),
      m_install(std::make_shared<CImportEnc_WizPage_Install>(*this))
{
    // The page constructors above received this sheet while it was still being built, so they may
    // keep the reference but must not ask it for the option flags. Wizard mode is set and the
    // pages are added before the start page is chosen.
    AddPage(m_upgrade);
    AddPage(m_begin);
    AddPage(m_options);
    AddPage(m_install);
    SetWizardMode();
    ChooseStartPage(kPageBegin);
}

CImportEnc_WizSheet::~CImportEnc_WizSheet() = default;

} // namespace s57ui
