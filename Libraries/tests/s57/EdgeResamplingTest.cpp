// Arcs and great-circle / rhumb-line chains turned into straight chords.
#include <s57/model/EdgeResampling.h>

#include <geo/GeoLine_Cylindrical.h>
#include <geo/GeoLine_GreatCircle.h>
#include <geo/GeoLine_Rhumb.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace s57;
using pvc::CBrg;
using pvc::CDistance;
using pvc::CGeoPoint;
using pvc::CGeoPos;

namespace {

// Positions count degrees in whole steps of 1e-7, about 1.1 cm of latitude, so lengths measured
// from them are not exact; the checks below allow 0.05 m for that.
CGeoPos Pos(double lat, double lon) { return CGeoPoint(lat, lon).ToPos(); }

} // namespace

// The limit is never less than d / 1000. With d = 3e7 that floor is 30000 m and wins over the
// 20822.6 m that the same bearing and tolerance give at d = 100.
TEST(EdgeResampling, MaxStraightSegmentLength) {
  struct {
    double phi, bearing, tolerance, d, metres;
    const char* why;
  } rows[] = {
      {0, 0, 1.5, 100, 1111200, "due north: no curvature"},
      {40, 180, 1.5, 100, 1111200, "due south"},
      {0, 90, 1.5, 100, 20822.6, "band 0, east"},
      {0, 45, 1.5, 100, 20218.4, "band 0, north-east"},
      {60, 90, 1.5, 100, 5275.1, "band 6"},
      {85, 90, 1.5, 100, 1155.2, "band 8, edge 89 degrees"},
      {89.9, 90, 1.5, 100, 1155.2, "still band 8"},
      {0, 90, 0, 100, 0.1, "no tolerance: d / 1000"},
      {0, 90, 1.5, 3e7, 3e4, "never below d / 1000"},
  };
  for (const auto& row : rows) {
    // The anchor f stays on the equator, so row.phi alone decides the latitude band.
    const CGeoPoint a(row.phi, 0), f(0, 0);
    EXPECT_NEAR(MaxStraightSegmentLength(a, CBrg(row.bearing), CDistance::Metres(row.tolerance), f,
                                         CDistance::Metres(row.d))
                    .GetMetres(),
                row.metres, 0.05)
        << row.why;
  }
  // The first point's latitude counts as much as the anchor's.
  EXPECT_EQ(MaxStraightSegmentLength(CGeoPoint(0, 0), CBrg(90), CDistance::Metres(1.5), CGeoPoint(-60, 0),
                                     CDistance::Metres(100)).GetMetres(),
            MaxStraightSegmentLength(CGeoPoint(60, 0), CBrg(90), CDistance::Metres(1.5), CGeoPoint(0, 0),
                                     CDistance::Metres(100)).GetMetres());
  // Never growing with latitude or as the tolerance shrinks.
  for (double b : {10.0, 45.0, 90.0, 135.0, 250.0}) {
    // Starts above any real length so that the first comparison passes. Equal neighbours are
    // allowed because the limit moves in latitude bands: 85 and 89.9 degrees both give 1155.2 m in
    // the table above.
    double last = 1e300;
    for (double phi = 0; phi <= 90; phi += 0.5) {
      const double m = MaxStraightSegmentLength(CGeoPoint(phi, 0), CBrg(b), CDistance::Metres(1.5), CGeoPoint(0, 0),
                                                CDistance::Metres(100)).GetMetres();
      EXPECT_LE(m, last) << b << " " << phi;
      last = m;
    }
    last = 1e300;
    // Steps of 0.25 are exact in binary, so t reaches exactly 0 and the last pass tests no
    // tolerance at all, where only the d / 1000 floor is left.
    for (double t = 100; t >= 0; t -= 0.25) {
      const double m = MaxStraightSegmentLength(CGeoPoint(30, 0), CBrg(b), CDistance::Metres(t), CGeoPoint(0, 0),
                                                CDistance::Metres(100)).GetMetres();
      EXPECT_LE(m, last) << b << " " << t;
      last = m;
    }
  }
}

// Points are laid every 2.86 degrees clockwise from the start bearing, and neither end is emitted.
// From 350 to 10 is 20 degrees, 20 / 2.86 = 6.99, hence 6 points; 90 degrees gives 31.47, so 31;
// 270 gives 94.4, so 94. Equal bearings count as 360 degrees, 125.87 steps, so 125 points and not
// an empty arc.
TEST(EdgeResampling, ArcsEveryStepAtTheStartRadius) {
  const geo::CGeoLine_Cylindrical cylindrical;
  const CGeoPoint centre(50, 1);
  auto at = [&](double bearing, double metres) {
    return cylindrical.InitandCalculateEnd(centre, CBrg(bearing), CDistance::Metres(metres)).ToPos();
  };
  struct {
    double from, to, endRadius;
    size_t points;
    const char* why;
  } rows[] = {
      {350, 10, 1000, 6, "wraps through north"},
      {0, 90, 1000, 31, "quarter circle"},
      {45, 45, 1000, 125, "same bearing: full circle"},
      {0, 90, 3000, 31, "end further out: start radius kept"},
      {90, 0, 1000, 94, "clockwise the long way"},
  };
  for (const auto& row : rows) {
    // The position put in first takes index 0, so index k below is also the number of the step,
    // and the expected size is one more than row.points.
    std::vector<CGeoPos> points{Pos(0, 0)};
    const SEdgeArc arc{at(row.from, 1000), centre.ToPos(), at(row.to, row.endRadius)};
    InterpolateArc_Cylindrical(points, arc);
    ASSERT_EQ(points.size(), row.points + 1) << row.why;
    EXPECT_EQ(points[0], Pos(0, 0)) << "appended after what was there";
    for (size_t k = 1; k < points.size(); ++k) {
      const CGeoPoint p = CGeoPoint::FromPos(points[k]);
      EXPECT_NEAR(cylindrical.Length(centre, p).GetMetres(), 1000, 0.05) << row.why << " " << k;
      // The sum can pass 360 where a bearing wraps: from 350, step 4 is 361.44 against a bearing
      // of 1.44. std::remainder folds that difference of -360 to 0.
      EXPECT_NEAR(std::remainder(cylindrical.Bearing(centre, p).Degrees() - (row.from + 2.86 * k), 360.0), 0, 1e-3)
          << row.why << " " << k;
    }
  }
  // The other kinds keep their own radius and bearings.
  const geo::CGeoLine_GreatCircle gc;
  const geo::CGeoLine_Rhumb rhumb;
  // Both ends lie 20 km from the centre by great circle. The rhumb bearing of the east end differs
  // slightly from 90 degrees, but 31 steps cover 88.66 and a 32nd would need 91.52, so both kinds
  // give 31 points.
  const SEdgeArc arc{gc.InitandCalculateEnd(centre, CBrg(0), CDistance::Metres(20000)).ToPos(), centre.ToPos(),
                     gc.InitandCalculateEnd(centre, CBrg(90), CDistance::Metres(20000)).ToPos()};
  std::vector<CGeoPos> points;
  InterpolateArc_GreatCircle(points, arc);
  ASSERT_EQ(points.size(), 31u);
  for (const CGeoPos& p : points) EXPECT_NEAR(gc.Length(centre, CGeoPoint::FromPos(p)).GetMetres(), 20000, 0.05);
  points.clear();
  InterpolateArc_Rhumb(points, arc);
  ASSERT_EQ(points.size(), 31u);
  // The radius is whatever the rhumb line measures from centre to start, so it is compared with
  // that length and not with 20000.
  for (const CGeoPos& p : points) EXPECT_NEAR(rhumb.Length(centre, CGeoPoint::FromPos(p)).GetMetres(),
                                              rhumb.Length(centre, CGeoPoint::FromPos(arc.start)).GetMetres(), 0.05);
}

// The interior list is both input and output. Its 19 points stand 0.5 m apart on one 10 m line, so
// the call has to remove points as well as add them; the two ends are passed separately.
TEST(EdgeResampling, DenseGreatCircleChainKeepsItsEnds) {
  const geo::CGeoLine_GreatCircle gc;
  const CGeoPoint a(50, 0);
  std::vector<CGeoPos> interior;
  for (int k = 1; k < 20; ++k) interior.push_back(gc.InitandCalculateEnd(a, CBrg(80), CDistance::Metres(0.5 * k)).ToPos());
  const CGeoPos end = gc.InitandCalculateEnd(a, CBrg(80), CDistance::Metres(10)).ToPos();
  DensifyEdge_GreatCircle(a.ToPos(), interior, end, CDistance::Metres(2.4));
  EXPECT_TRUE(interior.empty()) << "every interior point lies on the chord";
}

// 1000 nautical miles east-west at 60 N: chords no longer than permitted,
// every point on the great circle, every chord within the tolerance of it.
TEST(EdgeResampling, LongGreatCircleGetsIntermediatePoints) {
  const CGeoPoint a(60, -10);
  const geo::CGeoLine_GreatCircle line(a, CBrg(90), CDistance::Metres(1000 * 1852.0));
  const CGeoPoint b = line.Point2();
  const CDistance tolerance = CDistance::Metres(2.4);
  std::vector<CGeoPos> interior;
  DensifyEdge_GreatCircle(a.ToPos(), interior, b.ToPos(), tolerance);
  // The table in the first test permits 5275.1 m here at 1.5 m tolerance, some 351 chords for 1852
  // km. The wider tolerance may need fewer, so 100 is a loose lower bound.
  ASSERT_GT(interior.size(), 100u);
  std::vector<CGeoPoint> chain{a};
  for (const CGeoPos& p : interior) chain.push_back(CGeoPoint::FromPos(p));
  chain.push_back(b);
  const geo::CGeoLine_Cylindrical straight;
  const geo::CGeoLine_GreatCircle gc;
  for (size_t k = 0; k + 1 < chain.size(); ++k) {
    const CGeoPoint& p = chain[k];
    const CGeoPoint& q = chain[k + 1];
    // On the great circle: its distance to the line is nothing.
    const double along = gc.Length(a, q).GetMetres();
    // The distance from a to q is laid off again on the bearing from a to b; a point off the line
    // would miss q by more than 5 cm.
    EXPECT_FALSE(gc.InitandCalculateEnd(a, gc.Bearing(a, b), CDistance::Metres(along)).IsFurtherThan(q, CDistance::Metres(0.05)))
        << k;
    const double chord = gc.Length(p, q).GetMetres();
    // Dividing by sqrt(0.9), about 0.949, lets a chord be some 5.4 percent longer than the limit
    // computed at its own start, plus 1 m.
    const double permitted = MaxStraightSegmentLength(p, gc.Bearing(p, q), tolerance, a, CDistance::Metres(chord)).GetMetres();
    // The permitted length is reused until the direction's angle to the
    // meridian falls below 0.9 of its value where it was computed.
    EXPECT_LE(chord, permitted / std::sqrt(0.9) + 1) << k;
    // The middle of the straight chord stays within the tolerance of the
    // great circle's middle.
    const CGeoPoint mid = straight.Midpoint(p, q);
    EXPECT_FALSE(mid.IsFurtherThan(gc.Midpoint(p, q), tolerance)) << k;
  }
}

// A long rhumb line, and a great circle given with dense interior points:
// every straight chord stays within the tolerance of the curved line.
TEST(EdgeResampling, ChordsStayWithinTheTolerance) {
  const CDistance tolerance = CDistance::Metres(2.4);
  const geo::CGeoLine_Cylindrical straight;
  {
    const geo::CGeoLine_Rhumb rhumb(CGeoPoint(50, -20), CBrg(60), CDistance::Metres(500 * 1852.0));
    std::vector<CGeoPos> interior;
    DensifyEdge_Rhumb(rhumb.Point1().ToPos(), interior, rhumb.Point2().ToPos(), tolerance);
    ASSERT_GT(interior.size(), 10u);
    std::vector<CGeoPoint> chain{rhumb.Point1()};
    for (const CGeoPos& p : interior) chain.push_back(CGeoPoint::FromPos(p));
    chain.push_back(rhumb.Point2());
    // A chord strays furthest from its curve near the middle, so comparing the two midpoints
    // stands for the whole chord.
    for (size_t k = 0; k + 1 < chain.size(); ++k)
      EXPECT_FALSE(straight.Midpoint(chain[k], chain[k + 1]).IsFurtherThan(rhumb.Midpoint(chain[k], chain[k + 1]), tolerance))
          << k;
  }
  {
    const geo::CGeoLine_GreatCircle gc;
    const CGeoPoint a(-45, 170);
    std::vector<CGeoPos> interior;
    for (int k = 1; k < 400; ++k) interior.push_back(gc.InitandCalculateEnd(a, CBrg(100), CDistance::Metres(500.0 * k)).ToPos());
    const CGeoPos end = gc.InitandCalculateEnd(a, CBrg(100), CDistance::Metres(200000)).ToPos();
    DensifyEdge_GreatCircle(a.ToPos(), interior, end, tolerance);
    EXPECT_LT(interior.size(), 399u) << "thinned";
    std::vector<CGeoPoint> chain{a};
    for (const CGeoPos& p : interior) chain.push_back(CGeoPoint::FromPos(p));
    chain.push_back(CGeoPoint::FromPos(end));
    for (size_t k = 0; k + 1 < chain.size(); ++k)
      EXPECT_FALSE(straight.Midpoint(chain[k], chain[k + 1]).IsFurtherThan(gc.Midpoint(chain[k], chain[k + 1]), tolerance))
          << k << " of " << chain.size() << " chord " << gc.Length(chain[k], chain[k + 1]).GetMetres() << " off "
          << gc.Length(straight.Midpoint(chain[k], chain[k + 1]), gc.Midpoint(chain[k], chain[k + 1])).GetMetres();
  }
}

TEST(EdgeResampling, TurnEmitsTheLastPointInsideTheWindow) {
  const geo::CGeoLine_GreatCircle gc;
  const CGeoPoint a(10, 10);
  const CGeoPoint p1 = gc.InitandCalculateEnd(a, CBrg(90), CDistance::Metres(1000));
  const CGeoPoint p2 = gc.InitandCalculateEnd(a, CBrg(90), CDistance::Metres(2000));
  const CGeoPoint p3 = gc.InitandCalculateEnd(p2, CBrg(0), CDistance::Metres(1000));
  const CGeoPoint end = gc.InitandCalculateEnd(p3, CBrg(0), CDistance::Metres(1000));
  std::vector<CGeoPos> interior{p1.ToPos(), p2.ToPos(), p3.ToPos()};
  // Each leg is 2000 m, shorter than the 5275.1 m permitted even at 60 degrees with a smaller
  // tolerance, so no point is added and only the corner p2 must stay. It has to come back as the
  // very position given, since the lists are compared for equality.
  DensifyEdge_GreatCircle(a.ToPos(), interior, end.ToPos(), CDistance::Metres(2.4));
  EXPECT_EQ(interior, (std::vector<CGeoPos>{p2.ToPos()})) << "p1 and p3 lie on the chords through p2";
  // Two positions only: nothing in between, nothing added.
  std::vector<CGeoPos> none;
  DensifyEdge_Rhumb(a.ToPos(), none, p1.ToPos(), CDistance::Metres(2.4));
  EXPECT_TRUE(none.empty());
}
