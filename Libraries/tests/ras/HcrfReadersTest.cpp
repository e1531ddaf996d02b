/*
 * Checks the readers of chart entries against two kinds of input: entries made by the chart
 * writer, which must read back with the same values, and byte strings built or edited by hand,
 * which reach edge cases and refusals. The fixture provides a temporary folder and registry; small
 * helpers put raw bytes into an entry, fetch them again, or append a checksum. Most tests write an
 * entry first and then construct a reader on it, since the readers do their parsing and report
 * malformed records while being constructed. Hand edits rely on fixed record offsets, so they must
 * follow any change of the record layout.
 */
#include <ras/ArcPanelHdr.h>
#include <ras/CodeTables.h>
#include <ras/ChartHeader.h>
#include <ras/HcrfFields.h>
#include <ras/PanelNoteContainer.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <env/Exception.h>
#include <plat/Locale.h>
#include <qvx/AppRegistry.h>
#include <qvx/Crc32.h>
#include <ras/ArcCreate.h>
#include <ras/ArcMultiFile.h>
#include <ras/ArcPal.h>
#include <ras/FixedWidth.h>
#include <ras/NativeFormat.h>

#include <qvtest/ras/MinimalChart.h>
#include "RasTestSupport.h"

namespace {

using rastest::FailureOf;
using ras::CArcMultiFile;
using ras::CChartHeader;
using ras::CMultiFile;

// Create mode lets a test put the same entry repeatedly; the loops below depend on the new bytes
// replacing the old ones.
constexpr uint32_t kHcrfWriter = CMultiFile::modeCreate | CMultiFile::shareExclusive | CMultiFile::modeReadWrite;
// The three bytes that end a record. Tests append this mark to close a record, or leave it out to
// provoke a refusal.
const std::string kMark("\x0B\x0D\x0A", 3);

void PutEntry(const std::wstring& name, const std::string& bytes)
{
    CArcMultiFile entry(name, kHcrfWriter, false);
    // With no bytes the write is skipped, but the entry is still created and closed, so it exists
    // with length 0.
    if (!bytes.empty())
        entry.Write(bytes.data(), bytes.size());
    entry.Close();
}

std::string GetEntry(const std::wstring& name)
{
    CArcMultiFile entry(name, CMultiFile::modeRead | CMultiFile::shareDenyWrite, false);
    // The string gets the entry's full length before the read, because Read fills existing storage
    // and does not grow it.
    std::string bytes(static_cast<size_t>(entry.GetLength()), '\0');
    entry.Read(bytes.data(), bytes.size());
    return bytes;
}

// The identifier record as the chart writer formats it.
std::string Identifier(const wchar_t* type, int recordCount, int lastPanel = 0)
{
    const ras::CArcCreate::CRecID id(type, L"GB1267", L"United Kingdom", lastPanel,
                                     pvc::CDateTime::FromUtcFields(2018, 11, 2), pvc::CDateTime::FromUtcFields(2019, 3, 14));
    // The record takes exactly 48 bytes and is copied by length, not as a terminated string. Its
    // last three bytes are the mark, which is why tests cut at 45 to remove it.
    char buffer[48];
    id.Format(buffer, recordCount);
    return std::string(buffer, 48);
}

TEST(HcrfFields, ConversionsOfFixedWidthFields)
{
    EXPECT_EQ(hcrf::ReadTextField("AB  ", 4), L"AB");
    EXPECT_EQ(hcrf::ReadTextField("  x ", 4), L"  x") << "leading blanks stay";
    EXPECT_EQ(hcrf::ReadTextField("\xE9t\xE9", 3), L"\u00E9t\u00E9") << "the 8-bit code page";
    EXPECT_EQ(hcrf::ReadTextField("abc", 0), L"");
    struct IntRow {
        const char* text;
        size_t width;
        int32_t value;
    };
    // The width ends the field even when more digits follow, so "12345" with width 3 gives 123.
    // Text without digits gives 0, and a number too large for the type stops at INT32_MAX instead
    // of wrapping.
    for (const IntRow& row : {IntRow {" -12x", 5, -12}, IntRow {"+007", 4, 7}, IntRow {"abc", 3, 0},
                              IntRow {"12345", 3, 123}, IntRow {"99999999999", 11, INT32_MAX}})
        EXPECT_EQ(hcrf::ReadIntField(row.text, row.width), row.value) << row.text;
    struct RealRow {
        const char* text;
        size_t width;
        double value;
    };
    // Reading stops at the first character that cannot belong to the number, so "1.25xyz" gives
    // 1.25, while a blank or purely alphabetic field gives 0.
    for (const RealRow& row : {RealRow {"2.000", 5, 2.0}, RealRow {" -1.5e2", 7, -150.0},
                               RealRow {"+5.0000000000000000e-01", 23, 0.5}, RealRow {"abc", 3, 0.0},
                               RealRow {"1.25xyz", 7, 1.25}, RealRow {"     ", 5, 0.0}})
        EXPECT_DOUBLE_EQ(hcrf::ReadRealField(row.text, row.width), row.value) << row.text;

    // The field holds only a day; the reader sets the time to 12 hours.
    EXPECT_EQ(hcrf::ReadDateField("20210714"), pvc::CDateTime::FromUtcFields(2021, 7, 14, 12));
    // The first four digits are the year and the other five the number, so 202103345 splits into
    // 2021 and 03345.
    EXPECT_EQ(hcrf::ReadNoticeNumberField("202103345"), pvc::CNoticesToMarinersNumber(2021, 3345));

    // The last five digits are thousandths of a minute; latitude has two digits of degrees before
    // them and longitude three. "+5030500" is 50 degrees and 30.500 minutes, and "-00415250" is 4
    // degrees and 15.250 minutes west.
    const pvc::CGeoPoint p = hcrf::ReadLatLonFields("+5030500", "-00415250");
    EXPECT_NEAR(p.Lat(), 50.0 + 30.5 / 60.0, 1e-12);
    EXPECT_NEAR(p.Lon(), -(4.0 + 15.25 / 60.0), 1e-12);
    // A null latitude is accepted and leaves 0, so a longitude can be read alone.
    const pvc::CGeoPoint lonOnly = hcrf::ReadLatLonFields(nullptr, "+17300000");
    EXPECT_EQ(lonOnly.Lat(), 0.0);
    EXPECT_EQ(lonOnly.Lon(), 173.0);
    EXPECT_TRUE(hcrf::IsEOR("\x0B\x0D\x0A", 3));
    // The bytes are the same, but with only two of them available the mark does not count.
    EXPECT_FALSE(hcrf::IsEOR("\x0B\x0D\x0A", 2));
}

// What the catalogue reads besides the chart files' fields: CRCs in
// hexadecimal, positions under their catalogue name, country codes through
// code table 0, and the CD's file and folder names.
TEST(HcrfFields, CatalogueFieldsAndNames)
{
    struct HexRow {
        const char* text;
        size_t width;
        uint32_t value;
    };
    // Both letter cases and leading blanks are accepted. Reading ends at the first character that
    // is not a hexadecimal digit, so "12G4" gives 0x12, or at the width, so four characters of
    // "12345678" give 0x1234.
    for (const HexRow& row : {HexRow {"1A2b3C4d", 8, 0x1A2B3C4Du}, HexRow {"  ff    ", 8, 0xFFu}, HexRow {"FFFFFFFF", 8, 0xFFFFFFFFu},
                              HexRow {"        ", 8, 0u}, HexRow {"12G4", 4, 0x12u}, HexRow {"12345678", 4, 0x1234u},
                              HexRow {"xyz", 3, 0u}})
        EXPECT_EQ(hcrf::ReadHexField(row.text, row.width), row.value) << row.text;

    // 500 thousandths of a minute are 30 seconds.
    for (const pvc::CGeoPoint& p :
         {hcrf::ReadPositionField("-5030500", "+00100000"), hcrf::ReadLatLonFields("-5030500", "+00100000")}) {
        EXPECT_NEAR(p.Lat(), -50.508333, 1e-6);
        // The sign covers degrees and minutes together. Applying it to the degrees alone would
        // give -49.49 instead of -50.51.
        EXPECT_NEAR(p.Lat(), -(50.0 + 30.0 / 60.0 + 30.0 / 3600.0), 1e-12);
        EXPECT_EQ(p.Lon(), 1.0);
    }

    EXPECT_EQ(hcrf::LookUpCode(0, "GB", 2), L"United Kingdom");
    // This text comes from the table itself, where ZZ is listed; it is not the fallback, as the
    // next check shows.
    EXPECT_EQ(hcrf::LookUpCode(0, "ZZ", 2), L"Unknown");
    EXPECT_EQ(hcrf::LookUpCode(0, "Q9", 2), L"Q9") << "an unlisted code is itself";

    struct NameRow {
        int index;
        const wchar_t* name;
    };
    // Indexes 11 and 12 lie inside the table but have no name, while -1 and 24 lie just outside
    // it; all four give an empty string. The entries .P and .N are incomplete by themselves, since
    // a panel number has to follow.
    for (const NameRow& row :
         {NameRow {0, L".CHR"}, NameRow {1, L".P"}, NameRow {2, L".N"}, NameRow {3, L".PAL"}, NameRow {4, L".HDR"},
          NameRow {5, L".CHI"}, NameRow {6, L".LOR"}, NameRow {7, L".LOI"}, NameRow {8, L".UPR"}, NameRow {9, L".UPI"},
          NameRow {10, L".TXT"}, NameRow {11, L""}, NameRow {12, L""}, NameRow {13, L"CHART.PTR"},
          NameRow {14, L"CHART.CAT"}, NameRow {15, L"PLAN.CAT"}, NameRow {16, L"README.CDV"}, NameRow {17, L"HCRF_A"},
          NameRow {18, L"HCRF_B"}, NameRow {19, L"HCRF_Z"}, NameRow {20, L"TEMP_NM/"}, NameRow {21, L"CHARTCAT/"},
          NameRow {22, L"GENERAL/"}, NameRow {23, L"RASCHTS/"}, NameRow {-1, L""}, NameRow {24, L""}})
        EXPECT_EQ(hcrf::GetName(row.index), row.name) << row.index;
    // Ties the named constant to row 21 of the table above, so the two cannot drift apart
    // unnoticed.
    EXPECT_EQ(hcrf::GetName(hcrf::kNameChartCatFolder), L"CHARTCAT/");
}

// A creator of a small chart image for the tile entries.
class CTileSource : public ras::CArcCreate {
public:
    CTileSource() : CArcCreate(L"GB1267") {}
    // Blocks of 40 by 30 pixels cycle through the values 0 to 2, which fits the colour count of 3
    // set in WriteChart. Column 85 and row 65 give 2 + 2 = 4, and so 1.
    int GetPixel(int32_t column, int32_t row, bool) override { return (column / 40 + row / 30) % 3; }
    void GetImageSize(int32_t& w, int32_t& h) override
    {
        // With tiles of 128 pixels, 300 by 200 needs 3 tiles across and 2 down. WriteChart passes
        // the same 3 and 2 to the header, so these numbers must change together.
        w = 300;
        h = 200;
    }
};

class HcrfReadersTest : public ::testing::Test {
protected:
    // The fixture's members are constructed before SetUp runs and destroyed after TearDown, so the
    // temporary registry is there for both calls.
    void SetUp() override { qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportBsb"); }
    void TearDown() override { qvx::SetApplicationRegistryKey(L""); }

    // Header and tiles as the chart writer writes them.
    void WriteChart()
    {
        ras::CArcCreate::CFileHDR hdr(L"GB1267", L"United Kingdom", 1, pvc::CDateTime::FromUtcFields(2018, 11, 2),
                                      pvc::CDateTime::FromUtcFields(2019, 3, 14));
        hdr.SetDescription(L"Soundings in metres");
        // The numbers read back below as overview divisor 200, raster dividend 1200, then 3 by 2
        // tiles and 1 by 1 overview tiles.
        hdr.Write(m_folder.Wide(""), L"Plymouth Sound", 200, 1200, 3, 2, 1, 1);
        CTileSource tiles;
        tiles.SetImageGeometry();
        tiles.SetColourCount(3);
        int32_t counter = 0;
        // A failing ASSERT returns only from this helper, not from the test that called it. It
        // also requires the helper to return void. One counter runs through both calls.
        ASSERT_TRUE(tiles.WriteTiles(true, m_folder.Wide(""), counter));
        ASSERT_TRUE(tiles.WriteTiles(false, m_folder.Wide(""), counter));
    }
    std::wstring Entry(const char* name) const { return m_folder.Wide(name); }

    rastest::CTempRegistry m_registry;
    rastest::CTempFolder m_folder;
};

TEST_F(HcrfReadersTest, HeaderReadsBackWhatTheWriterWrote)
{
    WriteChart();
    const CChartHeader header(m_folder.Wide(""), L"GB1267", true);
    EXPECT_EQ(header.m_recordType, L"HDR");
    EXPECT_EQ(header.m_country, L"United Kingdom");
    EXPECT_EQ(header.m_chartNumber, L"GB1267");
    EXPECT_EQ(header.m_firstDate, pvc::CDateTime::FromUtcFields(2018, 11, 2, 12)) << "midday UTC";
    EXPECT_EQ(header.m_secondDate, pvc::CDateTime::FromUtcFields(2019, 3, 14, 12));
    EXPECT_EQ(header.m_panelNumber, 1) << "the last panel's number";
    EXPECT_EQ(header.m_version, 200);
    EXPECT_EQ(header.m_recordCount, 3);
    // The position just behind the identifier record, whose 48 bytes include its mark.
    EXPECT_EQ(header.m_endPosition, 48u);
    EXPECT_EQ(header.m_title, L"Plymouth Sound");
    EXPECT_EQ(header.m_overviewDivisor, 200);
    EXPECT_EQ(header.m_rasterDividend, 1200);
    // The factor is the dividend over the divisor: 1200 / 200 = 6.
    EXPECT_EQ(header.GetOverviewFactor(), 6);
    EXPECT_EQ(header.m_tilesAcross, 3);
    EXPECT_EQ(header.m_tilesDown, 2);
    EXPECT_EQ(header.m_overviewTilesAcross, 1);
    EXPECT_EQ(header.m_overviewTilesDown, 1);
    EXPECT_EQ(header.m_explanatoryText, "Soundings in metres");
    EXPECT_TRUE(header.m_firstCountry.empty()) << "a blank country code";

    // Panel numbers are written with two digits, so 3 becomes P03. With -1 no number is appended,
    // and index 11, which has an empty name, leaves just the path and chart number.
    EXPECT_EQ(header.InternalFileName(CChartHeader::kPanelHeader, 3), m_folder.Wide("GB1267.P03"));
    EXPECT_EQ(header.InternalFileName(CChartHeader::kPanelNotes, 12), m_folder.Wide("GB1267.N12"));
    EXPECT_EQ(header.InternalFileName(CChartHeader::kUpdateIndex, -1), m_folder.Wide("GB1267.UPI"));
    EXPECT_EQ(header.InternalFileName(11, -1), m_folder.Wide("GB1267"));
}

TEST_F(HcrfReadersTest, RecordFailuresNameWhatWentWrong)
{
    // The problem texts are compared literally, so the language is fixed for the length of this
    // test.
    plat::locale::CScopedLocale english(plat::locale::EnglishUS());
    const std::wstring hdr = Entry("C.hdr");
    const std::string id = Identifier(L"HDR", 3);
    // A general record of 153 bytes: 150 zeros as neutral field contents, then the mark in the
    // last three places.
    std::string general(153, '0');
    general.replace(150, 3, kMark);
    const std::string trailer = std::string("000000000Quarvane") + kMark;

    struct Row {
        const char* why;
        std::string bytes;
        const wchar_t* problem;
        std::wstring detail;
    };
    // Five more bytes before the mark make this identifier 45 + 5 + 3 = 53 bytes long. The reader
    // has to search for the mark instead of expecting it at byte 45.
    std::string extended = id.substr(0, 45) + "EXTRA" + kMark;
    // The failing rows break the entry at successively later records, so each one gets past the
    // checks of those before it. For short records the detail begins with the bytes found, as in
    // 20 or 100. An empty problem and detail mean that the header must read.
    const Row rows[] = {
        {"a short identifier record", id.substr(0, 20), L"Unexpected record format", L"20 != sizeof(hcrf::IdentRec_t)"},
        {"an identifier record without any mark", id.substr(0, 45) + "xyzw" + general.substr(0, 20),
         L"Unexpected record format", L"Extended Chart/File Identifier Record - hcrf::ScanPastEOR() failed"},
        {"a header cut inside the general record", id + general.substr(0, 100), L"Unexpected record size in file",
         L"100 != sizeof(hcrf::GenInfoRec_t)"},
        {"no mark after the explanatory text", id + general + "text without end", L"Unexpected record size in file",
         L"!hcrf::ScanPastEOR(&file)"},
        {"no trailer", id + general + kMark + "short", L"Unexpected record size in file", L"Trailer record"},
        {"an extended identifier record", extended + general + kMark + trailer, L"", L""},
        {"an empty explanatory text", id + general + kMark + trailer, L"", L""},
    };
    for (const Row& row : rows) {
        PutEntry(hdr, row.bytes);
        const auto [problem, detail] = FailureOf([&] { CChartHeader header(m_folder.Wide(""), L"C", true); });
        EXPECT_EQ(problem, row.problem) << row.why;
        EXPECT_EQ(detail, row.detail) << row.why;
    }
    // Reads what the last row of the loop left in the entry. A row added behind it would change
    // what is checked here.
    const CChartHeader header(m_folder.Wide(""), L"C", true);
    EXPECT_EQ(header.m_explanatoryText, "");
    PutEntry(hdr, extended + general + kMark + trailer);
    EXPECT_EQ(CChartHeader(m_folder.Wide(""), L"C", true).m_endPosition, 48u + 5) << "behind the later mark";
}

TEST_F(HcrfReadersTest, TileChecksumsAndTheirRefusals)
{
    WriteChart();
    const CChartHeader header(m_folder.Wide(""), L"GB1267", true);
    uint32_t indexCrc = 0;
    uint32_t dataCrc = 0;
    // Both checksums come back through the reference arguments; the result is compared below with
    // what the writer stored.
    header.VerifyInternalFiles(indexCrc, dataCrc, true, false);
    const std::string chi = GetEntry(Entry("GB1267.chi"));
    const std::string chr = GetEntry(Entry("GB1267.chr"));
    // The last four bytes of an entry hold the checksum of the bytes before them.
    EXPECT_EQ(indexCrc, static_cast<uint32_t>(rastest::Get32(std::vector<uint8_t>(chi.begin(), chi.end()), chi.size() - 4)));
    EXPECT_EQ(dataCrc, static_cast<uint32_t>(rastest::Get32(std::vector<uint8_t>(chr.begin(), chr.end()), chr.size() - 4)));
    EXPECT_NE(dataCrc, 0u);

    // One changed tile byte.
    std::string damaged = chr;
    // Exclusive-or with 0x40 flips one bit, so the byte differs whatever it held, while the stored
    // checksum stays as it was.
    damaged[10] = static_cast<char>(damaged[10] ^ 0x40);
    PutEntry(Entry("GB1267.chr"), damaged);
    // The refusal spells the file as the header builds its name, GB1267.CHR, although the test
    // wrote it as GB1267.chr.
    EXPECT_EQ(FailureOf([&] { header.VerifyInternalFiles(indexCrc, dataCrc, false, false); }),
              std::make_pair(std::wstring(L"An internal file has a CRC inconsistency"), Entry("GB1267.CHR")));
    // The intact tiles go back first, so the next refusal can only come from the index.
    PutEntry(Entry("GB1267.chr"), chr);

    // A tile index entry longer than any tile.
    std::string longEntry = chi;
    // Bytes 2 and 3 of an index entry are its length, low byte first: 0x01 + 0x41 * 256 = 16641.
    longEntry[2] = 0x01;
    longEntry[3] = 0x41; // 16641 bytes
    // The checksum is renewed over the changed index. Otherwise the call would stop at a checksum
    // error and never reach the length, and the expected refusal names the tile file, not the
    // index.
    const uint32_t crc = qvx::UpdateCrc32(0, longEntry.data(), longEntry.size() - 4);
    for (int i = 0; i < 4; ++i)
        longEntry[longEntry.size() - 4 + i] = static_cast<char>(crc >> (8 * i));
    PutEntry(Entry("GB1267.chi"), longEntry);
    EXPECT_EQ(FailureOf([&] { header.VerifyInternalFiles(indexCrc, dataCrc, false, false); }),
              std::make_pair(std::wstring(L"An internal file could not be read correctly"), Entry("GB1267.CHR")));
    PutEntry(Entry("GB1267.chi"), chi);

    // A chart without an overview index.
    rastest::CTempFolder other;
    {
        ras::CArcCreate::CFileHDR hdr(L"X", L"United Kingdom", 0, pvc::CDateTime::FromUtcFields(2018, 11, 2),
                                      pvc::CDateTime::FromUtcFields(2019, 3, 14));
        hdr.Write(other.Wide(""), L"X", 200, 1200, 1, 1, 1, 1);
        // Index of exactly its checksum: no tiles, both checksums 0.
        PutEntry(other.Wide("X.chi"), std::string(4, '\0'));
        PutEntry(other.Wide("X.chr"), std::string(4, '\0'));
        PutEntry(other.Wide("X.lor"), std::string(4, '\0'));
    }
    const CChartHeader empty(other.Wide(""), L"X", true);
    EXPECT_EQ(FailureOf([&] { empty.VerifyInternalFiles(indexCrc, dataCrc, false, false); }),
              std::make_pair(std::wstring(L"An internal file is missing"), other.Wide("X.LOI")));
    PutEntry(other.Wide("X.loi"), std::string(4, '\0'));
    // Both start at 1, so finding 0 afterwards proves that the call set them.
    indexCrc = dataCrc = 1;
    empty.VerifyInternalFiles(indexCrc, dataCrc, true, true);
    EXPECT_EQ(indexCrc, 0u);
    EXPECT_EQ(dataCrc, 0u);
}

// Builds one index entry of 8 bytes: column, row, a 16-bit length and a 32-bit offset into the
// tile data, both low byte first. Column 1, row 0, length 5 and offset 3 become 01 00 05 00 03 00
// 00 00.
std::string IndexEntry(uint8_t column, uint8_t row, uint16_t length, uint32_t offset)
{
    std::string e(8, '\0');
    e[0] = static_cast<char>(column);
    e[1] = static_cast<char>(row);
    e[2] = static_cast<char>(length);
    e[3] = static_cast<char>(length >> 8);
    for (int i = 0; i < 4; ++i)
        e[4 + i] = static_cast<char>(offset >> (8 * i));
    return e;
}

// Appends the checksum of the given bytes, low byte first, as the verifier expects at the end of a
// tile file or an index.
std::string WithCrc(std::string bytes)
{
    const uint32_t crc = qvx::UpdateCrc32(0, bytes.data(), bytes.size());
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>(crc >> (8 * i)));
    return bytes;
}

TEST_F(HcrfReadersTest, CombinedChecksumsPutTheUpdateTilesInPlace)
{
    ras::CArcCreate::CFileHDR hdr(L"U", L"United Kingdom", 0, pvc::CDateTime::FromUtcFields(2018, 11, 2),
                                  pvc::CDateTime::FromUtcFields(2019, 3, 14));
    hdr.Write(m_folder.Wide(""), L"U", 200, 1200, 3, 1, 1, 1);
    // Three base tiles "aaa", "bb", "cccc"; the update replaces tile (1, 0)
    // with "UUUUU" and carries a tile (9, 9) that matches no base tile.
    PutEntry(Entry("U.chr"), WithCrc("aaabbcccc"));
    // Offsets run on from the lengths: 3 bytes at 0, 2 at 3 and 4 at 5, which accounts for the 9
    // bytes of tile data.
    PutEntry(Entry("U.chi"), WithCrc(IndexEntry(0, 0, 3, 0) + IndexEntry(1, 0, 2, 3) + IndexEntry(2, 0, 4, 5)));
    PutEntry(Entry("U.lor"), WithCrc("z"));
    PutEntry(Entry("U.loi"), WithCrc(IndexEntry(0, 0, 1, 0)));
    PutEntry(Entry("U.upr"), WithCrc("xxUUUUU"));
    // The unmatched tile stands first, so a replacement found by its place in the list would pick
    // the wrong one; tiles have to be matched by column and row.
    PutEntry(Entry("U.upi"), WithCrc(IndexEntry(9, 9, 2, 0) + IndexEntry(1, 0, 5, 2)));

    const CChartHeader header(m_folder.Wide(""), L"U", true);
    uint32_t indexCrc = 0;
    uint32_t dataCrc = 0;
    header.VerifyInternalFiles(indexCrc, dataCrc, true, false);
    EXPECT_EQ(dataCrc, qvx::UpdateCrc32(0, "aaabbcccc", 9)) << "without combined: the base pair's checksums";
    header.VerifyInternalFiles(indexCrc, dataCrc, true, true);
    // The longer tile moves the ones behind it. Tile (2, 0) goes from offset 5 to 3 + 5 = 8, and
    // the data grows from 9 to 12 bytes. Tile (9, 9) appears in neither checksum.
    const std::string combinedIndex = IndexEntry(0, 0, 3, 0) + IndexEntry(1, 0, 5, 3) + IndexEntry(2, 0, 4, 8);
    EXPECT_EQ(indexCrc, qvx::UpdateCrc32(0, combinedIndex.data(), combinedIndex.size()));
    EXPECT_EQ(dataCrc, qvx::UpdateCrc32(0, "aaaUUUUUcccc", 12));

    // A damaged update pair is refused like the base pair.
    PutEntry(Entry("U.upr"), "xxUUUUU0000");
    EXPECT_EQ(FailureOf([&] { header.VerifyInternalFiles(indexCrc, dataCrc, true, true); }).first,
              L"An internal file has a CRC inconsistency");
}

// A sub-panel whose geographic-to-pixel polynomial puts a pixel at every
// 10 seconds of arc east of 0 and south of 50 N.
ras::CArcCreate::CSubPanel LinearSubPanel(const std::vector<std::pair<double, double>>& outline)
{
    ras::CArcCreate::CSubPanel s;
    s.name = L"Main panel";
    s.projectionCode = L"MC";
    s.ellipsoidName = L"WGS 84";
    s.semiMajorAxis = 6378137.0;
    s.eccentricitySquared = 0.00669437999013;
    s.scale = 25000;
    s.datumCode = L"WGD";
    s.depthUnits = L"Metres";
    s.depthDatum = L"Mean Lower Low Water";
    s.projectionReference.Set(50.5, 0.0);
    // The shift is held in degrees, hence the division of minutes by 60.
    s.manualShift.Set(1.5 / 60.0, -0.25 / 60.0);
    // Coordinates go in as seconds of arc, and 180000 is 50 degrees times 3600. The point 49.9 N,
    // 0.1 E is 360 seconds east and 360 south of the origin, which at 0.1 pixel a second gives
    // pixel (36, 36). The negative latitude coefficient makes rows grow southwards.
    s.nativeGeoToPixel.SetShift(true, 0.0, 180000.0);
    s.nativeGeoToPixel.SetCoefficient(0, 1, 0.1);
    s.nativeGeoToPixel.SetCoefficient(1, 2, -0.1);
    s.nativeGeoToPixel.SetValid();
    // The inverse of the polynomial above, 10 seconds a pixel: row 36 gives -360 + 180000 = 179640
    // seconds, which is 49.9 degrees. The two must be changed together.
    s.nativePixelToGeo.SetShift(false, 0.0, 180000.0);
    s.nativePixelToGeo.SetCoefficient(0, 1, 10.0);
    s.nativePixelToGeo.SetCoefficient(1, 2, -10.0);
    s.nativePixelToGeo.SetValid();
    for (const auto& [lat, lon] : outline) {
        pvc::CGeoPoint q;
        q.Set(lat, lon);
        s.outline.push_back(q);
    }
    return s;
}

void WritePanel(const std::wstring& folder, const std::vector<ras::CArcCreate::CSubPanel>& subPanels)
{
    // The count is passed to the constructor and the list assigned afterwards, so the count is
    // taken from the same vector to keep them in agreement.
    ras::CArcCreate::CFilePxx data(L"P", 0, static_cast<int32_t>(subPanels.size()), L"United Kingdom", 0,
                                   pvc::CDateTime::FromUtcFields(2018, 11, 2),
                                   pvc::CDateTime::FromUtcFields(2019, 3, 14));
    data.subPanels = subPanels;
    data.Write(folder);
}

// Corners run clockwise from the north-west, and 0.1 degree is 360 seconds or 36 pixels. The
// second square repeats the two corners at longitude 0.1 exactly, which gives the merge tests
// their shared edge.
const std::vector<std::pair<double, double>> kSquareA = {{50.0, 0.0}, {50.0, 0.1}, {49.9, 0.1}, {49.9, 0.0}};
const std::vector<std::pair<double, double>> kSquareB = {{50.0, 0.1}, {50.0, 0.2}, {49.9, 0.2}, {49.9, 0.1}};

TEST_F(HcrfReadersTest, PanelHeaderReadsBackTheWrittenSubPanels)
{
    auto first = LinearSubPanel(kSquareA);
    auto second = LinearSubPanel(kSquareB);
    // The second sub-panel takes the other path at several points: another projection, a datum
    // that is not WGS 84, and its own pair of WGS 84 polynomials.
    second.projectionCode = L"TC";
    second.extraParameter = 0.9996;
    second.wgs84GeoToPixel = second.nativeGeoToPixel;
    second.wgs84PixelToGeo = second.nativePixelToGeo;
    second.datumCode = L"OGB";
    WritePanel(m_folder.Wide(""), {first, second});

    const ras::CArcPanelHdr panel(m_folder.Wide("P.P00"), true, ras::CNativeFormat::BSB);
    EXPECT_EQ(panel.m_recordType, L"P00");
    EXPECT_EQ(panel.m_recordCount, 14) << "seven records per sub-panel";
    ASSERT_EQ(panel.GetSubPanelCount(), 2);
    const ras::CArcSubPanel& a = panel.SubPanel(0);
    EXPECT_EQ(a.m_name, L"Main panel");
    EXPECT_EQ(a.m_projectionKind, 0);
    EXPECT_NEAR(a.m_referencePoint.Lat(), 50.5, 1e-9);
    EXPECT_EQ(a.m_datumCode, L"WGE") << "WGD is held as WGE";
    EXPECT_TRUE(a.m_datumIsWgs84);
    EXPECT_FALSE(a.m_hasWgs84Polynomials);
    // Slots 0 and 1 hold the native pair, slot 1 being the one from positions to pixels. The slots
    // after them belong to WGS 84 and stay invalid when nothing was written for them.
    EXPECT_TRUE(a.m_polynomials[0].IsValid());
    EXPECT_TRUE(a.m_polynomials[1].IsValid());
    EXPECT_FALSE(a.m_polynomials[2].IsValid()) << "a '9' record";
    EXPECT_EQ(a.m_scale, 25000);
    EXPECT_EQ(a.m_firstUnits, L"Metres");
    EXPECT_EQ(a.m_firstVerticalDatum, L"Mean Lower Low Water");
    EXPECT_NEAR(a.m_position.Lat() * 60.0, 1.5, 1e-9) << "the manual shift in minutes reads back";
    EXPECT_NEAR(a.m_position.Lon() * 60.0, -0.25, 1e-9);
    ASSERT_EQ(a.m_outline.size(), 4u);
    // Pixel positions from polynomial 1: 10 arc-seconds a pixel.
    const int32_t expected[4][2] = {{0, 0}, {36, 0}, {36, 36}, {0, 36}};
    for (size_t v = 0; v < 4; ++v) {
        // One pixel of tolerance allows for the rounding of positions to the digits of the file.
        EXPECT_NEAR(a.m_outline[v].x, expected[v][0], 1) << v;
        EXPECT_NEAR(a.m_outline[v].y, expected[v][1], 1) << v;
    }
    const ras::CArcSubPanel& b = panel.SubPanel(1);
    EXPECT_EQ(b.m_projectionKind, 1);
    // The writer puts the transverse Mercator parameter into the scale
    // factor's field.
    EXPECT_DOUBLE_EQ(b.m_scaleFactor, 0.9996);
    EXPECT_EQ(b.m_extraParameter, 0.0);
    EXPECT_TRUE(b.m_hasWgs84Polynomials);
    EXPECT_FALSE(b.m_datumIsWgs84);
    // Both count as WGS 84 for different reasons: the first because of its datum, the second
    // because it carries WGS 84 polynomials.
    EXPECT_TRUE(panel.UsesWgs84(0));
    EXPECT_TRUE(panel.UsesWgs84(1));
    // Index 2 is one past the last sub-panel. Vertex takes the vertex first and the sub-panel
    // second, so the next call asks for a fifth corner of a square.
    EXPECT_THROW(panel.Scale(2), plat::mfc::CInvalidArgException);
    EXPECT_THROW(panel.Vertex(4, 0), plat::mfc::CInvalidArgException);
}

TEST_F(HcrfReadersTest, PanelHeaderEdgeCasesAndShortages)
{
    const std::wstring path = Entry("Q.p00");
    const std::string id = Identifier(L"P00", 7);
    // Only the mark after the identifier: one default sub-panel.
    PutEntry(path, id + kMark);
    {
        const ras::CArcPanelHdr panel(path, true, 2);
        ASSERT_EQ(panel.GetSubPanelCount(), 1);
        EXPECT_EQ(panel.SubPanel(0).m_semiMajorAxis, 6378137.0);
        EXPECT_EQ(panel.SubPanel(0).m_eccentricitySquared, 0.00669437999013);
        // The default has the same kind as a sub-panel with an unknown projection code, and it has
        // no outline.
        EXPECT_EQ(panel.SubPanel(0).m_projectionKind, 6);
        EXPECT_EQ(panel.VertexCount(0), 0);
    }

    // One written sub-panel as the base of hand edits.
    rastest::CTempFolder folder;
    auto s = LinearSubPanel(kSquareA);
    // A single reference pair makes the writer add one registration record, which gives the cuts
    // below something to remove at the end.
    s.referencePositions = {s.outline[0]};
    s.referencePixels = {{0, 0}};
    WritePanel(folder.Wide(""), {s});
    const std::string written = GetEntry(folder.Wide("P.p00"));
    // The sub-panel record starts right behind the 48-byte identifier. As a constant initialised
    // with a constant, it can be used in the lambdas below without being captured.
    const size_t record = 48;

    struct Row {
        const char* why;
        std::function<std::string(std::string)> edit;
        std::wstring detail; // empty: reads
        int count;
    };
    // The offsets follow the layout: a sub-panel record of 254 bytes, four polynomial records of
    // 601, then vertices of 17. Thus 254 + 700 falls 99 bytes into the second polynomial, and 30
    // bytes into the list is 13 into the second vertex. Cutting 30 from the end removes the
    // 27-byte registration record and a mark.
    const Row rows[] = {
        {"as written, with a 27-byte registration record", [](std::string b) { return b; }, L"", 1},
        {"a count of 0", [](std::string b) { b[record + 1] = '0'; return b; }, L"", 0},
        {"an unknown projection code",
         [](std::string b) {
             // Replaces two characters by two, so the offsets of later fields stay as they were.
             b.replace(record + 102, 2, "QQ");
             return b;
         },
         L"", 1},
        {"cut inside the sub-panel record", [](std::string b) { return b.substr(0, record + 200); },
         L"Unexpected record size in file", 0},
        {"cut inside a polynomial record", [](std::string b) { return b.substr(0, record + 254 + 700); },
         L"Unexpected record size in file", 0},
        {"cut inside the vertex list", [](std::string b) { return b.substr(0, record + 254 + 4 * 601 + 30); },
         L"Unexpected record size in file", 0},
        {"no registration list", [](std::string b) { return b.substr(0, b.size() - 30); },
         L"Unexpected record size in file", 0},
        {"a position beyond any longitude",
         [](std::string b) {
             b.replace(record + 232, 7, "+99999.");
             return b;
         },
         L"File data out of range", 0},
    };
    for (const Row& row : rows) {
        PutEntry(path, row.edit(written));
        const auto [problem, detail] = FailureOf([&] {
            const ras::CArcPanelHdr panel(path, true, 2);
            // Runs only if the constructor returns, so the count of 0 in the failing rows is never
            // compared.
            EXPECT_EQ(panel.GetSubPanelCount(), row.count) << row.why;
        });
        // The failing rows share one problem text and are told apart by the detail, so an empty
        // detail is enough to mark a row that must read.
        EXPECT_EQ(problem, row.detail.empty() ? L"" : L"Unexpected record format") << row.why;
        EXPECT_EQ(detail, row.detail) << row.why;
    }
    PutEntry(path, [&] {
        std::string b = written;
        b.replace(record + 102, 2, "ZZ");
        return b;
    }());
    const ras::CArcPanelHdr unknown(path, true, 2);
    EXPECT_EQ(unknown.SubPanel(0).m_projectionName, L"Unknown");
    EXPECT_EQ(unknown.SubPanel(0).m_projectionKind, 6);
}

TEST_F(HcrfReadersTest, AVertexBeyondTheAntimeridianLandsOnIt)
{
    // An outline centred east of Greenwich (175.5 E) with a vertex at 179 W,
    // more than 180 degrees from the centre's longitude when not wrapped.
    auto s = LinearSubPanel({{10.0, 170.0}, {10.0, 172.0}, {9.0, 172.0}, {9.0, 170.0}});
    s.nativeGeoToPixel = ras::CArcPolyCoef();
    // One pixel for each second of longitude and no shift, so 180 degrees lies at 180 * 3600 =
    // 648000.
    s.nativeGeoToPixel.SetCoefficient(0, 1, 1.0);
    s.nativeGeoToPixel.SetValid();
    WritePanel(m_folder.Wide(""), {s});
    std::string bytes = GetEntry(Entry("P.p00"));
    const size_t vertices = 48 + 254 + 4 * 601;
    // Skips the first vertex of 17 characters and the 8 of the second one's latitude, then
    // overwrites its 9 characters of longitude. The edit is made in the bytes, after the writer
    // has finished.
    bytes.replace(vertices + 17 + 8, 9, "-17900000");
    PutEntry(Entry("P.p00"), bytes);
    const ras::CArcPanelHdr panel(Entry("P.P00"), true, 2);
    bool sawAntimeridian = false;
    for (const auto& v : panel.SubPanel(0).m_outline)
        if (v.point.Lon() < 0.0) {
            // Taken as 181 degrees the vertex would be at 651600, and taken as -179 at -644400;
            // the reader stops it at the antimeridian instead.
            EXPECT_EQ(v.x, 648000) << "the pixel of +180 degrees";
            sawAntimeridian = true;
        }
    // Without this flag the loop would pass silently if no vertex had kept a western longitude.
    EXPECT_TRUE(sawAntimeridian);
}

TEST_F(HcrfReadersTest, SubPanelsMergeAlongSharedEdges)
{
    // Two squares sharing one vertical edge: m + n - 2.
    WritePanel(m_folder.Wide(""), {LinearSubPanel(kSquareA), LinearSubPanel(kSquareB)});
    {
        ras::CArcPanelHdr panel(Entry("P.P00"), true, 2);
        ASSERT_TRUE(panel.MergeSubPanels());
        EXPECT_EQ(panel.GetSubPanelCount(), 1);
        // Two squares of 4 corners give 4 + 4 - 2 = 6. After a merge the count is that of the
        // joint outline, whichever original sub-panel is asked for.
        EXPECT_EQ(panel.VertexCount(1), 6);
        ASSERT_EQ(panel.MergedOutline()->extents.size(), 2u);
        // The extents still describe the original sub-panels separately; the second one ends at
        // 0.2 degrees, which is 720 seconds or column 72.
        EXPECT_EQ(panel.MergedOutline()->extents[1].maxColumn, 72);
        EXPECT_EQ(panel.Vertex(2, 0).x, 72) << "the second square's far corner follows the shared edge";
    }
    // A square filling the notch of an L: two consecutive shared edges, m + n - 4.
    const std::vector<std::pair<double, double>> ell = {{50.0, 0.0}, {50.0, 0.2}, {49.9, 0.2},
                                                         {49.9, 0.1}, {49.8, 0.1}, {49.8, 0.0}};
    const std::vector<std::pair<double, double>> notch = {{49.9, 0.1}, {49.9, 0.2}, {49.8, 0.2}, {49.8, 0.1}};
    WritePanel(m_folder.Wide(""), {LinearSubPanel(ell), LinearSubPanel(notch)});
    {
        ras::CArcPanelHdr panel(Entry("P.P00"), true, 2);
        ASSERT_TRUE(panel.MergeSubPanels());
        // The L has 6 corners and the square 4, so 6 + 4 - 4 = 6. The inner corner at pixel (36,
        // 36) lies between the two shared edges and disappears, and the square's free corner at
        // (72, 72) takes its place as vertex 3.
        EXPECT_EQ(panel.VertexCount(0), 6);
        EXPECT_EQ(panel.Vertex(3, 0).x, 72);
        EXPECT_EQ(panel.Vertex(3, 0).y, 72);
    }
    // A third sub-panel far away: nothing merges, nothing changes.
    const std::vector<std::pair<double, double>> far = {{49.0, 1.0}, {49.0, 1.1}, {48.9, 1.1}, {48.9, 1.0}};
    WritePanel(m_folder.Wide(""), {LinearSubPanel(kSquareA), LinearSubPanel(kSquareB), LinearSubPanel(far)});
    {
        ras::CArcPanelHdr panel(Entry("P.P00"), true, 2);
        // The first two squares could be joined by themselves, but a merge has to take in all
        // sub-panels, and a refused one leaves the count, the outlines and the merged outline
        // untouched.
        EXPECT_FALSE(panel.MergeSubPanels());
        EXPECT_EQ(panel.GetSubPanelCount(), 3);
        EXPECT_EQ(panel.VertexCount(1), 4);
        EXPECT_EQ(panel.MergedOutline(), nullptr);
    }
    // Pixels beyond the int32_t range saturate, and distances between the saturated
    // corners and the others neither overflow nor pass for neighbours.
    auto wideA = LinearSubPanel(kSquareA);
    auto wideB = LinearSubPanel(kSquareB);
    // At -5,000,000 pixels a second the shared edge, 360 seconds east, lands at -1,800,000,000 and
    // still fits. The far edge at 720 seconds would be at -3,600,000,000 and is held at INT32_MIN.
    for (auto* s : {&wideA, &wideB})
        s->nativeGeoToPixel.SetCoefficient(0, 1, -5.0e6);
    WritePanel(m_folder.Wide(""), {wideA, wideB});
    {
        ras::CArcPanelHdr panel(Entry("P.P00"), true, 2);
        int saturated = 0;
        for (const auto& v : panel.SubPanel(1).m_outline)
            saturated += v.x == INT32_MIN ? 1 : 0;
        EXPECT_EQ(saturated, 2) << "the far edge at 720 seconds east lies past INT32_MIN";
        // The merge still succeeds because the shared corners are within range and have kept their
        // exact pixels.
        ASSERT_TRUE(panel.MergeSubPanels());
        EXPECT_EQ(panel.VertexCount(0), 6);
        EXPECT_EQ(panel.MergedOutline()->extents[1].minColumn, INT32_MIN);
    }
    // Sub-panels of different scales never merge.
    auto other = LinearSubPanel(kSquareB);
    // The edge is shared as in the first case, so the scale is the only thing that prevents this
    // merge.
    other.scale = 50000;
    WritePanel(m_folder.Wide(""), {LinearSubPanel(kSquareA), other});
    ras::CArcPanelHdr panel(Entry("P.P00"), true, 2);
    EXPECT_FALSE(panel.MergeSubPanels());
}

TEST_F(HcrfReadersTest, PanelNotesFromTheirRecords)
{
    const std::string id = Identifier(L"N00", 0);
    PutEntry(Entry("N.n00"), id);
    // An entry with nothing behind its identifier is valid and gives an empty list, not a refusal.
    EXPECT_TRUE(ras::CPanelNoteContainer(Entry("N.N00")).Notes().empty());

    // A note is four numbers of five digits, a code of two characters, one flag and the mark. The
    // numbers stand in the order left, bottom, right, top: 00100, 00400, 00300 and 00200. The flag
    // is 1 in the first note and reads back as obscuring; the second has 0.
    const std::string notes = std::string("00100004000030000200ZZ1") + kMark + "00001000010000100001t50" + kMark +
                              "00001000010000100001B10" + kMark + "short";
    PutEntry(Entry("N.n00"), id + notes);
    const ras::CPanelNoteContainer container(Entry("N.N00"));
    ASSERT_EQ(container.Notes().size(), 3u) << "a short trailing part is ignored";
    const ras::CPanelNote& zz = *container.Notes()[0];
    EXPECT_EQ(zz.left, 100);
    EXPECT_EQ(zz.top, 200);
    EXPECT_EQ(zz.right, 300);
    EXPECT_EQ(zz.bottom, 400);
    EXPECT_EQ(zz.code, L"Unknown");
    EXPECT_FALSE(zz.display);
    EXPECT_TRUE(zz.obscures);
    EXPECT_EQ(zz.type, L"");
    const ras::CPanelNote& t5 = *container.Notes()[1];
    EXPECT_EQ(t5.code, L"t5") << "looked up as written";
    EXPECT_EQ(t5.type, L"Tidal streams and currents");
    EXPECT_TRUE(t5.display);
    EXPECT_FALSE(t5.obscures);
    EXPECT_EQ(container.Notes()[2]->type, L"Buoyage/Beacons/Lights");
}

} // namespace

namespace {

// A whole chart made by the chart writer reads back through every reader:
// header, tile checksums, panel header, palettes and tiles.
TEST_F(HcrfReadersTest, AWholeCreatedChartReadsBack)
{
    rastest::CMinimalChart chart(L"Q1234", m_folder.Wide(""));
    ASSERT_TRUE(chart.Create());
    const CChartHeader header(m_folder.Wide(""), L"Q1234", true);
    EXPECT_EQ(header.m_chartNumber, L"Q1234");
    // Adding 127 before dividing rounds up to whole tiles: a width of 128 needs one tile and 129
    // needs two.
    EXPECT_EQ(header.m_tilesAcross, (chart.width + 127) / 128);
    EXPECT_EQ(header.m_tilesDown, (chart.height + 127) / 128);
    uint32_t indexCrc = 0;
    uint32_t dataCrc = 0;
    header.VerifyInternalFiles(indexCrc, dataCrc, true, false);
    const std::string chr = GetEntry(m_folder.Wide("Q1234.chr"));
    EXPECT_EQ(dataCrc, static_cast<uint32_t>(rastest::Get32(std::vector<uint8_t>(chr.begin(), chr.end()), chr.size() - 4)));

    // Paths for the panel header and the palette come from the header that was just read, so its
    // naming is checked against the names the writer used. The palette carries no panel number,
    // hence the -1 below.
    const ras::CArcPanelHdr panel(header.InternalFileName(CChartHeader::kPanelHeader, 0), true, 0);
    ASSERT_EQ(panel.GetSubPanelCount(), 1);
    EXPECT_GE(panel.VertexCount(0), 4);

    const std::string palette = GetEntry(header.InternalFileName(CChartHeader::kPalette, -1));
    // The palette is read from a copy in memory. The same file object serves the constructor and
    // then SelectPalette, so it has to outlive both calls.
    ras::CArcIDRec::CSwitchFile file(std::vector<uint8_t>(palette.begin(), palette.end()));
    ras::CArcPal pal(file);
    pal.SelectPalette(file, ras::SDisplayParams());
    // The first decoding table has an entry for each value a byte can take.
    EXPECT_EQ(pal.m_decode[0].size(), 256u);
}

} // namespace
