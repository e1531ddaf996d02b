/*
 * Checks how a chart's raster is opened for drawing: which data and index files are used, the tile
 * grid, the update pair and the depth of the tile cache. The fixture writes a small chart into a
 * temporary folder and points the settings at a temporary registry. Each test reads the chart
 * header, builds a CArcDrawInit for the full-resolution raster or the overview, and compares its
 * files with the bytes of the chart's entries. Opening from disk and from memory must give the
 * same result.
 */
#include <ras/ArcDrawInit.h>

#include <gtest/gtest.h>

#include <filesystem>

#include <plat/MfcException.h>
#include <qvx/AppRegistry.h>
#include <qvx/ProfilePrivateDebug.h>
#include <ras/ArcMultiFile.h>
#include <ras/ChartHeader.h>

#include <qvtest/ras/MinimalChart.h>
#include "RasTestSupport.h"

namespace {

using ras::CArcDrawInit;
using ras::CArcMultiFile;
using ras::CMultiFile;

// Reads from the start whatever the current position is, and reports a short read as a test
// failure.
std::vector<uint8_t> DrawInitReadAll(ras::CArcIDRec::CSwitchFile& file)
{
    file.Seek(0);
    std::vector<uint8_t> bytes(static_cast<size_t>(file.GetLength()));
    EXPECT_EQ(file.Read(bytes.data(), bytes.size()), bytes.size());
    return bytes;
}

class ArcDrawInit : public testing::Test {
protected:
    ArcDrawInit()
    {
        // The temporary registry and folder are members and so exist before this body runs; the
        // chart needs the folder.
        qvx::SetApplicationRegistryKey(L"Quarvane", L"RasDrawInitTest");
        rastest::CMinimalChart chart(L"Q1234", m_folder.Wide(""));
        EXPECT_TRUE(chart.Create());
    }
    // Runs while m_registry is still alive, as members are destroyed after this body.
    ~ArcDrawInit() override { qvx::SetApplicationRegistryKey(L""); }

    std::wstring Entry(const std::string& name) const { return m_folder.Wide("Q1234." + name); }

    rastest::CTempRegistry m_registry;
    rastest::CTempFolder m_folder;
};

TEST_F(ArcDrawInit, OpensEachRastersTilePairOnDiskOrInMemory)
{
    const ras::CChartHeader header(m_folder.Wide(""), L"Q1234", true);
    // One raster and the way it is opened, with the entries and the grid expected for it.
    struct Row {
        bool full;
        bool inMemory;
        const char* data;
        const char* index;
        int32_t columns;
        int32_t rows;
    };
    // 500 x 300 pixels: 4 x 3 tiles; the overview, reduced 6 times, 84 x 50: one tile.
    for (const Row& row : {Row{true, false, "CHR", "CHI", 4, 3}, Row{true, true, "CHR", "CHI", 4, 3},
                           Row{false, false, "LOR", "LOI", 1, 1}, Row{false, true, "LOR", "LOI", 1, 1}}) {
        const CArcDrawInit init(header, row.full, false, row.inMemory);
        const std::string why = std::string(row.data) + (row.inMemory ? " in memory" : " on disk");
        EXPECT_EQ(init.IsFullResolution(), row.full) << why;
        EXPECT_EQ(init.TileColumns(), row.columns) << why;
        EXPECT_EQ(init.TileRows(), row.rows) << why;
        const auto index = rastest::ContainerEntryBytes(Entry(row.index));
        // An index record has 8 bytes, so 12 tiles make 96 bytes and the checksum brings them to
        // 100; 100 % 8 is 4.
        ASSERT_EQ(index.size() % 8, 4u) << "the records and their checksum";
        EXPECT_EQ(init.IndexBytes(false), index) << why;
        ASSERT_NE(init.File(CArcDrawInit::kBaseIndex), nullptr);
        EXPECT_EQ(DrawInitReadAll(*init.File(CArcDrawInit::kBaseIndex)), index) << why;
        ASSERT_NE(init.File(CArcDrawInit::kBaseData), nullptr);
        EXPECT_EQ(DrawInitReadAll(*init.File(CArcDrawInit::kBaseData)), rastest::ContainerEntryBytes(Entry(row.data))) << why;
        // This chart has no update entries, so both pointers are null and no tile counts as
        // updated.
        EXPECT_EQ(init.File(CArcDrawInit::kUpdateIndex), nullptr) << why;
        EXPECT_EQ(init.File(CArcDrawInit::kUpdateData), nullptr) << why;
        std::vector<plat::gdi::RectL> rects;
        init.ListUpdatedTileRects(rects);
        EXPECT_TRUE(rects.empty()) << why;
    }
    // The chart's files as plain files of a CD, without the overview pair:
    // the full-resolution raster opens, the overview does not.
    std::filesystem::create_directories(m_folder.Utf8("cd"));
    for (const char* name : {"HDR", "CHR", "CHI"})
        rastest::WriteAllBytes(m_folder.Utf8(std::string("cd/Q1234.") + name), rastest::ContainerEntryBytes(Entry(name)));
    // False where the tests above pass true: this header is read from plain files, not from the
    // chart's container.
    const ras::CChartHeader plain(m_folder.Wide("cd/"), L"Q1234", false);
    for (const bool inMemory : {false, true}) {
        const CArcDrawInit full(plain, true, true, inMemory);
        EXPECT_EQ(DrawInitReadAll(*full.File(CArcDrawInit::kBaseData)), rastest::ContainerEntryBytes(Entry("CHR")));
        EXPECT_EQ(full.IndexBytes(false), rastest::ContainerEntryBytes(Entry("CHI")));
        EXPECT_EQ(full.File(CArcDrawInit::kUpdateData), nullptr);
        EXPECT_THROW(CArcDrawInit(plain, false, false, inMemory), plat::mfc::CFileException);
    }
}

TEST_F(ArcDrawInit, UpdatePairOnlyForAnUpdatedFullResolutionRasterWithBothEntries)
{
    // Hand-made update tiles: one at column 1, row 0, one at column 0, row 2,
    // and three trailing bytes that make no record.
    const std::vector<uint8_t> upi = {1, 0, 4, 0, 0, 0, 0, 0, 0, 2, 4, 0, 4, 0, 0, 0, 9, 9, 9};
    rastest::PutContainerEntry(Entry("upr"), {1, 2, 3, 4, 5, 6, 7, 8});
    struct Row {
        bool putUpi;
        bool full;
        bool withUpdates;
        bool expected;
    };
    // The order matters. The first row runs before "upi" exists; the second adds it, and it stays
    // for the last two, where the missing update flag or the overview alone keeps the pair closed.
    for (const Row& row : {Row{false, true, true, false}, Row{true, true, true, true}, Row{true, true, false, false},
                           Row{true, false, true, false}}) {
        if (row.putUpi)
            rastest::PutContainerEntry(Entry("upi"), upi);
        const ras::CChartHeader header(m_folder.Wide(""), L"Q1234", true);
        const CArcDrawInit init(header, row.full, row.withUpdates, true);
        const std::string why = std::string(row.full ? "full" : "overview") + (row.withUpdates ? " updated" : "") +
                                (row.putUpi ? " with upi" : " without upi");
        EXPECT_EQ(init.File(CArcDrawInit::kUpdateIndex) != nullptr, row.expected) << why;
        EXPECT_EQ(init.File(CArcDrawInit::kUpdateData) != nullptr, row.expected) << why;
        // The index comes back whole, all 19 bytes with the three trailing ones; it is the listing
        // of the tiles that ignores them.
        EXPECT_EQ(init.IndexBytes(true).size(), row.expected ? upi.size() : 0u) << why;
        std::vector<plat::gdi::RectL> rects;
        init.ListUpdatedTileRects(rects);
        // Column and row times 128 give the corner: column 1, row 0 is (128, 0) to (256, 128). The
        // second rectangle ends at 384 though the chart is 300 high, as tiles are not cut to the
        // image.
        if (row.expected)
            EXPECT_EQ(rects, (std::vector<plat::gdi::RectL>{{128, 0, 256, 128}, {0, 256, 128, 384}})) << why;
        else
            EXPECT_TRUE(rects.empty()) << why;
    }
}

TEST_F(ArcDrawInit, TileCacheDepthFromTheDebugSetting)
{
    // Nothing is set yet, so the built-in depths apply: 3 for full resolution, 1 for the overview.
    EXPECT_EQ(CArcDrawInit::TileCacheDepth(true), 3);
    // The fallback of 99 would show up if nothing had been stored. The stored -1 stands for "use
    // the built-in depth", as the next check still gets 1.
    EXPECT_EQ(qvx::CProfilePrivateDebug().GetInt(L"Tile cache depth", 99, false), -1) << "written back";
    EXPECT_EQ(CArcDrawInit::TileCacheDepth(false), 1);
    // 0 is a depth of its own and not a sign for the default. A set value holds for both
    // resolutions.
    for (const int value : {0, 5}) {
        qvx::CProfilePrivateDebug().SetInt(L"Tile cache depth", value);
        EXPECT_EQ(CArcDrawInit::TileCacheDepth(true), value);
        EXPECT_EQ(CArcDrawInit::TileCacheDepth(false), value);
    }
    const ras::CChartHeader header(m_folder.Wide(""), L"Q1234", true);
    // The loop left the setting at 5, and the constructor takes it over.
    EXPECT_EQ(CArcDrawInit(header, false, false, false).CacheDepth(), 5);
    // A depth that would size a grid of millions of tiles is kept at the limit.
    qvx::CProfilePrivateDebug().SetInt(L"Tile cache depth", 1000000);
    EXPECT_EQ(CArcDrawInit::TileCacheDepth(true), CArcDrawInit::kMaxTileCacheDepth);
    EXPECT_EQ(CArcDrawInit(header, true, false, false).CacheDepth(), 16);
}

} // namespace
