/*
 * Appends messages with UTC times to a text file, putting a date line before an instance's first
 * message and whenever the day changes. The constructor opens or creates the file and moves to its
 * end. Write reads the clock once, builds the record as UTF-8 and hands it to WriteBytes. The
 * destructor removes a log that is still empty.
 */
#include <qvx/LogFile.h>

#include <env/Exception.h>

#include <plat/MfcException.h>
#include <plat/Text.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace qvx {

namespace {

const wchar_t* const kLogFileSource = L"LogFile.cpp";

std::wstring FileNameOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L'/');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Error 0 gives an empty text instead of the library's message for "no error".
std::wstring SystemText(int error)
{
    return error == 0 ? std::wstring() : plat::text::FromUtf8(std::generic_category().message(error));
}

std::tm UtcFields(std::chrono::system_clock::time_point time)
{
    const std::time_t t = std::chrono::system_clock::to_time_t(time);
    std::tm fields{};
    gmtime_r(&t, &fields);
    return fields;
}

long long DayNumber(std::chrono::system_clock::time_point time)
{
    // floor rounds down before 1970 too: an hour before the epoch is day -1, not day 0, so the day
    // change there is still seen.
    return std::chrono::floor<std::chrono::days>(time).time_since_epoch().count();
}

} // namespace

// An empty clock is replaced by the system clock; passing one in lets the caller control dates and
// times.
CLogFile::CLogFile(const std::wstring& path, Clock clock)
    : m_path(path), m_clock(clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); }))
{
    const std::string utf8 = plat::text::ToUtf8(path);
    std::error_code ignored;
    // If the check itself fails, the file counts as missing and creation is tried. The result also
    // selects the wording of the error message.
    const bool exists = std::filesystem::exists(utf8, ignored);
    try {
        m_file.Open(utf8, plat::fs::Access::Write, plat::fs::Share::DenyWrite,
                    exists ? plat::fs::Disposition::OpenExisting : plat::fs::Disposition::CreateNew);
        m_file.Seek(0, plat::fs::SeekOrigin::End);
    } catch (const plat::fs::CFileError& e) {
        throw env::CExceptionUser(
            (exists ? L"Failed to open log file: " : L"Failed to create log file: ") + FileNameOf(path),
            SystemText(e.Error()), kLogFileSource, 56);
    }
}

// A file that existed before but had length 0 is removed as well.
CLogFile::~CLogFile()
{
    try {
        const std::string utf8 = plat::text::ToUtf8(m_path);
        std::error_code error;
        // Only a regular file is ours to delete; a device or pipe given as
        // the log path (length 0 too) must stay.
        if (m_file.IsOpen() && m_file.Size() == 0 && std::filesystem::is_regular_file(utf8, error)) {
            m_file.Close();
            std::filesystem::remove(utf8, error);
        }
    } catch (...) {
        // Leaving an empty log behind is harmless; failing in a destructor is not.
    }
}

void CLogFile::WriteBytes(const std::string& bytes)
{
    try {
        m_file.Write(bytes.data(), bytes.size());
    } catch (const plat::fs::CFileError& e) {
        // Write errors surface as a file exception carrying the full path, unlike the
        // constructor's CExceptionUser, which names only the file.
        plat::mfc::CFileException::ThrowOsError(e.Error(), m_path);
    }
}

void CLogFile::Write(const std::wstring& text)
{
    const std::chrono::system_clock::time_point now = m_clock();
    const long long day = DayNumber(now);
    // One write per message: the line is on file when Write returns, and a
    // failure leaves no half-written message behind the date line.
    std::string bytes;
    if (!m_hasWritten || day != m_lastDay)
        bytes += "\n" + FormatDate(now) + "\n";
    bytes += "  " + FormatTime(now) + "\t" + plat::text::ToUtf8(text) + "\n";
    WriteBytes(bytes);
    // Updated only after WriteBytes has returned: when it throws, the next message brings its date
    // line again.
    m_hasWritten = true;
    m_lastDay = day;
}

std::string CLogFile::FormatTime(std::chrono::system_clock::time_point time)
{
    const std::tm f = UtcFields(time);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", f.tm_hour, f.tm_min, f.tm_sec);
    return buffer;
}

std::string CLogFile::FormatDate(std::chrono::system_clock::time_point time)
{
    const std::tm f = UtcFields(time);
    char buffer[32];
    // tm counts years from 1900 and months from 0, so 124 and 2 are printed as 2024-03.
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", f.tm_year + 1900, f.tm_mon + 1, f.tm_mday);
    return buffer;
}

} // namespace qvx
