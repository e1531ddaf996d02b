// The run logs of a VENC: the store log (pvcui/StoreLog.h) in the VENC's
// "log/" folder. A date line is an empty line, then the long date and two
// blanks; every message is "  <time>  <text>". Stored in the system's 8-bit
// code page with CR LF line ends.
//
//   "YYYY-MM-DD.log"     the system log (with a chart list; destination 1)
//   "YYYY-MM-DD(T).log"  the technical log (without; destination 2)
#pragma once

#include "venc/VencFolderName.h"

#include <pvcui/StoreLog.h>

#include <memory>

namespace vpf {

class CVencLog : public pvcui::CStoreLog {
public:
    // A chart list that lists nothing: the system log of a run.
    class CNoCharts : public CChartList {
    public:
        void GetLines(std::vector<std::wstring>&) override {}
    };

    // Opens (appending) or creates the day's file in the log folder; throws
    // env::CExceptionUser "Failed to open log file: <name>" or "Failed to
    // create log file: <name>".
    CVencLog(const file::CFolderName& logFolder, std::unique_ptr<CChartList> chartList);
};

// The run logs of the importer, set up once per run for the first VENC
// taken: the system log as process-wide destination 1 and, when the debug
// setting "Log Technical" is on, the technical log as destination 2. Both
// are removed and closed when this ends.
class CVencLogs {
public:
    CVencLogs() = default;
    ~CVencLogs();
    CVencLogs(const CVencLogs&) = delete;
    CVencLogs& operator=(const CVencLogs&) = delete;

    // Nothing when the system log exists already. A system log that cannot
    // be opened is left out quietly; a technical log that cannot be opened
    // throws (the system log then stays).
    void Enable(const CVencFolderName& venc);

    CVencLog* SystemLog() const { return m_system.get(); }
    CVencLog* TechnicalLog() const { return m_technical.get(); }

private:
    std::unique_ptr<CVencLog> m_system;
    std::unique_ptr<CVencLog> m_technical;
};

} // namespace vpf
