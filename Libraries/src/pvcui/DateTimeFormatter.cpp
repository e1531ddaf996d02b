/*
 * Turns a date and time into text by following the locale's own date and time pictures. A picture
 * is parsed on first use into a list of parts and literal texts; formatting then walks that list
 * with the values split for the formatter's zone. Relative date kinds replace near dates with a
 * word or weekday, and rely on the literals between parts to know where skipping ends. The cache
 * class hands out shared formatters keyed by kinds, zone, daylight mode and locale texts.
 */
#include <pvcui/DateTimeFormatter.h>

#include <env/ContextScope.h>
#include <pvc/Calendar.h>
#include <pvcui/MultiWordFormat.h>

#include <cwctype>

namespace pvcui {

namespace {

constexpr const wchar_t* kDateTimeFormatterUnit = L"DateTimeFormatter";
constexpr int kUninitialisedLine = 212;
constexpr int kTomorrowLine = 287;

constexpr const wchar_t* kFallbackDatePicture = L"dd MMM yyyy";
constexpr const wchar_t* kFallbackTimePicture = L"HH:mm:ss";

using plat::locale::CLocaleInfo;

bool Has(const std::wstring& text, wchar_t c)
{
    return text.find(c) != std::wstring::npos;
}

bool IsLetter(wchar_t c)
{
    return std::iswalpha(static_cast<wint_t>(c)) != 0;
}

void TrimTrailingWhiteSpace(std::wstring& text)
{
    while (!text.empty() && std::iswspace(static_cast<wint_t>(text.back())))
        text.pop_back();
}

} // namespace

CDateTimeFormatter::CDateTimeFormatter(int dateKind, int timeKind, const pvc::CTimeZone& zone, uint32_t localeId,
                                       pvc::DaylightMode daylightMode)
    : m_dateKind(dateKind), m_timeKind(timeKind), m_zone(zone), m_locale(localeId), m_daylightMode(daylightMode)
{
}

// Says whether seconds found in the picture are kept. TimeLocale and Time24 keep them but do not
// force them; BuildLayout adds missing ones just for the kinds named in secondsRequired.
bool CDateTimeFormatter::SecondsAllowed(int timeKind)
{
    return timeKind == TimeLocale || timeKind == TimeSeconds || timeKind == Time24 || timeKind == Time24Seconds ||
           timeKind == Time24Hundredths;
}

const mfcx::CMultiWordFormatter::CA& CDateTimeFormatter::GetLayout() const
{
    // An empty layout marks one not built yet. With DateNone and TimeNone it stays empty, so
    // BuildLayout runs on each call, to no effect.
    if (m_layout.IsEmpty())
        BuildLayout();
    return m_layout;
}

void CDateTimeFormatter::BuildLayout() const
{
    m_layout.RemoveAll();
    m_twelveHour = false;
    const CLocaleInfo locale = plat::locale::LocaleForId(m_locale);

    std::wstring picture;
    size_t dateLength = 0;
    if (m_dateKind != DateNone) {
        std::wstring date = (m_dateKind == DateLong || m_dateKind == DateLongRelative) ? locale.longDatePicture
                                                                                        : locale.shortDatePicture;
        if (date.empty() || !Has(date, L'd') || !Has(date, L'M') || !Has(date, L'y'))
            date = kFallbackDatePicture;
        // The blank parts date from time and also closes the last run. A letter run that ends
        // within dateLength belongs to the date, which decides how letters are read below.
        picture = date + L" ";
        dateLength = picture.size();
    }
    bool secondsRequired = false;
    bool twelveWanted = false;
    if (m_timeKind != TimeNone) {
        std::wstring time = locale.timePicture;
        if (time.empty() || (!Has(time, L'H') && !Has(time, L'h')) || !Has(time, L'm'))
            time = kFallbackTimePicture;
        secondsRequired = (m_timeKind == TimeSeconds || m_timeKind == Time24Seconds || m_timeKind == Time24Hundredths) &&
                          !Has(time, L's');
        // The 12-hour clock needs an am/pm mark in the picture. Without one, h is read as Hour24,
        // so 15:00 does not come out as a bare 3:00. The range test relies on the order of the
        // Time24 enumerators.
        twelveWanted = Has(time, L't') && !(m_timeKind >= Time24 && m_timeKind <= Time24Hundredths);
        picture += time + L" ";
    }

    // Literal text waits here until the next part is known, since a dropped part may take its
    // separator with it.
    std::wstring pending;
    bool quoted = false;
    size_t i = 0;
    while (i < picture.size()) {
        const wchar_t c = picture[i];
        size_t n = 1;
        while (i + n < picture.size() && picture[i + n] == c)
            ++n;
        const size_t runEnd = i + n;
        i = runEnd;
        // The last run is the blank appended above.
        if (runEnd == picture.size())
            break;

        int part = 0;
        bool isLong = false;
        bool numeric = false;
        if (IsLetter(c) && quoted) {
            pending.append(n, c);
        } else if (IsLetter(c) && runEnd <= dateLength) {
            if (c == L'M') {
                part = Month;
                // M gives 9, MM gives 09, MMM the short name and MMMM the full one: isLong picks
                // the longer form of whichever kind numeric selects.
                isLong = n == 2 || n >= 4;
                numeric = n <= 2;
            } else if (c == L'd') {
                part = n <= 2 ? Day : Weekday;
                isLong = n <= 2 ? n == 2 : n >= 4;
                numeric = n >= 3;
            } else if (c == L'y') {
                part = Year;
                isLong = numeric = true;
            } else {
                pending.append(n, c);
            }
        } else if (IsLetter(c)) {
            if (c == L'H' || c == L'h' || c == L'm') {
                part = c == L'm' ? Minute : (c == L'h' && twelveWanted ? Hour12 : Hour24);
                isLong = n >= 2;
                numeric = true;
            } else if (c == L's') {
                if (SecondsAllowed(m_timeKind)) {
                    part = Second;
                    isLong = n >= 2;
                    numeric = true;
                } else {
                    // Dropping the seconds drops the separator before them: HH:mm:ss becomes
                    // HH:mm.
                    pending.clear();
                }
            } else if (c == L't') {
                // Without the mark the blank before it goes too, so h:mm tt ends right after the
                // minutes.
                if (twelveWanted)
                    part = AmPm;
                else
                    TrimTrailingWhiteSpace(pending);
            } else {
                pending.append(n, c);
            }
        } else if (c == L'\'') {
            // Outside quotes, the first quote opens a quoted stretch and is not counted in k.
            // After that each pair yields one quote, and an odd one left over closes the stretch.
            // Four quotes outside give k = 3: one quote is written and quoted ends up false.
            const size_t k = quoted ? n : n - 1;
            pending.append(k / 2, L'\'');
            quoted = k % 2 == 0;
        } else {
            pending.append(n, c);
        }

        if (part == 0)
            continue;
        // FormatRelativeTo stops skipping at the next literal, so adjacent parts get a blank
        // between them; otherwise a dropped part could cost a later part its separator.
        if (!m_layout.IsEmpty() && pending.empty())
            pending = L" ";
        // Whole-hour kinds write the minutes as fixed zeros, so 14:35 reads 14:00. Storing the
        // literal at once keeps the zeros from being cleared together with the separator of a
        // following seconds run.
        if (part == Minute && (m_timeKind == TimeHour || m_timeKind == Time24Hour)) {
            pending.append(isLong ? 2 : 1, L'0');
            m_layout.AddText(LiteralText, pending);
            pending.clear();
            continue;
        }
        if (!pending.empty())
            m_layout.AddText(LiteralText, pending);
        m_layout.AddPart(part, isLong, numeric);
        if (part == Hour12)
            m_twelveHour = true;
        // The text that stood before the minutes is still in pending, so using it again turns
        // HH:mm into HH:mm:ss with the picture's own separator.
        if (secondsRequired && part == Minute) {
            if (!pending.empty())
                m_layout.AddText(LiteralText, pending);
            m_layout.AddPart(Second, isLong, true);
            if (m_timeKind == Time24Hundredths) {
                m_layout.AddText(LiteralText, L".");
                m_layout.AddPart(Hundredths, isLong, true);
            }
        } else if (part == Second && m_timeKind == Time24Hundredths) {
            m_layout.AddText(LiteralText, L".");
            m_layout.AddPart(Hundredths, isLong, true);
        }
        pending.clear();
    }
    if (!pending.empty())
        m_layout.AddText(LiteralText, pending);
}

bool CDateTimeFormatter::ValueToParts(CParts& parts, const pvc::CDateTime& t) const
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    t.SplitDate(year, month, day, m_zone, m_daylightMode);
    t.SplitTime(hour, minute, second, millisecond, m_zone, m_daylightMode);
    // Shifts the index so that 0 is Monday, as the MTWTFSS fallback in DayName expects: 1 becomes
    // 0, and 0 becomes 6.
    parts[Weekday] = (pvc::DayOfWeek(year, month, day) + 6) % 7;
    parts[Day] = day;
    parts[Month] = month;
    parts[Year] = year;
    // Both hours are filled, so a picture that mixes the clocks still reads set parts.
    parts[Hour12] = hour % 12;
    parts[Hour24] = hour;
    parts[Minute] = minute;
    parts[Second] = second;
    // Cuts off rather than rounds, so 999 ms gives 99 and never 100.
    parts[Hundredths] = millisecond / 10;
    parts[AmPm] = hour / 12;
    return true;
}

std::wstring CDateTimeFormatter::DayName(int weekday, bool longName) const
{
    if (weekday < 0 || weekday > 6)
        return {};
    const CLocaleInfo locale = plat::locale::LocaleForId(m_locale);
    const std::wstring& name = longName ? locale.dayNames[weekday] : locale.abbrevDayNames[weekday];
    return name.empty() ? std::wstring(1, L"MTWTFSS"[weekday]) : name;
}

std::wstring CDateTimeFormatter::MonthName(int month, bool longName) const
{
    if (month < 1 || month > 12)
        return std::to_wstring(month);
    const CLocaleInfo locale = plat::locale::LocaleForId(m_locale);
    const std::wstring& name = longName ? locale.monthNames[month - 1] : locale.abbrevMonthNames[month - 1];
    return name.empty() ? std::to_wstring(month) : name;
}

std::wstring CDateTimeFormatter::AmPmText(int pm) const
{
    const CLocaleInfo locale = plat::locale::LocaleForId(m_locale);
    const std::wstring& text = pm == 0 ? locale.am : locale.pm;
    if (!text.empty())
        return text;
    return pm == 0 ? L"am" : L"pm";
}

std::wstring& CDateTimeFormatter::Format(std::wstring& text, const pvc::CDateTime& t) const
{
    return FormatRelativeTo(text, t, pvc::CDateTime::Now());
}

std::wstring& CDateTimeFormatter::FormatRelativeTo(std::wstring& text, const pvc::CDateTime& t,
                                                   const pvc::CDateTime& now) const
{
    if (t.IsNull()) {
        text = env::TranslateText(L"Uninitialised", kDateTimeFormatterUnit, kUninitialisedLine);
        return text;
    }
    const CA layout = GetLayout();
    CParts parts;
    ValueToParts(parts, t);

    const int ahead = pvc::CDateTime::CalendarDaysBetween(now, t, m_zone);
    // Today needs no date, and neither does midnight at the start of tomorrow. Seconds are not
    // looked at, so tomorrow at 00:00:40 is omitted as well.
    const bool omitted =
        ahead == 0 ||
        (ahead == 1 && t.Hour(m_zone, m_daylightMode) == 0 && t.Minute(m_zone, m_daylightMode) == 0);
    // Plain date kinds print the date whatever the distance. Relative kinds do so for past days
    // and from seven days ahead, because a weekday name is unambiguous only within the next six
    // days.
    const bool asDate = m_dateKind == DateShort || m_dateKind == DateLong ||
                        ((m_dateKind == DateShortRelative || m_dateKind == DateLongRelative) &&
                         (ahead < 0 || ahead > 6));

    text.clear();
    bool skip = false;
    bool word = false;
    for (const auto& entry : layout) {
        const auto part = static_cast<PartType>(entry.PartType);
        const int digits = entry.Long ? 2 : 1;
        switch (entry.PartType) {
        case Weekday:
            text += DayName(parts[Weekday], entry.Long);
            break;
        case Day:
            if (asDate) {
                text += FormatZeroPadded(parts[Day], digits);
            } else if (omitted) {
                skip = true;
            } else {
                text += ahead == 1 ? env::TranslateText(L"Tomorrow", kDateTimeFormatterUnit, kTomorrowLine)
                                   : DayName(parts[Weekday], entry.Long);
                // The next literal will leave one blank in place of its own text. For tomorrow at
                // 14:30 with dd/MM/yyyy HH:mm, the first slash becomes a blank, the second slash
                // and the blank before the hour vanish, and the untranslated result is "Tomorrow
                // 14:30".
                word = skip = true;
            }
            break;
        case Month:
            if (!asDate)
                skip = true;
            else if (entry.Numeric)
                text += FormatZeroPadded(parts[Month], digits);
            else
                text += MonthName(parts[Month], entry.Long);
            break;
        case Year:
            if (asDate)
                text += FormatZeroPadded(parts[Year], 4);
            else
                skip = true;
            break;
        case Hour12:
            // Maps 0 to 12 and leaves 1 to 11 alone, so noon and midnight both show 12.
            text += FormatZeroPadded((parts[Hour12] % 12 + 11) % 12 + 1, digits);
            break;
        case Hour24:
        case Minute:
        case Second:
        case Hundredths:
            text += FormatZeroPadded(parts[part], digits);
            break;
        case AmPm:
            text += AmPmText(parts[AmPm]);
            break;
        case LiteralText:
            if (!skip) {
                text += entry.Text;
            } else {
                if (word)
                    text += L' ';
                word = false;
                skip = false;
            }
            break;
        default:
            break;
        }
    }
    return text;
}

std::wstring& FormatDateTime(const pvc::CDateTime& t, std::wstring& text, const CDateTimeFormatter& formatter)
{
    return formatter.Format(text, t);
}

// --- cache

CDateTimeFormatterDB::CDateTimeFormatterDB()
    : m_zone(pvc::CTimeZone::Utc()), m_locale(plat::locale::kLocaleUserDefault),
      m_daylightMode(pvc::DaylightModes::Automatic), m_fingerprint(LocaleFingerprint(m_locale))
{
}

CDateTimeFormatterDB::CDateTimeFormatterDB(const pvc::CTimeZone& zone, uint32_t localeId,
                                           pvc::DaylightMode daylightMode)
    : m_zone(zone), m_locale(localeId), m_daylightMode(daylightMode), m_fingerprint(LocaleFingerprint(localeId))
{
}

// Identifies a locale by its texts instead of its id, so two ids with the same texts lead to the
// same cache key.
std::wstring CDateTimeFormatterDB::LocaleFingerprint(uint32_t localeId)
{
    using plat::locale::Item;
    const CLocaleInfo locale = plat::locale::LocaleForId(localeId);
    std::wstring fingerprint;
    for (Item item : {Item::SLongDate, Item::SShortDate, Item::STimeFormat, Item::SDayName1, Item::SAbbrevDayName1,
                      Item::SMonthName1, Item::SAbbrevMonthName1, Item::S1159, Item::S2359})
        fingerprint += plat::locale::GetLocaleText(locale, item) + L"\n";
    return fingerprint;
}

std::wstring CDateTimeFormatterDB::MakeKey(int dateKind, int timeKind, const pvc::CTimeZone& zone, uint32_t localeId,
                                           pvc::DaylightMode daylightMode) const
{
    std::wstring key;
    key += static_cast<wchar_t>(L'A' + dateKind);
    key += static_cast<wchar_t>(L'A' + timeKind);
    key += static_cast<wchar_t>(L'A' + daylightMode);
    key += zone.ToText(1);
    key += L'\n';
    // The texts of m_locale were read in the constructor and are reused here; another id is read
    // anew on each lookup.
    key += localeId == m_locale ? m_fingerprint : LocaleFingerprint(localeId);
    return key;
}

std::shared_ptr<CDateTimeFormatter> CDateTimeFormatterDB::Formatter(int dateKind, int timeKind,
                                                                    const pvc::CTimeZone& zone, uint32_t localeId,
                                                                    pvc::DaylightMode daylightMode)
{
    const std::wstring key = MakeKey(dateKind, timeKind, zone, localeId, daylightMode);
    auto found = m_cache.find(key);
    if (found != m_cache.end())
        return found->second;
    auto formatter = std::make_shared<CDateTimeFormatter>(dateKind, timeKind, zone, localeId, daylightMode);
    m_cache.emplace(key, formatter);
    return formatter;
}

// The raw pointer stays valid because m_cache keeps a shared owner. The caller must not delete it,
// nor count on it after this object is gone.
CDateTimeFormatter* CDateTimeFormatterDB::Formatter(int dateKind, int timeKind)
{
    return Formatter(dateKind, timeKind, m_zone, m_locale, m_daylightMode).get();
}

} // namespace pvcui
