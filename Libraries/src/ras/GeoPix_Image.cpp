/*
 * Converts between positions and pixels for one chart panel at the current display size, and
 * answers outline, extent and clipping questions in those pixels. The panel's own maps and
 * outlines stay unscaled; Recompute derives the scaled maps, outlines, extents and clip boxes from
 * them. The constructor calls it, as does a setter whose value changes, so the const queries find
 * the derived state ready. Longitudes are unwrapped about a reference meridian before they are
 * compared, which keeps a view across the antimeridian in one piece.
 */
#include <ras/GeoPix_Image.h>

#include <plat/gdi/GraphicsPath.h>
#include <plat/gdi/Region.h>
#include <pvc/Angle.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "GeoPix_ImageSupport.h"

namespace ras {

using plat::gdi::PointF;
using plat::gdi::RectL;

namespace geopiximage {

int32_t RoundPixel(double v)
{
    // NaN alone differs from itself. It is caught here, and values beyond the 32-bit range below,
    // because lround gives no defined result for what it can't represent.
    if (!(v == v))
        return std::numeric_limits<int32_t>::min();
    if (v >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(std::lround(v));
}

plat::gdi::Point RoundedPixel(const PointF& p)
{
    return plat::gdi::Point{RoundPixel(p.X), RoundPixel(p.Y)};
}

bool PtInRect(const RectL& r, const plat::gdi::Point& p)
{
    // The right and bottom edges are outside, so rectangles that touch share no pixel.
    return p.X >= r.left && p.X < r.right && p.Y >= r.top && p.Y < r.bottom;
}

RectL IntersectRect(const RectL& a, const RectL& b)
{
    RectL r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
    // Rectangles that don't meet would leave left past right or top past bottom; they become the
    // zero rectangle instead.
    if (r.IsEmpty())
        return RectL{0, 0, 0, 0};
    return r;
}

pvc::CGeoPoint PointFromSeconds(double lonSeconds, double latSeconds)
{
    pvc::CGeoPoint p;
    // Set takes the latitude first, the reverse of this function's parameters.
    p.Set(latSeconds / 3600.0, lonSeconds / 3600.0);
    return p;
}


} // namespace geopiximage

using namespace geopiximage;

namespace {

// These are 180, 360 and 90 degrees in seconds of arc, the unit in which the polynomial blocks
// take and give positions.
constexpr double kGeoPixImageHalfTurn = 648000.0;
constexpr double kGeoPixImageFullTurn = 1296000.0;
constexpr double kGeoPixImageQuarterTurn = 324000.0;
constexpr double kGeoPixImageNominalPixel = 0.0002;   // metres

qvx::CPlanePolygon GeoPixImageScaled(const qvx::CPlanePolygon& polygon, double factor)
{
    std::vector<plat::gdi::Point> points;
    points.reserve(polygon.GetVertices().size());
    // Each vertex is rounded to a whole pixel by itself: 1001 at a factor of 0.25 becomes 250.
    for (const auto& v : polygon.GetVertices())
        points.push_back({RoundPixel(v.X * factor), RoundPixel(v.Y * factor)});
    return qvx::CPlanePolygon(points);
}

// Centre of a rectangle as the system takes it: each sum halved towards zero.
PointF GeoPixImageCentre(const RectL& r)
{
    // The sum is formed in 64 bits so that large edges can't overflow. Edges -3 and 0 give -1, as
    // integer division drops the fraction.
    const int64_t x = (int64_t{r.left} + r.right) / 2;
    const int64_t y = (int64_t{r.top} + r.bottom) / 2;
    return PointF{static_cast<float>(x), static_cast<float>(y)};
}

} // namespace

CGeoPix_Image::CGeoPix_Image(const CChartPanelGeometry& panel, int32_t overviewFactor)
    : m_outline(panel.outline),
      m_excluded(panel.excluded),
      m_wgs84GeoToPixel(panel.wgs84GeoToPixel),
      m_wgs84PixelToGeo(panel.wgs84PixelToGeo),
      m_scale(panel.scale),
      m_overviewFactor(overviewFactor > 0 ? overviewFactor : 1)
{
    // The ground size of an unscaled chart pixel is measured once, at the centre of the outline.
    const RectL bounds = m_outline.GetBounds();
    const PointF centre = GeoPixImageCentre(bounds);
    const SPolyCoefBlock& block =
        m_wgs84PixelToGeo.Blocks()[static_cast<size_t>(m_wgs84PixelToGeo.FindBlock(centre.X, centre.Y))];
    double d0u = 0, d1u = 0, d0v = 0, d1v = 0;
    block.Derivatives(centre.X, centre.Y, d0u, d1u, d0v, d1v);
    // The root is the change of latitude in seconds per pixel, which needs no cosine. A minute of
    // latitude is a nautical mile, so 6 seconds per pixel give 0.1 mile.
    m_chartPixelDistance =
        pvc::CDistance(std::sqrt(d1u * d1u + d1v * d1v) / 60.0, pvc::DistanceUnits::NauticalMiles);
    // Must stay last: it copies the pixel distance just set.
    Recompute();
}

CGeoPix_Image::~CGeoPix_Image() = default;

void CGeoPix_Image::SetViewRect(const RectL& rect)
{
    // Recompute rebuilds the polygons and boxes, so an unchanged value returns early, here and in
    // the other setters.
    if (rect == m_viewRect)
        return;
    m_viewRect = rect;
    Recompute();
}

void CGeoPix_Image::SetFullSize(bool fullSize)
{
    if (fullSize == m_fullSize)
        return;
    m_fullSize = fullSize;
    Recompute();
}

void CGeoPix_Image::SetMagnify(int32_t magnify)
{
    // A magnification of 0 or below has no display ratio: it is refused.
    if (magnify <= 0 || magnify == m_magnify)
        return;
    m_magnify = magnify;
    Recompute();
}

void CGeoPix_Image::SetClipMargin(int32_t margin)
{
    if (margin == m_clipMargin)
        return;
    m_clipMargin = margin;
    Recompute();
}

// Gives chart pixels per display pixel, with a magnification of 256 meaning life size. An overview
// factor of 4 with a magnification of 512 gives 4 * 256 / 512 = 2.
double CGeoPix_Image::DisplayRatio() const
{
    double r = m_fullSize ? 1.0 : static_cast<double>(m_overviewFactor);
    if (m_magnify != 256)
        r = r * 256.0 / static_cast<double>(m_magnify);
    return r;
}

// Moves longitudes from beyond the meridian opposite the reference to the reference's side, so
// that plain comparisons work. With a reference of 1700000000, a longitude of -1750000000 lies
// below -100000000 and is moved up. The result is 64-bit because it can pass the 32-bit range.
int64_t CGeoPix_Image::UnwrapLongitude(int32_t lon) const
{
    const int64_t R = m_reference.lon == pvc::GeoUndefined ? 0 : m_reference.lon;
    const int64_t L = lon;
    if (R > 0 && L < R - 1800000000)
        return L + kGeoPixImageUnwrap;
    if (R < 0 && L >= R + 1800000000)
        return L - kGeoPixImageUnwrap;
    return L;
}

// The order of steps matters. The scaled maps and outlines come first, the reference position is
// read from them, and the extents, clip boxes and unwrapped longitudes then depend on that
// reference.
void CGeoPix_Image::Recompute()
{
    const double r = DisplayRatio();

    // Each pass starts again from the panel's unscaled maps, so that ratios don't build up over
    // repeated calls.
    m_geoToPixel = m_wgs84GeoToPixel;
    m_pixelToGeo = m_wgs84PixelToGeo;
    m_displayScale = m_scale;
    m_workingPixelDistance = m_chartPixelDistance;
    if (r != 1.0) {
        m_geoToPixel.ScaleOutput(r);
        m_pixelToGeo.ScaleInput(r);
    }

    m_scaledOutline = GeoPixImageScaled(m_outline, 1.0 / r);
    m_visibleOutline = qvx::CPlanePolygon(m_scaledOutline, m_viewRect);
    m_visibleBounds = m_visibleOutline.GetBounds();

    const RectL outlineBounds = m_scaledOutline.GetBounds();
    if (!outlineBounds.IsEmpty()) {
        pvc::CGeoPos centre;
        // The returned flag is ignored: it would be judged with the excluded areas of the previous
        // pass, which are renewed further down.
        PixelToGeoPos(centre, GeoPixImageCentre(outlineBounds));
        // The longitude comes from the map itself, not from the outline's centre, so that
        // unwrapping cuts the world at the same meridian as the map.
        m_reference = pvc::CGeoPos(centre.lat, m_geoToPixel.GetCentreLongitude());
    } else {
        m_reference = pvc::CGeoPos();
    }

    m_extent = ExtentFromRect(m_visibleBounds, RectL{0, 0, 0, 0});

    // DirectionOfUp reads the visible bounds and the reference, so both must be set by now.
    const double up = DirectionOfUp().Degrees() * pvc::DegreesToRadians;
    m_upVector = PointF{static_cast<float>(10000.0 * std::cos(up)), static_cast<float>(-10000.0 * std::sin(up))};

    m_outlineBox = MakeClipBox(outlineBounds, m_clipMargin);
    m_visibleBox = MakeClipBox(m_visibleBounds, m_clipMargin);
    m_tightBox = MakeClipBox(m_visibleBounds, 0);
    m_areaBox = m_visibleBox;

    if (!m_visibleBounds.IsEmpty()) {
        pvc::CGeoPos centre;
        PixelToGeoPos(centre, GeoPixImageCentre(m_visibleBounds));
        m_viewRefLat = centre.lat;
        m_viewRefLon = UnwrapLongitude(centre.lon);
    } else {
        m_viewRefLat = 0;
        m_viewRefLon = 0;
    }

    m_scaledExcluded.clear();
    for (const auto& excluded : m_excluded) {
        // Excluded areas are cut to the visible bounds and dropped when nothing is left, which
        // shortens the loops in PixelInPanel and BuildRegion.
        qvx::CPlanePolygon clipped(GeoPixImageScaled(excluded, 1.0 / r), m_visibleBounds);
        if (!clipped.IsEmpty())
            m_scaledExcluded.push_back(std::move(clipped));
    }

    m_visibleArea = m_areaBox.geo.IsEmpty()
                        ? geo::CGeoArea_Parametric()
                        : geo::CGeoArea_Parametric::FromRect(m_areaBox.geo, m_workingPixelDistance);
}

CGeoPix_Image::CClipBox CGeoPix_Image::MakeClipBox(const RectL& rect, int32_t margin) const
{
    CClipBox box;
    // Growing in 64 bits and clamping afterwards keeps a rectangle near the 32-bit limits from
    // wrapping round.
    const int64_t grow[4] = {int64_t{rect.left} - margin, int64_t{rect.top} - margin, int64_t{rect.right} + margin,
                             int64_t{rect.bottom} + margin};
    auto clamp32 = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                        std::numeric_limits<int32_t>::max()));
    };
    box.rect = RectL{clamp32(grow[0]), clamp32(grow[1]), clamp32(grow[2]), clamp32(grow[3])};
    // The geographic box is taken one pixel wider than the pixel box on each side.
    const int32_t m = clamp32(int64_t{margin} + 1);
    box.geo = ExtentFromRect(rect, RectL{m, m, m, m});
    // An empty extent has no edges to unwrap, so the unwrapped pair is set only for a real one.
    if (!box.geo.IsEmpty()) {
        box.eastUnwrapped = UnwrapLongitude(box.geo.lonE);
        box.westUnwrapped = UnwrapLongitude(box.geo.lonW);
    }
    return box;
}

// The map cuts the world at the meridian opposite its centre and puts that
// meridian itself on its west side; unwrapping puts it on the east side
// (it is never unwrapped for a positive reference, always for a negative
// one, like the longitudes just east of it). A position exactly there is
// looked up a fraction of a unit east, so that its pixel lies on the side
// its unwrapped longitude says and no chord is drawn across the view.
double CGeoPix_Image::LookupNudge(int32_t lon) const
{
    const int64_t R = m_reference.lon == pvc::GeoUndefined ? 0 : m_reference.lon;
    // A reference of 300000000 has its opposite meridian at -1500000000. A reference of 0 gets no
    // nudge, just as UnwrapLongitude shifts nothing for it.
    const int64_t A = R > 0 ? R - 1800000000 : R + 1800000000;
    return R != 0 && lon == A ? 1e-4 : 0.0;
}

PointF CGeoPix_Image::GeoToPixel(const pvc::CGeoPos& pos) const
{
    return GeoToPixelSeconds(m_geoToPixel, pos.Lon(pvc::AngleUnits::Seconds), pos.Lat(pvc::AngleUnits::Seconds),
                             LookupNudge(pos.lon));
}

PointF CGeoPix_Image::GeoToPixel(const pvc::CGeoPoint& point) const
{
    // The rounded units serve only to recognise the opposite meridian; the lookup keeps the full
    // precision of the point.
    return GeoToPixelSeconds(m_geoToPixel, point.Lon() * 3600.0, point.Lat() * 3600.0,
                             LookupNudge(pvc::LonToUnits(point.Lon())));
}

bool CGeoPix_Image::PixelInPanel(const PointF& pixel) const
{
    const plat::gdi::Point p = RoundedPixel(pixel);
    // The outline has to be tested first, because the excluded areas were cut to the visible
    // bounds and say nothing about pixels outside them.
    if (!m_visibleOutline.Contains(p))
        return false;
    for (const auto& excluded : m_scaledExcluded)
        if (excluded.Contains(p))
            return false;
    return true;
}

bool CGeoPix_Image::Point(PointF& pixel, const pvc::CGeoPoint& point, EPointTest test) const
{
    // The pixel is set whatever the test decides, so a caller can use it even when the result is
    // false.
    pixel = GeoToPixel(point);
    switch (test) {
    case PointTestNone:
        return true;
    case PointTestInView: {
        const plat::gdi::Point p = RoundedPixel(pixel);
        // This uses the whole scaled outline and the view rectangle; excluded areas are not
        // consulted, unlike in PixelInPanel.
        return PtInRect(m_viewRect, p) && m_scaledOutline.Contains(p);
    }
    case PointTestInImage:
        return m_scaledOutline.Contains(RoundedPixel(pixel));
    default:
        return false;
    }
}

bool CGeoPix_Image::PointPos(PointF& pixel, const pvc::CGeoPos& pos) const
{
    return Point(pixel, pvc::CGeoPoint::FromPos(pos), PointTestInView);
}

bool CGeoPix_Image::GeoPointFromPixelPoint(pvc::CGeoPoint& point, const PointF& pixel) const
{
    const SPolyCoefBlock& block = m_pixelToGeo.Blocks()[static_cast<size_t>(m_pixelToGeo.FindBlock(pixel.X, pixel.Y))];
    double lon = 0.0;
    double lat = 0.0;
    block.Evaluate(pixel.X, pixel.Y, lon, lat);
    if (std::isfinite(lon)) {
        // The remainder lies within one full turn of zero, so a single correction is enough:
        // 700000 seconds become -596000. Exactly half a turn keeps its sign.
        lon = std::fmod(lon, kGeoPixImageFullTurn);
        if (lon > kGeoPixImageHalfTurn)
            lon -= kGeoPixImageFullTurn;
        else if (lon < -kGeoPixImageHalfTurn)
            lon += kGeoPixImageFullTurn;
    } else {
        lon = 0.0;
    }
    // The polynomial can run past a pole, so the latitude is held to 90 degrees, and a value that
    // is not finite becomes 0.
    lat = std::isfinite(lat) ? std::clamp(lat, -kGeoPixImageQuarterTurn, kGeoPixImageQuarterTurn) : 0.0;
    point = PointFromSeconds(lon, lat);
    // The point is filled in for pixels outside the panel too; only the result tells them apart.
    return PixelInPanel(pixel);
}

bool CGeoPix_Image::PixelToGeoPos(pvc::CGeoPos& pos, const PointF& pixel) const
{
    pvc::CGeoPoint point;
    const bool inView = GeoPointFromPixelPoint(point, pixel);
    pos = point.ToPos();
    return inView;
}

// Finds the screen direction and ground length of a pixel for a bearing at a point. The block's
// derivatives give the pixel step per second of longitude (ax, ay) and of latitude (bx, by), and
// the bearing combines the two.
void CGeoPix_Image::PixelBearing(double& pixelBearing, double& groundSeconds, double& arcSeconds,
                                 const pvc::CGeoPoint& point, double bearingDegrees) const
{
    const double lon = point.Lon() * 3600.0;
    const double lat = point.Lat() * 3600.0;
    const SPolyCoefBlock& block = m_geoToPixel.Blocks()[static_cast<size_t>(m_geoToPixel.FindBlock(lon, lat))];
    double ax = 0, ay = 0, bx = 0, by = 0;
    block.Derivatives(WrapSecondsForEvaluation(lon), lat, ax, ay, bx, by);
    const double c = std::cos(point.Lat() * pvc::DegreesToRadians);
    // With the cosine this near to zero the division below is avoided and the latitude step is
    // used alone, so the bearing has no effect.
    if (std::fabs(c) < 1e-20) {
        pixelBearing = std::atan2(bx, -by) * pvc::RadiansToDegrees;
        groundSeconds = std::sqrt(1.0 / (bx * bx + by * by));
        arcSeconds = groundSeconds;
        return;
    }
    const double B = bearingDegrees * pvc::DegreesToRadians;
    // A second of ground going east spans more longitude away from the equator: due east at
    // latitude 60 gives 1 / 0.5 = 2 seconds.
    const double s = std::sin(B) / c;
    const double k = std::cos(B);
    const double dx = s * ax + k * bx;
    const double dy = s * ay + k * by;
    // Pixel rows grow downwards, so dy is negated to measure the angle clockwise from the top of
    // the screen: a step of (1, 0) gives 90 degrees.
    pixelBearing = std::atan2(dx, -dy) * pvc::RadiansToDegrees;
    const double norm2 = dx * dx + dy * dy;
    // (dx, dy) is the pixel step of one second of great-circle arc along the
    // bearing, so one pixel covers 1 / |(dx, dy)| seconds on the ground; the
    // arc form counts longitude seconds unreduced (the world-span test).
    groundSeconds = std::sqrt(1.0 / norm2);
    arcSeconds = std::sqrt((s * s + k * k) / norm2);
}

bool CGeoPix_Image::PointEx(PointF& pixel, pvc::CBrg& screenBearing, pvc::CDistance& pixelLength,
                            const pvc::CGeoPoint& point, const pvc::CBrg& bearing, EPointTest test) const
{
    // The bearing and length below are worked out even when the point fails the test.
    const bool result = Point(pixel, point, test);
    double pixelBearing = 0.0, ground = 0.0, arc = 0.0;
    PixelBearing(pixelBearing, ground, arc, point, bearing.Degrees());
    screenBearing = pvc::CBrg::Normalise(pixelBearing, pvc::AngleUnits::Degrees);
    pixelLength = pvc::CDistance(ground / 60.0, pvc::DistanceUnits::NauticalMiles);
    return result;
}

bool CGeoPix_Image::PointExPos(PointF& pixel, pvc::CBrg& screenBearing, pvc::CDistance& pixelLength,
                               const pvc::CGeoPos& pos, const pvc::CBrg& bearing) const
{
    return PointEx(pixel, screenBearing, pixelLength, pvc::CGeoPoint::FromPos(pos), bearing, PointTestInView);
}

pvc::CDistance CGeoPix_Image::PixelSizeMetres() const
{
    // The magnification is left out on purpose of this nominal size: an overview factor of 4 gives
    // 0.0008 metres at any magnification.
    const double factor = m_fullSize ? 1.0 : static_cast<double>(m_overviewFactor);
    return pvc::CDistance::Metres(factor * kGeoPixImageNominalPixel);
}

uint32_t CGeoPix_Image::DisplayScale() const
{
    // A zero or negative scale gives 0, as a cast alone would turn a negative one into a huge
    // number.
    return m_displayScale > 0 ? static_cast<uint32_t>(m_displayScale) : 0u;
}

pvc::CBrg CGeoPix_Image::DirectionOfUp() const
{
    const PointF centre = GeoPixImageCentre(m_visibleBounds);
    const SPolyCoefBlock& block = m_pixelToGeo.Blocks()[static_cast<size_t>(m_pixelToGeo.FindBlock(centre.X, centre.Y))];
    double d0u = 0, d1u = 0, d0v = 0, d1v = 0;
    block.Derivatives(centre.X, centre.Y, d0u, d1u, d0v, d1v);
    const double refLat = m_reference.lat == pvc::GeoUndefined ? 0.0 : m_reference.Lat();
    const double c = std::cos(refLat * pvc::DegreesToRadians);
    // One pixel up is a step of -1 in y, so both derivatives along y are negated. The cosine turns
    // longitude seconds into ground length, and east over north gives the bearing: 0 where going
    // up changes only the latitude, towards north.
    const double up = std::atan2(-c * d0v, -d1v) * pvc::RadiansToDegrees;
    return pvc::CBrg::Normalise(std::isfinite(up) ? up : 0.0, pvc::AngleUnits::Degrees);
}

plat::gdi::Size CGeoPix_Image::GetSize() const
{
    return plat::gdi::Size{m_viewRect.right - m_viewRect.left, m_viewRect.bottom - m_viewRect.top};
}

pvc::CGeoPoint CGeoPix_Image::PositionOfCentre() const
{
    if (m_extent.IsEmpty())
        return pvc::CGeoPoint();
    return m_extent.CentrePoint();
}

// Returns the geographic bounds of a pixel rectangle, estimated from its centre and four corners.
// Recompute uses it for the view extent and MakeClipBox for the clip boxes.
pvc::CGeoRect CGeoPix_Image::ExtentFromRect(const RectL& rect, const RectL& margins) const
{
    if (rect.IsEmpty())
        return pvc::CGeoRect();
    const RectL outline = m_scaledOutline.GetBounds();
    auto grown = [&margins](const RectL& r) {
        auto clamp32 = [](int64_t v) {
            return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                            std::numeric_limits<int32_t>::max()));
        };
        return RectL{clamp32(int64_t{r.left} - margins.left), clamp32(int64_t{r.top} - margins.top),
                     clamp32(int64_t{r.right} + margins.right), clamp32(int64_t{r.bottom} + margins.bottom)};
    };
    // The outline grows by the same margins as the rectangle, so a view reaching past the panel is
    // limited to the panel plus its margin.
    const RectL R = IntersectRect(grown(outline), grown(rect));
    if (R.IsEmpty())
        return pvc::CGeoRect();

    // The centre must stay at index 0 and the corners at 1 to 4, as the code below relies on these
    // places.
    const PointF pixels[5] = {GeoPixImageCentre(R),
                              PointF{float(R.left), float(R.top)},
                              PointF{float(R.right), float(R.top)},
                              PointF{float(R.right), float(R.bottom)},
                              PointF{float(R.left), float(R.bottom)}};
    pvc::CGeoPoint points[5];
    for (int i = 0; i < 5; ++i)
        GeoPointFromPixelPoint(points[i], pixels[i]);

    if (m_displayScale > 10000000) {
        double theta = 0.0, ground = 0.0, arc = 0.0;
        PixelBearing(theta, ground, arc, points[0], -90.0);
        const double w = double(R.right) - R.left;
        const double h = double(R.bottom) - R.top;
        const double d = 0.5 * std::sqrt((w + 10.0) * (w + 10.0) + (h + 10.0) * (h + 10.0));
        const double t = theta * pvc::DegreesToRadians;
        const double a = std::trunc(std::cos(t) * d);
        const double b = std::trunc(std::sin(t) * d);
        const double diagonal = 2.0 * std::sqrt(a * a + b * b);
        // This is the diagonal in degrees of arc. At 1200 seconds per pixel, 1000 pixels make
        // about 333 degrees, and beyond 300 the corners no longer show which way round the world
        // the view runs.
        if (diagonal * (arc / 60.0 / 60.0) > 300.0) {
            double north = points[1].Lat(), south = points[1].Lat();
            for (int i = 2; i < 5; ++i) {
                north = std::max(north, points[i].Lat());
                south = std::min(south, points[i].Lat());
            }
            const int64_t R0 = m_reference.lon == pvc::GeoUndefined ? 0 : m_reference.lon;
            // The extent then covers the world except for a strip of 200 units at the opposite
            // meridian. A reference of 500000000 gives east 2299999900, wrapped to -1300000100,
            // and west -1299999900.
            int64_t east = R0 + 1800000000 - 100;
            int64_t west = R0 - 1800000000 + 100;
            if (east > 1800000000)
                east -= 3600000000;
            else if (east < -1800000000)
                east += 3600000000;
            if (west > 1800000000)
                west -= 3600000000;
            else if (west < -1800000000)
                west += 3600000000;
            return pvc::CGeoRect(pvc::LatToUnits(north), pvc::LatToUnits(south), static_cast<int32_t>(east),
                                 static_cast<int32_t>(west));
        }
    }

    // Corners are paired with the centre rather than with each other, so that each pair spans only
    // part of the width before the union is taken.
    const pvc::CGeoPos centre = points[0].ToPos();
    pvc::CGeoRect extent = pvc::CGeoRect::FromCorners(centre, points[1].ToPos());
    for (int i = 2; i < 5; ++i)
        extent = extent.Union(pvc::CGeoRect::FromCorners(centre, points[i].ToPos()));
    return extent;
}

// Bounds the pixels of the four corners; edges that curve between them on the chart are not
// sampled.
RectL CGeoPix_Image::PixelRectOfGeoRect(const pvc::CGeoRect& rect) const
{
    const pvc::CGeoPos corners[4] = {
        {rect.latN, rect.lonW}, {rect.latN, rect.lonE}, {rect.latS, rect.lonE}, {rect.latS, rect.lonW}};
    int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        const plat::gdi::Point p = RoundedPixel(GeoToPixel(corners[i]));
        if (i == 0 || p.X < minX)
            minX = p.X;
        if (i == 0 || p.Y < minY)
            minY = p.Y;
        if (i == 0 || p.X > maxX)
            maxX = p.X;
        if (i == 0 || p.Y > maxY)
            maxY = p.Y;
    }
    // The right and bottom edges are exclusive, so one is added to keep the last pixel inside,
    // except at the 32-bit maximum, where it would overflow.
    auto plusOne = [](int32_t v) { return v == std::numeric_limits<int32_t>::max() ? v : v + 1; };
    return RectL{minX, minY, plusOne(maxX), plusOne(maxY)};
}

bool CGeoPix_Image::PixelRectsFromGeoRect(RectL& first, RectL& second, const pvc::CGeoRect& rect, int32_t mode) const
{
    // Both start at -1, which marks a rectangle as unused when the call fails or when there is no
    // second piece.
    first = RectL{-1, -1, -1, -1};
    second = RectL{-1, -1, -1, -1};
    if (rect.IsEmpty())
        return false;
    pvc::CGeoRect pieces[2];
    int count = 0;
    if (mode == 1) {
        // Mode 1 cuts to the area box, which can leave two pieces; mode 0 keeps the whole
        // rectangle and splits it only at the map's own cut.
        count = rect.Intersection(pieces[0], pieces[1], m_areaBox.geo);
    } else if (mode == 0) {
        const int64_t R = m_reference.lon == pvc::GeoUndefined ? 0 : m_reference.lon;
        const int64_t A = R > 0 ? R - 1800000000 : R + 1800000000;
        const int32_t midLat = rect.latN / 2 + rect.latS / 2;
        if (rect.Contains(pvc::CGeoPos(midLat, static_cast<int32_t>(A)))) {
            auto wrap = [](int64_t v) {
                if (v > 1800000000)
                    v -= 3600000000;
                else if (v < -1800000000)
                    v += 3600000000;
                return static_cast<int32_t>(v);
            };
            // The pieces stop 5 units short of the cut on either side, so their corners fall on
            // opposite edges of the map. With a reference of 0 the first begins at -1799999995 and
            // the second ends at 1799999995.
            pieces[0] = pvc::CGeoRect(rect.latN, rect.latS, rect.lonE, wrap(A + 5));
            pieces[1] = pvc::CGeoRect(rect.latN, rect.latS, wrap(A - 5), rect.lonW);
            count = 2;
        } else {
            pieces[0] = rect;
            count = 1;
        }
    } else {
        return false;
    }
    if (count <= 0)
        return false;
    first = PixelRectOfGeoRect(pieces[0]);
    if (count > 1)
        second = PixelRectOfGeoRect(pieces[1]);
    return true;
}

void CGeoPix_Image::BuildRegion(plat::gdi::Region& region, const RectL& rect, bool deviceForm) const
{
    const RectL R = IntersectRect(rect, m_visibleBounds);
    if (R.IsEmpty()) {
        // The region may hold an earlier shape, so it is emptied and not just left alone.
        region.MakeEmpty();
        return;
    }
    // The device form cuts to the given rectangle; the logical form to its
    // part inside the visible outline. Both agree because the visible
    // outline lies inside the visible bounds.
    const RectL cut = deviceForm ? rect : R;
    auto polygonRegion = [](const qvx::CPlanePolygon& polygon) {
        plat::gdi::Region r;
        const auto& v = polygon.GetVertices();
        if (v.empty()) {
            r.MakeEmpty();
            return r;
        }
        plat::gdi::GraphicsPath path(plat::gdi::FillMode::Alternate);
        path.AddPolygon(v.data(), static_cast<int>(v.size()));
        return plat::gdi::Region(path);
    };
    region = polygonRegion(qvx::CPlanePolygon(m_visibleOutline, cut));
    if (region.IsEmpty())
        return;
    for (const auto& excluded : m_scaledExcluded) {
        // Holes are cut to the same rectangle as the outline, and those that miss it are skipped.
        const qvx::CPlanePolygon piece(excluded, cut);
        if (!piece.IsEmpty())
            region.Exclude(polygonRegion(piece));
    }
}

void CGeoPix_Image::ClipRegionLogicalPoints(plat::gdi::Region& region, const RectL& rect) const
{
    BuildRegion(region, rect, false);
}

void CGeoPix_Image::ClipRegionDevicePoints(plat::gdi::Region& region, const RectL& rect,
                                           const plat::gdi::DeviceContext&) const
{
    // Contexts here have no mapping mode, origins or print preview: logical
    // points are device points.
    BuildRegion(region, rect, true);
}

// Gives one bit for each side of the box on which the position lies: 1 north, 2 south, 4 east, 8
// west. North-east gives 5, and 0 means inside, edges included. Two ends that share a bit have the
// straight line between them wholly outside on that side.
uint32_t CGeoPix_Image::OutCode(int32_t lat, int64_t lonUnwrapped, const CClipBox& box) const
{
    uint32_t code = 0;
    if (lat > box.geo.latN)
        code |= 1;
    else if (lat < box.geo.latS)
        code |= 2;
    if (lonUnwrapped > box.eastUnwrapped)
        code |= 4;
    else if (lonUnwrapped < box.westUnwrapped)
        code |= 8;
    return code;
}

CGeoPix_Image::CEdgePoint CGeoPix_Image::EdgePoint(const pvc::CGeoPos& pos, const CClipBox& box) const
{
    CEdgePoint p;
    p.lat = pos.lat;
    p.lon = pos.lon;
    // The box edges were unwrapped about the same reference, so the longitude must be unwrapped
    // before OutCode compares them. A box kept from before a Recompute that moved the reference
    // would no longer match.
    p.lonUnwrapped = UnwrapLongitude(pos.lon);
    p.code = OutCode(p.lat, p.lonUnwrapped, box);
    return p;
}

} // namespace ras
