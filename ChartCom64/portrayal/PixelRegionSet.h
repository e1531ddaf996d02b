// Areas in device pixels as the drawing list keeps them: the coverage of the
// cells drawn so far, of the cell being drawn and where the two overlap. A
// set is a list of pieces, each a set of pixel polygons with an optional set
// of polygons cut out of it, and a float bounding rectangle of the areas
// added. The area a set stands for is the union of its pieces, each piece
// its area less its cut-out. Sets are values.
#pragma once

#include <geo/PixelPolygons.h>
#include <plat/gdi/Region.h>
#include <plat/gdi/Types.h>

#include <memory>
#include <utility>
#include <vector>

namespace s57 {

// A bounding rectangle is empty when its width or height is not above the
// single-precision epsilon.
bool IsEmptyRectF(const plat::gdi::RectF& r);

// The smallest rectangle enclosing both and whether it is non-empty.
std::pair<plat::gdi::RectF, bool> UnionRectF(const plat::gdi::RectF& a, const plat::gdi::RectF& b);

class CPixelRegionSet {
public:
  struct SPiece {
    CPixelPolygons area;
    CPixelPolygons cutOut;
  };

  CPixelRegionSet() = default;
  // One piece of copies of both when the area has a point; otherwise no
  // pieces.
  CPixelRegionSet(const CPixelPolygons& area, const CPixelPolygons& cutOut);

  // The polygons join the area of the last piece when it has no cut-out,
  // else they start a piece of their own.
  void AddPolygons(const CPixelPolygons& polygons);
  // A single piece without cut-out joins the area of the last piece when
  // that has no cut-out; otherwise the pieces are appended.
  void AddSet(const CPixelRegionSet& other);
  // This set less the polygons: every piece takes them into its cut-out
  // (so its area is filled with the alternate rule from then on, like any
  // piece with a cut-out). The bounds stay those of the areas added.
  void Subtract(const CPixelPolygons& polygons);

  // Unites the set's area into the region. A piece with a cut-out is its
  // area (alternate fill) less its cut-out; a piece without one is its area
  // in winding fill.
  void AddToRegion(plat::gdi::Region& region) const;
  // The set's area as a region of its own.
  plat::gdi::Region ToRegion() const;

  const plat::gdi::RectF& GetBounds() const { return m_bounds; }
  const std::vector<SPiece>& Pieces() const { return m_pieces; }
  bool IsEmpty() const { return m_pieces.empty(); }
  void Clear();

  // Whether the set's area covers every pixel of the rectangle (left, top,
  // right, bottom; right and bottom exclusive). An empty set covers nothing.
  bool CoversRect(int32_t left, int32_t top, int32_t right, int32_t bottom) const;
  // The region where both sets lie; an empty pointer when either set has no
  // pieces (the region held may still be empty).
  std::shared_ptr<plat::gdi::Region> Intersect(const CPixelRegionSet& other) const;

private:
  void GrowBounds(const plat::gdi::RectF& r);

  std::vector<SPiece> m_pieces;
  plat::gdi::RectF m_bounds;
};

} // namespace s57
