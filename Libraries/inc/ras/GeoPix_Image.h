// The geo/pixel mapping of one panel of an open raster chart: positions
// (WGS84) to the device pixels of the chart image as the raster draw target
// shows it, and back. The geometry is not computed from a scale and a
// centre but taken from the panel's piecewise georeferencing polynomials
// (PolyMap.h); the view is fixed by the image, so the setters of scale,
// position, size, direction and pixel size refuse. The draw target sets the
// view rectangle, full-size or overview raster, the magnification (1/256
// units) and the clip margin; every change recomputes the derived state
// (maps rescaled to device pixels, outlines, clip boxes, extent, visible
// area) at once, so a conversion is a region lookup and one polynomial
// evaluation. Its accuracy is that of the chart's polynomials.
//
// Device pixels are full-resolution chart pixels divided by the display
// ratio r (1, or the overview reduction factor, times 256 / magnification).
// A pixel belongs to the panel when it lies inside the panel outline and
// inside none of the outlines of the insets cut out of it.
//
// Longitudes are unwrapped about the reference longitude (the central
// longitude of the geographic-to-pixel map) by 3,600,000,001 units of 1e-7
// degree, so geometry that crosses the meridian opposite the chart is cut
// there instead of being drawn across the view.
#pragma once

#include <geo/GeoArea_Parametric.h>
#include <geo/GeoPix.h>
#include <plat/gdi/Types.h>
#include <pvc/Brg.h>
#include <pvc/Distance.h>
#include <pvc/GeoPoint.h>
#include <pvc/GeoPos.h>
#include <pvc/GeoRect.h>
#include <qvx/PlanePolygon.h>
#include <ras/ChartData.h>
#include <ras/PolyMap.h>

#include <cstdint>
#include <memory>
#include <vector>

class CPixelPolygonClipper;

namespace geo {
class CGeoLine;
}

namespace ras {

class CGeoPix_Image : public geo::CGeoPix {
public:
    // A clip rectangle in device pixels with the geographic rectangle it
    // shows; east and west unwrapped about the reference longitude.
    struct CClipBox {
        plat::gdi::RectL rect{};
        pvc::CGeoRect geo;
        int64_t eastUnwrapped = 0;
        int64_t westUnwrapped = 0;
    };

    // A position clipped against a clip box: out-code bits 1 north of it,
    // 2 south, 4 east of its unwrapped east edge, 8 west of its west edge.
    struct CEdgePoint {
        int32_t lat = 0;
        int32_t lon = 0;
        int64_t lonUnwrapped = 0;
        uint32_t code = 0;
    };

    // A point of a geodesic line being drawn: its position, its pixel and
    // whether the pixel lies in the line's clip rectangle.
    struct CLinePoint {
        pvc::CGeoPos pos;
        pvc::CGeoPoint point;
        plat::gdi::PointF pixel{};
        bool inside = false;
    };

    // overviewFactor: the reduction of the overview raster (1 or more).
    CGeoPix_Image(const CChartPanelGeometry& panel, int32_t overviewFactor);
    ~CGeoPix_Image() override;
    CGeoPix_Image(const CGeoPix_Image&) = delete;
    CGeoPix_Image& operator=(const CGeoPix_Image&) = delete;

    // Each recomputes only when the value changes.
    void SetViewRect(const plat::gdi::RectL& rect);
    void SetFullSize(bool fullSize);
    void SetMagnify(int32_t magnify);

    bool IsFullSize() const { return m_fullSize; }
    int32_t Magnify() const { return m_magnify; }
    // Chart pixels per device pixel.
    double DisplayRatio() const;
    // The ground length of one full-resolution chart pixel.
    pvc::CDistance ChartPixelDistance() const { return m_chartPixelDistance; }
    // Latitude of the panel's centre and the longitude everything is
    // unwrapped about; both undefined for an empty outline.
    const pvc::CGeoPos& ReferencePosition() const { return m_reference; }
    const qvx::CPlanePolygon& ScaledOutline() const { return m_scaledOutline; }
    const qvx::CPlanePolygon& VisibleOutline() const { return m_visibleOutline; }
    const std::vector<qvx::CPlanePolygon>& ScaledExcludedOutlines() const { return m_scaledExcluded; }
    const plat::gdi::RectL& VisibleBounds() const { return m_visibleBounds; }
    const CClipBox& OutlineBox() const { return m_outlineBox; }
    const CClipBox& VisibleBox() const { return m_visibleBox; }
    const CClipBox& TightBox() const { return m_tightBox; }
    const geo::CGeoArea_Parametric& VisibleArea() const { return m_visibleArea; }
    // The working maps, in device pixels.
    const CGeoPolyMap& GeoToPixelMap() const { return m_geoToPixel; }
    const CPixelPolyMap& PixelToGeoMap() const { return m_pixelToGeo; }
    const plat::gdi::PointF& UpVector() const { return m_upVector; }

    // 1e-7 degree, 64-bit, about the reference longitude.
    int64_t UnwrapLongitude(int32_t lon) const;
    plat::gdi::PointF GeoToPixel(const pvc::CGeoPos& pos) const;
    plat::gdi::PointF GeoToPixel(const pvc::CGeoPoint& point) const;

    // geo::CGeoPix
    std::unique_ptr<geo::CGeoPix> Clone() const override { return nullptr; }
    bool SetPixelSizeMetres(const pvc::CDistance&) override { return false; }
    bool SetPosition(const pvc::CGeoPoint&, const plat::gdi::Point&) override { return false; }
    bool SetDisplayScale(uint32_t, const plat::gdi::Point&) override { return false; }
    bool SetDirectionOfUp(const pvc::CBrg&, const plat::gdi::Point&) override { return false; }
    bool SetSize(const plat::gdi::Size&) override { return false; }
    bool Scroll(const plat::gdi::Size&) override { return false; }
    void SetClipMargin(int32_t margin) override;
    bool SetLongitudeScaleMode(int32_t) override { return false; }

    void ClipRegionLogicalPoints(plat::gdi::Region& region, const plat::gdi::RectL& rect) const override;
    void ClipRegionDevicePoints(plat::gdi::Region& region, const plat::gdi::RectL& rect,
                                const plat::gdi::DeviceContext& dc) const override;

    pvc::CDistance PixelSizeMetres() const override;
    pvc::CGeoRect ExtentFromRect(const plat::gdi::RectL& rect, const plat::gdi::RectL& margins) const override;
    pvc::CGeoRect Extent() const override { return m_extent; }
    uint32_t DisplayScale() const override;
    pvc::CBrg DirectionOfUp() const override;
    bool UseSmallSymbology() const override { return !m_fullSize; }
    plat::gdi::Size GetSize() const override;
    int32_t LongitudeScaleMode() const override { return 0; }
    pvc::CGeoPoint PositionOfCentre() const override;
    SGeoCorners ViewportCorners() const override { return SGeoCorners{}; }
    std::vector<plat::gdi::Point> GeoRectCorners(const SGeoCorners&) const override { return {}; }
    plat::gdi::RectL ViewportRect() const override { return m_viewRect; }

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
    // boxSelector 1 clips to the outline box, anything else to the visible box.
    bool Line(geo::CPixelPolyLines& lines, const geo::CGeoLine& line, int32_t boxSelector) const;
    bool PixelRectsFromGeoRect(plat::gdi::RectL& first, plat::gdi::RectL& second, const pvc::CGeoRect& rect,
                               int32_t mode) const override;

    bool AreaParametricWithEdges(CPixelPolygons& polygons, geo::CPixelPolyLines& edges,
                                 const geo::CGeoArea_Parametric& area) const override;
    bool AreaCylindricalWithEdges(CPixelPolygons& polygons, geo::CPixelPolyLines& edges,
                                  const geo::CGeoArea_Cylindrical& area) const override;
    bool AreaRhumbWithEdges(CPixelPolygons& polygons, geo::CPixelPolyLines& edges,
                            const geo::CGeoArea_Rhumb& area) const override;
    bool ProjectVectorChartAreaWithEdges(CPixelPolygons& polygons, geo::CPixelPolyLines& outline,
                                         geo::CVectorChartArea& area) const override;
    bool ProjectVectorChartArea(CPixelPolygons& polygons, geo::CVectorChartArea& area) const override;
    bool AreaParametric(CPixelPolygons& polygons, const geo::CGeoArea_Parametric& area) const override;
    bool AreaCylindrical(CPixelPolygons& polygons, const geo::CGeoArea_Cylindrical& area) const override;
    bool AreaRhumb(CPixelPolygons& polygons, const geo::CGeoArea_Rhumb& area) const override;

private:
    friend struct CGeoPixImageLines;

    void Recompute();
    CClipBox MakeClipBox(const plat::gdi::RectL& rect, int32_t margin) const;
    // Pixel bearing and one-pixel ground length of the bearing at the
    // position; also the one-pixel length in arc of latitude and longitude
    // (longitude arc not reduced by the cosine of the latitude).
    void PixelBearing(double& pixelBearing, double& groundSeconds, double& arcSeconds, const pvc::CGeoPoint& point,
                      double bearingDegrees) const;
    bool PixelInPanel(const plat::gdi::PointF& pixel) const;
    double LookupNudge(int32_t lon) const;
    plat::gdi::RectL PixelRectOfGeoRect(const pvc::CGeoRect& rect) const;
    void BuildRegion(plat::gdi::Region& region, const plat::gdi::RectL& rect, bool deviceForm) const;
    uint32_t OutCode(int32_t lat, int64_t lonUnwrapped, const CClipBox& box) const;
    CEdgePoint EdgePoint(const pvc::CGeoPos& pos, const CClipBox& box) const;

    // Set by the draw target.
    plat::gdi::RectL m_viewRect{};
    bool m_fullSize = true;
    int32_t m_magnify = 256;
    int32_t m_clipMargin = 20;

    // Derived by Recompute.
    geo::CGeoArea_Parametric m_visibleArea;
    pvc::CGeoRect m_extent;
    pvc::CGeoPos m_reference;
    qvx::CPlanePolygon m_scaledOutline;
    qvx::CPlanePolygon m_visibleOutline;
    std::vector<qvx::CPlanePolygon> m_scaledExcluded;
    plat::gdi::RectL m_visibleBounds{};
    CClipBox m_outlineBox;
    CClipBox m_visibleBox;
    CClipBox m_tightBox;
    CClipBox m_areaBox;
    int32_t m_viewRefLat = 0;
    int64_t m_viewRefLon = 0;
    CGeoPolyMap m_geoToPixel;
    CPixelPolyMap m_pixelToGeo;
    int32_t m_displayScale = 0;
    pvc::CDistance m_workingPixelDistance;
    plat::gdi::PointF m_upVector{};

    // The panel, as constructed.
    qvx::CPlanePolygon m_outline;
    std::vector<qvx::CPlanePolygon> m_excluded;
    CGeoPolyMap m_wgs84GeoToPixel;
    CPixelPolyMap m_wgs84PixelToGeo;
    int32_t m_scale = 0;
    pvc::CDistance m_chartPixelDistance;
    int32_t m_overviewFactor = 1;
};

} // namespace ras
