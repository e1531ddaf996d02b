/*
 * Drives a job over the chart folder from inside a wizard page and shows its progress. The shared
 * base lays out the log, action text, bar and prompt line, and ends a run by enabling the buttons
 * and filling the prompt. Each derived page builds its job in Run from what the sheet holds at
 * that moment and passes it to RunJob, which steps it to the end before returning. Page order and
 * prompt texts come from the sheet, looked up by the page's template id.
 */
#include "wizard/WizPageWork.h"

#include "venc/Install.h"
#include "venc/Update.h"
#include "wizard/ManageWizSheet.h"

#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/stattext.h>

#include <iterator>

namespace vpf {

namespace {

// Leaves a margin of 12 on both sides, matching the x of 12 used for the controls.
constexpr int kWorkControlWidth = kVencPageWidth - 24;

const mfcx::SAnchorRow kWorkAnchors[] = {
    {qvxui::kLogViewId, 1, 1},          {qvxui::kOperationBarId, 1, 2},      {qvxui::kActionTextId, 1, 2},
    {qvxui::kBatchBarId, 1, 2},         {qvxui::kOperationPercentId, 2, 2}, {qvxui::kBatchPercentId, 2, 2},
    {kPromptLineId, 1, 2}};

} // namespace

CWizPage_Progress::CWizPage_Progress(const mfcx::SAnchorRow* anchors, int rowCount, CManage_WizSheet& sheet,
                                     uint32_t templateId, qvxui::CExceptionDlg::CSupportAction* supportAction,
                                     const wchar_t* caption)
    : CManage_WizPage_Progress(anchors, rowCount, &sheet, templateId, supportAction, caption), m_sheet(sheet)
{
    SetTemplateSize(wxSize(kVencPageWidth, kVencPageHeight));
}

CWizPage_Progress::~CWizPage_Progress() = default;

void CWizPage_Progress::CreateControls()
{
    wxPanel* p = GetPanel();
    CreateLogView(wxPoint(12, 8), wxSize(kWorkControlWidth, kVencPageHeight - 110));
    // The log ends at height - 102, so the action line starts 8 below it.
    const int y = kVencPageHeight - 94;
    new wxStaticText(p, qvxui::kActionTextId, "", wxPoint(12, y), wxSize(kWorkControlWidth - 60, 18),
                     wxST_NO_AUTORESIZE);
    // Starts at width - 36 and is 48 wide, so its right edge, width + 12, lines up with the bar's;
    // the action text ends 12 before it.
    new wxStaticText(p, qvxui::kOperationPercentId, "", wxPoint(kWorkControlWidth - 36, y), wxSize(48, 18),
                     wxST_NO_AUTORESIZE | wxALIGN_RIGHT);
    new wxGauge(p, qvxui::kOperationBarId, 100, wxPoint(12, y + 22), wxSize(kWorkControlWidth, 14));
    new wxStaticText(p, kPromptLineId, "", wxPoint(12, kVencPageHeight - 28), wxSize(kWorkControlWidth, 20),
                     wxST_NO_AUTORESIZE);
}

void CWizPage_Progress::SetPrompt(const std::wstring& text)
{
    SetItemText(GetPanel(), kPromptLineId, text);
}

// Gives an empty string while the panel or the prompt line does not exist.
std::wstring CWizPage_Progress::GetPromptText() const
{
    wxWindow* line = GetPanel() ? GetPanel()->FindWindow(kPromptLineId) : nullptr;
    return line ? line->GetLabel().ToStdWstring() : std::wstring();
}

// Reached through RunJob even when there was nothing to do, but not when a step throws, so Finish
// is offered only after a run that returned normally.
void CWizPage_Progress::ShowDone(int templateId)
{
    if (mfcx::CXPropSheet* sheet = GetSheet())
        sheet->SetWizardButtons(mfcx::kWizardBack | mfcx::kWizardFinish, true);
    SetPrompt(m_sheet.GetPrompt(templateId));
}

// ---------------------------------------------------------------------------

CWizPage_Install::CWizPage_Install(CManage_WizSheet& sheet, qvxui::CExceptionDlg::CSupportAction* supportAction)
    : CWizPage_Progress(kWorkAnchors, int(std::size(kWorkAnchors)), sheet, kPageInstall, supportAction,
                        L"DNC Velmora - Installing")
{
}

CWizPage_Install::~CWizPage_Install() = default;

void CWizPage_Install::Run()
{
    // Clears the closing prompt of an earlier run, which would otherwise stand there during this
    // one.
    SetPrompt(L"");
    // Failures are logged, never put to the user as a question.
    SetAskOnProblem(false);
    CInstall install(m_sheet.GetVencFolder(), file::CFolderName(m_sheet.GetInstallFolder()),
                     m_sheet.GetDatabaseName());
    // A zip is unpacked into a scratch folder that is gone after the run:
    // the log names the zip.
    const std::wstring sourceName = m_sheet.GetInstallSourceName();
    // Must come before RunJob, whose steps do the logging; an empty name means a folder source and
    // leaves the job's own naming in place.
    if (!sourceName.empty())
        install.SetSourceName(sourceName);
    RunJob(install, install.GetLibraryCount(), L"This folder does not contain any libraries that can be installed",
           L"Installing DNC libraries", kPageInstall);
}

int CWizPage_Install::OnWizardBack()
{
    return m_sheet.GetPreviousPage(kPageInstall);
}

int CWizPage_Install::OnWizardNext()
{
    return m_sheet.GetNextPage(kPageInstall);
}

// ---------------------------------------------------------------------------

CWizPage_Update::CWizPage_Update(CManage_WizSheet& sheet, qvxui::CExceptionDlg::CSupportAction* supportAction)
    : CWizPage_Progress(kWorkAnchors, int(std::size(kWorkAnchors)), sheet, kPageUpdate, supportAction,
                        L"DNC Velmora - Updating")
{
}

CWizPage_Update::~CWizPage_Update() = default;

void CWizPage_Update::Run()
{
    SetPrompt(L"");
    SetAskOnProblem(false);
    // The job is local and built anew on each run, so a folder chosen after going back is picked
    // up. The pump callback captures the page by pointer and is needed only until RunJob returns.
    CUpdate update(m_sheet.GetVencFolder(), file::CFolderName(m_sheet.GetUpdatesFolder()));
    // The window stays served while an updater runs.
    update.SetPump([this] { PumpMessages(); });
    RunJob(update, update.GetLibraryCount(),
           L"This folder does not contain any update files that can be used with this DNC chart folder",
           L"Updating DNC libraries", kPageUpdate);
}

int CWizPage_Update::OnWizardBack()
{
    return m_sheet.GetPreviousPage(kPageUpdate);
}

int CWizPage_Update::OnWizardNext()
{
    return m_sheet.GetNextPage(kPageUpdate);
}

} // namespace vpf
