// The symbology tables (AddRows, BuildDefaults) and the symbol look-up of a
// feature, with symbols and line styles written by the CGM writer, on
// hand-made feature tables and on the sample DNC library's buoys.
#include <vpf/Symbology.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/Text.h>
#include <vpf/Coverage.h>
#include <vpf/Feature.h>
#include <vpf/Library.h>
#include <vpf/Table.h>

#include "CgmDrawTestSupport.h"
#include "CgmTestSupport.h"
#include "VpfTestSupport.h"

// Allocations on a thread while it counts them (the look-up test).
namespace vpfsymbology_test {
// Per-thread and constant-initialised, so the replaced operators can read it for allocations made
// before main starts, and other threads allocating during the look-up test do not disturb its
// count.
thread_local bool g_countAllocations = false;
// The operators only ever add to this. The test sets it to zero before switching the flag on and
// works out separate figures by subtraction.
thread_local size_t g_allocations = 0;
} // namespace vpfsymbology_test

// The replacement pairs malloc with free throughout; the compiler, seeing
// both inlined into other tests of the program, cannot tell.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size)
{
    // This must not allocate: anything here that called operator new would re-enter this function.
    // The count is taken before malloc, so a failed request counts as well.
    if (vpfsymbology_test::g_countAllocations)
        ++vpfsymbology_test::g_allocations;
    // malloc(0) may return null, which would be taken for exhausted memory and thrown as
    // bad_alloc. Asking for one byte gives a zero-size new a real, distinct pointer.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// The library's temporary buffers (std::stable_sort) come from the nothrow
// form: it must take the same heap as the deletes below.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // Counted like the throwing form, so that temporary buffers requested through the nothrow form
    // cannot slip past the allocation test.
    if (vpfsymbology_test::g_countAllocations)
        ++vpfsymbology_test::g_allocations;
    // Null is how this form reports failure. It is noexcept, so a throw here would end the
    // program.
    return std::malloc(size ? size : 1);
}
// The standard array forms forward to these single-object forms, so new[] and delete[] share the
// same heap and count. Over-aligned allocations go through separate overloads that are not
// replaced, so they are not counted.
void operator delete(void* p) noexcept { std::free(p); }
// C++14 and later may call the sized form. free needs no size, so the argument is ignored.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
// Reached when a constructor throws inside a nothrow new expression, or when library code calls it
// directly to match its nothrow allocation.
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace vpfsymbology_test {

using vpf::CSymbology;
using Row = std::vector<std::wstring>;
using Rows = std::vector<Row>;

// A row of the 17 columns: id, pid, fcode, delin, cov, pointsym, linesym,
// areasym, dispri, orient, labatt, txrowid, then five unused.
Row SymRow(const std::wstring& id, const std::wstring& fcode, int delin, const std::wstring& point,
           const std::wstring& line = L"", const std::wstring& area = L"", const std::wstring& priority = L"12",
           const std::wstring& labatt = L"", const std::wstring& txrowid = L"", const std::wstring& pid = L"3")
{
    // Twelve cells and five empty ones make the 17 columns that AddRows demands. delin selects the
    // table: 1 for points, 2 for lines, 3 for areas. The default pid is the same for every row
    // because a run that mixes products is rejected.
    return {id, pid, fcode, std::to_wstring(delin), L"nav", point, line, area, priority, L"orient", labatt, txrowid,
            L"", L"", L"", L"", L""};
}

// A failure with the steps it passed through, innermost first.
struct SFailure : cgmtestsupport::SCgmFailure {
    // Filled after the call has returned or thrown, so it holds the steps that were recorded on
    // the way out of the failure.
    env::CContextTrail trail;
};

// Runs the call, turns an exception into a plain record and adds the thread's context trail, so a
// test can check message and steps together. A call that does not throw leaves thrown false, which
// tests must check before relying on the other fields.
template <class F>
SFailure FailureOf(F&& call)
{
    // The result is dropped on purpose: taking the trail empties it. Otherwise steps left by an
    // earlier failure on this thread would appear in this one's trail.
    env::TakeContextTrail(env::ThreadContextTrail());
    // The base part of the aggregate comes first and the empty braces are the trail. The trail can
    // be taken only after this statement, since the call runs here.
    SFailure f{cgmtestsupport::FailureOf(std::forward<F>(call)), {}};
    f.trail = env::TakeContextTrail(env::ThreadContextTrail());
    return f;
}

// The symbol set of the tests: point symbols 10 to 12, 500 to 503, 1256,
// 5000 and 5107 (each its own object, from the writer's point symbol), line
// styles 20, 21, 634 and 5001 (the writer's line style, whose symbol is
// 5107), label styles 1 and 2 told apart by colour, attribute tests 7
// ("val == 1") and 8 ("val == 2").
class CSymbolSet {
public:
    // Without one symbol or line style (0: none left out).
    explicit CSymbolSet(unsigned withoutSymbol = 0, unsigned withoutLine = 0)
    {
        // Parsed once and used for every symbol. The symbols look alike, so tests tell them apart
        // by object address and not by content.
        const vpf::CCgmBaseFile point = cgmtestsupport::Parsed(cgmtestsupport::PointSymbolFixture());
        // The list covers the numbers named by test rows as well as those BuildDefaults asks for:
        // 5000 for the default point and 500 to 503 for the flares.
        for (unsigned n : {10u, 11u, 12u, 500u, 501u, 502u, 503u, 1256u, 5000u, 5107u})
            if (n != withoutSymbol)
                symbols[n] = std::make_unique<vpf::CCgmSymbol>(point);
        // Replaces the object the loop may have made, so 5107 exists even if it was the number to
        // leave out. It must come before the line styles, which are built against this map.
        symbols[5107] = std::make_unique<vpf::CCgmSymbol>(point);   // drawn by the line styles
        const vpf::CCgmBaseFile line = cgmtestsupport::Parsed(cgmtestsupport::LineStyleFixture());
        for (unsigned n : {20u, 21u, 634u, 5001u})
            if (n != withoutLine)
                lines[n] = std::make_unique<vpf::CCgmLine>(line, symbols);
        // The two colours differ from each other in the last digit, which is enough for a label
        // test to see which style number was picked.
        styles[1].colour = 0xFF000001u;
        styles[2].colour = 0xFF000002u;
        // Style 2 alone gets an offset, with unequal values and opposite signs, so that swapped
        // axes or a lost sign would show in the ScaledOffset test.
        styles[2].fOffsetX = 3.0f;
        styles[2].fOffsetY = -1.5f;
        // With these two tests a feature's val column steers the look-up: val 1 passes rows with
        // id 7, val 2 passes rows with id 8, and val 5 passes neither.
        tests[7] = ValueIs(1);
        tests[8] = ValueIs(2);
    }

    // Builds a test on the column named val. The feature tables store it as an integer, and small
    // integers are exact as doubles, so comparing for equality is sound here.
    static vpf::CAttributeTest ValueIs(double value)
    {
        return vpf::CAttributeTest(std::make_shared<const vpf::CAttributeTest::CExpressionFieldComparedWithLiteralDouble>(
            "val", vpf::CAttributeTest::Op_Equal, value));
    }

    // Adds one run of rows, which must share product, code and delineation. The resulting entries
    // point at this set's own symbols and lines, so the set has to outlive the symbology.
    void Add(CSymbology& symbology, const Rows& rows) const { symbology.AddRows(rows, tests, symbols, lines, styles); }
    // Uses at, so a test that names a number missing from the set fails with an exception instead
    // of comparing against null.
    const vpf::CCgmSymbol* Symbol(unsigned n) const { return symbols.at(n).get(); }
    const vpf::CCgmLine* Line(unsigned n) const { return lines.at(n).get(); }

    // Declared before lines because members are destroyed in reverse: the line styles built
    // against this map go first.
    vpf::CgmSymbolMap symbols;
    vpf::CgmLineMap lines;
    vpf::TextLabelStyleMap styles;
    vpf::AttributeTestMap tests;
};

// Built on first use and shared by the tests. Expected values are compared by address, so the rows
// and the expectations must use this same instance; a second set would hold different objects with
// the same numbers.
const CSymbolSet& Set()
{
    static const CSymbolSet set;
    return set;
}

TEST(VpfSymbology, RowsBecomeEntriesWithTheirTestsSymbolsAndLabels)
{
    // The two codes are added by separate calls, because rows of different codes in one run are an
    // error.
    CSymbology symbology;
    // Empty ids: the always-true test; a row id without a test: the same.
    Set().Add(symbology, {SymRow(L"", L"AAA00", 1, L"10"), SymRow(L"", L"AAA00", 1, L"11", L"", L"", L"7")});
    // The row id is the key into the attribute tests. 7 is in the set, 99 is not, and the latter
    // row is kept with a test that passes for every feature instead of being rejected.
    Set().Add(symbology, {SymRow(L"7", L"BBB00", 1, L"10"), SymRow(L"99", L"BBB00", 1, L"0012")});
    const auto& a = symbology.PointEntries().at("AAA00");
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].test.ToString(), L"TRUE");
    EXPECT_EQ(a[1].test.ToString(), L"TRUE");
    EXPECT_EQ(a[0].point.symbol, Set().Symbol(10));
    EXPECT_EQ(a[0].point.priority, 12);
    EXPECT_EQ(a[0].point.orientation, "orient");
    EXPECT_EQ(a[1].point.symbol, Set().Symbol(11));
    EXPECT_EQ(a[1].point.priority, 7);
    EXPECT_FALSE(a[0].labels.IsPresent());
    const auto& b = symbology.PointEntries().at("BBB00");
    ASSERT_EQ(b.size(), 2u);
    // Compared by text, which shows that the entry carries the val == 1 expression of test 7.
    EXPECT_EQ(b[0].test.ToString(), Set().tests.at(7).ToString());
    EXPECT_EQ(b[1].test.ToString(), L"TRUE");
    EXPECT_EQ(b[1].point.symbol, Set().Symbol(12));   // "0012" is 12

    // Lines and areas: each symbol kind in its place.
    Set().Add(symbology, {SymRow(L"1", L"CCC00", 2, L"10", L"20"), SymRow(L"2", L"CCC00", 2, L"", L"21")});
    Set().Add(symbology, {SymRow(L"3", L"DDD00", 3, L"10", L"20", L"11")});
    const auto& c = symbology.LineEntries().at("CCC00");
    ASSERT_EQ(c.size(), 2u);
    // A symbol reference has one pointer for a line style and one for an area symbol. A line entry
    // sets the first and leaves the other null; the area entry below does the opposite in its area
    // field.
    EXPECT_EQ(c[0].line.line, Set().Line(20));
    EXPECT_EQ(c[0].line.area, nullptr);
    EXPECT_EQ(c[0].point.symbol, Set().Symbol(10));
    EXPECT_EQ(c[1].line.line, Set().Line(21));
    EXPECT_FALSE(c[1].point.IsPresent());
    const auto& d = symbology.AreaEntries().at("DDD00");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].area.area, Set().Symbol(11));
    EXPECT_EQ(d[0].area.line, nullptr);
    EXPECT_EQ(d[0].line.line, Set().Line(20));
    EXPECT_EQ(d[0].point.symbol, Set().Symbol(10));
    // The delineation decides the table, so a code added as a line must not turn up among the
    // points or areas.
    EXPECT_TRUE(symbology.PointEntries().count("CCC00") == 0 && symbology.AreaEntries().count("CCC00") == 0);
}

TEST(VpfSymbology, LabelNamesPairWithTheirStylesAndUnknownNumbersTakeTheDefault)
{
    CSymbology symbology;
    // Names and numbers are split at commas and trimmed. The empty field in "1,,2" is skipped,
    // leaving 1 and 2 for the two names; counted as a field it would make three numbers and fail
    // the run.
    Set().Add(symbology, {SymRow(L"1", L"AAA00", 1, L"", L"", L"", L"4", L"nam, txt", L"1,,2"),
                          SymRow(L"2", L"AAA00", 1, L"", L"", L"", L"4", L"a,b,c", L"0, 99 ,2")});
    const auto& entries = symbology.PointEntries().at("AAA00");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].labels.attributes, (std::vector<std::string>{"nam", "txt"}));
    ASSERT_EQ(entries[0].labels.styles.size(), 2u);
    EXPECT_EQ(entries[0].labels.styles[0].colour, 0xFF000001u);
    EXPECT_EQ(entries[0].labels.styles[1].colour, 0xFF000002u);
    EXPECT_EQ(entries[0].labels.priority, 4);
    // The padded " 99 " still counts as one number, so three names meet three styles. A number
    // without a style keeps its place, otherwise style 2 would move up to the wrong name.
    ASSERT_EQ(entries[1].labels.styles.size(), 3u);
    EXPECT_EQ(entries[1].labels.styles[0].colour, vpf::STextLabelStyle().colour);   // 0: the default
    EXPECT_EQ(entries[1].labels.styles[1].colour, vpf::STextLabelStyle().colour);   // no style 99
    EXPECT_EQ(entries[1].labels.styles[2].colour, 0xFF000002u);
    EXPECT_FALSE(entries[0].point.IsPresent());
}

TEST(VpfSymbology, FeatureCodeBe020DropsPointSymbol1256OnPointRowsOnly)
{
    CSymbology symbology;
    // The symbol goes but the entry stays with its label, so dropping the whole row would be
    // wrong. The next three runs are controls that change one thing: the code, or the delineation
    // to line or area.
    Set().Add(symbology, {SymRow(L"1", L"BE020", 1, L"1256", L"", L"", L"3", L"nam", L"1")});
    Set().Add(symbology, {SymRow(L"2", L"BE021", 1, L"1256")});
    Set().Add(symbology, {SymRow(L"3", L"BE020", 2, L"1256", L"20")});
    Set().Add(symbology, {SymRow(L"4", L"BE020", 3, L"", L"", L"1256")});
    const auto& be020 = symbology.PointEntries().at("BE020");
    ASSERT_EQ(be020.size(), 1u);
    EXPECT_FALSE(be020[0].point.IsPresent());
    EXPECT_EQ(be020[0].labels.attributes, std::vector<std::string>{"nam"});
    EXPECT_EQ(symbology.PointEntries().at("BE021")[0].point.symbol, Set().Symbol(1256));
    EXPECT_EQ(symbology.LineEntries().at("BE020")[0].point.symbol, Set().Symbol(1256));
    EXPECT_EQ(symbology.AreaEntries().at("BE020")[0].area.area, Set().Symbol(1256));
}

TEST(VpfSymbology, ALaterRunOfACodeReplacesTheEarlier)
{
    CSymbology symbology;
    // The second run has the same code and delineation. It must replace both entries, not append
    // to them: the count falls from two to one and symbol 12 takes over.
    Set().Add(symbology, {SymRow(L"1", L"AAA00", 1, L"10"), SymRow(L"2", L"AAA00", 1, L"11")});
    Set().Add(symbology, {SymRow(L"9", L"AAA00", 1, L"12")});
    const auto& entries = symbology.PointEntries().at("AAA00");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].point.symbol, Set().Symbol(12));
}

TEST(VpfSymbology, BadRowsFailWithTheirMessageAndLeaveTheTablesAsTheyWere)
{
    // One faulty run with the two message parts it must give. For a bad number the offending text
    // is in the problem; for a faulty row or run the reason is in the detail.
    struct SCase {
        const char* what;
        Rows rows;
        std::wstring problem;
        std::wstring detail;
    };
    const std::wstring failed = L"Failed to build symbology";
    // In the three mixed cases the first row is valid and the second breaks the run, so the
    // failure comes after work has already been done on the run.
    const SCase cases[] = {
        {"one name, two numbers", {SymRow(L"5", L"AAA00", 1, L"10", L"", L"", L"1", L"nam", L"1,2")}, failed,
         L"Different number of fields 'nam' : '1,2'"},
        {"a style number that is none", {SymRow(L"5", L"AAA00", 1, L"10", L"", L"", L"1", L"nam", L"x1")},
         L"Invalid number x1", L"Number expected"},
        {"an empty priority", {SymRow(L"5", L"AAA00", 1, L"10", L"", L"", L"")}, L"Invalid number ",
         L"Number expected"},
        {"an id that is no number", {SymRow(L"5a", L"AAA00", 1, L"10")}, L"Invalid number 5a", L"Number expected"},
        {"mixed product", {SymRow(L"5", L"AAA00", 1, L"10"), SymRow(L"6", L"AAA00", 1, L"10", L"", L"", L"1", L"", L"", L"4")},
         failed, L"Mixed product"},
        {"mixed code", {SymRow(L"5", L"AAA00", 1, L"10"), SymRow(L"6", L"AAA01", 1, L"10")}, failed, L"Mixed FACC"},
        {"mixed delineation", {SymRow(L"5", L"AAA00", 1, L"10"), SymRow(L"6", L"AAA00", 2, L"10")}, failed,
         L"Mixed deliniation"},
        {"a missing point symbol", {SymRow(L"5", L"AAA00", 1, L"13")}, failed, L"Missing point symbol"},
        {"an area symbol naming no symbol", {SymRow(L"5", L"AAA00", 3, L"", L"", L"14")}, failed,
         L"Missing point symbol"},
        {"a missing line symbol", {SymRow(L"5", L"AAA00", 2, L"", L"22")}, failed, L"Missing line symbol"},
        {"a point with a line symbol", {SymRow(L"5", L"AAA00", 1, L"10", L"20")}, failed,
         L"Point cannot have a Line symbol"},
        {"a point with an area symbol", {SymRow(L"5", L"AAA00", 1, L"", L"", L"10")}, failed,
         L"Point cannot have an Area symbol"},
        {"a line with an area symbol", {SymRow(L"5", L"AAA00", 2, L"", L"20", L"10")}, failed,
         L"Line cannot have a Area symbol"},
        {"delineation 4", {SymRow(L"5", L"AAA00", 4, L"10")}, failed, L"Unexpected deliniation"},
        {"too few columns", {Row(12, L"1")}, failed, L"Invalid number of columns"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CSymbology symbology;
        // A point run and a line run under the code used by the faulty runs. If AddRows stored
        // anything before the whole run had passed, it would overwrite one of these, and the
        // checks at the end of the loop would see it.
        Set().Add(symbology, {SymRow(L"1", L"AAA00", 1, L"10")});
        Set().Add(symbology, {SymRow(L"1", L"AAA00", 2, L"", L"20")});
        const SFailure f = FailureOf([&] { Set().Add(symbology, c.rows); });
        ASSERT_TRUE(f.thrown);
        EXPECT_EQ(f.problem, c.problem);
        EXPECT_EQ(f.detail, c.detail);
        EXPECT_EQ(f.source, L"Symbology");
        ASSERT_EQ(symbology.PointEntries().at("AAA00").size(), 1u);
        EXPECT_EQ(symbology.PointEntries().at("AAA00")[0].point.symbol, Set().Symbol(10));
        EXPECT_EQ(symbology.LineEntries().at("AAA00").size(), 1u);
        // Some cases are area rows, and no area run was added beforehand, so any entry here would
        // come from a failed run.
        EXPECT_TRUE(symbology.AreaEntries().empty());
    }
}

TEST(VpfSymbology, AFailureNamesTheRunTheRowAndTheStep)
{
    CSymbology symbology;
    // Row 5 builds, row 6 names the missing symbol 13, and row 8 is not reached. The id 8 still
    // appears in the outermost step, because that step names the first and last row of the run.
    const SFailure f = FailureOf(
        [&] { Set().Add(symbology, {SymRow(L"5", L"AAA00", 1, L"10"), SymRow(L"6", L"AAA00", 1, L"13"), SymRow(L"8", L"AAA00", 1, L"")}); });
    ASSERT_TRUE(f.thrown);
    std::vector<std::wstring> steps;
    for (const env::CContextTrailEntry& e : f.trail) {
        // Joins description and value with a slash when there is a value, so the whole trail can
        // be compared as one list of strings.
        steps.push_back(e.description + (e.value.empty() ? L"" : L" / " + e.value));
        EXPECT_EQ(e.sourceFile, L"Symbology");
    }
    EXPECT_EQ(steps, (std::vector<std::wstring>{L"Building point symbol for row 6", L"Processing row 6",
                                                 L"Adding symbol, row 5 / lastrow is 8"}));
    const SFailure line = FailureOf([&] { Set().Add(symbology, {SymRow(L"3", L"AAA00", 2, L"", L"22")}); });
    ASSERT_FALSE(line.trail.empty());
    EXPECT_EQ(line.trail[0].description, L"Building line symbol for row 3");
    const SFailure area = FailureOf([&] { Set().Add(symbology, {SymRow(L"4", L"AAA00", 3, L"", L"", L"14")}); });
    ASSERT_FALSE(area.trail.empty());
    EXPECT_EQ(area.trail[0].description, L"Building area symbol for row 4");
}

TEST(VpfSymbology, ARunStaysBelowTheLimitsOfTheLookUpLists)
{
    // The cells of a repeated row, and the count at which its run is refused. labatt doubles as
    // the sign that a label style number is needed too.
    struct SCase {
        int delin;
        const wchar_t* point;
        const wchar_t* line;
        const wchar_t* area;
        const wchar_t* labatt;
        int limit;
        const wchar_t* detail;
    };
    const SCase cases[] = {
        {1, L"10", L"", L"", L"", 50, L"Point has too many point symbols"},
        {1, L"", L"", L"", L"nam", 35, L"Point has too many texts"},
        {2, L"", L"20", L"", L"", 20, L"Line has too many line symbols"},
        {2, L"10", L"", L"", L"", 10, L"Line has too many point symbols"},
        {2, L"", L"", L"", L"nam", 10, L"Line has too many texts"},
        {3, L"", L"", L"11", L"", 50, L"Area has too many area symbols"},
        {3, L"", L"20", L"", L"", 50, L"Area has too many line symbols"},
        {3, L"10", L"", L"", L"", 20, L"Area has too many point symbols"},
        {3, L"", L"", L"", L"nam", 7, L"Area has too many texts"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(plat::text::ToUtf8(c.detail));
        Rows rows;
        // Fills the run to one below the limit. For the area texts with limit 7 that is six
        // labelled rows, which must pass; the seventh must fail.
        for (int i = 1; i < c.limit; ++i)
            rows.push_back(SymRow(std::to_wstring(i), L"AAA00", c.delin, c.point, c.line, c.area, L"1", c.labatt,
                                  *c.labatt ? L"1" : L""));
        // Rows without the counted kind do not count.
        rows.push_back(SymRow(L"100", L"AAA00", c.delin, L"", L"", L""));
        CSymbology symbology;
        // The run passes with limit - 1 counted rows plus the one empty row, so the total number
        // of rows may equal the limit.
        EXPECT_FALSE(FailureOf([&] { Set().Add(symbology, rows); }).thrown);
        // The copy brings the counted kind up to the limit exactly. It repeats the id of the first
        // row, which does not matter because the expected failure is the count.
        rows.push_back(rows.front());
        const SFailure f = FailureOf([&] { Set().Add(symbology, rows); });
        EXPECT_EQ(f.problem, L"Failed to build symbology");
        EXPECT_EQ(f.detail, c.detail);
    }
}

TEST(VpfSymbology, DefaultsAndFlaresComeFromTheirSymbols)
{
    // The flag changes one thing in these checks: the outline of the default area, 634 when
    // simplified and 5001 otherwise.
    for (bool simplified : {false, true}) {
        SCOPED_TRACE(simplified);
        CSymbology symbology;
        symbology.BuildDefaults(simplified, Set().symbols, Set().lines);
        EXPECT_EQ(symbology.DefaultPoint().point.symbol, Set().Symbol(5000));
        EXPECT_EQ(symbology.DefaultPoint().point.priority, 5);
        EXPECT_EQ(symbology.DefaultLine().line.line, Set().Line(5001));
        EXPECT_FALSE(symbology.DefaultLine().point.IsPresent());
        EXPECT_EQ(symbology.DefaultArea().point.symbol, Set().Symbol(5000));
        EXPECT_EQ(symbology.DefaultArea().line.line, Set().Line(simplified ? 634 : 5001));
        EXPECT_FALSE(symbology.DefaultArea().area.IsPresent());
        // The flare index runs against the symbol numbers: index 0 is 503 and index 3 is 500.
        const unsigned flares[] = {503, 502, 501, 500};
        for (int f = 0; f < 4; ++f) {
            EXPECT_EQ(symbology.Flare(f).symbol, Set().Symbol(flares[f]));
            EXPECT_EQ(symbology.Flare(f).priority, 8);
            EXPECT_TRUE(symbology.Flare(f).orientation.empty());
        }
    }
    struct SCase {
        unsigned removedSymbol;
        unsigned removedLine;
        const wchar_t* problem;
        const wchar_t* detail;
        const wchar_t* step;
    };
    // A missing flare is reported by its file name padded to four digits, so 503 becomes 0503.cgm.
    // A missing default names the kind of symbol instead, and the first trail step tells the line
    // and area defaults apart.
    const SCase cases[] = {
        {503, 0, L"Expected symbol not found", L"0503.cgm", L"Building light flare symbols"},
        {500, 0, L"Expected symbol not found", L"0500.cgm", L"Building light flare symbols"},
        {5000, 0, L"Failed to build symbology", L"Missing default point symbol", L"Building default point symbol"},
        {0, 5001, L"Failed to build symbology", L"Missing default line symbol", L"Building default line symbol"},
        {0, 634, L"Failed to build symbology", L"Missing default line symbol", L"Building default area symbol"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(plat::text::ToUtf8(c.detail));
        // A set of its own with one item left out. The shared set is complete and must stay so for
        // the other tests.
        const CSymbolSet set(c.removedSymbol, c.removedLine);
        CSymbology symbology;
        // Simplified is needed here, since line style 634 is not used by the full form. Leaving
        // out 5001 already fails at the default line, before the area default is reached.
        const SFailure f = FailureOf([&] { symbology.BuildDefaults(true, set.symbols, set.lines); });
        ASSERT_TRUE(f.thrown);
        EXPECT_EQ(f.problem, c.problem);
        EXPECT_EQ(f.detail, c.detail);
        EXPECT_EQ(f.source, L"Symbology");
        ASSERT_FALSE(f.trail.empty());
        EXPECT_EQ(f.trail[0].description, c.step);
    }
}

// A coverage of hand-made feature tables: "pts.pft" (id, f_code, col, val),
// "nocol.pft" without col, "lns.lft" and "ars.aft" (id, f_code, val).
class CFeatureTables {
public:
    struct SPoint {
        // Must have exactly five characters: it is appended unpadded to a fixed five-character
        // column, and another length would shift the rest of the row.
        const char* code;
        const char* col;   // empty: a null colour
        int32_t val;
    };

    // Writes the four tables into a library folder on disk and opens the library and coverage over
    // them. Row ids count from 1 in list order, so feature id n is points[n - 1] in each table.
    explicit CFeatureTables(const std::vector<SPoint>& points)
    {
        using namespace vpftest;
        const fs::path coverage = m_folder.Path() / "lib" / "cov";
        fs::create_directories(coverage);
        std::string rows;
        int32_t id = 0;
        for (const SPoint& p : points)
            rows.append(Int32(++id)).append(p.code).append(Text(p.col)).append(Int32(p.val));
        WriteBytes(coverage / "pts.pft", MakeTable({"id=I,1,P,-,-,-,-", "f_code=T,5,N,-,-,-,-", "col=T,*,N,-,-,-,-",
                                                    "val=I,1,N,-,-,-,-"},
                                                   rows));
        // The same layout without col. The three tables written from it get identical bytes, so
        // one id has the same code and val as a point, a line or an area.
        const std::vector<std::string> plain = {"id=I,1,P,-,-,-,-", "f_code=T,5,N,-,-,-,-", "val=I,1,N,-,-,-,-"};
        std::string codes;
        id = 0;
        for (const SPoint& p : points)
            codes.append(Int32(++id)).append(p.code).append(Int32(p.val));
        for (const char* table : {"nocol.pft", "lns.lft", "ars.aft"})
            WriteBytes(coverage / table, MakeTable(plain, codes));
        m_library = new vpf::CLibrary(m_folder.Wide(), L"lib", pvc::CGeoRect::WholeWorld(), m_cache);
        m_coverage = new vpf::CCoverage(m_library.get(), L"cov", m_cache);
    }

    // The table name can be changed to nocol.pft, which gives the same feature without a colour
    // column. The returned reference owns the new feature.
    vc::CRefPtr<vpf::CFeature> Point(int32_t id, const wchar_t* table = L"pts.pft") const
    {
        return new vpf::CFeature_Node(table, id, m_coverage.get(), m_coverage.get(), pvc::CGeoPos());
    }
    vc::CRefPtr<vpf::CFeature> Line(int32_t id) const
    {
        return new vpf::CFeature_Edge(L"lns.lft", id, m_coverage.get(), m_coverage.get(), nullptr);
    }
    vc::CRefPtr<vpf::CFeature> Area(int32_t id) const
    {
        return new vpf::CFeature_Face(L"ars.aft", id, m_coverage.get(), m_coverage.get(), pvc::CGeoRect(), nullptr,
                                      {});
    }

private:
    // Declared first so that it is destroyed last: the coverage, library and cache are released
    // before the folder holding their tables.
    vpftest::CTempFolder m_folder;
    std::shared_ptr<vpf::CCache> m_cache = std::make_shared<vpf::CCache>(20);
    vc::CRefPtr<vpf::CLibrary> m_library;
    vc::CRefPtr<vpf::CCoverage> m_coverage;
};

// The symbol numbers of a list of point symbols (0 for an unknown one).
template <class TList>
std::vector<unsigned> PointNumbers(const TList& list)
{
    // Turns pointers back into numbers by searching the shared set, keeping the list's order. It
    // works for symbologies built from Set(); flares and defaults appear under their own numbers,
    // such as 501 or 5000.
    std::vector<unsigned> numbers;
    for (const CSymbology::SPointSymbol* p : list) {
        unsigned number = 0;
        for (const auto& [n, s] : Set().symbols)
            if (s.get() == p->symbol)
                number = n;
        numbers.push_back(number);
    }
    // Reads one place past the last element on purpose: a list must end in a null pointer, and
    // this checks it each time a list is converted.
    EXPECT_EQ(list.Data()[list.Size()], nullptr);
    return numbers;
}

template <class TList>
std::vector<unsigned> LineNumbers(const TList& list)
{
    // Unlike the point version, a line that is not in the set adds nothing here, so the result
    // comes out shorter and the caller's comparison fails.
    std::vector<unsigned> numbers;
    for (const CSymbology::SSymbolRef* r : list)
        for (const auto& [n, l] : Set().lines)
            if (l.get() == r->line)
                numbers.push_back(n);
    EXPECT_EQ(list.Data()[list.Size()], nullptr);
    return numbers;
}

// Gives the look-up tests one symbology and one set of features whose val and col values choose
// the outcome. The feature tables are built before the constructor body adds the rows.
class VpfSymbolLookUp : public ::testing::Test {
protected:
    VpfSymbolLookUp()
    {
        // Points: AAA00 two symbols for val 1, one labelled entry for val 2;
        // BBB00 a passing entry without symbols; CCC00 no passing test;
        // BC020 a symbol for val 1.
        Set().Add(m_symbology, {SymRow(L"7", L"AAA00", 1, L"10"), SymRow(L"8", L"AAA00", 1, L"", L"", L"", L"3", L"nam", L"2"),
                                SymRow(L"7", L"AAA00", 1, L"11")});
        Set().Add(m_symbology, {SymRow(L"", L"BBB00", 1, L"")});
        Set().Add(m_symbology, {SymRow(L"8", L"CCC00", 1, L"12")});
        Set().Add(m_symbology, {SymRow(L"7", L"BC020", 1, L"12")});
        // The same code again as lines and then as areas. The tables are separate, so these runs
        // do not replace the point entries of AAA00.
        Set().Add(m_symbology, {SymRow(L"7", L"AAA00", 2, L"10", L"20"), SymRow(L"8", L"AAA00", 2, L"", L"21")});
        Set().Add(m_symbology, {SymRow(L"7", L"AAA00", 3, L"10", L"20", L"11", L"4", L"nam", L"1")});
        // Simplified, which is why the tests below expect 634 as the outline of an unmatched area
        // but 5001 for an unmatched line.
        m_symbology.BuildDefaults(true, Set().symbols, Set().lines);
    }

    std::vector<unsigned> Points(const vpf::CFeature& feature) const
    {
        CSymbology::SPointSymbols result;
        m_symbology.GetPointSymbols(result, feature, m_settings);
        return PointNumbers(result.points);
    }

    // The trailing numbers are the feature ids. Inserting a row in the middle would renumber the
    // later ones and break the tests that use them.
    CFeatureTables m_tables{{
        {"AAA00", "R", 1},   // 1
        {"AAA00", "R", 2},   // 2
        {"BBB00", "R", 1},   // 3
        {"CCC00", "R", 1},   // 4
        {"ZZZ00", "R", 1},   // 5: a code without entries
        {"BC020", "R", 1},   // 6: buoys
        {"BC020", "R G", 1}, // 7
        {"BC020", "", 1},    // 8
        {"BC020", "W", 5},   // 9
        {"BC020", "Q G", 5}, // 10
    }};
    CSymbology m_symbology;
    vpf::CDisplaySettings m_settings;
};

TEST_F(VpfSymbolLookUp, PointsTakeEveryPassingEntryInOrderOrTheDefault)
{
    EXPECT_EQ(Points(*m_tables.Point(1)), (std::vector<unsigned>{10, 11}));   // both, in table order
    // Reused for the next look-ups on purpose: feature 2 leaves a label in it, and the empty
    // labels after feature 3 show that a look-up clears old results first.
    CSymbology::SPointSymbols result;
    m_symbology.GetPointSymbols(result, *m_tables.Point(2), m_settings);
    EXPECT_TRUE(result.points.Empty());   // a labelled entry: no default symbol
    ASSERT_EQ(result.labels.Size(), 1u);
    EXPECT_EQ(result.labels[0]->attributes, std::vector<std::string>{"nam"});
    EXPECT_EQ(result.labels[1], nullptr);
    m_symbology.GetPointSymbols(result, *m_tables.Point(3), m_settings);
    EXPECT_TRUE(result.points.Empty());   // passing without symbols suppresses the default
    EXPECT_TRUE(result.labels.Empty());
    EXPECT_EQ(Points(*m_tables.Point(4)), std::vector<unsigned>{5000});   // every test fails
    EXPECT_EQ(Points(*m_tables.Point(5)), std::vector<unsigned>{5000});   // no entries
}

TEST_F(VpfSymbolLookUp, BuoysGetTheirLightFlare)
{
    // val 1 passes the BC020 entry, giving symbol 12, and the colour R gives flare 2, which is
    // symbol 501. With a match the flare comes last; without one it comes before the default.
    EXPECT_EQ(Points(*m_tables.Point(6)), (std::vector<unsigned>{12, 501}));   // red after the matched symbol
    EXPECT_EQ(Points(*m_tables.Point(7)), (std::vector<unsigned>{12, 500}));   // red and green
    EXPECT_EQ(Points(*m_tables.Point(8)), (std::vector<unsigned>{12}));   // a null colour: no light, no flare
    EXPECT_EQ(Points(*m_tables.Point(9)), (std::vector<unsigned>{503, 5000})); // no entry matched: flare, default
    EXPECT_EQ(Points(*m_tables.Point(10)), (std::vector<unsigned>{502, 5000}));
    // Without a colour column: no flare.
    EXPECT_EQ(Points(*m_tables.Point(6, L"nocol.pft")), std::vector<unsigned>{12});
    // Minus one means no flare, as 0 is a valid index.
    EXPECT_EQ(CSymbology::LightFlareOf(*m_tables.Point(6, L"nocol.pft")), -1);

    struct SCase {
        const wchar_t* colours;
        int flare;
    };
    // Green alone gives 1, red alone 2, while W, Y, Or and Am give 0. Blue, violet and mixtures
    // such as "W R" or the joined "WRG" give 3, but "Y Or" stays 0 because both belong there.
    // Letters are case-sensitive: "r" is not red.
    const SCase cases[] = {
        {L"", 0},     {L"Fl", 0},    {L"W", 0},     {L"Fl Y", 0},   {L"Or", 0},       {L"Am", 0},
        {L"Fl G", 1}, {L"Q R", 2},   {L"Bu", 3},    {L"Vi", 3},     {L"Fl(2+1) G", 1}, {L"W R", 3},
        {L"r", 0},    {L"Oc WRG", 3}, {L"Mo(A) W", 0}, {L"Y Or", 0},
        // Only words of colour abbreviations alone name colours.
        {L"Gp Fl(2) R", 2}, {L"Al WG", 3}, {L"Fl(2)G", 1}, {L"Q(6)+LFl", 0}, {L"Fl R 4s", 2},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(CSymbology::LightFlareOfColours(c.colours), c.flare) << plat::text::ToUtf8(c.colours);
}

TEST_F(VpfSymbolLookUp, LinesAndAreasTakeTheirEntriesOrTheDefaults)
{
    CSymbology::SLineSymbols line;
    m_symbology.GetLineSymbols(line, *m_tables.Line(1), m_settings);
    EXPECT_EQ(LineNumbers(line.lines), std::vector<unsigned>{20});
    EXPECT_EQ(PointNumbers(line.points), std::vector<unsigned>{10});
    m_symbology.GetLineSymbols(line, *m_tables.Line(2), m_settings);
    EXPECT_EQ(LineNumbers(line.lines), std::vector<unsigned>{21});
    EXPECT_TRUE(line.points.Empty());
    m_symbology.GetLineSymbols(line, *m_tables.Line(5), m_settings);   // no entries
    EXPECT_EQ(LineNumbers(line.lines), std::vector<unsigned>{5001});
    EXPECT_TRUE(line.points.Empty());
    EXPECT_TRUE(line.labels.Empty());

    CSymbology::SAreaSymbols area;
    m_symbology.GetAreaSymbols(area, *m_tables.Area(1), m_settings);
    // Asserted, not merely expected, because the next line reads the first element and uses it as
    // a pointer.
    ASSERT_EQ(area.areas.Size(), 1u);
    EXPECT_EQ(area.areas[0]->area, Set().Symbol(11));
    EXPECT_EQ(LineNumbers(area.lines), std::vector<unsigned>{20});
    EXPECT_EQ(PointNumbers(area.points), std::vector<unsigned>{10});
    ASSERT_EQ(area.labels.Size(), 1u);
    EXPECT_EQ(area.labels[0]->styles[0].colour, 0xFF000001u);
    // No matching entry: an outline and symbol 5000, no fill.
    m_symbology.GetAreaSymbols(area, *m_tables.Area(2), m_settings);
    EXPECT_TRUE(area.areas.Empty());
    // Reading index 0 of an empty list is allowed, as the terminating null sits there.
    EXPECT_EQ(area.areas[0], nullptr);
    EXPECT_EQ(LineNumbers(area.lines), std::vector<unsigned>{634});
    EXPECT_EQ(PointNumbers(area.points), std::vector<unsigned>{5000});
}

TEST_F(VpfSymbolLookUp, ALookUpAllocatesOnlyTheCodeAndTheColourText)
{
    // The features are created before counting starts, since creating them allocates and is not
    // part of a look-up.
    const vc::CRefPtr<vpf::CFeature> plain = m_tables.Point(1);
    const vc::CRefPtr<vpf::CFeature> buoy = m_tables.Point(7);
    const vc::CRefPtr<vpf::CFeature> area = m_tables.Area(1);
    CSymbology::SPointSymbols points;
    CSymbology::SAreaSymbols areas;
    // Once first: the tables open and their column caches fill.
    m_symbology.GetPointSymbols(points, *plain, m_settings);
    m_symbology.GetAreaSymbols(areas, *area, m_settings);
    m_symbology.GetPointSymbols(points, *buoy, m_settings);
    // Reset before the flag goes on, so the allocations of the warm-up look-ups and of the setup
    // are left out.
    g_allocations = 0;
    g_countAllocations = true;
    m_symbology.GetPointSymbols(points, *plain, m_settings);
    m_symbology.GetAreaSymbols(areas, *area, m_settings);
    // A snapshot while counting goes on. The buoy's share is the later total minus this one, so
    // one look-up cannot hide behind the other.
    const size_t forPlain = g_allocations;
    m_symbology.GetPointSymbols(points, *buoy, m_settings);
    const size_t forBuoy = g_allocations - forPlain;
    // Switched off before the checks, because the test framework may allocate when it evaluates or
    // reports them.
    g_countAllocations = false;
    // A five-letter code fits the string itself; the colour text is the
    // one allowed allocation of a buoy.
    EXPECT_EQ(forPlain, 0u);
    EXPECT_LE(forBuoy, 1u);
    // Shows that the counted look-up did its full work: symbol 12 and the flare for "R G".
    EXPECT_EQ(points.points.Size(), 2u);
}

TEST(VpfSymbolLists, ListsStopOneShortOfTheirCapacity)
{
    CSymbology::SPointSymbol symbols[5];
    // Capacity 3 means two elements and the closing null. Of the five appended symbols the last
    // three are dropped without an error.
    vpf::TSymbolList<CSymbology::SPointSymbol, 3> list;
    EXPECT_EQ(list.Data()[0], nullptr);
    for (const auto& s : symbols)
        list.Append(&s);
    EXPECT_EQ(list.Size(), 2u);
    EXPECT_EQ(list[0], &symbols[0]);
    EXPECT_EQ(list[1], &symbols[1]);
    EXPECT_EQ(list.Data()[2], nullptr);

    // A buoy code of 49 point symbols and its flare fill the point list.
    Rows rows;
    // 49 is the most point symbols a run may have, as the fiftieth is refused. All of these rows
    // pass, so the flare becomes element 50 and the null sits at index 50: shrinking the list
    // would lose the flare.
    for (int i = 1; i <= 49; ++i)
        rows.push_back(SymRow(L"", L"BC020", 1, L"10"));
    CSymbology symbology;
    Set().Add(symbology, rows);
    symbology.BuildDefaults(false, Set().symbols, Set().lines);
    const CFeatureTables tables({{"BC020", "R", 1}});
    CSymbology::SPointSymbols result;
    symbology.GetPointSymbols(result, *tables.Point(1), vpf::CDisplaySettings());
    ASSERT_EQ(result.points.Size(), 50u);
    // The flare is the element most at risk, since it is appended after the matched symbols.
    EXPECT_EQ(result.points[49], &symbology.Flare(2));
    EXPECT_EQ(result.points.Data()[50], nullptr);
}

TEST(VpfSymbolDrawing, ExtentsWidthsAndOffsets)
{
    // The position is rounded with halves away from zero, then extended by 8 to the left and top
    // and 9 to the right and bottom. 10.5 becomes 11 and gives 3 to 20; -2.5 becomes -3 and gives
    // -11 to 6.
    EXPECT_EQ(vpf::PointSymbolExtent(10.5, -2.5), (plat::gdi::RectL{3, -11, 20, 6}));
    EXPECT_EQ(vpf::PointSymbolExtent(0.49, 0.5), (plat::gdi::RectL{-8, -7, 9, 10}));
    // 1e300 fits no integer coordinate, yet the rectangle must not wrap round and turn inside out.
    // NaN is treated as 0, hence the top of -8.
    const plat::gdi::RectL far = vpf::PointSymbolExtent(1e300, std::nan(""));
    EXPECT_GT(far.right, far.left);
    EXPECT_EQ(far.top, -8);
    const CSymbology::SSymbolRef line{5, Set().Line(5001), nullptr};
    // The results match dots per inch divided by 100 and cut off: 96 gives 0, 200 gives 2, and 299
    // gives 2 where rounding would give 3.
    EXPECT_EQ(vpf::LineWidthFromDotsPerInch(line, 96), 0);
    EXPECT_EQ(vpf::LineWidthFromDotsPerInch(line, 200), 2);
    EXPECT_EQ(vpf::LineWidthFromDotsPerInch(line, 299), 2);
    // At 96 dots per inch one unit of offset is 48 pixels: 3.0 becomes 144 and -1.5 becomes -72.
    EXPECT_EQ(Set().styles.at(2).ScaledOffset(96), (plat::gdi::PointF{144.0f, -72.0f}));
    EXPECT_EQ(vpf::STextLabelStyle().ScaledOffset(96), (plat::gdi::PointF{0.0f, 0.0f}));
}

TEST(VpfSymbolDrawing, RecordsDrawTheirSymbols)
{
    cgmdrawtest::CCanvas canvas(128, 128);
    // Counts pixels that are no longer white in a rectangle. It looks at the canvas as it is when
    // called, and the three drawings use separate regions so that none is credited with another's
    // ink.
    const auto inked = [&](int x0, int y0, int x1, int y1) {
        return (x1 - x0) * (y1 - y0) - canvas.Count(cgmdrawtest::kWhite, x0, y0, x1, y1);
    };
    // The point symbol spans 10 mm (38 pixels) about its origin.
    const CSymbology::SPointSymbol point{5, "", Set().Symbol(10)};
    // Centred at 32, 32, the 38 pixels reach from about 13 to 51, well inside the 64 by 64 corner
    // that is counted.
    point.Draw(*canvas.graphics, {32, 32}, 0, cgmdrawtest::kDpi);
    EXPECT_GT(inked(0, 0, 64, 64), 200);
    // An area symbol fills with its one brush (a pattern).
    const vpf::CCgmSymbol pattern(cgmtestsupport::Parsed(cgmtestsupport::AreaPatternFixture()));
    const CSymbology::SSymbolRef area{5, nullptr, &pattern};
    // A square of 48 by 48 at the top right, 2304 pixels, of which a pattern inks just a part. The
    // check therefore asks for a modest 200.
    const plat::gdi::Point ring[] = {{80, 0}, {128, 0}, {128, 48}, {80, 48}};
    area.FillArea(*canvas.graphics, ring, 4);
    EXPECT_GT(inked(80, 0, 128, 48), 200);
    const CSymbology::SSymbolRef line{5, Set().Line(20), nullptr};
    // A horizontal path at y 110, inside the bottom band of 32 rows. The band above it must stay
    // blank, which catches a line drawn at the wrong height or far too wide.
    const plat::gdi::PointF path[] = {{0, 110}, {127, 110}};
    line.Draw(*canvas.graphics, path, 2, cgmdrawtest::kDpi);
    EXPECT_GT(inked(0, 96, 128, 128), 50);
    EXPECT_EQ(inked(0, 64, 128, 96), 0);
    EXPECT_EQ(canvas.graphics->GetLastStatus(), plat::gdi::Status::Ok);
}

TEST(VpfSymbolSample, TheSampleBuoysGetTheFlaresOfTheirLightCharacter)
{
    auto cache = std::make_shared<vpf::CCache>(20);
    vc::CRefPtr<vpf::CLibrary> library(new vpf::CLibrary(plat::text::FromUtf8(vpftest::DncCopy().string()),
                                                         L"coa17d", pvc::CGeoRect::WholeWorld(), cache));
    vc::CRefPtr<vpf::CCoverage> nav(new vpf::CCoverage(library.get(), L"nav", cache));
    CSymbology symbology;
    // No rows are added, so every buoy takes the default point. The expected list is then simply
    // flare and default, or the default alone.
    symbology.BuildDefaults(false, Set().symbols, Set().lines);
    const vpf::CDisplaySettings settings;
    int flares[4] = {};
    int buoys = 0, withoutFlare = 0;
    std::map<int, std::map<std::wstring, int>> colours;
    // Folders first, then the node features of each, both limited by the whole world so that
    // position leaves nothing out.
    vpf::CCoverage::CFolderIterator folders(nav.get(), pvc::CGeoRect::WholeWorld());
    while (folders.Next()) {
        vpf::CPrimitivesFolder::CFeatureIterator features(folders.Current(), pvc::CGeoRect::WholeWorld(),
                                                          vpf::FeatureTypeSet().set(vpf::FT_Node));
        while (features.Next()) {
            const vpf::CFeature& feature = *features.Current();
            if (feature.FeatureCode() != L"BC020")
                continue;
            ++buoys;
            CSymbology::SPointSymbols result;
            symbology.GetPointSymbols(result, feature, settings);
            int flare = -1;
            // A flare is recognised by its address in this symbology. The size is tested first, so
            // a buoy with the default alone stays at -1 and is counted as having no flare.
            for (int f = 0; f < 4; ++f)
                if (result.points.Size() == 2 && result.points[0] == &symbology.Flare(f))
                    flare = f;
            if (flare < 0) {
                ++withoutFlare;
                continue;
            }
            EXPECT_EQ(result.points[1], &symbology.DefaultPoint().point);
            ++flares[flare];
            std::wstring col;
            // Reads the colour text straight from the feature's table, independently of the
            // look-up, so that the tallies below tie each flare to the text that caused it.
            const vpf::CTable* table = feature.GetTable();
            table->GetValue(col, feature.Id(), table->ColumnIndex("col"));
            ++colours[flare][col];
        }
    }
    // The 85 buoys whose character of light is "N/A" (null) carry no light
    // and get no flare.
    EXPECT_EQ(buoys, 365);
    EXPECT_EQ(withoutFlare, 85);
    EXPECT_EQ(flares[2], 130);
    EXPECT_EQ(flares[1], 122);
    EXPECT_EQ(flares[0], 28);
    EXPECT_EQ(flares[3], 0);
    using Texts = std::map<std::wstring, int>;
    // These texts add up to the flare counts as well: 3 + 14 + 1 + 10 is 28, 95 + 2 + 25 is 122,
    // and 105 + 25 is 130. A colour sorted under the wrong flare would change two of the maps.
    EXPECT_EQ(colours[0], (Texts{{L"Fl W", 3}, {L"Fl Y", 14}, {L"Fl(5) Y", 1}, {L"Mo(A) W", 10}}));
    EXPECT_EQ(colours[1], (Texts{{L"Fl G", 95}, {L"Fl(2+1) G", 2}, {L"Q G", 25}}));
    EXPECT_EQ(colours[2], (Texts{{L"Fl R", 105}, {L"Q R", 25}}));
}

} // namespace vpfsymbology_test
