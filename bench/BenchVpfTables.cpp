// Reading a whole VPF library as text: every field of every row of every
// table of the sample DNC library COA17D through CTable::GetValue, beside
// GDAL's OGDI driver reading every feature of the same library's layers in
// the same process (gltp:/vrf/...). Counters: ours_ms, gdal_ms and
// gdal_over_ours. The library is read in place, only read.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <plat/Locale.h>
#include <plat/Text.h>
#include <vpf/Cache.h>
#include <vpf/Table.h>

#include "BenchVpfOgdiPeer.h"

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

void BM_VpfLibraryAsTextBesideOgdi(benchmark::State& state)
{
    plat::locale::CScopedLocale us(plat::locale::EnglishUS());
    const std::vector<std::wstring> files = BenchVpfFiles();
    uint64_t ours = 0;
    BenchVpfBesideOgdi(
        state, [&] { return ours = BenchVpfReadAllAsText(files); },
        [] {
            return BenchVpfOgdiRead(BenchVpfLibrary().string(), [](OGRFeatureH f) {
                uint64_t n = 0;
                for (int i = 0; i < OGR_F_GetFieldCount(f); ++i)
                    n += std::char_traits<char>::length(OGR_F_GetFieldAsString(f, i));
                return n;
            });
        });
    state.counters["our_chars"] = benchmark::Counter(double(ours));
}

} // namespace

BENCHMARK(BM_VpfLibraryAsTextBesideOgdi)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
