// Symbol import and the symbol databases of a presentation library.
#include "PresLibSymbolsTestSupport.h"

#include "preslib/PaletteDB.h"
#include "preslib/PresLibFile_Symbols.h"
#include "preslib/PresLibTexts.h"
#include "preslib/SymbolDB.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <gdix/DrawSurface.h>
#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Graphics.h>
#include <qvx/ProgressMonitor.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace s57;

namespace {

// The messages of log destination 2.
class CLogLines : public qvx::CLogger::CDestination {
public:
    // Keeps each message as its own element in order of arrival, so a test can compare the whole
    // log and notice an extra message as well as an absent one.
    void Write(const std::wstring& text) override { lines.push_back(text); }
    std::vector<std::wstring> lines;
};

// The monitor holds the address of the log member. Members are destroyed in reverse order, the log
// before the monitor, so the destructor unregisters it while both still exist. For the same reason
// an instance must stay where it was constructed.
struct SMonitor {
    qvx::CProgressMonitor monitor;
    CLogLines log;
    SMonitor() { monitor.SetDestination(2, &log); }
    ~SMonitor() { monitor.RemoveDestination(2); }
};

// One field of an authored DAI text.
std::string DaiField(const std::string& tag, const std::string& data)
{
    // The length is right-aligned in five columns and counts the data alone, not the tag or the
    // line end: DaiField("SYMB", "SY00001NIL") gives "SYMB   10SY00001NIL" and a line end.
    char length[8];
    std::snprintf(length, sizeof length, "%5zu", data.size());
    return tag + length + data + "\r\n";
}

std::string DaiText(const std::string& t)
{
    // The terminator is part of the data, so DaiField counts it: the text "again" makes a field of
    // length 6.
    return t + "\x1F";
}

std::string Number5(int v)
{
    // Zero-padded to five columns, 100 becoming "00100"; a minus sign takes one of the five.
    // Values wider than that would shift all columns behind them, because the fields are joined
    // without separators.
    char b[8];
    std::snprintf(b, sizeof b, "%05d", v);
    return b;
}

std::string Name8(const std::string& name)
{
    // Shorter names are padded with spaces and longer ones cut, so the columns after the name keep
    // their place.
    return (name + "        ").substr(0, 8);
}

// A point symbol module: pivot (100, 100), box 0..200.
std::string PointModule(const std::string& name, const std::string& vector, char form = 'V', int height = 200,
                        const std::vector<std::string>& rows = {})
{
    // Every point module carries the same module number and the same SYMB data; modules in one
    // text differ only by what the caller passes in, above all the name.
    std::string m = DaiField("0001", "  123") + DaiField("SYMB", "SY00001NIL");
    // Name, form letter and six numbers make 39 characters: 8 + 1 + 30. The height is a parameter
    // because the raster test needs a definition that declares no rows.
    m += DaiField("SYMD", Name8(name) + form + Number5(100) + Number5(100) + Number5(200) + Number5(height) +
                           Number5(0) + Number5(0));
    m += DaiField("SXPO", DaiText("authored symbol")) + DaiField("SCRF", "ACHMGD");
    // Only the vector form gets an SVCT field. With form 'R' the shape comes from the rows, one
    // SBTM field each, and with no rows the module ends right after SCRF.
    if (form == 'V')
        m += DaiField("SVCT", DaiText(vector));
    for (const std::string& r : rows)
        m += DaiField("SBTM", DaiText(r));
    return m + DaiField("****", "");
}

std::string LineModule(const std::string& name, const std::string& vector)
{
    // Unlike SYMD, LIND has no form letter: the six numbers follow the name directly.
    return DaiField("0001", "  124") + DaiField("LNST", "LS00001NIL") +
           DaiField("LIND", Name8(name) + Number5(100) + Number5(100) + Number5(0) + Number5(0) + Number5(300) +
                             Number5(10)) +
           DaiField("LXPO", DaiText("authored line")) + DaiField("LCRF", "ACHMGD") + DaiField("LVCT", DaiText(vector)) +
           DaiField("****", "");
}

std::string PatternModule(const std::string& name, const std::string& vector)
{
    // PATD puts a run of letters between the name and the numbers, including the STG that makes a
    // pattern staggered, and has eight numbers where SYMD and LIND have six.
    return DaiField("0001", "  125") + DaiField("PATT", "PT00001NIL") +
           DaiField("PATD", Name8(name) + "VSTGCON" + Number5(0) + Number5(0) + Number5(100) + Number5(100) +
                             Number5(200) + Number5(200) + Number5(0) + Number5(0)) +
           DaiField("PXPO", DaiText("authored pattern")) + DaiField("PCRF", "ACHMGD") + DaiField("PVCT", DaiText(vector)) +
           DaiField("****", "");
}

// The text is 24 characters long, and a test further down builds its expected string from kBar to
// kBar + 24; change both together.
const char* kBar = "SPA;SW1;PU0,0;PD200,200;";

// Loads the whole draft library anew for each instance. The point table is declared before the
// other two and so outlives them, which matters because line and area symbols hand out pointers to
// the symbols they call.
struct SDraftDatabases {
    std::string dai = s57test::ReadDraftText();
    SMonitor monitor;
    CSymbolDB_Point points;
    CSymbolDB_Line lines;
    CSymbolDB_Area areas;
    SDraftDatabases()
    {
        // Points must come first: the line and area builds look up their symbol calls in this
        // table. The point build is given its own table, which is still empty at that time. The
        // order also fixes the order of the log messages.
        points.BuildSymbols(dai.data(), dai.size(), monitor.monitor, points);
        lines.BuildSymbols(dai.data(), dai.size(), monitor.monitor, points);
        areas.BuildSymbols(dai.data(), dai.size(), monitor.monitor, points);
    }
};

template <class E>
int CountTypeTag(const CSymbolDB<E>& db, const wchar_t* tag, int builtIn)
{
    // Looks only at numbers 0 to builtIn - 1 and passes over those without a definition. When the
    // result equals DefinitionCount, every definition lies in the built-in range and has the tag.
    int n = 0;
    for (int i = 0; i < builtIn; ++i)
        if (const CPresLibSymbol* s = db.FindDefinition(static_cast<E>(i)))
            n += s->TypeTag() == tag;
    return n;
}

} // namespace

TEST(SymbolDB, DraftDefinitionsAreFiledUnderTheirBuiltInNumbers)
{
    const SDraftDatabases db;
    EXPECT_TRUE(db.points.IsBuilt());
    EXPECT_EQ(db.points.DefinitionCount(), 532u);
    EXPECT_EQ(db.lines.DefinitionCount(), 55u);
    EXPECT_EQ(db.areas.DefinitionCount(), 25u);
    EXPECT_EQ(CountTypeTag(db.points, L"SymbolVector", kSymbolPointCount), 532);
    EXPECT_EQ(CountTypeTag(db.lines, L"LineVector", kSymbolLineCount), 55);
    EXPECT_EQ(CountTypeTag(db.areas, L"PatternVector", kSymbolAreaCount), 25);
    // The first free number is not the count of built-in names: 532 defined and 82 undefined
    // points make 614, while new names start at 624.
    EXPECT_EQ(static_cast<int32_t>(db.points.NextNumber()), 624) << "no number beyond the built-in ones given out";
    EXPECT_EQ(static_cast<int32_t>(db.lines.NextNumber()), 66);
    EXPECT_EQ(static_cast<int32_t>(db.areas.NextNumber()), 35);
    const std::vector<std::wstring> expectedLog = {L"532 point symbols loaded from the Presentation Library",
                                                   L"55 line symbols loaded from the Presentation Library",
                                                   L"25 area symbols loaded from the Presentation Library"};
    // Comparing the whole log also shows that the draft loads without any message about a skipped
    // definition.
    EXPECT_EQ(db.monitor.log.lines, expectedLog);

    // The built-in names the draft leaves undefined draw the question mark.
    EXPECT_EQ(db.lines.FindDefinition(SymbolLine::PLNRTE03), nullptr);
    // FindDefinition answers null for an undefined name, while FindLineStyle and FindSymbol put
    // the question mark in its place. Code that must tell the two cases apart needs the former.
    EXPECT_EQ(FindLineStyle(SymbolLine::PLNRTE03, db.lines)->Name(), L"QUESMRK1");
    int undefined = 0;
    for (int i = 0; i < kSymbolPointCount; ++i) {
        const auto n = static_cast<SymbolPoint>(i);
        if (db.points.FindDefinition(n))
            continue;
        ++undefined;
        EXPECT_EQ(FindSymbol(n, db.points)->Name(), L"QUESMRK1");
        EXPECT_EQ(GetSymbolId(BuiltInSymbolName(n), db.points), SymbolPoint::QUESMRK1);
    }
    EXPECT_EQ(undefined, 82);
    // The cast counts on SAFCON70 and the 29 numbers after it being consecutive; these thirty are
    // part of the 82 undefined points.
    for (int k = 70; k <= 99; ++k)
        EXPECT_EQ(db.points.FindDefinition(static_cast<SymbolPoint>(static_cast<int>(SymbolPoint::SAFCON70) + k - 70)),
                  nullptr);
    // Every defined name finds its own definition, never the question mark.
    for (int i = 0; i < kSymbolPointCount; ++i) {
        // Goes from number to name to number to definition and compares pointers, so a second
        // definition with the same name would not pass for the first.
        if (const CPresLibSymbol* s = db.points.FindDefinition(static_cast<SymbolPoint>(i))) {
            EXPECT_EQ(FindSymbol(GetSymbolId(s->Name(), db.points), db.points), s);
        }
    }
}

TEST(SymbolDB, ImportedDefinitionsKeepTheirBoxFlagsAndPivot)
{
    const SDraftDatabases db;
    const CPresLibSymbol* achare51 = db.lines.FindDefinition(SymbolLine::ACHARE51);
    ASSERT_NE(achare51, nullptr);
    // The definition's box {198, 2, 3228, 3}, widened by the symbols it
    // calls; in dash mode only their points are kept, the first at 606 - 108.
    EXPECT_EQ(achare51->Box(), (plat::gdi::RectL{198, -246, 3228, 262}));
    // The command text keeps the coordinates as the library writes them, such as 306 and 812,
    // while the stored points are shifted: 606 - 108 = 498.
    EXPECT_EQ(achare51->CommandText().substr(0, 29), L"SPA;SW1;PU306,812;PD906,812;P");
    // front() on an empty vector is undefined behaviour, so the test has to stop here if there are
    // no points.
    ASSERT_FALSE(achare51->GetPoints().empty());
    EXPECT_EQ(achare51->GetPoints().front(), (plat::gdi::Point{498, 0}));
    EXPECT_TRUE(achare51->DrawsConnectingPieces());
    EXPECT_EQ(achare51->Explanation(), L"boundary of an anchorage area");
    EXPECT_FALSE(db.lines.FindDefinition(SymbolLine::CHCRID01)->DrawsConnectingPieces());
    EXPECT_FALSE(db.lines.FindDefinition(SymbolLine::CHCRDEL1)->DrawsConnectingPieces());
    EXPECT_FALSE(db.areas.FindDefinition(SymbolArea::DIAMOND1)->IsStaggered()) << "LIN";
    EXPECT_TRUE(db.areas.FindDefinition(SymbolArea::AIRARE02)->IsStaggered()) << "STG";
    // The line styles' symbol calls were resolved in the point table.
    for (const auto* sub : achare51->GetSubSymbols())
        EXPECT_EQ(sub->Name().substr(0, 2), L"EM");
}

TEST(SymbolDB, MalformedModuleSequencesAreLeftOut)
{
    // Two SXPO in a row abandon the first module; the next SYMB starts clean.
    std::string m = PointModule("FIRST001", kBar);
    // The second SXPO goes in front of the first "SCRF", directly behind the SXPO already there.
    // Each field carries its own length, so the insertion leaves the others valid.
    m.insert(m.find("SCRF"), DaiField("SXPO", DaiText("again")));
    const std::string text = m + PointModule("SECOND01", "SPA;SW1;PU0,0;PD10,0;");
    SMonitor monitor;
    const CSymbolDB_Point none;
    const auto symbols = ImportPointSymbols(text.data(), text.size(), monitor.monitor, none);
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0].Name(), L"SECOND01");
    // The two modules draw different commands, so this also shows that nothing of the abandoned
    // module was carried over into the next.
    EXPECT_EQ(symbols[0].CommandText(), L"SPA;SW1;PU0,0;PD10,0;");

    // A last module without "****" is still made (text A ends so).
    const std::string_view a = GetPresLibText_Ed30A();
    // These two assertions guard the premise: the embedded text must end in an SVCT field with no
    // "****" after it, or the check below would prove nothing about an unclosed module.
    ASSERT_NE(a.substr(a.size() - 60).find("SVCT"), std::string_view::npos);
    ASSERT_EQ(a.substr(a.size() - 60).find("****"), std::string_view::npos);
    const auto fromA = ImportPointSymbols(a.data(), a.size(), monitor.monitor, none);
    ASSERT_FALSE(fromA.empty());
    EXPECT_EQ(fromA.back().Name(), L"QUESMRK1");
}

TEST(SymbolDB, RasterDefinitionsAreSkippedWithAMessage)
{
    // RASTER01 declares two rows and has two. RASTER02 declares height 0 although a row follows;
    // it is dropped as well, but the expected log has no message for it. The vector modules at
    // both ends must survive.
    const std::string text = PointModule("QUESMRK1", kBar) +
                             PointModule("RASTER01", "", 'R', 2, {"@AAAA", "@BBBB"}) +
                             PointModule("RASTER02", "", 'R', 0, {"@AAAA"}) + PointModule("AFTER001", kBar);
    SMonitor monitor;
    CSymbolDB_Point points;
    points.BuildSymbols(text.data(), text.size(), monitor.monitor, points);
    EXPECT_EQ(points.DefinitionCount(), 2u);
    SymbolPoint after{};
    EXPECT_TRUE(points.FindNumber(L"AFTER001", after)) << "a raster module without rows does not swallow the next";
    // A skipped definition leaves its name unknown, and an unknown name resolves to the question
    // mark.
    EXPECT_EQ(GetSymbolId(L"RASTER01", points), SymbolPoint::QUESMRK1);
    const std::vector<std::wstring> expected = {L"Raster definition RASTER01 skipped: raster symbols are not supported",
                                                L"2 point symbols loaded from the Presentation Library"};
    EXPECT_EQ(monitor.log.lines, expected);
}

TEST(SymbolDB, OtherNamesAreNumberedInTextOrderAndRepeatsResolved)
{
    // One text serves both builds, each picking out its own kind of module. airare12 takes 35 and
    // second12 takes 36; the repeated airare12 uses up no number, and DIAMOND1 keeps its built-in
    // one. That leaves three patterns, and 37 has no name.
    const std::string text = PatternModule("airare12", kBar) + PatternModule("second12", kBar) +
                             PatternModule("airare12", "SPA;SW1;PU0,0;PD9,9;") + PatternModule("DIAMOND1", kBar) +
                             PatternModule("DIAMOND1", "SPA;SW1;PU0,0;PD7,7;") + LineModule("boundg01", kBar);
    SMonitor monitor;
    const CSymbolDB_Point points;
    CSymbolDB_Area areas;
    CSymbolDB_Line lines;
    areas.BuildSymbols(text.data(), text.size(), monitor.monitor, points);
    lines.BuildSymbols(text.data(), text.size(), monitor.monitor, points);
    EXPECT_EQ(areas.NameOf(static_cast<SymbolArea>(35)), L"airare12");
    EXPECT_EQ(areas.NameOf(static_cast<SymbolArea>(36)), L"second12");
    EXPECT_EQ(lines.NameOf(static_cast<SymbolLine>(66)), L"boundg01");
    EXPECT_EQ(static_cast<int32_t>(GetPatternId(L"airare12", areas)), 35);
    EXPECT_EQ(areas.FindDefinition(static_cast<SymbolArea>(35))->CommandText(), std::wstring(kBar, kBar + 24))
        << "another name defined twice keeps its first definition";
    EXPECT_EQ(areas.FindDefinition(SymbolArea::DIAMOND1)->CommandText(), L"SPA;SW1;PU0,0;PD7,7;")
        << "a built-in name defined twice keeps the later one";
    EXPECT_EQ(areas.DefinitionCount(), 3u);
    // Having no name is not an error: a number below the first free one, a negative one and one
    // past the last given out all return an empty string.
    EXPECT_EQ(areas.NameOf(static_cast<SymbolArea>(30)), L"");
    EXPECT_EQ(areas.NameOf(static_cast<SymbolArea>(-1)), L"");
    EXPECT_EQ(areas.NameOf(static_cast<SymbolArea>(37)), L"");
    EXPECT_EQ(areas.NameOf(SymbolArea::QUESMRK1), L"QUESMRK1") << "even though this library lacks it";
    EXPECT_EQ(GetBuiltInPatternName(static_cast<SymbolArea>(19), areas), L"QUESMRK1");
    // Built once: a second build reads nothing.
    const std::string more = PatternModule("later001", kBar);
    areas.BuildSymbols(more.data(), more.size(), monitor.monitor, points);
    EXPECT_EQ(areas.DefinitionCount(), 3u);
}

TEST(SymbolDB, PatternPhasesGrowToTheTableAndVisitOnlyWhatTheyReach)
{
    const SDraftDatabases db;
    // Three phases start at (1, 1) and each visit adds 2 to X. Phase 0 ends at 1 + 2 = 3, and
    // phase 24, added by the call at (0, 0), ends at 2.
    std::vector<PatternPhase> phases(3, PatternPhase{1, 1});
    std::vector<int> visited;
    auto step = [&](const CPresLibSymbol& pattern, PatternPhase& phase) {
        visited.push_back(static_cast<int>(GetPatternId(pattern.Name(), db.areas)));
        phase.X += 2;
    };
    ShiftPatternPhases(phases, db.areas, step);
    EXPECT_EQ(phases.size(), 25u);
    EXPECT_EQ(visited.size(), 25u);
    EXPECT_EQ(phases[0].X, 3) << "a phase the vector had";
    EXPECT_EQ(phases[24].X, 2) << "a phase added as (0, 0)";

    // A pattern numbered 35 is visited only once the vector reaches it.
    const std::string text = PatternModule("airare12", kBar);
    SMonitor monitor;
    CSymbolDB_Area extra;
    extra.BuildSymbols(text.data(), text.size(), monitor.monitor, db.points);
    // The index into the vector is the pattern's number. The table holds a single definition, so
    // three phases are not extended, and number 35 lies beyond them.
    std::vector<PatternPhase> few(3);
    visited.clear();
    ShiftPatternPhases(few, extra, [&](const CPresLibSymbol&, PatternPhase&) { visited.push_back(1); });
    EXPECT_EQ(few.size(), 3u);
    EXPECT_TRUE(visited.empty());
    // Thirty-six phases have indexes 0 to 35, just enough to reach the pattern.
    std::vector<PatternPhase> reaching(36);
    ShiftPatternPhases(reaching, extra, [&](const CPresLibSymbol&, PatternPhase&) { visited.push_back(1); });
    EXPECT_EQ(visited.size(), 1u);
    std::vector<PatternPhase> empty;
    ShiftPatternPhases(empty, CSymbolDB_Area(), step);
    EXPECT_TRUE(empty.empty());
}

TEST(SymbolDB, APassErrorEndsTheLoadWithItsContextAndKeepsNothing)
{
    // The sound module stands before the broken one, so the checks at the end show that a failed
    // load discards even what it had already read.
    const std::string text = LineModule("GOOD0001", kBar) + LineModule("BROKEN01", "SPA;SW1;XX;");
    SMonitor monitor;
    const CSymbolDB_Point points;
    CSymbolDB_Line lines;
    // Empties this thread's trail and drops the result; entries left by earlier work on the thread
    // would otherwise show up in the comparison below.
    env::TakeContextTrail(env::ThreadContextTrail());
    try {
        lines.BuildSymbols(text.data(), text.size(), monitor.monitor, points);
        FAIL() << "the broken module must end the load";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"Invalid command");
    }
    const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
    std::vector<std::wstring> steps;
    for (const auto& entry : trail)
        steps.push_back(entry.description);
    // The trail runs from the innermost step outwards, as the exception passes each scope. The
    // table step appears twice because two nested scopes give the same description; the outermost
    // entry names SymbolDB as its source.
    const std::vector<std::wstring> expected = {L"BuildCommands for symbol", L"Creating Line Symbol BROKEN01",
                                                L"Building symbol table for Line features",
                                                L"Building symbol table for Line features"};
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(trail.back().sourceFile, L"SymbolDB");
    EXPECT_FALSE(lines.IsBuilt());
    EXPECT_EQ(lines.DefinitionCount(), 0u);
}

TEST(SymbolDB, SymbolCallsInsidePointSymbolsMeetAnEmptyTable)
{
    // Point symbols are all read before any is filed: a call among them
    // finds no table to resolve in.
    const std::string text = PointModule("QUESMRK1", kBar) + PointModule("CALLER01", "SPA;SW1;PU0,0;SCQUESMRK1,0;");
    SMonitor monitor;
    CSymbolDB_Point points;
    try {
        // QUESMRK1 comes first in the text and is well formed, yet the call to it fails, because
        // the table passed for lookups is the one being built. It is not filed afterwards either.
        points.BuildSymbols(text.data(), text.size(), monitor.monitor, points);
        FAIL() << "the call cannot be resolved";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"Error");
    }
    EXPECT_EQ(points.DefinitionCount(), 0u);
}

// Sheets of the draft's symbols, line styles and patterns: every
// definition draws something. With QV_SYMBOL_PICTURES set to a folder the
// sheets are written there to be looked at.
TEST(SymbolDB, DraftSheets)
{
    // Without the variable this is null: the definitions are still drawn and checked, but no sheet
    // is composed or written.
    const char* folder = std::getenv("QV_SYMBOL_PICTURES");
    SDraftDatabases db;
    CPaletteDB palettes;
    palettes.Build(db.dai.data(), db.dai.size(), db.monitor.monitor);
    std::array<uint32_t, 256> day{};
    for (size_t k = 0; k < 256; ++k) {
        const uint32_t bgr = palettes.GetPalette(1).Colour(k);
        // The palette keeps red in the lowest byte and the surface's table expects it in the
        // third, so the outer bytes change places: 0x112233 becomes 0x332211.
        day[k] = (bgr & 0xFFu) << 16 | (bgr & 0xFF00u) | (bgr >> 16 & 0xFFu);
    }
    const plat::gdi::Font label(L"Arial", 9, plat::gdi::FontStyleRegular, plat::gdi::Unit::Pixel);
    const plat::gdi::SolidBrush black(0xFF000000u);
    // The callback draws definition i for a cell whose upper left corner is (x, y) and returns its
    // name. With a folder set it runs twice per definition, once for the ink check and once for
    // the sheet, so it must not depend on earlier calls.
    auto sheet = [&](const std::string& file, int columns, int cellWidth, int cellHeight, auto&& each, int count) {
        // Rounds up, so a partly filled last row gets its space: 532 symbols in 24 columns need 23
        // rows.
        const int rows = (count + columns - 1) / columns;
        // Each definition alone, in the middle of a canvas of three by three
        // cells.
        auto one = plat::gdi::DeviceContext::CreateImage(3 * cellWidth, 3 * cellHeight);
        plat::gdi::Graphics oneGraphics(*one);
        CDrawSurface oneSurface(&oneGraphics, day.data(), 1, 255);
        for (int i = 0; i < count; ++i) {
            // The canvas is reused, so it has to be white again before each definition, or ink
            // from the previous one would be counted.
            oneGraphics.Clear(0xFFFFFFFFu);
            // Passing one cell's width and height as the corner selects the middle cell. Drawing
            // that spills up to a cell to any side still lands on the canvas and counts as ink.
            const std::wstring name = each(oneSurface, i, float(cellWidth), float(cellHeight));
            // Pending drawing has to reach the image before the snapshot is taken, or the count
            // could come out too low.
            oneGraphics.Flush();
            auto drawn = one->Snapshot();
            int ink = 0;
            for (int py = 0; py < drawn->Height(); ++py)
                for (int px = 0; px < drawn->Width(); ++px) {
                    plat::gdi::ARGB c = 0;
                    drawn->GetPixel(px, py, c);
                    ink += c != 0xFFFFFFFFu;
                }
            EXPECT_GT(ink, 0) << testing::PrintToString(name) << " draws nothing";
        }
        if (!folder)
            return;
        auto dc = plat::gdi::DeviceContext::CreateImage(columns * cellWidth, rows * cellHeight);
        plat::gdi::Graphics g(*dc);
        g.Clear(0xFFFFFFFFu);
        CDrawSurface surface(&g, day.data(), 1, 255);
        for (int i = 0; i < count; ++i) {
            // Cells fill row by row: with 24 columns of 64 pixels, number 25 lies at x = 64, y =
            // 64. The integer division for y must happen before the multiplication.
            const float x = float(i % columns * cellWidth);
            const float y = float(i / columns * cellHeight);
            g.DrawRectangle(plat::gdi::Pen(0xFFC0C0C0u), {x, y, float(cellWidth), float(cellHeight)});
            const std::wstring name = each(surface, i, x, y);
            g.DrawString(name, label, plat::gdi::PointF{x + 2, y + cellHeight - 12}, nullptr, black);
        }
        g.Flush();
        dc->Snapshot()->SavePng((std::filesystem::path(folder) / file).string());
    };
    // Collecting the defined symbols first closes the gaps in the numbering, so the sheet has no
    // empty cells and the ink check is never asked about an undefined number.
    std::vector<const CPresLibSymbol*> symbols;
    for (int i = 0; i < kSymbolPointCount; ++i)
        if (const CPresLibSymbol* s = db.points.FindDefinition(static_cast<SymbolPoint>(i)))
            symbols.push_back(s);
    sheet("point_symbols.png", 24, 64, 64, [&](CDrawSurface& surface, int i, float x, float y) {
        // The pivot goes four pixels above the middle of the cell, since the name is written along
        // the bottom edge.
        symbols[i]->DrawAt(surface, {x + 32, y + 28}, 0, 96);
        return symbols[i]->Name();
    }, int(symbols.size()));
    std::vector<const CPresLibSymbol*> patterns;
    for (int i = 0; i < kSymbolAreaCount; ++i)
        if (const CPresLibSymbol* s = db.areas.FindDefinition(static_cast<SymbolArea>(i)))
            patterns.push_back(s);
    sheet("pattern_tiles.png", 5, 120, 120, [&](CDrawSurface& surface, int i, float x, float y) {
        // The tile's box placed in the cell, its pivot where the box puts it.
        const plat::gdi::RectL b = patterns[i]->Box();
        // Pixels per box unit, about 0.0378: a box 200 units wide covers some 7.6 pixels.
        const double scale = 96 * 0.0003937008;
        // DrawAt takes the position of the pivot, so half the sum of the box edges is subtracted
        // to bring the box's centre to (60, 54) in the cell. Dividing by 2.0 keeps the half unit
        // of an odd sum.
        patterns[i]->DrawAt(surface, {float(x + 60 - (b.left + b.right) / 2.0 * scale),
                                      float(y + 54 - (b.top + b.bottom) / 2.0 * scale)}, 0, 96);
        return patterns[i]->Name();
    }, int(patterns.size()));
    std::vector<const CPresLibSymbol*> lines;
    for (int i = 0; i < kSymbolLineCount; ++i)
        if (const CPresLibSymbol* s = db.lines.FindDefinition(static_cast<SymbolLine>(i)))
            lines.push_back(s);
    sheet("line_styles.png", 3, 220, 48, [&](CDrawSurface& surface, int i, float x, float y) {
        // Line styles extend to the right of their pivot, so they start near the left edge.
        // ACHARE51, whose box ends at 3228, reaches about 122 pixels at the scale used for the
        // patterns, well inside the 220 of a cell.
        lines[i]->DrawAt(surface, {x + 10, y + 18}, 0, 96);
        return lines[i]->Name();
    }, int(lines.size()));
}
