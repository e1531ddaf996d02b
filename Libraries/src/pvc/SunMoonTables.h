// Coefficient tables of the sun and moon series (SunMoon.cpp).
#pragma once

#include <pvc/DateTime.h>

#include <numbers>

namespace pvc::sunmoon {

inline constexpr double RadPerDeg = std::numbers::pi / 180.0;

double SinD(double deg);
double CosD(double deg);
// Azimuth from north through east and geometric altitude from an hour
// angle, declination and latitude, degrees.
double AzimuthFrom(double hDeg, double decDeg, double latDeg);
double GeometricAltitude(double hDeg, double decDeg, double latDeg);
// The UTC instant of a JDE given as centuries from J2000.0.
CDateTime InstantOfCenturies(double t);

// One row of the moon's longitude and distance series: multiples of D, M,
// M' and F; Σl in 1e-6 degree (sine), Σr in metres (cosine).
struct SMoonLrTerm {
    signed char d, m, mp, f;
    int l, r;
};
// One row of the moon's latitude series: multiples and Σb in 1e-6 degree.
struct SMoonBTerm {
    signed char d, m, mp, f;
    int b;
};
// One row of the nutation series: multiples of D, M, M', F and Ω; Δψ
// (sine) and Δε (cosine) in 0.0001" with their rates per century.
struct SNutationTerm {
    signed char d, m, mp, f, om;
    double psi, psiT, eps, epsT;
};
// One correction term of a phase: coefficient in days, the power of E and
// the multiples of M, M', F and Ω in the sine's argument.
struct SPhaseTerm {
    double c;
    signed char e, m, mp, f, om;
};
// One additional phase term: c sin(a0 + a1 k + a2 t²).
struct SPhaseExtraTerm {
    double a0, a1, a2, c;
};

inline constexpr int MoonLrTermCount = 60;
inline constexpr int MoonBTermCount = 60;
inline constexpr int NutationTermCount = 63;
inline constexpr int PhaseTermCount = 25;
inline constexpr int PhaseExtraTermCount = 14;

extern const SMoonLrTerm MoonLrTerms[MoonLrTermCount];
extern const SMoonBTerm MoonBTerms[MoonBTermCount];
extern const SNutationTerm NutationTerms[NutationTermCount];
extern const SPhaseTerm NewMoonTerms[PhaseTermCount];
extern const SPhaseTerm FullMoonTerms[PhaseTermCount];
extern const SPhaseTerm QuarterTerms[PhaseTermCount];
extern const SPhaseExtraTerm PhaseExtraTerms[PhaseExtraTermCount];

} // namespace pvc::sunmoon
