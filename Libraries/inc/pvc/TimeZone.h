// A time zone as the Windows time-zone record describes it: a bias (UTC =
// local + bias, in minutes), standard and daylight names and extra biases,
// and the yearly transition rules (occurrence 1..5 of a weekday in a month,
// 5 meaning the last, at a local time). The machine's zone comes from the
// platform's time-zone provider; tests build zones from explicit rules.
#pragma once

#include <plat/TimeZone.h>

#include <cstdint>
#include <string>

namespace pvc {

class CDateTime;
class CDateTimeSpan;

// Which clock a local value is read in: 0 daylight time, 1 standard time,
// 2 whichever the zone's rules put in force.
using DaylightMode = int;
namespace DaylightModes {
inline constexpr DaylightMode Daylight = 0;
inline constexpr DaylightMode Standard = 1;
inline constexpr DaylightMode Automatic = 2;
} // namespace DaylightModes

// The calendar record of a transition rule or an absolute date.
using SSystemTime = plat::tz::CSystemTime;

// Local day number of a transition in a year: wYear 0 is the yearly rule
// (occurrence wDay of weekday wDayOfWeek in wMonth, 5 = last), otherwise the
// absolute date (the year argument is ignored).
double TransitionToDays(const SSystemTime& date, int year);

// The platform's record (Bias, StandardName, StandardDate, StandardBias,
// DaylightName, DaylightDate, DaylightBias) with the system's operations.
class CTimeZone : public plat::tz::CTimeZoneInfo {
public:
    // The machine's current zone (UTC when the platform has none).
    CTimeZone();
    explicit CTimeZone(const plat::tz::CTimeZoneInfo& record) : plat::tz::CTimeZoneInfo(record) {}
    // A record with every field zero and no names, for the caller to fill.
    static CTimeZone Blank() { return CTimeZone(BlankTag{}); }

    static CTimeZone Local();
    static const CTimeZone& Utc();
    // A fixed offset without daylight time; the span in whole minutes,
    // rounded half away from zero.
    static CTimeZone FromBiasDays(const CDateTimeSpan& span);

    // (Bias + StandardBias) / 1440 for 0, (Bias + DaylightBias) / 1440 for 1,
    // Bias / 1440 otherwise.
    CDateTimeSpan BiasDays(int selector) const;
    bool IsUtc() const;
    bool HasDaylightSaving() const;
    bool SameOffsets() const;
    bool IsDaylightAt(const CDateTime& t) const;
    static bool IsDaylightAt(const CDateTime& t, const CTimeZone& zone) { return zone.IsDaylightAt(t); }
    // which 0: standard time begins, 1: daylight time begins; as a local day
    // number, or UTC with toUtc (using the bias in force before the change).
    double TransitionInstant(int which, int year, bool toUtc) const;

    std::wstring Name(int selector) const;
    std::wstring OffsetText(int selector) const;
    std::wstring ToText(int selector) const;
    // The selector whose texts describe the zone at t in a mode.
    static int TextModeAt(const CDateTime& t, const CTimeZone& zone, DaylightMode mode);


private:
    struct BlankTag {};
    explicit CTimeZone(BlankTag) {}
};

} // namespace pvc
