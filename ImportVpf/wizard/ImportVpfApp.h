// The ImportVpf application: one running copy ("importvpf", the name the
// SDK looks for), the start-up checks, the launch options (v VENC folder,
// h help file, m monitor), the five folders it remembers, the help file,
// and the wizard as its modeless main window; an error escaping start-up or
// the message loop is shown in the error dialog and ends the program.
#pragma once

#include "wizard/ProgramResources.h"

#include <file/FileName.h>
#include <qvxui/ImporterApp.h>

#include <string>

namespace vpf {
class CManage_WizSheet;
class CVencFolderName;
}

class CImportVpf : public qvxui::CImporterApp {
public:
    // The named folders.
    static constexpr int kInstallFolderIndex = 0;
    static constexpr int kVencFolderIndex = 1;
    static constexpr int kUpdateFolderIndex = 2;
    static constexpr int kInstallZipIndex = 3;
    static constexpr int kUpdateZipIndex = 4;
    static constexpr uint16_t kSheetIcon = vpf::kProgramIcon;

    CImportVpf();
    ~CImportVpf() override;

    // The VENC the wizard starts on: the v option made a folder, else the
    // current folder.
    static file::CFolderName StartVencFolder(const std::wstring& vencOption);
    // Registers the five named folders (the sources default to the first
    // optical drive, the VENC to the start folder).
    static void RegisterNamedFolders(const file::CFolderName& startVenc);

    vpf::CManage_WizSheet* GetWizard() const { return m_wizard; }
    // Makes the wizard; a test may throw here to see the error path.
    virtual vpf::CManage_WizSheet* MakeWizard(const vpf::CVencFolderName& startVenc);

protected:
    bool InitInstance() override;
    // The program's icon and its error dialog's.
    void RegisterResources() override;

private:
    vpf::CManage_WizSheet* m_wizard = nullptr;
};
