// Installing one large chart into a raster store from a GeoTIFF beside the
// BSB importer installing the same chart from its KAP: the NZ 61401 sample
// chart (10,517 x 6,966 pixels), converted to GeoTIFF once with GDAL's
// translate (gdal_translate -of GTiff, default strips), each installed at
// full resolution into a store of its own in the same process. The counters
// give both mean times and their ratio (geotiff_over_bsb: above 1 when the
// GeoTIFF installation is slower).
#include "bsb/Install_BSB.h"
#include "geotiff/GeoTiffFile.h"
#include "geotiff/GeoTiffPanel.h"
#include "geotiff/Install_GeoTIFF.h"

#include <ras/RencFolderName.h>

#include <qvx/AppRegistry.h>
#include <qvx/ProgressMonitor.h>

#include <plat/Text.h>

#include <benchmark/benchmark.h>
#include <gdal.h>
#include <gdal_utils.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

struct SBenchGeoTiffInstallSetUp {
    SBenchGeoTiffInstallSetUp() = default;
    SBenchGeoTiffInstallSetUp(SBenchGeoTiffInstallSetUp&& other) noexcept
        : folder(std::move(other.folder)), ready(other.ready)
    {
        other.folder.clear();
    }
    ~SBenchGeoTiffInstallSetUp()
    {
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
    }
    std::string folder;
    bool ready = false;
};

// The NZ 61401 KAP converted by GDAL's translate with the arguments.
bool BenchTranslateKap(const std::string& out, std::vector<std::string> words)
{
    const std::string kap = std::string(QV_SHARED_DATA) + "/bsb/linz_NZ61401/NZ61401.KAP";
    GDALDatasetH source = GDALOpen(kap.c_str(), GA_ReadOnly);
    if (!source)
        return false;
    std::vector<char*> args;
    for (std::string& w : words)
        args.push_back(w.data());
    args.push_back(nullptr);
    GDALTranslateOptions* options = GDALTranslateOptionsNew(args.data(), nullptr);
    GDALDatasetH made = GDALTranslate(out.c_str(), source, options, nullptr);
    GDALTranslateOptionsFree(options);
    GDALClose(source);
    if (made)
        GDALClose(made);
    return made != nullptr;
}

// Empty raster stores of the folder.
bool BenchMakeStores(const std::string& folder, std::initializer_list<const char*> stores)
{
    try {
        for (const char* store : stores)
            ras::CRencFolderName(file::CFolderName(plat::text::FromUtf8(folder + store))).Create();
        return true;
    } catch (...) {
        return false;
    }
}

// The GeoTIFF, the BSB source folder and the two stores in a temporary
// folder, made on first use; the settings in a registry of its own there.
const SBenchGeoTiffInstallSetUp& BenchGeoTiffInstallFiles()
{
    static const SBenchGeoTiffInstallSetUp made = [] {
        SBenchGeoTiffInstallSetUp s;
        std::string folder = (std::filesystem::temp_directory_path() / "qv-bench-geotiff-install-XXXXXX").string();
        if (!::mkdtemp(folder.data()))
            return s;
        s.folder = folder;
        setenv("QV_REGISTRY_USER_DIR", (folder + "/user").c_str(), 1);
        setenv("QV_REGISTRY_MACHINE_DIR", (folder + "/machine").c_str(), 1);
        qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportGeoTiffBench");
        geotiff::InitGdal(L"");
        const std::string kap = std::string(QV_SHARED_DATA) + "/bsb/linz_NZ61401/NZ61401.KAP";
        std::filesystem::create_directories(folder + "/bsb");
        std::error_code error;
        std::filesystem::create_symlink(kap, folder + "/bsb/NZ61401.KAP", error);
        std::ofstream(folder + "/bsb/61401.BSB", std::ios::binary) << "CHT/NU=61401\r\nK01/TY=BASE,FN=NZ61401.KAP\r\n";
        s.ready = BenchTranslateKap(folder + "/NZ61401.tif", {"-of", "GTiff"}) &&
                  BenchMakeStores(folder, {"/renc-geotiff", "/renc-bsb"});
        return s;
    }();
    return made;
}

// Reports problems as failures of the benchmark.
class CBenchInstallMonitor : public qvx::CProgressMonitor {
public:
    CBenchInstallMonitor() { SetAskOnProblem(false); }
    void LogProblem(const env::CExceptionBase& e, const env::CContextTrail&) override
    {
        problem = plat::text::ToUtf8(e.GetProblem() + L" - " + e.GetDetail());
    }
    std::string problem;
};

// The BSB store and NZ 61401's source folder of the files.
ras::CRencFolderName BenchBsbStore(const SBenchGeoTiffInstallSetUp& files)
{
    return ras::CRencFolderName{file::CFolderName(plat::text::FromUtf8(files.folder + "/renc-bsb"))};
}
BsbInstallList BenchBsbCharts(const SBenchGeoTiffInstallSetUp& files)
{
    return {{L"61401", plat::text::FromUtf8(files.folder + "/bsb/")}};
}

void BM_GeoTiffInstallBesideBsb(benchmark::State& state)
{
    const SBenchGeoTiffInstallSetUp& files = BenchGeoTiffInstallFiles();
    if (!files.ready) {
        state.SkipWithError("the GeoTIFF of NZ 61401 or the stores could not be made");
        return;
    }
    const ras::CRencFolderName geotiffStore{file::CFolderName(plat::text::FromUtf8(files.folder + "/renc-geotiff"))};
    const ras::CRencFolderName bsbStore = BenchBsbStore(files);
    const std::vector<CInstall_GeoTIFF::CImageGroup> groups{
        {ras::GetGeoTiffPanel(plat::text::FromUtf8(files.folder + "/NZ61401.tif"))}};
    const BsbInstallList charts = BenchBsbCharts(files);
    double geotiffSeconds = 0.0, bsbSeconds = 0.0;
    for (auto _ : state) {
        CBenchInstallMonitor monitor;
        const auto t0 = std::chrono::steady_clock::now();
        CInstall_GeoTIFF::Run(monitor, groups, geotiffStore, 200);
        const auto t1 = std::chrono::steady_clock::now();
        CInstall_BSB(monitor, charts, bsbStore, false, false);
        const auto t2 = std::chrono::steady_clock::now();
        if (!monitor.problem.empty()) {
            state.SkipWithError(monitor.problem.c_str());
            break;
        }
        geotiffSeconds += std::chrono::duration<double>(t1 - t0).count();
        bsbSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    if (n > 0) {
        state.counters["geotiff_ms"] = benchmark::Counter(1000 * geotiffSeconds / n);
        state.counters["bsb_ms"] = benchmark::Counter(1000 * bsbSeconds / n);
        state.counters["geotiff_over_bsb"] = benchmark::Counter(bsbSeconds > 0 ? geotiffSeconds / bsbSeconds : 0);
    }
}

BENCHMARK(BM_GeoTiffInstallBesideBsb)->Unit(benchmark::kMillisecond)->Iterations(2);

// The BSB install of NZ 61401 alone (decoding the KAP, the chart's tiles at
// both levels, the zipped image entry), into the same store each time.
void BM_BsbInstallNz61401(benchmark::State& state)
{
    const SBenchGeoTiffInstallSetUp& files = BenchGeoTiffInstallFiles();
    if (!files.ready) {
        state.SkipWithError("the stores could not be made");
        return;
    }
    const ras::CRencFolderName bsbStore = BenchBsbStore(files);
    const BsbInstallList charts = BenchBsbCharts(files);
    for (auto _ : state) {
        CBenchInstallMonitor monitor;
        CInstall_BSB(monitor, charts, bsbStore, false, false);
        if (!monitor.problem.empty()) {
            state.SkipWithError(monitor.problem.c_str());
            break;
        }
    }
}
BENCHMARK(BM_BsbInstallNz61401)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A GeoTIFF installed at half its resolution: NZ 61401 scaled to side x side
// pixels (nearest neighbour), tiled 256 x 256, deflated, its resolution tag
// 400 dpi, installed at 200 dpi, so every tile is reduced by 2. Each side is
// made once per run, in its own temporary folder removed at the run's end.
// The 40000 x 40000 image (about 7 minutes to make and install before the
// reduced tiles were kept whole) runs only when QV_BENCH_GEOTIFF_LARGE is set.
const SBenchGeoTiffInstallSetUp& BenchReducedImage(int side)
{
    static std::map<int, SBenchGeoTiffInstallSetUp> made;
    auto found = made.find(side);
    if (found != made.end())
        return found->second;
    SBenchGeoTiffInstallSetUp& s = made[side];
    BenchGeoTiffInstallFiles();  // the registry and GDAL set up
    std::string folder = (std::filesystem::temp_directory_path() / "qv-bench-geotiff-reduced-XXXXXX").string();
    if (!::mkdtemp(folder.data()))
        return s;
    s.folder = folder;
    const std::string size = std::to_string(side);
    s.ready = BenchTranslateKap(folder + "/image.tif",
                                {"-of", "GTiff", "-outsize", size, size, "-r", "nearest", "-co", "TILED=YES", "-co",
                                 "BLOCKXSIZE=256", "-co", "BLOCKYSIZE=256", "-co", "COMPRESS=DEFLATE", "-co",
                                 "BIGTIFF=IF_SAFER", "-mo", "TIFFTAG_XRESOLUTION=400", "-mo", "TIFFTAG_YRESOLUTION=400",
                                 "-mo", "TIFFTAG_RESOLUTIONUNIT=2"}) &&
              BenchMakeStores(folder, {"/renc"});
    return s;
}

void BM_GeoTiffReducedInstall(benchmark::State& state)
{
    const int side = int(state.range(0));
    if (side > 16384 && !std::getenv("QV_BENCH_GEOTIFF_LARGE")) {
        state.SkipWithError("set QV_BENCH_GEOTIFF_LARGE to run the largest image");
        return;
    }
    const SBenchGeoTiffInstallSetUp& image = BenchReducedImage(side);
    if (!image.ready) {
        state.SkipWithError("the scaled GeoTIFF or its store could not be made");
        return;
    }
    const ras::CRencFolderName store{file::CFolderName(plat::text::FromUtf8(image.folder + "/renc"))};
    const std::vector<CInstall_GeoTIFF::CImageGroup> groups{
        {ras::GetGeoTiffPanel(plat::text::FromUtf8(image.folder + "/image.tif"))}};
    for (auto _ : state) {
        CBenchInstallMonitor monitor;
        CInstall_GeoTIFF::Run(monitor, groups, store, 200);
        if (!monitor.problem.empty()) {
            state.SkipWithError(monitor.problem.c_str());
            break;
        }
    }
}
BENCHMARK(BM_GeoTiffReducedInstall)
    ->ArgName("side")
    ->Arg(8192)
    ->Arg(16384)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace
