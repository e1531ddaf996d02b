// The ImportArcs application: one running copy, the start-up checks, the
// launch options (r store folder, h help file, m monitor, w days withdrawn
// charts are kept), the two folders it remembers, the help file, and the
// ARCS wizard as its modeless main window with an About box; an error
// escaping start-up or the message loop is shown in the error dialog and
// ends the program.
#pragma once

#include "wizard/ArcsWizSheet.h"

#include <mfcx/DynamicDialog.h>
#include <qvxui/ImporterApp.h>

#include <memory>
#include <string>

// The program's About box: its version and the store folder.
class CAboutDlg : public mfcx::CDynamicDialog {
public:
    static constexpr int kInformationId = 1000;

    explicit CAboutDlg(const std::wstring& storeFolder, wxWindow* parent = nullptr);
    // "ImportArcs Version: a,b,c,d" then "RENC path: <folder>".
    static std::wstring MakeText(const std::wstring& version, const std::wstring& storeFolder);
    const std::wstring& GetText() const { return m_text; }
    bool OnInitDialog() override;

private:
    std::wstring m_text;
};

// The main window: the wizard with the About command (16) on its menu.
class CMainDialog : public rasui::CImportArcs_WizSheet {
public:
    static constexpr int kIdAbout = 16;

    CMainDialog(double withdrawnDays, mfcx::CSupportAction* supportAction, const std::wstring& storeFolder);
    bool OnInitDialog() override;
    // Shows the About box for the store the wizard is on.
    void ShowAbout();

private:
    void OnContextMenu(wxContextMenuEvent& event);
};

class CImportArcs : public qvxui::CImporterApp {
public:
    // The named folders: the Update CD and the store.
    static constexpr int kCdFolderIndex = 0;
    static constexpr int kStoreFolderIndex = 2;
    static constexpr uint16_t kSheetIcon = 26012;

    CImportArcs();
    ~CImportArcs() override;

    // Registers the two named folders (the Update CD per user, default the
    // first optical drive; the store per machine, default storeFolder).
    static void RegisterNamedFolders(const std::wstring& storeFolder);

    CMainDialog* GetWizard() const { return m_wizard; }
    // Makes the wizard; a test may throw here to see the error path.
    virtual CMainDialog* MakeWizard(double withdrawnDays, const std::wstring& storeFolder);

protected:
    bool InitInstance() override;
    // The CD prompt's picture and the program's icon.
    void RegisterResources() override;

private:
    CMainDialog* m_wizard = nullptr;
};
