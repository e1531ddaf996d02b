/*
 * Cuts a route leg into pieces inside and outside an area. SplitLineAtArea takes ordered positions
 * from LineCrossingsOfArea, which intersects the face with edges made by LineToEdges. Those edges
 * come from drawing the leg as pixels in a view set up by PrepareLineView and turning the pixels
 * back into positions, so the working scale governs how closely crossings follow the true line.
 * Each call builds its own view and nothing is kept between calls.
 */
#include "senc/RouteCheckLineSplit.h"

#include <geo/PixelPolyLines.h>
#include <pvc/Distance.h>
#include <pvc/GeoPoint.h>
#include <vc/GeoPix_Cyl.h>
#include <vc/Node.h>

#include <algorithm>
#include <cmath>

namespace s57 {

namespace {

constexpr double kLineSplitPixelMetresAtOne = 0.0002; // a 0.2 mm pixel at 1:1
constexpr double kLineSplitMarginPixels = 40.0;
constexpr int32_t kLineSplitPlacePixel = 500;
// Pixel counts are held where the view's integer arithmetic stays sound,
// whatever a damaged compilation scale asks for.
constexpr double kLineSplitMaxPixels = 1.0e9;
constexpr double kLineSplitShortPiece = 10.0; // metres
constexpr double kLineSplitSameEnds = 5.0;    // metres

// The clamp comes before the cast because converting a double outside the int32_t range is
// undefined. The fraction is dropped, so 1266.3 gives 1266, and 0.4 is raised to 1.
int32_t LineSplitPixels(double count) {
  return static_cast<int32_t>(std::clamp(count, 1.0, kLineSplitMaxPixels));
}

struct SLineSplitCrossing {
  pvc::CGeoPos position;
  double distance = 0.0;
};

// The centre of the rectangle the two positions span.
pvc::CGeoPos LineSplitCentre(const pvc::CGeoPos& a, const pvc::CGeoPos& b) {
  return pvc::CGeoRect::FromCorners(a, b).Centre();
}

} // namespace

void PrepareLineView(geo::CGeoPix& view, const pvc::CGeoRect& rect, uint32_t scale) {
  const pvc::CGeoPoint centre = rect.CentrePoint();
  const double cosLat = std::cos(centre.Lat(pvc::LatitudeKinds::Geodetic, pvc::AngleUnits::Radians));
  const double metresPerDegree = 60.0 * pvc::MetresPerNauticalMile;
  const double height = rect.Height() * metresPerDegree;
  const double width = rect.Width() * metresPerDegree * cosLat;
  // A rectangle 10,000 m by 2,500 m gives 0.5 x 5,000 = 1:2,500. The lower limit keeps a rectangle
  // without height or width from giving scale 0 again; the upper one is the largest uint32_t.
  if (scale == 0) scale = static_cast<uint32_t>(std::clamp(std::floor(0.5 * std::sqrt(height * width)), 1.0, 4294967295.0));
  const double pixel = static_cast<double>(scale) * kLineSplitPixelMetresAtOne;
  // The width already carries cosLat, so dividing by it again gives the count as at the equator.
  // At 1:50,000 a pixel is 10 m; 0.1 degree of longitude at latitude 60 is 5,556 m, and 5,556 / 5
  // + 40 = 1,151.2 pixels.
  const double across = (pixel * cosLat == 0.0 ? 0.0 : width / (pixel * cosLat)) + kLineSplitMarginPixels;
  const double down = (pixel == 0.0 ? 0.0 : height / pixel) + kLineSplitMarginPixels;
  const plat::gdi::Point place{kLineSplitPlacePixel, kLineSplitPlacePixel};
  // The view's own size first, so that the placing pixel is its centre and
  // stays the centre when the size changes.
  view.SetSize({2 * kLineSplitPlacePixel, 2 * kLineSplitPlacePixel});
  view.SetPixelSizeMetres(pvc::CDistance::Metres(kLineSplitPixelMetresAtOne));
  view.SetPosition(centre, place);
  view.SetDisplayScale(scale, place);
  view.SetSize({LineSplitPixels(across * 1.1), LineSplitPixels(down * 1.1)});
  if (!view.Extent().ContainsRect(rect)) view.SetSize({LineSplitPixels(across * 1.1), LineSplitPixels(down * 1.3)});
}

LineEdges LineToEdges(const geo::CGeoLine& line, const pvc::CGeoRect& rect, uint32_t scale) {
  LineEdges edges;
  vc::CGeoPix_Cyl view(pvc::CGeoRect::FromAngles(85.0, -85.0, 180.0, -180.0));
  PrepareLineView(view, rect, scale);
  geo::CPixelPolyLines lines;
  if (!view.Line(lines, line)) return edges;
  // Index in m_points where the current polyline begins, since all polylines share that one array.
  // Counts of 3 and 2 read points 0 to 2 and then 3 to 4.
  size_t first = 0;
  for (const int32_t count : lines.m_counts) {
    // A count that is not positive or runs past the points makes every later start index
    // meaningless, so the loop ends and the edges made so far are returned.
    if (count <= 0 || first + static_cast<size_t>(count) > lines.m_points.size()) break;
    std::vector<pvc::CGeoPos> positions;
    positions.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
      pvc::CGeoPoint point;
      view.GeoPointFromPixelPoint(point, lines.m_points[first + static_cast<size_t>(i)]);
      positions.push_back(point.ToPos());
    }
    // Advanced before the tests below, so that a polyline that gives no edge still uses up its
    // points.
    first += static_cast<size_t>(count);
    if (positions.size() < 2) continue;
    const pvc::CGeoPos start = positions.front();
    const pvc::CGeoPos end = positions.back();
    // Applies to two points only: a polyline with three or more is kept even when its ends meet,
    // because it may go out and come back.
    if (positions.size() == 2 && !start.IsFurtherThan(end, pvc::CDistance::Metres(kLineSplitSameEnds))) continue;
    vc::CRefPtr<vc::CNode> startNode(new vc::CNode(start));
    vc::CRefPtr<vc::CNode> endNode(new vc::CNode(end));
    // The ends live in the nodes and only the points between them go into the edge: five positions
    // give three interior points, two give none.
    std::vector<pvc::CGeoPos> interior(positions.begin() + 1, positions.end() - 1);
    edges.emplace_back(new vc::CEdge(std::move(interior), startNode.get(), endNode.get()));
  }
  return edges;
}

std::vector<pvc::CGeoPos> LineCrossingsOfArea(const geo::CGeoLine& line, const vc::CFace& face, uint32_t scale) {
  const pvc::CGeoPoint start = line.Point1();
  const pvc::CGeoPoint end = line.Point2();
  std::vector<SLineSplitCrossing> records{{start.ToPos(), 0.0}};
  std::vector<pvc::CGeoPos> points;
  for (const auto& edge : LineToEdges(line, face.BoundingRect(), scale)) {
    vc::CFace::IntersectionPoints(face, points, *edge);
    for (const pvc::CGeoPos& point : points)
      records.push_back({point, line.Length(start, pvc::CGeoPoint::FromPos(point)).GetMetres()});
  }
  records.push_back({end.ToPos(), line.Length(start, end).GetMetres()});
  // A stable sort keeps the start ahead of a crossing at distance 0 and the end behind one at the
  // full length, as they were added in that order.
  std::stable_sort(records.begin(), records.end(),
                   [](const SLineSplitCrossing& a, const SLineSplitCrossing& b) { return a.distance < b.distance; });
  std::vector<pvc::CGeoPos> ordered;
  ordered.reserve(records.size());
  // Only exactly equal neighbours are merged. Crossings a few metres apart both stay and give the
  // short pieces that SplitLineAtArea tests one by one.
  for (const SLineSplitCrossing& record : records)
    if (ordered.empty() || ordered.back() != record.position) ordered.push_back(record.position);
  return ordered;
}

void SplitLineAtArea(const geo::CGeoLine& line, const vc::CFace& face, uint32_t scale, LinePieces& inside,
                     LinePieces& outside) {
  if (line.Length(line.Point1(), line.Point2()).IsZero()) return;
  inside.clear();
  outside.clear();
  const std::vector<pvc::CGeoPos> positions = LineCrossingsOfArea(line, face, scale);
  if (positions.size() < 2) return;
  // Class 0 is taken as outside and 1 as on the boundary; anything but 0 starts the leg as inside.
  const int startClass = vc::CFace::Locate(face, positions.front());
  const int endClass = vc::CFace::Locate(face, positions.back());
  const bool endsOnBoundary = startClass == 1 || endClass == 1;
  bool insideState = startClass != 0;
  // The positions include both ends, so an even count means an even number of crossings and ends
  // of the same class. Four positions with both ends outside fit: outside, inside, outside. Three
  // positions with equal classes do not, so the first piece is tested instead.
  bool trusted = ((positions.size() % 2 == 0) == (startClass == endClass)) && !endsOnBoundary;
  for (size_t i = 1; i < positions.size(); ++i) {
    const pvc::CGeoPoint a = pvc::CGeoPoint::FromPos(positions[i - 1]);
    const pvc::CGeoPoint b = pvc::CGeoPoint::FromPos(positions[i]);
    std::shared_ptr<geo::CGeoLine> piece(line.CreateBetween(a, b));
    const double length = piece->Length(a, b).GetMetres();
    trusted = trusted && length > kLineSplitShortPiece;
    // The point tested is the centre of the rectangle between the two positions, which need not
    // lie on a curved piece.
    if (!trusted) insideState = face.Contains(LineSplitCentre(positions[i - 1], positions[i]));
    (insideState ? inside : outside).push_back(std::move(piece));
    // Only a longer piece restores trust and flips the state for the next one. With lengths of
    // 400, 6 and 300 m and trust at the start, the first goes by alternation, the second and third
    // are tested, and alternation resumes after the third. With an end on the boundary trust never
    // returns and every piece is tested.
    if (length > kLineSplitShortPiece && !endsOnBoundary) {
      trusted = true;
      insideState = !insideState;
    }
  }
}

} // namespace s57
