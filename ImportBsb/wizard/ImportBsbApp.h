// The ImportBsb application: one running copy, the start-up checks, the
// launch options (r store folder, h help file, m monitor), the two folders
// it remembers, the help file, and the BSB wizard as its modeless main
// window; an error escaping start-up or the message loop is shown in the
// error dialog and ends the program.
#pragma once

#include <mfcx/ApplicationInformation.h>
#include <mfcx/XWinApp.h>

#include <memory>
#include <string>

class CAppInit;

namespace env {
class CSETranslatorScope;
}
namespace winx {
class CApplicationMutex;
}
namespace rasui {
class CImportBsb_WizSheet;
}

class CImportBsb : public mfcx::CXWinApp {
public:
    // The named folders: the BSB source and the store.
    static constexpr int kSourceFolderIndex = 0;
    static constexpr int kStoreFolderIndex = 1;
    static constexpr uint16_t kSheetIcon = 129;

    CImportBsb();
    ~CImportBsb() override;

    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;

    // Registers the program's two named folders (source per user, default
    // the first optical drive; store per machine).
    static void RegisterNamedFolders();
    // Whether a help option names a compiled HTML help file (".chm" in any
    // letter case).
    static bool IsHtmlHelpFile(const std::wstring& helpOption);

    bool HasHtmlHelp() const { return m_hasHtmlHelp; }
    const std::wstring& GetHelpFile() const { return m_helpFile; }
    rasui::CImportBsb_WizSheet* GetWizard() const { return m_wizard; }

    // Makes the wizard; a test may throw here to see the error path.
    virtual rasui::CImportBsb_WizSheet* MakeWizard(const std::wstring& storeFolder);

private:
    bool InitInstance();
    template <class E>
    void ShowFatal(const E& failure);
    void OnHelp(wxCommandEvent& event);

    std::unique_ptr<env::CSETranslatorScope> m_translator;
    std::unique_ptr<CAppInit> m_appInit;
    std::unique_ptr<winx::CApplicationMutex> m_mutex;
    rasui::CImportBsb_WizSheet* m_wizard = nullptr;
    bool m_hasHtmlHelp = false;
    std::wstring m_helpFile;
    CLoacalApplicationInformation m_information;
    CLocalSupportAction m_support;
};
