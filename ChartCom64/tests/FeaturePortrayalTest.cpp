// The portrayal of features into the drawing list: the SCAMIN and date
// gates, the conditional procedure dispatch, the line style, area colour
// and water colour handlers, selected features, the built-in symbologies,
// the probes of the conditional procedures and collect mode's records and
// marks.
#include "portrayal/ChartDisplaySettings.h"
#include "portrayal/DrawingList.h"
#include "preslib/PresentationLibrary.h"
#include "preslib/SymbolDB.h"
#include "senc/ColourTokenTable.h"

#include "DrawObjectTestSupport.h"
#include "PresLibSymbolsTestSupport.h"
#include "SencIteratorTestSupport.h"

#include <s57/model/FeatureGeometry.h>
#include <s57/store/CellDirectory.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using s57::CDrawingList;
using s57::CSymbology;
using senc_iterator_test::MakeArea;
using senc_iterator_test::MakePoint;
using senc_iterator_test::Rect;

// S-57 class codes as a feature record carries them. In the look-up entries of these tests BOYLAT
// stands for points, COALNE for lines and DEPARE for areas.
constexpr uint16_t kBoylat = 17, kCoalne = 30, kDepare = 42;
// Attribute codes. OBJNAM holds free text, so the handler tests borrow it to carry a procedure
// name, a line style or a transparency, whatever the instruction under test is bound to.
constexpr uint16_t kObjnam = 116, kScamin = 133, kPerend = 118, kPersta = 119;

// A list that records what the conditional procedures were asked for; a
// procedure may switch the current viewing group off.
class CRecordingList : public CDrawingList {
public:
  std::vector<int32_t> procedures, mariners;
  // 0 leaves the viewing group alone. Another value is made the current group after each
  // procedure, as a real procedure may do halfway through an instruction list.
  int32_t groupAfterProcedure = 0;

protected:
  // Takes the place of the real procedures, so a CS instruction draws nothing here and whatever
  // symbols a test counts come from the other instructions of the entry.
  void RunProcedure(int32_t number, const s57::CFeature&, const CSymbology&) override {
    procedures.push_back(number);
    if (groupAfterProcedure != 0)
      SetCurrentViewingGroup(groupAfterProcedure);
  }
  // Procedures that come from a literal arrive here under a number of their own: the literal 7 in
  // the test below is recorded as -16.
  void MarinersProcedure(const s57::CFeature&, int32_t number) override { mariners.push_back(number); }
};

// One look-up entry in short form. The defaults put it in viewing group 27010 at priority 5, so a
// test spells these out only where the group or the priority matters to it.
struct SEntry {
  uint16_t objectClass;
  int32_t geometry; // 1 point, 2 line, 3 area
  const wchar_t* text;
  int32_t viewingGroup = 27010;
  int32_t priority = 5;
};

// A library with the draft's symbols and the look-up entries given (points
// in both point tables, areas in both area tables).
std::shared_ptr<s57::CPresentationLibrary> Library(const std::vector<SEntry>& entries) {
  // Static, so the draft is read once per process although nearly every test builds its own
  // library.
  static const std::string text = s57test::ReadDraftText();
  auto library = std::make_shared<s57::CPresentationLibrary>();
  qvx::CProgressMonitor monitor;
  // The point symbols are built first, because the line and area builds below are handed the same
  // point collection as their last argument.
  library->PointSymbols().BuildSymbols(text.data(), text.size(), monitor, library->PointSymbols());
  library->LineSymbols().BuildSymbols(text.data(), text.size(), monitor, library->PointSymbols());
  library->AreaSymbols().BuildSymbols(text.data(), text.size(), monitor, library->PointSymbols());
  for (const SEntry& e : entries)
    for (const bool table : {false, true}) {
      // The raw library pointer goes into the symbology, which ties the entry to this library. A
      // refused entry fails the test here instead of showing up later as a missing symbol.
      EXPECT_TRUE(library->AddSymbology(
          e.objectClass,
          s57::CPresentationLibrary::MakeSymbology(e.geometry, table, e.priority, false, 0, e.viewingGroup, {}, e.text,
                                                   library.get()),
          -1, false));
      // A line entry goes in once, with table false. Going round again would add the same class a
      // second time.
      if (e.geometry == 2)
        break;
    }
  // Comes after the loop, so that the entries are in the library when its table is built.
  library->BuildSymbologyTable("", 0, monitor, false);
  return library;
}

// Runs a portrayal pass without a window. A test assigns the library, adjusts the settings or the
// view, calls Begin and then adds features. Finished objects are read from the priority buckets
// and the edge line list, while tests that call a single handler directly read Staging(). View and
// cell both start at 1:50000, so no scale effect is present until a test asks for one.
class FeaturePortrayal : public testing::Test {
protected:
  FeaturePortrayal() : view(draw_object_test::View96(50000)) {
    // The selection test names its features by this identifier together with their FOID, so it has
    // to be the identifier of the cell given to BeginCell.
    cell.identifier = s57::SCellIdentifier(L"US5TEST1", 0x104);
    cell.compilationScale = 50000;
  }

  // Starts a new pass, so later counts hold for that pass alone. The library must be set before
  // this call. With collect the list keeps a record per feature, which FindKeyedFeature needs;
  // markAll adds marks for features that are not drawn.
  void Begin(bool collect = false, bool markAll = false) {
    list.SetPresentationLibraries({library, nullptr});
    // The list works with the address of the settings. A switch changed during the pass therefore
    // takes effect without another Begin, which some tests below rely on.
    list.BeginPass(collect, markAll, false, view.get(), &settings);
    list.BeginCell(&cell, false);
  }

  void Scale(uint32_t scale) { view->SetDisplayScale(scale, plat::gdi::Point{-1, -1}); }

  // Adds up the symbols of the priority buckets only. Objects that a directly called handler has
  // left in staging are not counted.
  size_t Symbols() {
    size_t n = 0;
    for (size_t p = 0; p < CDrawingList::kPriorityCount; ++p)
      n += list.Bucket(p).symbols.size();
    return n;
  }

  std::unique_ptr<vc::CGeoPix_MercatorWGS84> view;
  s57::CChartDisplaySettings settings;
  s57::CCellDirectoryEntry cell;
  std::shared_ptr<s57::CPresentationLibrary> library;
  // Declared last and so destroyed first, while the view, the settings, the cell and the library
  // it was given still exist.
  CRecordingList list;
};

TEST_F(FeaturePortrayal, ScaminDecidesAtTheViewsScaleUnlessIgnored) {
  library = Library({{kBoylat, 1, L"SY(BOYLAT13)"}});
  // SCAMIN 50000 equals the scale of the first case, which puts the limit itself under test.
  const auto withScamin = MakePoint(kBoylat, pvc::CGeoPos(0, 0), 1, {{kScamin, "50000"}});
  const auto without = MakePoint(kBoylat, pvc::CGeoPos(10, 10), 2);
  struct SCase {
    uint32_t scale;
    bool ignore;
    size_t drawn;
  };
  // At 1:50000 the limit is still met and both buoys draw; one step further, at 1:50001, the first
  // drops out. Ignoring SCAMIN brings it back. At 1:5000000 the buoy without SCAMIN still draws,
  // so a missing attribute means no limit.
  for (const SCase c : {SCase{50000, false, 2}, SCase{50001, false, 1}, SCase{50001, true, 2},
                        SCase{5000000, false, 1}}) {
    Scale(c.scale);
    settings.IgnoreScamin = c.ignore;
    // Collect mode, because the gated feature leaves no symbol and its record is the one place
    // where the reason can be read.
    Begin(true);
    list.AddFeature(*withScamin);
    list.AddFeature(*without);
    EXPECT_EQ(Symbols(), c.drawn) << c.scale;
    const auto* record = list.FindKeyedFeature(withScamin.get());
    ASSERT_NE(record, nullptr);
    // Each buoy gives one symbol, so a count of 2 means that the SCAMIN buoy was drawn and a count
    // of 1 that it was held back.
    EXPECT_EQ(record->state, c.drawn == 2 ? CDrawingList::kDrawn : CDrawingList::kBelowScamin) << c.scale;
  }
}

TEST_F(FeaturePortrayal, PeriodicDatesAndTheDateModes) {
  library = Library({{kBoylat, 1, L"SY(BOYLAT13)"}});
  // Dates without a year: the season runs from 1 April to 30 September and returns every year.
  const auto seasonal = MakePoint(kBoylat, pvc::CGeoPos(0, 0), 1, {{kPersta, "--0401"}, {kPerend, "--0930"}});
  const auto always = MakePoint(kBoylat, pvc::CGeoPos(100, 100), 2);
  settings.DateMode = s57::CChartDisplaySettings::kUseSetDate;
  // With the highlight on, a date-dependent feature that is drawn yields two symbols instead of
  // one.
  settings.HighlightDateDependent = true;
  // Two years, to show that the period is not tied to a particular one.
  for (const int year : {2024, 2031}) {
    settings.Date = pvc::CDateTime::FromUtcFields(year, 6, 15, 8);
    Begin();
    // The results are 0 for a feature without dates, 1 for one that counts as valid and 2 for one
    // outside its period. 15 June lies inside the season and 15 December outside it.
    EXPECT_EQ(list.DateValidity(*seasonal), 1);
    EXPECT_EQ(list.DateValidity(*always), 0);
    list.AddFeature(*seasonal);
    // Its symbol and the date-dependent mark.
    EXPECT_EQ(Symbols(), 2u) << year;
    ASSERT_FALSE(list.Bucket(8).symbols.empty());
    // The mark is found at priority 8, while the entry asks for priority 5 for the buoy itself.
    // Looking in bucket 8 thus tells the two symbols apart.
    EXPECT_EQ(list.Bucket(8).symbols.head->symbol, s57::FindSymbol(s57::SymbolPoint(86), library->PointSymbols()));

    settings.Date = pvc::CDateTime::FromUtcFields(year, 12, 15, 8);
    Begin(true);
    EXPECT_EQ(list.DateValidity(*seasonal), 2);
    list.AddFeature(*seasonal);
    EXPECT_EQ(Symbols(), 0u) << year;
    ASSERT_NE(list.FindKeyedFeature(seasonal.get()), nullptr);
    // A feature outside its period is recorded as kNoLookup, the state to expect when asking why
    // it is missing.
    EXPECT_EQ(list.FindKeyedFeature(seasonal.get())->state, CDrawingList::kNoLookup);
  }
  // The set date is still 15 December 2031. With dates ignored the seasonal buoy counts as valid
  // all the same, and it keeps its mark, hence two symbols again.
  settings.DateMode = s57::CChartDisplaySettings::kIgnoreDates;
  Begin();
  EXPECT_EQ(list.DateValidity(*seasonal), 1);
  list.AddFeature(*seasonal);
  EXPECT_EQ(Symbols(), 2u);
}

TEST_F(FeaturePortrayal, ConditionalProcedureByAttributeOrLiteral) {
  library = Library({});
  Begin();
  // Built by hand with both sources of a procedure: an attribute to read the name from and a
  // literal number to fall back on. The library needs no entries, as the handler is called
  // directly.
  s57::CSymbology::CDrawInfoCS cs(library.get());
  cs.procedure.bound = true;
  cs.procedure.attribute = kObjnam;
  cs.procedure.hasValue = true;
  cs.procedure.integer = 7; // OWNSHP02
  const auto entry = s57::CPresentationLibrary::MakeSymbology(1, false, 5, false, 0, 1, {}, L"", library.get());
  struct SCase {
    const char* name; // null: no attribute
    std::vector<int32_t> procedures, mariners;
  };
  // A name read from the attribute has to match in case: LIGHTS06 gives procedure 5 and TOPMAR02
  // gives 15. For lights06, and for a feature without the attribute, the literal 7 is used, and
  // that goes to the mariner's hook as -16.
  const SCase cases[] = {
      {"LIGHTS06", {5}, {}},
      {"lights06", {}, {-16}},
      {nullptr, {}, {-16}},
      {"TOPMAR02", {15}, {}},
  };
  for (const SCase& c : cases) {
    // The list serves all cases, so its recordings are emptied before each one.
    list.procedures.clear();
    list.mariners.clear();
    s57::AttributeList attributes;
    if (c.name)
      attributes.push_back({kObjnam, c.name});
    const auto feature = MakePoint(kBoylat, pvc::CGeoPos(0, 0), 1, attributes);
    list.RunConditionalProcedure(*feature, cs, *entry);
    EXPECT_EQ(list.procedures, c.procedures) << (c.name ? c.name : "none");
    EXPECT_EQ(list.mariners, c.mariners) << (c.name ? c.name : "none");
    // The recording overrides draw nothing, so any staged object would have come from the dispatch
    // itself.
    EXPECT_TRUE(CDrawingList::IsListSetEmpty(list.Staging()));
  }
  // No attribute and no literal: nothing at all.
  cs.procedure.hasValue = false;
  list.mariners.clear();
  list.RunConditionalProcedure(*MakePoint(kBoylat, pvc::CGeoPos(0, 0), 1), cs, *entry);
  EXPECT_TRUE(list.mariners.empty());
}

TEST_F(FeaturePortrayal, FirstProcedureThatSwitchesTheGroupOffSuppressesTheRest) {
  // The procedure stands before the symbol, so what it does to the viewing group decides whether
  // the symbol still appears.
  library = Library({{kBoylat, 1, L"CS(LIGHTS06);SY(BOYLAT13)"}});
  const auto buoy = MakePoint(kBoylat, pvc::CGeoPos(0, 0), 1);
  Begin(true);
  list.AddFeature(*buoy);
  // No group is set in this first pass, so the procedure runs and the SY after it draws its one
  // symbol.
  EXPECT_EQ(list.procedures, std::vector<int32_t>{5});
  EXPECT_EQ(Symbols(), 1u);

  // The entry's own group, 27010, stays on. The buoy passes the first group check and is lost only
  // when the procedure changes the current group to 27070.
  settings.SetViewingGroup(27070, false);
  list.groupAfterProcedure = 27070;
  Begin(true);
  list.AddFeature(*buoy);
  EXPECT_EQ(Symbols(), 0u);
  ASSERT_NE(list.FindKeyedFeature(buoy.get()), nullptr);
  // The record gives the group as the reason, just as if the entry itself had belonged to a group
  // that is off.
  EXPECT_EQ(list.FindKeyedFeature(buoy.get())->state, CDrawingList::kGroupOff);
}

TEST_F(FeaturePortrayal, LineStyleHandler) {
  library = Library({});
  draw_object_test::CTopology topology(*view);
  topology.Node(1, 100, 100);
  topology.Node(2, 300, 100);
  // One edge from node 1 to node 2 with a single vertex between them, in pixels of the view. The
  // line feature needs it, since the handler's output is read from the edge lines.
  topology.Edge(1, 1, {{200, 120}}, 2);
  Begin();
  struct SCase {
    const char* style;   // attribute text of the style, null for none
    bool literalStyle;   // the literal is solid
    const char* colour;  // attribute text of the colour, null for none
    bool point;
    int expected;        // -1 nothing, else 0 solid, 1 dashed
  };
  // The style text matches in either case. An unknown style such as "dashed" falls back to the
  // literal, or to nothing if there is none. A colour name that is not known draws nothing
  // although a literal colour is set, and a point has no line to draw.
  const SCase cases[] = {
      {"dash", true, nullptr, false, 1},  {"DOTT", true, nullptr, false, 2},
      {"dashed", true, nullptr, false, 0}, {"dashed", false, nullptr, false, -1},
      {nullptr, true, nullptr, true, -1}, {nullptr, true, "NOTACOLOUR", false, -1},
      {nullptr, true, "CHRED", false, 0},
  };
  for (const SCase& c : cases) {
    s57::CSymbology::CDrawInfoLS ls(library.get());
    ls.linePattern.bound = c.style != nullptr;
    ls.linePattern.attribute = kObjnam;
    ls.linePattern.hasValue = c.literalStyle;
    ls.linePattern.integer = 0;
    ls.width.hasValue = true;
    ls.width.integer = 2;
    ls.colour.bound = c.colour != nullptr;
    ls.colour.hasValue = true;
    ls.colour.integer = s57::ColourTokenFromName(L"CHBLK");
    s57::AttributeList attributes;
    if (c.style)
      attributes.push_back({kObjnam, c.style});
    if (c.colour) {
      // A separate attribute for the colour, so that the texts for style and colour can be given
      // independently.
      ls.colour.attribute = 301; // NOBJNM: a free text attribute
      attributes.push_back({301, c.colour});
    }
    const auto feature =
        c.point ? MakePoint(kCoalne, pvc::CGeoPos(0, 0), 1, attributes) : topology.Line(kCoalne, attributes, {{1}}, 1);
    list.RunLineStyle(*feature, ls);
    const auto& lines = list.Staging().edgeLines;
    if (c.expected < 0) {
      EXPECT_TRUE(lines.empty()) << (c.style ? c.style : "-") << " " << (c.colour ? c.colour : "-");
    } else {
      ASSERT_EQ(lines.size(), 1u) << (c.style ? c.style : "-");
      // Only a zero or non-zero gap is compared, so the expected values 1 and 2 both ask for a
      // broken line.
      EXPECT_EQ(lines.head->gap != 0, c.expected != 0) << (c.style ? c.style : "-");
      EXPECT_EQ(lines.head->colour1, c.colour ? s57::ColourTokenFromName(std::wstring(c.colour, c.colour + std::strlen(c.colour))) : ls.colour.integer);
    }
    // The handler leaves its objects in staging. They are released by hand, because the next case
    // expects exactly one line or none.
    list.ReleaseListSet(list.Staging());
    list.BeginPass(false, false, false, view.get(), &settings);
    list.BeginCell(&cell, false);
  }
}

TEST_F(FeaturePortrayal, AreaColourTransparencyAndWaterColourAtSixtySouth) {
  library = Library({});
  view->SetPosition(pvc::CGeoPoint(-60.0, 0.0), plat::gdi::Point{-1, -1});
  Begin();
  // The bounds are north, south, east, west. This area reaches 60 degrees south exactly, while the
  // next one ends at 59.999, which puts the two on either side of the water colour rule.
  const auto south = MakeArea(kDepare, {{kObjnam, "7"}}, Rect(-59.999, -60.0, 0.001, -0.001), 1);
  const auto north = MakeArea(kDepare, {{kObjnam, "2"}}, Rect(-59.998, -59.999, 0.001, -0.001), 2);

  s57::CSymbology::CDrawInfoAC ac(library.get());
  ac.colour.hasValue = true;
  ac.colour.integer = s57::ColourTokenFromName(L"DEPDW");
  ac.transparency.bound = true;
  ac.transparency.attribute = kObjnam;
  list.RunAreaColour(*south, ac);
  // The transparency is bound to OBJNAM and has no literal. The value 7 is not accepted, and with
  // nothing to fall back on the whole fill is dropped instead of being drawn opaque; the value 2
  // passes through unchanged.
  EXPECT_TRUE(list.Staging().fills.empty()) << "transparency 7 and no literal";
  list.RunAreaColour(*north, ac);
  ASSERT_EQ(list.Staging().fills.size(), 1u);
  EXPECT_EQ(list.Staging().fills.head->transparency, 2);
  list.ReleaseListSet(list.Staging());

  s57::CSymbology::CDrawInfoWC wc(library.get());
  wc.colour.hasValue = true;
  wc.colour.integer = s57::ColourTokenFromName(L"DEPDW");
  list.RunWaterColour(*south, wc);
  list.RunWaterColour(*north, wc);
  ASSERT_EQ(list.Staging().fills.size(), 2u);
  // Fills are staged in the order of the calls, so the head belongs to the southern area and the
  // tail to the northern one, which keeps the instruction's colour.
  EXPECT_EQ(list.Staging().fills.head->colour, 34) << "white at 60 degrees south";
  EXPECT_EQ(list.Staging().fills.tail->colour, wc.colour.integer);
  list.ReleaseListSet(list.Staging());
}

TEST_F(FeaturePortrayal, SelectedLineAndPoint) {
  // Both entries ask for priority 3, so a 9 found below can only come from the selection.
  library = Library({{kBoylat, 1, L"SY(BOYLAT13)", 27010, 3}, {kCoalne, 2, L"LS(DASH,1,CHBLK)", 27010, 3}});
  draw_object_test::CTopology topology(*view);
  topology.Node(1, 100, 100);
  topology.Node(2, 300, 100);
  topology.Edge(1, 1, {{200, 120}}, 2);
  const auto line = topology.Line(kCoalne, {}, {{1}}, 7);
  const auto buoy = MakePoint(kBoylat, draw_object_test::At(*view, 200, 150), 8);
  // A selected feature is named by its cell and its FOID, not by its address. The set is given
  // before the pass begins.
  list.SetSelectedFeatures({{cell.identifier, line->Foid()}, {cell.identifier, buoy->Foid()}});
  Begin();
  list.AddFeature(*line);
  // The own style and then the selection's, both at priority 9 (equal
  // priorities give an edge one object each).
  ASSERT_EQ(list.EdgeLineList().size(), 2u);
  // The feature's own line is added before the selection's, so the pair is told apart by position:
  // the dashed CHBLK line first, then a solid one in colour 29.
  const auto* own = list.EdgeLineList().head;
  const auto* selection = own->next;
  EXPECT_EQ(own->priority, 9);
  EXPECT_EQ(own->colour1, s57::ColourTokenFromName(L"CHBLK"));
  EXPECT_NE(own->gap, 0);
  EXPECT_EQ(selection->priority, 9);
  EXPECT_EQ(selection->colour1, 29);
  EXPECT_EQ(selection->gap, 0);

  list.AddFeature(*buoy);
  // The box is split over two priorities: its fill lies at 8, below the outline at 9.
  const auto& boxes = list.Bucket(8).fills;
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes.head->colour, 70);
  EXPECT_EQ(boxes.head->transparency, 2);
  const auto& outline = list.Bucket(9).lines;
  ASSERT_EQ(outline.size(), 1u);
  EXPECT_EQ(outline.head->colour1, 29);
  // 2 * 0.3 mm / 25.4 * 96 pixels per inch is about 2.27 pixels.
  EXPECT_NEAR(outline.head->penWidth1, 2 * 0.3 / 25.4 * 96, 1e-3) << "two 0.3 mm units";
  // The buoy's symbol twice at 9: once before the box and once above it.
  EXPECT_EQ(list.Bucket(9).symbols.size(), 2u);
  // The box holds the symbol, widened by 3 pixels.
  const auto& corners = outline.head->points;
  ASSERT_GE(corners.size(), 4u);
  // The buoy stands at x = 200. Corner 0 lies on the left side and corner 2 on the right, and each
  // must be more than the 3 pixel margin away, because the symbol has a width of its own.
  EXPECT_LT(corners[0].X, 200.0f - 3.0f);
  EXPECT_GT(corners[2].X, 200.0f + 3.0f);
}

TEST_F(FeaturePortrayal, SelectionLineOutlinesThePointsSymbolsAndTexts) {
  // SL comes last, after the symbol and the text it has to enclose.
  library = Library({{kBoylat, 1, L"SY(BOYLAT13);TX(OBJNAM,1,2,2,'15110',0,0,CHBLK,21);SL(3,CHRED)"}});
  // 21 is the text group named in the TX instruction. It is switched on so that there is a text
  // for the box to hold.
  settings.SetTextGroup(21, true);
  const auto buoy = MakePoint(kBoylat, draw_object_test::At(*view, 200, 150), 1, {{kObjnam, "Outer buoy"}});
  Begin();
  list.AddFeature(*buoy);
  EXPECT_EQ(list.Bucket(8).fills.size(), 0u) << "mode 1 draws no box fill";
  const auto& outline = list.Bucket(9).lines;
  ASSERT_EQ(outline.size(), 1u);
  EXPECT_EQ(outline.head->colour1, s57::ColourTokenFromName(L"CHRED"));
  // The box holds the centred text (its halo included) and grows by 3.
  float left = 1e9f, right = -1e9f;
  for (const auto& p : outline.head->points) {
    left = std::min(left, p.X);
    right = std::max(right, p.X);
  }
  // Shows that a text was really drawn. Without it the widths below would say nothing about the
  // text.
  ASSERT_FALSE(list.Bucket(8).texts.empty());
  EXPECT_LT(left, 200.0f - 20.0f);
  EXPECT_GT(right, 200.0f + 20.0f);
  EXPECT_NEAR((left + right) / 2, 200.0f, 2.0f) << "centred on the buoy";
}

TEST_F(FeaturePortrayal, StagedTextBoxMeasuresWithTheTextsFont) {
  library = Library({});
  Begin();
  EXPECT_TRUE(list.StagedTextBox().IsEmpty());
  const auto point = MakePoint(kBoylat, draw_object_test::At(*view, 100, 100), 1);
  CDrawingList::STextParameters parameters;
  parameters.horizontal = 2; // right
  parameters.vertical = 1;   // bottom
  parameters.characterSpecification = L"15110";
  list.AddText(*point, L"WWWW", parameters, 11, 3);
  const plat::gdi::RectL right = list.StagedTextBox();
  // The text ends at x = 100 and the box goes 4 pixels further; the left and top edges in the
  // second half mirror this with 100 - 4 = 96.
  EXPECT_EQ(right.right, 104) << "ends at the point, plus the halo";
  EXPECT_EQ(right.bottom, 104);
  EXPECT_GT(right.right - right.left, 30);
  // Without the release the second box would span both texts.
  list.ReleaseListSet(list.Staging());
  parameters.horizontal = 3;
  parameters.vertical = 3;
  list.AddText(*point, L"WWWW", parameters, 11, 3);
  const plat::gdi::RectL left = list.StagedTextBox();
  EXPECT_EQ(left.left, 96);
  EXPECT_EQ(left.top, 96);
  // Justification moves the box but does not change its width.
  EXPECT_EQ(left.right - left.left, right.right - right.left);
  list.ReleaseListSet(list.Staging());
}

TEST_F(FeaturePortrayal, SymbolInstructionFallback) {
  library = Library({});
  const auto point = MakePoint(kBoylat, draw_object_test::At(*view, 100, 100), 1);
  Begin(true);
  list.SetCurrentViewingGroup(1);
  EXPECT_TRUE(list.SymbolInstructionFallback(*point));
  ASSERT_EQ(list.Staging().symbols.size(), 1u);
  s57::SymbolPoint newobj{};
  ASSERT_TRUE(s57::FindBuiltInSymbol(L"NEWOBJ01", newobj));
  EXPECT_EQ(list.Staging().symbols.head->symbol, s57::FindSymbol(newobj, library->PointSymbols()));
  // Changed in the middle of the pass. The first symbol is still staged at this point, yet staging
  // is empty once the fallback has refused, so a false result leaves nothing to draw.
  settings.SetViewingGroup(27070, false);
  list.SetCurrentViewingGroup(27070);
  EXPECT_FALSE(list.SymbolInstructionFallback(*point));
  EXPECT_TRUE(CDrawingList::IsListSetEmpty(list.Staging()));
  ASSERT_NE(list.FindKeyedFeature(point.get()), nullptr);
  EXPECT_EQ(list.FindKeyedFeature(point.get())->state, CDrawingList::kGroupOff);
}

TEST(BuiltInSymbology, MadeOnceAndSharedByEveryLibrary) {
  const auto first = Library({});
  const auto second = Library({});
  const CSymbology* area = CDrawingList::BuiltInSymbology(s57::FG_Area, first.get());
  ASSERT_NE(area, nullptr);
  // The second library gets the same object that was made with the first, so a built-in symbology
  // does not belong to the library passed in.
  EXPECT_EQ(CDrawingList::BuiltInSymbology(s57::FG_Area, second.get()), area);
  EXPECT_EQ(area->GetInstructionText(), L"AC(LITGN,3);LS(SOLD,2,CHGRN)");
  EXPECT_EQ(area->GetInstructions().size(), 2u);
  EXPECT_EQ(area->GetDisplayPriority(), 9);
  EXPECT_EQ(area->GetViewingGroup(), 1);
  EXPECT_EQ(CDrawingList::BuiltInSymbology(s57::FG_Line, second.get())->GetInstructionText(), L"LS(SOLD,2,CHGRN)");
  // Soundings use a symbology with point geometry (1), whereas plain points have none, so a caller
  // must expect null.
  EXPECT_EQ(CDrawingList::BuiltInSymbology(s57::FG_Sounding, second.get())->GetGeometry(), 1);
  EXPECT_EQ(CDrawingList::BuiltInSymbology(s57::FG_Point, second.get()), nullptr);
}

TEST(PortrayalProbes, MidPointTexts) {
  struct SCase {
    const char* text;
    bool present;
    std::pair<int32_t, int32_t> pair;
  };
  // The result only tells whether the attribute is there. "12" has no comma and leaves the pair as
  // it was, though the result is true. In "x,5" the unreadable part becomes 0, and 0034 is read as
  // decimal 34.
  const SCase cases[] = {{"12,0034", true, {12, 34}},
                         {"12", true, {-1, -1}},
                         {"x,5", true, {0, 5}},
                         {"-213456789,1565432100", true, {-213456789, 1565432100}},
                         {nullptr, false, {-1, -1}}};
  for (const SCase& c : cases) {
    s57::AttributeList attributes;
    if (c.text)
      attributes.push_back({s57::kAttrMidPoint, c.text});
    const auto feature = MakePoint(kCoalne, pvc::CGeoPos(0, 0), 1, attributes);
    // Preset to a value that no readable case yields, so an untouched pair can be recognised.
    std::pair<int32_t, int32_t> pair{-1, -1};
    EXPECT_EQ(CDrawingList::LabelPointOfLine(*feature, pair), c.present) << (c.text ? c.text : "none");
    EXPECT_EQ(pair, c.pair) << (c.text ? c.text : "none");
  }
}

TEST(PortrayalProbes, TextGroupsOfSmallTextsAndTheSectorRadius) {
  s57::CChartDisplaySettings settings;
  settings.SetImprovementsLevel(1);
  settings.SetTextGroup(21, true);
  settings.SetTextGroup(11, true);
  s57::CCellDirectoryEntry cell;
  cell.identifier = s57::SCellIdentifier(L"US5TEST1", 0x104);
  // The view shows 1:100000, five times smaller than the cell's 1:20000. Group 21 is then off
  // although its switch is on; group 11 is not affected and follows its switch alone.
  cell.compilationScale = 20000;
  CDrawingList list;
  const auto view = draw_object_test::View96(100000);
  list.BeginPass(false, false, false, view.get(), &settings);
  list.BeginCell(&cell, false);
  EXPECT_FALSE(list.IsTextGroupOn(21)) << "a fifth of the cell's scale";
  EXPECT_TRUE(list.IsTextGroupOn(11));
  settings.SetTextGroup(11, false);
  EXPECT_FALSE(list.IsTextGroupOn(11));
  // The cell is begun again after its scale has changed. With cell and view both at 1:100000,
  // group 21 is back on.
  cell.compilationScale = 100000;
  list.BeginCell(&cell, false);
  EXPECT_TRUE(list.IsTextGroupOn(21));

  struct SCase {
    uint32_t scale;
    double factor;
  };
  // The factor shrinks as the scale number grows: the full radius at 1:100000, about 0.43 at
  // 1:1000000 and 0.2 at 1:5000000.
  for (const SCase c : {SCase{100000, 1.0}, SCase{1000000, 11112.0 / 26000.0}, SCase{5000000, 0.2}}) {
    view->SetDisplayScale(c.scale, plat::gdi::Point{-1, -1});
    list.BeginPass(false, false, false, view.get(), &settings);
    EXPECT_NEAR(list.SectorRadiusFactor(), c.factor, 1e-12) << c.scale;
  }
  EXPECT_NEAR(11112.0 / 26000.0, 0.4274, 1e-4);
  settings.SetImprovementsLevel(0);
  // At level 0 the factor is exactly 1 even though the view is still at 1:5000000. No new pass was
  // begun, so the level is read when the factor is asked for.
  EXPECT_EQ(list.SectorRadiusFactor(), 1.0);
}

TEST_F(FeaturePortrayal, CollectModeRecordsAndMarksUndrawnFeatures) {
  library = Library({{kBoylat, 1, L"SY(BOYLAT13)", 27070}, {kCoalne, 2, L"LS(SOLD,1,CHBLK)", 27070},
                     {kDepare, 3, L"AC(DEPDW)", 27070}});
  settings.SetViewingGroup(27070, false);
  draw_object_test::CTopology topology(*view);
  topology.Node(1, 100, 100);
  topology.Node(2, 300, 100);
  topology.Edge(1, 1, {{200, 120}}, 2);
  // Runs from node 2 back to node 1 and closes the ring with edge 1. The line feature and the area
  // thus share edge 1.
  topology.Edge(2, 2, {{300, 200}, {100, 200}}, 1);
  const auto line = topology.Line(kCoalne, {}, {{1}}, 3);
  const auto area = topology.Area(kDepare, {}, {{1}, {2}}, 4);
  const auto buoy = MakePoint(kBoylat, draw_object_test::At(*view, 200, 150), 5);
  // No look-up entry exists for class 9999. Adding it must do no harm and leave no symbol.
  const auto unknown = MakePoint(9999, draw_object_test::At(*view, 20, 20), 6);

  Begin(true, false);
  for (const auto* f : {buoy.get(), line.get(), area.get(), unknown.get()})
    list.AddFeature(*f);
  EXPECT_EQ(list.FindKeyedFeature(buoy.get())->state, CDrawingList::kGroupOff);
  EXPECT_EQ(list.FindKeyedFeature(line.get())->state, CDrawingList::kGroupOff);
  EXPECT_EQ(list.FindKeyedFeature(area.get())->state, CDrawingList::kGroupOff);
  EXPECT_EQ(Symbols(), 0u) << "no marks without mark all";

  Begin(true, true);
  for (const auto* f : {buoy.get(), line.get(), area.get()})
    list.AddFeature(*f);
  size_t marks = 0, lines = 0, fills = 0;
  for (size_t p = 0; p < CDrawingList::kPriorityCount; ++p) {
    for (auto* s = list.Bucket(p).symbols.head; s; s = s->next) {
      // The bucket loops accept no other symbol, fill or line than the marks, which also proves
      // that the features' own portrayal stayed away.
      EXPECT_EQ(s->symbol, s57::FindSymbol(s57::SymbolPoint(258), library->PointSymbols()));
      EXPECT_EQ(s->rotation, 180.0f);
      ++marks;
    }
    for (auto* f = list.Bucket(p).fills.head; f; f = f->next) {
      EXPECT_EQ(f->colour, 54);
      ++fills;
    }
  }
  for (auto* l = list.EdgeLineList().head; l; l = l->next) {
    EXPECT_EQ(l->colour1, 27);
    ++lines;
  }
  EXPECT_EQ(marks, 1u);
  EXPECT_EQ(fills, 1u);
  // Only a lower bound, because the line and the area both have edges and share one of them.
  EXPECT_GE(lines, 1u);
}

} // namespace
