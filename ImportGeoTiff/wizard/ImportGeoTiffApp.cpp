/*
 * Brings the wizard up and takes it down again. InitInstance is a chain in which later steps use
 * what earlier ones made: the launch options give the store folder, the named folders and the
 * sheet take it, and the formatter database must exist and be adjusted before MakeWizard passes it
 * on. OnExit undoes the set-up, and the destructor releases what is then still held.
 */
#include "wizard/ImportGeoTiffApp.h"

#include "geotiff/BriselLatLonFormatterDB.h"
#include "geotiff/GdalDataFolder.h"
#include "geotiff/GeoTiffFile.h"
#include "wizard/GeoTiffWizSheet.h"
#include "wizard/ProgramResources.h"

#include <env/ContextScope.h>
#include <file/SpecialFolder.h>
#include <mfcx/DlgPositioner.h>
#include <plat/ComError.h>
#include <plat/com/Client.h>
#include <qvx/LaunchOptions.h>

namespace {

constexpr const wchar_t* kAppUnit = L"ImportGeoTiff";
constexpr int kInitLine = 175;
constexpr int kRunLine = 201;
constexpr int kImageFolderLine = 138;
constexpr int kStoreFolderLine = 139;
// The current folder and the first optical drive's mount point (special
// folders of kinds 0 and 10).
constexpr int kCurrentFolder = 0;
constexpr int kFirstCdDrive = 10;

} // namespace

CImportGeoTiff::CInitGDAL::CInitGDAL()
{
    geotiff::InitGdal(geotiff::GetGdalDataFolder().AsString());
}

CImportGeoTiff::CInitGDAL::~CInitGDAL()
{
    geotiff::ExitGdal();
}

CImportGeoTiff::CImportGeoTiff() : CImporterApp(L"importgeotiff", kAppUnit, kInitLine, kRunLine) {}

CImportGeoTiff::~CImportGeoTiff()
{
    // After OnExit both pointers are already null and these resets do nothing; they count only
    // when the object goes without OnExit having run.
    m_gdal.reset();
    m_database.reset();
}

void CImportGeoTiff::RegisterNamedFolders(const std::wstring& storeFolder)
{
    file::CNamedFolders& folders = file::CNamedFolders::Instance();
    folders.Register(kImageFolderIndex, L"", env::TranslateText(L"TIFF Import Folder", kAppUnit, kImageFolderLine),
                     L"Import Folder", L"", file::GetSpecialFolder(kFirstCdDrive).AsString(), 1);
    folders.Register(kStoreFolderIndex, L"", env::TranslateText(L"RENC", kAppUnit, kStoreFolderLine), L"RENC", L"",
                     storeFolder, 0);
}

std::wstring CImportGeoTiff::StoreFolderOf(const std::wstring& option)
{
    if (!option.empty())
        return file::CFolderName(option).AsString();
    return file::GetSpecialFolder(kCurrentFolder).AsString();
}

rasui::CImportGeoTiff_WizSheet* CImportGeoTiff::MakeWizard(const std::wstring& storeFolder)
{
    return new rasui::CImportGeoTiff_WizSheet(kImageFolderIndex, kStoreFolderIndex, &GetSupportAction(), storeFolder,
                                              m_database);
}

void CImportGeoTiff::RegisterResources()
{
    geotiff::RegisterProgramResources();
}

bool CImportGeoTiff::InitInstance()
{
    // The plotter's components and the XML documents live in the window
    // thread's apartment.
    m_apartment = plat::com::SUCCEEDED(plat::com::CoInitialize());
    const qvx::CLaunchOptions options(L'r');
    const std::wstring storeFolder = StoreFolderOf(options.GetStoreFolder());
    mfcx::CDlgMonitor::SetMonitor(options.GetMonitor());
    // The sheet is given only the two indices besides the store path, so the folders are
    // registered under them before it is made.
    RegisterNamedFolders(storeFolder);
    SetHelpFile(options.GetHelpFile());
    m_database = std::make_shared<geotiff::CBriselLatLonFormatterDB>(L"", false);
    // Done before MakeWizard, as the sheet shares this very object and not a copy of it.
    geotiff::ApplyPlotterSettings(*m_database);
    m_gdal = std::make_shared<CInitGDAL>();
    m_wizard = MakeWizard(storeFolder);
    SetTopWindow(m_wizard);
    if (!m_wizard->Create(nullptr, wxString(L"ImportGeoTiff"),
                          wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX))
        return false;
    m_wizard->SetIcon(geotiff::kSheetIcon);
    return ShowMainWindow(m_wizard);
}

int CImportGeoTiff::OnExit()
{
    m_gdal.reset();
    // The exit code is kept in a local because the database and the apartment are released only
    // after the base class has finished.
    const int code = CImporterApp::OnExit();
    m_database.reset();
    // CoUninitialize may balance only a CoInitialize that succeeded. Clearing the flag keeps a
    // second call from closing the apartment twice.
    if (m_apartment) {
        plat::com::CoUninitialize();
        m_apartment = false;
    }
    return code;
}
