/*
 * Turns arcs and curved edges into positions to be joined by straight chords. Arcs are stepped
 * round their centre by bearing; edges are walked from an anchor point, dropping points that a
 * chord already follows and adding points where a chord would be too long. One routine serves each
 * task, and the line type passed in decides how lengths and bearings are measured. The longest
 * chord comes from a curvature estimate, refreshed as the walk moves on or turns.
 */
#include <s57/model/EdgeResampling.h>

#include <algorithm>
#include <cmath>

#include <geo/GeoLine_Cylindrical.h>
#include <geo/GeoLine_GreatCircle.h>
#include <geo/GeoLine_Rhumb.h>
#include <pvc/Angle.h>

namespace s57 {

namespace {

constexpr double kArcStepDegrees = 2.86;
constexpr double kWindowFactor = 0.5;
constexpr double kRecomputeMetres = 1111200.0;  // 600 nautical miles
constexpr double kRecomputeAngleFactor = 0.9;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kMeanEarthRadius = 6371008.8;

// The angle between a direction and the meridian, 0 to 90 degrees.
double FoldBearing(double b) {
  // Bearings of 60, 120, 240 and 300 all fold to 60.
  double f = b <= 180.0 ? b : 360.0 - b;
  if (f > 90.0) f = 180.0 - f;
  return f;
}

double NormaliseDegrees(double a) {
  a = std::fmod(a, 360.0);
  return a < 0 ? a + 360.0 : a;
}

void InterpolateArcAlong(std::vector<pvc::CGeoPos>& points, const SEdgeArc& arc, const geo::CGeoLine& kind) {
  const pvc::CGeoPoint c = pvc::CGeoPoint::FromPos(arc.centre);
  const pvc::CGeoPoint s = pvc::CGeoPoint::FromPos(arc.start);
  const pvc::CGeoPoint e = pvc::CGeoPoint::FromPos(arc.end);
  const double b0 = kind.Bearing(c, s).Degrees();
  double b1 = kind.Bearing(c, e).Degrees();
  // Keeps the sweep clockwise past north: from 350 to 10 it runs to 370 and adds six points,
  // 352.86 to 367.16. Equal bearings give a full circle. The arc's own ends are not added.
  if (b1 <= b0) b1 += 360.0;
  const pvc::CDistance radius = kind.Length(c, s);
  for (double b = b0 + kArcStepDegrees; b1 > b; b += kArcStepDegrees)
    points.push_back(kind.InitandCalculateEnd(c, pvc::CBrg(b), radius).ToPos());
}

// Replaces interior with the thinned and densified points; the ends are read but never written to
// it.
void DensifyAlong(const pvc::CGeoPos& start, std::vector<pvc::CGeoPos>& interior, const pvc::CGeoPos& end,
                  const pvc::CDistance& tolerance, const geo::CGeoLine& kind) {
  std::vector<pvc::CGeoPoint> p;
  p.reserve(interior.size() + 2);
  p.push_back(pvc::CGeoPoint::FromPos(start));
  for (const pvc::CGeoPos& pos : interior) p.push_back(pvc::CGeoPoint::FromPos(pos));
  p.push_back(pvc::CGeoPoint::FromPos(end));

  const double t = tolerance.GetMetres();
  std::vector<pvc::CGeoPoint> out{p[0]};
  pvc::CGeoPoint anchor = p[0];
  bool windowOpen = false;
  double permitted = 0;                          // M, metres
  double travelled = 1000000.0 * 1852.0;         // forces a computation at the first point
  double lastAngle = 0;
  pvc::CGeoPoint candidate;
  double candidateLength = 0;
  double w0 = 0, lo = 0, hi = 0;
  size_t i = 1;
  // The 0.9 factor leaves some slack: a limit computed at a folded bearing of 50 is reused until
  // the bearing folds to below 45 or the distance runs out.
  auto recompute = [&](const pvc::CGeoPoint& from, double bearing, double d) {
    permitted = MaxStraightSegmentLength(from, pvc::CBrg(bearing), tolerance, p[0], pvc::CDistance::Metres(d)).GetMetres();
    travelled = 0;
    lastAngle = kRecomputeAngleFactor * FoldBearing(bearing);
  };
  while (i < p.size()) {
    const double d = kind.Length(anchor, p[i]).GetMetres();
    const double b = kind.Bearing(anchor, p[i]).Degrees();
    if (d < t * kWindowFactor) {
      ++i;
      continue;
    }
    if (travelled > kRecomputeMetres || lastAngle > FoldBearing(b)) recompute(anchor, b, d);
    if (windowOpen) {
      const double rel = NormaliseDegrees(b - w0);
      lo = std::fmod(lo + rel, 360.0);
      hi = std::fmod(hi + rel, 360.0);
      // A point inside the window extends the chord only while the chord
      // stays within the permitted length: the window measures directions
      // along the curved line, so on its own it would let a straight chord
      // follow a great circle or rhumb line for any distance.
      if (hi < 180.0 && lo > 180.0 && d <= permitted) {
        // The angle that half the tolerance spans at this distance: t = 10 and d = 990 give 5 /
        // 1000 radians, about 0.29 degrees.
        const double x = d + t == 0 ? 0 : (t * kWindowFactor) / (d + t) * kDegreesPerRadian;
        hi = std::min(hi, x);
        lo = std::max(lo, 360.0 - x);
        w0 = b;
        candidate = p[i];
        candidateLength = d;
        ++i;
      } else {
        // The last point that fitted is kept and becomes the anchor. i stays put, so the point
        // that failed is judged again from there.
        out.push_back(candidate);
        travelled += candidateLength;
        anchor = candidate;
        windowOpen = false;
      }
      continue;
    }
    if (permitted > d) {
      const double x = d == 0 ? 0 : t / d * kDegreesPerRadian;
      w0 = b;
      hi = x;
      lo = 360.0 - x;
      candidate = p[i];
      candidateLength = d;
      windowOpen = true;
      ++i;
      continue;
    }
    // The chord is too long: points along the line from the anchor, each
    // within the permitted length of the last.
    if (d > permitted) {
      // With permitted at 400 and d at 1000, points go in at 400 and 800, and the next step to
      // 1200 ends the loop. The point itself is added below.
      for (double m = permitted;;) {
        const pvc::CGeoPoint q = kind.InitandCalculateEnd(anchor, pvc::CBrg(b), pvc::CDistance::Metres(m));
        const double b2 = kind.Bearing(q, p[i]).Degrees();
        if (travelled > kRecomputeMetres || lastAngle > FoldBearing(b2))
          recompute(q, b2, d);
        else
          travelled += permitted;
        m += permitted;
        out.push_back(q);
        if (d <= m || permitted <= 0) break;
      }
    }
    if (out.back().IsFurtherThan(p[i], tolerance)) out.push_back(p[i]);
    anchor = p[i];
    ++i;
  }
  if (out.back().IsFurtherThan(p.back(), tolerance)) out.push_back(p.back());
  interior.clear();
  if (out.size() >= 2)
    for (size_t k = 1; k + 1 < out.size(); ++k) interior.push_back(out[k].ToPos());
}

} // namespace

pvc::CDistance MaxStraightSegmentLength(const pvc::CGeoPoint& A, const pvc::CBrg& b, const pvc::CDistance& T,
                                        const pvc::CGeoPoint& F, const pvc::CDistance& d) {
  // The higher latitude is rounded up to the edge of its ten degree band, so 52.3 uses 60. The cap
  // at 89 keeps the cosine above zero for the division below.
  const double phi = std::max(std::fabs(A.Lat()), std::fabs(F.Lat()));
  const int band = std::min(static_cast<int>(std::floor(phi / 10.0)), 8);
  const double edge = std::min(10.0 * (band + 1), 89.0);
  const double c = pvc::DegCos(edge);
  const double tanEdge = std::sqrt(1.0 - c * c) / c;
  const double s = std::fabs(pvc::DegSin(b.Degrees()));
  const double c2 = pvc::DegCos(b.Degrees()) * pvc::DegCos(b.Degrees());
  const double kappa = s * tanEdge * (1.0 + c2) / kMeanEarthRadius;
  // A chord of length m departs from a curve of curvature kappa by about m * m * kappa / 8, solved
  // here for m. A tolerance of 10 m, a bearing of 90 and a band edge of 60 give about 17 km.
  double m = kappa == 0 ? kRecomputeMetres : std::sqrt(8.0 * std::max(T.GetMetres(), 0.0) / kappa);
  m = std::min(m, kRecomputeMetres);
  // Keeps the result above zero for a zero tolerance if d is positive, and holds a leg of length d
  // to about a thousand pieces.
  m = std::max(m, d.GetMetres() / 1000.0);
  return pvc::CDistance::Metres(m);
}

void InterpolateArc_Cylindrical(std::vector<pvc::CGeoPos>& points, const SEdgeArc& arc) {
  InterpolateArcAlong(points, arc, geo::CGeoLine_Cylindrical());
}

void InterpolateArc_GreatCircle(std::vector<pvc::CGeoPos>& points, const SEdgeArc& arc) {
  InterpolateArcAlong(points, arc, geo::CGeoLine_GreatCircle());
}

void InterpolateArc_Rhumb(std::vector<pvc::CGeoPos>& points, const SEdgeArc& arc) {
  InterpolateArcAlong(points, arc, geo::CGeoLine_Rhumb());
}

void DensifyEdge_GreatCircle(const pvc::CGeoPos& start, std::vector<pvc::CGeoPos>& interior, const pvc::CGeoPos& end,
                             const pvc::CDistance& tolerance) {
  DensifyAlong(start, interior, end, tolerance, geo::CGeoLine_GreatCircle());
}

void DensifyEdge_Rhumb(const pvc::CGeoPos& start, std::vector<pvc::CGeoPos>& interior, const pvc::CGeoPos& end,
                       const pvc::CDistance& tolerance) {
  DensifyAlong(start, interior, end, tolerance, geo::CGeoLine_Rhumb());
}

} // namespace s57
