// Reducing a chart image's colours to the chart palette, beside GDAL. The
// NZ 61401 sample chart (10,517 x 6,966 pixels) is expanded to RGB as
// "gdal_translate -expand rgb" does and cut into the 256 x 256 ARGB tile
// bitmaps the chart creation walks. Ours: every tile's pixels through the
// octree quantiser (AddPixels, locked as ARGB), the palette of 127 with black
// and white fixed, then every pixel mapped to its nearest palette slot.
// GDAL: its median-cut palette of 127 and its dithering of every pixel into
// it (what rgb2pct.py calls), on the same pixels in the same process.
#include <gdix/BitmapLockbits.h>
#include <gdix/ChartPalette.h>
#include <gdix/PixelIterator.h>
#include <gdix/QuantizingPaletteCreator.h>

#include <benchmark/benchmark.h>
#include <gdal.h>
#include <gdal_alg.h>
#include <gdal_utils.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kReductionTile = 256;

// The expanded chart in memory (GDAL's MEM driver) and as tile bitmaps.
struct SExpandedChart {
    GDALDatasetH rgb = nullptr;
    int width = 0;
    int height = 0;
    std::vector<std::shared_ptr<plat::gdi::Bitmap>> tiles;
};

// The chart is expanded once, on the first call, and never freed, so later calls get the same
// pixels without the cost. When the chart cannot be opened or expanded the struct still comes
// back, with rgb null and no tiles, which the caller must test.
SExpandedChart* ExpandedChart()
{
    static SExpandedChart* chart = [] {
        auto* c = new SExpandedChart;
        GDALAllRegister();
        const std::string kap = std::string(QV_SHARED_DATA) + "/bsb/linz_NZ61401/NZ61401.KAP";
        GDALDatasetH source = GDALOpen(kap.c_str(), GA_ReadOnly);
        if (!source)
            return c;
        // The list of arguments ends with a null pointer, as GDAL expects. MEM output keeps the
        // expanded pixels in memory, so the source can be closed straight after and the benchmark
        // does not read the file.
        char* args[] = {const_cast<char*>("-of"), const_cast<char*>("MEM"), const_cast<char*>("-expand"),
                        const_cast<char*>("rgb"), nullptr};
        GDALTranslateOptions* options = GDALTranslateOptionsNew(args, nullptr);
        c->rgb = GDALTranslate("", source, options, nullptr);
        GDALTranslateOptionsFree(options);
        GDALClose(source);
        if (!c->rgb)
            return c;
        c->width = GDALGetRasterXSize(c->rgb);
        c->height = GDALGetRasterYSize(c->rgb);
        std::vector<uint8_t> rgb(size_t(kReductionTile) * kReductionTile * 3);
        int bands[3] = {1, 2, 3};
        for (int ty = 0; ty < c->height; ty += kReductionTile)
            for (int tx = 0; tx < c->width; tx += kReductionTile) {
                // Tiles at the right and bottom edges are smaller: 10,517 is 41 x 256 + 21 and
                // 6,966 is 27 x 256 + 54, so the last column is 21 pixels wide and the last row 54
                // high.
                const int tw = std::min(kReductionTile, c->width - tx), th = std::min(kReductionTile, c->height - ty);
                // The spacings of 3, tw * 3 and 1 interleave the bands as R, G, B per pixel, with
                // rows packed to the tile's own width. A tile that cannot be read is left out.
                if (GDALDatasetRasterIO(c->rgb, GF_Read, tx, ty, tw, th, rgb.data(), tw, th, GDT_Byte, 3, bands, 3,
                                        tw * 3, 1) != CE_None)
                    continue;
                auto tile = std::make_shared<plat::gdi::Bitmap>(tw, th, plat::gdi::PixelFormat::Argb32);
                for (int y = 0; y < th; ++y)
                    for (int x = 0; x < tw; ++x) {
                        // Rows are tw pixels long, not 256: in a tile 21 wide, pixel x 2, y 1
                        // starts at byte (21 + 2) * 3 = 69.
                        const uint8_t* p = &rgb[(size_t(y) * size_t(tw) + size_t(x)) * 3];
                        const uint32_t argb = plat::gdi::MakeARGB(255, p[0], p[1], p[2]);
                        std::memcpy(tile->Row(y) + 4 * x, &argb, 4);
                    }
                c->tiles.push_back(std::move(tile));
            }
        return c;
    }();
    return chart;
}

void BM_ChartPaletteReduction(benchmark::State& state)
{
    SExpandedChart* chart = ExpandedChart();
    if (!chart->rgb || chart->tiles.empty()) {
        state.SkipWithError("the NZ 61401 chart did not expand");
        return;
    }
    GDALDriverH mem = GDALGetDriverByName("MEM");
    // Created once outside the loop, so its allocation is in none of the timings; each iteration
    // overwrites its band.
    GDALDatasetH indexed = GDALCreate(mem, "", chart->width, chart->height, 1, GDT_Byte, nullptr);
    GDALRasterBandH red = GDALGetRasterBand(chart->rgb, 1), green = GDALGetRasterBand(chart->rgb, 2),
                    blue = GDALGetRasterBand(chart->rgb, 3);
    // Sized for a full tile and reused for all of them; smaller tiles fill only the front, with
    // their own width as the row length.
    std::vector<uint8_t> slots(size_t(kReductionTile) * kReductionTile);
    double addPixels = 0, mapping = 0, gdal = 0;
    size_t ourColours = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        gdix::CQuantizingPaletteCreator creator(127, {0x000000u, 0xFFFFFFu});
        for (const auto& tile : chart->tiles) {
            const gdix::CBitmapLockbits lock(tile, plat::gdi::PixelFormat::Argb32);
            gdix::CPixelIteratorConcrete<gdix::CBitmapLockbits> pixels(lock);
            creator.Quantizer().AddPixels(pixels);
        }
        gdix::CChartPalette palette;
        // The palette is built before t1 is taken, so add_pixels_ms includes this step as well as
        // the feeding of the pixels.
        palette.Create(creator);
        const auto t1 = std::chrono::steady_clock::now();
        uint64_t sum = 0;
        for (const auto& tile : chart->tiles) {
            const gdix::CBitmapLockbits lock(tile, plat::gdi::PixelFormat::Argb32);
            const int w = lock.GetWidth(), h = lock.GetHeight();
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    slots[size_t(y) * size_t(w) + size_t(x)] = palette.NearestIndex(lock.GetPixel(x, y));
            // One slot of each tile goes into a sum that is handed to DoNotOptimize, so the
            // mapping has a result that is used.
            sum += slots[0];
        }
        benchmark::DoNotOptimize(sum);
        const auto t2 = std::chrono::steady_clock::now();
        GDALColorTableH table = GDALCreateColorTable(GPI_RGB);
        // The palette search and the dithering are timed together as gdal_ms, with the creation
        // and release of the colour table, as our side also builds its palette anew each time.
        GDALComputeMedianCutPCT(red, green, blue, nullptr, 127, table, nullptr, nullptr);
        GDALDitherRGB2PCT(red, green, blue, GDALGetRasterBand(indexed, 1), table, nullptr, nullptr);
        GDALDestroyColorTable(table);
        const auto t3 = std::chrono::steady_clock::now();
        addPixels += std::chrono::duration<double>(t1 - t0).count();
        mapping += std::chrono::duration<double>(t2 - t1).count();
        gdal += std::chrono::duration<double>(t3 - t2).count();
        // Read after t3, so it does not count in the stage times, though it is part of the
        // benchmark's own time for the iteration.
        std::vector<uint32_t> colours;
        palette.GetColours(colours);
        ourColours = colours.size();
    }
    GDALClose(indexed);
    // The sums are in seconds over all iterations: 0.5 s over two iterations is reported as 250
    // ms.
    const double n = double(state.iterations()), ours = addPixels + mapping;
    state.counters["add_pixels_ms"] = benchmark::Counter(1000 * addPixels / n);
    state.counters["mapping_ms"] = benchmark::Counter(1000 * mapping / n);
    state.counters["ours_ms"] = benchmark::Counter(1000 * ours / n);
    state.counters["gdal_ms"] = benchmark::Counter(1000 * gdal / n);
    // Above 1 means GDAL took longer: 600 ms against our 200 ms gives 3. The test avoids a
    // division by zero.
    state.counters["gdal_over_ours"] = benchmark::Counter(ours > 0 ? gdal / ours : 0);
    state.counters["colours"] = benchmark::Counter(double(ourColours));
}
// The count is fixed at two, so the library does not choose it from the running time. Its own time
// per iteration covers both contenders; the counters tell them apart.
BENCHMARK(BM_ChartPaletteReduction)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
