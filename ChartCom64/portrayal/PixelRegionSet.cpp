#include "portrayal/PixelRegionSet.h"

#include <plat/gdi/GraphicsPath.h>

#include <algorithm>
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
