#include "wizard/CellManagerDlg.h"

#include "wizard/ImportEncWizSheets.h"
#include "wizard/InstallWizSheet.h"

#include <env/ContextScope.h>
#include <mfcx/DlgPositioner.h>
#include <mfcx/MessageBox.h>
#include <mfcx/XWinApp.h>
#include <pvcui/LatLonFmtGeodetic.h>
#include <pvcui/LatLonFormatterDB.h>
#include <qvx/ProfileLocalMachine.h>
#include <winx/ApplicationMutex.h>

#include <wx/button.h>

#include <atomic>

namespace s57ui {

namespace {

constexpr const wchar_t* kUnit = L"CellManagerDlg";

std::atomic<bool> g_userInControl{true};

// The dialog's template, in dialog units.
constexpr int kDialogWidth = 328;
constexpr int kDialogHeight = 173;

constexpr mfcx::SAnchorRow kAnchors[] = {
    {CCellManagerDlg::kCellsListId, 1, 1},
    {CCellManagerDlg::kInstallId, 0, 2},
    {CCellManagerDlg::kUpdateId, 0, 2},
    {CCellManagerDlg::kDeleteCellsId, 2, 2},
};

// The cell manager's positions: degrees, minutes and seconds with
// hundredths, the one format, under number 2.
class CWGS84LatLonFormatterDB : public pvcui::CLatLonFormatterDB {
public:
    CWGS84LatLonFormatterDB()
        : pvcui::CLatLonFormatterDB(
              {{2, std::make_shared<pvcui::CLatLonFmtGeodeticDMMSS_SS>(L'.', L'\'', L'"', false)}})
    {
        SetCurrentFormatIndex(2);
    }
};

} // namespace

bool IsUserInControl()
{
    return g_userInControl;
}

void SetUserInControl(bool inControl)
{
    g_userInControl = inControl;
}

CCellManagerDlg::CCellManagerDlg(const s57::CSencFolderName& sencFolder, int exchangeSetFolderIndex,
                                 int zippedExchangeSetIndex, mfcx::CSupportAction* supportAction,
                                 std::shared_ptr<pvcui::CDateTimeFormatterDB> dateTime,
                                 const std::optional<std::wstring>& instanceName, wxWindow* parent)
    : mfcx::CXDialog(kAnchors, std::size(kAnchors), kTemplateId, parent),
      m_sencFolder(sencFolder),
      m_exchangeSetFolderIndex(exchangeSetFolderIndex),
      m_zippedExchangeSetIndex(zippedExchangeSetIndex),
      m_supportAction(supportAction),
      m_instance(instanceName ? std::make_unique<winx::CApplicationMutex>(*instanceName) : nullptr),
      m_senc(sencFolder.GetFolder()),
      m_latLon(std::make_shared<CWGS84LatLonFormatterDB>()),
      m_dateTime(dateTime ? std::move(dateTime) : std::make_shared<pvcui::CDateTimeFormatterDB>()),
      m_parent(parent)
{
}

CCellManagerDlg::~CCellManagerDlg() = default;

bool CCellManagerDlg::CreateFromTemplate()
{
    if (!Create(m_parent, env::TranslateText(L"Cell Manager", kUnit, 100), wxSize(1, 1)))
        return false;
    Bind(wxEVT_CLOSE_WINDOW, &CCellManagerDlg::OnClose, this);
    InitDialog();
    return true;
}

void CCellManagerDlg::CreateControls()
{
    SetClientSize(ConvertDialogToPixels(wxSize(kDialogWidth, kDialogHeight)));
    const auto place = [this](int x, int y, int cx, int cy) {
        return std::pair(ConvertDialogToPixels(wxPoint(x, y)), ConvertDialogToPixels(wxSize(cx, cy)));
    };
    const auto [listAt, listSize] = place(7, 7, 314, 138);
    m_list = new CCellsListCtrl(m_latLon, m_dateTime);
    if (!m_list->Create(this, kCellsListId, listAt, listSize)) {
        delete m_list;
        m_list = nullptr;
    } else {
        // As the list passes them on: its own handler comes first and keeps
        // a refill's changes to itself.
        Bind(wxEVT_LIST_ITEM_SELECTED, &CCellManagerDlg::OnSelectionChange, this, kCellsListId);
        Bind(wxEVT_LIST_ITEM_DESELECTED, &CCellManagerDlg::OnSelectionChange, this, kCellsListId);
    }
    const struct {
        int id;
        const wchar_t* text;
        int x, y, cx, cy;
    } buttons[] = {
        {kInstallId, L"Install Exchange Set...", 7, 152, 85, 14},
        {kUpdateId, L"Update from Internet...", 178, 152, 85, 14},
        {kDeleteCellsId, L"Delete cells", 271, 152, 50, 14},
    };
    for (const auto& b : buttons) {
        const auto [at, size] = place(b.x, b.y, b.cx, b.cy);
        new wxButton(this, b.id, env::TranslateText(b.text, kUnit, 110 + b.id - kDeleteCellsId), at, size);
    }
}

bool CCellManagerDlg::OnInitDialog()
{
    CXDialog::OnInitDialog();
    if (m_instance)
        m_instance->Lock(mfcx::WindowSystemId(this), false);
    if (wxWindow* button = FindWindow(kDeleteCellsId))
        button->Disable();
    SetIcon(kIconId);
    if (m_list)
        m_list->SetSource(&m_senc);
    RefillCellList();
    mfcx::CDlgPositioner(1).Position(this, GetParent(), false);
    return true;
}

void CCellManagerDlg::RefillCellList()
{
    if (!m_list)
        return;
    s57::CSenc::CCellIterator cells(m_senc, CellManagerGroups(m_senc.GetInstalledKeys()));
    m_list->Refill(cells);
    // A refill selects nothing, and clearing the list sends no selection
    // change: the button follows the list here too.
    UpdateDeleteButton();
}

void CCellManagerDlg::UpdateDeleteButton()
{
    if (wxWindow* button = FindWindow(kDeleteCellsId))
        button->Enable(m_list && m_list->GetSelectedCount() > 0);
}

void CCellManagerDlg::ReloadAndRefill()
{
    m_senc.Reload();
    RefillCellList();
}

bool CCellManagerDlg::OnDialogButton(int id)
{
    switch (id) {
    case kInstallId:
        OnInstallExchangeSet();
        return true;
    case kUpdateId:
        OnUpdateFromInternet();
        return true;
    case kDeleteCellsId:
        OnDeleteCells();
        return true;
    default:
        return false;
    }
}

void CCellManagerDlg::OnInstallExchangeSet()
{
    if (RunInstallSheet())
        ReloadAndRefill();
}

std::wstring CCellManagerDlg::UpdateServiceAddress()
{
    // No built-in address: an unconfigured computer has none.
    qvx::CProfileLocalMachine web(L"Web");
    return web.GetString(L"Nydra", L"", false);
}

void CCellManagerDlg::OnUpdateFromInternet()
{
    const std::wstring address = UpdateServiceAddress();
    if (address.empty()) {
        // The wizard could only fail at its first request.
        mfcx::ShowMessageBox(NoUpdateServiceText(), mfcx::kMbOk | mfcx::kMbIconInformation);
        return;
    }
    if (RunUpdateSheet(address))
        ReloadAndRefill();
}

void CCellManagerDlg::OnDeleteCells()
{
    if (!m_list)
        return;
    std::vector<std::shared_ptr<const s57::CCellDirectoryEntry>> entries;
    for (const s57::SCellIdentifier& cell : m_list->GetSelectedCells())
        if (auto entry = m_senc.FindCellEntry(cell))
            entries.push_back(std::move(entry));
    // Nothing selected is nothing to delete: no wizard for an empty run.
    if (entries.empty()) {
        UpdateDeleteButton();
        return;
    }
    if (RunDeleteSheet(entries))
        ReloadAndRefill();
}

bool CCellManagerDlg::RunInstallSheet()
{
    CImportEnc_WizSheet sheet(m_exchangeSetFolderIndex, m_zippedExchangeSetIndex, m_sencFolder.GetFolder(),
                              m_supportAction);
    sheet.DoModal();
    return sheet.IsChanged();
}

bool CCellManagerDlg::RunUpdateSheet(const std::wstring& serviceAddress)
{
    CImportEnc_Nydra_WizSheet sheet(m_sencFolder.GetFolder(), m_supportAction, serviceAddress);
    sheet.DoModal();
    return sheet.IsChanged();
}

bool CCellManagerDlg::RunDeleteSheet(const std::vector<std::shared_ptr<const s57::CCellDirectoryEntry>>& cells)
{
    CImportEnc_WizSheet_Delete sheet(cells, m_sencFolder.GetFolder(), m_supportAction);
    sheet.DoModal();
    return sheet.IsChanged();
}

void CCellManagerDlg::OnSelectionChange(wxListEvent& event)
{
    UpdateDeleteButton();
    event.Skip();
}

void CCellManagerDlg::OnClose(wxCloseEvent&)
{
    // As OK; then the program is no longer the user's to keep alive.
    if (IsModal())
        EndModal(kIdOk);
    else
        Hide();
    SetUserInControl(false);
}

} // namespace s57ui
