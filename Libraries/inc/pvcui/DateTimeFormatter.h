// Date-time texts for users: a UTC date-time written as local date and time
// in the conventions of a locale. The locale's short or long date picture
// and its time picture are turned once, on first use, into a layout of parts
// and literal texts; a date kind and a time kind choose the pictures and
// adjust them (seconds removed, required or extended by hundredths, minutes
// fixed at zero, 24-hour clock forced, dates of the coming week written as a
// day name or "Tomorrow"). A cache hands out one formatter per combination
// of kinds, zone, daylight mode and locale settings.
//
// A formatter builds its layout lazily and the cache is not guarded: both
// belong to one thread at a time.
#pragma once

#include <mfcx/MultiWordFormatter.h>
#include <plat/Locale.h>
#include <pvc/DateTime.h>
#include <pvc/TimeZone.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace pvcui {

class CDateTimeFormatter : public mfcx::CMultiWordFormatter {
public:
    enum DateKind : int {
        DateNone = 0,
        DateShort = 1,
        DateLong = 2,
        DateShortRelative = 3,   // today and the next six days as a day name or "Tomorrow"
        DateLongRelative = 4
    };
    enum TimeKind : int {
        TimeNone = 0,
        TimeLocale = 1,
        TimeNoSeconds = 2,
        TimeSeconds = 3,
        TimeHour = 4,            // minutes written as zeros
        Time24 = 5,
        Time24NoSeconds = 6,
        Time24Seconds = 7,
        Time24Hour = 8,
        Time24Hundredths = 9
    };
    enum PartType : int32_t {
        Weekday = 92,            // 0 Monday .. 6 Sunday
        Day = 93,
        Month = 94,
        Year = 95,
        Hour12 = 96,             // hour mod 12
        Hour24 = 97,
        Minute = 98,
        Second = 99,
        Hundredths = 100,
        AmPm = 101,              // 0 am, 1 pm
        LiteralText = 104
    };
    using CParts = CPartsOfValue<PartType, 92, 104>;

    CDateTimeFormatter(int dateKind, int timeKind, const pvc::CTimeZone& zone, uint32_t localeId,
                       pvc::DaylightMode daylightMode);

    // The date-time as local text; "Uninitialised" for a null date-time.
    virtual std::wstring& Format(std::wstring& text, const pvc::CDateTime& t) const;
    // The same with "now" given, which decides the relative dates.
    std::wstring& FormatRelativeTo(std::wstring& text, const pvc::CDateTime& t, const pvc::CDateTime& now) const;

    // The layout, built on first use.
    const CA& GetLayout() const;
    bool ValueToParts(CParts& parts, const pvc::CDateTime& t) const;

    const pvc::CTimeZone& TimeZone() const { return m_zone; }
    int GetDateKind() const { return m_dateKind; }
    int GetTimeKind() const { return m_timeKind; }
    bool TwelveHour() const { return m_twelveHour; }

    static bool SecondsAllowed(int timeKind);
    // Names in the formatter's locale, with built-in fallbacks.
    std::wstring DayName(int weekday, bool longName) const;
    std::wstring MonthName(int month, bool longName) const;
    std::wstring AmPmText(int pm) const;

private:
    void BuildLayout() const;

    mutable CA m_layout;
    int m_dateKind;
    int m_timeKind;
    pvc::CTimeZone m_zone;
    uint32_t m_locale;
    pvc::DaylightMode m_daylightMode;
    mutable bool m_twelveHour = false;
};

std::wstring& FormatDateTime(const pvc::CDateTime& t, std::wstring& text, const CDateTimeFormatter& formatter);

// One shared formatter per combination of kinds, zone, daylight mode and
// locale settings, and the default settings (UTC, the user's locale,
// automatic daylight time).
class CDateTimeFormatterDB {
public:
    struct CSettings {
        pvc::CTimeZone Zone;
        uint32_t Locale;
        std::wstring Fingerprint;
        pvc::DaylightMode DaylightMode;
    };

    CDateTimeFormatterDB();
    // With a zone of its own (the user's, say) in place of UTC.
    explicit CDateTimeFormatterDB(const pvc::CTimeZone& zone, uint32_t localeId = plat::locale::kLocaleUserDefault,
                                  pvc::DaylightMode daylightMode = pvc::DaylightModes::Automatic);

    std::shared_ptr<CDateTimeFormatter> Formatter(int dateKind, int timeKind, const pvc::CTimeZone& zone,
                                                  uint32_t localeId, pvc::DaylightMode daylightMode);
    // With the database's own settings; the cache keeps it alive.
    CDateTimeFormatter* Formatter(int dateKind, int timeKind);

    const pvc::CTimeZone& TimeZone() const { return m_zone; }
    uint32_t Locale() const { return m_locale; }
    pvc::DaylightMode DaylightMode() const { return m_daylightMode; }
    CSettings Settings() const { return CSettings{m_zone, m_locale, m_fingerprint, m_daylightMode}; }

    std::wstring MakeKey(int dateKind, int timeKind, const pvc::CTimeZone& zone, uint32_t localeId,
                         pvc::DaylightMode daylightMode) const;
    // The pictures, first names and designators of a locale, one a line.
    static std::wstring LocaleFingerprint(uint32_t localeId);

private:
    std::map<std::wstring, std::shared_ptr<CDateTimeFormatter>> m_cache;
    pvc::CTimeZone m_zone;
    uint32_t m_locale;
    pvc::DaylightMode m_daylightMode;
    std::wstring m_fingerprint;
};

// The date-time formatter set the pages and the chart SDK hand around.
using CDateTimeFormatSet = CDateTimeFormatterDB;

} // namespace pvcui
