/*
 * Checks locale conventions from three sources: the ready-made US and German sets, an override of
 * the current locale, and translation from the C library. The translators for date formats and
 * grouping bytes are tested alone first; the last test then has localedef build a German locale
 * and reads it through the whole path. The current locale and the LOCPATH variable outlast a
 * single test, so whatever changes them must put them back.
 */
#include <plat/Locale.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using namespace plat::locale;

TEST(Locale, ReadyMadeConventions) {
  struct Row { Item item; const wchar_t* enUS; const wchar_t* deDE; };
  // Days count from Monday: day name 1 is Monday, and the first day of the week is 6 (Sunday) for
  // US English but 0 (Monday) for German. German has empty AM and PM texts because its time
  // picture uses the 24-hour clock.
  const Row rows[] = {
      {Item::SDecimal, L".", L","},
      {Item::SThousand, L",", L"."},
      {Item::SGrouping, L"3;0", L"3;0"},
      {Item::INegNumber, L"1", L"1"},
      {Item::IDigits, L"2", L"2"},
      {Item::ILZero, L"1", L"1"},
      {Item::SShortDate, L"M/d/yyyy", L"dd.MM.yyyy"},
      {Item::SLongDate, L"dddd, MMMM d, yyyy", L"dddd, d. MMMM yyyy"},
      {Item::STimeFormat, L"h:mm:ss tt", L"HH:mm:ss"},
      {Item::S1159, L"AM", L""},
      {Item::S2359, L"PM", L""},
      {Item::SDayName1, L"Monday", L"Montag"},
      {Item::SDayName7, L"Sunday", L"Sonntag"},
      {Item::SAbbrevDayName3, L"Wed", L"Mi"},
      {Item::SMonthName3, L"March", L"M\u00e4rz"},
      {Item::SAbbrevMonthName10, L"Oct", L"Okt"},
      {Item::SMonthName12, L"December", L"Dezember"},
      {Item::IFirstDayOfWeek, L"6", L"0"},
  };
  const CLocaleInfo en = EnglishUS(), de = GermanDE();
  for (const auto& r : rows) {
    EXPECT_EQ(GetLocaleText(en, r.item), r.enUS) << static_cast<int>(r.item);
    EXPECT_EQ(GetLocaleText(de, r.item), r.deDE) << static_cast<int>(r.item);
  }
  EXPECT_EQ(en.LeadingGroupSize(), 3u);
  // A copy, so that the grouping can be changed without touching the US set. Size 0 means digits
  // are not grouped.
  CLocaleInfo none = en;
  none.grouping = L"0";
  EXPECT_EQ(none.LeadingGroupSize(), 0u);
}

TEST(Locale, InjectedConventionsAreCurrentUntilRestored) {
  // The machine's own locale is unknown here, so the later checks compare with this snapshot and
  // not with a fixed name.
  const CLocaleInfo before = CurrentLocale();
  {
    CScopedLocale scope(GermanDE());
    EXPECT_EQ(CurrentLocale().decimalSeparator, L",");
    // The user default follows the injected locale, while the explicit identifier on the next line
    // ignores it.
    EXPECT_EQ(LocaleForId(kLocaleUserDefault).name, L"de-DE");
    EXPECT_EQ(LocaleForId(0x0409).name, L"en-US");
    {
      CScopedLocale inner(EnglishUS());
      EXPECT_EQ(CurrentLocale().name, L"en-US");
    }
    EXPECT_EQ(CurrentLocale().name, L"de-DE");
  }
  EXPECT_EQ(CurrentLocale().name, before.name);
  // This setter has no scope to undo it. Without the nullopt call below, later tests in the same
  // process would run under German.
  SetCurrentLocaleForTesting(GermanDE());
  EXPECT_EQ(LocaleForId(0).name, L"de-DE");
  SetCurrentLocaleForTesting(std::nullopt);
  EXPECT_EQ(CurrentLocale().name, before.name);
}

TEST(Locale, PlainCLocalesAndUnknownNamesGiveEnglishUS) {
  // The date picture tells the fallback from a real translation: the C locale's own %m/%d/%y would
  // have come out as MM/dd/yy.
  for (const char* name : {"C", "POSIX", "C.UTF-8", "C.utf8", "xx_NOWHERE.UTF-8"}) {
    const CLocaleInfo l = FromCLibraryLocale(name);
    EXPECT_EQ(l.name, L"en-US") << name;
    EXPECT_EQ(l.shortDatePicture, L"M/d/yyyy") << name;
    EXPECT_EQ(l.decimalSeparator, L".") << name;
  }
}

TEST(Locale, CFormatsBecomePictures) {
  struct Row { const wchar_t* format; const wchar_t* picture; };
  // Literal text containing picture letters must be quoted, or it would be read as a field: the h
  // in "%Hh%M" would turn into an hour. A quote inside a quoted run is doubled. The "-" flag drops
  // padding, so %d gives dd but %-d gives d, and the E modifier is ignored.
  const Row rows[] = {
      {L"%d.%m.%Y", L"dd.MM.yyyy"},
      {L"%m/%d/%Y", L"MM/dd/yyyy"},
      {L"%m/%d/%y", L"MM/dd/yy"},
      {L"%F", L"yyyy-MM-dd"},
      {L"%T", L"HH:mm:ss"},
      {L"%r", L"hh:mm:ss tt"},
      {L"%I:%M:%S %p", L"hh:mm:ss tt"},
      {L"%-d/%-m/%Y", L"d/M/yyyy"},
      {L"%e %B %Y", L"d MMMM yyyy"},
      {L"%a %d %b %Y", L"ddd dd MMM yyyy"},
      {L"%H:%M:%S %Z", L"HH:mm:ss"},                    // zone name dropped with its blank
      {L"%Y\u5e74%m\u6708%d\u65e5", L"yyyy\u5e74MM\u6708dd\u65e5"},
      {L"%Hh%M", L"HH'h'mm"},                          // a picture letter as literal is quoted
      {L"%d de %B", L"dd' de 'MMMM"},
      {L"%Ey", L"yy"},
      {L"100%%", L"100%"},
      {L"it's %H", L"'it''s 'HH"},
  };
  for (const auto& r : rows) EXPECT_EQ(PictureFromCFormat(r.format), r.picture) << r.format;
}

TEST(Locale, CGroupingBecomesGroupSizes) {
  struct Row { std::string grouping; const wchar_t* sizes; };
  // The C library stores one size per byte, starting at the rightmost group; the end of the string
  // repeats the last size, and CHAR_MAX stops grouping. The result spells repetition as a final 0.
  // So "\3\2" becomes 3;2;0 and groups 12345678 as 1,23,45,678, while 3 without the 0 gives
  // 12345,678.
  const Row rows[] = {
      {"\3\3", L"3;0"},
      {"\3", L"3;0"},
      {"\3\2", L"3;2;0"},
      {std::string("\3") + char(CHAR_MAX), L"3"},
      {"", L"0"},
      {std::string(1, char(CHAR_MAX)), L"0"},
  };
  for (const auto& r : rows) EXPECT_EQ(GroupingFromCLibrary(r.grouping), r.sizes);
}

namespace {

// localedef -c -i de_DE -f UTF-8 <target>, quietly; true when it succeeded.
bool RunLocaledef(const std::string& target) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args = {"localedef", "-c", "-i", "de_DE", "-f", "UTF-8", target};
  std::vector<char*> argv;
  // argv points into the strings of args, so args must stay alive and unchanged until the spawn
  // returns.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // The error comes back as the return value, not through errno. A missing localedef can show up
  // here or as a failing exit status, and both give false.
  const int rc = posix_spawnp(&pid, "localedef", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  // Waiting also reaps the child, which would otherwise remain as a zombie.
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

// Builds the German locale from the C library's locale sources into a
// private folder, so the test does not depend on which locales the machine
// has generated.
TEST(Locale, GermanFromTheCLibrary) {
  // The process id keeps test runs that happen at the same time out of each other's folder.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("plat-locale-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string target = (dir / "de_DE.UTF-8").string();
  // Without this skip, a locale that was not built would fall back to US English and fail every
  // German check below. The folder goes first because GTEST_SKIP returns from the test.
  if (!RunLocaledef(target) || !std::filesystem::exists(target)) {
    std::filesystem::remove_all(dir);
    GTEST_SKIP() << "localedef cannot build de_DE here";
  }
  const char* oldLocPath = std::getenv("LOCPATH");
  // The text is copied because setenv may invalidate the pointer from getenv; afterwards the
  // pointer is only tested for null.
  const std::string saved = oldLocPath ? oldLocPath : "";
  // Has to be set before the locale is loaded, since the C library looks there at load time.
  setenv("LOCPATH", dir.c_str(), 1);
  CLocaleInfo l;
  {
#if defined(__SANITIZE_ADDRESS__)
    // The C library keeps the search path of a locale loaded through LOCPATH
    // for the rest of the process; that is not ours to free.
    __lsan::ScopedDisabler keptByTheCLibrary;
#endif
    l = FromCLibraryLocale("de_DE.UTF-8");
  }
  if (oldLocPath) setenv("LOCPATH", saved.c_str(), 1);
  else unsetenv("LOCPATH");
  std::filesystem::remove_all(dir);

  EXPECT_EQ(l.name, L"de-DE");
  EXPECT_EQ(l.decimalSeparator, L",");
  EXPECT_EQ(l.thousandSeparator, L".");
  EXPECT_EQ(l.grouping, L"3;0");
  EXPECT_EQ(l.shortDatePicture, L"dd.MM.yyyy");
  EXPECT_EQ(l.longDatePicture, L"dddd, d. MMMM yyyy");
  EXPECT_EQ(l.timePicture, L"HH:mm:ss");
  EXPECT_EQ(l.dayNames[0], L"Montag");
  EXPECT_EQ(l.dayNames[6], L"Sonntag");
  EXPECT_EQ(l.monthNames[2], L"M\u00e4rz");
  EXPECT_EQ(l.firstDayOfWeek, 0u);
}
