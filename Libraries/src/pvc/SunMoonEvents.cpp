// Rise, transit, set and twilight events by three-point interpolation of
// the positions at 0h UT of the day before, the day and the day after, and
// the instants of the moon's principal phases (pvc/SunMoon.h). Whether a
// body reaches its rise altitude on a day is read from its altitude over the
// whole day, so the fast-moving moon is neither lost nor given a transit on
// a day it stays below the horizon.
#include <pvc/SunMoon.h>

#include "SunMoonTables.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace pvc {

double StandardAltitude(AstroEventKind kind)
{
    switch (kind) {
    case AstroEventKinds::NauticalSunRise:
    case AstroEventKinds::NauticalSunSet:
        return -12.0;
    case AstroEventKinds::CivilSunRise:
    case AstroEventKinds::CivilSunSet:
        return -6.0;
    case AstroEventKinds::StandardSunRise:
    case AstroEventKinds::StandardSunSet:
        return -0.833;
    case AstroEventKinds::SolarTransit:
        return 90.0;
    default:
        return NAN;
    }
}

namespace sunmoon {

constexpr double TwoPi = 2.0 * std::numbers::pi;
// Corrections this small (about 15 s) end a search.
constexpr double SearchResolutionDays = 0.0001735;
constexpr int MaxCorrections = 10;
// 360.985647 degrees a day, in radians.
constexpr double SiderealRadiansPerDay = 6.300388092591991;

// x brought into [-pi, pi).
double WrapPi(double x) { return x - TwoPi * std::floor(x / TwoPi + 0.5); }

// One day's three tabulated positions and what the searches share.
struct SDaySearch {
    double ra[3], dec[3];   // radians, the outer values brought next to the middle one
    double sinLat, cosLat, latDeg;
    double westLon;         // L, radians
    double theta0;          // sidereal time at 0h UT, radians
    double deltaT;          // seconds
    double h0;              // radians

    double Interpolate(const double y[3], double m) const
    {
        const double n = m + deltaT / 86400.0;
        const double a = y[1] - y[0], b = y[2] - y[1], c = b - a;
        return y[1] + n / 2.0 * (a + b + n * c);
    }
    // Hour angle, declination at day fraction m (radians).
    void At(double m, double& h, double& dec) const
    {
        const double alpha = Interpolate(ra, m);
        dec = Interpolate(this->dec, m);
        h = WrapPi(theta0 + SiderealRadiansPerDay * m - westLon - alpha);
    }
    double Altitude(double h, double dec) const
    {
        return std::asin(sinLat * std::sin(dec) + cosLat * std::cos(dec) * std::cos(h));
    }
};

CAstroEvent MakeEvent(const CDateTime& day, double m, double h, double dec, double latDeg, AstroEventKind kind)
{
    CAstroEvent e;
    e.time = day + m;
    e.azimuth = AzimuthFrom(h / RadPerDeg, dec / RadPerDeg, latDeg);
    e.kind = kind;
    return e;
}

CAstroEvent RefineTransit(const SDaySearch& s, const CDateTime& day, double m, AstroEventKind kind)
{
    double h = 0.0, dec = 0.0;
    for (int i = 0; i < MaxCorrections; ++i) {
        s.At(m, h, dec);
        const double dm = -h / TwoPi;
        m += dm;
        if (std::fabs(dm) <= SearchResolutionDays)
            break;
    }
    CAstroEvent e = MakeEvent(day, m, h, dec, s.latDeg, kind);
    e.altitude = AltitudeWithRefraction(s.Altitude(h, dec) / RadPerDeg);
    return e;
}

// A converged root is that event only when the body is on the right side of
// the meridian: east of it (negative hour angle) for a rise, west of it for a
// set. A search started near a set can otherwise settle on that set and call
// it a rise.
bool RefineRiseSet(const SDaySearch& s, const CDateTime& day, double m, AstroEventKind kind, bool rising,
                   CAstroEvent& out)
{
    for (int i = 1; i <= MaxCorrections; ++i) {
        double h = 0.0, dec = 0.0;
        s.At(m, h, dec);
        const double dm = (s.Altitude(h, dec) - s.h0) / (TwoPi * std::cos(dec) * s.cosLat * std::sin(h));
        m += dm;
        if (i == MaxCorrections)
            return false;
        if (std::fabs(dm) <= SearchResolutionDays) {
            if (rising ? !(h < 0.0) : !(h > 0.0))
                return false;
            out = MakeEvent(day, m, h, dec, s.latDeg, kind);
            return true;
        }
    }
    return false;
}

// Where the altitude crosses h0 inside one step of the day's walk.
struct SCrossing {
    double from, to;  // day fractions
    bool rising;
};

// The day walked in steps of 2 minutes on the interpolated positions: the
// crossings of h0 and whether the body reaches h0 at any step or at the
// transit. The moon's declination moves by up to 6 degrees a day, so at high
// latitude its altitude at 0h UT says little about the rest of the day, and
// it may dip below the horizon for a few minutes only. A stay above or below
// shorter than a step can be missed.
constexpr int WalkSteps = 720;

bool WalkDay(const SDaySearch& s, double transit, std::vector<SCrossing>& crossings)
{
    const auto above = [&s](double m) {
        double h = 0.0, dec = 0.0;
        s.At(m, h, dec);
        return s.Altitude(h, dec) - s.h0;
    };
    bool reaches = above(transit) >= 0.0;
    double previous = above(0.0);
    for (int i = 1; i <= WalkSteps; ++i) {
        const double m = double(i) / WalkSteps;
        const double here = above(m);
        if ((previous >= 0.0) != (here >= 0.0))
            crossings.push_back({double(i - 1) / WalkSteps, m, here >= 0.0});
        reaches = reaches || here >= 0.0 || previous >= 0.0;
        previous = here;
    }
    return reaches;
}

// The crossing's instant by halving its step until it is within a second.
CAstroEvent BisectCrossing(const SDaySearch& s, const CDateTime& day, const SCrossing& c, AstroEventKind kind)
{
    double a = c.from, b = c.to, h = 0.0, dec = 0.0;
    while (b - a > 1.0 / 86400.0) {
        const double m = 0.5 * (a + b);
        s.At(m, h, dec);
        ((s.Altitude(h, dec) >= s.h0) == c.rising ? b : a) = m;
    }
    const double m = 0.5 * (a + b);
    s.At(m, h, dec);
    return MakeEvent(day, m, h, dec, s.latDeg, kind);
}

double Fraction01(double x)
{
    double f = x - std::floor(x);
    return f >= 1.0 ? 0.0 : f;
}

} // namespace sunmoon

void CAstroEvents::ComputeDay(AstroEventGroup group, const CDateTime& day)
{
    using namespace sunmoon;
    namespace K = AstroEventKinds;
    AstroEventKind riseKind = K::StandardSunRise, transitKind = K::SolarTransit, setKind = K::StandardSunSet;
    double h0 = -0.833;
    switch (group) {
    case AstroEventGroups::StandardSun:
        break;
    case AstroEventGroups::CivilTwilight:
        h0 = -6.0, riseKind = K::CivilSunRise, setKind = K::CivilSunSet;
        break;
    case AstroEventGroups::NauticalTwilight:
        h0 = -12.0, riseKind = K::NauticalSunRise, setKind = K::NauticalSunSet;
        break;
    case AstroEventGroups::Moon:
        h0 = CMoonPosition(day).StandardAltitude();
        riseKind = K::MoonRise, transitKind = K::LunarTransit, setKind = K::MoonSet;
        break;
    default:
        return;
    }

    SDaySearch s{};
    s.deltaT = day.DeltaT();
    for (int i = 0; i < 3; ++i) {
        const double t = CDateTime(day.Value() + (i - 1)).JulianEphemerisCenturies();
        const SRaDec p = group == AstroEventGroups::Moon ? CMoonPosition(t).RightAscensionDeclination()
                                                         : SunRightAscensionDeclination(t);
        s.ra[i] = p.ra * RadPerDeg;
        s.dec[i] = p.dec * RadPerDeg;
    }
    for (int i : {0, 2}) {
        s.ra[i] = s.ra[1] + WrapPi(s.ra[i] - s.ra[1]);
        s.dec[i] = s.dec[1] + WrapPi(s.dec[i] - s.dec[1]);
    }
    s.latDeg = m_point.Lat();
    s.sinLat = std::sin(s.latDeg * RadPerDeg);
    s.cosLat = std::cos(s.latDeg * RadPerDeg);
    s.westLon = -m_point.Lon() * RadPerDeg;
    s.theta0 = day.SiderealTimeGreenwich() * RadPerDeg;
    s.h0 = h0 * RadPerDeg;

    // Whether the body reaches h0 is decided from its altitude over the day;
    // the search from the declination at 0h UT finds the events wherever it
    // agrees, and a crossing it misses is found by halving the walk's step.
    const double cosH0 = (std::sin(s.h0) - s.sinLat * std::sin(s.dec[1])) / (s.cosLat * std::cos(s.dec[1]));
    const double m0 = Fraction01((s.ra[1] + s.westLon - s.theta0) / TwoPi);
    const CAstroEvent transit = RefineTransit(s, day, m0, transitKind);
    std::vector<SCrossing> crossings;
    if (!WalkDay(s, transit.time - day, crossings))
        return;
    m_events.Insert(transit);
    std::vector<CAstroEvent> found;
    if (cosH0 >= -1.0 && cosH0 <= 1.0) {
        const double halfArc = std::acos(cosH0) / TwoPi;
        const std::pair<double, bool> searches[2] = {{m0 - halfArc, true}, {m0 + halfArc, false}};
        for (const auto& [m, rising] : searches) {
            const AstroEventKind kind = rising ? riseKind : setKind;
            CAstroEvent e;
            if (RefineRiseSet(s, day, m, kind, rising, e))
                found.push_back(e);
            const double reduced = Fraction01(m);
            if (reduced != m && RefineRiseSet(s, day, reduced, kind, rising, e))
                found.push_back(e);
        }
    }
    constexpr double Slack = 10.0 / 1440.0;
    for (const SCrossing& c : crossings) {
        const AstroEventKind kind = c.rising ? riseKind : setKind;
        const bool known = std::any_of(found.begin(), found.end(), [&](const CAstroEvent& e) {
            const double m = e.time - day;
            return e.kind == kind && m >= c.from - Slack && m <= c.to + Slack;
        });
        if (!known)
            found.push_back(BisectCrossing(s, day, c, kind));
    }
    for (const CAstroEvent& e : found)
        m_events.Insert(e);
}

void CAstroEvents::Compute(AstroEventGroup group)
{
    const CDateTime end = m_start + m_span;
    const CDateTime first = CDateTime::Truncate(m_start, 2, CTimeZone::Utc(), DaylightModes::Standard);
    for (CDateTime day = first; day < end; day = day + 1.0)
        ComputeDay(group, day);
    CAstroEvent lower, upper;
    lower.time = m_start;
    lower.kind = AstroEventKinds::MoonSet;
    upper.time = end;
    upper.kind = AstroEventKinds::MoonSet;
    m_events.KeepBetween(lower, upper);
}

// --- the moon's phases

double MoonPhaseIndex(const CDateTime& instant)
{
    const CTimeZone& utc = CTimeZone::Utc();
    const double y = instant.Year(utc, DaylightModes::Standard);
    const double n = instant.DayOfYear(utc, DaylightModes::Standard);
    const double ny = instant.DaysInYear(utc);
    return std::trunc((y + n / ny - 2000.0) * 12.3685);
}

double MoonPhaseJde(double k, MoonPhaseKind kind)
{
    using namespace sunmoon;
    const double t = k / 1236.85, t2 = t * t, t3 = t2 * t, t4 = t3 * t;
    double jde = 2451550.09765 + 29.530588853 * k + 0.0001337 * t2 - 0.00000015 * t3 + 0.00000000073 * t4;
    const double e = 1.0 - 0.002516 * t - 0.0000074 * t2;
    const double m = Reduce360(2.5534 + 29.10535669 * k - 0.0000218 * t2 - 0.00000011 * t3);
    const double mp = Reduce360(201.5643 + 385.81693528 * k + 0.0107438 * t2 + 0.00001239 * t3 - 0.000000058 * t4);
    const double f = Reduce360(160.7108 + 390.67050274 * k - 0.0016341 * t2 - 0.00000227 * t3 + 0.000000011 * t4);
    const double om = Reduce360(124.7746 - 1.5637558 * k + 0.0020691 * t2 + 0.00000215 * t3);
    const double eFactor[3] = {1.0, e, e * e};

    const SPhaseTerm* terms = QuarterTerms;
    if (kind == MoonPhaseKinds::NewMoon)
        terms = NewMoonTerms;
    else if (kind == MoonPhaseKinds::FullMoon)
        terms = FullMoonTerms;
    for (int i = 0; i < PhaseTermCount; ++i) {
        const SPhaseTerm& x = terms[i];
        jde += x.c * eFactor[x.e] * SinD(x.m * m + x.mp * mp + x.f * f + x.om * om);
    }
    if (kind == MoonPhaseKinds::FirstQuarter || kind == MoonPhaseKinds::LastQuarter) {
        const double w = 0.00306 - 0.00038 * e * CosD(m) + 0.00026 * CosD(mp) - 0.00002 * CosD(mp - m) +
                         0.00002 * CosD(mp + m) + 0.00002 * CosD(2.0 * f);
        jde += kind == MoonPhaseKinds::FirstQuarter ? w : -w;
    }
    for (const SPhaseExtraTerm& x : PhaseExtraTerms)
        jde += x.c * SinD(x.a0 + x.a1 * k + x.a2 * t2);
    return jde;
}

CMoonPhase MoonPhaseInstant(double k, MoonPhaseKind kind)
{
    CMoonPhase p;
    p.time = CDateTime::FromJulianEphemerisDay(MoonPhaseJde(k, kind));
    p.kind = kind;
    return p;
}

void CollectMoonPhases(CMoonPhaseSet& set, const CDateTime& start, double spanDays)
{
    const CDateTime end = start + spanDays;
    const double k0 = MoonPhaseIndex(start);
    double k = k0;
    MoonPhaseKind kind = MoonPhaseKinds::NewMoon;
    for (CMoonPhase p = MoonPhaseInstant(k, kind); p.time > start; p = MoonPhaseInstant(k, kind)) {
        set.Insert(p);
        k -= 0.25;
        kind = (kind + 3) % 4;
    }
    k = k0;
    kind = MoonPhaseKinds::NewMoon;
    for (CMoonPhase p = MoonPhaseInstant(k, kind); p.time < end; p = MoonPhaseInstant(k, kind)) {
        if (p.time >= start)
            set.Insert(p);
        k += 0.25;
        kind = (kind + 1) % 4;
    }
    CMoonPhase lower, upper;
    lower.time = CDateTime(-1e300);
    upper.time = end;
    upper.kind = MoonPhaseKinds::NewMoon;
    set.KeepBetween(lower, upper);
}

CMoonPhases::CMoonPhases(const CDateTime& instant) : m_instant(instant)
{
    CollectMoonPhases(m_phases, instant - 30.0, 60.0);
}

CDateTime CMoonPhases::NextPhase(MoonPhaseKind kind) const
{
    for (const CMoonPhase& p : m_phases)
        if (p.kind == kind && CMoonPhaseSet::Steps(p.time, m_instant) >= 0.0)
            return p.time;
    return CDateTime();
}

} // namespace pvc
