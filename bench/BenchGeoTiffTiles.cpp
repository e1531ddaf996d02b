// Reading every tile of a chart image, striped and tiled, beside GDAL
// reading every block of the same files (what "gdalinfo -checksum" does,
// GDALChecksumImage). The NZ 61401 sample chart (10,517 x 6,966 pixels, a
// palette image) is converted to GeoTIFF once with GDAL's default strips
// and once tiled 256 x 256; ours serves each as 256 x 256 tile bitmaps
// through the colour remover, fetched row by row as the chart creation does.
#include "BenchGdalRead.h"
#include "BenchTempFolder.h"
#include "geotiff/Tiles.h"

#include <plat/gdi/Bitmap.h>

#include <benchmark/benchmark.h>
#include <gdal.h>
#include <gdal_utils.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

// The two conversions in a temporary folder, made on first use and removed
// at the end of the run.
struct SChartGeoTiffs {
    CBenchTempFolder folder {"qv-bench-geotiff"};
    std::vector<std::string> files;
};

const std::vector<std::string>& ChartGeoTiffs()
{
    static const SChartGeoTiffs made = [] {
        SChartGeoTiffs s;
        GDALAllRegister();
        if (s.folder.Path().empty())
            return s;
        const std::string kap = std::string(QV_SHARED_DATA) + "/bsb/linz_NZ61401/NZ61401.KAP";
        GDALDatasetH source = GDALOpen(kap.c_str(), GA_ReadOnly);
        if (!source)
            return s;
        for (const bool tiled : {false, true}) {
            std::vector<char*> args {const_cast<char*>("-of"), const_cast<char*>("GTiff")};
            if (tiled) {
                args.push_back(const_cast<char*>("-co"));
                args.push_back(const_cast<char*>("TILED=YES"));
            }
            args.push_back(nullptr);
            GDALTranslateOptions* options = GDALTranslateOptionsNew(args.data(), nullptr);
            const std::string out = s.folder.Path() + (tiled ? "/NZ61401_tiled.tif" : "/NZ61401_strips.tif");
            if (GDALDatasetH ds = GDALTranslate(out.c_str(), source, options, nullptr)) {
                GDALClose(ds);
                s.files.push_back(out);
            }
            GDALTranslateOptionsFree(options);
        }
        GDALClose(source);
        return s;
    }();
    return made.files;
}

void BM_GeoTiffTileReading(benchmark::State& state)
{
    const std::vector<std::string>& files = ChartGeoTiffs();
    if (files.size() != 2) {
        state.SkipWithError("the NZ 61401 chart did not convert");
        return;
    }
    const std::string& file = files[size_t(state.range(0))];
    const std::wstring path(file.begin(), file.end());
    double ours = 0, gdal = 0;
    uint64_t tilesRead = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        geotiff::CTiles tiles(path);
        const geotiff::STileCount count = tiles.GetTileCount();
        uint64_t sum = 0;
        for (int32_t row = 0; row < count.down; ++row)
            for (int32_t column = 0; column < count.across; ++column)
                if (const auto bitmap = tiles.GetTile(column, row)) {
                    sum += bitmap->Scan0()[0];
                    ++tilesRead;
                }
        benchmark::DoNotOptimize(sum);
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(BenchGdalChecksum(file));
        const auto t2 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        gdal += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = benchmark::Counter(1000 * ours / n);
    state.counters["gdal_ms"] = benchmark::Counter(1000 * gdal / n);
    state.counters["gdal_over_ours"] = benchmark::Counter(ours > 0 ? gdal / ours : 0);
    state.counters["tiles"] = benchmark::Counter(double(tilesRead) / n);
}
BENCHMARK(BM_GeoTiffTileReading)->ArgName("tiled")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
