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

ras::CRencFolderName StoreArgument(const char* text)
{
    return ras::CRencFolderName(file::CFolderName(plat::text::FromUtf8(text)).Absolute());
}

std::wstring FolderArgument(const char* text)
{
    return file::CFolderName(plat::text::FromUtf8(text)).Absolute().AsString();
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

int Create(int argc, char** argv)
{
    if (argc != 1)
        return 2;
    StoreArgument(argv[0]).Create();
    std::printf("Created raster chart store %s\n", argv[0]);
    return 0;
}

int MakeCd(int argc, char** argv)
{
    if (argc != 1)
        return 2;
    const arcstest::SCdPair pair = arcstest::WriteCdPair(plat::text::ToUtf8(FolderArgument(argv[0])));
    std::printf("Wrote the Chart CD RC1 into %s and the Update CD WK20_18 into %s\n", pair.chartCd.root.c_str(),
                pair.updateCd.root.c_str());
    return 0;
}

int Run(int argc, char** argv)
{
    pvc::CDateTime threshold;
    std::vector<const char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--retain-days") == 0 && i + 1 < argc)
            threshold = pvc::CDateTime::Difference(pvc::CDateTime::Now(), pvc::CDateTimeSpan(std::atof(argv[++i])));
        else
            rest.push_back(argv[i]);
    }
    if (rest.size() < 2)
        return 2;
    const ras::CRencFolderName store = StoreArgument(rest[0]);
    std::vector<std::wstring> chartCds;
    for (size_t i = 2; i < rest.size(); ++i)
        chartCds.push_back(FolderArgument(rest[i]));

    CConsoleLog page;
    qvx::CProgressMonitor monitor;
    monitor.SetDestination(0, &page);
    monitor.SetAskOnProblem(false);
    CToolPortfolio plan(monitor, FolderArgument(rest[1]), store.RootFolder().AsString(), threshold, chartCds);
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

int Directory(int argc, char** argv)
{
    if (argc != 1)
        return 2;
    const ras::CChartDirectory directory(StoreArgument(argv[0]));
    for (const auto& [key, stub] : directory) {
        std::string flags = stub->m_complete ? " full" : " catalogue";
        if (stub->m_withdrawn)
            flags += " withdrawn";
        std::printf("%s issued=%s corrected=%s notice=%s%s", plat::text::ToUtf8(key).c_str(),
                    plat::text::ToUtf8(DateText(stub->m_rasterIssueDate)).c_str(),
                    plat::text::ToUtf8(DateText(stub->m_latestCorrectionDate)).c_str(),
                    plat::text::ToUtf8(stub->m_latestNotice.ToText()).c_str(), flags.c_str());
        if (!stub->m_missingReinstallationDisc.description.empty())
            std::printf(" needs %s", plat::text::ToUtf8(stub->m_missingReinstallationDisc.description).c_str());
        if (!stub->m_missingUpdateDisc.description.empty())
            std::printf(" needs-update %s", plat::text::ToUtf8(stub->m_missingUpdateDisc.description).c_str());
        std::printf("\n");
    }
    for (const std::wstring& name : directory.Unreadable())
        std::printf("unreadable %s\n", plat::text::ToUtf8(name).c_str());
    std::printf("%zu charts\n", directory.GetCount());
    return 0;
}

constexpr const char* kUsage = "usage: arcstool create STORE | make-cd FOLDER | run [--retain-days N] STORE "
                               "UPDATE_CD [CHART_CD...] | directory STORE\n";

} // namespace

int main(int argc, char** argv)
{
    const std::map<std::string, std::function<int(int, char**)>> commands = {
        {"create", Create},
        {"make-cd", MakeCd},
        {"run", Run},
        {"directory", Directory},
    };
    return tools::RunTool("arcstool", kUsage, argc, argv, [&] {
        if (argc < 2 || commands.count(argv[1]) == 0)
            return tools::kUsageError;
        qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportArcs");
        return commands.at(argv[1])(argc - 2, argv + 2);
    });
}
