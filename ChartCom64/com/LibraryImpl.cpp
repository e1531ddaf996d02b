/*
 * Ties the process-wide formatter database to the life of a single core. The constructor refuses a
 * second core, installs a database if the application has none, and counts itself; the destructor
 * undoes both.
 */
#include "com/LibraryImpl.h"

#include "com/ChartComApp.h"

#include <dag/GridList.h>
#include <dag/HorizontalDatumSevenTerm.h>
#include <dag/LatLonFormatterDB.h>
#include <env/ContextScope.h>
#include <env/Exception.h>
#include <pvcui/LatLonFormatterDB.h>

namespace chartcom {

namespace {

constexpr const wchar_t* kLibraryImplUnit = L"LibraryImpl.cpp";
constexpr int kLineInitializing = 83;
constexpr int kLineSingleInstance = 96;

// Cores of the process; touched only from the Library object's apartment.
int32_t g_coreCount = 0;

} // namespace

std::shared_ptr<dag::CLatLonFormatterDB> MakeFormatterDatabase()
{
    auto database = std::make_shared<dag::CLatLonFormatterDB>(
        pvcui::MakeGeodeticFormatters(false, false), dag::GetNationalGrids(), dag::GetUtmGrids(),
        dag::GetBuiltInDatums(), dag::GetLowPriorityDatumCodes());
    // UTM is chosen although the use of both kinds of grid is switched off below, so positions
    // start out in the latitude/longitude format of index 6.
    database->SelectUniversalGrid(L"UTM");
    database->SetCurrentFormatIndex(6);
    database->SetUseNationalGrid(false);
    database->SetUseUniversalGrid(false);
    return database;
}

CLibraryImpl::CLibraryImpl()
{
    env::CContextScope scope(L"Initializing the Yarv library", L"", kLibraryImplUnit, kLineInitializing);
    if (g_coreCount > 0)
        throw env::CExceptionUser(L"Only allowed a single instance of the YARV Library class", L"",
                                  kLibraryImplUnit, kLineSingleInstance);
    CChartComApp& app = CChartComApp::Instance();
    if (!app.FormatterDatabase())
        app.SetFormatterDatabase(MakeFormatterDatabase());
    // Counted last: when an earlier step throws, no destructor runs, and a raised count would
    // block every later core.
    ++g_coreCount;
}

CLibraryImpl::~CLibraryImpl()
{
    --g_coreCount;
    // Clears the database even if this core found it already there and did not build it.
    CChartComApp::Instance().SetFormatterDatabase(nullptr);
}

int32_t CLibraryImpl::Count()
{
    return g_coreCount;
}

} // namespace chartcom
