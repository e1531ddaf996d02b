/*
 * Builds the GeoTIFF import wizard from a store page, whose logs follow the chosen store, and
 * pages for selecting images, datums and grids, options and installation. The sheet holds the
 * state the pages share: the datum page reads its files and formatter database from the sheet,
 * hands the choices back there and asks it which page comes next. The store page reaches its host
 * in the same way, for the store folder and for showing errors.
 */
#include "wizard/GeoTiffWizSheet.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <ras/RencFolderName.h>

#include <wx/panel.h>
#include <wx/stattext.h>

#include <iterator>

namespace rasui {

namespace {

constexpr const wchar_t* kSheetUnit = L"ImportGeoTiff_WizSheet";
// The store page's title is the program's short one.
constexpr const wchar_t* kStoreFolderCaption = L"Raster Velmora";
// Goes to the translation lookup with the text and unit name; a fixed value, not the position of
// the call.
constexpr int kCompletionLine = 25;

std::wstring T(const wchar_t* text, int line)
{
    return env::TranslateText(text, kSheetUnit, line);
}

} // namespace

// ---------------------------------------------------------------------------

CImportGeoTiff_WizPage_FindRenc::CImportGeoTiff_WizPage_FindRenc(CStoreWizardHost& host, int namedFolderIndex,
                                                                 SStorePageTexts texts, const wchar_t* caption)
    : CStoreFolderPage(host, namedFolderIndex, std::move(texts), caption), m_host(host)
{
}

CImportGeoTiff_WizPage_FindRenc::~CImportGeoTiff_WizPage_FindRenc() = default;

SStoreFolderState CImportGeoTiff_WizPage_FindRenc::Describe(const std::wstring& folder)
{
    return DescribeGeoTiffStoreFolder(folder);
}

int CImportGeoTiff_WizPage_FindRenc::OnWizardNext()
{
    const int next = CStoreFolderPage::OnWizardNext();
    // A result of -1 means the base page refused to move on, so no logs are set up for that
    // folder. The folder is read from the host only after the base step has run.
    if (next != -1)
        EnableLoggingInternal(ras::CRencFolderName(file::CFolderName(m_host.GetStoreFolder())));
    return next;
}

void CImportGeoTiff_WizPage_FindRenc::EnableLoggingInternal(const ras::CRencFolderName& store)
{
    m_logs.SetUp(store);
}

void CImportGeoTiff_WizPage_FindRenc::EnableLogging(const std::wstring& folder)
{
    // The handler captures this page, so it must not be called after the page is destroyed.
    m_logs.Enable(folder, [this](const env::CExceptionBase& failure) { m_host.ShowCaughtError(failure); });
}

// ---------------------------------------------------------------------------

CImportGeoTiff_WizPage_Datum::CImportGeoTiff_WizPage_Datum(CImportGeoTiff_WizSheet& sheet)
    : CWizPage_Datum(sheet, T(L"Press Next to set options", kCompletionLine), sheet.GetFormatterDatabase()),
      m_sheet(sheet)
{
}

int CImportGeoTiff_WizPage_Datum::OnWizardNext()
{
    // The base step checks the grids against their datums and hands the choices to SetChoices. The
    // sheet is therefore asked for the next page only once it holds them; on -1 the wizard stays
    // here.
    if (CWizPage_Datum::OnWizardNext() == -1)
        return -1;
    return m_sheet.GetNextPage(kGeoTiffPageDatum);
}

// Nothing is handed to the sheet on the way back, so choices made on this page are dropped.
int CImportGeoTiff_WizPage_Datum::OnWizardBack()
{
    return m_sheet.GetPreviousPage(kGeoTiffPageDatum);
}

void CImportGeoTiff_WizPage_Datum::GetFiles(DatumAndGridMap& files)
{
    m_sheet.GetFiles(files);
}

void CImportGeoTiff_WizPage_Datum::SetChoices(const DatumAndGridMap& choices)
{
    m_sheet.SetChoices(choices);
}

bool CImportGeoTiff_WizPage_Datum::ShowAllFiles()
{
    return m_sheet.ShowAllFiles();
}

// ---------------------------------------------------------------------------

CImportGeoTiff_WizSheet::CImportGeoTiff_WizSheet(int imageFolderIndex, int storeFolderIndex,
                                                 mfcx::CSupportAction* supportAction,
                                                 const std::wstring& storeFolder,
                                                 std::shared_ptr<geotiff::CBriselLatLonFormatterDB> database)
    : CRasterWizSheet(supportAction, storeFolderIndex,
                      {GeoTiffStorePageTexts(), kSheetUnit, kStoreFolderCaption}, storeFolder),
      m_imageFolderIndex(imageFolderIndex),
      m_database(std::move(database))
{
    m_select = std::make_shared<CImportGeoTiff_WizPage_Select>(*this, imageFolderIndex, supportAction);
    // Its constructor asks the sheet for the formatter database, which works here because the
    // initializer list has already set m_database.
    m_datum = std::make_shared<CImportGeoTiff_WizPage_Datum>(*this);
    m_options = std::make_shared<CImportGeoTiff_WizPage_Options>(*this);
    m_install = std::make_shared<CImportGeoTiff_WizPage_Install>(*this, supportAction);
    // A writable store skips the store page; its logs exist from the start.
    if (!IsStoreNotValidAtStart())
        GetFindRencPage()->EnableLogging(storeFolder);
    AddPage(m_select);
    AddPage(m_datum);
    AddPage(m_options);
    AddPage(m_install);
    SetWizardMode();
}

CImportGeoTiff_WizSheet::~CImportGeoTiff_WizSheet() = default;

} // namespace rasui
