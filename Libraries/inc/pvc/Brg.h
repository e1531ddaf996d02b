// Bearings: an angle in degrees kept within [0, 360), 0 north, clockwise.
// Every sum and difference is normalised again, so a bearing can never read
// 360 or a negative value. Also names the north a bearing refers to.
#pragma once

#include <pvc/Angle.h>

#include <string>

namespace pvc {

class CBrg {
public:
    CBrg() = default;
    // Takes degrees and normalises them.
    explicit CBrg(double degrees);

    static CBrg Normalise(double value, AngleUnit unit);

    double Degrees() const { return m_degrees; }
    double InUnit(AngleUnit unit) const;
    double Cos() const { return DegCos(m_degrees); }
    double Sin() const { return DegSin(m_degrees); }

    CBrg Reverse() const;

    CBrg& operator+=(double degrees);
    CBrg& operator-=(const CBrg& other);
    friend CBrg operator+(CBrg a, double degrees) { return a += degrees; }
    friend CBrg operator-(CBrg a, const CBrg& b) { return a -= b; }
    friend bool operator==(const CBrg& a, const CBrg& b) { return a.m_degrees == b.m_degrees; }

private:
    double m_degrees = 0.0;
};

// The north a bearing refers to.
enum class BearingReference : int { True = 0, Magnetic = 1, Compass = 2, None = 3 };

// "T", "M", "C" through the text hook; empty for None or anything else.
std::wstring BearingReferenceLetter(BearingReference reference);

} // namespace pvc
