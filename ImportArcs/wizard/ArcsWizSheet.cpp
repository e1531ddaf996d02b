/*
 * Leads the user through bringing a folder of raster charts up to date from an ARCS Update CD. The
 * sheet creates the pages and holds the state they share; a page puts its answers there and asks
 * the sheet which page follows or precedes it. The options and the CD folder chosen go into the
 * run of the PreUpdate page, which builds a plan of operations, and the run of the Update page
 * then gets its plan from the sheet and carries it out. The plan is thus made anew whenever the
 * preparation runs, and dropped when the user goes back from it. A further CD that the plan asks
 * for is requested through a modal prompt.
 */
#include "wizard/ArcsWizSheet.h"

#include "arcs/Source_ARCS.h"
#include "wizard/PromptForARCS_CD_Dlg.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/SpecialFolder.h>
#include <mfcx/CheckBoolExchange.h>
#include <qvx/ProgressMonitor.h>
#include <qvxui/DisableMainWindowClose.h>
#include <qvxui/ProgressMonitorDlg.h>
#include <winx/ErrorText.h>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <iterator>

namespace rasui {

namespace {

// Unit names and line numbers are passed with each English text to env::TranslateText. They are
// fixed values and do not follow the place of the text in the code, so moving code must not change
// them.
constexpr const wchar_t* kSheet_SheetUnit = L"ImportArcs_WizSheet";
constexpr const wchar_t* kSheet_ChartsUnit = L"ImportArcs_WizPage_Charts";
constexpr const wchar_t* kSheet_OptionsUnit = L"ImportArcs_WizPage_Options";
constexpr const wchar_t* kSheet_SelectCdUnit = L"ImportArcs_WizPage_SelectCD";
constexpr const wchar_t* kSheet_PreUpdateUnit = L"ImportArcs_WizPage_PreUpdate";
constexpr const wchar_t* kSheet_UpdateUnit = L"ImportArcs_WizPage_Update";
constexpr int kSheet_ChartsCaptionLine = 22;
constexpr int kSheet_OptionsCaptionLine = 23;
constexpr int kSheet_SelectCdCaptionLine = 24;
constexpr int kSheet_PreUpdateCaptionLine = 25;
constexpr int kSheet_UpdateCaptionLine = 26;
constexpr int kSheet_ChartsTextLine = 60;
constexpr int kSheet_DirectoryTitleLine = 61;
constexpr int kSheet_PauseLine = 80;
constexpr int kSheet_DeleteLine = 81;
constexpr int kSheet_EjectLine = 82;
constexpr int kSheet_BrowseTitleLine = 100;
constexpr int kSheet_SelectCdTextLine = 101;
constexpr int kSheet_PreUpdateScopeLine = 120;
constexpr int kSheet_WorkingLine = 121;
constexpr int kSheet_UpdatingFromLine = 122;
constexpr int kSheet_BuildingListLine = 123;
constexpr int kSheet_OtherCdsLine = 124;
constexpr int kSheet_FinishedListLine = 125;
constexpr int kSheet_PressNextLine = 126;
constexpr int kSheet_ReadyLine = 127;
constexpr int kSheet_UpdateScopeLine = 140;
constexpr int kSheet_CancelledLine = 141;
constexpr int kSheet_FinishedLine = 142;
constexpr int kSheet_PressFinishLine = 143;
// The chart directory's progress dialog.
constexpr uint32_t kSheet_DirectoryDialogTemplate = 26179;
// How soon the Update CD page first looks at its folder once shown.
constexpr double kSheet_FirstCdLookSeconds = 0.2;

// After the control's id come its horizontal and vertical behaviour: 0 stays, 1 grows with the
// page, 2 moves with the right or bottom edge. {id, 1, 2} is thus a line that widens and stays at
// the bottom.
const mfcx::SAnchorRow kSheetBottomAnchors[] = {{CImportArcs_WizPage::kBottomLineId, 1, 2}};
// The PreUpdate and Update pages: the CD line, the action line and the bars
// at the top widen with the page, the percent labels keep to the bars'
// right ends, the log takes the rest and the bottom line stays below it.
const mfcx::SAnchorRow kSheetProgressAnchors[] = {{CImportArcs_WizPage_Progress::kCdLineId, 1, 0},
                                                  {qvxui::kActionTextId, 1, 0},
                                                  {qvxui::kOperationBarId, 1, 0},
                                                  {qvxui::kOperationPercentId, 2, 0},
                                                  {qvxui::kBatchBarId, 1, 0},
                                                  {qvxui::kBatchPercentId, 2, 0},
                                                  {qvxui::kLogViewId, 1, 1},
                                                  {CImportArcs_WizPage::kBottomLineId, 1, 2}};

std::wstring SheetText(const wchar_t* text, const wchar_t* unit, int line)
{
    return env::TranslateText(text, unit, line);
}

// Does nothing without a panel or when the page has no such control, so callers may set texts
// before the controls exist, or a line that only some pages have.
void SetPageText(wxWindow* parent, int id, const std::wstring& text)
{
    if (wxWindow* w = parent ? parent->FindWindow(id) : nullptr)
        w->SetLabel(wxString(text));
}

// The layout of the chart directory's progress dialog.
void RegisterChartDirectoryDialog()
{
    // The static is initialised on the first call only, so the template is registered once however
    // often the user passes the Charts page.
    static const bool registered = [] {
        qvxui::SProgressDlgTemplate t;
        t.cx = 260;
        t.cy = 60;
        t.controls = {{qvxui::kActionTextId, 7, 7, 246, 9, L""},
                      {qvxui::kOperationBarId, 7, 20, 246, 10, L""},
                      {qvxui::kBatchBarId, 7, 36, 246, 10, L""}};
        qvxui::CProgressMonitorDlg::RegisterTemplate(kSheet_DirectoryDialogTemplate, t);
        return true;
    }();
    (void)registered;
}

} // namespace

// ---------------------------------------------------------------------------

CImportArcs_WizPage::CImportArcs_WizPage(CImportArcs_WizSheet& sheet, const mfcx::SAnchorRow* anchors, int rowCount,
                                         int templateId, const wchar_t* caption)
    : CXPropPage(anchors, rowCount, uint32_t(templateId), caption, true), m_sheet(sheet), m_templateId(templateId)
{
    // The fixed positions in CreateControls are meant for this size: a text at x 12 with width 456
    // ends at 468 and leaves 12 on the right. The anchors work from there when the page grows.
    SetTemplateSize(wxSize(480, 300));
}

// The plain step forward. Pages that have something to store or build override this, return -1 to
// stay where they are, and otherwise finish by calling it.
int CImportArcs_WizPage::OnWizardNext()
{
    return m_sheet.GetNextPage(m_templateId);
}

int CImportArcs_WizPage::OnWizardBack()
{
    return m_sheet.GetPreviousPage(m_templateId);
}

// The buttons belong to the sheet and serve whichever page is showing, so a page that is not
// active must not set them. Whether Back is offered depends on the shared state for this page's
// id.
void CImportArcs_WizPage::SetButtons(bool next)
{
    if (IsActive() && GetSheet())
        GetSheet()->SetWizardButtons((next ? mfcx::kWizardNext : 0) |
                                         (m_sheet.GetState().CanGoBack(m_templateId) ? mfcx::kWizardBack : 0),
                                     true);
}

// ---------------------------------------------------------------------------

SStoreFolderState CImportArcs_WizPage_FindRenc::Describe(const std::wstring& folder)
{
    return DescribeArcsStoreFolder(folder, GetFolderCtrl().FolderExists());
}

// ---------------------------------------------------------------------------

CImportArcs_WizPage_Charts::CImportArcs_WizPage_Charts(CImportArcs_WizSheet& sheet)
    : CImportArcs_WizPage(sheet, nullptr, 0, kArcsPageCharts,
                          SheetText(L"ARCS Velmora - Charts", kSheet_SheetUnit, kSheet_ChartsCaptionLine).c_str())
{
}

void CImportArcs_WizPage_Charts::CreateControls()
{
    wxPanel* p = GetPanel();
    new wxStaticText(p, wxID_ANY,
                     wxString(SheetText(L"The charts of the folder will be brought up to date from an ARCS Update CD.",
                                kSheet_ChartsUnit, kSheet_ChartsTextLine)),
                     wxPoint(12, 12), wxSize(456, 40));
    // Left empty here; OnSetActive fills it, as the store folder can differ from one showing to
    // the next.
    new wxStaticText(p, kNoteId, "", wxPoint(12, 120), wxSize(456, 40));
}

bool CImportArcs_WizPage_Charts::OnSetActive()
{
    const bool ok = CXPropPage::OnSetActive();
    SetButtons(true);
    // Worked out at each showing and not once, so that the note fits the store chosen last.
    SetPageText(GetPanel(), kNoteId, ArcsChartsNote(m_sheet.GetStoreFolder()));
    return ok;
}

// Builds a missing chart directory on the way to the next page, behind a progress dialog. When the
// directory isn't needed, no dialog appears and the step is the plain one.
int CImportArcs_WizPage_Charts::OnWizardNext()
{
    if (!ExchangeData(true))
        return -1;
    const std::wstring store = m_sheet.GetStoreFolder();
    if (ArcsStoreNeedsChartDirectory(store)) {
        // Comes before Create, which refers to the layout by its template id.
        RegisterChartDirectoryDialog();
        qvxui::CProgressMonitorDlg progress;
        progress.Create(kSheet_DirectoryDialogTemplate,
                        SheetText(L"Creating Chart Directory", kSheet_ChartsUnit, kSheet_DirectoryTitleLine),
                        wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
        // Takes the window down at the end of the block, also when the build throws. It is
        // declared after the dialog and so runs before the dialog itself is destroyed.
        struct SEnd {
            qvxui::CProgressMonitorDlg& dialog;
            ~SEnd() { dialog.DestroyWindow(); }
        } end{progress};
        BuildArcsChartDirectoryIfMissing(store, progress);
    }
    return CImportArcs_WizPage::OnWizardNext();
}

// ---------------------------------------------------------------------------

CImportArcs_WizPage_Options::CImportArcs_WizPage_Options(CImportArcs_WizSheet& sheet)
    : CImportArcs_WizPage(sheet, kSheetBottomAnchors, int(std::size(kSheetBottomAnchors)), kArcsPageOptions,
                          SheetText(L"ARCS Velmora - Options", kSheet_SheetUnit, kSheet_OptionsCaptionLine).c_str()),
      m_explanation(ArcsOptionsExplanation(sheet.GetState().GetWithdrawnDays()))
{
    // The saved settings are read when the page is constructed, which is while the sheet is being
    // built. The shared state therefore holds them before any page is shown.
    m_sheet.GetState().options = CInstallSettings::Read();
}

void CImportArcs_WizPage_Options::CreateControls()
{
    wxPanel* p = GetPanel();
    new wxCheckBox(p, kPauseId, wxString(SheetText(L"Pause on error", kSheet_OptionsUnit, kSheet_PauseLine)), wxPoint(12, 12),
                   wxSize(300, 24));
    new wxCheckBox(p, kDeleteId, wxString(SheetText(L"Delete old withdrawn charts", kSheet_OptionsUnit, kSheet_DeleteLine)),
                   wxPoint(12, 44), wxSize(300, 24));
    // The text comes later, in ExchangeData; wxST_NO_AUTORESIZE keeps the control at this size
    // when it does.
    new wxStaticText(p, kExplanationId, "", wxPoint(32, 72), wxSize(436, 110), wxST_NO_AUTORESIZE);
    new wxCheckBox(p, kEjectId, wxString(SheetText(L"Eject disk / unmount image after use", kSheet_OptionsUnit, kSheet_EjectLine)),
                   wxPoint(12, 190), wxSize(300, 24));
    new wxStaticText(p, kBottomLineId, "", wxPoint(12, 270), wxSize(456, 20));
}

// Moves the ticks between the boxes and the shared options: with save from the boxes to the
// options, otherwise the other way. Without a panel the options stay as they are. The base class
// has the last word on success.
bool CImportArcs_WizPage_Options::ExchangeData(bool save)
{
    if (wxPanel* p = GetPanel()) {
        SArcsInstallOptions& options = m_sheet.GetState().options;
        // A new option needs its row here as well as its box in CreateControls; a box that isn't
        // found is passed over silently.
        const struct {
            int id;
            bool* value;
        } boxes[] = {{kDeleteId, &options.deleteWithdrawn}, {kPauseId, &options.pauseOnError}, {kEjectId, &options.ejectCd}};
        for (const auto& b : boxes)
            if (auto* box = dynamic_cast<wxCheckBox*>(p->FindWindow(b.id))) {
                if (save)
                    *b.value = box->GetValue();
                else
                    box->SetValue(*b.value);
            }
        if (!save)
            if (auto* text = dynamic_cast<wxStaticText*>(p->FindWindow(kExplanationId))) {
                // Wrap puts line breaks into the label itself. The text is therefore set afresh
                // from m_explanation each time, so that breaks from an earlier showing don't pile
                // up; 436 is the control's width.
                text->SetLabel(wxString(m_explanation));
                text->Wrap(436);
            }
    }
    return CXPropPage::ExchangeData(save);
}

bool CImportArcs_WizPage_Options::OnSetActive()
{
    const bool ok = CXPropPage::OnSetActive();
    if (GetSheet())
        GetSheet()->SetWizardButtons(mfcx::kWizardBack | mfcx::kWizardNext, true);
    return ok;
}

// Writes the settings only after the boxes were read successfully, since Write stores what the
// shared options hold at that moment.
bool CImportArcs_WizPage_Options::Save()
{
    if (!ExchangeData(true))
        return false;
    CInstallSettings::Write(m_sheet.GetState().options);
    return true;
}

int CImportArcs_WizPage_Options::OnWizardNext()
{
    return Save() ? CImportArcs_WizPage::OnWizardNext() : -1;
}

// Going back saves too, so changed ticks survive in either direction. If the boxes can't be read,
// -1 keeps the user on the page.
int CImportArcs_WizPage_Options::OnWizardBack()
{
    return Save() ? CImportArcs_WizPage::OnWizardBack() : -1;
}

// ---------------------------------------------------------------------------

CImportArcs_WizPage_SelectCD::CImportArcs_WizPage_SelectCD(CImportArcs_WizSheet& sheet, int namedFolderIndex)
    : CSourceFolderPage(kSheetBottomAnchors, int(std::size(kSheetBottomAnchors)), uint32_t(kArcsPageSelectCD),
                        SheetText(L"ARCS Velmora - Update CD", kSheet_SheetUnit, kSheet_SelectCdCaptionLine).c_str(),
                        SheetText(L"Choose the root folder of an Update CD", kSheet_SelectCdUnit, kSheet_BrowseTitleLine),
                        namedFolderIndex, kSheet_FirstCdLookSeconds),
      m_sheet(sheet)
{
    SetTemplateSize(wxSize(480, 300));
    // The remembered folder of the Update CD goes into the shared state at construction, so that
    // CreateControls can start the edit box with it.
    m_sheet.GetState().cdFolder = file::CNamedFolders::Instance().GetFolder(namedFolderIndex).AsString();
}

CImportArcs_WizPage_SelectCD::~CImportArcs_WizPage_SelectCD() = default;

void CImportArcs_WizPage_SelectCD::CreateControls()
{
    wxPanel* p = GetPanel();
    new wxStaticText(p, wxID_ANY,
                     wxString(SheetText(L"Insert the latest ARCS Update CD or choose the folder that holds it",
                                kSheet_SelectCdUnit, kSheet_SelectCdTextLine)),
                     wxPoint(12, 12), wxSize(456, 36));
    new wxTextCtrl(p, kFolderEditId, wxString(m_sheet.GetState().cdFolder), wxPoint(12, 52), wxSize(420, 28));
    new wxStaticText(p, kVolumeId, "", wxPoint(12, 88), wxSize(456, 20));
    new wxStaticText(p, kDriveId, "", wxPoint(12, 110), wxSize(456, 20));
    new wxStaticText(p, kDescriptionId, "", wxPoint(12, 132), wxSize(456, 20));
    new wxStaticText(p, kFreeTextId, "", wxPoint(24, 160), wxSize(432, 100));
    new wxStaticText(p, kBottomLineId, "", wxPoint(12, 270), wxSize(456, 20));
}

// Works on a copy and passes false in both directions. What the user enters reaches the shared
// state in RefreshDescription, not here.
bool CImportArcs_WizPage_SelectCD::ExchangeData(bool save)
{
    std::wstring text = m_sheet.GetState().cdFolder;
    mfcx::DDX_FolderItem(GetPanel(), kFolderEditId, GetFolderCtrl(), text, false);
    return CXPropPage::ExchangeData(save);
}

// Brings the page in line with the folder now in the edit box: first the shared state, then the
// description read from that folder, then the texts and the buttons. The order matters because the
// description is made from the state. Without an edit box, the folder already in the state is
// described.
void CImportArcs_WizPage_SelectCD::RefreshDescription()
{
    if (auto* edit = GetPanel() ? dynamic_cast<wxTextCtrl*>(GetPanel()->FindWindow(kFolderEditId)) : nullptr)
        m_sheet.GetState().cdFolder = edit->GetValue().ToStdWstring();
    m_description = DescribeArcsUpdateCd(m_sheet.GetState().cdFolder);
    SetPageText(GetPanel(), kVolumeId, m_description.volumeDescription);
    SetPageText(GetPanel(), kDriveId, m_description.driveKind);
    SetPageText(GetPanel(), kDescriptionId, m_description.cdDescription);
    SetPageText(GetPanel(), kFreeTextId, m_description.freeText);
    SetPageText(GetPanel(), kBottomLineId, m_description.status);
    // Next is offered only for a folder whose description allows it, which keeps the preparation
    // from starting on anything else. The check for the active page keeps a late refresh from
    // changing another page's buttons.
    if (IsActive() && GetSheet())
        GetSheet()->SetWizardButtons(mfcx::kWizardBack | (m_description.nextEnabled ? mfcx::kWizardNext : 0), true);
}

// This page derives from the source folder page and not from CImportArcs_WizPage, so it repeats
// the two navigation steps with its own id.
int CImportArcs_WizPage_SelectCD::OnWizardNext()
{
    return m_sheet.GetNextPage(kArcsPageSelectCD);
}

int CImportArcs_WizPage_SelectCD::OnWizardBack()
{
    return m_sheet.GetPreviousPage(kArcsPageSelectCD);
}

// ---------------------------------------------------------------------------

CImportArcs_WizPage_Progress::CImportArcs_WizPage_Progress(CImportArcs_WizSheet& sheet,
                                                           const mfcx::SAnchorRow* anchors, int rowCount,
                                                           int templateId, const wchar_t* caption)
    : CManage_WizPage_Progress(anchors, rowCount, &sheet, uint32_t(templateId), sheet.GetSupportAction(), caption),
      m_sheet(sheet),
      m_templateId(templateId)
{
}

void CImportArcs_WizPage_Progress::CreateControls()
{
    wxPanel* p = GetPanel();
    SetTemplateSize(wxSize(480, 300));
    // The CD line has room for two lines: a CD's description with its
    // producer is longer than the page is wide.
    const int top = m_templateId == kArcsPagePreUpdate ? 18 : 0;
    // Only the preparation names the CD. The Update page has no such control, and a SetLine for it
    // there has no effect.
    if (m_templateId == kArcsPagePreUpdate)
        new wxStaticText(p, kCdLineId, "CD Description", wxPoint(10, 4), wxSize(460, 36), wxST_NO_AUTORESIZE);
    new wxStaticText(p, qvxui::kActionTextId, "", wxPoint(10, 24 + top), wxSize(400, 18), wxST_NO_AUTORESIZE);
    // The bars run from 0 to 100, in percent. They end at x 410, ten short of their percent labels
    // at 420.
    new wxGauge(p, qvxui::kOperationBarId, 100, wxPoint(10, 44 + top), wxSize(400, 14));
    new wxStaticText(p, qvxui::kOperationPercentId, "", wxPoint(420, 44 + top), wxSize(50, 14), wxST_NO_AUTORESIZE);
    new wxGauge(p, qvxui::kBatchBarId, 100, wxPoint(10, 62 + top), wxSize(400, 14));
    new wxStaticText(p, qvxui::kBatchPercentId, "", wxPoint(420, 62 + top), wxSize(50, 14), wxST_NO_AUTORESIZE);
    // The offset moves the log down and shortens it by the same amount, so its lower edge is the
    // same on both pages: 82 + 180 = 262 without the CD line, 100 + 162 = 262 with it. That leaves
    // 8 above the bottom line at 270.
    CreateLogView(wxPoint(10, 82 + top), wxSize(460, 180 - top));
    new wxStaticText(p, kBottomLineId, "", wxPoint(10, 270), wxSize(460, 18), wxST_NO_AUTORESIZE);
}

int CImportArcs_WizPage_Progress::OnWizardNext()
{
    return m_sheet.GetNextPage(m_templateId);
}

int CImportArcs_WizPage_Progress::OnWizardBack()
{
    return m_sheet.GetPreviousPage(m_templateId);
}

// The text is set first, because Wrap breaks the label that is there. It wraps to the control's
// present width, which may have grown with the page.
void CImportArcs_WizPage_Progress::SetLine(int id, const std::wstring& text)
{
    SetPageText(GetPanel(), id, text);
    // The CD line breaks between words rather than losing its end.
    if (auto* line = id == kCdLineId && GetPanel() ? dynamic_cast<wxStaticText*>(GetPanel()->FindWindow(id)) : nullptr)
        line->Wrap(line->GetSize().x);
}

// ---------------------------------------------------------------------------

CImportArcs_WizPage_PreUpdate::CPortfolio::CPortfolio(qvx::CProgressMonitor& monitor, const std::wstring& cdFolder,
                                                      const std::wstring& storeFolder,
                                                      const pvc::CDateTime& deletionThreshold, int cdFolderIndex,
                                                      bool ejectCd)
    : CPortfolio_ARCS(monitor, cdFolder, storeFolder, deletionThreshold),
      m_cdFolderIndex(cdFolderIndex),
      m_ejectCd(ejectCd)
{
}

// Turns the prompt's end code into the plan's answer. Skip leaves out this CD while Cancel gives
// up the whole run. An end code not listed leaves the caller's answer as it was.
void CImportArcs_WizPage_PreUpdate::CPortfolio::TakePromptEnd(int end, int32_t& answer)
{
    switch (end) {
    case CPromptForARCS_CD_Dlg::kEndOk: answer = kUseCd; break;
    case CPromptForARCS_CD_Dlg::kEndCancel: answer = kCancelRun; break;
    case CPromptForARCS_CD_Dlg::kEndSkip: answer = kSkipCd; break;
    default: break;
    }
}

// Answers the plan's request for a CD and holds up the plan until the prompt has ended. If the CD
// is still in its remembered folder, the prompt ends without being shown. The folder is handed
// back after a skip or a cancel too, so the answer has to be looked at first. After Attempt the
// answer is kUseCd with a folder that was not checked.
void CImportArcs_WizPage_PreUpdate::CPortfolio::RequestCD(int32_t& answer, std::wstring& folder,
                                                          const ras::CArcCdIdentity& cd)
{
    CPromptForARCS_CD_Dlg prompt(cd.description, cd.issueDate, m_cdFolderIndex, m_ejectCd, nullptr);
    TakePromptEnd(prompt.DoModal(), answer);
    folder = prompt.GetFolder();
}

CImportArcs_WizPage_PreUpdate::CImportArcs_WizPage_PreUpdate(CImportArcs_WizSheet& sheet)
    : CImportArcs_WizPage_Progress(sheet, kSheetProgressAnchors, int(std::size(kSheetProgressAnchors)), kArcsPagePreUpdate,
                                   SheetText(L"ARCS Velmora - Preparing for Update", kSheet_SheetUnit, kSheet_PreUpdateCaptionLine).c_str())
{
}

CImportArcs_WizPage_PreUpdate::~CImportArcs_WizPage_PreUpdate() = default;

int CImportArcs_WizPage_PreUpdate::OnWizardBack()
{
    // The plan was made from the options and the CD folder, both of which can be changed once the
    // user is back on the earlier pages.
    m_plan.reset();
    return CImportArcs_WizPage_Progress::OnWizardBack();
}

// Builds the plan that the Update page will carry out, and logs which other CDs it needs. No chart
// work is started from here; the plan is only made and kept in m_plan.
void CImportArcs_WizPage_PreUpdate::Run()
{
    const std::wstring cdFolder = m_sheet.GetCdFolder();
    env::CContextScope scope(L"Preparing to install and update charts", cdFolder, kSheet_PreUpdateUnit,
                             kSheet_PreUpdateScopeLine);
    SetLine(kBottomLineId, SheetText(L"Working hard...", kSheet_PreUpdateUnit, kSheet_WorkingLine));
    // An earlier plan goes before the CD is read. If reading or planning then throws, no plan made
    // from older answers is left behind.
    m_plan.reset();
    {
        // Opened only for its description and gone again at the end of this block, before the plan
        // is built on the same folder.
        const CSource_ARCS cd{file::CFolderName(cdFolder)};
        std::wstring line;
        FormatString1(line, SheetText(L"Updating from %1", kSheet_PreUpdateUnit, kSheet_UpdatingFromLine), cd.GetDescription());
        SetLine(kCdLineId, line);
        Log(1, line);
    }
    Log(0, SheetText(L"Building a list of what needs to be done", kSheet_PreUpdateUnit, kSheet_BuildingListLine));
    Log(0, SheetText(L"Determining whether any other Chart CDs will be required", kSheet_PreUpdateUnit, kSheet_OtherCdsLine));
    Log(0, L"");
    // Covers everything from here until Run returns, including an exit by an exception.
    qvxui::CDisableMainWindowClose keepOpen;
    // Has to come before the plan is constructed: the constructor gets this page as its monitor
    // and does the planning, so its problems already turn up there.
    SetAskOnProblem(m_sheet.GetPauseOnError());
    // A clock that was set replaces the current time, which makes the threshold repeatable. The
    // time is taken at this run, not when the wizard was opened.
    const pvc::CDateTime threshold =
        ArcsDeletionThreshold(m_sheet.GetDeleteWithdrawn(), m_sheet.GetState().GetWithdrawnDays(), m_clock ? m_clock() : pvc::CDateTime::Now());
    // The construction does the whole planning; the required CDs can be asked for right after it.
    // The page is passed as the monitor by reference and so has to outlive the plan, which it does
    // by owning it.
    m_plan = std::make_unique<CPortfolio>(*this, cdFolder, m_sheet.GetStoreFolder(), threshold,
                                          m_sheet.GetCdFolderIndex(), m_sheet.GetEjectCd());
    const SArcsRequiredCdLines cds = ArcsRequiredCdLines(m_plan->GetRequiredCDs());
    // A width of 1200 twips, which is 60 points at 20 twips each, leaves the log's tab stops
    // alone. Any other is set before the lines that use it are written.
    if (cds.tabStopTwips != 1200)
        SetLogTabStops({cds.tabStopTwips});
    for (const std::wstring& line : cds.lines)
        Log(0, line);
    Log(0, L"");
    Log(0, SheetText(L"Finished creating the list of required actions", kSheet_PreUpdateUnit, kSheet_FinishedListLine));
    Log(0, L"");
    SetLine(kBottomLineId,
            SheetText(L"Press 'Next' to update your portfolio of installed charts", kSheet_PreUpdateUnit, kSheet_PressNextLine));
    Log(0, SheetText(L"Ready to begin the update", kSheet_PreUpdateUnit, kSheet_ReadyLine));
    // Next is offered only now that the plan exists, because the page behind it runs that plan.
    if (GetSheet())
        GetSheet()->SetWizardButtons(mfcx::kWizardBack | mfcx::kWizardNext, false);
}

// ---------------------------------------------------------------------------

CImportArcs_WizPage_Update::CImportArcs_WizPage_Update(CImportArcs_WizSheet& sheet)
    : CImportArcs_WizPage_Progress(sheet, kSheetProgressAnchors, int(std::size(kSheetProgressAnchors)), kArcsPageUpdate,
                                   SheetText(L"ARCS Velmora - Updating Portfolio", kSheet_SheetUnit, kSheet_UpdateCaptionLine).c_str())
{
}

CImportArcs_WizPage_Update::~CImportArcs_WizPage_Update() = default;

// Carries out the plan and reports on this page. The log has to be on and the number of operations
// known before the first one starts; the closing lines and buttons come after the run, whether it
// was finished or cancelled.
void CImportArcs_WizPage_Update::Run()
{
    env::CContextScope scope(L"Installing and updating charts", std::wstring(), kSheet_UpdateUnit, kSheet_UpdateScopeLine);
    // The text is shared with the preparation and is therefore looked up under that page's unit.
    SetLine(kBottomLineId, SheetText(L"Working hard...", kSheet_PreUpdateUnit, kSheet_WorkingLine));
    // Borrowed, not owned, so it must not be kept beyond this run. Without a plan the work is
    // passed over and only the closing lines follow.
    ras::CPortfolio_ARCS* plan = m_sheet.GetPlan();
    qvxui::CDisableMainWindowClose keepOpen;
    if (plan) {
        // The log is opened for the plan's own series, and only when there is a plan to run.
        m_sheet.EnableLogging(plan->GetSeries());
        // The day's run log is closed when the run ends, however it ends, so
        // that another run on the store can write it.
        struct CCloseRunLog {
            CImportArcs_WizSheet& sheet;
            ~CCloseRunLog() { sheet.DisableLogging(); }
        } closeRunLog {m_sheet};
        // "Pause on error" applies to the preparation; the update itself runs on without asking,
        // whatever the option says.
        SetAskOnProblem(false);
        // Gives the batch bar its full length in advance. If 10 operations are planned and only 8
        // are reported, the bar would stop at 80 percent; CompleteAll then takes it to the end. A
        // cancelled run keeps the bar where it stopped.
        AddOperations(plan->GetOperationCount());
        // A runner that was set takes the place of plan->Run and gets the same plan and monitor;
        // the steps before and after stay the same.
        if (m_runner)
            m_runner(*plan, *this);
        else
            plan->Run(*this);
        // The planned operations are an upper bound: a finished run shows
        // the whole batch done.
        if (!IsAborted())
            CompleteAll();
    }
    Log(0, IsAborted() ? SheetText(L"Portfolio update cancelled", kSheet_UpdateUnit, kSheet_CancelledLine)
                       : SheetText(L"Portfolio update finished", kSheet_UpdateUnit, kSheet_FinishedLine));
    // This is the last page, so Finish stands in place of Next.
    if (GetSheet())
        GetSheet()->SetWizardButtons(mfcx::kWizardBack | mfcx::kWizardFinish, false);
    SetLine(kBottomLineId, SheetText(L"Press 'Finish' to close this wizard", kSheet_UpdateUnit, kSheet_PressFinishLine));
}

// ---------------------------------------------------------------------------

CImportArcs_WizSheet::CImportArcs_WizSheet(double withdrawnDays, int cdFolderIndex, int storeFolderIndex,
                                           mfcx::CSupportAction* supportAction, const std::wstring& storeFolder)
    : CRasterWizSheet(supportAction, storeFolderIndex, {ArcsStorePageTexts(), kSheet_SheetUnit}, storeFolder,
                      withdrawnDays),
      m_cdFolderIndex(cdFolderIndex)
{
    // The pages are made in the body because their constructors already use the sheet: Options
    // reads the withdrawn days and fills the options, SelectCD sets the CD folder. The base class
    // with its state must be complete by then.
    m_charts = std::make_shared<CImportArcs_WizPage_Charts>(*this);
    m_options = std::make_shared<CImportArcs_WizPage_Options>(*this);
    m_selectCd = std::make_shared<CImportArcs_WizPage_SelectCD>(*this, cdFolderIndex);
    m_preUpdate = std::make_shared<CImportArcs_WizPage_PreUpdate>(*this);
    m_update = std::make_shared<CImportArcs_WizPage_Update>(*this);
    // Added in the order in which the user meets them. A new page also needs its id known to
    // GetNextPage and GetPreviousPage, since the pages step by id.
    AddPage(m_charts);
    AddPage(m_options);
    AddPage(m_selectCd);
    AddPage(m_preUpdate);
    AddPage(m_update);
    SetWizardMode();
}

CImportArcs_WizSheet::~CImportArcs_WizSheet()
{
    // Also runs when the Update page has already closed the log or never opened one, so
    // DisableLogging has to accept being called with no log open.
    m_state.DisableLogging();
}

} // namespace rasui
