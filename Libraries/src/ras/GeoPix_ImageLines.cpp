// Lines and areas on a raster chart image: clipped in latitude and
// unwrapped longitude against the mapping's clip boxes, cut at the meridian
// opposite the chart, and only then turned into pixels through the panel's
// polynomials.
#include <ras/GeoPix_Image.h>

#include <geo/GeoArea_Cylindrical.h>
#include <geo/GeoArea_Parametric.h>
#include <geo/GeoArea_Rhumb.h>
#include <geo/GeoLine.h>
#include <geo/GeoLineDensifier.h>
#include <geo/GeoPixAreaDrivers.h>
#include <geo/PixelPolygonClipper.h>

#include <algorithm>
#include <cstdlib>

#include "GeoPix_ImageSupport.h"

namespace ras {

using plat::gdi::PointF;

namespace {

// Longitudes and latitudes are integers in units of 1e-7 degree, so 180 degrees is 1,800,000,000.
// A full turn no longer fits a signed 32-bit integer, which is why longitude differences here are
// taken in 64 bits.
constexpr int64_t kGeoPixImageLinesHalfTurn = 1800000000;
constexpr int64_t kGeoPixImageLinesFullTurn = 3600000000;

// a * b / c with the product held in 128 bits. Two differences of a full turn each multiply to
// about 1.3e19, beyond the 64-bit limit of about 9.2e18. The quotient truncates towards zero, and
// c must not be zero; callers test for that first.
int64_t GeoPixImageMulDiv(int64_t a, int64_t b, int64_t c)
{
    return static_cast<int64_t>(static_cast<__int128>(a) * b / c);
}

int32_t GeoPixImageClampLat(int64_t lat)
{
    return static_cast<int32_t>(std::clamp<int64_t>(lat, -900000000, 900000000));
}

plat::gdi::RectF GeoPixImageClipRectF(const plat::gdi::RectL& r)
{
    // RectF takes a width and a height rather than right and bottom. The subtraction is widened to
    // 64 bits before the conversion to float, so extreme edges cannot overflow it.
    return plat::gdi::RectF{static_cast<float>(r.left), static_cast<float>(r.top),
                            static_cast<float>(int64_t{r.right} - r.left), static_cast<float>(int64_t{r.bottom} - r.top)};
}

} // namespace

// What the shared line subdivision and area drivers ask of a view, answered
// by the mapping: clip boxes as regions, vertices against them, ring edges
// and the pieces of areas with edges.
struct CGeoPixImageLines {
    using CEdgePoint = CGeoPix_Image::CEdgePoint;
    using CClipBox = CGeoPix_Image::CClipBox;

    // A clip box in the form the area drivers read.
    struct SRegion {
        plat::gdi::RectL pixels;
        pvc::CGeoRect geo;
        // Points at a box inside the mapping and owns nothing, so a region must not outlive the
        // mapping it was made from.
        const CClipBox* box;
    };

    // Keeps a reference to the mapping and copies the two boxes' rectangles into regions. Cheap
    // enough to build for each call, as the entry points below do, but the mapping has to stay
    // alive and unchanged meanwhile.
    explicit CGeoPixImageLines(const CGeoPix_Image& map)
        : m_map(map),
          m_area{map.m_areaBox.rect, map.m_areaBox.geo, &map.m_areaBox},
          m_tight{map.m_tightBox.rect, map.m_tightBox.geo, &map.m_tightBox}
    {
    }

    // --- line subdivision ends
    CGeoPix_Image::CLinePoint MakeLinePoint(const pvc::CGeoPoint& point) const
    {
        CGeoPix_Image::CLinePoint p;
        p.point = point;
        p.pos = point.ToPos();
        p.pixel = m_map.GeoToPixel(p.pos);
        return p;
    }
    bool Separated(const CGeoPix_Image::CLinePoint& a, const CGeoPix_Image::CLinePoint& b) const
    {
        // More than half a turn apart after unwrapping means the short way between the two crosses
        // the meridian opposite the chart. With the reference at 0, longitudes 179 and -179
        // degrees differ by 3,580,000,000 and are separated; exactly 180 degrees apart is not.
        return std::llabs(m_map.UnwrapLongitude(a.pos.lon) - m_map.UnwrapLongitude(b.pos.lon)) >
               kGeoPixImageLinesHalfTurn;
    }
    // A pair either side of the opposite meridian is as close as it gets
    // once its raw longitudes are within 10 units of each other there.
    bool SeparatedPairDone(const CGeoPix_Image::CLinePoint& a, const CGeoPix_Image::CLinePoint& b) const
    {
        const int64_t d = std::llabs(int64_t{a.pos.lon} - b.pos.lon);
        // The second test catches pairs on either side of +-180 degrees: 1,799,999,998 and
        // -1,799,999,998 differ by 3,599,999,996, yet are only 4 units apart on the ground.
        return d < 10 || d > 3599999990LL;
    }

    // --- area drivers
    const SRegion& AreaRegion() const { return m_area; }
    const SRegion& ViewRegion() const { return m_tight; }
    PointF UpVector() const { return m_map.m_upVector; }
    pvc::CGeoRect Extent() const { return m_map.m_extent; }
    const geo::CGeoArea_Parametric& VisibleArea() const { return m_map.m_visibleArea; }
    // At least 1, because PixelSizeMetres divides by it.
    uint32_t DisplayScale() const { return std::max<uint32_t>(m_map.DisplayScale(), 1u); }
    // Great-circle areas are densified to 0.3 of a chart pixel on the
    // ground: the drivers take 0.3 x PixelSizeMetres x DisplayScale.
    pvc::CDistance PixelSizeMetres() const
    {
        // Dividing by the display scale cancels the drivers' multiplication by it. A working pixel
        // of 5 m at scale 2 gives 2.5 m here, and 0.3 x 2.5 x 2 = 1.5 m, which is 0.3 of the
        // working pixel.
        return pvc::CDistance::Metres(m_map.m_workingPixelDistance.GetMetres() / static_cast<double>(DisplayScale()));
    }

    CEdgePoint MakeClipVertex(const pvc::CGeoPos& pos, const SRegion& region) const
    {
        return m_map.EdgePoint(pos, *region.box);
    }
    // Projects from the raw longitude; the unwrapped one serves comparison and interpolation only.
    PointF PixelFromRegionVertex(const CEdgePoint& v) const { return m_map.GeoToPixel(pvc::CGeoPos(v.lat, v.lon)); }

    // The longitude back into +-180 degrees by 3,600,000,001 units.
    int32_t WrapBack(int64_t lon) const
    {
        // The sign of the reference decides on which side unwrapped longitudes can run past 180
        // degrees, so only that side is wrapped. With a positive reference, 1,800,000,001 becomes
        // -1,800,000,000. With a reference of 0 nothing is wrapped and the clamp alone applies.
        const int64_t R = ReferenceLongitude();
        if (R < 0 && lon < -kGeoPixImageLinesHalfTurn)
            lon += kGeoPixImageUnwrap;
        else if (R > 0 && lon > kGeoPixImageLinesHalfTurn)
            lon -= kGeoPixImageUnwrap;
        return static_cast<int32_t>(std::clamp<int64_t>(lon, -kGeoPixImageLinesHalfTurn, kGeoPixImageLinesHalfTurn));
    }
    int64_t ReferenceLongitude() const
    {
        // An undefined reference counts as longitude 0, so the callers need no special case.
        return m_map.m_reference.lon == pvc::GeoUndefined ? 0 : m_map.m_reference.lon;
    }

    // Where the edge from P (kept side) towards Q, which lies across the
    // opposite meridian, leaves the box on P's side.
    pvc::CGeoPos CutAtAntimeridian(const CEdgePoint& P, const CEdgePoint& Q, const CClipBox& box) const
    {
        // P has to be inside the box; both callers swap the arguments to get the cut on the other
        // side. Example with reference 0, east border 179 degrees, P at latitude 0, longitude 170
        // and Q at latitude 20, longitude -170: Q moves to 190, and the cut falls at latitude 0 +
        // 20 x 9 / 20 = 9, longitude 179.
        const int64_t R = ReferenceLongitude();
        int64_t qU = Q.lonUnwrapped;
        // Q is shifted by a full turn onto P's side, so that the interpolation follows the short
        // way across the opposite meridian instead of running back over the whole chart.
        if (P.lonUnwrapped < R && qU > R)
            qU -= kGeoPixImageLinesFullTurn;
        else if (P.lonUnwrapped >= R && qU < R)
            qU += kGeoPixImageLinesFullTurn;
        const int64_t border = P.lonUnwrapped < R ? box.westUnwrapped : box.eastUnwrapped;
        int64_t lat = Q.lat;
        int64_t lon = qU;
        // Equal longitudes would divide by zero; Q's own position then stands, and only the
        // latitude limits below can still move it.
        if (qU != P.lonUnwrapped) {
            lat = P.lat + GeoPixImageMulDiv(int64_t{Q.lat} - P.lat, border - P.lonUnwrapped, qU - P.lonUnwrapped);
            lon = border;
        }
        // The edge may leave through the top or bottom before it reaches the side border. The
        // point then slides back along the same edge to that latitude.
        if (lat > box.geo.latN && lat != P.lat) {
            lon = P.lonUnwrapped + GeoPixImageMulDiv(int64_t{box.geo.latN} - P.lat, lon - P.lonUnwrapped, lat - P.lat);
            lat = box.geo.latN;
        } else if (lat < box.geo.latS && lat != P.lat) {
            lon = P.lonUnwrapped + GeoPixImageMulDiv(int64_t{box.geo.latS} - P.lat, lon - P.lonUnwrapped, lat - P.lat);
            lat = box.geo.latS;
        }
        return pvc::CGeoPos(GeoPixImageClampLat(lat), WrapBack(lon));
    }

    // Q (outside, out-code k) moved onto the box along the edge from P.
    pvc::CGeoPos ClipToGeoBox(const CEdgePoint& P, const CEdgePoint& Q, uint32_t k, const CClipBox& box) const
    {
        // Code bits are 1 north, 2 south, 4 east and 8 west. With P at 0/0, Q at latitude 20,
        // longitude 40 and borders at 10 north and 10 east, the latitude step gives 10/20 and the
        // longitude step then 5/10. If P is outside too, the result can miss the box, so
        // ClipGeoEdge tests it in that case.
        int64_t lat = Q.lat;
        int64_t lonU = Q.lonUnwrapped;
        if ((k & 3) && lat != P.lat) {
            const int64_t border = (k & 1) ? box.geo.latN : box.geo.latS;
            lonU = P.lonUnwrapped + GeoPixImageMulDiv(lonU - P.lonUnwrapped, border - P.lat, lat - P.lat);
            lat = border;
            // The longitude has changed, so the east and west bits are worked out afresh. The old
            // ones could ask for a cut that the latitude step has already made needless.
            k = (lonU > box.eastUnwrapped ? 4u : 0u) | (lonU < box.westUnwrapped ? 8u : 0u);
        }
        if ((k & 12) && lonU != P.lonUnwrapped) {
            const int64_t border = (k & 4) ? box.eastUnwrapped : box.westUnwrapped;
            lat = P.lat + GeoPixImageMulDiv(lat - P.lat, border - P.lonUnwrapped, lonU - P.lonUnwrapped);
            lonU = border;
        }
        return pvc::CGeoPos(GeoPixImageClampLat(lat), WrapBack(lonU));
    }

    // The run as one poly-line, joined to the last one where it continues it.
    void AppendGeoRun(geo::CPixelPolyLines& lines, const std::vector<pvc::CGeoPos>& run) const
    {
        // A single point draws nothing. The run is left as it is; clearing it is up to the caller.
        if (run.size() < 2)
            return;
        PointF previous = m_map.GeoToPixel(run.front());
        for (size_t i = 1; i < run.size(); ++i) {
            const PointF q = m_map.GeoToPixel(run[i]);
            lines.AddSegment(previous, q);
            previous = q;
        }
    }

    // Adds the visible part of edge P-Q to the run, which holds the currently open visible
    // stretch. If P is inside it must already be the last point of the run, since only points
    // after it are added here. When the edge leaves the box the run is written out and cleared;
    // when Q is inside it stays open, so the caller has to append whatever remains after the last
    // edge.
    void ClipGeoEdge(geo::CPixelPolyLines& lines, std::vector<pvc::CGeoPos>& run, const CEdgePoint& P,
                     const CEdgePoint& Q, const CClipBox& box) const
    {
        // Needed when both ends are outside: such an edge may pass a corner without touching the
        // box, and its clipped points then lie off it. The borders count as inside because clipped
        // points lie on them.
        const auto inside = [&box, this](const pvc::CGeoPos& x) {
            const int64_t xU = m_map.UnwrapLongitude(x.lon);
            return x.lat >= box.geo.latS && x.lat <= box.geo.latN && xU >= box.westUnwrapped && xU <= box.eastUnwrapped;
        };
        const auto flush = [&] {
            AppendGeoRun(lines, run);
            run.clear();
        };
        if (std::llabs(Q.lonUnwrapped - P.lonUnwrapped) > kGeoPixImageLinesHalfTurn) {
            if (P.code != 0 && Q.code != 0)
                return;
            if (P.code == 0) {
                // The stretch on P's side ends at its own border and is written out before Q's
                // side begins. Otherwise one poly-line would join the two borders right across the
                // image.
                run.push_back(CutAtAntimeridian(P, Q, box));
                flush();
                if (Q.code != 0)
                    return;
            }
            run.push_back(CutAtAntimeridian(Q, P, box));
            run.emplace_back(Q.lat, Q.lon);
            return;
        }
        // Both ends lie beyond the same border, so the edge cannot touch the box.
        if (P.code & Q.code)
            return;
        if (P.code != 0) {
            // The arguments are swapped so that P is the end being moved, along the edge from Q.
            const pvc::CGeoPos x = ClipToGeoBox(Q, P, P.code, box);
            if (Q.code == 0 || inside(x))
                run.push_back(x);
        }
        if (Q.code == 0) {
            run.emplace_back(Q.lat, Q.lon);
            return;
        }
        const pvc::CGeoPos y = ClipToGeoBox(P, Q, Q.code, box);
        if (P.code == 0 || inside(y))
            run.push_back(y);
        // Q is outside, so the visible stretch ends here. If the edge missed the box, the run has
        // fewer than two points and the flush just empties it.
        flush();
    }

    // Unlike ClipGeoEdge, this hands outside vertices to the clipper at their own pixels and
    // leaves the cutting to its pixel rectangle. The geographic box only decides which edges are
    // passed on and where a ring is ended; new positions are computed only at the opposite
    // meridian.
    void AddRingEdge(CPixelPolygonClipper& clipper, const CEdgePoint& P, const CEdgePoint& Q,
                     const SRegion& region) const
    {
        const CClipBox& box = *region.box;
        if (std::llabs(Q.lonUnwrapped - P.lonUnwrapped) > kGeoPixImageLinesHalfTurn) {
            if (P.code != 0 && Q.code != 0)
                return;
            if (P.code == 0) {
                clipper.AddPointClipped(m_map.GeoToPixel(CutAtAntimeridian(P, Q, box)));
                clipper.EndRing();
                if (Q.code != 0)
                    return;
            }
            const PointF x = m_map.GeoToPixel(CutAtAntimeridian(Q, P, box));
            clipper.AddPoint(x);
            clipper.AddPointClipped(x);
            clipper.AddPointClipped(PixelFromRegionVertex(Q));
            return;
        }
        if (P.code & Q.code)
            return;
        // An outside P was not carried over: the edge before it either ended the ring or was
        // skipped. It therefore has to be given again as the start of a new stretch.
        if (P.code != 0)
            clipper.AddPoint(PixelFromRegionVertex(P));
        clipper.AddPointClipped(PixelFromRegionVertex(Q));
        if (Q.code != 0)
            clipper.EndRing();
    }

    // The ring edge, and whether it passes north or south of the view
    // reference point, so that a view inside the area is filled.
    void AddRingEdgeCounting(CPixelPolygonClipper& clipper, const CEdgePoint& P, const CEdgePoint& Q,
                             const SRegion& region) const
    {
        // The crossing is counted even for edges that AddRingEdge leaves out. An area larger than
        // the view can have no edge near it, and the count is then what tells that the view lies
        // inside.
        AddRingEdge(clipper, P, Q, region);
        // Across the opposite meridian the unwrapped longitudes describe the long way round, which
        // would count as passing the reference point although the edge does not.
        if (std::llabs(Q.lonUnwrapped - P.lonUnwrapped) > kGeoPixImageLinesHalfTurn)
            return;
        geo::CountViewCrossing(clipper, P.lat, P.lonUnwrapped, Q.lat, Q.lonUnwrapped, m_map.m_viewRefLat,
                               m_map.m_viewRefLon);
    }

    // A piece of a geographic area, vertex by vertex with the densified edge
    // before each vertex, as a ring; the edges whose flag is set also as
    // poly-lines.
    template <class TDensify>
    void ProjectPieceWithEdges(CPixelPolygons& polygons, geo::CPixelPolyLines& edges,
                               const std::vector<pvc::CGeoPoint>& vertices, const std::vector<bool>& flags,
                               TDensify densify) const
    {
        const size_t n = vertices.size();
        if (n == 0)
            return;
        const SRegion& region = m_area;
        const CClipBox& box = *region.box;
        // Room for two points per vertex is asked for up front, computed in 64 bits.
        CPixelPolygonClipper clipper(region.pixels, UpVector(), geo::ClipperReservation(2 * int64_t(n)));
        // Scratch buffers lent to the walk: the open visible stretch of the outline, and the
        // points of a densified edge.
        std::vector<pvc::CGeoPos> run;
        std::vector<pvc::CGeoPoint> points;
        // Adapter through which the shared walk reaches this mapping. It sends ring edges to the
        // clipper and outline edges to ClipGeoEdge, both against the same area box, so fill and
        // outline are cut alike. It holds references to locals and must not outlast the call.
        struct SWalker {
            const CGeoPixImageLines& lines;
            const SRegion& region;
            const CClipBox& box;
            CEdgePoint MakeVertex(const pvc::CGeoPos& pos) const { return lines.MakeClipVertex(pos, region); }
            bool Inside(const CEdgePoint& v) const { return v.code == 0; }
            void StartRing(CPixelPolygonClipper& c, const CEdgePoint& v) const { c.AddPoint(lines.PixelFromRegionVertex(v)); }
            void ClipEdge(std::vector<pvc::CGeoPos>& r, geo::CPixelPolyLines& e, const CEdgePoint& p,
                          const CEdgePoint& q) const
            {
                lines.ClipGeoEdge(e, r, p, q, box);
            }
            void AppendRun(geo::CPixelPolyLines& e, const std::vector<pvc::CGeoPos>& r) const { lines.AppendGeoRun(e, r); }
            void AddRingEdge(CPixelPolygonClipper& c, const CEdgePoint& p, const CEdgePoint& q) const
            {
                lines.AddRingEdgeCounting(c, p, q, region);
            }
        };
        geo::WalkAreaPieceWithEdges(SWalker{*this, region, box}, clipper, edges, run, points, n, flags, densify);
        clipper.GetResult(polygons, nullptr);
        geo::DropShortLastPolyLine(edges);
    }

    const CGeoPix_Image& m_map;
    SRegion m_area;
    SRegion m_tight;
};

bool CGeoPix_Image::ProjectVectorChartLine(geo::CPixelPolyLines& lines, geo::CVectorChartLine& line) const
{
    // Cleared before anything can fail, so a false return leaves no lines from an earlier call.
    lines.Clear();
    geo::CVectorChartLine::SVertexEnumeration* e = line.CreateVertexEnumerator(m_visibleBox.geo);
    if (e == nullptr || e->pEnumerator == nullptr)
        return false;
    pvc::CGeoPos pos;
    if (!e->pEnumerator->Next(pos))
        return false;
    const CGeoPixImageLines view(*this);
    std::vector<pvc::CGeoPos> run;
    run.reserve(static_cast<size_t>(geo::ClipperReservation(e->nMaxPositions)));
    CEdgePoint previous = EdgePoint(pos, m_visibleBox);
    // Seeds the run with an inside first vertex, as ClipGeoEdge adds only what comes after P.
    if (previous.code == 0)
        run.push_back(pos);
    while (e->pEnumerator->Next(pos)) {
        const CEdgePoint current = EdgePoint(pos, m_visibleBox);
        view.ClipGeoEdge(lines, run, previous, current, m_visibleBox);
        previous = current;
    }
    // A line that ends inside the box leaves its last stretch open; without this call it would be
    // lost.
    view.AppendGeoRun(lines, run);
    geo::DropShortLastPolyLine(lines);
    return !lines.m_points.empty();
}

bool CGeoPix_Image::Line(geo::CPixelPolyLines& lines, const geo::CGeoLine& line) const
{
    return Line(lines, line, 0);
}

bool CGeoPix_Image::Line(geo::CPixelPolyLines& lines, const geo::CGeoLine& line, int32_t boxSelector) const
{
    lines.Clear();
    if (!line.IsValid())
        return false;
    // Selector 1 takes the outline box; any other value takes the visible box.
    const CClipBox& box = boxSelector == 1 ? m_outlineBox : m_visibleBox;
    const plat::gdi::RectF clip = GeoPixImageClipRectF(box.rect);
    const CGeoPixImageLines ends(*this);
    const CLinePoint a = ends.MakeLinePoint(line.Point1());
    const CLinePoint b = ends.MakeLinePoint(line.Point2());
    if (!line.IsCurved()) {
        // A straight line is clipped in pixels as one segment. With ends on either side of the
        // opposite meridian that segment would run across the whole chart, so nothing is added and
        // the result is false.
        if (!ends.Separated(a, b))
            lines.AddClippedSegment(a.pixel, b.pixel, clip);
    } else {
        // A curved line is subdivided by the shared densifier, which uses the view for new points
        // and for the test across the opposite meridian.
        geo::CGeoLineDensifier<CGeoPixImageLines, CLinePoint>(ends, line, lines, clip).RunSplittingOnce(a, b);
    }
    geo::DropShortLastPolyLine(lines);
    return !lines.m_points.empty();
}

bool CGeoPix_Image::ProjectVectorChartAreaWithEdges(CPixelPolygons& polygons, geo::CPixelPolyLines& outline,
                                                    geo::CVectorChartArea& area) const
{
    // The temporary view lives until the driver returns. Passing an outline asks for edges as well
    // as polygons; the variants without edges pass null to the same driver.
    return geo::CAreaDrivers<CGeoPixImageLines>::VectorChartArea(CGeoPixImageLines(*this), polygons, &outline, area);
}

bool CGeoPix_Image::ProjectVectorChartArea(CPixelPolygons& polygons, geo::CVectorChartArea& area) const
{
    return geo::CAreaDrivers<CGeoPixImageLines>::VectorChartArea(CGeoPixImageLines(*this), polygons, nullptr, area);
}

bool CGeoPix_Image::AreaParametric(CPixelPolygons& polygons, const geo::CGeoArea_Parametric& area) const
{
    return geo::CAreaDrivers<CGeoPixImageLines>::Parametric(CGeoPixImageLines(*this), polygons, nullptr, area);
}

bool CGeoPix_Image::AreaParametricWithEdges(CPixelPolygons& polygons, geo::CPixelPolyLines& edges,
                                            const geo::CGeoArea_Parametric& area) const
{
    return geo::CAreaDrivers<CGeoPixImageLines>::Parametric(CGeoPixImageLines(*this), polygons, &edges, area);
}

bool CGeoPix_Image::AreaCylindrical(CPixelPolygons& polygons, const geo::CGeoArea_Cylindrical& area) const
{
    return geo::CAreaDrivers<CGeoPixImageLines>::Cylindrical(CGeoPixImageLines(*this), polygons, nullptr, area);
}

bool CGeoPix_Image::AreaCylindricalWithEdges(CPixelPolygons& polygons, geo::CPixelPolyLines& edges,
                                             const geo::CGeoArea_Cylindrical& area) const
{
    return geo::CAreaDrivers<CGeoPixImageLines>::Cylindrical(CGeoPixImageLines(*this), polygons, &edges, area);
}

bool CGeoPix_Image::AreaRhumb(CPixelPolygons& polygons, const geo::CGeoArea_Rhumb& area) const
{
    return geo::CAreaDrivers<CGeoPixImageLines>::Rhumb(CGeoPixImageLines(*this), polygons, nullptr, area);
}

bool CGeoPix_Image::AreaRhumbWithEdges(CPixelPolygons& polygons, geo::CPixelPolyLines& edges,
                                       const geo::CGeoArea_Rhumb& area) const
{
    return geo::CAreaDrivers<CGeoPixImageLines>::Rhumb(CGeoPixImageLines(*this), polygons, &edges, area);
}

} // namespace ras
