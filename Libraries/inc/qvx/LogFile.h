// A log file as a logger destination: every message becomes one line of
// two blanks, the UTC time of day, a tab and the text; the first message of
// the object and the first of each new UTC day are preceded by a date line
// (an empty line, then the date). Each message reaches the file before
// Write returns. A file that is still empty when the object goes away is
// deleted, so a run that logged nothing leaves nothing behind. The file is
// held with writers denied, so a second writer of the same file is refused.
#pragma once

#include <qvx/Logger.h>

#include <plat/File.h>

#include <chrono>
#include <functional>
#include <string>

namespace qvx {

class CLogFile : public CLogger::CDestination {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // Opens the file for appending, or creates it. Throws env::CExceptionUser
    // ("Failed to open log file: " or "Failed to create log file: " with the
    // file name, the system's text as detail). The clock is for tests.
    explicit CLogFile(const std::wstring& path, Clock clock = Clock());
    ~CLogFile() override;

    // Throws plat::mfc::CFileException when the file cannot be written.
    void Write(const std::wstring& text) override;

    const std::wstring& GetPath() const { return m_path; }

    // "HH:MM:SS" and "YYYY-MM-DD" of a UTC time.
    static std::string FormatTime(std::chrono::system_clock::time_point time);
    static std::string FormatDate(std::chrono::system_clock::time_point time);

private:
    void WriteBytes(const std::string& bytes);

    std::wstring m_path;
    Clock m_clock;
    plat::fs::CFile m_file;
    bool m_hasWritten = false;
    // UTC day number of the last message.
    long long m_lastDay = 0;
};

} // namespace qvx
