// Tile encoding and whole charts of the chart writer for an image the size of the NZ 61401
// sample chart (10,517 x 6,966 pixels, 83 x 55 tiles): every pixel through
// the pixel hook, run-length coding, the data and index entries with their
// checksums written into a container in a temporary folder; decoding those
// tiles, and decoding the NZ 61401 KAP itself, each beside GDAL.
#include <qvtest/ras/MinimalChart.h>
#include "bsb/ChartCreate_BSB.h"

#include <ras/ArcCreate.h>
#include <ras/ArcMultiFile.h>
#include <ras/ArcPal.h>
#include <ras/ArcTile.h>
#include <ras/BsbPaletteBuilder.h>
#include <ras/ImageBSB.h>

#include <qvx/ProgressMonitor.h>

#include <plat/Text.h>

#include <benchmark/benchmark.h>
#include <gdal.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Bands and blocks of a few colours, runs as long as a chart's sea areas
// and as short as its text.
class CBenchTileImage : public rastest::CSyntheticChart {
public:
    explicit CBenchTileImage(std::wstring folder = {})
        : CSyntheticChart(L"NZ61401", 10517, 6966, &Pixel, std::move(folder))
    {
    }
    static int Pixel(int32_t x, int32_t y)
    {
        if ((y / 7) % 23 == 0)
            return (x / 3 + y) % 15;
        return (x / 211 + y / 157) % 15;
    }
};

void BM_ChartTileEncoding(benchmark::State& state)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "qv-bench-tiles-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::wstring folder = plat::text::FromUtf8(pattern + "/");
    for (auto _ : state) {
        std::filesystem::remove(pattern + "/NZ61401.ras");
        CBenchTileImage image;
        image.SetImageGeometry();
        image.SetColourCount(15);
        int32_t tiles = 0;
        image.WriteTiles(true, folder, tiles);
        image.WriteTiles(false, folder, tiles);
        benchmark::DoNotOptimize(tiles);
    }
    state.counters["pixels"] = benchmark::Counter(10517.0 * 6966.0, benchmark::Counter::kIsIterationInvariantRate);
    std::filesystem::remove_all(pattern);
}
BENCHMARK(BM_ChartTileEncoding)->Unit(benchmark::kMillisecond)->Iterations(3);

// A whole chart through Create: palette, both tile levels, header, panel
// entries and stub data, with the default linear georeferencing.
class CBenchChart : public CBenchTileImage {
public:
    explicit CBenchChart(std::wstring folder) : CBenchTileImage(std::move(folder))
    {
        dayPalette.assign(15, 0x808080);
        reference = Position(-41.3, 172.7);
        m_scale = 100000.0;
    }
};

void BM_ChartCreate(benchmark::State& state)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "qv-bench-chart-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    setenv("QV_REGISTRY_USER_DIR", (pattern + "/user").c_str(), 1);
    setenv("QV_REGISTRY_MACHINE_DIR", (pattern + "/machine").c_str(), 1);
    const std::wstring folder = plat::text::FromUtf8(pattern + "/");
    for (auto _ : state) {
        CBenchChart chart(folder);
        if (!chart.Create())
            state.SkipWithError("Create returned false");
    }
    state.counters["pixels"] = benchmark::Counter(10517.0 * 6966.0, benchmark::Counter::kIsIterationInvariantRate);
    unsetenv("QV_REGISTRY_USER_DIR");
    unsetenv("QV_REGISTRY_MACHINE_DIR");
    std::filesystem::remove_all(pattern);
}
BENCHMARK(BM_ChartCreate)->Unit(benchmark::kMillisecond)->Iterations(3);


// Decoding every full-resolution tile of the NZ 61401 chart as the BSB
// importer writes it: created once, then each iteration expands every stored
// tile through the stored day decode table into its 16,384 slots. Beside it,
// in the same iteration, GDAL decodes the NZ 61401 KAP itself into one byte
// per pixel: both sides decode the same chart. gdal_over_ours is GDAL's time
// divided by ours.
std::vector<uint8_t> BenchEntry(const std::wstring& name)
{
    ras::CArcMultiFile entry(name, ras::CMultiFile::modeRead | ras::CMultiFile::shareDenyWrite, false);
    std::vector<uint8_t> bytes(static_cast<size_t>(entry.GetLength()));
    entry.Read(bytes.data(), bytes.size());
    return bytes;
}

class CBenchTileSource : public ras::CArcTileInfo {
public:
    const uint8_t* TileData(int32_t number, ras::CArcTile& tile, size_t& length) override
    {
        tile.m_fromUpdate = false;
        const size_t at = static_cast<size_t>(number) * 8;
        length = static_cast<size_t>(index[at + 2] | index[at + 3] << 8);
        const uint32_t offset = static_cast<uint32_t>(index[at + 4]) | static_cast<uint32_t>(index[at + 5]) << 8 |
                                static_cast<uint32_t>(index[at + 6]) << 16 | static_cast<uint32_t>(index[at + 7]) << 24;
        return data.data() + offset;
    }
    std::vector<uint8_t> data;
    std::vector<uint8_t> index;
};

// GDAL's BSB driver reading every row of the NZ 61401 sample KAP into one
// byte per pixel, its block cache dropped first so that each read decodes
// the whole file again; the reference of the decoding benchmarks.
class CBenchGdalKap {
public:
    CBenchGdalKap()
    {
        GDALAllRegister();
        m_dataset = GDALOpenEx(BenchKapPath().c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
        if (m_dataset) {
            m_width = GDALGetRasterXSize(m_dataset);
            m_height = GDALGetRasterYSize(m_dataset);
            m_pixels.resize(static_cast<size_t>(m_width) * static_cast<size_t>(m_height));
        }
    }
    ~CBenchGdalKap()
    {
        if (m_dataset)
            GDALClose(m_dataset);
    }
    CBenchGdalKap(const CBenchGdalKap&) = delete;
    CBenchGdalKap& operator=(const CBenchGdalKap&) = delete;

    static std::string BenchKapPath() { return std::string(QV_SHARED_DATA) + "/bsb/linz_NZ61401/NZ61401.KAP"; }
    bool IsOpen() const { return m_dataset != nullptr; }

    // Untimed: the file in the cache and the pixel buffer touched; a file
    // GDAL cannot read is dropped.
    void FirstPass()
    {
        if (m_dataset && !Read()) {
            GDALClose(m_dataset);
            m_dataset = nullptr;
        }
    }
    void ReadAll(benchmark::State& state)
    {
        if (!m_dataset)
            return;
        if (!Read())
            state.SkipWithError("GDAL could not read the KAP");
        benchmark::DoNotOptimize(m_pixels.data());
    }

private:
    bool Read()
    {
        GDALRasterBandH band = GDALGetRasterBand(m_dataset, 1);
        GDALFlushRasterCache(band);
        return GDALRasterIO(band, GF_Read, 0, 0, m_width, m_height, m_pixels.data(), m_width, m_height, GDT_Byte, 0,
                            0) == CE_None;
    }

    GDALDatasetH m_dataset = nullptr;
    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_pixels;
};

// Our and GDAL's mean times and their ratio (gdal_over_ours: above 1 when
// ours is faster).
void BenchRatioCounters(benchmark::State& state, double ours, double gdal, bool withGdal)
{
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = benchmark::Counter(1000 * ours / n);
    if (withGdal) {
        state.counters["gdal_ms"] = benchmark::Counter(1000 * gdal / n);
        state.counters["gdal_over_ours"] = benchmark::Counter(ours > 0 ? gdal / ours : 0);
    }
}

// The NZ 61401 chart as the BSB importer creates it (full resolution, no
// anti-alias) in a temporary folder beside a documentation file and a link to
// the sample KAP; its palette entry's day decode table.
bool BenchCreateNZ61401(const std::string& folder)
{
    std::error_code error;
    std::filesystem::create_symlink(CBenchGdalKap::BenchKapPath(), folder + "/NZ61401.KAP", error);
    std::ofstream(folder + "/61401.BSB", std::ios::binary) << "CHT/NU=61401\r\nK01/TY=BASE,FN=NZ61401.KAP\r\n";
    setenv("QV_REGISTRY_USER_DIR", (folder + "/user").c_str(), 1);
    setenv("QV_REGISTRY_MACHINE_DIR", (folder + "/machine").c_str(), 1);
    bool created = false;
    try {
        qvx::CProgressMonitor monitor;
        const std::wstring wide = plat::text::FromUtf8(folder + "/");
        ras::CChartCreate_BSB chart(monitor, L"B61401_A", wide, wide, false, false);
        created = !chart.GetContainerPath().empty();
    } catch (...) {
        created = false;
    }
    unsetenv("QV_REGISTRY_USER_DIR");
    unsetenv("QV_REGISTRY_MACHINE_DIR");
    return created;
}

void BM_ChartTileDecoding(benchmark::State& state)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "qv-bench-decode-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    if (!BenchCreateNZ61401(pattern)) {
        state.SkipWithError("the NZ 61401 chart could not be created");
        std::filesystem::remove_all(pattern);
        return;
    }
    const std::wstring base = plat::text::FromUtf8(pattern + "/B61401_A");
    ras::CArcIDRec::CSwitchFile palFile(base + L".PAL", true);
    ras::CArcPal pal(palFile);
    pal.SelectPalette(palFile, ras::SDisplayParams());
    CBenchTileSource source;
    source.data = BenchEntry(base + L".chr");
    source.index = BenchEntry(base + L".chi");
    source.m_decodeTable = &pal.m_decode[0];
    const int32_t tiles = static_cast<int32_t>((source.index.size() - 4) / 8);
    std::vector<ras::CArcTile> decoded(static_cast<size_t>(tiles));

    CBenchGdalKap gdalKap;
    // Untimed first pass: every tile's pixel buffer allocated and touched, the
    // KAP in the file cache, so that the iterations time decoding alone.
    for (int32_t t = 0; t < tiles; ++t) {
        decoded[static_cast<size_t>(t)].Init(t, 0, 0, 128, 128, 128, 128, &source);
        decoded[static_cast<size_t>(t)].Decode(true);
    }
    gdalKap.FirstPass();
    using Clock = std::chrono::steady_clock;
    double ours = 0, gdal = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        int valid = 0;
        for (int32_t t = 0; t < tiles; ++t) {
            ras::CArcTile& tile = decoded[static_cast<size_t>(t)];
            tile.Init(t, 0, 0, 128, 128, 128, 128, &source);
            tile.Decode(true);
            valid += tile.m_hasImage;
        }
        benchmark::DoNotOptimize(valid);
        const auto t1 = Clock::now();
        if (valid != tiles)
            state.SkipWithError("a written tile did not decode");
        gdalKap.ReadAll(state);
        const auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        gdal += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    BenchRatioCounters(state, ours, gdal, gdalKap.IsOpen());
    state.counters["tiles"] = tiles;
    state.counters["pixels"] =
        benchmark::Counter(static_cast<double>(tiles) * 16384.0, benchmark::Counter::kIsIterationInvariantRate);
    std::filesystem::remove_all(pattern);
}
BENCHMARK(BM_ChartTileDecoding)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The NZ 61401 KAP (10,517 x 6,966) decoded whole by the BSB importer's
// decoder, and in the same iteration read whole by GDAL's BSB driver: the
// same file, the same pixels. The palette is built once; each iteration
// decodes the mapped file into a new buffer, as the chart creator does.
void BM_KapDecoding(benchmark::State& state)
{
    const ras::CBsbImageFile file(plat::text::FromUtf8(CBenchGdalKap::BenchKapPath()));
    const uint8_t* data = file.GetData();
    const size_t header = ras::CImageBSB::HeaderLength(data, file.GetLength());
    std::vector<uint32_t> palette;
    ras::KapPaletteMap map;
    ras::CBsbPaletteBuilder builder(palette, map);
    builder.Build(data, header);
    CBenchGdalKap gdalKap;
    // Untimed first pass of both.
    benchmark::DoNotOptimize(ras::CImageBSB(file, builder.GetLargestKapIndex(), map).GetBuffer().data());
    gdalKap.FirstPass();
    using Clock = std::chrono::steady_clock;
    double ours = 0, gdal = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        {
            const ras::CImageBSB image(file, builder.GetLargestKapIndex(), map);
            benchmark::DoNotOptimize(image.GetBuffer().data());
        }
        const auto t1 = Clock::now();
        gdalKap.ReadAll(state);
        const auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        gdal += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    BenchRatioCounters(state, ours, gdal, gdalKap.IsOpen());
    state.counters["pixels"] = benchmark::Counter(10517.0 * 6966.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_KapDecoding)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
