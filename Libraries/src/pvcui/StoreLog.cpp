/*
 * Writes a message log into a folder, in a file named after the UTC day on which the object was
 * made. The constructor picks the name, opens or creates the file and moves to its end. Output
 * then adds a date heading when the UTC day has changed, the chart list if the file was empty, and
 * the message, and flushes. The name stays fixed, so a log held open past midnight goes on in the
 * same file under a new heading. File name and time stamps both come from Now, which a clock given
 * to SetClock can replace.
 */
#include <pvcui/StoreLog.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <mutex>

#include <env/Exception.h>
#include <file/FolderOperations.h>
#include <plat/MfcException.h>
#include <plat/Text.h>
#include <pvc/TimeZone.h>
#include <winx/ErrorText.h>

namespace pvcui {

namespace {

constexpr uint32_t kUserDefaultLocale = 1024;

// The lock and the clock are function-local statics, made on first use, so a clock can be set from
// another file's static initialiser without depending on the order of initialisation.
std::mutex& StoreLogClockLock()
{
    static std::mutex lock;
    return lock;
}

CStoreLog::Clock& StoreLogClock()
{
    static CStoreLog::Clock clock;
    return clock;
}

bool SameUtcDay(const pvc::CDateTime& a, const pvc::CDateTime& b)
{
    int ya = 0, ma = 0, da = 0, yb = 0, mb = 0, db = 0;
    a.SplitDate(ya, ma, da, pvc::CTimeZone::Utc(), pvc::DaylightModes::Automatic);
    b.SplitDate(yb, mb, db, pvc::CTimeZone::Utc(), pvc::DaylightModes::Automatic);
    return ya == yb && ma == mb && da == db;
}

} // namespace

void CStoreLog::SetClock(Clock clock)
{
    std::lock_guard<std::mutex> hold(StoreLogClockLock());
    StoreLogClock() = std::move(clock);
}

pvc::CDateTime CStoreLog::Now()
{
    // The clock runs with the lock held. It must not call Now or SetClock itself, since std::mutex
    // cannot be locked twice by one thread.
    std::lock_guard<std::mutex> hold(StoreLogClockLock());
    const Clock& clock = StoreLogClock();
    return clock ? clock() : pvc::CDateTime::Now();
}

CStoreLog::CStoreLog(const file::CFolderName& folder, std::unique_ptr<CChartList> chartList, const SForm& form)
    : m_form(form),
      m_chartList(std::move(chartList)),
      m_last(),
      m_dateFormatter(CDateTimeFormatter::DateLong, CDateTimeFormatter::TimeNone, pvc::CTimeZone::Utc(),
                      kUserDefaultLocale, pvc::DaylightModes::Automatic),
      m_timeFormatter(CDateTimeFormatter::DateNone, CDateTimeFormatter::TimeSeconds, pvc::CTimeZone::Utc(),
                      kUserDefaultLocale, pvc::DaylightModes::Automatic)
{
    m_last = pvc::CDateTime(); // null: no message yet
    if (!folder.Exists())
        file::CreateFolderPath(folder);

    int year = 0, month = 0, day = 0;
    Now().SplitDate(year, month, day, pvc::CTimeZone::Utc(), pvc::DaylightModes::Automatic);
    wchar_t name[40];
    // 5 March 2024 gives "2024-03-05.log" with a chart list and "2024-03-05(T).log" without, so
    // both kinds of log can lie in one folder.
    std::swprintf(name, std::size(name), m_chartList ? L"%d-%02d-%02d.log" : L"%d-%02d-%02d(T).log", year, month,
                  day);
    m_path = folder.Combine(name);
    const std::string path = plat::text::ToUtf8(m_path);

    std::error_code ec;
    // With an error code the test does not throw; if it fails, the file counts as absent and
    // CreateNew is tried.
    const bool exists = std::filesystem::exists(path, ec);
    try {
        m_file.Open(path, plat::fs::Access::Write, plat::fs::Share::DenyWrite,
                    exists ? plat::fs::Disposition::OpenExisting : plat::fs::Disposition::CreateNew);
    } catch (const plat::fs::CFileError& e) {
        // The name alone says nothing of which store's log failed.
        std::wstring detail = folder.AsString();
        if (m_form.systemErrorDetail)
            detail += L": " + winx::GetErrorText(static_cast<uint32_t>(e.Error()));
        throw env::CExceptionUser((exists ? L"Failed to open log file: " : L"Failed to create log file: ") +
                                      std::wstring(name),
                                  detail, m_form.unit, exists ? m_form.openLine : m_form.createLine);
    }
    // Lines already in the file are kept; new text goes after them.
    m_file.Seek(0, plat::fs::SeekOrigin::End);
}

CStoreLog::~CStoreLog()
{
    try {
        // A size of zero means that nothing was ever logged. The file is closed first and then
        // removed by its path.
        if (m_file.IsOpen() && m_file.Size() == 0) {
            m_file.Close();
            plat::fs::RemoveFile(plat::text::ToUtf8(m_path));
        }
    } catch (const plat::fs::CFileError&) {
        // An empty log left behind is harmless; a destructor must not throw.
    }
}

void CStoreLog::WriteText(const std::wstring& text)
{
    const std::string bytes = m_form.eightBit ? plat::text::ToAnsi(text) : plat::text::ToUtf8(text);
    try {
        m_file.Write(bytes.data(), bytes.size());
    } catch (const plat::fs::CFileError& e) {
        plat::mfc::CFileException::ThrowOsError(e.Error(), m_path);
    }
}

void CStoreLog::WriteLine(const std::wstring& text)
{
    std::wstring time;
    m_timeFormatter.Format(time, Now());
    WriteText(L"  " + time + plat::text::FromUtf8(m_form.separator) + text + L"\r\n");
}

void CStoreLog::Output(const std::wstring& text)
{
    // Must be read before the date heading is written, because the heading makes the size
    // non-zero.
    const bool wasEmpty = m_file.Size() == 0;
    const pvc::CDateTime now = Now();
    // m_last is null in a new object, so reopening a log of the same day writes the date heading
    // once more.
    if (m_last.IsNull() || !SameUtcDay(m_last, now)) {
        std::wstring date;
        m_dateFormatter.Format(date, now);
        WriteText(L"\r\n" + date + plat::text::FromUtf8(m_form.dateLineEnd) + L"\r\n");
    }
    if (m_chartList && wasEmpty) {
        std::vector<std::wstring> lines;
        m_chartList->GetLines(lines);
        for (const std::wstring& line : lines)
            WriteLine(line);
    }
    WriteLine(text);
    try {
        m_file.Flush();
    } catch (const plat::fs::CFileError& e) {
        plat::mfc::CFileException::ThrowOsError(e.Error(), m_path);
    }
    // Set only once everything is written and flushed. After a throw the next call still compares
    // with the older time.
    m_last = now;
}

} // namespace pvcui
