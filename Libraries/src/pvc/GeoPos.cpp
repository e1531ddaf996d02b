/*
 * Converts latitudes and longitudes between angles and the int32 units in which positions are
 * stored, 1e7 to the degree, and compares, prints and archives such positions. Both conversions
 * from angles end in RoundToUnits, so a value without an integer form becomes GeoUndefined, and
 * Lat or Lon then returns NaN for that field. IsFurtherThan works on the raw units in wider types,
 * because a longitude difference can exceed int32.
 */
#include <pvc/GeoPos.h>

#include <pvc/Distance.h>

#include <plat/Archive.h>

#include "TextFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace pvc {

int32_t RoundToUnits(double units)
{
    // Halves round away from zero, since the cast below truncates: 2.5 gives 3 and -2.5 gives -3.
    const double r = units >= 0.0 ? units + 0.5 : units - 0.5;
    // NaN and values beyond the int32 range have no integer form.
    if (!(r > -2147483649.0 && r < 2147483648.0))
        return GeoUndefined;
    return static_cast<int32_t>(r);
}

int32_t LatToUnits(double value, AngleUnit unit)
{
    double deg = AngleToDegrees(value, unit);
    if (deg > 90.0)
        deg = 90.0;
    else if (deg < -90.0)
        deg = -90.0;
    return RoundToUnits(deg * UnitsPerDegree);
}

int32_t LonToUnits(double value, AngleUnit unit)
{
    double deg = AngleToDegrees(value, unit);
    // Only one turn is taken off: 190 becomes -170, but 600 becomes 240, which exceeds int32 in
    // units and ends as GeoUndefined.
    if (deg < -180.0)
        deg += 360.0;
    else if (deg > 180.0)
        deg -= 360.0;
    return RoundToUnits(deg * UnitsPerDegree);
}

namespace {

double FieldInUnit(int32_t field, AngleUnit unit)
{
    if (field == GeoUndefined)
        return AngleNaN();
    return AngleFromDegrees(field / 1e7, unit);
}

} // namespace

double CGeoPos::Lat(AngleUnit unit) const { return FieldInUnit(lat, unit); }
double CGeoPos::Lon(AngleUnit unit) const { return FieldInUnit(lon, unit); }

bool CGeoPos::IsFurtherThan(const CGeoPos& other, const CDistance& tolerance) const
{
    if (this == &other)
        return false;
    const double metres = tolerance.GetMetres();
    // Half a great circle, 10,800 nautical miles. NaN fails this comparison and is handled next.
    if (metres > 20'001'600.0)
        return false;
    if (std::isnan(metres))
        return true;
    // One nautical mile = one minute of arc = 1e7 / 60 units.
    const double t = std::trunc(metres / MetresPerNauticalMile * 1e7 / 60.0);

    const int64_t dlat = int64_t{lat} - other.lat;
    if (static_cast<double>(std::llabs(dlat)) > t)
        return true;

    // The difference is taken the short way round: positions either side of
    // the 180th meridian are neighbours, not a world apart.
    int64_t dlon = int64_t{lon} - other.lon;
    if (dlon > Units180)
        dlon -= Units360;
    else if (dlon < -int64_t{Units180})
        dlon += Units360;

    const int64_t m = std::max(std::llabs(int64_t{lat}), std::llabs(int64_t{other.lat}));
    // Below 60 degrees the cosine exceeds 0.5, so half the longitude difference already
    // understates the distance and no cosine is needed.
    if (m < 600'000'000 && static_cast<double>(std::llabs(dlon / 2)) > t)
        return true;

    const double dlat2 = static_cast<double>(dlat) * static_cast<double>(dlat);
    const double dlon2 = static_cast<double>(dlon) * static_cast<double>(dlon);
    if (t * t >= dlon2 + dlat2)
        return false;
    const double c = std::cos(static_cast<double>(m) / 1e7 * DegreesToRadians);
    return c * c * dlon2 + dlat2 > t * t;
}

std::wstring CGeoPos::ToText() const
{
    const double la = Lat(AngleUnits::Degrees);
    const double lo = Lon(AngleUnits::Degrees);
    return detail::FormatW(L"%10.7f %c %11.7f %c", std::fabs(la), la >= 0.0 ? L'N' : L'S',
                           std::fabs(lo), lo >= 0.0 ? L'E' : L'W');
}

void WriteGeoPos(plat::mfc::CArchive& ar, const CGeoPos& pos)
{
    ar << pos.lat << pos.lon;
}

void ReadGeoPos(plat::mfc::CArchive& ar, CGeoPos& pos)
{
    ar >> pos.lat >> pos.lon;
}

} // namespace pvc
