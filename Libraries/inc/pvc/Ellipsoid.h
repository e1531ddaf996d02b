// The WGS84 ellipsoid as every geodesy computation of the system uses it:
// the two axes, the derived squared eccentricity and axis ratio, and the
// coefficients of the meridian-arc series
//   M(phi) = a (A0 phi - A2 sin 2phi + A4 sin 4phi - A6 sin 6phi),
// which agrees with the exact arc to about a millimetre. Also the
// table of 1e-7-degree longitude units per nautical mile by latitude band,
// used to grow a rectangle around a position.
#pragma once

#include <cstdint>

namespace pvc {

struct SEllipsoid {
    double a;   // semi-major axis, metres
    double b;   // semi-minor axis, metres
    double e2;  // (a - b)(a + b) / a^2
    double k;   // b / a
    double f;   // (a - b) / a
    double A0, A2, A4, A6;
};

// Derived values in the nested form the meridian arc and its inverse expect.
// Evaluated by the compiler, so they exist before any code runs.
constexpr SEllipsoid MakeEllipsoid(double a, double b)
{
    const double e2 = (a - b) * (a + b) / (a * a);
    SEllipsoid el{};
    el.a = a;
    el.b = b;
    el.e2 = e2;
    el.k = b / a;
    el.f = (a - b) / a;
    el.A0 = 1.0 - ((5.0 / 256.0 * e2 + 3.0 / 64.0) * e2 + 0.25) * e2;
    el.A2 = 3.0 / 8.0 * e2 * (1.0 + (0.25 + 15.0 / 128.0 * e2) * e2);
    el.A4 = 15.0 / 256.0 * e2 * e2 * (1.0 + 0.75 * e2);
    el.A6 = 35.0 / 3072.0 * e2 * e2 * e2;
    return el;
}

inline constexpr SEllipsoid EllipsoidWGS84 = MakeEllipsoid(6378137.0, 6356752.3142);

// Entry k (0..80) = 10,000,000 / (60 cos((k + 1) degrees)), truncated: the
// longitude units in one nautical mile east-west at the upper latitude of the
// one-degree band k. A band outside 0..80 answers the nearest band's entry.
inline constexpr int LonUnitsBands = 81;
int32_t LonUnitsPerNauticalMile(int band);

} // namespace pvc
