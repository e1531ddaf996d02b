// The conditional procedures on small made-up features: the procedure
// table, the depth text of edges, sounding and contour label symbols and
// numbers, the depth-zone shading, the safety contour along depth-area
// edges, depth contour labels and data coverage.
#include "portrayal/ChartDisplaySettings.h"
#include "portrayal/ConditionalProcedures.h"
#include "portrayal/ConditionalSubProcedures.h"
#include "portrayal/DepthProcedures.h"
#include "portrayal/DrawingList.h"
#include "preslib/PresentationLibrary.h"

#include "DrawObjectTestSupport.h"
#include "SencIteratorTestSupport.h"

#include <s57/model/FeatureGeometry.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace conditional_procedures_test {

using s57::CDrawingList;
using s57::SymbolPoint;
using P = SymbolPoint;

// These are the object class codes the tests build their features with. The constants below are
// colour numbers, compared with the colour1 of lines, the colour of fills and the colours of
// SeabedShadeOf.
constexpr uint16_t kDepare = 42, kDepcnt = 43, kDrgare = 46, kMcovr = 302, kMcscl = 301, kSoundg = 129;
constexpr int32_t kDepsc = 49, kDepcn = 50, kDepdw = 51, kDepmd = 52, kDepms = 53, kDepvs = 54, kDepit = 55,
                  kDepvd = 90, kDepsd = 91, kDepss = 92, kDepus = 93;

template <class T> size_t Count(const CDrawingList::TList<T>& list) { return list.size(); }

// Joins the symbol names with single spaces in drawing order, so a wrong order fails as well as a
// wrong symbol. An empty list gives an empty string, which the out-of-range contour labels rely
// on.
std::string Names(const std::vector<SymbolPoint>& symbols) {
  std::string out;
  for (const SymbolPoint s : symbols) {
    const std::wstring_view name = s57::BuiltInSymbolName(s);
    out += (out.empty() ? "" : " ") + std::string(name.begin(), name.end());
  }
  return out;
}

// Cuts each wide character down to a char, which is enough for the ASCII depth texts it prints in
// failure messages.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

TEST(ConditionalProcedures, TheTableRunsTheDepthProceduresAndNothingForTheOthers) {
  EXPECT_EQ(s57::FindConditionalProcedure(1), &s57::cs::DATCVR03);
  EXPECT_EQ(s57::FindConditionalProcedure(2), &s57::cs::DEPARE03);
  EXPECT_EQ(s57::FindConditionalProcedure(3), &s57::cs::DEPCNT03);
  EXPECT_EQ(s57::FindConditionalProcedure(5), &s57::cs::LIGHTS06);
  EXPECT_EQ(s57::FindConditionalProcedure(6), &s57::cs::OBSTRN07);
  EXPECT_EQ(s57::FindConditionalProcedure(9), &s57::cs::QUAPOS01);
  EXPECT_EQ(s57::FindConditionalProcedure(13), &s57::cs::SOUNDG03);
  EXPECT_EQ(s57::FindConditionalProcedure(19), &s57::cs::WRECKS05);
  // Numbers without a procedure must give a null pointer, zero and a negative number included, so
  // the lookup can't index with its argument unchecked.
  for (const int32_t mariners : {0, 4, 7, 8, 17, 18, -1, 23, 24})
    EXPECT_EQ(s57::FindConditionalProcedure(mariners), nullptr) << mariners;
}

TEST(ConditionalProcedures, EdgeDepthTexts) {
  // One depth text and what it must parse to: the depths of the contour and of sides A and B, then
  // the flags in the order W, X, l, p, s.
  struct SCase {
    const wchar_t* text;
    double v, a, b;
    bool w, x, l, p, s;
  };
  // The unknown depth is compared with EXPECT_EQ below, so it has to be a value that equals
  // itself; a NaN would fail each of those checks.
  const double u = s57::kUnknownDepth;
  // A number is held until the letter after it says where it goes: in "10.0V5.0A10.0BDX" V takes
  // 10 as the contour, A takes 5, B takes 10, D sets none of the checked fields and X sets its
  // flag. Lower-case v, a and b mark that depth as unknown, and a contour of 1000000.0 reads as
  // unknown too. Whatever the text leaves out stays 0 or false, so a missing depth differs from an
  // unknown one.
  const std::vector<SCase> cases = {
      {L"10.0V5.0A10.0BDX", 10, 5, 10, false, true, false, false, false},
      {L"vabWXpls", u, u, u, true, true, true, true, true},
      {L"-2.5V-2.5A0.0BDXl", -2.5, -2.5, 0, false, true, true, false, false},
      {L"1000000.0V3.0AbWX", u, 3, u, true, true, false, false, false},
      {L"WD", 0, 0, 0, false, false, false, false, false},
      // An unknown character drops the number being read.
      {L"12?3.0A", 0, 3, 0, false, false, false, false, false},
      {L"7.5q8.0B", 0, 0, 8, false, false, false, false, false},
      {L"", 0, 0, 0, false, false, false, false, false},
  };
  for (const SCase& c : cases) {
    const s57::SEdgeDepthInfo info = s57::ParseEdgeDepthInfo(c.text);
    const std::string what = Narrow(c.text);
    EXPECT_EQ(info.contour, c.v) << what;
    EXPECT_EQ(info.sideA, c.a) << what;
    EXPECT_EQ(info.sideB, c.b) << what;
    EXPECT_EQ(info.openWater, c.w) << what;
    EXPECT_EQ(info.flagX, c.x) << what;
    EXPECT_EQ(info.flagL, c.l) << what;
    EXPECT_EQ(info.flagP, c.p) << what;
    EXPECT_EQ(info.flagS, c.s) << what;
  }
}

// Opens a drawing pass and a cell before each test, because the procedures read the settings and
// keep their display state through the list. The list is given the address of the settings, so a
// test can change a setting afterwards and see the effect without a new pass.
class ProcedureTest : public testing::Test {
protected:
  ProcedureTest() : view(draw_object_test::View96()) {
    // Both limits are 30 m. The sounding tests turn on the safety depth (30.0 m is still the
    // shallow style, 30.9 m is not), the danger test on the safety contour.
    settings.SafetyDepthMetres = pvc::CDistance::Metres(30.0);
    settings.SafetyContourMetres = pvc::CDistance::Metres(30.0);
    list.BeginPass(false, false, false, view.get(), &settings);
    list.BeginCell(nullptr, false);
  }
  vc::CRefPtr<s57::CFeature> Sounding(const s57::AttributeList& attf = {}) {
    return senc_iterator_test::MakePoint(kSoundg, pvc::CGeoPos(0, 0), 1, attf);
  }
  // The list is declared last and so destroyed first, while the view and the settings it was given
  // pointers to still exist.
  std::unique_ptr<vc::CGeoPix_MercatorWGS84> view;
  s57::CChartDisplaySettings settings;
  CDrawingList list;
};

TEST_F(ProcedureTest, SoundingSymbols) {
  // The expected names hold one symbol per mark or digit. In the two figures at the end of a
  // digit's name the first is its place and the second the digit: 30.9 gives 23, 10 and 59, that
  // is 3 tens, 0 units and 9 tenths. The places shift for longer numbers: 123.4 gives 21, 12 and
  // 03. SOUNDS is used down to the safety depth of 30 m, SOUNDG below it.
  struct SCase {
    double depth;
    s57::AttributeList attf;
    const char* symbols;
  };
  // Tenths are dropped from 31 m on (31.4 gives 3 and 1), and 30.0 has no tenths digit although
  // 5.0 has one. Marks come before the digits, B1 before C2 when both apply.
  const std::vector<SCase> cases = {
      // The tenths digit is drawn even when it is 0.
      {5.0, {}, "SOUNDS15 SOUNDS50"},
      {30.9, {}, "SOUNDG23 SOUNDG10 SOUNDG59"},
      {31.4, {}, "SOUNDG13 SOUNDG01"},
      {30.0, {}, "SOUNDS13 SOUNDS00"},
      // A drying height carries its mark first whatever the safety depth.
      {-1.2, {}, "SOUNDSA1 SOUNDS11 SOUNDS52"},
      {123.4, {}, "SOUNDG21 SOUNDG12 SOUNDG03"},
      {4321.0, {}, "SOUNDG24 SOUNDG13 SOUNDG02 SOUNDG41"},
      {12345.0, {}, "SOUNDG31 SOUNDG22 SOUNDG13 SOUNDG04 SOUNDG45"},
      {5.0, {{156, "4"}}, "SOUNDSB1 SOUNDS15 SOUNDS50"},
      {45.0, {{125, "2,8"}}, "SOUNDGC2 SOUNDG14 SOUNDG05"},
      {45.0, {{149, "18"}, {156, "6"}}, "SOUNDGB1 SOUNDGC2 SOUNDG14 SOUNDG05"},
  };
  for (const SCase& c : cases) {
    const auto f = Sounding(c.attf);
    EXPECT_EQ(Names(s57::SoundingSymbols(list, *f, c.depth)), c.symbols) << c.depth;
  }
}

// The same soundings as a number for a text layout: the digits without a decimal point, and in
// fraction how many of them are tenths, so 5.0 m is "50" with fraction 1.
TEST_F(ProcedureTest, SoundingNumbersInMetresAndFeet) {
  struct SCase {
    int32_t unit;
    double depth;
    const wchar_t* digits;
    int32_t style;
    uint8_t variant, fraction;
  };
  // The style follows the real depth and not the figure shown: 10 m is 32.8 feet, shown as 33, yet
  // keeps style 0 because 10 m is less than the 30 m safety depth. Feet are rounded to whole
  // numbers (1.2 m is 3.94 feet, shown as 4), while 5 m is 2.73 fathoms and shown as 2.7. A
  // negative depth loses its sign in the digits and sets variant 1 instead.
  const std::vector<SCase> cases = {
      {pvc::DistanceUnits::Metres, 5.0, L"50", 0, 0, 1},
      {pvc::DistanceUnits::Metres, 30.9, L"309", 1, 0, 1},
      {pvc::DistanceUnits::Metres, 31.4, L"31", 1, 0, 0},
      {pvc::DistanceUnits::Metres, 0.4, L"04", 0, 0, 1},
      {pvc::DistanceUnits::Metres, -1.2, L"12", 0, 1, 1},
      {pvc::DistanceUnits::Feet, 10.0, L"33", 0, 0, 0},
      {pvc::DistanceUnits::Feet, 0.1, L"0", 0, 0, 0},
      {pvc::DistanceUnits::Feet, -1.2, L"4", 0, 1, 0},
      {pvc::DistanceUnits::Fathoms, 91.44, L"50", 1, 0, 0},
      {pvc::DistanceUnits::Fathoms, 5.0, L"27", 0, 0, 1},
  };
  for (const SCase& c : cases) {
    const auto f = Sounding();
    const CDrawingList::SNumberLayout n = s57::SoundingNumber(list, *f, c.unit, c.depth);
    EXPECT_EQ(n.digits, c.digits) << c.unit << " " << c.depth;
    EXPECT_EQ(n.style, c.style) << c.depth;
    EXPECT_EQ(n.variant, c.variant) << c.depth;
    EXPECT_EQ(n.fraction, c.fraction) << c.depth;
    EXPECT_EQ(n.bracket, 0);
    EXPECT_EQ(n.circle, 0);
  }
  // A number has no separate mark symbols: the quality attributes end up in the bracket and circle
  // fields, which stay 0 for the plain soundings above.
  const auto marked = Sounding({{156, "6"}, {125, "4"}});
  const CDrawingList::SNumberLayout n = s57::SoundingNumber(list, *marked, pvc::DistanceUnits::Feet, 2.0);
  EXPECT_EQ(n.bracket, 1);
  EXPECT_EQ(n.circle, 1);
}

// UDWHAZ05 returns a symbol and also changes the list's viewing group, priority and radar state,
// so both results are checked. QUESMRK1 stands for no danger symbol, and it can still come with a
// changed display state, as the drying cases show.
TEST_F(ProcedureTest, IsolatedDangerSymbolAndDisplayStateByHazardClass) {
  struct SCase {
    const char* what;
    s57::AttributeList attf;
    s57::AttributePairs derived;
    double depth;
    SymbolPoint symbol;
    int32_t group, priority, radar;
  };
  // Two derived attributes place the danger against the 30 m safety contour: a greatest area depth
  // of 40 m makes the water around it deep, and with a least depth of 5 m alone it counts as
  // shallow.
  const s57::AttributePairs deep{{s57::kAttrGreatestAreaDepth, L"40.00"}};
  const s57::AttributePairs shallow{{s57::kAttrLeastDryingFreeDepth, L"5.00"}};
  const std::vector<SCase> cases = {
      {"danger in deep water", {}, deep, 12.0, P::ISODGR01, 14010, 8, 1},
      {"danger in shallow water", {}, shallow, 12.0, P::ISODGR01, 24020, 8, 1},
      {"drying, in deep water", {{187, "2"}}, deep, 12.0, P::QUESMRK1, 14050, 8, 0},
      {"drying, in shallow water", {{187, "1"}}, shallow, 12.0, P::QUESMRK1, 24050, 8, 0},
      {"deeper than the safety contour", {}, deep, 31.0, P::QUESMRK1, 1000, 3, 0},
  };
  for (const SCase& c : cases) {
    auto f = senc_iterator_test::MakePoint(86, pvc::CGeoPos(0, 0), 1, c.attf);
    f->AppendAttributes(c.derived);
    // The state is set to known values before each case, since the call before may have changed
    // it. The last case, 31 m deep and so below the contour, must leave 1000, 3 and 0 as they are.
    list.SetCurrentViewingGroup(1000);
    list.SetCurrentPriority(3);
    list.SetCurrentRadar(0);
    EXPECT_EQ(s57::UDWHAZ05(list, *f, c.depth), c.symbol) << c.what;
    EXPECT_EQ(list.Pass().viewingGroup, c.group) << c.what;
    EXPECT_EQ(list.CurrentPriority(), c.priority) << c.what;
    EXPECT_EQ(list.Pass().radar, c.radar) << c.what;
  }
  // The setting switches the dangers in shallow water off.
  settings.ShowIsolatedDangersInShallowWater = false;
  // The same danger as in the second case, which gave ISODGR01 while the setting was on.
  auto f = senc_iterator_test::MakePoint(86, pvc::CGeoPos(0, 0), 1);
  f->AppendAttributes(shallow);
  EXPECT_EQ(s57::UDWHAZ05(list, *f, 12.0), P::QUESMRK1);
}

TEST_F(ProcedureTest, LowAccuracyOfPointsAndLineEdges) {
  auto f = senc_iterator_test::MakePoint(86, pvc::CGeoPos(0, 0), 1);
  EXPECT_EQ(s57::LowAccuracySymbol(list, *f), P::QUESMRK1);
  // The accuracy attribute belongs to the point geometry, not to the feature, hence the cast to
  // reach the point. On its own it changes nothing until the viewing group is switched on.
  static_cast<s57::CFeature_Point&>(*f).Point()->AppendAttributes({{402, L"4"}});
  EXPECT_EQ(s57::LowAccuracySymbol(list, *f), P::QUESMRK1) << "viewing group 31011 off";
  settings.SetViewingGroup(31011, true);
  EXPECT_EQ(s57::LowAccuracySymbol(list, *f), P::LOWACC01);
  EXPECT_TRUE(s57::HasLowAccuracyPosition(*f));
  // Lines: LOWACC21 on the edge of low accuracy, the coastline's lines on
  // the others.
  draw_object_test::CTopology topology(*view);
  // Two straight edges meet at node 2, and the second alone carries the low accuracy attribute.
  // One coastline over both must therefore be styled edge by edge.
  topology.Node(1, 100, 100);
  topology.Node(2, 200, 100);
  topology.Node(3, 300, 100);
  topology.Edge(1, 1, {}, 2);
  topology.Edge(2, 2, {}, 3)->AppendAttributes({{402, L"5"}});
  // The first round has no attribute on the coastline and expects a plain line on the accurate
  // edge; the second sets attribute 82 and expects a two-colour line there.
  for (const auto& [attf, plain, doubled] :
       {std::tuple{s57::AttributeList{}, 1u, 0u}, std::tuple{s57::AttributeList{{82, "1"}}, 0u, 1u}}) {
    const auto coast = topology.Line(30, attf, {{1}, {2}}, 5);
    // A new pass clears what the round before has staged, otherwise the counts of one would add up
    // over the two rounds.
    list.BeginPass(false, false, false, view.get(), &settings);
    list.BeginCell(nullptr, false);
    s57::LowAccuracyLine(list, *coast);
    size_t plains = 0, doubles = 0, lowAccuracy = 0;
    for (const CDrawingList::CLineObject* o = list.Staging().edgeLines.head; o; o = o->next) {
      // The three tests exclude one another: a complex line counts as low accuracy, and the others
      // are told apart by whether they have a second colour.
      lowAccuracy += o->complex;
      doubles += !o->complex && o->colour2 == 46;
      plains += !o->complex && o->colour1 == 46 && o->colour2 == CDrawingList::kNoColour;
    }
    EXPECT_EQ(lowAccuracy, 1u);
    EXPECT_EQ(plains, plain);
    EXPECT_EQ(doubles, doubled);
  }
}

// Labels are made in two forms from one value, and the two treat tenths differently: 5.0 is the
// single symbol SAFCON05 but the digits "50", while 5.3 gets a symbol for its 3 tenths (SAFCON63).
// From 31 m on tenths are dropped in both. A value below 0 or of 100000 gives no symbols and no
// digits.
TEST(ConditionalProcedures, ContourLabels) {
  struct SCase {
    double value;
    const char* symbols;
    const wchar_t* digits;
  };
  const std::vector<SCase> cases = {
      {5.0, "SAFCON05", L"50"},
      {5.3, "SAFCON05 SAFCON63", L"53"},
      {0.0, "SAFCON00", L"00"},
      {12.5, "SAFCON21 SAFCON12 SAFCON55", L"125"},
      {30.0, "SAFCON23 SAFCON10", L"30"},
      {31.4, "SAFCON23 SAFCON11", L"31"},
      {100.0, "SAFCON81 SAFCON00 SAFCON90", L"100"},
      {1234.0, "SAFCON31 SAFCON22 SAFCON13 SAFCON74", L"1234"},
      {12345.0, "SAFCON41 SAFCON32 SAFCON23 SAFCON14 SAFCON75", L"12345"},
      {-1.0, "", L""},
      {100000.0, "", L""},
  };
  for (const SCase& c : cases) {
    EXPECT_EQ(Names(s57::ContourLabelSymbols(c.value)), c.symbols) << c.value;
    const CDrawingList::SNumberLayout n = s57::ContourLabelNumber(pvc::DistanceUnits::Metres, c.value);
    EXPECT_EQ(n.digits, c.digits) << c.value;
    // The style marks a contour label and stays 2 even when the value is out of range and the
    // digits are empty.
    EXPECT_EQ(n.style, 2);
  }
  // 30 m is 98.4 feet, shown as whole feet.
  EXPECT_EQ(s57::ContourLabelNumber(pvc::DistanceUnits::Feet, 30.0).digits, L"98");
}

TEST(ConditionalProcedures, SeabedShadeOverTheModesAndContours) {
  // The contours rise in the order 1, 2, 5, 10, 15, 20 and 50 m, so each row below starts exactly
  // on one of them or under the first. A zone includes its lower limit: an area from 15 m is
  // already the next shade in the eight-zone mode.
  s57::CChartDisplaySettings s;
  s.SafetyContourMetres = pvc::CDistance::Metres(10);
  s.ShallowContourMetres = pvc::CDistance::Metres(2);
  s.DeepContourMetres = pvc::CDistance::Metres(20);
  s.VeryShallowContourMetres = pvc::CDistance::Metres(1);
  s.SlightlyShallowContourMetres = pvc::CDistance::Metres(5);
  s.SlightlyDeepContourMetres = pvc::CDistance::Metres(15);
  s.VeryDeepContourMetres = pvc::CDistance::Metres(50);
  // An area's two depths and its shade with four, two and eight zones. The bool of a shade says
  // whether the area is shallower than the safety contour. It is the same in the three modes,
  // since the mode changes the colours and not what counts as shallow.
  struct SCase {
    double a, b;
    s57::SSeabedShade four, two, eight;
  };
  // DRVAL1 and DRVAL2 absent: -1 and -0.99, drying in every mode.
  const std::vector<SCase> cases = {
      {-1.0, -0.99, {kDepit, true}, {kDepit, true}, {kDepit, true}},
      {0.0, 0.5, {kDepvs, true}, {kDepvs, true}, {kDepvs, true}},
      {1.0, 2.0, {kDepvs, true}, {kDepvs, true}, {kDepus, true}},
      {2.0, 5.0, {kDepms, true}, {kDepvs, true}, {kDepms, true}},
      {5.0, 10.0, {kDepms, true}, {kDepvs, true}, {kDepss, true}},
      // At the safety contour exactly, not shallow.
      {10.0, 15.0, {kDepmd, false}, {kDepdw, false}, {kDepmd, false}},
      {15.0, 20.0, {kDepmd, false}, {kDepdw, false}, {kDepsd, false}},
      {20.0, 50.0, {kDepdw, false}, {kDepdw, false}, {kDepvd, false}},
      {50.0, 100.0, {kDepdw, false}, {kDepdw, false}, {kDepdw, false}},
  };
  for (const SCase& c : cases) {
    s.NumDepthZones = s57::CChartDisplaySettings::kFourDepthZones;
    EXPECT_EQ(s57::SeabedShadeOf(s, c.a, c.b), c.four) << c.a;
    s.NumDepthZones = s57::CChartDisplaySettings::kTwoDepthZones;
    EXPECT_EQ(s57::SeabedShadeOf(s, c.a, c.b), c.two) << c.a;
    s.NumDepthZones = s57::CChartDisplaySettings::kEightDepthZones;
    EXPECT_EQ(s57::SeabedShadeOf(s, c.a, c.b), c.eight) << c.a;
  }
  // A zone count that matches none of the modes falls back to the drying shade and counts as
  // shallow, even for an area from 50 m. The outer parentheses keep the macro from splitting its
  // argument at the comma in the braces.
  s.NumDepthZones = 7;
  EXPECT_EQ(s57::SeabedShadeOf(s, 50.0, 100.0), (s57::SSeabedShade{kDepit, true}));
}

// Two depth areas in pixels of the view, (100..200) and (200..300) x
// (50..150), sharing the edge along x = 200, whose depth text the test
// sets; the outer edges carry none.
class DepthAreaTest : public testing::Test {
protected:
  // The view has to exist before Build, which turns the pixel positions into geographic ones with
  // it. Viewing group 33021 is switched on for the safety contour's labels.
  DepthAreaTest() : view(draw_object_test::View96()) {
    Build();
    settings.SafetyContourMetres = pvc::CDistance::Metres(10.0);
    settings.SetViewingGroup(33021, true);
    symbology = s57::CPresentationLibrary::MakeSymbology(3, false, 1, false, 0, 1, {}, L"CS(DEPARE03)", nullptr);
  }
  // Fresh edges (without depth texts).
  void Build() {
    // The outer edges run from node 2 round to node 3 and the shared edge from 3 back to 2, so
    // {10, 11} and {12, 11} each close a ring.
    topology = std::make_unique<draw_object_test::CTopology>(*view);
    topology->Node(2, 200, 50);
    topology->Node(3, 200, 150);
    topology->Edge(10, 2, {{100, 50}, {100, 150}}, 3);
    topology->Edge(11, 3, {}, 2);
    topology->Edge(12, 2, {{300, 50}, {300, 150}}, 3);
  }
  // The areas from DRVAL1 a1 and a2 (DRVAL2 10 m deeper), the shared edge's
  // depth text given; each portrayed in turn; the safety contour objects
  // on the shared edge, by the feature that styled them (1 left, 2 right).
  std::vector<int> SafetyEdgesBy(double a1, double a2, const std::wstring& depths, bool collect,
                                 bool midPoint = true) {
    // The attributes are appended to the edge, so a test that calls this several times needs new
    // edges or the depth text of the call before would still be there.
    Build();
    auto* edge = topology->EdgeNumber(11);
    s57::AttributePairs pairs{{s57::kAttrEdgeDepths, depths}};
    if (midPoint)
      pairs.push_back({s57::kAttrMidPoint, s57::MidPointText(draw_object_test::At(*view, 200, 100))});
    edge->AppendAttributes(pairs);
    const auto text = [](double v) { return std::to_string(v); };
    left = topology->Area(kDepare, {{87, text(a1)}, {88, text(a1 + 10)}}, {{10}, {11}}, 1);
    right = topology->Area(kDepare, {{87, text(a2)}, {88, text(a2 + 10)}}, {{12}, {11}}, 2);
    list.BeginPass(collect, false, false, view.get(), &settings);
    list.BeginCell(nullptr, false);
    std::vector<int> by;
    labels = 0;
    for (const auto& [feature, number] : {std::pair{left.get(), 1}, std::pair{right.get(), 2}}) {
      // The procedure doesn't report what it drew, so the count of safety contour lines before and
      // after each area tells which of the two added one.
      const size_t before = EdgeLinesOnTheSharedEdge();
      // The procedure can change the priority and the viewing group, so both are set again and the
      // second area doesn't start with what the first left behind.
      list.SetCurrentPriority(1);
      list.SetCurrentViewingGroup(1);
      s57::cs::DEPARE03(list, *feature, *symbology);
      // Files the staged objects under the feature. The priority is read after the procedure has
      // run, so a change it makes counts here.
      list.CommitFeature(feature, list.CurrentPriority());
      if (EdgeLinesOnTheSharedEdge() > before)
        by.push_back(number);
    }
    // Counts symbols and not labels: a 10 m label is two symbols (SAFCON21 SAFCON10), a 5 m label
    // one (SAFCON05).
    for (size_t p = 0; p < CDrawingList::kPriorityCount; ++p)
      labels += Count(list.Bucket(p).soundingSymbols);
    return by;
  }
  // Looks through the filed lines and the staged ones, so a line counts whether or not its feature
  // has been committed.
  size_t EdgeLinesOnTheSharedEdge() {
    size_t n = 0;
    for (const auto* chain : {&list.EdgeLineList(), &list.Staging().edgeLines})
      for (const CDrawingList::CLineObject* o = chain->head; o; o = o->next)
        n += o->colour1 == kDepsc && !o->points.empty() && std::fabs(o->points.front().X - 200.0f) < 0.5f &&
             std::fabs(o->points.back().X - 200.0f) < 0.5f;
    return n;
  }

  std::unique_ptr<vc::CGeoPix_MercatorWGS84> view;
  std::unique_ptr<draw_object_test::CTopology> topology;
  vc::CRefPtr<s57::CFeature> left, right;
  s57::CChartDisplaySettings settings;
  std::shared_ptr<s57::CSymbology> symbology;
  CDrawingList list;
  // The label symbols of the latest SafetyEdgesBy call; each call starts it from 0 again.
  size_t labels = 0;
};

TEST_F(DepthAreaTest, AnEdgeOnTheSafetyContourValueIsDrawnOnceFromTheAreaWhoseDrval1IsSideA) {
  // Left 10 m (side A), right 5 m (side B), the edge itself the 10 m line.
  EXPECT_EQ(SafetyEdgesBy(10, 5, L"10.0V10.0A5.0BDX", true), (std::vector<int>{1})) << "in collect mode too";
  EXPECT_EQ(SafetyEdgesBy(10, 5, L"10.0V10.0A5.0BDX", false), (std::vector<int>{1}));
  EXPECT_EQ(labels, 2u) << "labelled once at its mid point (SAFCON21 SAFCON10)";
}

TEST_F(DepthAreaTest, AnEdgeFoundByTheSideTestIsDrawnFromBothAreasInCollectMode) {
  // Left 20 m (side A), right 5 m: no contour value at 10 m on the edge.
  EXPECT_EQ(SafetyEdgesBy(20, 5, L"20.0V20.0A5.0BDX", false), (std::vector<int>{1}));
  EXPECT_EQ(SafetyEdgesBy(20, 5, L"20.0V20.0A5.0BDX", true), (std::vector<int>{1, 2}));
  // Both sides deep or both shallow: no safety contour.
  EXPECT_TRUE(SafetyEdgesBy(20, 15, L"20.0V20.0A15.0BDX", true).empty());
  EXPECT_TRUE(SafetyEdgesBy(2, 5, L"5.0V2.0A5.0BDX", true).empty());
}

TEST_F(DepthAreaTest, AnAreaAtTheSafetyContourExactlyIsNotShallow) {
  // The contour value of 5 m doesn't match the safety contour, so this edge too is found by its
  // sides, and 10 m has to count as deep for that.
  EXPECT_EQ(SafetyEdgesBy(10, 5, L"5.0V10.0A5.0BDX", false), (std::vector<int>{1}));
  // One symbol: the label shows the edge's own value, 5 m, and not the safety contour, whose 10 m
  // would take two.
  EXPECT_EQ(labels, 1u);
}

TEST_F(DepthAreaTest, AnUnknownSideCountsByItsFlags) {
  // A deep area against an unknown side: open water, or land that is not
  // a shoreline construction or water, gives the contour; a shallow area never.
  EXPECT_EQ(SafetyEdgesBy(20, 20, L"v20.0AbW", false), (std::vector<int>{1, 2}));
  EXPECT_EQ(SafetyEdgesBy(20, 20, L"v20.0AbDXl", false), (std::vector<int>{1, 2}));
  EXPECT_TRUE(SafetyEdgesBy(20, 20, L"v20.0AbDXls", false).empty());
  EXPECT_TRUE(SafetyEdgesBy(20, 20, L"v20.0AbWX", false).empty());
  EXPECT_TRUE(SafetyEdgesBy(5, 5, L"v5.0AbW", false).empty());
  EXPECT_EQ(labels, 0u) << "no label without a contour value";
}

TEST_F(DepthAreaTest, NoLabelWithoutAMidPoint) {
  // Without a mid point the line itself is still drawn; the label alone has no place to go.
  EXPECT_EQ(SafetyEdgesBy(10, 5, L"10.0V10.0A5.0BDX", false, false), (std::vector<int>{1}));
  EXPECT_EQ(labels, 0u);
}

TEST_F(DepthAreaTest, ShadesAndPatternsTheAreaAndFilesTheContourOverRadar) {
  // This viewing group is needed for the diamond pattern and has to be on before SafetyEdgesBy
  // runs the procedures.
  settings.SetViewingGroup(23010, true);
  settings.NumDepthZones = s57::CChartDisplaySettings::kTwoDepthZones;
  SafetyEdgesBy(10, 5, L"10.0V10.0A5.0BDX", false);
  // The right area is shallow: colour and diamonds; the left deep.
  size_t fills = 0, patterns = 0, depvs = 0, depdw = 0;
  for (size_t p = 0; p < CDrawingList::kPriorityCount; ++p)
    for (const CDrawingList::CFillObject* o = list.Bucket(p).fills.head; o; o = o->next) {
      ++fills;
      patterns += o->kind == 1;
      depvs += o->kind == 0 && o->colour == kDepvs;
      depdw += o->kind == 0 && o->colour == kDepdw;
    }
  // Two colour fills, one per area, and one pattern. With two zones the left area, from 10 m, gets
  // the deep colour and the right one, from 5 m, the shallow.
  EXPECT_EQ(fills, 3u);
  EXPECT_EQ(patterns, 1u);
  EXPECT_EQ(depvs, 1u);
  EXPECT_EQ(depdw, 1u);
  // The contour edge is filed at priority 8 (4 in collect mode), over
  // radar, in viewing group 13010, at every scale.
  size_t contour = 0;
  for (const CDrawingList::CLineObject* o = list.EdgeLineList().head; o; o = o->next)
    if (o->colour1 == kDepsc) {
      ++contour;
      EXPECT_EQ(o->priority, 8);
    }
  EXPECT_EQ(contour, 1u);
  EXPECT_EQ(list.Pass().radar, 1);
  EXPECT_EQ(list.Pass().scamin, s57::kNoScaleMinimum);
  settings.SetViewingGroup(13010, false);
  EXPECT_TRUE(SafetyEdgesBy(10, 5, L"10.0V10.0A5.0BDX", false).empty()) << "its viewing group off";
  settings.SetViewingGroup(13010, true);
  SafetyEdgesBy(10, 5, L"10.0V10.0A5.0BDX", true);
  size_t collected = 0;
  for (const CDrawingList::CLineObject* o = list.EdgeLineList().head; o; o = o->next) {
    if (o->colour1 == kDepsc) {
      ++collected;
      EXPECT_EQ(o->priority, 4);
    }
  }
  EXPECT_EQ(collected, 1u);
}

TEST_F(DepthAreaTest, ADredgedAreaGetsItsPatternAndDashedBoundary) {
  // Uses the edges of the constructor, which have no depth text, so no safety contour comes into
  // this test.
  auto dredged = topology->Area(kDrgare, {{87, "12"}}, {{10}, {11}}, 3);
  list.BeginPass(false, false, false, view.get(), &settings);
  list.BeginCell(nullptr, false);
  list.SetCurrentViewingGroup(1);
  s57::cs::DEPARE03(list, *dredged, *symbology);
  // CommitFeature isn't called here, yet the results are read from the buckets and the filed edge
  // lines: the procedure files a dredged area's pattern and boundary itself.
  size_t patterns = 0;
  for (size_t p = 0; p < CDrawingList::kPriorityCount; ++p)
    for (const CDrawingList::CFillObject* o = list.Bucket(p).fills.head; o; o = o->next)
      patterns += o->kind == 1;
  EXPECT_EQ(patterns, 1u);
  size_t dashed = 0;
  for (const CDrawingList::CLineObject* o = list.EdgeLineList().head; o; o = o->next)
    dashed += o->colour1 == 27 && o->gap > 0;
  // One dashed line for each of the ring's two edges, 10 and 11.
  EXPECT_EQ(dashed, 2u);
}

TEST_F(DepthAreaTest, DepthContoursAreLabelledAtTheirEdgesMidPointsAndZeroWithoutValdco) {
  // Labels of ordinary depth contours have their own viewing group, apart from the 33021 of the
  // safety contour labels.
  settings.SetViewingGroup(33022, true);
  topology->EdgeNumber(11)->AppendAttributes(
      {{s57::kAttrMidPoint, s57::MidPointText(draw_object_test::At(*view, 200, 100))}});
  // The contour has no attributes, so its missing value is taken as 0 and labelled as such. It
  // runs over two edges, of which edge 11 alone has a mid point.
  const auto contour = topology->Line(kDepcnt, {}, {{10}, {11}}, 4);
  list.BeginPass(false, false, false, view.get(), &settings);
  list.BeginCell(nullptr, false);
  list.SetCurrentViewingGroup(1);
  s57::cs::DEPCNT03(list, *contour, *symbology);
  size_t lines = 0;
  for (const CDrawingList::CLineObject* o = list.Staging().edgeLines.head; o; o = o->next)
    lines += o->colour1 == kDepcn;
  EXPECT_EQ(lines, 2u);
  // One label: the edge without a mid point has none.
  ASSERT_EQ(Count(list.Staging().soundingSymbols), 1u);
  // SAFCON00 "0" at the mid point.
  const CDrawingList::CSymbolObject* label = list.Staging().soundingSymbols.head;
  // The tolerance allows for the way the mid point takes, from pixels to a geographic text and
  // back to pixels.
  EXPECT_NEAR(label->x, 200.0f, 0.6f);
  EXPECT_NEAR(label->y, 100.0f, 0.6f);
  // In feet: a number.
  settings.DepthDisplayUnits = pvc::DistanceUnits::Feet;
  list.BeginPass(false, false, false, view.get(), &settings);
  list.BeginCell(nullptr, false);
  list.SetCurrentViewingGroup(1);
  s57::cs::DEPCNT03(list, *contour, *symbology);
  ASSERT_EQ(Count(list.Staging().numbers), 1u);
  // Whole feet, so a single "0", where a label in metres has the digits "00" for the same depth.
  EXPECT_EQ(list.Staging().numbers.head->layout.digits, L"0");
}

// Runs DATCVR03 on rectangular coverage areas and checks three kinds of result: the boundary lines
// it stages, the viewing group it selects and what it records in the list's coverage state.
class CoverageTest : public testing::Test {
protected:
  CoverageTest() : view(draw_object_test::View96()) {
    symbology = s57::CPresentationLibrary::MakeSymbology(3, false, 1, false, 0, 31040, {}, L"CS(DATCVR03)", nullptr);
  }
  // A coverage area over the pixels (100..300) x (100..200) with a compilation scale of 15000. A
  // null official leaves that attribute out altogether, which is not the same as passing "0".
  vc::CRefPtr<s57::CFeature> Coverage(const char* catcov, const wchar_t* official) {
    const pvc::CGeoRect r(draw_object_test::At(*view, 0, 100).lat, draw_object_test::At(*view, 0, 200).lat,
                          draw_object_test::At(*view, 300, 0).lon, draw_object_test::At(*view, 100, 0).lon);
    auto f = senc_iterator_test::MakeArea(kMcovr, {{18, catcov}}, r, 9);
    s57::AttributePairs derived{{s57::kAttrCompilationScale, L"15000"}};
    if (official)
      derived.push_back({s57::kAttrOfficial, official});
    f->AppendAttributes(derived);
    return f;
  }
  // The coverage procedure in a drawing pass: the lines it staged, plain
  // and complex.
  std::pair<size_t, size_t> Boundary(const s57::CFeature& f, bool symbolised) {
    // The setting is stored before the pass begins, and the new pass also resets the coverage
    // state and the no-coverage flag, so each call can be judged on its own.
    settings.SymbolisedAreaBoundaries = symbolised;
    list.BeginPass(false, false, false, view.get(), &settings);
    list.BeginCell(nullptr, false);
    list.SetCurrentViewingGroup(31040);
    s57::cs::DATCVR03(list, f, *symbology);
    size_t plain = 0, complex = 0;
    for (const auto* chain : {&list.Staging().edgeLines, &list.Staging().lines})
      for (const CDrawingList::CLineObject* o = chain->head; o; o = o->next)
        (o->complex ? complex : plain) += 1;
    return {plain, complex};
  }
  std::unique_ptr<vc::CGeoPix_MercatorWGS84> view;
  s57::CChartDisplaySettings settings;
  std::shared_ptr<s57::CSymbology> symbology;
  CDrawingList list;
};

TEST_F(CoverageTest, OfficialCoverageIsBoundedByTheScaleBoundaryAndUnofficialByItsOwnLine) {
  const auto official = Coverage("1", L"1");
  // With symbolised boundaries the scale boundary is one complex line, without them one plain
  // line.
  EXPECT_EQ(Boundary(*official, true), (std::pair<size_t, size_t>{0, 1}));
  EXPECT_EQ(list.Pass().viewingGroup, 21030);
  EXPECT_EQ(Boundary(*official, false), (std::pair<size_t, size_t>{1, 0}));
  // Data not from an official source: NONHODAT whatever the setting.
  const auto unofficial = Coverage("1", L"0");
  for (const bool symbolised : {true, false}) {
    EXPECT_EQ(Boundary(*unofficial, symbolised), (std::pair<size_t, size_t>{0, 1})) << symbolised;
    EXPECT_EQ(list.Pass().viewingGroup, 11060);
  }
  settings.SetViewingGroup(21030, true);
  Boundary(*official, true);
  // The scale comes from the compilation scale attribute that Coverage adds to the feature.
  EXPECT_EQ(list.Coverage().currentScale, 15000);
  EXPECT_FALSE(list.GetNoCoverageFlag());
}

TEST_F(CoverageTest, ANoCoverageAreaRaisesTheFlagInTheDrawingPassOnly) {
  const auto none = Coverage("2", nullptr);
  // Category 2 means no coverage: no boundary is staged and no scale recorded, and the flag is the
  // one trace it leaves.
  EXPECT_EQ(Boundary(*none, true), (std::pair<size_t, size_t>{0, 0}));
  EXPECT_TRUE(list.GetNoCoverageFlag());
  EXPECT_EQ(list.Coverage().currentScale, 0);
  list.BeginPass(false, false, false, view.get(), &settings);
  EXPECT_FALSE(list.GetNoCoverageFlag()) << "reset by the next pass";
  // The second argument makes this the coverage pass, in which the procedure must not raise the
  // flag for the same area.
  list.BeginCell(nullptr, true);
  s57::cs::DATCVR03(list, *none, *symbology);
  EXPECT_FALSE(list.GetNoCoverageFlag()) << "not in the coverage pass";
  // In the coverage pass a coverage area is more detailed data, nothing
  // drawn and nothing recorded.
  settings.MoreDetailedDataAvailable = true;
  const auto covered = Coverage("1", L"1");
  // Still the coverage pass opened above: the area goes into moreDetailedData, while the current
  // scale stays 0 and no edge line is staged.
  s57::cs::DATCVR03(list, *covered, *symbology);
  EXPECT_FALSE(list.Coverage().moreDetailedData.IsEmpty());
  EXPECT_EQ(list.Coverage().currentScale, 0);
  EXPECT_TRUE(list.Staging().edgeLines.empty());
}

TEST_F(CoverageTest, ACompilationScaleAreaIsOtherCoverage) {
  const pvc::CGeoRect r(draw_object_test::At(*view, 0, 100).lat, draw_object_test::At(*view, 0, 200).lat,
                        draw_object_test::At(*view, 300, 0).lon, draw_object_test::At(*view, 100, 0).lon);
  // A different object class with its scale in attribute 80. The procedure records that scale,
  // 8000, and adds the area's outline to the other coverage.
  const auto scale = senc_iterator_test::MakeArea(kMcscl, {{80, "8000"}}, r, 10);
  list.BeginPass(false, false, false, view.get(), &settings);
  list.BeginCell(nullptr, false);
  s57::cs::DATCVR03(list, *scale, *symbology);
  EXPECT_EQ(list.Coverage().records.count({0, 8000u}), 1u);
  EXPECT_FALSE(list.Coverage().otherCoverage.m_points.empty());
}

} // namespace conditional_procedures_test
