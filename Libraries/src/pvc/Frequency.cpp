/*
 * Keeps a frequency in hertz and converts it on the way in and out. An unknown unit has the factor
 * 0, which both users test for: construction then stores NaN, and InUnit returns 0 instead of
 * dividing by zero.
 */
#include <pvc/Frequency.h>

#include <limits>

namespace pvc {

namespace {

// Hertz per unit; 0 for an unknown unit.
double HertzPerUnit(FrequencyUnit unit)
{
    switch (unit) {
    case FrequencyUnits::Hertz: return 1.0;
    case FrequencyUnits::Kilohertz: return 1000.0;
    case FrequencyUnits::Megahertz: return 1000000.0;
    default: return 0.0;
    }
}

} // namespace

CFrequency::CFrequency(double value, FrequencyUnit unit)
{
    const double factor = HertzPerUnit(unit);
    m_hertz = factor == 0.0 ? std::numeric_limits<double>::quiet_NaN() : value * factor;
}

double CFrequency::InUnit(FrequencyUnit unit) const
{
    const double factor = HertzPerUnit(unit);
    return factor == 0.0 ? 0.0 : m_hertz / factor;
}

} // namespace pvc
