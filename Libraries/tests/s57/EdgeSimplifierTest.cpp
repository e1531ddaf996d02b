// Thinning edges without crossings: the rules on small chains, and every
// edge of a NOAA cell and of ECDIS Chart 1 thinned with a build's tolerance.
#include <s57/model/EdgeSimplifier.h>

#include <pvc/GeoPoint.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <set>

#include <qvtest/s57/SampleCellRecords.h>

namespace fs = std::filesystem;
using namespace s57;
using pvc::CDistance;
using pvc::CGeoPos;

namespace {

CGeoPos P(double lat, double lon) { return pvc::CGeoPoint(lat, lon).ToPos(); }

std::vector<CGeoPos> Simplified(const std::vector<CGeoPos>& chain, double metres) {
  CEdgeSimplifier s(chain.front(), std::vector<CGeoPos>(chain.begin() + 1, chain.end() - 1), chain.back());
  s.Simplify(CDistance::Metres(metres));
  return s.Points();
}

// Distance in metres of p from the chord a-b, in the local plane.
double OffChord(const CGeoPos& p, const CGeoPos& a, const CGeoPos& b) {
  const double scale = std::cos((a.lat + b.lat) / 2e7 * M_PI / 180) ;
  const double ax = a.lon / 1e7 * scale, ay = a.lat / 1e7, bx = b.lon / 1e7 * scale, by = b.lat / 1e7;
  const double px = p.lon / 1e7 * scale, py = p.lat / 1e7;
  const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
  double t = len2 == 0 ? 0 : ((px - ax) * dx + (py - ay) * dy) / len2;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - ax - t * dx, py - ay - t * dy) * 60 * 1852;
}

// The edge chains of a cell as GDAL gives them (the SG2D chain of each
// edge primitive), of two positions or more.
std::vector<std::vector<CGeoPos>> GdalEdgeChains(const char* cell) {
  std::vector<std::vector<CGeoPos>> chains;
  GDALDatasetH ds = s57test::OpenWithGdal(fs::path(QV_SHARED_DATA) / "s57" / cell, {"RETURN_PRIMITIVES=ON"});
  if (ds == nullptr) return chains;
  if (OGRLayerH layer = GDALDatasetGetLayerByName(ds, "Edge"))
    while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
      OGRGeometryH g = OGR_F_GetGeometryRef(f);
      std::vector<CGeoPos> chain;
      for (int i = 0; g && i < OGR_G_GetPointCount(g); ++i) chain.push_back(P(OGR_G_GetY(g, i), OGR_G_GetX(g, i)));
      OGR_F_Destroy(f);
      if (chain.size() >= 2) chains.push_back(std::move(chain));
    }
  GDALClose(ds);
  return chains;
}

// A wandering chain of random steps of up to step degrees (a fixed seed):
// it runs back over itself now and then, so that chords meet crossings.
std::vector<CGeoPos> RandomWalk(double lat, double lon, double step, size_t count, uint32_t seed) {
  std::vector<CGeoPos> chain;
  for (size_t i = 0; i < count; ++i) {
    chain.push_back(P(lat, lon));
    seed = seed * 1664525u + 1013904223u;
    lat += (static_cast<int>((seed >> 8) % 2001) - 1000) / 1000.0 * step;
    seed = seed * 1664525u + 1013904223u;
    lon += (static_cast<int>((seed >> 8) % 2001) - 1000) / 1000.0 * step;
  }
  return chain;
}

} // namespace

TEST(EdgeSimplifier, SmallChains) {
  const double m = 1e-5;  // about 1.1 m of latitude
  struct {
    std::vector<CGeoPos> chain;
    std::vector<CGeoPos> expected;
    const char* why;
  } rows[] = {
      {{P(50, 1), P(50, 1.001), P(50.001, 1.002)}, {P(50, 1), P(50, 1.001), P(50.001, 1.002)}, "three kept"},
      {{P(50, 1), P(50.0 + 0.2 * m, 1.001), P(50, 1.002)}, {P(50, 1), P(50.0 + 0.2 * m, 1.001), P(50, 1.002)},
       "three kept even when nearly straight"},
      {{P(50, 1), P(50, 1.0001), P(50, 1.0002), P(50, 1.0003), P(50, 1.0004)}, {P(50, 1), P(50, 1.0001), P(50, 1.0004)},
       "collinear: start, first interior, end"},
      {{P(50, 1), P(50, 2)}, {P(50, 1), P(50, 2)}, "two positions unchanged"},
      {{P(89.95, 0), P(89.95, 10), P(89.95, 20), P(89.95, 30)}, {P(89.95, 0), P(89.95, 10), P(89.95, 20), P(89.95, 30)},
       "beyond 89.9 degrees kept"},
  };
  for (const auto& row : rows) EXPECT_EQ(Simplified(row.chain, 2.4), row.expected) << row.why;
  // A closed loop well within the tolerance keeps its start, an interior
  // position and its end.
  const double mm = 1.0 / 1852 / 60;
  const std::vector<CGeoPos> loop = {P(50, 1), P(50 + 0.3 * mm, 1), P(50 + 0.5 * mm, 1 + 1e-6), P(50 + 0.2 * mm, 1 + 2e-6),
                                     P(50, 1)};
  const std::vector<CGeoPos> out = Simplified(loop, 2.4);
  EXPECT_GE(out.size(), 3u);
  EXPECT_EQ(out.front(), out.back());
}

// A narrow U: a zig-zag within the tolerance running out, and the return
// stretch 1 m beside it. Thinning the zig-zag alone would be fine, but no
// chord may cut across the parallel stretch.
TEST(EdgeSimplifier, ZigZagBesideAParallelStretchIsNotCutAcross) {
  const double dLat = 1.0 / 1852 / 60;  // one metre of latitude in degrees
  std::vector<CGeoPos> chain;
  for (int i = 0; i <= 40; ++i) chain.push_back(P(50 + (i % 2 ? 0.4 : 0.0) * dLat, 1 + i * 1e-5));
  for (int i = 40; i >= 0; --i) chain.push_back(P(50 - 1.0 * dLat, 1 + i * 1e-5));
  const std::vector<CGeoPos> out = Simplified(chain, 2.4);
  EXPECT_LT(out.size(), chain.size()) << "something was thinned";
  for (size_t i = 0; i + 1 < out.size(); ++i)
    for (size_t j = i + 2; j + 1 < out.size(); ++j) {
      if (i == 0 && j + 2 == out.size()) continue;
      const CEdgeSimplifier::CSegment a(0, 1, out[i], out[i + 1]), b(2, 3, out[j], out[j + 1]);
      EXPECT_FALSE(a.Crosses(b)) << i << " " << j;
    }
}

TEST(EdgeSimplifier, CrossingTest) {
  using S = CEdgeSimplifier::CSegment;
  struct {
    S a, b;
    bool crosses;
    const char* why;
  } rows[] = {
      {S(0, 1, P(0, 0), P(1, 1)), S(2, 3, P(0, 1), P(1, 0)), true, "an X"},
      {S(0, 1, P(0, 0), P(1, 1)), S(2, 3, P(2, 2), P(3, 3)), false, "apart"},
      {S(0, 1, P(0, 0), P(1, 1)), S(2, 3, P(1, 1), P(2, 0)), true, "shared end"},
      {S(0, 1, P(0, 0), P(0, 1)), S(2, 3, P(0.5, 0), P(0.5, 1)), false, "parallel"},
      {S(0, 1, P(0, 0), P(1, 0)), S(2, 3, P(0.5, 0), P(0.5, 1)), true, "touching inside counts"},
      {S(0, 1, P(0, 179.9), P(1, -179.9)), S(2, 3, P(1, 179.9), P(0, -179.9)), true, "across the 180th meridian"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(row.a.Crosses(row.b), row.crosses) << row.why;
    EXPECT_EQ(row.b.Crosses(row.a), row.crosses) << row.why;
  }
  EXPECT_EQ(UnwrapLongitude(-1790000000, 1790000000), -1790000000 + 3600000000LL);
  EXPECT_EQ(UnwrapLongitude(1790000000, -1790000000), 1790000000 - 3600000000LL);
  EXPECT_EQ(UnwrapLongitude(100, -100), 100);
}

// The chain's rectangle is the union of its segments' rectangles, near
// the 180th meridian too, where the union takes the short way round.
TEST(EdgeSimplifier, RectIsTheUnionOfTheSegments) {
  const std::vector<std::vector<CGeoPos>> chains = {
      {P(50, 1), P(50.3, 1.2), P(49.8, 0.7), P(50.1, 1.5)},
      {P(10, 179.5), P(10.5, -179.6), P(11, 179.9), P(10.2, -179.1)},
      {P(-20, -100), P(-19, 50), P(-21, 60)},
      {P(0, -170), P(1, 10), P(2, 175), P(3, -175)},
  };
  for (const auto& chain : chains) {
    pvc::CGeoRect expected;
    for (size_t i = 1; i < chain.size(); ++i)
      expected = expected.Union(pvc::CGeoRect::FromCorners(chain[i - 1], chain[i]));
    const CEdgeSimplifier s(chain.front(), std::vector<CGeoPos>(chain.begin() + 1, chain.end() - 1), chain.back());
    EXPECT_EQ(s.Rect(), expected) << expected.ToText();
  }
}

// The rectangles over runs of a chain, made at once or grown segment by
// segment (through more than one new top), give every segment whose
// rectangle meets a query, also across the 180th meridian.
TEST(EdgeSimplifier, ChainRectsFindWhatMeetsAQuery) {
  std::vector<CEdgeSimplifier::CSegment> segments;
  // A zigzag walking east over the 180th meridian, then back west lower down.
  CGeoPos last = P(50, 178);
  for (int i = 1; i <= 403; ++i) {
    const double lon = i <= 200 ? 178 + i * 0.02 : 182 - (i - 200) * 0.02;
    const CGeoPos next = P((i <= 200 ? 50 : 49) + (i % 2) * 0.05, lon > 180 ? lon - 360 : lon);
    segments.emplace_back(i - 1, i, last, next);
    last = next;
  }
  const CEdgeSimplifier::CChainRects built(segments);
  CEdgeSimplifier::CChainRects grown;
  for (const auto& s : segments) grown.Append(s.m_rect);
  EXPECT_EQ(built.Count(), segments.size());
  EXPECT_EQ(grown.Count(), segments.size());
  const CEdgeSimplifier::CChainRects* const both[] = {&built, &grown};
  const pvc::CGeoRect queries[] = {
      pvc::CGeoRect(P(50.03, 0).lat, P(50.01, 0).lat, P(0, 179.95).lon, P(0, 179.9).lon),
      pvc::CGeoRect(P(51, 0).lat, P(48, 0).lat, P(0, -179.5).lon, P(0, 179.5).lon),  // across the meridian
      pvc::CGeoRect(P(49.02, 0).lat, P(49.02, 0).lat, P(0, -178.9).lon, P(0, -178.9).lon),
      pvc::CGeoRect(P(60, 0).lat, P(55, 0).lat, P(0, 179).lon, P(0, 178).lon),  // nothing there
  };
  for (const pvc::CGeoRect& query : queries) {
    std::set<int32_t> expected;
    for (const auto& s : segments)
      if (s.m_rect.Intersects(query)) expected.insert(s.m_first);
    for (const CEdgeSimplifier::CChainRects* rects : both) {
      std::set<int32_t> found;
      EXPECT_FALSE(rects->Any(query, [&](size_t i) {
        if (segments[i].m_rect.Intersects(query)) found.insert(segments[i].m_first);
        return false;
      }));
      EXPECT_EQ(found, expected);
      EXPECT_EQ(rects->Any(query, [&](size_t i) { return segments[i].m_rect.Intersects(query); }), !expected.empty());
    }
  }
  EXPECT_FALSE(CEdgeSimplifier::CChainRects().Any(queries[1], [](size_t) { return true; }));
}

// Every edge chain of the cells as GDAL gives it (the SG2D chain of its edge
// primitive), thinned with a build's tolerance (compilation scale x 0.00003
// m): nothing crosses a segment of its input, every dropped position lies
// within the tolerance of the chord that replaced it, and the ends stay.
TEST(EdgeSimplifier, SampleEdgesThinnedWithoutCrossings) {
  struct {
    const char* cell;
    double tolerance;
  } cells[] = {{"noaa_US4MD81M/US4MD81M/US4MD81M.000", 80000 * 0.00003},
               {"ecdis_chart1/ENC_ROOT/AA5C1CDE.000", 22000 * 0.00003}};
  for (const auto& c : cells) {
    SCOPED_TRACE(c.cell);
    GDALDatasetH ds = s57test::OpenWithGdal(fs::path(QV_SHARED_DATA) / "s57" / c.cell, {"RETURN_PRIMITIVES=ON"});
    ASSERT_NE(ds, nullptr);
    OGRLayerH layer = GDALDatasetGetLayerByName(ds, "Edge");
    ASSERT_NE(layer, nullptr);
    size_t edges = 0, before = 0, after = 0;
    while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
      OGRGeometryH g = OGR_F_GetGeometryRef(f);
      std::vector<CGeoPos> chain;
      for (int i = 0; g && i < OGR_G_GetPointCount(g); ++i) chain.push_back(P(OGR_G_GetY(g, i), OGR_G_GetX(g, i)));
      OGR_F_Destroy(f);
      if (chain.size() < 2) continue;
      const std::vector<CGeoPos> out = Simplified(chain, c.tolerance);
      ++edges;
      before += chain.size();
      after += out.size();
      ASSERT_EQ(out.front(), chain.front());
      ASSERT_EQ(out.back(), chain.back());
      // Dropped positions lie within the tolerance of their chord; each
      // chord's range of input positions is [from, to].
      std::vector<std::pair<size_t, size_t>> ranges;
      size_t j = 0;
      for (size_t k = 0; k + 1 < out.size(); ++k) {
        while (chain[j] != out[k]) ++j;
        size_t e = j + 1;
        while (chain[e] != out[k + 1]) ++e;
        for (size_t d = j + 1; d < e; ++d)
          EXPECT_LT(OffChord(chain[d], out[k], out[k + 1]), c.tolerance * 1.01) << edges << " " << d;
        ranges.emplace_back(j, e);
        j = e;
      }
      // No chord crosses a segment of the input other than those it replaced
      // or those that touch it at its ends.
      for (size_t k = 0; k + 1 < out.size(); ++k) {
        if (ranges[k].second == ranges[k].first + 1) continue;  // an input segment kept as it was
        const CEdgeSimplifier::CSegment chord(0, 1, out[k], out[k + 1]);
        for (size_t i = 0; i + 1 < chain.size(); ++i) {
          if (i + 1 >= ranges[k].first && i <= ranges[k].second) continue;
          if (chain[i] == out[k] || chain[i] == out[k + 1] || chain[i + 1] == out[k] || chain[i + 1] == out[k + 1])
            continue;
          const CEdgeSimplifier::CSegment input(2, 3, chain[i], chain[i + 1]);
          EXPECT_FALSE(chord.Crosses(input)) << edges << " chord " << k << " input " << i;
        }
      }
    }
    GDALClose(ds);
    EXPECT_GT(edges, 10u);
    EXPECT_LT(after, before) << "positions thinned";
    std::cout << c.cell << ": " << edges << " edges, " << before << " positions, " << after << " kept\n";
  }
}

// Chains within 180 degrees of longitude take a path of their own: it must
// keep exactly the positions the path for any chain keeps, and
// ThinnedInterior and KeptInterior must give what Simplify leaves. Every edge of two sample
// cells, with a build's tolerance and with coarser ones that make more
// chords meet crossings, and random walks: tight ones that cross
// themselves, and one about the 89.9 degree limit near the pole.
TEST(EdgeSimplifier, BothPathsKeepTheSamePositions) {
  std::vector<std::vector<CGeoPos>> chains = GdalEdgeChains("noaa_US4MD81M/US4MD81M/US4MD81M.000");
  ASSERT_GT(chains.size(), 1000u);
  const std::vector<std::vector<CGeoPos>> chart1 = GdalEdgeChains("ecdis_chart1/ENC_ROOT/AA5C1CDE.000");
  ASSERT_GT(chart1.size(), 10u);
  chains.insert(chains.end(), chart1.begin(), chart1.end());
  for (uint32_t seed = 1; seed <= 20; ++seed) chains.push_back(RandomWalk(50, 1, 1e-4, 40 + 20 * seed, seed));
  chains.push_back(RandomWalk(89.9, 10, 2e-5, 2000, 3));
  size_t pole = 0;
  for (const CGeoPos& p : chains.back()) pole += std::abs(p.lat) > 899000000 ? 1 : 0;
  ASSERT_GT(pole, 10u) << "the walk goes beyond the limit";
  ASSERT_LT(pole, 1990u) << "and stays within it too";
  size_t differentFromInput = 0;
  for (const double metres : {2.4, 20.0, 200.0}) {
    for (size_t c = 0; c < chains.size(); ++c) {
      const std::vector<CGeoPos>& chain = chains[c];
      const std::vector<CGeoPos> interior(chain.begin() + 1, chain.end() - 1);
      CEdgeSimplifier s(chain.front(), interior, chain.back());
      std::vector<int32_t> kept, anywhere;
      s.SelectPoints(kept, CDistance::Metres(metres));
      s.SelectPointsAnywhere(anywhere, CDistance::Metres(metres));
      ASSERT_EQ(kept, anywhere) << "chain " << c << " at " << metres << " m";
      const std::vector<CGeoPos> thinned = s.ThinnedInterior(CDistance::Metres(metres));
      // The same positions kept by index, as an edge thins itself in place.
      std::vector<CGeoPos> inPlace;
      for (const int32_t k : s.KeptInterior(CDistance::Metres(metres))) inPlace.push_back(interior.at(k));
      ASSERT_EQ(thinned, inPlace) << "chain " << c << " at " << metres << " m";
      s.Simplify(CDistance::Metres(metres));
      ASSERT_EQ(thinned, s.GetInternalPoints()) << "chain " << c << " at " << metres << " m";
      differentFromInput += thinned != interior ? 1 : 0;
    }
  }
  EXPECT_GT(differentFromInput, chains.size()) << "positions were dropped";
}
