// Astronomical time scales of a date-time: Delta T, Julian ephemeris
// centuries, Greenwich mean sidereal time.
#include <pvc/DateTime.h>

#include <pvc/Angle.h>

#include <cmath>

namespace pvc {

namespace {

// Delta T in tenths of a second for every even year from 1630 to 2000.
const short kDeltaTTable[] = {
    820, 770, 720, 680, 630, 600, 560, 530, 510, 480, 460, 440, 420, 400, 380, 350, 330, 310, 290, 260,
    240, 220, 200, 180, 160, 140, 120, 110, 100, 90, 80, 70, 70, 70, 70, 70, 70, 80, 80, 90,
    90, 90, 90, 90, 100, 100, 100, 100, 100, 100, 100, 100, 110, 110, 110, 110, 110, 120, 120, 120,
    120, 130, 130, 130, 140, 140, 140, 140, 150, 150, 150, 150, 150, 160, 160, 160, 160, 160, 160, 160,
    160, 150, 150, 140, 130, 131, 125, 122, 120, 120, 120, 120, 120, 120, 119, 116, 110, 102, 92, 82,
    71, 62, 56, 54, 53, 54, 56, 59, 62, 65, 68, 71, 73, 75, 76, 77, 73, 62, 52, 27,
    14, -12, -28, -38, -48, -55, -53, -56, -57, -59, -60, -63, -65, -62, -47, -28, -1, 26, 53, 77,
    104, 133, 160, 182, 202, 211, 224, 235, 238, 243, 240, 239, 239, 237, 240, 243, 253, 262, 273, 282,
    291, 300, 307, 314, 322, 331, 340, 350, 365, 383, 402, 422, 445, 465, 485, 505, 522, 538, 549, 558,
    569, 583, 600, 616, 630, 650,
};
// One entry for each even year: (2000 - 1630) / 2 + 1 = 186. The entry for 2000 is needed because
// DeltaT reads entry i + 1 when it interpolates 1999.
static_assert(sizeof kDeltaTTable / sizeof kDeltaTTable[0] == 186);

constexpr double kJ2000 = 2451545.0;

} // namespace

// The result is in seconds and depends on the UTC year alone, so it is constant within a year.
// From 1630 to 1999 it interpolates the table: 1999 lies halfway between 630 and 650, which gives
// 64.0.
double CDateTime::DeltaT() const
{
    const double y = Year(CTimeZone::Utc(), DaylightModes::Standard);
    const double t = (y - 2000.0) / 100.0;
    if (y < 948.0)
        return 2177.0 + 497.0 * t + 44.1 * t * t;
    if (y >= 1630.0 && y < 2000.0) {
        const double pos = (y - 1630.0) / 2.0;
        const int i = static_cast<int>(pos);
        const double f = pos - i;
        return (kDeltaTTable[i] + (kDeltaTTable[i + 1] - kDeltaTTable[i]) * f) * 0.1;
    }
    double dt = 102.0 + 102.0 * t + 25.3 * t * t;
    // Brings the polynomial down to meet the table: for 2000 it gives 102 - 37 = 65, the table's
    // last value.
    if (y >= 2000.0 && y <= 2010.0)
        dt += 0.37 * (y - 2100.0);
    return dt;
}

double CDateTime::JulianEphemerisCenturies() const
{
    // The factor is 1 / 36525, the days in a Julian century. A null date counts as the J2000 epoch
    // itself.
    const double days = IsNull() ? 0.0 : (m_value + JulianDayOffset - kJ2000) * 2.7378507871321012e-5;
    // Delta T is in seconds, and a century has 36525 * 86400 = 3.15576e9 of them.
    return days + DeltaT() / 3.15576e9;
}

double CDateTime::SiderealTimeGreenwich() const
{
    const double d = m_value + JulianDayOffset - kJ2000;
    const double t = d / 36525.0;
    // The angle is in degrees and grows by a little over one turn a day, so it has to be
    // normalised at the end.
    const double theta = 280.46061837 + 360.98564736629 * d + t * t * (0.000387933 - t * 2.5833118057349522e-8);
    return NormaliseDegrees360(theta);
}

CDateTime CDateTime::FromJulianEphemerisDay(double jd)
{
    double x = jd - JulianDayOffset;
    if (std::isnan(x))
        x = 0.0;
    const CDateTime ut(x);
    // Delta T is taken for the ephemeris day itself, without iterating, and passed on in
    // milliseconds.
    const CDateTime correction = FromDayAndTime(0.0, 0.0, 0.0, 0.0, ut.DeltaT() * 1000.0);
    if (ut.IsNull() || std::isnan(correction.Value()))
        return CDateTime();
    return CDateTime(x - correction.Value());
}

} // namespace pvc
