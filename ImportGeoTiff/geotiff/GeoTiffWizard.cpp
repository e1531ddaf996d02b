/*
 * Holds the import wizard's decisions in one state object, and runs the installation and the log
 * set-up. The pages ask the state where Next and Back lead and leave their results in it;
 * RunGeoTiffInstallation then reads the folder, the groups and the options from it. Whether the
 * store page exists is fixed in the constructor, while the schema warning is looked up again on
 * each move, so the route can change during a run. The logs are kept apart from the state, in an
 * object that sets them up for one store.
 */
#include "geotiff/GeoTiffWizard.h"

#include <env/ContextScope.h>
#include <env/ConversionGuard.h>
#include <env/Exception.h>
#include <qvx/ProfilePrivateDebug.h>
#include "geotiff/Install_GeoTIFF.h"

#include <qvx/ProgressMonitor.h>
#include <ras/ChartDirectory.h>
#include <ras/NativeFormat.h>
#include <ras/RencFolderName.h>
#include <ras/RencMetaData.h>
#include <rasui/StorePages.h>

#include <memory>

namespace rasui {

namespace {

constexpr const wchar_t* kFindRencUnit = L"ImportGeoTiff_WizPage_FindRenc";
constexpr int kReadOnlyLine = 150;
constexpr int kRunLogLine = 277;
constexpr int kEnableLoggingLine = 230;
// Mounted volumes coming and going: the store page looks again this soon.
constexpr double kDeviceChangeRecheck = 0.1;

// A new run log starts without a list of charts.
class CChartList : public CRencLog::CChartList {
public:
    void GetLines(std::vector<std::wstring>&) override {}
};

ras::CRencFolderName Store(const std::wstring& folder)
{
    return ras::CRencFolderName(file::CFolderName(folder));
}

template <class Visit>
void ForEachDescriptor(GeoTiffImageGroups& groups, Visit visit)
{
    for (auto& group : groups)
        for (auto& descriptor : group)
            visit(descriptor);
}

} // namespace

const SStorePageTexts& GeoTiffStorePageTexts()
{
    // The values match the members of SStorePageTexts by position, so their order must follow that
    // type. The object is built on the first call and callers share one reference to it.
    static const SStorePageTexts texts{kFindRencUnit,
                                       L"ImportGeoTiff_WizPage_Upgrade",
                                       L"ImportGeoTiff",
                                       L"About to upgrade this Raster chart folder from version %1 to version %2.",
                                       kGeoTiffPageFindRenc,
                                       false,
                                       kDeviceChangeRecheck};
    return texts;
}

SStoreFolderState DescribeGeoTiffStoreFolder(const std::wstring& folder)
{
    SStoreFolderState state = DescribeStoreFolder(folder, GeoTiffStorePageTexts());
    // Only a read-only store has its texts replaced; other folders keep the shared description.
    // Both text fields are set, so neither keeps the shared wording beside this line.
    if (state.isStore && state.readOnly) {
        state.verdictLine =
            env::TranslateText(L"This folder contains a read-only Raster Chart Database and cannot be updated",
                               kFindRencUnit, kReadOnlyLine);
        state.stateText = state.verdictLine;
    }
    return state;
}

// ---------------------------------------------------------------------------

CGeoTiffWizardState::CGeoTiffWizardState(const std::wstring& storeFolder)
    : m_storeFolder(storeFolder), m_storePageShown(!rasui::IsWritableStore(storeFolder))
{
}

std::vector<int> CGeoTiffWizardState::GetPages() const
{
    std::vector<int> pages;
    // The upgrade and datum pages are added even when they may not be needed, as GetNextPage steps
    // around them. The list has five entries, or six with the store page.
    if (m_storePageShown)
        pages.push_back(kGeoTiffPageFindRenc);
    for (int page : {kGeoTiffPageUpgrade, kGeoTiffPageSelect, kGeoTiffPageDatum, kGeoTiffPageOptions,
                     kGeoTiffPageInstall})
        pages.push_back(page);
    return pages;
}

int CGeoTiffWizardState::GetFirstPage() const
{
    // Tests the flag and not the folder, so a later SetStoreFolder does not take the wizard past
    // its store page.
    if (m_storePageShown)
        return kGeoTiffPageFindRenc;
    return StoreShowsSchemaWarning(m_storeFolder) ? kGeoTiffPageUpgrade : kGeoTiffPageSelect;
}

int CGeoTiffWizardState::GetNextPage(int current) const
{
    switch (current) {
    case kGeoTiffPageFindRenc: return StoreShowsSchemaWarning(m_storeFolder) ? kGeoTiffPageUpgrade : kGeoTiffPageSelect;
    case kGeoTiffPageUpgrade: return kGeoTiffPageSelect;
    // The setting is read (and written back) whether or not a datum is needed.
    case kGeoTiffPageSelect: return ShowAllFiles() || m_datumNeeded ? kGeoTiffPageDatum : kGeoTiffPageOptions;
    case kGeoTiffPageDatum: return kGeoTiffPageOptions;
    case kGeoTiffPageOptions: return kGeoTiffPageInstall;
    default: return 0;
    }
}

int CGeoTiffWizardState::GetPreviousPage(int current) const
{
    switch (current) {
    // Without a schema warning this names the store page even when the wizard has none, so
    // CanGoBack has to be asked first.
    case kGeoTiffPageSelect: return StoreShowsSchemaWarning(m_storeFolder) ? kGeoTiffPageUpgrade : kGeoTiffPageFindRenc;
    // Options and installation go back to the selection, past the datum page.
    case kGeoTiffPageDatum:
    case kGeoTiffPageOptions:
    case kGeoTiffPageInstall: return kGeoTiffPageSelect;
    default: return 0;
    }
}

bool CGeoTiffWizardState::CanGoBack(int current) const
{
    switch (current) {
    case kGeoTiffPageFindRenc: return false;
    case kGeoTiffPageUpgrade:
    case kGeoTiffPageSelect: return m_storePageShown;
    // The upgrade page is answered above because GetPreviousPage gives 0 for it, which here would
    // mean no Back. An unknown page gets false.
    default: return GetPreviousPage(current) != 0;
    }
}

void CGeoTiffWizardState::SetImageGroups(const GeoTiffImageGroups& groups)
{
    if (&groups != &m_imageGroups)
        m_imageGroups = groups;
}

void CGeoTiffWizardState::GetFiles(geotiffui::DatumAndGridMap& files) const
{
    files.clear();
    for (const auto& group : m_imageGroups)
        for (const auto& descriptor : group)
            files[descriptor.m_path] = {descriptor.m_datum, descriptor.m_grid};
}

void CGeoTiffWizardState::SetChoices(const geotiffui::DatumAndGridMap& choices)
{
    ForEachDescriptor(m_imageGroups, [&](ras::CGeoTiffPanel& descriptor) {
        const auto found = choices.find(descriptor.m_path);
        // A path without a choice keeps the datum and grid it had; when several descriptors share
        // a path, each of them takes the choice.
        if (found == choices.end())
            return;
        descriptor.m_datum = found->second.datum;
        descriptor.m_grid = found->second.grid;
    });
}

bool CGeoTiffWizardState::ShowAllFiles()
{
    return qvx::CProfilePrivateDebug().GetBool(L"Show all on DatumsAndGrids page", false, true);
}

// ---------------------------------------------------------------------------

void CGeoTiffStoreLogs::SetUp(const ras::CRencFolderName& store)
{
    // The run log stands for the whole set-up: once it exists, a call for another store returns
    // here and the logs stay with the first.
    if (m_logs.RunLog())
        return;
    const ras::CNativeFormat kind(ras::CNativeFormat::TIFF);
    // A kind without a log folder is refused, never dropped.
    (void)ras::CRencFolderName::GetLogKind(kind);
    try {
        // Two levels are needed because a handler does not catch what another handler of the same
        // try throws: the inner one converts, and the outer one sees the converted exception.
        try {
            m_logs.SetUp(store, kind, std::make_unique<CChartList>());
        }
        QV_CONVERT_EXCEPTIONS(kFindRencUnit, kRunLogLine)
    } catch (const env::CExceptionBase&) {
        // The run log is made first: while there is none, it was the run
        // log that failed, and the run goes on without logs.
        if (m_logs.RunLog())
            throw;
        env::TakeContextTrail(env::ThreadContextTrail());
    }
}

void CGeoTiffStoreLogs::Enable(const std::wstring& folder, const ShowError& showError)
{
    try {
        try {
            SetUp(Store(folder));
        }
        QV_CONVERT_EXCEPTIONS(kFindRencUnit, kEnableLoggingLine)
    } catch (const env::CExceptionBase& e) {
        if (showError)
            showError(e);
        else
            env::TakeContextTrail(env::ThreadContextTrail());
    }
}

void RunGeoTiffInstallation(qvx::CProgressMonitor& monitor, const CGeoTiffWizardState& state)
{
    // Read from the state at this moment, so a folder set after the start is the one installed
    // into.
    const ras::CRencFolderName store = Store(state.GetStoreFolder());
    monitor.SetAskOnProblem(state.GetPauseOnError());
    monitor.AddOperations(1);
    CInstall_GeoTIFF::Run(monitor, state.GetImageGroups(), store, int32_t(state.GetMaximumDpi()));
    ras::CChartDirectory directory(store, monitor);
    directory.Save();
}

} // namespace rasui
