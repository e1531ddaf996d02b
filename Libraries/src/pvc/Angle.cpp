/*
 * Converts angles between degrees and other units and brings them into the range from 0 up to but
 * not including 360. An unknown unit gives NaN, which carries on through later arithmetic instead
 * of passing for an angle.
 */
#include <pvc/Angle.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace pvc {

double AngleNaN()
{
    return std::bit_cast<double>(uint64_t{0x7FFFFFFFFFFFFFFFull});
}

// The number of units in one degree. AngleToDegrees divides by the same factors and
// AngleFromDegrees multiplies by them, so a new unit has to be added to all three.
double AngleUnitFactor(AngleUnit unit)
{
    switch (unit) {
    case AngleUnits::Degrees: return 1.0;
    case AngleUnits::Minutes: return 60.0;
    case AngleUnits::Seconds: return 3600.0;
    case AngleUnits::Radians: return DegreesToRadians;
    case AngleUnits::Mils: return MilsPerDegree;
    default: return AngleNaN();
    }
}

double AngleToDegrees(double value, AngleUnit unit)
{
    switch (unit) {
    case AngleUnits::Degrees: return value;
    case AngleUnits::Minutes: return value / 60.0;
    case AngleUnits::Seconds: return value / 3600.0;
    case AngleUnits::Radians: return value / DegreesToRadians;
    case AngleUnits::Mils: return value / MilsPerDegree;
    default: return AngleNaN();
    }
}

double AngleFromDegrees(double degrees, AngleUnit unit)
{
    switch (unit) {
    case AngleUnits::Degrees: return degrees;
    case AngleUnits::Minutes: return degrees * 60.0;
    case AngleUnits::Seconds: return degrees * 3600.0;
    case AngleUnits::Radians: return degrees * DegreesToRadians;
    case AngleUnits::Mils: return degrees * MilsPerDegree;
    default: return AngleNaN();
    }
}

double DegCos(double degrees) { return std::cos(degrees * DegreesToRadians); }
double DegSin(double degrees) { return std::sin(degrees * DegreesToRadians); }

double NormaliseDegrees360(double degrees)
{
    // fmod keeps the sign of its input: 725 gives 5, but -90 stays -90 and needs the added turn to
    // become 270. NaN fails both comparisons and is returned as NaN.
    double r = std::fmod(degrees, 360.0);
    if (r < 0.0) {
        r += 360.0;
        // A tiny negative remainder rounds up to exactly 360.
        if (r == 360.0)
            r -= 360.0;
    }
    return r;
}

// Folds a direction from 0 to 360 into its distance from zero, at most 180: 270 gives 90, and 360
// gives 0.
double AngleMagnitude(double degrees)
{
    if (degrees > 180.0)
        degrees = 360.0 - degrees;
    return NormaliseDegrees360(degrees);
}

bool AngleMagnitudeLess(double a, double b)
{
    return AngleMagnitude(a) < AngleMagnitude(b);
}

std::wstring AngleUnitSymbol(AngleUnit unit)
{
    switch (unit) {
    case AngleUnits::Degrees: return L"\u00B0";
    case AngleUnits::Minutes: return L"'";
    case AngleUnits::Seconds: return L"\"";
    case AngleUnits::Radians: return L"rad";
    case AngleUnits::Mils: return L"\u00B5";
    default: return {};
    }
}

} // namespace pvc
