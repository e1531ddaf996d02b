/*
 * Checks how vpf::CTable turns the bytes of a record into integers, doubles, text, date-times,
 * positions, coordinate strings and triplet ids. Tables come either from the sample data through
 * Sample or from STable, which packs column definitions and record bytes into a table held in
 * memory. A read reports a VR_ code and fills a variable, and the tests look at both, since some
 * nulls leave the variable alone and others overwrite it. Records that contradict their own counts
 * or are cut short must raise env::CExceptionUser instead. Locale and date-time clock are swapped
 * for a scope where a test needs them fixed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include <env/Exception.h>
#include <plat/Locale.h>
#include <vpf/Table.h>

#include "VpfTestSupport.h"

namespace vpfvalues_test {

using vpftest::Int16;
using vpftest::Int32;
using vpftest::MakeIndex;
using vpftest::MakeTable;

// 2020-06-15 13:45:30 UTC: the clock a date-time text's missing parts come from.
pvc::CDateTime FixedClock()
{
    return pvc::CDateTime::FromTimeT(1592228730);
}

// 2026-12-28 23:59:59 UTC: a clock late in its day.
pvc::CDateTime LateClock()
{
    return pvc::CDateTime::FromTimeT(1798502399);
}

// Installs a clock for its lifetime and puts back the one SetDateTimeClock handed over. Because
// each object restores what it found, overlapping objects must end in reverse order of creation,
// as nested scopes do.
class CFixedClock {
public:
    explicit CFixedClock(vpf::DateTimeClock clock = &FixedClock) : m_previous(vpf::SetDateTimeClock(clock)) {}
    ~CFixedClock() { vpf::SetDateTimeClock(m_previous); }

private:
    vpf::DateTimeClock m_previous;
};

// Packs the float's bit pattern through Int32, so floats and integers in a record share one byte
// order. For example 2.5f has the bits 0x40200000 and is written as that integer.
std::string Float32(float f)
{
    uint32_t bits;
    // Copying the bytes keeps the exact pattern; a cast would convert the value, turning 2.7 into
    // 2.
    std::memcpy(&bits, &f, 4);
    return Int32(static_cast<int32_t>(bits));
}

// Packs a double as two Int32 words, the low one first. 1.0 has the bits 0x3FF0000000000000, so it
// becomes Int32(0) followed by Int32(0x3FF00000).
std::string Float64(double d)
{
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    return Int32(static_cast<int32_t>(bits & 0xFFFFFFFF)) + Int32(static_cast<int32_t>(bits >> 32));
}

// A table of the given columns over the given record bytes, held in memory.
struct STable {
    // Without an index file a table's rows are its whole records; a cut
    // record is reached as a row only through an index file that names it
    // (Indexed: one entry for the record bytes as given).
    enum class Index { None, Indexed };
    // The records are the tail of the bytes MakeTable returns, so total size minus record size is
    // the offset where the first record starts. The index image is built from that offset and the
    // full record size.
    STable(const std::vector<std::string>& columns, const std::string& records, Index index = Index::None)
        : bytes(MakeTable(columns, records)),
          table(vpf::CCache::CFileImage::FromBytes(bytes.data(), bytes.size()),
                index == Index::None ? nullptr : IndexImage(bytes.size() - records.size(), records.size()))
    {
    }
    // Builds an index with a single row entry of start offset and length. However many bytes the
    // record lacks, the table still has one row, which is what lets a test reach a cut record.
    static vpf::CCache::ImagePtr IndexImage(size_t first, size_t size)
    {
        const std::string index = MakeIndex({{static_cast<int32_t>(first), static_cast<int32_t>(size)}});
        return vpf::CCache::CFileImage::FromBytes(index.data(), index.size());
    }
    // Must stay declared before table: members are initialised in declaration order, and the
    // initialiser of table takes the data and size of this string.
    std::string bytes;
    vpf::CTable table;
};

// Opens a sample table on first use and keeps it for the rest of the run. The map owns the tables
// through pointers and nothing erases them, so the returned references stay valid while further
// tables are added.
const vpf::CTable& Sample(const char* path)
{
    static std::map<std::string, std::unique_ptr<vpf::CTable>> tables;
    // A new path gets a null entry here, which the next step fills. If opening throws, the entry
    // stays null and a later call tries again.
    auto& t = tables[path];
    if (!t)
        t = std::make_unique<vpf::CTable>(vpftest::DncPath(path), nullptr);
    return *t;
}

TEST(VpfTableValues, LibraryHeaderAndAttributeTables)
{
    // The expected texts, such as -78.00, are written in the US English form.
    plat::locale::CScopedLocale us(plat::locale::EnglishUS());
    CFixedClock clock;
    const vpf::CTable& lht = Sample("COA17D/LHT");
    std::wstring text;
    EXPECT_EQ(lht.GetValue(text, 1, lht.ColumnIndex("product_type")), vpf::VR_Present);
    EXPECT_EQ(text, L"DNC");
    // scale holds the integer null.
    int32_t scale = 99;
    EXPECT_EQ(lht.GetValue(scale, 1, lht.ColumnIndex("scale")), vpf::VR_Null);
    // A stored integer null leaves the caller's variable as it was, hence the 99. The text reader
    // differs: it clears its string, which held DNC before the call.
    EXPECT_EQ(scale, 99);
    EXPECT_EQ(lht.GetValue(text, 1, lht.ColumnIndex("scale")), vpf::VR_Null);
    EXPECT_EQ(text, L"");
    // "19950429000000.00000": the VPF form, time digits included.
    pvc::CDateTime date;
    EXPECT_EQ(lht.GetValue(date, 1, lht.ColumnIndex("source_date")), vpf::VR_Present);
    EXPECT_EQ(date.ToDebugText(), L"29/04/1995 00:00:00.000");
    EXPECT_EQ(lht.GetValue(date, 1, lht.ColumnIndex("downgrading_date")), vpf::VR_Null);
    // The same field is null to the date reader but present to the text reader, which gives the
    // wording of an unset date.
    EXPECT_EQ(lht.GetValue(text, 1, lht.ColumnIndex("downgrading_date")), vpf::VR_Present);
    EXPECT_EQ(text, L"Uninitialised");

    const vpf::CTable& lat = Sample("LAT");
    EXPECT_EQ(lat.GetValue(text, 31, lat.ColumnIndex("library_name")), vpf::VR_Present);
    EXPECT_EQ(text, L"coa17d");
    EXPECT_EQ(lat.GetValue(text, 31, lat.ColumnIndex("xmin")), vpf::VR_Present);
    EXPECT_EQ(text, L"-78.00");
    pvc::CGeoRect rect;
    // The row's extent in degrees comes back in integer position units: xmin -78 becomes lonW at
    // -78 * UnitsPerDegree.
    EXPECT_EQ(lat.GetBoundingRect(rect, 31), vpf::VR_Present);
    EXPECT_EQ(rect.latN, 42 * pvc::UnitsPerDegree);
    EXPECT_EQ(rect.latS, 36 * pvc::UnitsPerDegree);
    EXPECT_EQ(rect.lonE, -75 * pvc::UnitsPerDegree);
    EXPECT_EQ(rect.lonW, -78 * pvc::UnitsPerDegree);
    EXPECT_EQ(lht.GetBoundingRect(rect, 1), 0);   // no such columns
}

TEST(VpfTableValues, PrimitiveTables)
{
    plat::locale::CScopedLocale us(plat::locale::EnglishUS());
    const vpf::CTable& edg = Sample("COA17D/CUL/GJNG/EDG");
    const vpf::CTable& cnd = Sample("COA17D/CUL/GJNG/CND");
    const int rightFace = edg.ColumnIndex("right_face");
    EXPECT_EQ(edg.Column(rightFace).Type(), 'K');
    // The first byte of a K field holds four two-bit size codes, from the top: id, tile, extension
    // and an unused one. Code 0 means absent, 1 one byte, 2 two bytes and 3 four bytes. 0xC0 is 11
    // 00 00 00, so a four-byte id follows and nothing else.
    EXPECT_EQ(*edg.LocateField(1, rightFace), 0xC0);
    vpf::STripletId face;
    EXPECT_EQ(edg.GetValue(face, 1, rightFace), vpf::VR_Present);
    EXPECT_TRUE(face.valid);
    EXPECT_EQ(face.id, 2);
    // Parts that are not stored read as 0, while the text form below shows them as dashes.
    EXPECT_EQ(face.tileId, 0);
    EXPECT_EQ(face.extensionId, 0);
    std::wstring text;
    EXPECT_EQ(edg.GetValue(text, 1, rightFace), vpf::VR_Present);
    EXPECT_EQ(text, L"2,-,-");

    // The edge's ends lie on its nodes' connected-node positions.
    int32_t startNode = 0, endNode = 0;
    // ASSERT rather than EXPECT, because the later comparisons mean nothing if this read fails.
    ASSERT_EQ(edg.GetValue(startNode, 1, edg.ColumnIndex("start_node")), vpf::VR_Present);
    ASSERT_EQ(edg.GetValue(endNode, 1, edg.ColumnIndex("end_node")), vpf::VR_Present);
    EXPECT_EQ(startNode, 8);
    EXPECT_EQ(endNode, 8);
    const int coordinates = edg.ColumnIndex("coordinates");
    EXPECT_TRUE(edg.Column(coordinates).IsVariableCount());
    vpf::SCoordinateString line;
    ASSERT_EQ(edg.GetValue(line, 1, coordinates), vpf::VR_Present);
    pvc::CGeoPos node;
    ASSERT_EQ(cnd.GetValue(node, 8, cnd.ColumnIndex("coordinate")), vpf::VR_Present);
    // Start and end node are both 8, so the edge is a closed loop and both ends must equal the
    // position in row 8 of the node table.
    EXPECT_EQ(line.first, node);
    EXPECT_EQ(line.last, node);
    // Its text: every "x, y" with 6 decimals, each followed by two blanks.
    std::vector<double> numbers;
    int dimensions = 0;
    // Reads the stored numbers without turning them into positions. LocateField gives the start of
    // the field and End the bound the reader must not pass.
    ASSERT_EQ(edg.Column(coordinates).ReadTuples(numbers, dimensions, edg.LocateField(1, coordinates), edg.End()),
              vpf::VR_Present);
    // Two numbers for each position: the inner ones plus first and last. This holds only for an
    // edge of two or more positions, since a single one fills both first and last.
    EXPECT_EQ(numbers.size(), 2 * (line.inner.size() + 2));
    std::wstring expected;
    // The expected text is built from the numbers just read, so it tests the layout: x before y,
    // and two blanks after the last pair as well.
    for (size_t i = 0; i < numbers.size(); i += 2) {
        wchar_t pair[80];
        std::swprintf(pair, 80, L"%.6f, %.6f  ", numbers[i], numbers[i + 1]);
        expected += pair;
    }
    EXPECT_EQ(edg.GetValue(text, 1, coordinates), vpf::VR_Present);
    EXPECT_EQ(text, expected);

    // An X column.
    const vpf::CTable& end = Sample("COA17D/CUL/GJNG/END");
    const int firstEdge = end.ColumnIndex("first_edge");
    EXPECT_EQ(end.GetValue(text, 1, firstEdge), vpf::VR_Present);
    // An X column stores no value, and the answer depends on the type asked for. Text is present
    // and reads "null", numbers and dates are null, and positions, coordinate strings and triplets
    // are the wrong type.
    EXPECT_EQ(text, L"null");
    int32_t i = 0;
    double d = 0;
    pvc::CDateTime t;
    pvc::CGeoPos p;
    vpf::SCoordinateString s;
    vpf::STripletId k;
    EXPECT_EQ(end.GetValue(i, 1, firstEdge), vpf::VR_Null);
    EXPECT_EQ(end.GetValue(d, 1, firstEdge), vpf::VR_Null);
    EXPECT_EQ(end.GetValue(t, 1, firstEdge), vpf::VR_Null);
    EXPECT_EQ(end.GetValue(p, 1, firstEdge), vpf::VR_WrongType);
    EXPECT_EQ(end.GetValue(s, 1, firstEdge), vpf::VR_WrongType);
    EXPECT_EQ(end.GetValue(k, 1, firstEdge), vpf::VR_WrongType);

    const vpf::CTable& txt = Sample("COA17D/ECR/GJNG/TXT");
    EXPECT_EQ(txt.GetValue(text, 1, txt.ColumnIndex("string")), vpf::VR_Present);
    EXPECT_EQ(text, L"The Gulf");
    ASSERT_EQ(txt.GetValue(s, 1, txt.ColumnIndex("shape_line")), vpf::VR_Present);
    EXPECT_TRUE(s.inner.empty());
    // An empty inner list also occurs for a single position, where first equals last. Differing
    // ends show that two positions were stored.
    EXPECT_NE(s.first, s.last);
}

// One edge case of the value readers: a table of one record, the read, and
// what it must give.
struct SCase {
    const char* what;
    // Each entry starts with name, type letter and count. A count of * means the field begins with
    // its own count as an Int32, so the record must supply it.
    std::vector<std::string> columns;
    std::string record;
    // Returns nothing, as the ASSERT_ macros need. A failed ASSERT_ in here leaves only this
    // check, and the loop goes on to the next case.
    std::function<void(const vpf::CTable&)> check;
};

TEST(VpfTableValues, EdgeCasesOfTheReaders)
{
    plat::locale::CScopedLocale us(plat::locale::EnglishUS());
    const std::vector<SCase> cases = {
        {"column 0 before the row, then the row", {"v=I,1,N,-,-,-,-"}, Int32(5),
         [](const vpf::CTable& t) {
             int32_t v = 0;
             // The arguments after the variable are row and column, both counted from 1. Here both
             // are out of range and the column error wins, which fixes the order of the two
             // checks.
             EXPECT_EQ(t.GetValue(v, 0, 0), vpf::VR_ColumnOutOfRange);
             EXPECT_EQ(t.GetValue(v, 1, 2), vpf::VR_ColumnOutOfRange);
             EXPECT_EQ(t.GetValue(v, 0, 1), vpf::VR_RowOutOfRange);
             EXPECT_EQ(t.GetValue(v, 2, 1), vpf::VR_RowOutOfRange);
             EXPECT_EQ(t.GetValue(v, 1, 1), vpf::VR_Present);
             EXPECT_EQ(v, 5);
         }},
        {"F 3.9e9 and 2.7 as integers", {"a=F,1,N,-,-,-,-", "b=F,1,N,-,-,-,-"}, Float32(3.9e9f) + Float32(2.7f),
         [](const vpf::CTable& t) {
             int32_t v = 0;
             // 3.9e9 is above the int32 maximum of 2147483647. The result is null, and unlike a
             // stored null it overwrites the variable, with INT32_MIN.
             EXPECT_EQ(t.GetValue(v, 1, 1), vpf::VR_Null);
             EXPECT_EQ(v, INT32_MIN);
             EXPECT_EQ(t.GetValue(v, 1, 2), vpf::VR_Present);
             // The fraction is cut off, not rounded: 2.7 gives 2, while the text form keeps two
             // decimals.
             EXPECT_EQ(v, 2);
             std::wstring text;
             EXPECT_EQ(t.GetValue(text, 1, 2), vpf::VR_Present);
             EXPECT_EQ(text, L"2.70");
         }},
        {"S and R nulls", {"s=S,1,N,-,-,-,-", "r=R,1,N,-,-,-,-"}, Int16(0x8000) + Float64(std::nan("")),
         [](const vpf::CTable& t) {
             int32_t i = 7;
             double d = 7;
             std::wstring text;
             EXPECT_EQ(t.GetValue(i, 1, 1), vpf::VR_Null);
             // 0x8000 is the null of an S column, and the variable keeps its 7.
             EXPECT_EQ(i, 7);
             EXPECT_EQ(t.GetValue(text, 1, 1), vpf::VR_Null);
             EXPECT_EQ(t.GetValue(d, 1, 2), vpf::VR_Null);
             // For an R column the null is NaN, and it is passed on to the variable in place of
             // the 7.
             EXPECT_TRUE(std::isnan(d));
             EXPECT_EQ(t.GetValue(text, 1, 2), vpf::VR_Null);
         }},
        {"N/A with blanks is null, n/a is text", {"a=T,6,N,-,-,-,-", "b=T,3,N,-,-,-,-"}, "N/A   n/a",
         [](const vpf::CTable& t) {
             // Starts non-empty so that the check below proves a null clears the string.
             std::wstring text = L"x";
             EXPECT_EQ(t.GetValue(text, 1, 1), vpf::VR_Null);
             EXPECT_EQ(text, L"");
             EXPECT_EQ(t.GetValue(text, 1, 2), vpf::VR_Present);
             EXPECT_EQ(text, L"n/a");
         }},
        {"a D of 20 blanks", {"d=D,1,N,-,-,-,-"}, std::string(20, ' '),
         [](const vpf::CTable& t) {
             pvc::CDateTime d;
             std::wstring text;
             // 20 characters is the full width of a D field, so this record is complete and merely
             // blank.
             EXPECT_EQ(t.GetValue(d, 1, 1), vpf::VR_Null);
             EXPECT_EQ(t.GetValue(text, 1, 1), vpf::VR_Present);
             EXPECT_EQ(text, L"Uninitialised");
         }},
        {"an unparsable D (31 April)", {"d=D,1,N,-,-,-,-"}, "19950431000000.00000",
         [](const vpf::CTable& t) {
             pvc::CDateTime d;
             // The field has its full length, so nothing is raised; a date that does not exist is
             // reported through the return code.
             EXPECT_EQ(t.GetValue(d, 1, 1), vpf::VR_Unparsable);
         }},
        {"'*' B of 3 and of 1 coordinates", {"b=B,*,N,-,-,-,-", "c=B,*,N,-,-,-,-"},
         Int32(3) + Float64(1) + Float64(2) + Float64(3) + Float64(4) + Float64(5) + Float64(6) + Int32(1) +
             Float64(-10.5) + Float64(20.25),
         [](const vpf::CTable& t) {
             vpf::SCoordinateString s;
             ASSERT_EQ(t.GetValue(s, 1, 1), vpf::VR_Present);
             // The file stores x before y, while CGeoPos takes latitude first. The stored pair 1,
             // 2 therefore becomes latitude 2 and longitude 1.
             EXPECT_EQ(s.first, pvc::CGeoPos(2 * pvc::UnitsPerDegree, 1 * pvc::UnitsPerDegree));
             ASSERT_EQ(s.inner.size(), 1u);
             EXPECT_EQ(s.inner[0], pvc::CGeoPos(4 * pvc::UnitsPerDegree, 3 * pvc::UnitsPerDegree));
             EXPECT_EQ(s.last, pvc::CGeoPos(6 * pvc::UnitsPerDegree, 5 * pvc::UnitsPerDegree));
             ASSERT_EQ(t.GetValue(s, 1, 2), vpf::VR_Present);
             EXPECT_TRUE(s.inner.empty());
             // A lone coordinate is both first and last, with nothing in between.
             EXPECT_EQ(s.first, s.last);
             // Positions are integers of 10,000,000 units a degree: 20.25 gives 202500000 and
             // -10.5 gives -105000000. The text below still shows x first.
             EXPECT_EQ(s.first, pvc::CGeoPos(202500000, -105000000));
             std::wstring text;
             EXPECT_EQ(t.GetValue(text, 1, 2), vpf::VR_Present);
             EXPECT_EQ(text, L"-10.500000, 20.250000  ");
         }},
        {"Z triples as text", {"z=Z,*,N,-,-,-,-"}, Int32(1) + Float32(1.5f) + Float32(-2) + Float32(3),
         [](const vpf::CTable& t) {
             std::wstring text;
             EXPECT_EQ(t.GetValue(text, 1, 1), vpf::VR_Present);
             // The triple layout follows the pairs: six decimals, commas between the numbers and
             // two blanks after the last.
             EXPECT_EQ(text, L"1.500000, -2.000000, 3.000000  ");
         }},
        {"K 0xA0 is five bytes; I 42 as a triplet; K text 12,-,-",
         {"k=K,1,N,-,-,-,-", "i=I,1,N,-,-,-,-", "j=K,1,N,-,-,-,-", "z=K,1,N,-,-,-,-"},
         std::string("\xA0", 1) + Int16(0xFFFE) + Int16(3) + Int32(42) + std::string("\x40\x0C", 2) +
             std::string(1, '\0'),
         [](const vpf::CTable& t) {
             // 0xA0 is 10 10 00 00: a two-byte id and a two-byte tile after the size byte, so 1 +
             // 2 + 2 = 5.
             EXPECT_EQ(t.Column(1).FieldSize(t.LocateField(1, 1), t.End()), 5);
             vpf::STripletId k;
             ASSERT_EQ(t.GetValue(k, 1, 1), vpf::VR_Present);
             // The bytes of a short id are unsigned: 0xFFFE is 65534 and not -2.
             EXPECT_EQ(k.id, 65534);
             EXPECT_EQ(k.tileId, 3);
             EXPECT_EQ(k.extensionId, 0);
             // A plain integer column can be read as a triplet that has only an id.
             ASSERT_EQ(t.GetValue(k, 1, 2), vpf::VR_Present);
             EXPECT_TRUE(k.valid);
             EXPECT_EQ(k.id, 42);
             EXPECT_EQ(k.tileId, 0);
             std::wstring text;
             EXPECT_EQ(t.GetValue(text, 1, 3), vpf::VR_Present);
             // 0x40 is 01 00 00 00, a one-byte id, and the byte after it is 0x0C, which is 12.
             EXPECT_EQ(text, L"12,-,-");
             // A size byte of 0 announces no parts at all, which is how a K field says null. The
             // field is that one byte.
             EXPECT_EQ(t.GetValue(k, 1, 4), vpf::VR_Null);
             EXPECT_FALSE(k.valid);
             EXPECT_EQ(t.GetValue(text, 1, 4), vpf::VR_Null);
         }},
        {"raw values as stored", {"f=F,1,N,-,-,-,-", "x=X,1,N,-,-,-,-"}, Float32(2.5f),
         [](const vpf::CTable& t) {
             float f = 0;
             int16_t s = 0;
             EXPECT_EQ(t.GetRawValue(f, 1, 1), vpf::VR_Present);
             EXPECT_EQ(f, 2.5f);
             // GetRawValue copies stored bytes without converting them, so the variable's own size
             // decides how many are taken. GetValue would have turned 2.5 into 2.
             EXPECT_EQ(t.GetRawValue(s, 1, 1), vpf::VR_Present);
             EXPECT_EQ(s, 0);   // the low half of 2.5f
             EXPECT_EQ(t.GetRawValue(f, 1, 2), vpf::VR_Null);
         }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        const STable t(c.columns, c.record);
        // Without an index, only whole records count as rows. A case whose bytes fall short of its
        // columns stops here instead of confusing the checks.
        ASSERT_EQ(t.table.RowCount(), 1);
        c.check(t.table);
    }
}

// A stored date-time never takes its time of day from the clock: the parts
// a text leaves out are midnight, and the VPF form YYYYMMDDhhmmss gives its
// time digits. Only a missing year comes from the clock.
TEST(VpfTableValues, DatesWithoutATimeReadAsMidnightWhateverTheClock)
{
    const struct Row {
        const char* text;
        const wchar_t* expected;
    } rows[] = {
        {"20211015000000.00000", L"15/10/2021 00:00:00.000"},   // the sample's DHT edition date
        {"20211015123456.00000", L"15/10/2021 12:34:56.000"},
        {"20211015", L"15/10/2021 00:00:00.000"},
        {"2021101508", L"15/10/2021 08:00:00.000"},
        {"2021-10-15", L"15/10/2021 00:00:00.000"},
        {"2021-10-15T08:30", L"15/10/2021 08:30:00.000"},
        {"20211015T0830", L"15/10/2021 08:30:00.000"},
    };
    // The two clocks differ in month, day and time of day, so a part wrongly taken from either
    // would show in the result.
    for (vpf::DateTimeClock clockFunction : {&FixedClock, &LateClock}) {
        CFixedClock clock(clockFunction);
        SCOPED_TRACE(clockFunction().ToDebugText());
        for (const Row& r : rows) {
            SCOPED_TRACE(r.text);
            std::string field = r.text;
            // A D field is 20 characters wide. Shorter texts are padded with blanks, as otherwise
            // the record would not be whole and the table would have no row.
            field.resize(20, ' ');
            const STable t({"d=D,1,N,-,-,-,-"}, field);
            pvc::CDateTime date;
            ASSERT_EQ(t.table.GetValue(date, 1, 1), vpf::VR_Present);
            EXPECT_EQ(date.ToDebugText(), r.expected);
        }
        // The sample's header and quality tables (values read with an
        // independent parser of the table files).
        pvc::CDateTime date;
        const vpf::CTable& dht = Sample("DHT");
        // Sample keeps its tables open, so the second clock reads the tables already opened during
        // the first pass.
        ASSERT_EQ(dht.GetValue(date, 1, dht.ColumnIndex("edition_date")), vpf::VR_Present);
        EXPECT_EQ(date.ToDebugText(), L"15/10/2021 00:00:00.000");
        const vpf::CTable& dqy = Sample("COA17D/DQY/DQYAREA.AFT");
        ASSERT_EQ(dqy.GetValue(date, 2, dqy.ColumnIndex("print_date")), vpf::VR_Present);
        EXPECT_EQ(date.ToDebugText(), L"17/08/2018 00:00:00.000");
    }
}

// Each error with its problem, detail and line (unit "Table").
TEST(VpfTableValues, InconsistentDataRaisesTheTablesErrors)
{
    struct Row {
        const char* what;
        std::vector<std::string> columns;
        // Each record contradicts its own column: the text announces 10 bytes and has 3, the date
        // has 4 of 20, and the fixed B has two coordinates of 16 bytes, 32 in all.
        std::string record;
        std::function<void(const vpf::CTable&)> read;
        const wchar_t* problem;
        // Positions in the detail count from 0, so a read of row 1, column 2 reports nRow(0)
        // nCol(1). The length 17179869176 is 2147483647 coordinates of 8 bytes, which needs 64-bit
        // arithmetic: in 32 bits the product would wrap and the bounds check could miss it.
        const wchar_t* detail;
        // Compared with the line number the exception carries, so changing that number at the
        // raising code means changing it here too.
        int line;
    } rows[] = {
        {"a field past a count that overruns", {"a=T,*,N,-,-,-,-", "b=I,1,N,-,-,-,-"}, Int32(1000) + "ab",
         [](const vpf::CTable& t) { int32_t v; t.GetValue(v, 1, 2); },
         L"Invalid index has gone past the end of the data", L"nRow(0) nCol(1)", 414},
        {"a text cut short", {"a=T,*,N,-,-,-,-"}, Int32(10) + "abc",
         [](const vpf::CTable& t) { std::wstring v; t.GetValue(v, 1, 1); },
         L"Field overruns end of data", L"nLen(10) Type()(T)", 151},
        {"a negative coordinate count", {"a=C,*,N,-,-,-,-"}, Int32(-1) + Float32(1) + Float32(2),
         [](const vpf::CTable& t) { vpf::SCoordinateString v; t.GetValue(v, 1, 1); },
         L"Invalid number of elements", L"nNumElements(-1)", 261},
        {"a coordinate count past the end", {"a=C,*,N,-,-,-,-"}, Int32(0x7FFFFFFF) + Float32(1) + Float32(2),
         [](const vpf::CTable& t) { vpf::SCoordinateString v; t.GetValue(v, 1, 1); },
         L"Number of elements overruns end of data", L"nLen(17179869176) nNumElements(2147483647)", 264},
        {"a fixed B of count 2", {"a=B,2,N,-,-,-,-"}, std::string(32, '\0'),
         [](const vpf::CTable& t) { vpf::SCoordinateString v; t.GetValue(v, 1, 1); },
         L"Invalid data type / size combination", L"nLen(32) nNumElements(1) sizeof(T)(16)", 269},
        {"a date cut short", {"a=I,*,N,-,-,-,-", "d=D,1,N,-,-,-,-"}, Int32(0) + "1995",
         [](const vpf::CTable& t) { pvc::CDateTime v; t.GetValue(v, 1, 2); },
         L"Datetime field overruns end of data", L"nDataLen(20)", 533},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Indexed, because some of these records are incomplete and would not count as rows
        // otherwise.
        const STable t(r.columns, r.record, STable::Index::Indexed);
        ASSERT_EQ(t.table.RowCount(), 1);
        try {
            r.read(t.table);
            // Reached only when the read returns normally, which is a failure whatever value it
            // gave.
            ADD_FAILURE() << "no error";
        } catch (const env::CExceptionUser& e) {
            EXPECT_EQ(e.GetProblem(), r.problem);
            EXPECT_EQ(e.GetDetail(), r.detail);
            EXPECT_EQ(e.GetSourceFile(), L"Table");
            EXPECT_EQ(e.GetSourceLine(), r.line);
        }
    }
}

// A record that its index file names, cut inside a field: every reader
// that would read past the image raises instead.
TEST(VpfTableValues, ReadersNeverReadPastACutRecord)
{
    struct Row {
        std::string column;
        // Written as literals, which end at the first zero byte when they become strings, so the
        // bytes are all non-zero. The K entry announces a four-byte id with 0xC0 but has only two
        // bytes of it.
        std::string bytes;   // fewer than the field needs
    } rows[] = {
        {"v=I,1,N,-,-,-,-", "\x01\x02"}, {"v=S,1,N,-,-,-,-", "\x01"},     {"v=F,1,N,-,-,-,-", "\x01\x02\x03"},
        {"v=R,1,N,-,-,-,-", "\x01\x02\x03\x04\x05"}, {"v=K,1,N,-,-,-,-", "\xC0\x01\x02"},
        {"v=T,5,N,-,-,-,-", "ab"}, {"v=L,5,N,-,-,-,-", "ab"}, {"v=N,5,N,-,-,-,-", "ab"},
        {"v=M,5,N,-,-,-,-", "ab"}, {"v=C,1,N,-,-,-,-", "\x01\x02\x03\x04\x05"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.column);
        // The first column takes 5 bytes, a count of 1 and the letter x. The cut field therefore
        // starts inside the record and must be located through a variable-length one.
        const STable t({"a=T,*,N,-,-,-,-", r.column}, Int32(1) + "x" + r.bytes, STable::Index::Indexed);
        ASSERT_EQ(t.table.RowCount(), 1);
        ASSERT_FALSE(t.table.IsIndexedInMemory());
        const char type = t.table.Column(2).Type();
        // Runs one read that has to raise and compares only the problem text, since detail and
        // line vary with the column type.
        auto expectOverrun = [&](const std::function<void()>& read,
                                 const wchar_t* problem = L"Field overruns end of data") {
            try {
                read();
                ADD_FAILURE() << "no error";
            } catch (const env::CExceptionUser& e) {
                EXPECT_EQ(e.GetProblem(), problem);
            }
        };
        std::wstring text;
        int32_t i;
        double d;
        vpf::STripletId k;
        pvc::CGeoPos p;
        // A coordinate's text is checked as a whole string.
        expectOverrun([&] { t.table.GetValue(text, 1, 2); },
                      type == 'C' ? L"Number of elements overruns end of data" : L"Field overruns end of data");
        // Only readers that accept the column's type are tried. A mismatch is answered with a code
        // such as VR_WrongType, as for the X column above, and would raise nothing.
        if (type == 'I' || type == 'S' || type == 'F' || type == 'R') {
            expectOverrun([&] { t.table.GetValue(i, 1, 2); });
            expectOverrun([&] { t.table.GetValue(d, 1, 2); });
        }
        if (type == 'I' || type == 'S' || type == 'K')
            expectOverrun([&] { t.table.GetValue(k, 1, 2); });
        if (type == 'C')
            expectOverrun([&] { t.table.GetValue(p, 1, 2); });
    }
}

} // namespace vpfvalues_test
