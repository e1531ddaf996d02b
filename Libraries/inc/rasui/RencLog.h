// The per-run log of a raster chart store: the store log (pvcui/StoreLog.h)
// in the store's log folder of the importer's kind. Every message is
// "  <time of day>\t<text>"; the date line is the long date alone. Lines are
// UTF-8.
//
//   "YYYY-MM-DD.log"     the run log (with a chart list; destination 1)
//   "YYYY-MM-DD(T).log"  the technical log (without; destination 2)
#pragma once

#include <memory>
#include <string>

#include <file/FileName.h>
#include <pvcui/StoreLog.h>

namespace ras {
class CRencFolderName;
class CNativeFormat;
}

namespace rasui {

class CRencLog : public pvcui::CStoreLog {
public:
    // Opens (appending) or creates the day's file; throws env::CExceptionUser
    // "Failed to open log file: <name>" or "Failed to create log file: <name>"
    // with the system's text of the failure as detail.
    CRencLog(const file::CFolderName& folder, std::unique_ptr<CChartList> chartList);
};

// An importer's logs of one store: the run log as process-wide destination 1
// and, when the debug setting "Log Technical" is on, the technical log as
// destination 2. Setting up again (or Reset) first removes the destinations
// registered before.
class CRencLogs {
public:
    CRencLogs() = default;
    ~CRencLogs() { Reset(); }
    CRencLogs(const CRencLogs&) = delete;
    CRencLogs& operator=(const CRencLogs&) = delete;

    // The log folder comes from the writer's chart-source kind (an unexpected
    // kind throws, see CRencFolderName::GetLogKind).
    void SetUp(const ras::CRencFolderName& store, const ras::CNativeFormat& nativeFormat,
               std::unique_ptr<CRencLog::CChartList> chartList);
    void Reset();

    const std::shared_ptr<CRencLog>& RunLog() const { return m_run; }
    const std::shared_ptr<CRencLog>& TechnicalLog() const { return m_technical; }

private:
    std::shared_ptr<CRencLog> m_run;
    std::shared_ptr<CRencLog> m_technical;
};

} // namespace rasui
