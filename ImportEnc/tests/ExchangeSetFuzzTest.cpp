/*
 * Runs the fuzz entry point as an ordinary unit test. Three catalogues are gathered as seeds, one
 * of them generated on the spot, saved to the build folder and then replayed together with
 * mutations of each; the returned count of runs shows that the replay went through to its end.
 */
#include "SencTestSupport.h"

#include <s57/records/CellManifests.h>

#include <qvx/ProgressMonitor.h>

#include <FuzzReplay.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

extern "C" int QvFuzzExchangeSet(const uint8_t* data, size_t size);

// Seeds: the sample sets' catalogues and one written for US4MD81M (also kept
// in <build>/fuzz-seeds/ for scripts/fuzz); then seeded mutations.
TEST(ExchangeSetFuzz, SeedsAndMutantsReadWithoutFault)
{
    namespace fs = std::filesystem;
    const senctest::STempFolder scratch("qv_exchange_set_fuzz");
    // The catalogue is written into the folder it describes, so the sample is copied first and the
    // shared data stays unchanged.
    fs::copy(senctest::kS57 / "noaa_US4MD81M", scratch.path / "md81", fs::copy_options::recursive);
    qvx::CProgressMonitor quiet;
    s57::WriteExchangeSetCatalogue(scratch.path / "md81", quiet);
    const std::vector<std::vector<uint8_t>> seeds = {
        qvfuzz::ReadSeed(senctest::kS57 / "noaa_US5HA24M" / "CATALOG.031"),
        qvfuzz::ReadSeed(senctest::kS57 / "ecdis_chart1" / "ENC_ROOT" / "CATALOG.031"),
        qvfuzz::ReadSeed(scratch.path / "md81" / "CATALOG.031"),
    };
    const fs::path out = fs::path(QV_BINARY_DIR) / "fuzz-seeds" / "FuzzExchangeSet";
    fs::create_directories(out);
    for (size_t i = 0; i < seeds.size(); ++i) {
        // An empty seed ends the test before anything is replayed; the index in the message tells
        // which one it was.
        ASSERT_FALSE(seeds[i].empty()) << i;
        std::ofstream(out / ("catalogue" + std::to_string(i)), std::ios::binary)
            .write(reinterpret_cast<const char*>(seeds[i].data()), static_cast<std::streamsize>(seeds[i].size()));
    }
    // Each of the 3 seeds counts once as it is and 150 times mutated, so 3 * 151 = 453 runs are
    // expected. Another seed changes the first factor.
    EXPECT_EQ(qvfuzz::Replay(&QvFuzzExchangeSet, seeds, 150), 3u * 151u);
}
