#include "wizard/ImportBsbApp.h"

#include "wizard/BsbWizSheet.h"

#include <env/ContextScope.h>
#include <env/ConversionGuard.h>
#include <env/Exception.h>
#include <env/ExceptionWin32.h>
#include <env/SETranslator.h>
#include <file/FileName.h>
#include <file/SpecialFolder.h>
#include <mfcx/DlgPositioner.h>
#include <plat/Text.h>
#include <qvx/AppInit.h>
#include <qvx/LaunchOptions.h>
#include <qvxui/ExceptionDlg.h>
#include <winx/ApplicationMutex.h>

#include <wx/utils.h>

namespace {

constexpr const wchar_t* kAppUnit = L"ImportBsb";
constexpr int kInitLine = 120;
constexpr int kRunLine = 160;
// The first optical drive's mount point (the special folder of kind 10).
constexpr int kFirstCdDrive = 10;
// The help command.
constexpr int kIdHelp = 0xE146;

} // namespace

CImportBsb::CImportBsb()
    : m_mutex(std::make_unique<winx::CApplicationMutex>(L"importbsb")), m_support(&m_information)
{
}

CImportBsb::~CImportBsb() = default;

void CImportBsb::RegisterNamedFolders()
{
    file::CNamedFolders& folders = file::CNamedFolders::Instance();
    folders.Register(kSourceFolderIndex, L"", L"BSB Import Folder", L"Import Folder", L"",
                     file::GetSpecialFolder(kFirstCdDrive).AsString(), 1);
    folders.Register(kStoreFolderIndex, L"", L"Renc Path", L"Renc Path", L"", L"", 0);
}

bool CImportBsb::IsHtmlHelpFile(const std::wstring& helpOption)
{
    return !helpOption.empty() && file::CFileName(helpOption).HasExtension(L".chm");
}

rasui::CImportBsb_WizSheet* CImportBsb::MakeWizard(const std::wstring& storeFolder)
{
    return new rasui::CImportBsb_WizSheet(kSourceFolderIndex, kStoreFolderIndex, &m_support, storeFolder);
}

bool CImportBsb::OnInit()
{
    // Another copy running: it is brought to the front and this one ends.
    if (m_mutex->IsRunning(true))
        return false;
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
        QV_CONVERT_EXCEPTIONS(kAppUnit, kInitLine)
    } catch (const env::CExceptionBase& e) {
        ShowFatal(e);
    } catch (const env::CExceptionWin32& e) {
        ShowFatal(e);
    }
    return false;
}

bool CImportBsb::InitInstance()
{
    const qvx::CLaunchOptions options(L'r');
    mfcx::CDlgMonitor::SetMonitor(options.GetMonitor());
    const std::wstring storeFolder = options.GetStoreFolder();
    RegisterNamedFolders();
    if (IsHtmlHelpFile(options.GetHelpFile())) {
        m_hasHtmlHelp = true;
        m_helpFile = options.GetHelpFile();
    }
    m_wizard = MakeWizard(storeFolder);
    SetTopWindow(m_wizard);
    if (!m_wizard->Create(nullptr, wxString(L"ImportBsb"),
                          wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX))
        return false;
    m_wizard->SetIcon(kSheetIcon);
    m_wizard->Bind(wxEVT_MENU, &CImportBsb::OnHelp, this, kIdHelp);
    mfcx::CDlgPositioner(1).Position(m_wizard, nullptr, true);
    m_wizard->Show();
    // Another copy took the name meanwhile: end quietly.
    if (!m_mutex->Lock(mfcx::WindowSystemId(m_wizard), true))
        return false;
    return true;
}

void CImportBsb::OnHelp(wxCommandEvent& event)
{
    if (!m_hasHtmlHelp) {
        event.Skip();
        return;
    }
    // The help file opens in the desktop's viewer, with an argument vector.
    const std::string file = plat::text::ToUtf8(m_helpFile);
    const char* argv[] = {"xdg-open", file.c_str(), nullptr};
    wxExecute(argv, wxEXEC_ASYNC);
}

int CImportBsb::OnRun()
{
    try {
        try {
            return CXWinApp::OnRun();
        }
        QV_CONVERT_EXCEPTIONS(kAppUnit, kRunLine)
    } catch (const env::CExceptionBase& e) {
        ShowFatal(e);
    } catch (const env::CExceptionWin32& e) {
        ShowFatal(e);
    }
    return -1;
}

template <class E>
void CImportBsb::ShowFatal(const E& failure)
{
    const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
    qvxui::ShowExceptionDlg(false, failure, trail, 0, &m_support, 0, nullptr, true);
}

int CImportBsb::OnExit()
{
    m_appInit.reset();
    m_mutex.reset();
    const int code = CXWinApp::OnExit();
    m_translator.reset();
    return code;
}
