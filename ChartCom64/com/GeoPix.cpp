/*
 * Converts between the client's geographic and pixel objects by way of a shared mapping. Each
 * conversion resolves the interface it is given to this server's own class, takes the value out,
 * lets the mapping compute and wraps the result in a new object for the client. Point conversions
 * also record whether the point was in view, which the client reads afterwards and before the next
 * such conversion. Without a mapping most queries fail, while lines and areas come back as empty
 * collections.
 */
#include "com/GeoPix.h"

#include "com/GeoArea.h"
#include "com/GeoLine.h"
#include "com/GeoPoint.h"
#include "com/GeoRect.h"
#include "com/PixelValues.h"

#include <geo/GeoPix.h>
#include <geo/PixelPolyLines.h>
#include <geo/PixelPolygons.h>
#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Region.h>

#include <cmath>

namespace chartcom {

using namespace plat::com;

namespace {

// Left, top, right and bottom of a PixelRect.
plat::gdi::RectL EdgesOfPixelRect(const CPixelRect& rect)
{
    const plat::gdi::Rect& r = rect.Value();
    // Turns a size into edges: X 10 with Width 5 gives left 10 and right 15.
    return plat::gdi::RectL{r.X, r.Y, r.X + r.Width, r.Y + r.Height};
}

// The caller passes a non-null pointer and clears its target beforehand, since a failure here
// leaves it unwritten.
HRESULT NewPixelPoint(const plat::gdi::PointF& value, IPixelPoint** made)
{
    IPixelPoint* point = nullptr;
    const HRESULT hr = CPixelPoint::CreateNotAggregated(nullptr, IID_IPixelPoint, reinterpret_cast<void**>(&point));
    if (FAILED(hr))
        return hr;
    static_cast<CPixelPoint*>(point)->SetValue(value);
    *made = point;
    return S_OK;
}

// Each run of counted points becomes one point list of the collection.
template <class Points, class Collection>
void AppendRuns(const Points& points, const std::vector<int32_t>& counts, Collection& to)
{
    // Runs on across all counts, because the points lie end to end: counts 3 and 2 take points 0
    // to 2 and then 3 to 4. Restarting it for each count would repeat the first points.
    size_t at = 0;
    for (const int32_t count : counts) {
        PixelPointList list;
        // The second test keeps the read inside the list if the counts add up to more than there
        // are points. A count of zero still appends an empty list.
        for (int32_t i = 0; i < count && at < points.size(); ++i, ++at)
            list.push_back(plat::gdi::PointF{float(points[at].X), float(points[at].Y)});
        to.Append(std::move(list));
    }
}

// A region made for the client: its handle, after which the client owns it.
uint32_t HandOutRegion(std::unique_ptr<plat::gdi::Region> region)
{
    // Ownership passes on only with a real handle. If the handle is 0, the region is destroyed on
    // return and the callers report E_OUTOFMEMORY.
    const uint32_t handle = region->GetHandle();
    if (handle)
        region.release();
    return handle;
}

} // namespace

HRESULT CGeoPix::Create(std::shared_ptr<geo::CGeoPix> mapping, IGeoPix** made)
{
    if (!made)
        return E_POINTER;
    *made = nullptr;
    IGeoPix* created = nullptr;
    const HRESULT hr = CreateNotAggregated(nullptr, IID_IGeoPix, reinterpret_cast<void**>(&created));
    if (FAILED(hr))
        return hr;
    // The cast relies on the object having just been made by this class. The mapping is shared, so
    // it lives at least as long as this object holds it.
    static_cast<CGeoPix*>(created)->SetMapping(std::move(mapping));
    *made = created;
    return S_OK;
}

HRESULT CGeoPix::GeoPointFromPixelPoint(IPixelPoint* pixelPt, IGeoPoint** geoPt)
{
    const CPixelPoint* pixel = atlx::Resolve<CPixelPoint>(pixelPt);
    if (!pixel || !geoPt)
        return E_INVALIDARG;
    *geoPt = nullptr;
    if (!m_mapping)
        return E_FAIL;
    pvc::CGeoPoint position;
    // The result is kept for get_PointInView and does not decide the outcome: a pixel outside the
    // view still returns S_OK and a point object.
    m_pointInView = m_mapping->GeoPointFromPixelPoint(position, pixel->Value());
    IGeoPoint* point = nullptr;
    const HRESULT hr = CGeoPoint::CreateNotAggregated(nullptr, IID_IGeoPoint, reinterpret_cast<void**>(&point));
    if (FAILED(hr))
        return hr;
    static_cast<CGeoPoint*>(point)->SetPosition(position);
    *geoPt = point;
    return S_OK;
}

HRESULT CGeoPix::get_Extent(IGeoRect** rect)
{
    if (!rect)
        return E_POINTER;
    *rect = nullptr;
    if (!m_mapping)
        return E_FAIL;
    return CGeoRect::CreateFromRect(m_mapping->Extent(), rect);
}

HRESULT CGeoPix::ExtentFromRect(IPixelRect* rect, IGeoRect** extent)
{
    const CPixelRect* pixels = atlx::Resolve<CPixelRect>(rect);
    if (!pixels || !extent)
        return E_INVALIDARG;
    *extent = nullptr;
    if (!m_mapping)
        return E_FAIL;
    return CGeoRect::CreateFromRect(m_mapping->ExtentFromRect(EdgesOfPixelRect(*pixels), plat::gdi::RectL{}),
                                    extent);
}

HRESULT CGeoPix::get_DisplayScale(int32_t* scale)
{
    if (!scale)
        return E_POINTER;
    if (!m_mapping)
        return E_FAIL;
    *scale = int32_t(m_mapping->DisplayScale());
    return S_OK;
}

HRESULT CGeoPix::get_DirectionOfUp(double* degrees)
{
    if (!degrees)
        return E_POINTER;
    if (!m_mapping)
        return E_FAIL;
    *degrees = m_mapping->DirectionOfUp().Degrees();
    return S_OK;
}

// A COM true is -1, not 1, so the bool is translated rather than cast.
HRESULT CGeoPix::get_UseSmallSymbology(VARIANT_BOOL* small)
{
    if (!small)
        return E_POINTER;
    if (!m_mapping)
        return E_FAIL;
    *small = m_mapping->UseSmallSymbology() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CGeoPix::Point(IGeoPoint* geoPt, IPixelPoint** pixel)
{
    const CGeoPoint* point = atlx::Resolve<CGeoPoint>(geoPt);
    if (!point || !pixel)
        return E_INVALIDARG;
    *pixel = nullptr;
    if (!m_mapping)
        return E_FAIL;
    plat::gdi::PointF converted;
    // As with pixels, a position out of view is no error: the client gets a pixel point and learns
    // the rest from get_PointInView.
    m_pointInView = m_mapping->Point(converted, point->GetPosition(), geo::CGeoPix::PointTestInView);
    return NewPixelPoint(converted, pixel);
}

HRESULT CGeoPix::PointEx(IGeoPoint* geoPt, double brgGeo, double* brgPixel, double* distOnePixel, IPixelPoint** pixel)
{
    const CGeoPoint* point = atlx::Resolve<CGeoPoint>(geoPt);
    if (!point || !brgPixel || !distOnePixel || !pixel)
        return E_INVALIDARG;
    *pixel = nullptr;
    if (!m_mapping)
        return E_FAIL;
    // fmod keeps the sign of its input, so negative results are lifted by a full turn: -90 becomes
    // 270, and 725 becomes 5.
    double bearing = std::fmod(brgGeo, 360.0);
    if (bearing < 0.0)
        bearing += 360.0;
    plat::gdi::PointF converted;
    pvc::CBrg screenBearing;
    pvc::CDistance pixelLength;
    // One call yields the pixel, the bearing on screen and the length of one pixel. The two
    // numbers are handed over before the point object is made, so they are set even if its
    // creation fails.
    m_pointInView = m_mapping->PointEx(converted, screenBearing, pixelLength, point->GetPosition(), pvc::CBrg(bearing),
                                       geo::CGeoPix::PointTestInView);
    *brgPixel = screenBearing.Degrees();
    *distOnePixel = pixelLength.GetMetres();
    return NewPixelPoint(converted, pixel);
}

HRESULT CGeoPix::Line(IGeoLine* line, IPolyLines** lines)
{
    CGeoLine* geoLine = atlx::Resolve<CGeoLine>(line);
    if (!geoLine || !lines)
        return E_INVALIDARG;
    // Made before the type and mapping are checked, so that an unknown line type or an absent
    // mapping gives S_OK with an empty collection. A client can then loop over the result without
    // a special case.
    const HRESULT hr = CPolyLines::Create(lines);
    if (FAILED(hr))
        return hr;
    GeoLineType type = GL_Rhumb;
    // The result needs no check, as this getter fails only on a null pointer. The type stays
    // separate from the geometry: it picks which of the two lines is built from the same ends.
    geoLine->get_LineType(&type);
    if ((type != GL_GreatCircle && type != GL_Rhumb) || !m_mapping)
        return S_OK;
    geo::CPixelPolyLines projected;
    if (type == GL_GreatCircle)
        m_mapping->Line(projected, geoLine->BuildGreatCircle());
    else
        m_mapping->Line(projected, geoLine->BuildRhumbLine());
    AppendRuns(projected.m_points, projected.m_counts, *static_cast<CPolyLines*>(*lines));
    return S_OK;
}

HRESULT CGeoPix::Area(IGeoArea* area, IPolyAreas** areas)
{
    CGeoArea* geoArea = atlx::Resolve<CGeoArea>(area);
    if (!geoArea || !areas)
        return E_INVALIDARG;
    const HRESULT hr = CPolyAreas::Create(areas);
    if (FAILED(hr))
        return hr;
    GeoLineType type = GL_Rhumb;
    geoArea->get_LineType(&type);
    if ((type != GL_GreatCircle && type != GL_Rhumb) || !m_mapping)
        return S_OK;
    CPixelPolygons polygons;
    if (type == GL_GreatCircle)
        m_mapping->AreaParametric(polygons, geoArea->BuildGreatCircleArea());
    else
        m_mapping->AreaRhumb(polygons, geoArea->BuildRhumbArea());
    // Each polygon becomes one point list. The cast holds because CPolyAreas::Create has just
    // filled the pointer.
    AppendRuns(polygons.m_points, polygons.m_counts, *static_cast<CPolyAreas*>(*areas));
    return S_OK;
}

HRESULT CGeoPix::ClipRegionDevicePoints(IPixelRect* rect, uint32_t lHDC, uint32_t* lhRgn)
{
    const CPixelRect* pixels = atlx::Resolve<CPixelRect>(rect);
    if (!pixels || lHDC == 0 || !lhRgn)
        return E_INVALIDARG;
    *lhRgn = 0;
    // The client passes the device context as a number, so it is looked up first; a handle that
    // names none is treated as a bad argument.
    const plat::gdi::DeviceContext* dc = plat::gdi::DeviceContext::FromHandle(lHDC);
    if (!dc)
        return E_INVALIDARG;
    if (!m_mapping)
        return E_FAIL;
    // Empty to start with: the mapping leaves it so when the rectangle
    // misses the view.
    auto region = std::make_unique<plat::gdi::Region>();
    region->MakeEmpty();
    m_mapping->ClipRegionDevicePoints(*region, EdgesOfPixelRect(*pixels), *dc);
    *lhRgn = HandOutRegion(std::move(region));
    // Handle 0 doubles as the failure sign. A region that is merely empty still has a handle and
    // returns S_OK.
    return *lhRgn ? S_OK : E_OUTOFMEMORY;
}

HRESULT CGeoPix::ClipRegionLogicalPoints(IPixelRect* rect, uint32_t* lhRgn)
{
    const CPixelRect* pixels = atlx::Resolve<CPixelRect>(rect);
    if (!pixels || !lhRgn)
        return E_INVALIDARG;
    *lhRgn = 0;
    if (!m_mapping)
        return E_FAIL;
    auto region = std::make_unique<plat::gdi::Region>();
    m_mapping->ClipRegionLogicalPoints(*region, EdgesOfPixelRect(*pixels));
    *lhRgn = HandOutRegion(std::move(region));
    return *lhRgn ? S_OK : E_OUTOFMEMORY;
}

// Reports on the latest GeoPointFromPixelPoint, Point or PointEx that reached the mapping. A call
// turned away for its arguments, and the line, area, extent and region methods, leave the answer
// as it was.
HRESULT CGeoPix::get_PointInView(VARIANT_BOOL* inView)
{
    if (!inView)
        return E_POINTER;
    *inView = m_pointInView ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

} // namespace chartcom
