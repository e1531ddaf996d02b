// The per-day run log of a chart store: a logger destination writing one
// file per UTC day into the store's log folder, appended to by every run of
// that day. A file opened by a run starts each UTC day it writes on with a
// date line (an empty line, then the long date); every message is two
// blanks, the time of day, the store's separator and the text. A log given
// a chart list writes the list's lines at the top of a new file. A file that
// stayed empty is deleted when the log ends.
//
//   "YYYY-MM-DD.log"     the run log (with a chart list; destination 1)
//   "YYYY-MM-DD(T).log"  the technical log (without; destination 2)
//
// Lines end in CR LF; each store says how its lines look and whether they
// are stored as UTF-8 or in the system's 8-bit code page. The clock is a
// seam: tests set a fixed one.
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

namespace pvcui {

class CStoreLog : public qvx::CLogger::CDestination {
public:
    // The lines an importer lists at the top of a new run log.
    class CChartList {
    public:
        virtual ~CChartList() = default;
        virtual void GetLines(std::vector<std::wstring>& lines) = 0;
    };

    // How one store's logs look.
    struct SForm {
        const wchar_t* unit;       // the unit failures name ("RencLog")
        int openLine;              // its lines for the two open failures
        int createLine;
        const char* dateLineEnd;   // after the date, before the line end
        const char* separator;     // between the time and the text
        bool eightBit;             // the 8-bit code page rather than UTF-8
        bool systemErrorDetail;    // open failures carry the system's text as detail
    };

    // The current time (UTC) every store log uses; empty restores the system
    // clock.
    using Clock = std::function<pvc::CDateTime()>;
    static void SetClock(Clock clock);
    static pvc::CDateTime Now();

    // Creates the folder when missing, then opens (appending) or creates the
    // day's file denying other writers; throws env::CExceptionUser "Failed
    // to open log file: <name>" or "Failed to create log file: <name>".
    CStoreLog(const file::CFolderName& folder, std::unique_ptr<CChartList> chartList, const SForm& form);
    ~CStoreLog() override;

    // Writes one message (the logger calls it under the destination's lock).
    void Write(const std::wstring& text) override { Output(text); }
    virtual void Output(const std::wstring& text);
    // "  <time><separator><text>" and a line end.
    void WriteLine(const std::wstring& text);

    const std::wstring& GetPath() const { return m_path; }

private:
    void WriteText(const std::wstring& text);

    SForm m_form;
    std::unique_ptr<CChartList> m_chartList;
    plat::fs::CFile m_file;
    pvc::CDateTime m_last;
    CDateTimeFormatter m_dateFormatter;
    CDateTimeFormatter m_timeFormatter;
    std::wstring m_path;
};

} // namespace pvcui
