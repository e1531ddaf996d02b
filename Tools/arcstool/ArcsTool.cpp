// arcstool: the ARCS side of the raster importer without its windows, for
// tests and the demo. Commands:
//   arcstool create STORE             make a new, empty raster chart store
//   arcstool make-cd FOLDER           write the synthetic Chart CD RC1 of 14 May
//                                     2018 and the Update CD WK20_18 of 17 May
//                                     2018 that corrects it into FOLDER/RC1/
//                                     and FOLDER/WK20_18/
//   arcstool run [--retain-days N] STORE UPDATE_CD [CHART_CD...]
//                                     plan the store's update from the Update CD
//                                     and carry it out, with the store's run
//                                     log; each Chart CD the plan asks for is
//                                     taken from the CHART_CDs (skipped when
//                                     none holds it). Prints log destination 0.
//   arcstool directory STORE          the charts of the store's chart directory
// Settings are those of ImportArcs, whose store work this tool does.
#include "arcs/Portfolio_ARCS.h"
#include "cdgen/ArcsCdPair.h"
#include "ConsoleMonitor.h"
#include "ToolMain.h"

#include <ras/ChartDirectory.h>
#include <ras/NativeFormat.h>
#include <ras/RencFolderName.h>
#include <rasui/RencLog.h>

#include <file/FileName.h>
#include <pvc/DateTime.h>
#include <qvx/AppRegistry.h>
#include <qvx/ProgressMonitor.h>

#include <plat/Text.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Prints what reaches log destination 0 (the progress page's log).
class CConsoleLog : public qvx::CLogger::CDestination {
public:
    void Write(const std::wstring& text) override { std::printf("%s\n", plat::text::ToUtf8(text).c_str()); }
};

using tools::StoreArgument;

std::wstring FolderArgument(const std::string& text)
{
    return file::CFolderName(plat::text::FromUtf8(text)).Absolute().AsString();
}

// A CD named on the command line: a folder that is there.
std::wstring CdArgument(const std::string& text)
{
    return FolderArgument(tools::ExistingFolder(text).string());
}

std::wstring DateText(const pvc::CDateTime& date)
{
    return date.IsNull() ? L"-" : ras::CPortfolio_ARCS::FormatScheduleDate(date);
}

// The run's CD requests answered from the Chart CDs given: the first that
// holds the CD (or a later issue of it) is used, none skips the CD.
class CToolPortfolio : public ras::CPortfolio_ARCS {
public:
    CToolPortfolio(qvx::CProgressMonitor& monitor, const std::wstring& update, const std::wstring& store,
                   const pvc::CDateTime& threshold, std::vector<std::wstring> chartCds)
        : CPortfolio_ARCS(monitor, update, store, threshold), m_chartCds(std::move(chartCds))
    {
    }

    void RequestCD(int32_t& answer, std::wstring& folder, const ras::CArcCdIdentity& cd) override
    {
        for (const std::wstring& chartCd : m_chartCds) {
            if (!cd.IsUpdate() && IsCdInFolder(chartCd, cd)) {
                folder = chartCd;
                answer = kUseCd;
                return;
            }
        }
        std::printf("No CD given for %s: skipped\n", plat::text::ToUtf8(cd.description).c_str());
        answer = kSkipCd;
    }

private:
    std::vector<std::wstring> m_chartCds;
};

// The run log's heading: the plan.
class CPlanLines : public rasui::CRencLog::CChartList {
public:
    explicit CPlanLines(const ras::CPortfolio_ARCS& plan)
    {
        for (const auto& line : plan.GetSchedule())
            m_lines.push_back(line.chartName + L" " + line.cd.description + L" " + line.reason);
    }
    void GetLines(std::vector<std::wstring>& lines) override { lines = m_lines; }

private:
    std::vector<std::wstring> m_lines;
};

int MakeCd(const tools::CCommandLine& words)
{
    const arcstest::SCdPair pair = arcstest::WriteCdPair(plat::text::ToUtf8(FolderArgument(words[0])));
    std::printf("Wrote the Chart CD RC1 into %s and the Update CD WK20_18 into %s\n", pair.chartCd.root.c_str(),
                pair.updateCd.root.c_str());
    return 0;
}

// The longest time --retain-days takes: a century.
constexpr double kLongestRetention = 36525.0;

int Run(const tools::CCommandLine& words)
{
    pvc::CDateTime threshold;
    if (words.Has("--retain-days"))
        threshold = pvc::CDateTime::Difference(
            pvc::CDateTime::Now(),
            pvc::CDateTimeSpan(words.Number("--retain-days", 0.0, 0.0, kLongestRetention)));
    const ras::CRencFolderName store = StoreArgument(words[0]);
    const std::wstring updateCd = CdArgument(words[1]);
    std::vector<std::wstring> chartCds;
    for (size_t i = 2; i < words.Count(); ++i)
        chartCds.push_back(CdArgument(words[i]));

    CConsoleLog page;
    qvx::CProgressMonitor monitor;
    monitor.SetDestination(0, &page);
    monitor.SetAskOnProblem(false);
    CToolPortfolio plan(monitor, updateCd, store.RootFolder().AsString(), threshold, chartCds);
    for (const ras::CArcCdIdentity& cd : plan.GetRequiredCDs())
        std::printf("Required CD %s %s\n", plat::text::ToUtf8(cd.description).c_str(),
                    plat::text::ToUtf8(DateText(cd.issueDate)).c_str());

    // The run log opens under the planner's lock.
    rasui::CRencLogs logs;
    logs.SetUp(store, plan.GetSeries(), std::make_unique<CPlanLines>(plan));
    monitor.Reset();
    monitor.SetAskOnProblem(false);
    monitor.AddOperations(plan.GetOperationCount());
    const bool finished = plan.Run(monitor);
    std::printf("Run log %s\n", plat::text::ToUtf8(logs.RunLog()->GetPath()).c_str());
    // A chart that failed or was stopped is a run that did not do its work.
    const ras::CPortfolio_ARCS::CRunResults& results = plan.GetResults();
    return finished && !monitor.IsAborted() && results.failedCharts.empty() && results.stoppedCharts.empty() ? 0 : 1;
}

// One chart of the store's chart directory.
std::string DirectoryLine(const std::wstring& key, const std::shared_ptr<ras::CStubFileChartData>& stub)
{
    std::string line = plat::text::ToUtf8(key) + " issued=" + plat::text::ToUtf8(DateText(stub->m_rasterIssueDate)) +
                       " corrected=" + plat::text::ToUtf8(DateText(stub->m_latestCorrectionDate)) +
                       " notice=" + plat::text::ToUtf8(stub->m_latestNotice.ToText()) +
                       (stub->m_complete ? " full" : " catalogue");
    if (stub->m_withdrawn)
        line += " withdrawn";
    if (!stub->m_missingReinstallationDisc.description.empty())
        line += " needs " + plat::text::ToUtf8(stub->m_missingReinstallationDisc.description);
    if (!stub->m_missingUpdateDisc.description.empty())
        line += " needs-update " + plat::text::ToUtf8(stub->m_missingUpdateDisc.description);
    return line;
}

constexpr const char* kUsage = "usage: arcstool create STORE | make-cd FOLDER | run [--retain-days N] STORE "
                               "UPDATE_CD [CHART_CD...] | directory STORE\n"
                               "  N: the days withdrawn charts are kept, 0 to 36525\n";

} // namespace

int main(int argc, char** argv)
{
    return tools::RunCommands("arcstool", kUsage, argc, argv,
                              {
                                  {"create", tools::CreateStoreCommand()},
                                  {"make-cd", {{}, 1, 1, MakeCd}},
                                  {"run", {{{"--retain-days", true}}, 2, tools::kAnyNumber, Run}},
                                  {"directory", tools::DirectoryCommand(DirectoryLine)},
                              },
                              [] { qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportArcs"); });
}
