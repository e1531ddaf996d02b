// Reading a whole VPF library as text: every field of every row of every
// table of the sample DNC library COA17D through CTable::GetValue, beside
// GDAL's OGDI driver reading every feature of the same library's layers in
// the same process (gltp:/vrf/...). Counters: ours_ms, gdal_ms and
// gdal_over_ours. The library is read in place, only read.
#include <benchmark/benchmark.h>
#include <gdal.h>
#include <ogr_api.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <plat/Locale.h>
#include <plat/Text.h>
#include <vpf/Cache.h>
#include <vpf/Table.h>

namespace {

const std::filesystem::path& BenchVpfLibrary()
{
    static const std::filesystem::path path = std::filesystem::path(QV_SHARED_DATA) / "vpf/dnc17/DNC17/COA17D";
    return path;
}

std::vector<std::wstring> BenchVpfFiles()
{
    std::vector<std::wstring> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(BenchVpfLibrary()))
        if (e.is_regular_file())
            files.push_back(plat::text::FromUtf8(e.path().string()));
    std::sort(files.begin(), files.end());
    return files;
}

// Every field of every table as text; the number of characters read.
uint64_t BenchVpfReadAllAsText(const std::vector<std::wstring>& files)
{
    vpf::CCache cache(20);
    uint64_t characters = 0;
    std::wstring text;
    for (const std::wstring& file : files) {
        const vpf::CTable table(file, &cache);
        for (int32_t row = 1; row <= table.RowCount(); ++row)
            for (int column = 1; column <= table.ColumnCount(); ++column)
                if (table.GetValue(text, row, column) == vpf::VR_Present)
                    characters += text.size();
    }
    return characters;
}

uint64_t BenchVpfGdalReadAll()
{
    GDALAllRegister();
    const std::string name = "gltp:/vrf" + BenchVpfLibrary().string();
    const char* drivers[] = {"OGR_OGDI", nullptr};
    GDALDatasetH ds = GDALOpenEx(name.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, nullptr, nullptr);
    if (!ds)
        return 0;
    uint64_t n = 0;
    for (int l = 0; l < GDALDatasetGetLayerCount(ds); ++l) {
        OGRLayerH layer = GDALDatasetGetLayer(ds, l);
        OGR_L_ResetReading(layer);
        while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
            for (int i = 0; i < OGR_F_GetFieldCount(f); ++i)
                n += std::char_traits<char>::length(OGR_F_GetFieldAsString(f, i));
            OGR_F_Destroy(f);
        }
    }
    GDALClose(ds);
    return n;
}

void BM_VpfLibraryAsTextBesideOgdi(benchmark::State& state)
{
    plat::locale::CScopedLocale us(plat::locale::EnglishUS());
    const std::vector<std::wstring> files = BenchVpfFiles();
    using Clock = std::chrono::steady_clock;
    double oursSeconds = 0, gdalSeconds = 0;
    uint64_t ours = 0, gdal = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ours = BenchVpfReadAllAsText(files);
        const auto t1 = Clock::now();
        gdal = BenchVpfGdalReadAll();
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(ours + gdal);
        oursSeconds += std::chrono::duration<double>(t1 - t0).count();
        gdalSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    if (gdal == 0)
        state.SkipWithError("GDAL's OGDI driver could not open the library");
    state.counters["ours_ms"] = benchmark::Counter(1000 * oursSeconds / double(state.iterations()));
    state.counters["gdal_ms"] = benchmark::Counter(1000 * gdalSeconds / double(state.iterations()));
    state.counters["gdal_over_ours"] = benchmark::Counter(oursSeconds > 0 ? gdalSeconds / oursSeconds : 0);
    state.counters["our_chars"] = benchmark::Counter(double(ours));
}

} // namespace

BENCHMARK(BM_VpfLibraryAsTextBesideOgdi)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
