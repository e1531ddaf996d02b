// A signal frequency held as one double in hertz, with the three units chart
// features give frequencies in. Conversions multiply or divide by an exact
// power of ten; an unknown unit gives NaN in and 0 out.
#pragma once

namespace pvc {

// 0 hertz, 1 kilohertz, 2 megahertz.
using FrequencyUnit = int;

namespace FrequencyUnits {
inline constexpr FrequencyUnit Hertz = 0;
inline constexpr FrequencyUnit Kilohertz = 1;
inline constexpr FrequencyUnit Megahertz = 2;
} // namespace FrequencyUnits

class CFrequency {
public:
    CFrequency() = default;  // 0 Hz
    // value x the unit's factor; NaN for an unknown unit.
    CFrequency(double value, FrequencyUnit unit);

    double GetHertz() const { return m_hertz; }
    // hertz / the unit's factor; 0 for an unknown unit.
    double InUnit(FrequencyUnit unit) const;

private:
    double m_hertz = 0.0;
};

} // namespace pvc
