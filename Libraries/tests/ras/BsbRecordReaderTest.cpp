/*
 * Checks the reading of BSB text headers: finding records by keyword, taking sub-fields out of
 * them and turning these into numbers, pairs, lists, colours and dates. One table of short headers
 * is run twice, first from memory and then through a text file, so both sources have to give the
 * same values except where a row says otherwise. Further tests cover line ends, the walk from
 * record to record and the headers of real sample charts. The last one reads single fields of
 * those charts through CBsbHeaderField and passes the notice edition on to CEditionNumber.
 */
#include <ras/BsbHeaderField.h>
#include <ras/BsbRecordReader.h>
#include <ras/EditionNumber.h>

#include <plat/File.h>
#include <pvc/TimeZone.h>

#include <gtest/gtest.h>

#include "RasTestSupport.h"

#include <cstdio>
#include <sstream>

#include <fstream>
#include <iterator>

namespace {

// How a row of the reader's table reads its value; every read gives text
// so that one table holds them all ("<none>" for a failed read).
enum class Read { Field, Int, Unsigned, Double, Pair, List, Colour, Date2004, Date2003 };

// A stream's default format drops trailing zeros, so 90.0 becomes "90" and 1e3 becomes "1000",
// while -117.25 stays as it is. It keeps six significant digits, so a table value with more of
// them would come out rounded.
std::wstring Number(double v)
{
    std::wostringstream out;
    out << v;
    return out.str();
}

std::wstring ReadAs(ras::CBsbRecordReader& reader, Read read, const wchar_t* field)
{
    if (!reader.FindNext())
        return L"<none>";
    std::wstring text;
    int32_t i = 0, j = 0;
    uint32_t u = 0;
    double d = 0;
    std::vector<double> list;
    uint8_t index = 0;
    pvc::CDateTime date;
    switch (read) {
    case Read::Field: return reader.FindField(text, field) ? text : L"<none>";
    case Read::Int: return reader.ReadInt(i, field) ? std::to_wstring(i) : L"<none>";
    case Read::Unsigned: return reader.ReadUnsigned(u, field) ? std::to_wstring(u) : L"<none>";
    case Read::Double: return reader.ReadDouble(d, field) ? Number(d) : L"<none>";
    case Read::Pair: return reader.ReadIntPair(i, j, field) ? std::to_wstring(i) + L"," + std::to_wstring(j) : L"<none>";
    case Read::List:
        if (!reader.ReadNumberList(list, field))
            text = L"<none>:";   // the numbers read before the bad one stay
        for (double v : list)
            text += Number(v) + L";";
        return text;
    case Read::Colour: {
        if (!reader.ReadColour(index, u))
            return L"<none>";
        wchar_t hex[16];
        // The index is decimal and the colour is hex with blue first: RGB/2,1,2,3 gives
        // "2:030201". The longest text, such as "127:FFFFFF", has ten characters and fits the
        // buffer.
        std::swprintf(hex, 16, L"%u:%06X", unsigned(index), u);
        return hex;
    }
    case Read::Date2004:
    case Read::Date2003: {
        const int year = read == Read::Date2004 ? 2004 : 2003;
        // The clock is fixed, so the century chosen for a two-digit year doesn't depend on the day
        // the test runs. With the last minute of 2004 as the present, 05/10/04 is in 2004; with
        // that of 2003 it would lie ahead and becomes 1904. The clock has to be set before
        // ReadDate.
        reader.SetClock([year] { return pvc::CDateTime::FromUtcFields(year, 12, 31, 23, 59); });
        if (!reader.ReadDate(date, field))
            return L"<none>";
        int y = 0, m = 0, dd = 0, hh = 0, mm = 0, ss = 0, ms = 0;
        // Date and time are split in UTC without daylight saving, as a shift to local time could
        // move midnight to the day before.
        date.SplitDate(y, m, dd, pvc::CTimeZone::Utc(), pvc::DaylightModes::Standard);
        date.SplitTime(hh, mm, ss, ms, pvc::CTimeZone::Utc(), pvc::DaylightModes::Standard);
        wchar_t out[32];
        std::swprintf(out, 32, L"%04d-%02d-%02d %02d:%02d", y, m, dd, hh, mm);
        return out;
    }
    }
    // Each case above returns, so this is reached only by a Read value that has no case; "?" then
    // fails the comparison with the row.
    return L"?";
}

// One header with one read and its expected text. keyword and field choose what is read, and an
// empty field stands for the whole text of the record. why is printed when the row fails.
struct SubFieldRow {
    const char* header;
    const wchar_t* keyword;
    const wchar_t* field;
    const wchar_t* value;
    const char* why;
    // Rows that leave this out compare the plain text of the sub-field.
    Read read = Read::Field;
    const wchar_t* fileValue = nullptr;   // where a text file reads otherwise
};

// A comma ends a text value only where another sub-field follows: NA keeps ", SAN PEDRO BAY" but
// stops before ",NU=". In "VER/2\x1AKNP" the hex escape ends at K because K is no hex digit; a
// keyword that began with A to F would be taken into the escape and change the byte.
const SubFieldRow kSubFieldRows[] = {
    {"KNP/SC=80000,GD=NAD83\n    PR=MERCATOR,PP=37.0\n", L"KNP", L"GD", L"NAD83", "a continuation line ends the value"},
    {"KNP/SC=80000,GD=NAD83\n    PR=MERCATOR,PP=37.0\n", L"KNP", L"PR", L"MERCATOR", ""},
    {"KNP/SC=80000,GD=NAD83\n    PR=MERCATOR,PP=37.0\n", L"KNP", L"PP", L"37.0", "last value runs to the end"},
    {"KNP/SC=80000,GD=NAD83\n    PR=MERCATOR,PP=37.0\n", L"KNP", L"SC", L"80000", "number before a comma",
     Read::Unsigned},
    {"KNP/SC=1,SK=0.0\r\n    TA=90.0\r\n", L"KNP", L"SK", L"0.0", "CR removed"},
    {"KNP/SC=1,SK=0.0\r\n    TA=90.0\r\n", L"KNP", L"SK", L"0", "number before CR LF", Read::Double},
    {"KNP/SC=1,SK=0.0\r\n    TA=90.0\r\n", L"KNP", L"TA", L"90", "last number ends in CR LF", Read::Double},
    {"BSB/NA=PORT OF LOS ANGELES, SAN PEDRO BAY,NU=18751\n", L"BSB", L"NA", L"PORT OF LOS ANGELES, SAN PEDRO BAY",
     "commas inside a value"},
    {"BSB/NA=PORT OF LOS ANGELES, SAN PEDRO BAY,NU=18751\n", L"BSB", L"NU", L"18751", "", Read::Int},
    {"BSB/NA=PORT OF LOS ANGELES, SAN PEDRO BAY,NU=18751\n", L"BSB", L"NA", L"<none>", "text is no number", Read::Int},
    {"KNP/SC=1,GD=WGS84,\n    PR=X\n", L"KNP", L"GD", L"WGS84,", "trailing comma kept"},
    {"KNP/SC=1\n", L"KNP", L"GD", L"<none>", "no such sub-field"},
    {"KNP/SC=1\n", L"KNP", L"GD", L"<none>", "no such sub-field", Read::Int},
    {"KNPX/SC=5\nKNP/SC=6\n", L"KNP", L"SC", L"6", "KNPX is another keyword"},
    {"KNPX/SC=5\nKNP/SC=6\n", L"KNP", L"SC", L"6", "", Read::Int},
    {"KN/SC=5\n!KNP/SC=4\n\nKNP/SC=7", L"KNP", L"SC", L"7", "short and comment lines skipped, no final LF"},
    {"KNP\n", L"KNP", L"", L"", "a bare keyword is a record with empty text"},
    {"KNP\n", L"KNP", L"", L"<none>", "empty text is no number", Read::Double},
    {"KNP/SC=\n", L"KNP", L"SC", L"", "empty value"},
    {"VER/2\x1AKNP/SC=9\n", L"KNP", L"SC", L"9", "a SUB byte ends a line (a text file there)", Read::Field, L"<none>"},
    {"BSB/RA=10517,6966,DU=254\n", L"BSB", L"RA", L"10517,6966", "", Read::Pair},
    {"BSB/RA=10517\n", L"BSB", L"RA", L"<none>", "a pair needs two numbers", Read::Pair},
    {"BSB/RA=2147483648,1\n", L"BSB", L"RA", L"<none>", "above 32 bits", Read::Pair},
    {"BSB/RA=-3,+4\n", L"BSB", L"RA", L"-3,4", "signs", Read::Pair},
    {"OST/1\n", L"OST", L"", L"1", "a whole record as number", Read::Unsigned},
    {"OST/-1\n", L"OST", L"", L"<none>", "no sign on an unsigned number", Read::Unsigned},
    {"OST/4294967296\n", L"OST", L"", L"<none>", "above 32 bits", Read::Unsigned},
    {"OST/1.5\n", L"OST", L"", L"<none>", "the number must fill its piece", Read::Unsigned},
    {"OST/12 \n", L"OST", L"", L"<none>", "a blank after it", Read::Unsigned},
    {"PLY/1,32.5,-117.25\n", L"PLY", L"", L"1;32.5;-117.25;", "a plain number list", Read::List},
    {"PLY/1,,32.5,\n    -117.25\n", L"PLY", L"", L"1;32.5;-117.25;", "empty pieces and a continuation", Read::List},
    {"PLY/1,x,3\n", L"PLY", L"", L"<none>:1;", "the numbers before a bad one stay", Read::List},
    {"PLY/1,nan\n", L"PLY", L"", L"<none>:1;", "not a number", Read::List},
    {"PLY\n", L"PLY", L"", L"<none>:", "no number at all", Read::List},
    {"KNP/PP=1e3\n", L"KNP", L"PP", L"1000", "", Read::Double},
    {"RGB/1,255,255,255\n", L"RGB", L"", L"1:FFFFFF", "", Read::Colour},
    {"RGB/2,1,2,3\r\n", L"RGB", L"", L"2:030201", "red in the low byte", Read::Colour},
    {"RGB/127,0,0,0\n", L"RGB", L"", L"127:000000", "", Read::Colour},
    {"RGB/128,0,0,0\n", L"RGB", L"", L"<none>", "index above 127", Read::Colour},
    {"RGB/1,256,0,0\n", L"RGB", L"", L"<none>", "colour above 255", Read::Colour},
    {"RGB/1,0,0\n", L"RGB", L"", L"<none>", "three numbers", Read::Colour},
    {"CED/SE=13,RE=01,ED=05/10/04\n", L"CED", L"ED", L"2004-05-10 00:00", "read in 2004", Read::Date2004},
    {"CED/SE=13,RE=01,ED=05/10/04\n", L"CED", L"ED", L"1904-05-10 00:00", "read in 2003", Read::Date2003},
    {"CED/ED=12/31/2003\r\n", L"CED", L"ED", L"2003-12-31 00:00", "four digits", Read::Date2003},
    {"CED/ED=02/29/03\n", L"CED", L"ED", L"<none>", "no such day", Read::Date2004},
    {"CED/ED=02/29/04\n", L"CED", L"ED", L"2004-02-29 00:00", "leap day", Read::Date2004},
    {"CED/ED=13/01/04\n", L"CED", L"ED", L"<none>", "no such month", Read::Date2004},
    {"CED/ED=05/10\n", L"CED", L"ED", L"<none>", "two parts", Read::Date2004},
};

TEST(BsbRecordReader, SubFieldValues)
{
    for (const SubFieldRow& row : kSubFieldRows) {
        const std::string header = row.header;
        // The header is held in a named string because the reader gets a bare pointer and a
        // length. The 3 is the keyword length, the place where the "/" is expected: "KNPX/" has it
        // at 4 and "KN/" at 2, so neither counts as KNP.
        ras::CBsbRecordReader reader(header.data(), header.size(), row.keyword, 3);
        EXPECT_EQ(ReadAs(reader, row.read, row.field), row.value) << row.header << " " << row.why;
    }
}

// The same rows through a text file, the way documentation files are read.
TEST(BsbRecordReader, SubFieldValuesFromTextFile)
{
    rastest::CTempFolder folder;
    for (const SubFieldRow& row : kSubFieldRows) {
        // Every row writes the same file again. The file object belongs to the loop body, so it is
        // gone before the next row's write, which its DenyWrite share could otherwise block.
        const std::string path = folder.Utf8("chart.bsb");
        const std::string header = row.header;
        rastest::WriteAllBytes(path, std::vector<uint8_t>(header.begin(), header.end()));
        plat::fs::CFile file(path, plat::fs::Access::Read, plat::fs::Share::DenyWrite);
        // Starting behind the three keyword letters makes the rewind matter: read from here,
        // "KNP/SC=1" would begin with "/SC=1" and no record would be found.
        file.Seek(3, plat::fs::SeekOrigin::Begin);   // the reader rewinds it
        ras::CBsbRecordReader reader(file, row.keyword, 3);
        EXPECT_EQ(ReadAs(reader, row.read, row.field), row.fileValue ? row.fileValue : row.value)
            << row.header << " " << row.why;
    }
}

// Text-mode lines: CR LF ends a line, a lone CR stays, 0x1A ends the file;
// a record's continuation is looked for and given back across the file's
// read-ahead.
TEST(BsbRecordReader, TextFileLines)
{
    rastest::CTempFolder folder;
    const std::string path = folder.Utf8("chart.bsb");
    std::string text = "VER/3.0\r\nA\rB\n";
    // The 20000 filler bytes make the first KNP line far longer than the others, with its
    // continuation line behind them. The third KNP record stands after the 0x1A byte and must not
    // be found.
    text += "KNP/SC=1," + std::string(20000, 'x') + "\r\n    GD=WGS84\r\nKNP/SC=2\r\n\x1AKNP/SC=3\r\n";
    rastest::WriteAllBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
    plat::fs::CFile file(path, plat::fs::Access::Read, plat::fs::Share::DenyWrite);
    ras::CBsbRecordReader lines(file, L"KNP", 3);
    std::wstring line;
    ASSERT_TRUE(lines.ReadLine(line));
    EXPECT_EQ(line, L"VER/3.0");
    ASSERT_TRUE(lines.ReadLine(line));
    EXPECT_EQ(line, L"A\rB");
    // A second reader on the same file, which starts again at its beginning. The first reader
    // isn't used after this, since both move the one file position.
    ras::CBsbRecordReader knp(file, L"KNP", 3);
    uint32_t scale = 0;
    std::wstring datum;
    ASSERT_TRUE(knp.FindNext());
    EXPECT_TRUE(knp.FindField(datum, L"GD"));
    EXPECT_EQ(datum, L"WGS84");
    // To know that the first record was complete, the reader had to look at the line "KNP/SC=2".
    // Finding it here shows that this line was given back and not lost.
    ASSERT_TRUE(knp.FindNext());
    EXPECT_TRUE(knp.ReadUnsigned(scale, L"SC"));
    EXPECT_EQ(scale, 2u);
    EXPECT_FALSE(knp.FindNext());   // after the 0x1A byte
    EXPECT_FALSE(knp.ReadLine(line));
}

TEST(BsbRecordReader, RecordsOneAfterAnother)
{
    const std::string header = "K01/NA=One\nK02/NA=Two\nKNP\nK3/NA=x\n";
    // The keyword is one letter but the keyword length is 3, so "K" matches any three-character
    // keyword that begins with it: K01, K02 and also KNP.
    ras::CBsbRecordReader panels(header.data(), header.size(), L"K", 3);
    std::wstring value;
    ASSERT_TRUE(panels.FindNext());
    ASSERT_TRUE(panels.FindField(value, L"NA"));
    EXPECT_EQ(value, L"One");
    ASSERT_TRUE(panels.FindNext());
    ASSERT_TRUE(panels.FindField(value, L"NA"));
    EXPECT_EQ(value, L"Two");
    ASSERT_TRUE(panels.FindNext());   // "KNP": a line of exactly the keyword length
    EXPECT_EQ(panels.GetRecord(), L"");
    EXPECT_FALSE(panels.FindNext());  // K3/ has its "/" at 2, not 3

    // The length of 5 cuts the buffer inside the first line. The reader has to return "K01/N" as a
    // last line without a line end and not run on into the bytes that follow.
    ras::CBsbRecordReader lines(header.data(), 5, L"K", 3);
    std::wstring line;
    EXPECT_TRUE(lines.ReadLine(line));
    EXPECT_EQ(line, L"K01/N");
    EXPECT_FALSE(lines.ReadLine(line));
}

// Returns the bytes in front of the first 0x1A. A file that can't be opened and a file without
// that byte both give an empty string, so callers check for empty before they read records.
std::string KapTextHeader(const std::string& relative)
{
    // Binary mode keeps the CR LF line ends as they are stored, and on Windows it also keeps the
    // stream from ending at the 0x1A byte.
    std::ifstream file(std::string(QV_SHARED_DATA) + "/" + relative, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t sub = bytes.find('\x1A');
    return sub == std::string::npos ? std::string() : bytes.substr(0, sub);
}

// The numbers of the sample charts' headers as the files hold them; gdalinfo
// (GDAL 3.6.2, gdalinfo <file>.KAP) gives the same sizes and colour counts.
TEST(BsbRecordReader, RealKapHeaders)
{
    struct Row {
        const char* file;
        int32_t width, height;
        uint32_t scale;
        int colours;
    };
    const Row rows[] = {
        {"bsb/linz_NZ61401/NZ61401.KAP", 10517, 6966, 100000, 15},
        {"bsb/noaa_19347_Auau-Channel/19347_2.KAP", 2248, 1536, 10000, 9},
        {"bsb/noaa_19351_Molokai-Lanai-Channel/19351_2.KAP", 2521, 2624, 5000, 9},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        const std::string header = KapTextHeader(row.file);
        ASSERT_FALSE(header.empty());
        // Each keyword gets its own reader, which starts at the beginning of the header, so the
        // test doesn't depend on the order in which a chart holds its BSB, KNP, OST and RGB
        // records.
        ras::CBsbRecordReader bsb(header.data(), header.size(), L"BSB", 3);
        int32_t width = 0, height = 0;
        ASSERT_TRUE(bsb.FindNext());
        ASSERT_TRUE(bsb.ReadIntPair(width, height, L"RA"));
        EXPECT_EQ(width, row.width);
        EXPECT_EQ(height, row.height);
        ras::CBsbRecordReader knp(header.data(), header.size(), L"KNP", 3);
        uint32_t scale = 0;
        // Starts at -1 because the expected skew is 0; a read that left the value alone would
        // otherwise pass.
        double skew = -1;
        ASSERT_TRUE(knp.FindNext());
        EXPECT_TRUE(knp.ReadUnsigned(scale, L"SC"));
        EXPECT_EQ(scale, row.scale);
        EXPECT_TRUE(knp.ReadDouble(skew, L"SK"));   // its value ends in a CR
        EXPECT_EQ(skew, 0.0);
        ras::CBsbRecordReader ost(header.data(), header.size(), L"OST", 3);
        uint32_t rowsPerEntry = 0;
        ASSERT_TRUE(ost.FindNext());
        EXPECT_TRUE(ost.ReadUnsigned(rowsPerEntry, L""));
        EXPECT_EQ(rowsPerEntry, 1u);
        ras::CBsbRecordReader rgb(header.data(), header.size(), L"RGB", 3);
        int colours = 0;
        uint8_t index = 0;
        uint32_t colour = 0;
        while (rgb.FindNext()) {
            EXPECT_TRUE(rgb.ReadColour(index, colour)) << rgb.GetRecord();
            // The indices must run 1, 2, 3 and so on in file order without a gap. colours still
            // holds the number of records before this one, so the third record is compared with 2
            // + 1.
            EXPECT_EQ(index, colours + 1);
            ++colours;
        }
        EXPECT_EQ(colours, row.colours);
    }
}

// Values as the files hold them (gdalinfo reports the same datum and
// notice edition in its metadata).
TEST(BsbHeaderField, RealKapHeaders)
{
    struct Row {
        const char* file;
        const wchar_t* notice;
        uint16_t major;
        uint16_t minor;
    };
    // The notice is compared as text first and then as the two numbers parsed from it: "19.50"
    // gives 19 and 50. 2014077 doesn't fit 16 bits, and both numbers are then expected to be 0,
    // not a cut-off remainder.
    const Row rows[] = {
        {"bsb/noaa_19347_Auau-Channel/19347_2.KAP", L"19.50", 19, 50},
        {"bsb/noaa_19351_Molokai-Lanai-Channel/19351_2.KAP", L"11.91", 11, 91},
        {"bsb/linz_NZ61401/NZ61401.KAP", L"2014077", 0, 0},   // date-like, above 65535
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        const std::string header = KapTextHeader(row.file);
        ASSERT_FALSE(header.empty());
        // The constructor does the whole search, so the object can be asked at once, with no
        // FindNext before it.
        const ras::CBsbHeaderField knp(header.data(), header.size(), L"KNP", L"GD");
        EXPECT_TRUE(knp.IsFound());
        EXPECT_EQ(knp.GetText(), L"WGS84");
        const ras::CBsbHeaderField knq(header.data(), header.size(), L"KNQ", L"GD");
        EXPECT_EQ(knq.GetText(), L"WGE");
        const ras::CBsbHeaderField ntm(header.data(), header.size(), L"NTM", L"NE");
        ASSERT_TRUE(ntm.IsFound());
        EXPECT_EQ(ntm.GetText(), row.notice);
        // A new object for each chart, so the zeros expected for the last row can't be mixed up
        // with numbers from an earlier chart.
        ras::CEditionNumber edition;
        edition.Parse(ntm.GetText());
        EXPECT_EQ(edition.GetMajor(), row.major);
        EXPECT_EQ(edition.GetMinor(), row.minor);
        // The KNP record is there, as the read of GD above showed, so it is the unknown sub-field
        // name alone that gives "not found" and an empty text.
        const ras::CBsbHeaderField missing(header.data(), header.size(), L"KNP", L"QQ");
        EXPECT_FALSE(missing.IsFound());
        EXPECT_EQ(missing.GetText(), L"");
    }
}

} // namespace
