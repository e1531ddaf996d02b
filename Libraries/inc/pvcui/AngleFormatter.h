// Signed angles for users (not bearings): the sign always in front, then
// degrees, or degrees, minutes and seconds, rounded half away from zero to a
// step of whole seconds of arc: +23°, -7°, +12° 20' 42". The angle is never
// folded into a half circle or wrapped at a full one (370° stays 370°).
// Formatters are immutable and may be shared.
#pragma once

#include <mfcx/MultiWordFormatter.h>

#include <cstdint>
#include <string>

namespace pvcui {

class CAngleFormatter : public mfcx::CMultiWordFormatter {
public:
    enum PartType : int32_t { Degrees = 155, Minutes = 156, Seconds = 157, Sign = 159, LiteralText = 161 };
    using CParts = CPartsOfValue<PartType, 155, 161>;

    virtual void Layout(CA& words) const = 0;
    virtual bool ValueToParts(CParts& parts, const double& degrees) const = 0;
    virtual bool PartsToValue(double& degrees, const CParts& parts) const = 0;
    virtual std::wstring& Format(std::wstring& text, const double& degrees) const = 0;

    // v (degrees) as a whole number of steps, times the step.
    static int32_t RoundToStep(double v, int32_t step, int32_t stepsPerCircle);
    static std::wstring SignText(bool negative);
    // 0 "°", 1 "'", 2 '"'.
    static std::wstring SymbolText(int index);
};

// A step of whole seconds of arc.
class CAngleFmtSeconds : public CAngleFormatter {
public:
    // seconds below 1 count as 1.
    explicit CAngleFmtSeconds(int seconds, bool omitZeroDegrees = false);

    void Layout(CA& words) const override;
    bool ValueToParts(CParts& parts, const double& degrees) const override;
    bool PartsToValue(double& degrees, const CParts& parts) const override;
    std::wstring& Format(std::wstring& text, const double& degrees) const override;

    int32_t SecondsPerStep() const { return m_step; }
    int32_t StepsPerCircle() const { return m_stepsPerCircle; }

private:
    int32_t m_step;
    int32_t m_stepsPerCircle;
    int32_t m_omitZeroDegrees;
};

// A step of whole degrees (0 or less: one second).
class CAngleFmtDegs : public CAngleFmtSeconds {
public:
    explicit CAngleFmtDegs(int degrees);
};

std::wstring& FormatAngle(const double& degrees, std::wstring& text, const CAngleFormatter& formatter);

// The shared pieces: x = steps * a / 360 rounded half away from zero, times unit.
int32_t QuantiseAngle(double degrees, int32_t unit, int32_t stepsPerCircle);
std::wstring AngleSignText(bool negative);
// 0 "°", 1 "'", 2 '"', 3 "rad", 4 "µ"; empty for any other index.
std::wstring AngleUnitText(int index);

} // namespace pvcui
