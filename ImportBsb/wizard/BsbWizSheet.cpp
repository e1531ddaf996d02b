/*
 * Builds the BSB wizard's sheet and its two input pages, the source folder and the raster options.
 * The sheet creates four pages, adds them in the order Begin, Select, Options, Install, and gives
 * each a reference to itself, through which they share one CBsbWizardState. Begin describes the
 * folder in its edit field, offers Next only when that description finds BSB data, and writes the
 * folder to the state when Next is pressed. Options ties its check boxes straight to flags in the
 * state, which the Install page reads for its run.
 */
#include "wizard/BsbWizSheet.h"

#include <env/ContextScope.h>
#include <mfcx/CheckBoolExchange.h>

#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <iterator>

namespace rasui {

namespace {

// Each translated text goes to TranslateText with its unit and one of the line numbers below, so
// moving a text to another page means changing both together.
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
// How soon the Begin page first looks at its folder once shown.
constexpr double kFirstLookSeconds = 0.1;

// The constructors pass the row count with std::size, so a row can be added here without another
// change.
const mfcx::SAnchorRow kBeginAnchors[] = {{CImportBsb_WizPage_Begin::kBottomLineId, 1, 2}};
const mfcx::SAnchorRow kOptionsAnchors[] = {{CImportBsb_WizPage_Options::kScaleId, 0, 0},
                                            {CImportBsb_WizPage_Options::kAntiAliasId, 0, 0},
                                            {CImportBsb_WizPage_Options::kPauseId, 0, 0},
                                            {CImportBsb_WizPage_Begin::kBottomLineId, 1, 2}};

std::wstring T(const wchar_t* text, const wchar_t* unit, int line)
{
    return env::TranslateText(text, unit, line);
}

// A null parent or an id that is not on the page is passed over silently, so this may be called
// before the controls exist.
void SetText(wxWindow* parent, int id, const std::wstring& text)
{
    if (wxWindow* w = parent ? parent->FindWindow(id) : nullptr)
        w->SetLabel(wxString(text));
}

} // namespace

// ---------------------------------------------------------------------------

CImportBsb_WizPage_Begin::CImportBsb_WizPage_Begin(CImportBsb_WizSheet& sheet, int namedFolderIndex)
    : CSourceFolderPage(kBeginAnchors, int(std::size(kBeginAnchors)), kPageBegin, L"BSB Velmora - Begin",
                        T(L"Choose the root folder of a BSB CD", kBeginUnit, kBrowseTitleLine), namedFolderIndex,
                        kFirstLookSeconds),
      m_sheet(sheet)
{
    SetTemplateSize(wxSize(kBsbPageWidth, kBsbPageHeight));
}

CImportBsb_WizPage_Begin::~CImportBsb_WizPage_Begin() = default;

void CImportBsb_WizPage_Begin::CreateControls()
{
    wxPanel* p = GetPanel();
    new wxStaticText(p, wxID_ANY, wxString(T(L"Insert a BSB CD or choose the folder that holds the BSB charts",
                                              kBeginUnit, kCdLine)),
                     wxPoint(12, 12), wxSize(kBsbControlWidth, 36));
    // The field is 616 - 36 = 580 wide and ends at x 592, which leaves 36 pixels free before the
    // right edge of the other controls at 628.
    new wxTextCtrl(p, kFolderEditId, "", wxPoint(12, 52), wxSize(kBsbControlWidth - 36, 28));
    new wxStaticText(p, kTypeLineId, "Type of CD", wxPoint(12, 96), wxSize(kBsbControlWidth, 20));
    new wxStaticText(p, kInfoLineId, "", wxPoint(12, 124), wxSize(kBsbControlWidth, 20));
    new wxStaticText(p, kBottomLineId, "", wxPoint(12, 290), wxSize(kBsbControlWidth, 20));
}

// Runs in both directions. A false result on saving is what makes OnWizardNext stay on the page.
bool CImportBsb_WizPage_Begin::ExchangeData(bool save)
{
    // Saving validates the folder through the item's validator.
    mfcx::DDX_FolderItem(GetPanel(), kFolderEditId, GetFolderCtrl(), m_folderText, true);
    return CXPropPage::ExchangeData(save);
}

// The description comes first, because SetButtons reads holdsBsbData from it.
void CImportBsb_WizPage_Begin::LookAtFolder()
{
    RefreshDescription();
    SetButtons();
}

// Reads the edit field directly instead of through ExchangeData(true), so looking at a half-typed
// folder does not validate it. Without the control the last known text is described again.
void CImportBsb_WizPage_Begin::RefreshDescription()
{
    auto* edit = GetPanel() ? dynamic_cast<wxTextCtrl*>(GetPanel()->FindWindow(kFolderEditId)) : nullptr;
    if (edit)
        m_folderText = edit->GetValue().ToStdWstring();
    m_description = DescribeBsbSource(m_folderText, GetFolderCtrl().IsAttached());
    SetText(GetPanel(), kTypeLineId, m_description.typeLine);
    SetText(GetPanel(), kInfoLineId, m_description.infoLine);
}

void CImportBsb_WizPage_Begin::SetButtons()
{
    // Does nothing unless the page is the active one, since the buttons belong to the whole sheet.
    // With no BSB data but a page to go back to, for example, the mask is kWizardBack alone.
    if (IsActive() && GetSheet())
        GetSheet()->SetWizardButtons((m_description.holdsBsbData ? mfcx::kWizardNext : 0) |
                                         (m_sheet.GetState().CanGoBack(kPageBegin) ? mfcx::kWizardBack : 0),
                                     true);
}

// The state gets a folder from this page again only in OnWizardNext, after validation.
bool CImportBsb_WizPage_Begin::OnSetActive()
{
    m_sheet.GetState().sourceFolder.clear();
    m_sheet.GetState().basesToInstall.clear();
    return CSourceFolderPage::OnSetActive();
}

int CImportBsb_WizPage_Begin::OnWizardNext()
{
    // A folder that fails validation returns -1 before the state is touched, so sourceFolder stays
    // empty as OnSetActive left it.
    if (!ExchangeData(true))
        return -1;
    m_sheet.GetState().sourceFolder = GetFolderCtrl().GetFolderName().AsString();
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
    // With these styles the user can also click a box into the third, undetermined state, so
    // ExchangeData has to read three values and not two.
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
    // Uses the Begin page's id for the bottom line; kOptionsAnchors names the same id.
    new wxStaticText(p, CImportBsb_WizPage_Begin::kBottomLineId, "", wxPoint(12, 290), wxSize(kBsbControlWidth, 20));
}

bool CImportBsb_WizPage_Options::ExchangeData(bool save)
{
    wxPanel* p = GetPanel();
    if (p) {
        // The table points into the sheet's state, so the page keeps no copy of the options. A new
        // option needs a flag in the state, a control and a row here.
        CBsbWizardState& state = m_sheet.GetState();
        const struct {
            int id;
            bool* value;
        } boxes[] = {{kScaleId, &state.scaleTo200Microns}, {kAntiAliasId, &state.antiAlias}, {kPauseId, &state.pauseOnError}};
        for (const auto& b : boxes)
            if (auto* box = dynamic_cast<wxCheckBox*>(p->FindWindow(b.id))) {
                // Saving goes from box to flag, loading from flag to box. The flags are written
                // before the base class gives its result, so they have changed even if that result
                // is false.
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
    // Back and Next are both offered whatever the boxes hold, as no choice of options blocks the
    // run.
    const bool ok = CXPropPage::OnSetActive();
    if (GetSheet())
        GetSheet()->SetWizardButtons(mfcx::kWizardBack | mfcx::kWizardNext, true);
    return ok;
}

int CImportBsb_WizPage_Options::OnWizardNext()
{
    // No page is asked of the sheet here, unlike on the other pages: 0 leaves the step to the page
    // order, in which Install follows Options.
    return ExchangeData(true) ? 0 : -1;
}

int CImportBsb_WizPage_Options::OnWizardBack()
{
    return m_sheet.GetPreviousPage(kPageOptions);
}

// ---------------------------------------------------------------------------

CImportBsb_WizSheet::CImportBsb_WizSheet(int sourceFolderIndex, int storeFolderIndex,
                                         mfcx::CSupportAction* supportAction, const std::wstring& storeFolder)
    : CRasterWizSheet(supportAction, storeFolderIndex, {BsbStorePageTexts(), kSheetUnit}, storeFolder)
{
    // The pages keep a reference to this sheet and must not be used after it is gone.
    m_begin = std::make_shared<CImportBsb_WizPage_Begin>(*this, sourceFolderIndex);
    m_select = std::make_shared<CImportBsb_WizPage_Select>(*this, supportAction);
    m_options = std::make_shared<CImportBsb_WizPage_Options>(*this);
    m_install = std::make_shared<CImportBsb_WizPage_Install>(*this, supportAction);
    // The order of these calls is the order of the pages. Options relies on it, because its
    // OnWizardNext names no target page.
    AddPage(m_begin);
    AddPage(m_select);
    AddPage(m_options);
    AddPage(m_install);
    SetWizardMode();
}

CImportBsb_WizSheet::~CImportBsb_WizSheet() = default;

} // namespace rasui
