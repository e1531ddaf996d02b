// Lines and areas in the tangent-plane view: geometry on the far hemisphere
// is dropped segment by segment, and segments straight in latitude and
// longitude are split at their geographic midpoint while the projected
// midpoint lies more than a pixel off the chord, since they are curved here.
#include <vc/GeoPix_Tan.h>

#include "GeoPixSupport.h"

#include <geo/GeoArea_Cylindrical.h>
#include <geo/GeoArea_Parametric.h>
#include <geo/GeoArea_Rhumb.h>
#include <geo/GeoLine.h>
#include <geo/GeoLineDensifier.h>
#include <geo/GeoPixAreaDrivers.h>
#include <geo/PixelPolygonClipper.h>

#include <algorithm>
#include <cstdlib>

namespace vc {

using namespace geopix;
using geo::CGeoLineDensifier;
using geo::ClipperReservation;
using geo::DropShortLastPolyLine;
using plat::gdi::PointF;

namespace {

// The same budget as the subdivision of geodesic lines; halving a segment of
// integer positions reaches a midpoint equal to an end long before it.
constexpr int kTanSubdivisionDepth = 999;


// The midpoint of the shorter arc in latitude and longitude.
pvc::CGeoPos TanGeographicMidpoint(int32_t latP, int32_t lonP, int32_t latC, int32_t lonC)
{
    const int64_t lat = (int64_t{latP} + latC) / 2;
    int64_t lon = (int64_t{lonP} + lonC) / 2;
    if (std::llabs(int64_t{lonP} - lonC) > pvc::Units180)
        lon += lon <= 0 ? pvc::Units180 : -int64_t{pvc::Units180};
    return pvc::CGeoPos(static_cast<int32_t>(lat), static_cast<int32_t>(lon));
}

// Whether q lies more than one pixel from the line through p and c.
bool TanOffChord(const PointF& p, const PointF& c, const PointF& q)
{
    const double s = ((double(q.X) - p.X) * (double(c.Y) - p.Y) - (double(q.Y) - p.Y) * (double(c.X) - p.X)) * 0.5;
    const double l = (double(c.X) - p.X) * (double(c.X) - p.X) + (double(c.Y) - p.Y) * (double(c.Y) - p.Y);
    return s * s > l * 0.25;
}

CVector3 TanDirectionOfUnits(int32_t lat, int32_t lon)
{
    CVector3 v;
    pvc::CGeoPoint::FromPos(pvc::CGeoPos(lat, lon)).GetVector(v.x, v.y, v.z, 0, 0);
    return v;
}

} // namespace

// The ends test of the shared subdivision: never join across the horizon.
class CGeoPix_Tan::CLineProjection {
public:
    explicit CLineProjection(const CGeoPix_Tan& view) : m_view(view) {}
    SLinePoint MakeLinePoint(const pvc::CGeoPoint& p) const { return m_view.MakeLinePoint(p); }
    bool Separated(const SLinePoint& a, const SLinePoint& b) const
    {
        return m_view.IsBehind(a.direction) != m_view.IsBehind(b.direction);
    }
    bool SeparatedPairDone(const SLinePoint&, const SLinePoint&) const { return false; }

private:
    const CGeoPix_Tan& m_view;
};

CGeoPix_Tan::SLinePoint CGeoPix_Tan::MakeLinePoint(const pvc::CGeoPoint& point) const
{
    SLinePoint p;
    point.GetVector(p.direction.x, p.direction.y, p.direction.z, 0, 0);
    p.point = point;
    p.pixel = PixelFromVector(p.direction);
    return p;
}

bool CGeoPix_Tan::IsBehind(const SClipVertex& v) const
{
    return IsBehind(TanDirectionOfUnits(v.lat, v.lon));
}

CGeoPix_Tan::SClipVertex CGeoPix_Tan::MakeClipVertex(const pvc::CGeoPos& pos, const SClipRegion& region) const
{
    return SClipVertex{pos.lat, pos.lon, OutCode(pos.lat, pos.lon, region)};
}

PointF CGeoPix_Tan::PixelFromRegionVertex(const SClipVertex& v) const
{
    return PixelFromVector(TanDirectionOfUnits(v.lat, v.lon));
}

bool CGeoPix_Tan::Line(geo::CPixelPolyLines& lines, const geo::CGeoLine& line) const
{
    lines.Clear();
    if (!line.IsValid())
        return false;
    const SLinePoint a = MakeLinePoint(line.Point1());
    const SLinePoint b = MakeLinePoint(line.Point2());
    const plat::gdi::RectF clip = ClipRectF(m_marginRegion.pixels);
    if (!line.IsCurved()) {
        if (IsBehind(a.direction) == IsBehind(b.direction))
            lines.AddClippedSegment(a.pixel, b.pixel, clip);
    } else {
        const CLineProjection ends(*this);
        CGeoLineDensifier<CLineProjection, SLinePoint>(ends, line, lines, clip).Run(a, b);
    }
    DropShortLastPolyLine(lines);
    return !lines.m_points.empty();
}

void CGeoPix_Tan::SubdivideEdge(geo::CPixelPolyLines& lines, const SClipVertex& p, const SClipVertex& c,
                                const SClipRegion& region, int depth) const
{
    if (p.outcode & c.outcode)
        return;
    const PointF pp = PixelFromRegionVertex(p);
    const PointF cp = PixelFromRegionVertex(c);
    const pvc::CGeoPos q = TanGeographicMidpoint(p.lat, p.lon, c.lat, c.lon);
    const bool split = TanOffChord(pp, cp, PixelFromVector(TanDirectionOfUnits(q.lat, q.lon)));
    if (!split && (p.outcode == 0 || c.outcode == 0)) {
        lines.AddSegment(pp, cp);
        return;
    }
    // Two positions a unit apart across a corner of the region halve to
    // themselves: such a segment is dropped instead of split for ever.
    const bool degenerate = (q.lat == p.lat && q.lon == p.lon) || (q.lat == c.lat && q.lon == c.lon);
    if (degenerate || depth <= 0)
        return;
    const SClipVertex m = MakeClipVertex(q, region);
    SubdivideEdge(lines, p, m, region, depth - 1);
    SubdivideEdge(lines, m, c, region, depth - 1);
}

void CGeoPix_Tan::SubdivideRingEdge(CPixelPolygonClipper& clipper, const SClipVertex& p, const SClipVertex& c,
                                    const SClipRegion& region, int depth) const
{
    if (p.outcode & c.outcode)
        return;
    const PointF pp = PixelFromRegionVertex(p);
    if (p.outcode != 0)
        clipper.AddPoint(pp);
    const pvc::CGeoPos q = TanGeographicMidpoint(p.lat, p.lon, c.lat, c.lon);
    const PointF cp = PixelFromRegionVertex(c);
    const bool degenerate = (q.lat == p.lat && q.lon == p.lon) || (q.lat == c.lat && q.lon == c.lon);
    if (!degenerate && depth > 0 && TanOffChord(pp, cp, PixelFromVector(TanDirectionOfUnits(q.lat, q.lon)))) {
        const SClipVertex m = MakeClipVertex(q, region);
        SubdivideRingEdge(clipper, p, m, region, depth - 1);
        SubdivideRingEdge(clipper, m, c, region, depth - 1);
    } else {
        clipper.AddPointClipped(cp);
    }
    if (c.outcode != 0)
        clipper.EndRing();
}

void CGeoPix_Tan::AddRingEdgeCounting(CPixelPolygonClipper& clipper, const SClipVertex& p, const SClipVertex& c,
                                      const SClipRegion& region) const
{
    if (IsBehind(p) && IsBehind(c))
        return;
    SubdivideRingEdge(clipper, p, c, region, kTanSubdivisionDepth);

    // Crossings of the centre meridian, with both longitudes unwrapped about
    // it so that they lie on one scale; an edge still more than 180 degrees
    // long runs round the far side and crosses the meridian behind instead.
    const pvc::CGeoPos centre = region.geo.Centre();
    const int64_t lonC = centre.lon;
    const int64_t latC = centre.lat;
    const int64_t pu = UnwrapAbout(p.lon, lonC);
    const int64_t cu = UnwrapAbout(c.lon, lonC);
    if (std::llabs(cu - pu) > pvc::Units180)
        return;
    const bool eastP = pu > lonC;
    const bool eastC = cu > lonC;
    if (eastP == eastC)
        return;
    bool north = false;
    if (p.lat > latC && c.lat > latC) {
        north = true;
    } else if (!(p.lat > latC) && !(c.lat > latC)) {
        north = false;
    } else {
        const int64_t dLon = cu - pu;
        const __int128 l = static_cast<__int128>(int64_t{c.lat} - p.lat) * (lonC - pu) +
                           static_cast<__int128>(int64_t{p.lat} - latC) * dLon;
        north = (dLon > 0 && l >= 0) || (dLon <= 0 && l <= 0);
    }
    if (north)
        clipper.m_northCount += eastC ? 1 : -1;
    else
        clipper.m_southCount += eastC ? -1 : 1;
}

void CGeoPix_Tan::AddRingEdge(CPixelPolygonClipper& clipper, const SClipVertex& p, const SClipVertex& c,
                              const SClipRegion& region) const
{
    if (!(IsBehind(p) && IsBehind(c)))
        SubdivideRingEdge(clipper, p, c, region, kTanSubdivisionDepth);
}

bool CGeoPix_Tan::ProjectVectorChartLine(geo::CPixelPolyLines& lines, geo::CVectorChartLine& line) const
{
    lines.Clear();
    geo::CVectorChartLine::SVertexEnumeration* e = line.CreateVertexEnumerator(m_marginRegion.geo);
    if (e == nullptr || e->pEnumerator == nullptr)
        return false;
    pvc::CGeoPos pos;
    if (!e->pEnumerator->Next(pos))
        return false;
    SClipVertex previous = MakeClipVertex(pos, m_marginRegion);
    while (e->pEnumerator->Next(pos)) {
        const SClipVertex current = MakeClipVertex(pos, m_marginRegion);
        if (!(IsBehind(previous) && IsBehind(current)))
            SubdivideEdge(lines, previous, current, m_areaRegion, kTanSubdivisionDepth);
        previous = current;
    }
    DropShortLastPolyLine(lines);
    return !lines.m_points.empty();
}

template <class TDensify>
void CGeoPix_Tan::ProjectPieceWithEdges(CPixelPolygons& polygons, geo::CPixelPolyLines& edges,
                                        const std::vector<pvc::CGeoPoint>& vertices, const std::vector<bool>& flags,
                                        TDensify densify) const
{
    const size_t n = vertices.size();
    if (n == 0)
        return;
    const SClipRegion& region = m_areaRegion;
    CPixelPolygonClipper clipper(region.pixels, m_upVector, ClipperReservation(2 * int64_t(n)));
    std::vector<pvc::CGeoPoint> points;
    points.reserve(100);
    bool started = false;
    bool firstEdgeFlagged = false;
    SClipVertex first;
    SClipVertex previous;
    for (size_t i = 0; i < n; ++i) {
        const bool flagged = flags[(i + n - 1) % n];
        points.clear();
        densify(i, points);
        for (const pvc::CGeoPoint& point : points) {
            const SClipVertex v = MakeClipVertex(point.ToPos(), region);
            if (!started) {
                started = true;
                first = v;
                clipper.AddPoint(PixelFromRegionVertex(v));
                firstEdgeFlagged = flagged;
            } else {
                if (flagged && !(IsBehind(previous) && IsBehind(v)))
                    SubdivideEdge(edges, previous, v, region, kTanSubdivisionDepth);
                AddRingEdgeCounting(clipper, previous, v, region);
            }
            previous = v;
        }
    }
    if (!started)
        return;
    if (firstEdgeFlagged && !(IsBehind(previous) && IsBehind(first)))
        SubdivideEdge(edges, previous, first, region, kTanSubdivisionDepth);
    AddRingEdgeCounting(clipper, previous, first, region);
    clipper.GetResult(polygons, nullptr);
}

} // namespace vc

template class geo::CAreaDrivenView<vc::CGeoPix_Tan, vc::CGeoPix_Placed>;
