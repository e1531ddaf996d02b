/*
 * Builds, measures and stores areas bounded by a closed ring of vertices, where an entry of arcs
 * describes the edge from its own vertex to the next, the last leading back to the first. An edge
 * is a rhumb line, which is straight once latitude is replaced by isometric latitude (Psi), or an
 * arc of a rhumb circle around a centre. The builders fill arcs and hand back the enclosing
 * rectangle; rect and refLon, its central longitude, are then set from it, since clipping and
 * loading need the three to agree. Unwrapping around a reference longitude lets plane arithmetic
 * work across the 180 degree meridian.
 */
#include <geo/GeoArea_Rhumb.h>

#include "GeoMath.h"

#include "GeoArea_RhumbSupport.h"

#include <mfcx/ArchiveSchema.h>
#include <plat/Archive.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace geo {

using namespace rhumb_detail;

namespace {

// Not quite a turn, so that a longitude moved by it never lands exactly on
// the one it stands for.
using detail::UnwrapStep;

// How far a stored rectangle may lie from the one its vertices give before
// the record counts as damaged: 1e-5 degree (about a metre), which covers
// rounding differences of another build but no real change of the outline.
constexpr int64_t StoredRectSlack = 100;
constexpr double StoredRefLonSlack = 1e-5;

// An empty rectangle has no centre to ask for, so it gets 0; Serialize applies the same rule when
// it checks a stored reference longitude.
double RefLonOf(const pvc::CGeoRect& r)
{
    return r.IsEmpty() ? 0.0 : r.Centre().Lon(pvc::AngleUnits::Degrees);
}

// The modulo closes the ring by pairing the last vertex with the first. Arc edges contribute their
// bulge through ArcRect, so the result can reach beyond the vertices themselves.
pvc::CGeoRect RectOfVertices(const std::vector<CGeoArea_Rhumb::CArcPoint>& v)
{
    pvc::CGeoRect r;
    const size_t n = v.size();
    for (size_t i = 0; i < n; ++i)
        r = r.Union(v[i].ArcRect(v[(i + 1) % n].vertex));
    return r;
}

} // namespace

// 1852 / 6000 is about 0.31 metres. PlaneCircleCentre treats two points closer than this as one.
pvc::CDistance RhumbPointTolerance()
{
    return pvc::CDistance(1.0 / 6000.0, pvc::DistanceUnits::NauticalMiles);
}

// Shifts a longitude by nearly a turn when it lies more than 180 degrees from the reference r on
// the far side of the 180 degree meridian. With r = 170, a = -175 is below -10 and becomes about
// 185, so it compares as east of 175. With r = 0 nothing is shifted.
double UnwrapLon(double a, double r)
{
    if (r > 0.0 && a < r - 180.0)
        return a + UnwrapStep;
    if (r < 0.0 && a > r + 180.0)
        return a - UnwrapStep;
    return a;
}

// Undoes UnwrapLon and needs the same reference: with r = 170, a value of about 185 returns to
// about -175.
double WrapLonBack(double a, double r)
{
    if (r > 0.0 && a > 180.0)
        return a - UnwrapStep;
    if (r < 0.0 && a < -180.0)
        return a + UnwrapStep;
    return a;
}

// Both ends are unwrapped around the same r before subtracting. From 175 to -175 the span is about
// 10 degrees with r = 170, but 350 with r = 0, so the reference decides which way round the edge
// is measured.
double LonSpan(const pvc::CGeoPoint& p, const pvc::CGeoPoint& q, double r)
{
    return std::fabs(UnwrapLon(Lon(q), r) - UnwrapLon(Lon(p), r));
}

double IsometricLatOf(double lat)
{
    return Psi(FromGeodetic(lat, 0.0, false));
}

// Numbers the quadrants clockwise from the north-east: 0 NE, 1 SE, 2 SW, 3 NW. A point exactly on
// an axis counts as south or west, because both tests are strict. ArcRect steps through these
// numbers, so their order must stay clockwise.
int RhumbQuadrant(const pvc::CGeoPoint& c, const pvc::CGeoPoint& p)
{
    const double dy = Psi(p) - Psi(c);
    const double dx = UnwrapLon(Lon(p), Lon(c)) - Lon(c);
    if (dy > 0.0)
        return dx > 0.0 ? 0 : 3;
    return dx > 0.0 ? 1 : 2;
}

// The bearing is (k + 1) * 90, so k = 0 gives east, 1 south, 2 west and 3 north. Point k is thus
// the one a clockwise arc passes when it leaves quadrant k.
pvc::CGeoPoint RhumbQuadrantExtreme(const pvc::CGeoPoint& c, double radius, int k)
{
    double length = radius;
    if (k == 0 || k == 2) {
        // The east and west points of a rhumb circle lie a little beyond the
        // radius along the parallel; the margin grows with latitude and size.
        const double f = std::clamp(std::fabs(Lat(c)) * (radius / RhumbLargestCornerRadius) / 65.0, 0.01, 1.0);
        length = radius * (1.0 + f);
    }
    return End(c, (k + 1) * 90.0, length);
}

// Zero means not yet measured. The first call stores the distance from vertex to centre, so both
// must be set before it and left unchanged afterwards.
pvc::CDistance CGeoArea_Rhumb::CArcPoint::Radius() const
{
    if (radius == 0.0)
        radius = Length(vertex, centre);
    return pvc::CDistance::Metres(radius);
}

// Starts from the box of the two end points and widens it by the compass extremes the arc sweeps
// past. The margin in RhumbQuadrantExtreme can make the box larger than the arc, so a box that
// crosses a line does not prove that the arc does.
pvc::CGeoRect CGeoArea_Rhumb::CArcPoint::ArcRect(const pvc::CGeoPoint& next) const
{
    pvc::CGeoRect r = pvc::CGeoRect::FromPoints(vertex, next);
    if (!isArc)
        return r;
    const int qA = RhumbQuadrant(centre, vertex);
    const int qB = RhumbQuadrant(centre, next);
    const double R = Radius().GetMetres();
    auto add = [&](int k) { r = r.UnionPoint(RhumbQuadrantExtreme(centre, R, k)); };
    // With both ends in one quadrant the arc either stays inside it or goes nearly all the way
    // round. The sign of s tells on which side of the chord the centre lies; if that does not fit
    // the direction, it is the long way and the four extremes are added.
    if (qA == qB) {
        const double yA = Psi(vertex), yB = Psi(next), yC = Psi(centre);
        const double xA = Lon(vertex), xB = Lon(next), xC = Lon(centre);
        const double s = (yA - yB) * (xC - xB) - (xA - xB) * (yC - yB);
        if ((s < 0.0) != clockwise)
            for (int k = 0; k < 4; ++k)
                add(k);
        return r;
    }
    // From quadrant 0 to quadrant 1, a clockwise arc adds east alone. Counter-clockwise, k is
    // lowered first, so the same ends add north, west and south. The do loops run at least once,
    // which is right because qA and qB differ here.
    int k = qA;
    if (clockwise) {
        do {
            add(k);
            k = (k + 1) % 4;
        } while (k != qB);
    } else {
        do {
            k = (k + 3) % 4;
            add(k);
        } while (k != qB);
    }
    return r;
}

// A degenerate list is kept in arcs, but rect and refLon stay at their initial values; Serialize
// accepts that combination when it loads.
CGeoArea_Rhumb::CGeoArea_Rhumb(const std::vector<CArcPoint>& vertices) : arcs(vertices)
{
    if (IsDegenerate(arcs))
        return;
    rect = RectOfVertices(arcs);
    refLon = RefLonOf(rect);
}

CGeoArea_Rhumb::CGeoArea_Rhumb(const std::vector<pvc::CGeoPoint>& points)
{
    if (points.size() > 2) {
        rect = BuildStraight(points);
        refLon = RefLonOf(rect);
    }
}

// Replaces arcs and returns the rectangle without storing it, so the caller must set rect and
// refLon.
pvc::CGeoRect CGeoArea_Rhumb::BuildStraight(const std::vector<pvc::CGeoPoint>& points)
{
    arcs.clear();
    pvc::CGeoRect r;
    size_t m = points.size();
    // A closing point that repeats the first is dropped, since the ring closes by itself and would
    // otherwise gain an edge of no length.
    if (m > 0 && Same(points.front(), points.back()))
        --m;
    arcs.reserve(m);
    for (size_t i = 0; i < m; ++i) {
        r = r.Union(pvc::CGeoRect::FromPoints(points[i], points[(i + 1) % m]));
        arcs.emplace_back(points[i]);
    }
    return r;
}

// A rounded index marks a point that an arc runs through, not a vertex of the result. With points
// 0 to 3 and index 1 rounded, the ring becomes an arc from 0 to 2 through 1, then straight edges 2
// to 3 and 3 to 0: three entries. As in BuildStraight, the caller stores the returned rectangle.
pvc::CGeoRect CGeoArea_Rhumb::BuildRounded(const std::vector<pvc::CGeoPoint>& points,
                                           const std::vector<int32_t>& rounded, const std::vector<int32_t>& visible)
{
    arcs.clear();
    pvc::CGeoRect r;
    const int64_t n = static_cast<int64_t>(points.size());
    // Indices out of range are ignored and repeated ones collapse in the sets.
    std::set<int64_t> roundSet, visibleSet;
    for (int32_t i : rounded)
        if (i >= 0 && i < n)
            roundSet.insert(i);
    for (int32_t i : visible)
        if (i >= 0 && i < n)
            visibleSet.insert(i);
    int64_t m = n;
    if (m > 0 && Same(points.front(), points.back()))
        --m;
    auto straight = [&](int64_t i, int64_t to, bool f) {
        CArcPoint v(points[i]);
        v.edgeVisible = f;
        r = r.Union(v.ArcRect(points[to]));
        arcs.push_back(v);
    };
    for (int64_t i = 0; i < m; ++i) {
        const int64_t j = (i + 1) % m;
        // A rounded point is dealt with by the point before it, so it starts no edge of its own
        // here.
        if (roundSet.count(i))
            continue;
        const bool f = visibleSet.count(i) != 0;
        if (!roundSet.count(j)) {
            straight(i, j, f);
            continue;
        }
        const int64_t after = (j + 1) % m;
        const SRhumbCircleFit fit = FitRhumbCircle(points[i], points[j], points[after]);
        if (fit.found) {
            CArcPoint v(points[i]);
            v.isArc = true;
            v.clockwise = fit.clockwise;
            v.edgeVisible = f;
            v.centre = fit.centre;
            v.through = points[j];
            r = r.Union(v.ArcRect(points[after]));
            arcs.push_back(v);
        } else {
            // With no usable circle the corner stays sharp: two straight edges through the rounded
            // point, both with the visibility of the edge that starts at i.
            straight(i, j, f);
            straight(j, after, f);
        }
    }
    return r;
}

// The visible list holds every index, so no edge built here is hidden.
CGeoArea_Rhumb CGeoArea_Rhumb::FromPoints(const std::vector<pvc::CGeoPoint>& points,
                                          const std::vector<int32_t>& rounded)
{
    CGeoArea_Rhumb area;
    if (points.empty())
        return area;
    std::vector<int32_t> visible(points.size());
    for (size_t i = 0; i < visible.size(); ++i)
        visible[i] = static_cast<int32_t>(i);
    area.rect = area.BuildRounded(points, rounded, visible);
    area.refLon = RefLonOf(area.rect);
    return area;
}

// Intersects the perpendicular bisectors of k-l and l-m in a plane whose axes are degrees of
// longitude from r and isometric latitude from y0. The result is approximate, because rhumb
// distances are not plane distances; FitRhumbCircle corrects it round by round.
SRhumbCircleFit PlaneCircleCentre(const pvc::CGeoPoint& k, const pvc::CGeoPoint& l, const pvc::CGeoPoint& m,
                                  double r, double y0, bool clockwiseSoFar)
{
    SRhumbCircleFit fit;
    // Collinear points keep the direction found so far.
    fit.clockwise = clockwiseSoFar;
    const pvc::CGeoPoint mKL = End(k, Bearing(k, l), Length(k, l) / 2.0);
    const pvc::CGeoPoint mLM = End(l, Bearing(l, m), Length(l, m) / 2.0);
    auto plane = [&](const pvc::CGeoPoint& p) { return SRhumbPlanePoint{Psi(p) - y0, UnwrapLon(Lon(p), r) - r}; };
    const SRhumbPlanePoint K = plane(k), L = plane(l), M = plane(m), KL = plane(mKL), LM = plane(mLM);
    const double a1 = L.x - K.x, b1 = L.psi - K.psi, a2 = M.x - L.x, b2 = M.psi - L.psi;
    const double D = a1 * b2 - a2 * b1;
    const double T = RhumbPointTolerance().GetMetres();
    // D is near zero when the points lie on one line or some coincide. If one pair coincides, the
    // two distinct points are taken as the ends of a diameter and the centre is its middle. Three
    // distinct points on a line, or three coinciding ones, give no circle.
    if (std::fabs(D) < 1e-10) {
        const bool kl = Length(k, l) < T, lm = Length(l, m) < T;
        if (kl && lm)
            return fit;
        if (kl)
            fit.centre = mLM;
        else if (lm)
            fit.centre = mKL;
        else if (Length(k, m) < T)
            fit.centre = mKL;
        else
            return fit;
        fit.found = fit.centre.IsDefined();
        return fit;
    }
    // Take K at (0, 0), L at (0, 2) and M at (2, 2), as (x, psi), with middles (0, 1) and (1, 2).
    // Then D = -4 and x = -4 / -4 = 1, and the first bisector gives y = 1.
    const double x = (a1 * b2 * KL.x - a2 * b1 * LM.x + b1 * b2 * (KL.psi - LM.psi)) / D;
    // The bisector with the larger psi difference is used, which keeps the divisor away from zero.
    const double y = std::fabs(b1) > std::fabs(b2) ? KL.psi - a1 * (x - KL.x) / b1 : LM.psi - a2 * (x - LM.x) / b2;
    // Written as a negated test so that a NaN also counts as no circle.
    if (!(std::fabs(x) <= 60.0 && std::fabs(y) <= 60.0))
        return fit;
    fit.centre = FromIsometric(y + y0, WrapLonBack(x + r, r), false);
    // The turn from k over l to m: for the points above it is 2 * 2 - 2 * 0 = 4, north and then
    // east, hence clockwise.
    fit.clockwise = (L.psi - K.psi) * (M.x - K.x) - (M.psi - K.psi) * (L.x - K.x) > 0.0;
    fit.found = fit.centre.IsDefined();
    return fit;
}

// Fits the circle by moving aim points rather than the given ones. Each round takes a plane centre
// for the aim points, measures the real rhumb distances from it to k, l and m, and shifts the aim
// points to even them out. found stays false when no plane centre exists, the radius is too large,
// or ten rounds do not suffice.
SRhumbCircleFit FitRhumbCircle(const pvc::CGeoPoint& k, const pvc::CGeoPoint& l, const pvc::CGeoPoint& m)
{
    SRhumbCircleFit result;
    bool clockwise = true;
    const pvc::CGeoRect ref = pvc::CGeoRect::FromPoints(m, k)
                                  .Union(pvc::CGeoRect::FromPoints(l, m))
                                  .Union(pvc::CGeoRect::FromPoints(k, l));
    const pvc::CGeoPos p = ref.Centre();
    const double r = p.Lon(pvc::AngleUnits::Degrees);
    const double y0 = Psi(pvc::CGeoPoint::FromPos(p));
    pvc::CGeoPoint aimK = k, aimL = l, aimM = m;
    for (int i = 0; i < 10; ++i) {
        const SRhumbCircleFit plane = PlaneCircleCentre(aimK, aimL, aimM, r, y0, clockwise);
        if (!plane.found)
            return result;
        const pvc::CGeoPoint& c = plane.centre;
        const double dK = Length(c, k), dL = Length(c, l), dM = Length(c, m);
        const double u = (dK + dL + dM) / 3.0;
        if (!(u <= RhumbLargestCornerRadius))
            return result;
        // Distances of 1000, 1003 and 1000 metres have the mean 1001, so the errors are -1, 2 and
        // -1. The second aim point then moves 2 metres outwards and the others 1 metre inwards,
        // which pulls the next centre towards l.
        const double eK = dK - u, eL = dL - u, eM = dM - u;
        // The allowed sum of errors loosens from 0.01 to 0.1 to 1 metre in later rounds, so a
        // slowly settling fit is still accepted.
        const double h = i < 4 ? 0.01 : i < 7 ? 0.1 : 1.0;
        clockwise = plane.clockwise;
        if (std::fabs(eK) + std::fabs(eL) + std::fabs(eM) < h) {
            result.found = true;
            result.centre = c;
            result.clockwise = clockwise;
            return result;
        }
        // Each aim point moves along the course from the centre to its
        // given point by that point's error.
        aimK = End(aimK, Bearing(c, k), eK);
        aimL = End(aimL, Bearing(c, l), eL);
        aimM = End(aimM, Bearing(c, m), eM);
        if (aimK.IsUndefined() || aimL.IsUndefined() || aimM.IsUndefined())
            return result;
    }
    return result;
}

// Lists the corners clockwise from the north-west. Sides over 80 degrees get a middle point, and
// widths over 350 also quarter points, because a rhumb line between distant corners could take the
// short way round: a side of 200 degrees becomes two of 100.
CGeoArea_Rhumb CGeoArea_Rhumb::FromRect(const pvc::CGeoRect& R)
{
    const pvc::CGeoPos centre = R.Centre();
    const double g = centre.Lon(pvc::AngleUnits::Degrees), c = centre.Lat(pvc::AngleUnits::Degrees);
    const double N = R.LatN(), S = R.LatS(), E = R.LonE(), W = R.LonW();
    const bool wide = R.Width() > 80.0, veryWide = R.Width() > 350.0, tall = R.Height() > 80.0;
    // Keeps the quarter meridians within -180 to 180: g = 120 gives gE = -150 and gW = 30.
    const double gE = g + 90.0 >= 180.0 ? g - 270.0 : g + 90.0;
    const double gW = g - 90.0 <= -180.0 ? g + 270.0 : g - 90.0;
    std::vector<pvc::CGeoPoint> pts;
    auto add = [&pts](double lat, double lon) { pts.push_back(FromGeodetic(lat, lon, false)); };
    add(N, W);
    if (wide) {
        if (veryWide)
            add(N, gW);
        add(N, g);
        if (veryWide)
            add(N, gE);
    }
    add(N, E);
    if (tall)
        add(c, E);
    add(S, E);
    if (wide) {
        if (veryWide)
            add(S, gE);
        add(S, g);
        if (veryWide)
            add(S, gW);
    }
    add(S, W);
    if (tall)
        add(c, W);
    return FromPointsWithCut(pts, g <= 0.0 ? g + 180.0 : g - 180.0);
}

// Joins the points without crossing the cut meridian. Longitudes are taken within 180 degrees of
// a, the meridian opposite the cut, and long edges are split so that each piece has only one short
// way. With cut = 180, an edge from -100 to 100 spans 200 degrees and gets a point at longitude 0.
CGeoArea_Rhumb CGeoArea_Rhumb::FromPointsWithCut(const std::vector<pvc::CGeoPoint>& points, double cut)
{
    const double a = cut > 0.0 ? cut - 180.0 : cut + 180.0;
    auto toward = [a](double lon) {
        if (std::fabs(lon - a) > 180.0)
            return lon > 0.0 ? lon - 360.0 : lon + 360.0;
        return lon;
    };
    std::vector<pvc::CGeoPoint> list;
    list.reserve(points.size() * 2);
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        const pvc::CGeoPoint& p = points[i == 0 ? n - 1 : i - 1];
        const double li = toward(Lon(points[i])), lp = toward(Lon(p));
        const double dl = li - lp;
        if (std::fabs(dl) > 179.0) {
            const double yp = Psi(p), yi = Psi(points[i]);
            // Equal fractions of psi and longitude stay on the same rhumb line, so splitting does
            // not change the outline.
            auto insert = [&](double t) { list.push_back(FromIsometric(yp + t * (yi - yp), lp + t * dl, true)); };
            if (std::fabs(dl) > 359.0) {
                insert(0.3333);
                insert(0.6667);
            } else {
                insert(0.5);
            }
        }
        list.push_back(points[i]);
    }
    if (list.size() > 2)
        return CGeoArea_Rhumb(list);
    return CGeoArea_Rhumb();
}

// Sums twice the signed area in the isometric plane, with longitudes shifted to one side of the
// cut. Coordinates are relative to the last point, so starting from (0, 0) already covers the
// closing edge. An empty list or a zero area counts as clockwise.
bool IsPolygonClockwise(const std::vector<pvc::CGeoPoint>& points, double cut)
{
    if (points.empty())
        return true;
    auto side = [cut](double lon) {
        if (cut >= 0.0 && lon > cut)
            return lon - 360.0;
        if (cut < 0.0 && lon < cut)
            return lon + 360.0;
        return lon;
    };
    const double x0 = side(Lon(points.back())), y0 = Psi(points.back());
    double s = 0.0, xPrev = 0.0, yPrev = 0.0;
    for (const auto& p : points) {
        const double x = side(Lon(p)) - x0, y = Psi(p) - y0;
        s += x * yPrev - y * xPrev;
        xPrev = x;
        yPrev = y;
    }
    return s >= 0.0;
}

// Tries meridians until the list reads as clockwise. As 43 and 360 share no factor, the 360 steps
// visit each whole degree once while jumping widely from the start. If none fits, -180 is
// returned.
double CGeoArea_Rhumb::FindCutMeridian(const std::vector<pvc::CGeoPoint>& points)
{
    double c = -180.0;
    for (int i = 0; i < 360; ++i) {
        if (IsPolygonClockwise(points, c))
            return c;
        c += 43.0;
        if (c >= 180.0)
            c -= 360.0;
    }
    return -180.0;
}

CGeoArea_Rhumb CGeoArea_Rhumb::FromPointsAutoCut(const std::vector<pvc::CGeoPoint>& points)
{
    return FromPointsWithCut(points, FindCutMeridian(points));
}

// Reversing is correct here because BuildStraight makes straight edges alone. An arc entry
// describes the edge to the following vertex, so a reversed list would attach it to the wrong
// edge.
CGeoArea_Rhumb CGeoArea_Rhumb::FromPointsClockwise(const std::vector<pvc::CGeoPoint>& points)
{
    CGeoArea_Rhumb area;
    if (points.size() <= 2)
        return area;
    area.rect = area.BuildStraight(points);
    area.refLon = RefLonOf(area.rect);
    if (!area.IsClockwise(area.refLon >= 0.0 ? area.refLon - 180.0 : area.refLon + 180.0))
        std::reverse(area.arcs.begin(), area.arcs.end());
    return area;
}

// Works like IsPolygonClockwise, but replaces an arc edge by the path from its start to the centre
// and on to its end, plus the sector swept between them. The sum is again twice the area, so a
// sector counts as angle times radius squared.
bool CGeoArea_Rhumb::IsClockwise(double cut) const
{
    if (arcs.empty())
        return true;
    auto side = [cut](double lon) {
        if (cut >= 0.0 && lon > cut)
            return lon - 360.0;
        if (cut < 0.0 && lon < cut)
            return lon + 360.0;
        return lon;
    };
    const double x0 = side(Lon(arcs.back().vertex)), y0 = Psi(arcs.back().vertex);
    auto plane = [&](const pvc::CGeoPoint& p) { return SRhumbPlanePoint{Psi(p) - y0, side(Lon(p)) - x0}; };
    const size_t n = arcs.size();
    double s = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const CArcPoint& prev = arcs[i == 0 ? n - 1 : i - 1];
        const SRhumbPlanePoint p = plane(prev.vertex), q = plane(arcs[i].vertex);
        if (!prev.isArc) {
            s += q.x * p.psi - q.psi * p.x;
            continue;
        }
        const SRhumbPlanePoint c = plane(prev.centre);
        s += c.x * p.psi - c.psi * p.x;
        const double ux = p.x - c.x, uy = p.psi - c.psi, vx = q.x - c.x, vy = q.psi - c.psi;
        const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
        double angle = 0.0;
        if (lu > 0.0 && lv > 0.0) {
            // The clamp keeps rounding from pushing the cosine outside the range of acos, which
            // would give NaN.
            const double w = std::acos(std::clamp((ux * vx + uy * vy) / (lu * lv), -1.0, 1.0));
            const bool cross = ux * vy - uy * vx > 0.0;
            // w is the short angle, and cross is true when it runs counter-clockwise. If the arc
            // runs the other way, the long angle applies: a clockwise arc from east to north
            // sweeps 270 degrees, not 90.
            angle = prev.clockwise == cross ? 2.0 * 3.14159265358979323846 - w : w;
        }
        s += (prev.clockwise ? 1.0 : -1.0) * angle * lu * lv;
        s += q.x * c.psi - q.psi * c.x;
    }
    return s >= 0.0;
}

// Writes rect, a marker, refLon, the count and the vertices. Loading also takes a form without the
// marker, in which refLon comes directly after rect and the vertices are bare points joined by
// straight edges. Reading and writing must keep the same order of fields.
void CGeoArea_Rhumb::Serialize(plat::mfc::CArchive& ar)
{
    if (ar.IsStoring()) {
        pvc::WriteGeoRect(ar, rect);
        ar << RhumbAreaFormatMarker << refLon << static_cast<int32_t>(arcs.size());
        for (const CArcPoint& a : arcs) {
            int32_t schema = 1;
            mfcx::SerializeSchema(ar, schema, 1, 1);
            pvc::WriteGeoPoint(ar, a.vertex);
            int16_t flags = 0;
            if (a.isArc)
                flags |= 1;
            if (a.clockwise)
                flags |= 2;
            // Stored inverted, so flags of 0 mean a visible straight edge.
            if (!a.edgeVisible)
                flags |= 4;
            ar << flags;
            if (a.isArc) {
                pvc::WriteGeoPoint(ar, a.centre);
                pvc::WriteGeoPoint(ar, a.through);
            }
        }
        return;
    }

    auto damaged = [&ar]() {
        throw plat::mfc::CArchiveException(plat::mfc::CArchiveException::genericException,
                                           ar.GetFile().GetFilePath());
    };
    pvc::CGeoRect storedRect;
    pvc::ReadGeoRect(ar, storedRect);
    double first = 0.0;
    ar >> first;
    // The two forms are told apart by this value alone, so the marker must not be a possible
    // reference longitude.
    const bool marked = first == RhumbAreaFormatMarker;
    double storedRefLon = first;
    if (marked)
        ar >> storedRefLon;
    uint32_t count = 0;
    ar >> count;
    // The count comes from the file: grow while reading, so that a forged
    // count ends in the archive's end-of-data error, not a huge allocation.
    std::vector<CArcPoint> loaded;
    loaded.reserve(std::min<uint32_t>(count, 4096));
    for (uint32_t i = 0; i < count; ++i) {
        CArcPoint a;
        if (marked) {
            int32_t schema = 0;
            mfcx::SerializeSchema(ar, schema, 1, 1);
            pvc::ReadGeoPoint(ar, a.vertex);
            int16_t flags = 0;
            ar >> flags;
            a.isArc = (flags & 1) != 0;
            a.clockwise = (flags & 2) != 0;
            a.edgeVisible = (flags & 4) == 0;
            if (a.isArc) {
                pvc::ReadGeoPoint(ar, a.centre);
                pvc::ReadGeoPoint(ar, a.through);
                if (a.centre.IsUndefined())
                    damaged();
            }
        } else {
            pvc::ReadGeoPoint(ar, a.vertex);
        }
        if (a.vertex.IsUndefined())
            damaged();
        loaded.push_back(a);
    }

    // Clipping and location trust rect and refLon without looking at the
    // vertices again, so a record whose stored values disagree with its own
    // vertices would clip wrongly without a sign: it is refused instead.
    // Measured on a copy: the loaded vertices carry no cached radius.
    const pvc::CGeoRect computed = RectOfVertices(std::vector<CArcPoint>(loaded));
    // A list that encloses nothing may be kept with an empty rectangle.
    const bool emptyDegenerate = IsDegenerate(loaded) && storedRect.IsEmpty() && storedRefLon == 0.0;
    if (!emptyDegenerate && computed.IsEmpty() != storedRect.IsEmpty())
        damaged();
    if (!emptyDegenerate && !computed.IsEmpty()) {
        // Longitudes are compared around the circle: 180 and -179.999995 differ by nearly a turn,
        // which folds to 0.000005 degree and passes.
        auto near = [](int64_t a, int64_t b, bool lon) {
            int64_t d = a - b;
            if (lon) {
                d %= pvc::Units360;
                if (d > pvc::Units360 / 2)
                    d -= pvc::Units360;
                else if (d < -pvc::Units360 / 2)
                    d += pvc::Units360;
            }
            return d >= -StoredRectSlack && d <= StoredRectSlack;
        };
        if (!near(computed.latN, storedRect.latN, false) || !near(computed.latS, storedRect.latS, false) ||
            !near(computed.lonE, storedRect.lonE, true) || !near(computed.lonW, storedRect.lonW, true))
            damaged();
    }
    double expectedRef = RefLonOf(storedRect);
    double diff = std::fabs(storedRefLon - expectedRef);
    if (diff > 180.0)
        diff = 360.0 - diff;
    // The negated test also refuses a NaN.
    if (!(diff <= StoredRefLonSlack))
        damaged();

    // The members change only after the checks have passed, so a load that throws leaves the area
    // as it was.
    arcs.swap(loaded);
    rect = storedRect;
    refLon = storedRefLon;
}

} // namespace geo
