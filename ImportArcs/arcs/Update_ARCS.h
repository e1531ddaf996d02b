// The update of installed ARCS charts from an ARCS Update CD: for each chart
// the live container is copied into the store's "working/" folder, the CD's
// catalogue entry is checked against the installed edition and country, the
// chart's update raster and index (".UPR", ".UPI") and panel notes are copied
// into the copy when the catalogue's correction is newer, the chart's
// temporary and preliminary notices are replaced by the CD's texts, the stub
// data is brought up to date, the copy is checked by CRC against the
// catalogue and only then moved over the live container. A chart's failure
// is reported and the run goes on; the live container of a failed chart is
// as it was. The chart directory is left to the caller.
#pragma once

#include <set>
#include <string>
#include <utility>

#include <pvc/NoticesToMarinersNumber.h>
#include <pvcui/DateTimeFormatter.h>
#include <qvx/CompareNatural.h>
#include <ras/RencFolderName.h>

#include "arcs/ChartFailure.h"
#include "arcs/Source_ARCS.h"

namespace qvx {
class CProgressMonitor;
}

class CUpdate_ARCS {
public:
    using CChartNames = std::set<std::wstring, CNaturalOrder>;

    // Runs the whole update: CanBeModified on the store first (its refusal
    // ends the run before any chart), then each chart in order until the
    // monitor abandons the batch. A folder that is no Update CD fails every
    // chart with "Invalid Update CD".
    CUpdate_ARCS(qvx::CProgressMonitor& monitor, const CChartNames& charts, const std::wstring& cdRoot,
                 const ras::CRencFolderName& store);
    CUpdate_ARCS(const CUpdate_ARCS&) = delete;
    CUpdate_ARCS& operator=(const CUpdate_ARCS&) = delete;

    // The charts whose processing ended without an exception, whether or not
    // anything had to change (skipped charts among them).
    const CChartNames& GetUpdated() const { return m_updated; }
    // The charts that failed with their failures, and the chart a Stop
    // ended.
    const arcs::CChartFailures& GetFailures() const { return m_failures; }
    const arcs::CStoppedCharts& GetStopped() const { return m_stopped; }

    // The chart name, a tab and the text, to log destinations 0 and 1.
    void LogChartMessage(const std::wstring& text);

private:
    // The current chart; throws on failure.
    void UpdateChart();
    void RunChart(const std::wstring& chartName);
    // A skip that is no failure: the message and one completed step.
    void SkipChart(const std::wstring& message);
    std::wstring FormatDate(const pvc::CDateTime& date) const;

    qvx::CProgressMonitor& m_monitor;
    CSource_ARCS m_cd;
    ras::CRencFolderName m_store;
    pvcui::CDateTimeFormatter m_dateFormatter;
    std::wstring m_chartName;
    std::wstring m_livePath;
    std::wstring m_workingPath;
    CChartNames m_updated;
    arcs::CChartFailures m_failures;
    arcs::CStoppedCharts m_stopped;
};

// Reads one notice text file whole: its bytes converted from the system's
// 8-bit code page, with the bytes 0xF8 and 0xF9 read as the degree sign and
// a full stop. Returns the given number with the text. A file that cannot be
// mapped throws env::CExceptionUser "Unable to open file" naming the path;
// an empty file is an empty text.
std::pair<pvc::CNoticesToMarinersNumber, std::wstring> ReadNoticeText(const std::wstring& path,
                                                                      const pvc::CNoticesToMarinersNumber& number);
