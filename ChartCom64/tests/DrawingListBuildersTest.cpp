// The builders of the drawing list: a shared edge styled once by the
// feature of higher priority whichever comes first, equal priorities giving
// one object each, double lines, pattern origins, symbols on lines only at
// their mid point, text groups of small texts, texts of sounding features,
// coverage overlaps, and each area vector and edge converted once per band.
#include "portrayal/ChartDisplaySettings.h"
#include "portrayal/DrawObjectGeometry.h"
#include "portrayal/DrawingList.h"

#include "DrawObjectTestSupport.h"

#include <qvtest/s57/SampleCellFeatures.h>
#include <s57/store/CellDirectory.h>
#include <s57/model/FeatureGeometry.h>
#include <s57/model/Vector_Sounding.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace draw_object_test {

using s57::CDrawingList;

constexpr uint16_t kDepare = 42;
constexpr uint16_t kMcovr = 302;
constexpr uint16_t kCoalne = 30;

template <class T> std::vector<T*> ChainOf(const CDrawingList::TList<T>& list) {
  std::vector<T*> out;
  for (T* o = list.head; o; o = o->next)
    out.push_back(o);
  return out;
}

// Two squares in pixels of the view, (100..200) and (200..300) x (50..150),
// sharing the edge along x = 200; and a line along the left square's outer
// edge.
class BuilderTest : public testing::Test {
protected:
  BuilderTest() : view(View96()), topology(*view) {
    topology.Node(2, 200, 50);
    topology.Node(3, 200, 150);
    topology.Edge(10, 2, {{100, 50}, {100, 150}}, 3);
    shared = topology.Edge(11, 3, {}, 2);
    topology.Edge(12, 2, {{300, 50}, {300, 150}}, 3);
    left = topology.Area(kDepare, {}, {{10}, {11}}, 1);
    right = topology.Area(kDepare, {}, {{12}, {11}}, 2);
    settings.SetTextGroup(10, true);
    settings.SetTextGroup(25, true);
    list.BeginPass(false, false, false, view.get(), &settings);
    list.BeginCell(nullptr, false);
  }

  void Style(const s57::CFeature& f, int priority, int colour) {
    list.SetCurrentPriority(priority);
    list.AddFeatureLines(f, 0, 1, colour);
    list.CommitFeature(&f, priority);
  }

  // The edge line objects along x = 200, committed or staged.
  std::vector<CDrawingList::CLineObject*> SharedEdgeLines() {
    std::vector<CDrawingList::CLineObject*> out;
    for (const auto* chain : {&list.EdgeLineList(), &list.Staging().edgeLines})
      for (auto* o : ChainOf(*chain))
        if (!o->points.empty() && std::all_of(o->points.begin(), o->points.end(), [](const plat::gdi::PointF& p) {
              return std::fabs(p.X - 200.0f) < 0.5f;
            }))
          out.push_back(o);
    return out;
  }

  std::unique_ptr<vc::CGeoPix_MercatorWGS84> view;
  CTopology topology;
  s57::CVector_Edge* shared = nullptr;
  vc::CRefPtr<s57::CFeature> left, right;
  s57::CChartDisplaySettings settings;
  CDrawingList list;
};

TEST_F(BuilderTest, ASharedEdgeTakesTheStyleOfTheHigherPriorityWhicheverComesFirst) {
  for (const bool highFirst : {false, true}) {
    list.BeginPass(false, false, false, view.get(), &settings);
    if (highFirst) {
      Style(*right, 5, 40);
      Style(*left, 3, 30);
    } else {
      Style(*left, 3, 30);
      Style(*right, 5, 40);
    }
    EXPECT_EQ(ChainOf(list.EdgeLineList()).size(), 3u) << highFirst;
    const auto lines = SharedEdgeLines();
    ASSERT_EQ(lines.size(), 1u) << highFirst;
    EXPECT_EQ(lines[0]->colour1, 40);
    EXPECT_EQ(lines[0]->priority, 5);
    EXPECT_EQ(list.EdgeConversions() % 3, 0u) << "each edge converted once per pass";
    // Settled at the end of the band: the shared edge drawn once, at 5.
    list.FinishBand(0x104, 0, view->ViewportRect(), false);
    size_t atFive = 0, atThree = 0;
    for (int i = 0; i < list.LayerCount(); ++i) {
      const auto n = ChainOf(list.LayerEntry(size_t(i)).lists.edgeLines).size();
      (list.LayerEntry(size_t(i)).priority == 5 ? atFive : atThree) += n;
    }
    EXPECT_EQ(atFive, 2u);
    EXPECT_EQ(atThree, 1u);
  }
}

TEST_F(BuilderTest, EqualPrioritiesInTwoColoursGiveTwoObjectsBothDrawn) {
  Style(*left, 4, 30);
  Style(*right, 4, 40);
  const auto lines = SharedEdgeLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]->colour1, 30);
  EXPECT_EQ(lines[1]->colour1, 40);
  EXPECT_EQ(lines[0]->points, lines[1]->points) << "the copy shares the converted points";
  EXPECT_EQ(list.EdgeConversions(), 3u);
  list.FinishBand(0x104, 0, view->ViewportRect(), false);
  ASSERT_EQ(list.LayerCount(), 1);
  EXPECT_EQ(ChainOf(list.LayerEntry(0).lists.edgeLines).size(), 4u);
  // A third of higher priority hides the copy and restyles the first.
  list.BeginPass(false, false, false, view.get(), &settings);
  Style(*left, 4, 30);
  Style(*right, 4, 40);
  list.SetCurrentPriority(6);
  list.AddEdgeLine(*shared, 0, 1, 50, 1);
  const auto after = SharedEdgeLines();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0]->colour1, 50);
  EXPECT_EQ(after[1]->colour1, CDrawingList::kNoColour);
  list.FinishBand(0x104, 0, view->ViewportRect(), false);
  size_t drawn = 0;
  for (int i = 0; i < list.LayerCount(); ++i)
    drawn += ChainOf(list.LayerEntry(size_t(i)).lists.edgeLines).size();
  EXPECT_EQ(drawn, 3u) << "the hidden copy is not drawn";
}

TEST_F(BuilderTest, ASharedDashedEdgeOfTwoAreasIsDrawnOnceInTheEdgesOwnDirection) {
  // Both areas dash their boundary alike (2 px), as two quality areas do;
  // the right square's ring runs its edges backwards, as a neighbour's does.
  const auto neighbour = topology.Area(kDepare, {}, {{12, 2}, {11, 2}}, 3);
  auto drawDashed = [&](const std::vector<const s57::CFeature*>& areas, bool edgeAlone) {
    list.BeginPass(false, false, false, view.get(), &settings);
    list.BeginCell(nullptr, false);
    list.SetCurrentPriority(4);
    for (const s57::CFeature* f : areas) {
      list.AddFeatureLines(*f, 1, 2, 25);
      list.CommitFeature(f, 4);
    }
    if (edgeAlone) {
      list.AddEdgeLine(*shared, 1, 2, 25, 1);
      list.CommitFeature(left.get(), 4);
    }
    list.FinishBand(0x104, 0, view->ViewportRect(), false);
    auto surface = std::make_unique<CBitmapLayerSurface>(400, 300, std::map<int32_t, uint32_t>{{25, 0x808080}});
    list.DrawLayers(*surface);
    return surface;
  };
  {
    list.BeginPass(false, false, false, view.get(), &settings);
    list.BeginCell(nullptr, false);
    Style(*left, 4, 25);
    Style(*neighbour, 4, 25);
    const auto staged = SharedEdgeLines();
    ASSERT_EQ(staged.size(), 2u);
    ASSERT_NE(staged[0]->wantedDirection, staged[1]->wantedDirection) << "the areas run the edge in opposite directions";
  }
  for (const auto& order : {std::vector<const s57::CFeature*>{left.get(), neighbour.get()},
                            std::vector<const s57::CFeature*>{neighbour.get(), left.get()}}) {
    const auto pair = drawDashed(order, false);
    size_t sharedDrawn = 0;
    for (int i = 0; i < list.LayerCount(); ++i)
      for (const auto* o : ChainOf(list.LayerEntry(size_t(i)).lists.edgeLines))
        if (std::all_of(o->points.begin(), o->points.end(),
                        [](const plat::gdi::PointF& p) { return std::fabs(p.X - 200.0f) < 0.5f; })) {
          ++sharedDrawn;
          EXPECT_EQ(o->wantedDirection, 1);
        }
    EXPECT_EQ(sharedDrawn, 1u);
    // The pixels along the edge (clear of the other edges' corners) are
    // those of the edge dashed alone in its own direction: the gaps stay
    // open.
    const auto alone = drawDashed({}, true);
    int gaps = 0, differing = 0;
    for (int y = 56; y <= 144; ++y) {
      for (int x = 196; x <= 204; ++x)
        differing += pair->Pixel(x, y) != alone->Pixel(x, y);
      gaps += (pair->Pixel(200, y) & 0xFFFFFF) == 0xFFFFFF;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GE(gaps, 15) << "the dashes' gaps are not filled";
  }
}

TEST_F(BuilderTest, DoubleLinesMaskedEdgesAndGates) {
  list.SetCurrentPriority(3);
  list.AddEdgeDoubleLine(*shared, 1, 30, 1, 40, 0);
  auto lines = SharedEdgeLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->penWidth2, 1.0f);
  EXPECT_EQ(lines[0]->penWidth1, 3.0f);
  EXPECT_EQ(lines[0]->dash, 100);
  EXPECT_EQ(lines[0]->gap, 0);
  EXPECT_EQ(lines[0]->colour2, 40);
  EXPECT_EQ(lines[0]->wantedDirection, 0);
  EXPECT_EQ(lines[0]->currentDirection, 1);

  // Colour 20 and a viewing group that is off add nothing; a masked edge
  // and a data-limit edge get no line.
  list.Clear();
  list.BeginPass(false, false, false, view.get(), &settings);
  list.AddFeatureLines(*left, 0, 1, CDrawingList::kNoColour);
  settings.SetViewingGroup(26000, false);
  list.SetCurrentViewingGroup(26000);
  list.AddFeatureLines(*left, 0, 1, 30);
  EXPECT_TRUE(list.Staging().edgeLines.empty());
  list.SetCurrentViewingGroup(10000);
  const auto masked = topology.Area(kDepare, {}, {{12, 1, 1, 2}, {11, 1, 3, 2}}, 3);
  const auto hidden = topology.Area(kDepare, {}, {{12, 1, 1, 1}, {11, 1, 1, 2}}, 4);
  list.AddFeatureLines(*masked, 0, 1, 30);
  EXPECT_EQ(ChainOf(list.Staging().edgeLines).size(), 1u) << "the data-limit edge is left out";
  list.AddFeatureLines(*hidden, 0, 1, 30);
  EXPECT_EQ(ChainOf(list.Staging().edgeLines).size(), 2u) << "the masked edge is left out";
}

TEST_F(BuilderTest, AreasAreConvertedOncePerBandWhateverTheirUsers) {
  // A third feature on the left square's edges shares its area vector.
  const auto again = topology.Area(kDepare, {}, {{10}, {11}}, 5);
  ASSERT_EQ(static_cast<const s57::CFeature_Area&>(*again).Rings(),
            static_cast<const s57::CFeature_Area&>(*left).Rings());
  list.AddAreaColourFill(*left, 30, 0);
  list.AddAreaColourFill(*again, 31, 2);
  list.AddAreaPatternFill(*left, s57::SymbolArea::DIAMOND1);
  list.AddSymbol(*left, s57::SymbolPoint::BOYCAN01);
  plat::gdi::PointF at;
  double size = 0;
  EXPECT_TRUE(list.AreaLabelPoint(*again, at, size));
  list.AddAreaColourFill(*right, 32, 0);
  for (int i = 0; i < 3; ++i) {
    list.SetCurrentPriority(2 + i);
    list.AddFeatureLines(*left, 0, 1, 30 + i);
    list.AddFeatureLines(*right, 0, 1, 30 + i);
  }
  EXPECT_EQ(list.AreaConversions(), 2u);
  EXPECT_EQ(list.EdgeConversions(), 3u);
  EXPECT_EQ(ChainOf(list.Staging().fills).size(), 4u);
  EXPECT_NEAR(at.X, 150.0f, 0.6f);
  EXPECT_NEAR(at.Y, 100.0f, 0.6f);
  EXPECT_NEAR(size, 10000.0, 300.0);
  list.CommitFeature(left.get(), 3);
  list.FinishBand(0x104, 0, view->ViewportRect(), false);
  // The next band converts them again.
  list.AddAreaColourFill(*left, 30, 0);
  list.SetCurrentPriority(3);
  list.AddFeatureLines(*left, 0, 1, 30);
  EXPECT_EQ(list.AreaConversions(), 3u);
  EXPECT_EQ(list.EdgeConversions(), 5u);
}

TEST_F(BuilderTest, PatternOriginsFromTheVectorOrZeroBeyondIt) {
  list.PatternOrigins() = {{0, 0}, {12.5f, -3.5f}};
  list.AddAreaPatternFill(*left, s57::SymbolArea::DIAMOND1);   // number 1
  list.AddAreaPatternFill(*left, s57::SymbolArea::VEGATN04);   // beyond the vector
  const auto fills = ChainOf(list.Staging().fills);
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[0]->kind, 1);
  EXPECT_EQ(fills[0]->originX, 13);
  EXPECT_EQ(fills[0]->originY, -4);
  EXPECT_EQ(fills[1]->originX, 0);
  EXPECT_EQ(fills[1]->originY, 0);
  EXPECT_EQ(fills[1]->scale, 96);
  EXPECT_EQ(fills[1]->centreX, 200);
}

TEST_F(BuilderTest, LineSymbolsNeedTheMidPointAndAreaLabelsRepeatFromMemory) {
  const auto plain = topology.Line(kCoalne, {}, {{10}}, 6);
  list.AddSymbol(*plain, s57::SymbolPoint::BOYCAN01);
  EXPECT_TRUE(list.Staging().symbols.empty()) << "no midpnt, no SY";
  const pvc::CGeoPos mid = At(*view, 100, 100);
  plain->AppendAttributes({{s57::kAttrMidPoint, std::to_wstring(mid.lat) + L"," + std::to_wstring(mid.lon)}});
  list.AddSymbol(*plain, s57::SymbolPoint::BOYCAN01, 30.0, false, 2.0);
  const auto symbols = ChainOf(list.Staging().symbols);
  ASSERT_EQ(symbols.size(), 1u);
  EXPECT_NEAR(symbols[0]->x, 100.0f, 0.01f);
  EXPECT_NEAR(symbols[0]->y, 100.0f, 0.01f);
  EXPECT_EQ(symbols[0]->rotation, 30.0f);
  EXPECT_EQ(symbols[0]->scale, 192) << "cell symbol resolution 96 x 2";

  // Offsets from the label point: remembered, so a second ask reads the
  // stored answer (forged here to show where it comes from).
  plat::gdi::PointF at;
  double size = 0;
  EXPECT_TRUE(list.AreaLabelPoint(*left, at, size, 30.0f, 0.0f));
  EXPECT_FALSE(list.AreaLabelPoint(*left, at, size, 80.0f, 0.0f)) << "beyond the right edge of the square";
  CDrawingList::CPixelArea* area = list.PixelAreaFor(*static_cast<const s57::CFeature_Area&>(*left).Rings());
  ASSERT_NE(area, nullptr);
  ASSERT_EQ(area->testedOffsets.size(), 2u);
  area->testedOffsets[0].inside = 0;
  EXPECT_FALSE(list.AreaLabelPoint(*left, at, size, 30.0f, 0.0f));
  EXPECT_EQ(area->testedOffsets.size(), 2u);
}

TEST_F(BuilderTest, AnAreaLabelOutsideTheViewStillPlacesItsSymbol) {
  // An area reaching beyond the view's right edge (x = 400): its label
  // point, from the rings clamped into the view, is x = 399.5, a pixel the
  // view counts as outside.
  topology.Node(20, 399, 50);
  topology.Node(21, 399, 60);
  topology.Edge(20, 20, {{430, 50}, {430, 60}}, 21);
  topology.Edge(21, 21, {}, 20);
  const auto edge = topology.Area(kDepare, {}, {{20}, {21}}, 10);
  plat::gdi::PointF at;
  double size = 0;
  ASSERT_TRUE(list.AreaLabelPoint(*edge, at, size));
  EXPECT_NEAR(at.X, 399.5f, 0.01f);
  EXPECT_EQ(plat::gdi::RoundHalfAway(at.X), 400) << "the first column beyond the view";
  list.AddSymbol(*edge, s57::SymbolPoint::BOYCAN01);
  const auto symbols = ChainOf(list.Staging().symbols);
  ASSERT_EQ(symbols.size(), 1u);
  EXPECT_EQ(symbols[0]->x, at.X);
  EXPECT_EQ(symbols[0]->y, at.Y);
}

TEST_F(BuilderTest, SmallTextsOfACellShownAtAFifthOfItsScaleAreLeftOut) {
  settings.SetImprovementsLevel(1);
  list.BeginPass(false, false, false, view.get(), &settings);
  s57::CCellDirectoryEntry cell;
  cell.identifier = s57::SCellIdentifier(L"GB5X0001", 0x105);
  cell.compilationScale = 2000; // the view is at 1:10,000
  list.BeginCell(&cell, false);
  CDrawingList::STextParameters p;
  p.characterSpecification = L"15110";
  list.AddText(*left, L"Shoal", p, 25, 30);
  EXPECT_TRUE(list.Staging().texts.empty());
  list.AddText(*left, L"Shoal", p, 10, 30);
  list.AddText(*left, L"", p, 10, 30);
  list.AddText(*left, L"Shoal", p, 10, -1);
  const auto texts = ChainOf(list.Staging().texts);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NEAR(texts[0]->x, 150.0f, 0.6f);
  EXPECT_EQ(texts[0]->halo, 1);
  // An area's text is sized to fit it at the pass's text resolution: the
  // square of 100 pixels takes the full 96, body size 10 giving 13 pixels.
  EXPECT_EQ(texts[0]->fontSize, 13);
}

TEST_F(BuilderTest, CoverageAreasOverlappingTheDrawnCoverage) {
  list.AddCoveragePiece(*static_cast<const s57::CFeature_Area&>(*left).Rings(), 22000, true);
  const auto overlapping = topology.Area(kMcovr, {{18, "1"}}, {{10}, {11}}, 7);
  const auto beside = topology.Area(kMcovr, {{18, "1"}}, {{12}, {11}}, 8);
  const auto other = topology.Area(kMcovr, {{18, "2"}}, {{10}, {11}}, 9);
  EXPECT_FALSE(list.RegisterCoverageAreas({beside.get(), other.get()}));
  EXPECT_FALSE(list.CoverageSeen());
  EXPECT_TRUE(list.TestCoverageOverlap({beside.get(), overlapping.get()}));
  EXPECT_TRUE(list.CoverageSeen());
  EXPECT_EQ(list.Coverage().overlapRegions.size(), 1u);
}

// A sounding feature's text goes to its one sounding; two or more give
// none, even when only one lies in the view.
TEST(DrawingListBuilders, TextsOfSoundingFeatures) {
  const auto cell = s57test::MakeCellFeatures(std::filesystem::path(QV_SHARED_DATA) /
                                              "s57/noaa_US5HA24M/US5HA24M/US5HA24M.000");
  ASSERT_TRUE(cell);
  const s57::CFeature_Sounding *one = nullptr, *many = nullptr;
  for (const auto& f : cell->features)
    if (f->Geometry() == s57::FG_Sounding) {
      const auto* s = static_cast<const s57::CFeature_Sounding*>(f.get());
      const size_t n = s->Soundings()->Soundings().size();
      if (n == 1 && !one)
        one = s;
      if (n >= 2 && !many)
        many = s;
    }
  ASSERT_TRUE(one && many);
  s57::CChartDisplaySettings settings;
  settings.SetTextGroup(10, true);
  CDrawingList::STextParameters p;
  p.characterSpecification = L"15110";
  for (const auto* feature : {one, many}) {
    // A view centred on the first sounding, small enough that the other
    // soundings of the many lie outside it.
    const pvc::CGeoPos first = feature->Soundings()->Soundings().front().position;
    auto view = View96(2000, 8, 8);
    view->SetPosition(pvc::CGeoPoint(first.lat * 1e-7, first.lon * 1e-7), {-1, -1});
    CDrawingList list;
    list.BeginPass(false, false, false, view.get(), &settings);
    list.BeginCell(nullptr, false);
    list.AddText(*feature, L"12", p, 10, 30);
    const auto texts = ChainOf(list.Staging().texts);
    if (feature == one) {
      ASSERT_EQ(texts.size(), 1u);
      EXPECT_NEAR(texts[0]->x, 4.0f, 0.6f);
      EXPECT_NEAR(texts[0]->y, 4.0f, 0.6f);
    } else {
      EXPECT_TRUE(texts.empty());
    }
  }
}

} // namespace draw_object_test
