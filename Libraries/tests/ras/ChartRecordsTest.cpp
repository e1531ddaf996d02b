/*
 * Pins the chart writer's output byte by byte: fixed-width text fields, polynomial records, the
 * header, palette and panel entries, and the run-coded picture tiles. The entry tests write into a
 * temporary folder, read the raw bytes back through EntryBytes and compare slices at fixed
 * offsets, so a changed field width shifts the offsets of what follows it. A 48-byte identifier
 * opens the header, palette and panel entries, while tile entries have none and end in a CRC-32
 * instead. One test hands a written panel entry to the record reader, which ties the two sides of
 * the format together.
 */
#include "RasTestSupport.h"

#include <ras/ArcCreate.h>
#include <ras/ArcMultiFile.h>
#include <ras/ArcSubPanel.h>
#include <ras/FixedWidth.h>

#include <env/Exception.h>
#include <plat/MfcException.h>
#include <qvx/AppRegistry.h>
#include <qvx/Crc32.h>
#include <qvx/ProfilePrivate.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Does no range check, so the size of the bytes has to be established first; the entry tests do
// that with ASSERT_EQ on the size, which leaves the test before a short entry is sliced.
std::string Field(const std::vector<uint8_t>& bytes, size_t at, size_t size)
{
    return std::string(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + size));
}

std::string Fixed(const std::function<void(char*)>& format, size_t width)
{
    // The four '#' behind the field are a guard: a formatter that ends its text with a NUL or
    // writes one digit too many changes them. The formatters therefore fill exactly their width
    // and leave no terminator.
    std::string text(width + 4, '#');
    format(text.data());
    EXPECT_EQ(text.substr(width), "####") << "wrote past the width";
    return text.substr(0, width);
}

std::vector<uint8_t> EntryBytes(const rastest::CTempFolder& folder, const std::string& name)
{
    // The name's extension selects the entry, so "C1.hdr" and "C1.pal" are two entries of the same
    // chart.
    ras::CArcMultiFile entry(folder.Wide(name), ras::CMultiFile::modeRead | ras::CMultiFile::shareDenyWrite, false);
    std::vector<uint8_t> bytes(static_cast<size_t>(entry.GetLength()));
    // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and
    // cannot stand in a function that returns one.
    EXPECT_EQ(entry.Read(bytes.data(), bytes.size()), bytes.size());
    return bytes;
}

// 0x0B, CR, LF. It closes whole records and also the variable-length lists inside an entry, such
// as the outline.
const std::string kEnd("\x0B\x0D\x0A", 3);

TEST(FixedWidth, FieldsHaveExactlyTheirWidth)
{
    pvc::CGeoPoint southWest;
    southWest.Set(-0.5, -1.25);
    pvc::CGeoPoint north;
    // 179.999999 degrees is 179° 59.99994'. Rounded to thousandths that would be 180° 00.000',
    // which is why the nearest formatter has a case to hold here.
    north.Set(50.5, 179.999999);
    pvc::CGeoPoint nearPixel;
    // 20° 51.2836' N, 156° 54.3213' W: the fourth decimal of the minutes decides the rounding, up
    // for the latitude and down for the longitude, so cutting and rounding give different
    // latitudes.
    nearPixel.Set(20.0 + 51.2836 / 60.0, -(156.0 + 54.3213 / 60.0));
    pvc::CGeoPoint intoDegree;
    intoDegree.Set(50.0 + 59.9996 / 60.0, 0.0);
    pvc::CGeoPoint tinySouth;
    // Rounds to zero, and the expected text has a plus sign: the sign has to follow the rounded
    // value, not the input.
    tinySouth.Set(-1e-7, 0.0);
    struct Row {
        std::function<void(char*)> format;
        size_t width;
        const char* text;
    };
    // Positions are a sign, degrees (two digits for latitude, three for longitude) and minutes in
    // thousandths without a point: -1.25 as a longitude is "-" "001" "15000". Reals give up
    // decimals to keep their width, as the three-digit exponent costs one mantissa digit. The
    // accented letter becomes the single byte 0xED; its literal is split because the following "a"
    // would otherwise be read as part of the hex escape.
    const Row rows[] = {
        {[](char* b) { ras::FormatFixedReal(b, 0.5, 23); }, 23, "+5.0000000000000000e-01"},
        {[](char* b) { ras::FormatFixedReal(b, 0.5, 10); }, 10, "000.500000"},
        {[](char* b) { ras::FormatFixedReal(b, -1.5e100, 23); }, 23, "-1.500000000000000e+100"},   // three-digit exponent
        {[](char* b) { ras::FormatFixedReal(b, 6378137.0, 13); }, 13, "6378137.00000"},
        {[](char* b) { ras::FormatFixedReal(b, 0.0, 12); }, 12, "00000.000000"},
        {[](char* b) { ras::FormatFixedInt(b, 40, 3); }, 3, "040"},
        {[](char* b) { ras::FormatFixedInt(b, -5, 4); }, 4, "-005"},
        {[](char* b) { ras::FormatFixedInt(b, 123456, 3); }, 3, "123"},   // the first characters are kept
        {[](char* b) { ras::FormatFixedIntPair(b, 7, 42); }, 9, "000700042"},
        {[&](char* b) { ras::FormatFixedLatLon(b, southWest, true); }, 8, "-0030000"},
        {[&](char* b) { ras::FormatFixedLatLon(b, southWest, false); }, 9, "-00115000"},
        {[&](char* b) { ras::FormatFixedLatLon(b, north, true); }, 8, "+5030000"},
        {[&](char* b) { ras::FormatFixedLatLon(b, north, false); }, 9, "+17959999"},   // cut, not rounded
        {[&](char* b) { ras::FormatNearestLatLon(b, north, false); }, 9, "+17959999"},  // short of the antimeridian
        {[&](char* b) { ras::FormatNearestLatLon(b, north, true); }, 8, "+5030000"},
        {[&](char* b) { ras::FormatNearestLatLon(b, intoDegree, true); }, 8, "+5100000"},   // 59.9996' carries
        {[&](char* b) { ras::FormatNearestLatLon(b, southWest, false); }, 9, "-00115000"},
        {[&](char* b) { ras::FormatNearestLatLon(b, nearPixel, true); }, 8, "+2051284"},   // 51.2836' up
        {[&](char* b) { ras::FormatFixedLatLon(b, nearPixel, true); }, 8, "+2051283"},
        {[&](char* b) { ras::FormatNearestLatLon(b, nearPixel, false); }, 9, "-15654321"},  // 54.3213' down
        {[&](char* b) { ras::FormatNearestLatLon(b, tinySouth, true); }, 8, "+0000000"},
        {[](char* b) { ras::FormatFixedDate(b, pvc::CDateTime()); }, 8, "00000000"},
        {[](char* b) { ras::FormatFixedDate(b, pvc::CDateTime::FromUtcFields(2014, 4, 1, 23, 59)); }, 8, "20140401"},
        {[](char* b) { ras::CopyFixedText(L"abc", 5, b); }, 5, "abc  "},
        {[](char* b) { ras::CopyFixedText(L"abcdefg", 5, b); }, 5, "abcde"},
        {[](char* b) { ras::CopyFixedText(L"Bah\u00eda", 6, b); }, 6, "Bah\xED" "a "},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Fixed(row.format, row.width), row.text);
}

TEST(ArcPolyCoef, ValueTransformAndClear)
{
    ras::CArcPolyCoef p;
    // A polynomial nobody has filled yields 0 for both outputs rather than failing.
    EXPECT_EQ(p.Transform(3, 4, false), 0.0);
    EXPECT_EQ(p.Transform(3, 4, true), 0.0);

    // Every term, checked against the polynomial written out term by term.
    p.SetShift(true, 1.0, 2.0);
    // The flag picks the side: true sets the shift subtracted from the input (x0 = 1, y0 = 2),
    // false the one added to the two results (100 and -100).
    p.SetShift(false, 100.0, -100.0);
    for (int k = 0; k < 12; ++k) {
        p.SetCoefficient(0, k, 0.5 + k);
        p.SetCoefficient(1, k, -0.25 * k);
    }
    // Indices out of range must be ignored. A value of 1e9 landing in a neighbouring coefficient
    // would swamp the sums compared below.
    p.SetCoefficient(0, 12, 1e9);   // no term 12
    p.SetCoefficient(2, 0, 1e9);    // no polynomial 2
    EXPECT_TRUE(p.SetValid());
    const double a = 3.0 - 1.0, b = 1.5 - 2.0;
    // The order of the coefficients: a constant, then the full terms of degree one to three, then
    // b⁴ and b⁵ alone, with no a⁴ or mixed term of those degrees. With a = 2 and b = -0.5, term 7
    // is a·a·b = -2.
    const double terms[12] = {1, a, b, a * a, a * b, b * b, a * a * a, a * a * b, a * b * b, b * b * b,
                              b * b * b * b, b * b * b * b * b};
    double e0 = 100.0, e1 = -100.0;
    for (int k = 0; k < 12; ++k) {
        e0 += (0.5 + k) * terms[k];
        e1 += -0.25 * k * terms[k];
    }
    EXPECT_NEAR(p.Transform(3.0, 1.5, false), e0, 1e-12);
    EXPECT_NEAR(p.Transform(3.0, 1.5, true), e1, 1e-12);

    p.Clear();
    EXPECT_FALSE(p.IsValid());
    EXPECT_EQ(p.Transform(3.0, 1.5, false), 0.0);
    // With only k1 = 1 the result is x - x0 = 15 - 1 = 14. Had the output shift survived Clear as
    // the input shift does, it would be 114.
    p.SetCoefficient(0, 1, 1.0);
    p.SetValid();
    EXPECT_EQ(p.Transform(15.0, 0.0, false), 14.0);   // the input shift x0 = 1 survived
    EXPECT_EQ(p.GetBlock().row[0][12], 0.0);
}

TEST(ArcPolyCoef, Records)
{
    ras::CArcPolyCoef p;
    char record[601];
    // A polynomial not yet marked valid is written as nines. The record is 26 fields of 23
    // characters, 598 in all, and the three-byte end: four shifts, ten coefficients of polynomial
    // 0 and twelve of polynomial 1.
    p.Format(record);
    EXPECT_EQ(std::string(record, 598), std::string(598, '9'));
    EXPECT_EQ(std::string(record + 598, 3), kEnd);

    p.SetShift(true, -540000.0, 180000.0);
    p.SetShift(false, 0.0, 6966.0);
    p.SetCoefficient(0, 1, 0.5);
    // This value is the only one here with a 7 in its text, so the search for '7' at the end
    // proves that the term was dropped and not written into another field.
    p.SetCoefficient(0, 10, 7.0);   // polynomial 0's b⁴ is not in the record
    p.SetCoefficient(1, 11, -2.0);
    p.SetValid();
    p.Format(record);
    const std::string r(record, 601);
    EXPECT_EQ(r.substr(0, 23), "-5.4000000000000000e+05");
    EXPECT_EQ(r.substr(23, 23), "+1.8000000000000000e+05");
    EXPECT_EQ(r.substr(46, 23), "+0.0000000000000000e+00");
    EXPECT_EQ(r.substr(69, 23), "+6.9660000000000000e+03");
    EXPECT_EQ(r.substr(92 + 23, 23), "+5.0000000000000000e-01");   // polynomial 0, k1
    // The four shifts take 92 characters and polynomial 0 ten fields, so polynomial 1 starts at 92
    // + 230 = 322. The field just before that is k9, and k11 of polynomial 1 ends at 598.
    EXPECT_EQ(r.substr(322 - 23, 23), "+0.0000000000000000e+00");  // polynomial 0, k9
    EXPECT_EQ(r.substr(322 + 11 * 23, 23), "-2.0000000000000000e+00");
    EXPECT_EQ(r.substr(598), kEnd);
    EXPECT_EQ(r.find('7'), std::string::npos);
}

class ChartRecords : public testing::Test {
protected:
    // The body runs after the members are built, so the temporary registry is in place before the
    // key is set. The destructor's body runs before the members go, so the key is reset while that
    // registry still exists.
    ChartRecords() { qvx::SetApplicationRegistryKey(L"Quarvane", L"RasRecordTest"); }
    ~ChartRecords() override { qvx::SetApplicationRegistryKey(L""); }

    rastest::CTempRegistry m_registry;
    rastest::CTempFolder m_folder;
    // Edition and issue differ in year, month and day, so exchanging the two dates in a record
    // shows up.
    const pvc::CDateTime m_edition = pvc::CDateTime::FromUtcFields(2009, 4, 1);
    const pvc::CDateTime m_issue = pvc::CDateTime::FromUtcFields(2014, 3, 20);
};

TEST_F(ChartRecords, IdentifierOfEveryEntry)
{
    struct Row {
        const wchar_t* name;
        const wchar_t* country;
        const char* nameField;
        const char* code;
    };
    const Row rows[] = {
        {L"NZ61401", L"New Zealand", "NZ61401 ", "NZ"},
        {L"B19347_AB", L"United Kingdom", "B19347_A", "GB"},   // cut to 8
        {L"X", L"Atlantis", "X       ", "GB"},                 // not in the table
    };
    for (const Row& row : rows) {
        const ras::CArcCreate::CRecID id(L"P03", row.name, row.country, 2, m_edition, m_issue);
        char b[48];
        // The second argument is the entry's type and lands at offset 36 as two digits. The entry
        // tests below read it there: 03 for the header, 06 for the palette, 07 for panel data.
        id.Format(b, 21);
        const std::string s(b, 48);
        // The fields add up to 3 + 2 + 8 + 8 + 8 + 2 + 5 + 2 + 7 + 3 = 48. A country missing from
        // the table falls back to GB.
        EXPECT_EQ(s, std::string("P03") + row.code + row.nameField + "20090401" + "20140320" + "02" + "2.000" + "21" +
                         "Quarvne" + kEnd);
        // Only the field in the record is cut to eight characters; the file name keeps the full
        // chart name.
        EXPECT_EQ(id.GetRecordFileName(), std::wstring(row.name) + L".P03");
    }
}

TEST_F(ChartRecords, HeaderEntry)
{
    const ras::CArcCreate::CFileHDR hdr(L"C1", L"United Kingdom", 0, m_edition, m_issue);
    EXPECT_EQ(hdr.GetDescription(), L"Quarvane Ltd. Custom HCRF chart");
    // The default description is also found in the profile once the header object exists. The
    // temporary registry keeps this away from the user's own settings.
    EXPECT_EQ(qvx::CProfilePrivate(L"ARCS Defaults").GetString(L"Explanatory text", L"absent", false),
              L"Quarvane Ltd. Custom HCRF chart");
    hdr.Write(m_folder.Wide(""), L"Tasman Bay", 200, 1200, 40, 30, 7, 5);
    const auto bytes = EntryBytes(m_folder, "C1.hdr");
    const std::string description = "Quarvane Ltd. Custom HCRF chart";
    // Identifier, 153 bytes of fixed fields, the description with its record end, and a 20-byte
    // trailer. The description is the only part of variable length, so it starts at 48 + 153 = 201
    // and the trailer is addressed from the end.
    ASSERT_EQ(bytes.size(), 48u + 153 + description.size() + 3 + 20);
    EXPECT_EQ(Field(bytes, 36, 2), "03");
    EXPECT_EQ(Field(bytes, 48, 9), "000000000");
    EXPECT_EQ(Field(bytes, 57, 100), "Tasman Bay" + std::string(90, ' '));
    EXPECT_EQ(Field(bytes, 157, 9), std::string(9, ' '));
    // The numbers given to Write follow each other without separators: 200, 1200, 040, 030, 07,
    // 05.
    EXPECT_EQ(Field(bytes, 48 + 118, 17), "200120004003007" "05");
    EXPECT_EQ(Field(bytes, 48 + 135, 18), "00000000000.000" + kEnd);
    EXPECT_EQ(Field(bytes, 201, description.size() + 3), description + kEnd);
    EXPECT_EQ(Field(bytes, bytes.size() - 20, 20), "000000000Quarvane" + kEnd);

    // An empty description is the record end alone.
    ras::CArcCreate::CFileHDR blank(L"C2", L"", 0, m_edition, m_issue);
    blank.SetDescription(L"");
    blank.Write(m_folder.Wide(""), L"", 200, 1200, 1, 1, 1, 1);
    const auto empty = EntryBytes(m_folder, "C2.hdr");
    ASSERT_EQ(empty.size(), 48u + 153 + 3 + 20);
    EXPECT_EQ(Field(empty, 201, 3), kEnd);
}

TEST_F(ChartRecords, PaletteEntry)
{
    struct Row {
        std::vector<uint32_t> day;
        size_t paletteBlock;
        size_t mapBlock;
    };
    // A palette block is 8 bytes of header and 4 per colour, rounded up to a multiple of 8: three
    // colours need 20 and take 24. A map block is 264 bytes and 4 per colour, rounded the same
    // way: 276 becomes 280.
    const Row rows[] = {
        {{0x000000, 0xFFFFFF}, 16, 272},
        {{0x000000, 0xFFFFFF, 0x3366CC}, 24, 280},
        {std::vector<uint32_t>(128, 0x808080), 520, 776},
    };
    for (const Row& row : rows) {
        const size_t n = row.day.size();
        const auto blocks = ras::CArcCreate::CFilePAL::Blocks(row.day, row.day, row.day);
        // Day, dusk and night palettes come first, then two map blocks, then 8 closing bytes.
        ASSERT_EQ(blocks.size(), 3 * row.paletteBlock + 2 * row.mapBlock + 8) << n;
        for (int b = 0; b < 3; ++b) {
            const size_t at = b * row.paletteBlock;
            EXPECT_EQ(blocks[at], 0x00);
            EXPECT_EQ(blocks[at + 1], b + 1);
            // Block size and colour count are 16-bit values, low byte first. 520 does not fit in
            // one byte, so the 128-colour row exercises the high byte.
            EXPECT_EQ(blocks[at + 2] | blocks[at + 3] << 8, static_cast<int>(row.paletteBlock));
            EXPECT_EQ(blocks[at + 4] | blocks[at + 5] << 8, static_cast<int>(n));
            EXPECT_EQ(blocks[at + 8 + 4 * (n - 1)], n - 1);   // last entry's index
        }
        const size_t map = 3 * row.paletteBlock;
        EXPECT_EQ(blocks[map], 0xFF);
        EXPECT_EQ(blocks[map + 2] | blocks[map + 3] << 8, static_cast<int>(row.mapBlock));
        EXPECT_EQ(blocks[map + 4] | blocks[map + 5] << 8, 256);
        // A 256-byte table starts behind the 4n bytes. Its first 2n bytes begin with 0x02 and the
        // rest is 0x07.
        EXPECT_EQ(blocks[map + 8 + 4 * n], 0x02);
        // With 128 colours 2n is 256, so no 0x07 bytes are left to look at.
        if (n < 128) {
            EXPECT_EQ(blocks[map + 8 + 6 * n], 0x07);
            EXPECT_EQ(blocks[map + 8 + 6 * n + (256 - 2 * n) - 1], 0x07);
        }
        EXPECT_EQ(blocks[map + row.mapBlock], 0xFF);   // the next map block follows
    }
    const auto three = ras::CArcCreate::CFilePAL::Blocks({0x000000, 0xFFFFFF, 0x3366CC}, {0, 1, 2}, {0, 1, 2});
    // The third colour's entry sits at 8 + 2 * 4 = 16: its index, then red, green and blue, the
    // reverse of how 0x3366CC reads in hex. The four zeros round the block up from 20 to 24 bytes.
    EXPECT_EQ(std::vector<uint8_t>(three.begin() + 16, three.begin() + 24), std::vector<uint8_t>({2, 0xCC, 0x66, 0x33, 0, 0, 0, 0}));

    // The three palettes share one set of indices, so lists of different lengths are refused,
    // whichever of them is short.
    EXPECT_THROW(ras::CArcCreate::CFilePAL::Blocks({1, 2, 3}, {1, 2}, {1, 2, 3}), plat::mfc::CInvalidArgException);
    EXPECT_THROW(ras::CArcCreate::CFilePAL::Blocks({1, 2, 3}, {1, 2, 3}, {1}), plat::mfc::CInvalidArgException);

    ras::CArcCreate::CFilePAL(L"C1", L"", 0, m_edition, m_issue).Write(m_folder.Wide(""), {0, 0xFFFFFF}, {0, 1}, {0, 1});
    const auto bytes = EntryBytes(m_folder, "C1.pal");
    EXPECT_EQ(bytes.size(), 48u + 3 * 16 + 2 * 272 + 8);
    EXPECT_EQ(Field(bytes, 0, 3), "PAL");
    EXPECT_EQ(Field(bytes, 36, 2), "06");
}

ras::CArcCreate::CSubPanel MercatorSubPanel()
{
    ras::CArcCreate::CSubPanel s;
    s.name = L"Tasman Bay (Main panel)";
    s.projectionCode = L"MC";
    s.ellipsoidName = L"Not specified";
    s.scale = 100000;
    s.datumCode = L"WGE";
    s.datumLetter = L' ';
    s.projectionReference.Set(50.5, 10.0);
    // The shift is held in degrees but written in minutes, so these come out as +1.5000 and
    // -0.2500.
    s.manualShift.Set(1.5 / 60.0, -0.25 / 60.0);
    // The polynomials have to be marked valid, or the panel entry would hold records of nines.
    // Coefficient k1 = 1 makes the first output equal to the first input, which the read-back test
    // relies on.
    for (auto* p : {&s.nativeGeoToPixel, &s.nativePixelToGeo, &s.wgs84GeoToPixel, &s.wgs84PixelToGeo}) {
        p->SetCoefficient(0, 1, 1.0);
        p->SetValid();
    }
    for (int i = 0; i < 4; ++i) {
        pvc::CGeoPoint q;
        q.Set(-41.0 - i * 0.1, 173.0 + i * 0.1);
        s.outline.push_back(q);
    }
    pvc::CGeoPoint r;
    r.Set(-41.25, 173.5);
    // Positions and pixels are parallel lists: the n-th pixel belongs to the n-th position, and
    // Write throws when their lengths differ.
    s.referencePositions = {r, r};
    s.referencePixels = {{10, 20}, {10517, 6966}};
    return s;
}

TEST_F(ChartRecords, SubPanelHeader)
{
    ras::CArcCreate::CSubPanel s = MercatorSubPanel();
    // Exactly the 254 bytes of the header, with no room for a terminator; the string below is
    // therefore built with an explicit length.
    char h[254];
    s.FormatHeader(h, 1, 1);
    const std::string r(h, 254);
    EXPECT_EQ(r.substr(0, 2), "11");
    EXPECT_EQ(r.substr(2, 100), "Tasman Bay (Main panel)" + std::string(77, ' '));
    EXPECT_EQ(r.substr(102, 2), "MC");
    EXPECT_EQ(r.substr(104, 30), "Not specified" + std::string(17, ' '));
    EXPECT_EQ(r.substr(134, 13), "000000.000000");
    EXPECT_EQ(r.substr(147, 12), "00000.000000");
    EXPECT_EQ(r.substr(159, 8), "00100000");
    // The 48 characters from 167 are laid out by projection. Mercator fills the reference
    // latitude, leaves 24 blanks from 179 and writes a number at 203; the codes tried below use
    // the same places differently.
    EXPECT_EQ(r.substr(167, 8), "+5030000");
    EXPECT_EQ(r.substr(176, 3), "000");
    EXPECT_EQ(r.substr(179, 24), std::string(24, ' '));
    EXPECT_EQ(r.substr(203, 12), "00000.000000");
    EXPECT_EQ(r.substr(215, 4), "WGE ");
    EXPECT_EQ(r.substr(219, 6), "600600");   // no depth or height texts
    // The shift as sign and six characters of minutes, as the reader takes it.
    EXPECT_EQ(r.substr(225, 7), "+1.5000");
    EXPECT_EQ(r.substr(232, 7), "-0.2500");
    EXPECT_EQ(r.substr(239, 12), "0.00000.0000");
    EXPECT_EQ(r.substr(251), kEnd);

    s.projectionCode = L"TC";
    s.extraParameter = 0.9996;
    s.depthUnits = L"Metres";
    s.depthDatum = L"Mean Lower Low Water";
    s.heightUnits = L"Feet";
    s.heightDatum = L"Hudson River";
    s.FormatHeader(h, 2, 3);
    const std::string t(h, 254);
    EXPECT_EQ(t.substr(0, 2), "23");
    // For TC the extra parameter takes twelve characters where the latitude stood, and the
    // reference longitude of 10 degrees follows at 179.
    EXPECT_EQ(t.substr(167, 24), "00000.999600+01000000000");
    EXPECT_EQ(t.substr(191, 12), std::string(12, ' '));
    // Units and datum texts are reduced to six digits. With all four texts set they differ from
    // the 600600 written when the texts are empty.
    EXPECT_EQ(t.substr(219, 6), "127580");

    s.projectionCode = L"PG";
    s.FormatHeader(h, 1, 1);
    // PG keeps both latitude and longitude but leaves the number at 203 blank. LE blanks all 48
    // characters, even though the reference point and extra parameter are still set.
    EXPECT_EQ(std::string(h + 167, 48), "+5030000 000+01000000000" + std::string(24, ' '));
    s.projectionCode = L"LE";
    s.FormatHeader(h, 1, 1);
    EXPECT_EQ(std::string(h + 167, 48), std::string(48, ' '));
}

TEST_F(ChartRecords, PanelEntries)
{
    ras::CArcCreate::CFileNxx notes(L"C1", 0, L"United Kingdom", 0, m_edition, m_issue);
    notes.Write(m_folder.Wide(""));
    const auto n00 = EntryBytes(m_folder, "C1.n00");
    // This entry is the identifier alone, with no body and no further record end.
    ASSERT_EQ(n00.size(), 48u);
    EXPECT_EQ(Field(n00, 0, 3), "N00");
    EXPECT_EQ(Field(n00, 36, 2), "00");

    ras::CArcCreate::CFilePxx data(L"C1", 0, 1, L"United Kingdom", 0, m_edition, m_issue);
    data.subPanels[0] = MercatorSubPanel();
    data.Write(m_folder.Wide(""));
    const auto p00 = EntryBytes(m_folder, "C1.p00");
    // After the identifier come the 254-byte header, four polynomial records of 601, the outline
    // at 17 characters a point and the reference points at 27, each of the two lists closed by a
    // record end.
    ASSERT_EQ(p00.size(), 48u + 254 + 4 * 601 + (17 * 4 + 3) + (27 * 2 + 3));
    EXPECT_EQ(Field(p00, 0, 3), "P00");
    EXPECT_EQ(Field(p00, 36, 2), "07");
    const size_t outline = 48 + 254 + 4 * 601;
    EXPECT_EQ(Field(p00, outline, 17), "-4100000+17300000");
    EXPECT_EQ(Field(p00, outline + 68, 3), kEnd);
    // The outline takes 4 * 17 + 3 = 71 bytes, and this is the second reference point behind it:
    // latitude, longitude and two five-digit pixel numbers, 8 + 9 + 5 + 5 = 27.
    EXPECT_EQ(Field(p00, outline + 71 + 27, 27), "-4115000+17330000" "10517" "06966");
    EXPECT_EQ(Field(p00, p00.size() - 3, 3), kEnd);

    data.subPanels[0].referencePixels.pop_back();
    EXPECT_THROW(data.Write(m_folder.Wide("")), plat::mfc::CInvalidArgException);
}

// The panel data entry as the record reader of an opened chart takes it:
// the shift comes back with its sign (+1.5' and -0.25'), the polynomials,
// outline and texts as written.
TEST_F(ChartRecords, SubPanelReadsBackThroughTheRecordReader)
{
    ras::CArcCreate::CFilePxx data(L"C1", 0, 1, L"United Kingdom", 0, m_edition, m_issue);
    data.subPanels[0] = MercatorSubPanel();
    data.subPanels[0].depthUnits = L"Metres";
    data.subPanels[0].depthDatum = L"Mean Lower Low Water";
    data.Write(m_folder.Wide(""));
    const auto bytes = EntryBytes(m_folder, "C1.p00");
    ras::CArcSubPanel read;
    // Parsing begins behind the 48-byte identifier.
    size_t position = 48;
    ASSERT_TRUE(read.Parse(bytes.data(), bytes.size(), position, 2));
    EXPECT_EQ(read.m_name, L"Tasman Bay (Main panel)");
    EXPECT_EQ(read.m_scale, 100000);
    EXPECT_EQ(read.m_projectionKind, 0);
    EXPECT_NEAR(read.m_referencePoint.Lat(), 50.5, 1e-9);
    EXPECT_EQ(read.m_firstUnits, L"Metres");
    EXPECT_EQ(read.m_firstVerticalDatum, L"Mean Lower Low Water");
    EXPECT_NEAR(read.m_position.Lat() * 60.0, 1.5, 1e-9);
    EXPECT_NEAR(read.m_position.Lon() * 60.0, -0.25, 1e-9);
    EXPECT_TRUE(read.m_hasWgs84Polynomials);
    EXPECT_EQ(read.m_polynomials[0].Transform(3.0, 0.0, false), 3.0);
    EXPECT_EQ(read.m_outline.size(), 4u);
}

// A creator whose pixels come from a function, for the tile writer.
class CTileImage : public ras::CArcCreate {
public:
    CTileImage(int32_t w, int32_t h, std::function<int(int32_t, int32_t, bool)> pixel)
        : CArcCreate(L"T"), m_w(w), m_h(h), m_pixel(std::move(pixel))
    {
    }
    int GetPixel(int32_t column, int32_t row, bool full) override
    {
        ++pixelsAsked;
        return m_pixel(column, row, full);
    }
    void GetImageSize(int32_t& w, int32_t& h) override
    {
        w = m_w;
        h = m_h;
    }
    // Returning false makes WriteTiles give up. The counts are recorded before that decision, so
    // the refused tile's number is in the list as well.
    bool OnTileWritten(int32_t count) override
    {
        counts.push_back(count);
        return count != stopAt;
    }
    void OnFinished() override { ++finished; }

    int32_t m_w, m_h;
    std::function<int(int32_t, int32_t, bool)> m_pixel;
    std::vector<int32_t> counts;
    // Tile counts start at 1, so -1 matches none and the writer runs to its end.
    int32_t stopAt = -1;
    int finished = 0;
    int64_t pixelsAsked = 0;
};

TEST(ChartTiles, RunCodes)
{
    CTileImage image(1, 1, [](int32_t, int32_t, bool) { return 0; });
    image.SetColourCount(5);
    struct Row {
        int length;
        std::vector<uint8_t> code;
    };
    // With five colours a run of colour 3 is coded 3 + 5 = 8, followed by 257 minus its length: 3
    // gives 0xFE and 127 gives 0x82. One or two pixels stay single bytes, since a run costs two
    // bytes anyway. Runs stop at 127 and the remainder starts afresh, so 130 is 127 and 3.
    const Row rows[] = {
        {1, {3}},
        {2, {3, 3}},
        {3, {8, 0xFE}},
        {127, {8, 0x82}},
        {128, {8, 0x82, 3}},
        {129, {8, 0x82, 3, 3}},
        {130, {8, 0x82, 8, 0xFE}},
    };
    for (const Row& row : rows) {
        uint8_t buffer[16] = {};
        const size_t n = image.EncodeRun(buffer, 3, row.length);
        EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + n), row.code) << row.length;
    }
}

TEST(ChartTiles, GridAndOverviewOfAnImage)
{
    rastest::CTempFolder folder;
    std::vector<std::pair<int32_t, int32_t>> fullSeen, overviewSeen;
    CTileImage image(300, 200, [&](int32_t x, int32_t y, bool full) {
        (full ? fullSeen : overviewSeen).emplace_back(x, y);
        return (x / 50 + y / 40) % 3;
    });
    image.SetImageGeometry();
    image.SetColourCount(3);
    // 300 x 200 pixels need 3 x 2 tiles of 128. The overview is a sixth of that, 50 x 34 pixels
    // with 200 / 6 rounded up, and fits in one tile.
    EXPECT_EQ(image.GetTilesAcross(true), 3);
    EXPECT_EQ(image.GetTilesDown(true), 2);
    EXPECT_EQ(image.GetTilesAcross(false), 1);
    EXPECT_EQ(image.GetTilesDown(false), 1);
    int32_t counter = 0;
    ASSERT_TRUE(image.WriteTiles(true, folder.Wide(""), counter));
    // The counter is carried on from the full-size call, so the overview's single tile is reported
    // as number 7.
    ASSERT_TRUE(image.WriteTiles(false, folder.Wide(""), counter));
    EXPECT_EQ(counter, 7);
    EXPECT_EQ(image.counts, std::vector<int32_t>({1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(fullSeen.size(), 300u * 200u);   // only pixels inside the image are asked
    EXPECT_EQ(overviewSeen.size(), 50u * 34u);

    // Each string packs the data extension, the index extension at position 4 and the number of
    // tiles as a digit at position 8.
    for (const char* names : {"chr chi 6", "lor loi 1"}) {
        const std::string data(names, 3), idx(names + 4, 3);
        const size_t tiles = static_cast<size_t>(names[8] - '0');
        const auto d = EntryBytes(folder, "T." + data);
        const auto i = EntryBytes(folder, "T." + idx);
        ASSERT_EQ(i.size(), tiles * 8 + 4) << names;
        EXPECT_EQ(static_cast<uint32_t>(rastest::Get32(i, i.size() - 4)), qvx::UpdateCrc32(0, i.data(), i.size() - 4));
        EXPECT_EQ(static_cast<uint32_t>(rastest::Get32(d, d.size() - 4)), qvx::UpdateCrc32(0, d.data(), d.size() - 4));
        uint32_t offset = 0;
        for (size_t t = 0; t < tiles; ++t) {
            // Tiles are stored row by row, three to a row. The factor is 0 for the overview, whose
            // only tile is at column 0, row 0.
            EXPECT_EQ(i[t * 8], t % 3 * (tiles == 6));
            EXPECT_EQ(i[t * 8 + 1], t / 3 * (tiles == 6));
            const uint32_t length = i[t * 8 + 2] | i[t * 8 + 3] << 8;
            EXPECT_EQ(length % 8, 0u);
            EXPECT_EQ(static_cast<uint32_t>(rastest::Get32(i, t * 8 + 4)), offset);
            offset += length;
        }
        // The tiles lie without gaps, so their lengths add up to the data size less the four
        // checksum bytes.
        EXPECT_EQ(offset + 4, d.size());
    }
    // The right tile column holds 44 image columns, then index 0: its rows
    // end in a run of 84 zeros (code 3, 1 - 84 = 0xAD), unless colour 0
    // already ran up to the edge.
    const auto d = EntryBytes(folder, "T.chr");
    const auto i = EntryBytes(folder, "T.chi");
    // The third index entry starts at byte 16 and its offset field 4 bytes on. That tile's first
    // run is colour 2 with three colours in use, 2 + 3 = 5, and a length of 44 gives 257 - 44 =
    // 0xD5.
    const size_t third = static_cast<size_t>(rastest::Get32(i, 2 * 8 + 4));
    // row 0 of tile (2, 0): x 256..299 -> (5 + 0) % 3 = 2 for 256..299 (x/50 = 5): one run of 44, then 84 zeros
    EXPECT_EQ(std::vector<uint8_t>(d.begin() + static_cast<long>(third), d.begin() + static_cast<long>(third) + 4),
              std::vector<uint8_t>({5, 0xD5, 3, 0xAD}));
}

TEST(ChartTiles, TileSizesPaddingAndChecksums)
{
    // Tile 0: one colour (384 bytes). Tile 1: alternating (16,384 bytes).
    // Tile 2: 1,001 coded bytes, padded to 1,008. Tile 3: one colour.
    auto pixel = [](int32_t x, int32_t y, bool) -> int {
        const int tile = x / 128, px = x % 128;
        if (tile == 0 || tile == 3)
            return 1;
        if (tile == 1)
            return (px + y) % 2;
        if (y < 4)
            return px % 2;   // 4 rows of 128 single bytes
        // Pixel 117 is 1, so the zeros from 118 form a run of their own and the row takes 118 + 2
        // bytes.
        if (y == 4)
            return px < 118 ? px % 2 : 0;   // 118 singles and a run of 10: 120 bytes
        return 1;   // 123 rows of 3 bytes
    };
    rastest::CTempFolder folder;
    CTileImage image(4 * 128, 128, pixel);
    image.SetImageGeometry();
    image.SetColourCount(2);
    int32_t counter = 0;
    ASSERT_TRUE(image.WriteTiles(true, folder.Wide(""), counter));
    const auto d = EntryBytes(folder, "T.chr");
    const auto i = EntryBytes(folder, "T.chi");
    // Runs end with the row: a row of one colour is a run of 127 and a single pixel, 3 bytes, and
    // 128 rows make 384. The third tile is 512 + 120 + 369 = 1,001 bytes, filled up with seven
    // zeros to a multiple of 8.
    const uint32_t lengths[4] = {384, 16384, 1008, 384};
    uint32_t offset = 0;
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(static_cast<uint32_t>(i[t * 8 + 2] | i[t * 8 + 3] << 8), lengths[t]) << t;
        EXPECT_EQ(static_cast<uint32_t>(rastest::Get32(i, t * 8 + 4)), offset) << t;
        offset += lengths[t];
    }
    ASSERT_EQ(d.size(), offset + 4);
    EXPECT_EQ(std::vector<uint8_t>(d.begin(), d.begin() + 3), std::vector<uint8_t>({3, 0x82, 1}));
    EXPECT_EQ(std::vector<uint8_t>(d.begin() + 384 + 16384 + 1001, d.begin() + 384 + 16384 + 1008),
              std::vector<uint8_t>(7, 0));
    EXPECT_EQ(static_cast<uint32_t>(rastest::Get32(d, d.size() - 4)), qvx::UpdateCrc32(0, d.data(), d.size() - 4));
    EXPECT_EQ(static_cast<uint32_t>(rastest::Get32(i, 32)), qvx::UpdateCrc32(0, i.data(), 32));
}

TEST(ChartTiles, StoppedEntryAndRefusedImages)
{
    rastest::CTempFolder folder;
    CTileImage image(3 * 128, 10, [](int32_t, int32_t, bool) { return 1; });
    image.SetImageGeometry();
    // The second tile's report is refused, so only the first is left in the data entry and no
    // index is written. OnFinished is still called, once.
    image.stopAt = 2;
    int32_t counter = 0;
    EXPECT_FALSE(image.WriteTiles(true, folder.Wide(""), counter));
    EXPECT_EQ(image.finished, 1);
    EXPECT_EQ(EntryBytes(folder, "T.chr").size(), 384u);   // the first tile, no checksum
    plat::fs::CFileStatus status;
    EXPECT_FALSE(ras::CArcMultiFile::EntryExists(folder.Wide("T.chi"), status));

    struct Row {
        int32_t w, h;
        int index;
    };
    // The index holds column and row in one byte each, so 256 tiles a side is the limit and one
    // pixel more is refused. The last two rows give colour indices outside the palette; with no
    // colour count set, index 1 is accepted above and 2 is not.
    const Row refused[] = {{256 * 128 + 1, 1, 0}, {1, 256 * 128 + 1, 0}, {0, 5, 0}, {5, 5, 2}, {5, 5, -1}};
    for (const Row& row : refused) {
        rastest::CTempFolder out;
        CTileImage bad(row.w, row.h, [&](int32_t, int32_t, bool) { return row.index; });
        EXPECT_THROW(
            {
                bad.SetImageGeometry();
                int32_t c = 0;
                bad.WriteTiles(true, out.Wide(""), c);
            },
            env::CExceptionUser)
            << row.w << "x" << row.h << " index " << row.index;
    }
    // Exactly 256 tiles across, the largest width still accepted. Only the geometry is set, and no
    // tiles are written.
    CTileImage largest(256 * 128, 1, [](int32_t, int32_t, bool) { return 0; });
    EXPECT_NO_THROW(largest.SetImageGeometry());
}

} // namespace
