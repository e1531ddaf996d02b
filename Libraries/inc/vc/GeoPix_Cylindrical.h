// The cylindrical views: meridians vertical, parallels horizontal, one
// ground scale along x and one along y for the whole view. Two projections
// share the code and differ only in the ordinate of a latitude: the
// latitude/longitude view with a longitude scale factor (CGeoPix_Cyl), and
// Mercator on the WGS84 ellipsoid (CGeoPix_MercatorWGS84), whose ordinate is
// the isometric latitude and whose y scale follows the x scale.
//
// Every setter recomputes the whole derived state (matrices, extent, clip
// regions, visible area) at once, so a conversion is a few multiplications.
// Longitudes are unwrapped about the centre meridian by 3,600,000,001 units,
// so geometry crossing the meridian behind the view is cut there instead of
// being drawn across the view. Integer pixels come from a fixed-point matrix
// with 64-bit products so that no floating-point rounding decides a pixel
// boundary. Float pixels are single precision: about 0.001 pixel at 10^4
// pixels from the centre. Arithmetic on values beyond the earth (the
// Mercator ordinate of a pole, pixels millions of pixels away) saturates.
#pragma once

#include <geo/GeoArea_Parametric.h>
#include <geo/GeoPix.h>
#include <geo/GeoPixAreaDrivenView.h>
#include <vc/GeoPix_Placed.h>
#include <plat/gdi/Types.h>
#include <pvc/Brg.h>
#include <pvc/Distance.h>
#include <pvc/GeoPoint.h>
#include <pvc/GeoPos.h>
#include <pvc/GeoRect.h>

#include <cstdint>
#include <memory>
#include <vector>

class CPixelPolygonClipper;

namespace vc {

// The x scale divisor of a view centred at latitude (degrees) with the
// latitude half extent h at the scale: mode 0 the cosine of the mid
// latitude of the extent (latitudes limited to +-89.9), mode 2 that cosine
// below 1:1,000,000, 1 above 1:25,000,000 and blended between, any other
// mode 1.
double LongitudeScaleFactor(int32_t mode, double latitude, double halfExtent, uint32_t scale);

// Latitude/longitude projection: the ordinate is the latitude itself.
struct CGeoPix_Cylindrical_ProjectionPolicyCyl {
    static double OrdinateFromLatitude(double latitude) { return latitude; }
    static double LatitudeFromOrdinate(double ordinate) { return ordinate; }
};

// Mercator on WGS84: the ordinate is the isometric latitude in degrees.
struct CGeoPix_Cylindrical_ProjectionPolicyMercatorWGS84 {
    static double OrdinateFromLatitude(double latitude);
    static double LatitudeFromOrdinate(double ordinate);
};

class CGeoPix_Cylindrical : public geo::CAreaDrivenView<CGeoPix_Cylindrical, CGeoPix_Placed> {
public:
    enum class EProjection { Cyl, MercatorWGS84 };

    // A clip region: the pixel rectangle and the geographic rectangle it
    // shows, with east, west and centre longitudes unwrapped about the view
    // centre.
    struct SClipRegion {
        plat::gdi::RectL pixels;
        pvc::CGeoRect geo;
        int64_t eastUnwrapped = 0;
        int64_t westUnwrapped = 0;
        int32_t centreLat = 0;
        int64_t centreLonUnwrapped = 0;
    };

    // A position clipped against a region: out-code bits 1 north of it,
    // 2 south, 4 east, 8 west.
    struct SClipVertex {
        int32_t lat = 0;
        int32_t lon = 0;
        int64_t lonUnwrapped = 0;
        int32_t outcode = 0;
    };

    // A point of a geodesic line with its pixel.
    struct SLinePoint {
        pvc::CGeoPos pos;
        pvc::CGeoPoint point;
        plat::gdi::PointF pixel;
    };

    std::unique_ptr<geo::CGeoPix> Clone() const override = 0;

    bool SetPosition(const pvc::CGeoPoint& point, const plat::gdi::Point& pixel) override;
    bool SetLongitudeScaleMode(int32_t mode) override;

    void ClipRegionLogicalPoints(plat::gdi::Region& region, const plat::gdi::RectL& rect) const override;
    void ClipRegionDevicePoints(plat::gdi::Region& region, const plat::gdi::RectL& rect,
                                const plat::gdi::DeviceContext& dc) const override;

    pvc::CGeoRect ExtentFromRect(const plat::gdi::RectL& rect, const plat::gdi::RectL& margins) const override;
    pvc::CGeoRect Extent() const override { return m_extent; }
    bool UseSmallSymbology() const override { return false; }
    int32_t LongitudeScaleMode() const override { return m_lonScaleMode; }
    pvc::CGeoPoint PositionOfCentre() const override { return pvc::CGeoPoint::FromPos(m_centre); }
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

    // Fits the rectangle's corners onto the view's corners, with separate
    // scales along x and y, north up; lasts until the next setter. False
    // for an empty or degenerate rectangle and for a view without area.
    bool SetPositionAndScaleExact(const pvc::CGeoRect& rect);
    bool FitRectExactly(const pvc::CGeoRect& rect) { return SetPositionAndScaleExact(rect); }

    EProjection Projection() const { return m_projection; }
    const pvc::CGeoRect& Coverage() const { return m_coverage; }
    pvc::CGeoPos CentrePosition() const { return m_centre; }
    bool IsConformal() const { return m_conformal; }
    plat::gdi::PointF UpVector() const { return m_upVector; }
    const SClipRegion& MarginRegion() const { return m_marginRegion; }
    const SClipRegion& ViewRegion() const { return m_viewRegion; }
    const SClipRegion& AreaRegion() const { return m_areaRegion; }
    const geo::CGeoArea_Parametric& VisibleArea() const { return m_visibleArea; }

    // The policy ordinate of a latitude and back (degrees).
    double OrdinateFromLatitude(double latitude) const;
    double LatitudeFromOrdinate(double ordinate) const;
    // A longitude (1e-7 degree) unwrapped about the centre meridian.
    int64_t UnwrapLon(int64_t lon) const;
    // A longitude unwrapped by UnwrapLon brought back into +-180 degrees.
    int64_t WrapLonBack(int64_t lon) const;

    plat::gdi::PointF PixelFromPos(const pvc::CGeoPos& pos) const;
    // Pixel of a latitude and an already unwrapped longitude.
    plat::gdi::PointF PixelFromUnits(int64_t lat, int64_t lonUnwrapped) const;
    plat::gdi::Point PixelFromPosFixed(const pvc::CGeoPos& pos) const;
    plat::gdi::Point PixelFromUnitsFixed(int64_t lat, int64_t lonUnwrapped) const;
    // Latitude and longitude (1e-7 degree) shown at the pixel, neither
    // clamped to the earth nor wrapped.
    void UnitsFromPixel(int64_t& lat, int64_t& lon, const plat::gdi::PointF& pixel) const;

protected:
    CGeoPix_Cylindrical(const pvc::CGeoRect& coverage, EProjection projection);
    CGeoPix_Cylindrical(const CGeoPix_Cylindrical&) = default;

private:
    template <class TView>
    friend struct ::geo::CAreaDrivers;

    // Derived state; answers the conformal flag.
    bool Recompute();
    void ComputeFixedPointMatrix();
    void ComputeRegionsAndArea();
    void PlacePositionAtPixel(const pvc::CGeoPos& pos, const plat::gdi::Point& target) override;
    void RecomputeView() override { Recompute(); }
    void CentreOn(const pvc::CGeoPos& pos) override;
    SClipRegion MakeClipRegion(const plat::gdi::RectL& rect, int32_t margin) const;
    bool IsConformalAtEdges() const;
    double ClampCentreLatitude(double latitude, double halfExtent) const;
    double ClampCentreLongitude(double longitude, double halfExtent) const;
    bool PixelInView(const plat::gdi::PointF& pixel) const;
    void PixelBearingAndLength(pvc::CBrg& screenBearing, pvc::CDistance& pixelLength, double latitude,
                               const pvc::CBrg& bearing) const;

    // Projection of lines and areas.
    class CLineProjection;
    SLinePoint MakeLinePoint(const pvc::CGeoPoint& point) const;
    bool CrossesBackMeridian(const SLinePoint& a, const SLinePoint& b) const;
    SClipVertex MakeClipVertex(const pvc::CGeoPos& pos, const SClipRegion& region) const;
    int32_t OutCode(int32_t lat, int64_t lonUnwrapped, const SClipRegion& region) const;
    void ClipGeoSegment(std::vector<pvc::CGeoPos>& run, geo::CPixelPolyLines& lines, const SClipVertex& p,
                        const SClipVertex& c, const SClipRegion& region) const;
    pvc::CGeoPos ClipToRegionBorder(const SClipVertex& anchor, const SClipVertex& outside, int32_t outcode,
                                    const SClipRegion& region) const;
    pvc::CGeoPos SeamCrossing(const SClipVertex& a, const SClipVertex& b, const SClipRegion& region) const;
    void AppendRunAsPolyLine(geo::CPixelPolyLines& lines, const std::vector<pvc::CGeoPos>& run) const;
    void AddRingEdge(CPixelPolygonClipper& clipper, const SClipVertex& p, const SClipVertex& c,
                     const SClipRegion& region) const;
    void AddRingEdgeCounting(CPixelPolygonClipper& clipper, const SClipVertex& p, const SClipVertex& c,
                             const SClipRegion& region) const;
    plat::gdi::PointF PixelFromRegionVertex(const SClipVertex& v) const;

    // Edge i runs from vertex i - 1 to vertex i and is drawn when the flag
    // of vertex i - 1 is set; densify(i, out) appends its points, ending
    // with vertex i.
    template <class TDensify>
    void ProjectPieceWithEdges(CPixelPolygons& polygons, geo::CPixelPolyLines& edges,
                               const std::vector<pvc::CGeoPoint>& vertices, const std::vector<bool>& flags,
                               TDensify densify) const;

    EProjection m_projection;
    pvc::CGeoRect m_coverage;
    int32_t m_lonScaleMode = 2;
    pvc::CGeoPos m_centre{0, 0};
    double m_centreOrdinate = 0.0;
    plat::gdi::RectL m_viewRect;
    plat::gdi::PointF m_upVector{10000.0f, 0.0f};
    bool m_conformal = false;
    double m_latFactor = 1.0;
    double m_lonFactor = 1.0;
    pvc::CGeoRect m_extent;
    SClipRegion m_marginRegion;
    SClipRegion m_viewRegion;
    SClipRegion m_areaRegion;
    int32_t m_fixedShift = 32;
    int64_t m_fixedRounding = 0;
    int64_t m_fixed[4] = {0, 0, 0, 0};
    double m_g[4] = {0, 0, 0, 0};   // pixels per 1e-7 degree
    double m_p[4] = {0, 0, 0, 0};   // 1e-7 degree per pixel
    geo::CGeoArea_Parametric m_visibleArea;
};

} // namespace vc

extern template class geo::CAreaDrivenView<vc::CGeoPix_Cylindrical, vc::CGeoPix_Placed>;
