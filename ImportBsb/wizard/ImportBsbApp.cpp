/*
 * Starts the BSB import wizard. InitInstance reads the launch options, registers the two named
 * folders, makes the sheet and sets it as top window, and then creates and shows its native
 * window. The folder indexes link the registration to the wizard.
 */
#include "wizard/ImportBsbApp.h"

#include "wizard/BsbWizSheet.h"
#include "wizard/ProgramResources.h"

#include <file/SpecialFolder.h>
#include <mfcx/DlgPositioner.h>
#include <qvx/LaunchOptions.h>

namespace {

constexpr const wchar_t* kAppUnit = L"ImportBsb";
constexpr int kInitLine = 120;
constexpr int kRunLine = 160;
// The first optical drive's mount point (the special folder of kind 10).
constexpr int kFirstCdDrive = 10;

} // namespace

CImportBsb::CImportBsb() : CImporterApp(L"importbsb", kAppUnit, kInitLine, kRunLine) {}

CImportBsb::~CImportBsb() = default;

void CImportBsb::RegisterNamedFolders()
{
    file::CNamedFolders& folders = file::CNamedFolders::Instance();
    folders.Register(kSourceFolderIndex, L"", L"BSB Import Folder", L"Import Folder", L"",
                     file::GetSpecialFolder(kFirstCdDrive).AsString(), 1);
    // The store is registered with an empty default, unlike the source above.
    folders.Register(kStoreFolderIndex, L"", L"Renc Path", L"Renc Path", L"", L"", 0);
}

rasui::CImportBsb_WizSheet* CImportBsb::MakeWizard(const std::wstring& storeFolder)
{
    // The sheet is given indexes, not paths, so both folders must be registered under these same
    // constants first.
    return new rasui::CImportBsb_WizSheet(kSourceFolderIndex, kStoreFolderIndex, &GetSupportAction(), storeFolder);
}

void CImportBsb::RegisterResources()
{
    bsb::RegisterProgramResources();
}

bool CImportBsb::InitInstance()
{
    const qvx::CLaunchOptions options(L'r');
    mfcx::CDlgMonitor::SetMonitor(options.GetMonitor());
    const std::wstring storeFolder = options.GetStoreFolder();
    RegisterNamedFolders();
    SetHelpFile(options.GetHelpFile());
    m_wizard = MakeWizard(storeFolder);
    SetTopWindow(m_wizard);
    if (!m_wizard->Create(nullptr, wxString(L"ImportBsb"),
                          wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX))
        return false;
    // The icon and the showing need a native window, so they wait until Create has succeeded.
    m_wizard->SetIcon(kSheetIcon);
    return ShowMainWindow(m_wizard);
}
