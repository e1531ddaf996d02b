// The geographic area operations every view runs the same way: cut
// the area to the view (great-circle areas by the visible area, cylindrical
// and rhumb areas by the area region's rectangle), densify each piece with
// the area's own densifier, and project each piece as a ring or with its
// flagged edges; vector chart areas likewise. TView supplies
// ProjectPieceWithEdges (a friend of this template) and the public
// DisplayScale, PixelSizeMetres, AreaRegion and VisibleArea; for rings also
// MakeClipVertex, PixelFromRegionVertex, AddRingEdge (no crossing counts)
// and AddRingEdgeCounting.
#pragma once

#include <geo/GeoArea_Cylindrical.h>
#include <geo/GeoPixAreaDrivenView.h>
#include <geo/GeoArea_Parametric.h>
#include <geo/GeoArea_Rhumb.h>
#include <geo/PixelPolyLines.h>
#include <geo/PixelPolygonClipper.h>
#include <geo/PixelPolygons.h>
#include <geo/VectorChartArea.h>

#include <algorithm>
#include <cstdint>

#include <vector>

namespace geo {

// Reservations from counts that outside data reports are capped, so a
// damaged count cannot ask for gigabytes before a single position is read.
inline int ClipperReservation(int64_t bound)
{
    return static_cast<int>(std::clamp<int64_t>(bound, 0, int64_t{1} << 20));
}

// The walk of one piece of a geographic area that the views run the same
// way: vertex by vertex with the densified edge before each vertex
// (densify(i, points) gives the points of edge i, ending at vertex i), each
// point made a clip vertex; the ring goes to the clipper and the flagged
// edges (flags[i - 1] for the edge before vertex i) also go to the edges as
// poly-lines of their runs inside the clip region. The walker supplies, for
// its clip vertex:
//   MakeVertex(pos), Inside(vertex), StartRing(clipper, vertex),
//   ClipEdge(run, edges, p, q), AppendRun(edges, run) (a run of fewer than
//   two points adds nothing), AddRingEdge(clipper, p, q).
template <class TWalker, class TDensify>
void WalkAreaPieceWithEdges(const TWalker& walker, CPixelPolygonClipper& clipper, CPixelPolyLines& edges,
                            std::vector<pvc::CGeoPos>& run, std::vector<pvc::CGeoPoint>& points, size_t n,
                            const std::vector<bool>& flags, TDensify densify)
{
    using TVertex = decltype(walker.MakeVertex(pvc::CGeoPos()));
    bool started = false;
    bool firstEdgeFlagged = false;
    TVertex first{};
    TVertex previous{};
    for (size_t i = 0; i < n; ++i) {
        const bool flagged = flags[(i + n - 1) % n];
        points.clear();
        densify(i, points);
        for (const pvc::CGeoPoint& point : points) {
            const TVertex v = walker.MakeVertex(point.ToPos());
            if (!started) {
                started = true;
                first = v;
                walker.StartRing(clipper, v);
                if (flagged) {
                    firstEdgeFlagged = true;
                    if (walker.Inside(v))
                        run.emplace_back(v.lat, v.lon);
                }
            } else if (flagged) {
                if (run.empty() && walker.Inside(previous))
                    run.emplace_back(previous.lat, previous.lon);
                walker.ClipEdge(run, edges, previous, v);
                walker.AddRingEdge(clipper, previous, v);
            } else {
                walker.AppendRun(edges, run);
                run.clear();
                walker.AddRingEdge(clipper, previous, v);
            }
            previous = v;
        }
    }
    if (!started)
        return;
    walker.AppendRun(edges, run);
    run.clear();
    if (firstEdgeFlagged) {
        if (walker.Inside(previous))
            run.emplace_back(previous.lat, previous.lon);
        walker.ClipEdge(run, edges, previous, first);
        walker.AppendRun(edges, run);
        run.clear();
    }
    walker.AddRingEdge(clipper, previous, first);
}

// Counts a ring edge (latitudes in 1e-7 degree, longitudes unwrapped) that
// crosses the meridian of the view's reference point (refLat, refLon) as
// passing north or south of it, so that a ring enclosing the whole view is
// recognised: an edge with exactly one end east of the meridian counts +1
// north when it runs east, +1 south when it runs west (-1 the other way).
inline void CountViewCrossing(CPixelPolygonClipper& clipper, int32_t pLat, int64_t pLon, int32_t qLat, int64_t qLon,
                              int32_t refLat, int64_t refLon)
{
    const bool eastP = pLon > refLon;
    const bool eastQ = qLon > refLon;
    if (eastP == eastQ)
        return;
    bool north = false;
    if (pLat > refLat && qLat > refLat) {
        north = true;
    } else if (pLat <= refLat && qLat <= refLat) {
        north = false;
    } else {
        // Whether the edge meets the meridian at or north of the reference
        // latitude, decided exactly.
        const int64_t dLon = qLon - pLon;
        const __int128 l = static_cast<__int128>(int64_t{qLat} - pLat) * (refLon - pLon) +
                           static_cast<__int128>(int64_t{pLat} - refLat) * dLon;
        north = (dLon > 0 && l >= 0) || (dLon <= 0 && l <= 0);
    }
    if (north)
        clipper.m_northCount += eastQ ? 1 : -1;
    else
        clipper.m_southCount += qLon < refLon ? 1 : -1;
}

template <class TView>
struct CAreaDrivers {
    // A closed ring of densified points against the area region, with the
    // crossing counts that fill a view lying inside it.
    static void Ring(const TView& view, CPixelPolygons& polygons, const std::vector<pvc::CGeoPoint>& points)
    {
        if (points.size() < 3)
            return;
        const auto& region = view.AreaRegion();
        CPixelPolygonClipper clipper(region.pixels, view.UpVector(), ClipperReservation(int64_t(points.size())));
        const auto first = view.MakeClipVertex(points.front().ToPos(), region);
        clipper.AddPoint(view.PixelFromRegionVertex(first));
        auto previous = first;
        for (size_t i = 1; i < points.size(); ++i) {
            const auto current = view.MakeClipVertex(points[i].ToPos(), region);
            view.AddRingEdgeCounting(clipper, previous, current, region);
            previous = current;
        }
        view.AddRingEdgeCounting(clipper, previous, first, region);
        clipper.GetResult(polygons, nullptr);
    }

    // A vector chart area against the view region; crossings are counted
    // only when the area's rectangle holds the whole view, the one case in
    // which the view can lie inside it with no edge in sight.
    static bool VectorChartArea(const TView& view, CPixelPolygons& polygons, geo::CPixelPolyLines* outline,
                                geo::CVectorChartArea& area)
    {
        polygons.Clear();
        if (outline != nullptr)
            outline->Clear();
        const auto& region = view.ViewRegion();
        geo::CVectorChartArea::SVertexEnumeration* e =
            area.CreateVertexEnumerator(view.Extent(), region.geo, view.AreaRegion().geo);
        if (e == nullptr || e->pEnumerator == nullptr)
            return false;
        pvc::CGeoPos pos;
        if (!e->pEnumerator->Next(pos))
            return false;
        const auto first = view.MakeClipVertex(pos, region);
        CPixelPolygonClipper clipper(region.pixels, view.UpVector(), ClipperReservation(int64_t{e->nMaxPositions} + 4));
        clipper.AddPoint(view.PixelFromRegionVertex(first));
        const bool counting = e->bCoversView;
        const auto edge = [&](const auto& p, const auto& c) {
            if (counting)
                view.AddRingEdgeCounting(clipper, p, c, region);
            else
                view.AddRingEdge(clipper, p, c, region);
        };
        auto previous = first;
        while (e->pEnumerator->Next(pos)) {
            const auto current = view.MakeClipVertex(pos, region);
            edge(previous, current);
            previous = current;
        }
        edge(previous, first);
        clipper.GetResult(polygons, outline);
        return !polygons.m_points.empty();
    }

    static bool Parametric(const TView& view, CPixelPolygons& polygons, geo::CPixelPolyLines* edges,
                           const geo::CGeoArea_Parametric& area)
    {
        polygons.Clear();
        if (edges != nullptr)
            edges->Clear();
        std::vector<geo::CGeoArea_Parametric> pieces;
        const geo::CGeoArea_Parametric& visible = view.VisibleArea();
        if (visible.IsEmpty())
            pieces.push_back(area);
        else if (!geo::CGeoArea_Parametric::Intersect(area, pieces, visible))
            return false;
        // 0.3 pixel on the ground, judged near the middle of the view.
        const pvc::CDistance smoothness = view.PixelSizeMetres() * (0.3 * static_cast<double>(view.DisplayScale()));
        const pvc::CGeoPoint reference = visible.IsEmpty() ? pvc::CGeoPoint(0.0, 0.0) : visible.CentrePoint();
        std::vector<pvc::CGeoPoint> points;
        for (const geo::CGeoArea_Parametric& piece : pieces) {
            if (edges == nullptr) {
                points.clear();
                piece.OutlinePoints(points, smoothness, reference);
                Ring(view, polygons, points);
                continue;
            }
            const auto& arcs = piece.Arcs();
            const size_t n = arcs.size();
            std::vector<pvc::CGeoPoint> vertices;
            std::vector<bool> flags;
            for (const auto& arc : arcs) {
                vertices.push_back(arc.vertex);
                flags.push_back(arc.edgeVisible);
            }
            view.ProjectPieceWithEdges(polygons, *edges, vertices, flags, [&](size_t i, std::vector<pvc::CGeoPoint>& out) {
                geo::CGeoArea_Parametric::DensifyArc(arcs[(i + n - 1) % n], out, arcs[i], smoothness, reference);
            });
        }
        return !polygons.m_points.empty();
    }

    static bool Cylindrical(const TView& view, CPixelPolygons& polygons, geo::CPixelPolyLines* edges,
                            const geo::CGeoArea_Cylindrical& area)
    {
        polygons.Clear();
        if (edges != nullptr)
            edges->Clear();
        geo::CGeoArea_Cylindrical pieces[2];
        const int count = area.IntersectRect(pieces[0], pieces[1], view.AreaRegion().geo);
        // Pieces of at most tolerance x 100 km.
        const double tolerance = static_cast<double>(view.DisplayScale()) * 0.0001;
        std::vector<pvc::CGeoPoint> points;
        for (int k = 0; k < count; ++k) {
            if (edges == nullptr) {
                points.clear();
                pieces[k].GetEdgeLines(points, tolerance);
                Ring(view, polygons, points);
                continue;
            }
            const auto& vs = pieces[k].Vertices();
            const size_t n = vs.size();
            std::vector<pvc::CGeoPoint> vertices;
            std::vector<bool> flags;
            for (const auto& v : vs) {
                vertices.push_back(v.point);
                flags.push_back(v.edgeFlag);
            }
            view.ProjectPieceWithEdges(polygons, *edges, vertices, flags, [&](size_t i, std::vector<pvc::CGeoPoint>& out) {
                geo::CGeoArea_Cylindrical::DensifyEdge(out, vs[(i + n - 1) % n].point, vs[i].point, tolerance);
            });
        }
        return !polygons.m_points.empty();
    }

    static bool Rhumb(const TView& view, CPixelPolygons& polygons, geo::CPixelPolyLines* edges,
                      const geo::CGeoArea_Rhumb& area)
    {
        polygons.Clear();
        if (edges != nullptr)
            edges->Clear();
        geo::CGeoArea_Rhumb pieces[2];
        const int count = area.ClipToRect(pieces[0], pieces[1], view.AreaRegion().geo);
        const pvc::CDistance resolution = pvc::CDistance::Metres(static_cast<double>(view.DisplayScale()) * 0.0001);
        std::vector<pvc::CGeoPoint> points;
        for (int k = 0; k < count; ++k) {
            if (edges == nullptr) {
                points.clear();
                pieces[k].OutlinePoints(points, resolution);
                Ring(view, polygons, points);
                continue;
            }
            const auto& arcs = pieces[k].arcs;
            const size_t n = arcs.size();
            std::vector<pvc::CGeoPoint> vertices;
            std::vector<bool> flags;
            for (const auto& arc : arcs) {
                vertices.push_back(arc.vertex);
                flags.push_back(arc.edgeVisible);
            }
            view.ProjectPieceWithEdges(polygons, *edges, vertices, flags, [&](size_t i, std::vector<pvc::CGeoPoint>& out) {
                geo::CGeoArea_Rhumb::DensifyArc(arcs[(i + n - 1) % n], out, arcs[i].vertex, resolution);
            });
        }
        return !polygons.m_points.empty();
    }
};

// The members of CAreaDrivenView (GeoPixAreaDrivenView.h), instantiated
// once per view where the view's ProjectPieceWithEdges is defined.
template <class TView, class TBase>
bool CAreaDrivenView<TView, TBase>::ProjectVectorChartAreaWithEdges(CPixelPolygons& polygons,
                                                                    CPixelPolyLines& outline,
                                                                    CVectorChartArea& area) const
{
    return CAreaDrivers<TView>::VectorChartArea(View(), polygons, &outline, area);
}

template <class TView, class TBase>
bool CAreaDrivenView<TView, TBase>::ProjectVectorChartArea(CPixelPolygons& polygons, CVectorChartArea& area) const
{
    return CAreaDrivers<TView>::VectorChartArea(View(), polygons, nullptr, area);
}

template <class TView, class TBase>
bool CAreaDrivenView<TView, TBase>::AreaParametric(CPixelPolygons& polygons, const CGeoArea_Parametric& area) const
{
    return CAreaDrivers<TView>::Parametric(View(), polygons, nullptr, area);
}

template <class TView, class TBase>
bool CAreaDrivenView<TView, TBase>::AreaParametricWithEdges(CPixelPolygons& polygons, CPixelPolyLines& edges,
                                                            const CGeoArea_Parametric& area) const
{
    return CAreaDrivers<TView>::Parametric(View(), polygons, &edges, area);
}

template <class TView, class TBase>
bool CAreaDrivenView<TView, TBase>::AreaCylindrical(CPixelPolygons& polygons, const CGeoArea_Cylindrical& area) const
{
    return CAreaDrivers<TView>::Cylindrical(View(), polygons, nullptr, area);
}

template <class TView, class TBase>
bool CAreaDrivenView<TView, TBase>::AreaCylindricalWithEdges(CPixelPolygons& polygons, CPixelPolyLines& edges,
                                                             const CGeoArea_Cylindrical& area) const
{
    return CAreaDrivers<TView>::Cylindrical(View(), polygons, &edges, area);
}

template <class TView, class TBase>
bool CAreaDrivenView<TView, TBase>::AreaRhumb(CPixelPolygons& polygons, const CGeoArea_Rhumb& area) const
{
    return CAreaDrivers<TView>::Rhumb(View(), polygons, nullptr, area);
}

template <class TView, class TBase>
bool CAreaDrivenView<TView, TBase>::AreaRhumbWithEdges(CPixelPolygons& polygons, CPixelPolyLines& edges,
                                                       const CGeoArea_Rhumb& area) const
{
    return CAreaDrivers<TView>::Rhumb(View(), polygons, &edges, area);
}

} // namespace geo
