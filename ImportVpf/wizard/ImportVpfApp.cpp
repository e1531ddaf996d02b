/*
 * Turns the launch options into a running wizard. InitInstance settles the start folder, picks the
 * monitor, registers the named folders and the help file, then makes, creates and shows the sheet.
 * The folders are registered before the sheet is made because its pages are handed their indices.
 * The start folder serves twice: as the default of the VENC entry and as the folder the sheet
 * tests to decide on its first page.
 */
#include "wizard/ImportVpfApp.h"

#include "wizard/ManageWizSheet.h"

#include <env/Exception.h>
#include <file/SpecialFolder.h>
#include <mfcx/DlgPositioner.h>
#include <qvx/LaunchOptions.h>

namespace {

constexpr const wchar_t* kAppUnit = L"ImportVpf";
constexpr int kInitLine = 120;
constexpr int kRunLine = 160;
// The current folder and the first optical drive's mount point.
constexpr int kCurrentFolder = 0;
constexpr int kFirstCdDrive = 10;

} // namespace

CImportVpf::CImportVpf() : CImporterApp(L"importvpf", kAppUnit, kInitLine, kRunLine) {}

CImportVpf::~CImportVpf() = default;

file::CFolderName CImportVpf::StartVencFolder(const std::wstring& vencOption)
{
    // An empty option counts as not given. Other text is taken as it stands; whether it is a VENC
    // is settled later, in the sheet's constructor.
    return vencOption.empty() ? file::GetSpecialFolder(kCurrentFolder) : file::CFolderName(vencOption);
}

void CImportVpf::RegisterNamedFolders(const file::CFolderName& startVenc)
{
    // Looked up once, so both folders and both zips start from the same drive path.
    const std::wstring source = file::GetSpecialFolder(kFirstCdDrive).AsString();
    file::CNamedFolders& folders = file::CNamedFolders::Instance();
    folders.Register(kInstallFolderIndex, L"", L"VPF INSTALL", L"INSTALL", L"", source, 0);
    folders.Register(kUpdateFolderIndex, L"", L"VPF UPDATE", L"UPDATE", L"", source, 0);
    folders.Register(kVencFolderIndex, L"", L"VENC", L"VENC", L"", startVenc.AsString(), 0);
    folders.Register(kInstallZipIndex, L"FILE", L"VPF INSTALL ZIP", L"INSTALL ZIP", L"", source, 0);
    folders.Register(kUpdateZipIndex, L"FILE", L"VPF UPDATE ZIP", L"UPDATE ZIP", L"", source, 0);
}

vpf::CManage_WizSheet* CImportVpf::MakeWizard(const vpf::CVencFolderName& startVenc)
{
    // Five plain ints in a row, so a swap would compile unnoticed: install folder 0, install zip
    // 3, VENC 1, update folder 2, update zip 4.
    return new vpf::CManage_WizSheet(kInstallFolderIndex, kInstallZipIndex, kVencFolderIndex, kUpdateFolderIndex,
                                     kUpdateZipIndex, &GetSupportAction(), startVenc);
}

void CImportVpf::RegisterResources()
{
    vpf::RegisterProgramResources();
}

bool CImportVpf::InitInstance()
{
    const qvx::CLaunchOptions options(L'v');
    const file::CFolderName startVenc = StartVencFolder(options.GetStoreFolder());
    mfcx::CDlgMonitor::SetMonitor(options.GetMonitor());
    RegisterNamedFolders(startVenc);
    SetHelpFile(options.GetHelpFile());
    m_wizard = MakeWizard(vpf::CVencFolderName(startVenc));
    SetTopWindow(m_wizard);
    if (!m_wizard->Create(nullptr, wxString(L"ImportVpf"), wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX))
        return false;
    m_wizard->SetIcon(kSheetIcon);
    return ShowMainWindow(m_wizard);
}
