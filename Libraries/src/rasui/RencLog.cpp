#include <rasui/RencLog.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <mutex>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/FolderOperations.h>
#include <plat/Text.h>
#include <pvc/TimeZone.h>
#include <qvx/ProfilePrivateDebug.h>
#include <ras/NativeFormat.h>
#include <ras/RencFolderName.h>
#include <winx/ErrorText.h>

namespace rasui {

namespace {

constexpr const wchar_t* kRencLogSource = L"RencLog";
constexpr uint32_t kUserDefaultLocale = 1024;

std::mutex& RencLogClockLock()
{
    static std::mutex lock;
    return lock;
}

CRencLog::Clock& RencLogClock()
{
    static CRencLog::Clock clock;
    return clock;
}

pvc::CDateTime RencLogNow()
{
    std::lock_guard<std::mutex> hold(RencLogClockLock());
    const CRencLog::Clock& clock = RencLogClock();
    return clock ? clock() : pvc::CDateTime::Now();
}

bool SameUtcDay(const pvc::CDateTime& a, const pvc::CDateTime& b)
{
    int ya = 0, ma = 0, da = 0, yb = 0, mb = 0, db = 0;
    a.SplitDate(ya, ma, da, pvc::CTimeZone::Utc(), pvc::DaylightModes::Automatic);
    b.SplitDate(yb, mb, db, pvc::CTimeZone::Utc(), pvc::DaylightModes::Automatic);
    return ya == yb && ma == mb && da == db;
}

} // namespace

void CRencLog::SetClock(Clock clock)
{
    std::lock_guard<std::mutex> hold(RencLogClockLock());
    RencLogClock() = std::move(clock);
}

CRencLog::CRencLog(const file::CFolderName& folder, std::unique_ptr<CChartList> chartList)
    : m_chartList(std::move(chartList)),
      m_last(),
      m_dateFormatter(pvcui::CDateTimeFormatter::DateLong, pvcui::CDateTimeFormatter::TimeNone,
                      pvc::CTimeZone::Utc(), kUserDefaultLocale, pvc::DaylightModes::Automatic),
      m_timeFormatter(pvcui::CDateTimeFormatter::DateNone, pvcui::CDateTimeFormatter::TimeSeconds,
                      pvc::CTimeZone::Utc(), kUserDefaultLocale, pvc::DaylightModes::Automatic)
{
    m_last = pvc::CDateTime(); // null: no message yet
    if (!folder.Exists())
        file::CreateFolderPath(folder);

    int year = 0, month = 0, day = 0;
    RencLogNow().SplitDate(year, month, day, pvc::CTimeZone::Utc(), pvc::DaylightModes::Automatic);
    wchar_t name[40];
    std::swprintf(name, std::size(name), m_chartList ? L"%d-%02d-%02d.log" : L"%d-%02d-%02d(T).log", year, month,
                  day);
    m_path = folder.Combine(name);
    const std::string path = plat::text::ToUtf8(m_path);

    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    try {
        m_file.Open(path, plat::fs::Access::Write, plat::fs::Share::DenyWrite,
                    exists ? plat::fs::Disposition::OpenExisting : plat::fs::Disposition::CreateNew);
    } catch (const plat::fs::CFileError& e) {
        throw env::CExceptionUser((exists ? L"Failed to open log file: " : L"Failed to create log file: ") +
                                      std::wstring(name),
                                  winx::GetErrorText(static_cast<uint32_t>(e.Error())), kRencLogSource,
                                  exists ? 74 : 80);
    }
    m_file.Seek(0, plat::fs::SeekOrigin::End);
}

CRencLog::~CRencLog()
{
    try {
        if (m_file.IsOpen() && m_file.Size() == 0) {
            m_file.Close();
            plat::fs::RemoveFile(plat::text::ToUtf8(m_path));
        }
    } catch (const plat::fs::CFileError&) {
        // An empty log left behind is harmless; a destructor must not throw.
    }
}

void CRencLog::WriteText(const std::string& utf8)
{
    try {
        m_file.Write(utf8.data(), utf8.size());
    } catch (const plat::fs::CFileError& e) {
        plat::mfc::CFileException::ThrowOsError(e.Error(), m_path);
    }
}

void CRencLog::WriteLine(const std::wstring& text)
{
    std::wstring time;
    m_timeFormatter.Format(time, RencLogNow());
    WriteText("  " + plat::text::ToUtf8(time) + "\t" + plat::text::ToUtf8(text) + "\r\n");
}

void CRencLog::Output(const std::wstring& text)
{
    const bool wasEmpty = m_file.Size() == 0;
    const pvc::CDateTime now = RencLogNow();
    if (m_last.IsNull() || !SameUtcDay(m_last, now)) {
        std::wstring date;
        m_dateFormatter.Format(date, now);
        WriteText("\r\n" + plat::text::ToUtf8(date) + "\r\n");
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
    m_last = now;
}

void CRencLogs::Reset()
{
    if (m_run)
        qvx::CLogger::RemoveGlobalDestination(1);
    if (m_technical)
        qvx::CLogger::RemoveGlobalDestination(2);
    m_run.reset();
    m_technical.reset();
}

void CRencLogs::SetUp(const ras::CRencFolderName& store, const ras::CNativeFormat& nativeFormat,
                      std::unique_ptr<CRencLog::CChartList> chartList)
{
    Reset();
    const file::CFolderName folder = store.GetLogFolder(ras::CRencFolderName::GetLogKind(nativeFormat));
    {
        env::CContextScope scope(L"Setting up system log", L"", kRencLogSource, 131);
        m_run = std::make_shared<CRencLog>(folder, std::move(chartList));
        qvx::CLogger::SetGlobalDestination(1, m_run.get());
    }
    if (qvx::CProfilePrivateDebug().GetBool(L"Log Technical", false, false)) {
        env::CContextScope scope(L"Setting up technical log", L"", kRencLogSource, 137);
        m_technical = std::make_shared<CRencLog>(folder, nullptr);
        qvx::CLogger::SetGlobalDestination(2, m_technical.get());
    }
}

} // namespace rasui
