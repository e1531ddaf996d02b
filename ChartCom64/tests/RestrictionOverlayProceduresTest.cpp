// The restriction, shoreline, symbol instruction, topmark and overlay
// procedures: their choices and what they stage on small made-up features
// drawn with the SDK's edition 4.0 library.
#include "portrayal/ChartDisplaySettings.h"
#include "portrayal/ConditionalProcedures.h"
#include "portrayal/DrawingList.h"
#include "portrayal/OverlayProcedures.h"
#include "portrayal/RestrictionProcedures.h"
#include "preslib/PresLibSymbol.h"
#include "preslib/PresentationLibrary.h"
#include "preslib/Symbology.h"
#include "senc/ColourTokenTable.h"

#include "DrawObjectTestSupport.h"
#include "SencIteratorTestSupport.h"

#include <qvx/ProgressMonitor.h>
#include <s57/catalogue/AttributeValueList.h>
#include <s57/model/FeatureGeometry.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace restriction_overlay_test {

using s57::CDrawingList;
using s57::SymbolPoint;
using P = SymbolPoint;

// Object class codes for the made-up features. Attribute codes stay bare numbers in the tables
// below: 131 is RESTRN, 56 CATREA, 192 SYMINS, 171 TOPSHP, 148 SORIND, 72 CATZOC and 116 OBJNAM.
constexpr uint16_t kResare = 112, kNewobj = 163, kTopmar = 144, kMqual = 308, kMsrel = 310, kTempnm = 21385,
                   kPrelnm = 21386, kNoinfo = 21384, kAchare = 4;

// Casts each wide character to char, which keeps ASCII text intact and nothing beyond it. That is
// enough for symbol names, colour names and labels.
std::string Narrow(std::wstring_view text) { return std::string(text.begin(), text.end()); }
// Comparing names instead of enumerators makes a failed check print "ENTRES51" and not a bare
// number.
std::string Name(SymbolPoint s) { return Narrow(s57::BuiltInSymbolName(s)); }

// Works on the value list alone, without a feature. The strongest restriction picks the family:
// "7,1" stays in ENTRES although 1 alone gives ACHRES51, and "2,3" gives ACHRES61 although 3 alone
// gives FSHRES51. The other values change only the ending: 1 alone gives 51, "1,15" gives 71.
TEST(RestrictionProcedures, RestrictionSymbolsOfRestrnLists) {
  const std::vector<std::pair<const wchar_t*, P>> cases = {
      {L"7", P::ENTRES51},  {L"7,1", P::ENTRES61}, {L"8,9", P::ENTRES71},  {L"1", P::ACHRES51},
      {L"2,3", P::ACHRES61}, {L"1,15", P::ACHRES71}, {L"3", P::FSHRES51}, {L"3,13", P::FSHRES61},
      {L"24,10", P::FSHRES71}, {L"13", P::CTYARE51}, {L"27,22", P::CTYARE71}, {L"9", P::INFARE51},
      {L"28", P::RSRDEF51}};
  for (const auto& [text, symbol] : cases)
    EXPECT_EQ(Name(s57::RestrictionSymbol(s57::CAttributeValueList(text))), Name(symbol)) << Narrow(text);
}

TEST(RestrictionProcedures, RestrictedAreaSymbolsByRestrnAndCatrea) {
  // One row: the attributes of a restricted area and the three results that the lookup must return
  // together.
  struct SCase {
    s57::AttributeList attf;
    P symbol;
    s57::SymbolLine boundary;
    bool priority6;
  };
  using L = s57::SymbolLine;
  // CATREA alone moves the symbol but never the boundary or the priority in these rows. With
  // RESTRN it can raise the ending: 131=7 gives ENTRES51, adding 56=1 gives ENTRES61 and 56=4
  // gives ENTRES71. RESTRN 13 and 9 share the CTYARE51 line yet differ in priority6, so the flag
  // can't be derived from the boundary.
  const std::vector<SCase> cases = {
      {{}, P::RSRDEF51, L::CTYARE51, false},
      {{{56, "1"}}, P::CTYARE51, L::CTYARE51, false},
      {{{56, "1,4"}}, P::CTYARE71, L::CTYARE51, false},
      {{{56, "4"}}, P::INFARE51, L::CTYARE51, false},
      {{{56, "28"}}, P::RSRDEF51, L::CTYARE51, false},
      {{{131, "7"}}, P::ENTRES51, L::ENTRES51, true},
      {{{131, "7"}, {56, "1"}}, P::ENTRES61, L::ENTRES51, true},
      {{{131, "7"}, {56, "4"}}, P::ENTRES71, L::ENTRES51, true},
      {{{131, "1"}}, P::ACHRES51, L::ACHRES51, true},
      {{{131, "1"}, {56, "4"}}, P::ACHRES71, L::ACHRES51, true},
      {{{131, "1,4"}}, P::ACHRES61, L::ACHRES51, true},
      {{{131, "3"}}, P::FSHRES51, L::FSHRES51, true},
      {{{131, "3,13"}}, P::FSHRES61, L::FSHRES51, true},
      {{{131, "3,9"}}, P::FSHRES71, L::FSHRES51, true},
      {{{131, "13"}}, P::CTYARE51, L::CTYARE51, true},
      {{{131, "13"}, {56, "5"}}, P::CTYARE71, L::CTYARE51, true},
      {{{131, "9"}}, P::INFARE51, L::CTYARE51, false},
      {{{131, "28"}}, P::RSRDEF51, L::CTYARE51, false},
  };
  for (const SCase& c : cases) {
    const auto area = senc_iterator_test::MakeArea(kResare, c.attf, senc_iterator_test::Rect(1, 0, 1, 0), 1);
    const s57::SRestrictedAreaSymbols got = s57::RestrictedAreaSymbols(*area);
    // Spells the row's attributes as "131=7 56=1 " for the failure message; it is empty for the
    // row without attributes.
    std::string what;
    for (const auto& [code, value] : c.attf)
      what += std::to_string(code) + "=" + value + " ";
    EXPECT_EQ(Name(got.symbol), Name(c.symbol)) << what;
    EXPECT_EQ(got.boundary, c.boundary) << what;
    EXPECT_EQ(got.priority6, c.priority6) << what;
  }
}

TEST(RestrictionProcedures, ShorelineConditionTable) {
  struct SCase {
    s57::AttributeList attf;
    // The condition is the case number that ShorelineCondition picks from the attributes; style
    // and width are what ShorelineLine makes of that number.
    int32_t condition, style, width;
  };
  // The rows fix which attribute wins. 81=1 with 60=6 gives case 1, though 60=6 alone gives 3.
  // 81=3 decides nothing here, so 60=15 gives 4. 60=16 beats 187=3 and gives 5, while 187=3 alone
  // gives 7. 187=5 ends in case 0, the same as no attributes at all.
  const std::vector<SCase> cases = {
      {{}, 0, 0, 2},
      {{{81, "1"}, {60, "6"}}, 1, 1, 1},
      {{{81, "2"}}, 2, 1, 1},
      {{{81, "3"}, {60, "15"}}, 4, 0, 4},
      {{{60, "6"}}, 3, 0, 4},
      {{{60, "16"}, {187, "3"}}, 5, 0, 4},
      {{{60, "1"}, {187, "2"}}, 6, 0, 2},
      {{{187, "3"}}, 7, 1, 2},
      {{{187, "4"}}, 8, 1, 2},
      {{{187, "5"}}, 0, 0, 2},
  };
  for (const SCase& c : cases) {
    // A point is enough here, since the rows differ only in their attributes.
    const auto f = senc_iterator_test::MakePoint(122, pvc::CGeoPos(0, 0), 1, c.attf);
    const int32_t condition = s57::ShorelineCondition(*f);
    EXPECT_EQ(condition, c.condition) << c.attf.size();
    // The line is looked up by the computed case, not the expected one. Cases 7 and 8 share style
    // 1 and width 2, so only the check on the condition itself tells them apart.
    EXPECT_EQ(s57::ShorelineLine(condition).style, c.style) << condition;
    EXPECT_EQ(s57::ShorelineLine(condition).width, c.width) << condition;
  }
}

TEST(RestrictionProcedures, TopmarkTable) {
  struct SCase {
    int32_t topshp;
    // The same shape has one symbol on a floating structure and another on a fixed one.
    P floating, fixed;
  };
  // Shapes 12 and 31 give TOPMAR14 both ways. Shapes 15 and 16 have a symbol of their own only
  // when fixed and take the default TMARDEF2 when floating. Shape 33, and 0 and -1, which are no
  // TOPSHP values, take the default on both sides.
  const std::vector<SCase> cases = {
      {1, P::TOPMAR02, P::TOPMAR22},  {29, P::TOPMAR02, P::TOPMAR22}, {25, P::TOPMAR04, P::TOPMAR24},
      {32, P::TOPMAR10, P::TOPMAR30}, {4, P::TOPMAR12, P::TOPMAR32},  {21, P::TOPMAR13, P::TOPMAR33},
      {23, P::TOPMAR14, P::TOPMAR34}, {12, P::TOPMAR14, P::TOPMAR14}, {31, P::TOPMAR14, P::TOPMAR14},
      {7, P::TOPMAR65, P::TOPMAR85},  {30, P::TOPMAR17, P::TOPMAR86}, {9, P::TOPMAR16, P::TOPMAR36},
      {10, P::TOPMAR08, P::TOPMAR28}, {11, P::TOPMAR07, P::TOPMAR27}, {13, P::TOPMAR05, P::TOPMAR25},
      {14, P::TOPMAR06, P::TOPMAR26}, {15, P::TMARDEF2, P::TOPMAR88}, {16, P::TMARDEF2, P::TOPMAR87},
      {28, P::TOPMAR18, P::TOPMAR89}, {33, P::TMARDEF2, P::TMARDEF1}, {0, P::TMARDEF2, P::TMARDEF1},
      {-1, P::TMARDEF2, P::TMARDEF1}};
  for (const SCase& c : cases) {
    EXPECT_EQ(Name(s57::TopmarkSymbol(c.topshp, true)), Name(c.floating)) << c.topshp;
    EXPECT_EQ(Name(s57::TopmarkSymbol(c.topshp, false)), Name(c.fixed)) << c.topshp;
  }
}

TEST(RestrictionProcedures, SourceDataLabels) {
  struct SCase {
    uint16_t objl;
    s57::AttributeList attf;
    bool handled;
    // A null label marks the row whose text is checked by its first characters only.
    const wchar_t* label;
  };
  // The label and the handled flag are independent: the GB row still yields "A1" but is not
  // handled, so a caller has to ask IsSourceDataDiagram before it draws the label. With 72=7 the
  // label is the year from 147, "19870612" giving "1987"; a value with fewer than four characters,
  // or a letter among the first four, gives an empty label.
  const std::vector<SCase> cases = {
      {kMqual, {{148, "US,US,graph"}, {72, "1"}}, true, L"A1"},
      {kMqual, {{148, "US,US,graph"}, {72, "6"}}, true, L"U"},
      {kMqual, {{148, "US,US,graph"}, {72, "7"}, {147, "19870612"}}, true, L"1987"},
      {kMqual, {{148, "US,US,graph"}, {147, "198"}}, true, L""},
      {kMqual, {{148, "US,US,graph"}, {147, "19x7"}}, true, L""},
      // Not a US source: only M_SREL.
      {kMqual, {{148, "GB,GB"}, {72, "1"}}, false, L"A1"},
      {kMqual, {{72, "2"}}, false, L"A2"},
      {kMsrel, {{151, "20010304"}, {134, "50000"}}, true, L"2001"},
      {kMsrel, {{134, "50000"}, {135, "25000"}}, true, nullptr},
      {kMsrel, {{148, "US,US"}}, false, L""},
  };
  for (const SCase& c : cases) {
    const auto f = senc_iterator_test::MakeArea(c.objl, c.attf, senc_iterator_test::Rect(1, 0, 1, 0), 1);
    EXPECT_EQ(s57::IsSourceDataDiagram(*f), c.handled) << c.objl << " " << c.attf.size();
    const std::wstring label = s57::SourceDataLabel(*f);
    // With scales 50000 and 25000 the prefix "1:2" accepts only the smaller number and leaves open
    // how the rest is written. An empty label fails the check without throwing, as substr(0, 3) of
    // an empty string is valid.
    if (c.label)
      EXPECT_EQ(Narrow(label), Narrow(c.label));
    else
      EXPECT_EQ(label.substr(0, 3), L"1:2") << Narrow(label) << ": the smaller scale value";
  }
}

// A drawing list with the edition 4.0 library over a small view.
class ProcedureDrawTest : public testing::Test {
protected:
  // The library is built once and shared by the whole suite. Entries are made with its raw
  // pointer, so it must outlive them and is released only after the last test.
  static void SetUpTestSuite() {
    qvx::CProgressMonitor monitor;
    library = std::make_shared<s57::CPresentationLibrary>(8, monitor, 0, L"");
  }
  static void TearDownTestSuite() { library.reset(); }

  // The libraries and the font size are set before the first pass begins, so each test starts with
  // a list that is ready to draw.
  ProcedureDrawTest() : view(draw_object_test::View96()) {
    list.SetPresentationLibraries({library, nullptr});
    list.SetFontSizeValue(1.0);
    Begin();
  }
  // Starts a fresh pass, so that what is staged afterwards comes from the next Run alone. Viewing
  // group 1 and priority 3 are the baseline against which the tests see a procedure change either
  // one. Settings changed between runs are followed by a new Begin.
  void Begin(bool collect = false) {
    list.Clear();
    list.BeginPass(collect, false, false, view.get(), &settings);
    list.BeginCell(nullptr, false);
    list.SetCurrentViewingGroup(1);
    list.SetCurrentPriority(3);
  }
  // The result owns the feature. Written as *Area(...) inside a call, the temporary lives until
  // that whole statement ends, which covers the Run it is passed to.
  vc::CRefPtr<s57::CFeature> Area(uint16_t objl, const s57::AttributeList& attf) {
    return senc_iterator_test::MakeArea(objl, attf, senc_iterator_test::Rect(0.001, -0.001, 0.001, -0.001), 7);
  }
  // Geometry is 3 for an area entry and 1 for a point entry. The text doesn't select the procedure
  // that a test runs; the number given to Run does, so one entry can serve several procedures.
  std::shared_ptr<s57::CSymbology> Entry(int32_t geometry, const std::wstring& text) {
    return s57::CPresentationLibrary::MakeSymbology(geometry, false, 3, false, 0, 1, {}, text, library.get());
  }
  // Looks the procedure up by number and calls the result at once, so the number must be one the
  // lookup knows.
  void Run(int32_t number, const s57::CFeature& f, const s57::CSymbology& entry) {
    s57::FindConditionalProcedure(number)(list, f, entry);
  }
  // Names come in staging order. An object without a symbol is listed as "?", so it still counts
  // and makes a comparison fail.
  std::vector<std::string> StagedSymbols() {
    std::vector<std::string> names;
    for (const CDrawingList::CSymbolObject* o = list.Staging().symbols.head; o; o = o->next)
      names.push_back(o->symbol ? Narrow(o->symbol->Name()) : "?");
    return names;
  }
  // A line with a named style gives its name, and a plain line gives "LS" plus its colour token,
  // which a test can build from the colour name. Only edgeLines is walked, not the separate list
  // of lines.
  std::vector<std::string> StagedLineStyles() {
    std::vector<std::string> names;
    for (const CDrawingList::CLineObject* o = list.Staging().edgeLines.head; o; o = o->next)
      names.push_back(o->lineStyle ? Narrow(o->lineStyle->Name()) : "LS" + std::to_string(o->colour1));
    return names;
  }
  std::vector<std::wstring> StagedTexts() {
    std::vector<std::wstring> texts;
    for (const CDrawingList::CTextObject* o = list.Staging().texts.head; o; o = o->next)
      texts.push_back(o->text);
    return texts;
  }

  static std::shared_ptr<s57::CPresentationLibrary> library;
  // Members are destroyed in reverse order, so the list goes before the settings and the view
  // whose addresses it was given.
  std::unique_ptr<vc::CGeoPix_MercatorWGS84> view;
  s57::CChartDisplaySettings settings;
  CDrawingList list;
};

std::shared_ptr<s57::CPresentationLibrary> ProcedureDrawTest::library;

TEST_F(ProcedureDrawTest, RestrictedAreasAndRestrictionsStageTheirSymbolAndBoundary) {
  const auto entry = Entry(3, L"CS(RESARE04)");
  const auto fishing = Area(kResare, {{131, "3,13"}});
  Run(10, *fishing, *entry);
  EXPECT_EQ(StagedSymbols(), (std::vector<std::string>{"FSHRES61"}));
  EXPECT_EQ(StagedLineStyles(), (std::vector<std::string>{"FSHRES51"}));
  // RESTRN "3,13" sets priority6, which lifts the baseline of 3 to 6.
  EXPECT_EQ(list.CurrentPriority(), 6);
  Begin();
  const auto anchorage = Area(kAchare, {{131, "3,13"}});
  // Procedure 11 on the same RESTRN value stages the same symbol but no boundary.
  Run(11, *anchorage, *entry);
  EXPECT_EQ(StagedSymbols(), (std::vector<std::string>{"FSHRES61"})) << "RESTRN01";
  EXPECT_TRUE(StagedLineStyles().empty());
  Begin();
  Run(11, *Area(kAchare, {}), *entry);
  EXPECT_TRUE(StagedSymbols().empty()) << "RESTRN01 without RESTRN";
  // Without RESTRN and CATREA: RSRDEF51 at the entry's priority.
  Begin();
  Run(10, *Area(kResare, {}), *entry);
  EXPECT_EQ(StagedSymbols(), (std::vector<std::string>{"RSRDEF51"}));
  EXPECT_EQ(StagedLineStyles(), (std::vector<std::string>{"CTYARE51"}));
  EXPECT_EQ(list.CurrentPriority(), 3);
  // Plain boundaries: a dashed CHMGD line of width 2.
  settings.SymbolisedAreaBoundaries = false;
  // The same fishing area is run again, so any difference comes from the boundary setting alone.
  Begin();
  Run(10, *fishing, *entry);
  // Stops the test on an empty list, because the next checks dereference its head.
  ASSERT_NE(list.Staging().edgeLines.head, nullptr);
  EXPECT_EQ(list.Staging().edgeLines.head->lineStyle, nullptr);
  EXPECT_EQ(list.Staging().edgeLines.head->colour1, s57::ColourTokenFromName(L"CHMGD"));
  EXPECT_GT(list.Staging().edgeLines.head->gap, 0);
}

TEST_F(ProcedureDrawTest, TopmarksWithoutShapeAndDistanceMarks) {
  const auto entry = Entry(1, L"CS(TOPMAR01)");
  const auto at = draw_object_test::At(*view, 200, 150);
  // A missing TOPSHP is its own case: it gives QUESMRK1, whereas a shape of 0 would give one of
  // the TMARDEF defaults.
  Run(15, *senc_iterator_test::MakePoint(kTopmar, at, 1, {}), *entry);
  EXPECT_EQ(StagedSymbols(), (std::vector<std::string>{"QUESMRK1"}));
  Begin();
  // Shape 12 has the same symbol for floating and fixed structures, so the result doesn't depend
  // on what stands at the point.
  Run(16, *senc_iterator_test::MakePoint(kTopmar, at, 1, {{171, "12"}}), *entry);
  EXPECT_EQ(StagedSymbols(), (std::vector<std::string>{"TOPMAR14"})) << "TOPMAR02 runs the same procedure";
  Begin();
  // The lower-case distance marks for the inland producers (agency 550 of
  // the made-up points) are this system's own symbols.
  EXPECT_EQ(Name(s57::DistanceMarkSymbol(*senc_iterator_test::MakePoint(17003, at, 1, {{21, "1"}}))), "dismar14");
  EXPECT_EQ(Name(s57::DistanceMarkSymbol(*senc_iterator_test::MakePoint(17003, at, 1, {{21, "2"}}))), "dismar13");
}

TEST_F(ProcedureDrawTest, SymbolInstructionsAndTheirFallback) {
  const auto entry = Entry(3, L"CS(SYMINS02)");
  // A valid text: its instructions only.
  Run(14, *Area(kNewobj, {{192, "SY(ACHARE02);LS(SOLD,1,CHRED)"}}), *entry);
  EXPECT_EQ(StagedSymbols(), (std::vector<std::string>{"ACHARE02"}));
  EXPECT_EQ(StagedLineStyles(), (std::vector<std::string>{"LS" + std::to_string(s57::ColourTokenFromName(L"CHRED"))}));
  // An invalid one: what parsed, then the fallback (NEWOBJ01 and a dashed
  // CHMGD line of width 2).
  Begin();
  // The text breaks off after the LS instruction, when the symbol has already been taken, so
  // ACHARE02 precedes the fallback's NEWOBJ01.
  Run(14, *Area(kNewobj, {{192, "SY(ACHARE02);LS(SOLD,1,CHRED),\"8\",\"O\""}}), *entry);
  EXPECT_EQ(StagedSymbols(), (std::vector<std::string>{"ACHARE02", "NEWOBJ01"}));
  const std::string chmgd = "LS" + std::to_string(s57::ColourTokenFromName(L"CHMGD"));
  // Only the last line is pinned, as the fallback is staged after whatever the text itself
  // produced.
  EXPECT_EQ(StagedLineStyles().back(), chmgd);
  // Without SYMINS: the fallback only.
  Begin();
  Run(14, *Area(kNewobj, {}), *entry);
  EXPECT_EQ(StagedSymbols(), (std::vector<std::string>{"NEWOBJ01"}));
  EXPECT_EQ(StagedLineStyles(), (std::vector<std::string>{chmgd}));
  // A CS(SYMINS02) inside the text is dropped: no recursion, and the rest
  // is drawn.
  Begin();
  Run(14, *Area(kNewobj, {{192, "CS(SYMINS02);SY(ACHARE02)"}}), *entry);
  EXPECT_EQ(StagedSymbols(), (std::vector<std::string>{"ACHARE02"}));
}

TEST_F(ProcedureDrawTest, HostileSymbolInstructionTextsAreBoundedAndFallBack) {
  const auto entry = Entry(3, L"CS(SYMINS02)");
  // Oversized conversions parse (the formatter bounds them); unbalanced
  // quotes and parentheses do not, and take the fallback.
  const std::vector<std::pair<std::string, bool>> texts = {
      {"TE('%999999999.999999999lf%s%n','OBJNAM',1,2,2,'15110',0,0,CHBLK,1)", false},
      {"TE('%2000000d','OBJNAM',1,2,2,'15110',0,0,CHBLK,1)", false},
      {"TE('%.2000000s','OBJNAM',1,2,2,'15110',0,0,CHBLK,1)", false},
      {"TX('unbalanced,1,2,2,'15110',0,0,CHBLK,1)", true},
      {"TX(\"quote,1,2,2,\"15110\",0,0,CHBLK,1);SY(ACHARE02", true},
      {std::string(5000, '(') + std::string(3, '\''), true},
  };
  for (const auto& [text, fallback] : texts) {
    Begin();
    // The object name is 300 characters long, so a text that inserts it whole still fits under the
    // limit of 1000 checked below, while a requested width of 2000000 would not.
    Run(14, *Area(kNewobj, {{192, text}, {116, std::string(300, 'N')}}), *entry);
    for (const std::wstring& t : StagedTexts())
      EXPECT_LT(t.size(), 1000u) << text.substr(0, 40);
    const std::vector<std::string> symbols = StagedSymbols();
    // Counting exactly one also catches a fallback that is staged twice.
    EXPECT_EQ(std::count(symbols.begin(), symbols.end(), "NEWOBJ01"), fallback ? 1 : 0) << text.substr(0, 40);
  }
}

TEST_F(ProcedureDrawTest, OverlayAreasFollowTheirViewingGroupsAndCells) {
  const auto entry = Entry(3, L"CS(aio___01)");
  settings.SetViewingGroup(50001, true);
  settings.SetViewingGroup(50002, true);
  // Kept in a variable because the overlay state holds on to the feature and the same one is run
  // again below.
  const auto temporary = Area(kTempnm, {});
  // Asked first, the overlay state holds the feature for the band's end.
  Run(20, *temporary, *entry);
  // Begin set the group to 1, so 0 shows that the procedure itself withheld the feature.
  EXPECT_EQ(list.Pass().viewingGroup, 0);
  EXPECT_TRUE(StagedSymbols().empty());
  EXPECT_EQ(list.Coverage().heldOverlayFeatures.size(), 1u);
  // At the band's end, with no encaff (every cell): fill and outline only
  // without OBJNAM, at priority 7 in viewing group 1.
  list.Coverage().addingHeld = true;
  Run(20, *temporary, *entry);
  EXPECT_EQ(list.Pass().viewingGroup, 1);
  EXPECT_EQ(list.CurrentPriority(), 7);
  const int32_t chred = s57::ColourTokenFromName(L"CHRED");
  ASSERT_EQ(list.Staging().fills.size(), 1u);
  EXPECT_EQ(list.Staging().fills.head->colour, chred);
  EXPECT_EQ(StagedLineStyles(), (std::vector<std::string>{"LS" + std::to_string(chred)}));
  EXPECT_TRUE(StagedTexts().empty());
  // A preliminary notice with its name: UINFB with group 50003 on.
  settings.SetViewingGroup(50003, true);
  Begin();
  // The coverage state is filled in after Begin, so that starting the pass comes first and the
  // procedure sees these values.
  list.Coverage().addingHeld = true;
  list.Coverage().displayedCellNames = {L"AA5C1NOO"};
  // Attribute 22284 names the cell that the notice belongs to; here it matches the one displayed
  // cell.
  Run(20, *Area(kPrelnm, {{116, "Notice 12"}, {22284, "AA5C1NOO"}}), *entry);
  ASSERT_EQ(list.Staging().fills.size(), 1u);
  EXPECT_EQ(list.Staging().fills.head->colour, s57::ColourTokenFromName(L"UINFB"));
  EXPECT_EQ(StagedTexts(), (std::vector<std::wstring>{L"Notice 12"}));
  EXPECT_EQ(s57::OverlayAreaColour(list, *Area(kNoinfo, {})), s57::ColourTokenFromName(L"NODTA"));
  // Naming a loaded cell asks group 50001; turned off, nothing is shown.
  settings.SetViewingGroup(50001, false);
  Begin();
  list.Coverage().addingHeld = true;
  list.Coverage().displayedCellNames = {L"AA5C1NOO"};
  // Group 50002 is still on, so the empty result shows that a feature naming a displayed cell
  // depends on 50001.
  Run(20, *Area(kTempnm, {{22284, "AA5C1NOO"}}), *entry);
  EXPECT_EQ(list.Pass().viewingGroup, 0);
  EXPECT_EQ(list.Staging().fills.size(), 0u);
}

TEST_F(ProcedureDrawTest, SourceDataDiagramsOutlineAndLabel) {
  const auto entry = Entry(3, L"CS(sdd___01)");
  const int32_t chred = s57::ColourTokenFromName(L"CHRED");
  Run(21, *Area(kMqual, {{148, "US,US,graph"}, {72, "3"}}), *entry);
  EXPECT_EQ(StagedLineStyles(), (std::vector<std::string>{"LS" + std::to_string(chred)}));
  EXPECT_EQ(StagedTexts(), (std::vector<std::wstring>{L"B"}));
  // Collect mode fills the area.
  Begin(true);
  // The same area as before, so the fill comes from collect mode.
  Run(21, *Area(kMqual, {{148, "US,US,graph"}, {72, "3"}}), *entry);
  EXPECT_EQ(list.Staging().fills.size(), 1u);
  // Not a US source: an M_QUAL draws nothing.
  Begin();
  // SourceDataLabel would still give a label for this source, so the empty result depends on the
  // procedure asking whether the diagram is handled.
  Run(21, *Area(kMqual, {{148, "GB,GB"}, {72, "3"}}), *entry);
  EXPECT_TRUE(StagedLineStyles().empty());
  EXPECT_TRUE(StagedTexts().empty());
}

} // namespace restriction_overlay_test
