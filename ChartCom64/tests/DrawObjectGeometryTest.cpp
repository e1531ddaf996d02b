// Draw object geometry: the pixel runs of line objects (the 0.3-pixel rule,
// arcs and legs of light sectors), simple line pens, label points of areas
// (the weighted centroid, the nearest ring, windows of a thin ring), the
// even-odd ring test, the clipped centroid and whole-pixel rectangles.
#include "portrayal/DrawObjectGeometry.h"

#include "DrawObjectTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace draw_object_test {

using plat::gdi::Point;
using plat::gdi::PointF;
using s57::CDrawingList;

CPixelPolygons Rings(const std::vector<std::vector<Point>>& rings) {
  CPixelPolygons p;
  for (const auto& r : rings) {
    p.m_points.insert(p.m_points.end(), r.begin(), r.end());
    p.m_counts.push_back(int32_t(r.size()));
  }
  return p;
}

std::vector<Point> Box(int l, int t, int r, int b) { return {{l, t}, {r, t}, {r, b}, {l, b}}; }

TEST(DrawObjectGeometry, RunsJoinPointsWithinThreeTenthsOfAPixelAndSplitAtGaps) {
  CDrawingList::CLineObject line;
  const PointF still[] = {{10, 10}, {10.2f, 10.1f}, {10.1f, 10.25f}, {10.0f, 10.05f}};
  EXPECT_FALSE(s57::SetRunsFromPolyline(line, still, 4));
  EXPECT_TRUE(line.points.empty());
  EXPECT_TRUE(line.runs.empty());

  const PointF path[] = {{0, 0}, {10, 0}, {10.2f, 0.1f}, {10, 10}};
  ASSERT_TRUE(s57::SetRunsFromPolyline(line, path, 4));
  EXPECT_EQ(line.runs, (std::vector<int32_t>{3})) << "the nearly repeated point is not stored";

  // Segments appended one by one: a continuing one extends the run, one
  // after a gap starts a run, one after a shrunken run takes its place.
  line = {};
  s57::AppendRunSegment(line, {0, 0}, {5, 0});
  s57::AppendRunSegment(line, {5.2f, 0.2f}, {5, 5});
  s57::AppendRunSegment(line, {20, 20}, {30, 20});
  EXPECT_EQ(line.runs, (std::vector<int32_t>{3, 2}));
  s57::AppendRunSegment(line, {40, 40}, {40.1f, 40});
  s57::AppendRunSegment(line, {50, 50}, {60, 50});
  EXPECT_EQ(line.runs, (std::vector<int32_t>{3, 2, 2}));
  EXPECT_EQ(line.points.back(), (PointF{60, 50}));
}

TEST(DrawObjectGeometry, ArcsTakeOneSegmentPerFiveDegreesAndSweepThroughNorth) {
  const auto view = View96();
  const pvc::CGeoPos centre = At(*view, 200, 150);
  struct Row {
    double from, to;
    size_t points;
  };
  const Row rows[] = {{0, 9, 2}, {0, 10, 3}, {0, 359.999, 72}, {350, 10, 5}};
  for (const Row& r : rows) {
    CDrawingList::CLineObject line;
    ASSERT_TRUE(s57::SetArcGround(line, *view, centre, r.from, r.to, 100.0)) << r.from << "-" << r.to;
    EXPECT_EQ(line.points.size(), r.points) << r.from << "-" << r.to;
    EXPECT_EQ(line.runs.size(), 1u);
  }
  // The sector from 350 to 10 degrees: its middle point lies due north of
  // the centre, 100 m away (2.6458 m a pixel at 1:10,000 and 96 dpi).
  CDrawingList::CLineObject sector;
  s57::SetArcGround(sector, *view, centre, 350, 10, 100.0);
  EXPECT_NEAR(sector.points[2].X, 200.0f, 0.05f);
  EXPECT_NEAR(sector.points[2].Y, 150.0f - 100.0f / (10000 * 0.0254 / 96), 0.05f);
  EXPECT_LT(sector.points[0].X, 200.0f);

  // On the screen: a radius of 0.0254 m at 96 pixels per inch is 96 pixels.
  CDrawingList::CLineObject screen;
  s57::SetArcScreen(screen, *view, centre, 90, 180, 0.0254, 96);
  EXPECT_NEAR(screen.points.front().X, 296.0f, 0.01f);
  EXPECT_NEAR(screen.points.back().Y, 246.0f, 0.01f);

  CZeroLengthView flat;
  flat.SetSize({400, 300});
  flat.SetPixelSizeMetres(pvc::CDistance::Metres(0.0254 / 96.0));
  flat.SetDisplayScale(10000, {-1, -1});
  CDrawingList::CLineObject none;
  EXPECT_FALSE(s57::SetArcGround(none, flat, centre, 0, 90, 100.0)) << "all points at the centre";
  EXPECT_TRUE(none.runs.empty());

  CDrawingList::CLineObject leg;
  ASSERT_TRUE(s57::SetLegGround(leg, *view, centre, 90, 10000 * 0.0254 / 96 * 50));
  ASSERT_EQ(leg.points.size(), 2u);
  EXPECT_NEAR(leg.points[1].X - leg.points[0].X, 50.0f, 0.05f);
  EXPECT_NEAR(leg.points[1].Y, leg.points[0].Y, 0.05f);
}

TEST(DrawObjectGeometry, PensOfSimpleLinesInPenWidths) {
  struct Row {
    int style, width, resolution;
    float pen;
    int dash, gap;
  };
  const Row rows[] = {
      {0, 2, 96, 2.2677f, 100, 0}, {1, 2, 96, 2.2677f, 5, 2}, {2, 2, 96, 2.2677f, 1, 2},
      {1, 1, 96, 1.1338f, 10, 5},  {2, 1, 96, 1.1338f, 1, 3}, {0, 1, 10, 1.0f, 100, 0}, // below 1 pixel: 1
      {1, 400, 96, 100.0f, 2, 1},                                                         // above 100: 100
  };
  for (const Row& r : rows) {
    CDrawingList::CLineObject line;
    s57::SetPen(line, r.style, r.width, 33, r.resolution);
    EXPECT_NEAR(line.penWidth1, r.pen, 1e-3f) << r.style << "/" << r.width;
    EXPECT_EQ(line.dash, r.dash) << r.style << "/" << r.width;
    EXPECT_EQ(line.gap, r.gap) << r.style << "/" << r.width;
    EXPECT_EQ(line.colour1, 33);
    EXPECT_EQ(line.colour2, CDrawingList::kNoColour);
    EXPECT_EQ(line.complex, 0);
  }
}

TEST(DrawObjectGeometry, ClippedCentroidAndWholePixelRectangles) {
  const auto square = Box(0, 0, 10, 10);
  const s57::SClippedCentroid c = s57::ClippedPolygonCentroid(square.data(), 4, {0, 0, 5, 10});
  EXPECT_FLOAT_EQ(c.x, 2.5f);
  EXPECT_FLOAT_EQ(c.y, 5.0f);
  EXPECT_DOUBLE_EQ(std::fabs(c.area), 50.0);
  const Point same[] = {{7, 3}, {7, 3}, {7, 3}};
  const s57::SClippedCentroid d = s57::ClippedPolygonCentroid(same, 3, {0, 0, 100, 100});
  EXPECT_EQ(d.x, 7.0f);
  EXPECT_EQ(d.y, 3.0f);
  EXPECT_EQ(d.area, 0.0);
  EXPECT_EQ(s57::ClippedPolygonCentroid(same, 0, {0, 0, 1, 1}).area, 0.0);

  EXPECT_EQ(s57::RoundRect({1.5f, -2.5f, 2.0f, 1.0f}), (plat::gdi::RectL{2, -3, 4, -2}));
  EXPECT_EQ(s57::RectFToRect({0.49f, 0.5f, 0.0f, 0.0f}), (plat::gdi::RectL{0, 1, 0, 1}));
}

TEST(DrawObjectGeometry, LabelPointsOfRingsWithAHoleAndOfAThinL) {
  const plat::gdi::RectL view{0, 0, 400, 300};
  // A square ring round a hole, made of four hole-free pieces: the
  // weighted centroid falls in the hole, so the label goes to the piece
  // whose own centroid is nearest, the top band.
  CDrawingList::CPixelArea ring;
  ring.polygons = Rings({Box(0, 0, 100, 45), Box(0, 65, 100, 100), Box(0, 45, 40, 65), Box(60, 45, 100, 65)});
  ASSERT_TRUE(s57::ComputeLabelPoint(ring, view));
  EXPECT_FLOAT_EQ(ring.labelX, 50.0f);
  EXPECT_FLOAT_EQ(ring.labelY, 22.5f);
  EXPECT_DOUBLE_EQ(ring.size, 4500.0);

  // A thin L: its centroid lies outside; a window of its points gives a
  // label inside.
  CDrawingList::CPixelArea l;
  const std::vector<Point> shape{{0, 0}, {100, 0}, {100, 10}, {10, 10}, {10, 100}, {0, 100}};
  l.polygons = Rings({shape});
  const s57::SClippedCentroid whole = s57::ClippedPolygonCentroid(shape.data(), 6, view);
  EXPECT_FALSE(s57::PointInRing(shape.data(), 6, {whole.x, whole.y}));
  ASSERT_TRUE(s57::ComputeLabelPoint(l, view));
  EXPECT_TRUE(s57::PointInRing(shape.data(), 6, {l.labelX, l.labelY})) << l.labelX << "," << l.labelY;
  EXPECT_DOUBLE_EQ(l.size, 1900.0);

  // An arrowhead of four points: its centroid and its one window of three
  // points (a triangle over the notch) both lie outside: no label, rather
  // than a label in the water beside it.
  CDrawingList::CPixelArea arrow;
  const std::vector<Point> head{{0, 0}, {50, 80}, {100, 0}, {50, 90}};
  arrow.polygons = Rings({head});
  const s57::SClippedCentroid notch = s57::ClippedPolygonCentroid(head.data(), 3, view);
  EXPECT_FALSE(s57::PointInRing(head.data(), 4, {notch.x, notch.y}));
  EXPECT_FALSE(s57::ComputeLabelPoint(arrow, view));

  // A plain square keeps its centroid; no points or no area: no label.
  CDrawingList::CPixelArea plain;
  plain.polygons = Rings({Box(10, 20, 30, 40)});
  ASSERT_TRUE(s57::ComputeLabelPoint(plain, view));
  EXPECT_FLOAT_EQ(plain.labelX, 20.0f);
  EXPECT_FLOAT_EQ(plain.labelY, 30.0f);
  CDrawingList::CPixelArea empty, flat;
  EXPECT_FALSE(s57::ComputeLabelPoint(empty, view));
  flat.polygons = Rings({{{5, 5}, {10, 5}, {20, 5}}});
  EXPECT_FALSE(s57::ComputeLabelPoint(flat, view));
  // Clamped into the view, a square beyond its right edge has no area.
  CDrawingList::CPixelArea outside;
  outside.polygons = Rings({Box(500, 10, 600, 90)});
  EXPECT_FALSE(s57::ComputeLabelPoint(outside, view));
}

TEST(DrawObjectGeometry, EvenOddRingTest) {
  const auto square = Box(0, 0, 10, 10);
  struct Row {
    PointF p;
    bool inside;
  };
  const Row rows[] = {{{5, 5}, true}, {{-1, 5}, false}, {{11, 5}, false}, {{5, -0.5f}, false}, {{0.5f, 9.5f}, true}};
  for (const Row& r : rows)
    EXPECT_EQ(s57::PointInRing(square.data(), 4, r.p), r.inside) << r.p.X << "," << r.p.Y;
  // A ring going twice round: even-odd leaves the inner part outside.
  const std::vector<Point> twice{{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}, {5, 5}, {15, 5}, {15, 15}, {5, 15}, {5, 5}};
  EXPECT_FALSE(s57::PointInRing(twice.data(), twice.size(), {10, 10}));
  EXPECT_TRUE(s57::PointInRing(twice.data(), twice.size(), {2, 10}));
  EXPECT_FALSE(s57::PointInRing(square.data(), 0, {5, 5}));
}

TEST(DrawObjectGeometry, HitTestsAndSymbolFactors) {
  CDrawingList::CLineObject line;
  const PointF path[] = {{0, 50}, {100, 50}};
  s57::SetRunsFromPolyline(line, path, 2);
  line.penWidth1 = 4.0f; // reach 4
  EXPECT_TRUE(s57::LineHitsRect(line, {10, 53, 5, 5}));
  EXPECT_FALSE(s57::LineHitsRect(line, {10, 55, 5, 5}));
  CDrawingList::CSymbolObject nothing;
  EXPECT_FALSE(s57::SymbolHitsRect(nothing, {-10, -10, 10, 10})) << "no symbol, no box";

  using P = s57::SymbolPoint;
  EXPECT_DOUBLE_EQ(s57::SymbolReductionFactor(P::BOYCAN01), 0.8);
  EXPECT_DOUBLE_EQ(s57::SymbolReductionFactor(P::TOPMAR89), 0.8);
  EXPECT_DOUBLE_EQ(s57::SymbolReductionFactor(P::UWTROC04), 0.8);
  EXPECT_DOUBLE_EQ(s57::SymbolReductionFactor(P::DANGER02), 0.85);
  EXPECT_DOUBLE_EQ(s57::SymbolReductionFactor(P::ISODGR01), 0.6);
  EXPECT_DOUBLE_EQ(s57::SymbolReductionFactor(P::LNDARE01), 0.71);
  EXPECT_DOUBLE_EQ(s57::SymbolReductionFactor(P::BOYLAT14), 0.9);
}

} // namespace draw_object_test
