/*
 * Builds the wizard sheets that delete cells from a SENC or update it from a service, with the
 * upgrade, confirm and progress pages they show. A sheet creates its pages with a reference to
 * itself, adds them in order and only then chooses the start page. On activation the warning pages
 * take their texts and buttons through the sheet, and Next asks the sheet's rules which page
 * follows. A progress page is started by a posted message, whose handler puts the derived page's
 * Run between the begin and the end of a work run. The SENC folder and the changed flag that pages
 * share live in the sheet.
 */
#include "wizard/ImportEncWizSheets.h"

#include "senc/CellDeletion.h"
#include "wizard/NydraWizPages.h"

#include <env/ContextScope.h>
#include <mfcx/IconWnd.h>
#include <mfcx/LogFontWnd.h>
#include <qvxui/ExceptionDlg.h>
#include <qvxui/ImporterIcons.h>

#include <algorithm>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textwrapper.h>

namespace s57ui {

namespace {

// Stands in front of every caption as it is; only the words after it go through the translation.
constexpr const wchar_t* kWizardTitle = L"ENC Velmora";
// These unit names go to TranslateText together with the English words and a fixed number (30, 40
// or 50). They are plain arguments and do not follow this source's own name or its line positions,
// so moving code must not change them.
constexpr const wchar_t* kUpgradeUnit = L"ImportEnc_WizPage_Upgrade.cpp";
constexpr const wchar_t* kConfirmDeleteUnit = L"ImportEnc_WizPage_ConfirmDelete.cpp";
constexpr const wchar_t* kDeleteUnit = L"ImportEnc_WizPage_Delete.cpp";


// The log view's columns: a time, then the text.
const std::vector<int> kLogTabStops{1200, 1400};

// The upgrade and confirm pages: the program's icon on the right, the
// warning icon and the lines growing to the right.
const mfcx::SAnchorRow kWarningPageAnchors[] = {{CImportEnc_WizPage_Upgrade::kProgramIconId, 2, 0},
                                                {CImportEnc_WizPage_Upgrade::kWarningIconId, 0, 0},
                                                {CImportEnc_WizPage_Upgrade::kTitleId, 1, 0},
                                                {CImportEnc_WizPage_Upgrade::kFirstLineId, 1, 0},
                                                {CImportEnc_WizPage_Upgrade::kFirstLineId + 1, 1, 0},
                                                {CImportEnc_WizPage_Upgrade::kFirstLineId + 2, 1, 0},
                                                {CImportEnc_WizPage_Upgrade::kFirstLineId + 3, 1, 0}};

// The log view is the one row with 1 in both columns, so it takes up the extra room in both
// directions; the rows below it have 2 in the second column and keep their distance from the
// bottom edge.
const mfcx::SAnchorRow kProgressAnchors[] = {{qvxui::kLogViewId, 1, 1},         {qvxui::kOperationBarId, 1, 2},
                                             {qvxui::kActionTextId, 1, 2},      {qvxui::kBatchBarId, 1, 2},
                                             {qvxui::kOperationPercentId, 2, 2}, {qvxui::kBatchPercentId, 2, 2},
                                             {kInstructionLineId, 1, 2}};

// The program's icon at the top right and the system's warning icon.
void CreateWarningIcons(wxPanel* p)
{
    // x is 480 - 52 = 428 and the icon is 40 wide, so it ends at 468, 12 short of the page's right
    // edge, matching the warning icon's 12 on the left.
    auto* icon = new mfcx::CIconWnd(p, CImportEnc_WizPage_Upgrade::kProgramIconId, wxPoint(kWizardPageWidth - 52, 12),
                                    wxSize(40, 40));
    icon->SetIcon(uint16_t(kWizardIconId), {32, 32});
    auto* warning = new mfcx::CIconWnd(p, CImportEnc_WizPage_Upgrade::kWarningIconId, wxPoint(12, 12), wxSize(40, 40));
    warning->SetIcon(qvxui::kExclamationIcon, {32, 32});
}

// The error dialog of the work pages, under its own title.
class CWorkProblemDlg : public qvxui::CExceptionDlg {
public:
    using CExceptionDlg::CExceptionDlg;
    bool OnInitDialog() override
    {
        // The base goes first, so the title set below is the one that stays.
        CExceptionDlg::OnInitDialog();
        SetTitle(wxString(env::TranslateText(CManage_WizPage_Progress::kProblemTitle, L"ImportEnc",
                                             int(CManage_WizPage_Progress::kProblemTitleId))));
        return true;
    }
};

// Shared by the warning pages and the progress page: at y = 340 - 28 = 312 and 20 high, it ends 8
// above the page's bottom. It starts empty and is filled later through its id.
void CreateInstructionLine(wxPanel* p)
{
    // Without wxST_NO_AUTORESIZE the label would shrink or grow to each new text. The control is
    // not deleted here, since a wx window belongs to its parent, the panel.
    new wxStaticText(p, kInstructionLineId, "", wxPoint(12, kWizardPageHeight - 28), wxSize(kWizardControlWidth, 20),
                     wxST_NO_AUTORESIZE);
}

// A text broken into lines between words at a width, as a label breaks it.
class CLineBreaker : public wxTextWrapper {
public:
    // Wrap calls the two overrides below while this constructor runs. That works because they are
    // this class's own and m_text is already constructed; an override in a class derived from this
    // one would not be reached.
    CLineBreaker(wxWindow* window, const wxString& text, int width) { Wrap(window, text, width); }
    const wxString& GetText() const { return m_text; }

protected:
    // Called once for each line, with OnNewLine only between lines, so the text has no trailing
    // newline and the number of lines is the newlines plus one.
    void OnOutputLine(const wxString& line) override { m_text += line; }
    void OnNewLine() override { m_text += '\n'; }

private:
    wxString m_text;
};

// The upgrade page's lines: below the title, a little apart.
constexpr int kUpgradeLinesTop = 60;
constexpr int kUpgradeLineGap = 8;

} // namespace

// A null parent or an id not found is passed over silently, so a wrong id shows only as a text
// that does not appear. The comparison spares a repaint when the text is unchanged.
void SetItemText(wxWindow* parent, int id, const std::wstring& text)
{
    if (wxWindow* w = parent ? parent->FindWindow(id) : nullptr)
        if (w->GetLabel() != text)
            w->SetLabel(wxString(text));
}

// Measures at the label's present width, so the label must have its final width before this is
// called.
int WrappedLabelHeight(wxWindow& label)
{
    const wxString text = label.GetLabel();
    if (text.empty())
        return 0;
    // The measuring call below breaks only at newlines, so the text has to be wrapped first.
    const CLineBreaker lines(&label, text, label.GetSize().x);
    wxClientDC dc(&label);
    // A new device context does not promise the label's font, and another font would give another
    // height.
    dc.SetFont(label.GetFont());
    wxCoord width = 0, height = 0;
    dc.GetMultiLineTextExtent(lines.GetText(), &width, &height);
    // Never less than a line's label: the toolkit's lines stand a little
    // apart.
    const int count = int(lines.GetText().Freq('\n')) + 1;
    // For three lines measured at 45 in all, this compares 45 + 3 = 48 with 18 * 3 = 54 and gives
    // 54; measured at 60, it compares 63 with 54 and gives 63.
    return std::max(height + count, kWizardLineHeight * count);
}

// With top 60, gap 8 and needed heights 18, 0 and 36, the labels land at 60, 86 and 86, and a
// fourth would land at 130. An empty label is set to height 0 and adds no gap, so the next one
// takes its place.
void StackLabels(wxWindow* parent, const std::vector<int>& ids, int top, int gap)
{
    if (!parent)
        return;
    int y = top;
    for (const int id : ids) {
        wxWindow* label = parent->FindWindow(id);
        // An id without a window leaves no hole: y does not move.
        if (!label)
            continue;
        // The width is kept in the call below, so the height measured here still fits after the
        // move.
        const int height = WrappedLabelHeight(*label);
        const wxRect now = label->GetRect();
        label->SetSize(now.x, y, now.width, height);
        if (height > 0)
            y += height + gap;
    }
}

std::wstring WizardPageCaption(const wchar_t* words, const wchar_t* unit, int line)
{
    return std::wstring(kWizardTitle) + L" - " + env::TranslateText(words, unit, line);
}

// ---------------------------------------------------------------------------

CImportEnc_WizSheet_Base::CImportEnc_WizSheet_Base(const file::CFolderName& sencFolder,
                                                   mfcx::CSupportAction* supportAction)
    : CXPropSheet(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, false),
      m_sencFolder(sencFolder),
      m_supportAction(supportAction)
{
}

CImportEnc_WizSheet_Base::~CImportEnc_WizSheet_Base() = default;

bool CImportEnc_WizSheet_Base::OnInitDialog()
{
    CXPropSheet::OnInitDialog();
    SetIcon(kWizardIconId);
    return true;
}

// Works by template id and stores a position, so the pages must already be in the sheet when this
// runs.
void CImportEnc_WizSheet_Base::ChooseStartPage(int firstWorkingPage)
{
    const int page = WizardStartsOnUpgrade(m_sencFolder) ? int(kPageUpgrade) : firstWorkingPage;
    // A negative search result becomes 0, the page added first.
    m_startPage = std::max(0, FindPageByTemplate(uint32_t(page)));
}

// ---------------------------------------------------------------------------

CManage_WizPage_Progress::CManage_WizPage_Progress(CImportEnc_WizSheet_Base& sheet, uint32_t templateId,
                                                   const std::wstring& caption)
    : CWorkProgressPropPage(kProgressAnchors, int(std::size(kProgressAnchors)), templateId, caption.c_str()),
      m_sheet(sheet)
{
    SetTemplateSize(wxSize(kWizardPageWidth, kWizardPageHeight));
}

CManage_WizPage_Progress::~CManage_WizPage_Progress() = default;

// Worked out for h = 340: the log runs from 8 to 224, the action line starts at 229, the operation
// bar at 250, the batch bar at 272 and the instruction line at 312. A change to one height has to
// be carried through the others.
void CManage_WizPage_Progress::CreateControls()
{
    wxPanel* p = GetPanel();
    // The log takes the page's height above the action line and the bars.
    const int h = kWizardPageHeight;
    CreateLogView(wxPoint(12, 8), wxSize(kWizardControlWidth, h - 124));
    new wxStaticText(p, qvxui::kActionTextId, "", wxPoint(12, h - 111), wxSize(kWizardControlWidth, kWizardLineHeight),
                     wxST_NO_AUTORESIZE);
    new wxGauge(p, qvxui::kOperationBarId, 100, wxPoint(12, h - 90), wxSize(kWizardControlWidth - 60, 14));
    // Starts at 456 - 36 = 420 and is 48 wide, so it ends at 468 like the log view; the bar beside
    // it ends at 12 + 396 = 408, leaving 12 between them.
    new wxStaticText(p, qvxui::kOperationPercentId, "", wxPoint(kWizardControlWidth - 36, h - 92),
                     wxSize(48, kWizardLineHeight), wxST_NO_AUTORESIZE | wxALIGN_RIGHT);
    new wxGauge(p, qvxui::kBatchBarId, 100, wxPoint(12, h - 68), wxSize(kWizardControlWidth - 60, 14));
    new wxStaticText(p, qvxui::kBatchPercentId, "", wxPoint(kWizardControlWidth - 36, h - 70),
                     wxSize(48, kWizardLineHeight), wxST_NO_AUTORESIZE | wxALIGN_RIGHT);
    CreateInstructionLine(p);
}

// A start message that arrives during a run is swallowed, not queued. This also covers work that
// goes on after Run has returned, because the run counts as running until EndOfWork.
bool CManage_WizPage_Progress::WindowProc(wxEvent& event)
{
    if (event.GetEventType() == mfcx::EVT_MFCX_APP_MESSAGE && event.GetId() == int(kMsgStartWork)) {
        if (!m_run.IsRunning())
            OnStartWork();
        return true;
    }
    return CWorkProgressPropPage::WindowProc(event);
}

void CManage_WizPage_Progress::OnStartWork()
{
    // Cleared before Run, which may set it; a value left from an earlier run would keep this one
    // from being ended here.
    m_continues = false;
    m_run.BeginWork(kLogTabStops, SheetCancelText(false));
    // An exception leaving Run would skip EndOfWork and leave the run open, which is why a Run has
    // to deal with its own failures.
    Run();
    if (!m_continues)
        EndOfWork();
}

void CManage_WizPage_Progress::EndOfWork()
{
    // Lets the completion of continued work and OnStartWork both come here: a call with no run
    // open does nothing.
    if (!m_run.IsRunning())
        return;
    m_run.EndWork(SheetCancelText(true));
    // Not the last step's text ("Scanning cells" of the directory's rebuild).
    ShowEndAction();
}

void CManage_WizPage_Progress::SetInstructionLine(const std::wstring& text)
{
    SetItemText(GetPanel(), kInstructionLineId, text);
}

// The page holds a plain reference while the sheet holds the page by shared_ptr, so the two form
// no ownership cycle, and the sheet must outlive the page's use.
mfcx::CXPropSheet* CManage_WizPage_Progress::WorkSheet() const
{
    return &m_sheet;
}

// The message comes back through WindowProc, which recognises it by this same id.
void CManage_WizPage_Progress::PostStartWork()
{
    // The work starts after the activation, with the page on screen.
    mfcx::PostAppMessage(GetPanel(), kMsgStartWork);
}

int CManage_WizPage_Progress::ShowProblem(bool ask, const env::CExceptionBase& e, const env::CContextTrail& trail)
{
    CWorkProblemDlg dialog(ask, qvxui::ExceptionTextsOf(e, trail), kProblemIconId, m_sheet.GetSupportAction(), 0,
                           nullptr, false);
    return dialog.DoModal();
}

// ---------------------------------------------------------------------------

CImportEnc_WizPage_Upgrade::CImportEnc_WizPage_Upgrade(CImportEnc_WizSheet_Base& sheet)
    : CXPropPage(kWarningPageAnchors, int(std::size(kWarningPageAnchors)), kPageUpgrade,
                 WizardPageCaption(L"SENC Upgrade", kUpgradeUnit, 30).c_str(), true),
      m_sheet(sheet)
{
    SetTemplateSize(wxSize(kWizardPageWidth, kWizardPageHeight));
}

CImportEnc_WizPage_Upgrade::~CImportEnc_WizPage_Upgrade() = default;

// The four lines take the ids 11134 to 11137, between the title's 11133 and the warning icon's
// 11138. A fifth line would take the icon's id and confuse the lookups by id.
void CImportEnc_WizPage_Upgrade::CreateControls()
{
    wxPanel* p = GetPanel();
    CreateWarningIcons(p);
    // The title spans 60 to 420, clear of the warning icon on its left and of the program's icon
    // at 428.
    auto* title = new mfcx::CBigBoldFontWnd;
    title->Create(p, kTitleId, wxString(env::TranslateText(L"Warning: SENC Upgrade", kUpgradeUnit, 40)),
                  wxPoint(60, 18), wxSize(kWizardPageWidth - 120, 28));
    // Stacked by their texts once these are known (StackLines).
    for (int i = 0; i < 4; ++i)
        new wxStaticText(p, kFirstLineId + i, "", wxPoint(12, kUpgradeLinesTop + 48 * i),
                         wxSize(kWizardControlWidth, 44));
    CreateInstructionLine(p);
}

void CImportEnc_WizPage_Upgrade::StackLines()
{
    // The advice for an older SENC runs to three lines: each line as tall as
    // its text, so none is cut.
    StackLabels(GetPanel(), {kFirstLineId, kFirstLineId + 1, kFirstLineId + 2, kFirstLineId + 3}, kUpgradeLinesTop,
                kUpgradeLineGap);
}

// A new width can change how many lines a text breaks into, so the heights are worked out anew.
// Only the panel's own size event counts, so the labels resized by the stacking do not set it off
// again. The base's answer is returned unchanged.
bool CImportEnc_WizPage_Upgrade::WindowProc(wxEvent& event)
{
    const bool handled = CXPropPage::WindowProc(event);
    if (event.GetEventType() == wxEVT_SIZE && event.GetEventObject() == GetPanel())
        StackLines();
    return handled;
}

// The state is described afresh at each activation, so it follows the SENC as it is then and not
// as it was when the sheet was built.
bool CImportEnc_WizPage_Upgrade::OnSetActive()
{
    m_state = DescribeSencUpgrade(m_sheet.GetSencFolder(), m_sheet.InstructionText(kPageUpgrade));
    if (!CXPropPage::OnSetActive())
        return false;
    // With Finish alone there is no Next leading on to the pages that work on the SENC.
    m_sheet.SetWizardButtons(m_state.finishOnly ? mfcx::kWizardFinish : mfcx::kWizardNext, true);
    SetItemText(GetPanel(), kInstructionLineId, m_state.instruction);
    for (int i = 0; i < 4; ++i)
        SetItemText(GetPanel(), kFirstLineId + i, m_state.lines[i]);
    // Has to follow the texts, since the heights come from them; setting a text does not resize
    // the panel, so WindowProc would not do it.
    StackLines();
    return true;
}

int CImportEnc_WizPage_Upgrade::OnWizardNext()
{
    // When the exchange fails the answer is -1, which in MFC's OnWizardNext keeps the page on
    // screen; otherwise it is the page that the sheet's rules name.
    if (!ExchangeData(true))
        return -1;
    return m_sheet.NextPage(kPageUpgrade);
}

// ---------------------------------------------------------------------------

CImportEnc_WizPage_ConfirmDelete::CImportEnc_WizPage_ConfirmDelete(CImportEnc_WizSheet_Base& sheet)
    : CXPropPage(kWarningPageAnchors, int(std::size(kWarningPageAnchors)), kPageConfirmDelete,
                 WizardPageCaption(L"Deleting Cells", kConfirmDeleteUnit, 30).c_str(), true),
      m_sheet(sheet)
{
    SetTemplateSize(wxSize(kWizardPageWidth, kWizardPageHeight));
}

CImportEnc_WizPage_ConfirmDelete::~CImportEnc_WizPage_ConfirmDelete() = default;

// The page uses the upgrade page's anchor table. Its one text line has the id 11134, the same as
// that page's first line, so that row makes it grow to the right; the rows for the title and the
// other lines have no control here.
void CImportEnc_WizPage_ConfirmDelete::CreateControls()
{
    wxPanel* p = GetPanel();
    CreateWarningIcons(p);
    new wxStaticText(p, kWarningLineId, "", wxPoint(12, 64), wxSize(kWizardControlWidth, 40));
    CreateInstructionLine(p);
}

bool CImportEnc_WizPage_ConfirmDelete::OnSetActive()
{
    if (!CXPropPage::OnSetActive())
        return false;
    // This page itself deletes nothing: the cells go only when the delete page runs its work.
    m_sheet.SetWizardButtons(mfcx::kWizardNext, true);
    SetItemText(GetPanel(), kInstructionLineId, m_sheet.InstructionText(kPageConfirmDelete));
    SetItemText(GetPanel(), kWarningLineId,
            env::TranslateText(L"The selected cells will be permanently removed from your SENC.", kConfirmDeleteUnit,
                               50));
    return true;
}

int CImportEnc_WizPage_ConfirmDelete::OnWizardNext()
{
    if (!ExchangeData(true))
        return -1;
    return m_sheet.NextPage(kPageConfirmDelete);
}

// ---------------------------------------------------------------------------

CImportEnc_WizPage_Delete::CImportEnc_WizPage_Delete(CImportEnc_WizSheet_Base& sheet,
                                                     std::vector<std::shared_ptr<const s57::CCellDirectoryEntry>> cells)
    : CManage_WizPage_Progress(sheet, kPageDelete,
                               WizardPageCaption(L"Deleting Cells", kDeleteUnit, 30)),
      m_cells(std::move(cells))
{
}

CImportEnc_WizPage_Delete::~CImportEnc_WizPage_Delete() = default;

// Does all its work before returning and does not call ContinueAfterRun, so OnStartWork ends the
// run straight afterwards.
void CImportEnc_WizPage_Delete::Run()
{
    // Blank while the work runs, so that no instruction is shown before there is something to do.
    SetInstructionLine(std::wstring());
    // The deletion takes identifiers, not directory entries; null entries are left out here, so
    // the list can be shorter than m_cells or empty.
    std::vector<s57::SCellIdentifier> ids;
    for (const auto& entry : m_cells)
        if (entry)
            ids.push_back(entry->identifier);
    // The page passes itself along to the deletion, which is how the work reaches this page's log,
    // bars and problem dialog.
    s57::DeleteSencCells(m_sheet.GetSencFolder(), ids, *this);
    // Even a refused deletion counts: the cell manager's reload is harmless.
    m_sheet.SetChanged(true);
    m_sheet.SetWizardButtons(mfcx::kWizardFinish, true);
    SetInstructionLine(m_sheet.InstructionText(kPageDelete));
}

int CImportEnc_WizPage_Delete::OnWizardBack()
{
    return m_sheet.PreviousPage(kPageDelete);
}

// ---------------------------------------------------------------------------

CImportEnc_WizSheet_Delete::CImportEnc_WizSheet_Delete(
    const std::vector<std::shared_ptr<const s57::CCellDirectoryEntry>>& cells, const file::CFolderName& sencFolder,
    mfcx::CSupportAction* supportAction)
    : CImportEnc_RuleSheet(EWizard::Delete, sencFolder, supportAction),
      m_upgrade(std::make_shared<CImportEnc_WizPage_Upgrade>(*this)),
      m_confirm(std::make_shared<CImportEnc_WizPage_ConfirmDelete>(*this)),
      m_delete(std::make_shared<CImportEnc_WizPage_Delete>(*this, cells))
{
    // The pages were built with a reference to this sheet, whose base classes were complete by
    // then. The upgrade page is added first, so it is also where a failed search for the start
    // page ends up.
    AddPage(m_upgrade);
    AddPage(m_confirm);
    AddPage(m_delete);
    SetWizardMode();
    // Starts at position 1, the confirm page, or at 0 when the SENC calls for the upgrade page.
    ChooseStartPage(kPageConfirmDelete);
}

CImportEnc_WizSheet_Delete::~CImportEnc_WizSheet_Delete() = default;

// ---------------------------------------------------------------------------

CImportEnc_Nydra_WizSheet::CImportEnc_Nydra_WizSheet(const file::CFolderName& sencFolder,
                                                     mfcx::CSupportAction* supportAction,
                                                     const std::wstring& serviceAddress)
    : CImportEnc_RuleSheet(EWizard::UpdateService, sencFolder, supportAction),
      m_upgrade(std::make_shared<CImportEnc_WizPage_Upgrade>(*this)),
      m_options(std::make_shared<CImportEnc_Nydra_WizPage_Options>(*this)),
      m_download(std::make_shared<CImportEnc_Nydra_WizPage_Download>(*this, serviceAddress)),
      m_serviceAddress(serviceAddress)
{
    AddPage(m_upgrade);
    AddPage(m_options);
    AddPage(m_download);
    SetWizardMode();
    // Must stay after the three AddPage calls; the download page is not a start page, so the
    // options page is passed through first.
    ChooseStartPage(kPageNydraOptions);
}

CImportEnc_Nydra_WizSheet::~CImportEnc_Nydra_WizSheet() = default;

// Defined here and not in the header because the header only declares the options page's class,
// and calling into it needs the full definition.
bool CImportEnc_Nydra_WizSheet::PauseOnError() const
{
    return m_options->IsPauseOnErrorChecked();
}

int CImportEnc_Nydra_WizSheet::GetProvider() const
{
    return m_options->GetProvider();
}

} // namespace s57ui
