/*
 * Converts distances, speeds and surface areas between units, holding each as a single value in
 * metres, metres per second or square metres. Constructors multiply by the unit's factor and
 * InUnit divides by the same one. The unit is the index into the factor table, so it is range
 * checked before each lookup, and an unknown unit constructs a NaN value.
 */
#include <pvc/Distance.h>

#include <pvc/Angle.h>

#include <env/ContextScope.h>

#include <cmath>
#include <algorithm>
#include <limits>

namespace pvc {

namespace {

// The row's position is the DistanceUnit value, so rows must stay in the order of those constants.
// The name is translated before it is shown; the abbreviation is used as it stands.
struct SDistanceUnitRow {
    const wchar_t* name;
    const wchar_t* abbreviation;
    double metres;
};

// The factors are the exact doubles used both ways (cables and feet carry
// the rounding of their products on purpose).
const SDistanceUnitRow kDistanceUnits[DistanceUnits::Count] = {
    {L"Kilometres", L"km", 1000.0},
    {L"Nautical miles", L"nM", 1852.0},
    {L"Statute miles", L"mile", 1609.344},
    {L"Data miles", L"dm", 1828.8},
    {L"Cables", L"ca", 185.20000000000002},
    {L"Metres", L"m", 1.0},
    {L"Yards", L"yd", 0.9144},
    {L"Feet", L"ft", 0.30479999999999996},
    {L"Inches", L"\"", 0.0254},
    {L"Fathoms", L"f", 1.8288},
    {L"Millimetres", L"mm", 0.001},
    {L"Centimetres", L"cm", 0.01},
};

// Indexed by SpeedUnit. The length must agree with the bound in MetresPerSecondPerUnit.
const double kSpeedFactors[] = {0.2777777777777778, 0.5144444444444445, 0.44704, 1.0, 0.30479999999999996, 0.01};
// Squares of the length factors, indexed by AreaUnit: 1852 * 1852 = 3429904. The length must agree
// with the bound in SquareMetresPerUnit.
const double kAreaFactors[] = {1000000.0, 3429904.0, 2589988.110336, 3344509.44,
                               1.0, 0.83612736, 0.09290303999999998, 6.4516e-4};

// Unit name and line that identify the unit names to the text hook.
constexpr const wchar_t* kUnitName = L"Distance";
constexpr int kUnitNameLine = 93;

bool ValidDistanceUnit(DistanceUnit u) { return u >= 0 && u < DistanceUnits::Count; }

} // namespace

double CDistance::MetresPerUnit(DistanceUnit unit)
{
    return ValidDistanceUnit(unit) ? kDistanceUnits[unit].metres : AngleNaN();
}

CDistance::CDistance(double value, DistanceUnit unit) : m_metres(value * MetresPerUnit(unit)) {}

CDistance CDistance::Metres(double metres)
{
    CDistance d;
    d.m_metres = metres;
    return d;
}

CDistance CDistance::NaN()
{
    return Metres(AngleNaN());
}

double CDistance::InUnit(DistanceUnit unit) const
{
    // An unknown unit reads as 0 here, although constructing with one gives NaN.
    return ValidDistanceUnit(unit) ? m_metres / kDistanceUnits[unit].metres : 0.0;
}

// Returns the difference as a whole number of tolerances, rounded toward zero, so distances less
// than one tolerance apart compare equal. With 10 m, 7.5 m and a tolerance of 1 m the result is 2;
// with 3 m it is 0. NaN sorts below every number.
int CDistance::Compare(const CDistance& a, const CDistance& b, const CDistance& tolerance)
{
    if (a.IsNaN())
        return b.IsNaN() ? 0 : -1;
    if (b.IsNaN())
        return 1;
    const double q = (a.m_metres - b.m_metres) / tolerance.m_metres;
    constexpr double kMax = 2147483647.0;
    // Limited before the cast, since a tiny or zero tolerance can give a quotient no int can hold.
    if (q >= 0.0)
        return static_cast<int>(std::min(q, kMax));
    if (q < 0.0)
        return -static_cast<int>(std::min(-q, kMax));
    return 0;  // NaN quotient (zero tolerance on equal values)
}

std::wstring CDistance::UnitName(DistanceUnit unit)
{
    if (!ValidDistanceUnit(unit))
        return {};
    return env::TranslateText(kDistanceUnits[unit].name, kUnitName, kUnitNameLine);
}

std::wstring CDistance::UnitAbbreviation(DistanceUnit unit)
{
    return ValidDistanceUnit(unit) ? kDistanceUnits[unit].abbreviation : L"";
}

double CSpeed::MetresPerSecondPerUnit(SpeedUnit unit)
{
    return unit >= 0 && unit < 6 ? kSpeedFactors[unit] : AngleNaN();
}

CSpeed::CSpeed(double value, SpeedUnit unit) : m_mps(value * MetresPerSecondPerUnit(unit)) {}

CSpeed CSpeed::MetresPerSecond(double v)
{
    CSpeed s;
    s.m_mps = v;
    return s;
}

double CSpeed::InUnit(SpeedUnit unit) const
{
    // An unknown unit makes the divisor NaN and so the result, unlike CDistance::InUnit.
    return m_mps / MetresPerSecondPerUnit(unit);
}

double CSurfaceArea::SquareMetresPerUnit(AreaUnit unit)
{
    return unit >= 0 && unit < 8 ? kAreaFactors[unit] : AngleNaN();
}

CSurfaceArea::CSurfaceArea(double value, AreaUnit unit) : m_m2(value * SquareMetresPerUnit(unit)) {}

double CSurfaceArea::InUnit(AreaUnit unit) const
{
    return m_m2 / SquareMetresPerUnit(unit);
}

} // namespace pvc
