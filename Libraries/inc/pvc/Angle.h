// Angles as the geodesy code exchanges them: a double together with an
// angle-unit code (degrees, minutes, seconds, radians, mils). Every value is
// held in degrees inside; converting through a unit code multiplies or divides
// by one fixed double, so a round trip is exact to one rounding step. Unknown
// unit codes give the quiet NaN 0x7FFFFFFFFFFFFFFF rather than an error.
#pragma once

#include <string>

namespace pvc {

// Unit code of an angle: 0 degrees, 1 minutes, 2 seconds, 3 radians,
// 4 mils (6400 to the circle). Any other code is unknown.
using AngleUnit = int;

namespace AngleUnits {
inline constexpr AngleUnit Degrees = 0;
inline constexpr AngleUnit Minutes = 1;
inline constexpr AngleUnit Seconds = 2;
inline constexpr AngleUnit Radians = 3;
inline constexpr AngleUnit Mils = 4;
} // namespace AngleUnits

inline constexpr double DegreesToRadians = 0.017453292519943295;
inline constexpr double RadiansToDegrees = 57.29577951308232;
inline constexpr double MilsPerDegree = 17.77777777777778;

// The NaN every unit conversion answers for an unknown unit (all bits but
// the sign set).
double AngleNaN();

// Factor from degrees to the unit; NaN for an unknown unit.
double AngleUnitFactor(AngleUnit unit);

// value (in unit) -> degrees, not normalised; NaN for an unknown unit.
double AngleToDegrees(double value, AngleUnit unit);
// degrees -> value in unit; NaN for an unknown unit.
double AngleFromDegrees(double degrees, AngleUnit unit);

double DegCos(double degrees);
double DegSin(double degrees);

// fmod into [0, 360); NaN stays NaN. The shared normalisation of bearings.
double NormaliseDegrees360(double degrees);

// Size of a turn regardless of its direction: above 180 becomes 360 - value,
// then normalised into [0, 360) (so a negative input is normalised, not folded).
double AngleMagnitude(double degrees);
bool AngleMagnitudeLess(double a, double b);

// "°", "'", "\"", "rad", "µ" for units 0..4; empty for anything else.
std::wstring AngleUnitSymbol(AngleUnit unit);

} // namespace pvc
