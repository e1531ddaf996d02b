/*
 * Exercises CCellCatalyst in both directions: records are added under lists of edge ids,
 * serialized to a one-line XML document, and read back through the constructor that takes raw
 * bytes. Find then has to return equal positions and areas for the same key. The static list
 * formatters and parsers are also tested alone, since their index, X and Q forms decide how an
 * edge reference is written against its record's key. Failures are compared by the contents of the
 * thrown exception, and the last test replays generated documents and their mutants through a fuzz
 * entry point.
 */
#include <s57/model/Cell.h>
#include <s57/model/CellCatalyst.h>
#include <s57/records/CellUpdateLogAndCheckSettings.h>
#include <qvx/ProgressMonitor.h>

#include <env/Exception.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using s57::AreaEdgeKey;
using s57::CCellCatalyst;
using SEdgeRef = s57::SVector_AreasCatalyst::SEdgeRef;

namespace {

// Loading happens inside the constructor, so malformed text throws from this call. The size passed
// is in bytes and leaves out the string's terminator.
CCellCatalyst CatalystFromText(const std::string& text)
{
    return CCellCatalyst(text.data(), text.size());
}

// Supplies the valid schema that loading demands, so a test can pass just the elements it cares
// about. Tests of the schema itself have to write their own root element.
std::string Document(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><catalyst><schema>1</schema>" + body + "</catalyst>";
}

struct CatalystFailure {
    std::wstring problem;
    std::wstring detail;
    int line = 0;
};

// Runs f and turns a CExceptionUser into plain values a test can compare. If nothing is thrown,
// the marker text comes back as the problem, so an expected failure that doesn't happen shows up
// as a mismatch. Other exception types pass through and fail the test.
template <class F>
CatalystFailure CatalystFailureOf(F&& f)
{
    try {
        f();
    } catch (const env::CExceptionUser& e) {
        return {e.GetProblem(), e.GetDetail(), e.GetSourceLine()};
    }
    return {L"(no failure)", L"", 0};
}

} // namespace

TEST(CellCatalyst, WritesTheOneLineDocument)
{
    CCellCatalyst catalyst(3, 4, 0.00003);
    auto record = CCellCatalyst::NewArea();
    record->positions = {{510, -120}, {511, -121}};
    // Against the key {7, 9, 12} these references are written by key position: 7 becomes 0, 9
    // becomes 1 and 12 becomes 2. Edge id 0 is written as X instead of an index. The first area
    // therefore reads "0 0 3 X 0 2 1 5 -4 2 0 6".
    record->areas = {{{7, 0, 3}, {0, 0, 2}, {9, 5, -4}, {12, 0, 6}}};
    catalyst.Add({7, 9, 12}, record);
    // The bs value of 57 agrees with the size formula checked in the next test: 9 + (2 * 3 key ids
    // + 2 * 8 for positions + 4 + 4 * 5 for references + 2).
    const std::string expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><catalyst><schema>1</schema><edtn>3</edtn>"
                                 "<updn>4</updn><et>0.00003</et><bs>57</bs><vas><va><id>7 9 12</id>"
                                 "<positions>510 -120 511 -121</positions><areas><area>0 0 3 X 0 2 1 5 -4 2 0 6</area>"
                                 "</areas></va></vas></catalyst>";
    EXPECT_EQ(catalyst.BuildXml(), expected);
    // The data block has to hold exactly the bytes of the XML text, with no byte-order mark in
    // front and no terminator behind.
    EXPECT_EQ(catalyst.BuildDataBlock(), std::vector<uint8_t>(expected.begin(), expected.end()));

    const CCellCatalyst back = CatalystFromText(expected);
    EXPECT_TRUE(back.Matches(3, 4));
    EXPECT_FALSE(back.Matches(3, 5));
    EXPECT_EQ(back.GetTolerance(), 0.00003);
    const auto found = back.Find({7, 9, 12});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->positions, record->positions);
    EXPECT_EQ(found->areas, record->areas);
    // A key matches only as a whole; {7, 9} is a prefix of a stored key and still finds nothing.
    EXPECT_FALSE(back.Find({7, 9}));

    // All-simple: the empty vas element, and no records read back; a whole
    // tolerance loses its point.
    const CCellCatalyst simple(1, 0, 3.0);
    EXPECT_EQ(simple.BuildXml(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><catalyst><schema>1</schema><edtn>1</edtn>"
                                 "<updn>0</updn><et>3</et><bs>9</bs><vas /></catalyst>");
    EXPECT_TRUE(CatalystFromText(simple.BuildXml()).GetRecords().empty());
    EXPECT_EQ(CatalystFromText(simple.BuildXml()).GetTolerance(), 3.0);
}

TEST(CellCatalyst, RecordsKeepTheirOrderAndTheirFirstEntry)
{
    CCellCatalyst catalyst(1, 2, 0.0);
    auto a = CCellCatalyst::NewArea();
    a->areas = {{{70000, 1, 2}, {5, 0, -1}}, {{0, 3, 1}}};
    a->positions = {{-900000000, 1800000000}};
    auto b = CCellCatalyst::NewArea();
    b->areas = {{{4, 0, 2}}};
    auto c = CCellCatalyst::NewArea();
    catalyst.Add({9, 2, 8}, a);
    catalyst.Add({300}, b);
    catalyst.Add({300}, c); // kept: b
    // Adding a null record leaves no trace: it isn't written, and its id 1 doesn't widen the id
    // span used for the size estimate.
    catalyst.Add({1, 1, 1, 1}, nullptr);
    // Keys by length first: {300} before {9 2 8}. The reference 70000 is not
    // in {9 2 8}: written with Q. Key ids span 300 - 2: 2 bytes each.
    const std::string xml = catalyst.BuildXml();
    EXPECT_NE(xml.find("<vas><va><id>300</id><areas><area>Q4 0 2</area></areas></va><va><id>9 2 8</id>"
                       "<positions>-900000000 1800000000</positions><areas><area>Q70000 1 2 Q5 0 -1</area>"
                       "<area>X 3 1</area></areas></va></vas>"),
              std::string::npos)
        << xml;
    // Each record costs its key ids times the id width, 4 bytes, 8 per position, and for each area
    // 5 per reference plus 2. Here that is 9 + 13 for {300} + 37 for {9, 2, 8} = 59.
    EXPECT_EQ(catalyst.EstimateBinarySize(), 9 + (2 * 1 + 4 + 5 + 2) + (2 * 3 + 8 + 4 + 2 * 5 + 2 + 5 + 2));
    catalyst.Add({70000}, b); // now key ids span 70000 - 2: 3 bytes each
    // The wider ids affect every record, not just the new one: 9 + 14 * 2 + 40 = 77.
    EXPECT_EQ(catalyst.EstimateBinarySize(), 9 + (3 + 4 + 5 + 2) * 2 + (3 * 3 + 8 + 4 + 2 * 5 + 2 + 5 + 2));

    const CCellCatalyst back = CatalystFromText(xml);
    ASSERT_EQ(back.GetRecords().size(), 2u); // written before {70000} was added
    EXPECT_EQ(back.Find({9, 2, 8})->areas, a->areas);
    EXPECT_EQ(back.Find({9, 2, 8})->positions, a->positions);
    EXPECT_EQ(back.Find({300})->areas, b->areas);

    // A key read twice keeps its first record.
    const CCellCatalyst twice = CatalystFromText(
        Document("<vas><va><id>5</id><areas><area>0 1 1</area></areas></va>"
                 "<va><id>5</id><areas><area>0 2 2</area></areas></va></vas>"));
    EXPECT_EQ(twice.Find({5})->areas, (std::vector<std::vector<SEdgeRef>>{{{5, 1, 1}}}));
}

TEST(CellCatalyst, ListTextsBothWays)
{
    EXPECT_EQ(CCellCatalyst::FormatEdgeIds({7, 0, 4294967295u}), L"7 X 4294967295");
    // Spaces and tabs both separate tokens, and leading or trailing ones are ignored. A 0x prefix
    // means hexadecimal, but a leading zero doesn't mean octal, so 08 is accepted as 8.
    EXPECT_EQ(CCellCatalyst::ParseEdgeIds(L"  7 X\t4294967295  0x10 007 08 "),
              (AreaEdgeKey{7, 0, 4294967295u, 16, 7, 8}));
    EXPECT_EQ(CCellCatalyst::FormatEdgeRefs({{3, 0, 1}, {0, 65535, -32768}}, {}), L"Q3 0 1 X 65535 -32768");
    // With a duplicated id in the key, the first matching position is written: 3 is found at index
    // 1, not 2.
    EXPECT_EQ(CCellCatalyst::FormatEdgeRefs({{3, 0, 1}}, {5, 3, 3}), L"1 0 1");
    // Reading reverses the three forms: index 1 of {5, 3} gives edge 3, X gives edge 0, and Q
    // takes the id that follows it directly, in decimal or hexadecimal.
    EXPECT_EQ(CCellCatalyst::ParseEdgeRefs(L"1 0 1 X 65535 -32768 Q0x10 2 32767", {5, 3}),
              (std::vector<SEdgeRef>{{3, 0, 1}, {0, 65535, -32768}, {16, 2, 32767}}));
    EXPECT_EQ(CCellCatalyst::FormatPositions({{-1, 2}, {2147483647, -2147483647 - 1}}),
              L"-1 2 2147483647 -2147483648");
    // Coordinates above the signed 32-bit range wrap, so 4294967295 reads as -1. The minimum is
    // spelled -2147483647 - 1 because the literal 2147483648 doesn't fit an int.
    EXPECT_EQ(CCellCatalyst::ParsePositions(L"-1 2 2147483647 -2147483648 4294967295 0"),
              (std::vector<pvc::CGeoPos>{{-1, 2}, {2147483647, -2147483647 - 1}, {-1, 0}}));
    EXPECT_TRUE(CCellCatalyst::ParsePositions(L"").empty());
}

TEST(CellCatalyst, BadListsAndSchemasFailTheLoad)
{
    struct Row {
        std::string body;
        std::wstring problem;
        std::wstring detail;
        int line;
    };
    // The limits are tested just past their edges: index 2 with a two-id key whose valid indexes
    // are 0 and 1, first at 65536 where 65535 is accepted, and count at -32769 where -32768 is
    // accepted.
    const Row rows[] = {
        {"<vas><va><id>1 2</id><areas><area>0 1</area></areas></va></vas>", L"Invalid edge string",
         L"Expected a multiple of 3 numbers", 114},
        {"<vas><va><id>1 2</id><areas><area>2 0 1</area></areas></va></vas>", L"Invalid edge index",
         L"dwIndex(2) vIDs.size()(2)", 132},
        {"<vas><va><id>1 2</id><positions>1 2 3</positions><areas/></va></vas>", L"Invalid position string",
         L"Expected an even number of numbers", 73},
        // Tokens that are not numbers are refused, never read as 0.
        {"<vas><va><id>1 12a</id><areas/></va></vas>", L"Invalid edge string", L"Not a number: token(12a)", 95},
        {"<vas><va><id>1</id><positions>1 2b</positions><areas/></va></vas>", L"Invalid position string",
         L"Not a number: token(2b)", 81},
        {"<vas><va><id>1</id><areas><area>0 1 x</area></areas></va></vas>", L"Invalid edge string",
         L"Not a number: token(x)", 137},
        {"<vas><va><id>1</id><areas><area>Q 1 1</area></areas></va></vas>", L"Invalid edge string",
         L"Not a number: token(Q)", 123},
        {"<vas><va><id>1</id><areas><area>0 65536 1</area></areas></va></vas>", L"Invalid edge string",
         L"first(65536) count(1)", 140},
        {"<vas><va><id>1</id><areas><area>0 0 -32769</area></areas></va></vas>", L"Invalid edge string",
         L"first(0) count(-32769)", 140},
    };
    for (const auto& r : rows) {
        const auto f = CatalystFailureOf([&] { CatalystFromText(Document(r.body)); });
        EXPECT_EQ(f.problem, r.problem) << r.body;
        EXPECT_EQ(f.detail, r.detail) << r.body;
        // The source position carried by the exception is compared as well, so moving a throwing
        // statement in the parser means updating these rows.
        EXPECT_EQ(f.line, r.line) << r.body;
    }

    // A schema that is absent or not a number is reported as 0, so both fail in the same way as an
    // unsupported number.
    const std::pair<std::string, std::wstring> schemas[] = {
        {"<catalyst><schema>2</schema></catalyst>", L"nSchema(2)"},
        {"<catalyst></catalyst>", L"nSchema(0)"},
        {"<catalyst><schema>one</schema></catalyst>", L"nSchema(0)"},
    };
    for (const auto& [text, detail] : schemas) {
        const auto f = CatalystFailureOf([&] { CatalystFromText(text); });
        EXPECT_EQ(f.problem, L"Invalid catalyst schema");
        EXPECT_EQ(f.detail, detail);
        EXPECT_EQ(f.line, 276);
    }
    // Here the root element is never closed, so the failure comes from XML parsing and not from
    // the schema check.
    EXPECT_EQ(CatalystFailureOf([] { CatalystFromText("<catalyst><schema>1</schema>"); }).problem,
              L"Failed to load XML");
}

TEST(CellCatalyst, HeaderNumbersAndTolerance)
{
    struct Row {
        std::string body;
        uint32_t edition, update;
        double tolerance;
    };
    // Header numbers are more lenient than list tokens: 12a, or a number with a leading space,
    // gives 0 instead of throwing. Tolerances are rounded on reading, so 0.000012345678901 becomes
    // 0.00001234568, and missing or malformed ones give 0.
    const Row rows[] = {
        {"<edtn>007</edtn><updn>0x10</updn><et>0.00003</et>", 7, 16, 0.00003},
        {"<edtn>08</edtn><updn>12a</updn><et>0.0000300000001</et>", 8, 0, 0.00003},
        {"<edtn> 3</edtn><et>0.000012345678901</et>", 0, 0, 0.00001234568},
        {"<updn>4294967295</updn><et>-0.000012345678905</et>", 0, 4294967295u, -0.00001234568},
        {"<et>1e-3x</et>", 0, 0, 0.0},
        {"<et>0.5</et>", 0, 0, 0.5}, // beyond 32-bit scaled values, still exact
        {"", 0, 0, 0.0},
    };
    for (const auto& r : rows) {
        const CCellCatalyst c = CatalystFromText(Document(r.body));
        EXPECT_TRUE(c.Matches(r.edition, r.update)) << r.body;
        EXPECT_EQ(c.GetTolerance(), r.tolerance) << r.body;
    }
    // A UTF-16 file with its byte-order mark reads as well.
    const std::u16string wide = u"\xFEFF<?xml version=\"1.0\"?><catalyst><schema>1</schema><edtn>5</edtn></catalyst>";
    // The constructor counts bytes, so the number of 16-bit units is doubled.
    EXPECT_TRUE(CCellCatalyst(wide.data(), wide.size() * 2).Matches(5, 0));
}

TEST(CellCatalyst, WriteFileReplacesTheFile)
{
    namespace fs = std::filesystem;
    // The process id in the folder name keeps test runs going on at the same time from deleting
    // each other's files.
    const fs::path dir = fs::temp_directory_path() / ("qv_s57_catalyst_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "US5HA24M.catalyst";
    // The old content is longer than the new document, so leftover bytes would show if the file
    // were overwritten without being truncated. The temporary stream closes at the end of this
    // statement, before WriteFile opens the same path.
    std::ofstream(file) << std::string(5000, 'z');
    CCellCatalyst catalyst(2, 1, 0.00001);
    auto record = CCellCatalyst::NewArea();
    record->areas = {{{11, 0, 4}, {12, 3, -3}}};
    catalyst.Add({11, 12}, record);
    catalyst.WriteFile(file.wstring());
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, catalyst.BuildXml());
    EXPECT_EQ(CatalystFromText(bytes).Find({11, 12})->areas, record->areas);

    // The parent folder doesn't exist, and WriteFile is expected to throw rather than create it.
    const auto f = CatalystFailureOf([&] { catalyst.WriteFile((dir / "missing" / "x.catalyst").wstring()); });
    EXPECT_EQ(f.problem, L"Unable to open file");
    fs::remove_all(dir);
}

#include "../iso8211/FuzzReplay.h"

extern "C" int QvFuzzCellCatalyst(const uint8_t* data, size_t size);

TEST(CellCatalyst, FuzzSeedsAndMutantsReadWithoutFault)
{
    CCellCatalyst catalyst(12, 3, 0.00003);
    auto a = CCellCatalyst::NewArea();
    a->positions = {{510, -120}, {511, -121}, {-4, 0x7fffffff}};
    // Gives the seed all three reference forms: indexes for 7, 9 and 12, X for 0, and Q44 because
    // 44 isn't in the key.
    a->areas = {{{7, 0, 3}, {0, 0, 2}, {9, 5, -4}, {12, 0, 6}}, {{0, 1, 2}, {44, 7, -2}}};
    catalyst.Add({7, 9, 12}, a);
    auto b = CCellCatalyst::NewArea();
    b->areas = {{{3, 1, 4}, {4, 0, 2}}};
    catalyst.Add({3, 4}, b);
    const std::string text = catalyst.BuildXml();
    // And the catalyst the cell build writes for a small sample cell.
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(::testing::TempDir()) / ("qv_catalyst_seed_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::vector<uint8_t> sample;
    {
        std::ifstream in(fs::path(QV_SHARED_DATA) / "s57/ecdis_chart1/ENC_ROOT/AA5C1NOO.000", std::ios::binary);
        const std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), {});
        ASSERT_FALSE(image.empty());
        qvx::CProgressMonitor quiet;
        s57::CCell cell;
        cell.LoadFromMemoryImage(image.data(), static_cast<uint32_t>(image.size()), true, quiet, nullptr,
                                 s57::CCellUpdateLogAndCheckSettings::Defaults(), L"AA5C1NOO", 0.0001);
        cell.WriteCatalyst((folder / "AA5C1NOO.catalyst").wstring());
        std::ifstream written(folder / "AA5C1NOO.catalyst", std::ios::binary);
        sample.assign(std::istreambuf_iterator<char>(written), {});
    }
    fs::remove_all(folder);
    // Stops the test if the cell build wrote next to nothing, since an almost empty seed would
    // make the replay pass without exercising the reader.
    ASSERT_GT(sample.size(), 100u);
    const std::vector<std::vector<uint8_t>> seeds = {std::vector<uint8_t>(text.begin(), text.end()),
                                                     std::vector<uint8_t>(), sample};
    qvfuzz::WriteSeedFolder("FuzzCellCatalyst", seeds);
    // Three seeds run 1501 times each, one more than the 1500 passed in, which gives 4503. Adding
    // or removing a seed changes the expected total.
    EXPECT_EQ(qvfuzz::Replay(&QvFuzzCellCatalyst, seeds, 1500), 3u * 1501u);
}
