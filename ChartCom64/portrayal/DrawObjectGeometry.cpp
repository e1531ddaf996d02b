/*
 * Turns chart positions, bearings and areas into pixel geometry for the drawing objects, and tests
 * the result against rectangles. Lines are kept as one array of points plus a count for each run,
 * and the counts must add up to the number of points. Arcs and polylines are fed segment by
 * segment through AppendRunSegment and closed by FinishRuns, which removes a last run that has
 * shrunk to a dot. Areas go through BuildPixelArea first; ComputeLabelPoint then searches its
 * polygons for a label position.
 */
#include "portrayal/DrawObjectGeometry.h"

#include "preslib/PresLibSymbol.h"
#include "senc/IconSymbol.h"

#include <geo/GeoPix.h>
#include <geo/LineSegmentF.h>
#include <geo/PixelPolyLines.h>
#include <pvc/Brg.h>
#include <s57/model/Vector_Areas.h>
#include <vc/GeoPix_Face_Area.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace s57 {

namespace {

constexpr double kGeometryDegrees = 3.14159265358979323846 / 180.0;
// 0.3 mm in inches: one S-52 line width unit.
constexpr double kLineUnitInches = 0.011810938;

bool SamePixel(const plat::gdi::PointF& a, const plat::gdi::PointF& b) {
  return !geo::PixelPointsDiffer(a, b);
}

// std::fmod keeps the sign of its argument, so negative results are lifted by a full turn: -30
// becomes 330, and 360 becomes 0.
double ReduceDegrees(double d) {
  d = std::fmod(d, 360.0);
  return d < 0.0 ? d + 360.0 : d;
}

// Angles run clockwise from straight up. Pixel Y grows downwards, hence the minus before the
// cosine: 0 lies above the centre, 90 to its right.
plat::gdi::PointF ArcPoint(const plat::gdi::PointF& c, double angle, double r) {
  return {float(c.X + std::sin(angle * kGeometryDegrees) * r), float(c.Y - std::cos(angle * kGeometryDegrees) * r)};
}

// Pixel of the position, screen angle of the bearing there and the ground
// length of a pixel.
void ScreenBearingAt(const geo::CGeoPix& view, const pvc::CGeoPos& pos, double bearing, plat::gdi::PointF& pixel,
                     double& screenAngle, double& pixelMetres) {
  pvc::CBrg screen;
  pvc::CDistance length;
  view.PointExPos(pixel, screen, length, pos, pvc::CBrg(bearing));
  screenAngle = screen.Degrees();
  pixelMetres = length.GetMetres();
  // A length that is infinite or not a number becomes 0, the one value the callers test before
  // dividing by it.
  if (!std::isfinite(pixelMetres))
    pixelMetres = 0.0;
}

// Both bearings are converted to screen angles at the centre, so the arc follows the view's
// rotation. If all its points fall on one pixel, as with radius 0, FinishRuns empties the line and
// the result is false.
bool SetArc(CLineObject& line, const geo::CGeoPix& view, const pvc::CGeoPos& centre, double b1, double b2,
            double radius, bool screen, int32_t resolution) {
  line.points.clear();
  line.runs.clear();
  plat::gdi::PointF c, unused;
  double s1 = 0, s2 = 0, g = 0, g2 = 0;
  ScreenBearingAt(view, centre, b1, c, s1, g);
  ScreenBearingAt(view, centre, b2, unused, s2, g2);
  // An end angle below the start is carried over north: 350 to 20 becomes 380 - 350 = 30 degrees.
  const double sweep = ReduceDegrees((s2 < s1 ? s2 + 360.0 : s2) - s1);
  // One chord per full five degrees, at least one: a sweep of 30 gives 6 chords, while anything
  // below 10 gives a single one. Dividing the sweep by n afterwards makes the last chord end
  // exactly on the second bearing.
  const int whole = int(sweep / 5.0);
  const int n = whole >= 2 ? whole : 1;
  const double step = ReduceDegrees(sweep / n);
  double r = 0.0;
  // Screen lengths are metres on the display, converted through inches: 0.0254 m at a resolution
  // of 96 is 96 pixels. Ground lengths are divided by the metres per pixel at the centre: 500 m at
  // 10 m per pixel is 50.
  if (screen)
    r = radius / 0.0254 * resolution;
  else if (g != 0.0)
    r = radius / g;
  line.points.reserve(size_t(n) + 1);
  for (int i = 1; i <= n; ++i)
    AppendRunSegment(line, ArcPoint(c, ReduceDegrees(s1 + (i - 1) * step), r), ArcPoint(c, ReduceDegrees(s1 + i * step), r));
  FinishRuns(line);
  return !line.points.empty();
}

bool SetLeg(CLineObject& line, const geo::CGeoPix& view, const pvc::CGeoPos& position, double bearing, double length,
            bool screen, int32_t resolution) {
  plat::gdi::PointF p;
  double s = 0, g = 0;
  ScreenBearingAt(view, position, bearing, p, s, g);
  double r = 0.0;
  if (screen)
    r = length / 0.0254 * resolution;
  else if (g != 0.0)
    r = length / g;
  // No FinishRuns here: a leg of length 0 keeps its two equal points, and unlike an arc it still
  // returns true.
  line.points = {p, ArcPoint(p, s, r)};
  line.runs = {2};
  return true;
}

} // namespace

// Joins segments that meet on the same pixel into one run and starts a new run at a gap. Points
// and runs must be filled together, since a line with points but no runs would break the count
// update at the end.
void AppendRunSegment(CLineObject& line, const plat::gdi::PointF& a, const plat::gdi::PointF& b) {
  auto& pts = line.points;
  if (pts.empty()) {
    pts.push_back(a);
    pts.push_back(b);
    line.runs.push_back(2);
    return;
  }
  const plat::gdi::PointF last = pts.back();
  if (!SamePixel(a, last)) {
    const size_t n = pts.size();
    // A previous run of two equal pixels is only a dot. It is overwritten by the new segment, so
    // its count of 2 remains correct.
    if (!line.runs.empty() && line.runs.back() == 2 && SamePixel(pts[n - 2], pts[n - 1])) {
      pts[n - 2] = a;
      pts[n - 1] = b;
    } else {
      pts.push_back(a);
      pts.push_back(b);
      line.runs.push_back(2);
    }
    return;
  }
  // A segment ending on the pixel already stored adds nothing and is dropped.
  if (!SamePixel(b, last)) {
    pts.push_back(b);
    ++line.runs.back();
  }
}

// Call once after the last AppendRunSegment. Dots inside the line are replaced as new runs begin,
// so only the last run can still be one.
void FinishRuns(CLineObject& line) {
  if (line.runs.empty())
    return;
  const int32_t last = line.runs.back();
  const size_t n = line.points.size();
  const bool degenerate = last == 2 && n >= 2 && SamePixel(line.points[n - 2], line.points[n - 1]);
  if (last < 2 || degenerate) {
    // The count is limited to 0 up to the number of points, so the resize cannot wrap below zero.
    line.points.resize(n - size_t(std::min<int32_t>(std::max(last, 0), int32_t(n))));
    line.runs.pop_back();
  }
}

// Fewer than two points form no segment, leaving the line empty and the result false.
bool SetRunsFromPolyline(CLineObject& line, const plat::gdi::PointF* points, size_t count) {
  line.points.clear();
  line.runs.clear();
  line.points.reserve(count);
  for (size_t i = 1; i < count; ++i)
    AppendRunSegment(line, points[i - 1], points[i]);
  FinishRuns(line);
  return !line.points.empty();
}

bool SetArcGround(CLineObject& line, const geo::CGeoPix& view, const pvc::CGeoPos& centre, double bearing1,
                  double bearing2, double radiusMetres) {
  return SetArc(line, view, centre, bearing1, bearing2, radiusMetres, false, 0);
}

bool SetArcScreen(CLineObject& line, const geo::CGeoPix& view, const pvc::CGeoPos& centre, double bearing1,
                  double bearing2, double radiusMetres, int32_t symbolResolution) {
  return SetArc(line, view, centre, bearing1, bearing2, radiusMetres, true, symbolResolution);
}

bool SetLegGround(CLineObject& line, const geo::CGeoPix& view, const pvc::CGeoPos& position, double bearing,
                  double lengthMetres) {
  return SetLeg(line, view, position, bearing, lengthMetres, false, 0);
}

bool SetLegScreen(CLineObject& line, const geo::CGeoPix& view, const pvc::CGeoPos& position, double bearing,
                  double lengthMetres, int32_t symbolResolution) {
  return SetLeg(line, view, position, bearing, lengthMetres, true, symbolResolution);
}

// Width 1 at a resolution of 96 gives about 1.13 pixels, width 2 about 2.27.
double LineWidthPixels(int32_t width, int32_t symbolResolution) {
  return double(symbolResolution) * double(width) * kLineUnitInches;
}

void SetPen(CLineObject& line, int32_t style, int32_t width, int32_t colour, int32_t symbolResolution) {
  line.complex = 0;
  line.lineStyle = nullptr;
  const double pen = std::clamp(LineWidthPixels(width, symbolResolution), 1.0, 100.0);
  line.penWidth1 = float(pen);
  // Dash and gap are counted in pen widths, so a thicker pen gets fewer of them. The minimum of 2
  // keeps the halved counterpart at 1 or more: a pen of 1.13 gives dash 10 and gap 5, a pen of 5
  // gives 2 and 1.
  auto steps = [pen](double length) {
    const int v = std::min(int(length / pen), 100);
    return v < 3 ? 2 : v;
  };
  switch (style) {
  case 1: {
    const int dash = steps(12.0);
    line.dash = uint8_t(dash);
    line.gap = uint8_t(dash / 2);
    break;
  }
  case 2: {
    const int gap = steps(4.0);
    line.gap = uint8_t(gap);
    line.dash = uint8_t(gap / 2);
    break;
  }
  default:
    line.dash = 100;
    line.gap = 0;
    break;
  }
  line.colour1 = colour;
  line.colour2 = CDrawingList::kNoColour;
}

// A true bearing is turned into the screen angle at the symbol's position and so follows the view;
// otherwise the rotation is stored unchanged as a screen angle.
bool PlaceSymbol(CSymbolObject& symbol, const geo::CGeoPix& view, const pvc::CGeoPos& position, double rotation,
                 bool trueBearing) {
  plat::gdi::PointF pixel;
  if (trueBearing) {
    double angle = 0, unused = 0;
    ScreenBearingAt(view, position, ReduceDegrees(rotation), pixel, angle, unused);
    symbol.rotation = float(angle);
  } else {
    view.PointPos(pixel, position);
    symbol.rotation = float(rotation);
  }
  symbol.x = pixel.X;
  symbol.y = pixel.Y;
  return true;
}

bool BuildPixelArea(CPixelArea& area, const geo::CGeoPix& view, const CVector_Areas& areas) {
  // The label, size and tested offsets belong to the former polygons and must be reset with them.
  area.polygons.Clear();
  area.labelX = area.labelY = CPixelArea::kLabelUnset;
  area.size = 0.0;
  area.testedOffsets.clear();
  CPixelPolygons face;
  for (const CVector_Area* f : areas.Faces()) {
    if (!f)
      continue;
    vc::CGeoPix_Face_Area adapter(*f);
    // The scratch polygons are cleared for each face, otherwise earlier faces would be appended
    // again.
    face.Clear();
    view.ProjectVectorChartArea(face, adapter);
    area.polygons.m_points.insert(area.polygons.m_points.end(), face.m_points.begin(), face.m_points.end());
    area.polygons.m_counts.insert(area.polygons.m_counts.end(), face.m_counts.begin(), face.m_counts.end());
  }
  return !area.polygons.m_points.empty();
}

// Vertices outside the rectangle are moved to its nearest edge rather than cut off, then the
// shoelace sums give centroid and area. The area is signed by the ring's direction: a square from
// (0,0) over (10,0) and (10,10) to (0,10) gives s = 200, centroid (5,5) and area 100; reversed, it
// gives -100.
SClippedCentroid ClippedPolygonCentroid(const plat::gdi::Point* points, ptrdiff_t count, const plat::gdi::RectL& r) {
  SClippedCentroid out;
  if (count <= 0)
    return out;
  auto clamp = [&r](const plat::gdi::Point& p) {
    // std::clamp requires its lower bound not to exceed the upper one; std::max ensures that even
    // for an inverted rectangle.
    return std::array<double, 2>{double(std::clamp(p.X, r.left, std::max(r.left, r.right))),
                                 double(std::clamp(p.Y, r.top, std::max(r.top, r.bottom)))};
  };
  double s = 0, sx = 0, sy = 0;
  // Starting from the last point closes the ring without repeating a vertex.
  auto prev = clamp(points[count - 1]);
  int32_t x0 = points[0].X, x1 = x0, y0 = points[0].Y, y1 = y0;
  for (ptrdiff_t i = 0; i < count; ++i) {
    const auto p = clamp(points[i]);
    const double c = p[1] * prev[0] - p[0] * prev[1];
    s += c;
    sx += (p[0] + prev[0]) * c;
    sy += (p[1] + prev[1]) * c;
    prev = p;
    x0 = std::min(x0, points[i].X);
    x1 = std::max(x1, points[i].X);
    y0 = std::min(y0, points[i].Y);
    y1 = std::max(y1, points[i].Y);
  }
  if (s != 0.0) {
    out.x = float(sx / (3.0 * s));
    out.y = float(sy / (3.0 * s));
    out.area = s / 2.0;
  } else {
    // A ring wholly to one side of the rectangle collapses onto its edge and encloses nothing. It
    // gets the middle of its unclamped bounds and keeps area 0, so it carries no weight in the
    // label search.
    out.x = float((double(x0) + x1) / 2.0);
    out.y = float((double(y0) + y1) / 2.0);
  }
  return out;
}

// Counts how often a long, nearly vertical line from the point crosses the ring's sides; an odd
// count means inside. The modulo adds the closing side.
bool PointInRing(const plat::gdi::Point* ring, size_t count, const plat::gdi::PointF& point) {
  if (count == 0)
    return false;
  const CLineSegmentF ray(point.X, point.Y, point.X + 1.0f, 1073741824.0f);
  size_t crossings = 0;
  for (size_t i = 0; i < count; ++i) {
    const plat::gdi::Point& a = ring[i];
    const plat::gdi::Point& b = ring[(i + 1) % count];
    if (CLineSegmentF(float(a.X), float(a.Y), float(b.X), float(b.Y)).Intersect(ray))
      ++crossings;
  }
  return crossings % 2 == 1;
}

namespace {

struct SRingOf {
  const plat::gdi::Point* points;
  size_t count;
};

// The rings point into the polygon's own array, so they are valid only while its points stay
// unchanged. Counts that are negative or reach past the points end the list there.
std::vector<SRingOf> RingsOf(const CPixelPolygons& polygons) {
  std::vector<SRingOf> rings;
  size_t first = 0;
  for (const int32_t n : polygons.m_counts) {
    if (n < 0 || first + size_t(n) > polygons.m_points.size())
      break;
    rings.push_back({polygons.m_points.data() + first, size_t(n)});
    first += size_t(n);
  }
  return rings;
}

} // namespace

// Tries, in this order, the centroid of all rings together, that of the nearest ring, and those of
// pieces of that ring. On false the label fields keep their former values.
bool ComputeLabelPoint(CPixelArea& area, const plat::gdi::RectL& view) {
  if (area.polygons.m_points.empty())
    return false;
  const std::vector<SRingOf> rings = RingsOf(area.polygons);
  std::vector<SClippedCentroid> centroids;
  centroids.reserve(rings.size());
  double total = 0, gx = 0, gy = 0;
  for (const SRingOf& ring : rings) {
    centroids.push_back(ClippedPolygonCentroid(ring.points, ptrdiff_t(ring.count), view));
    const SClippedCentroid& c = centroids.back();
    // Signed areas are summed, so rings of opposite direction subtract. Rings of area 100 at x = 5
    // and 300 at x = 45 put the common centroid at (500 + 13500) / 400 = 35.
    total += c.area;
    gx += c.area * c.x;
    gy += c.area * c.y;
  }
  // No area within the view, or rings that cancel out; the division below needs a total other than
  // 0.
  if (total == 0.0)
    return false;
  const plat::gdi::PointF g{float(gx / total), float(gy / total)};
  for (size_t i = 0; i < rings.size(); ++i)
    if (PointInRing(rings[i].points, rings[i].count, g)) {
      area.labelX = g.X;
      area.labelY = g.Y;
      area.size = std::fabs(centroids[i].area);
      return true;
    }
  // The index one past the end means that no ring was chosen. The strict comparison lets the first
  // of equally near rings win.
  size_t k = rings.size();
  double best = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < rings.size(); ++i) {
    const double dx = double(centroids[i].x) - g.X, dy = double(centroids[i].y) - g.Y;
    if (dx * dx + dy * dy < best) {
      best = dx * dx + dy * dy;
      k = i;
    }
  }
  if (k == rings.size())
    return false;
  const SRingOf& ring = rings[k];
  const SClippedCentroid& own = centroids[k];
  const double size = std::fabs(own.area);
  if (ring.count == 3 || PointInRing(ring.points, ring.count, {own.x, own.y})) {
    area.labelX = own.x;
    area.labelY = own.y;
    area.size = size;
    return true;
  }
  // Windows of consecutive points, each half as long as the last. Only a
  // window centroid inside the ring is taken: the first window of three
  // points is no label point when its centroid lies outside (a reflex
  // corner), since a label outside its area names the wrong water.
  const size_t n = ring.count;
  // Neighbouring windows share one point. A ring of 10 points is tried with one window of 6, then
  // with windows of 3 starting at 0, 2, 4 and 6. The check before advancing keeps the next window
  // within the ring.
  for (size_t m = n / 2 + 1; m >= 3; m /= 2) {
    if (n <= m)
      continue;
    for (size_t s = 0;; s += m - 1) {
      const SClippedCentroid w = ClippedPolygonCentroid(ring.points + s, ptrdiff_t(m), view);
      if (PointInRing(ring.points, n, {w.x, w.y})) {
        area.labelX = w.x;
        area.labelY = w.y;
        // The size stays that of the whole ring, not of the window that supplied the position.
        area.size = size;
        return true;
      }
      if (s + 2 * m > n)
        break;
    }
  }
  return false;
}

// The rectangle is hit if a run passes within half the line's drawn thickness plus 2 pixels. For a
// plain pen the sum is cut to whole pixels: width 5 gives 4.5, hence 4.
bool LineHitsRect(const CLineObject& line, const plat::gdi::RectF& rect) {
  float reach = 0.0f;
  if (line.complex)
    reach = 2.0f + (line.lineStyle ? float(line.lineStyle->GetPixelHeight(float(line.scale))) / 2.0f : 0.0f);
  else
    reach = float(int(line.penWidth1 * 0.5f + 2.0f));
  geo::CPixelPolyLines runs;
  runs.m_points = line.points;
  runs.m_counts = line.runs;
  return runs.IsNear(reach, rect);
}

bool SymbolHitsRect(const CSymbolObject& symbol, const plat::gdi::RectL& rect) {
  // An icon takes precedence over a library symbol; with neither, the box keeps no extent and
  // nothing is hit.
  plat::gdi::RectL box{-1, -1, -1, -1};
  if (symbol.icon)
    box = symbol.icon->BoundingRect(plat::gdi::RoundHalfAway(symbol.x), plat::gdi::RoundHalfAway(symbol.y));
  else if (symbol.symbol)
    box = symbol.symbol->GetPixelBounds({symbol.x, symbol.y}, symbol.rotation, float(symbol.scale));
  if (box.IsEmpty() || rect.IsEmpty())
    return false;
  // Strict comparisons: boxes that merely share an edge do not hit each other.
  return box.left < rect.right && rect.left < box.right && box.top < rect.bottom && rect.top < box.bottom;
}

double SymbolReductionFactor(SymbolPoint symbol) {
  using P = SymbolPoint;
  switch (symbol) {
  case P::BOYBAR01: case P::BOYCAN01: case P::BOYCON01: case P::BOYGEN03: case P::BOYINB01: case P::BOYMOR01:
  case P::BOYMOR03: case P::BOYMOR11: case P::BOYPIL01: case P::BOYSPH01: case P::BOYSPR01: case P::BOYSUP01:
  case P::BOYSUP02: case P::BOYSUP03:
  case P::OBSTRN01: case P::OBSTRN02: case P::OBSTRN03: case P::OBSTRN11:
  case P::TOPMAR02: case P::TOPMAR04: case P::TOPMAR05: case P::TOPMAR06: case P::TOPMAR07: case P::TOPMAR08:
  case P::TOPMAR10: case P::TOPMAR12: case P::TOPMAR13: case P::TOPMAR14: case P::TOPMAR16: case P::TOPMAR17:
  case P::TOPMAR18: case P::TOPMAR22: case P::TOPMAR24: case P::TOPMAR25: case P::TOPMAR26: case P::TOPMAR27:
  case P::TOPMAR28: case P::TOPMAR30: case P::TOPMAR32: case P::TOPMAR33: case P::TOPMAR34: case P::TOPMAR36:
  case P::TOPMAR65: case P::TOPMAR85: case P::TOPMAR86: case P::TOPMAR87: case P::TOPMAR88: case P::TOPMAR89:
  case P::UWTROC03: case P::UWTROC04:
    return 0.8;
  case P::DANGER01: case P::DANGER02: case P::DANGER03:
    return 0.85;
  case P::ISODGR01:
    return 0.6;
  case P::LNDARE01:
    return 0.71;
  // A symbol without a case of its own still gets 0.9, not 1.
  default:
    return 0.9;
  }
}

plat::gdi::RectL RoundRect(const plat::gdi::RectF& r) {
  using plat::gdi::RoundHalfAway;
  // The far edges are rounded as positions instead of rounding the size: X = 0.4 with width 1.2
  // gives 0 to 2, where a rounded width would end at 1. Rectangles that touch therefore still
  // touch after rounding.
  return {RoundHalfAway(r.X), RoundHalfAway(r.Y), RoundHalfAway(double(r.X) + r.Width),
          RoundHalfAway(double(r.Y) + r.Height)};
}

} // namespace s57
