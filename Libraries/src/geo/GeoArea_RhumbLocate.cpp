/*
 * Decides where a point lies relative to a rhumb area and whether two areas overlap. Crossings
 * between edges are worked out in a plane with longitude as x and isometric latitude as psi, where
 * a rhumb line is straight and arcs are treated as circles. Overlaps first looks for two edges
 * that cross, then runs Locate on the vertices of each area against the other. An edge's arc data
 * sits with the vertex it starts from, and the last vertex joins the first. Longitudes must be
 * unwrapped about one shared reference before they are compared.
 */
#include <geo/GeoArea_Rhumb.h>

#include "GeoArea_RhumbSupport.h"

#include <geo/PossiblyIntersectingLineSegmentsIterator.h>

#include <cmath>
#include <vector>

namespace geo {

template <>
struct SArcPointTraits<CGeoArea_Rhumb::CArcPoint> {
    static pvc::CGeoRect ArcRect(const CGeoArea_Rhumb::CArcPoint& from, const CGeoArea_Rhumb::CArcPoint& to)
    {
        return from.ArcRect(to.vertex);
    }
};

using namespace rhumb_detail;

namespace {

// The point tolerance in plane degrees: 1/6000 nautical mile, one nautical
// mile counting as one minute.
constexpr double PlaneTolerance = 1.0 / 360000.0;
// Dist2 returns squares, so it is compared with the squared tolerance and no root is taken.
constexpr double PlaneTolerance2 = PlaneTolerance * PlaneTolerance;

double Dist2(const SRhumbPlanePoint& a, const SRhumbPlanePoint& b)
{
    const double dx = a.x - b.x, dy = a.psi - b.psi;
    return dx * dx + dy * dy;
}

SRhumbPlanePoint Minus(const SRhumbPlanePoint& a, const SRhumbPlanePoint& b) { return {a.psi - b.psi, a.x - b.x}; }

// Positive when v lies counter-clockwise from u, with x to the right and psi upwards.
double Cross(const SRhumbPlanePoint& u, const SRhumbPlanePoint& v) { return u.x * v.psi - u.psi * v.x; }

pvc::CGeoPoint ToPoint(const SRhumbPlanePoint& p) { return FromIsometric(p.psi, p.x, true); }

SRhumbPlanePoint Plane(const pvc::CGeoPoint& p, double ref) { return {Psi(p), UnwrapLon(Lon(p), ref)}; }

bool InHalfOpen(double v, double a, double b) { return (a <= v && v < b) || (b <= v && v < a); }

} // namespace

// Returns 1 when c is to the right of the line from a to b, -1 when it is to the left, and 0 when
// twice the triangle's area is within 1e-10. With a at x 0 and b at x 1, both on psi 0, and c at x
// 0, psi 1, s is 1 and the result is -1.
int32_t PlaneOrientation(const SRhumbPlanePoint& a, const SRhumbPlanePoint& b, const SRhumbPlanePoint& c)
{
    const double s = (a.x - c.x) * (b.psi - c.psi) - (b.x - c.x) * (a.psi - c.psi);
    if (s < -1e-10)
        return 1;
    if (s > 1e-10)
        return -1;
    return 0;
}

bool IsWithinSegment(const SRhumbPlanePoint& a, const SRhumbPlanePoint& b, const SRhumbPlanePoint& c)
{
    // A nearly level segment has too little psi extent to order points by, so x takes over. The
    // distance of c from the line is not tested; callers establish that first.
    if (std::fabs(a.psi - b.psi) < 0.01)
        return InHalfOpen(c.x, a.x, b.x);
    return InHalfOpen(c.psi, a.psi, b.psi);
}

bool SegmentsCross(const SRhumbPlanePoint& p1, const SRhumbPlanePoint& p2, const SRhumbPlanePoint& q1,
                   const SRhumbPlanePoint& q2)
{
    // Segments that meet at an end, as neighbouring edges do, do not cross.
    if (Dist2(p1, q1) <= PlaneTolerance2 || Dist2(p1, q2) <= PlaneTolerance2 || Dist2(p2, q1) <= PlaneTolerance2 ||
        Dist2(p2, q2) <= PlaneTolerance2)
        return false;
    if (std::min(p1.psi, p2.psi) > std::max(q1.psi, q2.psi) || std::min(q1.psi, q2.psi) > std::max(p1.psi, p2.psi))
        return false;
    const int32_t o1 = PlaneOrientation(p1, p2, q1), o2 = PlaneOrientation(p1, p2, q2);
    const int32_t o3 = PlaneOrientation(q1, q2, p1), o4 = PlaneOrientation(q1, q2, p2);
    // A zero puts that point on the line through the other segment, where the side test says
    // nothing; what counts then is whether it falls between the ends. The first zero decides.
    if (o1 == 0)
        return IsWithinSegment(p1, p2, q1);
    if (o2 == 0)
        return IsWithinSegment(p1, p2, q2);
    if (o3 == 0)
        return IsWithinSegment(q1, q2, p1);
    if (o4 == 0)
        return IsWithinSegment(q1, q2, p2);
    return o1 != o2 && o3 != o4;
}

// The points are relative to the arc's centre. A positive total means b is less than 180 degrees
// clockwise from a, so x must be both past a and before b; for a longer sweep either is enough. A
// counter-clockwise arc is the complement. With a north, b east and clockwise set, north-east is
// on the arc and south is not.
bool IsOnPlaneArc(const SRhumbPlanePoint& a, const SRhumbPlanePoint& b, bool clockwise, const SRhumbPlanePoint& x)
{
    const SRhumbPlanePoint o{};
    const double total = Cross(Minus(o, a), Minus(b, a));
    const double h = Cross(Minus(o, a), Minus(x, a));
    const double l = Cross(Minus(o, x), Minus(b, x));
    const bool in = total > 0.0 ? (h > 0.0 && l > 0.0) : (h > 0.0 || l > 0.0);
    return clockwise ? in : !in;
}

int SegmentArcCrossings(pvc::CGeoPoint& x1, pvc::CGeoPoint& x2, const SRhumbPlanePoint& P1,
                        const SRhumbPlanePoint& P2, const SRhumbPlanePoint& A, const SRhumbPlanePoint& B,
                        const SRhumbPlanePoint& C, bool clockwise)
{
    const SRhumbPlanePoint p1 = Minus(P1, C), p2 = Minus(P2, C), a = Minus(A, C), b = Minus(B, C);
    // The ends need not be equally far from the centre in this plane, so each keeps its own
    // squared radius.
    const double rA2 = Dist2(a, {}), rB2 = Dist2(b, {});
    // Coinciding ends mean a full circle, which has no sweep for IsOnPlaneArc to test.
    const bool full = Dist2(a, b) <= PlaneTolerance2;
    const double dx = p2.x - p1.x, dpsi = p2.psi - p1.psi;
    // Using the longer axis as the variable keeps the slope k between -1 and 1.
    const bool alongX = std::fabs(dx) > std::fabs(dpsi);
    double k, m;
    if (alongX) {
        k = dpsi / dx;
        m = (p2.x * p1.psi - p2.psi * p1.x) / dx;
    } else {
        // dpsi is the larger extent here, so zero means a segment without length.
        if (dpsi == 0.0)
            return 0;
        k = dx / dpsi;
        m = (p2.psi * p1.x - p2.x * p1.psi) / dpsi;
    }
    // Putting the line into the circle gives H u^2 + 2 k m u + m^2 - r^2 = 0, with roots (-k m ±
    // sqrt(H r^2 - m^2)) / H. For k = 0, m = 3 and r = 5 the root term is 16 and u is -4 or 4. A
    // tangent gives zero and counts as a miss.
    const double H = k * k + 1.0;
    const double JA = H * rA2 - m * m, JB = H * rB2 - m * m;
    if (JA <= 0.0 || JB <= 0.0)
        return 0;
    int count = 0;
    for (int side = -1; side <= 1; side += 2) {
        const double uA = (-k * m + side * std::sqrt(JA)) / H;
        const double uB = (-k * m + side * std::sqrt(JB)) / H;
        const double mean = (uA + uB) / 2.0;
        auto at = [&](double u) {
            return alongX ? SRhumbPlanePoint{k * u + m, u} : SRhumbPlanePoint{u, k * u + m};
        };
        // The radius of the arc end nearer to the crossing decides which root is kept.
        const SRhumbPlanePoint meanPoint = at(mean);
        const double u = Dist2(meanPoint, b) <= Dist2(meanPoint, a) ? uB : uA;
        const SRhumbPlanePoint x = at(u);
        const bool within = std::fabs(p1.psi - p2.psi) < 0.01 ? InHalfOpen(x.x, p1.x, p2.x)
                                                              : InHalfOpen(x.psi, p1.psi, p2.psi);
        if (!within)
            continue;
        if (!full && !IsOnPlaneArc(a, b, clockwise, x))
            continue;
        if (Dist2(x, p1) <= PlaneTolerance2 || Dist2(x, p2) <= PlaneTolerance2 || Dist2(x, a) <= PlaneTolerance2 ||
            Dist2(x, b) <= PlaneTolerance2)
            continue;
        const pvc::CGeoPoint found = ToPoint({x.psi + C.psi, x.x + C.x});
        (count == 0 ? x1 : x2) = found;
        ++count;
    }
    return count;
}

// By the median formula h2 is the squared distance from c0 to the middle of a-b, so c0 is in
// effect swung about that middle onto the bisector, on its own side. With a at x 0, b at x 6 and
// c0 at x 2, psi 4, r2 is 26, h2 is 17 and the centre moves to x 3, psi 4.12. Ends that nearly
// coincide give no usable normal, so c0 is returned unchanged.
SRhumbPlanePoint FitPlaneCentre(const SRhumbPlanePoint& a, const SRhumbPlanePoint& b, const SRhumbPlanePoint& c0)
{
    const double ab2 = Dist2(a, b);
    if (ab2 < 1e-10)
        return c0;
    // The centre lies on the perpendicular bisector of a-b, at the mean
    // squared radius from both ends.
    const double r2 = (Dist2(c0, a) + Dist2(c0, b)) / 2.0;
    const double h2 = r2 - ab2 / 4.0;
    const double h = h2 > 0.0 ? std::sqrt(h2) : 0.0;
    const SRhumbPlanePoint mid{(a.psi + b.psi) / 2.0, (a.x + b.x) / 2.0};
    const double len = std::sqrt(ab2);
    // Unit normal to a-b.
    const SRhumbPlanePoint nrm{(b.x - a.x) / len, -(b.psi - a.psi) / len};
    const SRhumbPlanePoint one{mid.psi + h * nrm.psi, mid.x + h * nrm.x};
    const SRhumbPlanePoint two{mid.psi - h * nrm.psi, mid.x - h * nrm.x};
    return Dist2(one, c0) <= Dist2(two, c0) ? one : two;
}

int ArcArcCrossings(pvc::CGeoPoint& x1, pvc::CGeoPoint& x2, const SRhumbPlanePoint& A1, const SRhumbPlanePoint& B1,
                    const SRhumbPlanePoint& C1, bool d1, const SRhumbPlanePoint& A2, const SRhumbPlanePoint& B2,
                    const SRhumbPlanePoint& C2, bool d2)
{
    const SRhumbPlanePoint c1 = FitPlaneCentre(A1, B1, C1), c2 = FitPlaneCentre(A2, B2, C2);
    // These are squared radii. The fitted centre is equally far from both ends, so one per arc is
    // enough.
    const double r1 = Dist2(A1, c1), r2 = Dist2(A2, c2);
    const SRhumbPlanePoint v = Minus(c2, c1);
    const double D2 = Dist2(v, {});
    if (D2 <= 1e-10)
        return 0;
    // q / D2 is the share of v to go from c1, and sqrt(g) / D2 the share to go sideways. Two
    // circles of radius 5 with centres 6 apart give q = 18 and g = 576, so the crossings lie 3
    // along and 4 to either side.
    const double q = (D2 + r1 - r2) / 2.0;
    const double g = D2 * r1 - q * q;
    if (g <= 0.0)
        return 0;
    const double sg = std::sqrt(g);
    const SRhumbPlanePoint perp{v.x, -v.psi};   // v turned by 90 degrees
    const bool full1 = Dist2(A1, B1) <= PlaneTolerance2, full2 = Dist2(A2, B2) <= PlaneTolerance2;
    int count = 0;
    for (int side = 1; side >= -1; side -= 2) {
        const SRhumbPlanePoint x{c1.psi + (q * v.psi + side * sg * perp.psi) / D2,
                                 c1.x + (q * v.x + side * sg * perp.x) / D2};
        const bool on1 = full1 || IsOnPlaneArc(Minus(A1, c1), Minus(B1, c1), d1, Minus(x, c1));
        const bool on2 = full2 || IsOnPlaneArc(Minus(A2, c2), Minus(B2, c2), d2, Minus(x, c2));
        if (!on1 || !on2)
            continue;
        if (Dist2(x, A1) <= PlaneTolerance2 || Dist2(x, B1) <= PlaneTolerance2 || Dist2(x, A2) <= PlaneTolerance2 ||
            Dist2(x, B2) <= PlaneTolerance2)
            continue;
        (count == 0 ? x1 : x2) = ToPoint(x);
        ++count;
    }
    return count;
}

bool CGeoArea_Rhumb::CArcPoint::CrossesEdge(const CArcPoint& a, const pvc::CGeoPoint& aNext, const CArcPoint& b,
                                            const pvc::CGeoPoint& bNext)
{
    const pvc::CGeoRect rA = a.ArcRect(aNext), rB = b.ArcRect(bNext);
    if (!rB.Intersects(rA))
        return false;
    // One reference for both edges keeps them side by side when they straddle the 180 degree
    // meridian.
    const double c = rB.Union(rA).Centre().Lon(pvc::AngleUnits::Degrees);
    const SRhumbPlanePoint A = Plane(a.vertex, c), A2 = Plane(aNext, c), B = Plane(b.vertex, c), B2 = Plane(bNext, c);
    pvc::CGeoPoint x1, x2;
    // Only the number of crossings is used; the points are dropped.
    if (a.isArc && b.isArc)
        return ArcArcCrossings(x1, x2, A, A2, Plane(a.centre, c), a.clockwise, B, B2, Plane(b.centre, c),
                               b.clockwise) > 0;
    if (a.isArc)
        return SegmentArcCrossings(x1, x2, B, B2, A, A2, Plane(a.centre, c), a.clockwise) > 0;
    if (b.isArc)
        return SegmentArcCrossings(x1, x2, A, A2, B, B2, Plane(b.centre, c), b.clockwise) > 0;
    return SegmentsCross(A, A2, B, B2);
}

// Returns 0 for outside, 1 for inside, 2 for on an edge and 3 for on a vertex. It counts the edges
// that meet the parallel through P to the east and to the west of it, and compares the parities.
// An area without vertices gives 0.
int32_t CGeoArea_Rhumb::Locate(const pvc::CGeoPoint& P) const
{
    if (P.IsUndefined() || !rect.ContainsPoint(P))
        return 0;
    const double latP = Lat(P), yP = Psi(P), xP = UnwrapLon(Lon(P), refLon);
    int east = 0, west = 0;
    const size_t n = arcs.size();
    for (size_t i = 0; i < n; ++i) {
        const CArcPoint& q = arcs[i];
        const CArcPoint& p = arcs[i == 0 ? n - 1 : i - 1];
        double dLon = std::fabs(xP - Lon(q.vertex));
        // Takes the short way round, so 179.9 and -179.9 are 0.2 apart.
        if (dLon > 180.0)
            dLon = 360.0 - dLon;
        if (std::fabs(latP - Lat(q.vertex)) < 1e-10 && dLon < 1e-10)
            return 3;
        if (p.isArc) {
            const SArcCrossings found =
                ArcParallelCrossings(p.vertex, q.vertex, p.centre, latP, yP, refLon, p.clockwise);
            for (int j = 0; j < found.count; ++j) {
                if (xP > UnwrapLon(found.value[j], refLon))
                    ++west;
                else
                    ++east;
            }
            continue;
        }
        const double yp = Psi(p.vertex), yq = Psi(q.vertex);
        // The two tests differ only for an end exactly on the parallel, which up treats as below
        // and down as above. A level edge passes neither, and its neighbours then give unequal
        // parities for a point on it.
        const bool up = (yp > yP) != (yq > yP);
        const bool down = (yp < yP) != (yq < yP);
        if (!up && !down)
            continue;
        const double xp = UnwrapLon(Lon(p.vertex), refLon), xq = UnwrapLon(Lon(q.vertex), refLon);
        const double u = yq - yp;
        // Compares the crossing's x with xP without dividing; the sign of u turns the comparison.
        // From (0, 0) to (4, 2) with P at (1, 1), Bv is 4 and Cv is 2, so the crossing is east. On
        // the edge they are equal and neither side counts.
        const double Bv = (xq - xp) * (yP - yp), Cv = (xP - xp) * u;
        if (up && (u >= 0.0 ? Bv > Cv : Cv > Bv))
            ++east;
        if (down && (u >= 0.0 ? Cv > Bv : Bv > Cv))
            ++west;
    }
    if ((east & 1) != (west & 1))
        return 2;
    return (east & 1) ? 1 : 0;
}

namespace {

// Visits 0..n-1 widely spaced first: stride n/2+1, halved each round.
class CCoarseToFine {
public:
    explicit CCoarseToFine(size_t n) : m_n(n), m_stride(n / 2 + 1), m_tested(n, false) {}
    bool Done() const { return m_count == m_n; }
    // The next index, or -1 when it was visited already.
    int64_t Next()
    {
        const size_t current = m_index;
        m_index += m_stride;
        if (m_index >= m_n) {
            m_index = m_index + m_stride / 2 - m_n;
            m_stride = (m_stride + 1) / 2;
        }
        if (current >= m_n || m_tested[current])
            return -1;
        m_tested[current] = true;
        ++m_count;
        return static_cast<int64_t>(current);
    }

private:
    size_t m_n;
    size_t m_index = 0;
    size_t m_stride;
    size_t m_count = 0;
    std::vector<bool> m_tested;
};

} // namespace

bool CGeoArea_Rhumb::Overlaps(const CGeoArea_Rhumb& other) const
{
    if (this == &other)
        return true;
    if (!rect.Intersects(other.rect))
        return false;
    const CGeoArea_Rhumb& A = *this;
    const CGeoArea_Rhumb& B = other;
    const size_t nA = A.arcs.size(), nB = B.arcs.size();
    // The pair iterator below takes front() of both lists, which needs at least one entry.
    if (nA == 0 || nB == 0)
        return false;
    const pvc::CDistance near = pvc::CDistance::Metres(0.0001);
    // Only the pairs whose edge rectangles may meet; CrossesEdge compares
    // the two rectangles again before any plane computation.
    SPossiblyIntersectingLineSegmentsIterator<CArcPoint> pairs(A.arcs, A.arcs.front(), B.arcs, B.arcs.front(), 0);
    while (pairs.Next()) {
        const CArcPoint& sa = pairs.StartA();
        const pvc::CGeoPoint& ea = pairs.EndA().vertex;
        const CArcPoint& sb = pairs.StartB();
        const pvc::CGeoPoint& eb = pairs.EndB().vertex;
        if (!CArcPoint::CrossesEdge(sa, ea, sb, eb))
            continue;
        // A crossing between edges with ends within 0.1 mm of each other is not taken as proof;
        // the vertex tests decide.
        const bool sharedEnd = !sa.vertex.IsFurtherThan(sb.vertex, near) || !ea.IsFurtherThan(sb.vertex, near) ||
                               !sa.vertex.IsFurtherThan(eb, near) || !ea.IsFurtherThan(eb, near);
        if (!sharedEnd)
            return true;
    }

    CCoarseToFine walkA(nA), walkB(nB);
    bool aOutside = false, bOutside = false;
    // Alternating between the areas finds an early answer whichever holds the telling vertex.
    // Results 2 and 3 settle nothing.
    while (!walkA.Done() || !walkB.Done()) {
        if (!walkA.Done()) {
            const int64_t i = walkA.Next();
            if (i >= 0) {
                const int32_t r = B.Locate(A.arcs[static_cast<size_t>(i)].vertex);
                if (r == 1)
                    return true;
                if (r == 0) {
                    // With no crossing found, one vertex of each area outside the other rules out
                    // that either contains the other.
                    if (bOutside)
                        return false;
                    aOutside = true;
                }
            }
        }
        if (!walkB.Done()) {
            const int64_t j = walkB.Next();
            if (j >= 0) {
                const int32_t r = A.Locate(B.arcs[static_cast<size_t>(j)].vertex);
                if (r == 1)
                    return true;
                if (r == 0) {
                    if (aOutside)
                        return false;
                    bOutside = true;
                }
            }
        }
    }
    return false;
}

} // namespace geo
