/*
 * Runs the start, main loop and end of an importer program on wxWidgets. OnInit refuses a second
 * copy, installs the shared services, checks the system and then calls InitInstance;
 * ShowMainWindow takes the copy lock with the finished window. Exceptions from the start and the
 * loop are converted and end in ShowFatal, which reports on standard error and in a dialog. OnExit
 * releases the members in a set order.
 */
#include <qvxui/ImporterApp.h>

#include <env/ContextScope.h>
#include <env/ConversionGuard.h>
#include <env/Exception.h>
#include <env/ExceptionWin32.h>
#include <env/SETranslator.h>
#include <file/FileName.h>
#include <mfcx/DlgPositioner.h>
#include <mfcx/ToolkitPrintSystem.h>
#include <mfcx/WindowMessageBoxes.h>
#include <plat/Text.h>
#include <qvx/AppInit.h>
#include <qvxui/ExceptionDlg.h>
#include <qvxui/ImporterIcons.h>
#include <qvxui/SupportMessageDlg.h>
#include <winx/ApplicationMutex.h>

#include <wx/utils.h>
#include <wx/window.h>

#include <cstdio>

namespace qvxui {

namespace {

// The help command.
constexpr int kImporterIdHelp = 0xE146;

} // namespace

CImporterApp::CImporterApp(const wchar_t* mutexName, const wchar_t* unit, int initLine, int runLine)
    : m_unit(unit),
      m_initLine(initLine),
      m_runLine(runLine),
      m_mutex(std::make_unique<winx::CApplicationMutex>(mutexName)),
      m_support(&m_information)
{
}

CImporterApp::~CImporterApp() = default;

bool CImporterApp::IsHtmlHelpFile(const std::wstring& helpOption)
{
    return !helpOption.empty() && file::CFileName(helpOption).HasExtension(L".chm");
}

void CImporterApp::SetHelpFile(const std::wstring& helpOption)
{
    if (IsHtmlHelpFile(helpOption)) {
        m_hasHtmlHelp = true;
        m_helpFile = helpOption;
    }
}

bool CImporterApp::OnInit()
{
    // Another copy running: it is brought to the front and this one ends.
    if (m_mutex->IsRunning(true)) {
        // The toolkit reports a failed start either way; this flag lets RunImporter tell a second
        // copy, which ends with 0, from a real failure.
        s_anotherCopy = true;
        return false;
    }
    SetRegistryKey(L"Quarvane");
    // The toolkit would caption the boxes with the executable's name.
    SetAppDisplayName(wxString(m_unit));
    if (!CXWinApp::OnInit())
        return false;
    InstallServices();
    StartServing();
    m_appInit = std::make_unique<CAppInit>();
    if (!m_appInit->CheckWindowsVersion())
        return false;
    size_t count = 0;
    const ModuleRequirement* modules = CAppInit::BuiltInRequirements(count);
    if (!m_appInit->CheckModuleDependencies(modules, count) || !m_appInit->CheckDisplayMode() ||
        !m_appInit->InitialiseRichEdit() || !m_appInit->InitialiseGdiPlus(true))
        return false;
    m_translator = std::make_unique<env::CSETranslatorScope>();
    // Two levels, because an exception thrown by a handler is not caught by the handlers beside
    // it: the inner one converts, the outer one reports.
    try {
        try {
            return InitInstance();
        }
        QV_CONVERT_EXCEPTIONS(m_unit, m_initLine)
    } catch (const env::CExceptionBase& e) {
        ShowFatal(e);
    } catch (const env::CExceptionWin32& e) {
        ShowFatal(e);
    }
    // After a failed InitInstance the program still goes on to its main loop when ServesClients()
    // says so.
    return ServesClients();
}

void CImporterApp::InstallServices()
{
    mfcx::CWindowMessageBoxes::Install();
    mfcx::CToolkitPrintSystem::Install();
    InstallSupportMessageDialog();
    RegisterImporterIcons();
    RegisterResources();
}

// Lock is given the window's system id, so it comes last, after the window is shown. The earlier
// test in OnInit alone would leave a gap in which two copies could start.
bool CImporterApp::ShowMainWindow(wxWindow* mainWindow)
{
    SetTopWindow(mainWindow);
    mainWindow->Bind(wxEVT_MENU, &CImporterApp::OnHelp, this, kImporterIdHelp);
    mfcx::CDlgPositioner(1).Position(mainWindow, nullptr, true);
    mainWindow->Show();
    // Another copy took the name meanwhile: end quietly.
    if (!m_mutex->Lock(mfcx::WindowSystemId(mainWindow), true)) {
        s_anotherCopy = true;
        return false;
    }
    return true;
}

void CImporterApp::OnHelp(wxCommandEvent& event)
{
    if (!m_hasHtmlHelp) {
        event.Skip();
        return;
    }
    // The help file opens in the desktop's viewer, with an argument vector.
    const std::string file = plat::text::ToUtf8(m_helpFile);
    // The array points into file, which therefore has to outlive the call; the null ends the
    // argument list.
    const char* argv[] = {"xdg-open", file.c_str(), nullptr};
    wxExecute(argv, wxEXEC_ASYNC);
}

int CImporterApp::OnRun()
{
    try {
        try {
            return CXWinApp::OnRun();
        }
        QV_CONVERT_EXCEPTIONS(m_unit, m_runLine)
    } catch (const env::CExceptionBase& e) {
        ShowFatal(e);
    } catch (const env::CExceptionWin32& e) {
        ShowFatal(e);
    }
    return -1;
}

template <class E>
void CImporterApp::ShowFatal(const E& failure)
{
    // Taken once and used for both the standard error text and the dialog, so both show the same
    // context.
    const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
    // Also on standard error, for a start from a shell or a script: the
    // dialog goes with the program.
    std::fprintf(stderr, "%s: The application must close due to an error\n%s", plat::text::ToUtf8(m_unit).c_str(),
                 plat::text::ToUtf8(ExceptionTextsOf(failure, trail).report).c_str());
    ShowExceptionDlg(false, failure, trail, 0, &m_support, 0, nullptr, true);
}

// wxWidgets calls this only after OnInit returned true. The exception translator goes last, so it
// is still in place while the base class shuts down.
int CImporterApp::OnExit()
{
    m_appInit.reset();
    m_mutex.reset();
    const int code = CXWinApp::OnExit();
    m_translator.reset();
    return code;
}

} // namespace qvxui
