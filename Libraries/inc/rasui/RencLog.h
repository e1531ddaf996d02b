// The per-run log of a raster chart store: a logger destination writing one
// file per UTC day into the store's log folder of the importer's kind,
// appended to by every run of that day. A file opened by a run starts each
// UTC day it writes on with a date line (an empty line, then the long date);
// every message is "  <time of day>\t<text>". A log given a chart list writes
// the list's lines at the top of a new file. A file that stayed empty is
// deleted when the log ends.
//
//   "YYYY-MM-DD.log"     the run log (with a chart list; destination 1)
//   "YYYY-MM-DD(T).log"  the technical log (without; destination 2)
//
// Lines are UTF-8 with CR LF ends. The clock is a seam: tests set a fixed one.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <file/FileName.h>
#include <plat/File.h>
#include <pvc/DateTime.h>
#include <pvcui/DateTimeFormatter.h>
#include <qvx/Logger.h>

namespace ras {
class CRencFolderName;
class CNativeFormat;
}

namespace rasui {

class CRencLog : public qvx::CLogger::CDestination {
public:
    // The lines an importer lists at the top of a new run log.
    class CChartList {
    public:
        virtual ~CChartList() = default;
        virtual void GetLines(std::vector<std::wstring>& lines) = 0;
    };

    // The current time (UTC) the log uses; empty restores the system clock.
    using Clock = std::function<pvc::CDateTime()>;
    static void SetClock(Clock clock);

    // Opens (appending) or creates the day's file; throws env::CExceptionUser
    // "Failed to open log file: <name>" or "Failed to create log file: <name>"
    // with the system's text of the failure as detail.
    CRencLog(const file::CFolderName& folder, std::unique_ptr<CChartList> chartList);
    ~CRencLog() override;

    // Writes one message (the logger calls it under the destination's lock).
    void Write(const std::wstring& text) override { Output(text); }
    virtual void Output(const std::wstring& text);
    // "  <time>\t<text>" and a line end.
    void WriteLine(const std::wstring& text);

    const std::wstring& GetPath() const { return m_path; }

private:
    void WriteText(const std::string& utf8);

    std::unique_ptr<CChartList> m_chartList;
    plat::fs::CFile m_file;
    pvc::CDateTime m_last;
    pvcui::CDateTimeFormatter m_dateFormatter;
    pvcui::CDateTimeFormatter m_timeFormatter;
    std::wstring m_path;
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
