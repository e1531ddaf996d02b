// The user's number and date conventions as one plain record: separators,
// digit grouping, negative form, date and time pictures in the system's
// picture syntax (d dd ddd dddd, M MM MMM MMMM, y yy yyyy, h hh H HH, m mm,
// s ss, t tt, text in single quotes), day and month names, am/pm designators
// and the first day of the week. The process-wide current record comes from
// the C library's locale settings (LANG, LC_*), or is injected by tests; the
// formatters read it instead of asking the system item by item.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plat::locale {

struct CLocaleInfo {
  std::wstring name;                    // "en-US", "de-DE", ...

  // Numbers.
  std::wstring decimalSeparator;        // "."
  std::wstring thousandSeparator;       // ","
  std::wstring grouping;                // group sizes as "3;0" (3 repeated); "3;2;0" for Indian style
  std::wstring negativeSign;            // "-"
  std::wstring positiveSign;            // "" in most locales
  uint32_t negativeNumberOrder = 1;     // 0 "(1.1)", 1 "-1.1", 2 "- 1.1", 3 "1.1-", 4 "1.1 -"
  uint32_t leadingZero = 1;             // 1 "0.7", 0 ".7"
  uint32_t numDigits = 2;               // decimals shown by default

  // Dates and times.
  std::wstring shortDatePicture;        // "M/d/yyyy"
  std::wstring longDatePicture;         // "dddd, MMMM d, yyyy"
  std::wstring timePicture;             // "h:mm:ss tt"
  std::wstring am;                      // "AM"
  std::wstring pm;                      // "PM"
  // Names indexed from Monday (0) to Sunday (6), as the system's names run.
  std::array<std::wstring, 7> dayNames;
  std::array<std::wstring, 7> abbrevDayNames;
  std::array<std::wstring, 12> monthNames;
  std::array<std::wstring, 12> abbrevMonthNames;
  uint32_t firstDayOfWeek = 6;          // 0 Monday .. 6 Sunday

  // The leading group size of `grouping` (3 for "3;0"); 0 for no grouping.
  uint32_t LeadingGroupSize() const;
};

// Ready-made conventions.
CLocaleInfo EnglishUS();
CLocaleInfo GermanDE();

// The conventions of a C library locale name ("de_DE.UTF-8", "" for the
// user's LANG / LC_* settings). "C", "POSIX", their UTF-8 variants and a
// name the C library cannot load give English (United States). Dates and
// numbers come from LC_TIME and LC_NUMERIC respectively.
CLocaleInfo FromCLibraryLocale(const std::string& localeName = {});

// The C library's forms converted to ours, as FromCLibraryLocale uses them:
// a strftime format ("%d.%m.%Y") as a picture ("dd.MM.yyyy"; fields without
// a picture form, such as the zone name, are dropped), and a grouping byte
// string ("\3\3", CHAR_MAX ends grouping) as a group-size text ("3;0").
std::wstring PictureFromCFormat(std::wstring_view format);
std::wstring GroupingFromCLibrary(std::string_view grouping);

// The process's current conventions: the injected record when a test set
// one, else the user's (computed once).
CLocaleInfo CurrentLocale();
void SetCurrentLocaleForTesting(std::optional<CLocaleInfo> locale);

class CScopedLocale {
public:
  explicit CScopedLocale(const CLocaleInfo& locale);
  ~CScopedLocale();
  CScopedLocale(const CScopedLocale&) = delete;
  CScopedLocale& operator=(const CScopedLocale&) = delete;
private:
  std::optional<CLocaleInfo> m_previous;
};

// Locale identifiers as stored settings and callers name them. The user and
// system defaults (0x0400, 0x0800) and 0 give the current conventions;
// 0x0409 English (United States), 0x0407 German (Germany); any other
// identifier the current conventions as well.
constexpr uint32_t kLocaleUserDefault = 0x0400;
constexpr uint32_t kLocaleSystemDefault = 0x0800;
CLocaleInfo LocaleForId(uint32_t localeId);

// Single items by the keys the system's locale queries use, for code that
// reads one text at a time (a fingerprint of the settings, a picture).
enum class Item {
  SDecimal, SThousand, SGrouping, SNegativeSign, SPositiveSign, INegNumber, ILZero, IDigits,
  SShortDate, SLongDate, STimeFormat, S1159, S2359, IFirstDayOfWeek,
  SDayName1, SDayName2, SDayName3, SDayName4, SDayName5, SDayName6, SDayName7,
  SAbbrevDayName1, SAbbrevDayName2, SAbbrevDayName3, SAbbrevDayName4, SAbbrevDayName5, SAbbrevDayName6, SAbbrevDayName7,
  SMonthName1, SMonthName2, SMonthName3, SMonthName4, SMonthName5, SMonthName6, SMonthName7, SMonthName8,
  SMonthName9, SMonthName10, SMonthName11, SMonthName12,
  SAbbrevMonthName1, SAbbrevMonthName2, SAbbrevMonthName3, SAbbrevMonthName4, SAbbrevMonthName5, SAbbrevMonthName6,
  SAbbrevMonthName7, SAbbrevMonthName8, SAbbrevMonthName9, SAbbrevMonthName10, SAbbrevMonthName11, SAbbrevMonthName12
};
// The item as text (numbers in decimal).
std::wstring GetLocaleText(const CLocaleInfo& locale, Item item);

} // namespace plat::locale
