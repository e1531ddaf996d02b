// Sun and moon positions, nutation, phases and events. The positions are
// checked against the worked examples of Meeus, Astronomical Algorithms
// (2nd edition example numbers), computed from the example's dynamical
// time, and over a grid of dates against PyMeeus; the events against
// PyEphem, and the moon's over a year north of the Arctic Circle against
// PyMeeus's full lunar series.
#include <pvc/SunMoon.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <algorithm>
#include <set>
#include <tuple>

using namespace pvc;

namespace {

constexpr double J2000 = 2451545.0;
constexpr double KmPerAu = 149597869.4;   // the astronomical unit of the series
double CenturiesOfJde(double jde) { return (jde - J2000) / 36525.0; }
double Arcseconds(double degrees) { return degrees * 3600.0; }
double Jde(const CDateTime& t) { return t.Value() + JulianDayOffset + t.DeltaT() / 86400.0; }

} // namespace

// Example 22.a: 1987 April 10, 0h TD.
TEST(SunMoon, NutationAndObliquity)
{
    const CNutation n(CenturiesOfJde(2446895.5));
    EXPECT_NEAR(Arcseconds(n.Longitude()), -3.788, 0.002);
    EXPECT_NEAR(Arcseconds(n.Obliquity()), 9.443, 0.002);
    EXPECT_NEAR(Arcseconds(n.TrueObliquity()), (23.0 * 60.0 + 26.0) * 60.0 + 36.850, 0.002);
}

// Example 25.a: 1992 October 13, 0h TD.
TEST(SunMoon, ApparentSun)
{
    const double t = CenturiesOfJde(2448908.5);
    const SRaDec p = SunRightAscensionDeclination(t);
    EXPECT_NEAR(p.ra, 198.38083, 0.00002);
    EXPECT_NEAR(p.dec, 360.0 - 7.78507, 0.00002);
    EXPECT_NEAR(SunDistance(t).GetMetres() / 1000.0 / 149597869.4, 0.99766, 0.00002);
    // The geometric sun differs by aberration and nutation only.
    const SRaDec g = SunGeometricRightAscensionDeclination(t);
    EXPECT_GT(std::fabs(g.ra - p.ra), 0.0005);
    EXPECT_LT(std::fabs(g.ra - p.ra), 0.02);
}

// Example 47.a: 1992 April 12, 0h TD. The first-edition mean elements move
// the longitude by about 0.000005 degree.
TEST(SunMoon, MoonPosition)
{
    const CMoonPosition moon(CenturiesOfJde(2448724.5));
    EXPECT_NEAR(moon.Longitude(), 133.162655, 0.00002);
    EXPECT_NEAR(moon.Latitude(), -3.229126, 0.00002);
    EXPECT_NEAR(moon.DistanceKm(), 368409.7, 0.1);
    EXPECT_NEAR(moon.HorizontalParallax(), 0.991990, 0.00002);
    const SRaDec p = moon.RightAscensionDeclination();
    EXPECT_NEAR(p.ra, 134.688470, 0.00002);
    EXPECT_NEAR(p.dec, 13.768368, 0.00002);
    EXPECT_NEAR(moon.StandardAltitude(), 0.7275 * 0.991990 - 0.5666667, 0.00002);
}

// Example 48.a: the same instant.
TEST(SunMoon, MoonIllumination)
{
    const SIllumination i = CMoonPosition(CenturiesOfJde(2448724.5)).Illumination();
    EXPECT_NEAR(i.fraction, 0.6786, 0.0001);
    EXPECT_NEAR(i.brightLimb, 285.0, 0.1);
}

// Examples 49.a (new moon of February 1977) and 49.b (last quarter of
// January 2044). The first-edition constants move them by about 0.00001 day.
TEST(SunMoon, PhaseInstants)
{
    EXPECT_NEAR(MoonPhaseJde(-283.0, MoonPhaseKinds::NewMoon), 2443192.65118, 0.00003);
    EXPECT_NEAR(MoonPhaseJde(544.75, MoonPhaseKinds::LastQuarter), 2467636.49186, 0.00003);
    // The instant is the JDE less Delta T.
    const CMoonPhase p = MoonPhaseInstant(-283.0, MoonPhaseKinds::NewMoon);
    EXPECT_EQ(p.kind, MoonPhaseKinds::NewMoon);
    EXPECT_NEAR(Jde(p.time), 2443192.65118, 0.00003);
}

TEST(SunMoon, RefractionStaysFiniteBelowTheHorizon)
{
    // -5.11 is the formula's pole and it grows without bound near -5.17:
    // under -1 degree nothing is added.
    for (double h : {-5.11, -5.17, -1.0001, -30.0, -90.0}) {
        const double a = AltitudeWithRefraction(h);
        EXPECT_TRUE(std::isfinite(a)) << h;
        EXPECT_DOUBLE_EQ(a, h) << h;
    }
    // At the horizon about 29', at -1 degree about 39'; at the zenith nothing.
    EXPECT_NEAR(AltitudeWithRefraction(0.0), 28.98 / 60.0, 0.005);
    EXPECT_NEAR(AltitudeWithRefraction(-1.0) + 1.0, 38.8 / 60.0, 0.005);
    EXPECT_NEAR(AltitudeWithRefraction(90.0), 90.0, 0.0001);
}

TEST(SunMoon, HorizontalCoordinates)
{
    const CDateTime instant = CDateTime::FromUtcFields(1992, 10, 13);
    const double theta = instant.SiderealTimeGreenwich();
    const CGeoPoint equator(0.0, 0.0);
    // A star on the meridian at declination -20 seen from the equator:
    // due south, 70 degrees up.
    SAzAlt h = EquatorialToHorizontal(theta, -20.0, instant, equator);
    EXPECT_NEAR(h.azimuth, 180.0, 1e-9);
    EXPECT_NEAR(h.altitude, AltitudeWithRefraction(70.0), 1e-9);
    // Six hours east of the meridian on the celestial equator: due east on
    // the horizon.
    h = EquatorialToHorizontal(Reduce360(theta + 90.0), 0.0, instant, equator);
    EXPECT_NEAR(h.azimuth, 90.0, 1e-9);
    EXPECT_NEAR(h.altitude, AltitudeWithRefraction(0.0), 1e-9);
    // The parallactic angle on the meridian is 0; east of it negative.
    const CGeoPoint north(50.0, 0.0);
    EXPECT_NEAR(ParallacticAngle(theta, 10.0, instant, north), 0.0, 1e-9);
    EXPECT_LT(ParallacticAngle(Reduce360(theta + 30.0), 10.0, instant, north), 0.0);
    // The moon and the sun at an instant of centuries go the same way.
    const double t = CenturiesOfJde(2448724.5);
    const CMoonPosition moon(t);
    const SRaDec p = moon.RightAscensionDeclination();
    const CDateTime at = CDateTime::FromJulianEphemerisDay(2448724.5);
    const SAzAlt a = moon.AzimuthAltitude(north), b = EquatorialToHorizontal(p.ra, p.dec, at, north);
    EXPECT_DOUBLE_EQ(a.azimuth, b.azimuth);
    EXPECT_DOUBLE_EQ(a.altitude, b.altitude);
    EXPECT_DOUBLE_EQ(moon.ParallacticAngle(north), ParallacticAngle(p.ra, p.dec, at, north));
    const SRaDec s = SunRightAscensionDeclination(t);
    const SAzAlt c = SunAzimuthAltitude(t, north), d = EquatorialToHorizontal(s.ra, s.dec, at, north);
    EXPECT_DOUBLE_EQ(c.azimuth, d.azimuth);
    EXPECT_DOUBLE_EQ(c.altitude, d.altitude);
}

TEST(SunMoon, StandardAltitudes)
{
    namespace K = AstroEventKinds;
    EXPECT_EQ(StandardAltitude(K::NauticalSunRise), -12.0);
    EXPECT_EQ(StandardAltitude(K::NauticalSunSet), -12.0);
    EXPECT_EQ(StandardAltitude(K::CivilSunRise), -6.0);
    EXPECT_EQ(StandardAltitude(K::CivilSunSet), -6.0);
    EXPECT_EQ(StandardAltitude(K::StandardSunRise), -0.833);
    EXPECT_EQ(StandardAltitude(K::StandardSunSet), -0.833);
    EXPECT_EQ(StandardAltitude(K::SolarTransit), 90.0);
    EXPECT_TRUE(std::isnan(StandardAltitude(K::MoonRise)));
}

namespace {

struct EventRow {
    double lat, lon;
    int year, month, day;
    AstroEventGroup group;
    AstroEventKind kind;
    double hours;   // after 0h UTC of the day
};

// Made with PyEphem 4.1.4 (Debian python3-ephem) by
//   o = ephem.Observer(); o.lat, o.lon = lat, lon; o.pressure = 0
//   o.horizon = '-0.833' / '-6' / '-12' (use_center=True) for the sun's
//   groups, '-0:34' (upper limb) for the moon; o.date = 0h UTC of the day;
//   o.next_rising(body), o.next_transit(body), o.next_setting(body)
// keeping the events before the next 0h UTC.
const EventRow kPyEphemEvents[] = {
    {50.80, -1.10, 2024, 3, 20, AstroEventGroups::StandardSun, AstroEventKinds::StandardSunRise, 6.104694},
    {50.80, -1.10, 2024, 3, 20, AstroEventGroups::StandardSun, AstroEventKinds::SolarTransit, 12.195111},
    {50.80, -1.10, 2024, 3, 20, AstroEventGroups::StandardSun, AstroEventKinds::StandardSunSet, 18.301902},
    {50.80, -1.10, 2024, 3, 20, AstroEventGroups::CivilTwilight, AstroEventKinds::CivilSunRise, 5.558726},
    {50.80, -1.10, 2024, 3, 20, AstroEventGroups::CivilTwilight, AstroEventKinds::SolarTransit, 12.195111},
    {50.80, -1.10, 2024, 3, 20, AstroEventGroups::CivilTwilight, AstroEventKinds::CivilSunSet, 18.849600},
    {50.80, -1.10, 2024, 3, 20, AstroEventGroups::NauticalTwilight, AstroEventKinds::NauticalSunRise, 4.913900},
    {50.80, -1.10, 2024, 3, 20, AstroEventGroups::NauticalTwilight, AstroEventKinds::SolarTransit, 12.195111},
    {50.80, -1.10, 2024, 3, 20, AstroEventGroups::NauticalTwilight, AstroEventKinds::NauticalSunSet, 19.497119},
    {50.80, -1.10, 2024, 3, 20, AstroEventGroups::Moon, AstroEventKinds::MoonRise, 12.958874},
    {50.80, -1.10, 2024, 3, 20, AstroEventGroups::Moon, AstroEventKinds::LunarTransit, 21.268175},
    {50.80, -1.10, 2024, 3, 20, AstroEventGroups::Moon, AstroEventKinds::MoonSet, 4.933315},
    {50.80, -1.10, 2025, 6, 15, AstroEventGroups::StandardSun, AstroEventKinds::StandardSunRise, 3.841116},
    {50.80, -1.10, 2025, 6, 15, AstroEventGroups::StandardSun, AstroEventKinds::SolarTransit, 12.082537},
    {50.80, -1.10, 2025, 6, 15, AstroEventGroups::StandardSun, AstroEventKinds::StandardSunSet, 20.327074},
    {50.80, -1.10, 2025, 6, 15, AstroEventGroups::CivilTwilight, AstroEventKinds::CivilSunRise, 3.073963},
    {50.80, -1.10, 2025, 6, 15, AstroEventGroups::CivilTwilight, AstroEventKinds::SolarTransit, 12.082537},
    {50.80, -1.10, 2025, 6, 15, AstroEventGroups::CivilTwilight, AstroEventKinds::CivilSunSet, 21.095315},
    {50.80, -1.10, 2025, 6, 15, AstroEventGroups::NauticalTwilight, AstroEventKinds::NauticalSunRise, 1.918505},
    {50.80, -1.10, 2025, 6, 15, AstroEventGroups::NauticalTwilight, AstroEventKinds::SolarTransit, 12.082537},
    {50.80, -1.10, 2025, 6, 15, AstroEventGroups::NauticalTwilight, AstroEventKinds::NauticalSunSet, 22.254175},
    {50.80, -1.10, 2025, 6, 15, AstroEventGroups::Moon, AstroEventKinds::MoonRise, 23.504171},
    {50.80, -1.10, 2025, 6, 15, AstroEventGroups::Moon, AstroEventKinds::LunarTransit, 3.306232},
    {50.80, -1.10, 2025, 6, 15, AstroEventGroups::Moon, AstroEventKinds::MoonSet, 7.602581},
    {50.80, -1.10, 2026, 12, 19, AstroEventGroups::StandardSun, AstroEventKinds::StandardSunRise, 8.049386},
    {50.80, -1.10, 2026, 12, 19, AstroEventGroups::StandardSun, AstroEventKinds::SolarTransit, 12.024619},
    {50.80, -1.10, 2026, 12, 19, AstroEventGroups::StandardSun, AstroEventKinds::StandardSunSet, 15.999164},
    {50.80, -1.10, 2026, 12, 19, AstroEventGroups::CivilTwilight, AstroEventKinds::CivilSunRise, 7.391874},
    {50.80, -1.10, 2026, 12, 19, AstroEventGroups::CivilTwilight, AstroEventKinds::SolarTransit, 12.024619},
    {50.80, -1.10, 2026, 12, 19, AstroEventGroups::CivilTwilight, AstroEventKinds::CivilSunSet, 16.656660},
    {50.80, -1.10, 2026, 12, 19, AstroEventGroups::NauticalTwilight, AstroEventKinds::NauticalSunRise, 6.684914},
    {50.80, -1.10, 2026, 12, 19, AstroEventGroups::NauticalTwilight, AstroEventKinds::SolarTransit, 12.024619},
    {50.80, -1.10, 2026, 12, 19, AstroEventGroups::NauticalTwilight, AstroEventKinds::NauticalSunSet, 17.363596},
    {50.80, -1.10, 2026, 12, 19, AstroEventGroups::Moon, AstroEventKinds::MoonRise, 12.475549},
    {50.80, -1.10, 2026, 12, 19, AstroEventGroups::Moon, AstroEventKinds::LunarTransit, 19.901725},
    {50.80, -1.10, 2026, 12, 19, AstroEventGroups::Moon, AstroEventKinds::MoonSet, 2.283080},
    {50.80, -1.10, 2027, 9, 3, AstroEventGroups::StandardSun, AstroEventKinds::StandardSunRise, 5.345799},
    {50.80, -1.10, 2027, 9, 3, AstroEventGroups::StandardSun, AstroEventKinds::SolarTransit, 12.063959},
    {50.80, -1.10, 2027, 9, 3, AstroEventGroups::StandardSun, AstroEventKinds::StandardSunSet, 18.764701},
    {50.80, -1.10, 2027, 9, 3, AstroEventGroups::CivilTwilight, AstroEventKinds::CivilSunRise, 4.776384},
    {50.80, -1.10, 2027, 9, 3, AstroEventGroups::CivilTwilight, AstroEventKinds::SolarTransit, 12.063959},
    {50.80, -1.10, 2027, 9, 3, AstroEventGroups::CivilTwilight, AstroEventKinds::CivilSunSet, 19.331578},
    {50.80, -1.10, 2027, 9, 3, AstroEventGroups::NauticalTwilight, AstroEventKinds::NauticalSunRise, 4.081519},
    {50.80, -1.10, 2027, 9, 3, AstroEventGroups::NauticalTwilight, AstroEventKinds::SolarTransit, 12.063959},
    {50.80, -1.10, 2027, 9, 3, AstroEventGroups::NauticalTwilight, AstroEventKinds::NauticalSunSet, 20.022258},
    {50.80, -1.10, 2027, 9, 3, AstroEventGroups::Moon, AstroEventKinds::MoonRise, 9.099109},
    {50.80, -1.10, 2027, 9, 3, AstroEventGroups::Moon, AstroEventKinds::LunarTransit, 14.339940},
    {50.80, -1.10, 2027, 9, 3, AstroEventGroups::Moon, AstroEventKinds::MoonSet, 19.353370},
    {42.36, -71.06, 2024, 3, 20, AstroEventGroups::StandardSun, AstroEventKinds::StandardSunRise, 10.776766},
    {42.36, -71.06, 2024, 3, 20, AstroEventGroups::StandardSun, AstroEventKinds::SolarTransit, 16.858147},
    {42.36, -71.06, 2024, 3, 20, AstroEventGroups::StandardSun, AstroEventKinds::StandardSunSet, 22.951679},
    {42.36, -71.06, 2024, 3, 20, AstroEventGroups::CivilTwilight, AstroEventKinds::CivilSunRise, 10.310257},
    {42.36, -71.06, 2024, 3, 20, AstroEventGroups::CivilTwilight, AstroEventKinds::SolarTransit, 16.858147},
    {42.36, -71.06, 2024, 3, 20, AstroEventGroups::CivilTwilight, AstroEventKinds::CivilSunSet, 23.419266},
    {42.36, -71.06, 2024, 3, 20, AstroEventGroups::NauticalTwilight, AstroEventKinds::NauticalSunRise, 9.763397},
    {42.36, -71.06, 2024, 3, 20, AstroEventGroups::NauticalTwilight, AstroEventKinds::SolarTransit, 16.858147},
    {42.36, -71.06, 2024, 3, 20, AstroEventGroups::NauticalTwilight, AstroEventKinds::NauticalSunSet, 23.967704},
    {42.36, -71.06, 2024, 3, 20, AstroEventGroups::Moon, AstroEventKinds::MoonRise, 18.420872},
    {42.36, -71.06, 2024, 3, 20, AstroEventGroups::Moon, AstroEventKinds::LunarTransit, 1.296599},
    {42.36, -71.06, 2024, 3, 20, AstroEventGroups::Moon, AstroEventKinds::MoonSet, 9.081720},
    {42.36, -71.06, 2025, 6, 15, AstroEventGroups::StandardSun, AstroEventKinds::StandardSunRise, 9.113418},
    {42.36, -71.06, 2025, 6, 15, AstroEventGroups::StandardSun, AstroEventKinds::SolarTransit, 16.747231},
    {42.36, -71.06, 2025, 6, 15, AstroEventGroups::StandardSun, AstroEventKinds::StandardSunSet, 0.376295},
    {42.36, -71.06, 2025, 6, 15, AstroEventGroups::CivilTwilight, AstroEventKinds::CivilSunRise, 8.534596},
    {42.36, -71.06, 2025, 6, 15, AstroEventGroups::CivilTwilight, AstroEventKinds::SolarTransit, 16.747231},
    {42.36, -71.06, 2025, 6, 15, AstroEventGroups::CivilTwilight, AstroEventKinds::CivilSunSet, 0.955126},
    {42.36, -71.06, 2025, 6, 15, AstroEventGroups::NauticalTwilight, AstroEventKinds::NauticalSunRise, 7.786882},
    {42.36, -71.06, 2025, 6, 15, AstroEventGroups::NauticalTwilight, AstroEventKinds::SolarTransit, 16.747231},
    {42.36, -71.06, 2025, 6, 15, AstroEventGroups::NauticalTwilight, AstroEventKinds::NauticalSunSet, 1.702846},
    {42.36, -71.06, 2025, 6, 15, AstroEventGroups::Moon, AstroEventKinds::MoonRise, 3.380783},
    {42.36, -71.06, 2025, 6, 15, AstroEventGroups::Moon, AstroEventKinds::LunarTransit, 8.132599},
    {42.36, -71.06, 2025, 6, 15, AstroEventGroups::Moon, AstroEventKinds::MoonSet, 13.019833},
    {42.36, -71.06, 2026, 12, 19, AstroEventGroups::StandardSun, AstroEventKinds::StandardSunRise, 12.150809},
    {42.36, -71.06, 2026, 12, 19, AstroEventGroups::StandardSun, AstroEventKinds::SolarTransit, 16.690217},
    {42.36, -71.06, 2026, 12, 19, AstroEventGroups::StandardSun, AstroEventKinds::StandardSunSet, 21.229125},
    {42.36, -71.06, 2026, 12, 19, AstroEventGroups::CivilTwilight, AstroEventKinds::CivilSunRise, 11.617343},
    {42.36, -71.06, 2026, 12, 19, AstroEventGroups::CivilTwilight, AstroEventKinds::SolarTransit, 16.690217},
    {42.36, -71.06, 2026, 12, 19, AstroEventGroups::CivilTwilight, AstroEventKinds::CivilSunSet, 21.762586},
    {42.36, -71.06, 2026, 12, 19, AstroEventGroups::NauticalTwilight, AstroEventKinds::NauticalSunRise, 11.026039},
    {42.36, -71.06, 2026, 12, 19, AstroEventGroups::NauticalTwilight, AstroEventKinds::SolarTransit, 16.690217},
    {42.36, -71.06, 2026, 12, 19, AstroEventGroups::NauticalTwilight, AstroEventKinds::NauticalSunSet, 22.353882},
    {42.36, -71.06, 2026, 12, 19, AstroEventGroups::Moon, AstroEventKinds::MoonRise, 17.540897},
    {42.36, -71.06, 2026, 12, 19, AstroEventGroups::Moon, AstroEventKinds::MoonSet, 6.915835},
    {42.36, -71.06, 2027, 9, 3, AstroEventGroups::StandardSun, AstroEventKinds::StandardSunRise, 10.189266},
    {42.36, -71.06, 2027, 9, 3, AstroEventGroups::StandardSun, AstroEventKinds::SolarTransit, 16.726903},
    {42.36, -71.06, 2027, 9, 3, AstroEventGroups::StandardSun, AstroEventKinds::StandardSunSet, 23.252013},
    {42.36, -71.06, 2027, 9, 3, AstroEventGroups::CivilTwilight, AstroEventKinds::CivilSunRise, 9.709394},
    {42.36, -71.06, 2027, 9, 3, AstroEventGroups::CivilTwilight, AstroEventKinds::SolarTransit, 16.726903},
    {42.36, -71.06, 2027, 9, 3, AstroEventGroups::CivilTwilight, AstroEventKinds::CivilSunSet, 23.730377},
    {42.36, -71.06, 2027, 9, 3, AstroEventGroups::NauticalTwilight, AstroEventKinds::NauticalSunRise, 9.136166},
    {42.36, -71.06, 2027, 9, 3, AstroEventGroups::NauticalTwilight, AstroEventKinds::SolarTransit, 16.726903},
    {42.36, -71.06, 2027, 9, 3, AstroEventGroups::NauticalTwilight, AstroEventKinds::NauticalSunSet, 0.332521},
    {42.36, -71.06, 2027, 9, 3, AstroEventGroups::Moon, AstroEventKinds::MoonRise, 13.752070},
    {42.36, -71.06, 2027, 9, 3, AstroEventGroups::Moon, AstroEventKinds::LunarTransit, 19.166544},
    {-33.86, 151.21, 2024, 3, 20, AstroEventGroups::StandardSun, AstroEventKinds::StandardSunRise, 19.985250},
    {-33.86, 151.21, 2024, 3, 20, AstroEventGroups::StandardSun, AstroEventKinds::SolarTransit, 2.043204},
    {-33.86, 151.21, 2024, 3, 20, AstroEventGroups::StandardSun, AstroEventKinds::StandardSunSet, 8.104940},
    {-33.86, 151.21, 2024, 3, 20, AstroEventGroups::CivilTwilight, AstroEventKinds::CivilSunRise, 19.569901},
    {-33.86, 151.21, 2024, 3, 20, AstroEventGroups::CivilTwilight, AstroEventKinds::SolarTransit, 2.043204},
    {-33.86, 151.21, 2024, 3, 20, AstroEventGroups::CivilTwilight, AstroEventKinds::CivilSunSet, 8.519735},
    {-33.86, 151.21, 2024, 3, 20, AstroEventGroups::NauticalTwilight, AstroEventKinds::NauticalSunRise, 19.085372},
    {-33.86, 151.21, 2024, 3, 20, AstroEventGroups::NauticalTwilight, AstroEventKinds::SolarTransit, 2.043204},
    {-33.86, 151.21, 2024, 3, 20, AstroEventGroups::NauticalTwilight, AstroEventKinds::NauticalSunSet, 9.003723},
    {-33.86, 151.21, 2024, 3, 20, AstroEventGroups::Moon, AstroEventKinds::MoonRise, 5.780159},
    {-33.86, 151.21, 2024, 3, 20, AstroEventGroups::Moon, AstroEventKinds::LunarTransit, 10.785180},
    {-33.86, 151.21, 2024, 3, 20, AstroEventGroups::Moon, AstroEventKinds::MoonSet, 15.873502},
    {-33.86, 151.21, 2025, 6, 15, AstroEventGroups::StandardSun, AstroEventKinds::StandardSunRise, 20.976339},
    {-33.86, 151.21, 2025, 6, 15, AstroEventGroups::StandardSun, AstroEventKinds::SolarTransit, 1.927031},
    {-33.86, 151.21, 2025, 6, 15, AstroEventGroups::StandardSun, AstroEventKinds::StandardSunSet, 6.882507},
    {-33.86, 151.21, 2025, 6, 15, AstroEventGroups::CivilTwilight, AstroEventKinds::CivilSunRise, 20.514628},
    {-33.86, 151.21, 2025, 6, 15, AstroEventGroups::CivilTwilight, AstroEventKinds::SolarTransit, 1.927031},
    {-33.86, 151.21, 2025, 6, 15, AstroEventGroups::CivilTwilight, AstroEventKinds::CivilSunSet, 7.344036},
    {-33.86, 151.21, 2025, 6, 15, AstroEventGroups::NauticalTwilight, AstroEventKinds::NauticalSunRise, 19.994289},
    {-33.86, 151.21, 2025, 6, 15, AstroEventGroups::NauticalTwilight, AstroEventKinds::SolarTransit, 1.927031},
    {-33.86, 151.21, 2025, 6, 15, AstroEventGroups::NauticalTwilight, AstroEventKinds::NauticalSunSet, 7.864207},
    {-33.86, 151.21, 2025, 6, 15, AstroEventGroups::Moon, AstroEventKinds::MoonRise, 10.455288},
    {-33.86, 151.21, 2025, 6, 15, AstroEventGroups::Moon, AstroEventKinds::LunarTransit, 17.629906},
    {-33.86, 151.21, 2025, 6, 15, AstroEventGroups::Moon, AstroEventKinds::MoonSet, 0.079519},
    {-33.86, 151.21, 2026, 12, 19, AstroEventGroups::StandardSun, AstroEventKinds::StandardSunRise, 18.670329},
    {-33.86, 151.21, 2026, 12, 19, AstroEventGroups::StandardSun, AstroEventKinds::SolarTransit, 1.867143},
    {-33.86, 151.21, 2026, 12, 19, AstroEventGroups::StandardSun, AstroEventKinds::StandardSunSet, 9.071766},
    {-33.86, 151.21, 2026, 12, 19, AstroEventGroups::CivilTwilight, AstroEventKinds::CivilSunRise, 18.184401},
    {-33.86, 151.21, 2026, 12, 19, AstroEventGroups::CivilTwilight, AstroEventKinds::SolarTransit, 1.867143},
    {-33.86, 151.21, 2026, 12, 19, AstroEventGroups::CivilTwilight, AstroEventKinds::CivilSunSet, 9.557692},
    {-33.86, 151.21, 2026, 12, 19, AstroEventGroups::NauticalTwilight, AstroEventKinds::NauticalSunRise, 17.586340},
    {-33.86, 151.21, 2026, 12, 19, AstroEventGroups::NauticalTwilight, AstroEventKinds::SolarTransit, 1.867143},
    {-33.86, 151.21, 2026, 12, 19, AstroEventGroups::NauticalTwilight, AstroEventKinds::NauticalSunSet, 10.155749},
    {-33.86, 151.21, 2026, 12, 19, AstroEventGroups::Moon, AstroEventKinds::MoonRise, 3.773274},
    {-33.86, 151.21, 2026, 12, 19, AstroEventGroups::Moon, AstroEventKinds::LunarTransit, 9.397082},
    {-33.86, 151.21, 2026, 12, 19, AstroEventGroups::Moon, AstroEventKinds::MoonSet, 14.894754},
    {-33.86, 151.21, 2027, 9, 3, AstroEventGroups::StandardSun, AstroEventKinds::StandardSunRise, 20.173883},
    {-33.86, 151.21, 2027, 9, 3, AstroEventGroups::StandardSun, AstroEventKinds::SolarTransit, 1.912246},
    {-33.86, 151.21, 2027, 9, 3, AstroEventGroups::StandardSun, AstroEventKinds::StandardSunSet, 7.636458},
    {-33.86, 151.21, 2027, 9, 3, AstroEventGroups::CivilTwilight, AstroEventKinds::CivilSunRise, 19.756589},
    {-33.86, 151.21, 2027, 9, 3, AstroEventGroups::CivilTwilight, AstroEventKinds::SolarTransit, 1.912246},
    {-33.86, 151.21, 2027, 9, 3, AstroEventGroups::CivilTwilight, AstroEventKinds::CivilSunSet, 8.054520},
    {-33.86, 151.21, 2027, 9, 3, AstroEventGroups::NauticalTwilight, AstroEventKinds::NauticalSunRise, 19.274603},
    {-33.86, 151.21, 2027, 9, 3, AstroEventGroups::NauticalTwilight, AstroEventKinds::SolarTransit, 1.912246},
    {-33.86, 151.21, 2027, 9, 3, AstroEventGroups::NauticalTwilight, AstroEventKinds::NauticalSunSet, 8.537252},
    {-33.86, 151.21, 2027, 9, 3, AstroEventGroups::Moon, AstroEventKinds::MoonRise, 21.805399},
    {-33.86, 151.21, 2027, 9, 3, AstroEventGroups::Moon, AstroEventKinds::LunarTransit, 3.833308},
    {-33.86, 151.21, 2027, 9, 3, AstroEventGroups::Moon, AstroEventKinds::MoonSet, 10.563155},
    {35.68, 139.77, 2024, 3, 20, AstroEventGroups::StandardSun, AstroEventKinds::StandardSunRise, 20.719938},
    {35.68, 139.77, 2024, 3, 20, AstroEventGroups::StandardSun, AstroEventKinds::SolarTransit, 2.805714},
    {35.68, 139.77, 2024, 3, 20, AstroEventGroups::StandardSun, AstroEventKinds::StandardSunSet, 8.877181},
    {35.68, 139.77, 2024, 3, 20, AstroEventGroups::CivilTwilight, AstroEventKinds::CivilSunRise, 20.295705},
    {35.68, 139.77, 2024, 3, 20, AstroEventGroups::CivilTwilight, AstroEventKinds::SolarTransit, 2.805714},
    {35.68, 139.77, 2024, 3, 20, AstroEventGroups::CivilTwilight, AstroEventKinds::CivilSunSet, 9.302006},
    {35.68, 139.77, 2024, 3, 20, AstroEventGroups::NauticalTwilight, AstroEventKinds::NauticalSunRise, 19.800059},
    {35.68, 139.77, 2024, 3, 20, AstroEventGroups::NauticalTwilight, AstroEventKinds::SolarTransit, 2.805714},
    {35.68, 139.77, 2024, 3, 20, AstroEventGroups::NauticalTwilight, AstroEventKinds::NauticalSunSet, 9.798227},
    {35.68, 139.77, 2024, 3, 20, AstroEventGroups::Moon, AstroEventKinds::MoonRise, 4.097178},
    {35.68, 139.77, 2024, 3, 20, AstroEventGroups::Moon, AstroEventKinds::LunarTransit, 11.572920},
    {35.68, 139.77, 2024, 3, 20, AstroEventGroups::Moon, AstroEventKinds::MoonSet, 18.908283},
    {35.68, 139.77, 2025, 6, 15, AstroEventGroups::StandardSun, AstroEventKinds::StandardSunRise, 19.410589},
    {35.68, 139.77, 2025, 6, 15, AstroEventGroups::StandardSun, AstroEventKinds::SolarTransit, 2.689811},
    {35.68, 139.77, 2025, 6, 15, AstroEventGroups::StandardSun, AstroEventKinds::StandardSunSet, 9.971689},
    {35.68, 139.77, 2025, 6, 15, AstroEventGroups::CivilTwilight, AstroEventKinds::CivilSunRise, 18.909574},
    {35.68, 139.77, 2025, 6, 15, AstroEventGroups::CivilTwilight, AstroEventKinds::SolarTransit, 2.689811},
    {35.68, 139.77, 2025, 6, 15, AstroEventGroups::CivilTwilight, AstroEventKinds::CivilSunSet, 10.472703},
    {35.68, 139.77, 2025, 6, 15, AstroEventGroups::NauticalTwilight, AstroEventKinds::NauticalSunRise, 18.288557},
    {35.68, 139.77, 2025, 6, 15, AstroEventGroups::NauticalTwilight, AstroEventKinds::SolarTransit, 2.689811},
    {35.68, 139.77, 2025, 6, 15, AstroEventGroups::NauticalTwilight, AstroEventKinds::NauticalSunSet, 11.093716},
    {35.68, 139.77, 2025, 6, 15, AstroEventGroups::Moon, AstroEventKinds::MoonRise, 13.243981},
    {35.68, 139.77, 2025, 6, 15, AstroEventGroups::Moon, AstroEventKinds::LunarTransit, 18.418510},
    {35.68, 139.77, 2025, 6, 15, AstroEventGroups::Moon, AstroEventKinds::MoonSet, 23.712470},
    {35.68, 139.77, 2026, 12, 19, AstroEventGroups::StandardSun, AstroEventKinds::StandardSunRise, 21.766918},
    {35.68, 139.77, 2026, 12, 19, AstroEventGroups::StandardSun, AstroEventKinds::SolarTransit, 2.630071},
    {35.68, 139.77, 2026, 12, 19, AstroEventGroups::StandardSun, AstroEventKinds::StandardSunSet, 7.502057},
    {35.68, 139.77, 2026, 12, 19, AstroEventGroups::CivilTwilight, AstroEventKinds::CivilSunRise, 21.292358},
    {35.68, 139.77, 2026, 12, 19, AstroEventGroups::CivilTwilight, AstroEventKinds::SolarTransit, 2.630071},
    {35.68, 139.77, 2026, 12, 19, AstroEventGroups::CivilTwilight, AstroEventKinds::CivilSunSet, 7.976524},
    {35.68, 139.77, 2026, 12, 19, AstroEventGroups::NauticalTwilight, AstroEventKinds::NauticalSunRise, 20.759147},
    {35.68, 139.77, 2026, 12, 19, AstroEventGroups::NauticalTwilight, AstroEventKinds::SolarTransit, 2.630071},
    {35.68, 139.77, 2026, 12, 19, AstroEventGroups::NauticalTwilight, AstroEventKinds::NauticalSunSet, 8.509649},
    {35.68, 139.77, 2026, 12, 19, AstroEventGroups::Moon, AstroEventKinds::MoonRise, 3.395691},
    {35.68, 139.77, 2026, 12, 19, AstroEventGroups::Moon, AstroEventKinds::LunarTransit, 10.185583},
    {35.68, 139.77, 2026, 12, 19, AstroEventGroups::Moon, AstroEventKinds::MoonSet, 17.151961},
    {35.68, 139.77, 2027, 9, 3, AstroEventGroups::StandardSun, AstroEventKinds::StandardSunRise, 20.245044},
    {35.68, 139.77, 2027, 9, 3, AstroEventGroups::StandardSun, AstroEventKinds::SolarTransit, 2.674741},
    {35.68, 139.77, 2027, 9, 3, AstroEventGroups::StandardSun, AstroEventKinds::StandardSunSet, 9.107385},
    {35.68, 139.77, 2027, 9, 3, AstroEventGroups::CivilTwilight, AstroEventKinds::CivilSunRise, 19.811739},
    {35.68, 139.77, 2027, 9, 3, AstroEventGroups::CivilTwilight, AstroEventKinds::SolarTransit, 2.674741},
    {35.68, 139.77, 2027, 9, 3, AstroEventGroups::CivilTwilight, AstroEventKinds::CivilSunSet, 9.540346},
    {35.68, 139.77, 2027, 9, 3, AstroEventGroups::NauticalTwilight, AstroEventKinds::NauticalSunRise, 19.299132},
    {35.68, 139.77, 2027, 9, 3, AstroEventGroups::NauticalTwilight, AstroEventKinds::SolarTransit, 2.674741},
    {35.68, 139.77, 2027, 9, 3, AstroEventGroups::NauticalTwilight, AstroEventKinds::NauticalSunSet, 10.052619},
    {35.68, 139.77, 2027, 9, 3, AstroEventGroups::Moon, AstroEventKinds::LunarTransit, 4.622411},
    {35.68, 139.77, 2027, 9, 3, AstroEventGroups::Moon, AstroEventKinds::MoonSet, 10.249557},
};

CGeoPoint Point(double lat, double lon) { return CGeoPoint(lat, lon); }

} // namespace

TEST(SunMoon, EventsMatchPyEphem)
{
    std::set<std::tuple<double, double, int, int, int, AstroEventGroup>> cases;
    for (const EventRow& r : kPyEphemEvents)
        cases.insert({r.lat, r.lon, r.year, r.month, r.day, r.group});
    ASSERT_EQ(cases.size(), 64u);
    for (const auto& [lat, lon, year, month, day, group] : cases) {
        const CDateTime start = CDateTime::FromUtcFields(year, month, day);
        CAstroEvents events(start, Point(lat, lon), 1.0);
        events.Compute(group);
        const double tolerance = (group == AstroEventGroups::Moon ? 2.0 : 1.0) / 1440.0;
        int expected = 0;
        for (const EventRow& r : kPyEphemEvents) {
            if (r.lat != lat || r.lon != lon || r.year != year || r.month != month || r.day != day || r.group != group)
                continue;
            ++expected;
            const CDateTime want = start + r.hours / 24.0;
            bool found = false;
            for (const CAstroEvent& e : events.Events())
                found = found || (e.kind == r.kind && std::fabs(e.time - want) <= tolerance);
            EXPECT_TRUE(found) << lat << " " << lon << " " << year << "-" << month << "-" << day << " kind " << r.kind
                               << " at " << r.hours << " h";
        }
        // Nothing more, leaving aside events within a few minutes of the
        // bounds (PyEphem's window ends sharp at the next midnight).
        int inside = 0;
        for (const CAstroEvent& e : events.Events())
            if (e.time - start > 3.0 / 1440.0 && start + 1.0 - e.time > 3.0 / 1440.0)
                ++inside;
        EXPECT_LE(inside, expected) << lat << " " << lon << " " << year << "-" << month << "-" << day << " group "
                                    << group;
    }
}

namespace {

std::vector<AstroEventKind> KindsOfDay(double lat, double lon, int year, int month, int day, AstroEventGroup group)
{
    CAstroEvents events(CDateTime::FromUtcFields(year, month, day), CGeoPoint(lat, lon), 1.0);
    events.Compute(group);
    std::vector<AstroEventKind> kinds;
    for (const CAstroEvent& e : events.Events())
        kinds.push_back(e.kind);
    return kinds;
}

} // namespace

TEST(SunMoon, PolarDaysAndNights)
{
    namespace G = AstroEventGroups;
    namespace K = AstroEventKinds;
    using Kinds = std::vector<AstroEventKind>;
    // Midnight sun at 69.65 N: only the transit.
    EXPECT_EQ(KindsOfDay(69.65, 18.96, 2025, 6, 21, G::StandardSun), Kinds{K::SolarTransit});
    // Polar night: no sun at all, not even the transit; civil twilight
    // still has its rise, transit and set.
    EXPECT_EQ(KindsOfDay(69.65, 18.96, 2025, 12, 21, G::StandardSun), Kinds{});
    EXPECT_EQ(KindsOfDay(69.65, 18.96, 2025, 12, 21, G::CivilTwilight),
              (Kinds{K::CivilSunRise, K::SolarTransit, K::CivilSunSet}));
    // At 60 N in June the sun never sinks to -12.
    EXPECT_EQ(KindsOfDay(60.0, 10.0, 2025, 6, 21, G::NauticalTwilight), Kinds{K::SolarTransit});
    // The transit of the polar day stands near the meridian, high in the south.
    CAstroEvents events(CDateTime::FromUtcFields(2025, 6, 21), CGeoPoint(69.65, 18.96), 1.0);
    events.Compute(G::StandardSun);
    ASSERT_EQ(events.Events().size(), 1u);
    EXPECT_NEAR(events.Events()[0].azimuth, 180.0, 0.5);
    EXPECT_NEAR(events.Events()[0].altitude, 90.0 - 69.65 + 23.44, 0.1);
}

namespace {

struct MoonDayEvent {
    int month, day;
    AstroEventKind kind;
    double hours;
};
struct MoonDayHeight {
    int month, day;
    double highest;
};

#include "SunMoonTromsoMoonRows.inc"

const CGeoPoint kTromso(69.65, 18.96);

} // namespace

// The days that went wrong: a search started near the moon set converged on
// it and called it a rise (12:26:47, azimuth 332 degrees, one second from
// the set), and the real rise came only from the next day's search. A rise
// stands east of the meridian, a set west of it.
TEST(SunMoon, ARiseIsNeverFoundAtTheSet)
{
    namespace K = AstroEventKinds;
    const struct {
        double lat, lon;
        int year, month, day;
        double setHours, riseHours;  // PyMeeus, as the year's rows below; -1: none that day
    } rows[] = {
        {69.65, 18.96, 2024, 12, 19, 12.441496, 16.822144},
        {-77.85, 166.67, 2024, 9, 29, -1.0, 22.013680},
    };
    for (const auto& row : rows) {
        const CDateTime day = CDateTime::FromUtcFields(row.year, row.month, row.day);
        CAstroEvents events(day, CGeoPoint(row.lat, row.lon), 1.0);
        events.Compute(AstroEventGroups::Moon);
        std::vector<double> rises, sets;
        for (const CAstroEvent& e : events.Events()) {
            if (e.kind == K::MoonRise) {
                rises.push_back((e.time - day) * 24.0);
                EXPECT_LT(e.azimuth, 180.0) << row.lat << ": a rise in the east";
            }
            if (e.kind == K::MoonSet)
                sets.push_back((e.time - day) * 24.0);
        }
        ASSERT_EQ(rises.size(), 1u) << row.lat << " " << row.month << "-" << row.day;
        EXPECT_NEAR(rises[0], row.riseHours, 2.0 / 60.0) << row.lat;
        ASSERT_EQ(sets.size(), row.setHours < 0 ? 0u : 1u) << row.lat;
        if (row.setHours >= 0) {
            EXPECT_NEAR(sets[0], row.setHours, 2.0 / 60.0) << row.lat;
        }
    }
}

// North of the Arctic Circle the moon's declination moves so fast that its
// value at 0h UT no longer tells whether the moon comes up that day. Every
// rise and set of 2024 at Tromso is found, at its time, and nothing more; a
// day on which the moon stays below the horizon has no transit.
TEST(SunMoon, MoonEventsOfAYearNorthOfTheArcticCircle)
{
    namespace K = AstroEventKinds;
    int transitsChecked = 0;
    for (const MoonDayHeight& height : kTromsoMoonHeights2024) {
        const CDateTime day = CDateTime::FromUtcFields(2024, height.month, height.day);
        CAstroEvents events(day, kTromso, 1.0);
        events.Compute(AstroEventGroups::Moon);
        const std::string date = std::to_string(height.month) + "-" + std::to_string(height.day);
        // A set and a rise less than half an hour apart are a graze of h0 (on
        // 21 November the moon dips 0.003 degrees below it for 8 minutes),
        // closer than the day's interpolated positions can tell: left to
        // either answer.
        std::vector<const MoonDayEvent*> crossings;
        for (const MoonDayEvent& r : kTromsoMoon2024)
            if (r.month == height.month && r.day == height.day && r.kind != K::LunarTransit)
                crossings.push_back(&r);
        int expected = 0;
        for (size_t i = 0; i < crossings.size(); ++i) {
            const MoonDayEvent& r = *crossings[i];
            ++expected;
            const auto grazes = [&](size_t j) { return std::fabs(crossings[j]->hours - r.hours) < 0.5; };
            if ((i > 0 && grazes(i - 1)) || (i + 1 < crossings.size() && grazes(i + 1)))
                continue;
            double nearest = 1e9;
            for (const CAstroEvent& e : events.Events())
                if (e.kind == r.kind)
                    nearest = std::min(nearest, std::fabs((e.time - day) * 24.0 - r.hours) * 60.0);
            EXPECT_LE(nearest, 2.0) << date << " kind " << r.kind << " at " << r.hours << " h";
        }
        int inside = 0;
        bool transit = false;
        for (const CAstroEvent& e : events.Events()) {
            const double m = e.time - day;
            transit = transit || e.kind == K::LunarTransit;
            if (e.kind != K::LunarTransit && m > 3.0 / 1440.0 && m < 1.0 - 3.0 / 1440.0)
                ++inside;
        }
        EXPECT_LE(inside, expected) << date;
        // The transit is listed when the moon passes the meridian that day
        // (about one day in 29 it does not) and comes up at all; a day it
        // only grazes h0, or passes the meridian at a bound, is left to
        // either answer.
        bool passes = false, atBound = false;
        for (const MoonDayEvent& r : kTromsoMoon2024)
            if (r.month == height.month && r.day == height.day && r.kind == K::LunarTransit) {
                passes = true;
                atBound = r.hours < 0.05 || r.hours > 23.95;
            }
        if (std::fabs(height.highest) > 0.1 && !atBound) {
            EXPECT_EQ(transit, passes && height.highest > 0.0) << date << " highest " << height.highest;
            ++transitsChecked;
        }
    }
    EXPECT_GT(transitsChecked, 350) << "days left to either answer";
}

TEST(SunMoon, EventSetOrdering)
{
    namespace K = AstroEventKinds;
    const CDateTime t0 = CDateTime::FromUtcFields(2025, 3, 1, 6, 0, 0);
    const double minute = 1.0 / 1440.0;
    auto ev = [&](double minutes, AstroEventKind kind, double azimuth = 0.0) {
        CAstroEvent e;
        e.time = t0 + minutes * minute;
        e.kind = kind;
        e.azimuth = azimuth;
        return e;
    };
    CAstroEventSet set;
    EXPECT_TRUE(set.Insert(ev(0.0, K::MoonRise, 1.0)));
    // Another kind in between does not hide the first moon rise.
    EXPECT_TRUE(set.Insert(ev(3.0, K::StandardSunRise)));
    EXPECT_FALSE(set.Insert(ev(9.9, K::MoonRise, 2.0)));
    EXPECT_FALSE(set.Insert(ev(-9.9, K::MoonRise, 2.0)));
    EXPECT_TRUE(set.Insert(ev(10.0, K::MoonRise)));
    EXPECT_TRUE(set.Insert(ev(1.0, K::MoonSet)));
    ASSERT_EQ(set.size(), 4u);
    EXPECT_EQ(set[0].azimuth, 1.0);   // the first inserted stays
    for (size_t i = 1; i < set.size(); ++i)
        EXPECT_LE(set[i - 1].time, set[i].time);

    // Bounds are kept; a moon set up to 10 minutes outside them too.
    CAstroEventSet window;
    for (const CAstroEvent& e : {ev(-0.1, K::SolarTransit), ev(0.0, K::StandardSunRise), ev(-9.9, K::MoonSet),
                                 ev(-10.0, K::MoonRise), ev(-10.1, K::CivilSunSet), ev(60.0, K::LunarTransit),
                                 ev(60.1, K::NauticalSunSet), ev(69.9, K::MoonRise), ev(30.0, K::CivilSunRise)})
        window.Insert(e);
    window.Insert(ev(69.9 - 30.0, K::MoonSet));
    CAstroEvent lower = ev(0.0, K::MoonSet), upper = ev(60.0, K::MoonSet);
    window.KeepBetween(lower, upper);
    std::vector<AstroEventKind> kinds;
    for (const CAstroEvent& e : window)
        kinds.push_back(e.kind);
    EXPECT_EQ(kinds, (std::vector<AstroEventKind>{K::MoonSet, K::StandardSunRise, K::CivilSunRise, K::MoonSet,
                                                  K::LunarTransit}));
}

TEST(SunMoon, EventWindows)
{
    namespace G = AstroEventGroups;
    namespace K = AstroEventKinds;
    // A week from local midnight at Sydney (UTC+10), all four groups.
    const CDateTime start = CDateTime::FromUtcFields(2025, 6, 14, 14, 0, 0);
    const double span = 7.0;
    CAstroEvents events(start, CGeoPoint(-33.86, 151.21), span);
    for (AstroEventGroup g : {G::StandardSun, G::CivilTwilight, G::NauticalTwilight, G::Moon})
        events.Compute(g);
    const double tenMinutes = 1.0 / 144.0;
    int counts[K::Count] = {};
    for (const CAstroEvent& e : events.Events()) {
        ++counts[e.kind];
        if (e.kind == K::MoonSet) {
            EXPECT_GT(e.time - start, -tenMinutes);
            EXPECT_LT(e.time - (start + span), tenMinutes);
        } else {
            EXPECT_GE(e.time, start) << e.kind;
            EXPECT_LE(e.time, start + span) << e.kind;
        }
        EXPECT_GE(e.azimuth, 0.0);
        EXPECT_LT(e.azimuth, 360.0);
    }
    // Seven of each sun event: one transit shared by the three sun groups,
    // and the sets of following days kept apart.
    for (AstroEventKind k : {K::NauticalSunRise, K::CivilSunRise, K::StandardSunRise, K::SolarTransit,
                             K::NauticalSunSet, K::CivilSunSet, K::StandardSunSet})
        EXPECT_EQ(counts[k], 7) << k;
    // The moon rises and sets about 50 minutes later each day: six or seven.
    for (AstroEventKind k : {K::MoonRise, K::LunarTransit, K::MoonSet}) {
        EXPECT_GE(counts[k], 6) << k;
        EXPECT_LE(counts[k], 7) << k;
    }
    // The first sun rise of the week is that morning's (before 0h UTC).
    const auto first = std::find_if(events.Events().begin(), events.Events().end(),
                                    [](const CAstroEvent& e) { return e.kind == K::StandardSunRise; });
    ASSERT_NE(first, events.Events().end());
    EXPECT_LT(first->time - start, 0.5);
    // In the southern winter the sun rises north of east.
    EXPECT_GT(first->azimuth, 45.0);
    EXPECT_LT(first->azimuth, 90.0);
}

TEST(SunMoon, MoonPhaseCollections)
{
    // Every 9-day window holds a phase; every 60-day window every kind, in
    // order, each kind following the one before.
    for (int i = 0; i < 80; ++i) {
        const CDateTime start = CDateTime::FromUtcFields(2024, 1, 1) + i * 4.7;
        CMoonPhaseSet nine;
        CollectMoonPhases(nine, start, 9.0);
        EXPECT_GE(nine.size(), 1u) << i;
        for (const CMoonPhase& p : nine) {
            EXPECT_GE(p.time, start);
            EXPECT_LT(p.time, start + 9.0);
        }
        CMoonPhaseSet sixty;
        CollectMoonPhases(sixty, start, 60.0);
        ASSERT_GE(sixty.size(), 8u) << i;
        EXPECT_LE(sixty.size(), 9u) << i;
        for (size_t j = 1; j < sixty.size(); ++j) {
            EXPECT_EQ(sixty[j].kind, (sixty[j - 1].kind + 1) % 4) << i;
            EXPECT_NEAR(sixty[j].time - sixty[j - 1].time, 7.38, 1.0) << i;
        }
    }
}

TEST(SunMoon, NextPhase)
{
    // The new moon of example 49.a.
    const CDateTime newMoon = MoonPhaseInstant(-283.0, MoonPhaseKinds::NewMoon).time;
    EXPECT_EQ(CMoonPhases(newMoon - 1.0).NextPhase(MoonPhaseKinds::NewMoon), newMoon);
    // Less than 30 seconds past it still counts; 30 seconds is too late.
    EXPECT_EQ(CMoonPhases(newMoon + 29.0 / 86400.0).NextPhase(MoonPhaseKinds::NewMoon), newMoon);
    const CDateTime next = CMoonPhases(newMoon + 31.0 / 86400.0).NextPhase(MoonPhaseKinds::NewMoon);
    EXPECT_NEAR(next - newMoon, 29.53, 0.5);
    EXPECT_EQ(next, MoonPhaseInstant(-282.0, MoonPhaseKinds::NewMoon).time);
    // Each kind within a lunation ahead, and the quarter of its index.
    const CMoonPhases phases(newMoon + 0.5);
    for (MoonPhaseKind kind = 0; kind < 4; ++kind) {
        const CDateTime t = phases.NextPhase(kind);
        EXPECT_EQ(t, MoonPhaseInstant(-283.0 + (kind == 0 ? 1.0 : kind * 0.25), kind).time) << kind;
    }
}

namespace {

struct PositionRow {
    double jdUt;
    double deltaT;   // PyEphem's, seconds
    double moonRa, moonDec, sunRa, sunDec;   // apparent geocentric, degrees
    double moonKm;
};

// Made with PyEphem 4.1.4 (Debian python3-ephem), an independent lunar and
// solar theory: for 40 instants d from 1951-01-01 0h UTC every 917.37 days,
//   m = ephem.Moon(d); s = ephem.Sun(d)
//   ephem.delta_t(d), degrees(m.ra), degrees(m.dec), degrees(s.ra), degrees(s.dec),
//   m.earth_distance * 149597870.7
// with the Julian day float(d) + 2415020.
const PositionRow kPyEphemPositions[] = {
    {2433647.50000, 29.5700, 185.953447053, -4.019598686, 280.612303620, -23.089455615, 378509.807},
    {2434564.87000, 30.5458, 41.822670125, 21.497585270, 105.180806142, 22.712773387, 376511.101},
    {2435482.24000, 31.3565, 250.365126061, -22.699208819, 289.985189787, -22.172950987, 405475.281},
    {2436399.61000, 32.4512, 91.378125324, 18.928467608, 113.891067315, 21.626259057, 385079.520},
    {2437316.98000, 33.6085, 307.152266295, -16.290486130, 299.188697143, -20.733932835, 356955.951},
    {2438234.35000, 34.7678, 160.328806430, 12.450507124, 122.447540904, 20.099435664, 389515.661},
    {2439151.72000, 36.6005, 357.618630423, -6.097326993, 308.177878983, -18.824703673, 404044.808},
    {2440069.09000, 38.8096, 200.955394971, -9.905429101, 130.830650095, 18.167195271, 374227.792},
    {2440986.46000, 41.2649, 58.060262847, 25.564704115, 316.943688640, -16.492472102, 382994.538},
    {2441903.83000, 44.0580, 263.207300316, -24.500074365, 139.041128961, 15.867846938, 405040.730},
    {2442821.20000, 46.5821, 104.029675854, 18.596223173, 325.445927216, -13.816210314, 377656.378},
    {2443738.57000, 49.1985, 321.168426308, -11.889414088, 147.064891588, 13.263747717, 359782.519},
    {2444655.94000, 51.4909, 171.048703100, 7.377022254, 333.718592809, -10.867159846, 396257.962},
    {2445573.31000, 53.5185, 9.500463049, -1.159694965, 154.931133926, 10.410326012, 399921.274},
    {2446490.68000, 54.9449, 216.941033088, -15.409133442, 341.799929156, -7.713277346, 369189.841},
    {2447408.05000, 56.1408, 74.111877738, 27.964520372, 162.693852054, 7.350482600, 387195.989},
    {2448325.42000, 57.7049, 275.366166269, -25.272071573, 349.731484741, -4.419952634, 403778.003},
    {2449242.79000, 59.7217, 117.812068348, 17.045166580, 170.376465154, 4.145392834, 373047.266},
    {2450160.16000, 61.7797, 334.209399496, -6.802570746, 357.558427012, -1.057810222, 367435.370},
    {2451077.53000, 63.3476, 182.313727064, 1.849935438, 178.021308750, 0.857712246, 402998.242},
    {2451994.90000, 64.1420, 21.582555905, 3.759482654, 5.315822380, 2.299892714, 392831.082},
    {2452912.27000, 64.5466, 233.648652036, -19.696698260, 185.690909233, -2.461948956, 364403.892},
    {2453829.64000, 64.9176, 88.255237528, 28.690712314, 13.092333938, 5.609603532, 389443.109},
    {2454747.01000, 65.7064, 287.749004826, -25.068039869, 193.441565463, -5.755202656, 402006.952},
    {2455664.38000, 66.3948, 131.518960525, 14.291174921, 20.916934536, 8.797897575, 372486.348},
    {2456581.75000, 67.2013, 348.352423320, -0.698735872, 201.316482010, -8.954854175, 376638.339},
    {2457499.12000, 68.2494, 193.230013163, -3.540059333, 28.820978106, 11.802652153, 405977.439},
    {2458416.49000, 69.2770, 34.516876660, 8.515683431, 209.355911604, -11.997284206, 382736.580},
    {2459333.86000, 70.4896, 249.007907903, -21.997604032, 36.860460891, 14.577016630, 360151.692},
    {2460251.23000, 72.0927, 101.962893527, 28.104605288, 217.618957924, -14.822341142, 393796.666},
    {2461168.60000, 74.0673, 300.201259698, -23.748970130, 45.061022723, 17.059968216, 400857.078},
    {2462085.97000, 76.3996, 147.174395495, 9.711739122, 226.133942647, -17.355688978, 371340.270},
    {2463003.34000, 79.0760, 1.888487367, 5.499919563, 53.444745641, 19.197064255, 385665.307},
    {2463920.71000, 82.0761, 204.430675034, -8.795317981, 234.887234871, -19.521220929, 405573.678},
    {2464838.08000, 85.3889, 46.737424787, 12.297144656, 61.979655806, 20.937020018, 373788.295},
    {2465755.45000, 88.9961, 264.665533267, -22.774335409, 243.888428497, -21.266342831, 361410.344},
    {2466672.82000, 92.8809, 114.196905417, 26.422233584, 70.670681559, 22.246647088, 398561.159},
    {2467590.19000, 97.0340, 313.651071920, -21.146817343, 253.110719246, -22.528131150, 397991.743},
    {2468507.56000, 101.4306, 162.784794890, 3.929690684, 79.489728455, 23.082880544, 369985.728},
    {2469424.93000, 106.0597, 15.187384702, 11.463581666, 262.488822167, -23.252547415, 392322.515},
};

// Angle between two directions, degrees.
double Separation(double ra1, double dec1, double ra2, double dec2)
{
    const double r = std::numbers::pi / 180.0;
    const double c =
        std::sin(dec1 * r) * std::sin(dec2 * r) + std::cos(dec1 * r) * std::cos(dec2 * r) * std::cos((ra1 - ra2) * r);
    return std::acos(std::min(1.0, c)) / r;
}

double SignedDec(double dec) { return dec >= 180.0 ? dec - 360.0 : dec; }

} // namespace

// The truncated series are good to about 10" for the moon and 0.01 degree
// for the sun; a slip in any but the smallest coefficients shows here. T
// comes from PyEphem's Delta T so that the series alone are compared.
TEST(SunMoon, PositionsAgreeWithPyEphem)
{
    double worstMoon = 0.0, worstSun = 0.0, worstKm = 0.0;
    for (const PositionRow& r : kPyEphemPositions) {
        const double t = CenturiesOfJde(r.jdUt + r.deltaT / 86400.0);
        const CMoonPosition moon(t);
        const SRaDec m = moon.RightAscensionDeclination();
        const SRaDec s = SunRightAscensionDeclination(t);
        worstMoon = std::max(worstMoon, Separation(m.ra, SignedDec(m.dec), r.moonRa, r.moonDec));
        worstSun = std::max(worstSun, Separation(s.ra, SignedDec(s.dec), r.sunRa, r.sunDec));
        worstKm = std::max(worstKm, std::fabs(moon.DistanceKm() - r.moonKm));
    }
    EXPECT_LT(worstMoon, 10.0 / 3600.0);
    EXPECT_LT(worstSun, 0.012);
    EXPECT_LT(worstKm, 10.0);
}

namespace {

struct MeeusRow {
    double jde;
    double sunLongitude, sunRa, sunDec, sunAu;
    double moonLongitude, moonLatitude, moonKm, moonParallax, moonRa, moonDec;
    double dpsi, deps, trueObliquity;   // arcseconds
};
// The sun's apparent longitude is compared through α and δ, which are made
// from it alone.

// PyMeeus transcribes the same series from the second edition. Where the
// editions differ our values move by a known, small amount, and the
// tolerances below are set from it:
// - the sun: the first-edition L0 (280.46645, not 280.46646), the equation
//   of the centre's 1.9146 and 0.00029 and the moon's mean anomaly of the sun
//   in place of 357.52911 together move the longitude by up to 0.000014
//   degree; the first-edition eccentricity and the factor 1.0000010018 (the
//   second edition prints 1.000001018) move R by up to 4e-8 AU;
// - the moon: the first-edition mean longitude L' differs from the second's
//   by 0.0000114 + 0.00010815 T + 0.0002518 T² degree (up to 0.00007
//   degree over the grid), which the test adds to the reference longitude;
//   the other mean elements move λ and β by about 0.00001 degree and Δ by a
//   few metres;
// - the nutation: our arguments are the moon's mean elements, not the
//   nutation's own cubic fits, a few 1e-5" apart.
const MeeusRow kPyMeeus[] = {
#include "SunMoonPyMeeusRows.inc"
};

double AngleDiff(double a, double b) { return std::remainder(a - b, 360.0); }

} // namespace

TEST(SunMoon, SeriesAgreeWithPyMeeus)
{
    // Degrees, AU, km and arcseconds; the worst seen over the grid is one half
    // to three quarters of each (the moon's α and δ carry the unadjusted L'
    // difference).
    const char* names[12] = {"sun ra",   "sun dec", "sun AU",   "moon lambda", "moon beta", "moon km",
                             "parallax", "moon ra", "moon dec", "dpsi",        "deps",      "obliquity"};
    const double tolerance[12] = {2e-5, 1e-5, 5e-8, 2e-5, 1e-5, 0.1, 3e-7, 2.5e-4, 1e-4, 4e-5, 2e-5, 2e-5};
    for (const MeeusRow& r : kPyMeeus) {
        const double t = CenturiesOfJde(r.jde);
        const SRaDec s = SunRightAscensionDeclination(t);
        const CMoonPosition moon(t);
        const SRaDec m = moon.RightAscensionDeclination();
        const CNutation n(t);
        const double editionLp = 0.0000114 + (0.00010815 + 0.0002518 * t) * t;
        const double d[12] = {AngleDiff(s.ra, r.sunRa),
                              AngleDiff(s.dec, r.sunDec),
                              SunDistance(t).GetMetres() / 1000.0 / KmPerAu - r.sunAu,
                              AngleDiff(moon.Longitude(), r.moonLongitude + editionLp),
                              moon.Latitude() - r.moonLatitude,
                              moon.DistanceKm() - r.moonKm,
                              moon.HorizontalParallax() - r.moonParallax,
                              AngleDiff(m.ra, r.moonRa),
                              AngleDiff(m.dec, r.moonDec),
                              Arcseconds(n.Longitude()) - r.dpsi,
                              Arcseconds(n.Obliquity()) - r.deps,
                              Arcseconds(n.TrueObliquity()) - r.trueObliquity};
        for (int i = 0; i < 12; ++i)
            EXPECT_LT(std::fabs(d[i]), tolerance[i]) << names[i] << " at JDE " << r.jde;
    }
}
