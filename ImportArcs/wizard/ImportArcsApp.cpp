/*
 * Starts the importer and puts its one main window on screen. InitInstance reads the launch
 * options, settles the store folder, registers the two remembered folders and then builds and
 * shows the wizard, which it reaches through a virtual factory method. The wizard refers to those
 * folders by index, so registration comes first. Once it is up, a context-menu click on the sheet
 * opens a one-entry menu whose command shows the About box for the sheet's current store folder.
 */
#include "wizard/ImportArcsApp.h"

#include "wizard/ProgramResources.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/FileVersionInfo.h>
#include <file/SpecialFolder.h>
#include <mfcx/DlgPositioner.h>
#include <qvx/LaunchOptions.h>
#include <winx/ErrorText.h>

#include <wx/menu.h>

namespace {

constexpr const wchar_t* kArcsAppUnit = L"ImportArcs";
// These are fixed numbers, not real source positions, so they stay the same when code above or
// below them moves.
constexpr int kArcsAppInitLine = 120;
constexpr int kArcsAppRunLine = 160;
constexpr int kUpdateCdTextLine = 170;
constexpr int kStoreTextLine = 171;
constexpr int kAboutCaptionLine = 180;
constexpr int kAboutCloseLine = 181;
constexpr int kAboutMenuLine = 182;
// The first optical drive's mount point and the current folder.
constexpr int kArcsFirstCdDrive = 10;
constexpr int kCurrentFolder = 0;

mfcx::CDynamicDialog::CTemplate AboutTemplate()
{
    mfcx::CDynamicDialog::CTemplate t(0, 0, 220, 80);
    t.SetTitle(env::TranslateText(L"About ImportArcs", kArcsAppUnit, kAboutCaptionLine));
    t.AddText(L"Static", CAboutDlg::kInformationId, 7, 7, 206, 44, 0, 0);
    t.AddDefaultButton(env::TranslateText(L"Close", kArcsAppUnit, kAboutCloseLine), 1, 163, 59, 50, 14, 0, 0);
    return t;
}

} // namespace

// ---------------------------------------------------------------------------

CAboutDlg::CAboutDlg(const std::wstring& storeFolder, wxWindow* parent)
    : CDynamicDialog(AboutTemplate(), parent), m_text(MakeText(file::CFileVersionInfo().FormatVersion(), storeFolder))
{
}

// The first string ends with a line break and the second begins with one, so a blank line
// separates them: version 1,2,3,4 and folder D:\RENC give "ImportArcs Version: 1,2,3,4", an empty
// line, then "RENC path: D:\RENC".
std::wstring CAboutDlg::MakeText(const std::wstring& version, const std::wstring& storeFolder)
{
    std::wstring first, second;
    FormatString1(first, L"ImportArcs Version: %1\r\n", version);
    FormatString1(second, L"\r\nRENC path: %1\r\n", storeFolder);
    return first + second;
}

bool CAboutDlg::OnInitDialog()
{
    const bool ok = CDynamicDialog::OnInitDialog();
    // The template gives this control only the placeholder "Static"; the real text, built in the
    // constructor, replaces it here once the controls exist.
    if (wxWindow* text = FindWindow(kInformationId))
        text->SetLabel(wxString(m_text));
    return ok;
}

// ---------------------------------------------------------------------------

CMainDialog::CMainDialog(double withdrawnDays, mfcx::CSupportAction* supportAction, const std::wstring& storeFolder)
    : CImportArcs_WizSheet(withdrawnDays, CImportArcs::kCdFolderIndex, CImportArcs::kStoreFolderIndex, supportAction,
                           storeFolder)
{
}

bool CMainDialog::OnInitDialog()
{
    const bool ok = CImportArcs_WizSheet::OnInitDialog();
    // The toolkit's frames have no system menu: the About command is the
    // entry of the sheet's own menu, opened with the context-menu click.
    Bind(wxEVT_CONTEXT_MENU, &CMainDialog::OnContextMenu, this);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ShowAbout(); }, kIdAbout);
    return ok;
}

void CMainDialog::OnContextMenu(wxContextMenuEvent&)
{
    // The menu can live on the stack because PopupMenu returns only after the menu has closed. The
    // chosen entry arrives as kIdAbout at the handler bound in OnInitDialog.
    wxMenu menu;
    menu.Append(kIdAbout, wxString(env::TranslateText(L"About ImportArcs...", kArcsAppUnit, kAboutMenuLine)));
    PopupMenu(&menu);
}

void CMainDialog::ShowAbout()
{
    CAboutDlg about(GetStoreFolder(), this);
    about.DoModal();
}

// ---------------------------------------------------------------------------

CImportArcs::CImportArcs() : CImporterApp(L"importarcs", kArcsAppUnit, kArcsAppInitLine, kArcsAppRunLine) {}

CImportArcs::~CImportArcs() = default;

void CImportArcs::RegisterNamedFolders(const std::wstring& storeFolder)
{
    file::CNamedFolders& folders = file::CNamedFolders::Instance();
    folders.Register(kCdFolderIndex, L"", env::TranslateText(L"Update CD", kArcsAppUnit, kUpdateCdTextLine),
                     L"Update CD", L"", file::GetSpecialFolder(kArcsFirstCdDrive).AsString(), 1);
    folders.Register(kStoreFolderIndex, L"",
                     env::TranslateText(L"ARCS Raster Chart Database", kArcsAppUnit, kStoreTextLine), L"ARCS RENC",
                     L"", storeFolder, 0);
}

CMainDialog* CImportArcs::MakeWizard(double withdrawnDays, const std::wstring& storeFolder)
{
    return new CMainDialog(withdrawnDays, &GetSupportAction(), storeFolder);
}

void CImportArcs::RegisterResources()
{
    arcs::RegisterProgramResources();
}

bool CImportArcs::InitInstance()
{
    const qvx::CLaunchOptions options(L'r');
    mfcx::CDlgMonitor::SetMonitor(options.GetMonitor());
    std::wstring storeFolder = options.GetStoreFolder();
    // Without a store folder among the options, the current folder becomes both the default of the
    // registered store folder and the wizard's starting store.
    if (storeFolder.empty())
        storeFolder = file::GetSpecialFolder(kCurrentFolder).AsString();
    RegisterNamedFolders(storeFolder);
    SetHelpFile(options.GetHelpFile());
    m_wizard = MakeWizard(options.GetWithdrawnDays(), storeFolder);
    if (!m_wizard->Create(nullptr, wxString(L"ImportArcs"), wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX))
        return false;
    // kSheetIcon has the same number, 26012, as arcs::kProgramIcon, under which RegisterResources
    // adds the picture; change the two together.
    m_wizard->SetIcon(kSheetIcon);
    return ShowMainWindow(m_wizard);
}
