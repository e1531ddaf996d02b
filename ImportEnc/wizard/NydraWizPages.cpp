/*
 * Lets the user pick a chart provider and then downloads and installs its updates. The options
 * page loads the stored settings, shows them as radio buttons and a check box, and writes them
 * back on Next. The download page hands callbacks to its download object, which asks the sheet for
 * the provider and the pause flag and reports its end through Finish. Each option lives both in a
 * control and in a member, and the getters for a run prefer the control where it exists.
 */
#include "wizard/NydraWizPages.h"

#include <env/ContextScope.h>

#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace s57ui {

namespace {

constexpr const wchar_t* kNydraOptionsUnit = L"ImportEnc_Nydra_WizPage_Options.cpp";
constexpr const wchar_t* kNydraDownloadUnit = L"ImportEnc_Nydra_WizPage_Download.cpp";

const mfcx::SAnchorRow kNydraOptionsAnchors[] = {{kInstructionLineId, 1, 0}};

// Gives null for a null parent, an unknown id or a window of another class. Callers also use that
// to find out whether the controls exist yet.
wxRadioButton* NydraRadioOf(wxWindow* parent, int id)
{
    return parent ? dynamic_cast<wxRadioButton*>(parent->FindWindow(id)) : nullptr;
}

wxCheckBox* NydraCheckBoxOf(wxWindow* parent, int id)
{
    return parent ? dynamic_cast<wxCheckBox*>(parent->FindWindow(id)) : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------

CImportEnc_Nydra_WizPage_Options::CImportEnc_Nydra_WizPage_Options(CImportEnc_WizSheet_Base& sheet)
    : CXPropPage(kNydraOptionsAnchors, int(std::size(kNydraOptionsAnchors)), kPageNydraOptions,
                 WizardPageCaption(L"Choose Which Chart Provider to Update", kNydraOptionsUnit, 30).c_str(), true),
      m_sheet(sheet)
{
    SetTemplateSize(wxSize(kWizardPageWidth, kWizardPageHeight));
    const SUpdateServiceSettings settings = SUpdateServiceSettings::Read();
    // The stored provider number serves directly as the radio index. A 1 selects the second
    // button, PRIMAR; a number that has no button becomes -1, and no provider is shown as chosen.
    m_radioIndex = ButtonOfRadioIndex(settings.provider) ? settings.provider : -1;
    m_pauseOnError = settings.pauseOnError;
}

CImportEnc_Nydra_WizPage_Options::~CImportEnc_Nydra_WizPage_Options() = default;

void CImportEnc_Nydra_WizPage_Options::CreateControls()
{
    wxPanel* p = GetPanel();
    new wxStaticBox(p, wxID_ANY,
                    wxString(env::TranslateText(L" Choose the Source of Chart Updates that you want to use ",
                                                kNydraOptionsUnit, 40)),
                    wxPoint(8, 8), wxSize(kWizardControlWidth + 8, 124));
    const wchar_t* const texts[] = {L"Update Charts for US Waters from NOAA", L"Update Charts from PRIMAR",
                                    L"Update Charts from AVCS"};
    // The index ties the text, the button id and the position together: the buttons stand at 34,
    // 64 and 94, with text numbers 41 to 43. Only the first has wxRB_GROUP, so the other two join
    // its group.
    for (int i = 0; i < 3; ++i) {
        auto* button = new wxRadioButton(p, kProviderButtonIds[i],
                                         wxString(env::TranslateText(texts[i], kNydraOptionsUnit, 41 + i)),
                                         wxPoint(24, 34 + 30 * i), wxSize(kWizardControlWidth - 32, 24),
                                         i == 0 ? wxRB_GROUP : 0);
        button->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { UpdateControls(); });
    }
    // Made straight after the three buttons and without wxRB_GROUP, so that it falls into their
    // group. Moved elsewhere or given the style, it would no longer clear them when checked.
    m_noneButton = new wxRadioButton(p, wxID_ANY, "", wxPoint(0, 0), wxSize(1, 1));
    m_noneButton->Hide();
    new wxCheckBox(p, kPauseOnErrorId, wxString(env::TranslateText(L"Pause on error", kNydraOptionsUnit, 50)),
                   wxPoint(20, 146), wxSize(kWizardControlWidth - 20, 22));
    new wxStaticText(p, wxID_ANY,
                     wxString(env::TranslateText(L"If there is a problem then installation will stop until you "
                                                 L"acknowledge the problem.",
                                                 kNydraOptionsUnit, 51)),
                     wxPoint(40, 170), wxSize(kWizardControlWidth - 40, 36));
    new wxStaticText(p, kInstructionLineId, "", wxPoint(12, kWizardPageHeight - 28), wxSize(kWizardControlWidth, 20),
                     wxST_NO_AUTORESIZE);
}

// Asks the buttons themselves, not m_radioIndex. If the hidden button is the checked one, or no
// controls exist, none of the three matches and the result is -1.
int CImportEnc_Nydra_WizPage_Options::CheckedIndex() const
{
    for (int i = 0; i < 3; ++i)
        if (wxRadioButton* button = NydraRadioOf(GetPanel(), kProviderButtonIds[i]); button && button->GetValue())
            return i;
    return -1;
}

bool CImportEnc_Nydra_WizPage_Options::ExchangeData(bool save)
{
    wxPanel* p = GetPanel();
    wxCheckBox* pause = NydraCheckBoxOf(p, kPauseOnErrorId);
    if (save) {
        // The NOAA button stands for all three: if it is missing, the controls have not been made.
        // CheckedIndex would then give -1 and wipe out the provider read from the settings.
        if (NydraRadioOf(p, kNoaaButtonId))
            m_radioIndex = CheckedIndex();
        if (pause)
            m_pauseOnError = pause->GetValue();
    } else {
        // An index of -1 finds no provider button, so the hidden one is checked instead and the
        // three are left clear.
        if (wxRadioButton* button = NydraRadioOf(p, ButtonOfRadioIndex(m_radioIndex)))
            button->SetValue(true);
        else if (m_noneButton)
            m_noneButton->SetValue(true);
        if (pause)
            pause->SetValue(m_pauseOnError);
    }
    return CXPropPage::ExchangeData(save);
}

// Uses the live buttons once they exist and the stored index before that, so a click counts even
// before it has been saved.
int CImportEnc_Nydra_WizPage_Options::GetProvider() const
{
    const int index = GetPanel() && NydraRadioOf(GetPanel(), kNoaaButtonId) ? CheckedIndex() : m_radioIndex;
    return ProviderOfButton(ButtonOfRadioIndex(index));
}

bool CImportEnc_Nydra_WizPage_Options::IsPauseOnErrorChecked() const
{
    if (wxCheckBox* pause = NydraCheckBoxOf(GetPanel(), kPauseOnErrorId))
        return pause->GetValue();
    return m_pauseOnError;
}

bool CImportEnc_Nydra_WizPage_Options::OnSetActive()
{
    if (!CXPropPage::OnSetActive())
        return false;
    UpdateControls();
    return true;
}

// Works from the buttons as they stand, so a click takes effect without an exchange. The
// instruction is always updated, but the sheet's buttons only while this page is showing.
void CImportEnc_Nydra_WizPage_Options::UpdateControls()
{
    const SUpdateOptionsState state = DescribeUpdateOptions(CheckedIndex(), m_sheet.InstructionText(kPageNydraOptions));
    SetItemText(GetPanel(), kInstructionLineId, state.instruction);
    if (IsActive())
        m_sheet.SetWizardButtons(state.nextEnabled ? mfcx::kWizardNext : 0, true);
}

// Writes the members, not the controls, so ExchangeData(true) must have run just before. Radio
// index 1, for example, is turned into a button id and from that into provider 1.
void CImportEnc_Nydra_WizPage_Options::SaveSettings()
{
    SUpdateServiceSettings settings;
    settings.provider = ProviderOfButton(ButtonOfRadioIndex(m_radioIndex));
    settings.pauseOnError = m_pauseOnError;
    settings.Write();
}

// A failed exchange returns -1, which keeps the wizard here and leaves the stored settings
// untouched.
int CImportEnc_Nydra_WizPage_Options::OnWizardNext()
{
    if (!ExchangeData(true))
        return -1;
    SaveSettings();
    return m_sheet.NextPage(kPageNydraOptions);
}

// ---------------------------------------------------------------------------

CImportEnc_Nydra_WizPage_Download::CImportEnc_Nydra_WizPage_Download(CImportEnc_Nydra_WizSheet& sheet,
                                                                     const std::wstring& serviceAddress)
    : CManage_WizPage_Progress(sheet, kPageNydraDownload,
                               WizardPageCaption(L"Downloading and Installing Charts", kNydraDownloadUnit, 30)),
      m_nydraSheet(sheet),
      m_serviceAddress(serviceAddress),
      m_download({[this](const std::wstring& text) { SetInstructionLine(text); },
                  [this] { return m_nydraSheet.GetProvider(); }, [this] { return m_nydraSheet.PauseOnError(); },
                  [this](int outcome) { Finish(outcome); }})
{
}

CImportEnc_Nydra_WizPage_Download::~CImportEnc_Nydra_WizPage_Download() = default;

void CImportEnc_Nydra_WizPage_Download::Run()
{
    // The import goes on on its threads; Finish ends the work.
    ContinueAfterRun();
    // The callbacks given to m_download in the constructor hold this page's address, so the page
    // must outlive the run. They fetch the provider and the pause flag through the sheet when
    // called, so choices changed after going back apply to the next run.
    m_download.Start(m_sheet.GetSencFolder(), m_serviceAddress, *this);
}

// Reached through the last of the download's callbacks. The outcome affects only the instruction
// text; the changed flag and the buttons are the same for 0, 1 and 2.
void CImportEnc_Nydra_WizPage_Download::Finish(int outcome)
{
    // Whatever the outcome the SENC may have changed (the suppressed cells
    // go even from a cancelled run): the cell manager reloads.
    m_sheet.SetChanged(true);
    m_sheet.SetWizardButtons(mfcx::kWizardBack | mfcx::kWizardFinish, true);
    SetInstructionLine(
        CUpdateServiceDownload::FinishedInstruction(outcome, m_sheet.InstructionText(kPageNydraDownload)));
    // Comes last, so the page leaves its running state only when the buttons and the text are in
    // place.
    EndOfWork();
}

int CImportEnc_Nydra_WizPage_Download::OnWizardBack()
{
    return m_sheet.PreviousPage(kPageNydraDownload);
}

} // namespace s57ui
