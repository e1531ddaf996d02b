// A compact geographic position: latitude and longitude as signed 32-bit
// integers in units of 1e-7 degree (about 1 cm on the ground). INT_MIN marks
// an undefined component; the undefined position has both. Used by every
// store and drawing path because it is exact, small and compares bitwise.
#pragma once

#include <pvc/Angle.h>

#include <climits>
#include <cstdint>
#include <string>

namespace plat::mfc { class CArchive; }
class CVector3;

namespace pvc {

class CDistance;
class CGeoPoint;

inline constexpr int32_t GeoUndefined = INT32_MIN;
inline constexpr int32_t UnitsPerDegree = 10'000'000;
inline constexpr int32_t Units90 = 900'000'000;
inline constexpr int32_t Units180 = 1'800'000'000;
inline constexpr int64_t Units360 = 3'600'000'000LL;

// Half away from zero, then truncated to int32; NaN and values outside the
// int32 range give INT_MIN.
int32_t RoundToUnits(double units);

// An angle in unit -> 1e-7 degree: latitude clamped to +-90, longitude
// wrapped once into +-180; both rounded half away from zero.
int32_t LatToUnits(double value, AngleUnit unit = AngleUnits::Degrees);
int32_t LonToUnits(double value, AngleUnit unit = AngleUnits::Degrees);

struct CGeoPos {
    int32_t lat = GeoUndefined;
    int32_t lon = GeoUndefined;

    constexpr CGeoPos() = default;
    constexpr CGeoPos(int32_t latitude, int32_t longitude) : lat(latitude), lon(longitude) {}

    bool IsUndefined() const { return lat == GeoUndefined && lon == GeoUndefined; }

    // The field in the unit; NaN when the field is INT_MIN or the unit unknown.
    double Lat(AngleUnit unit = AngleUnits::Degrees) const;
    double Lon(AngleUnit unit = AngleUnits::Degrees) const;

    // Whether the two positions are further apart than the tolerance, one
    // nautical mile taken as one minute of arc; longitudes are compared the
    // short way round the 180th meridian.
    bool IsFurtherThan(const CGeoPos& other, const CDistance& tolerance) const;

    // The position's vector of a kind (CGeoPoint::GetVector, unit length).
    CVector3 ToVector(int kind) const;
    static CVector3 ToVector(const CGeoPos& pos, int kind);
    // The position of the point a vector of a kind names.
    static CGeoPos FromVector(const CVector3& v, int kind);

    // "%10.7f %c %11.7f %c"; an undefined component prints as nan.
    std::wstring ToText() const;

    friend bool operator==(const CGeoPos& a, const CGeoPos& b) { return a.lat == b.lat && a.lon == b.lon; }
    friend bool operator!=(const CGeoPos& a, const CGeoPos& b) { return !(a == b); }
};

// Archive form: two little-endian int32, latitude then longitude.
void WriteGeoPos(plat::mfc::CArchive& ar, const CGeoPos& pos);
void ReadGeoPos(plat::mfc::CArchive& ar, CGeoPos& pos);

} // namespace pvc
