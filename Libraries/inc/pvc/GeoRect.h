// A latitude/longitude rectangle of four signed 32-bit integers in units of
// 1e-7 degree (north, south, east, west) that may cross the 180th meridian.
// All four edges belong to it. It is empty when east and west are both
// INT_MIN; east below west means it runs from west through 180 to east.
// Union, intersection and containment work through the wrap exactly, in
// 64-bit arithmetic where a span can reach 360 degrees.
#pragma once

#include <pvc/Angle.h>
#include <pvc/Distance.h>
#include <pvc/GeoPos.h>

#include <cstdint>
#include <string>

namespace plat::mfc { class CArchive; }

namespace pvc {

class CGeoPoint;

// Smallest longitude span (west..east, crossing form allowed) covering both
// spans; each span may itself cross the 180th meridian.
void UnionLonSpans(int32_t& west, int32_t& east, int32_t west1, int32_t east1, int32_t west2, int32_t east2);

class CGeoRect {
public:
    int32_t latN = GeoUndefined;
    int32_t latS = GeoUndefined;
    int32_t lonE = GeoUndefined;
    int32_t lonW = GeoUndefined;

    constexpr CGeoRect() = default;
    constexpr CGeoRect(int32_t north, int32_t south, int32_t east, int32_t west)
        : latN(north), latS(south), lonE(east), lonW(west) {}

    void SetEmpty() { *this = CGeoRect(); }

    static CGeoRect FromPos(const CGeoPos& pos);
    static CGeoRect FromPoint(const CGeoPoint& point);
    // Latitudes ordered; longitudes from p (east) and q (west), exchanged
    // when that would be the longer way round.
    static CGeoRect FromCorners(const CGeoPos& p, const CGeoPos& q);
    static CGeoRect FromPoints(const CGeoPoint& first, const CGeoPoint& second);
    // A rectangle that holds every position within the distance (plus one
    // per cent) of the position.
    static CGeoRect FromPosAndRadius(const CGeoPos& pos, const CDistance& distance);
    static CGeoRect FromPointAndRadius(const CGeoPoint& point, const CDistance& distance);
    // Integers in units of 1/scale degree; scale 10,000,000 takes them as they are.
    static CGeoRect FromScaledInts(int32_t north, int32_t south, int32_t east, int32_t west, uint32_t scale);
    static CGeoRect FromAngles(double north, double south, double east, double west, AngleUnit unit = AngleUnits::Degrees);
    static const CGeoRect& WholeWorld();

    bool IsEmpty() const { return lonE == GeoUndefined && lonW == GeoUndefined; }
    bool CrossesDateLine() const { return lonE < lonW; }
    bool SpansAllLongitudes() const { return lonW <= -Units180 && lonE >= Units180; }

    double LatN(AngleUnit unit = AngleUnits::Degrees) const;
    double LatS(AngleUnit unit = AngleUnits::Degrees) const;
    double LonE(AngleUnit unit = AngleUnits::Degrees) const;
    double LonW(AngleUnit unit = AngleUnits::Degrees) const;

    uint32_t HeightUnits() const;
    uint32_t WidthUnits() const;
    double Height(AngleUnit unit = AngleUnits::Degrees) const;
    double Width(AngleUnit unit = AngleUnits::Degrees) const;

    CGeoPos Centre() const;
    CGeoPoint CentrePoint() const;
    CDistance HalfDiagonal() const;

    bool Contains(const CGeoPos& pos) const;
    bool ContainsPoint(const CGeoPoint& point) const;
    bool ContainsRect(const CGeoRect& other) const;
    // Inline: the spatial indexes test it for every node and item they pass.
    bool Intersects(const CGeoRect& other) const
    {
        if (IsEmpty() || other.IsEmpty())
            return false;
        if (!(latN >= other.latS && other.latN >= latS))
            return false;
        if (CrossesDateLine())
            return other.CrossesDateLine() || other.lonW <= lonE || other.lonE >= lonW;
        if (other.CrossesDateLine())
            return lonE >= other.lonW || other.lonE >= lonW;
        return lonE >= other.lonW && other.lonE >= lonW;
    }
    // Writes 0, 1 or 2 pieces (first, then second) and returns their number.
    int Intersection(CGeoRect& first, CGeoRect& second, const CGeoRect& other) const;
    CGeoRect Union(const CGeoRect& other) const;
    CGeoRect UnionPos(const CGeoPos& pos) const;
    CGeoRect UnionPoint(const CGeoPoint& point) const;
    // Grown (or shrunk, for negative margins) by margins in units of 1/scale degree.
    CGeoRect Inflated(int32_t dlat, int32_t dlon, uint32_t scale = UnitsPerDegree) const;

    // "Empty" or "%10.7f%c..%10.7f%c  %11.7f%c..%11.7f%c" (N..S  E..W).
    std::wstring ToText() const;

    friend bool operator==(const CGeoRect& a, const CGeoRect& b)
    {
        return a.latN == b.latN && a.latS == b.latS && a.lonE == b.lonE && a.lonW == b.lonW;
    }
    friend bool operator!=(const CGeoRect& a, const CGeoRect& b) { return !(a == b); }
};

// Integer archive form: four little-endian int32, north, south, east, west.
void WriteGeoRect(plat::mfc::CArchive& ar, const CGeoRect& rect);
void ReadGeoRect(plat::mfc::CArchive& ar, CGeoRect& rect);
void SerializeGeoRect(plat::mfc::CArchive& ar, CGeoRect& rect);
// Degree form: four doubles in degrees; the empty rectangle as four 1024.0.
void SerializeGeoRectDegrees(plat::mfc::CArchive& ar, CGeoRect& rect);

} // namespace pvc
