/*
 * Keeps a bearing as degrees from 0 up to but not including 360; the constructor and the operators
 * normalise again after each calculation.
 */
#include <pvc/Brg.h>

#include <env/ContextScope.h>

namespace {
// Unit name and line that identify the letters to the text hook.
constexpr const wchar_t* kUnitName = L"Brg";
constexpr int kLetterLine = 52;
} // namespace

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

// Mirrors the bearing about zero: 30 becomes 330, and 0 becomes 360, which normalises back to 0.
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
    // Adding a turn first keeps the difference from going negative: 10 minus 350 is computed as
    // 370 - 350 = 20.
    const double v = m_degrees < other.m_degrees ? m_degrees + 360.0 : m_degrees;
    m_degrees = NormaliseDegrees360(v - other.m_degrees);
    return *this;
}

std::wstring BearingReferenceLetter(BearingReference reference)
{
    const wchar_t* letter = nullptr;
    switch (reference) {
    case BearingReference::True: letter = L"T"; break;
    case BearingReference::Magnetic: letter = L"M"; break;
    case BearingReference::Compass: letter = L"C"; break;
    // An unknown reference gives empty text and is not passed to the translation.
    default: return {};
    }
    return env::TranslateText(letter, kUnitName, kLetterLine);
}

} // namespace pvc
