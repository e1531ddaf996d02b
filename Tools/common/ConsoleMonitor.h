// What the importers' headless tools share: a progress monitor that writes
// to standard output, and the store argument of their command lines.
#pragma once

#include <ras/RencFolderName.h>

#include <file/FileName.h>
#include <qvx/ProgressMonitor.h>

#include <plat/Text.h>

#include <cstdio>
#include <string>

namespace tools {

// Writes every log line to standard output, and each new action once;
// counts the problems reported (one for each chart that failed).
class CConsoleMonitor : public qvx::CProgressMonitor {
public:
    void LogProblem(const env::CExceptionBase& e, const env::CContextTrail& trail) override
    {
        ++m_problems;
        qvx::CProgressMonitor::LogProblem(e, trail);
    }
    int ProblemCount() const { return m_problems; }

    void OnLog(CDestinationSet, const std::wstring& text) override
    {
        std::printf("%s\n", plat::text::ToUtf8(text).c_str());
    }
    void ShowProgress(int, int overallPercent, const std::wstring& action) override
    {
        if (action.empty() || action == m_action)
            return;
        m_action = action;
        std::printf("[%3d%%] %s\n", overallPercent, plat::text::ToUtf8(action).c_str());
    }

private:
    std::wstring m_action;
    int m_problems = 0;
};

// The exit status of a run: 1 with the count on standard error when a chart
// failed or the run was abandoned, else 0.
inline int RunStatus(const CConsoleMonitor& monitor)
{
    if (monitor.ProblemCount() > 0)
        std::fprintf(stderr, "%d chart%s failed\n", monitor.ProblemCount(), monitor.ProblemCount() == 1 ? "" : "s");
    return monitor.ProblemCount() > 0 || monitor.IsAborted() ? 1 : 0;
}

// A raster chart store named on the command line, made absolute.
inline ras::CRencFolderName StoreArgument(const char* text)
{
    return ras::CRencFolderName(file::CFolderName(plat::text::FromUtf8(text)).Absolute());
}

} // namespace tools
