// The wizard's last two pages: the run's options and the installation.
// The installation's work is RunGeoTiffInstallation's
// (geotiff/GeoTiffWizard.h).
#include "wizard/GeoTiffWizSheet.h"

#include <env/ContextScope.h>
#include <mfcx/UIntExchange.h>

#include <wx/checkbox.h>
#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include <iterator>

namespace rasui {

namespace lastpages {
namespace {

// A line number only means something together with its unit, so the page's line constants are
// passed with kOptionsUnit and the install caption with kInstallUnit.
constexpr const wchar_t* kOptionsUnit = L"ImportGeoTiff_WizPage_Options";
constexpr int kOptionsCaptionLine = 23;
constexpr int kPauseLine = 140;
constexpr int kPauseNoteLine = 141;
constexpr int kMaximumDpiLine = 142;
constexpr int kMaximumDpiNoteLine = 143;
constexpr int kPressNextLine = 144;
constexpr const wchar_t* kInstallUnit = L"ImportGeoTiff_WizPage_Install";
constexpr int kInstallCaptionLine = 24;

// Controls start at x = 12, so taking 24 off the page width leaves the same margin of 12 on the
// right.
constexpr int kWidth = kGeoTiffPageWidth - 24;

// The rows name their controls by id, so these must be the ids the controls are created with. The
// table is passed on with std::size, so adding a row needs no count to be changed.
const mfcx::SAnchorRow kInstallAnchors[] = {{qvxui::kLogViewId, 1, 1},
                                            {qvxui::kOperationBarId, 1, 2},
                                            {qvxui::kActionTextId, 1, 2},
                                            {qvxui::kBatchBarId, 1, 2},
                                            {qvxui::kOperationPercentId, 2, 2},
                                            {qvxui::kBatchPercentId, 2, 2},
                                            {CManage_WizPage_Progress::kBottomLineId, 1, 2}};

// Serves the options page alone. The install page's caption has another unit and calls
// env::TranslateText directly.
std::wstring TO(const wchar_t* text, int line)
{
    return env::TranslateText(text, kOptionsUnit, line);
}

} // namespace
} // namespace lastpages

using namespace lastpages;

// ---------------------------------------------------------------------------

CImportGeoTiff_WizPage_Options::CImportGeoTiff_WizPage_Options(CImportGeoTiff_WizSheet& sheet)
    : CXPropPage(kGeoTiffPageOptions, TO(L"GEOTIFF Velmora - Options", kOptionsCaptionLine).c_str(), true),
      m_sheet(sheet)
{
    SetTemplateSize(wxSize(kGeoTiffPageWidth, kGeoTiffPageHeight));
}

CImportGeoTiff_WizPage_Options::~CImportGeoTiff_WizPage_Options() = default;

// No pointers to the controls are kept. ExchangeData and OnSetActive look them up again by the ids
// given here, so an id changed in one place must change in the others.
void CImportGeoTiff_WizPage_Options::CreateControls()
{
    wxPanel* p = GetPanel();
    new wxCheckBox(p, kPauseId, wxString(TO(L"Pause on error", kPauseLine)), wxPoint(12, 12), wxSize(220, 24));
    new wxStaticText(p, wxID_ANY,
                     wxString(TO(L"If this option is turned on and an error occurs during chart installation, then no "
                                 L"further charts will be installed until you acknowledge the error.",
                                 kPauseNoteLine)),
                     wxPoint(32, 40), wxSize(kWidth - 20, 40));
    new wxStaticText(p, wxID_ANY, wxString(TO(L"Maximum DPI to use", kMaximumDpiLine)), wxPoint(12, 100),
                     wxSize(150, 24));
    // The digits filter limits which characters can be typed, not how large the number is. The
    // range is tested when ExchangeData saves.
    new wxTextCtrl(p, kMaximumDpiId, "", wxPoint(170, 96), wxSize(90, 28), 0, wxTextValidator(wxFILTER_DIGITS));
    new wxStaticText(p, wxID_ANY,
                     wxString(TO(L"Images of a greater DPI will reduced in size by an integer factor to get as near "
                                 L"as possible to this resolution.",
                                 kMaximumDpiNoteLine)),
                     wxPoint(32, 132), wxSize(kWidth - 20, 40));
    // Starts empty and is filled by OnSetActive. Without wxST_NO_AUTORESIZE, setting the label
    // would resize the control to its text.
    new wxStaticText(p, kBottomLineId, "", wxPoint(12, 354), wxSize(kWidth, 18), wxST_NO_AUTORESIZE);
}

// With save false the members go to the controls, with save true the controls go to the members.
// Saving is all or nothing: if 300 is kept and the typed number lies outside kLeastDpi to
// kMostDpi, the result is false and both the 300 and the old pause setting stay.
bool CImportGeoTiff_WizPage_Options::ExchangeData(bool save)
{
    wxPanel* p = GetPanel();
    auto* box = p ? dynamic_cast<wxCheckBox*>(p->FindWindow(kPauseId)) : nullptr;
    auto* edit = p ? dynamic_cast<wxTextCtrl*>(p->FindWindow(kMaximumDpiId)) : nullptr;
    if (!save) {
        if (box)
            box->SetValue(m_pauseOnError != 0);
        mfcx::DDX_TextUInt(edit, m_maximumDpi, false);
        return CXPropPage::ExchangeData(save);
    }
    // A refused number leaves the kept one as it was.
    uint32_t dpi = m_maximumDpi;
    // The range test runs only on a number that was read, because || stops at the first failure.
    if (!mfcx::DDX_TextUInt(edit, dpi, true) || !mfcx::DDV_MinMaxUInt(edit, dpi, kLeastDpi, kMostDpi))
        return false;
    // Stored only once the number has passed, so a refused page changes neither member.
    if (box)
        m_pauseOnError = box->GetValue() ? 1 : 0;
    m_maximumDpi = dpi;
    return CXPropPage::ExchangeData(save);
}

// The buttons and the bottom line are set on every activation, but only when the base class has
// accepted it.
bool CImportGeoTiff_WizPage_Options::OnSetActive()
{
    const bool ok = CXPropPage::OnSetActive();
    if (ok) {
        if (GetSheet())
            GetSheet()->SetWizardButtons(mfcx::kWizardBack | mfcx::kWizardNext, true);
        if (wxWindow* line = GetPanel() ? GetPanel()->FindWindow(kBottomLineId) : nullptr)
            line->SetLabel(wxString(TO(L"Press Next to import geotiff files", kPressNextLine)));
    }
    return ok;
}

// Saves first and gives the sheet its options only if that worked. On a refused number it returns
// -1 in place of a page, and the sheet keeps the options it had.
int CImportGeoTiff_WizPage_Options::OnWizardNext()
{
    if (!ExchangeData(true))
        return -1;
    // ExchangeData stores only 1 or 0, so the test for 1 here agrees with the test for nonzero
    // that ticks the box.
    m_sheet.SetPauseOnError(m_pauseOnError == 1);
    m_sheet.SetMaximumDpi(m_maximumDpi);
    return m_sheet.GetNextPage(kGeoTiffPageOptions);
}

// Going back does not call ExchangeData, so an invalid number in the edit cannot hold the user on
// this page.
int CImportGeoTiff_WizPage_Options::OnWizardBack()
{
    return m_sheet.GetPreviousPage(kGeoTiffPageOptions);
}

// ---------------------------------------------------------------------------

CImportGeoTiff_WizPage_Install::CImportGeoTiff_WizPage_Install(CImportGeoTiff_WizSheet& sheet,
                                                               mfcx::CSupportAction* supportAction)
    : CManage_WizPage_Progress(
          kInstallAnchors, int(std::size(kInstallAnchors)), &sheet, kGeoTiffPageInstall, supportAction,
          env::TranslateText(L"GEOTIFF Velmora - Installing", kInstallUnit, kInstallCaptionLine).c_str()),
      m_sheet(sheet)
{
    SetTemplateSize(wxSize(kGeoTiffPageWidth, kGeoTiffPageHeight));
}

CImportGeoTiff_WizPage_Install::~CImportGeoTiff_WizPage_Install() = default;

// The bars end at 12 + kWidth - 60 = kWidth - 48. The percent texts start 12 further right at
// kWidth - 36 and, being 48 wide, end at kWidth + 12, which is also the right edge of the log
// view.
void CImportGeoTiff_WizPage_Install::CreateControls()
{
    wxPanel* p = GetPanel();
    CreateLogView(wxPoint(12, 8), wxSize(kWidth, 250));
    new wxStaticText(p, qvxui::kActionTextId, "", wxPoint(12, 266), wxSize(kWidth, 16), wxST_NO_AUTORESIZE);
    new wxGauge(p, qvxui::kOperationBarId, 100, wxPoint(12, 288), wxSize(kWidth - 60, 14));
    new wxStaticText(p, qvxui::kOperationPercentId, "", wxPoint(kWidth - 36, 286), wxSize(48, 16),
                     wxST_NO_AUTORESIZE | wxALIGN_RIGHT);
    new wxGauge(p, qvxui::kBatchBarId, 100, wxPoint(12, 312), wxSize(kWidth - 60, 14));
    new wxStaticText(p, qvxui::kBatchPercentId, "", wxPoint(kWidth - 36, 310), wxSize(48, 16),
                     wxST_NO_AUTORESIZE | wxALIGN_RIGHT);
    new wxStaticText(p, kBottomLineId, "", wxPoint(12, 354), wxSize(kWidth, 18), wxST_NO_AUTORESIZE);
}

// Hands the page itself and the sheet's state to the installation, and touches the bars and
// buttons again only after that call has returned.
void CImportGeoTiff_WizPage_Install::Run()
{
    RunGeoTiffInstallation(*this, m_sheet.GetState());
    // The counted operations are an upper bound: a finished run shows the
    // whole batch done.
    if (!IsAborted())
        CompleteAll();
    // Stands outside the test for an abort, so an aborted run also gets its Back and Finish
    // buttons.
    if (mfcx::CXPropSheet* sheet = GetSheet())
        sheet->SetWizardButtons(mfcx::kWizardBack | mfcx::kWizardFinish, true);
}

int CImportGeoTiff_WizPage_Install::OnWizardNext()
{
    return m_sheet.GetNextPage(kGeoTiffPageInstall);
}

int CImportGeoTiff_WizPage_Install::OnWizardBack()
{
    return m_sheet.GetPreviousPage(kGeoTiffPageInstall);
}

} // namespace rasui
