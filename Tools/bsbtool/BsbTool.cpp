// bsbtool: the BSB side of the raster importer without its windows, for
// tests and the demo. Commands:
//   bsbtool create STORE              make a new, empty raster chart store
//   bsbtool scan SOURCE               the bases and updates a source folder holds
//   bsbtool run [--scale] [--antialias] STORE SOURCE...
//                                     install every base and apply every update of
//                                     the sources into STORE, with the store's run log
//   bsbtool directory STORE           the charts of the store's chart directory
// Settings are those of ImportBsb, whose store work this tool does.
#include "bsb/Portfolio_BSB.h"
#include "bsb/Source_BSB.h"

#include "ConsoleMonitor.h"
#include "ToolMain.h"

#include <ras/ChartDirectory.h>
#include <ras/NativeFormat.h>
#include <ras/RencFolderName.h>
#include <ras/RencMetaData.h>
#include <rasui/RencLog.h>

#include <qvx/AppRegistry.h>
#include <qvx/ProgressMonitor.h>

#include <env/Exception.h>
#include <plat/Text.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using tools::CConsoleMonitor;
using tools::StoreArgument;

// A source named on the command line: a folder that is there and can be
// read.
std::wstring SourceArgument(const std::string& text)
{
    return file::CFolderName(plat::text::FromUtf8(tools::ExistingFolder(text).string())).Absolute().AsString();
}

// The run log's heading: the charts and patches of the run.
class CRunChartList : public rasui::CRencLog::CChartList {
public:
    CRunChartList(const BsbInstallList& charts, const ras::BsbUpdateList& updates)
    {
        for (const auto& [number, folder] : charts)
            m_lines.push_back(L"Chart to install: " + number + L" (" + folder + L")");
        for (const std::wstring& path : updates)
            m_lines.push_back(L"Update to apply: " + path);
    }
    void GetLines(std::vector<std::wstring>& lines) override { lines = m_lines; }

private:
    std::vector<std::wstring> m_lines;
};

// One line a file the scan skipped, with why.
void PrintSkipped(const CSource_BSB& source)
{
    for (const CSource_BSB::CSkippedFile& file : source.GetSkippedFiles())
        std::printf("skipped %s: %s\n", plat::text::ToUtf8(file.path).c_str(), plat::text::ToUtf8(file.reason).c_str());
}

std::string Counted(size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

int Scan(const tools::CCommandLine& words)
{
    CSource_BSB source(SourceArgument(words[0]));
    CConsoleMonitor monitor;
    monitor.AddOperations(1);
    source.Scan(monitor);
    for (const CSource_BSB::CSourceFile& file : source.GetSourceFiles()) {
        if (file.isUpdate) {
            std::printf("update %s SE=%d NE=%s\n", plat::text::ToUtf8(file.path).c_str(), file.sourceEdition,
                        plat::text::ToUtf8(file.editionNumber.ToText()).c_str());
            continue;
        }
        std::wstring keys;
        for (const std::wstring& key : file.panelKeys)
            keys += L" " + key;
        std::printf("base %s \"%s\" SE=%d NE=%s panels:%s\n", plat::text::ToUtf8(file.chartNumber).c_str(),
                    plat::text::ToUtf8(file.name).c_str(), file.sourceEdition,
                    plat::text::ToUtf8(file.editionNumber.ToText()).c_str(), plat::text::ToUtf8(keys).c_str());
    }
    PrintSkipped(source);
    std::printf("%s found, %s skipped\n", Counted(source.GetCount(), "file", "files").c_str(),
                Counted(source.GetSkippedFiles().size(), "file", "files").c_str());
    return 0;
}

int Run(const tools::CCommandLine& words)
{
    const bool scale = words.Has("--scale");
    const bool antiAlias = words.Has("--antialias");
    const ras::CRencFolderName store = StoreArgument(words[0]);
    std::vector<std::wstring> sourceFolders;
    for (size_t i = 1; i < words.Count(); ++i)
        sourceFolders.push_back(SourceArgument(words[i]));

    // The scan of every source: all bases are installed, all updates applied.
    CConsoleMonitor monitor;
    BsbInstallList charts;
    ras::BsbUpdateList updates;
    std::vector<std::unique_ptr<CSource_BSB>> sources;
    monitor.AddOperations(static_cast<int>(sourceFolders.size()));
    for (const std::wstring& folder : sourceFolders) {
        sources.push_back(std::make_unique<CSource_BSB>(folder));
        sources.back()->Scan(monitor);
        for (const CSource_BSB::CSourceFile& file : sources.back()->GetSourceFiles()) {
            if (file.isUpdate)
                updates.insert(file.path);
            else
                charts.emplace(file.chartNumber, file.folder);
        }
    }
    monitor.Reset();
    size_t skipped = 0;
    for (const auto& source : sources) {
        PrintSkipped(*source);
        skipped += source->GetSkippedFiles().size();
    }
    std::printf("%s and %s found, %s skipped\n", Counted(charts.size(), "chart", "charts").c_str(),
                Counted(updates.size(), "update", "updates").c_str(), Counted(skipped, "file", "files").c_str());
    // Sources that hold nothing to install make a failed run that leaves the
    // store as it is. A run whose charts and updates are all installed
    // already is no failure: it found what it was given.
    if (charts.empty() && updates.empty()) {
        std::wstring folders;
        for (const std::wstring& folder : sourceFolders)
            folders += (folders.empty() ? L"" : L", ") + folder;
        throw env::CExceptionUser(L"No chart to install: the sources hold no .BSB documentation file and no .PTC "
                                  L"patch file" +
                                      std::wstring(skipped > 0 ? L" (the KAP files skipped above need theirs)" : L""),
                                  folders, tools::toolmain::kSourceFile, tools::toolmain::kGuardLine);
    }

    // The portfolio takes the lock first; the run log opens under it.
    ras::CPortfolio_BSB portfolio(store, scale, antiAlias, charts, updates);
    rasui::CRencLogs logs;
    logs.SetUp(store, ras::CNativeFormat(ras::CNativeFormat::BSB), std::make_unique<CRunChartList>(charts, updates));
    portfolio.Run(monitor);
    std::printf("Run log %s\n", plat::text::ToUtf8(logs.RunLog()->GetPath()).c_str());
    return tools::RunStatus(monitor);
}

// One chart of the store's chart directory.
std::string DirectoryLine(const std::wstring& key, const std::shared_ptr<ras::CStubFileChartData>& stub)
{
    return plat::text::ToUtf8(key) + " SE=" +
           std::to_string(static_cast<unsigned>(static_cast<uint16_t>(stub->m_sourceEdition))) +
           " NE=" + plat::text::ToUtf8(stub->m_noticesEdition.ToText()) +
           (stub->m_latestCorrectionDate.IsNull() ? "" : " corrected");
}

constexpr const char* kUsage = "usage: bsbtool create STORE | scan SOURCE | run [--scale] [--antialias] STORE "
                               "SOURCE... | directory STORE\n";

} // namespace

int main(int argc, char** argv)
{
    return tools::RunCommands("bsbtool", kUsage, argc, argv,
                              {
                                  {"create", tools::CreateStoreCommand()},
                                  {"scan", {{}, 1, 1, Scan}},
                                  {"run", {{{"--scale"}, {"--antialias"}}, 2, tools::kAnyNumber, Run}},
                                  {"directory", tools::DirectoryCommand(DirectoryLine)},
                              },
                              [] { qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportBsb"); });
}
