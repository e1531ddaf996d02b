// The ImportBsb application: one running copy, the start-up checks, the
// launch options (r store folder, h help file, m monitor), the two folders
// it remembers, the help file, and the BSB wizard as its modeless main
// window; an error escaping start-up or the message loop is shown in the
// error dialog and ends the program.
#pragma once

#include <qvxui/ImporterApp.h>

#include "wizard/ProgramResources.h"

#include <string>

namespace rasui {
class CImportBsb_WizSheet;
}

class CImportBsb : public qvxui::CImporterApp {
public:
    // The named folders: the BSB source and the store.
    static constexpr int kSourceFolderIndex = 0;
    static constexpr int kStoreFolderIndex = 1;
    static constexpr uint16_t kSheetIcon = bsb::kSheetIcon;

    CImportBsb();
    ~CImportBsb() override;

    // Registers the program's two named folders (source per user, default
    // the first optical drive; store per machine).
    static void RegisterNamedFolders();

    rasui::CImportBsb_WizSheet* GetWizard() const { return m_wizard; }

    // Makes the wizard; a test may throw here to see the error path.
    virtual rasui::CImportBsb_WizSheet* MakeWizard(const std::wstring& storeFolder);

protected:
    bool InitInstance() override;
    // The program's icon.
    void RegisterResources() override;

private:
    rasui::CImportBsb_WizSheet* m_wizard = nullptr;
};
