#include "wizard/ImportArcsApp.h"

#include <env/ContextScope.h>
#include <env/ConversionGuard.h>
#include <env/Exception.h>
#include <env/ExceptionWin32.h>
#include <env/SETranslator.h>
#include <file/FileName.h>
#include <file/FileVersionInfo.h>
#include <file/SpecialFolder.h>
#include <mfcx/DlgPositioner.h>
#include <plat/Text.h>
#include <qvx/AppInit.h>
#include <qvx/LaunchOptions.h>
#include <qvxui/ExceptionDlg.h>
#include <winx/ApplicationMutex.h>
#include <winx/ErrorText.h>

#include <wx/menu.h>
#include <wx/utils.h>

namespace {

constexpr const wchar_t* kArcsAppUnit = L"ImportArcs";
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
// The help command.
constexpr int kArcsIdHelp = 0xE146;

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

CImportArcs::CImportArcs()
    : m_mutex(std::make_unique<winx::CApplicationMutex>(L"importarcs")), m_support(&m_information)
{
}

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

bool CImportArcs::IsHtmlHelpFile(const std::wstring& helpOption)
{
    return !helpOption.empty() && file::CFileName(helpOption).HasExtension(L".chm");
}

CMainDialog* CImportArcs::MakeWizard(double withdrawnDays, const std::wstring& storeFolder)
{
    return new CMainDialog(withdrawnDays, &m_support, storeFolder);
}

bool CImportArcs::OnInit()
{
    // Another copy running: it is brought to the front and this one ends.
    if (m_mutex->IsRunning(true)) {
        s_anotherCopy = true;
        return false;
    }
    SetRegistryKey(L"Quarvane");
    if (!CXWinApp::OnInit())
        return false;
    m_appInit = std::make_unique<CAppInit>();
    if (!m_appInit->CheckWindowsVersion())
        return false;
    size_t count = 0;
    const ModuleRequirement* modules = CAppInit::BuiltInRequirements(count);
    if (!m_appInit->CheckModuleDependencies(modules, count) || !m_appInit->CheckDisplayMode() ||
        !m_appInit->InitialiseRichEdit() || !m_appInit->InitialiseGdiPlus(true))
        return false;
    m_translator = std::make_unique<env::CSETranslatorScope>();
    try {
        try {
            return InitInstance();
        }
        QV_CONVERT_EXCEPTIONS(kArcsAppUnit, kArcsAppInitLine)
    } catch (const env::CExceptionBase& e) {
        ShowFatal(e);
    } catch (const env::CExceptionWin32& e) {
        ShowFatal(e);
    }
    return false;
}

bool CImportArcs::InitInstance()
{
    const qvx::CLaunchOptions options(L'r');
    mfcx::CDlgMonitor::SetMonitor(options.GetMonitor());
    std::wstring storeFolder = options.GetStoreFolder();
    if (storeFolder.empty())
        storeFolder = file::GetSpecialFolder(kCurrentFolder).AsString();
    RegisterNamedFolders(storeFolder);
    if (IsHtmlHelpFile(options.GetHelpFile())) {
        m_hasHtmlHelp = true;
        m_helpFile = options.GetHelpFile();
    }
    m_wizard = MakeWizard(options.GetWithdrawnDays(), storeFolder);
    SetTopWindow(m_wizard);
    if (!m_wizard->Create(nullptr, wxString(L"ImportArcs"), wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX))
        return false;
    m_wizard->SetIcon(kSheetIcon);
    m_wizard->Bind(wxEVT_MENU, &CImportArcs::OnHelp, this, kArcsIdHelp);
    mfcx::CDlgPositioner(1).Position(m_wizard, nullptr, true);
    m_wizard->Show();
    // Another copy took the name meanwhile: end quietly.
    if (!m_mutex->Lock(mfcx::WindowSystemId(m_wizard), true)) {
        s_anotherCopy = true;
        return false;
    }
    return true;
}

void CImportArcs::OnHelp(wxCommandEvent& event)
{
    if (!m_hasHtmlHelp) {
        event.Skip();
        return;
    }
    const std::string file = plat::text::ToUtf8(m_helpFile);
    const char* argv[] = {"xdg-open", file.c_str(), nullptr};
    wxExecute(argv, wxEXEC_ASYNC);
}

int CImportArcs::OnRun()
{
    try {
        try {
            return CXWinApp::OnRun();
        }
        QV_CONVERT_EXCEPTIONS(kArcsAppUnit, kArcsAppRunLine)
    } catch (const env::CExceptionBase& e) {
        ShowFatal(e);
    } catch (const env::CExceptionWin32& e) {
        ShowFatal(e);
    }
    return -1;
}

template <class E>
void CImportArcs::ShowFatal(const E& failure)
{
    const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
    qvxui::ShowExceptionDlg(false, failure, trail, 0, &m_support, 0, nullptr, true);
}

int CImportArcs::OnExit()
{
    m_appInit.reset();
    m_mutex.reset();
    const int code = CXWinApp::OnExit();
    m_translator.reset();
    return code;
}
