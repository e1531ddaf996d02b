// What the GeoTIFF import wizard decides, apart from its windows: its pages
// and the page it opens on, where Next and Back lead, which pages offer
// Back, what the pages hand one another (the store folder, the images to
// install in their chart groups, the run's options), the exchange of datums
// and grids with the datum and grid page, the store page's texts, and the
// store's run logs, set up once per run for the first store chosen.
//
// The wizard's windows (wizard/GeoTiffWizSheet.h) stand on these; the tests
// run them without a display.
#pragma once

#include "geotiff/DatumPageModel.h"
#include "geotiff/GeoTiffPanel.h"

#include <rasui/RencLog.h>
#include <rasui/StorePages.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace env {
class CExceptionBase;
}
namespace qvx {
class CProgressMonitor;
}

namespace rasui {

// The pages' templates, by which Next and Back name them.
enum EGeoTiffPage : int {
    kGeoTiffPageFindRenc = 26123,
    kGeoTiffPageUpgrade = 26019,
    kGeoTiffPageSelect = 26124,
    kGeoTiffPageDatum = 13800,
    kGeoTiffPageOptions = 26169,
    kGeoTiffPageInstall = 26125,
};

// The store pages' texts in this program: the store page shows its verdict
// and what Next does together on its state line, and hears mounted volumes
// coming and going.
const SStorePageTexts& GeoTiffStorePageTexts();
// The store page's description of a folder: the shared one, with this
// program's line for a read-only store.
SStoreFolderState DescribeGeoTiffStoreFolder(const std::wstring& folder);

// What is to be installed: one group per chart to make, one descriptor per
// panel image.
using GeoTiffImageGroups = std::vector<std::vector<ras::CGeoTiffPanel>>;

class CGeoTiffWizardState {
public:
    // The store page is needed unless the folder given at start is a store
    // that can be updated.
    explicit CGeoTiffWizardState(const std::wstring& storeFolder);

    // The pages in the order they are added.
    std::vector<int> GetPages() const;
    // The store page when it is there; else the upgrade page when the store
    // asks for its schema warning; else the image selection.
    int GetFirstPage() const;
    // The page Next or Back leads to, 0 for the default order. The store's
    // schema warning and the list-all setting are asked afresh each time.
    int GetNextPage(int current) const;
    int GetPreviousPage(int current) const;
    // The upgrade and selection pages offer Back only when the store page
    // is in the wizard; the store page never does.
    bool CanGoBack(int current) const;

    // Whether the store page is in the wizard.
    bool IsStoreNotValidAtStart() const { return m_storePageShown; }
    const std::wstring& GetStoreFolder() const { return m_storeFolder; }
    void SetStoreFolder(const std::wstring& folder) { m_storeFolder = folder; }

    const GeoTiffImageGroups& GetImageGroups() const { return m_imageGroups; }
    // A copy of the groups; given the state's own, nothing happens.
    void SetImageGroups(const GeoTiffImageGroups& groups);
    bool IsDatumNeeded() const { return m_datumNeeded; }
    void SetDatumNeeded(bool needed) { m_datumNeeded = needed; }
    bool GetPauseOnError() const { return m_pauseOnError; }
    void SetPauseOnError(bool pause) { m_pauseOnError = pause; }
    uint32_t GetMaximumDpi() const { return m_maximumDpi; }
    void SetMaximumDpi(uint32_t dpi) { m_maximumDpi = dpi; }

    // The datum and grid page's files: every image path with its
    // descriptor's datum and grid (a later descriptor of the same path
    // wins).
    void GetFiles(geotiffui::DatumAndGridMap& files) const;
    // The page's choices into every descriptor whose image path is a key,
    // compared exactly.
    void SetChoices(const geotiffui::DatumAndGridMap& choices);
    // The debug setting "Show all on DatumsAndGrids page" (written back, so
    // that it shows in the settings): the datum page follows the selection
    // always and lists every image.
    static bool ShowAllFiles();

private:
    std::wstring m_storeFolder;
    bool m_storePageShown = false;
    GeoTiffImageGroups m_imageGroups;
    bool m_datumNeeded = false;
    bool m_pauseOnError = false;
    uint32_t m_maximumDpi = 0;
};

// The installation page's work: the monitor asks after a failed chart when
// the wizard's pause option is on; the wizard's groups go into its store
// with its maximum resolution; then the store's chart directory is rebuilt
// and saved, also when no chart was installed. A failure of the run itself
// (a store it may not write) leaves here, and the directory stays as it was.
void RunGeoTiffInstallation(qvx::CProgressMonitor& monitor, const CGeoTiffWizardState& state);

// The store's run log (destination 1) and, with the debug setting "Log
// Technical", its technical log (destination 2) in the store's "LogTIFF/"
// folder. They are set up once per run, for the first store chosen, and
// stay until this object goes.
class CGeoTiffStoreLogs {
public:
    // Shows a failure (inside its catch).
    using ShowError = std::function<void(const env::CExceptionBase& failure)>;

    // Sets the logs up unless the run log exists. A run log that cannot be
    // made is dropped silently (the next call tries again); any other
    // failure (the technical log) is thrown.
    void SetUp(const ras::CRencFolderName& store);
    // The same for a folder, every failure shown instead of thrown; without
    // showError it is dropped.
    void Enable(const std::wstring& folder, const ShowError& showError);
    const CRencLogs& GetLogs() const { return m_logs; }

private:
    CRencLogs m_logs;
};

} // namespace rasui
