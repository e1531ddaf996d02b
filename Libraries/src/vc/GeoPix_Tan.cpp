#include <vc/GeoPix_Tan.h>

#include "GeoPixSupport.h"

#include <pvc/Angle.h>

#include <algorithm>
#include <cmath>

namespace vc {

using namespace geopix;
using plat::gdi::PointF;
using plat::gdi::RectL;

namespace {

constexpr double kTanPi = 3.14159265358979323846;

CVector3 TanDirectionOfPoint(const pvc::CGeoPoint& point)
{
    CVector3 v;
    point.GetVector(v.x, v.y, v.z, 0, 0);
    return v;
}

CVector3 TanDirectionOfPos(const pvc::CGeoPos& pos)
{
    return TanDirectionOfPoint(pvc::CGeoPoint::FromPos(pos));
}

pvc::CGeoPos TanPosOfDirection(const CVector3& v)
{
    pvc::CGeoPoint p;
    p.SetVector(v.x, v.y, v.z, 0, 1);
    return p.ToPos();
}

} // namespace

CGeoPix_Tan::CGeoPix_Tan()
{
    Recompute();
}

// ---------------------------------------------------------------------------
// Projection

PointF CGeoPix_Tan::PixelFromVector(const CVector3& v) const
{
    const CVector3 p = m_toPlane.Times(v);
    const double den = p.z < -0.5 ? 0.5 * p.z + 0.75 : 1.0 + p.z;
    return PointF{SaturatingFloat(m_centreX + m_k * p.x / den), SaturatingFloat(m_centreY - m_k * p.y / den)};
}

bool CGeoPix_Tan::VectorFromPixel(CVector3& v, const PointF& pixel) const
{
    const double b = (double(pixel.X) - m_centreX) / m_k;
    const double a = (m_centreY - double(pixel.Y)) / m_k;
    const double c = a * a + b * b;
    const double d = 1.0 / (c + 1.0);
    v = m_fromPlane.Times(CVector3(2.0 * b * d, 2.0 * a * d, (1.0 - c) * d));
    return (1.0 - c) * d >= 0.0;
}

plat::gdi::Point CGeoPix_Tan::PointFromPosTruncated(const pvc::CGeoPos& pos) const
{
    const PointF f = PixelFromVector(TanDirectionOfPos(pos));
    return {SaturatingInt32(std::trunc(double(f.X))), SaturatingInt32(std::trunc(double(f.Y)))};
}

plat::gdi::Point CGeoPix_Tan::PointFromUnits(int64_t lat, int64_t lon) const
{
    lat = std::clamp<int64_t>(lat, -pvc::Units90, pvc::Units90);
    if (lon > pvc::Units180)
        lon = ((lon - 1'800'000'001LL) % pvc::Units360) - 1'799'999'999LL;
    else if (lon < -int64_t{pvc::Units180})
        lon = 1'799'999'999LL - ((-lon - 1'800'000'001LL) % pvc::Units360);
    return PointFromPosTruncated(pvc::CGeoPos(static_cast<int32_t>(lat), static_cast<int32_t>(lon)));
}

// ---------------------------------------------------------------------------
// Derived state

void CGeoPix_Tan::BorderSamples(PointF (&samples)[8], const RectL& r) const
{
    const float l = float(r.left), t = float(r.top), rt = float(r.right), b = float(r.bottom);
    const float c = float((int64_t{r.left} + r.right) / 2);
    const float m = float((int64_t{r.top} + r.bottom) / 2);
    const PointF s[8] = {{l, t}, {c, t}, {rt, t}, {rt, m}, {rt, b}, {c, b}, {l, b}, {l, m}};
    std::copy(std::begin(s), std::end(s), samples);
}

void CGeoPix_Tan::Recompute()
{
    m_viewRect.left = m_centreX - (m_width + 1) / 2;
    m_viewRect.top = m_centreY - (m_height + 1) / 2;
    m_viewRect.right = m_viewRect.left + m_width;
    m_viewRect.bottom = m_viewRect.top + m_height;

    const double lonC = std::atan2(m_centre.y, m_centre.x);
    const double latC = std::asin(std::clamp(m_centre.z, -1.0, 1.0));
    const double r = (m_pixelSize.GetMetres() * static_cast<double>(m_scale) / 1852.0) / 60.0 * kTanPi / 180.0;

    m_toPlane = CMatrix3x3();
    m_toPlane.RotateZ(-lonC);
    m_toPlane.RotateY(-(kTanPi / 2.0 - latC));
    m_toPlane.RotateZ(-kTanPi / 2.0);
    m_fromPlane = CMatrix3x3();
    m_fromPlane.RotateZ(kTanPi / 2.0);
    m_fromPlane.RotateY(kTanPi / 2.0 - latC);
    m_fromPlane.RotateZ(lonC);

    m_k = 2.0 / r;
    m_extent = ExtentFromRect(m_viewRect, RectL{0, 0, 0, 0});
    m_upVector = PointF{10000.0f * static_cast<float>(pvc::DegCos(m_up)), -10000.0f * static_cast<float>(pvc::DegSin(m_up))};

    m_marginRegion = MakeClipRegion(m_clipMargin);
    m_viewRegion = MakeClipRegion(0);
    m_areaRegion = m_marginRegion;

    PointF samples[8];
    const RectL grown{SaturatingAdd32(m_viewRect.left, -m_clipMargin), SaturatingAdd32(m_viewRect.top, -m_clipMargin),
                      SaturatingAdd32(m_viewRect.right, m_clipMargin), SaturatingAdd32(m_viewRect.bottom, m_clipMargin)};
    BorderSamples(samples, grown);
    std::vector<pvc::CGeoPoint> points;
    points.reserve(8);
    for (const PointF& s : samples) {
        CVector3 v;
        VectorFromPixel(v, s);
        pvc::CGeoPoint p;
        p.SetVector(v.x, v.y, v.z, 0, 1);
        points.push_back(p);
    }
    m_visibleArea = geo::CGeoArea_Parametric::FromPoints(points);
}

CGeoPix_Tan::SClipRegion CGeoPix_Tan::MakeClipRegion(int32_t margin) const
{
    SClipRegion region;
    region.pixels = RectL{SaturatingAdd32(m_viewRect.left, -margin), SaturatingAdd32(m_viewRect.top, -margin),
                          SaturatingAdd32(m_viewRect.right, margin), SaturatingAdd32(m_viewRect.bottom, margin)};
    region.centre = m_centre;
    const int32_t grow = SaturatingAdd32(margin, 1);
    region.geo = ExtentFromRect(m_viewRect, RectL{grow, grow, grow, grow});
    if (region.geo.WidthUnits() < 3'600'000'000u) {
        region.west = region.geo.lonW;
        region.east = region.geo.lonE;
        int32_t back = region.geo.lonE / 2 + region.geo.lonW / 2;
        if (region.geo.lonE >= region.geo.lonW)
            back = back <= 0 ? back + pvc::Units180 : back - pvc::Units180;
        region.westBack = region.eastBack = back;
    } else {
        region.westBack = 2'147'483'647;
        region.west = -2'147'483'647;
        region.east = 2'147'483'647;
        region.eastBack = -2'147'483'647;
    }
    region.north = region.geo.latN;
    region.south = region.geo.latS;
    return region;
}

int32_t CGeoPix_Tan::OutCode(int32_t lat, int32_t lon, const SClipRegion& region) const
{
    int32_t code = 0;
    if (lat > region.north)
        code |= 1;
    if (lat < region.south)
        code |= 2;
    const int32_t e = region.east, be = region.eastBack;
    if (e >= be ? (lon > e || lon < be) : (lon > e && lon < be))
        code |= 8;
    const int32_t w = region.west, bw = region.westBack;
    if (bw >= w ? (lon > bw || lon < w) : (lon > bw && lon < w))
        code |= 4;
    return code;
}

pvc::CGeoRect CGeoPix_Tan::ExtentFromRect(const RectL& rect, const RectL& margins) const
{
    const RectL a{SaturatingAdd32(rect.left, -margins.left), SaturatingAdd32(rect.top, -margins.top),
                  SaturatingAdd32(rect.right, margins.right), SaturatingAdd32(rect.bottom, margins.bottom)};
    const RectL b{SaturatingAdd32(m_viewRect.left, -margins.left), SaturatingAdd32(m_viewRect.top, -margins.top),
                  SaturatingAdd32(m_viewRect.right, margins.right), SaturatingAdd32(m_viewRect.bottom, margins.bottom)};
    const RectL c = IntersectRects(a, b);
    PointF samples[8];
    BorderSamples(samples, c);
    pvc::CGeoPos positions[8];
    for (int i = 0; i < 8; ++i) {
        CVector3 v;
        VectorFromPixel(v, samples[i]);
        positions[i] = TanPosOfDirection(v);
    }
    const bool north = m_centre.z > 0.0;
    const plat::gdi::Point pole = PointFromPosTruncated(pvc::CGeoPos(north ? pvc::Units90 : -pvc::Units90, 0));
    pvc::CGeoRect result;
    if (pole.X >= c.left && pole.X < c.right && pole.Y >= c.top && pole.Y < c.bottom) {
        result = north ? pvc::CGeoRect::FromAngles(90.0, 89.9, 180.0, -180.0)
                       : pvc::CGeoRect::FromAngles(-89.9, -90.0, 180.0, -180.0);
        for (const pvc::CGeoPos& p : positions)
            result = result.UnionPos(p);
        return result;
    }
    pvc::CGeoPos q;
    CVector3 v;
    VectorFromPixel(v, PointF{float((int64_t{c.left} + c.right) / 2), float((int64_t{c.top} + c.bottom) / 2)});
    q = TanPosOfDirection(v);
    for (const pvc::CGeoPos& p : positions)
        result = result.Union(pvc::CGeoRect::FromCorners(p, q));
    return result;
}

// ---------------------------------------------------------------------------
// Conversions

pvc::CGeoPoint CGeoPix_Tan::PositionOfCentre() const
{
    pvc::CGeoPoint p;
    p.SetVector(m_centre.x, m_centre.y, m_centre.z, 0, 1);
    return p;
}

bool CGeoPix_Tan::PixelToGeoPos(pvc::CGeoPos& pos, const PointF& pixel) const
{
    CVector3 v;
    const bool near = VectorFromPixel(v, pixel);
    pos = TanPosOfDirection(v);
    return near && m_extent.Contains(pos) && PixelInRect(pixel, m_viewRect);
}

bool CGeoPix_Tan::GeoPointFromPixelPoint(pvc::CGeoPoint& point, const PointF& pixel) const
{
    pvc::CGeoPos pos;
    const bool inView = PixelToGeoPos(pos, pixel);
    point = pvc::CGeoPoint::FromPos(pos);
    return inView;
}

bool CGeoPix_Tan::PointPos(PointF& pixel, const pvc::CGeoPos& pos) const
{
    pixel = PixelFromVector(TanDirectionOfPos(pos));
    return m_extent.Contains(pos) && PixelInRect(pixel, m_viewRect);
}

bool CGeoPix_Tan::Point(PointF& pixel, const pvc::CGeoPoint& point, EPointTest test) const
{
    return PointTestAnswer(test, PointPos(pixel, point.ToPos()));
}

bool CGeoPix_Tan::PointExPos(PointF& pixel, pvc::CBrg& screenBearing, pvc::CDistance& pixelLength,
                             const pvc::CGeoPos& pos, const pvc::CBrg& bearing) const
{
    const bool inView = PointPos(pixel, pos);
    const double ground = m_pixelSize.GetMetres() * static_cast<double>(m_scale);
    const double u = m_pixelSize.GetMetres() / 1852.0 * static_cast<double>(m_scale) / 60.0 * 1e7;
    const double cosLat = pvc::DegCos(pos.Lat());
    // At a pole every bearing leaves along a meridian: no longitude step.
    const double stepLon = std::fabs(cosLat) > 1e-12 ? std::trunc(bearing.Sin() * u / cosLat) : 0.0;
    const double stepLat = std::trunc(bearing.Cos() * u);
    pvc::CGeoPoint step;
    step.Set((double(pos.lat) + stepLat) / 1e7, (double(pos.lon) + stepLon) / 1e7);
    const PointF s = PixelFromVector(TanDirectionOfPoint(step));
    const double dx = double(s.X) - pixel.X;
    const double dy = double(s.Y) - pixel.Y;
    const double h = std::hypot(dx, dy);
    pixelLength = pvc::CDistance::Metres(h == 0.0 ? ground : ground / h);
    screenBearing = pvc::CBrg(NormaliseDegrees(RadToDeg(std::atan2(dx, -dy))));
    return inView;
}

bool CGeoPix_Tan::PointEx(PointF& pixel, pvc::CBrg& screenBearing, pvc::CDistance& pixelLength,
                          const pvc::CGeoPoint& point, const pvc::CBrg& bearing, EPointTest test) const
{
    return PointTestAnswer(test, PointExPos(pixel, screenBearing, pixelLength, point.ToPos(), bearing));
}

geo::CGeoPix::SGeoCorners CGeoPix_Tan::ViewportCorners() const
{
    SGeoCorners result;
    const PointF pixels[4] = {{float(m_viewRect.left), float(m_viewRect.top)},
                              {float(m_viewRect.right), float(m_viewRect.top)},
                              {float(m_viewRect.right), float(m_viewRect.bottom)},
                              {float(m_viewRect.left), float(m_viewRect.bottom)}};
    for (int i = 0; i < 4; ++i) {
        CVector3 v;
        VectorFromPixel(v, pixels[i]);
        const pvc::CGeoPos p = TanPosOfDirection(v);
        result.corners[i].lat = p.lat;
        result.corners[i].lon = p.lon;
    }
    result.bValid = true;
    return result;
}

std::vector<plat::gdi::Point> CGeoPix_Tan::GeoRectCorners(const SGeoCorners& corners) const
{
    std::vector<plat::gdi::Point> result;
    if (!corners.bValid)
        return result;
    for (const auto& c : corners.corners)
        result.push_back(PointFromUnits(c.lat, c.lon));
    return result;
}

bool CGeoPix_Tan::PixelRectsFromGeoRect(RectL& first, RectL& second, const pvc::CGeoRect& rect, int32_t mode) const
{
    first = second = RectL{-1, -1, -1, -1};
    pvc::CGeoRect pieces[2];
    int count = 0;
    if (mode == 0) {
        if (rect.IsEmpty())
            return false;
        pieces[0] = rect;
        count = 1;
    } else if (mode == 1) {
        count = rect.Intersection(pieces[0], pieces[1], m_areaRegion.geo);
    } else {
        return false;
    }
    RectL* outputs[2] = {&first, &second};
    for (int i = 0; i < count; ++i) {
        const pvc::CGeoRect& g = pieces[i];
        const plat::gdi::Point corners[4] = {PointFromPosTruncated({g.latN, g.lonW}), PointFromPosTruncated({g.latN, g.lonE}),
                                             PointFromPosTruncated({g.latS, g.lonE}), PointFromPosTruncated({g.latS, g.lonW})};
        *outputs[i] = BoundingRectPlusOne(corners);
    }
    return count > 0;
}

void CGeoPix_Tan::ClipRegionLogicalPoints(plat::gdi::Region& region, const RectL& rect) const
{
    SetClipRegionLogical(region, rect, m_viewRect);
}

void CGeoPix_Tan::ClipRegionDevicePoints(plat::gdi::Region& region, const RectL& rect,
                                         const plat::gdi::DeviceContext&) const
{
    SetClipRegionDevice(region, rect, m_viewRect);
}

// ---------------------------------------------------------------------------
// Setters

bool CGeoPix_Tan::SetPosition(const pvc::CGeoPoint& point, const plat::gdi::Point& pixel)
{
    if (point.IsUndefined())
        return false;
    const pvc::CDistance half = m_pixelSize * (0.5 * static_cast<double>(m_scale));
    if (pixel.X == -1 && pixel.Y == -1) {
        if (!PositionOfCentre().IsFurtherThan(point, half))
            return false;
        m_centre = TanDirectionOfPoint(point);
        Recompute();
        return true;
    }
    pvc::CGeoPoint shown;
    GeoPointFromPixelPoint(shown, PointF{float(pixel.X), float(pixel.Y)});
    if (!shown.IsFurtherThan(point, half))
        return false;
    PlacePositionAtPixel(point.ToPos(), pixel);
    return true;
}

void CGeoPix_Tan::CentreOn(const pvc::CGeoPos& pos)
{
    m_centre = TanDirectionOfPos(pos);
    Recompute();
}

void CGeoPix_Tan::PlacePositionAtPixel(const pvc::CGeoPos& pos, const plat::gdi::Point& target)
{
    Recompute();
    double previous = 1e20;
    for (int round = 0; round < 20; ++round) {
        PointF f;
        PointPos(f, pos);
        const int64_t qx = SaturatingRound32(f.X);
        const int64_t qy = SaturatingRound32(f.Y);
        if (qx == target.X && qy == target.Y)
            break;
        const double h = double(target.X - qx) * double(target.X - qx) + double(target.Y - qy) * double(target.Y - qy);
        if (h > 2.0 * previous)
            break;
        if (h > 1e8) {
            m_centre = TanDirectionOfPos(pos);
            Recompute();
        } else {
            Scroll(plat::gdi::Size{static_cast<int32_t>(qx - target.X), static_cast<int32_t>(qy - target.Y)});
        }
        previous = h;
    }
    pvc::CGeoPos shown;
    PixelToGeoPos(shown, PointF{float(target.X), float(target.Y)});
    m_centre = TanDirectionOfPos(CorrectedCentre(TanPosOfDirection(m_centre), pos, shown));
    Recompute();
}

} // namespace vc
