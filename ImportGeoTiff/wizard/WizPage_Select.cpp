// The wizard's image selection page. Its rows, their order and what the
// selection becomes are CGeoTiffSelectList's (geotiff/GeoTiffSelectList.h).
#include "wizard/GeoTiffWizSheet.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <mfcx/MessageBox.h>
#include <mfcx/RedrawLock.h>
#include <qvxui/ExceptionDlg.h>

#include <wx/dcmemory.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <any>
#include <iterator>

namespace rasui {

namespace selectpage {
namespace {

// Goes with every line constant below when a text is translated, through TS.
constexpr const wchar_t* kSelectUnit = L"ImportGeoTiff_WizPage_Select";
constexpr int kCaptionLine = 22;
constexpr int kBrowseTitleLine = 120;
constexpr int kFolderPromptLine = 121;
constexpr int kLargeImagesLine = 122;
constexpr int kScanningLine = 123;
constexpr int kNoDataLine = 124;
constexpr int kColumnTitleLine = 130;
constexpr uint32_t kSelectErrorIcon = 26009;

constexpr int kControlWidth = kGeoTiffPageWidth - 24;

using Page = CImportGeoTiff_WizPage_Select;

// Only controls with an id of their own can have a row here. The prompt above the folder edit is
// created with wxID_ANY and has none.
const mfcx::SAnchorRow kSelectAnchors[] = {{Page::kFolderEditId, 1, 0},      {Page::kFolderLineId, 1, 0},
                                           {Page::kVolumeLineId, 1, 0},      {Page::kResultLineId, 1, 0},
                                           {Page::kListId, 1, 1},            {Page::kLargeImagesLineId, 1, 2},
                                           {Page::kBottomLineId, 1, 2}};

std::wstring TS(const wchar_t* text, int line)
{
    return env::TranslateText(text, kSelectUnit, line);
}

// A null parent or an unknown id is passed over silently, so callers can hand in GetPanel()
// without testing it.
void SetLine(wxWindow* parent, int id, const std::wstring& text)
{
    if (wxWindow* w = parent ? parent->FindWindow(id) : nullptr)
        w->SetLabel(wxString(text));
}

// The rows' image: a small picture, a sea with a hill, on white (the mask
// colour).
wxBitmap ImageSheetImage()
{
    // White becomes transparent when OnInitDialog adds the picture to the list, so whatever should
    // show must be drawn in another colour.
    wxBitmap bitmap(16, 16);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(wxPen(wxColour(60, 60, 60)));
    dc.SetBrush(wxBrush(wxColour(150, 200, 240)));
    dc.DrawRectangle(1, 2, 14, 12);
    // Without this the hill would be outlined in the grey pen of the frame.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxColour(110, 170, 90)));
    const wxPoint hill[] = {{2, 13}, {6, 6}, {9, 10}, {11, 8}, {14, 13}};
    dc.DrawPolygon(int(std::size(hill)), hill);
    // The bitmap has to be released from the dc before it is used elsewhere, and here it is
    // returned while the dc still exists.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

} // namespace
} // namespace selectpage

using namespace selectpage;

// ---------------------------------------------------------------------------

CImportGeoTiff_WizPage_Select::CTiffListCtrl::~CTiffListCtrl() = default;

// Adds the highlight and the red text of images that cannot be installed, and leaves the drawing
// of the text to the base class. The row's look comes from the page's entries, not from the cell's
// own text.
void CImportGeoTiff_WizPage_Select::CTiffListCtrl::DrawCellText(wxDC& dc, const wxRect& rect, int item, int column,
                                                                int format)
{
    // The item data holds the entry's index in m_rows. The row number would be wrong here, because
    // sorting moves the rows but not the entries.
    const size_t entry = size_t(GetItemData(item));
    const CGeoTiffSelectList& rows = m_page.GetRows();
    // A row whose entry is not in m_rows is drawn plainly instead of reading past the end of the
    // entries.
    if (entry >= rows.GetEntries().size()) {
        CXListCtrl::DrawCellText(dc, rect, item, column, format);
        return;
    }
    // Kept to be put back at the end, since a colour set on the dc would otherwise carry over to
    // the next cell drawn with it.
    const wxColour text = dc.GetTextForeground(), background = dc.GetTextBackground();
    const bool focus = GetBody() && GetBody()->HasFocus();
    // IsHighlighted gets the whole selection besides this row's own state, which is why
    // OnSelectionChanged redraws the full list and not just the row that changed.
    if (rows.IsHighlighted(entry, IsSelected(item), focus, m_page.GetSelectedEntries())) {
        const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
        dc.SetBrush(wxBrush(highlight));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(rect);
        dc.SetTextBackground(highlight);
    }
    // Independent of the highlight, so a lit row that cannot be installed shows red text on the
    // highlight colour.
    if (rows.GetEntries()[entry].notInstallable)
        dc.SetTextForeground(wxColour(255, 0, 0));
    CXListCtrl::DrawCellText(dc, rect, item, column, format);
    dc.SetTextForeground(text);
    dc.SetTextBackground(background);
}

// ---------------------------------------------------------------------------

CImportGeoTiff_WizPage_Select::CImportGeoTiff_WizPage_Select(CImportGeoTiff_WizSheet& sheet, int namedFolderIndex,
                                                             mfcx::CSupportAction* supportAction)
    : CXPropPage(kSelectAnchors, int(std::size(kSelectAnchors)), kGeoTiffPageSelect,
                 TS(L"GEOTIFF Velmora - Select source data", kCaptionLine).c_str(), true),
      m_sheet(sheet),
      m_folder(0, 1, {}, TS(L"Path to GEOTIFF files", kBrowseTitleLine), namedFolderIndex, kScanStatusMessage,
               kFolderChangeMessage),
      m_supportAction(supportAction)
{
    SetTemplateSize(wxSize(kGeoTiffPageWidth, kGeoTiffPageHeight));
    // The search runs on the control's check thread; what it found comes
    // back owned by the check's last message.
    m_folder.SetDescribeFindings(
        [](const file::CFolderName& folder, const std::atomic<bool>& cancel, std::any& findings) {
            // The lambda captures nothing, so the search on the other thread works only on its
            // arguments and its own locals and never touches the page's members.
            std::vector<file::CFileName> found;
            std::wstring text = ScanGeoTiffFolder(folder, cancel, found);
            // With an empty text the findings stay unset, and OnScanStatus then shows the line for
            // no valid data and an empty list.
            if (!text.empty())
                findings = std::move(found);
            return text;
        });
}

CImportGeoTiff_WizPage_Select::~CImportGeoTiff_WizPage_Select() = default;

// Creates the controls only. The list gets its columns, image and event handlers later, in
// OnInitDialog, and its rows when a search reports.
void CImportGeoTiff_WizPage_Select::CreateControls()
{
    wxPanel* p = GetPanel();
    new wxStaticText(p, wxID_ANY,
                     wxString(TS(L"Enter the path to the folder that contains the GeoTIFF chart data that you want to "
                                L"install",
                                kFolderPromptLine)),
                     wxPoint(12, 8), wxSize(kControlWidth, 18));
    new wxTextCtrl(p, kFolderEditId, "", wxPoint(12, 28), wxSize(kControlWidth - 36, 28));
    new wxStaticText(p, kFolderLineId, "", wxPoint(12, 60), wxSize(kControlWidth, 16), wxST_NO_AUTORESIZE);
    new wxStaticText(p, kVolumeLineId, "", wxPoint(12, 78), wxSize(kControlWidth, 16), wxST_NO_AUTORESIZE);
    new wxStaticText(p, kResultLineId, "", wxPoint(12, 96), wxSize(kControlWidth, 16), wxST_NO_AUTORESIZE);
    // The list asks this page for the entries and the selection whenever it draws a cell. Its
    // parent is the panel, which deletes it as wxWidgets parents do with their children.
    auto* list = new CTiffListCtrl(*this);
    list->Create(p, kListId, wxPoint(12, 116), wxSize(kControlWidth, 190));
    m_list = list;
    new wxStaticText(p, kLargeImagesLineId,
                     wxString(TS(L"Large images will be repeatedly halved in size until they are less than 32768 "
                                L"pixels wide and high.",
                                kLargeImagesLine)),
                     wxPoint(12, 312), wxSize(kControlWidth, 36));
    new wxStaticText(p, kBottomLineId, "", wxPoint(12, 354), wxSize(kControlWidth, 18), wxST_NO_AUTORESIZE);
}

// The folder control is given the edit in both directions, because the call takes no save flag.
// Only the base class is told which way the exchange goes.
bool CImportGeoTiff_WizPage_Select::ExchangeData(bool save)
{
    if (auto* edit = GetPanel() ? dynamic_cast<wxTextCtrl*>(GetPanel()->FindWindow(kFolderEditId)) : nullptr)
        mfcx::DDX_FolderNameCtrl(edit, m_folder);
    return CXPropPage::ExchangeData(save);
}

bool CImportGeoTiff_WizPage_Select::OnInitDialog()
{
    const bool ok = CXPropPage::OnInitDialog();
    if (CTiffListCtrl* list = GetList()) {
        // FillList inserts its rows with image 0, so this picture has to be the first one added.
        list->GetSmallImages().Add(ImageSheetImage(), *wxWHITE);
        list->SetWindowStyleFlag(list->GetWindowStyleFlag() | wxCLIP_SIBLINGS);
        std::vector<mfcx::SColumnDescription> columns;
        for (size_t c = 0; c < CGeoTiffSelectList::kColumns; ++c)
            columns.push_back({TS(CGeoTiffSelectList::Columns()[c].title, kColumnTitleLine + int(c)),
                               CGeoTiffSelectList::Columns()[c].alignment, CGeoTiffSelectList::Columns()[c].width});
        list->AddColumns(columns.data(), int(columns.size()));
        list->SetStretchLastColumn(true);
        // The list's events are handled by the page, because the order, the buttons and the bottom
        // line depend on m_rows, which the page owns.
        list->Bind(wxEVT_LIST_COL_CLICK, &Page::OnColumnClick, this);
        list->Bind(wxEVT_LIST_ITEM_SELECTED, &Page::OnSelectionChanged, this);
        list->Bind(wxEVT_LIST_ITEM_DESELECTED, &Page::OnSelectionChanged, this);
        list->Bind(wxEVT_LIST_ITEM_ACTIVATED, &Page::OnDoubleClick, this);
    }
    // Every column ascending, in their order.
    m_rows = CGeoTiffSelectList();
    return ok;
}

// Takes the folder control's status messages, recognised by type and id together, and unpacks them
// for OnScanStatus. Everything else goes to the base class.
bool CImportGeoTiff_WizPage_Select::WindowProc(wxEvent& event)
{
    if (event.GetEventType() == mfcx::EVT_MFCX_APP_MESSAGE && event.GetId() == int(kScanStatusMessage)) {
        const auto& command = static_cast<wxCommandEvent&>(event);
        // Stays null for a message without findings or with findings of another type, since
        // any_cast on a pointer returns null instead of throwing. Otherwise it points into the
        // event and is good only during this call.
        const std::vector<file::CFileName>* found = nullptr;
        if (const auto* withFindings = dynamic_cast<const mfcx::CPathFindingsEvent*>(&event))
            found = std::any_cast<std::vector<file::CFileName>>(&withFindings->GetFindings());
        OnScanStatus(int(command.GetExtraLong()), command.GetString().ToStdWstring(), found);
        return true;
    }
    return CXPropPage::WindowProc(event);
}

// Shows one stage of a folder check at a time. For a folder with images, the valid state puts
// "Scanning..." in two lines, the volume state replaces the first, and the description state
// replaces the second and fills the list. Until the description arrives the active page has
// neither Back nor Next.
void CImportGeoTiff_WizPage_Select::OnScanStatus(int state, const std::wstring& text,
                                                 const std::vector<file::CFileName>* found)
{
    wxPanel* p = GetPanel();
    switch (state) {
    case mfcx::kPathInvalid:
        SetLine(p, kFolderLineId, text);
        SetLine(p, kVolumeLineId, L"");
        SetLine(p, kResultLineId, L"");
        ClearList();
        // The buttons belong to the sheet, so a message that arrives while another page is showing
        // must not change them. OnSetActive catches up later.
        if (IsActive() && GetSheet())
            GetSheet()->SetWizardButtons(0, true);
        break;
    case mfcx::kPathValid:
        SetLine(p, kFolderLineId, L"");
        SetLine(p, kVolumeLineId, TS(L"Scanning...", kScanningLine));
        SetLine(p, kResultLineId, TS(L"Scanning...", kScanningLine));
        ClearList();
        if (IsActive() && GetSheet())
            GetSheet()->SetWizardButtons(0, true);
        break;
    case mfcx::kPathVolume: SetLine(p, kVolumeLineId, text); break;
    case mfcx::kPathDescription:
        // Set whatever the search found, so a folder without images counts as searched too and
        // OnSetActive does not start a check for it again.
        m_searched = true;
        SetLine(p, kResultLineId, text.empty() ? TS(L"No valid data to install", kNoDataLine) : text);
        // Rows need both a text and findings. A text that comes without findings is still shown,
        // over an empty list.
        if (!text.empty() && found) {
            // Copied, because the files belong to the event and go with it.
            m_foundFiles = *found;
            FillList();
        } else {
            m_foundFiles.clear();
            ClearList();
        }
        // Must follow the filling or clearing, as the buttons and the bottom line are worked out
        // from the rows now in the list.
        UpdateControls();
        break;
    default: break;
    }
}

// Empties the control before m_rows, so that no row is left referring to an entry that is gone.
void CImportGeoTiff_WizPage_Select::ClearList()
{
    if (CTiffListCtrl* list = GetList())
        list->DeleteAllItems();
    m_rows.Clear();
}

// Rebuilds the list from m_foundFiles: entries into m_rows, one row for each entry, then the sort
// and the column widths.
void CImportGeoTiff_WizPage_Select::FillList()
{
    CTiffListCtrl* list = GetList();
    if (!list)
        return;
    const wxBusyCursor wait;
    const mfcx::CRedrawLock lock(list);
    // Comes before the folder is tested, so a folder refused below leaves an empty list and not
    // the rows of the previous one.
    ClearList();
    // The folder is looked at again because it may have changed or vanished since the search. The
    // root folder gets no rows.
    const std::wstring folder = m_folder.GetFolderName().AsString();
    if (!m_folder.IsValid() || folder.empty() || folder == L"/" || !m_folder.FolderExists())
        return;
    // Fill must come before the loop, which keeps a reference to the entries and relies on their
    // indexes staying put.
    m_rows.Fill(m_foundFiles);
    const std::vector<SImageEntry>& entries = m_rows.GetEntries();
    for (size_t e = 0; e < entries.size(); ++e) {
        const int row = list->InsertItem(list->GetItemCount(), L"", 0);
        // This index ties the row to its entry for good: sorting, drawing and GetSelectedEntries
        // all go through it. It has to be set before SortItems, which compares item data.
        list->SetItemData(row, uintptr_t(e));
        for (size_t column = 0; column < CGeoTiffSelectList::kColumns; ++column)
            list->SetItemText(row, int(column), CGeoTiffSelectList::CellText(entries[e], column));
    }
    list->SortItems([this](uintptr_t a, uintptr_t b) { return m_rows.Compare(size_t(a), size_t(b)); });
    // Scales, sizes and datums whole under whole titles ("1:225,0..." says
    // nothing).
    list->FitColumnsToTexts();
}

// Only the rows move. The entries keep their places in m_rows, so the indexes held as item data
// remain right and nothing has to be filled again.
void CImportGeoTiff_WizPage_Select::SortList()
{
    CTiffListCtrl* list = GetList();
    if (!list)
        return;
    const mfcx::CRedrawLock lock(list);
    list->SortItems([this](uintptr_t a, uintptr_t b) { return m_rows.Compare(size_t(a), size_t(b)); });
}

// Returns indexes into m_rows in the order of the rows on screen. If the rows hold the entries 2,
// 0, 1 and the first two are selected, the result is {2, 0}. Without a list it is empty.
std::vector<size_t> CImportGeoTiff_WizPage_Select::GetSelectedEntries() const
{
    std::vector<size_t> entries;
    if (CTiffListCtrl* list = GetList())
        for (int i = 0; i < list->GetItemCount(); ++i)
            if (list->IsSelected(i) && size_t(list->GetItemData(i)) < m_rows.GetEntries().size())
                entries.push_back(size_t(list->GetItemData(i)));
    return entries;
}

// Next is offered only when the selection can be installed, Back only when the sheet can go back
// from here. The buttons are left alone unless the page is active, whereas the bottom line is
// refreshed either way.
void CImportGeoTiff_WizPage_Select::UpdateControls()
{
    const std::vector<size_t> selected = GetSelectedEntries();
    if (IsActive() && GetSheet())
        GetSheet()->SetWizardButtons((m_sheet.CanGoBack(kGeoTiffPageSelect) ? mfcx::kWizardBack : 0) |
                                         (m_rows.IsInstallable(selected) ? mfcx::kWizardNext : 0),
                                     true);
    // An empty list gets an empty line; m_rows.BottomLine is asked only when there are rows.
    SetLine(GetPanel(), kBottomLineId, GetList() && GetList()->GetItemCount() > 0 ? m_rows.BottomLine(selected) : L"");
}

// A check is started here only while no search has reported yet, the folder control is attached
// and no job is under way, so a running search is not started over.
bool CImportGeoTiff_WizPage_Select::OnSetActive()
{
    const bool ok = CXPropPage::OnSetActive();
    // A page first shown after another (the store page) searches at once,
    // not at the control's next periodic look; later visits keep the list
    // and its selection.
    if (!m_searched && m_folder.IsAttached() && !m_folder.GetController().GetCurrentJob())
        m_folder.GetCheckTicker().Start(mfcx::CPathCheckController::kCheckDelay);
    // Needed on every visit, since scan messages that arrived while the page was hidden left the
    // buttons untouched.
    UpdateControls();
    return ok;
}

// ClickColumn changes the order kept in m_rows, and SortList then applies it to the rows. A
// negative column, which wxWidgets reports for a click outside the columns, is ignored.
void CImportGeoTiff_WizPage_Select::OnColumnClick(wxListEvent& event)
{
    if (event.GetColumn() < 0)
        return;
    m_rows.ClickColumn(size_t(event.GetColumn()));
    SortList();
}

void CImportGeoTiff_WizPage_Select::OnSelectionChanged(wxListEvent&)
{
    UpdateControls();
    // The rows lit with the selection change with it.
    if (CTiffListCtrl* list = GetList())
        list->Refresh();
}

// Applies the same test as OnWizardNext, so a double click on something that cannot be installed
// does nothing.
void CImportGeoTiff_WizPage_Select::OnDoubleClick(wxListEvent&)
{
    mfcx::CXPropSheet* sheet = GetSheet();
    if (!sheet || !m_rows.IsInstallable(GetSelectedEntries()))
        return;
    // The wizard's Next, pressed once the click is over.
    sheet->GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_BUTTON, mfcx::sheetid::kNext));
}

// Turns the selection into image groups for the sheet. The test is repeated here and not left to
// the state of the Next button, and -1 is returned in place of a page when it fails.
int CImportGeoTiff_WizPage_Select::OnWizardNext()
{
    const std::vector<size_t> selected = GetSelectedEntries();
    if (!m_rows.IsInstallable(selected))
        return -1;
    // The callback is how TakeSelection reports an image that fails: it shows the failure and
    // returns true only if the dialog was answered with Yes.
    const GeoTiffImageGroups groups =
        m_rows.TakeSelection(selected, [this](const env::CExceptionBase& failure, bool moreFollow) {
            const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
            return qvxui::ShowExceptionDlg(moreFollow, failure, trail, kSelectErrorIcon, m_supportAction, 0, nullptr,
                                           false) == mfcx::kIdAnswerYes;
        });
    // The sheet has both the groups and the datum flag before it is asked for the next page.
    m_sheet.SetImageGroups(groups);
    m_sheet.SetDatumNeeded(m_rows.IsDatumNeeded(selected));
    return m_sheet.GetNextPage(kGeoTiffPageSelect);
}

// Stores nothing in the sheet. The groups of an earlier Next stay there until the next one
// replaces them.
int CImportGeoTiff_WizPage_Select::OnWizardBack()
{
    return m_sheet.GetPreviousPage(kGeoTiffPageSelect);
}

} // namespace rasui
