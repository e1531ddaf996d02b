// The chart directory of a raster store: every chart under its chart number
// with its stub data (StubFileChartData.h), and the charts whose stub data
// could not be read, so that a reader can list, find and place charts
// without opening each container. Writers never edit it: at the end of a run
// they rebuild it by scanning the charts folder and save it through a
// temporary file moved over the live one; the SDK reads the saved file.
//
// File "directory/quarvane.directory": a schema byte (1), the chart count
// (32-bit), each chart number and its stub data in map order, the count of
// unreadable charts and their names. Charts are ordered by CompareNatural, so
// numbers differing only in letter case or leading zeros share one entry.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include <qvx/CompareNatural.h>
#include <ras/RencFolderName.h>
#include <ras/StubFileChartData.h>

namespace plat::mfc {
class CArchive;
}
namespace qvx {
class CProgressMonitor;
}

namespace ras {

class CChartDirectory {
public:
    using ChartMap = std::map<std::wstring, std::shared_ptr<CStubFileChartData>, CNaturalOrder>;
    using NameSet = std::set<std::wstring, CNaturalOrder>;

    // Builds the directory by scanning the "*.ras" containers of the charts
    // folder (not its sub-folders). A container whose stub data cannot be
    // read is listed as unreadable under its upper-case file title; a
    // container hidden by another of an equal chart number is reported to
    // the monitor's log. Cancellation ends the scan.
    CChartDirectory(const CRencFolderName& folder, qvx::CProgressMonitor& monitor);
    // Reads the saved directory; a store without one gives an empty
    // directory. Throws what reading the file throws.
    explicit CChartDirectory(const CRencFolderName& folder);

    // Writes the directory file through a temporary file in the working
    // folder, moved over the live file (MoveFileToLiveFolder).
    void Save();

    void SerializeCharts(plat::mfc::CArchive& ar);
    void SerializeUnreadable(plat::mfc::CArchive& ar);

    size_t GetCount() const { return m_charts.size(); }
    ChartMap::const_iterator Find(const std::wstring& chartNumber) const { return m_charts.find(chartNumber); }
    ChartMap::const_iterator begin() const { return m_charts.begin(); }
    ChartMap::const_iterator end() const { return m_charts.end(); }
    void Clear();

    const ChartMap& Charts() const { return m_charts; }
    const NameSet& Unreadable() const { return m_unreadable; }
    const CRencFolderName& Folder() const { return m_folder; }

private:
    CRencFolderName m_folder;
    ChartMap m_charts;
    NameSet m_unreadable;
};

} // namespace ras
