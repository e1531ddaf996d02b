// Figures of the running process (elapsed time, memory, processor time,
// open handles) read from /proc/self and formatted as one line of columns;
// the environment report prints a heading and one sample. A process log can
// append a sample line to a log file at each tick.
#pragma once

#include <string>
#include <vector>

#include <winx/Ticker.h>

namespace winx {

class CPerformanceMonitor {
public:
    CPerformanceMonitor();

    // Whether the process figures can be read on this system.
    static bool IsAvailable();

    bool AddProcessCounter(const std::wstring& counter, const std::wstring& format);
    // Only the "Process" object of this program's own instance is known.
    bool AddCounter(const std::wstring& machine, const std::wstring& object, const std::wstring& instance,
                    const std::wstring& counter, const std::wstring& format);
    // One text per counter; returns how many gave a value.
    int Sample(std::vector<std::wstring>& texts);

    const std::wstring& GetInstanceName() const { return m_instance; }
    const std::vector<std::wstring>& GetCounterPaths() const { return m_paths; }

private:
    std::wstring m_instance;
    std::wstring m_machine;
    std::vector<std::wstring> m_counters;
    std::vector<std::wstring> m_paths;
    std::vector<std::wstring> m_formats;
};

class CProcessLog : public CTicker<1, CProcessLog> {
public:
    CProcessLog();

    std::wstring GetSampleLine();
    static std::wstring GetHeading();
    void SetLogFile(const std::wstring& path) { m_logFile = path; }
    void OnTik(TickerIndex<1>);

private:
    CPerformanceMonitor m_monitor;
    std::wstring m_logFile;
};

} // namespace winx
