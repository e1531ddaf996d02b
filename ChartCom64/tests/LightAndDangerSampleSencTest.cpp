// The light, danger and sounding procedures on the sample cells as the
// importer's tool installs them into a SENC and the SDK reads them back,
// each feature drawn alone through the drawing list with the SDK's edition
// 4.0 library: the lights of Chart 1 cell AA5C1PRS and of US5HA24M, the
// soundings of AA5C1HIO, US5HA24M's wrecks and rocks awash.
#include "portrayal/ChartDisplaySettings.h"
#include "portrayal/ConditionalProcedures.h"
#include "portrayal/DrawingList.h"
#include "preslib/PresLibSymbol.h"
#include "preslib/PresentationLibrary.h"
#include "senc/Senc.h"

#include <plat/Locale.h>
#include <plat/Text.h>
#include <qvx/ProgressMonitor.h>
#include <s57/catalogue/AttributeValueList.h>
#include <s57/model/Feature.h>
#include <s57/model/FeatureGeometry.h>
#include <s57/model/Vector_Sounding.h>
#include <s57/store/CellDirectory.h>
#include <vc/GeoPix_MercatorWGS84.h>

#include <gtest/gtest.h>

#include "SampleSencCellTestSupport.h"
#include "SencIteratorTestSupport.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace light_danger_sample_test {

using s57::CDrawingList;

constexpr uint32_t kLights = 75, kSoundg = 129, kUwtroc = 153, kWrecks = 159;
constexpr uint16_t kCatlit = 37, kCatwrk = 71, kValsou = 179, kWatlev = 187;
constexpr int32_t kChblk = 25, kLitrd = 37, kLitgn = 38, kOutlw = 79;
constexpr uint32_t kScale = 10000;
// About 0.000265 m a pixel at 96 dpi, so at 1:10,000 one pixel covers about 2.65 m of ground.
constexpr double kPixelMetres96 = 0.0254 / 96.0;

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// What one feature drawn alone staged.
struct SDrawn {
  std::vector<std::string> symbols;
  // Filled together with symbols, so the same index belongs to the same object.
  std::vector<float> rotations;
  std::vector<std::string> texts;
  // Heap copies made by Draw, which the caller has to delete; the light tests hand them to SLines
  // at once for that.
  std::vector<const CDrawingList::CLineObject*> lines;
  // Sounding symbols and numbers by depth (centimetres), in staging order.
  std::map<long, std::string> soundings;
  std::map<long, std::wstring> numbers;
  plat::gdi::PointF at;
};

// The sample SENC and the library are made once for the suite. The settings are new for each test,
// and a test may change them between drawings, as Draw takes them as they stand at each call.
class DangerSenc : public testing::Test {
protected:
  static void SetUpTestSuite() {
    senc = sample_senc_test::NewSampleSenc("qv_light_danger_samples", false);
    qvx::CProgressMonitor monitor;
    library = std::make_shared<s57::CPresentationLibrary>(8, monitor, 0, L"");
  }
  static void TearDownTestSuite() {
    delete senc;
    senc = nullptr;
    library.reset();
  }

  DangerSenc() {
    settings.DateMode = s57::CChartDisplaySettings::kIgnoreDates;
    settings.SafetyDepthMetres = pvc::CDistance::Metres(30.0);
    settings.SafetyContourMetres = pvc::CDistance::Metres(30.0);
    for (const int32_t group : {27070, 33010, 34051, 14010, 14050, 24020, 24050, 34050, 31011})
      settings.SetViewingGroup(group, true);
    settings.SetTextGroupRange(21, 29, true);
  }

  // Calls the function with the cell's entry and every feature of it,
  // related ones included, while the SENC is open.
  static void ForCell(const std::wstring& cell, const sample_senc_test::CellFunction& f) {
    // A result of false fails the test, so a cell that cannot be used does not pass by running no
    // checks.
    EXPECT_TRUE(sample_senc_test::ForSampleCell(*senc, cell, f, true)) << Narrow(cell);
  }

  // The feature drawn alone by the procedure in a view centred on it.
  SDrawn Draw(const s57::CCellDirectoryEntry& entry, const s57::CFeature& feature, int32_t procedure,
              int32_t viewingGroup, const pvc::CGeoRect* extent = nullptr) {
    vc::CGeoPix_MercatorWGS84 view;
    view.SetPixelSizeMetres(pvc::CDistance::Metres(kPixelMetres96));
    view.SetSize({1000, 1000});
    view.SetDisplayScale(kScale, {-1, -1});
    pvc::CGeoPos centre;
    // A point is its own centre. Other geometries take the middle of the extent, added up in 64
    // bits because the sum of two 32-bit coordinates may overflow.
    if (feature.Geometry() == s57::FG_Point)
      centre = static_cast<const s57::CFeature_Point&>(feature).Position();
    else if (extent)
      centre = pvc::CGeoPos(int32_t((int64_t(extent->latN) + extent->latS) / 2),
                            int32_t((int64_t(extent->lonE) + extent->lonW) / 2));
    view.SetPosition(pvc::CGeoPoint(centre.Lat(), centre.Lon()), {-1, -1});
    // A set of soundings can spread over a wide area, so the scale drops to 1:200,000, where 1000
    // pixels cover about 53 km.
    if (extent)
      view.SetDisplayScale(kScale * 20, {-1, -1});
    // The list ends with this call, so whatever a test needs is copied into drawn first.
    CDrawingList list;
    list.SetPresentationLibraries({library, nullptr});
    // Collect mode keeps the depth of each sounding object.
    list.BeginPass(true, false, false, &view, &settings);
    list.BeginCell(&entry, false);
    list.SetCurrentViewingGroup(viewingGroup);
    s57::CSymbology symbology(1, true, 5, false, 1, viewingGroup, {}, L"", nullptr);
    // The tests pass 5 for lights, 6 for rocks, 13 for soundings and 19 for wrecks. The viewing
    // group is set on the list and in the symbology alike.
    s57::FindConditionalProcedure(procedure)(list, feature, symbology);
    SDrawn drawn;
    view.PointPos(drawn.at, centre);
    for (const auto* o = list.Staging().symbols.head; o; o = o->next) {
      drawn.symbols.push_back(o->symbol ? Narrow(o->symbol->Name()) : "none");
      drawn.rotations.push_back(o->rotation);
    }
    for (const auto* o = list.Staging().texts.head; o; o = o->next)
      drawn.texts.push_back(Narrow(o->text));
    for (const auto* o = list.Staging().lines.head; o; o = o->next)
      drawn.lines.push_back(o);
    for (const auto* o = list.Staging().soundingSymbols.head; o; o = o->next) {
      // One depth is drawn as several symbols, so names with the same depth are joined: 3.2 m
      // collects SOUNDS13 and SOUNDS52 under 320. Rounding to whole centimetres keeps a depth held
      // as 3.1999 from landing on 319.
      std::string& s = drawn.soundings[std::lround(list.ObjectDepths().at(o).GetMetres() * 100)];
      s += (s.empty() ? "" : " ") + Narrow(o->symbol->Name());
    }
    for (const auto* o = list.Staging().numbers.head; o; o = o->next)
      drawn.numbers[std::lround(list.ObjectDepths().at(o).GetMetres() * 100)] = o->layout.digits;
    // The lines are read before the list goes: keep copies.
    for (auto& line : drawn.lines)
      line = new CDrawingList::CLineObject(*line);
    return drawn;
  }

  static sencstatetest::CTestSenc* senc;
  static std::shared_ptr<s57::CPresentationLibrary> library;
  s57::CChartDisplaySettings settings;
};

sencstatetest::CTestSenc* DangerSenc::senc = nullptr;
std::shared_ptr<s57::CPresentationLibrary> DangerSenc::library;

// The screen bearing (degrees from up, clockwise) from a pixel to the far
// end of a line, and its length in pixels.
double BearingFrom(const plat::gdi::PointF& at, const CDrawingList::CLineObject& line, double* length = nullptr) {
  const plat::gdi::PointF& a = line.points.front();
  const plat::gdi::PointF& b = line.points.back();
  // The end farther from the light counts, so the result is the same whichever way the leg was
  // staged.
  const plat::gdi::PointF far =
      std::hypot(a.X - at.X, a.Y - at.Y) > std::hypot(b.X - at.X, b.Y - at.Y) ? a : b;
  if (length)
    *length = std::hypot(far.X - at.X, far.Y - at.Y);
  // The arguments are swapped and Y is turned round since screen Y grows downwards, which gives
  // degrees clockwise from up. On the left side atan2 yields negative angles: 10 pixels straight
  // left is -90, returned as 270.
  double bearing = std::atan2(far.X - at.X, at.Y - far.Y) * 180.0 / std::numbers::pi;
  return bearing < 0 ? bearing + 360.0 : bearing;
}

// Deletes the lines that Draw copied. A local of this type in the loop body frees them on each way
// out, the continue statements and a failed ASSERT included. It must not be copied, as both copies
// would delete the same lines.
struct SLines {
  std::vector<const CDrawingList::CLineObject*> lines;
  ~SLines() {
    for (auto* l : lines)
      delete l;
  }
};

// The lights are split by category first, then by whether they have a text: one flood, one strip,
// one directional, one without text and six with one text each, 1 + 1 + 1 + 1 + 6 = 10.
TEST_F(DangerSenc, TheTenLightsOfChart1CellPRS) {
  plat::locale::CScopedLocale english(plat::locale::EnglishUS());
  ForCell(L"AA5C1PRS", [&](const s57::CCellDirectoryEntry& cell, const std::vector<const s57::CFeature*>& features) {
    const s57::CCellDirectoryEntry* entry = &cell;
    std::multiset<std::string> texts;
    size_t lights = 0, flood = 0, strip = 0, directional = 0, magenta = 0;
    for (const s57::CFeature* f : features) {
      if (f->ObjectCode() != kLights)
        continue;
      ++lights;
      SDrawn d = Draw(*entry, *f, 5, 27070);
      SLines keep{d.lines};
      s57::CAttributeValueList catlit;
      f->GetAttributeList(kCatlit, catlit);
      if (catlit.Contains(8)) {
        ++flood;
        EXPECT_EQ(d.symbols, std::vector<std::string>{"LIGHTS82"});
        continue;
      }
      if (catlit.Contains(9)) {
        ++strip;
        EXPECT_EQ(d.symbols, std::vector<std::string>{"LIGHTS81"});
        continue;
      }
      if (catlit.Contains(1)) {
        ++directional;
        // ASSERT, as the next lines index the element; when it fails it leaves the whole lambda,
        // not just this light.
        ASSERT_EQ(d.lines.size(), 1u);
        double length = 0;
        // ORIENT is 265 and the leg is drawn the opposite way, 265 - 180 = 85.
        EXPECT_NEAR(BearingFrom(d.at, *d.lines[0], &length), 85.0, 1.0);
        // 185.2 m on the ground at 1:10,000, the Mercator view's pixels
        // being true to scale at the light.
        EXPECT_NEAR(length, 185.2 / (kScale * kPixelMetres96), 2.0);
        EXPECT_EQ(d.lines[0]->colour1, kChblk);
        EXPECT_EQ(d.symbols, std::vector<std::string>{"LIGHTS13"});
        ASSERT_EQ(d.rotations.size(), 1u);
        EXPECT_NEAR(d.rotations[0], 85.0, 1.0);
        EXPECT_EQ(d.texts, (std::vector<std::string>{"265 deg", "Dir Q W 6.0s 12.0m 0.1M"}));
        continue;
      }
      if (d.texts.empty()) {
        ++magenta;
        EXPECT_EQ(d.symbols, std::vector<std::string>{"LITDEF11"});
        continue;
      }
      EXPECT_EQ(d.texts.size(), 1u);
      texts.insert(d.texts.front());
    }
    EXPECT_EQ(lights, 10u);
    EXPECT_EQ(flood, 1u);
    EXPECT_EQ(strip, 1u);
    EXPECT_EQ(directional, 1u);
    EXPECT_EQ(magenta, 1u);
    // A multiset keeps the order of the features out of the comparison, yet still notices a text
    // that comes twice.
    EXPECT_EQ(texts, (std::multiset<std::string>{"Fl(3) G 12.0s", "Fl W 5.0s", "Fl R 3.0s", "R", "G", "Y"}));
  });
}

TEST_F(DangerSenc, TheHarbourLightsFlaresTextsAndSectors) {
  plat::locale::CScopedLocale english(plat::locale::EnglishUS());
  ForCell(L"US5HA24M", [&](const s57::CCellDirectoryEntry& cell, const std::vector<const s57::CFeature*>& features) {
    const s57::CCellDirectoryEntry* entry = &cell;
    // The checks in the loop run only for lights that match, so each flag proves that its light
    // was met at all.
    bool red = false, morse = false, redSector = false, greenSector = false;
    for (const s57::CFeature* f : features) {
      if (f->ObjectCode() != kLights)
        continue;
      SDrawn d = Draw(*entry, *f, 5, 27070);
      SLines keep{d.lines};
      double s1 = 0, s2 = 0, range = 0;
      // Both limits must be present for a sector; with one of them missing the light is expected
      // to behave like one without sectors.
      const bool sector = f->GetAttributeDouble(136, s1) && f->GetAttributeDouble(137, s2);
      if (!sector) {
        if (std::find(d.texts.begin(), d.texts.end(), "Fl R 4.0s 3.0m") != d.texts.end()) {
          red = true;
          EXPECT_EQ(d.symbols, std::vector<std::string>{"LIGHTS11"});
          EXPECT_FLOAT_EQ(d.rotations.at(0), 135.0f);
        }
        morse |= std::find(d.texts.begin(), d.texts.end(), "Mo(A) W 8.0s") != d.texts.end();
        continue;
      }
      EXPECT_TRUE(d.symbols.empty());
      EXPECT_TRUE(d.texts.empty());
      if (s1 == 333 && s2 == 142 && f->GetAttributeDouble(178, range) && range == 7) {
        redSector = true;
        ASSERT_EQ(d.lines.size(), 4u);
        EXPECT_NEAR(BearingFrom(d.at, *d.lines[0]), 153.0, 1.0);
        EXPECT_NEAR(BearingFrom(d.at, *d.lines[1]), 322.0, 1.0);
        EXPECT_EQ(d.lines[2]->colour1, kOutlw);
        EXPECT_EQ(d.lines[3]->colour1, kLitrd);
      }
      if (s1 == 40 && s2 == 48) {
        greenSector = true;
        ASSERT_EQ(d.lines.size(), 4u);
        EXPECT_EQ(d.lines[3]->colour1, kLitgn);
      }
    }
    EXPECT_TRUE(red);
    EXPECT_TRUE(morse);
    EXPECT_TRUE(redSector);
    EXPECT_TRUE(greenSector);
  });
}

TEST_F(DangerSenc, TheSoundingsOfChart1CellHIOBySafetyDepthAndUnit) {
  ForCell(L"AA5C1HIO", [&](const s57::CCellDirectoryEntry& cell, const std::vector<const s57::CFeature*>& features) {
    const s57::CCellDirectoryEntry* entry = &cell;
    settings.SetViewingGroup(33010, true);
    std::map<long, std::string> at30, at5;
    std::map<long, std::wstring> feet;
    for (const s57::CFeature* f : features) {
      if (f->ObjectCode() != kSoundg || f->Geometry() != s57::FG_Sounding)
        continue;
      // Soundings are a set of points with no single position, so their bounding box gives Draw
      // the centre and the wider scale.
      const pvc::CGeoRect bounds = static_cast<const s57::CFeature_Sounding*>(f)->Soundings()->BoundingRect();
      // Set again for each feature, as the turn before leaves 5 m and feet behind.
      settings.SafetyDepthMetres = pvc::CDistance::Metres(30.0);
      settings.DepthDisplayUnits = s57::CChartDisplaySettings::kEcdisUnits;
      // merge adds only depths not yet there, so for a depth found in several features the first
      // one's symbols stay.
      at30.merge(Draw(*entry, *f, 13, 33010, &bounds).soundings);
      settings.SafetyDepthMetres = pvc::CDistance::Metres(5.0);
      at5.merge(Draw(*entry, *f, 13, 33010, &bounds).soundings);
      settings.DepthDisplayUnits = pvc::DistanceUnits::Feet;
      feet.merge(Draw(*entry, *f, 13, 33010, &bounds).numbers);
    }
    // 3.2 m is shallower than 30 m and so uses the SOUNDS names, 13 for the 3 and 52 for the
    // tenths. A depth that was not drawn would be inserted as an empty string and fail the
    // comparison.
    EXPECT_EQ(at30[320], "SOUNDS13 SOUNDS52");
    EXPECT_EQ(at30[670], "SOUNDS16 SOUNDS57");
    EXPECT_EQ(at30[-50], "SOUNDSA1 SOUNDS10 SOUNDS55");
    // That sounding set's own TECSOU adds the bracket.
  EXPECT_EQ(at5[820], "SOUNDGB1 SOUNDG18 SOUNDG52");
    // 3.2 m is about 10.499 feet, shown in whole feet as 10.
    EXPECT_EQ(feet[320], L"10");
    // Soundings off: nothing.
    settings.SetViewingGroup(33010, false);
    for (const s57::CFeature* f : features)
      if (f->ObjectCode() == kSoundg && f->Geometry() == s57::FG_Sounding) {
        const pvc::CGeoRect bounds = static_cast<const s57::CFeature_Sounding*>(f)->Soundings()->BoundingRect();
        EXPECT_TRUE(Draw(*entry, *f, 13, 33010, &bounds).soundings.empty());
      }
  });
}

// Neither wreck is an isolated danger: the drying one (CATWRK 5, WATLEV 2)
// draws WRECKS01, the covering one (CATWRK 1, WATLEV 3) WRECKS04. The 14
// rocks awash lie where the builder's least non-drying depth ("mnldep") is
// 0.00, shallower than the safety contour: with the isolated dangers in
// shallow water shown (the default) each is ISODGR01, not UWTROC04.
TEST_F(DangerSenc, TheHarbourWrecksAndRocksAwash) {
  ForCell(L"US5HA24M", [&](const s57::CCellDirectoryEntry& cell, const std::vector<const s57::CFeature*>& features) {
    const s57::CCellDirectoryEntry* entry = &cell;
    std::map<std::string, size_t> wrecks, rocks;
    for (const s57::CFeature* f : features) {
      if (f->Geometry() != s57::FG_Point)
        continue;
      int32_t catwrk = 0, watlev = 0;
      double valsou = -1;
      f->GetAttributeInt(kCatwrk, catwrk);
      f->GetAttributeInt(kWatlev, watlev);
      if (f->ObjectCode() == kWrecks) {
        const SDrawn d = Draw(*entry, *f, 19, 34050);
        // The key joins category, water level and first symbol, as in 5/2 WRECKS01, so the final
        // comparison also catches a wreck of another kind.
        ++wrecks[std::to_string(catwrk) + "/" + std::to_string(watlev) + " " + (d.symbols.empty() ? "" : d.symbols[0])];
      } else if (f->ObjectCode() == kUwtroc && f->GetAttributeDouble(kValsou, valsou) && valsou == 0 && watlev == 5) {
        const SDrawn d = Draw(*entry, *f, 6, 34050);
      std::wstring least;
      EXPECT_TRUE(f->FindAttribute(s57::kAttrLeastDryingFreeDepth, least));
      EXPECT_EQ(least, L"0.00");
        ++rocks[d.symbols.empty() ? "" : d.symbols[0]];
      // Switched off for one drawing and then back on, as later features are drawn with the same
      // settings. The off: prefix keeps the two counts apart, so 14 rocks give two entries of 14.
      settings.ShowIsolatedDangersInShallowWater = false;
      const SDrawn off = Draw(*entry, *f, 6, 34050);
      settings.ShowIsolatedDangersInShallowWater = true;
      ++rocks[off.symbols.empty() ? "off: none" : "off: " + off.symbols[0]];
      }
    }
    EXPECT_EQ(wrecks, (std::map<std::string, size_t>{{"5/2 WRECKS01", 1}, {"1/3 WRECKS04", 1}}));
    EXPECT_EQ(rocks, (std::map<std::string, size_t>{{"ISODGR01", 14}, {"off: UWTROC04", 14}}));
  });
}

} // namespace light_danger_sample_test
