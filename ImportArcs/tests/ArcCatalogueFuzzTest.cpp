/*
 * Generated CDs are packed into the input format of QvFuzzArcCatalogue, saved as seed files and
 * replayed together with mutated copies. The entry point returns 0 for any input, so a fault shows
 * as an exception it lets through or a crash.
 */
#include "cdgen/ArcsCd.h"

#include <FuzzReplay.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

// Must match the definition in fuzz/FuzzArcCatalogue.cpp: with C linkage a differing parameter
// list would still link.
extern "C" int QvFuzzArcCatalogue(const uint8_t* data, size_t size);

namespace {

// The fuzz input of a generated CD: the lengths of CHART.PTR (2 bytes) and
// CHART.CAT (3), then the two files and PLAN.CAT.
std::vector<uint8_t> FuzzInputOf(const arcstest::SCd& cd)
{
    const std::map<std::string, std::string> files = arcstest::CatalogueFiles(cd);
    const std::string& pointers = files.at("CHARTCAT/CHART.PTR");
    const std::string& catalogue = files.at("CHARTCAT/CHART.CAT");
    // Low byte first, as the entry point reads it: a pointer file of three 18-byte records, 54
    // bytes, gives 0x36 0x00. The pointer file must stay below 65536 bytes to fit its two.
    const std::string bytes = std::string {static_cast<char>(pointers.size() & 0xFF), static_cast<char>(pointers.size() >> 8),
                                           static_cast<char>(catalogue.size() & 0xFF),
                                           static_cast<char>((catalogue.size() >> 8) & 0xFF),
                                           static_cast<char>(catalogue.size() >> 16)} +
                              pointers + catalogue + files.at("CHARTCAT/PLAN.CAT");
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

} // namespace

// Seeds: generated CDs (also kept in <build>/fuzz-seeds/ for scripts/fuzz),
// then seeded mutations.
TEST(ArcCatalogueFuzz, SeedsAndMutantsReadWithoutFault)
{
    namespace fs = std::filesystem;
    arcstest::SCd extended = arcstest::ThreeChartCd();
    extended.charts.resize(1);
    extended.charts[0].extension = "MORE";
    arcstest::SCd wrongPanel = arcstest::ThreeChartCd();
    wrongPanel.charts[0].panels[0].chartNumber = "OTHER";
    wrongPanel.pointerTail = "1234567";
    const std::vector<std::vector<uint8_t>> seeds = {FuzzInputOf(arcstest::ThreeChartCd()), FuzzInputOf(extended),
                                                     FuzzInputOf(wrongPanel)};
    const fs::path out = fs::path(QV_BINARY_DIR) / "fuzz-seeds" / "FuzzArcCatalogue";
    fs::create_directories(out);
    for (size_t i = 0; i < seeds.size(); ++i)
        std::ofstream(out / ("cd" + std::to_string(i)), std::ios::binary)
            .write(reinterpret_cast<const char*>(seeds[i].data()), static_cast<std::streamsize>(seeds[i].size()));
    // Each seed runs once as it is and 300 times mutated: 3 * 301 = 903 runs.
    EXPECT_EQ(qvfuzz::Replay(&QvFuzzArcCatalogue, seeds, 300), 3u * 301u);
}
