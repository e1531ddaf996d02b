// Positions of the sun and the moon, the moon's phases and illumination, and
// the rise, transit, set and twilight events of both over a window of days.
// The methods are Meeus's low-precision analytic theories (Astronomical
// Algorithms): low-accuracy solar coordinates, the truncated ELP-2000/82
// lunar series, the 1980 IAU nutation, Laskar's obliquity, the three-point
// interpolation for rising and setting and the phase formulae. All angles are
// degrees unless a name says radians; T is Julian centuries of dynamical time
// from J2000.0 (CDateTime::JulianEphemerisCenturies). No I/O, no shared state.
#pragma once

#include <pvc/DateTime.h>
#include <pvc/Distance.h>
#include <pvc/GeoPoint.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pvc {

struct SRaDec {
    double ra = 0.0;    // right ascension, [0, 360)
    double dec = 0.0;   // declination, carried modulo 360
};

struct SAzAlt {
    double azimuth = 0.0;    // from north through east, [0, 360)
    double altitude = 0.0;   // with refraction
};

struct SIllumination {
    double fraction = 0.0;     // illuminated fraction, [0, 1]
    double brightLimb = 0.0;   // position angle of the bright limb, [0, 360)
};

// Reduces an angle to [0, 360): fmod, plus 360 when negative, less 360 again
// if that reaches 360.
double Reduce360(double degrees);

// Δψ and Δε of the 1980 IAU theory, computed once on first use.
class CNutation {
public:
    explicit CNutation(double t) : m_t(t) {}
    double T() const { return m_t; }
    double Longitude() const;   // Δψ, degrees
    double Obliquity() const;   // Δε, degrees
    // ε0 (Laskar) + Δε, degrees.
    double TrueObliquity() const;

private:
    void Compute() const;
    double m_t;
    mutable double m_dpsi = NAN;
    mutable double m_deps = NAN;
};

// Mean obliquity of the ecliptic (Laskar), degrees.
double MeanObliquity(double t);

// Refraction added to a geometric altitude: 1.02 / tan(h + 10.3 / (h + 5.11))
// arcminutes while h is -1 degree or above; below, nothing is added (the
// formula has a pole at -5.11 and is meaningless under the horizon).
double AltitudeWithRefraction(double geometricAltitude);

SAzAlt EquatorialToHorizontal(double ra, double dec, const CDateTime& instant, const CGeoPoint& point);
double ParallacticAngle(double ra, double dec, const CDateTime& instant, const CGeoPoint& point);

// The apparent sun (aberration and nutation in longitude; ε0 + 0.00256 cos Ω).
SRaDec SunRightAscensionDeclination(double t);
// The geometric sun (true longitude, true obliquity).
SRaDec SunGeometricRightAscensionDeclination(double t);
SAzAlt SunAzimuthAltitude(double t, const CGeoPoint& point);
CDistance SunDistance(double t);

class CMoonPosition {
public:
    explicit CMoonPosition(double t) : m_t(t) {}
    explicit CMoonPosition(const CDateTime& instant) : m_t(instant.JulianEphemerisCenturies()) {}

    double T() const { return m_t; }
    double Longitude() const;   // geometric λ, [0, 360)
    double Latitude() const;    // β
    double DistanceKm() const;  // Δ
    double HorizontalParallax() const;
    // Apparent α and δ, both in [0, 360).
    SRaDec RightAscensionDeclination() const;
    SAzAlt AzimuthAltitude(const CGeoPoint& point) const;
    SIllumination Illumination() const;
    double ParallacticAngle(const CGeoPoint& point) const;
    // h0 for the upper limb at rising and setting: 0.7275 π - 0°34'.
    double StandardAltitude() const;

private:
    void Compute() const;
    CDateTime Instant() const;
    double m_t;
    mutable double m_sumL = NAN;
    mutable double m_sumB = NAN;
    mutable double m_sumR = NAN;
};

using AstroEventKind = int;
namespace AstroEventKinds {
inline constexpr AstroEventKind NauticalSunRise = 0;
inline constexpr AstroEventKind CivilSunRise = 1;
inline constexpr AstroEventKind StandardSunRise = 2;
inline constexpr AstroEventKind SolarTransit = 3;
inline constexpr AstroEventKind NauticalSunSet = 4;
inline constexpr AstroEventKind CivilSunSet = 5;
inline constexpr AstroEventKind StandardSunSet = 6;
inline constexpr AstroEventKind MoonRise = 7;
inline constexpr AstroEventKind LunarTransit = 8;
inline constexpr AstroEventKind MoonSet = 9;
inline constexpr int Count = 10;
} // namespace AstroEventKinds

using AstroEventGroup = int;
namespace AstroEventGroups {
inline constexpr AstroEventGroup StandardSun = 0;
inline constexpr AstroEventGroup CivilTwilight = 1;
inline constexpr AstroEventGroup NauticalTwilight = 2;
inline constexpr AstroEventGroup Moon = 3;
} // namespace AstroEventGroups

// h0 of the sun's events by kind: -12, -6, -0.833, 90 for the transit; NaN
// for the moon's kinds.
double StandardAltitude(AstroEventKind kind);

struct CAstroEvent {
    CDateTime time;
    double azimuth = 0.0;
    double altitude = 0.0;   // transits only
    AstroEventKind kind = 0;
};

using MoonPhaseKind = int;
namespace MoonPhaseKinds {
inline constexpr MoonPhaseKind NewMoon = 0;
inline constexpr MoonPhaseKind FirstQuarter = 1;
inline constexpr MoonPhaseKind FullMoon = 2;
inline constexpr MoonPhaseKind LastQuarter = 3;
} // namespace MoonPhaseKinds

struct CMoonPhase {
    CDateTime time;
    MoonPhaseKind kind = 0;
};

// Events in time order in which two of one kind closer than the tolerance
// (days) are one element, the one inserted first staying. Whether a
// neighbour of the same kind is that close is checked directly, whatever
// events of other kinds lie between them.
template <class Event, int TolerancePerDay>
class CEventSet {
public:
    using const_iterator = typename std::vector<Event>::const_iterator;

    // trunc((a - b) / tolerance): 0 when one element, negative when a is
    // the earlier by the tolerance or more.
    static double Steps(const CDateTime& a, const CDateTime& b)
    {
        return std::trunc((a.Value() - b.Value()) * TolerancePerDay);
    }
    // a precedes b in the set's order.
    static bool Precedes(const Event& a, const Event& b)
    {
        if (a.kind != b.kind)
            return a.time < b.time;
        return Steps(a.time, b.time) < 0.0;
    }

    // False when an event of the same kind is already within the tolerance.
    bool Insert(const Event& e)
    {
        // Held in (time, kind) order: only the events within twice the
        // tolerance can be of one element with it.
        const double reach = 2.0 / TolerancePerDay;
        auto near = std::lower_bound(m_items.begin(), m_items.end(), e.time.Value() - reach,
                                     [](const Event& x, double t) { return x.time.Value() < t; });
        for (auto it = near; it != m_items.end() && it->time.Value() <= e.time.Value() + reach; ++it)
            if (it->kind == e.kind && Steps(it->time, e.time) == 0.0)
                return false;
        auto at = std::upper_bound(near, m_items.end(), e, [](const Event& a, const Event& b) {
            return a.time < b.time || (a.time == b.time && a.kind < b.kind);
        });
        m_items.insert(at, e);
        return true;
    }
    // Keeps the events that neither precede lower nor follow upper.
    void KeepBetween(const Event& lower, const Event& upper)
    {
        std::vector<Event> kept;
        for (const Event& x : m_items)
            if (!Precedes(x, lower) && !Precedes(upper, x))
                kept.push_back(x);
        m_items.swap(kept);
    }
    void Clear() { m_items.clear(); }

    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }
    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    const Event& operator[](size_t i) const { return m_items[i]; }

private:
    std::vector<Event> m_items;
};

// Same kind within 10 minutes: one event.
using CAstroEventSet = CEventSet<CAstroEvent, 144>;
// Same kind within 30 seconds: one phase.
using CMoonPhaseSet = CEventSet<CMoonPhase, 2880>;

class CAstroEvents {
public:
    CAstroEvents(const CDateTime& start, const CGeoPoint& point, double spanDays)
        : m_start(start), m_span(spanDays), m_point(point) {}

    // Adds the events of one group between start and start + span (bounds
    // included; a moon set up to 10 minutes outside either bound stays).
    void Compute(AstroEventGroup group);
    const CAstroEventSet& Events() const { return m_events; }
    const CDateTime& Start() const { return m_start; }
    double Span() const { return m_span; }

private:
    void ComputeDay(AstroEventGroup group, const CDateTime& day);
    CDateTime m_start;
    double m_span;
    CGeoPoint m_point;
    CAstroEventSet m_events;
};

// Lunation index estimate of a UTC instant (new moon near 6 January 2000 is 0).
double MoonPhaseIndex(const CDateTime& instant);
// JDE of a phase at lunation index k, a multiple of 0.25 whose fraction
// matches the kind (0 new, .25 first quarter, .5 full, .75 last quarter).
double MoonPhaseJde(double k, MoonPhaseKind kind);
// The phase as a UTC instant.
CMoonPhase MoonPhaseInstant(double k, MoonPhaseKind kind);
// Adds the phases between start and start + span.
void CollectMoonPhases(CMoonPhaseSet& set, const CDateTime& start, double spanDays);

// The phases from 30 days before an instant to 30 days after it.
class CMoonPhases {
public:
    explicit CMoonPhases(const CDateTime& instant);
    const CDateTime& Instant() const { return m_instant; }
    const CMoonPhaseSet& Phases() const { return m_phases; }
    // The first phase of the kind not 30 s or more before the instant; null
    // when the window holds none.
    CDateTime NextPhase(MoonPhaseKind kind) const;

private:
    CDateTime m_instant;
    CMoonPhaseSet m_phases;
};

} // namespace pvc
