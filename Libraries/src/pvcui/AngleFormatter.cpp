/*
 * Rounds an angle to a whole number of steps and splits it into sign, degrees, minutes and
 * seconds, for plain text or for an input field's parts. The rounding comes first and the split
 * works on whole seconds, so a part can't show 60 by rounding up. Layout, ValueToParts and Format
 * have to agree on which parts a step size shows.
 */
#include <pvcui/AngleFormatter.h>

#include <pvcui/MultiWordFormat.h>

#include "FormatSteps.h"

#include <cmath>
#include <cstdlib>

namespace pvcui {

using detail::AtLeastOne;
using detail::kSecondsPerCircle;
using detail::OrZero;

// Counts steps, rounds halves away from zero and returns the count times unit. 1.5 degrees with
// unit 60 and 21600 steps is 90 steps, so 5400. Whole turns are kept, not folded away.
int32_t QuantiseAngle(double degrees, int32_t unit, int32_t stepsPerCircle)
{
    const double x = stepsPerCircle * degrees / 360.0;
    if (std::isnan(x))
        return 0;
    // Limited so that the product stays inside 32 bits.
    double c = std::trunc(x >= 0.0 ? x + 0.5 : x - 0.5);
    // The bound is the same on both sides, so the result is never INT32_MIN and callers can take
    // std::abs of it.
    const double limit = static_cast<double>(INT32_MAX) / (unit > 0 ? unit : 1);
    c = std::fmax(-limit, std::fmin(limit, c));
    return static_cast<int32_t>(c) * unit;
}

std::wstring AngleSignText(bool negative)
{
    return negative ? L"-" : L"+";
}

std::wstring AngleUnitText(int index)
{
    switch (index) {
    case 0: return L"\u00B0";
    case 1: return L"'";
    case 2: return L"\"";
    case 3: return L"rad";
    case 4: return L"\u00B5";
    default: return {};
    }
}

int32_t CAngleFormatter::RoundToStep(double v, int32_t step, int32_t stepsPerCircle)
{
    return QuantiseAngle(v, step, stepsPerCircle);
}

std::wstring CAngleFormatter::SignText(bool negative)
{
    return AngleSignText(negative);
}

std::wstring CAngleFormatter::SymbolText(int index)
{
    return index >= 0 && index <= 2 ? AngleUnitText(index) : std::wstring();
}

// The rounding relies on the step dividing the circle evenly; only then do m_stepsPerCircle steps
// make up a full turn.
CAngleFmtSeconds::CAngleFmtSeconds(int seconds, bool omitZeroDegrees)
    : m_step(AtLeastOne(seconds)), m_stepsPerCircle(kSecondsPerCircle / m_step), m_omitZeroDegrees(omitZeroDegrees ? 1 : 0)
{
}

// Multiplied in 64 bits so that a large degree count can't overflow before AtLeastOne sees it.
CAngleFmtDegs::CAngleFmtDegs(int degrees) : CAngleFmtSeconds(AtLeastOne(static_cast<int64_t>(degrees) * 3600)) {}

void CAngleFmtSeconds::Layout(CA& words) const
{
    words.AddPart(Sign, false, false);
    words.AddText(LiteralText, L" ");
    words.AddPart(Degrees, true, false);
    words.AddText(LiteralText, SymbolText(0));
    if (m_step < 3600) {
        words.AddText(LiteralText, L" ");
        words.AddPart(Minutes, true, false);
        words.AddText(LiteralText, SymbolText(1));
    }
    if (m_step < 60) {
        words.AddText(LiteralText, L" ");
        words.AddPart(Seconds, true, false);
        words.AddText(LiteralText, SymbolText(2));
    }
}

bool CAngleFmtSeconds::ValueToParts(CParts& parts, const double& degrees) const
{
    int32_t s = RoundToStep(degrees, m_step, m_stepsPerCircle);
    // The sign comes from the rounded value, so a small negative angle that rounds to zero counts
    // as positive. With a step of 60, -1.51 degrees becomes -5460 seconds: negative, 1 degree, 31
    // minutes.
    parts[Sign] = s < 0 ? 1 : 0;
    s = std::abs(s);
    parts[Degrees] = s / 3600;
    if (m_step < 3600)
        parts[Minutes] = (s % 3600) / 60;
    if (m_step < 60)
        parts[Seconds] = s % 60;
    return true;
}

bool CAngleFmtSeconds::PartsToValue(double& degrees, const CParts& parts) const
{
    int64_t s = OrZero(parts[Degrees]) * 3600 + OrZero(parts[Minutes]) * 60 + OrZero(parts[Seconds]);
    if (parts[Sign] != 0)
        s = -s;
    degrees = static_cast<double>(s) / 3600.0;
    return true;
}

std::wstring& CAngleFmtSeconds::Format(std::wstring& text, const double& degrees) const
{
    CParts parts;
    ValueToParts(parts, degrees);
    text = SignText(parts[Sign] != 0);
    // Only the degrees are dropped, never the sign, so a zero-degree angle can read + 05' 30".
    if (!(m_omitZeroDegrees != 0 && parts[Degrees] == 0))
        text += FormatZeroPadded(parts[Degrees], 1) + SymbolText(0);
    if (parts.IsSet(Minutes))
        text += L" " + FormatZeroPadded(parts[Minutes], 2) + SymbolText(1);
    if (parts.IsSet(Seconds))
        text += L" " + FormatZeroPadded(parts[Seconds], 2) + SymbolText(2);
    return text;
}

std::wstring& FormatAngle(const double& degrees, std::wstring& text, const CAngleFormatter& formatter)
{
    return formatter.Format(text, degrees);
}

} // namespace pvcui
