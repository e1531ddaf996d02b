// Pixel region sets: how polygons and sets join pieces, the bounds, uniting
// into a region (a piece with a cut-out less its hole), the coverage test of
// a rectangle and the intersection of two sets; a filled picture of a set
// with a cut-out piece.
#include "portrayal/PixelRegionSet.h"

#include <plat/gdi/Bitmap.h>
#include <plat/gdi/Brush.h>
#include <plat/gdi/Graphics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace pixel_region_set_test {

using plat::gdi::RectF;
using s57::CPixelRegionSet;

CPixelPolygons Box(int32_t l, int32_t t, int32_t r, int32_t b) {
  CPixelPolygons p;
  p.AddRect(l, t, r, b);
  return p;
}

TEST(PixelRegionSet, PolygonsJoinThePieceOrStartOne) {
  const CPixelRegionSet none(CPixelPolygons{}, Box(0, 0, 5, 5));
  EXPECT_TRUE(none.Pieces().empty());
  EXPECT_EQ(none.GetBounds(), RectF{});

  CPixelRegionSet set;
  set.AddSet(none);
  EXPECT_TRUE(set.Pieces().empty());
  set.AddPolygons(CPixelPolygons{});
  EXPECT_TRUE(set.Pieces().empty());

  set.AddPolygons(Box(0, 0, 10, 10));
  set.AddPolygons(Box(20, 0, 30, 10));
  ASSERT_EQ(set.Pieces().size(), 1u);
  EXPECT_EQ(set.Pieces()[0].area.m_counts.size(), 2u);
  EXPECT_EQ(set.GetBounds(), (RectF{0, 0, 30, 10}));

  set.AddSet(CPixelRegionSet(Box(0, 20, 10, 30), Box(2, 22, 4, 24)));
  set.AddPolygons(Box(40, 0, 50, 5));
  EXPECT_EQ(set.Pieces().size(), 3u);
  EXPECT_EQ(set.GetBounds(), (RectF{0, 0, 50, 30}));

  // A single plain piece joins a set ending with a plain piece.
  CPixelRegionSet a(Box(0, 0, 4, 4), {});
  a.AddSet(CPixelRegionSet(Box(10, 10, 14, 14), {}));
  ASSERT_EQ(a.Pieces().size(), 1u);
  EXPECT_EQ(a.Pieces()[0].area.m_counts.size(), 2u);
}

TEST(PixelRegionSet, BoundsWithoutWidthAreReplacedNotUnited) {
  CPixelRegionSet set;
  set.AddPolygons(Box(5, 5, 5, 20)); // a line: no width
  EXPECT_TRUE(s57::IsEmptyRectF(set.GetBounds()));
  set.AddPolygons(Box(100, 100, 110, 120));
  EXPECT_EQ(set.GetBounds(), (RectF{100, 100, 10, 20}));

  const auto [u, nonEmpty] = s57::UnionRectF(RectF{0, 0, 2, 2}, RectF{5, -1, 1, 1});
  EXPECT_EQ(u, (RectF{0, -1, 6, 3}));
  EXPECT_TRUE(nonEmpty);
  EXPECT_FALSE(s57::UnionRectF(RectF{0, 0, 0, 0}, RectF{3, 0, 0, 0}).second);
}

TEST(PixelRegionSet, CoversRectanglesAndHoles) {
  EXPECT_FALSE(CPixelRegionSet().CoversRect(0, 0, 1, 1));
  const CPixelRegionSet big(Box(0, 0, 100, 100), {});
  EXPECT_TRUE(big.CoversRect(10, 10, 90, 90));
  EXPECT_TRUE(big.CoversRect(0, 0, 100, 100));
  EXPECT_FALSE(big.CoversRect(10, 10, 101, 90));
  const CPixelRegionSet holed(Box(0, 0, 100, 100), Box(40, 40, 42, 42));
  EXPECT_FALSE(holed.CoversRect(10, 10, 90, 90));
  EXPECT_TRUE(holed.CoversRect(50, 50, 90, 90));

  // Two halves added apart still cover the whole.
  CPixelRegionSet halves(Box(0, 0, 50, 100), {});
  halves.AddSet(CPixelRegionSet(Box(50, 0, 100, 100), Box(70, 70, 71, 71)));
  EXPECT_FALSE(halves.CoversRect(0, 0, 100, 100));
  EXPECT_TRUE(halves.CoversRect(0, 0, 60, 100));

  // Subtracting cuts every piece.
  CPixelRegionSet cut(Box(0, 0, 100, 100), {});
  cut.Subtract(Box(0, 0, 10, 10));
  EXPECT_FALSE(cut.CoversRect(0, 0, 20, 20));
  EXPECT_TRUE(cut.CoversRect(10, 0, 100, 100));
}

// The coverage answer read off the outlines is the one the rasterised set
// gives: sets of slanted rings, holes wound against their ring, rings wound
// alike (which winding fills once), cut-out pieces and pieces covering only
// together, against a grid of rectangles inside, across and beside them.
TEST(PixelRegionSet, TheAnswerOnTheOutlinesIsTheRasterisedOne) {
  auto ring = [](std::vector<plat::gdi::Point> points) {
    CPixelPolygons p;
    p.m_points = points;
    p.m_counts.push_back(int32_t(points.size()));
    return p;
  };
  auto join = [](CPixelPolygons a, const CPixelPolygons& b) {
    a.m_points.insert(a.m_points.end(), b.m_points.begin(), b.m_points.end());
    a.m_counts.insert(a.m_counts.end(), b.m_counts.begin(), b.m_counts.end());
    return a;
  };
  const CPixelPolygons slanted = ring({{3, 0}, {97, 6}, {100, 94}, {0, 100}});
  const CPixelPolygons hole = ring({{40, 40}, {40, 60}, {60, 60}, {60, 40}});   // wound against Box
  const CPixelPolygons alike = ring({{40, 40}, {60, 40}, {60, 60}, {40, 60}});  // wound as Box
  std::vector<std::pair<const char*, CPixelRegionSet>> sets;
  sets.emplace_back("slanted", CPixelRegionSet(slanted, {}));
  sets.emplace_back("hole wound against", CPixelRegionSet());
  sets.back().second.AddPolygons(join(Box(0, 0, 100, 100), hole));
  sets.emplace_back("ring wound alike", CPixelRegionSet());
  sets.back().second.AddPolygons(join(Box(0, 0, 100, 100), alike));
  sets.emplace_back("cut-out", CPixelRegionSet(Box(0, 0, 100, 100), ring({{20, 70}, {35, 90}, {10, 95}})));
  sets.emplace_back("clipped to a rectangle", CPixelRegionSet(Box(-3, 11, 80, 83), {}));
  sets.emplace_back("two pieces together", CPixelRegionSet(Box(0, 0, 50, 100), Box(0, 0, 1, 1)));
  sets.back().second.AddSet(CPixelRegionSet(Box(50, 0, 100, 100), Box(99, 99, 100, 100)));
  int covered = 0, notCovered = 0;
  for (const auto& [name, set] : sets)
    for (int32_t l = -10; l <= 90; l += 7)
      for (int32_t t = -10; t <= 90; t += 9)
        for (const int32_t size : {1, 12, 45}) {
          const RectF rect{float(l), float(t), float(size), float(size)};
          plat::gdi::Region rest(rect);
          rest.Exclude(set.ToRegion());
          const bool expected = !rest.IsVisible(rect);
          EXPECT_EQ(set.CoversRect(l, t, l + size, t + size), expected) << name << " " << l << "," << t << " " << size;
          // The rectangle's own outline as the set: covered exactly.
          EXPECT_TRUE(CPixelRegionSet(Box(l, t, l + size, t + size), {}).CoversRect(l, t, l + size, t + size));
          (expected ? covered : notCovered) += 1;
        }
  EXPECT_GT(covered, 100);
  EXPECT_GT(notCovered, 100);
}

TEST(PixelRegionSet, IntersectionIsAnEmptyPointerOrARegion) {
  const CPixelRegionSet a(Box(0, 0, 10, 10), {});
  EXPECT_FALSE(a.Intersect(CPixelRegionSet()));
  EXPECT_FALSE(CPixelRegionSet().Intersect(a));
  const auto disjoint = a.Intersect(CPixelRegionSet(Box(20, 20, 30, 30), {}));
  ASSERT_TRUE(disjoint);
  EXPECT_TRUE(disjoint->IsEmpty());
  const auto overlap = a.Intersect(CPixelRegionSet(Box(5, 5, 30, 30), {}));
  ASSERT_TRUE(overlap);
  const plat::gdi::Rect b = overlap->GetBounds();
  EXPECT_EQ(b.X, 5);
  EXPECT_EQ(b.Y, 5);
  EXPECT_EQ(b.Width, 5);
  EXPECT_EQ(b.Height, 5);
}

// The folder for pictures a person looks at, outside the repository.
std::filesystem::path PictureFolder() {
  const char* dir = std::getenv("QV_TEST_PICTURES");
  std::filesystem::path p = dir && *dir ? dir : (std::filesystem::temp_directory_path() / "qv_pictures");
  std::filesystem::create_directories(p);
  return p;
}

TEST(PixelRegionSet, ASetWithACutOutPieceFillsAroundItsHole) {
  // A plain piece of two overlapping squares (winding: their overlap stays
  // filled) and a piece with a hole, united into a region and filled.
  CPixelRegionSet set;
  CPixelPolygons two = Box(10, 10, 60, 60);
  two.AddRect(40, 40, 90, 90);
  set.AddPolygons(two);
  set.AddSet(CPixelRegionSet(Box(100, 10, 190, 90), Box(120, 30, 170, 70)));
  plat::gdi::Region region;
  region.MakeEmpty();
  set.AddToRegion(region);

  plat::gdi::Bitmap bitmap(200, 100, plat::gdi::PixelFormat::Argb32);
  {
    plat::gdi::Graphics g(bitmap);
    g.Clear(0xFFFFFFFF);
    g.FillRegion(plat::gdi::SolidBrush(0xFF2050C0), region);
  }
  const std::filesystem::path file = PictureFolder() / "pixel_region_set_cut_out.png";
  EXPECT_EQ(bitmap.SavePng(file.string()), plat::gdi::Status::Ok);

  struct Probe { int x, y; bool filled; const char* what; };
  const Probe probes[] = {
      {20, 20, true, "first square"},   {50, 50, true, "overlap of the squares"},
      {80, 80, true, "second square"},  {80, 20, false, "beside the squares"},
      {105, 50, true, "frame"},         {145, 50, false, "hole"},
      {195, 50, false, "right of the frame"},
  };
  for (const Probe& p : probes) {
    plat::gdi::ARGB c = 0;
    ASSERT_EQ(bitmap.GetPixel(p.x, p.y, c), plat::gdi::Status::Ok);
    EXPECT_EQ(c == 0xFF2050C0, p.filled) << p.what;
  }
}

} // namespace pixel_region_set_test
