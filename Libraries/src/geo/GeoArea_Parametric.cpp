/*
 * Turns lists of points, or a rectangle with a margin, into a closed boundary of arcs, and such a
 * boundary back into dense outline points. An arc stores its start, the centre of its circle and
 * its sense of travel, but not its end: that is the vertex of the next arc, the last wrapping to
 * the first. Build fills the arcs and then derives the bounding rectangle from them, so a change
 * to the arcs calls for a new rectangle. Outlining steps round small circles by angle and halves
 * great circles until the pieces are short enough.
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
using detail::PointOf;
using detail::Mod360;

constexpr double NauticalMilesToDegrees = 1.0 / 60.0;

// Band centres of ten degrees and their rounded functions: the sampling
// rules were fitted to these values, not to the exact functions.
double Band(double x, int modulus)
{
    // floor sends negative values downwards and % keeps the sign, hence the correction below: -3
    // gives -1, then 35 with modulus 36, and so the band centre 355.
    int n = static_cast<int>(std::floor(x / 10.0)) % modulus;
    if (n < 0)
        n += modulus;
    return 10.0 * n + 5.0;
}

double Round4(double v)
{
    return std::round(v * 10000.0) / 10000.0;
}

double BandCos(double x)
{
    // The result serves as a divisor, and bands just beyond 90 degrees have a negative cosine, so
    // it is held at 0.0001 or more. Latitude 90 itself falls in band 95 and gets that floor.
    return std::max(Round4(pvc::DegCos(Band(x, 36))), 0.0001);
}

double BandCot(double x)
{
    // The cotangent repeats every 180 degrees, so 18 bands do. Their centres run from 5 to 175,
    // which keeps the sine away from zero.
    const double b = Band(x, 18);
    return Round4(pvc::DegCos(b) / pvc::DegSin(b));
}

double BandCsc(double x)
{
    return 1.0 / pvc::DegSin(Band(x, 36));
}

} // namespace

// About 0.31 metres. Build uses it to spot a repeated closing point, DensifyArc to recognise a
// full circle.
const pvc::CDistance CGeoArea_Parametric::SamePointTolerance(1.0 / 6000.0, pvc::DistanceUnits::NauticalMiles);
const pvc::CDistance CGeoArea_Parametric::CrossingTolerance = pvc::CDistance::Metres(1e-4);
// Cosine of 5000 nautical miles of arc, about 83.3 degrees. CircleThrough compares cosines, so a
// value below this one means a larger radius.
const double CGeoArea_Parametric::LargestSmallCircleCosine = std::cos(5000.0 / 60.0 * Pi / 180.0);

CGeoArea_Parametric::CArcPoint CGeoArea_Parametric::CArcPoint::WithVertex(const CArcPoint& arc,
                                                                          const pvc::CGeoPoint& point)
{
    // Pole, direction and the other attributes stay, so the new start must lie on the same circle.
    // Intersect uses this to begin an edge at a crossing.
    CArcPoint copy = arc;
    copy.vertex = point;
    return copy;
}

CGeoArea_Parametric CGeoArea_Parametric::FromPoints(const std::vector<pvc::CGeoPoint>& points)
{
    return FromPoints(points, {});
}

// Corners are indices of points in the middle of a small circle arc, between the point before and
// the point after. Here each edge is marked visible.
CGeoArea_Parametric CGeoArea_Parametric::FromPoints(const std::vector<pvc::CGeoPoint>& points,
                                                    const std::vector<int32_t>& corners)
{
    std::vector<int32_t> visible(points.size());
    for (size_t i = 0; i < visible.size(); ++i)
        visible[i] = static_cast<int32_t>(i);
    CGeoArea_Parametric area;
    area.Build(points, corners, visible);
    return area;
}

// Replaces all arcs; indices outside the list are ignored. Four points with corner 2 give a great
// circle from 0 to 1, a small circle from 1 through 2 to 3, and a great circle from 3 back to 0.
void CGeoArea_Parametric::Build(const std::vector<pvc::CGeoPoint>& points, const std::vector<int32_t>& cornerList,
                                const std::vector<int32_t>& visibleList)
{
    m_arcs.clear();
    m_rect.SetEmpty();
    const int n = static_cast<int>(points.size());
    if (n == 0)
        return;
    std::set<int> corners, visible;
    for (int32_t c : cornerList)
        if (c >= 0 && c < n)
            corners.insert(c);
    for (int32_t v : visibleList)
        if (v >= 0 && v < n)
            visible.insert(v);
    // A last point that repeats the first adds no edge, because the boundary closes by wrapping. A
    // single point is compared with itself and leaves no arcs.
    int m = n;
    if (!points.front().IsFurtherThan(points.back(), SamePointTolerance))
        m = n - 1;
    m_arcs.reserve(m);
    for (int i = 0; i < m; ++i) {
        // A corner starts no edge; it serves as the middle of the edge from the point before it.
        if (corners.count(i))
            continue;
        const int f = i + 1 == m ? 0 : i + 1;
        const bool isVisible = visible.count(i) != 0;
        auto greatCircle = [&](const pvc::CGeoPoint& from, const pvc::CGeoPoint& to) {
            CArcPoint arc;
            arc.vertex = from;
            arc.pole = GreatCirclePole(from, to);
            arc.edgeVisible = isVisible;
            m_arcs.push_back(arc);
        };
        if (!corners.count(f)) {
            greatCircle(points[i], points[f]);
            continue;
        }
        const pvc::CGeoPoint& d = points[i];
        const pvc::CGeoPoint& e = points[f];
        const pvc::CGeoPoint& g = points[f + 1 == m ? 0 : f + 1];
        pvc::CGeoPoint centre;
        bool clockwise = true;
        if (CircleThrough(d, e, g, centre, clockwise)) {
            CArcPoint arc;
            arc.vertex = d;
            arc.pole = centre;
            arc.smallCircle = true;
            arc.clockwise = clockwise;
            arc.edgeVisible = isVisible;
            arc.through = e;
            m_arcs.push_back(arc);
        } else {
            // Without a usable circle the corner becomes an ordinary vertex between two great
            // circles.
            greatCircle(d, e);
            greatCircle(e, g);
        }
    }
    m_rect = ComputeBoundingRect();
}

pvc::CGeoPoint CGeoArea_Parametric::GreatCirclePole(const pvc::CGeoPoint& a, const pvc::CGeoPoint& b)
{
    // With this operand order the pole lies to the right of travel, so going from a to b is
    // clockwise about it: eastwards along the equator gives the south pole. FindReferencePoints
    // relies on that side.
    return PointOf(CVector3::Cross(VectorOf(b), VectorOf(a)));
}

// The centre is the direction at right angles to the plane through the three points, on their side
// of the globe. On false, centre is left untouched, though clockwise may have changed.
bool CGeoArea_Parametric::CircleThrough(const pvc::CGeoPoint& d, const pvc::CGeoPoint& e, const pvc::CGeoPoint& f,
                                        pvc::CGeoPoint& centre, bool& clockwise)
{
    const CVector3 p = VectorOf(d), q = VectorOf(e), r = VectorOf(f);
    clockwise = true;
    const CVector3 s = q - p, t = r - q;
    const CVector3 w = CVector3::Cross(t, s);
    const double a = w.Length(), b = s.Length(), c = t.Length();
    CVector3 normal;
    if (b >= 1e-10 && c >= 1e-10) {
        // a equals b times c times the sine of the turn at q, so this tests for a straight line
        // whatever the size of the circle.
        if (a >= b * c * 1e-10) {
            normal = w;
        } else {
            // If the third point returns to the first, the circle with p and q at opposite ends of
            // a diameter is taken. The points d, e, d thus describe a full circle.
            if ((s + t).Length() > (b + c) * 1e-10)
                return false;
            normal = p + q;
        }
    } else if (b < 1e-10) {
        // Two coinciding points leave the circle that has the remaining pair as diameter; three
        // leave a circle without radius.
        normal = c >= 1e-10 ? q + r : q;
    } else {
        normal = p + q;
    }
    const double length = normal.Length();
    // Written this way round so that NaN fails as well as zero.
    if (!(length > 0.0))
        return false;
    CVector3 n = normal;
    n.Scale(1.0 / length);
    // The cross product points to the side from which the points run clockwise. Turning it to
    // their side of the globe reverses the sense.
    if (n.Dot(p + q + r) < 0.0) {
        n = -n;
        clockwise = false;
    }
    // Between unit vectors the dot product is the cosine of the circle's angular radius.
    if (n.Dot(p) < LargestSmallCircleCosine)
        return false;
    centre = PointOf(n);
    return true;
}

CGeoArea_Parametric CGeoArea_Parametric::FromRect(const pvc::CGeoRect& rect, const pvc::CDistance& margin)
{
    CGeoArea_Parametric area;
    if (rect.IsEmpty())
        return area;
    const double n = rect.LatN(), s = rect.LatS(), w = rect.LonW(), e = rect.LonE();
    const pvc::CGeoPos c = rect.Centre();
    const double clat = c.lat / 1e7, clon = c.lon / 1e7;
    const double width = rect.Width();
    const double v = margin.InUnit(pvc::DistanceUnits::NauticalMiles) * NauticalMilesToDegrees;
    // Meridians close up towards the poles, so the margin needs more degrees of longitude there:
    // 60 nautical miles at latitude 60 are 1 degree of latitude but 2 of longitude. The floor of
    // 0.01 keeps the quotient finite.
    const double k = std::max(pvc::DegCos(clat), 0.01);
    double west = w - v / k;
    if (west < -180.0)
        west += 360.0;
    double east = e + v / k;
    if (east >= 180.0)
        east -= 360.0;
    // A rectangle that would reach almost round the globe yields an area without arcs, as an empty
    // one does.
    if (2.0 * v / k + width > 350.0)
        return area;
    double north = std::min(n + v, 89.99);
    double south = std::max(s - v, -89.99);
    // A great circle between two corners bulges towards the pole; in the
    // hemisphere away from the edge it would cut into the rectangle, so the
    // corners move towards the equator until the arc touches the edge.
    auto touching = [&](double lat) {
        // h is the pole of the great circle that crosses the middle meridian at right angles at
        // lat, kk the pole of the western meridian; their cross product is where the two circles
        // meet. For lat -60 and a corner 60 degrees from the middle this gives about -40.9.
        const CVector3 g = VectorOf(pvc::CGeoPoint(lat, clon));
        const CVector3 h = CVector3::Cross(g, CVector3(-g.y, g.x, 0.0));
        const CVector3 m = VectorOf(pvc::CGeoPoint(clat, west));
        const CVector3 kk = CVector3::Cross(m, CVector3(0.0, 0.0, 1.0));
        CVector3 x = CVector3::Cross(h, kk);
        if (x.Dot(m) < 0.0)
            x = -x;
        return PointOf(x).Lat();
    };
    if (north < 0.0)
        north = std::min(touching(north), 89.99);
    if (south > 0.0)
        south = std::max(touching(south), -89.99);
    std::vector<pvc::CGeoPoint> points;
    // A great circle takes the short way, so from 180 degrees of width on, intermediate points
    // have to lead the edges round the intended side. Both lists run clockwise, which puts the
    // interior on the right.
    if (width < 180.0) {
        points = {pvc::CGeoPoint(north, west), pvc::CGeoPoint(north, east), pvc::CGeoPoint(south, east),
                  pvc::CGeoPoint(south, west)};
    } else {
        points = {pvc::CGeoPoint(north, west), pvc::CGeoPoint(north, clon), pvc::CGeoPoint(north, east),
                  pvc::CGeoPoint(clat, east),  pvc::CGeoPoint(south, east), pvc::CGeoPoint(south, clon),
                  pvc::CGeoPoint(south, west), pvc::CGeoPoint(clat, west)};
    }
    return FromPoints(points);
}

pvc::CGeoRect CGeoArea_Parametric::ArcRect(const CArcPoint& arc, const pvc::CGeoPoint& end)
{
    if (!arc.smallCircle)
        return CGeoLine_ParametricGC(arc.vertex, end).BoundingRect();
    // Takes in the whole circle even for a short arc: larger than necessary, but no bulge is
    // missed.
    return pvc::CGeoRect::FromPointAndRadius(arc.pole, CGeoLine_ParametricGC::ArcLength(arc.pole, arc.vertex));
}

pvc::CGeoPoint CGeoArea_Parametric::MeanPoint() const
{
    if (m_arcs.empty())
        return pvc::CGeoPoint();
    CVector3 sum;
    for (const CArcPoint& arc : m_arcs)
        sum = sum + VectorOf(arc.vertex);
    // Vertices spread evenly round the globe cancel out and leave no direction, so the first
    // vertex stands in.
    if (sum.Length() > 1e-6)
        return PointOf(sum);
    return m_arcs.front().vertex;
}

pvc::CGeoRect CGeoArea_Parametric::ComputeBoundingRect() const
{
    if (m_arcs.empty())
        return pvc::CGeoRect();
    pvc::CGeoRect rect = pvc::CGeoRect::FromPoint(MeanPoint());
    const size_t n = m_arcs.size();
    for (size_t k = 0; k < n; ++k)
        rect = rect.Union(ArcRect(m_arcs[k], m_arcs[(k + 1) % n].vertex));
    return rect;
}

pvc::CGeoPoint CGeoArea_Parametric::CentrePoint() const
{
    return pvc::CGeoPoint::FromPos(m_rect.Centre());
}

double CGeoArea_Parametric::SmallCircleSmoothness()
{
    // The library has no application settings of its own: the debugging
    // value "Small circle smoothness" keeps its default 0.5, halved.
    static const double factor = 0.5 * std::clamp(0.5, 0.1, 1.0);
    return factor;
}

// Starts with the closing arc, from the last vertex to the first. A great circle adds its end but
// not its start, which the arc before supplies; a small circle adds both, so a vertex can appear
// twice in a row.
void CGeoArea_Parametric::OutlinePoints(std::vector<pvc::CGeoPoint>& out, const pvc::CDistance& smoothness,
                                        const pvc::CGeoPoint& reference) const
{
    out.clear();
    const size_t n = m_arcs.size();
    out.reserve(2 * n);
    for (size_t k = 0; k < n; ++k)
        DensifyArc(m_arcs[(k + n - 1) % n], out, m_arcs[k], smoothness, reference);
}

void CGeoArea_Parametric::DensifyArc(const CArcPoint& arc, std::vector<pvc::CGeoPoint>& out, const CArcPoint& next,
                                     const pvc::CDistance& smoothness, const pvc::CGeoPoint& reference)
{
    const pvc::CGeoPoint& p = arc.vertex;
    const pvc::CGeoPoint& q = next.vertex;
    if (!arc.smallCircle) {
        const double length = CGeoLine_ParametricGC::ArcLength(p, q).GetMetres();
        DensifyGreatCircle(out, p, q, smoothness, reference, length, 0);
        return;
    }
    const pvc::CGeoPoint& c = arc.pole;
    const double r = CGeoLine_ParametricGC::ArcLength(c, p).GetMetres();
    const double h = SmallCircleSmoothness();
    // A circle without radius gets ratio 0, which leads to step 0 and leaves just the two end
    // points.
    const double ratio = r > 0.0 ? smoothness.GetMetres() / r : 0.0;
    double step = 360.0;
    if (!(ratio * h >= 0.5)) {
        // The step is four times an arcsine, found as t times a factor taken at the nearest
        // twentieth and rounded to three decimals. Smoothness 100 m on radius 10 000 m gives t
        // 0.05, factor 57.32 and a step of about 11.46 degrees.
        const double t = std::sqrt(std::max(ratio * h, 0.0));
        const int i = std::min(static_cast<int>(std::lround(20.0 * t)), 20);
        const double x = i / 20.0;
        const double table = i == 0 ? 180.0 / Pi : std::asin(x) / x * 180.0 / Pi;
        step = 4.0 * t * (std::round(table * 1000.0) / 1000.0);
    }
    pvc::CBrg a1, a2, unused;
    CGeoLine_ParametricGC_Impl::Bearings(a1, unused, c, p);
    CGeoLine_ParametricGC_Impl::Bearings(a2, unused, c, q);
    // With start and end together the sweep would come out as 0; a through point away from both
    // marks a full circle.
    const bool full = !p.IsFurtherThan(q, SamePointTolerance) && arc.through.IsFurtherThan(p, SamePointTolerance) &&
                      arc.through.IsFurtherThan(q, SamePointTolerance);
    const double clat = c.Lat();
    // Seen from a pole of the earth all directions have the same bearing, so the steps are taken
    // in longitude instead.
    const bool parallel = (a1.Degrees() == 180.0 && a2.Degrees() == 180.0 && clat > 89.99999) ||
                          (a1.Degrees() == 0.0 && a2.Degrees() == 0.0 && clat < -89.99999);
    out.push_back(p);
    if (parallel) {
        const double lonP = Mod360(p.Lon()), lonQ = Mod360(q.Lon());
        // Clockwise seen from above runs westwards round the north pole and eastwards round the
        // south pole.
        const bool west = arc.clockwise == p.IsNorthern();
        double sweep = full ? 360.0 : Mod360(west ? lonP - lonQ : lonQ - lonP);
        const int count = step < 1e-10 ? 0 : static_cast<int>(sweep / step);
        const double lat = p.Lat();
        for (int i = 1; i <= count; ++i)
            out.emplace_back(lat, Mod360(west ? lonP - i * step : lonP + i * step));
    } else {
        const double sweep =
            full ? 360.0 : Mod360(arc.clockwise ? a2.Degrees() - a1.Degrees() : a1.Degrees() - a2.Degrees());
        const int count = step < 1e-10 ? 0 : static_cast<int>(sweep / step);
        const pvc::CDistance radius = pvc::CDistance::Metres(r);
        for (int i = 1; i <= count; ++i) {
            const double b = Mod360(arc.clockwise ? a1.Degrees() + i * step : a1.Degrees() - i * step);
            out.push_back(CGeoLine_ParametricGC_Impl::ArcEnd(c, pvc::CBrg(b), radius));
        }
    }
    out.push_back(q);
}

// Adds y and the points before it in order, but not x. arcLength stays that of the whole arc
// through the recursion, because MaxSegmentLength takes its lower bound from it.
void CGeoArea_Parametric::DensifyGreatCircle(std::vector<pvc::CGeoPoint>& out, const pvc::CGeoPoint& x,
                                             const pvc::CGeoPoint& y, const pvc::CDistance& smoothness,
                                             const pvc::CGeoPoint& reference, double arcLength, int depth)
{
    const double latX = std::fabs(x.Lat()), latY = std::fabs(y.Lat());
    const double c = std::max(latX, latY);
    double dlon = std::fabs(x.Lon() - y.Lon());
    if (dlon > 180.0)
        dlon = 360.0 - dlon;
    // The depth limit only guards against undefined input: the shortest
    // piece is a thousandth of the arc, ten halvings.
    if (dlon <= 5.0 / (c + 5.0) || depth > 40) {
        // Pieces that hardly change longitude stay whole: the limit is 1 degree with both ends on
        // the equator and 0.1 degree at latitude 45.
        out.push_back(y);
        return;
    }
    double h = 0.0;
    // The length rule is applied at the end with the higher latitude, using the bearing that leads
    // from there along the arc; from y that is the arrival bearing turned round.
    if (latX > latY) {
        pvc::CBrg start, end;
        CGeoLine_ParametricGC_Impl::Bearings(start, end, x, y);
        h = MaxSegmentLength(x, start.Degrees(), smoothness, reference, arcLength);
    } else {
        pvc::CBrg start, end;
        CGeoLine_ParametricGC_Impl::Bearings(start, end, x, y);
        h = MaxSegmentLength(y, (end + 180.0).Degrees(), smoothness, reference, arcLength);
    }
    const CGeoLine_ParametricGC line(x, y);
    if (h < line.Length(x, y).GetMetres()) {
        const pvc::CGeoPoint m = line.Midpoint(x, y);
        DensifyGreatCircle(out, x, m, smoothness, reference, arcLength, depth + 1);
        DensifyGreatCircle(out, m, y, smoothness, reference, arcLength, depth + 1);
    } else {
        out.push_back(y);
    }
}

double CGeoArea_Parametric::MaxSegmentLength(const pvc::CGeoPoint& r, double bearing, const pvc::CDistance& smoothness,
                                             const pvc::CGeoPoint& reference, double arcLength)
{
    const double latR = r.Lat();
    const double y = std::fabs(latR);
    // Smoothness in degrees, scaled from the reference latitude to this one: with the reference on
    // the equator and r at 60, by 0.9962 / 0.4226, about 2.36.
    const double s = smoothness.InUnit(pvc::DistanceUnits::NauticalMiles) * NauticalMilesToDegrees *
                     BandCos(std::fabs(reference.Lat())) / BandCos(y);
    auto widthAt = [s](double lat) {
        const double c = BandCos(lat);
        // fmin and fmax skip a NaN, so latitude 0 with smoothness 0 still gives the cap of 1800.
        return std::fmin(c * 6666.94 / std::fmax(std::sqrt(lat / s), c * 1.86), 1800.0);
    };
    double w = widthAt(y);
    const double t = pvc::AngleMagnitude(bearing);
    const bool low = y < 45.0;
    const bool steep = ((t < 60.0 && latR > -15.0) || (t > 130.0 && latR < 15.0)) && w > 120.0;
    if (low || steep) {
        // w is an east-west extent in nautical miles; times the cotangent it becomes a distance
        // north or south. Bearing 45 with w 120 leads 2 degrees further north. If that end lies
        // much closer to a pole, the width found there replaces w.
        const double b = std::clamp(BandCot(t) * w / 60.0 + latR, -90.0, 90.0);
        const double z = std::fabs(b);
        if ((steep && z > y + 2.0) || (low && z > 2.0 * y))
            w = widthAt(z);
    }
    const double d = std::fmin(s * 600.0, 600.0);
    // The cosecant turns the width into a length along the bearing, kept between d and 600
    // nautical miles.
    const double m = std::fmax(std::fmin(std::fabs(BandCsc(t)) * w, 600.0), d);
    return std::fmax(m * pvc::MetresPerNauticalMile, arcLength * 0.001);
}

} // namespace geo
