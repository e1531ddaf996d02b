// A point on the WGS84 ellipsoid that keeps up to three representations of
// itself and derives a missing one only when asked: geodetic latitude and
// longitude in degrees (for text and files), the unit vector on the auxiliary
// sphere of parametric latitudes (for great-circle work), and the isometric
// (Mercator) latitude. Conversions are closed-form except the isometric ->
// geodetic latitude, a Newton iteration converging to 1e-15 rad at ordinary
// latitudes. Queries fill the cache, so one point must not be queried from two
// threads at once. The point raises no errors: bad input gives an undefined
// point or NaN.
#pragma once

#include <pvc/Angle.h>
#include <pvc/Distance.h>
#include <pvc/GeoPos.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat::mfc { class CArchive; }
class CVector3;

namespace pvc {

// How a latitude is expressed.
using LatitudeKind = int;
namespace LatitudeKinds {
inline constexpr LatitudeKind Geodetic = 0;
inline constexpr LatitudeKind Parametric = 1;   // tan beta = k tan phi
inline constexpr LatitudeKind Geocentric = 2;   // tan theta = k^2 tan phi
inline constexpr LatitudeKind Isometric = 3;
} // namespace LatitudeKinds

class CGeoPoint {
public:
    enum : uint8_t { HasLatLon = 1, HasXyz = 2, HasIsometric = 4 };

    CGeoPoint() = default;
    CGeoPoint(const CGeoPoint& other);
    CGeoPoint& operator=(const CGeoPoint& other);
    // A geodetic point in degrees (Set with kind Geodetic, no normalisation).
    CGeoPoint(double latDegrees, double lonDegrees);

    void SetUndefined() { m_flags = 0; }
    void SetZero();
    void Set(double lat, double lon, LatitudeKind kind = LatitudeKinds::Geodetic,
             AngleUnit unit = AngleUnits::Degrees, bool normalise = false);
    // kind 0 geodetic normal, 1 parametric vector, 2 geocentric direction or
    // earth-centred metres; option 1 divides by the given vector's length.
    void SetVector(double x, double y, double z, int kind, int option);

    static CGeoPoint FromPos(const CGeoPos& pos);
    // SetVector of the vector of a kind, divided by its length first.
    static CGeoPoint FromVector(const CVector3& v, int kind);
    CGeoPos ToPos() const;
    static CGeoPos ToPos(const CGeoPoint& point) { return point.ToPos(); }

    bool IsDefined() const { return m_flags != 0; }
    bool IsUndefined() const { return m_flags == 0; }
    uint8_t Flags() const { return m_flags; }

    double Lat(LatitudeKind kind = LatitudeKinds::Geodetic, AngleUnit unit = AngleUnits::Degrees) const;
    double Lon(AngleUnit unit = AngleUnits::Degrees) const;
    // kind 0 geodetic normal, 1 parametric vector, 2 geocentric direction;
    // option 1 scales the output onto the ellipsoid surface (metres).
    void GetVector(double& x, double& y, double& z, int kind = 1, int option = 0) const;
    bool IsNorthern() const;
    // Signed meridian arc from the equator, metres.
    double MeridianArc() const;
    // Length of one unit of longitude along the point's parallel, metres.
    double ParallelRadius(AngleUnit unit = AngleUnits::Degrees) const;

    // "Uninitialised" or "%9.6f %c %10.6f %c".
    std::wstring ToText() const;

    bool operator==(const CGeoPoint& other) const;
    bool operator!=(const CGeoPoint& other) const { return !(*this == other); }
    // One nautical mile taken as one minute of arc; undefined points are
    // further than any tolerance.
    bool IsFurtherThan(const CGeoPoint& other, const CDistance& tolerance) const;

    // Each computes one representation from another that the caller made sure is held.
    void UpdateLatLonFromXyz() const;
    void UpdateXyz() const;
    void UpdateIsometricLat() const;
    void UpdateLatFromIsometric() const;
    // Gives this point a representation the other one holds.
    void SyncRepresentation(const CGeoPoint& other) const;
    // Folds the point's latitude over the pole and wraps lon into +-180.
    void NormaliseLatLon(double& lon);

    void Serialize(plat::mfc::CArchive& ar);

private:
    void EnsureLatLon() const;
    void EnsureXyz() const;
    void EnsureIsometric() const;

    mutable double m_lat = 0.0;
    mutable double m_lon = 0.0;
    mutable double m_x = 0.0, m_y = 0.0, m_z = 0.0;
    mutable double m_isoLat = 0.0;
    mutable uint8_t m_flags = 0;
};

// Inverse of CGeoPoint::MeridianArc: the latitude in unit whose signed arc is
// the given length in metres.
double LatFromMeridianArc(AngleUnit unit, double metres);

// Archive form: latitude then longitude as doubles; undefined as 100, 0.
void WriteGeoPoint(plat::mfc::CArchive& ar, const CGeoPoint& point);
void ReadGeoPoint(plat::mfc::CArchive& ar, CGeoPoint& point);
void SerializeGeoPoints(plat::mfc::CArchive& ar, CGeoPoint* points, size_t count);

// Settings form: the next two double items of a settings value (the
// profile-string class of the settings layer, which builds on this one and
// so is taken as a template parameter); undefined written as 100, 0 and
// missing items read as 100 and 0, so they read back as undefined.
template <class TProfileString>
void WriteGeoPointSetting(TProfileString& setting, const CGeoPoint& point)
{
    setting.AppendDouble(point.IsUndefined() ? 100.0 : point.Lat());
    setting.AppendDouble(point.IsUndefined() ? 0.0 : point.Lon());
}

template <class TProfileString>
void ReadGeoPointSetting(TProfileString& setting, CGeoPoint& point)
{
    const double lat = setting.ReadDouble(100.0);
    const double lon = setting.ReadDouble(0.0);
    if (lat >= -90.0 && lat <= 90.0 && lon >= -180.0 && lon <= 180.0)
        point.Set(lat, lon);
    else
        point.SetUndefined();
}

} // namespace pvc
