/*
 * Ties the datum page's window to its CDatumPageModel and runs the two choice dialogs. When the
 * page becomes active, Refresh pulls the files through GetFiles into the model and fills the list
 * from the model's rows, item i standing for row i. The button handlers pass item positions to the
 * model together with the object picked in a dialog, then ShowRows and UpdateControls bring texts
 * and buttons in line. Next validates first and only then gives the model's choices to SetChoices.
 */
#include "wizard/WizPage_Datum.h"

#include <mfcx/MessageBox.h>
#include <mfcx/RedrawLock.h>

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/stattext.h>

#include <cstdint>
#include <iterator>

namespace geotiffui {

namespace {

// The list stretches both ways; OK and Cancel stay centred under it.
const mfcx::SAnchorRow kDatumDlgAnchors[] = {
    {CDatumDlg::kListId, 1, 1}, {mfcx::CXDialog::kIdOk, 3, 2}, {mfcx::CXDialog::kIdCancel, 3, 2}};
const mfcx::SAnchorRow kGridDlgAnchors[] = {
    {CGridDlg::kListId, 1, 1}, {mfcx::CXDialog::kIdOk, 3, 2}, {mfcx::CXDialog::kIdCancel, 3, 2}};
// The status line keeps to the bottom, the list grows, the buttons keep to
// the right edge.
const mfcx::SAnchorRow kPageAnchors[] = {{CWizPage_Datum::kStatusId, 1, 2},
                                         {CWizPage_Datum::kListId, 1, 1},
                                         {CWizPage_Datum::kSetDatumId, 2, 0},
                                         {CWizPage_Datum::kSetGridId, 2, 0}};

// A rectangle of the template in dialog units, in the window's pixels.
wxRect DialogRect(const wxWindow& window, int x, int y, int cx, int cy)
{
    // Dialog units follow the window's font: a quarter of the average character width across, an
    // eighth of the character height down. With characters of 8 by 16 pixels, the choice list at
    // 6, 6 sized 174 by 150 lands at 12, 12 and measures 348 by 300.
    return wxRect(window.ConvertDialogToPixels(wxPoint(x, y)), window.ConvertDialogToPixels(wxSize(cx, cy)));
}

} // namespace

// ---------------------------------------------------------------------------

CChoiceListDlg::CChoiceListDlg(const mfcx::SAnchorRow* anchors, size_t anchorCount, uint32_t templateId,
                               int listId, const wchar_t* caption, wxWindow* parent)
    : CXDialog(anchors, anchorCount, templateId, parent), m_listId(listId), m_caption(caption)
{
}

bool CChoiceListDlg::CreateFromTemplate()
{
    // The size stays at the default here because CreateControls sets it from the dialog-unit
    // constants.
    return CXDialog::Create(GetCreateParent(), wxString(m_caption), wxDefaultSize);
}

void CChoiceListDlg::CreateControls()
{
    // Sets the client area and not the outer size, so the title bar and borders take no room from
    // the controls. The width of 186 units is the list's 174 with a margin of 6 on either side.
    SetClientSize(ConvertDialogToPixels(wxSize(kDialogWidth, kDialogHeight)));
    const wxRect list = DialogRect(*this, 6, 6, 174, 150);
    // Sorted, with a vertical bar when the items need one; the toolkit's
    // list boxes always tell their parent and have no integral height.
    m_list = new wxListBox(this, m_listId, list.GetPosition(), list.GetSize(), 0, nullptr,
                           wxLB_SORT | wxLB_SINGLE | wxLB_NEEDED_SB | wxBORDER_SUNKEN | wxTAB_TRAVERSAL);
    const wxRect ok = DialogRect(*this, 41, 164, 50, 14);
    auto* okButton = new wxButton(this, kIdOk, "OK", ok.GetPosition(), ok.GetSize());
    okButton->SetDefault();
    const wxRect cancel = DialogRect(*this, 97, 164, 50, 14);
    new wxButton(this, kIdCancel, "Cancel", cancel.GetPosition(), cancel.GetSize());
    m_list->Bind(wxEVT_LISTBOX, &CChoiceListDlg::OnSelectionChange, this);
    m_list->Bind(wxEVT_LISTBOX_DCLICK, &CChoiceListDlg::OnDoubleClick, this);
    // Comes last because the centred position depends on the size set above.
    CentreOnParent();
}

bool CChoiceListDlg::OnInitDialog()
{
    CXDialog::OnInitDialog();
    FillList();
    // Filling the box selects nothing, so this first call leaves OK disabled until the user picks
    // an item.
    UpdateOk();
    return true;
}

// The box sorts its items, so a position in it says nothing about the order of adding; the index
// therefore travels as the item's client data. If "Tokyo" is added with 0 and "Adindan" with 1,
// Adindan stands at position 0 but still carries 1. The number itself is stored in the pointer,
// which points to nothing and must not be dereferenced or freed.
void CChoiceListDlg::AddItem(const std::wstring& text, size_t index)
{
    if (m_list)
        m_list->Append(wxString(text), reinterpret_cast<void*>(static_cast<uintptr_t>(index)));
}

void CChoiceListDlg::UpdateOk()
{
    if (wxWindow* ok = FindWindow(kIdOk))
        ok->Enable(m_list && m_list->GetSelection() != wxNOT_FOUND);
}

void CChoiceListDlg::OnSelectionChange(wxCommandEvent& event)
{
    UpdateOk();
    // Lets the event travel on to other handlers after this one.
    event.Skip();
}

void CChoiceListDlg::OnDoubleClick(wxCommandEvent&)
{
    OnOK();
}

// Answers true for OK even when OnOK leaves the dialog open, as it does without a selection or
// when validation fails.
bool CChoiceListDlg::OnDialogButton(int id)
{
    if (id != kIdOk)
        return false;
    OnOK();
    return true;
}

void CChoiceListDlg::OnOK()
{
    const int selection = m_list ? m_list->GetSelection() : wxNOT_FOUND;
    if (selection == wxNOT_FOUND)
        return;
    // Turns the sorted position back into the index given to AddItem, which is what GetDatum and
    // GetGrid look up in their vectors.
    m_chosen = int(reinterpret_cast<uintptr_t>(m_list->GetClientData(unsigned(selection))));
    if (Validate() && TransferDataFromWindow())
        EndDialog(kIdOk);
}

// ---------------------------------------------------------------------------

CDatumDlg::CDatumDlg(std::shared_ptr<dag::CLatLonFormatterDB> database, wxWindow* parent)
    : CChoiceListDlg(kDatumDlgAnchors, std::size(kDatumDlgAnchors), kTemplateId, kListId, L"Horizontal Datum", parent),
      m_database(std::move(database))
{
}

CDatumDlg::~CDatumDlg() = default;

void CDatumDlg::FillList()
{
    // Without a database the list stays empty, nothing can be selected, and Cancel is the way out.
    if (!m_database)
        return;
    for (const DatumPtr& datum : DatumsToOffer(*m_database))
        AddDatum(datum);
}

void CDatumDlg::AddDatum(const DatumPtr& datum)
{
    // The size before push_back is the slot the datum is about to take: 0 for the first, 1 for the
    // second. Swapping the two lines would make every index one too high.
    AddItem(DatumListText(*datum), m_datums.size());
    m_datums.push_back(datum);
}

DatumPtr CDatumDlg::GetDatum() const
{
    const int chosen = GetChosenIndex();
    // While nothing has been chosen the index is -1 and the answer is a null pointer, not an
    // access outside the vector.
    return chosen >= 0 && size_t(chosen) < m_datums.size() ? m_datums[size_t(chosen)] : DatumPtr();
}

// ---------------------------------------------------------------------------

CGridDlg::CGridDlg(std::shared_ptr<dag::CLatLonFormatterDB> database, const std::wstring& datumCode,
                   wxWindow* parent)
    : CChoiceListDlg(kGridDlgAnchors, std::size(kGridDlgAnchors), kTemplateId, kListId, L"Projection (Grid)", parent),
      m_database(std::move(database)), m_datumCode(datumCode)
{
}

CGridDlg::~CGridDlg() = default;

void CGridDlg::FillList()
{
    if (!m_database)
        return;
    for (const GridPtr& grid : GridsToOffer(*m_database, m_datumCode)) {
        // As in AddDatum, the index is taken before the grid is appended, so item data and m_grids
        // stay in step.
        AddItem(grid->Name(), m_grids.size());
        m_grids.push_back(grid);
    }
}

GridPtr CGridDlg::GetGrid() const
{
    const int chosen = GetChosenIndex();
    return chosen >= 0 && size_t(chosen) < m_grids.size() ? m_grids[size_t(chosen)] : GridPtr();
}

// ---------------------------------------------------------------------------

CWizPage_Datum::CWizPage_Datum(mfcx::CXPropSheet& owner, const std::wstring& completionText,
                               std::shared_ptr<dag::CLatLonFormatterDB> database)
    : CXPropPage(kPageAnchors, int(std::size(kPageAnchors)), kTemplateId, L"Choose horizontal datum and grid", true),
      m_owner(owner),
      m_completionText(completionText),
      m_database(std::move(database))
{
}

CWizPage_Datum::~CWizPage_Datum() = default;

void CWizPage_Datum::CreateControls()
{
    wxPanel* p = GetPanel();
    SetTemplateSize(p->ConvertDialogToPixels(wxSize(kPageWidth, kPageHeight)));
    const wxRect text = DialogRect(*p, 7, 5, 311, 24);
    new wxStaticText(p, wxID_ANY,
                     "Some of the geotiff files you want to install do not specify horizontal datum or grid.\n"
                     "Choose which horizontal datum and grid to use for these files.\n"
                     "Not all files require a grid.",
                     text.GetPosition(), text.GetSize(), wxST_NO_AUTORESIZE);
    const wxRect list = DialogRect(*p, 6, 30, 252, 168);
    auto* listCtrl = new mfcx::CXListCtrl;
    listCtrl->Create(p, kListId, list.GetPosition(), list.GetSize());
    // The panel owns the list as its child window. m_list is a weak reference that turns null when
    // the window is destroyed, which is why users of GetList check for null.
    m_list = listCtrl;
    const wxRect setDatum = DialogRect(*p, 264, 30, 56, 14);
    auto* datumButton = new wxButton(p, kSetDatumId, "Set Datum...", setDatum.GetPosition(), setDatum.GetSize());
    const wxRect setGrid = DialogRect(*p, 264, 52, 56, 14);
    auto* gridButton = new wxButton(p, kSetGridId, "Set Grid...", setGrid.GetPosition(), setGrid.GetSize());
    const wxRect status = DialogRect(*p, 7, 208, 312, 8);
    // Starts empty; UpdateControls writes the text from the model's state.
    new wxStaticText(p, kStatusId, "", status.GetPosition(), status.GetSize(), wxST_NO_AUTORESIZE);
    datumButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSetDatum(); });
    gridButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSetGrid(); });
}

bool CWizPage_Datum::OnInitDialog()
{
    CXPropPage::OnInitDialog();
    // The list draws whole rows selected and clips its siblings by itself.
    if (mfcx::CXListCtrl* list = GetList()) {
        const auto& columns = DatumPageColumns();
        // Columns are added in the order of DatumPageColumns, and ShowRows addresses them by the
        // kColumn constants, so the two must agree.
        list->AddColumns(columns.data(), int(columns.size()));
        // The names are paths: a long one keeps its file name in view.
        list->SetPathColumn(kColumnName);
        // Both events are needed, since clearing a selection may select nothing else. Moving it
        // can run UpdateControls twice, which does no harm because it works from the whole current
        // selection each time.
        list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { UpdateControls(); });
        list->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { UpdateControls(); });
        list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { OnSetDatum(); });
    }
    return true;
}

bool CWizPage_Datum::OnSetActive()
{
    if (!CXPropPage::OnSetActive())
        return false;
    // The rows are made afresh on every activation, since the wizard's files may have changed
    // while another page was showing. Buttons and status depend on these rows and so follow after.
    Refresh();
    UpdateControls();
    return true;
}

void CWizPage_Datum::Refresh()
{
    mfcx::CXListCtrl* list = GetList();
    // Held until the function returns, so that emptying, refilling and ShowRows appear as one
    // redraw. It is a pointer because there may be no list to lock.
    std::unique_ptr<mfcx::CRedrawLock> lock;
    if (list) {
        lock = std::make_unique<mfcx::CRedrawLock>(list);
        list->DeleteAllItems();
    }
    m_model.Clear();
    DatumAndGridMap files;
    GetFiles(files);
    m_model.Refresh(files, ShowAllFiles());
    // The model is already up to date here; without a list only the display is left out.
    if (!list)
        return;
    // Each row is appended at the end, which keeps item i on row i. Only the name is set here;
    // ShowRows writes the other columns.
    for (const CDatumPageModel::Row& row : m_model.GetRows())
        list->InsertItem(list->GetItemCount(), row[kColumnName]);
    ShowRows();
}

void CWizPage_Datum::ShowRows()
{
    mfcx::CXListCtrl* list = GetList();
    if (!list)
        return;
    const auto& rows = m_model.GetRows();
    // Stops at the shorter of model and list, so neither is read past its end. Cells are written
    // only where the text differs: a datum set on one file out of many leaves the other files'
    // cells untouched.
    for (size_t i = 0; i < rows.size() && int(i) < list->GetItemCount(); ++i)
        for (int column = kColumnDatum; column < kColumnCount; ++column)
            if (list->GetItemText(int(i), column) != rows[i][size_t(column)])
                list->SetItemText(int(i), column, rows[i][size_t(column)]);
    // Datum, grid and citation whole; the paths give way (keeping their
    // file names).
    list->FitColumnsToTexts();
}

// Because items and model rows share their numbering, the result can go to the model as it is.
// Without a list it is empty.
std::vector<int> CWizPage_Datum::GetSelectedItems() const
{
    std::vector<int> selected;
    if (mfcx::CXListCtrl* list = GetList())
        for (int i = 0; i < list->GetItemCount(); ++i)
            if (list->IsSelected(i))
                selected.push_back(i);
    return selected;
}

std::vector<int> CWizPage_Datum::GetGridCandidates() const
{
    return m_model.GetGridCandidates(GetSelectedItems());
}

void CWizPage_Datum::UpdateControls()
{
    // The wizard buttons belong to the sheet and are shared by its pages, so a page that is not
    // showing must not change them.
    if (IsActive())
        m_owner.SetWizardButtons(m_model.GetWizardButtons(), true);
    wxPanel* p = GetPanel();
    if (!p)
        return;
    if (wxWindow* status = p->FindWindow(kStatusId))
        status->SetLabel(wxString(m_model.GetStatusText(m_completionText)));
    // Read once, so both buttons are judged on the same selection.
    const std::vector<int> selected = GetSelectedItems();
    if (wxWindow* setDatum = p->FindWindow(kSetDatumId))
        setDatum->Enable(m_model.CanSetDatum(selected));
    if (wxWindow* setGrid = p->FindWindow(kSetGridId))
        setGrid->Enable(!m_model.GetGridCandidates(selected).empty());
}

void CWizPage_Datum::FocusList()
{
    // The list may have an inner body window, which then has to take the keyboard focus; otherwise
    // the list control takes it itself.
    if (mfcx::CXListCtrl* list = GetList())
        (list->GetBody() ? list->GetBody() : list)->SetFocus();
}

void CWizPage_Datum::OnSetDatum()
{
    CDatumDlg dialog(m_database, GetPanel());
    if (dialog.DoModal() == mfcx::CXDialog::kIdOk) {
        // The dialog is modal, so the selection is still the one the user had when opening it.
        // GetDatum is read only on this OK path.
        m_model.SetDatum(GetSelectedItems(), dialog.GetDatum());
        // Updates the texts in place instead of calling Refresh, which would delete the items and
        // with them the selection.
        ShowRows();
        UpdateControls();
    }
    // Also reached after Cancel, so the keyboard returns to the list either way.
    FocusList();
}

void CWizPage_Datum::OnSetGrid()
{
    // Asked before any dialog opens: the model either refuses the selection, which is reported as
    // mixed datums, or names the rows to set and the datum code that the grid dialog is built
    // with.
    const CDatumPageModel::SGridRequest request = m_model.PrepareGrid(GetSelectedItems());
    if (request.refused) {
        mfcx::ShowMessageBox(MixedDatumsText(), mfcx::kMbOk | mfcx::kMbIconError);
        return;
    }
    CGridDlg dialog(m_database, request.datumCode, GetPanel());
    if (dialog.DoModal() == mfcx::CXDialog::kIdOk) {
        // The grid goes to the rows the model answered with, not to the raw selection.
        m_model.SetGrid(request.rows, dialog.GetGrid());
        ShowRows();
        UpdateControls();
    }
    FocusList();
}

bool CWizPage_Datum::ExchangeData(bool save)
{
    // The check applies only when saving; loading goes straight to the base class. An empty
    // message means that the choices are valid.
    if (save) {
        const std::wstring message = m_model.ValidationMessage();
        if (!message.empty()) {
            mfcx::ShowMessageBox(message, mfcx::kMbOk | mfcx::kMbIconError);
            return false;
        }
    }
    return CXPropPage::ExchangeData(save);
}

int CWizPage_Datum::OnWizardNext()
{
    // Validation comes before SetChoices, so the wizard's records stay unchanged while the page
    // refuses to go on.
    if (!ExchangeData(true))
        return -1;
    SetChoices(m_model.GetChoices());
    return 0;
}

} // namespace geotiffui
