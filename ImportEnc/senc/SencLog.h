// The run log of a SENC: one file per UTC day in the SENC's "LogENC/"
// folder, written by every operation that installs into the SENC (the
// start-up directory rebuild, exchange-set installs, update runs, installs
// asked for by a client). The store log (pvcui/StoreLog.h) in the SENC's
// form: a date line is an empty line and the long date; every message is
// "  <time>\t<text>"; lines are UTF-8 and end in CR LF, so no cell name
// loses characters.
//
//   "YYYY-MM-DD.log"     the system log (destination 1); a new file starts
//                        with "S57 cells available:" and one line per entry
//                        of the SENC's cell directory, when it has one
//   "YYYY-MM-DD(T).log"  the technical log (destination 2), only with the
//                        debug setting "Log Technical"; never the cell list
#pragma once

#include <pvcui/StoreLog.h>

#include <file/FileName.h>

#include <memory>
#include <string>
#include <vector>

namespace s57 {
class CSencFolderName;
}

namespace s57ui {

// One log file of a SENC.
class CSencLogFile : public pvcui::CStoreLog {
public:
    // The cell list of a new system log: "S57 cells available:" and
    // "  <CELL>: <scale>, issued <date>, edition <e>.<u>" per directory entry
    // in the directory's order; nothing when the SENC has no directory file.
    // A directory that cannot be read ends the list where it failed; the
    // failure is dropped, the message is written all the same.
    class CCellSummary : public CChartList {
    public:
        explicit CCellSummary(const file::CFolderName& sencFolder) : m_senc(sencFolder) {}
        void GetLines(std::vector<std::wstring>& lines) override;

    private:
        file::CFolderName m_senc;
    };

    // Creates "<senc>LogENC/" when missing and opens (appending) or creates
    // the day's system or technical file, denying other writers; throws
    // env::CExceptionUser "Failed to open log file: <name>" or "Failed to
    // create log file: <name>" (empty detail).
    CSencLogFile(const file::CFolderName& sencFolder, bool technical);
};

// The logs of one operation on one SENC: while this lives, destinations 1
// and 2 of every logger in the process go to the SENC's files. Made again
// while one lives, the newer takes the destinations; destroying either
// removes them.
class CSencLog {
public:
    // Reads "Log Technical" of the private debug profile (default false,
    // written back when absent), opens the system log as destination 1 and,
    // with the setting on, the technical log as destination 2.
    explicit CSencLog(const file::CFolderName& sencFolder);
    explicit CSencLog(const s57::CSencFolderName& senc);
    ~CSencLog();
    CSencLog(const CSencLog&) = delete;
    CSencLog& operator=(const CSencLog&) = delete;

    CSencLogFile* SystemLog() const { return m_system.get(); }
    CSencLogFile* TechnicalLog() const { return m_technical.get(); }

private:
    std::unique_ptr<CSencLogFile> m_system;
    std::unique_ptr<CSencLogFile> m_technical;
};

} // namespace s57ui
