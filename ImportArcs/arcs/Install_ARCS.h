// The installation of ARCS charts from one chart CD into a raster chart
// store: each chart's HCRF files are copied from the CD into a container in
// the store's "working/" folder with its stub data, read back and checked
// by CRC, and only then moved over the chart's live container in "charts/";
// or, in a catalogue-only run, a stub of the chart's catalogue data alone is
// written. A chart's failure is recorded and the run goes on; the live
// container of a failed chart is as it was. The chart directory is left to
// the caller.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <pvcui/DateTimeFormatter.h>
#include <qvx/CompareNatural.h>
#include <ras/RencFolderName.h>

#include "arcs/ChartFailure.h"
#include "arcs/Source_ARCS.h"

namespace qvx {
class CProgressMonitor;
}
namespace ras {
class CStubFileChartData;
}

class CInstall_ARCS {
public:
    using CChartNames = std::set<std::wstring, CNaturalOrder>;
    // Chart name -> the run's catalogue-only option.
    using CResultMap = std::map<std::wstring, bool, CNaturalOrder>;
    // The bytes the user may still write on the volume holding a path (0
    // when it cannot be asked).
    using CFreeSpaceQuery = std::function<double(const std::wstring& path)>;

    // Runs the whole installation: CanBeModified on the store first (its
    // refusal ends the run before any chart), then each chart in order until
    // the monitor abandons the batch. Without a free-space query the
    // volume's own is asked.
    CInstall_ARCS(qvx::CProgressMonitor& monitor, const CChartNames& charts, const std::wstring& cdRoot,
                  const ras::CRencFolderName& store, bool catalogueOnly, CFreeSpaceQuery freeSpace = {});
    CInstall_ARCS(const CInstall_ARCS&) = delete;
    CInstall_ARCS& operator=(const CInstall_ARCS&) = delete;

    const CResultMap& GetInstalled() const { return m_installed; }
    // The charts that failed (not those a Stop ended) and their failures.
    const CResultMap& GetFailed() const { return m_failed; }
    const arcs::CChartFailures& GetFailures() const { return m_failures; }
    // The chart that a Stop ended.
    const arcs::CStoppedCharts& GetStopped() const { return m_stopped; }
    const CResultMap& GetNotInstalled() const { return m_notInstalled; }

    // The chart name, a tab and the text, to log destinations 0 and 1.
    void LogChartMessage(const std::wstring& text);
    // One row: to destination 0 the chart name, a tab and the columns joined
    // by blanks; to destination 1 the same joined by tabs.
    void LogChartColumns(const std::vector<std::wstring>& columns);

private:
    // The current chart in full: true when installed, false when left alone.
    bool InstallChart();
    // The current chart's catalogue entry: true when written.
    bool CreateCatalogueEntry();
    void RunChart(const std::wstring& chartName);
    std::wstring FormatDate(const pvc::CDateTime& date) const;
    std::wstring ScaleText(const ras::CStubFileChartData& stub) const;

    qvx::CProgressMonitor& m_monitor;
    CSource_ARCS m_cd;
    ras::CRencFolderName m_store;
    bool m_catalogueOnly;
    CFreeSpaceQuery m_freeSpace;
    pvcui::CDateTimeFormatter m_dateFormatter;
    std::wstring m_chartName;
    std::wstring m_csDestPathCurrent; // the live container
    std::wstring m_workingPath;
    CResultMap m_installed;
    CResultMap m_failed;
    CResultMap m_notInstalled;
    arcs::CChartFailures m_failures;
    arcs::CStoppedCharts m_stopped;
};

// The stub's latest notice to mariners ("00123 of 2018"), empty when its year
// is 0; with a latest correction date, followed by " (<date>)".
std::wstring FormatLatestNotice(const ras::CStubFileChartData& stub, const pvcui::CDateTimeFormatter& formatter);
