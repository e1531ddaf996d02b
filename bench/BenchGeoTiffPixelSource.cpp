// The pixel source of the GeoTIFF chart creation on the NZ 61401 sample
// chart converted to GeoTIFF (10,517 x 6,966 pixels, a palette image, GDAL's
// default strips): building the chart palette from every tile, then the
// palette index of every pixel, walked in the chart writer's 128 x 128
// tiles. Beside it GDAL reads the same file once in the same process
// (GDALChecksumImage, what "gdalinfo -checksum" runs) as the cost of
// reading it. The second run feeds the palette down the tile columns, as a
// walk column by column would, to show what reading a strip image's bands
// once per column costs.
#include "BenchGdalRead.h"
#include "BenchTempFolder.h"
#include "geotiff/BuildPalette.h"
#include "geotiff/CreateBufferGeoTiff.h"
#include "geotiff/GeoTiffTiles.h"

#include <gdix/BitmapLockbits.h>
#include <gdix/ChartPalette.h>
#include <gdix/PixelIterator.h>
#include <gdix/QuantizingPaletteCreator.h>
#include <plat/gdi/Bitmap.h>
#include <qvx/ProgressMonitor.h>

#include <benchmark/benchmark.h>
#include <gdal.h>
#include <gdal_utils.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

// The conversion in a temporary folder, made on first use and removed at the
// end of the run; the file's name is empty when GDAL could not make it.
struct SPixelSourceChart {
    CBenchTempFolder folder {"qv-bench-pixels"};
    std::string file;
};

const std::string& PixelSourceChart()
{
    static const SPixelSourceChart made = [] {
        SPixelSourceChart s;
        GDALAllRegister();
        if (s.folder.Path().empty())
            return s;
        const std::string kap = std::string(QV_SHARED_DATA) + "/bsb/linz_NZ61401/NZ61401.KAP";
        GDALDatasetH source = GDALOpen(kap.c_str(), GA_ReadOnly);
        if (!source)
            return s;
        char* args[] = {const_cast<char*>("-of"), const_cast<char*>("GTiff"), nullptr};
        GDALTranslateOptions* options = GDALTranslateOptionsNew(args, nullptr);
        const std::string out = s.folder.Path() + "/NZ61401.tif";
        GDALDatasetH ds = GDALTranslate(out.c_str(), source, options, nullptr);
        GDALTranslateOptionsFree(options);
        GDALClose(source);
        if (!ds)
            return s;
        GDALClose(ds);
        s.file = out;
        return s;
    }();
    return made.file;
}

// Every tile of the panel fed column by column.
void BuildPaletteDownColumns(ras::CGeoTiffTiles& tiles, gdix::CChartPalette& palette)
{
    gdix::CQuantizingPaletteCreator creator(ras::kChartPaletteColours, {0x000000u, 0xFFFFFFu});
    for (int32_t column = 0; column < tiles.GetTilesAcross(); ++column)
        for (int32_t row = 0; row < tiles.GetTilesDown(); ++row) {
            const gdix::CBitmapLockbits lock(tiles.GetTile(column, row), plat::gdi::PixelFormat::Argb32);
            gdix::CPixelIteratorConcrete<gdix::CBitmapLockbits> pixels(lock);
            creator.Quantizer().AddPixels(pixels);
        }
    palette.Create(creator);
}

void BM_GeoTiffPixelSource(benchmark::State& state)
{
    const std::string& file = PixelSourceChart();
    if (file.empty()) {
        state.SkipWithError("the NZ 61401 chart did not convert");
        return;
    }
    const bool downColumns = state.range(0) != 0;
    const std::wstring path(file.begin(), file.end());
    double paletteTime = 0, indexTime = 0, gdalTime = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        auto tiles = std::make_shared<ras::CGeoTiffTiles>(path, 1200);
        gdix::CChartPalette palette;
        if (downColumns) {
            BuildPaletteDownColumns(*tiles, palette);
        } else {
            qvx::CProgressMonitor monitor;
            monitor.Start(tiles->GetTilesAcross() * tiles->GetTilesDown(), L"palette");
            ras::BuildPalette({tiles}, {0x000000u, 0xFFFFFFu}, palette, monitor);
        }
        const auto t1 = std::chrono::steady_clock::now();
        ras::CCreateBufferGeoTiff buffer(tiles, palette);
        const int32_t width = tiles->GetWidth(), height = tiles->GetHeight();
        uint64_t sum = 0;
        for (int32_t top = 0; top < height; top += 128)
            for (int32_t left = 0; left < width; left += 128)
                for (int32_t y = top; y < top + 128; ++y)
                    for (int32_t x = left; x < left + 128; ++x)
                        sum += buffer.GetIndex(x, y, 0, 0);
        benchmark::DoNotOptimize(sum);
        const auto t2 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(BenchGdalChecksum(file));
        const auto t3 = std::chrono::steady_clock::now();
        paletteTime += std::chrono::duration<double>(t1 - t0).count();
        indexTime += std::chrono::duration<double>(t2 - t1).count();
        gdalTime += std::chrono::duration<double>(t3 - t2).count();
    }
    const double n = double(state.iterations());
    const double ours = paletteTime + indexTime;
    state.counters["palette_ms"] = benchmark::Counter(1000 * paletteTime / n);
    state.counters["index_ms"] = benchmark::Counter(1000 * indexTime / n);
    state.counters["ours_ms"] = benchmark::Counter(1000 * ours / n);
    state.counters["gdal_ms"] = benchmark::Counter(1000 * gdalTime / n);
    state.counters["gdal_over_ours"] = benchmark::Counter(ours > 0 ? gdalTime / ours : 0);
}
BENCHMARK(BM_GeoTiffPixelSource)->ArgName("down_columns")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
