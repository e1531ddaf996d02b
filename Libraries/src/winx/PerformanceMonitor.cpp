/*
 * Samples counters of the running process from /proc and appends them to a log as one line per
 * tick. CounterValue turns a counter name into a number, using the status file, the time fields or
 * the descriptor directory. CPerformanceMonitor accepts counters in AddCounter and formats them in
 * the same order in Sample. CProcessLog registers its eight counters at construction, and OnTik
 * writes the joined texts to an existing file.
 */
#include <winx/PerformanceMonitor.h>

#include <plat/AppIdentity.h>
#include <plat/File.h>
#include <plat/Path.h>
#include <plat/Text.h>
#include <plat/LocaleNumberFormat.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cwchar>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

namespace winx {
namespace {

// Keeps only lines with a number and the unit kB: "VmRSS: 2048 kB" is stored as 2048 under
// "VmRSS", while a plain count such as Threads is left out.
std::map<std::string, double> ReadStatusKilobytes()
{
    std::map<std::string, double> values;
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::istringstream rest(line.substr(colon + 1));
        double v = 0;
        std::string unit;
        if (rest >> v >> unit && unit == "kB")
            values[line.substr(0, colon)] = v;
    }
    return values;
}

// Seconds since the process started, and its processor seconds.
bool ReadTimes(double& elapsed, double& cpu)
{
    std::ifstream stat("/proc/self/stat");
    std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The program name stands in parentheses and may itself hold spaces or a closing parenthesis,
    // so the last one is taken as its end. Only the fields after it have fixed positions.
    const size_t close = content.rfind(')');
    if (close == std::string::npos)
        return false;
    std::istringstream fields(content.substr(close + 2));
    std::vector<std::string> f;
    std::string field;
    while (fields >> field)
        f.push_back(field);
    // After the name: state(0) ... utime(11) stime(12) ... starttime(19).
    if (f.size() < 20)
        return false;
    const double ticks = static_cast<double>(::sysconf(_SC_CLK_TCK));
    std::ifstream up("/proc/uptime");
    double uptime = 0;
    if (!(up >> uptime) || ticks <= 0)
        return false;
    // The start time counts ticks since boot. At 100 ticks a second, an uptime of 500 and a start
    // of 45000 give 50 seconds elapsed; 300 user and 200 system ticks give 5 processor seconds.
    elapsed = uptime - std::stod(f[19]) / ticks;
    cpu = (std::stod(f[11]) + std::stod(f[12])) / ticks;
    return true;
}

std::optional<double> CounterValue(const std::wstring& counter)
{
    const auto kb = ReadStatusKilobytes();
    auto bytes = [&](const char* key) -> std::optional<double> {
        const auto it = kb.find(key);
        if (it == kb.end())
            return std::nullopt;
        return it->second * 1024.0;
    };
    double elapsed = 0, cpu = 0;
    if (counter == L"Elapsed Time")
        return ReadTimes(elapsed, cpu) ? std::optional<double>(elapsed) : std::nullopt;
    // An average over the whole life of the process, not since the last sample: 5 processor
    // seconds in 50 give 10. Threads on several processors can take it above 100.
    if (counter == L"% Processor Time") {
        if (!ReadTimes(elapsed, cpu))
            return std::nullopt;
        // /proc/uptime and the start time have 10 ms steps: a process in its first tick has used no measurable time.
        return elapsed > 0 ? cpu / elapsed * 100.0 : 0.0;
    }
    if (counter == L"Private Bytes")
        return bytes("VmData");
    if (counter == L"Page File Bytes")
        return bytes("VmSize");
    if (counter == L"Page File Bytes Peak")
        return bytes("VmPeak");
    if (counter == L"Working Set")
        return bytes("VmRSS");
    if (counter == L"Working Set Peak")
        return bytes("VmHWM");
    if (counter == L"Handle Count") {
        DIR* dir = ::opendir("/proc/self/fd");
        if (!dir)
            return std::nullopt;
        double count = 0;
        // Leaves out the entries "." and "..", which are not descriptors.
        while (const dirent* e = ::readdir(dir))
            if (e->d_name[0] != '.')
                ++count;
        ::closedir(dir);
        return count - 1; // the listing's own descriptor
    }
    return std::nullopt;
}

// Has to list the same names as CounterValue: one missing here is refused by AddCounter, one known
// only here would be sampled as "Unknown".
bool IsKnownCounter(const std::wstring& counter)
{
    for (const wchar_t* c : {L"Elapsed Time", L"Private Bytes", L"% Processor Time", L"Handle Count",
                             L"Page File Bytes", L"Page File Bytes Peak", L"Working Set", L"Working Set Peak"})
        if (counter == c)
            return true;
    return false;
}

} // namespace

bool CPerformanceMonitor::IsAvailable()
{
    // Tested once per process; later calls return the first answer.
    static const bool available = ::access("/proc/self/status", R_OK) == 0 && ::access("/proc/self/stat", R_OK) == 0;
    return available;
}

CPerformanceMonitor::CPerformanceMonitor()
{
    // Zero-filled with the last byte held back, so the name is terminated even if it was cut.
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0)
        m_machine = plat::text::FromUtf8(host);
    const std::wstring exe = plat::app::ExecutablePath();
    if (!exe.empty())
        m_instance = plat::path::TitleOf(exe);
}

bool CPerformanceMonitor::AddProcessCounter(const std::wstring& counter, const std::wstring& format)
{
    return AddCounter(m_machine, L"Process", m_instance, counter, format);
}

bool CPerformanceMonitor::AddCounter(const std::wstring& machine, const std::wstring& object,
                                     const std::wstring& instance, const std::wstring& counter,
                                     const std::wstring& format)
{
    // Only this process can be measured, so any other object or instance is refused. The machine
    // is not checked; it just goes into the path text.
    if (!IsAvailable() || object != L"Process" || instance != m_instance || !IsKnownCounter(counter))
        return false;
    // The three vectors grow together, because Sample pairs a counter with its format by index. A
    // path reads like \\host\Process(name)\Working Set.
    m_paths.push_back(L"\\\\" + machine + L"\\" + object + L"(" + instance + L")\\" + counter);
    m_counters.push_back(counter);
    m_formats.push_back(format);
    return true;
}

// Returns how many counters gave a value, while texts gets an entry for each registered counter,
// "Unknown" where reading failed. When monitoring is unavailable, texts is left unchanged.
int CPerformanceMonitor::Sample(std::vector<std::wstring>& texts)
{
    if (!IsAvailable())
        return 0;
    texts.assign(m_counters.size(), std::wstring());
    int got = 0;
    for (size_t i = 0; i < m_counters.size(); ++i) {
        const std::optional<double> v = CounterValue(m_counters[i]);
        if (!v) {
            texts[i] = L"Unknown";
            continue;
        }
        ++got;
        if (m_formats[i].empty()) {
            texts[i] = plat::locale::FormatDecimalForLocale(*v, -1);
        } else {
            wchar_t buffer[128];
            // The caller's format is used directly, so it must take exactly one double, as
            // "%12.0f" does, and its result must fit in 127 characters.
            std::swprintf(buffer, 128, m_formats[i].c_str(), *v);
            texts[i] = buffer;
        }
    }
    return got;
}

CProcessLog::CProcessLog() : CTicker<1, CProcessLog>(this)
{
    // The order matches the columns of GetHeading, so a change here needs one there as well.
    const wchar_t* counters[8][2] = {{L"Elapsed Time", L"%6.f"},       {L"Private Bytes", L"%12.f"},
                                     {L"% Processor Time", L"%12.2f"}, {L"Handle Count", L"%6.0f"},
                                     {L"Page File Bytes", L"%12.0f"},  {L"Page File Bytes Peak", L"%12.0f"},
                                     {L"Working Set", L"%12.0f"},      {L"Working Set Peak", L"%12.0f"}};
    for (const auto& c : counters)
        m_monitor.AddProcessCounter(c[0], c[1]);
}

std::wstring CProcessLog::GetHeading()
{
    return L"Elapsed     Private    Processor Handle Page File    Page File   Working    Working\n"
           L"Time        Bytes      Time %    Count    Bytes      Bytes Peak  Set        Set Peak";
}

std::wstring CProcessLog::GetSampleLine()
{
    if (!CPerformanceMonitor::IsAvailable())
        return L"Performance monitoring is not available on this operating system";
    std::vector<std::wstring> texts;
    m_monitor.Sample(texts);
    // No separator is added; the field widths in the formats keep the numbers apart.
    std::wstring line;
    for (const auto& t : texts)
        line += t;
    return line;
}

void CProcessLog::OnTik(TickerIndex<1>)
{
    try {
        // Opened anew on each tick and never created here, so the log file must already exist.
        plat::fs::CFile log(plat::text::ToUtf8(m_logFile), plat::fs::Access::Write, plat::fs::Share::DenyWrite,
                            plat::fs::Disposition::OpenExisting);
        log.Seek(0, plat::fs::SeekOrigin::End);
        const std::string line = plat::text::ToUtf8(GetSampleLine()) + "\n";
        log.Write(line.data(), line.size());
    } catch (const plat::fs::CFileError&) {
        // A file error ends the ticking instead of leaving the handler as an exception.
        Stop();
    }
}

} // namespace winx
