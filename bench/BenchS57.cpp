// Reading a large S-57 cell: every subfield of every record through the
// ISO 8211 reader, beside GDAL's S-57 driver reading the same cell (updates
// ignored) in the same process. The counter gdal_over_ours is GDAL's time
// divided by ours.
#include <iso8211/DataRecord.h>

#include <benchmark/benchmark.h>
#include <gdal.h>
#include <ogr_api.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Times two readers over one S-57 cell and reports their ratio. The cell is loaded into memory
// once; each iteration walks that image record by record down to single subfields, then has GDAL
// open the cell by path and visit its features. Both passes return a sum that is handed to
// DoNotOptimize, so the work cannot be dropped. Only the first pass counts as the benchmark's own
// time, while GDAL's goes into counters.
const std::string kBenchCell = std::string(QV_SHARED_DATA) + "/s57/noaa_US4MD81M/US4MD81M/US4MD81M.000";

// Reads every subfield value of every group of every field; returns a checksum.
uint64_t ReadEverySubfield(const std::vector<uint8_t>& image)
{
    iso8211::CDataDescriptiveRecord ddr(image.data(), image.size());
    if (!ddr.CreateDataDescriptions())
        return 0;
    // The descriptive record comes first, so its length is the offset of the first data record.
    uint32_t offset = 0;
    ddr.GetRecordLength(offset);
    uint64_t sum = 0;
    std::string tag;
    while (offset < image.size()) {
        iso8211::CDataRecord rec(image.data() + offset, image.size() - offset, ddr);
        uint32_t length = 0, entries = 0;
        // A record whose length or entry count cannot be read ends the walk, and the sum so far is
        // returned.
        if (!rec.GetRecordLength(length) || !rec.GetDirectoryEntryCount(entries))
            break;
        for (uint32_t i = 0; i < entries; ++i) {
            uint32_t pos = 0, len = 0;
            rec.GetDirectoryEntry(tag, pos, len, i);
            // Subfield names come from the field's description, so an entry whose tag has none is
            // skipped.
            const iso8211::CDataDescriptiveField* field = ddr.FindField(tag);
            if (!field)
                continue;
            uint32_t groups = 0;
            rec.GetGroupCount(groups, tag, 0);
            std::string d = field->GetArrayDescriptor();
            // A leading '*' marks a repeating group and is not part of the first name.
            if (!d.empty() && d[0] == '*')
                d.erase(0, 1);
            std::vector<std::string> names;
            size_t start = 0;
            // Running one step past the end closes the last name, which has no '!' after it:
            // "*AAAA!BBBB" gives AAAA and BBBB.
            for (size_t c = 0; c <= d.size(); ++c)
                if (c == d.size() || d[c] == '!') {
                    names.push_back(d.substr(start, c - start));
                    start = c + 1;
                }
            for (uint32_t g = 0; g < groups; ++g)
                for (const std::string& name : names) {
                    const uint8_t* p = nullptr;
                    uint32_t n = 0;
                    int kind = 0;
                    // p is read only after the call returns 9; adding its first byte makes the
                    // pass touch the data itself.
                    if (rec.GetSubfieldData(p, n, kind, tag, 0, name, g) == 9)
                        sum += p[0] + n;
                }
        }
        offset += length;
    }
    return sum;
}

// Counts the fields that are set, so its sum is not comparable with the one from
// ReadEverySubfield. Opening and closing the dataset are part of the measured time, and a failed
// open returns 0.
uint64_t GdalReadCell()
{
    const char* options[] = {"UPDATES=IGNORE", nullptr};
    const char* drivers[] = {"S57", nullptr};
    GDALDatasetH ds = GDALOpenEx(kBenchCell.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, options, nullptr);
    if (!ds)
        return 0;
    uint64_t sum = 0;
    for (int l = 0; l < GDALDatasetGetLayerCount(ds); ++l) {
        OGRLayerH layer = GDALDatasetGetLayer(ds, l);
        OGR_L_ResetReading(layer);
        while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
            const int n = OGR_F_GetFieldCount(f);
            for (int i = 0; i < n; ++i)
                sum += OGR_F_IsFieldSetAndNotNull(f, i);
            // The caller owns each feature that OGR_L_GetNextFeature returns, so it is destroyed
            // before the next one.
            OGR_F_Destroy(f);
        }
    }
    GDALClose(ds);
    return sum;
}

void BM_S57ReadEverySubfieldBesideGdal(benchmark::State& state)
{
    // Drivers must be registered before GdalReadCell can open the cell by driver name.
    GDALAllRegister();
    std::ifstream in(kBenchCell, std::ios::binary);
    const std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), {});
    using Clock = std::chrono::steady_clock;
    double ours = 0, gdal = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // The file is read as the importer reads it: mapped or loaded whole.
        benchmark::DoNotOptimize(ReadEverySubfield(image));
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(GdalReadCell());
        const auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        gdal += std::chrono::duration<double>(t2 - t1).count();
        // With manual time, this alone sets the reported time and the byte rate, so GDAL's share
        // stays out of both.
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["ours_ms"] = benchmark::Counter(1000 * ours / double(state.iterations()));
    state.counters["gdal_ms"] = benchmark::Counter(1000 * gdal / double(state.iterations()));
    // A ratio of 2 means GDAL took twice as long; the test avoids dividing by zero.
    state.counters["gdal_over_ours"] = benchmark::Counter(ours > 0 ? gdal / ours : 0);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.size()));
}
BENCHMARK(BM_S57ReadEverySubfieldBesideGdal)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
