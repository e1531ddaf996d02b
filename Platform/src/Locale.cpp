/*
 * Builds locale descriptions (separators, signs, date and time pictures, day and month names) from
 * fixed tables or from the C library, and answers questions about them as text. FromCLibraryLocale
 * starts from the en-US values and overwrites what it can read, turning strftime formats into
 * pictures and grouping bytes into a list such as "3;0". CurrentLocale returns an injected locale
 * if there is one, otherwise the user's locale, which it reads once. The injected value is shared
 * by the whole process and guarded by one mutex.
 */
#include "plat/Locale.h"

#include "plat/Text.h"

#include <climits>
#include <cstdlib>
#include <cwchar>
#include <mutex>
#include <vector>

#include <langinfo.h>
#include <locale.h>

namespace plat::locale {

namespace {

// Guards InjectedLocale and the first reading of the user's locale. It is not recursive, so code
// holding it must not call CurrentLocale.
std::mutex& LocaleMutex() {
  static std::mutex m;
  return m;
}
std::optional<CLocaleInfo>& InjectedLocale() {
  static std::optional<CLocaleInfo> locale;
  return locale;
}

// The letters PictureFromCFormat has to quote when they occur as plain text.
bool IsPictureLetter(wchar_t c) {
  return c == L'd' || c == L'M' || c == L'y' || c == L'g' || c == L'h' || c == L'H' || c == L'm' || c == L's' ||
         c == L't';
}

// Text in the locale's own code set, decoded with that locale.
std::wstring Decode(const char* s, locale_t loc) {
  if (!s || !*s) return {};
  // mbsrtowcs decodes with the calling thread's locale, so that is switched here and put back
  // before returning.
  const locale_t previous = uselocale(loc);
  std::mbstate_t state{};
  const char* src = s;
  std::wstring out;
  // With no destination this pass counts the characters and leaves src alone; -1 means the bytes
  // are not valid in this code set, and the text is then read as UTF-8.
  const size_t n = std::mbsrtowcs(nullptr, &src, 0, &state);
  if (n != static_cast<size_t>(-1)) {
    out.resize(n);
    src = s;
    // The second pass must start from a fresh shift state. It writes exactly n characters, and the
    // wstring supplies its own terminator.
    state = std::mbstate_t{};
    std::mbsrtowcs(out.data(), &src, n, &state);
  } else {
    out = text::FromUtf8(s);
  }
  uselocale(previous);
  return out;
}

// The locale name the C library would use for a category when asked for "".
std::string EffectiveName(const std::string& requested, const char* category) {
  if (!requested.empty()) return requested;
  // LC_ALL overrides the category, which overrides LANG; a variable set to an empty text counts as
  // unset.
  for (const char* var : {"LC_ALL", category, "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) return v;
  }
  return "C";
}

bool IsPlainC(const std::string& name) {
  // "C.UTF-8" and its like count as plain C too, so they lead to the en-US defaults.
  return name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

// "de_DE.UTF-8@euro" -> "de-DE".
std::wstring TagFromName(const std::string& name) {
  std::string tag = name.substr(0, name.find_first_of(".@"));
  for (char& c : tag)
    if (c == '_') c = '-';
  return text::FromUtf8(tag);
}

} // namespace

// Reads the first number of the grouping list: "3;0" gives 3, while "0" or an empty list gives 0.
// Reading stops once the value passes 9, so n stays below 100.
uint32_t CLocaleInfo::LeadingGroupSize() const {
  uint32_t n = 0;
  for (wchar_t c : grouping) {
    if (c < L'0' || c > L'9') break;
    n = n * 10 + static_cast<uint32_t>(c - L'0');
    if (n > 9) break;
  }
  return n;
}

CLocaleInfo EnglishUS() {
  CLocaleInfo l;
  l.name = L"en-US";
  l.decimalSeparator = L".";
  l.thousandSeparator = L",";
  // Groups of three, with the final 0 meaning that the last size repeats.
  l.grouping = L"3;0";
  l.negativeSign = L"-";
  // Order 1 puts the sign directly before the number, as in -1.5.
  l.negativeNumberOrder = 1;
  l.leadingZero = 1;
  l.numDigits = 2;
  l.shortDatePicture = L"M/d/yyyy";
  l.longDatePicture = L"dddd, MMMM d, yyyy";
  l.timePicture = L"h:mm:ss tt";
  l.am = L"AM";
  l.pm = L"PM";
  l.dayNames = {L"Monday", L"Tuesday", L"Wednesday", L"Thursday", L"Friday", L"Saturday", L"Sunday"};
  l.abbrevDayNames = {L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat", L"Sun"};
  l.monthNames = {L"January", L"February", L"March",     L"April",   L"May",      L"June",
                  L"July",    L"August",   L"September", L"October", L"November", L"December"};
  l.abbrevMonthNames = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                        L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};
  // Days count from Monday as 0, so 6 is Sunday.
  l.firstDayOfWeek = 6;
  return l;
}

CLocaleInfo GermanDE() {
  CLocaleInfo l;
  l.name = L"de-DE";
  l.decimalSeparator = L",";
  l.thousandSeparator = L".";
  l.grouping = L"3;0";
  l.negativeSign = L"-";
  l.negativeNumberOrder = 1;
  l.leadingZero = 1;
  l.numDigits = 2;
  l.shortDatePicture = L"dd.MM.yyyy";
  l.longDatePicture = L"dddd, d. MMMM yyyy";
  l.timePicture = L"HH:mm:ss";
  // No AM and PM texts, which fits the 24-hour time picture above.
  l.am = L"";
  l.pm = L"";
  l.dayNames = {L"Montag", L"Dienstag", L"Mittwoch", L"Donnerstag", L"Freitag", L"Samstag", L"Sonntag"};
  l.abbrevDayNames = {L"Mo", L"Di", L"Mi", L"Do", L"Fr", L"Sa", L"So"};
  l.monthNames = {L"Januar", L"Februar", L"M\u00e4rz",   L"April",   L"Mai",      L"Juni",
                  L"Juli",   L"August",  L"September", L"Oktober", L"November", L"Dezember"};
  l.abbrevMonthNames = {L"Jan", L"Feb", L"M\u00e4r", L"Apr", L"Mai", L"Jun",
                        L"Jul", L"Aug", L"Sep",      L"Okt", L"Nov", L"Dez"};
  l.firstDayOfWeek = 0;
  return l;
}

// Turns a strftime format into a date or time picture: "%d/%m/%Y" becomes "dd/MM/yyyy". Plain text
// collects in literal until the next field or the end, so that a whole run is quoted at once: "%H
// h %M" becomes "HH' h 'mm".
std::wstring PictureFromCFormat(std::wstring_view format) {
  std::wstring out;
  std::wstring literal;
  auto flushLiteral = [&] {
    // Letters the picture syntax would read as fields go in quotes.
    bool needQuotes = false;
    for (wchar_t c : literal)
      if (IsPictureLetter(c) || c == L'\'') needQuotes = true;
    if (!needQuotes) {
      out += literal;
    } else {
      // Inside quotes a single quote is written twice.
      out += L'\'';
      for (wchar_t c : literal) {
        if (c == L'\'') out += L"''";
        else out += c;
      }
      out += L'\'';
    }
    literal.clear();
  };
  // Flushing first keeps the text before a field ahead of it in the output.
  auto field = [&](const wchar_t* f) {
    flushLiteral();
    out += f;
  };
  for (size_t i = 0; i < format.size(); ++i) {
    const wchar_t c = format[i];
    // A lone % at the very end has no conversion letter and is kept as text.
    if (c != L'%' || i + 1 >= format.size()) {
      literal += c;
      continue;
    }
    wchar_t f = format[++i];
    // Alternative-digit and era modifiers change nothing we can express.
    if ((f == L'E' || f == L'O') && i + 1 < format.size()) f = format[++i];
    // Padding flags of the C library: "-" means no padding.
    bool noPad = false;
    // Several flags may follow each other. The bounds test stops at the end of the format, where
    // the flag itself reaches the switch and is dropped by its default case.
    while ((f == L'-' || f == L'_' || f == L'0' || f == L'^' || f == L'#') && i + 1 < format.size()) {
      noPad = noPad || f == L'-';
      f = format[++i];
    }
    switch (f) {
      case L'a': field(L"ddd"); break;
      case L'A': field(L"dddd"); break;
      case L'b': case L'h': field(L"MMM"); break;
      case L'B': field(L"MMMM"); break;
      case L'd': field(noPad ? L"d" : L"dd"); break;
      case L'e': field(L"d"); break;
      // Case swaps meaning between the two syntaxes: strftime's m is the month and M the minute,
      // while in a picture MM is the month and mm the minute.
      case L'm': field(noPad ? L"M" : L"MM"); break;
      case L'y': field(L"yy"); break;
      case L'Y': field(L"yyyy"); break;
      case L'H': field(noPad ? L"H" : L"HH"); break;
      case L'k': field(L"H"); break;
      case L'I': field(noPad ? L"h" : L"hh"); break;
      case L'l': field(L"h"); break;
      case L'M': field(L"mm"); break;
      case L'S': field(L"ss"); break;
      case L'p': case L'P': field(L"tt"); break;
      case L'T': field(L"HH:mm:ss"); break;
      case L'R': field(L"HH:mm"); break;
      case L'D': field(L"MM/dd/yy"); break;
      case L'F': field(L"yyyy-MM-dd"); break;
      case L'r': field(L"hh:mm:ss tt"); break;
      case L'n': case L't': literal += L' '; break;
      case L'%': literal += L'%'; break;
      default: break;  // zone names and the like have no picture field
    }
  }
  // Text after the last field is still waiting here. The trimming below then turns "%H:%M:%S %Z"
  // into "HH:mm:ss", without the blank that stood before the zone.
  flushLiteral();
  // A dropped field may leave blanks at either end.
  while (!out.empty() && out.back() == L' ') out.pop_back();
  while (!out.empty() && out.front() == L' ') out.erase(out.begin());
  return out;
}

// Turns the C library's grouping, one byte per group size counted from the decimal point, into a
// list. Bytes 3,3 give "3;0", bytes 3,2 give "3;2;0", and 3 followed by CHAR_MAX gives "3", since
// that marker says no further grouping.
std::wstring GroupingFromCLibrary(std::string_view grouping) {
  std::vector<int> sizes;
  bool repeatLast = true;
  for (char c : grouping) {
    const int n = static_cast<unsigned char>(c);
    // The test for 0xFF covers a marker of -1 and platforms where char is unsigned. A zero byte,
    // like the end of the text, means the last size repeats.
    if (n == CHAR_MAX || n == 0xFF || n <= 0) {
      repeatLast = n == 0;
      break;
    }
    sizes.push_back(n);
  }
  // No sizes at all means digits are not grouped.
  if (sizes.empty()) return L"0";
  if (repeatLast)
    while (sizes.size() > 1 && sizes.back() == sizes[sizes.size() - 2]) sizes.pop_back();
  // Equal sizes at the end are folded by now, because the closing 0 already says that the last one
  // repeats.
  std::wstring out;
  for (size_t i = 0; i < sizes.size(); ++i) {
    if (i) out += L';';
    out += std::to_wstring(sizes[i]);
  }
  if (repeatLast) out += L";0";
  return out;
}

// Numbers and times may come from two different locales, as LC_NUMERIC and LC_TIME can differ.
// Where newlocale fails, or the name is plain C, the en-US values of that half stay.
CLocaleInfo FromCLibraryLocale(const std::string& localeName) {
  const std::string timeName = EffectiveName(localeName, "LC_TIME");
  const std::string numericName = EffectiveName(localeName, "LC_NUMERIC");
  CLocaleInfo l = EnglishUS();
  if (IsPlainC(timeName) && IsPlainC(numericName)) return l;

  if (!IsPlainC(numericName)) {
    // LC_CTYPE is loaded along with the category because Decode needs the locale's code set to
    // read its texts.
    if (locale_t loc = newlocale(LC_NUMERIC_MASK | LC_CTYPE_MASK, numericName.c_str(), nullptr)) {
      const std::wstring dec = Decode(nl_langinfo_l(RADIXCHAR, loc), loc);
      // A number needs some decimal separator, so an empty one does not replace the default; an
      // empty thousand separator is accepted.
      if (!dec.empty()) l.decimalSeparator = dec;
      l.thousandSeparator = Decode(nl_langinfo_l(THOUSEP, loc), loc);
      const char* g = nl_langinfo_l(GROUPING, loc);
      // Without a separator there is nothing to put between groups, so grouping is switched off.
      l.grouping = l.thousandSeparator.empty() ? L"0" : GroupingFromCLibrary(g ? g : "");
      // Texts from nl_langinfo_l belong to the locale, so they must be decoded before it is freed.
      freelocale(loc);
    }
  }
  if (!IsPlainC(timeName)) {
    if (locale_t loc = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, timeName.c_str(), nullptr)) {
      // The name follows the time locale; a numeric locale on its own leaves it at en-US.
      l.name = TagFromName(timeName);
      const std::wstring shortDate = PictureFromCFormat(Decode(nl_langinfo_l(D_FMT, loc), loc));
      // A format made up of unsupported fields yields an empty picture, and the default is kept
      // then.
      if (!shortDate.empty()) l.shortDatePicture = shortDate;
      const std::wstring time = PictureFromCFormat(Decode(nl_langinfo_l(T_FMT, loc), loc));
      if (!time.empty()) l.timePicture = time;
      // Many 24-hour locales have no AM and PM texts, so empty ones are taken over as they are.
      l.am = Decode(nl_langinfo_l(AM_STR, loc), loc);
      l.pm = Decode(nl_langinfo_l(PM_STR, loc), loc);
      // The C library counts days from Sunday; ours run from Monday.
      static constexpr nl_item kDays[7] = {DAY_2, DAY_3, DAY_4, DAY_5, DAY_6, DAY_7, DAY_1};
      static constexpr nl_item kAbDays[7] = {ABDAY_2, ABDAY_3, ABDAY_4, ABDAY_5, ABDAY_6, ABDAY_7, ABDAY_1};
      static constexpr nl_item kMonths[12] = {MON_1, MON_2, MON_3, MON_4,  MON_5,  MON_6,
                                              MON_7, MON_8, MON_9, MON_10, MON_11, MON_12};
      static constexpr nl_item kAbMonths[12] = {ABMON_1, ABMON_2, ABMON_3, ABMON_4,  ABMON_5,  ABMON_6,
                                                ABMON_7, ABMON_8, ABMON_9, ABMON_10, ABMON_11, ABMON_12};
      for (int i = 0; i < 7; ++i) {
        l.dayNames[i] = Decode(nl_langinfo_l(kDays[i], loc), loc);
        l.abbrevDayNames[i] = Decode(nl_langinfo_l(kAbDays[i], loc), loc);
      }
      for (int i = 0; i < 12; ++i) {
        l.monthNames[i] = Decode(nl_langinfo_l(kMonths[i], loc), loc);
        l.abbrevMonthNames[i] = Decode(nl_langinfo_l(kAbMonths[i], loc), loc);
      }
#ifdef __GLIBC__
      // 1 = Sunday, 2 = Monday, ... (the C library's weeks start on Sunday).
      if (const char* fw = nl_langinfo_l(_NL_TIME_FIRST_WEEKDAY, loc); fw && *fw >= 1 && *fw <= 7)
        l.firstDayOfWeek = static_cast<uint32_t>((*fw + 5) % 7);
#endif
      // The C library has no long date form: the ready-made ones where we
      // have them, else weekday, day, month name and year.
      if (l.name == L"en-US") l.longDatePicture = EnglishUS().longDatePicture;
      else if (l.name.rfind(L"de", 0) == 0) l.longDatePicture = GermanDE().longDatePicture;
      else l.longDatePicture = L"dddd, d MMMM yyyy";
      freelocale(loc);
    }
  }
  return l;
}

// Returns a copy, so the caller can go on using it without the lock while another thread injects a
// different locale.
CLocaleInfo CurrentLocale() {
  std::lock_guard lock(LocaleMutex());
  if (InjectedLocale()) return *InjectedLocale();
  // Read at the first call that finds no injected locale; later changes to the environment are not
  // seen.
  static const CLocaleInfo user = FromCLibraryLocale();
  return user;
}

// Passing nullopt removes the injected locale and brings back the user's.
void SetCurrentLocaleForTesting(std::optional<CLocaleInfo> locale) {
  std::lock_guard lock(LocaleMutex());
  InjectedLocale() = std::move(locale);
}

// Injects a locale for the lifetime of this object, for all threads. Nested scopes must end in
// reverse order, because each one puts back what it found.
CScopedLocale::CScopedLocale(const CLocaleInfo& locale) {
  std::lock_guard lock(LocaleMutex());
  m_previous = InjectedLocale();
  InjectedLocale() = locale;
}

CScopedLocale::~CScopedLocale() {
  std::lock_guard lock(LocaleMutex());
  InjectedLocale() = m_previous;
}

// The two listed ids give fixed tables that an injected locale does not change; other ids follow
// CurrentLocale.
CLocaleInfo LocaleForId(uint32_t localeId) {
  switch (localeId) {
    case 0x0409: return EnglishUS();
    case 0x0407: return GermanDE();
    default: return CurrentLocale();
  }
}

// Gives an item as text, with numbers in decimal. The range tests need the day and month items to
// be consecutive in the enumeration and in the order of the arrays, Monday and January first.
std::wstring GetLocaleText(const CLocaleInfo& l, Item item) {
  const int i = static_cast<int>(item);
  if (item >= Item::SDayName1 && item <= Item::SDayName7) return l.dayNames[i - static_cast<int>(Item::SDayName1)];
  if (item >= Item::SAbbrevDayName1 && item <= Item::SAbbrevDayName7)
    return l.abbrevDayNames[i - static_cast<int>(Item::SAbbrevDayName1)];
  if (item >= Item::SMonthName1 && item <= Item::SMonthName12)
    return l.monthNames[i - static_cast<int>(Item::SMonthName1)];
  if (item >= Item::SAbbrevMonthName1 && item <= Item::SAbbrevMonthName12)
    return l.abbrevMonthNames[i - static_cast<int>(Item::SAbbrevMonthName1)];
  switch (item) {
    case Item::SDecimal: return l.decimalSeparator;
    case Item::SThousand: return l.thousandSeparator;
    case Item::SGrouping: return l.grouping;
    case Item::SNegativeSign: return l.negativeSign;
    case Item::SPositiveSign: return l.positiveSign;
    case Item::INegNumber: return std::to_wstring(l.negativeNumberOrder);
    case Item::ILZero: return std::to_wstring(l.leadingZero);
    case Item::IDigits: return std::to_wstring(l.numDigits);
    case Item::SShortDate: return l.shortDatePicture;
    case Item::SLongDate: return l.longDatePicture;
    case Item::STimeFormat: return l.timePicture;
    case Item::S1159: return l.am;
    case Item::S2359: return l.pm;
    case Item::IFirstDayOfWeek: return std::to_wstring(l.firstDayOfWeek);
    // Items without a case give an empty text.
    default: return {};
  }
}

} // namespace plat::locale
