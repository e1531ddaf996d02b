// The one mapping between geographic positions and the device pixels of a
// drawing surface. Every drawing and query path (S-57, raster, VPF,
// graticule, shoreline, annotations) works through it and never knows which
// projection is behind it: the cylindrical and Mercator views, the tangent
// plane and the raster image mapping all implement it.
//
// Pixels: x to the right, y downwards from the top-left corner; a pixel is in
// the view when, rounded half away from zero, it lies in (0, 0, width,
// height) with right and bottom exclusive. The direction of up is the compass
// bearing that points to the top of the surface. Ground metres per pixel are
// the display scale times the nominal pixel size. In SetPosition,
// SetDisplayScale and SetDirectionOfUp the pixel (-1, -1) stands for the
// centre of the view. Setters answer whether the view changed and leave it
// consistent; outputs are cleared by the operation that fills them. Nothing
// throws for geometric reasons. A view is used by one thread at a time.
#pragma once

#include <geo/PixelPolyLines.h>
#include <geo/PixelPolygons.h>
#include <geo/VectorChartArea.h>
#include <geo/VectorChartLine.h>
#include <plat/gdi/Types.h>
#include <pvc/Brg.h>
#include <pvc/Distance.h>
#include <pvc/GeoPoint.h>
#include <pvc/GeoPos.h>
#include <pvc/GeoRect.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace plat::gdi {
class DeviceContext;
class Region;
} // namespace plat::gdi

namespace geo {

class CGeoArea_Cylindrical;
class CGeoArea_Parametric;
class CGeoArea_Rhumb;
class CGeoLine;

class CGeoPix {
public:
    // What Point and PointEx answer: 0 always true; 1 the position lies in
    // the view's extent and its pixel in the view; 2 the pixel lies in a
    // raster chart's valid area (vector views answer true).
    enum EPointTest : int32_t { PointTestNone = 0, PointTestInView = 1, PointTestInImage = 2 };

    // A corner in 1e-7 degree, neither clamped nor wrapped.
    struct SGeoCorner {
        int64_t lat = 0;
        int64_t lon = 0;
        friend bool operator==(const SGeoCorner&, const SGeoCorner&) = default;
    };
    // Corners of a pixel rectangle: top-left, top-right, bottom-right,
    // bottom-left.
    struct SGeoCorners {
        bool bValid = false;
        SGeoCorner corners[4];
    };

    virtual ~CGeoPix() = default;

    // A copy with the same projection and state; null where a mapping cannot
    // be copied.
    virtual std::unique_ptr<CGeoPix> Clone() const = 0;

    // False below 1e-6 m or within 1e-6 m of the current size.
    virtual bool SetPixelSizeMetres(const pvc::CDistance& size) = 0;
    // Moves the view so that the point lies at the pixel; false for an
    // undefined point and when the pixel shows it within half a pixel's
    // ground length already.
    virtual bool SetPosition(const pvc::CGeoPoint& point, const plat::gdi::Point& pixel) = 0;
    // The position under the pixel stays under it.
    virtual bool SetDisplayScale(uint32_t scale, const plat::gdi::Point& pixel) = 0;
    virtual bool SetDirectionOfUp(const pvc::CBrg& up, const plat::gdi::Point& pixel) = 0;
    // The centre pixel becomes ((width + 1) / 2, (height + 1) / 2); the centre
    // position stays.
    virtual bool SetSize(const plat::gdi::Size& size) = 0;
    // The position at the centre pixel plus the offset becomes the centre.
    virtual bool Scroll(const plat::gdi::Size& offset) = 0;
    // Pixels by which the clip rectangles of line and area projection exceed
    // the view (20 by default).
    virtual void SetClipMargin(int32_t margin) = 0;
    // 0 longitudes scaled by the cosine of the mid latitude, 1 not scaled,
    // 2 blended by display scale; views without a longitude scale refuse.
    virtual bool SetLongitudeScaleMode(int32_t mode) = 0;

    // The part of the rectangle inside the view; an empty region when they
    // do not meet.
    virtual void ClipRegionLogicalPoints(plat::gdi::Region& region, const plat::gdi::RectL& rect) const = 0;
    // The same in device points of the context; the region is left as it
    // was when they do not meet.
    virtual void ClipRegionDevicePoints(plat::gdi::Region& region, const plat::gdi::RectL& rect,
                                        const plat::gdi::DeviceContext& dc) const = 0;

    virtual pvc::CDistance PixelSizeMetres() const = 0;
    // Geographic bounding rectangle of the rectangle grown by the margins
    // (left, top, right, bottom amounts) and cut to the view grown alike.
    virtual pvc::CGeoRect ExtentFromRect(const plat::gdi::RectL& rect, const plat::gdi::RectL& margins) const = 0;
    virtual pvc::CGeoRect Extent() const = 0;
    virtual uint32_t DisplayScale() const = 0;
    virtual pvc::CBrg DirectionOfUp() const = 0;
    virtual bool UseSmallSymbology() const = 0;
    virtual plat::gdi::Size GetSize() const = 0;
    virtual int32_t LongitudeScaleMode() const = 0;
    virtual pvc::CGeoPoint PositionOfCentre() const = 0;
    virtual SGeoCorners ViewportCorners() const = 0;
    // Pixels of four corners (another view's ViewportCorners) in their
    // order; empty when the corners are not valid.
    virtual std::vector<plat::gdi::Point> GeoRectCorners(const SGeoCorners& corners) const = 0;
    // (0, 0, width, height).
    virtual plat::gdi::RectL ViewportRect() const = 0;

    // Pixel of the position, the screen bearing (clockwise from the top)
    // that the geographic bearing has there and the ground length of one
    // pixel along it; true when in view.
    virtual bool PointExPos(plat::gdi::PointF& pixel, pvc::CBrg& screenBearing, pvc::CDistance& pixelLength,
                            const pvc::CGeoPos& pos, const pvc::CBrg& bearing) const = 0;
    virtual bool PointEx(plat::gdi::PointF& pixel, pvc::CBrg& screenBearing, pvc::CDistance& pixelLength,
                         const pvc::CGeoPoint& point, const pvc::CBrg& bearing, EPointTest test) const = 0;
    virtual bool PointPos(plat::gdi::PointF& pixel, const pvc::CGeoPos& pos) const = 0;
    virtual bool Point(plat::gdi::PointF& pixel, const pvc::CGeoPoint& point, EPointTest test) const = 0;
    // A position is written even outside the view (latitude clamped,
    // longitude wrapped); the answer is then false.
    virtual bool PixelToGeoPos(pvc::CGeoPos& pos, const plat::gdi::PointF& pixel) const = 0;
    virtual bool GeoPointFromPixelPoint(pvc::CGeoPoint& point, const plat::gdi::PointF& pixel) const = 0;

    // Clipped pixel poly-lines; true when some point was produced. The
    // vector chart operations start a new enumeration of the object.
    virtual bool ProjectVectorChartLine(CPixelPolyLines& lines, CVectorChartLine& line) const = 0;
    virtual bool Line(CPixelPolyLines& lines, const CGeoLine& line) const = 0;
    // Pixel bounding rectangles of a geographic rectangle in one or two
    // pieces: mode 0 splits at the meridian behind the view centre, mode 1
    // cuts to the clip rectangle. Unused outputs are (-1, -1, -1, -1).
    virtual bool PixelRectsFromGeoRect(plat::gdi::RectL& first, plat::gdi::RectL& second,
                                       const pvc::CGeoRect& rect, int32_t mode) const = 0;

    // Area operations: polygons clipped to the view grown by the clip
    // margin (a view inside the area gives the whole clip rectangle); true
    // when some point was produced. The edge forms also give the poly-lines
    // of the edges flagged to be drawn (the vector chart form: the outline
    // as the polygon clipper gives it).
    virtual bool AreaParametricWithEdges(CPixelPolygons& polygons, CPixelPolyLines& edges,
                                         const CGeoArea_Parametric& area) const = 0;
    virtual bool AreaCylindricalWithEdges(CPixelPolygons& polygons, CPixelPolyLines& edges,
                                          const CGeoArea_Cylindrical& area) const = 0;
    virtual bool AreaRhumbWithEdges(CPixelPolygons& polygons, CPixelPolyLines& edges,
                                    const CGeoArea_Rhumb& area) const = 0;
    virtual bool ProjectVectorChartAreaWithEdges(CPixelPolygons& polygons, CPixelPolyLines& outline,
                                                 CVectorChartArea& area) const = 0;
    virtual bool ProjectVectorChartArea(CPixelPolygons& polygons, CVectorChartArea& area) const = 0;
    virtual bool AreaParametric(CPixelPolygons& polygons, const CGeoArea_Parametric& area) const = 0;
    virtual bool AreaCylindrical(CPixelPolygons& polygons, const CGeoArea_Cylindrical& area) const = 0;
    virtual bool AreaRhumb(CPixelPolygons& polygons, const CGeoArea_Rhumb& area) const = 0;

protected:
    CGeoPix() = default;
    CGeoPix(const CGeoPix&) = default;
    CGeoPix& operator=(const CGeoPix&) = default;
};

} // namespace geo
