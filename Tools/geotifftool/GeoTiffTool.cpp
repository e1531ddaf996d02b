// geotifftool: the GeoTIFF importer's installation without its windows, for
// tests and the demo. Commands:
//   geotifftool create STORE          make a new, empty raster chart store
//   geotifftool run [--dpi N] STORE SOURCE...
//                                     install the images of the sources into
//                                     STORE (maximum resolution N dpi, 200 by
//                                     default) with the store's run log, then
//                                     rebuild its chart directory
//   geotifftool directory STORE       the charts of the store's chart directory
// A source is a GeoTIFF image, a GML panel file "<name>_all.gml" (one chart
// per chart number it lists) or a folder, whose panel files and remaining
// images (".tif", ".tiff") are taken in name order. Images keep the datum and
// grid they give; there is no datum and grid page here. Settings are those of
// ImportGeoTiff.
#include "geotiff/GeoTiffFile.h"
#include "geotiff/GeoTiffPanel.h"
#include "geotiff/Install_GeoTIFF.h"

#include "ConsoleMonitor.h"
#include "ToolMain.h"

#include <ras/ChartDirectory.h>
#include <ras/NativeFormat.h>
#include <ras/RencFolderName.h>
#include <rasui/RencLog.h>

#include <env/ContextScope.h>
#include <env/ConversionGuard.h>
#include <env/Exception.h>
#include <qvx/AppRegistry.h>
#include <qvx/CompareNatural.h>
#include <qvx/ProgressMonitor.h>

#include <plat/Text.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Every log line (the problems reported among them) on standard output;
// problems never ask.
class CConsoleMonitor : public tools::CConsoleMonitor {
public:
    CConsoleMonitor() { SetAskOnProblem(false); }
};

using tools::StoreArgument;

bool EndsWithIgnoringCase(const std::string& text, const std::string& end)
{
    if (text.size() < end.size())
        return false;
    return std::equal(end.rbegin(), end.rend(), text.rbegin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

bool IsImage(const fs::path& path)
{
    return EndsWithIgnoringCase(path.string(), ".tif") || EndsWithIgnoringCase(path.string(), ".tiff");
}

bool IsPanelFile(const fs::path& path)
{
    return EndsWithIgnoringCase(path.string(), "_all.gml");
}

// One group per chart number of a panel file, in the file's order; the
// images it lists go into `listed`.
void AddPanelFile(const fs::path& gml, std::vector<CInstall_GeoTIFF::CImageGroup>& groups,
                  std::set<std::wstring>& listed)
{
    std::map<std::wstring, size_t> groupOf;
    for (ras::CGeoTiffPanel& panel : ras::GetGmlPanels(plat::text::FromUtf8(gml.string()))) {
        listed.insert(panel.m_path);
        const auto [at, added] = groupOf.emplace(panel.m_chartNumber, groups.size());
        if (added)
            groups.emplace_back();
        groups[at->second].push_back(std::move(panel));
    }
}

// Reports a source that gives no chart, through the monitor, and goes on.
void ReportUnreadableSource(CConsoleMonitor& monitor, const fs::path& path, const env::CExceptionBase& e)
{
    monitor.LogProblem(e, env::TakeContextTrail(env::ThreadContextTrail()));
    monitor.Log(qvx::CLogger::CDestinationSet(0, 1),
                L"GeoTIFF chart installation failed: " + plat::text::FromUtf8(path.string()));
}

// Whether a folder's entry goes with one of the folder's images: its world
// file or side file ("toronto.tfw", "toronto.tif.aux.xml").
bool IsSideFileOfAny(const fs::path& entry, const std::vector<fs::path>& images)
{
    const auto lower = [](std::string text) {
        for (char& c : text)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    const std::string name = lower(entry.filename().string());
    for (const fs::path& image : images) {
        const std::string stem = lower(image.stem().string()) + ".";
        if (image.parent_path() == entry.parent_path() && name.size() > stem.size() && name.rfind(stem, 0) == 0)
            return true;
    }
    return false;
}

// The groups of the sources, as the selection page makes them. An image or
// panel file that cannot be read is reported and left out; the others go on.
// A folder's entries that are neither images nor panel files nor files that
// go with an image are said to be skipped.
std::vector<CInstall_GeoTIFF::CImageGroup> CollectGroups(const std::vector<std::string>& sources,
                                                         CConsoleMonitor& monitor)
{
    std::vector<CInstall_GeoTIFF::CImageGroup> groups;
    std::set<std::wstring> listed;
    std::vector<fs::path> images, others;
    const auto addPanelFile = [&](const fs::path& gml) {
        try {
            env::Guarded(L"GeoTiffTool.cpp", 0, [&] { AddPanelFile(gml, groups, listed); });
        } catch (const env::CExceptionBase& e) {
            ReportUnreadableSource(monitor, gml, e);
        }
    };
    for (const std::string& source : sources) {
        const fs::path path = fs::absolute(source);
        if (fs::is_directory(path)) {
            std::vector<fs::path> entries;
            for (const fs::directory_entry& entry : fs::directory_iterator(path))
                if (entry.is_regular_file())
                    entries.push_back(entry.path());
            std::sort(entries.begin(), entries.end(), [](const fs::path& a, const fs::path& b) {
                return CompareNaturalLess(plat::text::FromUtf8(a.filename().string()),
                                          plat::text::FromUtf8(b.filename().string()));
            });
            for (const fs::path& entry : entries) {
                if (IsPanelFile(entry))
                    addPanelFile(entry);
                else if (IsImage(entry))
                    images.push_back(entry);
                else
                    others.push_back(entry);
            }
        } else if (IsPanelFile(path)) {
            addPanelFile(path);
        } else {
            images.push_back(path);
        }
    }
    for (const fs::path& other : others)
        if (!IsSideFileOfAny(other, images))
            std::printf("skipped %s: not a GeoTIFF image (.tif, .tiff) or panel file (_all.gml)\n",
                        other.string().c_str());
    for (const fs::path& image : images) {
        const std::wstring wide = plat::text::FromUtf8(image.string());
        if (listed.count(wide) != 0)
            continue;
        try {
            env::Guarded(L"GeoTiffTool.cpp", 0, [&] { groups.push_back({ras::GetGeoTiffPanel(wide)}); });
        } catch (const env::CExceptionBase& e) {
            ReportUnreadableSource(monitor, image, e);
        }
    }
    return groups;
}

// The run log's heading: the images of the run.
class CRunImageList : public rasui::CRencLog::CChartList {
public:
    explicit CRunImageList(const std::vector<CInstall_GeoTIFF::CImageGroup>& groups)
    {
        for (const CInstall_GeoTIFF::CImageGroup& group : groups)
            for (const ras::CGeoTiffPanel& panel : group)
                m_lines.push_back(L"Image to install: " + panel.m_chartNumber + L" (" + panel.m_path + L")");
    }
    void GetLines(std::vector<std::wstring>& lines) override { lines = m_lines; }

private:
    std::vector<std::wstring> m_lines;
};

// The maximum resolution the options page takes.
constexpr int32_t kLeastDpi = 48;
constexpr int32_t kMostDpi = 12000;

int Run(const tools::CCommandLine& words)
{
    const int32_t dpi = words.Number<int32_t>("--dpi", 200, kLeastDpi, kMostDpi);
    const ras::CRencFolderName store = StoreArgument(words[0]);
    CConsoleMonitor monitor;
    const std::vector<std::string> sources(words.Words().begin() + 1, words.Words().end());
    const std::vector<CInstall_GeoTIFF::CImageGroup> groups = CollectGroups(sources, monitor);
    size_t images = 0;
    for (const CInstall_GeoTIFF::CImageGroup& group : groups)
        images += group.size();
    std::printf("%zu image%s found in %zu chart%s\n", images, images == 1 ? "" : "s", groups.size(),
                groups.size() == 1 ? "" : "s");
    // Sources that hold no image make a failed run that leaves the store as
    // it is; images that cannot be read were each reported and failed.
    if (groups.empty() && monitor.ProblemCount() == 0) {
        std::wstring named;
        for (const std::string& source : sources)
            named += (named.empty() ? L"" : L", ") + plat::text::FromUtf8(fs::absolute(source).string());
        throw env::CExceptionUser(L"No GeoTIFF image to install: the sources hold no .tif, .tiff or _all.gml file",
                                  named, tools::toolmain::kSourceFile, tools::toolmain::kGuardLine);
    }

    rasui::CRencLogs logs;
    if (store.IsRenc())
        logs.SetUp(store, ras::CNativeFormat(ras::CNativeFormat::TIFF), std::make_unique<CRunImageList>(groups));
    CInstall_GeoTIFF::Run(monitor, groups, store, dpi);
    monitor.Reset();
    ras::CChartDirectory(store, monitor).Save();
    std::printf("Updated chart directory\n");
    if (logs.RunLog())
        std::printf("Run log %s\n", plat::text::ToUtf8(logs.RunLog()->GetPath()).c_str());
    return tools::RunStatus(monitor);
}

// One chart of the store's chart directory.
std::string DirectoryLine(const std::wstring& key, const std::shared_ptr<ras::CStubFileChartData>& stub)
{
    return plat::text::ToUtf8(key) + " format=" + plat::text::ToUtf8(stub->m_nativeFormat.GetName()) +
           " panels=" + std::to_string(stub->Panels().size());
}

constexpr const char* kUsage =
    "usage: geotifftool create STORE | run [--dpi N] STORE SOURCE... | directory STORE\n"
    "  N: the maximum resolution, 48 to 12000 dots per inch (200 by default)\n";

// GDAL is set up for the command's work and let go after it, also when it fails.
class CGdalUse {
public:
    CGdalUse() { geotiff::InitGdal(L""); }
    ~CGdalUse() { geotiff::ExitGdal(); }
    CGdalUse(const CGdalUse&) = delete;
    CGdalUse& operator=(const CGdalUse&) = delete;
};

} // namespace

int main(int argc, char** argv)
{
    // GDAL is set up for the command's work and let go after it.
    std::optional<CGdalUse> gdal;
    return tools::RunCommands("geotifftool", kUsage, argc, argv,
                              {
                                  {"create", tools::CreateStoreCommand()},
                                  {"run", {{{"--dpi", true}}, 2, tools::kAnyNumber, Run}},
                                  {"directory", tools::DirectoryCommand(DirectoryLine)},
                              },
                              [&] {
                                  qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportGeoTiff");
                                  gdal.emplace();
                              });
}
