#include "portrayal/PixelRegionSet.h"

#include <plat/gdi/GraphicsPath.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace s57 {

namespace {

plat::gdi::RectF RegionSetPolygonBounds(const CPixelPolygons& p) {
  const plat::gdi::Rect r = p.BoundingRect();
  return plat::gdi::RectF{float(r.X), float(r.Y), float(r.Width), float(r.Height)};
}

void AppendRegionPolygons(CPixelPolygons& to, const CPixelPolygons& from) {
  to.m_points.insert(to.m_points.end(), from.m_points.begin(), from.m_points.end());
  to.m_counts.insert(to.m_counts.end(), from.m_counts.begin(), from.m_counts.end());
}

// A rectangle of whole pixels as the outline tests take it: the area from
// (left, top) to (right, bottom).
struct SOutlineRect {
  int64_t left, top, right, bottom;
};

using Wide = __int128;

// Each edge of the polygons, from a vertex to the next of its ring.
template <class Visit> bool AnyRingEdge(const CPixelPolygons& polygons, Visit visit) {
  size_t first = 0;
  for (const int32_t n : polygons.m_counts) {
    if (n <= 0 || first + size_t(n) > polygons.m_points.size())
      break;
    const plat::gdi::Point* ring = polygons.m_points.data() + first;
    for (int32_t i = 0; i < n; ++i)
      if (visit(ring[i], ring[(i + 1) % n]))
        return true;
    first += size_t(n);
  }
  return false;
}

// Whether some edge passes through the inside of the rectangle (an edge
// along its border, as a coverage clipped to the view has, does not: the
// fill on either side of it stays whole up to the border).
bool OutlineTouches(const CPixelPolygons& polygons, const SOutlineRect& r) {
  return AnyRingEdge(polygons, [&](const plat::gdi::Point& a, const plat::gdi::Point& b) {
    if (std::max(a.X, b.X) <= r.left || std::min(a.X, b.X) >= r.right || std::max(a.Y, b.Y) <= r.top ||
        std::min(a.Y, b.Y) >= r.bottom)
      return false;
    const int64_t dx = int64_t(b.X) - a.X, dy = int64_t(b.Y) - a.Y;
    int above = 0, below = 0;
    for (const auto& [x, y] : {std::pair{r.left, r.top}, std::pair{r.right, r.top}, std::pair{r.right, r.bottom},
                               std::pair{r.left, r.bottom}}) {
      const Wide side = Wide(dx) * (y - a.Y) - Wide(dy) * (x - a.X);
      above += side > 0;
      below += side < 0;
    }
    return above > 0 && below > 0;
  });
}

// The winding number of the polygons about the point (x2 / 2, y2 / 2),
// which lies on no edge.
int WindingAbout(const CPixelPolygons& polygons, int64_t x2, int64_t y2) {
  int winding = 0;
  AnyRingEdge(polygons, [&](const plat::gdi::Point& a, const plat::gdi::Point& b) {
    const int64_t ax = 2 * int64_t(a.X), ay = 2 * int64_t(a.Y), bx = 2 * int64_t(b.X), by = 2 * int64_t(b.Y);
    const Wide side = Wide(bx - ax) * (y2 - ay) - Wide(by - ay) * (x2 - ax);
    if (ay <= y2 && by > y2 && side > 0)
      ++winding;
    else if (ay > y2 && by <= y2 && side < 0)
      --winding;
    return false;
  });
  return winding;
}

// Whether the point comes nearer than 1.5 pixels to some edge.
bool NearOutline(const CPixelPolygons& polygons, double x, double y) {
  return AnyRingEdge(polygons, [&](const plat::gdi::Point& a, const plat::gdi::Point& b) {
    const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y;
    const double length = dx * dx + dy * dy;
    double t = length > 0 ? ((x - a.X) * dx + (y - a.Y) * dy) / length : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = a.X + t * dx - x, ey = a.Y + t * dy - y;
    return ex * ex + ey * ey < 2.25;
  });
}

// Whether the piece holds the point (x2 / 2, y2 / 2), with its fill rules:
// winding without a cut-out, alternate for the area and the cut-out with
// one.
bool PieceHolds(const CPixelRegionSet::SPiece& piece, int64_t x2, int64_t y2) {
  if (piece.cutOut.m_points.empty())
    return WindingAbout(piece.area, x2, y2) != 0;
  return (WindingAbout(piece.area, x2, y2) & 1) != 0 && (WindingAbout(piece.cutOut, x2, y2) & 1) == 0;
}

} // namespace

bool IsEmptyRectF(const plat::gdi::RectF& r) {
  constexpr float kEpsilon = std::numeric_limits<float>::epsilon();
  return !(r.Width > kEpsilon) || !(r.Height > kEpsilon);
}

std::pair<plat::gdi::RectF, bool> UnionRectF(const plat::gdi::RectF& a, const plat::gdi::RectF& b) {
  plat::gdi::RectF u;
  u.X = std::min(a.X, b.X);
  u.Y = std::min(a.Y, b.Y);
  u.Width = std::max(a.GetRight(), b.GetRight()) - u.X;
  u.Height = std::max(a.GetBottom(), b.GetBottom()) - u.Y;
  return {u, !IsEmptyRectF(u)};
}

CPixelRegionSet::CPixelRegionSet(const CPixelPolygons& area, const CPixelPolygons& cutOut) {
  if (area.m_points.empty())
    return;
  m_pieces.push_back(SPiece{area, cutOut});
  m_bounds = RegionSetPolygonBounds(area);
}

void CPixelRegionSet::GrowBounds(const plat::gdi::RectF& r) {
  m_bounds = IsEmptyRectF(m_bounds) ? r : UnionRectF(m_bounds, r).first;
}

void CPixelRegionSet::AddPolygons(const CPixelPolygons& polygons) {
  if (polygons.m_points.empty())
    return;
  if (m_pieces.empty() || !m_pieces.back().cutOut.m_points.empty())
    m_pieces.push_back(SPiece{polygons, {}});
  else
    AppendRegionPolygons(m_pieces.back().area, polygons);
  GrowBounds(RegionSetPolygonBounds(polygons));
}

void CPixelRegionSet::AddSet(const CPixelRegionSet& other) {
  if (other.m_pieces.empty())
    return;
  if (m_pieces.empty() || !m_pieces.back().cutOut.m_points.empty() || other.m_pieces.size() > 1 ||
      !other.m_pieces.front().cutOut.m_points.empty())
    m_pieces.insert(m_pieces.end(), other.m_pieces.begin(), other.m_pieces.end());
  else
    AppendRegionPolygons(m_pieces.back().area, other.m_pieces.front().area);
  GrowBounds(other.m_bounds);
}

void CPixelRegionSet::Subtract(const CPixelPolygons& polygons) {
  if (polygons.m_points.empty() || m_pieces.empty())
    return;
  // Every piece loses the polygons: a piece's cut-out takes them in.
  for (SPiece& piece : m_pieces)
    AppendRegionPolygons(piece.cutOut, polygons);
}

void CPixelRegionSet::AddToRegion(plat::gdi::Region& region) const {
  using plat::gdi::FillMode;
  using plat::gdi::GraphicsPath;
  for (const SPiece& piece : m_pieces) {
    if (piece.cutOut.m_points.empty()) {
      GraphicsPath path(FillMode::Winding);
      piece.area.AddToPath(path);
      region.Union(path);
      continue;
    }
    GraphicsPath area(FillMode::Alternate), cut(FillMode::Alternate);
    piece.area.AddToPath(area);
    piece.cutOut.AddToPath(cut);
    plat::gdi::Region part(area);
    part.Exclude(cut);
    region.Union(part);
  }
}

plat::gdi::Region CPixelRegionSet::ToRegion() const {
  plat::gdi::Region region;
  region.MakeEmpty();
  AddToRegion(region);
  return region;
}

void CPixelRegionSet::Clear() {
  m_pieces.clear();
  m_bounds = {};
}

bool CPixelRegionSet::CoversRect(int32_t left, int32_t top, int32_t right, int32_t bottom) const {
  if (m_pieces.empty())
    return false;
  // Pieces whose outlines do not reach around the rectangle cannot cover
  // it: no need to rasterise them.
  if (float(left) < m_bounds.X || float(top) < m_bounds.Y || float(right) > m_bounds.GetRight() ||
      float(bottom) > m_bounds.GetBottom())
    return false;
  // Most often the answer lies on the outlines: one piece whose outline
  // keeps out of the rectangle and holds its centre covers it whole; a
  // pixel of the rectangle that every piece's outline keeps clear of, and
  // that no piece holds, is not covered. Only what neither shows is
  // rasterised.
  if (right > left && bottom > top) {
    const SOutlineRect r{left, top, right, bottom};
    const int64_t cx2 = int64_t(left) + right, cy2 = int64_t(top) + bottom;
    for (const SPiece& piece : m_pieces)
      if (!OutlineTouches(piece.area, r) && !OutlineTouches(piece.cutOut, r) &&
          PieceHolds(piece, 2 * (cx2 / 2) + 1, 2 * (cy2 / 2) + 1))
        return true;
    const std::pair<int32_t, int32_t> samples[] = {
        {left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}, {int32_t(cx2 / 2), int32_t(cy2 / 2)}};
    for (const auto& sample : samples) {
      const int32_t x = sample.first, y = sample.second;
      const bool clear = std::none_of(m_pieces.begin(), m_pieces.end(), [&](const SPiece& piece) {
        return NearOutline(piece.area, x + 0.5, y + 0.5) || NearOutline(piece.cutOut, x + 0.5, y + 0.5) ||
               PieceHolds(piece, 2 * int64_t(x) + 1, 2 * int64_t(y) + 1);
      });
      if (clear)
        return false;
    }
  }
  const plat::gdi::RectF rect{float(left), float(top), float(right) - float(left), float(bottom) - float(top)};
  plat::gdi::Region rest(rect);
  rest.Exclude(ToRegion());
  return !rest.IsVisible(rect);
}

std::shared_ptr<plat::gdi::Region> CPixelRegionSet::Intersect(const CPixelRegionSet& other) const {
  if (m_pieces.empty() || other.m_pieces.empty())
    return {};
  auto region = std::make_shared<plat::gdi::Region>(ToRegion());
  region->Intersect(other.ToRegion());
  return region;
}

} // namespace s57
