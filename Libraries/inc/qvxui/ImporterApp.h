// The importers' application base: one running copy (the program's named
// mutex: a second copy brings the first to the front and ends with exit
// code 0), the start-up checks, the exception translation of the main
// thread, a compiled HTML help file opened with the desktop's viewer, and
// the error dialog for whatever escapes start-up or the message loop (its
// report also written to standard error), after which the program ends. Before the program's own start it installs what
// every importer's windows rely on: the toolkit's message boxes, the print
// system, the support action's message dialog, the standard icons (the error
// dialog's and the exclamation) and the program's own resources; the
// program's name captions its message boxes. A program adds its own start:
// launch options, remembered folders and its main window.
#pragma once

#include <mfcx/ApplicationInformation.h>
#include <mfcx/XWinApp.h>

#include <memory>
#include <string>

class CAppInit;
class wxCommandEvent;
class wxWindow;

namespace env {
class CExceptionBase;
class CExceptionWin32;
class CSETranslatorScope;
} // namespace env
namespace winx {
class CApplicationMutex;
}

namespace qvxui {

class CImporterApp : public mfcx::CXWinApp {
public:
    // unit is the program's name ("ImportArcs"); it and the two lines name
    // where start-up and the message loop convert what escapes them.
    CImporterApp(const wchar_t* mutexName, const wchar_t* unit, int initLine, int runLine);
    ~CImporterApp() override;

    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;

    // Whether a help option names a compiled HTML help file (".chm" in any
    // letter case).
    static bool IsHtmlHelpFile(const std::wstring& helpOption);
    // Whether the program ended at start because another copy runs.
    static bool EndedForAnotherCopy() { return s_anotherCopy; }

    bool HasHtmlHelp() const { return m_hasHtmlHelp; }
    const std::wstring& GetHelpFile() const { return m_helpFile; }
    CLocalSupportAction& GetSupportAction() { return m_support; }

protected:
    // The program's own start, inside the error handling; false ends the
    // program.
    virtual bool InitInstance() = 0;
    // Adds the program's own pictures and icons to its resources (before
    // InitInstance; none by default).
    virtual void RegisterResources() {}
    // A program that serves clients over the session bus starts serving
    // here, before the start-up checks (nothing by default).
    virtual void StartServing() {}
    // Whether clients hold objects of the program now: after a failed start
    // the program then keeps running for them (never by default).
    virtual bool ServesClients() const { return false; }
    // Takes the help option when it names a compiled HTML help file.
    void SetHelpFile(const std::wstring& helpOption);
    // Shows the main window's Help command through the viewer and takes
    // the program's name with the main window; false when another copy
    // took it meanwhile (the program then ends quietly).
    bool ShowMainWindow(wxWindow* mainWindow);

private:
    template <class E>
    void ShowFatal(const E& failure);
    void InstallServices();
    void OnHelp(wxCommandEvent& event);

    static inline bool s_anotherCopy = false;
    const wchar_t* m_unit;
    int m_initLine;
    int m_runLine;
    std::unique_ptr<env::CSETranslatorScope> m_translator;
    std::unique_ptr<CAppInit> m_appInit;
    std::unique_ptr<winx::CApplicationMutex> m_mutex;
    bool m_hasHtmlHelp = false;
    std::wstring m_helpFile;
    CLoacalApplicationInformation m_information;
    CLocalSupportAction m_support;
};

} // namespace qvxui
