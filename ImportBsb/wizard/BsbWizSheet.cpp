#include "wizard/BsbWizSheet.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <mfcx/CheckBoolExchange.h>
#include <qvxui/ExceptionDlg.h>
#include <ras/NativeFormat.h>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <iterator>

namespace rasui {

namespace {

constexpr const wchar_t* kSheetUnit = L"ImportBsb_WizSheet";
constexpr const wchar_t* kBeginUnit = L"ImportBsb_WizPage_Begin";
constexpr const wchar_t* kOptionsUnit = L"ImportBsb_WizPage_Options";
constexpr int kBrowseTitleLine = 70;
constexpr int kCdLine = 71;
constexpr int kScaleLine = 90;
constexpr int kAntiAliasLine = 91;
constexpr int kPauseLine = 92;
constexpr int kScaleNoteLine = 93;
constexpr int kAntiAliasNoteLine = 94;
constexpr int kFindRencCaptionLine = 20;
constexpr int kUpgradeCaptionLine = 21;
constexpr uint32_t kErrorIcon = 26009;
constexpr uint32_t kFolderMessage = mfcx::kMsgPageChanged;
// The device-change message and its arrival and removal kinds.
constexpr uint32_t kMsgDeviceChange = 0x0219;

const mfcx::SAnchorRow kBeginAnchors[] = {{CImportBsb_WizPage_Begin::kBottomLineId, 1, 2}};
const mfcx::SAnchorRow kOptionsAnchors[] = {{CImportBsb_WizPage_Options::kScaleId, 0, 0},
                                            {CImportBsb_WizPage_Options::kAntiAliasId, 0, 0},
                                            {CImportBsb_WizPage_Options::kPauseId, 0, 0},
                                            {CImportBsb_WizPage_Begin::kBottomLineId, 1, 2}};

std::wstring T(const wchar_t* text, const wchar_t* unit, int line)
{
    return env::TranslateText(text, unit, line);
}

void SetText(wxWindow* parent, int id, const std::wstring& text)
{
    if (wxWindow* w = parent ? parent->FindWindow(id) : nullptr)
        w->SetLabel(wxString(text));
}

} // namespace

// ---------------------------------------------------------------------------

CImportBsb_WizPage_Begin::CImportBsb_WizPage_Begin(CImportBsb_WizSheet& sheet, int namedFolderIndex)
    : CXPropPage(kBeginAnchors, int(std::size(kBeginAnchors)), kPageBegin, L"BSB Velmora - Begin", true),
      m_sheet(sheet),
      m_folder(0, 1, {}, T(L"Choose the root folder of a BSB CD", kBeginUnit, kBrowseTitleLine), namedFolderIndex,
               kFolderMessage, kFolderMessage),
      m_ticker(this)
{
    SetTemplateSize(wxSize(kBsbPageWidth, kBsbPageHeight));
    m_folder.DisableLeaveWarning();
}

CImportBsb_WizPage_Begin::~CImportBsb_WizPage_Begin() = default;

void CImportBsb_WizPage_Begin::CreateControls()
{
    wxPanel* p = GetPanel();
    new wxStaticText(p, wxID_ANY, wxString(T(L"Insert a BSB CD or choose the folder that holds the BSB charts",
                                              kBeginUnit, kCdLine)),
                     wxPoint(12, 12), wxSize(kBsbControlWidth, 36));
    new wxTextCtrl(p, kFolderEditId, "", wxPoint(12, 52), wxSize(kBsbControlWidth - 36, 28));
    new wxStaticText(p, kTypeLineId, "Type of CD", wxPoint(12, 96), wxSize(kBsbControlWidth, 20));
    new wxStaticText(p, kInfoLineId, "", wxPoint(12, 124), wxSize(kBsbControlWidth, 20));
    new wxStaticText(p, kBottomLineId, "", wxPoint(12, 290), wxSize(kBsbControlWidth, 20));
}

bool CImportBsb_WizPage_Begin::ExchangeData(bool save)
{
    // Saving validates the folder through the item's validator.
    mfcx::DDX_FolderItem(GetPanel(), kFolderEditId, m_folder, m_folderText, true);
    return CXPropPage::ExchangeData(save);
}

bool CImportBsb_WizPage_Begin::WindowProc(wxEvent& event)
{
    if (event.GetEventType() == mfcx::EVT_MFCX_APP_MESSAGE) {
        if (event.GetId() == int(kFolderMessage)) {
            RefreshDescription();
            SetButtons();
        } else if (event.GetId() == int(kMsgDeviceChange)) {
            // A disc came or went: look again at once.
            m_ticker.Start(0.2);
            return true;
        }
    }
    return CXPropPage::WindowProc(event);
}

void CImportBsb_WizPage_Begin::RefreshDescription()
{
    auto* edit = GetPanel() ? dynamic_cast<wxTextCtrl*>(GetPanel()->FindWindow(kFolderEditId)) : nullptr;
    if (edit)
        m_folderText = edit->GetValue().ToStdWstring();
    m_description = DescribeBsbSource(m_folderText, m_folder.IsAttached());
    SetText(GetPanel(), kTypeLineId, m_description.typeLine);
    SetText(GetPanel(), kInfoLineId, m_description.infoLine);
}

void CImportBsb_WizPage_Begin::SetButtons()
{
    if (IsActive() && GetSheet())
        GetSheet()->SetWizardButtons((m_description.holdsBsbData ? mfcx::kWizardNext : 0) |
                                         (m_sheet.GetState().CanGoBack(kPageBegin) ? mfcx::kWizardBack : 0),
                                     true);
}

bool CImportBsb_WizPage_Begin::OnSetActive()
{
    m_sheet.GetState().sourceFolder.clear();
    m_sheet.GetState().basesToInstall.clear();
    const bool ok = CXPropPage::OnSetActive();
    SetButtons();
    m_ticker.Start(0.1);
    return ok;
}

bool CImportBsb_WizPage_Begin::OnKillActive()
{
    m_ticker.Stop();
    return CXPropPage::OnKillActive();
}

void CImportBsb_WizPage_Begin::OnTik(winx::TickerIndex<0>)
{
    RefreshDescription();
    SetButtons();
    m_ticker.Start(5.0);
}

int CImportBsb_WizPage_Begin::OnWizardNext()
{
    if (!ExchangeData(true))
        return -1;
    m_sheet.GetState().sourceFolder = m_folder.GetFolderName().AsString();
    return m_sheet.GetNextPage(kPageBegin);
}

int CImportBsb_WizPage_Begin::OnWizardBack()
{
    return m_sheet.GetPreviousPage(kPageBegin);
}

// ---------------------------------------------------------------------------

CImportBsb_WizPage_Options::CImportBsb_WizPage_Options(CImportBsb_WizSheet& sheet)
    : CXPropPage(kOptionsAnchors, int(std::size(kOptionsAnchors)), kPageOptions, L"BSB Velmora - Begin", true),
      m_sheet(sheet)
{
    SetTemplateSize(wxSize(kBsbPageWidth, kBsbPageHeight));
}

CImportBsb_WizPage_Options::~CImportBsb_WizPage_Options() = default;

void CImportBsb_WizPage_Options::CreateControls()
{
    wxPanel* p = GetPanel();
    const long threeState = wxCHK_3STATE | wxCHK_ALLOW_3RD_STATE_FOR_USER;
    new wxCheckBox(p, kScaleId, wxString(T(L"Scale to 200 microns", kOptionsUnit, kScaleLine)), wxPoint(12, 12),
                   wxSize(220, 24), threeState);
    new wxStaticText(p, wxID_ANY,
                     wxString(T(L"BSB charts are scanned from paper at a higher resolution than most computer "
                                L"screens. This results in a reduced amount of information on screen (especially as "
                                L"compared to ARCS charts).\r\n\r\nThis option scales the raster image to correct "
                                L"for this.",
                                kOptionsUnit, kScaleNoteLine)),
                     wxPoint(32, 40), wxSize(kBsbControlWidth - 20, 92));
    new wxCheckBox(p, kAntiAliasId, wxString(T(L"Anti Alias", kOptionsUnit, kAntiAliasLine)), wxPoint(12, 138),
                   wxSize(220, 24), threeState);
    new wxStaticText(p, wxID_ANY,
                     wxString(T(L"Improves the look of Chart Overviews and Charts when rescaling chart.\r\nIt does "
                                L"take longer.",
                                kOptionsUnit, kAntiAliasNoteLine)),
                     wxPoint(32, 166), wxSize(kBsbControlWidth - 20, 40));
    new wxCheckBox(p, kPauseId, wxString(T(L"Pause on error", kOptionsUnit, kPauseLine)), wxPoint(12, 214),
                   wxSize(220, 24), threeState);
    new wxStaticText(p, CImportBsb_WizPage_Begin::kBottomLineId, "", wxPoint(12, 290), wxSize(kBsbControlWidth, 20));
}

bool CImportBsb_WizPage_Options::ExchangeData(bool save)
{
    wxPanel* p = GetPanel();
    if (p) {
        CBsbWizardState& state = m_sheet.GetState();
        const struct {
            int id;
            bool* value;
        } boxes[] = {{kScaleId, &state.scaleTo200Microns}, {kAntiAliasId, &state.antiAlias}, {kPauseId, &state.pauseOnError}};
        for (const auto& b : boxes)
            if (auto* box = dynamic_cast<wxCheckBox*>(p->FindWindow(b.id))) {
                if (save)
                    mfcx::TakeCheckState(box->Get3StateValue(), *b.value);
                else
                    box->Set3StateValue(mfcx::CheckStateOf(*b.value));
            }
    }
    return CXPropPage::ExchangeData(save);
}

bool CImportBsb_WizPage_Options::OnSetActive()
{
    const bool ok = CXPropPage::OnSetActive();
    if (GetSheet())
        GetSheet()->SetWizardButtons(mfcx::kWizardBack | mfcx::kWizardNext, true);
    return ok;
}

int CImportBsb_WizPage_Options::OnWizardNext()
{
    return ExchangeData(true) ? 0 : -1;
}

int CImportBsb_WizPage_Options::OnWizardBack()
{
    return m_sheet.GetPreviousPage(kPageOptions);
}

// ---------------------------------------------------------------------------

CImportBsb_WizSheet::CImportBsb_WizSheet(int sourceFolderIndex, int storeFolderIndex,
                                         mfcx::CSupportAction* supportAction, const std::wstring& storeFolder)
    : CXPropSheet(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, false),
      m_state(storeFolder),
      m_supportAction(supportAction)
{
    m_findRenc = std::make_shared<CStoreFolderPage>(
        *this, storeFolderIndex, BsbStorePageTexts(),
        T(L"Raster Velmora - Select Raster Chart Folder", kSheetUnit, kFindRencCaptionLine).c_str());
    m_upgrade = std::make_shared<CStoreUpgradePage>(
        *this, BsbStorePageTexts(),
        T(L"Raster Velmora - Raster Chart Database Upgrade", kSheetUnit, kUpgradeCaptionLine).c_str());
    m_begin = std::make_shared<CImportBsb_WizPage_Begin>(*this, sourceFolderIndex);
    m_select = std::make_shared<CImportBsb_WizPage_Select>(*this, supportAction);
    m_options = std::make_shared<CImportBsb_WizPage_Options>(*this);
    m_install = std::make_shared<CImportBsb_WizPage_Install>(*this, supportAction);
    if (m_state.IsStoreNotValidAtStart())
        AddPage(m_findRenc);
    AddPage(m_upgrade);
    AddPage(m_begin);
    AddPage(m_select);
    AddPage(m_options);
    AddPage(m_install);
    SetWizardMode();
}

CImportBsb_WizSheet::~CImportBsb_WizSheet() = default;

int CImportBsb_WizSheet::GetStartPage() const
{
    const int first = FindPageByTemplate(uint32_t(m_state.GetFirstPage()));
    return first >= 0 ? first : 0;
}

void CImportBsb_WizSheet::PostNcDestroy()
{
    CXPropSheet::PostNcDestroy();
}

void CImportBsb_WizSheet::ShowCaughtError(const env::CExceptionBase& failure)
{
    const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
    if (m_supportAction)
        qvxui::ShowExceptionDlg(false, failure, trail, kErrorIcon, m_supportAction, 0, nullptr, false);
}

void CImportBsb_WizSheet::EnableLogging(int nativeFormat)
{
    try {
        m_state.EnableLogging(nativeFormat);
    } catch (const env::CExceptionBase& e) {
        ShowCaughtError(e);
    }
}

} // namespace rasui
