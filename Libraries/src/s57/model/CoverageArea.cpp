/*
 * Builds coverage areas from rings of positions and tests whether two areas overlap or touch. Both
 * work on flat longitude and latitude in degrees, with longitudes unwrapped about one reference so
 * that a ring across the 180 degree meridian stays in one piece. The test rejects on bounding
 * rectangles first, then looks for a vertex of one ring inside the other, and last for edges that
 * meet.
 */
#include <s57/model/CoverageArea.h>

#include <algorithm>
#include <cmath>

namespace s57 {

namespace {

struct SCoverageXY {
    double x; // longitude, unwrapped
    double y; // latitude
};

double CoverageUnwrapLon(double lon, double about)
{
    // About 170, a longitude of -175 becomes 185, which is 15 degrees away instead of 345.
    while (lon - about > 180.0)
        lon -= 360.0;
    while (lon - about < -180.0)
        lon += 360.0;
    return lon;
}

std::vector<SCoverageXY> CoverageUnwrapped(const geo::CGeoArea_Cylindrical& area, double about)
{
    std::vector<SCoverageXY> out;
    out.reserve(area.Vertices().size());
    for (const auto& v : area.Vertices())
        out.push_back({CoverageUnwrapLon(v.point.Lon(), about), v.point.Lat()});
    return out;
}

// Positive when b lies left of the line from o to a, negative when right, zero when the three are
// collinear.
double CoverageCross(const SCoverageXY& o, const SCoverageXY& a, const SCoverageXY& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool CoverageOnSegment(const SCoverageXY& p, const SCoverageXY& a, const SCoverageXY& b)
{
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

// Crossing or touching (collinear overlap included).
bool CoverageSegmentsMeet(const SCoverageXY& a, const SCoverageXY& b, const SCoverageXY& c, const SCoverageXY& d)
{
    const double d1 = CoverageCross(c, d, a);
    const double d2 = CoverageCross(c, d, b);
    const double d3 = CoverageCross(a, b, c);
    const double d4 = CoverageCross(a, b, d);
    // Strict signs only: a zero means an end lies on the other segment's line, which the range
    // checks below settle.
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    return (d1 == 0 && CoverageOnSegment(a, c, d)) || (d2 == 0 && CoverageOnSegment(b, c, d)) ||
           (d3 == 0 && CoverageOnSegment(c, a, b)) || (d4 == 0 && CoverageOnSegment(d, a, b));
}

// Even-odd rule; a point on the boundary counts as inside.
bool CoverageContains(const std::vector<SCoverageXY>& ring, const SCoverageXY& p)
{
    bool inside = false;
    const size_t n = ring.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const SCoverageXY& a = ring[i];
        const SCoverageXY& b = ring[j];
        if (CoverageCross(a, b, p) == 0 && CoverageOnSegment(p, a, b))
            return true;
        // Horizontal edges fail the first comparison, so the divisor is never zero.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

} // namespace

geo::CGeoArea_Cylindrical MakeCoverageArea(const std::vector<pvc::CGeoPos>& ring)
{
    std::vector<pvc::CGeoPos> kept;
    for (const pvc::CGeoPos& pos : ring)
        if (kept.empty() || kept.back() != pos)
            kept.push_back(pos);
    while (kept.size() > 1 && kept.front() == kept.back())
        kept.pop_back();
    if (kept.size() < 3)
        return geo::CGeoArea_Cylindrical();

    // Twice the signed area on longitudes unwrapped about the first vertex:
    // positive for a ring running clockwise with north up.
    const double about = kept.front().Lon();
    double sum = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
        const pvc::CGeoPos& a = kept[i];
        const pvc::CGeoPos& b = kept[(i + 1) % kept.size()];
        // The square (0,0), (1,0), (1,1), (0,1) in latitude, longitude sums to 0 + 2 + 0 + 0 = 2:
        // clockwise, so its order is kept.
        sum += (CoverageUnwrapLon(b.Lon(), about) - CoverageUnwrapLon(a.Lon(), about)) * (b.Lat() + a.Lat());
    }
    if (sum < 0)
        std::reverse(kept.begin(), kept.end());

    std::vector<pvc::CGeoPoint> points;
    points.reserve(kept.size());
    for (const pvc::CGeoPos& pos : kept)
        points.emplace_back(pos.Lat(), pos.Lon());
    return geo::CGeoArea_Cylindrical(points);
}

bool CoverageAreasIntersect(const geo::CGeoArea_Cylindrical& a, const geo::CGeoArea_Cylindrical& b)
{
    if (a.IsEmpty() || b.IsEmpty() || !a.BoundingRect().Intersects(b.BoundingRect()))
        return false;
    const double about = a.CentreLon();
    const std::vector<SCoverageXY> ra = CoverageUnwrapped(a, about);
    const std::vector<SCoverageXY> rb = CoverageUnwrapped(b, about);
    for (const SCoverageXY& p : rb)
        if (CoverageContains(ra, p))
            return true;
    for (const SCoverageXY& p : ra)
        if (CoverageContains(rb, p))
            return true;
    // Rings can overlap with no vertex of either inside the other, as the two bars of a plus sign
    // do, so the edges are compared too.
    for (size_t i = 0; i < ra.size(); ++i)
        for (size_t j = 0; j < rb.size(); ++j)
            if (CoverageSegmentsMeet(ra[i], ra[(i + 1) % ra.size()], rb[j], rb[(j + 1) % rb.size()]))
                return true;
    return false;
}

} // namespace s57
