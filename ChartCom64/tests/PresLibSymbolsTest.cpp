// The translation of vector symbol descriptions into drawing commands.
#include "PresLibSymbolsTestSupport.h"

#include "preslib/PresLibFile_Symbols.h"

#include <env/ContextScope.h>
#include <env/Exception.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace s57;
using s57test::BuildResult;
using s57test::Cmd;

namespace {

constexpr int32_t kA = 5;  // colour number of the letter A in these cases
constexpr int32_t kB = 9;
// Pens and brushes carry a colour as this base plus the colour number, so the expected commands
// are written with the sum and not with 5 or 9.
constexpr int32_t refA = kPaletteColourReference + kA;
constexpr int32_t refB = kPaletteColourReference + kB;

const PresLibColourPairs kPairs = {{L'A', kA}, {L'B', kB}};

BuildResult BuildCase(const std::wstring& text, const PresLibColourPairs& pairs = kPairs)
{
    // The table is empty, so a symbol call in a BuildCase text finds neither its name nor
    // QUESMRK1. Cases that need calls to succeed pass their own table to BuildVector.
    static const CSymbolDB_Point noSymbols;
    return s57test::BuildVector(text, pairs, noSymbols);
}

} // namespace

TEST(BuildCommands, TranslatesTheCommandsOfEachCase)
{
    // The expected commands refer to points by index. Kind 0 is a pen (colour, width), 1 a brush
    // (colour, ST value), 2 an open and 3 a closed polyline (first point, count), 5 a dot, 6 a
    // filled polygon, 7 a filled circle (point, radius) and 14 a compound fill.
    struct Case {
        const wchar_t* text;
        std::vector<plat::gdi::Point> points;
        std::vector<SSymbolCommand> commands;
        const char* what;
    };
    // Width is 30 per SW unit: SW1 gives 30. Runs may share points: after SPB the second polyline
    // is Cmd(2, 1, 2), starting at the end of the first. In a compound fill PackShape(4, 4) means
    // four points from index 4, while a negative second number is a radius, so PackShape(0, -200)
    // is the circle CI200 at point 0. Polygons precede circles there, even if the circle was drawn
    // first.
    const Case cases[] = {
        {L"SPA;SW1;PU306,812;PD906,812;", {{306, 812}, {906, 812}}, {Cmd(0, refA, 30), Cmd(2, 0, 2)},
         "one pen of width 30 and a polyline of two points"},
        {L"SPA;SW1;PU0,0;PD10,0;PD20,0;", {{0, 0}, {10, 0}, {20, 0}}, {Cmd(0, refA, 30), Cmd(2, 0, 3)},
         "consecutive pen-down moves join"},
        {L"SPA;SW1;PU1264,789;PD1264,1291;SPA;SW1;PU1108,938;PD1412,938;SPA;SW1;PU1061,1188;PD1167,1292;"
         L"PD1365,1292;PD1463,1191;",
         {{1264, 789}, {1264, 1291}, {1108, 938}, {1412, 938}, {1061, 1188}, {1167, 1292}, {1365, 1292}, {1463, 1191}},
         {Cmd(0, refA, 30), Cmd(2, 0, 2), Cmd(2, 2, 2), Cmd(2, 4, 4)},
         "ACHARE02: one pen, the last three pen-down moves one polyline"},
        {L"SPA;SW1;PU200,200;PM0;CI200;PM1;PU167,45;PD233,45;PD233,240;PD167,240;PD167,45;PU200,330;CI40;PM2;FP;",
         {{200, 200}, {167, 45}, {233, 45}, {233, 240}, {167, 240}, {167, 45}, {200, 330}},
         {Cmd(1, refA, 0), Cmd(14, PackShape(1, 6), PackShape(0, -200), PackShape(6, -40))},
         "EMNEWOB1: one compound fill, no pen"},
        {L"SPA;SW1;PU0,0;PD100,0,100,100,0,100,0,0;", {{0, 0}, {100, 0}, {100, 100}, {0, 100}},
         {Cmd(0, refA, 30), Cmd(3, 0, 4)}, "a polyline back to its start is closed, the repeated point dropped"},
        {L"SPA;SW1;PU0,0;PD;", {{0, 0}}, {Cmd(0, refA, 30), Cmd(5, 0, 0)}, "PD alone is a dot"},
        {L"SPA;SW1;PU0,0;PD0,0;", {{0, 0}}, {Cmd(0, refA, 30), Cmd(5, 0, 0)}, "PD to the current point is a dot"},
        {L"SPA;PU1500,1500;PM0;CI62;PM2;FP;", {{1500, 1500}}, {Cmd(1, refA, 0), Cmd(7, 0, 62)},
         "a brush needs no ST"},
        {L"SPA;PU0,0;PM0;PD100,0;PD100,100;PD0,100;PM1;PU200,0;PD300,0;PD300,100;PD200,100;PM2;FP;",
         {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {200, 0}, {300, 0}, {300, 100}, {200, 100}},
         {Cmd(1, refA, 0), Cmd(14, PackShape(0, 4), PackShape(4, 4), 0)},
         "two sub-polygons make one compound fill with a zero third entry"},
        {L"SPA;ST2;PU0,0;PM0;PD100,0;PD100,100;PD0,100;PD0,0;PM2;FP;",
         {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {Cmd(1, refA, 2), Cmd(6, 0, 4)},
         "a filled polygon loses its closing point"},
        {L"SW1000;SPA;PU0,0;PD1,0;", {{0, 0}, {1, 0}}, {Cmd(0, refA, 30000), Cmd(2, 0, 2)}, "SW1000 is width 30000"},
        {L"SPA;SW1;PU0,0;PD10,0;PU5;PD20,0;", {{0, 0}, {10, 0}, {20, 0}}, {Cmd(0, refA, 30), Cmd(2, 0, 3)},
         "PU with an x alone after points adds none"},
        {L"SPA;SW1;PU0,0;PD10,0;SPB;SPA;PD20,0;", {{0, 0}, {10, 0}, {20, 0}}, {Cmd(0, refA, 30), Cmd(2, 0, 3)},
         "a colour changed and back before PD makes no pen"},
        {L"SPA;SW1;PU0,0;PD10,0;SPB;PD20,0;", {{0, 0}, {10, 0}, {20, 0}},
         {Cmd(0, refA, 30), Cmd(2, 0, 2), Cmd(0, refB, 30), Cmd(2, 1, 2)}, "a new colour starts a new polyline"},
        {L"SPA;PU0,0;PM0;CI10;PM2;FP;PU500,500;PM0;CI20;PM2;FP;", {{0, 0}, {500, 500}},
         {Cmd(1, refA, 0), Cmd(7, 0, 10), Cmd(7, 1, 20)}, "two fills of one colour have one brush"},
        {L"SPA;SW1;PU0,0;PM0;PD100,0;PD100,100;PM2;EP;", {{0, 0}, {100, 0}, {100, 100}},
         {Cmd(0, refA, 30), Cmd(2, 0, 3)}, "EP strokes the pen runs"},
        {L"SPA;;#;SW1;PU0,0;PD1,1;", {{0, 0}, {1, 1}}, {Cmd(0, refA, 30), Cmd(2, 0, 2)},
         "separators after a command are skipped"},
        {L"SPA;SW1;PU0,0;PD10,0;PU0,0;PD10,0;", {{0, 0}, {10, 0}}, {Cmd(0, refA, 30), Cmd(2, 0, 2), Cmd(2, 0, 2)},
         "a repeated run of points is shared and the copy dropped"},
        {L"SPA;SW1;PU0,0;PD10,0;SPB;FP;SPA;PU0,0;PM0;CI5;PM2;FP;", {{0, 0}, {10, 0}},
         {Cmd(0, refA, 30), Cmd(2, 0, 2), Cmd(1, refA, 0), Cmd(7, 0, 5)},
         "a brush with nothing filled before the next brush goes; the circle shares the first point"},
        {L"SPA;SW1;PU0,0;EP;SPB;PD10,0;", {{0, 0}, {10, 0}}, {Cmd(0, refB, 30), Cmd(2, 0, 2)},
         "a pen with nothing drawn before the next pen goes"},
    };
    for (const Case& c : cases) {
        const BuildResult r = BuildCase(c.text);
        // The message reads the problem only when the assertion fails, which is when there is one.
        // A failure here ends the test, so the cases after it do not run.
        ASSERT_FALSE(r.problem) << c.what << ": " << testing::PrintToString(*r.problem);
        // Points are compared as a whole list, so a point stored twice or left behind by a dropped
        // run fails the case even if the commands are right.
        EXPECT_EQ(r.points, c.points) << c.what;
        EXPECT_EQ(r.commands, c.commands) << c.what;
    }
}

TEST(BuildCommands, RefusesMalformedTextsWithProblemAndDetail)
{
    // An empty problem marks a text that must build. The detail is the rest of the text for an
    // unknown command and mostly the two letters of the command at fault; for a missing pen, brush
    // colour or width it is the command that should have come before, such as SW when EP has no
    // width.
    struct Case {
        const wchar_t* text;
        const wchar_t* problem;
        const wchar_t* detail;
    };
    // Several rows sit just past a limit: SW1001 fails where SW1000 builds, and four shapes fail
    // where a compound fill has room for three numbers. A separator is refused at the start though
    // it is skipped after a command. CI0 beside another shape is refused at FP: a circle is packed
    // by its negative radius, and 0 has no sign to tell it by.
    const Case cases[] = {
        {L"XX1;", L"Invalid command", L"XX1;"},
        {L";SPA;", L"Invalid command", L";SPA;"},
        {L"SPA SW1;", L"Missing semicolon", L""},
        {L"SP", L"No colour found in colour command", L"SP"},
        {L"SPC;", L"Invalid value in colour command", L"SP"},
        {L"ST4;", L"Invalid value in transparency command", L"ST"},
        {L"SW1001;", L"Invalid value in line width command", L"SW"},
        {L"SWx;", L"Invalid value in line width command", L"SW"},
        {L"PU5;", L"Invalid x,y position in command", L"PU"},
        {L"PU1,;", L"Invalid x,y position in command", L"PU"},
        {L"PU1x,2;", L"Invalid x,y position in command", L"PU"},
        {L"SPA;SW1;PU0,0;PD5;", L"Invalid x,y position in command", L"PD"},
        {L"SPA;SW1;PD1,1;", L"Invalid x,y position in command", L"PD"},
        {L"SPA;SW1;PD;", L"Invalid x,y position in command", L"PD"},
        {L"SPA;SW1;CI5;", L"Invalid x,y position in command", L"CI"},
        {L"SPA;SW1;PU0,0;PM0;PD;", L"Point command not supported when filling buffer", L"PD"},
        {L"SPA;SW1;PU0,0;PM0;PD0,0;", L"Dot command not supported when filling buffer", L"PD"},
        {L"SPA;SW1;PU0,0;CI-1;", L"No radius in circle command", L"CI"},
        {L"SPA;SW1;PU0,0;AA1,1,1;", L"Arc command not implemented", L"AA"},
        {L"PMx;", L"No value for buffer command", L"PM"},
        {L"PU0,0;PM3;", L"Invalid value for buffer command", L"PM"},
        {L"PM0;PM2;", L"No start x,y position for buffer", L"PM"},
        {L"PM1;", L"PM1 without a preceeding PM0", L"PM"},
        {L"PM2;", L"PM2 without a preceeding PM0", L"PM"},
        {L"SPA;PU0,0;PM0;PD1,1;", L"PM0 and PM2 not balanced", L""},
        {L"SPA;PU0,0;PM0;PD0,1;PM2;EP;", L"Attempted to use a pen without a preceeding line width command", L"SW"},
        {L"SW1;PU0,0;PD1,1;", L"Attempted to use a pen without a preceeding pen command", L"SP"},
        {L"PU0,0;PM0;CI5;PM2;FP;", L"Attempted to use a brush without a preceeding pen command", L"SP"},
        {L"SPA;PU0,0;PM0;PD1,0;PM2;FP;", L"", L""}, // one run of two points is no polygon
        {L"SPA;PU0,0;PM0;CI5;PU1,1;CI5;PU2,2;CI5;PU3,3;CI5;PM2;FP;", L"Too many polygons and circles", L"FP"},
        {L"SPA;PU0,0;PM0;CI0;PU1,1;CI5;PM2;FP;", L"Invalid radius for circle", L"FP"},
        {L"SPA;SW1;PU0,0;SCEMNEWOB1", L"Error", L""},
        {L"SPA;SW1;PU0,0;SCABCDEFGHIJKLMNOPQRSTUVWXYZ0123456,0;", L"Error", L""},
    };
    for (const Case& c : cases) {
        const BuildResult r = BuildCase(c.text);
        // Tests the first character, so the empty string means that no problem is expected; the
        // resulting commands are not compared for such a row.
        if (*c.problem == L'\0') {
            EXPECT_FALSE(r.problem) << testing::PrintToString(std::wstring(c.text));
            continue;
        }
        // Stops before the lines below read the problem, which would be undefined on an empty
        // optional.
        ASSERT_TRUE(r.problem) << testing::PrintToString(std::wstring(c.text));
        EXPECT_EQ(*r.problem, c.problem) << testing::PrintToString(std::wstring(c.text));
        EXPECT_EQ(r.detail, c.detail) << testing::PrintToString(std::wstring(c.text));
        // The unit is the source file's name without its extension, and it is the same for each
        // refusal in the table.
        EXPECT_EQ(r.unit, L"PresLibFile_Symbols");
    }
}

TEST(BuildCommands, FailuresLeaveTheirContextsInTheTrail)
{
    // The trail belongs to the thread and is not cleared by catching an exception, so steps left
    // by an earlier failure have to be taken out first.
    env::TakeContextTrail(env::ThreadContextTrail());
    BuildResult r = BuildCase(L"SPA;PU0,0;PM0;CI5;PU1,1;CI5;PU2,2;CI5;PU3,3;CI5;PM2;FP;");
    ASSERT_TRUE(r.problem);
    // The four circles fail inside the compound fill, so two scopes are recorded, the inner one at
    // index 0 and the outer one after it.
    ASSERT_EQ(r.trail.size(), 2u);
    EXPECT_EQ(r.trail[0].description, L"Multiple polygons and circles");
    EXPECT_EQ(r.trail[1].description, L"BuildCommands for symbol");
    EXPECT_EQ(r.trail[1].value, L"");
    EXPECT_EQ(r.trail[1].sourceFile, L"PresLibFile_Symbols");
    r = BuildCase(L"XX;");
    // XX is refused before a fill begins, so only the outer scope is recorded. A count of 1 also
    // shows that the two steps of the build before were not carried over.
    ASSERT_EQ(r.trail.size(), 1u);
    EXPECT_EQ(r.trail[0].description, L"BuildCommands for symbol");
}

TEST(BuildCommands, SymbolCallsResolveInThePointTableWithQuestionMarkFallback)
{
    // QUESMRK1 is filed here so that NOSUCH1 below has something to fall back on.
    CSymbolDB_Point table;
    table.File(s57test::MakeSymbol(L"QUESMRK1", L"SPA;SW1;PU0,0;PD10,10;"));
    table.File(s57test::MakeSymbol(L"EMNEWOB1", L"SPA;SW1;PU0,0;PD20,20;"));
    const BuildResult r = s57test::BuildVector(
        L"SPA;SW1;PU0,0;PD100,0;SCEMNEWOB1,0;PD200,0;SCNOSUCH1,2;SCEMNEWOB1,1;", kPairs, table);
    ASSERT_FALSE(r.problem) << testing::PrintToString(*r.problem);
    // A call is kind 8 plus the orientation, then its index in calls and the index of the current
    // point. SCNOSUCH1,2 thus gives Cmd(10, 1, 2): orientation 2, second call, point 2 at 200,0.
    // The polyline is cut at the first call and goes on from point 1.
    const std::vector<SSymbolCommand> expected = {Cmd(0, refA, 30), Cmd(2, 0, 2), Cmd(8, 0, 1), Cmd(2, 1, 2),
                                                  Cmd(10, 1, 2), Cmd(9, 2, 2)};
    EXPECT_EQ(r.commands, expected);
    // The list has one entry per call, not per symbol, so EMNEWOB1 appears twice. The unknown name
    // holds the fallback symbol, whose own name is QUESMRK1.
    ASSERT_EQ(r.calls.size(), 3u);
    EXPECT_EQ(r.calls[0]->Name(), L"EMNEWOB1");
    EXPECT_EQ(r.calls[1]->Name(), L"QUESMRK1");
    EXPECT_EQ(r.calls[2]->Name(), L"EMNEWOB1");

    // A call needs a point to stand on, whichever orientation it has. The texts start with SC, so
    // there is none.
    for (const wchar_t* text : {L"SCEMNEWOB1,0;", L"SCEMNEWOB1,1;", L"SCEMNEWOB1,2;"}) {
        const BuildResult none = s57test::BuildVector(text, kPairs, table);
        ASSERT_TRUE(none.problem);
        // Compares the first 25 characters, the part that the three orientations share; what
        // follows them is left open.
        EXPECT_EQ(none.problem->substr(0, 25), L"Insufficient points for a");
    }
    // Orientations run from 0 to 2, so 3 is the first value refused.
    const BuildResult badOrientation = s57test::BuildVector(L"SPA;SW1;PU0,0;SCEMNEWOB1,3;", kPairs, table);
    ASSERT_TRUE(badOrientation.problem);
    EXPECT_EQ(*badOrientation.problem, L"Error");
    const BuildResult noOrientation = s57test::BuildVector(L"SPA;SW1;PU0,0;SCEMNEWOB1", kPairs, table);
    ASSERT_TRUE(noOrientation.problem) << "a name ended by the end of the text has no orientation";
    EXPECT_EQ(*noOrientation.problem, L"Error");
    // A table with neither the name nor QUESMRK1 refuses the call.
    CSymbolDB_Point bare;
    bare.File(s57test::MakeSymbol(L"EMNEWOB1", L"SPA;SW1;PU0,0;PD20,20;"));
    const BuildResult unknown = s57test::BuildVector(L"SPA;SW1;PU0,0;SCNOSUCH1,0;", kPairs, bare);
    ASSERT_TRUE(unknown.problem);
    EXPECT_EQ(*unknown.problem, L"Error");
    // The same table accepts a name it holds, so the refusal above is due to NOSUCH1; QUESMRK1 is
    // needed only for a name that is not found.
    EXPECT_FALSE(s57test::BuildVector(L"SPA;SW1;PU0,0;SCEMNEWOB1,0;", kPairs, bare).problem);
}

TEST(BuildCommands, UnknownColourTokenGivesTheLastEntry)
{
    // Z has a pair, but its number is -1. The text still builds, unlike SPC in the refusal cases,
    // where the letter has no pair at all.
    const BuildResult r = BuildCase(L"SPZ;SW1;PU0,0;PD1,0;", {{L'Z', -1}, {L'A', 3}, {L'A', 4}});
    ASSERT_FALSE(r.problem);
    // The low 16 bits of -1 are 0xFFFF, and they stand here under the palette mark 0x0100.
    EXPECT_EQ(r.commands.front(), Cmd(0, 0x0100FFFF, 30));
    const BuildResult again = BuildCase(L"SPA;SW1;PU0,0;PD1,0;", {{L'A', 3}, {L'A', 4}});
    // Both pairs are for A; the later one wins, so the pen gets 4 and not 3.
    EXPECT_EQ(again.commands.front(), Cmd(0, kPaletteColourReference + 4, 30)) << "a letter met again replaces";
}

TEST(BuildCommands, EveryVectorDefinitionOfTheDraftBuilds)
{
    // The constructor runs the point, line and pattern passes in that order, since the later two
    // resolve their calls in the point table. It catches a failed build and stores its texts
    // instead of throwing.
    const s57test::CDraftSymbols draft;
    // Checked first because a failure ends the passes: the counts below would then be too low, and
    // this comparison prints the reason.
    EXPECT_EQ(draft.failures, std::vector<std::wstring>{});
    EXPECT_EQ(draft.symbolTexts, 532);
    EXPECT_EQ(draft.lineTexts, 55);
    EXPECT_EQ(draft.patternTexts, 25);
    // The line styles that call symbols get the EM symbols they name.
    int calling = 0;
    for (const auto& [name, line] : draft.lines) {
        if (line.calls.empty())
            continue;
        ++calling;
        for (const CPresLibSymbol* sub : line.calls) {
            // Must stop here on null, since the next lines read the symbol's name.
            ASSERT_NE(sub, nullptr) << testing::PrintToString(name);
            EXPECT_EQ(sub->Name().substr(0, 2), L"EM") << testing::PrintToString(name);
            // A call that fell back to QUESMRK1 would fail here, as the name would not be in the
            // line's own text. The comma closes the name, so a longer name that starts the same
            // way does not match.
            EXPECT_NE(line.text.find(L"SC" + sub->Name() + L","), std::wstring::npos)
                << testing::PrintToString(name);
        }
    }
    // 37 of the 55 line styles make calls. Without this count the loop would also pass if no calls
    // had been recorded.
    EXPECT_EQ(calling, 37);
}
