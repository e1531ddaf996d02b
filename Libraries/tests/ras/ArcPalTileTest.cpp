/*
 * Checks palettes and tiles from the stored bytes to the drawn pixels. CArcPal reads colour and
 * decode tables and gives each chart colour a palette slot; CArcTile fetches codes from a tile
 * source, expands them through the decode table into 128 x 128 slots, and draws them through the
 * palette selected in the device context. Some tests use files written by CArcCreate, others
 * hand-made codes whose pixels can be counted. Settings live in a temporary registry, but the
 * printing method is kept for the whole process, so the drawing tests forget it before they rely
 * on a setting.
 */
#include <ras/ArcPal.h>
#include <ras/ArcTile.h>

#include <gtest/gtest.h>

#include <env/Exception.h>
#include <gdix/HalftonePalette.h>
#include <qvx/AppRegistry.h>
#include <ras/ArcCreate.h>
#include <ras/ArcMultiFile.h>

#include <filesystem>

#include <plat/gdi/Bitmap.h>
#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Graphics.h>
#include <qvx/ProfilePrivate.h>

#include "RasTestSupport.h"

namespace {

using rastest::FailureOf;
using ras::CArcPal;
using ras::CArcTile;
using ras::SDisplayParams;

constexpr uint32_t kTileWriter = ras::CMultiFile::modeCreate | ras::CMultiFile::shareExclusive |
                             ras::CMultiFile::modeReadWrite;

// Reads one entry of the chart container as a whole. The lengths are taken from the entry itself,
// so this works for the palette as well as for tile data and indexes.
std::vector<uint8_t> EntryOf(const std::wstring& name)
{
    ras::CArcMultiFile entry(name, ras::CMultiFile::modeRead | ras::CMultiFile::shareDenyWrite, false);
    std::vector<uint8_t> bytes(static_cast<size_t>(entry.GetLength()));
    entry.Read(bytes.data(), bytes.size());
    return bytes;
}

// n colours as COLORREF 0x00BBGGRR, none of them in the halftone template.
std::vector<uint32_t> Colours(size_t n, uint32_t salt)
{
    // Red steps by 37 modulo 250, which share no factor, so up to 250 colours of one call all
    // differ. With salt 1 the first colour is red 4, green 8, blue 5, or 0x00050804.
    std::vector<uint32_t> colours;
    for (size_t i = 0; i < n; ++i)
        colours.push_back(static_cast<uint32_t>((i * 37 + salt) % 250 + 3) |
                          static_cast<uint32_t>((i * 11 + 7 * salt) % 251 + 1) << 8 |
                          static_cast<uint32_t>((i * 5 + 3) % 249 + 2) << 16);
    return colours;
}

class ArcPalTest : public ::testing::Test {
protected:
    void SetUp() override { qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportBsb"); }
    void TearDown() override { qvx::SetApplicationRegistryKey(L""); }

    void WritePalette(const std::vector<uint32_t>& day, const std::vector<uint32_t>& dusk,
                      const std::vector<uint32_t>& night)
    {
        // Writes C.pal into the test's folder. A second call within a test replaces the first
        // palette, so bytes needed later must be read before it.
        const ras::CArcCreate::CFilePAL pal(L"C", L"United Kingdom", 0, pvc::CDateTime::FromUtcFields(2020, 1, 1),
                                            pvc::CDateTime::FromUtcFields(2020, 1, 1));
        pal.Write(m_folder.Wide(""), day, dusk, night);
    }
    std::vector<uint8_t> PaletteBytes() const { return EntryOf(m_folder.Wide("C.pal")); }

    rastest::CTempRegistry m_registry;
    rastest::CTempFolder m_folder;
};

// Goes through the six display types on one written palette, then checks the white index, a
// changed luminance and an unknown type.
TEST_F(ArcPalTest, DayDuskAndNightColoursFromTheWrittenPalette)
{
    const auto day = Colours(40, 1);
    const auto dusk = Colours(40, 2);
    auto night = Colours(40, 3);
    night[5] = 0x000033; // 33 00 00: already entry 29 of the template
    WritePalette(day, dusk, night);
    // Works on a copy of the bytes, so rewriting C.pal further down does not disturb this palette.
    ras::CArcIDRec::CSwitchFile file(PaletteBytes());
    CArcPal pal(file);
    EXPECT_EQ(pal.m_recordType, L"PAL");
    EXPECT_EQ(pal.m_tableCount[1], 40);
    ASSERT_EQ(pal.m_decode[0].size(), 256u);
    // Table 0 serves full resolution, table 1 the overview. With 40 colours, code 3 is one pixel
    // of colour 3 (count 1, low byte first), code 43 is 40 + 3, a run of colour 3, and code 80 is
    // 2 * 40, the row copy.
    EXPECT_EQ(pal.m_decode[0][3], (std::vector<uint8_t> {1, 3, 1, 0}));
    EXPECT_EQ(pal.m_decode[1][43], (std::vector<uint8_t> {2, 3}));
    EXPECT_EQ(pal.m_decode[1][80], (std::vector<uint8_t> {7}));

    struct Row {
        int32_t type;
        const std::vector<uint32_t>* colours;
        const wchar_t* name;
    };
    // Types come in pairs: 0 and 1 use the day table, 2 and 3 dusk, 4 and 5 night.
    const Row rows[] = {{0, &day, L"Day Bright"}, {1, &day, L"Day"},   {2, &dusk, L"Day Black"},
                        {3, &dusk, L"Dusk"},      {4, &night, L"Night"}, {5, &night, L"Night Unfiltered"}};
    for (const Row& row : rows) {
        SDisplayParams params;
        params.ePal = row.type;
        params.saturation = 1.0;
        params.luminance = 1.0;
        EXPECT_EQ(CArcPal::PaletteName(params), row.name);
        pal.SelectPalette(file, params);
        ASSERT_EQ(pal.m_map.size(), 40u);
        // Factors of 1 keep every colour exactly as stored.
        for (size_t i = 0; i < 40; ++i) {
            // m_map leads from the chart's colour index to the palette slot; pixels hold slots,
            // not chart indices.
            const CArcPal::SPaletteEntry& e = pal.m_palette[pal.m_map[i]];
            const uint32_t c = (*row.colours)[i];
            EXPECT_EQ(e.red, c & 0xFF) << row.name << " " << i;
            EXPECT_EQ(e.green, (c >> 8) & 0xFF) << row.name << " " << i;
            EXPECT_EQ(e.blue, (c >> 16) & 0xFF) << row.name << " " << i;
            // Four bytes per slot with red at offset 2, the reverse of a COLORREF, where red is
            // the lowest byte.
            EXPECT_EQ(pal.m_colourTable[pal.m_map[i] * 4u + 2], c & 0xFF);
        }
        // Sorted so that two chart colours sharing a slot would be neighbours, which adjacent_find
        // reports.
        std::vector<uint8_t> slots(pal.m_map.begin(), pal.m_map.end());
        std::sort(slots.begin(), slots.end());
        EXPECT_EQ(std::adjacent_find(slots.begin(), slots.end()), slots.end()) << "one slot per chart colour";
    }
    // The last row selected a night type, so the map still belongs to the night colours, where
    // index 5 was set to the template's colour.
    EXPECT_EQ(pal.m_map[5], 29) << "a colour of the template keeps its slot";
    EXPECT_EQ(pal.m_palette[29], (CArcPal::SPaletteEntry {0x33, 0, 0, gdix::kPaletteNoCollapse}));

    // The white index: the chart colour nearest to white.
    auto withWhite = day;
    withWhite[17] = 0xF0F0F0;
    WritePalette(withWhite, dusk, night);
    ras::CArcIDRec::CSwitchFile whiteFile(PaletteBytes());
    CArcPal whitePal(whiteFile);
    whitePal.SelectPalette(whiteFile, SDisplayParams());
    // This is the chart's colour index 17, not the slot it was given.
    EXPECT_EQ(whitePal.m_whiteIndex, 17);

    // Other factors change the colours.
    SDisplayParams darker;
    darker.ePal = 1;
    darker.saturation = 1.0;
    darker.luminance = 0.5;
    pal.SelectPalette(file, darker);
    const CArcPal::SPaletteEntry& e = pal.m_palette[pal.m_map[0]];
    // day[0] is 4 + 8 + 5 = 17, so half the luminance must give a smaller sum. The last shift
    // needs no mask because the top byte of a COLORREF is 0.
    EXPECT_LT(e.red + e.green + e.blue, static_cast<int>((day[0] & 0xFF) + ((day[0] >> 8) & 0xFF) + (day[0] >> 16)));

    SDisplayParams unknown;
    // One past the last known type: it still has a name for messages, but selecting it fails.
    unknown.ePal = 6;
    EXPECT_EQ(CArcPal::PaletteName(unknown), L"Unknown");
    EXPECT_EQ(FailureOf([&] { pal.SelectPalette(file, unknown); }),
              std::make_pair(std::wstring(L"Unknown palette type"), std::wstring(L"dp.ePal(Unknown)")));
}

// The identifier record and hand-made sub-records.
std::vector<uint8_t> HandPalette(const std::vector<std::vector<uint8_t>>& records)
{
    // Builds a palette file in memory: a 48-byte identifier record, then the given sub-records
    // exactly as they are, so that damaged ones can be put in. A list that is to end properly
    // needs a last header of 8 zero bytes.
    const ras::CArcCreate::CRecID id(L"PAL", L"C", L"United Kingdom", 0, pvc::CDateTime::FromUtcFields(2020, 1, 1),
                                     pvc::CDateTime::FromUtcFields(2020, 1, 1));
    char header[48];
    id.Format(header, 6);
    std::vector<uint8_t> bytes(header, header + 48);
    for (const auto& r : records)
        bytes.insert(bytes.end(), r.begin(), r.end());
    return bytes;
}

TEST_F(ArcPalTest, MissingTablesAndDamagedSubRecords)
{
    // A day table only: dusk falls back to it.
    const std::vector<uint8_t> dayTable = {0, 1, 16, 0, 2, 0, 0, 0, 0, 10, 20, 30, 1, 200, 210, 220};
    ras::CArcIDRec::CSwitchFile dayOnly(HandPalette({dayTable, std::vector<uint8_t>(8, 0)}));
    CArcPal pal(dayOnly);
    SDisplayParams dusk;
    dusk.ePal = 3;
    pal.SelectPalette(dayOnly, dusk);
    ASSERT_EQ(pal.m_map.size(), 2u);
    EXPECT_EQ(pal.m_palette[pal.m_map[1]], (CArcPal::SPaletteEntry {200, 210, 220, gdix::kPaletteNoCollapse}));
    // Of (10, 20, 30) and (200, 210, 220) the second is nearer to white.
    EXPECT_EQ(pal.m_whiteIndex, 1);
    EXPECT_TRUE(pal.m_decode[0].empty());

    // A first header of length 0: nothing, the template as it is.
    ras::CArcIDRec::CSwitchFile nothing(HandPalette({std::vector<uint8_t>(8, 0), dayTable}));
    CArcPal empty(nothing);
    empty.SelectPalette(nothing, SDisplayParams());
    // The day table stands behind the ending header and is not read.
    EXPECT_EQ(empty.m_tableCount[1], 0);
    EXPECT_TRUE(empty.m_map.empty());
    EXPECT_EQ(empty.m_whiteIndex, 0);
    for (int i = 0; i < 256; ++i) {
        // The template holds red in the high byte, 0x00RRGGBB, the other way round from the
        // COLORREFs used for chart colours.
        const uint32_t c = gdix::kHalftonePalette[i];
        ASSERT_EQ(empty.m_palette[static_cast<size_t>(i)],
                  (CArcPal::SPaletteEntry {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                                           static_cast<uint8_t>(c), gdix::HalftonePaletteFlags(i)}))
            << i;
    }
    EXPECT_EQ(empty.m_palette[10], (CArcPal::SPaletteEntry {4, 4, 4, gdix::kPaletteNoCollapse}));

    // Damaged sub-records fail the read; a table numbered 4 is skipped.
    struct Row {
        const char* why;
        std::vector<uint8_t> record;
        const wchar_t* detail;
    };
    // The first length, 4, is below the 8 header bytes. The second record has room for (12 - 8) /
    // 4 = 1 entry but announces 2. The third leaves 4 bytes for a whole decode table. The fourth
    // is well formed, and its empty detail means that no failure is expected.
    const Row rows[] = {
        {"a sub-record shorter than its header", {0, 1, 4, 0, 0, 0, 0, 0}, L"Palette sub-record"},
        {"colour entries past the sub-record", {0, 1, 12, 0, 2, 0, 0, 0, 0, 1, 2, 3}, L"Colour table"},
        {"a decode table cut short", {255, 1, 12, 0, 0, 1, 0, 0, 7, 7, 7, 7}, L"Decode table"},
        {"a colour table numbered 4", {0, 4, 12, 0, 1, 0, 0, 0, 0, 1, 2, 3}, L""},
    };
    for (const Row& row : rows) {
        ras::CArcIDRec::CSwitchFile file(HandPalette({row.record, std::vector<uint8_t>(8, 0)}));
        // Construction alone is tested: the sub-records are checked on reading, before a palette
        // is selected.
        const auto failure = FailureOf([&] { CArcPal p(file); });
        EXPECT_EQ(failure.second, row.detail) << row.why;
    }
}

// A tile source over the entries the chart writer wrote.
class CWrittenTiles : public ras::CArcTileInfo {
public:
    CWrittenTiles(std::vector<uint8_t> data, std::vector<uint8_t> index) : m_data(std::move(data)), m_index(std::move(index)) {}
    // Looks a tile up in the index and returns a pointer into m_data, valid as long as this source
    // lives. Record n starts at byte 8 * n, with the length in bytes 2 and 3 and the offset in
    // bytes 4 to 7.
    const uint8_t* TileData(int32_t number, CArcTile& tile, size_t& length) override
    {
        tile.m_fromUpdate = false;
        const size_t at = static_cast<size_t>(number) * 8;
        // A record has to fit completely, so a tile number past the end, or a rest of fewer than 8
        // bytes, yields no data.
        if (at + 8 > m_index.size())
            return nullptr;
        length = static_cast<size_t>(m_index[at + 2] | m_index[at + 3] << 8);
        const uint32_t offset = static_cast<uint32_t>(rastest::Get32(m_index, at + 4));
        return m_data.data() + offset;
    }
    std::vector<uint8_t> m_data;
    std::vector<uint8_t> m_index;
};

// The decode table with its colour operands turned into palette slots.
CArcPal::DecodeTable Translated(const CArcPal::DecodeTable& table, const std::vector<uint8_t>& map)
{
    // Works on a copy, since the palette's own table must keep chart indices for the next
    // selection. With the slots put in beforehand, the decoder can write table bytes straight into
    // the pixels.
    CArcPal::DecodeTable out = table;
    for (auto& e : out) {
        if (e.empty())
            continue;
        // An index beyond the map falls back to slot 0 instead of reading past its end.
        const auto slot = [&map](uint8_t index) { return index < map.size() ? map[index] : uint8_t {0}; };
        // The kind decides which bytes are colours. In kind 4 bytes 2 and 3 are a count and must
        // stay as they are; kind 7 copies a row and has no colour.
        switch (e[0]) {
        case 1:
        case 2: e[1] = slot(e[1]); break;
        case 3: e[1] = slot(e[1]), e[2] = slot(e[2]); break;
        case 4: e[1] = slot(e[1]), e[4] = slot(e[4]); break;
        case 5: e[1] = slot(e[1]), e[2] = slot(e[2]); break;
        case 6: e[1] = slot(e[1]), e[2] = slot(e[2]), e[3] = slot(e[3]); break;
        default: break;
        }
    }
    return out;
}

// A computed picture instead of a scanned one, so that the test can work out any pixel again after
// decoding.
class CImage128 : public ras::CArcCreate {
public:
    CImage128() : CArcCreate(L"C") {}
    // Gives 0 to 127 for coordinates from 0 up, in a pattern with runs and changes. For (20, 7):
    // 140 + 2 * 13 + 1 * 1 = 167, and 167 % 128 = 39.
    static int Index(int32_t x, int32_t y) { return (x * 7 + (y / 3) * 13 + (x / 17) * (y / 5)) % 128; }
    // An overview pixel is the full-resolution pixel at six times its coordinates; the comparison
    // below uses the same factor.
    int GetPixel(int32_t x, int32_t y, bool full) override { return full ? Index(x, y) : Index(x * 6, y * 6); }
    void GetImageSize(int32_t& w, int32_t& h) override
    {
        w = 300;
        h = 200;
    }
};

// Writes both rasters, decodes them tile by tile and compares every pixel, including those beyond
// the image's edge.
TEST_F(ArcPalTest, EveryWrittenTileDecodesBackToItsIndices)
{
    const auto colours = Colours(128, 5);
    WritePalette(colours, colours, colours);
    ras::CArcIDRec::CSwitchFile file(PaletteBytes());
    CArcPal pal(file);
    pal.SelectPalette(file, SDisplayParams());
    CImage128 image;
    // Size and colour count are set before any tile is written.
    image.SetImageGeometry();
    image.SetColourCount(128);
    int32_t counter = 0;
    ASSERT_TRUE(image.WriteTiles(true, m_folder.Wide(""), counter));
    ASSERT_TRUE(image.WriteTiles(false, m_folder.Wide(""), counter));

    struct Level {
        const char* data;
        const char* index;
        int table;
        int width, height, factor;
    };
    // The overview is 300 / 6 = 50 wide and 200 / 6, rounded up, 34 high. It is read with decode
    // table 1.
    for (const Level& level : {Level {"C.chr", "C.chi", 0, 300, 200, 1}, Level {"C.lor", "C.loi", 1, 50, 34, 6}}) {
        CWrittenTiles source(EntryOf(m_folder.Wide(level.data)), EntryOf(m_folder.Wide(level.index)));
        const CArcPal::DecodeTable table = Translated(pal.m_decode[level.table], pal.m_map);
        source.m_decodeTable = &table;
        source.m_background = 250;
        // Rounds up: (300 + 127) / 128 = 3 columns and (200 + 127) / 128 = 2 rows, six tiles; the
        // overview needs one.
        const int across = (level.width + 127) / 128;
        const int down = (level.height + 127) / 128;
        for (int t = 0; t < across * down; ++t) {
            const int column = t % across;
            const int row = t / across;
            CArcTile tile;
            // Tiles at the right and lower edge are partly valid: the last column has 300 - 256 =
            // 44 columns, the last row 200 - 128 = 72 rows.
            tile.Init(t, column * 128, row * 128, 128, 128, std::min(128, level.width - column * 128),
                      std::min(128, level.height - row * 128), &source);
            ASSERT_TRUE(tile.Decode(false));
            ASSERT_TRUE(tile.m_hasImage) << level.data << " tile " << t;
            EXPECT_FALSE(tile.m_truncated);
            int wrong = 0;
            for (int y = 0; y < 128; ++y)
                for (int x = 0; x < 128; ++x) {
                    // Position in the whole raster, so that one formula serves all tiles.
                    const int gx = column * 128 + x, gy = row * 128 + y;
                    const uint8_t expected = gx < level.width && gy < level.height
                                                 ? pal.m_map[static_cast<size_t>(
                                                       CImage128::Index(gx * level.factor, gy * level.factor))]
                                                 : uint8_t {250};
                    // Mismatches are counted and checked once per tile, instead of up to 16384
                    // messages.
                    wrong += (*tile.m_pixels)[static_cast<size_t>(y * 128 + x)] != expected;
                }
            EXPECT_EQ(wrong, 0) << level.data << " tile " << t;
            EXPECT_FALSE(tile.Decode(false)) << "decoded once unless forced";
            EXPECT_TRUE(tile.Decode(true));
        }
    }
}

// Tiles from hand-made codes over a hand-made decode table.
class CHandTiles : public ras::CArcTileInfo {
public:
    // Hands out the same codes for any tile number. The pointer refers to code, so a tile must be
    // decoded before code is changed.
    const uint8_t* TileData(int32_t, CArcTile&, size_t& length) override
    {
        length = code.size();
        return code.data();
    }
    std::vector<uint8_t> code;
};

TEST(ArcTile, HandMadeCodes)
{
    // Every code starts without a meaning, so a code not set below makes the whole tile fail.
    CArcPal::DecodeTable table(256, std::vector<uint8_t> {0}); // empty entries
    table[1] = {1, 9, 0x00, 0x40};   // 16384 pixels of 9
    table[2] = {2, 5};               // a run of 5, count from the code
    table[3] = {3, 1, 2};
    table[4] = {4, 6, 126, 0, 7};    // 126 of 6, then 7
    table[5] = {5, 8, 3};            // a run of 8, then 3
    table[6] = {6, 4, 5, 6};
    table[7] = {7};                  // repeat the row above
    table[8] = {1, 1, 0x80, 0x00};   // one row of 1
    CHandTiles source;
    source.m_decodeTable = &table;
    source.m_background = 200;

    // Decodes before returning, as the next call replaces the shared codes. The results are read
    // from the tile's own pixels.
    const auto decode = [&](std::vector<uint8_t> code, int validColumns = 128, int validRows = 128) {
        source.code = std::move(code);
        CArcTile tile;
        tile.Init(0, 0, 0, 128, 128, validColumns, validRows, &source);
        tile.Decode(false);
        return tile;
    };
    const auto px = [](const CArcTile& t, int x, int y) { return (*t.m_pixels)[static_cast<size_t>(y * 128 + x)]; };

    // A row of kind 1, copied 127 times by kind 7.
    {
        // One row from code 8 and 127 copies make exactly 128 rows, so nothing is cut.
        const CArcTile t = decode({8, 7, 127});
        EXPECT_TRUE(t.m_hasImage);
        EXPECT_FALSE(t.m_truncated);
        EXPECT_EQ(px(t, 127, 127), 1);
    }
    // Kinds 3, 6 and 4, then a run that passes the end: filled to the end.
    {
        // Codes 3 and 6 write 2 + 3 pixels, 0 to 4. Kind 4 then covers 5 to 130 and puts its 7 at
        // 131, which is column 3 of row 1. Code 1 starts at 132 and asks for 16384 more than fit.
        const CArcTile t = decode({3, 6, 4, 1});
        EXPECT_TRUE(t.m_hasImage);
        EXPECT_TRUE(t.m_truncated);
        EXPECT_EQ(px(t, 0, 0), 1);
        EXPECT_EQ(px(t, 1, 0), 2);
        EXPECT_EQ(px(t, 2, 0), 4);
        EXPECT_EQ(px(t, 4, 0), 6);
        EXPECT_EQ(px(t, 127, 0), 6);
        EXPECT_EQ(px(t, 2, 1), 6) << "the last of kind 4's 126";
        EXPECT_EQ(px(t, 3, 1), 7) << "kind 4's extra pixel";
        EXPECT_EQ(px(t, 4, 1), 9);
        EXPECT_EQ(px(t, 127, 127), 9);
    }
    // Counts from the code: 0x80 is 129, bytes 0x01 0x00 are 256; kind 5
    // adds its extra pixel.
    {
        // A count byte from 0x80 up is taken from 257: 257 - 128 = 129 and 257 - 254 = 3. A lower
        // one is the high byte of a two-byte count, unlike the counts in the table, which have the
        // low byte first. The runs end at pixels 128, 384 and 387; the extra pixel is 388.
        const CArcTile t = decode({2, 0x80, 2, 0x01, 0x00, 5, 0xFE, 1});
        EXPECT_EQ(px(t, 127, 0), 5);
        EXPECT_EQ(px(t, 0, 1), 5) << "the 129th pixel";
        EXPECT_EQ(px(t, 0, 3), 5) << "the last of the 256";
        EXPECT_EQ(px(t, 1, 3), 8) << "kind 5: a run of 3";
        EXPECT_EQ(px(t, 3, 3), 8);
        EXPECT_EQ(px(t, 4, 3), 3) << "then its extra pixel";
        EXPECT_EQ(px(t, 5, 3), 9);
    }
    // Kind 7 in the first row writes nothing and takes no count byte: the 7
    // after it is a code byte again.
    {
        const CArcTile t = decode({7, 8, 7, 127});
        EXPECT_TRUE(t.m_hasImage);
        EXPECT_FALSE(t.m_truncated);
        EXPECT_EQ(px(t, 64, 100), 1);
    }
    // Kind 7 asking for more rows than are left is cut and marks truncated.
    {
        // 1 + 200 rows are asked for and 128 exist.
        const CArcTile t = decode({8, 7, 200});
        EXPECT_TRUE(t.m_hasImage);
        EXPECT_TRUE(t.m_truncated);
    }
    // A run past the end fills to the end and marks truncated.
    {
        const CArcTile t = decode({8, 1});
        EXPECT_TRUE(t.m_hasImage);
        EXPECT_TRUE(t.m_truncated);
        EXPECT_EQ(px(t, 127, 127), 9);
    }
    struct Bad {
        const char* why;
        std::vector<uint8_t> code;
    };
    // The second code list fills 1 + 5 = 6 rows and stops. The last has one code more than the 128
    // * 128 = 16384 pixels a tile holds, and each code would write at least one.
    for (const Bad& bad : {Bad {"an empty decode entry", {8, 200}}, Bad {"code ending early", {8, 7, 5}},
                           Bad {"a count cut off", {2}}, Bad {"longer than any tile", std::vector<uint8_t>(16385, 1)}}) {
        const CArcTile t = decode(bad.code);
        EXPECT_FALSE(t.m_hasImage) << bad.why;
        // A failed tile counts as decoded too; m_hasImage alone tells whether there is a picture.
        EXPECT_TRUE(t.m_decoded) << bad.why;
    }

    // Valid size: the rest is background.
    {
        // Code 1 fills all 16384 pixels with 9; what lies outside the valid 100 x 50 is then
        // background 200.
        const CArcTile t = decode({1}, 100, 50);
        EXPECT_EQ(px(t, 99, 49), 9);
        EXPECT_EQ(px(t, 100, 49), 200);
        EXPECT_EQ(px(t, 0, 50), 200);
    }
    // A negative tile number with a valid size of 0 x 0 is background everywhere.
    {
        CArcTile t;
        t.Init(-1, 0, 0, 128, 128, 0, 0, &source);
        t.Decode(false);
        EXPECT_TRUE(t.m_hasImage);
        // 16384 is 128 * 128, the whole tile.
        EXPECT_EQ(std::count(t.m_pixels->begin(), t.m_pixels->end(), 200), 16384);
    }
}

// Measures how far the picture reaches into a tile. The extent is the number of columns or rows
// that belong to it, not the last index: columns 0 to 99 give 100.
TEST(ArcTile, ContentExtentStopsAtTheDarkMargin)
{
    std::array<CArcPal::SPaletteEntry, 256> palette {};
    palette[1] = {200, 30, 30, 0}; // chart colour
    palette[2] = {40, 40, 40, 0};  // dark grey margin
    palette[3] = {0, 0, 0, 0};     // black beyond
    CArcPal::DecodeTable table(256, std::vector<uint8_t> {0});
    CHandTiles source;
    source.m_decodeTable = &table;
    struct Row {
        const char* why;
        int picture;   // columns (and rows) of chart colour
        int margin;    // then columns of dark grey; black after
        int expected;
    };
    for (const Row& row : {Row {"picture to column 99, no margin", 100, 0, 100},
                           Row {"a dark margin of 6 lines", 100, 6, 103},
                           Row {"the whole tile", 128, 0, 128}}) {
        source.code.clear();
        for (int y = 0; y < 128; ++y) {
            for (int x = 0; x < 128; ++x) {
                // The larger coordinate decides the colour, so the picture is a square in the
                // upper left corner and both directions must give the same extent.
                const int far = std::max(x, y);
                const uint8_t v = far < row.picture ? 1 : far < row.picture + row.margin ? 2 : 3;
                source.code.push_back(v);
            }
        }
        // One code per pixel: kind 1, slot v, count 1. That makes 16384 codes, just the longest
        // list a tile accepts.
        for (int v = 1; v <= 3; ++v)
            table[static_cast<size_t>(v)] = {1, static_cast<uint8_t>(v), 1, 0};
        CArcTile tile;
        tile.Init(0, 0, 0, 128, 128, 128, 128, &source);
        EXPECT_EQ(tile.ContentExtent(true, palette), row.expected) << row.why;
        EXPECT_EQ(tile.ContentExtent(false, palette), row.expected) << row.why;
    }
    CArcTile nothing;
    // Without a decode table the tile has no image, which is answered with -1 and not with an
    // extent of 0.
    source.m_decodeTable = nullptr;
    nothing.Init(0, 0, 0, 128, 128, 128, 128, &source);
    EXPECT_EQ(nothing.ContentExtent(true, palette), -1);
}

} // namespace

namespace {

// A tile of white with a one-pixel black line in column 50 and a red block.
class CDrawTiles : public ras::CArcTileInfo {
public:
    // Writes one code per pixel, row by row. The red block covers columns 80 to 111 and rows 16 to
    // 47, away from the line.
    CDrawTiles()
    {
        table.assign(256, std::vector<uint8_t> {0});
        table[1] = {1, 1, 1, 0}; // one white pixel (slot 1)
        table[2] = {1, 2, 1, 0}; // one black pixel (slot 2)
        table[3] = {1, 3, 1, 0}; // one red pixel (slot 3)
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                code.push_back(x == 50 ? 2 : (x >= 80 && x < 112 && y >= 16 && y < 48) ? 3 : 1);
        // Points into this object, so a copy would still refer to the table of the original.
        m_decodeTable = &table;
    }
    const uint8_t* TileData(int32_t, CArcTile&, size_t& length) override
    {
        length = code.size();
        return code.data();
    }
    CArcPal::DecodeTable table;
    std::vector<uint8_t> code;
};

// The slots stay the same for day and night and just their colours change, so one tile source
// serves both.
std::array<CArcPal::SPaletteEntry, 256> DrawPalette(bool night)
{
    std::array<CArcPal::SPaletteEntry, 256> palette {};
    palette[1] = night ? CArcPal::SPaletteEntry {40, 40, 40, 0} : CArcPal::SPaletteEntry {255, 255, 255, 0};
    palette[2] = {0, 0, 0, 0};
    palette[3] = night ? CArcPal::SPaletteEntry {90, 0, 0, 0} : CArcPal::SPaletteEntry {220, 30, 30, 0};
    return palette;
}

uint32_t PixelAt(const plat::gdi::DeviceContext& dc, int x, int y)
{
    const auto snapshot = dc.Snapshot();
    plat::gdi::ARGB colour = 0;
    snapshot->GetPixel(x, y, colour);
    // The alpha byte is dropped, so colours can be compared as 0xRRGGBB.
    return colour & 0xFFFFFF;
}

TEST(ArcTile, DrawnOneToOneShrunkAndEnlarged)
{
    rastest::CTempRegistry registry;
    qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportBsb");
    // An earlier test in the same process may have left a method behind, and then the setting
    // would not be read here.
    CArcTile::ForgetPrintingMethod();
    CDrawTiles source;
    const auto dayEntries = DrawPalette(false);
    const auto nightEntries = DrawPalette(true);
    const plat::gdi::LogicalPalette day(dayEntries.data(), dayEntries.size());
    const plat::gdi::LogicalPalette night(nightEntries.data(), nightEntries.size());
    const std::string pictures = std::string(QV_BINARY_DIR) + "/ras_tile_";

    // 1:1 on a screen surface: the slots' colours, and the setting untouched.
    {
        auto dc = plat::gdi::DeviceContext::CreateImage(128, 128);
        plat::gdi::SelectPalette(*dc, &day, false);
        plat::gdi::Graphics g(*dc);
        g.SetPageUnit(plat::gdi::Unit::Pixel);
        CArcTile tile;
        tile.Init(0, 0, 0, 128, 128, 128, 128, &source);
        // Draw decodes the tile itself; no Decode call is needed before it.
        tile.Draw(g);
        g.Flush();
        EXPECT_EQ(PixelAt(*dc, 50, 100), 0x000000u);
        EXPECT_EQ(PixelAt(*dc, 49, 100), 0xFFFFFFu);
        // Slot 3 of the day palette: 220, 30, 30 is DC 1E 1E.
        EXPECT_EQ(PixelAt(*dc, 90, 20), 0xDC1E1Eu);
        EXPECT_EQ(CArcTile::PrintingMethod(), 0) << "an unscaled screen draw never reads the setting";
        // Asked with false as the last argument, so that the check itself does not write the
        // setting it is looking for.
        EXPECT_EQ(qvx::CProfilePrivate(L"Printing").GetString(L"ARCS Printing Method", L"absent", false), L"absent");
        auto png = plat::gdi::DeviceContext::CreatePng(pictures + "day_128.png", 128, 128);
        plat::gdi::SelectPalette(*png, &day, false);
        plat::gdi::Graphics pg(*png);
        tile.Draw(pg);
        png->Close();
    }
    // Shrunk to 64 x 64: the one-pixel line stays black. Enlarged to 256.
    struct Row {
        int size;
        bool night;
        int lineX;
    };
    // Column 50 of 128 lands on 25 of 64. In 256 it becomes the two columns 100 and 101; day looks
    // at the first, night at the second. Two pixels to the left is background in all four cases.
    for (const Row& row : {Row {64, false, 25}, Row {64, true, 25}, Row {256, false, 100}, Row {256, true, 101}}) {
        auto dc = plat::gdi::DeviceContext::CreateImage(row.size, row.size);
        const plat::gdi::LogicalPalette& palette = row.night ? night : day;
        plat::gdi::SelectPalette(*dc, &palette, false);
        plat::gdi::Graphics g(*dc);
        CArcTile tile;
        tile.Init(0, 0, 0, row.size, row.size, 128, 128, &source);
        tile.Draw(g);
        g.Flush();
        EXPECT_EQ(PixelAt(*dc, row.lineX, row.size - 1), 0u) << row.size << " night " << row.night;
        const uint32_t background = row.night ? 0x282828u : 0xFFFFFFu;
        EXPECT_EQ(PixelAt(*dc, row.lineX - 2, row.size - 1), background) << row.size;
        const std::string name = pictures + (row.night ? "night_" : "day_") + std::to_string(row.size) + ".png";
        auto png = plat::gdi::DeviceContext::CreatePng(name, row.size, row.size);
        plat::gdi::SelectPalette(*png, &palette, false);
        plat::gdi::Graphics pg(*png);
        tile.Draw(pg);
        png->Close();
    }
    // The scaled draws above have read the setting by now.
    EXPECT_EQ(CArcTile::PrintingMethod(), 1);
    EXPECT_EQ(qvx::CProfilePrivate(L"Printing").GetString(L"ARCS Printing Method", L"absent", false), L"1")
        << "read with its default written back";

    // A printer page (PDF), and a tile without image drawn white.
    auto pdf = plat::gdi::DeviceContext::CreatePdf(pictures + "page.pdf", 300, 300);
    plat::gdi::SelectPalette(*pdf, &day, false);
    {
        // The inner scope ends the Graphics before the page is closed.
        plat::gdi::Graphics g(*pdf);
        CArcTile tile;
        tile.Init(0, 10, 10, 128, 128, 128, 128, &source);
        tile.Draw(g);
        EXPECT_TRUE(tile.m_hasImage);
    }
    pdf->Close();
    EXPECT_GT(std::filesystem::file_size(pictures + "page.pdf"), 500u);

    CDrawTiles broken;
    // 100 codes give 100 pixels, so decoding ends early and the tile has no image.
    broken.code.resize(100);
    auto dc = plat::gdi::DeviceContext::CreateImage(64, 64);
    plat::gdi::SelectPalette(*dc, &day, false);
    plat::gdi::Graphics g(*dc);
    // Black first, so that the white found below must have been painted by the tile and is not
    // just an empty surface.
    g.Clear(0xFF000000);
    CArcTile white;
    white.Init(0, 0, 0, 64, 64, 128, 128, &broken);
    white.Draw(g);
    g.Flush();
    EXPECT_EQ(PixelAt(*dc, 30, 30), 0xFFFFFFu);
    qvx::SetApplicationRegistryKey(L"");
}

// Every value of the printing method draws the pixels of method 1; the
// value is read once (0 is taken as 1) and written back when absent.
TEST(ArcTile, EveryPrintingMethodGivesThePixelsOfMethodOne)
{
    CDrawTiles source;
    const auto entries = DrawPalette(false);
    const plat::gdi::LogicalPalette palette(entries.data(), entries.size());
    // Leaves 10 pixels free around the tile. They are part of the snapshot, so painting outside
    // the target rectangle would count as a difference.
    const auto draw = [&](int width, int height) {
        auto dc = plat::gdi::DeviceContext::CreateImage(width + 20, height + 20);
        plat::gdi::SelectPalette(*dc, &palette, false);
        plat::gdi::Graphics g(*dc);
        CArcTile tile;
        tile.Init(0, 10, 10, width, height, 128, 128, &source);
        tile.Draw(g);
        g.Flush();
        return dc->Snapshot();
    };
    struct Size {
        int width, height;
    };
    const Size sizes[] = {{64, 64}, {256, 256}, {100, 60}};
    // Same order as sizes: picture i belongs to size i.
    std::vector<std::unique_ptr<plat::gdi::Bitmap>> expected;
    {
        // A registry of its own for the reference pictures, gone before the loop below sets up
        // others.
        rastest::CTempRegistry registry;
        qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportBsb");
        CArcTile::ForgetPrintingMethod();
        for (const Size& size : sizes)
            expected.push_back(draw(size.width, size.height));
        EXPECT_EQ(CArcTile::PrintingMethod(), 1) << "absent: the default";
        EXPECT_EQ(qvx::CProfilePrivate(L"Printing").GetString(L"ARCS Printing Method", L"absent", false), L"1");
        qvx::SetApplicationRegistryKey(L"");
    }
    // The line at column 50 survives the shrinking to 64 columns.
    plat::gdi::ARGB line = 0;
    // 10 is the free border and 25 is column 50 at half size.
    expected[0]->GetPixel(10 + 25, 40, line);
    EXPECT_EQ(line & 0xFFFFFF, 0u);

    struct Method {
        int setting;
        int kept;  // the value kept after the first scaled draw
        int later; // and after the setting changed to 7: a negative value is read again
    };
    // 0 is kept as 1, and 1 to 5 as they are. -3 is kept for the moment but does not stop the next
    // scaled draw from reading again, so it ends at 7.
    for (const Method& method : {Method {0, 1, 1}, Method {1, 1, 1}, Method {2, 2, 2}, Method {3, 3, 3},
                                 Method {4, 4, 4}, Method {5, 5, 5}, Method {-3, -3, 7}}) {
        rastest::CTempRegistry registry;
        qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportBsb");
        qvx::CProfilePrivate(L"Printing").SetInt(L"ARCS Printing Method", method.setting);
        // Without this the value kept from the previous row would be used and the new setting
        // ignored.
        CArcTile::ForgetPrintingMethod();
        for (size_t i = 0; i < std::size(sizes); ++i) {
            const auto got = draw(sizes[i].width, sizes[i].height);
            int differing = 0;
            for (int y = 0; y < got->Height(); ++y)
                for (int x = 0; x < got->Width(); ++x) {
                    plat::gdi::ARGB a = 0, b = 0;
                    got->GetPixel(x, y, a);
                    expected[i]->GetPixel(x, y, b);
                    // The comparison adds 0 or 1, so the sum is the number of differing pixels.
                    differing += (a & 0xFFFFFF) != (b & 0xFFFFFF);
                }
            EXPECT_EQ(differing, 0) << "method " << method.setting << " at " << sizes[i].width << " x "
                                    << sizes[i].height;
        }
        EXPECT_EQ(CArcTile::PrintingMethod(), method.kept) << method.setting;
        // Kept for the process: a changed setting is not read again.
        qvx::CProfilePrivate(L"Printing").SetInt(L"ARCS Printing Method", 7);
        // Drawn for its effect on the kept method; the picture is not needed. It has to be a
        // scaled size, as an unscaled screen draw does not read the setting.
        draw(64, 64);
        EXPECT_EQ(CArcTile::PrintingMethod(), method.later) << method.setting;
        qvx::SetApplicationRegistryKey(L"");
    }

    // Method 3 onto a printer page (PDF), scaled by the page's transform.
    rastest::CTempRegistry registry;
    qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportBsb");
    qvx::CProfilePrivate(L"Printing").SetInt(L"ARCS Printing Method", 3);
    CArcTile::ForgetPrintingMethod();
    const std::string page = std::string(QV_BINARY_DIR) + "/ras_tile_page_method3.pdf";
    auto pdf = plat::gdi::DeviceContext::CreatePdf(page, 300, 300);
    ASSERT_NE(pdf, nullptr);
    plat::gdi::SelectPalette(*pdf, &palette, false);
    {
        plat::gdi::Graphics g(*pdf);
        // The tile's 256 units become 192 on the page and its corner at 20 moves to 15, so the
        // transform takes part in the scaling as well.
        g.ScaleTransform(0.75f, 0.75f);
        CArcTile tile;
        tile.Init(0, 20, 20, 256, 256, 128, 128, &source);
        tile.Draw(g);
        EXPECT_TRUE(tile.m_hasImage);
    }
    EXPECT_EQ(pdf->Close(), plat::gdi::Status::Ok);
    EXPECT_EQ(CArcTile::PrintingMethod(), 3);
    EXPECT_GT(std::filesystem::file_size(page), 500u);
    // Leaves no method behind for tests that run later in this process.
    CArcTile::ForgetPrintingMethod();
    qvx::SetApplicationRegistryKey(L"");
}

} // namespace
