// The tangent-plane (polar stereographic) view: the earth taken as a unit
// sphere on which geodetic latitude and longitude are spherical coordinates,
// every direction rotated so that the view centre is the pole of the plane
// and mapped stereographically onto the plane touching the sphere there.
// The view can be centred anywhere, the poles included, with no seam at the
// 180th meridian; beyond 120 degrees from the centre a modified denominator
// keeps images finite (the antipode maps to the centre pixel). The ground
// scale at the centre is display scale x pixel size, one nautical mile per
// minute of arc. The direction of up is kept and reported but does not turn
// the projection: north is always up at the centre. Lines and areas are cut
// at the far hemisphere instead of a back meridian. Float pixels are single
// precision.
#pragma once

#include <geo/GeoArea_Parametric.h>
#include <geo/GeoPix.h>
#include <geo/GeoPixAreaDrivenView.h>
#include <vc/GeoPix_Placed.h>
#include <plat/gdi/Types.h>
#include <pvc/Vector3.h>

#include <cstdint>
#include <memory>
#include <vector>

class CPixelPolygonClipper;

namespace vc {

class CGeoPix_Tan : public geo::CAreaDrivenView<CGeoPix_Tan, CGeoPix_Placed> {
public:
    // A clip region: its pixel rectangle, the view's centre direction and the
    // geographic rectangle with its back meridians (equal unless the
    // rectangle spans every longitude, when no longitude bit is ever set).
    struct SClipRegion {
        plat::gdi::RectL pixels;
        CVector3 centre;
        pvc::CGeoRect geo;
        int32_t westBack = 0;
        int32_t west = 0;
        int32_t east = 0;
        int32_t eastBack = 0;
        int32_t north = 0;
        int32_t south = 0;
    };

    // A position with its out-code against a region (1 north, 2 south,
    // 4 west, 8 east of it; 0 inside).
    struct SClipVertex {
        int32_t lat = 0;
        int32_t lon = 0;
        int32_t outcode = 0;
    };

    // A point of a geodesic line with its direction and pixel.
    struct SLinePoint {
        CVector3 direction;
        pvc::CGeoPoint point;
        plat::gdi::PointF pixel;
    };

    // 1:10,000, 0.2 mm pixels, 1000 x 1000 pixels centred on (0, 0).
    CGeoPix_Tan();

    std::unique_ptr<geo::CGeoPix> Clone() const override { return std::make_unique<CGeoPix_Tan>(*this); }

    bool SetPosition(const pvc::CGeoPoint& point, const plat::gdi::Point& pixel) override;
    bool SetLongitudeScaleMode(int32_t) override { return false; }

    void ClipRegionLogicalPoints(plat::gdi::Region& region, const plat::gdi::RectL& rect) const override;
    void ClipRegionDevicePoints(plat::gdi::Region& region, const plat::gdi::RectL& rect,
                                const plat::gdi::DeviceContext& dc) const override;

    pvc::CGeoRect ExtentFromRect(const plat::gdi::RectL& rect, const plat::gdi::RectL& margins) const override;
    pvc::CGeoRect Extent() const override { return m_extent; }
    bool UseSmallSymbology() const override { return false; }
    int32_t LongitudeScaleMode() const override { return 0; }
    pvc::CGeoPoint PositionOfCentre() const override;
    SGeoCorners ViewportCorners() const override;
    std::vector<plat::gdi::Point> GeoRectCorners(const SGeoCorners& corners) const override;

    bool PointExPos(plat::gdi::PointF& pixel, pvc::CBrg& screenBearing, pvc::CDistance& pixelLength,
                    const pvc::CGeoPos& pos, const pvc::CBrg& bearing) const override;
    bool PointEx(plat::gdi::PointF& pixel, pvc::CBrg& screenBearing, pvc::CDistance& pixelLength,
                 const pvc::CGeoPoint& point, const pvc::CBrg& bearing, EPointTest test) const override;
    bool PointPos(plat::gdi::PointF& pixel, const pvc::CGeoPos& pos) const override;
    bool Point(plat::gdi::PointF& pixel, const pvc::CGeoPoint& point, EPointTest test) const override;
    bool PixelToGeoPos(pvc::CGeoPos& pos, const plat::gdi::PointF& pixel) const override;
    bool GeoPointFromPixelPoint(pvc::CGeoPoint& point, const plat::gdi::PointF& pixel) const override;

    bool ProjectVectorChartLine(geo::CPixelPolyLines& lines, geo::CVectorChartLine& line) const override;
    bool Line(geo::CPixelPolyLines& lines, const geo::CGeoLine& line) const override;
    bool PixelRectsFromGeoRect(plat::gdi::RectL& first, plat::gdi::RectL& second, const pvc::CGeoRect& rect,
                               int32_t mode) const override;

    // The area projections: geo::CAreaDrivenView.

    // Pixels per unit of the stereographic plane.
    double PlaneScale() const { return m_k; }
    const CVector3& CentreDirection() const { return m_centre; }
    plat::gdi::PointF UpVector() const { return m_upVector; }
    const SClipRegion& MarginRegion() const { return m_marginRegion; }
    const SClipRegion& ViewRegion() const { return m_viewRegion; }
    const SClipRegion& AreaRegion() const { return m_areaRegion; }
    // Great-circle polygon through eight border points of the margin region.
    const geo::CGeoArea_Parametric& VisibleArea() const { return m_visibleArea; }

    plat::gdi::PointF PixelFromVector(const CVector3& v) const;
    // The direction shown at the pixel; false when it lies on the far
    // hemisphere.
    bool VectorFromPixel(CVector3& v, const plat::gdi::PointF& pixel) const;
    plat::gdi::Point PointFromPosTruncated(const pvc::CGeoPos& pos) const;
    // Latitude clamped, longitude wrapped into +-180 degrees first.
    plat::gdi::Point PointFromUnits(int64_t lat, int64_t lon) const;
    int32_t OutCode(int32_t lat, int32_t lon, const SClipRegion& region) const;

private:
    template <class TView>
    friend struct ::geo::CAreaDrivers;

    void Recompute();
    SClipRegion MakeClipRegion(int32_t margin) const;
    void PlacePositionAtPixel(const pvc::CGeoPos& pos, const plat::gdi::Point& target) override;
    void RecomputeView() override { Recompute(); }
    void CentreOn(const pvc::CGeoPos& pos) override;
    void BorderSamples(plat::gdi::PointF (&samples)[8], const plat::gdi::RectL& r) const;

    // Projection of lines and areas.
    class CLineProjection;
    SLinePoint MakeLinePoint(const pvc::CGeoPoint& point) const;
    bool IsBehind(const CVector3& direction) const { return direction.Dot(m_centre) < 0.0; }
    bool IsBehind(const SClipVertex& v) const;
    SClipVertex MakeClipVertex(const pvc::CGeoPos& pos, const SClipRegion& region) const;
    plat::gdi::PointF PixelFromRegionVertex(const SClipVertex& v) const;
    void SubdivideEdge(geo::CPixelPolyLines& lines, const SClipVertex& p, const SClipVertex& c,
                       const SClipRegion& region, int depth) const;
    void SubdivideRingEdge(CPixelPolygonClipper& clipper, const SClipVertex& p, const SClipVertex& c,
                           const SClipRegion& region, int depth) const;
    // A ring edge without crossing counts: nothing when both ends are behind.
    void AddRingEdge(CPixelPolygonClipper& clipper, const SClipVertex& p, const SClipVertex& c,
                     const SClipRegion& region) const;
    void AddRingEdgeCounting(CPixelPolygonClipper& clipper, const SClipVertex& p, const SClipVertex& c,
                             const SClipRegion& region) const;
    template <class TDensify>
    void ProjectPieceWithEdges(CPixelPolygons& polygons, geo::CPixelPolyLines& edges,
                               const std::vector<pvc::CGeoPoint>& vertices, const std::vector<bool>& flags,
                               TDensify densify) const;

    CVector3 m_centre{1.0, 0.0, 0.0};
    plat::gdi::RectL m_viewRect;
    plat::gdi::PointF m_upVector{10000.0f, 0.0f};
    pvc::CGeoRect m_extent;
    SClipRegion m_marginRegion;
    SClipRegion m_viewRegion;
    SClipRegion m_areaRegion;
    CMatrix3x3 m_toPlane;
    CMatrix3x3 m_fromPlane;
    double m_k = 1.0;
    geo::CGeoArea_Parametric m_visibleArea;
};

} // namespace vc

extern template class geo::CAreaDrivenView<vc::CGeoPix_Tan, vc::CGeoPix_Placed>;
