// Lines and areas in the cylindrical views: clipped in latitude and
// unwrapped longitude against the view's clip regions, cut at the meridian
// behind the view, and only then turned into pixels.
#include <vc/GeoPix_Cylindrical.h>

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

// Scales a by b / c with the product in 128 bits, so it can't overflow before the division. The
// result is cut towards zero: 10 * 3 / 4 gives 7. Callers must make sure that c isn't 0.
int64_t CylMulDiv(int64_t a, int64_t b, int64_t c)
{
    return static_cast<int64_t>(static_cast<__int128>(a) * b / c);
}

int32_t CylClampLat(int64_t lat)
{
    return static_cast<int32_t>(std::clamp<int64_t>(lat, -pvc::Units90, pvc::Units90));
}

int32_t CylClampLon(int64_t lon)
{
    return static_cast<int32_t>(WrapWholeCircles(lon));
}

} // namespace

// The ends test of the shared subdivision: never join across the meridian
// behind the view.
class CGeoPix_Cylindrical::CLineProjection {
public:
    // Keeps only a reference, so the view must outlive this object. Line creates it on the stack
    // for a single run.
    explicit CLineProjection(const CGeoPix_Cylindrical& view) : m_view(view) {}
    SLinePoint MakeLinePoint(const pvc::CGeoPoint& p) const { return m_view.MakeLinePoint(p); }
    bool Separated(const SLinePoint& a, const SLinePoint& b) const { return m_view.CrossesBackMeridian(a, b); }
    // The pair straddles the seam within 1e-6 degree.
    bool SeparatedPairDone(const SLinePoint& a, const SLinePoint& b) const
    {
        // Uses the raw longitudes, so a pair on either side of the 180 degree meridian differs by
        // almost a full turn: 179.9999998 and -179.9999998 are 3'599'999'996 units apart and count
        // as done.
        const int64_t d = std::llabs(int64_t{a.pos.lon} - b.pos.lon);
        return d < 10 || d > 3'599'999'990LL;
    }

private:
    const CGeoPix_Cylindrical& m_view;
};

CGeoPix_Cylindrical::SLinePoint CGeoPix_Cylindrical::MakeLinePoint(const pvc::CGeoPoint& point) const
{
    SLinePoint p;
    p.pos = point.ToPos();
    p.point = point;
    p.pixel = PixelFromPos(p.pos);
    return p;
}

bool CGeoPix_Cylindrical::CrossesBackMeridian(const SLinePoint& a, const SLinePoint& b) const
{
    // Two points more than half a turn apart after unwrapping are joined the short way behind the
    // view. With the centre at 0, 170 and -170 are 340 apart and cross; exactly 180 doesn't count.
    return std::llabs(UnwrapLon(a.pos.lon) - UnwrapLon(b.pos.lon)) > pvc::Units180;
}

bool CGeoPix_Cylindrical::Line(geo::CPixelPolyLines& lines, const geo::CGeoLine& line) const
{
    lines.Clear();
    if (!line.IsValid())
        return false;
    const SLinePoint a = MakeLinePoint(line.Point1());
    const SLinePoint b = MakeLinePoint(line.Point2());
    const plat::gdi::RectF clip = ClipRectF(m_marginRegion.pixels);
    if (!line.IsCurved()) {
        // A straight line that would cross behind the view is left out, as its pixels lie at
        // opposite sides of the screen. Curved lines are subdivided instead, with the seam test
        // applied to the pairs.
        if (!CrossesBackMeridian(a, b))
            lines.AddClippedSegment(a.pixel, b.pixel, clip);
    } else {
        const CLineProjection ends(*this);
        CGeoLineDensifier<CLineProjection, SLinePoint>(ends, line, lines, clip).Run(a, b);
    }
    DropShortLastPolyLine(lines);
    return !lines.m_points.empty();
}

// ---------------------------------------------------------------------------
// Clipping in geographic units

int32_t CGeoPix_Cylindrical::OutCode(int32_t lat, int64_t lonUnwrapped, const SClipRegion& region) const
{
    // Bits 1 and 2 stand for north and south, 4 and 8 for east and west. Positions on a border
    // count as inside. Two codes that share a bit mean both ends lie beyond the same border, so
    // the segment between them can't enter the region.
    int32_t code = 0;
    if (lat > region.geo.latN)
        code |= 1;
    else if (lat < region.geo.latS)
        code |= 2;
    if (lonUnwrapped > region.eastUnwrapped)
        code |= 4;
    else if (lonUnwrapped < region.westUnwrapped)
        code |= 8;
    return code;
}

CGeoPix_Cylindrical::SClipVertex CGeoPix_Cylindrical::MakeClipVertex(const pvc::CGeoPos& pos,
                                                                    const SClipRegion& region) const
{
    SClipVertex v;
    v.lat = pos.lat;
    v.lon = pos.lon;
    v.lonUnwrapped = UnwrapLon(pos.lon);
    // The code holds only for this region and the current centre, so later clipping steps must be
    // given the same region.
    v.outcode = OutCode(v.lat, v.lonUnwrapped, region);
    return v;
}

pvc::CGeoPos CGeoPix_Cylindrical::ClipToRegionBorder(const SClipVertex& a, const SClipVertex& o, int32_t k,
                                                     const SClipRegion& region) const
{
    // Moves the outer end o along the segment towards a, first to the north or south border and
    // then, if still needed, to the east or west one. From (0, 0) to latitude 20, longitude 40
    // with borders at 10 and 15, the first cut gives (10, 20) and the second (7.5, 15). If a is
    // outside too, the result can miss the region, so ClipGeoSegment tests it again.
    int64_t lat = o.lat;
    int64_t lon = o.lon;
    int64_t lonU = o.lonUnwrapped;
    // The comparison with a.lat also keeps the divisor from being 0; the longitude test below does
    // the same.
    if ((k & 3) && lat != a.lat) {
        const int64_t border = (k & 1) ? region.geo.latN : region.geo.latS;
        lonU = a.lonUnwrapped + CylMulDiv(lonU - a.lonUnwrapped, border - a.lat, lat - a.lat);
        lat = border;
        lon = WrapLonBack(lonU);
        // The longitude has changed, so the old east and west bits no longer apply and are worked
        // out afresh.
        k = (lonU > region.eastUnwrapped ? 4 : 0) | (lonU < region.westUnwrapped ? 8 : 0);
    }
    if ((k & 12) && lonU != a.lonUnwrapped) {
        const int64_t border = (k & 4) ? region.eastUnwrapped : region.westUnwrapped;
        lat = a.lat + CylMulDiv(lat - a.lat, border - a.lonUnwrapped, lonU - a.lonUnwrapped);
        lon = WrapLonBack(border);
    }
    return pvc::CGeoPos(CylClampLat(lat), CylClampLon(lon));
}

pvc::CGeoPos CGeoPix_Cylindrical::SeamCrossing(const SClipVertex& a, const SClipVertex& b,
                                               const SClipRegion& region) const
{
    // Finds where the path from a leaves the region on its way behind the view to b. Both callers
    // pass the vertex inside the region as a.
    const int64_t lon0 = m_centre.lon;
    int64_t bU = b.lonUnwrapped;
    // Moves b by a full turn so that it continues on a's side. With the centre at 0, a at 170 and
    // b at -170, b becomes 190 and delta is 20.
    if (a.lonUnwrapped < lon0 && bU > lon0)
        bU -= pvc::Units360;
    else if (a.lonUnwrapped >= lon0 && bU < lon0)
        bU += pvc::Units360;
    const int64_t delta = bU - a.lonUnwrapped;
    const int64_t border = a.lonUnwrapped >= lon0 ? region.eastUnwrapped : region.westUnwrapped;
    int64_t lat = 0;
    int64_t lon = 0;
    if (delta != 0) {
        // Interpolates the latitude at the border. With the border near 180 in that example, and
        // latitudes 0 and 10, the crossing is at about latitude 5.
        lat = a.lat + CylMulDiv(int64_t{b.lat} - a.lat, border - a.lonUnwrapped, delta);
        lon = border;
    } else {
        lat = b.lat;
        lon = bU;
    }
    // The path reaches the north or south border before the seam, so it is cut there. With a north
    // limit of 4 in the example, the longitude becomes 170 + 4 * 10 / 5 = 178.
    if (lat > region.geo.latN && lat != a.lat) {
        lon = a.lonUnwrapped + CylMulDiv(int64_t{region.geo.latN} - a.lat, border - a.lonUnwrapped, lat - a.lat);
        lat = region.geo.latN;
    } else if (lat < region.geo.latS && lat != a.lat) {
        lon = a.lonUnwrapped + CylMulDiv(int64_t{region.geo.latS} - a.lat, border - a.lonUnwrapped, lat - a.lat);
        lat = region.geo.latS;
    }
    return pvc::CGeoPos(CylClampLat(lat), CylClampLon(WrapLonBack(lon)));
}

void CGeoPix_Cylindrical::AppendRunAsPolyLine(geo::CPixelPolyLines& lines, const std::vector<pvc::CGeoPos>& run) const
{
    // A single position makes no segment, so it is dropped without output.
    if (run.size() < 2)
        return;
    PointF previous = PixelFromPos(run.front());
    for (size_t i = 1; i < run.size(); ++i) {
        const PointF p = PixelFromPos(run[i]);
        lines.AddSegment(previous, p);
        previous = p;
    }
}

void CGeoPix_Cylindrical::ClipGeoSegment(std::vector<pvc::CGeoPos>& run, geo::CPixelPolyLines& lines,
                                         const SClipVertex& p, const SClipVertex& c, const SClipRegion& region) const
{
    // Continues the open run by the segment from p to c. If p is inside, the run must already end
    // with it, and after the call the run is open only if c is inside. Vertices therefore have to
    // arrive in order, each c becoming the next p.
    const auto inside = [&region](const pvc::CGeoPos& x, int64_t xU) {
        return x.lat >= region.geo.latS && x.lat <= region.geo.latN && xU >= region.westUnwrapped &&
               xU <= region.eastUnwrapped;
    };
    const auto flush = [&] {
        AppendRunAsPolyLine(lines, run);
        run.clear();
    };

    if (std::llabs(c.lonUnwrapped - p.lonUnwrapped) > pvc::Units180) {
        if (p.outcode != 0 && c.outcode != 0)
            return;
        // A line across the seam becomes two: the first run ends at the border on p's side, and a
        // new one starts at the opposite border on c's side. One run for both would draw a stroke
        // across the whole screen.
        if (p.outcode == 0) {
            run.push_back(SeamCrossing(p, c, region));
            flush();
            if (c.outcode != 0)
                return;
        }
        run.push_back(SeamCrossing(c, p, region));
        run.emplace_back(c.lat, c.lon);
        return;
    }
    if (p.outcode & c.outcode)
        return;
    if (p.outcode != 0) {
        const pvc::CGeoPos x = ClipToRegionBorder(c, p, p.outcode, region);
        // With both ends outside, the segment may pass a corner without entering, and the
        // calculated border point then lies outside as well.
        if (c.outcode == 0 || inside(x, UnwrapLon(x.lon)))
            run.push_back(x);
    }
    if (c.outcode == 0) {
        run.emplace_back(c.lat, c.lon);
        return;
    }
    const pvc::CGeoPos y = ClipToRegionBorder(p, c, c.outcode, region);
    if (p.outcode == 0 || inside(y, UnwrapLon(y.lon)))
        run.push_back(y);
    // The line has left the region, so the run is written now; otherwise a later entry would be
    // joined to this exit.
    flush();
}

bool CGeoPix_Cylindrical::ProjectVectorChartLine(geo::CPixelPolyLines& lines, geo::CVectorChartLine& line) const
{
    lines.Clear();
    // The enumerator gets the extent with the margin, the same region the vertices are clipped to
    // below.
    geo::CVectorChartLine::SVertexEnumeration* e = line.CreateVertexEnumerator(m_marginRegion.geo);
    if (e == nullptr || e->pEnumerator == nullptr)
        return false;
    pvc::CGeoPos pos;
    if (!e->pEnumerator->Next(pos))
        return false;
    std::vector<pvc::CGeoPos> run;
    run.reserve(static_cast<size_t>(ClipperReservation(e->nMaxPositions)));
    SClipVertex previous = MakeClipVertex(pos, m_marginRegion);
    // Meets the condition of ClipGeoSegment that a first vertex inside is already in the run.
    if (previous.outcode == 0)
        run.push_back(pos);
    while (e->pEnumerator->Next(pos)) {
        const SClipVertex current = MakeClipVertex(pos, m_marginRegion);
        ClipGeoSegment(run, lines, previous, current, m_marginRegion);
        previous = current;
    }
    // If the last vertex is inside, the run is still open and would be lost without this call.
    AppendRunAsPolyLine(lines, run);
    DropShortLastPolyLine(lines);
    return !lines.m_points.empty();
}

// ---------------------------------------------------------------------------
// Rings

PointF CGeoPix_Cylindrical::PixelFromRegionVertex(const SClipVertex& v) const
{
    // Uses the longitude already unwrapped in the vertex, so it must have been made with the
    // current centre.
    return PixelFromUnits(v.lat, v.lonUnwrapped);
}

void CGeoPix_Cylindrical::AddRingEdge(CPixelPolygonClipper& clipper, const SClipVertex& p, const SClipVertex& c,
                                      const SClipRegion& region) const
{
    // Feeds one edge to the pixel clipper and mirrors the cases of ClipGeoSegment. Outer vertices
    // go in with their full position and are cut in pixels, while only edges across the seam are
    // cut in geographic units.
    if (std::llabs(c.lonUnwrapped - p.lonUnwrapped) > pvc::Units180) {
        if (p.outcode != 0 && c.outcode != 0)
            return;
        if (p.outcode == 0) {
            clipper.AddPointClipped(PixelFromPos(SeamCrossing(p, c, region)));
            // Ends the ring part at the border on p's side, so that the part on c's side isn't
            // connected to it across the screen.
            clipper.EndRing();
            if (c.outcode != 0)
                return;
        }
        const PointF y = PixelFromPos(SeamCrossing(c, p, region));
        clipper.AddPoint(y);
        clipper.AddPointClipped(y);
        clipper.AddPointClipped(PixelFromRegionVertex(c));
        return;
    }
    if (p.outcode & c.outcode)
        return;
    // The edge before this one ended outside, so the outline is taken up again from p.
    if (p.outcode != 0)
        clipper.AddPoint(PixelFromRegionVertex(p));
    clipper.AddPointClipped(PixelFromRegionVertex(c));
    if (c.outcode != 0)
        clipper.EndRing();
}

void CGeoPix_Cylindrical::AddRingEdgeCounting(CPixelPolygonClipper& clipper, const SClipVertex& p,
                                              const SClipVertex& c, const SClipRegion& region) const
{
    AddRingEdge(clipper, p, c, region);
    // Edges across the seam aren't counted. All others are, including those AddRingEdge skips as
    // out of view, so a ring with no edge in the region is still tested against the region centre.
    if (std::llabs(c.lonUnwrapped - p.lonUnwrapped) > pvc::Units180)
        return;
    geo::CountViewCrossing(clipper, p.lat, p.lonUnwrapped, c.lat, c.lonUnwrapped, region.centreLat,
                           region.centreLonUnwrapped);
}

// ---------------------------------------------------------------------------
// Geographic areas

template <class TDensify>
void CGeoPix_Cylindrical::ProjectPieceWithEdges(CPixelPolygons& polygons, geo::CPixelPolyLines& edges,
                                                const std::vector<pvc::CGeoPoint>& vertices,
                                                const std::vector<bool>& flags, TDensify densify) const
{
    const size_t n = vertices.size();
    if (n == 0)
        return;
    // Fill and edges share this region, so one outcode per vertex serves both. The walk fills
    // edges directly, while the polygons stay in the clipper until GetResult.
    const SClipRegion& region = m_areaRegion;
    CPixelPolygonClipper clipper(region.pixels, m_upVector, ClipperReservation(2 * int64_t(n)));
    std::vector<pvc::CGeoPos> run;
    run.reserve(static_cast<size_t>(ClipperReservation(2 * int64_t(n))));
    std::vector<pvc::CGeoPoint> points;
    points.reserve(100);

    // Adapts the view to the shared walk, which does the ring and run handling. It holds
    // references only and is used up within this call.
    struct SWalker {
        const CGeoPix_Cylindrical& view;
        const SClipRegion& region;
        SClipVertex MakeVertex(const pvc::CGeoPos& pos) const { return view.MakeClipVertex(pos, region); }
        bool Inside(const SClipVertex& v) const { return v.outcode == 0; }
        void StartRing(CPixelPolygonClipper& c, const SClipVertex& v) const { c.AddPoint(view.PixelFromRegionVertex(v)); }
        void ClipEdge(std::vector<pvc::CGeoPos>& r, geo::CPixelPolyLines& e, const SClipVertex& p,
                      const SClipVertex& q) const
        {
            view.ClipGeoSegment(r, e, p, q, region);
        }
        void AppendRun(geo::CPixelPolyLines& e, const std::vector<pvc::CGeoPos>& r) const { view.AppendRunAsPolyLine(e, r); }
        void AddRingEdge(CPixelPolygonClipper& c, const SClipVertex& p, const SClipVertex& q) const
        {
            view.AddRingEdgeCounting(c, p, q, region);
        }
    };
    geo::WalkAreaPieceWithEdges(SWalker{*this, region}, clipper, edges, run, points, n, flags, densify);
    clipper.GetResult(polygons, nullptr);
}

} // namespace vc

// Instantiates all members here, where the template body of ProjectPieceWithEdges is visible. It
// stands outside namespace vc because an explicit instantiation must appear in a namespace that
// encloses the template.
template class geo::CAreaDrivenView<vc::CGeoPix_Cylindrical, vc::CGeoPix_Placed>;
