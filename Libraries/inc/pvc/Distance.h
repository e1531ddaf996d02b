// Lengths in metres with the twelve display units of the system, and the
// speed and area units the feature pages convert with. Each value is one
// double in a fixed unit; the unit tables hold the conversion factors as the
// exact doubles used both ways, so a value converted into a unit and back is
// unchanged within one floating-point step. NaN marks an unset value.
#pragma once

#include <string>

namespace pvc {

// 0 km, 1 nautical miles, 2 statute miles, 3 data miles, 4 cables, 5 metres,
// 6 yards, 7 feet, 8 inches, 9 fathoms, 10 millimetres, 11 centimetres.
using DistanceUnit = int;

namespace DistanceUnits {
inline constexpr DistanceUnit Kilometres = 0;
inline constexpr DistanceUnit NauticalMiles = 1;
inline constexpr DistanceUnit StatuteMiles = 2;
inline constexpr DistanceUnit DataMiles = 3;
inline constexpr DistanceUnit Cables = 4;
inline constexpr DistanceUnit Metres = 5;
inline constexpr DistanceUnit Yards = 6;
inline constexpr DistanceUnit Feet = 7;
inline constexpr DistanceUnit Inches = 8;
inline constexpr DistanceUnit Fathoms = 9;
inline constexpr DistanceUnit Millimetres = 10;
inline constexpr DistanceUnit Centimetres = 11;
inline constexpr int Count = 12;
} // namespace DistanceUnits

inline constexpr double MetresPerNauticalMile = 1852.0;

class CDistance {
public:
    CDistance() = default;          // 0 m
    // value x metres per unit; NaN for an unknown unit.
    CDistance(double value, DistanceUnit unit);
    static CDistance Metres(double metres);
    static CDistance NaN();

    double GetMetres() const { return m_metres; }
    // metres / metres per unit; 0 (not NaN) for an unknown unit.
    double InUnit(DistanceUnit unit) const;
    bool IsZero() const { return m_metres == 0.0; }
    bool IsNaN() const { return m_metres != m_metres; }

    CDistance& operator*=(double factor) { m_metres *= factor; return *this; }
    CDistance& operator+=(const CDistance& d) { m_metres += d.m_metres; return *this; }
    CDistance& operator-=(const CDistance& d) { m_metres -= d.m_metres; return *this; }
    friend CDistance operator*(CDistance a, double f) { return a *= f; }
    friend CDistance operator+(CDistance a, const CDistance& b) { return a += b; }
    friend CDistance operator-(CDistance a, const CDistance& b) { return a -= b; }

    // (a - b) / tolerance truncated toward zero and limited to +-2147483647;
    // NaN orders before every number and equals NaN.
    static int Compare(const CDistance& a, const CDistance& b, const CDistance& tolerance);

    // Long unit name through the text hook; abbreviation as is. Callers pass 0..11.
    static std::wstring UnitName(DistanceUnit unit);
    static std::wstring UnitAbbreviation(DistanceUnit unit);
    // Metres per unit; NaN for an unknown unit.
    static double MetresPerUnit(DistanceUnit unit);

    // Text formats for wide text streams (pvc/DistanceFormat.h).
    class CFmt;
    class CFmtPretty;
    class CFmtHighPrecision;

private:
    double m_metres = 0.0;
};

// 0 km/h, 1 knots, 2 mph, 3 m/s, 4 ft/s, 5 cm/s.
using SpeedUnit = int;

class CSpeed {
public:
    CSpeed() = default;
    CSpeed(double value, SpeedUnit unit);  // NaN for an unknown unit
    static CSpeed MetresPerSecond(double v);
    double GetMetresPerSecond() const { return m_mps; }
    double InUnit(SpeedUnit unit) const;  // NaN for an unknown unit
    static double MetresPerSecondPerUnit(SpeedUnit unit);

private:
    double m_mps = 0.0;
};

// 0 km², 1 NM², 2 statute mile², 3 data mile², 4 m², 5 yd², 6 ft², 7 in².
using AreaUnit = int;

class CSurfaceArea {
public:
    CSurfaceArea() = default;
    CSurfaceArea(double value, AreaUnit unit);  // NaN for an unknown unit
    double GetSquareMetres() const { return m_m2; }
    double InUnit(AreaUnit unit) const;  // NaN for an unknown unit
    static double SquareMetresPerUnit(AreaUnit unit);

private:
    double m_m2 = 0.0;
};

} // namespace pvc
