/*
 * Applies patches made of pixel blocks to an installed chart and checks the stored tiles, the
 * chart's stub data and the drawn picture. A notice patch (NTM) adds update tiles beside the full
 * ones; a new edition (NCE) rewrites full tiles, overviews and the stored image and drops the
 * update tiles. The chart is installed once for the suite, and a test changes its own copy, so the
 * tests do not depend on their order. The last tests check the parts by themselves: run coding,
 * the choice of tiles and the decoding of blocks.
 */
#include "bsb/BsbUpdateTiled.h"
#include "bsb/BsbRencUtils.h"
#include "bsb/Install_BSB.h"

#include "BsbPatchWriter.h"
#include <qvtest/qvx/QuietMonitor.h>
#include "RasTestSupport.h"

#include <qvtest/ras/MinimalChart.h>

#include <ras/ArcCreate.h>
#include <ras/ChartDataCache.h>
#include <ras/ChartDibDraw.h>
#include <ras/ChartHeader.h>

#include <env/Exception.h>
#include <qvx/AppRegistry.h>

#include <plat/MfcException.h>
#include <plat/gdi/Bitmap.h>
#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Graphics.h>
#include <plat/Text.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

namespace fs = std::filesystem;

const std::string kTiledSource = std::string(QV_SHARED_DATA) + "/bsb/noaa_19351_Molokai-Lanai-Channel/";
const std::wstring kTiledKey = L"B19351_B";
// Palette indices as the patch blocks and the stored image hold them; the drawn picture is
// compared with the RGB values instead.
constexpr uint8_t kKapPink = 3;   // RGB/3,219,73,150
constexpr uint8_t kKapBlue = 4;   // RGB/4,94,153,193
constexpr uint8_t kKapGreen = 5;
// The palette entries as 0xRRGGBB without alpha: 219, 73, 150 is DB 49 96.
constexpr uint32_t kPinkColour = 0xDB4996;
constexpr uint32_t kBlueColour = 0x5E99C1;

// The store must have been created before, since opening the file makes no folders.
void WriteTiledMetaData(const ras::CRencFolderName& store)
{
    std::ofstream out(plat::text::ToUtf8(store.GetMetaDataFile().AsString()), std::ios::binary);
    out << "<metadata>\r\n<versionnumber>2</versionnumber>\r\n</metadata>\r\n";
}

// A block of one colour with a diagonal of 0 bytes, which leave the chart.
bsbtest::SPatchBlock DiagonalBlock(int32_t x, int32_t y, int32_t side, uint8_t colour)
{
    bsbtest::SPatchBlock block;
    block.x = x;
    block.y = y;
    block.width = block.height = side;
    // One side is widened first, so the product is computed as size_t and not in 32 bits.
    block.pixels.assign(static_cast<size_t>(side) * side, colour);
    // Row i, column i lies at i * side + i. A side of 20 leaves 380 pixels that change the chart
    // and 20 that must not.
    for (int32_t i = 0; i < side; ++i)
        block.pixels[static_cast<size_t>(i * side + i)] = 0;
    return block;
}

// The edition is the one varying field. The source edition stays 11 even for patches of edition
// 12.00, which shows where the stub takes its number from.
bsbtest::SPatchHeaderFields TiledHeader(const std::string& edition)
{
    bsbtest::SPatchHeaderFields fields;
    fields.name = "KAUMALAPAU HARBOR";
    fields.editionDate = "09/01/2011";
    fields.noticeDate = "03/15/2018";
    fields.sourceEdition = "11";
    fields.editionNumber = edition;
    fields.version = "1.0";
    return fields;
}

// The drawn colours of a chart rectangle at 100 %.
struct STiledView {
    std::unique_ptr<plat::gdi::Bitmap> image;
    // Coordinates count from the corner of the drawn rectangle, not of the chart. The alpha byte
    // is masked off so that the result compares with the colour constants.
    uint32_t At(int x, int y) const
    {
        plat::gdi::ARGB colour = 0;
        image->GetPixel(x, y, colour);
        return colour & 0xFFFFFF;
    }
};

STiledView DrawTiled(const std::wstring& storeFolder, const plat::gdi::RectL& rect, bool updates,
                     const std::string& png = {})
{
    // A new cache for each picture, so that tiles loaded before a patch cannot turn up in a
    // picture drawn after it.
    ras::CChartDataCache cache(storeFolder);
    ras::CChartDibDraw target;
    // Off shows the full tiles alone; on lays the update tiles over them.
    target.SetDisplayUpdates(updates);
    target.SetRect(rect);
    target.OpenChart(cache.Load(kTiledKey));
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    // Shared by the image in memory and the optional PNG, so the picture to look at is drawn like
    // the one compared.
    const auto draw = [&](plat::gdi::DeviceContext& dc) {
        plat::gdi::Graphics g(dc);
        g.Clear(0xFF000000);
        // Moves the chart rectangle's corner to the picture's origin.
        g.TranslateTransform(static_cast<float>(-rect.left), static_cast<float>(-rect.top));
        target.Draw(g);
        g.Flush();
    };
    auto dc = plat::gdi::DeviceContext::CreateImage(w, h);
    draw(*dc);
    // Pictures to look at: QV_PICTURE_DIR names a folder outside the tree.
    if (const char* folder = std::getenv("QV_PICTURE_DIR"); folder && !png.empty()) {
        auto file = plat::gdi::DeviceContext::CreatePng(std::string(folder) + "/" + png + ".png", w, h);
        draw(*file);
        file->Close();
    }
    return {dc->Snapshot()};
}

// A stored image ("img"); its rows hold KAP indices, whatever the map.
std::unique_ptr<ras::CImageBSB> LoadImage(const std::wstring& entryName)
{
    // The image needs a map to be built. This one is empty and static, so it outlives the images
    // made with it.
    static const ras::KapPaletteMap kNoMap;
    ras::CArcMultiFile entry(entryName, ras::CMultiFile::modeRead | ras::CMultiFile::shareDenyWrite, true);
    // The 9 is the number of colours in this chart's palette, the same count that the run markers
    // are offset by.
    return std::make_unique<ras::CImageBSB>(entry, 9, kNoMap);
}

// One 8-byte index entry: column, row, a 16-bit length and a 32-bit offset into the tile data, low
// byte first.
struct STileIndexEntry {
    uint8_t column, row;
    uint16_t length;
    uint32_t offset;
};

std::vector<STileIndexEntry> TileIndex(const std::vector<uint8_t>& index)
{
    std::vector<STileIndexEntry> entries;
    // The last 4 bytes are no entry: an index of 12 bytes gives one. The size is unsigned, so the
    // index must have at least those 4 bytes.
    for (size_t at = 0; at + 8 <= index.size() - 4; at += 8)
        entries.push_back({index[at], index[at + 1], static_cast<uint16_t>(index[at + 2] | index[at + 3] << 8),
                           static_cast<uint32_t>(rastest::Get32(index, at + 4))});
    return entries;
}

// The entry must come from the index that belongs to this data, because its range is not checked
// here.
std::vector<uint8_t> TileBytes(const std::vector<uint8_t>& data, const STileIndexEntry& entry)
{
    return {data.begin() + entry.offset, data.begin() + entry.offset + entry.length};
}

// B19351_B installed once without options; each test works on its own copy
// of that store.
class BsbUpdateTiled : public ::testing::Test {
protected:
    // The test framework runs this once before the first test of the suite. Nothing writes to the
    // template afterwards; the fixture only copies from it.
    static void SetUpTestSuite()
    {
        s_template = std::make_unique<rastest::CTempFolder>();
        rastest::CTempRegistry registry;
        const ras::CRencFolderName store(file::CFolderName(s_template->Wide("store")));
        store.Create();
        WriteTiledMetaData(store);
        qvxtest::CQuietMonitor monitor;
        CInstall_BSB(monitor, BsbInstallList{{L"19351", plat::text::FromUtf8(kTiledSource)}}, store, false, false);
    }
    // Releases the template folder at the end of the suite instead of leaving it to the end of the
    // program.
    static void TearDownTestSuite() { s_template.reset(); }

    // The members are built before the body runs, so m_store already names the folder that the
    // copy then fills. The registry key set here is taken back by the destructor.
    BsbUpdateTiled()
    {
        qvx::SetApplicationRegistryKey(L"Quarvane", L"BsbUpdateTiledTest");
        fs::copy(s_template->Utf8("store"), m_folder.Utf8("store"), fs::copy_options::recursive);
    }
    ~BsbUpdateTiled() override { qvx::SetApplicationRegistryKey(L""); }

    std::wstring StoreFolder() const { return m_folder.Wide("store/"); }
    std::wstring Live() const { return ras::GetChartArchivePath(kTiledKey, m_store); }
    // An entry is addressed as a file beside the container, the chart key with the entry's name as
    // extension: B19351_B.img for "img".
    std::wstring Entry(const wchar_t* extension) const
    {
        return m_store.GetChartsFolder().Combine(kTiledKey + extension);
    }
    // Where an update works on its copy of the container. A failed update leaves the file here, a
    // successful one does not.
    std::string WorkingCopy() const
    {
        return plat::text::ToUtf8(m_store.GetWorkingFolder().Combine(kTiledKey + L".ras"));
    }
    // Depth 4 allows palette indices up to 15, enough for the colours used here. The title is the
    // patch's file name and decides its type and edition, so it must agree with the fields.
    std::shared_ptr<ras::CBsbPatch> Patch(const std::string& title, const bsbtest::SPatchHeaderFields& fields,
                                          const std::vector<bsbtest::SPatchBlock>& blocks)
    {
        const std::string path = m_folder.Utf8(title + ".ptc");
        bsbtest::WritePatch(path, fields, 4, blocks);
        return std::make_shared<ras::CBsbPatch>(plat::text::FromUtf8(path));
    }

    static std::unique_ptr<rastest::CTempFolder> s_template;
    rastest::CTempRegistry m_registry;
    rastest::CTempFolder m_folder;
    ras::CRencFolderName m_store{file::CFolderName(m_folder.Wide("store"))};
    qvxtest::CQuietMonitor m_monitor;
};

std::unique_ptr<rastest::CTempFolder> BsbUpdateTiled::s_template;

TEST_F(BsbUpdateTiled, NoticePatchWritesTheUpdateTilesItTouches)
{
    // Covers parts of tile columns 0 and 1, which meet at x = 128. The block at 130 to 150 lies
    // wholly in column 1, row 0.
    const plat::gdi::RectL area{100, 0, 200, 60};
    const STiledView before = DrawTiled(StoreFolder(), area, true, "tiled_before");
    const auto entriesBefore = rastest::ContainerEntries(Live());
    // The installation makes no update tiles, so those found later come from the patch.
    ASSERT_FALSE(entriesBefore.count(L"upr"));

    const pvc::CDateTime started = pvc::CDateTime::Now();
    const ras::CBsbUpdateTiled update(m_monitor,
                                      Patch("19351_02_11_92_NTM_KAP", TiledHeader("11.92"),
                                            {DiagonalBlock(130, 10, 20, kKapPink)}),
                                      m_store);
    EXPECT_EQ(update.GetReductionFactor(), 1);
    // A tile's number is row x 256 + column, so column 1 of row 0 is 1.
    EXPECT_EQ(update.GetUpdatedTiles(), std::vector<uint16_t>{1});

    // "upr" and "upi" hold tile 1 alone, and the checks accept them.
    const auto entries = rastest::ContainerEntries(Live());
    ASSERT_TRUE(entries.count(L"upr") && entries.count(L"upi"));
    const auto index = TileIndex(entries.at(L"upi"));
    ASSERT_EQ(index.size(), 1u);
    EXPECT_EQ(index[0].column, 1);
    EXPECT_EQ(index[0].row, 0);
    EXPECT_EQ(index[0].offset, 0u);
    // The data is the one tile followed by 4 bytes that belong to no tile.
    EXPECT_EQ(entries.at(L"upr").size(), index[0].length + 4u);
    const ras::CChartHeader header(m_store.GetChartsFolder().AsString(), kTiledKey, true);
    uint32_t indexCrc = 0, dataCrc = 0;
    EXPECT_NO_THROW(header.VerifyInternalFiles(indexCrc, dataCrc, true, true));
    // A notice leaves the edition alone: full tiles, stored image, palette, documentation and
    // overviews keep their bytes.
    for (const wchar_t* name : {L"chr", L"chi", L"img", L"kap", L"bsb", L"lor"})
        EXPECT_EQ(entries.at(name), entriesBefore.at(name)) << name;

    // The stub moved on to the patch's edition.
    const ras::CStubFileChartData stub(Live());
    EXPECT_EQ(stub.m_sourceEdition, 11);
    EXPECT_EQ(stub.m_noticesEdition.ToText(), L"11.92");
    EXPECT_EQ(stub.m_latestCorrectionDate.Value(), pvc::CDateTime::FromUtcFields(2018, 3, 15).Value());
    // The time of the change must lie between the start of the update and now; the small allowance
    // takes up rounding in the stored value.
    EXPECT_GE(stub.m_lastChanged.Value(), started.Value() - 1e-6);
    EXPECT_LE(stub.m_lastChanged.Value(), pvc::CDateTime::Now().Value() + 1e-6);
    EXPECT_TRUE(stub.m_complete);
    EXPECT_EQ(m_monitor.logs[0].lines, std::vector<std::wstring>{L"19351_02_11_92_NTM_KAP applied"});
    EXPECT_TRUE(m_monitor.logs[1].lines.empty());
    EXPECT_TRUE(fs::is_empty(plat::text::ToUtf8(m_store.GetWorkingFolder().AsString())))
        << "the working folder that was there stays, empty";

    // The SDK draws the update tiles: the block's colour where its bytes are
    // not 0, the chart as before everywhere else.
    const STiledView after = DrawTiled(StoreFolder(), area, true, "tiled_ntm");
    const STiledView base = DrawTiled(StoreFolder(), area, false);
    int wrongInside = 0, wrongOutside = 0, baseChanged = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const int vx = x - area.left, vy = y - area.top;
            const bool inBlock = x >= 130 && x < 150 && y >= 10 && y < 30;
            // On the block's diagonal the patch has 0 bytes, so the old pixel is expected there
            // although it lies inside the block.
            const bool kept = inBlock && x - 130 == y - 10;
            if (inBlock && !kept)
                wrongInside += after.At(vx, vy) != kPinkColour ? 1 : 0;
            else
                wrongOutside += after.At(vx, vy) != before.At(vx, vy) ? 1 : 0;
            // With updates off the picture must equal the first one at every point, under the
            // block as well.
            baseChanged += base.At(vx, vy) != before.At(vx, vy) ? 1 : 0;
        }
    }
    EXPECT_EQ(wrongInside, 0);
    EXPECT_EQ(wrongOutside, 0) << "pixels outside the block, and under its 0 bytes, as before";
    EXPECT_EQ(baseChanged, 0) << "without updates the full tiles show the edition";
}

TEST_F(BsbUpdateTiled, NewEditionRewritesTheFullTilesAndTheImage)
{
    // Gives the chart update tiles and a correction date first, so that the new edition has
    // something to remove.
    ras::CBsbUpdateTiled(m_monitor, Patch("19351_02_11_92_NTM_KAP", TiledHeader("11.92"),
                                          {DiagonalBlock(130, 10, 20, kKapPink)}),
                         m_store);
    const auto before = rastest::ContainerEntries(Live());
    // Loaded now, because the second patch rewrites the entry and the old pixels are needed for
    // the comparison.
    const auto oldImage = LoadImage(Entry(L".img"));

    // A second block over the image's bottom-right corner (2521 x 2624):
    // only its part inside the image is pasted.
    bsbtest::SPatchBlock corner = DiagonalBlock(2511, 2614, 20, kKapGreen);
    // Overwrites the diagonal as well, so no pixel of this block is left out. Of its 20 x 20
    // pixels 10 x 10 lie inside the image: x from 2511 to 2520 and y from 2614 to 2623.
    std::fill(corner.pixels.begin(), corner.pixels.end(), kKapGreen);
    ras::CBsbUpdateTiled(m_monitor, Patch("19351_02_12_00_NCE_KAP", TiledHeader("12.00"),
                                          {DiagonalBlock(130, 10, 20, kKapBlue), corner}),
                         m_store);
    const auto after = rastest::ContainerEntries(Live());
    // The old edition's update tiles and correction date are gone.
    ASSERT_TRUE(before.count(L"upr") && before.count(L"upi"));
    EXPECT_FALSE(after.count(L"upr"));
    EXPECT_FALSE(after.count(L"upi"));
    // The overviews ("lor") must change with the full tiles, or the chart would show the old
    // edition when zoomed out.
    for (const wchar_t* name : {L"chr", L"chi", L"img", L"lor"})
        EXPECT_NE(after.at(name), before.at(name)) << name;
    for (const wchar_t* name : {L"kap", L"bsb", L"hdr", L"pal"})
        EXPECT_EQ(after.at(name), before.at(name)) << name;
    const ras::CChartHeader header(m_store.GetChartsFolder().AsString(), kTiledKey, true);
    uint32_t indexCrc = 0, dataCrc = 0;
    EXPECT_NO_THROW(header.VerifyInternalFiles(indexCrc, dataCrc, true, true));
    const ras::CStubFileChartData stub(Live());
    // The patch's SE record still says 11, so the 12 comes from the edition number 12.00.
    EXPECT_EQ(stub.m_sourceEdition, 12);
    EXPECT_EQ(stub.m_noticesEdition.ToText(), L"12.00");
    // Empty although the patch has a notice date: a new edition starts without corrections.
    EXPECT_TRUE(stub.m_latestCorrectionDate.IsNull());

    // Every full tile but the two the blocks touch is the tile the creator
    // wrote.
    const auto oldIndex = TileIndex(before.at(L"chi"));
    const auto newIndex = TileIndex(after.at(L"chi"));
    ASSERT_EQ(newIndex.size(), oldIndex.size());
    // 2521 / 128 is 19.7 and 2624 / 128 is 20.5, rounded up to 20 columns and 21 rows.
    ASSERT_EQ(newIndex.size(), 20u * 21u);
    int changed = 0;
    for (size_t i = 0; i < newIndex.size(); ++i) {
        // The first block lies in column 1, row 0. The corner starts at 2511 / 128 = 19 and 2614 /
        // 128 = 20, the last tile of the grid.
        const bool touched = (newIndex[i].column == 1 && newIndex[i].row == 0) ||
                             (newIndex[i].column == 19 && newIndex[i].row == 20);
        // Compares the bytes and not the index entries, since a tile of another length may move
        // the offsets of those behind it.
        const bool same = TileBytes(after.at(L"chr"), newIndex[i]) == TileBytes(before.at(L"chr"), oldIndex[i]);
        EXPECT_EQ(same, !touched) << int(newIndex[i].column) << "," << int(newIndex[i].row);
        changed += same ? 0 : 1;
    }
    EXPECT_EQ(changed, 2);

    // The stored image holds both blocks, the corner one clipped.
    const auto newImage = LoadImage(Entry(L".img"));
    ASSERT_EQ(newImage->GetSize(), (plat::gdi::Size{2521, 2624}));
    std::vector<uint8_t> oldRow(2521), newRow(2521);
    int wrong = 0;
    for (int32_t y = 0; y < 2624; ++y) {
        oldImage->GetRow(y, oldRow.data());
        newImage->GetRow(y, newRow.data());
        for (int32_t x = 0; x < 2521; ++x) {
            // Starts from the old pixel and lays the blocks over it, so the whole image is checked
            // and not just the patched places.
            uint8_t expected = oldRow[static_cast<size_t>(x)];
            if (x >= 130 && x < 150 && y >= 10 && y < 30 && x - 130 != y - 10)
                expected = kKapBlue;
            if (x >= 2511 && y >= 2614)
                expected = kKapGreen;
            wrong += newRow[static_cast<size_t>(x)] != expected ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0);

    // The chart draws the new edition, with updates on too: no tile of the
    // old edition's notice shows over it.
    const plat::gdi::RectL area{120, 0, 160, 40};
    for (const bool updates : {false, true}) {
        const STiledView drawn = DrawTiled(StoreFolder(), area, updates, updates ? "tiled_nce_updates" : "tiled_nce");
        int blue = 0, pink = 0;
        for (int y = 10; y < 30; ++y)
            for (int x = 130; x < 150; ++x) {
                blue += drawn.At(x - 120, y) == kBlueColour ? 1 : 0;
                pink += drawn.At(x - 120, y) == kPinkColour ? 1 : 0;
            }
        // 400 pixels less the 20 of the diagonal, which keep the chart's own colour.
        EXPECT_EQ(blue, 20 * 20 - 20) << updates;
        EXPECT_EQ(pink, 0) << updates;
    }
}

// An "NCE" patch whose block repeats the chart's own pixels writes every
// tile, full and overview, byte for byte as the creator wrote it, with and
// without the options.
TEST_F(BsbUpdateTiled, NewEditionOfTheSamePixelsIsTheCreatorsChart)
{
    // Neither option, then both. Anti-aliasing and scaling take other paths through the tile
    // writer, and the update must follow the creator on each.
    for (const bool options : {false, true}) {
        const std::string name = options ? "options" : "plain";
        // A fresh store per round, since the comparison needs the container just as the
        // installation left it.
        const ras::CRencFolderName store(file::CFolderName(m_folder.Wide(name)));
        store.Create();
        WriteTiledMetaData(store);
        CInstall_BSB(m_monitor, BsbInstallList{{L"19351", plat::text::FromUtf8(kTiledSource)}}, store, options,
                     options);
        const std::wstring container = ras::GetChartArchivePath(kTiledKey, store);
        const auto created = rastest::ContainerEntries(container);
        // Taken from the store just made, before the patch rewrites its image.
        const auto image = LoadImage(store.GetChartsFolder().Combine(kTiledKey + L".img"));
        bsbtest::SPatchBlock same;
        same.x = 600;
        same.y = 700;
        same.width = same.height = 64;
        // As wide as the image, because GetRow fills a whole row even though 64 pixels of it are
        // used.
        std::vector<uint8_t> row(2521);
        for (int32_t y = same.y; y < same.y + same.height; ++y) {
            image->GetRow(y, row.data());
            same.pixels.insert(same.pixels.end(), row.begin() + same.x, row.begin() + same.x + same.width);
        }
        ras::CBsbUpdateTiled(m_monitor, Patch("19351_02_12_00_NCE_KAP", TiledHeader("12.00"), {same}), store);
        const auto renewed = rastest::ContainerEntries(container);
        // ("img" is written again in the image's own form, which may store
        // the rows otherwise than the installation did; its pixels are
        // checked above.)
        for (const wchar_t* entry : {L"chr", L"chi", L"lor", L"loi"})
            EXPECT_EQ(renewed.at(entry), created.at(entry)) << name << " " << plat::text::ToUtf8(entry);
        EXPECT_FALSE(renewed.count(L"upr")) << name;
    }
}

// The update tiles must go even when the patch touches no tile: they belong to the old edition and
// would otherwise still be drawn over the new one.
TEST_F(BsbUpdateTiled, NewEditionWithoutBlocksDropsTheNoticeTiles)
{
    ras::CBsbUpdateTiled(m_monitor, Patch("19351_02_11_92_NTM_KAP", TiledHeader("11.92"),
                                          {DiagonalBlock(130, 10, 20, kKapPink)}),
                         m_store);
    const auto before = rastest::ContainerEntries(Live());
    ASSERT_TRUE(before.count(L"upr"));
    ras::CBsbUpdateTiled(m_monitor, Patch("19351_02_12_00_NCE_KAP", TiledHeader("12.00"), {}), m_store);
    const auto after = rastest::ContainerEntries(Live());
    EXPECT_FALSE(after.count(L"upr") || after.count(L"upi"));
    EXPECT_EQ(after.at(L"chr"), before.at(L"chr"));
    const ras::CStubFileChartData stub(Live());
    EXPECT_EQ(stub.m_noticesEdition.ToText(), L"12.00");
    EXPECT_TRUE(stub.m_latestCorrectionDate.IsNull());
    const STiledView drawn = DrawTiled(StoreFolder(), {120, 0, 160, 40}, true);
    // Chart point 135, 11 is column 5, row 1 of the notice's block. It is off the diagonal, so it
    // was pink before.
    EXPECT_NE(drawn.At(135 - 120, 11), kPinkColour) << "the old edition's notice is not drawn";
}

// A patch without blocks is no failure: the stub takes the new edition, the tiles stay as they are
// and no empty update entries are made.
TEST_F(BsbUpdateTiled, PatchWithoutBlocksStillMovesTheEditionOn)
{
    const auto before = rastest::ContainerEntries(Live());
    ras::CBsbUpdateTiled(m_monitor, Patch("19351_02_11_93_NTM_KAP", TiledHeader("11.93"), {}), m_store);
    const auto after = rastest::ContainerEntries(Live());
    EXPECT_FALSE(after.count(L"upr"));
    EXPECT_EQ(after.at(L"chr"), before.at(L"chr"));
    EXPECT_EQ(ras::CStubFileChartData(Live()).m_noticesEdition.ToText(), L"11.93");
    // The remark about missing tiles comes first, and the patch still counts as applied.
    EXPECT_EQ(m_monitor.logs[0].lines,
              (std::vector<std::wstring>{L"19351_02_11_93_NTM_KAP did not contain any update tiles.",
                                         L"19351_02_11_93_NTM_KAP applied"}));
}

// Update tiles need a correction date to be shown. When the patch has none, the stub gets the time
// of the change, the same value in both fields.
TEST_F(BsbUpdateTiled, UpdateTilesWithoutANoticeDateAreDatedByTheUpdate)
{
    bsbtest::SPatchHeaderFields fields = TiledHeader("11.92");
    // The writer makes no record for an empty field, so the patch file has no ND line at all.
    fields.noticeDate.clear();
    ras::CBsbUpdateTiled(m_monitor, Patch("19351_02_11_92_NTM_KAP", fields, {DiagonalBlock(130, 10, 20, kKapPink)}),
                         m_store);
    const ras::CStubFileChartData stub(Live());
    EXPECT_FALSE(stub.m_latestCorrectionDate.IsNull());
    EXPECT_EQ(stub.m_latestCorrectionDate.Value(), stub.m_lastChanged.Value());
    const plat::gdi::RectL area{130, 10, 150, 30};
    // Column 5, row 1 of the block, off the diagonal, so it has to show the patch's colour.
    EXPECT_EQ(DrawTiled(StoreFolder(), area, true).At(5, 1), kPinkColour) << "the SDK shows the update tiles";
}

// The live container byte for byte as it was, the working copy kept.
void ExpectUnchanged(const std::wstring& live, const std::vector<uint8_t>& bytes, const std::string& workingCopy)
{
    EXPECT_EQ(rastest::ReadAllBytes(plat::text::ToUtf8(live)), bytes);
    EXPECT_TRUE(fs::exists(workingCopy));
}

// Three failures in turn on one store. The live bytes are read again in each part, after its
// preparation, because the second and third change the container themselves.
TEST_F(BsbUpdateTiled, FailuresLeaveTheInstalledChart)
{
    const std::vector<bsbtest::SPatchBlock> blocks{DiagonalBlock(130, 10, 20, kKapPink)};
    // A patch file that vanished after its header was read.
    {
        // The patch keeps its header in memory but reads the blocks later, so removing the file in
        // between makes the update fail and not the constructor.
        const auto patch = Patch("19351_02_11_92_NTM_KAP", TiledHeader("11.92"), blocks);
        fs::remove(plat::text::ToUtf8(patch->GetPath()));
        const auto bytes = rastest::ReadAllBytes(plat::text::ToUtf8(Live()));
        EXPECT_EQ(rastest::FailureOf([&] { ras::CBsbUpdateTiled(m_monitor, patch, m_store); }).first,
                  L"Unable to open file");
        ExpectUnchanged(Live(), bytes, WorkingCopy());
    }
    // A chart whose palette ("kap") has 129 colours: its run markers would
    // wrap into the palette indices.
    {
        std::string kap = "BSB/NA=KAUMALAPAU HARBOR,NU=2795,RA=2521,2624,DU=400\r\n";
        for (int i = 1; i <= 127; ++i)
            kap += "RGB/" + std::to_string(i) + "," + std::to_string(i) + ",1,2\r\n";
        kap += "\x1A";
        std::vector<uint8_t> bytes(kap.begin(), kap.end());
        bytes.push_back(0);
        // Kept so that the third part starts with the chart's real palette again.
        const auto original = rastest::ContainerEntryBytes(Entry(L".kap"));
        rastest::PutContainerEntry(Entry(L".kap"), bytes);
        const auto live = rastest::ReadAllBytes(plat::text::ToUtf8(Live()));
        const auto patch = Patch("19351_02_11_92_NTM_KAP", TiledHeader("11.92"), blocks);
        const auto [problem, detail] = rastest::FailureOf([&] { ras::CBsbUpdateTiled(m_monitor, patch, m_store); });
        EXPECT_EQ(problem, L"The chart's palette cannot take the patch");
        // A marker is index plus number of colours and must fit in a byte. With 128 colours the
        // highest is 127 + 128 = 255; with 129 it would be 128 + 129 = 257.
        EXPECT_EQ(detail, L"colours(129) stored(9) most(128)");
        ExpectUnchanged(Live(), live, WorkingCopy());
        rastest::PutContainerEntry(Entry(L".kap"), original);
    }
    // A chart without its "img" entry.
    {
        const auto entries = rastest::ContainerEntries(Live());
        // Builds the container again from its entries, leaving one out. The "snarcs" entry is
        // written under the container's own path, the others under the key with their name as
        // extension.
        fs::remove(plat::text::ToUtf8(Live()));
        for (const auto& [name, bytes] : entries)
            if (name != L"img")
                rastest::PutContainerEntry(name == L"snarcs" ? Live() : Entry((L"." + name).c_str()), bytes);
        const auto live = rastest::ReadAllBytes(plat::text::ToUtf8(Live()));
        const auto patch = Patch("19351_02_11_92_NTM_KAP", TiledHeader("11.92"), blocks);
        EXPECT_THROW(ras::CBsbUpdateTiled(m_monitor, patch, m_store), plat::mfc::CFileException);
        ExpectUnchanged(Live(), live, WorkingCopy());
    }
    // None of the three attempts may have reported a patch as applied.
    EXPECT_TRUE(m_monitor.logs[0].lines.empty());
}

// With both options the tiles are reduced by 3 (64 micrometres to 200) and
// sampled through the creator's filter: an "NTM" patch's update tiles are
// the tiles an "NCE" patch of the same block writes, and every other tile of
// the "NCE" patch is the creator's.
TEST_F(BsbUpdateTiled, ScaledAntiAliasedChartKeepsTheCreatorsTiles)
{
    const ras::CRencFolderName scaled(file::CFolderName(m_folder.Wide("scaled")));
    scaled.Create();
    WriteTiledMetaData(scaled);
    CInstall_BSB(m_monitor, BsbInstallList{{L"19351", plat::text::FromUtf8(kTiledSource)}}, scaled, true, true);
    // Copied before either patch, so the notice and the new edition start from the same chart and
    // their tiles can be compared.
    fs::copy(m_folder.Utf8("scaled"), m_folder.Utf8("scaled2"), fs::copy_options::recursive);
    const ras::CRencFolderName second(file::CFolderName(m_folder.Wide("scaled2")));
    const std::wstring container = ras::GetChartArchivePath(kTiledKey, scaled);
    const auto created = rastest::ContainerEntries(container);

    // Source x 400 to 420 is output x 133 to 140: tile column 1; the
    // filter's margin reaches no further tile.
    const std::vector<bsbtest::SPatchBlock> blocks{DiagonalBlock(400, 30, 20, kKapPink)};
    const ras::CBsbUpdateTiled notice(m_monitor, Patch("19351_02_11_92_NTM_KAP", TiledHeader("11.92"), blocks),
                                      scaled);
    EXPECT_EQ(notice.GetReductionFactor(), 3);
    // One tile, because x from 133 to 140 stays clear of the column edge at 128 even with the
    // filter's margin.
    EXPECT_EQ(notice.GetUpdatedTiles(), std::vector<uint16_t>{1});
    ras::CBsbUpdateTiled(m_monitor, Patch("19351_02_12_00_NCE_KAP", TiledHeader("12.00"), blocks), second);

    const auto updated = rastest::ContainerEntries(container);
    const auto renewed = rastest::ContainerEntries(ras::GetChartArchivePath(kTiledKey, second));
    const auto updateIndex = TileIndex(updated.at(L"upi"));
    const auto fullIndex = TileIndex(renewed.at(L"chi"));
    const auto createdIndex = TileIndex(created.at(L"chi"));
    ASSERT_EQ(updateIndex.size(), 1u);
    // A 7 x 7 grid: the reduced chart is about 840 x 875 pixels, in tiles of 128.
    ASSERT_EQ(fullIndex.size(), 49u);
    ASSERT_EQ(createdIndex.size(), 49u);
    for (size_t i = 0; i < fullIndex.size(); ++i) {
        const auto tile = TileBytes(renewed.at(L"chr"), fullIndex[i]);
        if (fullIndex[i].column == 1 && fullIndex[i].row == 0) {
            // The notice stores the touched tile in "upr", the new edition in "chr", and the bytes
            // must be equal. The next line makes sure that the block really changed the tile.
            EXPECT_EQ(tile, TileBytes(updated.at(L"upr"), updateIndex[0]));
            EXPECT_NE(tile, TileBytes(created.at(L"chr"), createdIndex[i]));
        } else {
            // An untouched tile that differed here would mean that the update filters or packs
            // pixels otherwise than the creator.
            EXPECT_EQ(tile, TileBytes(created.at(L"chr"), createdIndex[i]))
                << int(fullIndex[i].column) << "," << int(fullIndex[i].row);
        }
    }
    uint32_t indexCrc = 0, dataCrc = 0;
    EXPECT_NO_THROW(ras::CChartHeader(scaled.GetChartsFolder().AsString(), kTiledKey, true)
                        .VerifyInternalFiles(indexCrc, dataCrc, true, true));
    const ras::CStubFileChartData stub(container);
    EXPECT_TRUE(stub.m_antiAliased);
    EXPECT_TRUE(stub.m_scaledTo200Microns);
}

// One or two pixels are written plainly. Longer runs are a marker and 257 - count: 3 gives 0xFE.
// One pair holds at most 127 pixels, so 200 is 127 (0x82) and 73 (0xB8), and 128 is 127 and a
// single 5.
TEST(BsbUpdateTiledCodes, RunsAsTheChartWriterWritesThem)
{
    struct SRow {
        int count;
        std::vector<uint8_t> bytes;
    };
    // Value 5 of a 9-colour palette: a run marker is 5 + 9 = 14.
    const SRow rows[] = {{1, {5}},
                         {2, {5, 5}},
                         {3, {14, 0xFE}},
                         {200, {14, 0x82, 14, 0xB8}},
                         {127, {14, 0x82}},
                         {128, {14, 0x82, 5}}};
    for (const SRow& row : rows) {
        // Room for more than the longest row, which takes 4 bytes.
        uint8_t buffer[16] = {};
        const size_t n = ras::CArcCreate::EncodeRun(buffer, 5, row.count, 9);
        EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + n), row.bytes) << row.count;
    }
}

// A block, grown by the margin, selects the tiles of 128 x reduction source pixels that it meets.
// Margin 3 moves the left edge from 130 to 127 and so into column 0; margin 2 stops at 128, still
// column 1.
TEST(BsbUpdateTiledCodes, TilesTouchedByBlocks)
{
    struct SRow {
        plat::gdi::RectL block;
        int32_t margin, reduction;
        std::vector<uint16_t> tiles;
    };
    // Numbers are row x 256 + column. At reduction 2 the block at 300, 300 is in column 1, row 1,
    // which is 257; the one from 250 to 260 crosses both edges at 256 and meets four tiles.
    const SRow rows[] = {
        {{130, 10, 150, 30}, 0, 1, {1}},
        // Kernel size 5: margin 3, the grown rectangle (127, 7, 153, 33).
        {{130, 10, 150, 30}, 3, 1, {0, 1}},
        {{130, 10, 150, 30}, 2, 1, {1}},
        // The scale option's tiles of 256 source pixels.
        {{300, 300, 310, 310}, 0, 2, {257}},
        {{250, 250, 260, 260}, 0, 2, {0, 1, 256, 257}},
        // Block edges on tile edges: right and bottom are outside.
        {{0, 0, 128, 128}, 0, 1, {0}},
        // Outside the grid: nothing.
        {{5000, 10, 5010, 20}, 0, 1, {}},
    };
    for (const SRow& row : rows)
        EXPECT_EQ(ras::CBsbUpdateTiled::SelectTiles({row.block}, row.margin, row.reduction, 20, 21), row.tiles)
            << row.block.left << "," << row.block.top << " margin " << row.margin;
    // Two blocks give one list: x = 300 lies in column 300 / 128 = 2, and column 1 between them is
    // not taken.
    EXPECT_EQ(ras::CBsbUpdateTiled::SelectTiles({{0, 0, 10, 10}, {300, 10, 310, 20}}, 0, 1, 20, 21),
              (std::vector<uint16_t>{0, 2}));
}

TEST(BsbPatchTiles, DecodedAndRefusedBlocks)
{
    const plat::gdi::Size image{2521, 2624};
    bsbtest::SPatchBlock block = DiagonalBlock(7, 9, 20, kKapPink);
    // Long runs take more than one length byte.
    bsbtest::SPatchBlock wide;
    wide.x = 1;
    wide.y = 2;
    wide.width = 300;
    wide.height = 2;
    wide.pixels.assign(600, 6);
    // Leaves a run of 599 that goes on over the row end. Its length - 1 is 598 = 4 x 128 + 86, so
    // at depth 4 the bytes are 0xB4 and 0x56.
    wide.pixels[599] = 1;
    const auto bytes = bsbtest::MakePatch(TiledHeader("11.92"), 4, {block, wide});
    // The records are handed in beside the bytes, so the rows below can pair good bytes with
    // records that do not fit them.
    const std::vector<ras::CBsbPatch::CTileRecord> records{{{7, 9, 20, 20, 0, 0, 0}}, {{1, 2, 300, 2, 0, 0, 0}}};
    const auto blocks = ras::CBsbPatch::DecodeBlocks(bytes.data(), bytes.size(), records, image);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].m_x, 7);
    EXPECT_EQ(blocks[0].m_y, 9);
    EXPECT_EQ(blocks[0].m_pixels, block.pixels);
    EXPECT_EQ(blocks[1].m_pixels, wide.pixels);

    // A depth outside 1 to 7: every byte one pixel of colour 0.
    {
        auto odd = bytes;
        // Two steps lead to the depth byte: the tail gives the table's position, the table's first
        // entry gives the first block's run data, and the depth stands just before it.
        const uint32_t first = static_cast<uint32_t>(odd[odd.size() - 12]) << 24 | odd[odd.size() - 11] << 16 |
                               odd[odd.size() - 10] << 8 | odd[odd.size() - 9];
        const uint32_t start = static_cast<uint32_t>(odd[first]) << 24 | odd[first + 1] << 16 |
                               odd[first + 2] << 8 | odd[first + 3];
        odd[start - 1] = 9;
        // One record against a table of two offsets: asking for fewer blocks than the file holds
        // is accepted. The 400 is the block's 20 x 20.
        const auto zero = ras::CBsbPatch::DecodeBlocks(odd.data(), odd.size(), {records[0]}, image);
        EXPECT_EQ(zero[0].m_pixels, std::vector<uint8_t>(400, 0));
    }

    // Hand-cut patches.
    struct SRow {
        const char* what;
        std::vector<uint8_t> bytes;
        std::vector<ras::CBsbPatch::CTileRecord> records;
        const wchar_t* detail;
    };
    auto tablePatched = bytes;
    // The new top byte puts the table about two thousand million bytes into a small file.
    tablePatched[tablePatched.size() - 12] = 0x7F;
    auto truncated = bytes;
    // Ten bytes are less than the 12-byte tail, so not even the table's position can be read.
    truncated.resize(10);
    // Sizes are checked against the image: 100000 x 100000 would be more pixels than 32 bits can
    // count. The block of 300 x 40 fits the image but asks for 12000 pixels where the runs hold
    // 600. Five records need 20 table bytes where two offsets fill 8.
    const SRow rows[] = {
        {"truncated", truncated, records, L"The file is too short for its tile table"},
        {"table position patched", tablePatched, records, L"The tile table lies outside the file"},
        {"run data ending early", bytes, {{{7, 9, 20, 20, 0, 0, 0}}, {{1, 2, 300, 40, 0, 0, 0}}},
         L"block 2: its run data end before the block is full"},
        {"block larger than the image", bytes, {{{0, 0, 100000, 100000, 0, 0, 0}}, records[1]},
         L"block 1: its size 100000 x 100000 does not fit the image of 2521 x 2624"},
        {"empty block", bytes, {records[0], {{1, 2, 0, 2, 0, 0, 0}}},
         L"block 2: its size 0 x 2 does not fit the image of 2521 x 2624"},
        {"more records than offsets", bytes, {records[0], records[1], records[1], records[1], records[1]},
         L"The tile table lies outside the file"},
    };
    for (const SRow& row : rows) {
        const auto [problem, detail] = rastest::FailureOf(
            [&] { ras::CBsbPatch::DecodeBlocks(row.bytes.data(), row.bytes.size(), row.records, image); });
        // The problem text is the same for each row; the detail names the cause and counts blocks
        // from 1, like the TL records.
        EXPECT_EQ(problem, L"Badly formed patch file") << row.what;
        EXPECT_EQ(detail, row.detail) << row.what;
    }
}

} // namespace
