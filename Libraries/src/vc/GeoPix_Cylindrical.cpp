/*
 * Converts between geographic positions and pixels for a view in which longitude and a latitude
 * ordinate both map linearly to the screen, with the ordinate taken from one of two projection
 * policies. Setters change the centre or the mode and then call Recompute, which derives the view
 * rectangle, the two matrices, the extent and the clip regions in a fixed order. The const
 * conversions only read that state: forward through the ordinate and m_g or its fixed-point copy,
 * back through m_p and the inverse ordinate. SetPositionAndScaleExact is the exception and fills
 * the same state itself, with an independent scale for each axis.
 */
#include <vc/GeoPix_Cylindrical.h>

#include "GeoPixSupport.h"

#include <plat/gdi/Region.h>
#include <pvc/Angle.h>

#include <algorithm>
#include <cmath>

namespace vc {

using namespace geopix;
using plat::gdi::PointF;
using plat::gdi::RectL;

// Gives the width of a degree of longitude relative to a degree of latitude. Mode 0 takes the
// cosine of the middle latitude, mode 2 blends that cosine towards 1 as the scale number grows,
// and other modes give 1.
double LongitudeScaleFactor(int32_t mode, double latitude, double halfExtent, uint32_t scale)
{
    // Both ends stay within +-89.9, also for a latitude beyond it.
    const double hi = std::clamp(latitude + halfExtent, -89.9, 89.9);
    // Because each end is clamped separately, the middle moves away from the pole: latitude 89
    // with half extent 5 gives 89.9 and 84, so the cosine is taken at 86.95. It therefore stays
    // above 0, which matters because Recompute divides by the result.
    const double lo = std::clamp(latitude - halfExtent, -89.9, 89.9);
    const double g = pvc::DegCos((hi + lo) / 2.0);
    if (mode == 0)
        return g;
    if (mode == 2) {
        if (scale > 25'000'000)
            return 1.0;
        if (scale < 1'000'000)
            return g;
        // Linear between the two limits, so there is no jump at either one. With g = 0.5 and scale
        // 13'000'000 the result is 0.5 + 0.5 * 12 / 24 = 0.75.
        return g + (1.0 - g) * (static_cast<double>(scale) - 1'000'000.0) / 24'000'000.0;
    }
    return 1.0;
}

double CGeoPix_Cylindrical_ProjectionPolicyMercatorWGS84::OrdinateFromLatitude(double latitude)
{
    // The isometric latitude serves as the Mercator ordinate, in degrees, so the matrices can
    // scale it just like longitude.
    pvc::CGeoPoint p;
    p.Set(latitude, 0.0);
    return p.Lat(pvc::LatitudeKinds::Isometric);
}

double CGeoPix_Cylindrical_ProjectionPolicyMercatorWGS84::LatitudeFromOrdinate(double ordinate)
{
    pvc::CGeoPoint p;
    p.Set(ordinate, 0.0, pvc::LatitudeKinds::Isometric);
    return p.Lat(pvc::LatitudeKinds::Geodetic);
}

// An empty coverage is replaced by the whole world, so the centre clamps have real limits to work
// with. Recompute then makes the derived members valid before the first conversion.
CGeoPix_Cylindrical::CGeoPix_Cylindrical(const pvc::CGeoRect& coverage, EProjection projection)
    : m_projection(projection), m_coverage(coverage.IsEmpty() ? pvc::CGeoRect::WholeWorld() : coverage)
{
    Recompute();
}

double CGeoPix_Cylindrical::OrdinateFromLatitude(double latitude) const
{
    return m_projection == EProjection::MercatorWGS84
               ? CGeoPix_Cylindrical_ProjectionPolicyMercatorWGS84::OrdinateFromLatitude(latitude)
               : CGeoPix_Cylindrical_ProjectionPolicyCyl::OrdinateFromLatitude(latitude);
}

double CGeoPix_Cylindrical::LatitudeFromOrdinate(double ordinate) const
{
    return m_projection == EProjection::MercatorWGS84
               ? CGeoPix_Cylindrical_ProjectionPolicyMercatorWGS84::LatitudeFromOrdinate(ordinate)
               : CGeoPix_Cylindrical_ProjectionPolicyCyl::LatitudeFromOrdinate(ordinate);
}

int64_t CGeoPix_Cylindrical::UnwrapLon(int64_t lon) const
{
    // The result depends on the centre longitude. Values unwrapped before and after a change of
    // m_centre must not be compared, which is why Recompute also rebuilds the unwrapped limits of
    // the clip regions.
    return UnwrapAbout(lon, m_centre.lon);
}

int64_t CGeoPix_Cylindrical::WrapLonBack(int64_t lon) const
{
    return WrapBackAbout(lon, m_centre.lon);
}

// ---------------------------------------------------------------------------
// Derived state

bool CGeoPix_Cylindrical::Recompute()
{
    // Integer halves put the extra pixel of an odd size to the left and top: a width of 5 runs
    // from centre - 3 to centre + 2, a width of 4 from centre - 2 to centre + 2.
    m_viewRect.left = m_centreX - (m_width + 1) / 2;
    m_viewRect.top = m_centreY - (m_height + 1) / 2;
    m_viewRect.right = m_viewRect.left + m_width;
    m_viewRect.bottom = m_viewRect.top + m_height;

    const double c = pvc::DegCos(m_up);
    const double s = pvc::DegSin(m_up);
    const double l = 0.5 * std::min(m_width, m_height);

    // Degrees of latitude per pixel, since one nautical mile counts as one minute. A pixel of 0.25
    // mm at scale 1'000'000 covers 250 m, about 0.135 nautical miles or 0.00225 degrees.
    const double dpp = (m_pixelSize * static_cast<double>(m_scale)).InUnit(pvc::DistanceUnits::NauticalMiles) / 60.0;
    // A first estimate at the requested centre, used only to find the half extents for the clamps.
    // The final factor has to wait, because clamping can move the centre to another latitude.
    const double u = LongitudeScaleFactor(m_lonScaleMode, m_centre.Lat(), 0.0, m_scale);
    const double lonHalf = dpp / u * l;
    const double latHalf = m_projection == EProjection::MercatorWGS84 ? lonHalf : dpp * l;

    const double lat = ClampCentreLatitude(m_centre.Lat(), latHalf);
    const double lon = ClampCentreLongitude(m_centre.Lon(), lonHalf);

    m_lonFactor = LongitudeScaleFactor(m_lonScaleMode, lat, latHalf, m_scale);
    // Mercator uses one factor for both axes, which keeps shapes true; otherwise latitude keeps
    // its plain scale.
    m_latFactor = m_projection == EProjection::MercatorWGS84 ? m_lonFactor : 1.0;

    m_centre = pvc::CGeoPos(pvc::LatToUnits(lat), pvc::LonToUnits(lon));
    // Taken from the centre after it was rounded to whole units, so that converting m_centre gives
    // exactly the centre pixel.
    m_centreOrdinate = OrdinateFromLatitude(m_centre.Lat());

    m_upVector = PointF{static_cast<float>(c) * 10000.0f, static_cast<float>(s) * -10000.0f};

    const double j = dpp / m_lonFactor;
    const double o = dpp / m_latFactor;
    // Pixel offsets to units of 1e-7 degree, rotated by m_up. The first pair gives longitude, the
    // second the ordinate. With m_up = 0 only m_p[0] and the negative m_p[3] remain: x grows
    // eastwards and y grows southwards.
    m_p[0] = j * c * 1e7;
    m_p[1] = -j * s * 1e7;
    m_p[2] = -o * s * 1e7;
    m_p[3] = -o * c * 1e7;

    // Needs the view rectangle, the centre, its ordinate and m_p, so it can't move further up.
    m_extent = ExtentFromRect(m_viewRect, RectL{0, 0, 0, 0});

    // The exact inverse of m_p, written out from its determinant -j * o. A change to a sign or
    // factor in one matrix needs the matching change in the other.
    m_g[0] = c / (j * 1e7);
    m_g[1] = s / (o * -1e7);
    m_g[2] = s / (j * -1e7);
    m_g[3] = c / (o * -1e7);

    // The fixed-point copy is made from m_g, the regions convert corners through m_g and m_p, and
    // the conformity test reads m_extent. All of these must be up to date here.
    ComputeFixedPointMatrix();
    ComputeRegionsAndArea();
    m_conformal = IsConformalAtEdges();
    return m_conformal;
}

void CGeoPix_Cylindrical::ComputeFixedPointMatrix()
{
    // Looks for the largest power of two, up to 2^32, at which the largest matrix entry still fits
    // in 31 bits. An entry of 0.75 is too big at shift 32 and becomes 1'610'612'736 at shift 31.
    int32_t shift = 32;
    double q = 4294967296.0;
    const double m = std::max({std::fabs(m_g[0]), std::fabs(m_g[1]), std::fabs(m_g[2]), std::fabs(m_g[3])});
    // The scale and pixel size are never 0, so m is finite; the shift still
    // stops at 0 rather than trusting that.
    while (shift > 0 && q * m > 2147483647.0) {
        q /= 2.0;
        --shift;
    }
    m_fixedShift = shift;
    // Slightly less than half a unit, so an offset of exactly half a pixel rounds towards the
    // centre pixel in PixelFromUnitsFixed.
    m_fixedRounding = SaturatingRound64(q / 2.0 - 2.0);
    for (int i = 0; i < 4; ++i)
        m_fixed[i] = std::clamp<int64_t>(SaturatingRound64(m_g[i] * q), -2147483647, 2147483647);
}

void CGeoPix_Cylindrical::ComputeRegionsAndArea()
{
    m_marginRegion = MakeClipRegion(m_viewRect, m_clipMargin);
    m_viewRegion = MakeClipRegion(m_viewRect, 0);
    // Areas are clipped to the same region as lines, margin included. The parametric area is built
    // from that extent and widened by the ground length of ten pixels.
    m_areaRegion = m_marginRegion;
    const pvc::CDistance widening = m_pixelSize * (10.0 * static_cast<double>(m_scale));
    m_visibleArea = geo::CGeoArea_Parametric::FromRect(m_areaRegion.geo, widening);
}

double CGeoPix_Cylindrical::ClampCentreLatitude(double latitude, double halfExtent) const
{
    const double n = m_coverage.LatN();
    const double s = m_coverage.LatS();
    // The centre may leave the coverage by 30 percent of the smaller half height. Coverage from 40
    // to 60 with a half extent of 5 gives m = 1.5, so the centre stays within 38.5 and 61.5.
    const double m = 0.3 * std::min(halfExtent, (n - s) / 2.0);
    const double upper = std::min(n + m, 89.9);
    const double lower = std::max(s - m, -89.9);
    // Nested min and max stay defined if lower exceeds upper, where std::clamp would not. The
    // lower limit wins then.
    return std::max(std::min(latitude, upper), lower);
}

double CGeoPix_Cylindrical::ClampCentreLongitude(double longitude, double halfExtent) const
{
    // Coverage round the full circle sets no limit on longitude.
    if (m_coverage.WidthUnits() >= 3'600'000'000u)
        return longitude;
    double span = m_coverage.LonE() - m_coverage.LonW();
    // East is less than west when the coverage crosses the 180 degree meridian: from 170 to -170
    // the raw span is -340, which becomes 20.
    if (m_coverage.lonE < m_coverage.lonW)
        span += 360.0;
    const double w = span / 2.0;
    const double m = 0.3 * std::min({halfExtent, 180.0, w});
    const double k = m_coverage.Centre().Lon();
    // Brings the longitude to the same turn as the middle of the coverage before clamping. With
    // the middle at 180, -175 becomes 185, is compared with limits around 170 and 190, and is
    // turned back to -175 below.
    if (std::fabs(longitude - k) > 180.0)
        longitude = longitude > 0.0 ? longitude - 360.0 : longitude + 360.0;
    longitude = std::clamp(longitude, k - w - m, k + w + m);
    if (longitude > 180.0)
        longitude -= 360.0;
    else if (longitude < -180.0)
        longitude += 360.0;
    return longitude;
}

bool CGeoPix_Cylindrical::IsConformalAtEdges() const
{
    if (m_projection == EProjection::MercatorWGS84)
        return true;
    // Compares how a 45 degree bearing appears at the south and north edges with how it would
    // appear undistorted. More than 0.01 degree of difference at either edge means
    // PixelBearingAndLength has to calculate the distortion for each point.
    const double reference = NormalisedDifference(45.0, m_up);
    for (const double latitude : {m_extent.LatS(), m_extent.LatN()}) {
        // The east-west stretch at this latitude. It is 1 where the cosine equals m_lonFactor:
        // with a factor of 0.5 the view is true at 60 degrees, while at 61 the stretch is about
        // 1.03 and the bearing is off by almost a degree.
        const double g = m_lonFactor / pvc::DegCos(latitude);
        const double direction = RadToDeg(std::atan2(pvc::DegSin(45.0) * g, pvc::DegCos(45.0)));
        const double screen = NormalisedDifference(NormaliseDegrees(direction), m_up);
        if (pvc::AngleMagnitude(screen - reference) > 0.01)
            return false;
    }
    return true;
}

CGeoPix_Cylindrical::SClipRegion CGeoPix_Cylindrical::MakeClipRegion(const RectL& rect, int32_t margin) const
{
    SClipRegion region;
    // The geographic limits reach one pixel further than the pixel limits, so geographic clipping
    // doesn't cut into the visible margin.
    const int32_t grow = SaturatingAdd32(margin, 1);
    region.geo = ExtentFromRect(rect, RectL{grow, grow, grow, grow});
    region.eastUnwrapped = UnwrapLon(region.geo.lonE);
    region.westUnwrapped = UnwrapLon(region.geo.lonW);
    const pvc::CGeoPos centre = region.geo.Centre();
    region.centreLat = centre.lat;
    region.centreLonUnwrapped = UnwrapLon(centre.lon);

    const pvc::CGeoPos corners[4] = {{region.geo.latN, region.geo.lonW},
                                     {region.geo.latN, region.geo.lonE},
                                     {region.geo.latS, region.geo.lonE},
                                     {region.geo.latS, region.geo.lonW}};
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    for (int i = 0; i < 4; ++i) {
        // All four corners are needed, since in a rotated view any of them can supply an extreme.
        // The first one initialises the limits.
        const PointF p = PixelFromPos(corners[i]);
        if (i == 0 || p.X < xmin)
            xmin = p.X;
        if (i == 0 || p.X > xmax)
            xmax = p.X;
        if (i == 0 || p.Y < ymin)
            ymin = p.Y;
        if (i == 0 || p.Y > ymax)
            ymax = p.Y;
    }
    // The pixel limits are the overlap of the widened rectangle and the projected extent. Rounding
    // goes inwards, up at left and top and down at right and bottom, so no pixel lies outside the
    // extent where a pole or the seam cuts it short.
    region.pixels.left = std::max(SaturatingAdd32(rect.left, -margin), SaturatingInt32(std::ceil(xmin)));
    region.pixels.top = std::max(SaturatingAdd32(rect.top, -margin), SaturatingInt32(std::ceil(ymin)));
    region.pixels.right = std::min(SaturatingAdd32(rect.right, margin), SaturatingInt32(std::floor(xmax)));
    region.pixels.bottom = std::min(SaturatingAdd32(rect.bottom, margin), SaturatingInt32(std::floor(ymax)));
    return region;
}

// ---------------------------------------------------------------------------
// Conversions

PointF CGeoPix_Cylindrical::PixelFromUnits(int64_t lat, int64_t lonUnwrapped) const
{
    // The caller must pass a longitude already unwrapped about the centre; a raw one from across
    // the 180 degree meridian would land a full turn away.
    const double dlon = static_cast<double>(lonUnwrapped - m_centre.lon);
    // Latitude isn't linear on a Mercator screen, so the difference is taken between ordinates and
    // only then scaled back to units.
    const double dord = (OrdinateFromLatitude(static_cast<double>(lat) / 1e7) - m_centreOrdinate) * 1e7;
    return PointF{SaturatingFloat(m_centreX + m_g[0] * dlon + m_g[1] * dord),
                  SaturatingFloat(m_centreY + m_g[2] * dlon + m_g[3] * dord)};
}

PointF CGeoPix_Cylindrical::PixelFromPos(const pvc::CGeoPos& pos) const
{
    return PixelFromUnits(pos.lat, UnwrapLon(pos.lon));
}

plat::gdi::Point CGeoPix_Cylindrical::PixelFromUnitsFixed(int64_t lat, int64_t lonUnwrapped) const
{
    // Products and their sum are formed in 128 bits, because the ordinate difference can saturate
    // at the 64-bit limit.
    const __int128 dlon = static_cast<__int128>(lonUnwrapped) - m_centre.lon;
    const __int128 dord =
        SaturatingTrunc64((OrdinateFromLatitude(static_cast<double>(lat) / 1e7) - m_centreOrdinate) * 1e7);
    const auto apply = [this](int32_t centre, __int128 v) {
        // Negative offsets are negated before the shift and back after it, so both directions
        // round alike. A plain right shift would round them towards minus infinity.
        const __int128 offset = v >= 0 ? (v + m_fixedRounding) >> m_fixedShift : -((m_fixedRounding - v) >> m_fixedShift);
        return SaturatingInt32(static_cast<__int128>(centre) + offset);
    };
    return {apply(m_centreX, m_fixed[0] * dlon + m_fixed[1] * dord), apply(m_centreY, m_fixed[2] * dlon + m_fixed[3] * dord)};
}

plat::gdi::Point CGeoPix_Cylindrical::PixelFromPosFixed(const pvc::CGeoPos& pos) const
{
    return PixelFromUnitsFixed(pos.lat, UnwrapLon(pos.lon));
}

void CGeoPix_Cylindrical::UnitsFromPixel(int64_t& lat, int64_t& lon, const PointF& pixel) const
{
    const double dx = static_cast<double>(pixel.X) - m_centreX;
    const double dy = static_cast<double>(pixel.Y) - m_centreY;
    // The longitude isn't wrapped and can pass 180 degrees on either side. PixelToGeoPos and
    // ExtentFromRect wrap it; ViewportCorners keeps it as it is.
    lon = SaturatingRound64(m_p[0] * dx + m_centre.lon + m_p[1] * dy);
    const double ordinate = (m_p[3] * dy + m_p[2] * dx) / 1e7 + m_centreOrdinate;
    lat = SaturatingRound64(LatitudeFromOrdinate(ordinate) * 1e7);
}

bool CGeoPix_Cylindrical::PixelInView(const PointF& pixel) const
{
    return PixelInRect(pixel, m_viewRect);
}

bool CGeoPix_Cylindrical::PointPos(PointF& pixel, const pvc::CGeoPos& pos) const
{
    pixel = PixelFromPos(pos);
    // Both tests are needed: m_extent is a box in latitude and longitude, so in a rotated view it
    // also holds positions outside the pixel rectangle. The pixel is written even when the answer
    // is false.
    return m_extent.Contains(pos) && PixelInView(pixel);
}

bool CGeoPix_Cylindrical::Point(PointF& pixel, const pvc::CGeoPoint& point, EPointTest test) const
{
    const bool inView = PointPos(pixel, point.ToPos());
    return PointTestAnswer(test, inView);
}

void CGeoPix_Cylindrical::PixelBearingAndLength(pvc::CBrg& screenBearing, pvc::CDistance& pixelLength,
                                                double latitude, const pvc::CBrg& bearing) const
{
    const pvc::CDistance ground = m_pixelSize * static_cast<double>(m_scale);
    // Without distortion the bearing only turns by m_up, and the nominal ground length is used at
    // every latitude.
    if (m_conformal) {
        screenBearing = pvc::CBrg(NormalisedDifference(bearing.Degrees(), m_up));
        pixelLength = ground;
        return;
    }
    const double a = bearing.Cos();
    // Stretches the east component as the screen does. For bearing 90 at latitude 60 with factor
    // 1, b is 2 and root is 2, so a pixel in that direction covers half the nominal ground length.
    const double b = bearing.Sin() * m_lonFactor / pvc::DegCos(latitude);
    const double direction = NormaliseDegrees(RadToDeg(std::atan2(b, a)));
    screenBearing = pvc::CBrg(NormalisedDifference(direction, m_up));
    const double root = std::sqrt(a * a + b * b);
    pixelLength = root == 0.0 ? ground : pvc::CDistance::Metres(ground.GetMetres() / root);
}

bool CGeoPix_Cylindrical::PointExPos(PointF& pixel, pvc::CBrg& screenBearing, pvc::CDistance& pixelLength,
                                     const pvc::CGeoPos& pos, const pvc::CBrg& bearing) const
{
    const bool inView = PointPos(pixel, pos);
    PixelBearingAndLength(screenBearing, pixelLength, pos.Lat(), bearing);
    return inView;
}

bool CGeoPix_Cylindrical::PointEx(PointF& pixel, pvc::CBrg& screenBearing, pvc::CDistance& pixelLength,
                                  const pvc::CGeoPoint& point, const pvc::CBrg& bearing, EPointTest test) const
{
    const pvc::CGeoPos pos = point.ToPos();
    const bool inView = PointExPos(pixel, screenBearing, pixelLength, pos, bearing);
    return PointTestAnswer(test, inView);
}

bool CGeoPix_Cylindrical::PixelToGeoPos(pvc::CGeoPos& pos, const PointF& pixel) const
{
    int64_t lat = 0;
    int64_t lon = 0;
    UnitsFromPixel(lat, lon, pixel);
    // One turn is enough for longitudes just past the 180 degree meridian: 185 becomes -175.
    // Values further out fail the range test and take the fallback below.
    if (lon > pvc::Units180)
        lon -= pvc::Units360;
    else if (lon < -int64_t{pvc::Units180})
        lon += pvc::Units360;
    if (lat >= -pvc::Units90 && lat <= pvc::Units90 && lon >= -pvc::Units180 && lon <= pvc::Units180) {
        pos = pvc::CGeoPos(static_cast<int32_t>(lat), static_cast<int32_t>(lon));
        return m_extent.Contains(pos) && PixelInView(pixel);
    }
    // Off the map, pos still gets a usable value, with the latitude held at the pole and the
    // longitude wrapped, but the answer is false.
    pos = pvc::CGeoPos(static_cast<int32_t>(std::clamp<int64_t>(lat, -pvc::Units90, pvc::Units90)),
                       static_cast<int32_t>(WrapWholeCircles(lon)));
    return false;
}

bool CGeoPix_Cylindrical::GeoPointFromPixelPoint(pvc::CGeoPoint& point, const PointF& pixel) const
{
    pvc::CGeoPos pos;
    const bool inView = PixelToGeoPos(pos, pixel);
    point = pvc::CGeoPoint::FromPos(pos);
    return inView;
}

geo::CGeoPix::SGeoCorners CGeoPix_Cylindrical::ViewportCorners() const
{
    SGeoCorners result;
    // Clockwise from top left, the order in which GeoRectCorners takes the first two entries as
    // the top edge.
    const PointF pixels[4] = {{float(m_viewRect.left), float(m_viewRect.top)},
                              {float(m_viewRect.right), float(m_viewRect.top)},
                              {float(m_viewRect.right), float(m_viewRect.bottom)},
                              {float(m_viewRect.left), float(m_viewRect.bottom)}};
    for (int i = 0; i < 4; ++i)
        UnitsFromPixel(result.corners[i].lat, result.corners[i].lon, pixels[i]);
    result.bValid = true;
    return result;
}

std::vector<plat::gdi::Point> CGeoPix_Cylindrical::GeoRectCorners(const SGeoCorners& corners) const
{
    std::vector<plat::gdi::Point> result;
    if (!corners.bValid)
        return result;
    const int64_t lon0 = m_centre.lon;
    // The middle of the first two corners decides on one shift for all four. Shifting corners one
    // by one could tear a rectangle apart at the seam. With the centre at 170 and corners at -178
    // and -176, the mean -177 lies below -10, so all corners move by kUnwrapStep.
    const int64_t mean = (SaturatingAdd64(corners.corners[0].lon, corners.corners[1].lon)) / 2;
    int64_t d = 0;
    if (lon0 > 0 && mean < lon0 - pvc::Units180)
        d = kUnwrapStep;
    else if (lon0 < 0 && mean > lon0 + pvc::Units180)
        d = -kUnwrapStep;
    result.reserve(4);
    for (const auto& c : corners.corners)
        result.push_back(PixelFromUnitsFixed(c.lat, SaturatingAdd64(c.lon, d)));
    return result;
}

pvc::CGeoRect CGeoPix_Cylindrical::ExtentFromRect(const RectL& rect, const RectL& margins) const
{
    const RectL a{SaturatingAdd32(rect.left, -margins.left), SaturatingAdd32(rect.top, -margins.top),
                  SaturatingAdd32(rect.right, margins.right), SaturatingAdd32(rect.bottom, margins.bottom)};
    const RectL b{SaturatingAdd32(m_viewRect.left, -margins.left), SaturatingAdd32(m_viewRect.top, -margins.top),
                  SaturatingAdd32(m_viewRect.right, margins.right), SaturatingAdd32(m_viewRect.bottom, margins.bottom)};
    // Limits the request to the view widened by the same margins, so a larger rectangle can't
    // enlarge the extent.
    const RectL c = IntersectRects(a, b);
    const PointF pixels[4] = {{float(c.left), float(c.top)},
                              {float(c.right), float(c.top)},
                              {float(c.right), float(c.bottom)},
                              {float(c.left), float(c.bottom)}};
    int64_t lat[4];
    int64_t lon[4];
    for (int i = 0; i < 4; ++i)
        UnitsFromPixel(lat[i], lon[i], pixels[i]);
    // Each quarter turn changes which corner is furthest north, with east, south and west
    // following clockwise. For m_up = 30 north is corner 0, top left; for 100, q is 1 and n is 3,
    // so north is bottom left. This relies on m_up lying within 0 to 360.
    const int q = static_cast<int>(std::trunc(m_up / 90.0));
    const int n = q == 0 ? 0 : 4 - q;
    int64_t north = lat[n % 4];
    int64_t east = lon[(n + 1) % 4];
    int64_t south = lat[(n + 2) % 4];
    int64_t west = lon[(n + 3) % 4];
    // Stops 5 units short of the meridian behind the view on both sides, so east and west can't
    // meet or overlap there when the view shows more than a full turn.
    east = std::min<int64_t>(east, int64_t{m_centre.lon} + 1'799'999'995);
    west = std::max<int64_t>(west, int64_t{m_centre.lon} - 1'799'999'995);
    north = std::clamp<int64_t>(north, -pvc::Units90, pvc::Units90);
    south = std::clamp<int64_t>(south, -pvc::Units90, pvc::Units90);
    return pvc::CGeoRect(static_cast<int32_t>(north), static_cast<int32_t>(south),
                         static_cast<int32_t>(WrapWholeCircles(east)), static_cast<int32_t>(WrapWholeCircles(west)));
}

bool CGeoPix_Cylindrical::PixelRectsFromGeoRect(RectL& first, RectL& second, const pvc::CGeoRect& rect,
                                                int32_t mode) const
{
    // An output without a piece keeps -1 in all fields, which tells callers that use only one
    // rectangle from those that use two.
    first = second = RectL{-1, -1, -1, -1};
    pvc::CGeoRect pieces[2];
    int count = 0;
    if (mode == 1) {
        // Mode 1 cuts the rectangle to the area region, which can leave none, one or two pieces.
        // Mode 0 below converts the whole rectangle and splits it only at the seam.
        count = rect.Intersection(pieces[0], pieces[1], m_areaRegion.geo);
    } else if (mode == 0) {
        if (rect.IsEmpty())
            return false;
        const int32_t lon0 = m_centre.lon;
        const int32_t back = lon0 > 0 ? lon0 - pvc::Units180 : lon0 + pvc::Units180;
        // The middle latitude lies inside the rectangle, so the probe tests only whether it spans
        // the meridian behind the view.
        const pvc::CGeoPos probe(rect.latN / 2 + rect.latS / 2, back);
        if (rect.Contains(probe)) {
            // Each piece ends 5 units from that meridian, and the constants are chosen to keep the
            // sum within 180 degrees. With the centre at 100 degrees the west limit is -79.9999995
            // and the east limit -80.0000005.
            pieces[0] = pvc::CGeoRect(rect.latN, rect.latS, rect.lonE, lon0 + (lon0 > -5 ? -1'799'999'995 : 1'800'000'005));
            pieces[1] = pvc::CGeoRect(rect.latN, rect.latS, lon0 + (lon0 > 5 ? -1'800'000'005 : 1'799'999'995), rect.lonW);
            count = 2;
        } else {
            pieces[0] = rect;
            count = 1;
        }
    } else {
        return false;
    }
    RectL* outputs[2] = {&first, &second};
    for (int i = 0; i < count; ++i) {
        const pvc::CGeoRect& g = pieces[i];
        // All four corners are converted, because a rotated view turns the rectangle and two
        // opposite corners wouldn't bound it.
        const plat::gdi::Point corners[4] = {PixelFromPosFixed({g.latN, g.lonW}), PixelFromPosFixed({g.latN, g.lonE}),
                                             PixelFromPosFixed({g.latS, g.lonE}), PixelFromPosFixed({g.latS, g.lonW})};
        *outputs[i] = BoundingRectPlusOne(corners);
    }
    return count > 0;
}

void CGeoPix_Cylindrical::ClipRegionLogicalPoints(plat::gdi::Region& region, const RectL& rect) const
{
    SetClipRegionLogical(region, rect, m_viewRect);
}

void CGeoPix_Cylindrical::ClipRegionDevicePoints(plat::gdi::Region& region, const RectL& rect,
                                                 const plat::gdi::DeviceContext&) const
{
    SetClipRegionDevice(region, rect, m_viewRect);
}

// ---------------------------------------------------------------------------
// Setters

bool CGeoPix_Cylindrical::SetPosition(const pvc::CGeoPoint& point, const plat::gdi::Point& pixel)
{
    if (point.IsUndefined())
        return false;
    const pvc::CGeoPos pos = point.ToPos();
    // Half a pixel on the ground. A smaller move wouldn't show, so it leaves the view alone and
    // returns false.
    const pvc::CDistance half = m_pixelSize * (0.5 * static_cast<double>(m_scale));
    // The pixel (-1, -1) means the centre of the view and so can't be used as a real target.
    // Recompute may still clamp the new centre to the coverage.
    if (pixel.X == -1 && pixel.Y == -1) {
        if (!pos.IsFurtherThan(m_centre, half))
            return false;
        m_centre = pos;
        Recompute();
        return true;
    }
    pvc::CGeoPos shown;
    PixelToGeoPos(shown, PointF{float(pixel.X), float(pixel.Y)});
    if (!pos.IsFurtherThan(shown, half))
        return false;
    PlacePositionAtPixel(pos, pixel);
    return true;
}

bool CGeoPix_Cylindrical::SetLongitudeScaleMode(int32_t mode)
{
    if (mode == m_lonScaleMode)
        return false;
    // The mode isn't checked; LongitudeScaleFactor treats values other than 0 and 2 as a factor of
    // 1.
    m_lonScaleMode = mode;
    Recompute();
    return true;
}

void CGeoPix_Cylindrical::CentreOn(const pvc::CGeoPos& pos)
{
    m_centre = pos;
    Recompute();
}

void CGeoPix_Cylindrical::PlacePositionAtPixel(const pvc::CGeoPos& pos, const plat::gdi::Point& target)
{
    // Moving the centre also changes the longitude factor, so the place can't be solved in one
    // step. The loop scrolls towards it for at most 20 rounds, and a last correction of the centre
    // takes up what whole pixels can't.
    Recompute();
    double previous = 1e20;
    for (int round = 0; round < 20; ++round) {
        PointF f;
        PointPos(f, pos);
        const int64_t px = SaturatingRound32(f.X);
        const int64_t py = SaturatingRound32(f.Y);
        if (px == target.X && py == target.Y)
            break;
        const int64_t dx = target.X - px;
        const int64_t dy = target.Y - py;
        const double h = double(dx) * double(dx) + double(dy) * double(dy);
        // Stops once the squared error has more than doubled since the last round, as further
        // steps would lead away from the target.
        if (h > 2.0 * previous)
            break;
        previous = h;
        // More than 10'000 pixels away: jump to the position first, then continue with scrolling.
        if (h > 1e8) {
            m_centre = pos;
            Recompute();
            continue;
        }
        pvc::CGeoPos shown;
        PixelToGeoPos(shown, PointF{float(target.X), float(target.Y)});
        // Compares the stretch at the two latitudes. The more it differs, the smaller the part of
        // the distance taken per round, to avoid overshooting: with v = 4 an offset of 10 pixels
        // gives a step of 13 / 4 = 3.
        const double u = std::fabs(std::fabs(1.0 / pvc::DegCos(shown.Lat())) - std::fabs(1.0 / pvc::DegCos(pos.Lat())));
        const int64_t v = u > 1.0 ? 8 : u > 0.1 ? 4 : u > 0.01 ? 2 : 1;
        Scroll(plat::gdi::Size{static_cast<int32_t>(-((v - 1 + dx) / v)), static_cast<int32_t>(-((v - 1 + dy) / v))});
    }

    pvc::CGeoPos shown;
    PixelToGeoPos(shown, PointF{float(target.X), float(target.Y)});
    m_centre = CorrectedCentre(m_centre, pos, shown);
    Recompute();
}

bool CGeoPix_Cylindrical::SetPositionAndScaleExact(const pvc::CGeoRect& rect)
{
    // All rejections come before the first assignment, so a false result leaves the view
    // unchanged.
    if (rect.IsEmpty() || m_width <= 0 || m_height <= 0)
        return false;
    const double ordN = OrdinateFromLatitude(rect.LatN());
    const double ordS = OrdinateFromLatitude(rect.LatS());
    // Degrees per pixel, separately for height and width, so the rectangle fills the view exactly
    // even if its proportions differ. The Mercator ordinate need not be finite at a pole, hence
    // the isfinite test.
    const double t = (ordN - ordS) / m_height;
    const double w = rect.Width() / m_width;
    // A rectangle without height or width has no scale to fit.
    if (!(t > 0.0) || !(w > 0.0) || !std::isfinite(t))
        return false;

    // The middle of the screen is the middle between the ordinates, which in Mercator isn't the
    // mean latitude.
    const double centreLat = m_projection == EProjection::MercatorWGS84 ? LatitudeFromOrdinate((ordN + ordS) / 2.0)
                                                                         : (rect.LatN() + rect.LatS()) / 2.0;
    m_centre = pvc::CGeoPos(pvc::LatToUnits(centreLat), rect.Centre().lon);
    m_centreOrdinate = OrdinateFromLatitude(m_centre.Lat());

    // The derived state is set here rather than by Recompute, which would build both matrices from
    // the single m_scale and clamp the centre. Any later Recompute replaces this exact fit.
    m_extent = rect;
    m_up = 0.0;
    m_viewRect.left = m_centreX - (m_width + 1) / 2;
    m_viewRect.top = m_centreY - (m_height + 1) / 2;
    m_viewRect.right = m_viewRect.left + m_width;
    m_viewRect.bottom = m_viewRect.top + m_height;

    // The nominal scale follows from the height alone: t = 0.001 degree is 111.12 m, which at 0.25
    // mm per pixel gives 444'480.
    double scale = t * 60.0 * pvc::CDistance::MetresPerUnit(pvc::DistanceUnits::NauticalMiles) / m_pixelSize.GetMetres();
    if (m_projection == EProjection::MercatorWGS84)
        scale *= LongitudeScaleFactor(m_lonScaleMode, m_centre.Lat(), 0.0, 0);
    // The lower limit of 1 keeps the scale from becoming 0, which ComputeFixedPointMatrix relies
    // on after a later Recompute.
    m_scale = static_cast<uint32_t>(std::clamp(std::round(scale), 1.0, 4294967295.0));

    m_latFactor = 1.0;
    m_lonFactor = 1.0;
    m_upVector = PointF{10000.0f, 0.0f};
    m_p[0] = w * 1e7;
    m_p[1] = 0.0;
    m_p[2] = 0.0;
    m_p[3] = -t * 1e7;
    m_g[0] = 1.0 / w / 1e7;
    m_g[1] = 0.0;
    m_g[2] = 0.0;
    m_g[3] = 1.0 / t / -1e7;
    ComputeFixedPointMatrix();
    ComputeRegionsAndArea();
    m_conformal = IsConformalAtEdges();
    return true;
}

} // namespace vc
