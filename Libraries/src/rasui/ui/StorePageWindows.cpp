/*
 * Shows the wizard pages for choosing a raster chart folder and for confirming its upgrade. The
 * folder page re-reads its edit control on change messages and ticks, describes the folder, sets
 * the Next button and passes the path to the host. The upgrade page reads that path back from the
 * host on activation, so the folder page must have stored it by then. Both pages leave the
 * decisions to the describing functions and ask the host which page follows.
 */
#include <rasui/StorePageWindows.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <mfcx/IconWnd.h>
#include <qvxui/ImporterIcons.h>
#include <mfcx/LogFontWnd.h>
#include <mfcx/MessageBox.h>

#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <iterator>
#include <utility>

namespace rasui {

namespace {

constexpr int kEnterPathLine = 130;
constexpr int kNewFolderLine = 131;
constexpr int kBrowseTitleLine = 132;
constexpr int kTitleLine = 110;
// The folder control's state and change message (WM_APP + 100).
constexpr uint32_t kFolderMessage = mfcx::kMsgPageChanged;
constexpr uint32_t kMbIconQuestion = 0x20;

const mfcx::SAnchorRow kFolderAnchors[] = {{CStoreFolderPage::kFolderEditId, 1, 0}};
// The three text lines use consecutive ids from kFirstLineId; CreateControls and OnSetActive count
// through them in the same way, so the ids after it must stay free.
const mfcx::SAnchorRow kUpgradeAnchors[] = {{CStoreUpgradePage::kProgramIconId, 2, 0},
                                            {CStoreUpgradePage::kWarningIconId, 0, 0},
                                            {CStoreUpgradePage::kTitleId, 1, 0},
                                            {CStoreUpgradePage::kFirstLineId, 1, 0},
                                            {CStoreUpgradePage::kFirstLineId + 1, 1, 0},
                                            {CStoreUpgradePage::kFirstLineId + 2, 1, 0}};

std::wstring T(const wchar_t* text, const std::wstring& unit, int line)
{
    return env::TranslateText(text, unit.c_str(), line);
}

// Does nothing when the parent is null or has no such child, so callers need not check whether the
// panel exists.
void SetText(wxWindow* parent, int id, const std::wstring& text)
{
    if (wxWindow* w = parent ? parent->FindWindow(id) : nullptr)
        w->SetLabel(wxString(text));
}

} // namespace

// ---------------------------------------------------------------------------

// Hears the device-change message on the wizard's window and hands it on,
// so that the folder control's own hook there hears it too.
class CStoreFolderPage::CDeviceChangeHook : public winx::CSubclassWnd {
public:
    explicit CDeviceChangeHook(CStoreFolderPage& page) : m_page(page) {}

protected:
    bool WindowProc(wxEvent& event) override
    {
        // The message's extra long carries the kind of device change. The event goes on to the
        // base class whether or not it matched.
        if (event.GetEventType() == mfcx::EVT_MFCX_APP_MESSAGE &&
            event.GetId() == int(mfcx::CFolderNameCtrl::kMsgDeviceChange))
            m_page.OnDeviceChange(uintptr_t(static_cast<wxCommandEvent&>(event).GetExtraLong()));
        return CSubclassWnd::WindowProc(event);
    }

private:
    // The page owns the hook through m_deviceHook, so this reference relies on the hook living no
    // longer than the page.
    CStoreFolderPage& m_page;
};

CStoreFolderPage::CStoreFolderPage(CStoreWizardHost& host, int namedFolderIndex, SStorePageTexts texts,
                                   const wchar_t* caption)
    : CXPropPage(kFolderAnchors, int(std::size(kFolderAnchors)), uint32_t(texts.folderPageTemplate), caption, true),
      m_host(host),
      m_texts(std::move(texts)),
      m_folder(1, 1, {}, T(L"Choose a Raster Chart Folder", m_texts.findRencUnit, kBrowseTitleLine),
               namedFolderIndex, kFolderMessage, kFolderMessage),
      m_ticker(this)
{
    SetTemplateSize(wxSize(480, 300));
}

CStoreFolderPage::~CStoreFolderPage() = default;

void CStoreFolderPage::CreateControls()
{
    // Controls created with the panel as parent are deleted by wxWidgets along with it, so no
    // pointer is kept here. Later code finds them again by id.
    wxPanel* p = GetPanel();
    new wxStaticText(p, wxID_ANY,
                     wxString(T(L"Enter the path to the folder that contains the raster charts that you want to update",
                                m_texts.findRencUnit, kEnterPathLine)),
                     wxPoint(12, 12), wxSize(456, 36));
    new wxTextCtrl(p, kFolderEditId, "", wxPoint(12, 52), wxSize(420, 28));
    new wxStaticText(p, kVolumeLineId, "", wxPoint(12, 88), wxSize(456, 20));
    new wxStaticText(p, kStateLineId, "", wxPoint(12, 116), wxSize(456, 56));
    new wxStaticText(p, wxID_ANY,
                     wxString(T(L"Specify a new or empty folder to create a new raster chart folder",
                                m_texts.findRencUnit, kNewFolderLine)),
                     wxPoint(12, 180), wxSize(456, 36));
    new wxStaticText(p, kBottomLineId, "", wxPoint(12, 270), wxSize(456, 20));
}

bool CStoreFolderPage::ExchangeData(bool save)
{
    // Saving validates the folder through the item's validator.
    mfcx::DDX_FolderItem(GetPanel(), kFolderEditId, m_folder, m_folderText, true);
    return CXPropPage::ExchangeData(save);
}

bool CStoreFolderPage::WindowProc(wxEvent& event)
{
    if (event.GetEventType() == mfcx::EVT_MFCX_APP_MESSAGE && event.GetId() == int(kFolderMessage))
        RefreshDescription();
    return CXPropPage::WindowProc(event);
}

// Brings the page, the wizard buttons and the host in line with the folder now in the edit
// control. It runs on each change message and tick, and after a refused Next.
void CStoreFolderPage::RefreshDescription()
{
    // If the edit control cannot be found, the last known text stays in use.
    if (auto* edit = GetPanel() ? dynamic_cast<wxTextCtrl*>(GetPanel()->FindWindow(kFolderEditId)) : nullptr)
        m_folderText = edit->GetValue().ToStdWstring();
    m_state = Describe(m_folderText);
    SetText(GetPanel(), kVolumeLineId, m_state.volumeLine);
    // With a separate prompt line the verdict and the prompt go to two controls; otherwise the
    // state line shows both as one text and the bottom line is left alone.
    if (m_texts.separatePromptLine) {
        SetText(GetPanel(), kStateLineId, m_state.verdictLine);
        SetText(GetPanel(), kBottomLineId, m_state.promptLine);
    } else {
        SetText(GetPanel(), kStateLineId, m_state.stateText);
    }
    // The buttons belong to the sheet and are shared by its pages, so a page that is not active
    // must not change them.
    if (IsActive() && GetSheet())
        GetSheet()->SetWizardButtons(m_state.nextEnabled ? mfcx::kWizardNext : 0, true);
    m_host.SetStoreFolder(m_folderText);
}

bool CStoreFolderPage::OnSetActive()
{
    const bool ok = CXPropPage::OnSetActive();
    // The hook needs the sheet's window, so it is made on the first activation that has a sheet.
    // Later activations find it already there and do not attach a second one.
    if (m_texts.deviceChangeRecheck > 0 && !m_deviceHook && GetSheet()) {
        m_deviceHook = std::make_unique<CDeviceChangeHook>(*this);
        m_deviceHook->Attach(GetSheet());
    }
    // The first look at the folder comes a tenth of a second after activation, through OnTik, not
    // inside this call.
    m_ticker.Start(0.1);
    return ok;
}

// A recheck delay of zero or less turns this off, as does another page being shown.
void CStoreFolderPage::OnDeviceChange(uintptr_t kind)
{
    if (m_texts.deviceChangeRecheck <= 0 || !IsActive())
        return;
    // Only a completed arrival or removal matters. Starting the ticker with the recheck delay
    // brings the next look forward; after it OnTik goes back to its own interval.
    if (kind == mfcx::CFolderNameCtrl::kDeviceArrival || kind == mfcx::CFolderNameCtrl::kDeviceRemoveComplete)
        m_ticker.Start(m_texts.deviceChangeRecheck);
}

bool CStoreFolderPage::OnKillActive()
{
    // Without this the ticks would go on looking at the folder while another page is shown.
    m_ticker.Stop();
    return CXPropPage::OnKillActive();
}

void CStoreFolderPage::OnTik(winx::TickerIndex<0>)
{
    RefreshDescription();
    // Looks again every five seconds while the page is active, which also catches changes to the
    // folder that send no message.
    m_ticker.Start(5.0);
}

SStoreFolderState CStoreFolderPage::Describe(const std::wstring& folder)
{
    return DescribeStoreFolder(folder, m_texts);
}

bool CStoreFolderPage::AskYesNo(const std::wstring& question)
{
    return mfcx::ShowMessageBox(question, mfcx::kMbYesNo | kMbIconQuestion) == mfcx::kIdAnswerYes;
}

// Validates the path, offers to create a store if there is none, and moves on only when the folder
// is a writable store. Either failure returns -1 instead of a page.
int CStoreFolderPage::OnWizardNext()
{
    if (!ExchangeData(true))
        return -1;
    // The host gets the path before the store is checked or created, so it holds the validated
    // text even if the step is then refused.
    m_host.SetStoreFolder(m_folderText);
    SStoreFolderNextHost next;
    next.askYesNo = [this](const std::wstring& question) { return AskYesNo(question); };
    next.showError = [this] {
        try {
            // Rethrows the exception being handled to recover its type. This works only because
            // StoreFolderNext calls showError from inside its catch block; called elsewhere, a
            // bare throw would end the program.
            throw;
        } catch (const env::CExceptionBase& e) {
            m_host.ShowCaughtError(e);
        }
    };
    if (!StoreFolderNext(m_folderText, m_texts, next)) {
        // The folder may have changed during the attempt, so the verdict and the buttons are
        // worked out again.
        RefreshDescription();
        return -1;
    }
    return m_host.GetNextPage(m_texts.folderPageTemplate);
}

// ---------------------------------------------------------------------------

CStoreUpgradePage::CStoreUpgradePage(CStoreWizardHost& host, SStorePageTexts texts, const wchar_t* caption)
    : CXPropPage(kUpgradeAnchors, int(std::size(kUpgradeAnchors)), kTemplateId, caption, true),
      m_host(host),
      m_texts(std::move(texts))
{
    SetTemplateSize(wxSize(480, 300));
}

CStoreUpgradePage::~CStoreUpgradePage() = default;

void CStoreUpgradePage::CreateControls()
{
    wxPanel* p = GetPanel();
    auto* icon = new mfcx::CIconWnd(p, kProgramIconId, wxPoint(424, 12), wxSize(40, 40));
    icon->SetIcon(kProgramIconResource, {32, 32});
    auto* warning = new mfcx::CIconWnd(p, kWarningIconId, wxPoint(12, 12), wxSize(40, 40));
    warning->SetIcon(qvxui::kExclamationIcon, {32, 32});
    auto* title = new mfcx::CBigBoldFontWnd;
    title->Create(p, kTitleId, wxString(T(L"Raster Chart Folder Upgrade", m_texts.upgradeUnit, kTitleLine)),
                  wxPoint(60, 18), wxSize(356, 28));
    // The lines are 48 pixels apart, with their tops at 70, 118 and 166, and stay empty until
    // activation.
    for (int i = 0; i < 3; ++i)
        new wxStaticText(p, kFirstLineId + i, "", wxPoint(12, 70 + 48 * i), wxSize(456, 40));
    new wxStaticText(p, kBottomLineId, "", wxPoint(12, 270), wxSize(456, 20));
}

// Works the state out afresh on each activation, since the user may have gone back and chosen
// another folder.
bool CStoreUpgradePage::OnSetActive()
{
    m_state = DescribeUpgrade(m_host.GetStoreFolder(), m_host.IsStoreNotValidAtStart(), m_texts);
    const bool ok = CXPropPage::OnSetActive();
    // Back appears only if the store was not valid when the wizard started. Finish replaces Next
    // for a store newer than the software: version 7 against 5 gives Finish, 3 against 5 gives
    // Next.
    if (GetSheet())
        GetSheet()->SetWizardButtons((m_state.back ? mfcx::kWizardBack : 0) |
                                         (m_state.finish ? mfcx::kWizardFinish : mfcx::kWizardNext),
                                     true);
    SetText(GetPanel(), kBottomLineId, m_state.bottomLine);
    // All three lines are written, including unset ones, so no text from an earlier activation
    // remains.
    for (int i = 0; i < 3; ++i)
        SetText(GetPanel(), kFirstLineId + i, m_state.lines[i]);
    return ok;
}

// This only chooses the following page; the upgrade itself is not done here.
int CStoreUpgradePage::OnWizardNext()
{
    if (!ExchangeData(true))
        return -1;
    return m_host.GetNextPage(int(kTemplateId));
}

int CStoreUpgradePage::OnWizardBack()
{
    return m_host.GetPreviousPage(int(kTemplateId));
}

} // namespace rasui
