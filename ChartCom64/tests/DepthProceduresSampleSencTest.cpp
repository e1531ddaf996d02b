// The depth procedures on the sample cells as the importer's tool installs
// them into a SENC and the SDK reads them back, drawn through the drawing
// list with the SDK's edition 4.0 library: the depth texts of US5HA24M's
// contour edges, its coverage, compilation scale and overscale factors, the
// safety contour as one line along the depth areas, and the overscale
// pattern on a made-up SENC of two compilation scales. The pictures (96 dpi)
// are written when QV_PORTRAYAL_PICTURES names a folder.
#include "portrayal/ChartDisplaySettings.h"
#include "portrayal/ConditionalSubProcedures.h"
#include "portrayal/DrawObjectRendering.h"
#include "portrayal/DrawingList.h"
#include "preslib/PresentationLibrary.h"
#include "preslib/SymbolDB.h"
#include "senc/Senc.h"
#include "senc/SencIterator.h"

#include <plat/Text.h>
#include <plat/gdi/Bitmap.h>
#include <qvx/ProgressMonitor.h>
#include <s57/model/Cell.h>
#include <s57/model/FeatureGeometry.h>
#include <s57/store/CellDirectory.h>
#include <vc/GeoPix_MercatorWGS84.h>

#include <gtest/gtest.h>

#include "SampleSencCellTestSupport.h"
#include "SencIteratorTestSupport.h"
#include "SymbolCanvasTestSupport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace depth_procedures_sample_test {

using s57::CDrawingList;

constexpr uint32_t kDepcnt = 43;
constexpr uint16_t kValdco = 174;
constexpr int32_t kDepsc = 49;
constexpr double kPixelMetres96 = 0.0254 / 96.0;

// A palette of the library as the surface's 0x00RRGGBB table.
std::array<uint32_t, 256> ColourTable(const s57::CPresentationLibrary& library, int palette) {
  std::array<uint32_t, 256> table{};
  for (size_t k = 0; k < 256; ++k) {
    const uint32_t bgr = library.GetColourTable(palette).Colour(k);
    table[k] = (bgr & 0xFFu) << 16 | (bgr & 0xFF00u) | (bgr >> 16 & 0xFFu);
  }
  return table;
}

// A Mercator view at 96 dpi and the scale over the middle of the extent, as
// large as the extent at that scale (at most maxSide pixels a side).
std::unique_ptr<vc::CGeoPix_MercatorWGS84> View96Over(const pvc::CGeoRect& r, uint32_t scale, int maxSide = 1800) {
  auto view = std::make_unique<vc::CGeoPix_MercatorWGS84>();
  view->SetPixelSizeMetres(pvc::CDistance::Metres(kPixelMetres96));
  view->SetSize({1000, 1000});
  view->SetDisplayScale(scale, {-1, -1});
  const pvc::CGeoPoint middle((double(r.latN) + r.latS) * 0.5e-7, (double(r.lonE) + r.lonW) * 0.5e-7);
  view->SetPosition(middle, {-1, -1});
  plat::gdi::PointF sw, ne;
  view->PointPos(sw, pvc::CGeoPos(r.latS, r.lonW));
  view->PointPos(ne, pvc::CGeoPos(r.latN, r.lonE));
  const int w = std::clamp(int(std::ceil(std::fabs(ne.X - sw.X))) + 8, 64, maxSide);
  const int h = std::clamp(int(std::ceil(std::fabs(sw.Y - ne.Y))) + 8, 64, maxSide);
  view->SetSize({w, h});
  view->SetPosition(middle, {-1, -1});
  return view;
}

// The scale at which the extent fills about the pixels at 96 dpi.
uint32_t ScaleToFit(const pvc::CGeoRect& r, int pixels) {
  auto view = View96Over(r, 10000, 100000);
  const plat::gdi::Size size = view->GetSize();
  return uint32_t(std::lround(10000.0 * std::max(size.Width, size.Height) / pixels));
}

// Where a picture looks: the scale (0: the depth areas fitted into the
// picture), centred on the cell or on its deepest depth area.
struct SPictureView {
  uint32_t scale = 0;
  bool onDeepest = false;
  int maxSide = 1800;
  // The drying depth areas fitted into the picture (scale 0).
  bool onDrying = false;
  // Whether every end of the safety contour must meet another inside the
  // view (not for the Chart 1 panels, whose depth areas end at panel
  // frames).
  bool joined = true;
};

// What a picture is drawn with.
struct SDepthSettings {
  int32_t zones = s57::CChartDisplaySettings::kTwoDepthZones;
  double shallow = 2, safety = 30, deep = 30;
};

s57::CChartDisplaySettings DrawingSettings(const SDepthSettings& depths) {
  s57::CChartDisplaySettings settings;
  settings.DateMode = s57::CChartDisplaySettings::kIgnoreDates;
  settings.NumDepthZones = depths.zones;
  settings.ShallowContourMetres = pvc::CDistance::Metres(depths.shallow);
  settings.SafetyContourMetres = pvc::CDistance::Metres(depths.safety);
  settings.SafetyDepthMetres = pvc::CDistance::Metres(depths.safety);
  settings.DeepContourMetres = pvc::CDistance::Metres(depths.deep);
  settings.VeryShallowContourMetres = pvc::CDistance::Metres(1);
  settings.SlightlyShallowContourMetres = pvc::CDistance::Metres(std::min(5.0, depths.safety));
  settings.SlightlyDeepContourMetres = pvc::CDistance::Metres(std::max(15.0, depths.safety));
  settings.VeryDeepContourMetres = pvc::CDistance::Metres(std::max(50.0, depths.deep));
  for (const int32_t group : {23010, 33020, 33021, 33022})
    settings.SetViewingGroup(group, true);
  return settings;
}

// A whole pass of one band: each cell begun and its features added, the
// band finished; then the layers drawn on a canvas of the palette.
struct SBandCell {
  const s57::CCellDirectoryEntry* entry;
  std::vector<const s57::CFeature*> features;
};

std::unique_ptr<s57test::SCanvas> DrawBand(CDrawingList& list, const geo::CGeoPix& view,
                                           const s57::CChartDisplaySettings& settings,
                                           const std::vector<SBandCell>& cells, const std::array<uint32_t, 256>& table,
                                           uint16_t productAndUsage) {
  list.SetFontSizeValue(1.0);
  list.BeginPass(false, false, false, &view, &settings);
  list.SetPatternOrigins({0, 0}, list.Pass().symbolResolution);
  for (const SBandCell& cell : cells) {
    list.BeginCell(cell.entry, false);
    for (const s57::CFeature* f : cell.features)
      list.AddFeature(*f);
  }
  list.FinishBand(productAndUsage, 0, view.ViewportRect(), true);
  const plat::gdi::Size size = view.GetSize();
  auto canvas = std::make_unique<s57test::SCanvas>(size.Width, size.Height, &table);
  canvas->graphics->Clear(0xFF000000u | table[21]); // "NODTA"
  canvas->graphics->SetSmoothingMode(plat::gdi::SmoothingMode::AntiAlias);
  s57::CDrawSurfaceLayer layer(*canvas->surface);
  list.DrawLayers(layer);
  return canvas;
}

void SavePicture(s57test::SCanvas& canvas, const std::string& name) {
  const char* folder = std::getenv("QV_PORTRAYAL_PICTURES");
  if (!folder)
    return;
  const std::string path = (std::filesystem::path(folder) / name).string();
  EXPECT_EQ(canvas.Snapshot()->SavePng(path), plat::gdi::Status::Ok) << path;
}

// The layer entries' objects of a kind that pass the test.
template <class T, class Test>
size_t CountInLayers(CDrawingList& list, CDrawingList::TList<T> CDrawingList::CListSet::*chain, const Test& test) {
  size_t n = 0;
  for (int i = 0; i < list.LayerCount(); ++i)
    for (const T* o = (list.LayerEntry(size_t(i)).lists.*chain).head; o; o = o->next)
      n += test(*o) ? 1 : 0;
  return n;
}

// The distance in pixels from the point to the nearest side of the rings.
double DistanceToRings(const CPixelPolygons& rings, const plat::gdi::PointF& p) {
  double best = 1e30;
  size_t first = 0;
  for (const int32_t n : rings.m_counts) {
    if (n < 2 || first + size_t(n) > rings.m_points.size())
      break;
    for (size_t k = 0; k < size_t(n); ++k) {
      const plat::gdi::Point a = rings.m_points[first + k];
      const plat::gdi::Point b = rings.m_points[first + (k + 1) % size_t(n)];
      const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y, length = dx * dx + dy * dy;
      const double t = length > 0 ? std::clamp(((p.X - a.X) * dx + (p.Y - a.Y) * dy) / length, 0.0, 1.0) : 0.0;
      best = std::min(best, std::hypot(a.X + t * dx - p.X, a.Y + t * dy - p.Y));
    }
    first += size_t(n);
  }
  return best;
}

// The ends of the safety contour's runs in pixels that meet no other end
// (within 1.5 pixels) and lie more than 3 pixels inside the view and off
// the cell's data limit (its coverage rings in pixels).
size_t LooseSafetyContourEnds(CDrawingList& list, const plat::gdi::Size& size, const CPixelPolygons& limit) {
  std::vector<plat::gdi::PointF> ends;
  for (int i = 0; i < list.LayerCount(); ++i)
    for (const CDrawingList::CLineObject* o = list.LayerEntry(size_t(i)).lists.edgeLines.head; o; o = o->next) {
      if (o->colour1 != kDepsc)
        continue;
      size_t first = 0;
      for (const int32_t n : o->runs) {
        if (n >= 2 && first + size_t(n) <= o->points.size()) {
          ends.push_back(o->points[first]);
          ends.push_back(o->points[first + size_t(n) - 1]);
        }
        first += size_t(std::max(n, 0));
      }
    }
  size_t loose = 0;
  for (size_t i = 0; i < ends.size(); ++i) {
    const plat::gdi::PointF& p = ends[i];
    if (p.X < 3 || p.Y < 3 || p.X > float(size.Width - 3) || p.Y > float(size.Height - 3))
      continue;
    if (DistanceToRings(limit, p) < 3)
      continue;
    bool met = false;
    for (size_t j = 0; j < ends.size() && !met; ++j)
      met = j != i && std::hypot(ends[j].X - p.X, ends[j].Y - p.Y) < 1.5f;
    loose += met ? 0 : 1;
  }
  return loose;
}

class DepthSenc : public testing::Test {
protected:
  static void SetUpTestSuite() {
    senc = sample_senc_test::NewSampleSenc("qv_depth_samples", true);
    qvx::CProgressMonitor monitor;
    library = std::make_shared<s57::CPresentationLibrary>(8, monitor, 0, L"");
  }
  static void TearDownTestSuite() {
    delete senc;
    senc = nullptr;
    library.reset();
  }

  // The cell's discrete features as the SENC's spatial iterator gives
  // them, or every feature of the cell.
  static void ForCell(const std::wstring& name, const sample_senc_test::CellFunction& f, bool allFeatures = false) {
    EXPECT_TRUE(sample_senc_test::ForSampleCell(*senc, name, f, allFeatures)) << plat::text::ToUtf8(name);
  }

  // Draws the cell at the scale and writes its picture; checks that the
  // safety contour is drawn and joins up.
  static void DepthPicture(const std::wstring& cell, const SPictureView& where, const SDepthSettings& depths,
                           int palette, const std::string& name) {
    ForCell(cell, [&](const s57::CCellDirectoryEntry& entry, const std::vector<const s57::CFeature*>& features) {
      double deepest = -1;
      pvc::CGeoRect deepestBounds, depthBounds, dryingBounds;
      for (const s57::CFeature* f : features) {
        if (f->ObjectCode() != s57::kClassDepthArea || f->Geometry() != s57::FG_Area)
          continue;
        const pvc::CGeoRect b = static_cast<const s57::CFeature_Area*>(f)->Rings()->Bounds();
        depthBounds = depthBounds.IsEmpty() ? b : depthBounds.Union(b);
        const double d = s57::ObjectDepth(*f).value_or(-1);
        if (d < 0)
          dryingBounds = dryingBounds.IsEmpty() ? b : dryingBounds.Union(b);
        if (d > deepest) {
          deepest = d;
          deepestBounds = b;
        }
      }
      const pvc::CGeoRect& fitted = where.onDrying ? dryingBounds : depthBounds;
      const uint32_t scale = where.scale ? where.scale : ScaleToFit(fitted, where.maxSide - 100);
      const pvc::CGeoRect& centre = where.onDeepest ? deepestBounds : where.scale ? entry.extent : fitted;
      const auto view = View96Over(centre, scale, where.maxSide);
      if (where.onDeepest) {
        // A picture of the full size round the deepest area.
        view->SetSize({where.maxSide, where.maxSide});
        view->SetPosition(pvc::CGeoPoint((double(centre.latN) + centre.latS) * 0.5e-7,
                                         (double(centre.lonE) + centre.lonW) * 0.5e-7),
                          {-1, -1});
      }
      const s57::CChartDisplaySettings settings = DrawingSettings(depths);
      CDrawingList list;
      list.SetPresentationLibraries({library, nullptr});
      auto canvas = DrawBand(list, *view, settings, {{&entry, features}}, ColourTable(*library, palette),
                             entry.identifier.productAndUsage);
      const size_t contour =
          CountInLayers(list, &CDrawingList::CListSet::edgeLines, [](const auto& o) { return o.colour1 == kDepsc; });
      const s57::CPresLibSymbol* diamond = s57::FindPattern(s57::SymbolArea::DIAMOND1, library->AreaSymbols());
      const size_t diamonds =
          CountInLayers(list, &CDrawingList::CListSet::fills, [&](const auto& o) { return o.pattern == diamond; });
      const size_t labels = CountInLayers(list, &CDrawingList::CListSet::soundingSymbols, [](const auto&) { return true; });
      CPixelPolygons limit;
      for (const s57::CFeature* f : features)
        if (f->IsCoverage())
          if (const CDrawingList::CPixelArea* rings =
                  list.PixelAreaFor(*static_cast<const s57::CFeature_Area*>(f)->Rings())) {
            limit.m_points.insert(limit.m_points.end(), rings->polygons.m_points.begin(), rings->polygons.m_points.end());
            limit.m_counts.insert(limit.m_counts.end(), rings->polygons.m_counts.begin(), rings->polygons.m_counts.end());
          }
      const size_t loose = LooseSafetyContourEnds(list, view->GetSize(), limit);
      std::printf("%s at 1:%u: %zu safety contour edges (%zu loose ends inside the view), %zu shallow patterns, %zu "
                  "label symbols; deepest depth area from %.1f m\n",
                  name.c_str(), scale, contour, loose, diamonds, labels, deepest);
      // A safety contour where some depth area lies at or below it.
      EXPECT_EQ(contour > 0, deepest >= depths.safety) << name;
      if (where.joined) {
        EXPECT_EQ(loose, 0u) << name;
      }
      EXPECT_GT(diamonds, 0u) << name;
      EXPECT_GT(labels, 0u) << name;
      SavePicture(*canvas, name);
    });
  }

  static sencstatetest::CTestSenc* senc;
  static std::shared_ptr<s57::CPresentationLibrary> library;
};

sencstatetest::CTestSenc* DepthSenc::senc = nullptr;
std::shared_ptr<s57::CPresentationLibrary> DepthSenc::library;

// Each of US5HA24M's 166 depth contours has its edges' depth texts as the
// cell builder wrote them: one text and one mid point an edge, the edge's
// own value that of a contour on it.
TEST_F(DepthSenc, TheHarbourContoursEdgeDepthTextsReadBack) {
  ForCell(L"US5HA24M", [&](const s57::CCellDirectoryEntry&, const std::vector<const s57::CFeature*>& features) {
    size_t contours = 0, edges = 0;
    for (const s57::CFeature* f : features) {
      if (f->ObjectCode() != kDepcnt || f->Geometry() != s57::FG_Line)
        continue;
      ++contours;
      double valdco = 0;
      f->GetAttributeDouble(kValdco, valdco);
      for (const s57::CVector_Edge* edge : static_cast<const s57::CFeature_Line&>(*f).Edges()) {
        ++edges;
        size_t texts = 0, midPoints = 0;
        for (const auto& [code, value] : edge->Attributes().Pairs()) {
          texts += code == s57::kAttrEdgeDepths;
          midPoints += code == s57::kAttrMidPoint;
        }
        EXPECT_EQ(texts, 1u);
        EXPECT_EQ(midPoints, 1u);
        const std::optional<s57::SEdgeDepthInfo> info = s57::EdgeDepthInfo(*edge);
        ASSERT_TRUE(info.has_value());
        // The edge's value is one of the contours on it (0.1 m in the text).
        EXPECT_NEAR(info->contour, valdco, 0.051) << "FIDN " << f->Foid().fidn;
        EXPECT_TRUE(info->flagX);
      }
    }
    EXPECT_EQ(contours, 166u);
    EXPECT_GE(edges, contours);
  });
}

TEST_F(DepthSenc, HarbourCoverageBoundaryNoCoverageAndOverscaleFactors) {
  ForCell(L"US5HA24M", [&](const s57::CCellDirectoryEntry& entry, const std::vector<const s57::CFeature*>& features) {
    ASSERT_EQ(entry.compilationScale, 15000u);
    const s57::CPresLibSymbol* boundary = s57::FindLineStyle(s57::SymbolLine::SCLBDY51, library->LineSymbols());
    ASSERT_NE(boundary, nullptr);
    // The factor the chart draw reports: the data's scale over the view's,
    // none up to 1.05.
    const auto factor = [](uint32_t reference, uint32_t scale) -> std::optional<double> {
      const double q = double(reference) / double(scale);
      return reference == 0 || q <= 1.05 ? std::nullopt : std::optional<double>(q);
    };
    const std::map<uint32_t, std::optional<double>> expected = {
        {7500, 2.0}, {8000, 1.875}, {14500, std::nullopt}, {15000, std::nullopt}, {40000, std::nullopt}};
    for (const auto& [scale, wanted] : expected) {
      s57::CChartDisplaySettings settings = DrawingSettings({});
      const auto view = View96Over(entry.extent, scale);
      CDrawingList list;
      list.SetPresentationLibraries({library, nullptr});
      auto canvas = DrawBand(list, *view, settings, {{&entry, features}}, ColourTable(*library, 1),
                             entry.identifier.productAndUsage);
      EXPECT_TRUE(list.GetNoCoverageFlag()) << "its CATCOV 2 area, at 1:" << scale;
      // The whole cell in view: its coverage boundary, the data limit, is
      // drawn in the scale boundary style.
      if (scale == 40000) {
        EXPECT_GT(CountInLayers(list, &CDrawingList::CListSet::edgeLines,
                                [&](const auto& o) { return o.complex && o.lineStyle == boundary; }),
                  30u);
      }
      EXPECT_EQ(factor(list.OverscaleReferenceScale(), scale), wanted) << scale;
      // One coverage record alone never shows the overscale pattern.
      s57test::SCanvas blank(view->GetSize().Width, view->GetSize().Height, &s57test::DraftDayColours());
      s57::CDrawSurfaceLayer layer(*blank.surface);
      list.DrawOverscaleIndication(layer);
      EXPECT_EQ(blank.Count([](int, int) { return true; }), 0) << scale;
      SavePicture(*canvas, "US5HA24M_coverage_" + std::to_string(scale) + ".png");
    }
    // Every feature of the cell: the SENC's spatial iterator leaves out
    // coverage areas other than CATCOV 1.
  }, true);
}

TEST_F(DepthSenc, HarbourInTwoFourAndEightZones) {
  DepthPicture(L"US5HA24M", {15000}, {s57::CChartDisplaySettings::kTwoDepthZones, 2, 30, 30}, 1,
               "US5HA24M_two_zones_30m_day.png");
  DepthPicture(L"US5HA24M", {15000}, {s57::CChartDisplaySettings::kFourDepthZones, 2, 10, 20}, 1,
               "US5HA24M_four_zones_day.png");
  DepthPicture(L"US5HA24M", {15000}, {s57::CChartDisplaySettings::kEightDepthZones, 2, 10, 20}, 1,
               "US5HA24M_eight_zones_day.png");
}

TEST_F(DepthSenc, ApproachesInTwoFourAndEightZonesByDayAndNight) {
  for (const auto& [palette, word] : {std::pair{1, "day"}, std::pair{4, "night"}}) {
    DepthPicture(L"US4MD81M", {80000, true, 1200}, {s57::CChartDisplaySettings::kTwoDepthZones, 2, 30, 30}, palette,
                 std::string("US4MD81M_two_zones_30m_") + word + ".png");
    DepthPicture(L"US4MD81M", {80000, true, 1200}, {s57::CChartDisplaySettings::kFourDepthZones, 2, 10, 20}, palette,
                 std::string("US4MD81M_four_zones_") + word + ".png");
    DepthPicture(L"US4MD81M", {80000, true, 1200}, {s57::CChartDisplaySettings::kEightDepthZones, 2, 10, 20}, palette,
                 std::string("US4MD81M_eight_zones_") + word + ".png");
  }
}

TEST_F(DepthSenc, ChartOneDepthPanelsInTwoAndFourZones) {
  // The depth areas fitted into the picture: AA5C1HIO's depth panels fill
  // it; AA4C1XMS's lie among its other panels, whose frames end their
  // contours.
  for (const auto& [cell, panels] : {std::pair{L"AA5C1HIO", SPictureView{0, false, 1800}},
                                     std::pair{L"AA4C1XMS", SPictureView{0, false, 1200, false, false}}}) {
    const std::string name = plat::text::ToUtf8(cell);
    DepthPicture(cell, panels, {s57::CChartDisplaySettings::kTwoDepthZones, 2, 30, 30}, 1, name + "_two_zones.png");
    DepthPicture(cell, panels, {s57::CChartDisplaySettings::kFourDepthZones, 2, 10, 20}, 1, name + "_four_zones.png");
  }
}

// With the draft library a contour label of 100 m or more is drawn with
// QUESMRK1 in place of the SAFCON8x and SAFCON9x symbols the draft lacks.
TEST_F(DepthSenc, TheDraftLacksTheLabelSymbolsOfHundredsOfMetres) {
  const s57::CPresLibSymbol* question = s57::FindSymbol(s57::SymbolPoint::QUESMRK1, library->PointSymbols());
  ASSERT_NE(question, nullptr);
  const std::vector<s57::SymbolPoint> label = s57::ContourLabelSymbols(100.0);
  ASSERT_EQ(label.size(), 3u);
  EXPECT_EQ(s57::FindSymbol(label[0], library->PointSymbols()), question) << "SAFCON81";
  EXPECT_NE(s57::FindSymbol(label[1], library->PointSymbols()), question) << "SAFCON00 is in the draft";
  EXPECT_EQ(s57::FindSymbol(label[2], library->PointSymbols()), question) << "SAFCON90";
  for (const s57::SymbolPoint below : s57::ContourLabelSymbols(99.0))
    EXPECT_NE(s57::FindSymbol(below, library->PointSymbols()), question);
}

// A 1:15,000 cell inside a 1:60,000 one, both of one usage band, each with
// its coverage area carrying the compilation scale as the cell builder
// gives it: at 1:7,000 both are overscaled and the pattern covers both; at
// 1:20,000 only the 1:60,000 data outside the harbour cell is.
TEST(DepthProceduresSenc, OverscalePatternOnTwoCompilationScales) {
  using namespace senc_iterator_test;
  CMadeUpSenc made("qv_depth_overscale");
  const auto coverage = [](const pvc::CGeoRect& r, uint32_t fidn, const wchar_t* scale) {
    auto f = MakeCoverage(r, fidn);
    f->AppendAttributes({{s57::kAttrCompilationScale, scale}, {s57::kAttrOfficial, L"1"}});
    return f;
  };
  made.AddCell(sencstatetest::CTestSenc::Entry(L"AA4WIDE1", 0x0104, 50.10, 49.90, 0.30, -0.30, 60000),
               {{s57::CellVersion_Current, [&] { return FeatureList{coverage(Rect(50.10, 49.90, 0.30, -0.30), 1, L"60000")}; }}});
  const pvc::CGeoRect harbourCell = Rect(50.003, 49.997, 0.004, -0.004);
  made.AddCell(sencstatetest::CTestSenc::Entry(L"AA4HARB1", 0x0104, 50.003, 49.997, 0.004, -0.004, 15000),
               {{s57::CellVersion_Current, [&] { return FeatureList{coverage(harbourCell, 2, L"15000")}; }}});
  made.senc.SaveDirectory();
  const auto state = made.NewState();
  qvx::CProgressMonitor monitor;
  const auto library = std::make_shared<s57::CPresentationLibrary>(8, monitor, 0, L"");
  const s57::CPresLibSymbol* oversc = s57::FindPattern(s57::SymbolArea::OVERSC01, library->AreaSymbols());
  ASSERT_NE(oversc, nullptr);
  const auto table = ColourTable(*library, 1);

  for (const uint32_t scale : {7000u, 20000u}) {
    auto view = std::make_unique<vc::CGeoPix_MercatorWGS84>();
    view->SetPixelSizeMetres(pvc::CDistance::Metres(kPixelMetres96));
    view->SetSize({900, 700});
    view->SetDisplayScale(scale, {-1, -1});
    view->SetPosition(pvc::CGeoPoint(50.0, 0.0), {-1, -1});
    s57::CCellQuery query;
    query.bands.push_back({0x0104, 0});
    s57::CSencAreaInterest interest;
    state->RegisterInterest(interest, state);
    query.interest = &interest;
    std::vector<SBandCell> cells;
    std::vector<std::unique_ptr<s57::CCellDirectoryEntry>> entries;
    {
      s57::CSencSpatialIterator it(state, query);
      while (it.Next())
        for (s57::CSpatialIterator_Cells& c = it.Cells(); c.Next();) {
          entries.push_back(std::make_unique<s57::CCellDirectoryEntry>(c.Current()));
          SBandCell cell{entries.back().get(), {}};
          for (s57::CSpatialIterator_Features& f = c.Features(); f.Next();)
            cell.features.push_back(f.Current());
          cells.push_back(std::move(cell));
        }
      ASSERT_EQ(cells.size(), 2u);
      s57::CChartDisplaySettings settings = DrawingSettings({});
      CDrawingList list;
      list.SetPresentationLibraries({library, nullptr});
      auto canvas = DrawBand(list, *view, settings, cells, table, 0x0104);
      EXPECT_EQ(list.Coverage().records.size(), 2u) << scale;
      EXPECT_EQ(list.OverscaleReferenceScale(), 60000u) << scale;
      // Where the pattern lies: the pattern's own pixels against a canvas
      // drawn without it.
      s57test::SCanvas alone(900, 700, &table);
      s57::CDrawSurfaceLayer layer(*alone.surface);
      list.DrawOverscaleIndication(layer);
      plat::gdi::PointF nw, se;
      view->PointPos(nw, pvc::CGeoPos(harbourCell.latN, harbourCell.lonW));
      view->PointPos(se, pvc::CGeoPos(harbourCell.latS, harbourCell.lonE));
      // Inside the harbour cell by 4 pixels, outside it by 4.
      const auto within = [&](int x, int y, float by) {
        return x > nw.X + by && x < se.X - by && y > nw.Y + by && y < se.Y - by;
      };
      const int inside = alone.Count([&](int x, int y) { return within(x, y, 4.0f); });
      const int outside = alone.Count([&](int x, int y) { return !within(x, y, -4.0f); });
      std::printf("1:%u: overscale pattern pixels %d in the harbour cell, %d outside\n", scale, inside, outside);
      EXPECT_GT(outside, 1000) << scale;
      if (scale == 7000) {
        EXPECT_GT(inside, 100);
      } else {
        EXPECT_EQ(inside, 0);
      }
      SavePicture(*canvas, "OVERSC01_two_scales_" + std::to_string(scale) + ".png");
    }
    state->UnregisterInterest(interest);
  }
}

} // namespace depth_procedures_sample_test
