/*
 * Builds a pool of CGM byte strings and replays them, along with mutants, through the fuzz entry
 * point as an ordinary unit test. The pool joins sample files from disk, the shared fixtures,
 * hand-written metafiles with extreme claims, and the seed folder in the tree. After the replay,
 * the seeds that did not come from the tree are written to the build directory, so the seed list
 * has to keep its bytes until the end.
 */
#include <gtest/gtest.h>

#include <FuzzReplay.h>

#include <algorithm>
#include <fstream>

#include "CgmTestSupport.h"

extern "C" int QvFuzzCgm(const uint8_t* data, size_t size);

namespace cgmfuzz_test {

namespace fs = std::filesystem;

// Metafiles whose sizes and indexes claim more than they hold.
std::vector<cgmtestsupport::SCgmFixture> CgmCraftedSeeds()
{
    using cgmtest::CCgmParams;
    cgmtest::CCgmWriter pattern = cgmtest::SymbolFrame("claims", 255);
    // The first pattern table claims 32767 x 32767 cells, over a billion, but carries one byte of
    // them. The second has data for its 2 x 2 cells but a negative index. The polygon is then
    // filled with pattern 32767, so drawing reaches the short table.
    pattern.Element(5, 32, CCgmParams().I16(32767).I16(32767).I16(32767).I16(8).U8(1).bytes)
        .Element(5, 32, CCgmParams().I16(-1).I16(2).I16(2).I16(8).U32(0x01010101u).bytes)
        .PatternIndex(32767)
        .InteriorStyle(2)
        .Polygon({{0, 0}, {10, 0}, {0, 10}});
    // The 32-bit index precision lets the table start at 0xFFFFFFF0 and fill just that entry and
    // the next. Three application structures are still open when the picture ends.
    cgmtest::CCgmWriter colours;
    colours.ColourIndexPrecision(32)
        .MaximumColourIndex(0xFFFFFFFFu)
        .RealPrecision(1, 32, 32)
        .BeginPictureBody()
        .ColourTable(0xFFFFFFF0u, {0xFF000001u, 0xFF000002u})
        .LineColour(0xFFFFFFFFu)
        .BeginApplicationStructure("1", "LineStyle")
        .BeginApplicationStructure("2", "LineStyleComponent")
        .AttributeIndex("LineColor", 0x7FFF)
        .AttributeReal("LineWidth", 1.5)
        .BeginApplicationStructure("3", "LineComponentElement")
        .AttributeString("SymbolDefinition", std::string(600, 's'))
        .EndPicture();
    // Line styles whose repeated rounds use up no length (zero-length gaps;
    // a line and a gap that gives back more), with a symbol of their own.
    std::vector<cgmtestsupport::SCgmFixture> walks;
    for (const auto& lengths : {std::vector<double>{0.0, 0.0}, std::vector<double>{1.0, -2.0}}) {
        cgmtest::CCgmWriter w = cgmtest::SymbolFrame("7", 8);
        w.BeginApplicationStructure("1", "LineStyle").BeginApplicationStructure("2", "LineStyleComponent");
        for (size_t i = 0; i < lengths.size(); ++i)
            w.BeginApplicationStructure("3", "LineComponentElement")
                .AttributeInteger("ElementType", i == 0 && lengths[i] > 0 ? 1 : 0)
                .AttributeReal("ElementLength", lengths[i])
                .EndApplicationStructure();
        // Zero length keeps the round's sum at 0 for {0, 0} and at -1 for {1, -2}. The symbol name
        // matches the frame's own name, "7".
        w.BeginApplicationStructure("4", "LineComponentElement")
            .AttributeInteger("ElementType", 2)
            .AttributeString("SymbolDefinition", "7.cgm")
            .AttributeReal("ElementLength", 0.0)
            .EndApplicationStructure()
            .EndApplicationStructure()
            .EndApplicationStructure()
            .InteriorStyle(1)
            .Circle({0, 0}, 0);
        walks.push_back({lengths[1] < 0 ? "walk-negative-round" : "walk-zero-round", cgmtestsupport::Finish(w)});
    }
    return {{"claims-pattern", cgmtestsupport::Finish(pattern)}, {"claims-colours", colours.Bytes()}, walks[0], walks[1]};
}

TEST(CgmFuzz, SamplesFixturesAndMutantsReadWithoutFault)
{
    std::vector<cgmtestsupport::SCgmFixture> seeds;
    std::vector<fs::path> samples;
    for (const auto& e : fs::directory_iterator(fs::path(QV_SHARED_DATA) / "cgm"))
        if (e.is_regular_file())
            samples.push_back(e.path());
    // Directory order is unspecified; sorting keeps the seed order the same between runs.
    std::sort(samples.begin(), samples.end());
    ASSERT_EQ(samples.size(), 5u);
    for (const fs::path& p : samples)
        seeds.push_back({p.filename().string(), qvfuzz::ReadSeed(p)});
    for (auto& f : cgmtestsupport::CgmFixtures())
        seeds.push_back({f.name + ".cgm", std::move(f.bytes)});
    for (auto& f : CgmCraftedSeeds())
        seeds.push_back({f.name + ".cgm", std::move(f.bytes)});
    // The seed folder in the tree holds the inputs of past faults.
    for (auto& bytes : qvfuzz::ReadSeedFolder(fs::path(QV_FUZZ_SEEDS) / "FuzzCgm"))
        seeds.push_back({"tree", std::move(bytes)});

    std::vector<std::vector<uint8_t>> inputs;
    for (const auto& s : seeds)
        inputs.push_back(s.bytes);
    // Each input counts 301 times: once as it is and 300 times mutated. A mismatch does not stop
    // the test, so the seeds are still written.
    EXPECT_EQ(qvfuzz::Replay(&QvFuzzCgm, inputs, 300), inputs.size() * 301);

    // The written seeds for scripts/fuzz, beside those in the tree.
    const fs::path out = fs::path(QV_BINARY_DIR) / "fuzz-seeds" / "FuzzCgm";
    fs::create_directories(out);
    // Tree seeds all share one name and are already on disk.
    for (const auto& s : seeds) {
        if (s.name == "tree")
            continue;
        std::ofstream f(out / s.name, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(s.bytes.data()), static_cast<std::streamsize>(s.bytes.size()));
    }
}

} // namespace cgmfuzz_test
