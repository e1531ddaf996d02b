#include <pvc/Brg.h>

namespace pvc {

CBrg::CBrg(double degrees) : m_degrees(NormaliseDegrees360(degrees)) {}

CBrg CBrg::Normalise(double value, AngleUnit unit)
{
    return CBrg(AngleToDegrees(value, unit));
}

double CBrg::InUnit(AngleUnit unit) const
{
    return AngleFromDegrees(m_degrees, unit);
}

CBrg CBrg::Reverse() const
{
    return CBrg(NormaliseDegrees360(360.0 - m_degrees));
}

CBrg& CBrg::operator+=(double degrees)
{
    m_degrees = NormaliseDegrees360(m_degrees + degrees);
    return *this;
}

CBrg& CBrg::operator-=(const CBrg& other)
{
    const double v = m_degrees < other.m_degrees ? m_degrees + 360.0 : m_degrees;
    m_degrees = NormaliseDegrees360(v - other.m_degrees);
    return *this;
}

std::wstring BearingReferenceLetter(BearingReference reference)
{
    switch (reference) {
    case BearingReference::True: return L"T";
    case BearingReference::Magnetic: return L"M";
    case BearingReference::Compass: return L"C";
    default: return {};
    }
}

} // namespace pvc
