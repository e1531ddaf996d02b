// The light and danger procedures on small made-up features, drawn with the
// SDK's edition 4.0 library: light colours, flares, sectors and rings, the
// description and orientation texts; obstructions, rocks and wrecks by
// depth, water level and position quality.
#include "portrayal/ChartDisplaySettings.h"
#include "portrayal/ConditionalProcedures.h"
#include "portrayal/DangerProcedures.h"
#include "portrayal/DrawingList.h"
#include "portrayal/LightProcedures.h"
#include "preslib/PresentationLibrary.h"
#include "preslib/PresLibSymbol.h"

#include "DrawObjectTestSupport.h"
#include "SencIteratorTestSupport.h"

#include <plat/Locale.h>
#include <qvx/ProgressMonitor.h>
#include <s57/catalogue/AttributeValueList.h>
#include <s57/model/FeatureGeometry.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace light_danger_procedures_test {

using s57::CDrawingList;
using P = s57::SymbolPoint;

constexpr uint16_t kLights = 75, kObstrn = 86, kUwtroc = 153, kWrecks = 159;
constexpr int32_t kChblk = 25, kChmgd = 31, kLitrd = 37, kLitgn = 38, kLityw = 39, kOutlw = 79;

// Converts each wide character to one char by itself, which is only right for ASCII; the names and
// texts compared through it here are ASCII.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// The library is loaded once for the suite, while gtest builds a new fixture for each test, so
// settings changed in one test do not reach the next.
class LightDangerTest : public testing::Test {
protected:
  static void SetUpTestSuite() {
    qvx::CProgressMonitor monitor;
    library = std::make_shared<s57::CPresentationLibrary>(8, monitor, 0, L"");
  }
  static void TearDownTestSuite() { library.reset(); }

  LightDangerTest() : view(draw_object_test::View96()) {
    // The depths used below straddle these limits: a sounding of 5 is shallower than the safety
    // depth of 10 and one of 12 deeper, while an area depth of 40 is deeper than the safety
    // contour of 30.
    settings.SafetyDepthMetres = pvc::CDistance::Metres(10.0);
    settings.SafetyContourMetres = pvc::CDistance::Metres(30.0);
    for (const int32_t group : {27070, 34051, 14010, 24020, 31011, 34050, 34010})
      settings.SetViewingGroup(group, true);
    settings.SetTextGroup(22, true);
    settings.SetTextGroup(23, true);
    list.SetPresentationLibraries({library, nullptr});
    Begin();
  }
  // Starts a pass, then a cell, then names the viewing group to stage under; obstructions and
  // wrecks run under 27070 too. The settings go in by address, so a test changes them first and
  // then calls Run.
  void Begin() {
    list.BeginPass(false, false, false, view.get(), &settings);
    list.BeginCell(nullptr, false);
    list.SetCurrentViewingGroup(27070);
  }
  // Runs the procedure on the feature in a fresh pass.
  void Run(s57::ConditionalProcedure procedure, const s57::CFeature& feature) {
    // A new pass drops what the last feature staged; without it Symbols, LineColours and Texts
    // would mix both features.
    Begin();
    procedure(list, feature, symbology);
  }
  // The feature lies at 0,0 with the id 1. Where a test writes *Light(...) in the call to Run, the
  // temporary reference keeps the feature alive until Run returns.
  vc::CRefPtr<s57::CFeature> Light(const s57::AttributeList& attf) {
    return senc_iterator_test::MakePoint(kLights, pvc::CGeoPos(0, 0), 1, attf);
  }
  // The staged symbols' names, and those of the sounding symbols.
  std::string Symbols(bool soundings = false) {
    // Names come in staging order, so a comparison checks the order as well; an empty string means
    // nothing was staged, while an object without a symbol shows up as none.
    std::string out;
    for (const auto* o = (soundings ? list.Staging().soundingSymbols : list.Staging().symbols).head; o; o = o->next)
      out += (out.empty() ? "" : " ") + (o->symbol ? Narrow(o->symbol->Name()) : std::string("none"));
    return out;
  }
  // An outlined arc is two objects here, the outline first and then the coloured arc, so one ring
  // gives two entries.
  std::vector<int32_t> LineColours() {
    std::vector<int32_t> out;
    for (const auto* o = list.Staging().lines.head; o; o = o->next)
      out.push_back(o->colour1);
    return out;
  }
  std::string Texts() {
    std::string out;
    for (const auto* o = list.Staging().texts.head; o; o = o->next)
      out += (out.empty() ? "" : " | ") + Narrow(o->text);
    return out;
  }

  static std::shared_ptr<s57::CPresentationLibrary> library;
  std::unique_ptr<vc::CGeoPix_MercatorWGS84> view;
  s57::CChartDisplaySettings settings;
  s57::CSymbology symbology{1, true, 5, false, 1, 27070, {}, L"", nullptr};
  // Declared after view and settings and so destroyed before them, as BeginPass hands the list
  // their addresses.
  CDrawingList list;
};

std::shared_ptr<s57::CPresentationLibrary> LightDangerTest::library;

TEST(LightProcedures, ArcColoursFlaresAndOrientationTexts) {
  struct SCase {
    const wchar_t* colour;
    int32_t arc;
    P flare, improved;
  };
  // Red or green decides over white wherever white stands in the list (1,3 and 4,1); 6 and 11
  // share the yellow arc and flare, and 12 and 5 take the default flare with the magenta arc.
  const std::vector<SCase> cases = {
      {L"1,3", kLitrd, P::LIGHTS11, P::lights21},   {L"4,1", kLitgn, P::LIGHTS12, P::lights22},
      {L"6", kLityw, P::LIGHTS13, P::lights23},     {L"11", kLityw, P::LIGHTS13, P::lights23},
      {L"12", kChmgd, P::LITDEF11, P::litdef21},    {L"5", kChmgd, P::LITDEF11, P::litdef21},
  };
  for (const SCase& c : cases) {
    const s57::CAttributeValueList colours(c.colour);
    EXPECT_EQ(s57::LightArcColour(colours), c.arc) << Narrow(c.colour);
    EXPECT_EQ(s57::FlareSymbol(colours, false), c.flare) << Narrow(c.colour);
    EXPECT_EQ(s57::FlareSymbol(colours, true), c.improved) << Narrow(c.colour);
  }
  // The first flag asks for tenths, so 45.26 rounds to 45.3, and without it to 45; the whole
  // degrees are padded to three digits. The second flag picks the degree sign or the word deg.
  EXPECT_EQ(s57::LightOrientationText(45.26, true, true), L"045.3\u00B0");
  EXPECT_EQ(s57::LightOrientationText(45.26, true, false), L"045.3 deg");
  EXPECT_EQ(s57::LightOrientationText(45.26, false, true), L"045\u00B0");
  EXPECT_EQ(s57::LightOrientationText(45.26, false, false), L"045 deg");
}

TEST(LightProcedures, TheAskedNamesBuildTheSameTexts) {
  plat::locale::CScopedLocale english(plat::locale::EnglishUS());
  const s57::CAttributeValueList none;
  // The group (2)(1) belongs to two characters: the flashing part takes the 2, and the long
  // flash's group of 1 is not written.
  EXPECT_EQ(s57::BuildLightDescription(none, 14, L"(2)(1)", none, 0, 0, 0, none, 12, 12), L"Fl(2)+LFl");
  EXPECT_EQ(s57::BuildLightDescription(none, 2, L"(1)", none, 0, 0, 0, none, 12, 12), L"Fl");
  // A colour without a letter (magenta) leaves no double blank.
  EXPECT_EQ(s57::BuildLightDescription(none, 2, L"(1)", s57::CAttributeValueList(L"12"), 0, 0, 5556, none, 12, 12),
            L"Fl 3.0M");
  // Periods are fractions of a day, so 4.0 / 86400 is four seconds. Ranges are in metres: the 5556
  // above is 3 * 1852 and prints as 3.0M.
  EXPECT_EQ(s57::BuildLightDescription(none, 2, L"(1)", s57::CAttributeValueList(L"3"), 4.0 / 86400, 3, 0, none, 12,
                                       12),
            s57::LightDescription(none, 2, L"(1)", s57::CAttributeValueList(L"3"), 4.0 / 86400, 3, 0, none, 12, 12));
  // Nested in the English scope and ended before it, as locals are destroyed in reverse; the same
  // four seconds now read 4,0s.
  plat::locale::CScopedLocale german(plat::locale::GermanDE());
  EXPECT_EQ(s57::BuildLightDescription(none, 2, L"", s57::CAttributeValueList(L"3"), 4.0 / 86400, 0, 0, none, 12, 12),
            L"Fl R 4,0s");
}

// A member the catalogue has no meaning for is shown by its number, never
// dropped: the known ones keep their letters beside it.
TEST(LightProcedures, AnUnknownMemberIsShownByItsNumber) {
  plat::locale::CScopedLocale english(plat::locale::EnglishUS());
  const s57::CAttributeValueList none;
  // The bracket stands where the letters would have stood: behind the R, in place of the
  // character, or ahead of it as a category. The last row, with known members throughout, has no
  // bracket.
  const struct {
    const char* what;
    const wchar_t* categories;
    int32_t character;
    const wchar_t* colours;
    const wchar_t* text;
  } rows[] = {
      {"COLOUR 3,99", L"", 2, L"3,99", L"Fl R[99] 6.0s"},
      {"LITCHR 250", L"", 250, L"3", L"[250] R 6.0s"},
      {"CATLIT 200", L"200", 2, L"3", L"[200] Fl R 6.0s"},
      {"all known", L"1", 2, L"3", L"Dir Fl R 6.0s"},
  };
  for (const auto& r : rows)
    EXPECT_EQ(s57::LightDescription(s57::CAttributeValueList(r.categories), r.character, L"", s57::CAttributeValueList(r.colours),
                                    6.0 / 86400, 0, 0, none, 12, 12),
              r.text)
        << r.what;
}

// The two features differ only in range: 3 gives the default flare, 12 gives an outlined ring and
// no flare. The missing colour takes the magenta default.
TEST_F(LightDangerTest, AMagentaLightWithoutColourGetsTheDefaultFlareOrAMagentaRing) {
  Run(s57::cs::LIGHTS06, *Light({{107, "2"}, {178, "3"}}));
  EXPECT_EQ(Symbols(), "LITDEF11");
  EXPECT_TRUE(LineColours().empty());
  Run(s57::cs::LIGHTS06, *Light({{107, "2"}, {178, "12"}}));
  EXPECT_EQ(Symbols(), "");
  EXPECT_EQ(LineColours(), (std::vector<int32_t>{kOutlw, kChmgd}));
}

TEST_F(LightDangerTest, SectorsAreLegsAndArcsWithoutFlareOrText) {
  // 0 to 360 is no sector: a flare and a text.
  Run(s57::cs::LIGHTS06, *Light({{75, "3"}, {107, "2"}, {136, "0"}, {137, "360"}, {178, "3"}}));
  EXPECT_EQ(Symbols(), "LIGHTS11");
  EXPECT_TRUE(LineColours().empty());
  EXPECT_EQ(Texts(), "Fl R 3.0M");
  // 270 to 90 sweeps through north: two legs and the outlined arc.
  Run(s57::cs::LIGHTS06, *Light({{75, "4"}, {107, "2"}, {136, "270"}, {137, "90"}, {178, "3"}}));
  EXPECT_EQ(Symbols(), "");
  EXPECT_EQ(Texts(), "");
  EXPECT_EQ(LineColours(), (std::vector<int32_t>{kChblk, kChblk, kOutlw, kLitgn}));
  // A light visible only in part of the sector gets a dashed black arc.
  Run(s57::cs::LIGHTS06, *Light({{75, "4"}, {107, "2"}, {136, "270"}, {137, "90"}, {108, "7"}}));
  // Two legs and one arc: the dashed arc has no outline beneath it and does not take the light's
  // green.
  EXPECT_EQ(LineColours(), (std::vector<int32_t>{kChblk, kChblk, kChblk}));
}

TEST_F(LightDangerTest, ALongRangeLightIsARingUnlessAnAeroLight) {
  plat::locale::CScopedLocale english(plat::locale::EnglishUS());
  Run(s57::cs::LIGHTS06, *Light({{75, "1"}, {107, "2"}, {178, "12"}, {142, "5"}}));
  EXPECT_EQ(Symbols(), "");
  EXPECT_EQ(Texts(), "");
  EXPECT_EQ(LineColours(), (std::vector<int32_t>{kOutlw, kLityw}));
  // Category 5 is the only difference from the feature above, and it is enough to keep the flare
  // and the text at a range of 12.
  Run(s57::cs::LIGHTS06, *Light({{37, "5"}, {75, "1"}, {107, "2"}, {178, "12"}, {142, "5"}}));
  EXPECT_EQ(Symbols(), "LIGHTS13");
  EXPECT_EQ(Texts(), "Aero Fl W 5.0s 12.0M");
  EXPECT_TRUE(LineColours().empty());
  // Without VALNMR: never a ring, and no range in the text.
  Run(s57::cs::LIGHTS06, *Light({{75, "1"}, {107, "2"}, {142, "5"}}));
  EXPECT_EQ(Symbols(), "LIGHTS13");
  EXPECT_EQ(Texts(), "Fl W 5.0s");
}

TEST_F(LightDangerTest, FloodAndStripLightsDirectionalLightsAndEmergencyTexts) {
  Run(s57::cs::LIGHTS06, *Light({{37, "8"}, {75, "1"}}));
  EXPECT_EQ(Symbols(), "LIGHTS82");
  Run(s57::cs::LIGHTS06, *Light({{37, "9"}, {75, "1"}}));
  EXPECT_EQ(Symbols(), "LIGHTS81");
  Run(s57::cs::LIGHTS06, *Light({{37, "1"}, {75, "1"}, {107, "4"}, {117, "265"}, {178, "0.1"}}));
  EXPECT_EQ(Symbols(), "LIGHTS13");
  EXPECT_EQ(LineColours(), (std::vector<int32_t>{kChblk}));
  EXPECT_EQ(Texts(), "265 deg | Dir Q W 0.1M");
  // A directional light without ORIENT cannot point its flare.
  Run(s57::cs::LIGHTS06, *Light({{37, "1"}, {75, "1"}, {107, "4"}}));
  EXPECT_EQ(Symbols(), "QUESMRK1");
  Run(s57::cs::LIGHTS06, *Light({{37, "17"}, {75, "3"}, {107, "2"}}));
  EXPECT_EQ(Texts(), "Emer. Fl R");
  // Text group 23 off: no description.
  settings.SetTextGroup(23, false);
  Run(s57::cs::LIGHTS06, *Light({{75, "3"}, {107, "2"}}));
  EXPECT_EQ(Texts(), "");
}

TEST_F(LightDangerTest, EachLightPositionIsNotedOncePerPass) {
  const auto a = Light({{75, "3"}});
  const auto b = Light({{75, "4"}});
  // The procedures are called directly, as Run would begin a new pass between them and the two
  // lights at one position would not meet in the same pass.
  Begin();
  s57::cs::LIGHTS06(list, *a, symbology);
  s57::cs::LIGHTS06(list, *b, symbology);
  EXPECT_EQ(list.LightPositions().size(), 1u);
  Begin();
  EXPECT_TRUE(list.LightPositions().empty());
}

// With display improvements on, the flares are symbols the edition 4.0
// library does not hold: they fall back to QUESMRK1.
TEST_F(LightDangerTest, ImprovedFlaresAreMissingFromTheLibrary) {
  settings.ImprovementsLevel = 1;
  for (const char* colour : {"3", "4", "1", "12"}) {
    Run(s57::cs::LIGHTS06, *Light({{75, colour}, {107, "2"}}));
    EXPECT_EQ(Symbols(), "QUESMRK1") << colour;
  }
}

TEST_F(LightDangerTest, ObstructionPointsByDepthAndTheIsolatedDangerAttributes) {
  const s57::AttributeList sounded{{179, "12"}};
  // 12 is deeper than the safety depth of 10, so the point is DANGER02 with its sounding beside
  // it, drawn as the digits 1 and 2 (SOUNDG11, SOUNDG02).
  auto plain = senc_iterator_test::MakePoint(kObstrn, pvc::CGeoPos(0, 0), 1, sounded);
  Run(s57::cs::OBSTRN07, *plain);
  EXPECT_EQ(Symbols(), "DANGER02");
  EXPECT_EQ(Symbols(true), "SOUNDG11 SOUNDG02");
  auto deep = senc_iterator_test::MakePoint(kObstrn, pvc::CGeoPos(0, 0), 2, sounded);
  // Water of 40 lies beyond the 30 of the safety contour while the sounding of 12 does not, which
  // makes the point an isolated danger; its symbol replaces the sounding too.
  deep->AppendAttributes({{s57::kAttrGreatestAreaDepth, L"40.00"}});
  Run(s57::cs::OBSTRN07, *deep);
  EXPECT_EQ(Symbols(), "ISODGR01");
  EXPECT_EQ(Symbols(true), "");
  auto shallow = senc_iterator_test::MakePoint(kObstrn, pvc::CGeoPos(0, 0), 3, sounded);
  // With a shallow depth of 5, the isolated danger symbol hangs on the setting switched off below,
  // after which the point falls back to DANGER02.
  shallow->AppendAttributes({{s57::kAttrLeastDryingFreeDepth, L"5.00"}});
  Run(s57::cs::OBSTRN07, *shallow);
  EXPECT_EQ(Symbols(), "ISODGR01");
  settings.ShowIsolatedDangersInShallowWater = false;
  Run(s57::cs::OBSTRN07, *shallow);
  EXPECT_EQ(Symbols(), "DANGER02");
}

TEST_F(LightDangerTest, RocksAndObstructionsWithoutSounding) {
  struct SCase {
    uint16_t objl;
    s57::AttributeList attf;
    bool deepWater;
    const char* symbols;
  };
  // Without deep water the water level picks the symbol, from one set for rocks and another for
  // obstructions. Category 6 gives OBSTRN01 where level 4 alone gives OBSTRN03, and an obstruction
  // with neither attribute gets OBSTRN01.
  const std::vector<SCase> cases = {
      {kUwtroc, {{187, "3"}}, false, "UWTROC03"},
      {kUwtroc, {{187, "3"}}, true, "ISODGR01"},
      {kUwtroc, {{187, "5"}}, false, "UWTROC04"},
      {kObstrn, {{187, "2"}}, false, "OBSTRN11"},
      {kObstrn, {{187, "4"}}, false, "OBSTRN03"},
      {kObstrn, {{42, "6"}, {187, "4"}}, false, "OBSTRN01"},
      {kObstrn, {}, false, "OBSTRN01"},
      // Rocks awash with a sounding of 0: not a danger to the safety depth's
      // symbol, drawn as awash.
      {kUwtroc, {{179, "0"}, {187, "5"}}, false, "UWTROC04"},
      {kUwtroc, {{179, "0"}, {187, "5"}}, true, "ISODGR01"},
  };
  uint32_t fidn = 1;
  for (const SCase& c : cases) {
    auto f = senc_iterator_test::MakePoint(c.objl, pvc::CGeoPos(0, 0), fidn++, c.attf);
    if (c.deepWater)
      f->AppendAttributes({{s57::kAttrGreatestAreaDepth, L"40.00"}});
    Run(s57::cs::OBSTRN07, *f);
    EXPECT_EQ(Symbols(), c.symbols) << c.objl << " " << c.deepWater;
  }
}

TEST_F(LightDangerTest, WreckPointsByCategoryWaterLevelAndDepth) {
  struct SCase {
    s57::AttributeList attf;
    bool deepWater;
    const char* symbols;
  };
  // A sounding decides by depth against the safety depth of 10, 5 giving DANGER01 and 12 DANGER02.
  // Without one, category and water level decide, and WRECKS05 remains when neither is given.
  const std::vector<SCase> cases = {
      {{{71, "5"}, {187, "2"}}, false, "WRECKS01"},
      {{{71, "1"}, {187, "3"}}, false, "WRECKS04"},
      {{{71, "1"}, {187, "3"}}, true, "ISODGR01"},
      {{{71, "2"}, {187, "3"}}, false, "WRECKS05"},
      {{{187, "4"}}, false, "WRECKS01"},
      {{}, false, "WRECKS05"},
      {{{179, "5"}}, false, "DANGER01"},
      {{{179, "12"}}, false, "DANGER02"},
  };
  uint32_t fidn = 1;
  for (const SCase& c : cases) {
    auto f = senc_iterator_test::MakePoint(kWrecks, pvc::CGeoPos(0, 0), fidn++, c.attf);
    if (c.deepWater)
      f->AppendAttributes({{s57::kAttrGreatestAreaDepth, L"40.00"}});
    Run(s57::cs::WRECKS05, *f);
    EXPECT_EQ(Symbols(), c.symbols) << fidn;
  }
  EXPECT_EQ(s57::WreckWaterLevelSymbol(5), P::WRECKS01);
  EXPECT_EQ(s57::WreckWaterLevelSymbol(3), P::WRECKS05);
}

TEST_F(LightDangerTest, WreckAreaEdgesOfLowAccuracyAndNoFillWithADepth) {
  draw_object_test::CTopology topology(*view);
  topology.Node(1, 100, 100);
  topology.Node(2, 300, 100);
  topology.Node(3, 200, 250);
  // The three edges of the triangle differ in QUAPOS: 12 on the first, 10 on the second, none on
  // the third. The wrecks and the obstruction line share them, so a different drawing comes from
  // the object class.
  topology.Edge(1, 1, {}, 2)->AppendAttributes({{402, L"12"}});
  topology.Edge(2, 2, {}, 3)->AppendAttributes({{402, L"10"}});
  topology.Edge(3, 3, {}, 1);
  const auto complexEdges = [this]() {
    size_t complex = 0, plain = 0;
    for (const auto* o = list.Staging().edgeLines.head; o; o = o->next)
      (o->complex ? complex : plain) += 1;
    return std::pair{complex, plain};
  };
  const auto sounded = topology.Area(kWrecks, {{179, "5"}}, {{1}, {2}, {3}}, 1);
  Run(s57::cs::WRECKS05, *sounded);
  EXPECT_TRUE(list.Staging().fills.empty());
  EXPECT_EQ(complexEdges(), (std::pair<size_t, size_t>{1, 2})) << "QUAPOS 12 is of low accuracy on a wreck";
  // The sounding at the label point.
  EXPECT_EQ(Symbols(), "SOUNDS15 SOUNDS50");
  // Without a depth the area gets a single fill, which the sounding of 5 kept out above.
  const auto unsounded = topology.Area(kWrecks, {{187, "4"}}, {{1}, {2}, {3}}, 2);
  Run(s57::cs::WRECKS05, *unsounded);
  EXPECT_EQ(list.Staging().fills.size(), 1u);
  EXPECT_EQ(list.Staging().fills.head->colour, 55); // DEPIT
  // The same edges on an obstruction line: QUAPOS 12 is not low accuracy.
  const auto line = topology.Line(kObstrn, {{179, "5"}}, {{1}, {2}}, 3);
  Run(s57::cs::OBSTRN07, *line);
  // Both edges of the line are plain, though the first is the one that was complex on the wreck.
  EXPECT_EQ(complexEdges(), (std::pair<size_t, size_t>{0, 2}));
}

} // namespace light_danger_procedures_test
