// What the importers' headless tools share: a progress monitor that writes
// to standard output, and the store argument of their command lines with
// the commands every raster tool has.
#pragma once

#include "ToolMain.h"

#include <ras/ChartDirectory.h>
#include <ras/RencFolderName.h>

#include <file/FileName.h>
#include <qvx/ProgressMonitor.h>

#include <plat/Text.h>

#include <cstdio>
#include <functional>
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
inline ras::CRencFolderName StoreArgument(const std::string& text)
{
    if (text.empty())
        throw CUsageError("an empty store folder was given");
    return ras::CRencFolderName(file::CFolderName(plat::text::FromUtf8(text)).Absolute());
}

// A store that is there: a missing folder, or one that is no store, is a
// failure naming it.
inline ras::CRencFolderName ExistingStore(const std::string& text)
{
    const ras::CRencFolderName store = StoreArgument(ExistingFolder(text).string());
    if (!store.IsRenc())
        throw env::CExceptionUser(L"No raster chart folder found", store.RootFolder().AsString(),
                                  toolmain::kSourceFile, toolmain::kGuardLine);
    return store;
}

// "create STORE": a new, empty store.
inline SCommand CreateStoreCommand()
{
    return {{}, 1, 1, [](const CCommandLine& words) {
                StoreArgument(words[0]).Create();
                std::printf("Created raster chart store %s\n", words.Text(0));
                return 0;
            }};
}

// "directory STORE": a line of each chart of the store's chart directory
// (the tool's own, without its line break), the unreadable entries and the
// count.
using ChartLineText = std::function<std::string(const std::wstring&, const std::shared_ptr<ras::CStubFileChartData>&)>;
inline SCommand DirectoryCommand(ChartLineText line)
{
    return {{}, 1, 1, [line](const CCommandLine& words) {
                const ras::CChartDirectory directory(ExistingStore(words[0]));
                for (const auto& [key, stub] : directory)
                    std::printf("%s\n", line(key, stub).c_str());
                for (const std::wstring& name : directory.Unreadable())
                    std::printf("unreadable %s\n", plat::text::ToUtf8(name).c_str());
                std::printf("%zu charts\n", directory.GetCount());
                return 0;
            }};
}

} // namespace tools
