/*
 * Finds where two boundaries cross and builds on that both the test whether a point lies inside an
 * area and the intersection of two areas. Great circles are handled like small ones, as circles
 * about their pole, so one triangle calculation serves all pairs. A point is inside when a line to
 * it from a reference point beside the boundary crosses an odd number of times. Intersect collects
 * and merges crossings, sorts them along each edge and then walks the boundaries, changing sides
 * at each crossing. All of it depends on the interior lying to the right of travel.
 */
#include <geo/GeoArea_Parametric.h>

#include "GeoMath.h"

#include <geo/GeoLine_ParametricGC.h>
#include <pvc/Angle.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace geo {

namespace {

using detail::Pi;
using detail::VectorOf;
using detail::Mod360;

// Marks an element of a trace sequence as a crossing rather than a vertex. Both kinds of number
// must stay below this bit, or they could not be told apart.
constexpr int CrossingFlag = 0x40000000;
// Centres closer than this (radians, a few micrometres on the earth), or as
// close to antipodal, leave the crossing angles without a triangle to solve.
constexpr double SameCentreAngle = 1e-12;
// Circles of less angular radius than this are points.
constexpr double PointCircleAngle = 1e-12;

// Direction of travel at a towards b (not normalised).
CVector3 Tangent(const CVector3& a, const CVector3& b)
{
    // The part of b at right angles to a. It vanishes when b is parallel to a, and ClockwiseAngle
    // then answers 0.
    return CVector3::Cross(CVector3::Cross(a, b), a);
}

// The clockwise angle (degrees, [0, 360)) from e to v seen from above centre.
double ClockwiseAngle(const CVector3& e, const CVector3& v, const CVector3& centre)
{
    const double lengths = e.Length() * v.Length();
    double angle = lengths > 0.0 ? std::acos(std::clamp(e.Dot(v) / lengths, -1.0, 1.0)) * 180.0 / Pi : 0.0;
    // acos cannot tell left from right. A cross product along the centre means v lies
    // anticlockwise of e: a quarter turn to the left gives 90 and becomes 270.
    if (CVector3::Cross(e, v).PointsAlong(centre))
        angle = 360.0 - angle;
    // An angle of 0 turned into 360 by the line above goes back to 0, which keeps the result below
    // 360.
    return angle >= 360.0 ? 0.0 : angle;
}

// Compares distances travelled from the start, so arcs across north need no special case:
// clockwise from 350 to 20, the angle 5 is 15 into an arc of 30. Both ends count as on the arc, so
// a crossing at a vertex is reported by both edges that meet there.
bool OnArc(double v, double start, double end, bool clockwise, bool full)
{
    if (full)
        return true;
    // Equal angles without the full flag mean an arc of a single direction, not a whole turn.
    if (start == end)
        return v == start;
    if (clockwise)
        return Mod360(v - start) <= Mod360(end - start);
    return Mod360(start - v) <= Mod360(start - end);
}

// An arc that ends where it starts is empty, unless it is a small circle whose through point lies
// elsewhere: that one is a full circle.
bool IsEmptyArc(const CGeoArea_Parametric::CArcPoint& arc, const pvc::CGeoPoint& end)
{
    const pvc::CDistance& tol = CGeoArea_Parametric::CrossingTolerance;
    return !arc.vertex.IsFurtherThan(end, tol) && (!arc.smallCircle || !arc.through.IsFurtherThan(arc.vertex, tol));
}

// Metres to radians of arc, by way of nautical miles at 60 to the degree.
double AngularMetres(double metres)
{
    return metres / pvc::MetresPerNauticalMile / 60.0 * Pi / 180.0;
}

} // namespace

double CGeoArea_Parametric::AngularLength(const CGeoLine_ParametricGC& line)
{
    return AngularMetres(line.Length(line.Point1(), line.Point2()).GetMetres());
}

// Radians, positive for bearings strictly between 0 and 180 degrees; the rest, 180 itself
// included, take the negated magnitude. SortCrossingsAlongEdge adds a full turn where the jump
// between the two ranges gets in the way.
double CGeoArea_Parametric::SignedBearing(const CGeoLine_ParametricGC& line)
{
    const double b = line.Bearing(line.Point1(), line.Point2()).Degrees();
    if (b > 0.0 && b < 180.0)
        return b * Pi / 180.0;
    return -pvc::AngleMagnitude(b) * Pi / 180.0;
}

// Returns 0, 1 or 2 and fills x1 before x2; points beyond the count are left as they were. The
// radii are measured from pole to vertex, so the vertex must lie on the circle the pole describes.
int CGeoArea_Parametric::ArcCrossings(pvc::CGeoPoint& x1, pvc::CGeoPoint& x2, const CArcPoint& a1,
                                      const pvc::CGeoPoint& e1, bool full1, const CArcPoint& a2,
                                      const pvc::CGeoPoint& e2, bool full2)
{
    if (IsEmptyArc(a1, e1) || IsEmptyArc(a2, e2))
        return 0;
    const pvc::CGeoPoint& p1 = a1.pole;
    const pvc::CGeoPoint& p2 = a2.pole;
    const double r1 = CGeoLine_ParametricGC::ArcLength(p1, a1.vertex).GetMetres();
    const double r2 = CGeoLine_ParametricGC::ArcLength(p2, a2.vertex).GetMetres();
    const double g = CGeoLine_ParametricGC::ArcLength(p1, p2).GetMetres();
    // The circles lie apart, or one lies wholly within the other. The negated first test also
    // turns away NaN.
    if (!(g <= r1 + r2) || r2 > r1 + g || r1 > g + r2)
        return 0;
    const double G = AngularMetres(g), t = AngularMetres(r2), u = AngularMetres(r1);
    // One centre (or antipodal centres): the circles coincide or never
    // meet, and the triangle of the crossing angles does not exist.
    if (G < SameCentreAngle || Pi - G < SameCentreAngle)
        return 0;
    // Both sines are divisors below.
    if (std::sin(u) < PointCircleAngle || std::sin(t) < PointCircleAngle)
        return 0;
    const double sinG = std::sin(G), cosG = std::cos(G);
    // Spherical law of cosines in the triangle of the two centres and a crossing: alpha is the
    // angle at p1, beta the one at p2. Two great circles with poles 90 degrees apart have all
    // cosines 0 and so both angles 90. The clamp absorbs rounding when the circles just touch.
    const double alpha =
        std::acos(std::clamp((std::cos(t) - cosG * std::cos(u)) / (std::sin(u) * sinG), -1.0, 1.0)) * 180.0 / Pi;
    const double beta =
        std::acos(std::clamp((std::cos(u) - cosG * std::cos(t)) / (std::sin(t) * sinG), -1.0, 1.0)) * 180.0 / Pi;

    const CVector3 c1 = VectorOf(p1), c2 = VectorOf(p2);
    // The ends of each arc are measured from the direction to the other centre, the same zero as
    // alpha and beta, so OnArc can compare them directly.
    const CVector3 ref1 = Tangent(c1, c2);
    const CVector3 ref2 = Tangent(c2, c1);
    const double q = ClockwiseAngle(ref1, Tangent(c1, VectorOf(a1.vertex)), c1);
    const double r = ClockwiseAngle(ref1, Tangent(c1, VectorOf(e1)), c1);
    const double uu = ClockwiseAngle(ref2, Tangent(c2, VectorOf(a2.vertex)), c2);
    const double n = ClockwiseAngle(ref2, Tangent(c2, VectorOf(e2)), c2);

    const double lat1 = std::fabs(p1.Lat()), lat2 = std::fabs(p2.Lat());
    // The point is constructed from one centre by bearing and radius. A centre within a degree of
    // a pole of the earth is avoided if the other is further away, since bearings there are
    // ill-conditioned.
    const bool fromP1 = (lat1 <= 89.0 && (lat2 > 89.0 || G > u)) || (lat1 > 89.0 && lat2 > 89.0 && lat1 < lat2);
    pvc::CBrg toP2, atP2;
    CGeoLine_ParametricGC_Impl::Bearings(toP2, atP2, p1, p2);

    // The two crossings mirror each other in the line between the centres, so what is clockwise by
    // alpha at p1 is anticlockwise by beta at p2. Circles that just touch make both candidates the
    // same point and count it twice, which leaves the parity used by Contains even.
    const double candidates[2][2] = {{alpha, 360.0 - beta}, {360.0 - alpha, beta}};
    int count = 0;
    for (const auto& candidate : candidates) {
        const double v = Mod360(candidate[0]), x = Mod360(candidate[1]);
        if (!OnArc(v, q, r, a1.clockwise, full1) || !OnArc(x, uu, n, a2.clockwise, full2))
            continue;
        pvc::CGeoPoint point;
        if (fromP1)
            point = CGeoLine_ParametricGC_Impl::ArcEnd(p1, pvc::CBrg(Mod360(toP2.Degrees() + v)),
                                                       pvc::CDistance::Metres(r1));
        else
            point = CGeoLine_ParametricGC_Impl::ArcEnd(p2, pvc::CBrg(Mod360(atP2.Degrees() + 180.0 + x)),
                                                       pvc::CDistance::Metres(r2));
        (count == 0 ? x1 : x2) = point;
        ++count;
    }
    return count;
}

// Counts over the great circle from x to y, the short way. If x and y coincide the ray is empty
// and the result is 0.
int CGeoArea_Parametric::CountCrossings(const pvc::CGeoPoint& x, const pvc::CGeoPoint& y) const
{
    CArcPoint ray;
    ray.vertex = x;
    ray.pole = GreatCirclePole(x, y);
    const size_t n = m_arcs.size();
    // The single arc of such an area ends at its own start and is the whole circle.
    const bool full = n == 1;
    int total = 0;
    pvc::CGeoPoint c1, c2;
    for (size_t k = 0; k < n; ++k)
        total += ArcCrossings(c1, c2, ray, y, false, m_arcs[k], m_arcs[(k + 1) % n].vertex, full);
    return total;
}

// Tries the edges in turn for a pair of points close to either side whose connection crosses the
// boundary exactly once, so that one is outside and the other inside. p1 is the one on the left of
// travel, which is the outside.
bool CGeoArea_Parametric::FindReferencePoints(pvc::CGeoPoint& p1, pvc::CGeoPoint& p2) const
{
    const size_t n = m_arcs.size();
    for (size_t k = 0; k < n; ++k) {
        const CArcPoint& arc = m_arcs[k];
        const pvc::CGeoPoint& e = m_arcs[(k + 1) % n].vertex;
        CVector3 q, dir;
        double a = 0.0;
        if (arc.smallCircle) {
            // The through point lies on the arc, away from its ends. Outwards from the centre is
            // left of a clockwise arc; for an anticlockwise one it is the other way round.
            q = VectorOf(arc.through);
            dir = arc.clockwise ? q - VectorOf(arc.pole) : VectorOf(arc.pole) - q;
            a = dir.Length();
            if (a > 1e-20)
                dir.Scale(1.0 / a);
        } else {
            const CVector3 v = VectorOf(arc.vertex), w = VectorOf(e);
            q = v + w;
            q.Scale(0.5);
            // The pole of a great circle edge lies on the right, so its opposite points left.
            dir = -VectorOf(arc.pole);
            a = (w - v).Length();
        }
        // One hundredth of the chord, or of the radius for a small circle, held between a
        // centimetre and a kilometre: an edge of 50 km gives 500 m, one of 300 km gives the full 1
        // km.
        const double offset =
            std::max(std::min(a * 0.01, RadiansPerMetre * 1000.0), RadiansPerMetre * 0.01);
        // Places practically at a pole of the earth are passed over in favour of another edge.
        if (std::fabs(q.z) > 0.9999999999)
            continue;
        CVector3 step = dir;
        step.Scale(offset);
        p1 = pvc::CGeoPoint::FromVector(q + step, pvc::LatitudeKinds::Parametric);
        p2 = pvc::CGeoPoint::FromVector(q - step, pvc::LatitudeKinds::Parametric);
        if (CountCrossings(p1, p2) == 1)
            return true;
    }
    // No edge gave a clean pair. Contains does not look at the result and then counts from the
    // north pole.
    p1 = pvc::CGeoPoint(90.0, 0.0);
    p2 = p1;
    return false;
}

// Starting outside, an odd number of crossings ends inside. Each call searches for the reference
// points anew, so the cost is at least two passes over the arcs.
bool CGeoArea_Parametric::Contains(const pvc::CGeoPoint& point) const
{
    if (m_arcs.empty() || point.IsUndefined())
        return false;
    pvc::CGeoPoint p1, p2;
    FindReferencePoints(p1, p2);
    return CountCrossings(p1, point) % 2 == 1;
}

// Orders the crossing numbers of one edge by distance travelled from its start; STraceSide::Build
// relies on that order. Keys are compared only within one edge, so lengths, degrees and radians
// need not agree.
void CGeoArea_Parametric::SortCrossingsAlongEdge(std::vector<int>& list, const std::vector<pvc::CGeoPoint>& crossings,
                                                 const CArcPoint& arc)
{
    if (list.size() < 2)
        return;
    std::vector<double> keys(list.size());
    const pvc::CGeoPoint& c = arc.pole;
    pvc::CBrg toStart, unused;
    CGeoLine_ParametricGC_Impl::Bearings(toStart, unused, c, arc.vertex);
    const double clat = c.Lat();
    // With the centre at a pole of the earth the bearings are all alike, so longitude serves as
    // the key.
    const bool parallel = arc.smallCircle && ((toStart.Degrees() == 180.0 && clat > 89.99999) ||
                                              (toStart.Degrees() == 0.0 && clat < -89.99999));
    const double b0 = arc.smallCircle && !parallel ? SignedBearing(CGeoLine_ParametricGC(c, arc.vertex)) : 0.0;
    for (size_t i = 0; i < list.size(); ++i) {
        const pvc::CGeoPoint& x = crossings[list[i]];
        if (!arc.smallCircle) {
            keys[i] = AngularLength(CGeoLine_ParametricGC(arc.vertex, x));
        } else if (parallel) {
            const double lonS = Mod360(arc.vertex.Lon()), lonX = Mod360(x.Lon());
            // Clockwise about the north pole is westwards: from longitude 10 to 350 the key is 20,
            // not 340.
            keys[i] = arc.clockwise == c.IsNorthern() ? Mod360(lonS - lonX) : Mod360(lonX - lonS);
        } else {
            const double b = SignedBearing(CGeoLine_ParametricGC(c, x));
            // Brings the clockwise turn into the range above 0 up to a full turn. From 170 degrees
            // to -170 the difference is -340, and a full turn makes it 20.
            double k = b - b0;
            if (b0 >= b)
                k += 2.0 * Pi;
            keys[i] = arc.clockwise ? k : 2.0 * Pi - k;
        }
    }
    // Adjacent exchanges only: equal keys keep the order of discovery.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (size_t i = 0; i + 1 < list.size(); ++i) {
            if (keys[i] > keys[i + 1]) {
                // Key and crossing number have to move together.
                std::swap(keys[i], keys[i + 1]);
                std::swap(list[i], list[i + 1]);
                swapped = true;
            }
        }
    }
}

namespace {

// One boundary prepared for tracing. Init comes first, then the crossings are entered per edge and
// sorted, and only then does Build lay vertices and crossings out in one cyclic sequence. Crossing
// numbers are common to both sides, which is how a trace gets from one boundary to the other. The
// area is kept as a pointer and must outlive this object.
struct STraceSide {
    const CGeoArea_Parametric* area = nullptr;
    std::vector<std::vector<int>> edgeCrossings;   // crossing numbers per edge
    std::vector<int> sequence;                     // vertex k, or crossing | CrossingFlag
    std::vector<int> position;                     // per crossing: its place in the sequence
    std::vector<int> edge;                         // per crossing: its edge

    void Init(const CGeoArea_Parametric& a)
    {
        area = &a;
        edgeCrossings.assign(a.Arcs().size(), {});
    }

    // With three edges and crossings 0 and 1 on edge 1, the sequence is vertex 0, vertex 1,
    // crossing 0, crossing 1, vertex 2; position then holds 2 and 3, and edge holds 1 twice.
    // Removing a crossing afterwards would leave these numbers stale.
    void Build(size_t crossingCount)
    {
        position.assign(crossingCount, 0);
        edge.assign(crossingCount, 0);
        sequence.clear();
        for (size_t k = 0; k < edgeCrossings.size(); ++k) {
            sequence.push_back(static_cast<int>(k));
            for (int c : edgeCrossings[k]) {
                position[c] = static_cast<int>(sequence.size());
                edge[c] = static_cast<int>(k);
                sequence.push_back(c | CrossingFlag);
            }
        }
    }

    // The element that follows, wrapping from the end of the sequence to its start.
    int After(int pos) const { return sequence[(pos + 1) % sequence.size()]; }
};

bool IsCrossing(int element)
{
    return (element & CrossingFlag) != 0;
}

// v turned about the unit axis k by angle radians (right-handed).
CVector3 Rotate(const CVector3& v, const CVector3& k, double angle)
{
    // Rodrigues' formula: the part across the axis turns, the part along it stays as it is.
    const double c = std::cos(angle), s = std::sin(angle);
    CVector3 a = v;
    a.Scale(c);
    CVector3 b = CVector3::Cross(k, v);
    b.Scale(s);
    CVector3 d = k;
    d.Scale(k.Dot(v) * (1.0 - c));
    return a + b + d;
}

// Points ten metres before and after v along an area's boundary, v lying
// on the given edges (ending there, starting there, or passing through);
// false when those edges do not show both directions.
bool AroundOnBoundary(const CGeoArea_Parametric& area, const std::set<int>& edges, const pvc::CGeoPoint& v,
                      pvc::CGeoPoint& before, pvc::CGeoPoint& after, int& outgoing)
{
    const auto& arcs = area.Arcs();
    const size_t n = arcs.size();
    int incoming = -1;
    outgoing = -1;
    for (int e : edges) {
        const pvc::CGeoPoint& start = arcs[e].vertex;
        const pvc::CGeoPoint& end = arcs[(e + 1) % n].vertex;
        // The end is tested before the start, so a full circle met at its own vertex counts as
        // incoming only and the function returns false.
        if (!v.IsFurtherThan(end, CGeoArea_Parametric::CrossingTolerance))
            incoming = e;
        else if (!v.IsFurtherThan(start, CGeoArea_Parametric::CrossingTolerance))
            outgoing = e;
        else
            incoming = outgoing = e;
    }
    if (incoming < 0 || outgoing < 0)
        return false;
    const CVector3 p = VectorOf(v);
    auto step = [&](const CGeoArea_Parametric::CArcPoint& arc, bool forward) {
        CVector3 k = VectorOf(arc.pole);
        const double sinRadius = CVector3::Cross(k, p).Length();
        // Ten metres on a circle of smaller radius take a larger turn, by one over the sine: twice
        // as much at a radius of 30 degrees. The cap of 0.01 radians keeps the step small on tiny
        // circles.
        const double angle = std::min(10.0 * CGeoArea_Parametric::RadiansPerMetre / std::max(sinRadius, 1e-9), 0.01);
        // Clockwise about the pole seen from above is a negative turn.
        const bool negative = arc.clockwise == forward;
        return pvc::CGeoPoint::FromVector(Rotate(p, k, negative ? -angle : angle), pvc::LatitudeKinds::Parametric);
    };
    before = step(arcs[incoming], false);
    after = step(arcs[outgoing], true);
    return true;
}

// Whether more than half the weight of b's sampled vertices lies inside a.
bool MostlyInside(const CGeoArea_Parametric& a, const CGeoArea_Parametric& b)
{
    const int n = static_cast<int>(b.Arcs().size());
    // At most about eight vertices are tested, because each call of Contains runs over the whole
    // boundary. With n 20 the stride is 3 and each of the 7 samples weighs 6, so four on one side
    // exceed 20 and settle it.
    const int stride = (n >> 3) + 1;
    int inside = 0, outside = 0;
    for (int i = 0; i < n; i += stride) {
        if (a.Contains(b.Arcs()[i].vertex))
            inside += 2 * stride;
        else
            outside += 2 * stride;
        if (inside > n)
            return true;
        if (outside > n)
            return false;
    }
    // An even split, such as two against two, counts as not inside.
    return false;
}

} // namespace

// Each piece of the common region becomes one area in out. The steps depend on their order:
// crossings are removed before they are sorted, and sorted before the sequences are built, since
// removal renumbers and the sequences store positions.
bool CGeoArea_Parametric::Intersect(const CGeoArea_Parametric& a, std::vector<CGeoArea_Parametric>& out,
                                    const CGeoArea_Parametric& b)
{
    out.clear();
    if (a.m_arcs.empty() || b.m_arcs.empty() || !a.m_rect.Intersects(b.m_rect))
        return false;
    const size_t nA = a.m_arcs.size(), nB = b.m_arcs.size();
    const bool fullA = nA == 1, fullB = nB == 1;

    STraceSide sideA, sideB;
    sideA.Init(a);
    sideB.Init(b);
    std::vector<pvc::CGeoPoint> crossings;
    std::vector<bool> atVertex;
    std::vector<int> crossingEdgeA, crossingEdgeB;
    SPossiblyIntersectingLineSegmentsIterator<CArcPoint> pairs(a.m_arcs, a.m_arcs.front(), b.m_arcs,
                                                               b.m_arcs.front(), 0);
    while (pairs.Next()) {
        const int i = pairs.IndexA(), j = pairs.IndexB();
        const CArcPoint& arcA = a.m_arcs[i];
        const CArcPoint& arcB = b.m_arcs[j];
        const pvc::CGeoPoint& endA = pairs.EndA().vertex;
        const pvc::CGeoPoint& endB = pairs.EndB().vertex;
        pvc::CGeoPoint x[2];
        const int found = ArcCrossings(x[0], x[1], arcA, endA, fullA, arcB, endB, fullB);
        for (int k = 0; k < found; ++k) {
            // The same number goes into the lists of both sides and indexes the four parallel
            // vectors, so all of them must grow and shrink together.
            const int c = static_cast<int>(crossings.size());
            sideA.edgeCrossings[i].push_back(c);
            sideB.edgeCrossings[j].push_back(c);
            crossings.push_back(x[k]);
            crossingEdgeA.push_back(i);
            crossingEdgeB.push_back(j);
            const bool vertex = !x[k].IsFurtherThan(arcA.vertex, CrossingTolerance) ||
                                !x[k].IsFurtherThan(endA, CrossingTolerance) ||
                                !x[k].IsFurtherThan(arcB.vertex, CrossingTolerance) ||
                                !x[k].IsFurtherThan(endB, CrossingTolerance);
            atVertex.push_back(vertex);
        }
    }

    // Drops crossing c from every list; the higher numbers move down.
    auto removeCrossing = [&](int c) {
        // Removing 2 from a list of 1, 2 and 5 leaves 1 and 4, matching the shortened vectors.
        crossings.erase(crossings.begin() + c);
        atVertex.erase(atVertex.begin() + c);
        crossingEdgeA.erase(crossingEdgeA.begin() + c);
        crossingEdgeB.erase(crossingEdgeB.begin() + c);
        for (STraceSide* side : {&sideA, &sideB}) {
            for (auto& list : side->edgeCrossings) {
                list.erase(std::remove(list.begin(), list.end(), c), list.end());
                for (int& number : list)
                    if (number > c)
                        --number;
            }
        }
    };

    // Where the boundaries meet at a vertex, every edge pair that meets
    // there reports the same point: they are one crossing when one boundary
    // passes from one side of the other to the other side there, and none
    // when it only touches. Left as found, the copies make the trace leave
    // the intersection (the whole of both areas comes out).
    std::vector<bool> drop(crossings.size(), false);
    for (size_t c = 0; c < crossings.size(); ++c) {
        if (!atVertex[c] || drop[c])
            continue;
        std::vector<size_t> group = {c};
        for (size_t d = c + 1; d < crossings.size(); ++d)
            if (atVertex[d] && !drop[d] && !crossings[d].IsFurtherThan(crossings[c], CrossingTolerance))
                group.push_back(d);
        // A point reported once needs no merging.
        if (group.size() < 2)
            continue;
        std::set<int> edgesA, edgesB;
        for (size_t g : group) {
            edgesA.insert(crossingEdgeA[g]);
            edgesB.insert(crossingEdgeB[g]);
        }
        pvc::CGeoPoint beforeA, afterA, beforeB, afterB;
        int outA = -1, outB = -1;
        const bool aroundA = AroundOnBoundary(a, edgesA, crossings[c], beforeA, afterA, outA);
        // If the edges of b do not show both directions, the group is left as found. For a it only
        // affects which copy is kept below.
        if (!AroundOnBoundary(b, edgesB, crossings[c], beforeB, afterB, outB))
            continue;
        // Looks ten metres back and ahead along b: different answers mean that b changes sides of
        // a here.
        const bool passes = a.Contains(beforeB) != a.Contains(afterB);
        size_t keep = group.front();
        for (size_t g : group) {
            // The copy on the two outgoing edges is preferred, because the trace continues from a
            // crossing along its edge. A copy on an incoming edge would stand before the vertex in
            // the sequence, and the same place would come out twice.
            if (crossingEdgeB[g] == outB && (!aroundA || crossingEdgeA[g] == outA)) {
                keep = g;
                break;
            }
        }
        for (size_t g : group)
            drop[g] = !passes || g != keep;
    }
    // Runs downwards, because removeCrossing shifts the higher numbers and would put them out of
    // step with drop.
    for (int c = static_cast<int>(crossings.size()) - 1; c >= 0; --c)
        if (drop[c])
            removeCrossing(c);

    // A crossing through a shared vertex is found once per edge pair that
    // meets there; an odd total with an odd number of such crossings cannot
    // be traced, so they all go.
    const int vertexCount = static_cast<int>(std::count(atVertex.begin(), atVertex.end(), true));
    // Odd less odd leaves an even number: of five crossings with three at vertices, two remain.
    if (crossings.size() % 2 == 1 && vertexCount % 2 == 1) {
        for (int c = static_cast<int>(crossings.size()) - 1; c >= 0; --c)
            if (atVertex[c])
                removeCrossing(c);
    }

    if (crossings.empty()) {
        // Boundaries that do not cross leave one area within the other or the two apart. The inner
        // one is the whole intersection.
        if (MostlyInside(a, b)) {
            out.push_back(b);
            return true;
        }
        if (MostlyInside(b, a)) {
            out.push_back(a);
            return true;
        }
        return false;
    }

    for (size_t k = 0; k < nA; ++k)
        SortCrossingsAlongEdge(sideA.edgeCrossings[k], crossings, a.m_arcs[k]);
    for (size_t k = 0; k < nB; ++k)
        SortCrossingsAlongEdge(sideB.edgeCrossings[k], crossings, b.m_arcs[k]);
    sideA.Build(crossings.size());
    sideB.Build(crossings.size());
    std::set<int> unvisited;
    for (int c = 0; c < static_cast<int>(crossings.size()); ++c)
        unvisited.insert(c);
    out.reserve(crossings.size() / 2);

    // Bounds the walk should it never come back to its start.
    const int stepLimit = static_cast<int>(sideB.sequence.size() + nA + 1);
    // Each round traces one closed piece. Where two rectangles overlap at a corner, it runs from
    // crossing 0 over the vertex of one, crossing 1 and the vertex of the other back to 0: four
    // arcs.
    while (!unvisited.empty()) {
        int start = -1;
        bool followA = false;
        for (int s : unvisited) {
            const int nextA = sideA.After(sideA.position[s]);
            const int nextB = sideB.After(sideB.position[s]);
            // The direction is decided by testing the next vertex, so one of the two boundaries
            // must have a vertex, not another crossing, straight after this point.
            if (IsCrossing(nextA) && IsCrossing(nextB))
                continue;
            start = s;
            // The piece follows whichever boundary runs inside the other area from here.
            if (!IsCrossing(nextA))
                followA = b.Contains(a.m_arcs[nextA].vertex);
            else
                followA = !a.Contains(b.m_arcs[nextB].vertex);
            break;
        }
        // None of the remaining crossings can decide a direction. Pieces traced earlier stay in
        // out, so the return value has to be checked.
        if (start < 0)
            return false;
        unvisited.erase(start);

        const STraceSide* followed = followA ? &sideA : &sideB;
        const STraceSide* other = followA ? &sideB : &sideA;
        CGeoArea_Parametric piece;
        // The piece takes over the circle of the followed edge but starts at the crossing. Its end
        // needs no entry, as the next arc pushed supplies it.
        piece.m_arcs.push_back(
            CArcPoint::WithVertex(followed->area->m_arcs[followed->edge[start]], crossings[start]));
        size_t pos = (followed->position[start] + 1) % followed->sequence.size();
        for (int step = 0; step < stepLimit; ++step) {
            const int element = followed->sequence[pos];
            if (IsCrossing(element)) {
                const int x = element & ~CrossingFlag;
                // Back at the start: the piece closes by wrapping, so the point is not added
                // again.
                if (x == start)
                    break;
                // A crossing passed on the way belongs to this piece and must not start another.
                unvisited.erase(x);
                std::swap(followed, other);
                // Read after the swap, so that the position and edge are those on the boundary now
                // followed.
                pos = followed->position[x];
                piece.m_arcs.push_back(
                    CArcPoint::WithVertex(followed->area->m_arcs[followed->edge[x]], crossings[x]));
            } else {
                piece.m_arcs.push_back(followed->area->m_arcs[element]);
            }
            pos = (pos + 1) % followed->sequence.size();
        }
        // The rectangle covers every arc of the piece, parts of edges
        // between crossings included.
        piece.m_rect = piece.ComputeBoundingRect();
        out.push_back(std::move(piece));
    }
    return !out.empty();
}

} // namespace geo
