// The BSB wizard's two working pages: the chart list (the source scan) and
// the run. What they decide is CBsbSelectList's and CBsbWizardState's.
#include "wizard/BsbWizSheet.h"

#include <env/ContextScope.h>
#include <file/FileName.h>
#include <mfcx/RedrawLock.h>
#include <ras/NativeFormat.h>
#include <ras/RencFolderName.h>

#include <wx/dcmemory.h>
#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <iterator>
#include <set>

namespace rasui {

namespace {

// The unit and line numbers are passed to TranslateText and to the context scope of the scan. The
// Select and Install pages have a unit each, so equal line numbers in the two would not clash.
constexpr const wchar_t* kSelectPageUnit = L"ImportBsb_WizPage_Select";
constexpr int kScanContextLine = 212;
// The column titles' lines, one per column from the first.
constexpr int kColumnTitleLine = 230;
constexpr int kSelectCaptionLine = 60;
constexpr const wchar_t* kInstallPageUnit = L"ImportBsb_WizPage_Install";
constexpr int kInstallCaptionLine = 40;

// The ids must match those given to the controls in CreateControls. This page has one progress
// bar, so there are no rows for the batch bar or the percentages.
const mfcx::SAnchorRow kSelectAnchors[] = {{CManage_WizPage_Progress::kBottomLineId, 1, 2},
                                           {CImportBsb_WizPage_Select::kListId, 1, 1},
                                           {CImportBsb_WizPage_Select::kSelectLineId, 0, 2},
                                           {qvxui::kActionTextId, 1, 2},
                                           {qvxui::kOperationBarId, 1, 2},
                                           {qvxui::kLogViewId, 1, 2}};

// Here the log view takes the place that the chart list has on the Select page, and both bars have
// a percentage text beside them.
const mfcx::SAnchorRow kInstallAnchors[] = {{qvxui::kLogViewId, 1, 1},
                                            {qvxui::kOperationBarId, 1, 2},
                                            {qvxui::kBatchBarId, 1, 2},
                                            {qvxui::kActionTextId, 1, 2},
                                            {qvxui::kOperationPercentId, 2, 2},
                                            {qvxui::kBatchPercentId, 2, 2},
                                            {CManage_WizPage_Progress::kBottomLineId, 1, 2}};

// The rows' image (strip 26046): a small chart sheet, sea and land within
// a neat line, on white (the mask colour).
wxBitmap ChartSheetImage()
{
    // The sheet's rectangle covers x 1 to 14 and y 2 to 13. What stays white is the border around
    // it, which the mask then makes transparent; none of the drawing colours is white, so the
    // sheet itself has no holes.
    wxBitmap bitmap(16, 16);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(wxPen(wxColour(60, 60, 60)));
    dc.SetBrush(wxBrush(wxColour(170, 210, 240)));
    dc.DrawRectangle(1, 2, 14, 12);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxColour(240, 220, 150)));
    const wxPoint land[] = {{2, 3}, {9, 3}, {7, 6}, {4, 8}, {2, 9}};
    dc.DrawPolygon(int(std::size(land)), land);
    dc.SetPen(wxPen(wxColour(40, 90, 160)));
    dc.DrawLine(8, 10, 13, 8);
    // The bitmap has to be released from the device context before it is handed out and used
    // elsewhere.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// The store's logs for one run of a working page: the day's run log is
// closed when the run ends, however it ends, so that another run on the
// store can write it.
class CRunLogScope {
public:
    // Opening in the constructor and closing in the destructor covers early returns and exceptions
    // alike. The sheet must outlive the scope.
    explicit CRunLogScope(CImportBsb_WizSheet& sheet) : m_sheet(sheet) { m_sheet.EnableLogging(ras::CNativeFormat::BSB); }
    ~CRunLogScope() { m_sheet.DisableLogging(); }
    // A copy would close the log a second time, and possibly while the first scope still writes to
    // it.
    CRunLogScope(const CRunLogScope&) = delete;
    CRunLogScope& operator=(const CRunLogScope&) = delete;

private:
    CImportBsb_WizSheet& m_sheet;
};

// Does nothing when the panel is not created yet or has no control with this id.
void SetPageLine(wxPanel* panel, int id, const std::wstring& text)
{
    if (wxWindow* line = panel ? panel->FindWindow(id) : nullptr)
        line->SetLabel(wxString(text));
}

} // namespace

// ---------------------------------------------------------------------------

CImportBsb_WizPage_Select::CImportBsb_WizPage_Select(CImportBsb_WizSheet& sheet, mfcx::CSupportAction* supportAction)
    : CManage_WizPage_Progress(
          kSelectAnchors, int(std::size(kSelectAnchors)), &sheet, kPageSelect, supportAction,
          env::TranslateText(L"BSB Velmora - Update Portfolio", kSelectPageUnit, kSelectCaptionLine).c_str()),
      m_sheet(sheet)
{
    SetTemplateSize(wxSize(kBsbPageWidth, kBsbPageHeight));
}

CImportBsb_WizPage_Select::~CImportBsb_WizPage_Select() = default;

void CImportBsb_WizPage_Select::CreateControls()
{
    wxPanel* p = GetPanel();
    // The panel owns the list once Create has run. m_list is a weak reference that turns null when
    // the window is destroyed, which is why the methods test GetList() before using it.
    auto* list = new mfcx::CXListCtrl;
    list->Create(p, kListId, wxPoint(12, 8), wxSize(kBsbControlWidth, 188));
    m_list = list;
    // Without wxST_NO_AUTORESIZE a new label would resize the control to its text, and the line
    // would lose its full width.
    new wxStaticText(p, qvxui::kActionTextId, "", wxPoint(12, 202), wxSize(kBsbControlWidth, 16), wxST_NO_AUTORESIZE);
    new wxGauge(p, qvxui::kOperationBarId, 100, wxPoint(12, 220), wxSize(kBsbControlWidth, 12));
    CreateLogView(wxPoint(12, 236), wxSize(kBsbControlWidth, 40));
    new wxStaticText(p, kSelectLineId, "<< Description of what action to take next >>", wxPoint(12, 282),
                     wxSize(kBsbControlWidth, 16), wxST_NO_AUTORESIZE);
    new wxStaticText(p, kBottomLineId, "", wxPoint(12, 300), wxSize(kBsbControlWidth, 16), wxST_NO_AUTORESIZE);
}

bool CImportBsb_WizPage_Select::OnInitDialog()
{
    const bool ok = CManage_WizPage_Progress::OnInitDialog();
    if (mfcx::CXListCtrl* list = GetList()) {
        // This is the first image added here; FillList gives every row image index 0.
        list->GetSmallImages().Add(ChartSheetImage(), *wxWHITE);
        // The columns have to exist before the first Run, which reads their widths and sets their
        // titles again.
        std::vector<mfcx::SColumnDescription> columns;
        for (const CBsbSelectList::SColumn& c : CBsbSelectList::Columns())
            columns.push_back({c.title, c.rightAligned ? 2 : 0, c.width});
        list->AddColumns(columns.data(), int(columns.size()));
        // Selecting and deselecting share one handler, because it looks at the whole selection and
        // not at the row that changed.
        list->Bind(wxEVT_LIST_COL_CLICK, &CImportBsb_WizPage_Select::OnColumnClick, this);
        list->Bind(wxEVT_LIST_ITEM_SELECTED, &CImportBsb_WizPage_Select::OnSelectionChanged, this);
        list->Bind(wxEVT_LIST_ITEM_DESELECTED, &CImportBsb_WizPage_Select::OnSelectionChanged, this);
        list->Bind(wxEVT_LIST_ITEM_ACTIVATED, &CImportBsb_WizPage_Select::OnDoubleClick, this);
    }
    // A new order: every column ascending, the columns in their order.
    m_rows = CBsbSelectList();
    return ok;
}

// An item's index in the list is also its row index in m_rows. FillList and ShowRows keep the two
// in step, and TakeSelection depends on it.
std::vector<size_t> CImportBsb_WizPage_Select::GetSelectedRows() const
{
    std::vector<size_t> rows;
    if (mfcx::CXListCtrl* list = GetList())
        for (int i = 0; i < list->GetItemCount(); ++i)
            if (list->IsSelected(i))
                rows.push_back(size_t(i));
    return rows;
}

void CImportBsb_WizPage_Select::SetButtons()
{
    // While the page is running the buttons are left alone; Run sets them itself at its end.
    if (!IsActive() || IsRunning() || !GetSheet())
        return;
    const bool any = GetList() && GetList()->GetSelectedCount() > 0;
    GetSheet()->SetWizardButtons(mfcx::kWizardBack | (any ? mfcx::kWizardNext : 0), false);
}

bool CImportBsb_WizPage_Select::OnSetActive()
{
    // Bases chosen on an earlier visit are dropped first, even if the base class then refuses the
    // activation. OnWizardNext hands the state to TakeSelection for the new choice.
    m_sheet.GetState().basesToInstall.clear();
    if (!CManage_WizPage_Progress::OnSetActive())
        return false;
    SetButtons();
    SetPageLine(GetPanel(), kSelectLineId, CBsbSelectList::BottomLine(false));
    return true;
}

void CImportBsb_WizPage_Select::Run()
{
    const env::CContextScope scope(L"Bulding a list of charts from the source", std::wstring(), kSelectPageUnit,
                                   kScanContextLine);
    // Declared ahead of the scan so that the log is open for all of it and is closed on leaving
    // Run.
    const CRunLogScope runLog(m_sheet);
    if (mfcx::CXListCtrl* list = GetList()) {
        std::vector<mfcx::SColumnRecord> records;
        for (size_t column = 0; column < CBsbSelectList::kColumns; ++column) {
            const CBsbSelectList::SColumn& c = CBsbSelectList::Columns()[column];
            records.push_back({-1, env::TranslateText(c.title, kSelectPageUnit, kColumnTitleLine + int(column)),
                               c.rightAligned ? mfcx::kColumnRight : mfcx::kColumnLeft,
                               list->GetColumnWidth(int(column))});
        }
        list->SetColumns(records.data(), int(records.size()));
        list->DeleteAllItems();
    }
    // List, rows and chosen bases are all emptied before the scan, so a scan that breaks off
    // leaves nothing from the folder scanned before.
    m_rows.Clear();
    m_sheet.GetState().basesToInstall.clear();

    // The new source is kept only when its scan succeeded.
    auto source = std::make_shared<CSource_BSB>(m_sheet.GetState().sourceFolder);
    // The page itself is passed to the scan. If this call throws, the rows are not filled and the
    // list stays empty.
    source->Scan(*this);
    m_rows.Fill(std::move(source));
    FillList();
    // The list has just been rebuilt and nothing in it is selected, so only Back is offered. Next
    // comes with the first selection, through OnSelectionChanged.
    if (GetSheet())
        GetSheet()->SetWizardButtons(mfcx::kWizardBack, false);
}

// Inserts one item per row with the first column's text, then lets ShowRows write every column.
// The columns are fitted last, when all texts are in place. The busy cursor and the redraw lock
// end with the method.
void CImportBsb_WizPage_Select::FillList()
{
    mfcx::CXListCtrl* list = GetList();
    if (!list)
        return;
    const wxBusyCursor wait;
    const mfcx::CRedrawLock lock(list);
    list->DeleteAllItems();
    for (size_t row = 0; row < m_rows.GetRowCount(); ++row)
        list->InsertItem(int(row), m_rows.GetText(row, 0), 0);
    ShowRows();
    list->FitColumnsToTexts();
}

// Only rewrites texts, so the list must already hold one item for each row. This lets a sort reuse
// the items instead of inserting them again. The caller has checked that the list exists.
void CImportBsb_WizPage_Select::ShowRows()
{
    mfcx::CXListCtrl* list = GetList();
    for (size_t row = 0; row < m_rows.GetRowCount(); ++row)
        for (size_t column = 0; column < CBsbSelectList::kColumns; ++column)
            list->SetItemText(int(row), int(column), m_rows.GetText(row, column));
}

void CImportBsb_WizPage_Select::OnColumnClick(wxListEvent& event)
{
    mfcx::CXListCtrl* list = GetList();
    // wxWidgets reports column -1 for a click outside the columns, which would become a huge index
    // when cast to size_t.
    if (!list || event.GetColumn() < 0)
        return;
    // The selection stays with its source files (the rows' file indices).
    std::set<size_t> selectedFiles;
    // Must be collected before ClickColumn, since afterwards the row numbers stand for other
    // files. If the rows hold files 5, 3, 9 with file 5 selected and the click sorts them to 3, 5,
    // 9, the selection moves from row 0 to row 1.
    for (size_t row = 0; row < m_rows.GetRowCount(); ++row)
        if (list->IsSelected(int(row)))
            selectedFiles.insert(m_rows.GetFileIndex(row));
    m_rows.ClickColumn(size_t(event.GetColumn()));
    const mfcx::CRedrawLock lock(list);
    ShowRows();
    // Every row is set, not just the selected ones, because the items kept the selection of the
    // old order.
    for (size_t row = 0; row < m_rows.GetRowCount(); ++row)
        list->SelectItem(int(row), selectedFiles.count(m_rows.GetFileIndex(row)) != 0);
}

// Updates the Next button and the hint line together, so both follow whether at least one row is
// selected.
void CImportBsb_WizPage_Select::OnSelectionChanged(wxListEvent&)
{
    SetButtons();
    SetPageLine(GetPanel(), kSelectLineId, CBsbSelectList::BottomLine(GetList() && GetList()->GetSelectedCount() > 0));
}

// The list also sends this event for the Enter key. It is ignored without a selection or during a
// run, the same conditions under which SetButtons would not offer Next.
void CImportBsb_WizPage_Select::OnDoubleClick(wxListEvent&)
{
    mfcx::CXListCtrl* list = GetList();
    mfcx::CXPropSheet* sheet = GetSheet();
    // QueueEvent takes over the event, so it must be created with new and not deleted here.
    if (!list || list->GetSelectedCount() == 0 || !sheet || IsRunning())
        return;
    // The wizard's Next, pressed once the click is over.
    sheet->GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_BUTTON, mfcx::sheetid::kNext));
}

int CImportBsb_WizPage_Select::OnWizardNext()
{
    // TakeSelection writes the choice into the shared state, and its result is returned to the
    // sheet as the outcome of Next.
    return m_rows.TakeSelection(GetSelectedRows(), m_sheet.GetState());
}

int CImportBsb_WizPage_Select::OnWizardBack()
{
    return m_sheet.GetPreviousPage(kPageSelect);
}

// ---------------------------------------------------------------------------

CImportBsb_WizPage_Install::CImportBsb_WizPage_Install(CImportBsb_WizSheet& sheet,
                                                       mfcx::CSupportAction* supportAction)
    : CManage_WizPage_Progress(
          kInstallAnchors, int(std::size(kInstallAnchors)), &sheet, kPageInstall, supportAction,
          env::TranslateText(L"BSB Velmora - Updating Portfolio", kInstallPageUnit, kInstallCaptionLine).c_str()),
      m_sheet(sheet)
{
    SetTemplateSize(wxSize(kBsbPageWidth, kBsbPageHeight));
}

CImportBsb_WizPage_Install::~CImportBsb_WizPage_Install() = default;

// Each bar is 616 - 60 = 556 wide and ends at x 568. Its percentage text runs from 580 to 628, the
// same right edge as the log view.
void CImportBsb_WizPage_Install::CreateControls()
{
    wxPanel* p = GetPanel();
    CreateLogView(wxPoint(12, 8), wxSize(kBsbControlWidth, 190));
    new wxStaticText(p, qvxui::kActionTextId, "", wxPoint(12, 206), wxSize(kBsbControlWidth, 16), wxST_NO_AUTORESIZE);
    new wxGauge(p, qvxui::kOperationBarId, 100, wxPoint(12, 228), wxSize(kBsbControlWidth - 60, 14));
    new wxStaticText(p, qvxui::kOperationPercentId, "", wxPoint(kBsbControlWidth - 36, 226), wxSize(48, 16),
                     wxST_NO_AUTORESIZE | wxALIGN_RIGHT);
    new wxGauge(p, qvxui::kBatchBarId, 100, wxPoint(12, 250), wxSize(kBsbControlWidth - 60, 14));
    new wxStaticText(p, qvxui::kBatchPercentId, "", wxPoint(kBsbControlWidth - 36, 248), wxSize(48, 16),
                     wxST_NO_AUTORESIZE | wxALIGN_RIGHT);
    new wxStaticText(p, kBottomLineId, "", wxPoint(12, 290), wxSize(kBsbControlWidth, 20), wxST_NO_AUTORESIZE);
}

// Takes all its input from the state that the earlier pages filled: the store, the options, the
// bases and the updates. The log scope is declared before the portfolio, so the portfolio is
// destroyed and its lock released before the log is closed.
void CImportBsb_WizPage_Install::Run()
{
    const CRunLogScope runLog(m_sheet);
    // Passes on the pause option from the Options page, and has to come before the portfolio runs
    // to have an effect on it.
    SetAskOnProblem(m_sheet.GetPauseOnError());
    CBsbWizardState& state = m_sheet.GetState();
    // The portfolio holds the store's writer lock for as long as it lives.
    ras::CPortfolio_BSB portfolio(ras::CRencFolderName(file::CFolderName(state.GetStoreFolder())),
                                  m_sheet.GetScaleTo200Microns(), m_sheet.GetAntiAlias(), state.basesToInstall,
                                  state.updatesToApply);
    portfolio.Run(*this);
    // The counted operations are an upper bound: a finished run shows the
    // whole batch done.
    if (!IsAborted())
        CompleteAll();
    if (mfcx::CXPropSheet* sheet = GetSheet()) {
        // An aborted run offers Back alone. A completed one adds Finish when the state has a
        // source folder and Next when it has none.
        uint32_t buttons = mfcx::kWizardBack;
        if (!IsAborted())
            buttons |= m_sheet.HasSourceFolder() ? mfcx::kWizardFinish : mfcx::kWizardNext;
        sheet->SetWizardButtons(buttons, false);
    }
}

int CImportBsb_WizPage_Install::OnWizardNext()
{
    // Reached when Run offered Next; the sheet then decides which page follows.
    return m_sheet.GetNextPage(kPageInstall);
}

int CImportBsb_WizPage_Install::OnWizardBack()
{
    return m_sheet.GetPreviousPage(kPageInstall);
}

} // namespace rasui
