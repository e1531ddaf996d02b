// A progress monitor for a worker thread that must not write to the screen
// log itself: every text logged to destination 0 is appended to a list its
// owner keeps, and the owner replays the list on its own thread later, so
// the logs of several workers never interleave. Texts for the run log and
// the technical log go where every logger sends them. No lock: the monitor
// belongs to one thread.
#pragma once

#include <qvx/ProgressMonitor.h>

#include <string>
#include <vector>

namespace qvx {

class CProgressMonitorCaptureLog : public CProgressMonitor {
public:
    // The list must outlive the monitor.
    explicit CProgressMonitorCaptureLog(std::vector<std::wstring>* captured) : m_captured(captured) {}
    ~CProgressMonitorCaptureLog() override = default;

    void OnLog(CDestinationSet destinations, const std::wstring& text) override;
    void EnableCancel(bool) override {}
    void ShowProgress(int, int, const std::wstring&) override {}

private:
    std::vector<std::wstring>* m_captured;
};

} // namespace qvx
