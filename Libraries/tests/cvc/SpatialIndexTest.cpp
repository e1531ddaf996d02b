#include <qvtest/cvc/CvcfWriter.h>

#include <cvc/SpatialIndex.h>
#include <env/Exception.h>

#include <gtest/gtest.h>

#include "../iso8211/FuzzReplay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

#include <algorithm>
#include <vector>

namespace {

using cvc::CCellSpatialIndex;
using cvc::CDirectory;
using cvc::CFeatureSpatialIndex;
using cvc::CReader;
using cvctest::SCellSpec;
using cvctest::SFeatureSpec;
using pvc::CGeoRect;

CGeoRect Deg(double n, double s, double e, double w)
{
    return CGeoRect::FromAngles(n, s, e, w);
}

SCellSpec Cell(const CGeoRect& rect)
{
    SCellSpec cell;
    cell.rect = rect;
    cell.frame = rect;
    return cell;
}

TEST(CvcfSpatialIndexTest, NodeRectanglesOfTheCellIndex)
{
    const CCellSpatialIndex& index = CCellSpatialIndex::Empty();
    struct SCase {
        uint32_t code;
        CGeoRect rect;
    } cases[] = {
        {1, {900'000'000, -900'000'000, 1'800'000'000, -1'800'000'000}},
        {2, {900'000'000, -900'000'000, -1, -1'800'000'000}},
        {3, {900'000'000, -900'000'000, 1'800'000'000, 0}},
        {4, {-1, -900'000'000, -1, -1'800'000'000}},        // level 2: west column, south row
        {7, {900'000'000, 0, 1'800'000'000, 0}},            // east column, north row
        {512, {-787'500'001, -900'000'000, -1'687'500'001, -1'800'000'000}},
        {1023, {900'000'000, 787'500'000, 1'800'000'000, 1'687'500'000}},
    };
    for (const SCase& c : cases) {
        const CGeoRect r = index.NodeRect(c.code);
        EXPECT_EQ(r.latN, c.rect.latN) << c.code;
        EXPECT_EQ(r.latS, c.rect.latS) << c.code;
        EXPECT_EQ(r.lonE, c.rect.lonE) << c.code;
        EXPECT_EQ(r.lonW, c.rect.lonW) << c.code;
    }
    EXPECT_EQ(index.SmallestNode(Deg(10, 5, -170, 170)), 1u);   // across 180 degrees
    // Columns 17 to 17, rows 8 to 8: the level-9 code itself.
    EXPECT_EQ(index.SmallestNode(Deg(10, 5, 20, 15)), 512u + (1 + 256) + 2 * 64);
    // East and west halves of the query fall apart at the first split.
    EXPECT_EQ(index.SmallestNode(Deg(10, 5, 20, -20)), 1u);
}

TEST(CvcfSpatialIndexTest, CellSetsSplitAfterEightCells)
{
    struct SCase {
        int eastCells;
        bool straddling;
        std::vector<uint16_t> starts;
    } cases[] = {
        {8, false, {0, 0, 8}},                 // node 1 not split
        {9, false, {0, 0, 0, 0, 9}},           // split; all nine in the east child
        // The cell across 0 degrees stays in node 1; the tenth cell overfills
        // node 3, whose cells all move to its northern child 7.
        {9, true, {0, 0, 1, 1, 1, 1, 1, 1, 10}},
    };
    for (const SCase& c : cases) {
        cvctest::SSetSpec set{25, {}};
        if (c.straddling)
            set.cells.push_back(Cell(Deg(10, 0, 5, -5)));
        for (int i = 0; i < c.eastCells; ++i)
            set.cells.push_back(Cell(Deg(10, 0, 10.0 + 10 * i + 5, 10.0 + 10 * i)));
        const std::vector<uint8_t> bytes = cvctest::WriteCvcf({set});
        const CDirectory dir(bytes.data(), uint32_t(bytes.size()));
        const auto index = dir.CellIndex(25);
        EXPECT_EQ(index->NodeStarts(), c.starts) << c.eastCells << " " << c.straddling;
        EXPECT_EQ(index->Offsets().size(), size_t(c.eastCells + (c.straddling ? 1 : 0)));
    }
}

std::vector<uint8_t> WorldSets()
{
    cvctest::SSetSpec coarse{25, {}};
    cvctest::SSetSpec fine{0x10019, {}};
    // Ten cells so that the index splits, two of them near 180 degrees.
    for (int i = 0; i < 8; ++i)
        coarse.cells.push_back(Cell(Deg(-10, -20, -100.0 + 10 * i + 5, -100.0 + 10 * i)));
    coarse.cells.push_back(Cell(Deg(10, 0, 180, 175)));
    coarse.cells.push_back(Cell(Deg(10, 0, -175, -180)));
    fine.cells.push_back(Cell(Deg(50, 40, 10, 0)));
    cvctest::SSetSpec again{25, {}};
    again.cells.push_back(Cell(Deg(50, 40, 10, 0)));
    return cvctest::WriteCvcf({coarse, fine, again});
}

// key -> west longitudes (whole degrees) of the cells found, per set visited.
std::vector<std::pair<uint32_t, std::vector<int>>> Query(const CDirectory& dir, const CGeoRect& q)
{
    std::vector<std::pair<uint32_t, std::vector<int>>> out;
    CDirectory::CIterator it(dir, q);
    while (it.NextCellSet()) {
        out.emplace_back(it.Key(), std::vector<int>{});
        while (it.NextCell()) {
            CReader frame = it.Cell().Sub(32, 16);
            out.back().second.push_back(int(frame.ReadRect().LonW()));
            EXPECT_FALSE(it.NextFeature());   // the writer's cells hold no features
        }
        std::sort(out.back().second.begin(), out.back().second.end());
    }
    return out;
}

TEST(CvcfSpatialIndexTest, DirectoryQueriesFindOnlyTheCellsThatMeet)
{
    const std::vector<uint8_t> bytes = WorldSets();
    const CDirectory dir(bytes.data(), uint32_t(bytes.size()));
    using R = std::vector<std::pair<uint32_t, std::vector<int>>>;
    // Across the 180th meridian: both cells at the meridian, nothing else.
    EXPECT_EQ(Query(dir, Deg(5, 1, -178, 178)), (R{{25, {-180, 175}}, {0x10019, {}}, {25, {-180, 175}}}));
    // The second set of key 25 is never reached: both passes use the first.
    EXPECT_EQ(Query(dir, Deg(-12, -18, -78, -92)), (R{{25, {-90, -80}}, {0x10019, {}}, {25, {-90, -80}}}));
    EXPECT_EQ(Query(dir, Deg(45, 44, 5, 4)), (R{{25, {}}, {0x10019, {0}}, {25, {}}}));
    EXPECT_EQ(Query(dir, CGeoRect()), (R{{25, {}}, {0x10019, {}}, {25, {}}}));
    // A key with no set: the shared empty index, which yields nothing.
    const auto none = dir.CellIndex(7);
    EXPECT_EQ(none.get(), &CCellSpatialIndex::Empty());
    CCellSpatialIndex::CIterator cells(none, CGeoRect::WholeWorld());
    EXPECT_FALSE(cells.Next());
}

// A cell block whose node table has one node (code 0) and code 1 holding
// the given features.
std::vector<uint8_t> FeatureBlock(const std::vector<SFeatureSpec>& features, std::vector<uint32_t>& offsets,
                                  uint32_t tableCount)
{
    std::vector<uint8_t> bytes = cvctest::CellBlock({{0, 0}}, features, offsets);
    cvctest::CBytes b;
    b.data = bytes;
    const uint32_t tableOffset = uint32_t(b.data.size());
    b.U32(offsets.front());
    b.U32(offsets.front());
    b.U32(tableOffset);
    b.PatchU32(64, tableOffset);
    b.PatchU32(68, tableCount);
    return b.data;
}

TEST(CvcfSpatialIndexTest, FeatureWalkYieldsFeaturesThatMeetAndStopsOnZeroLengths)
{
    SFeatureSpec a;
    a.fidn = 1;
    a.bounds = Deg(1, -1, 1, -1);
    SFeatureSpec b = a;
    b.fidn = 2;
    b.bounds = Deg(50, 40, 50, 40);
    SFeatureSpec c = a;
    c.fidn = 3;
    std::vector<uint32_t> offsets;
    std::vector<uint8_t> bytes = FeatureBlock({a, b, c}, offsets, 3);
    const auto walk = [&](uint32_t) {
        auto index = std::make_shared<const CFeatureSpatialIndex>(CReader(bytes.data(), uint32_t(bytes.size())));
        CFeatureSpatialIndex::CIterator it(index, Deg(2, -2, 2, -2));
        std::vector<uint32_t> found;
        while (it.Next())
            found.push_back(it.Feature().Offset());
        return found;
    };
    EXPECT_EQ(walk(0), (std::vector<uint32_t>{offsets[0], offsets[2]}));
    // Fewer than two node entries: nothing.
    bytes = FeatureBlock({a, b, c}, offsets, 1);
    EXPECT_TRUE(walk(0).empty());
    // A record length of 0 would never move on; so would one short of the
    // fixed fields.
    for (uint32_t length : {0u, 43u}) {
        bytes = FeatureBlock({a, b, c}, offsets, 3);
        cvctest::CBytes patch;
        patch.data = bytes;
        patch.PatchU32(offsets[1], length);
        bytes = patch.data;
        try {
            walk(0);
            FAIL() << "record length " << length;
        } catch (const env::CExceptionUser& e) {
            EXPECT_EQ(e.GetProblem(), L"Overrun end of data");
        }
    }
}

TEST(CvcfSpatialIndexTest, FeatureWalkThroughTheDirectoryAndDamagedFilesUnderTheFuzzEntry)
{
    SFeatureSpec line;
    line.fidn = 7;
    line.primitive = 2;
    line.bounds = Deg(1, -1, 1, -1);
    line.edges = {{line.bounds, 0, 2}, {line.bounds, 1, -2}};
    SFeatureSpec area = line;
    area.fidn = 8;
    area.primitive = 3;
    area.rings = {cvctest::SRingSpec{line.bounds, {{line.bounds, 0, 2}}}};
    std::vector<uint32_t> offsets;
    const std::vector<uint8_t> block = FeatureBlock({line, area}, offsets, 3);
    const std::vector<uint8_t> file = cvctest::FileOfOneCell(25, Deg(1, -1, 1, -1), block);
    const CDirectory dir(file.data(), uint32_t(file.size()));
    CDirectory::CIterator it(dir, Deg(2, -2, 2, -2));
    std::vector<std::wstring> ids;
    while (it.NextCellSet())
        while (it.NextCell())
            while (it.NextFeature())
                ids.push_back(it.Feature().IdAsString());
    EXPECT_EQ(ids, (std::vector<std::wstring>{L"00000 0000000007 00000", L"00000 0000000008 00000"}));

    std::vector<uint8_t> zero = file;
    const size_t lengthAt = 72 + offsets[0];
    std::fill(zero.begin() + lengthAt, zero.begin() + lengthAt + 4, 0);
    EXPECT_EQ(qvfuzz::Replay(&LLVMFuzzerTestOneInput, {file, zero, cvctest::WriteCvcf({})}, 600), 3u * 601u);
}

} // namespace
