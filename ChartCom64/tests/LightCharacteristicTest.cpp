// Light records: the colour table, the long descriptions in words, the
// status texts and the rhythm measures over the light characters, and the
// reading of abbreviated chart descriptions back into records.
#include "portrayal/LightCharacteristic.h"

#include <plat/Locale.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace light_characteristic_test {

using s57::CLightCharacteristic;
using s57::CLightCharacteristicList;
using s57::CLightColours;
using s57::LightColourCode;

// Colour codes from their letters written one after the other ("WR").
std::vector<int32_t> Codes(const std::wstring& letters) {
  std::vector<int32_t> codes;
  for (size_t i = 0; i < letters.size(); ++i) {
    // A lower-case letter after the current one belongs to the same colour, so "WRGBu" splits into
    // W, R, G and Bu.
    size_t length = (i + 1 < letters.size() && letters[i + 1] >= L'a' && letters[i + 1] <= L'z') ? 2 : 1;
    codes.push_back(LightColourCode(letters.substr(i, length)));
    // Skips the second letter of a pair; the loop's own increment moves past the first.
    i += length - 1;
  }
  return codes;
}

// Covers the coding of colour letters first, then the table keyed by those codes, then the joining
// of several names into words.
TEST(LightColours, CodesNamesAndLists) {
  struct Case {
    const wchar_t* letters;
    int32_t code;
  };
  // A code holds the first letter in its upper 16 bits and the second in its lower 16: Bu is 0x42
  // and 0x75, giving 0x420075, while W alone leaves the lower half zero. Anything but a capital
  // with at most one lower-case letter after it gives 0, so WR is no code and has to be split by
  // Codes first.
  const Case cases[] = {{L"", 0},     {L"w", 0},     {L"WR", 0}, {L"BU", 0}, {L"Blue", 0},
                        {L"W", 0x570000}, {L"Bu", 0x420075}, {L"Vi", 0x560069}, {L"1", 0}, {L"B1", 0}};
  for (const Case& c : cases) EXPECT_EQ(LightColourCode(c.letters), c.code) << c.letters;

  const CLightColours& table = CLightColours::GetStandard();
  // The addresses are compared, not the contents: the table is one shared object, so references to
  // it may be kept.
  EXPECT_EQ(&table, &CLightColours::GetStandard());
  EXPECT_FALSE(table.Contains(0));
  // B alone is no colour of the table; blue is found only under both its letters.
  EXPECT_FALSE(table.Contains(LightColourCode(L"B")));
  struct Colour {
    const wchar_t* letters;
    const wchar_t* name;
    int32_t displayIndex;
  };
  // The rows stand in the table's own order, since the loop below compares by position. The
  // display index does not follow that order: White comes first but has 18.
  const Colour colours[] = {{L"W", L"White", 18}, {L"R", L"Red", 1},    {L"G", L"Green", 2},
                            {L"Bu", L"Blue", 3},  {L"Y", L"Yellow", 4}, {L"Vi", L"Violet", 5}};
  // Has to stop the test on a mismatch, because the loop indexes the table with the positions of
  // this array.
  ASSERT_EQ(table.Colours().size(), std::size(colours));
  for (size_t i = 0; i < std::size(colours); ++i) {
    const int32_t code = LightColourCode(colours[i].letters);
    EXPECT_EQ(table.Colours()[i].code, code);
    EXPECT_TRUE(table.Contains(code));
    EXPECT_EQ(table.GetName(code), colours[i].name);
    EXPECT_EQ(table.GetDisplayColourIndex(code), colours[i].displayIndex);
  }
  // A colour outside the table is no error: its name is empty and its display index 0.
  EXPECT_EQ(table.GetName(LightColourCode(L"O")), L"");
  EXPECT_EQ(table.GetDisplayColourIndex(LightColourCode(L"O")), 0);
  EXPECT_EQ(CLightColours::White(), LightColourCode(L"W"));
  EXPECT_EQ(CLightColours::Yellow(), LightColourCode(L"Y"));

  // "and" stands only before the last name, with no comma in front of it; the names before that
  // are parted by commas. An empty list gives an empty text.
  EXPECT_EQ(table.FormatList({}), L"");
  EXPECT_EQ(table.FormatList(Codes(L"W")), L"White");
  EXPECT_EQ(table.FormatList(Codes(L"WR")), L"White and Red");
  EXPECT_EQ(table.FormatList(Codes(L"WRG")), L"White, Red and Green");
  EXPECT_EQ(table.FormatList(Codes(L"WRGBu")), L"White, Red, Green and Blue");
}

TEST(LightCharacteristic, TablesAndStatusTexts) {
  const auto characters = CLightCharacteristic::Characters();
  ASSERT_EQ(characters.size(), 28u);
  // Each row's position equals its code, so a type number can serve as an index into the table. A
  // row inserted in the middle would break this and shift the numbers used throughout these tests.
  for (size_t i = 0; i < characters.size(); ++i) EXPECT_EQ(characters[i].code, static_cast<int32_t>(i));
  EXPECT_EQ(CLightCharacteristic::FindCharacterByAbbreviation(L"LFl").code, 4);
  EXPECT_EQ(CLightCharacteristic::FindCharacterByAbbreviation(L"AIS-Base").code, 25);
  // The match is case-sensitive. Row 27, the unknown character, is the answer to whatever is not
  // found, so callers get a usable row instead of an error.
  EXPECT_EQ(CLightCharacteristic::FindCharacterByAbbreviation(L"fl").code, 27);
  // The rows without an abbreviation match no text, not even an empty one.
  EXPECT_EQ(CLightCharacteristic::FindCharacterByAbbreviation(L"").code, 27);
  EXPECT_EQ(CLightCharacteristic::FindCharacter(99).code, 27);
  // These figures have exact binary forms, so plain equality is enough here; the computed lengths
  // further down need a tolerance.
  EXPECT_EQ(CLightCharacteristic::FindCharacter(13).element, 2.0);
  EXPECT_EQ(CLightCharacteristic::FindCharacter(13).interval, 1.5);
  EXPECT_EQ(CLightCharacteristic::FindCharacter(13).nominalPeriod, 6.0);
  // A fog signal is found by its short form as well as by its full name. Row 10 is the fallback,
  // given for a light's abbreviation such as Fl and for a code outside the table.
  EXPECT_EQ(CLightCharacteristic::FindFogSignalByText(L"Whis").code, 6);
  EXPECT_EQ(CLightCharacteristic::FindFogSignalByText(L"Whistle").code, 6);
  EXPECT_EQ(CLightCharacteristic::FindFogSignalByText(L"Fl").code, 10);
  EXPECT_EQ(CLightCharacteristic::FindFogSignal(-1).code, 10);

  // A new record names the fallback rows of both tables but has status 0, so a light that was not
  // read yet counts as unknown and not as failed.
  const CLightCharacteristic fresh;
  EXPECT_EQ(fresh.type, 27);
  EXPECT_EQ(fresh.fogSignal, 10);
  EXPECT_EQ(fresh.status, 0);

  struct Status {
    int32_t status;
    const wchar_t* text;
  };
  // The numbers with a text of their own are not one unbroken range: 16 has one, although 15 and
  // 17 on either side, like negative numbers, share the general text.
  const Status statuses[] = {{0, L"ok"},
                             {2, L"Period not long enough"},
                             {6, L"Can't have groups with this type"},
                             {14, L"Invalid colour"},
                             {15, L"Unknown error"},
                             {16, L"<truncated>"},
                             {17, L"Unknown error"},
                             {-1, L"Unknown error"}};
  for (const Status& s : statuses) EXPECT_EQ(CLightCharacteristic::GetStatusText(s.status), s.text) << s.status;
}

// Fills the fields directly, without the parser, so that descriptions and measures are tested
// apart from the reading of texts. A period of 0 means none is given; flags, Morse text and second
// colours are set by the caller afterwards.
CLightCharacteristic Record(int32_t type, const std::wstring& colours, std::vector<int32_t> groups = {},
                            double period = 0, int32_t alternation = 0) {
  CLightCharacteristic record;
  record.type = type;
  record.colours = Codes(colours);
  record.groups = std::move(groups);
  record.period = period;
  record.alternation = alternation;
  return record;
}

TEST(LightCharacteristic, LongDescriptions) {
  // Decimal point and thousands separator follow the locale, so the expected texts hold only under
  // a fixed one.
  plat::locale::CScopedLocale us(plat::locale::EnglishUS());
  const CLightColours& table = CLightColours::GetStandard();
  struct Case {
    CLightCharacteristic record;
    const wchar_t* text;
  };
  // In the combined type 15 the main colours belong to the occulting part and the second colours
  // to the flashing part. Without second colours the description names the colours once, after
  // both characters.
  CLightCharacteristic combined = Record(15, L"W", {}, 7.5);
  combined.secondColours = Codes(L"R");
  // With alternation 2 the second colours are those of the alternating fixed light and are named
  // first, while the main colours and the group belong to the flashes. With alternation 1 the main
  // colours themselves alternate.
  CLightCharacteristic alternatingFixed = Record(3, L"G", {2}, 0, 2);
  alternatingFixed.secondColours = Codes(L"WR");
  CLightCharacteristic morse = Record(11, L"W", {}, 8);
  morse.morseText = L"A";
  CLightCharacteristic horn = Record(18, L"W", {2}, 30);
  horn.fogSignal = 7;
  CLightCharacteristic longFlash = Record(3, L"W", {}, 10);
  longFlash.longFlash = true;
  // A period without a fraction is written without decimals, and several groups turn "Group" into
  // "Groups". The type decides which fields are shown: the horn leaves out its colour, and the
  // radar beacon also drops its group and period.
  const Case cases[] = {
      {Record(3, L"WR", {2}, 10), L"Flashing Group of (2) White and Red 10 secs"},
      {combined, L"Occulting White and Flashing Red 7.5 secs"},
      {alternatingFixed, L"Alternating Fixed White and Red & Flashing Group of (2) Green"},
      {Record(27, L""), L"Unknown characteristics"},
      {Record(20, L""), L"No details known"},
      {Record(3, L"W", {}, 10), L"Flashing White 10 secs"},
      {Record(3, L"W", {}, 2.5), L"Flashing White 2.5 secs"},
      {Record(3, L"W", {}, 0.5), L"Flashing White 0.5 secs"},
      {Record(15, L"W"), L"Occulting and Flashing White"},
      {Record(3, L"W", {2, 1}), L"Flashing Groups of (2, 1) White"},
      {Record(0, L"WR", {}, 0, 1), L"Alternating Fixed White and Red"},
      {morse, L"Morse Code 'A' White 8 secs"},
      {horn, L"Fog Signal Horn Group of (2) 30 secs"},
      {longFlash, L"Flashing with Long Flash White 10 secs"},
      {Record(21, L"W", {2}, 10), L"Radar Beacon"},
      {Record(26, L"W"), L"Differential GPS"},
      {Record(3, L"W", {1234}), L"Flashing Group of (1,234) White"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.record.GetLongDescription(table), c.text) << c.text;

  // Lives beside the first locale until the end of the test. The separator in 1234 comes from the
  // locale in force when the description is made, here a point instead of a comma.
  plat::locale::CScopedLocale german(plat::locale::GermanDE());
  EXPECT_EQ(Record(3, L"W", {1234}).GetLongDescription(table), L"Flashing Group of (1.234) White");
}

TEST(LightCharacteristic, RhythmMeasuresOverTheTypes) {
  struct Case {
    const char* name;
    CLightCharacteristic record;
    double period;
    double element;
    bool longEnough;
  };
  CLightCharacteristic groupsWithLongFlash = Record(3, L"W", {2}, 2);
  groupsWithLongFlash.longFlash = true;
  CLightCharacteristic veryQuickLongFlash = Record(7, L"W", {6});
  veryQuickLongFlash.longFlash = true;
  CLightCharacteristic flashingLongFlash = Record(3, L"W");
  flashingLongFlash.longFlash = true;
  CLightCharacteristic morseO = Record(11, L"W");
  morseO.morseText = L"O";
  CLightCharacteristic morseOIn2s = Record(11, L"W", {}, 2);
  morseOIn2s.morseText = L"O";
  // Without a period the estimate comes from the type, the groups and the colours: alternating
  // fixed light takes 2 s per colour, so WR gives 4. A given period is returned as it is, and the
  // element may shrink to fit it: five flashes in 2 s go from 1 s down to 0.3 s. Where even that
  // does not help, as for two flashes and a long flash in 2 s, the element keeps its length and
  // the period is not long enough.
  const Case cases[] = {
      {"F", Record(0, L"W"), 2, 2, true},
      {"Al F WR", Record(0, L"WR", {}, 0, 1), 4, 2, true},
      {"Oc", Record(1, L"W"), 3.5, 0.5, true},
      {"Oc(2)", Record(1, L"W", {2}), 4.5, 0.5, true},
      {"Al Oc WR", Record(1, L"WR", {}, 0, 1), 3, 1, true},
      {"Iso", Record(2, L"W"), 6, 0, true},
      {"Fl(2)", Record(3, L"W", {2}), 7, 1, true},
      {"Fl+LFl", flashingLongFlash, 13, 1, true},
      {"Al Fl WR", Record(3, L"WR", {}, 0, 1), 6, 1, true},
      {"Fl(5) 2s", Record(3, L"W", {5}, 2), 2, 0.3, true},
      {"Fl(2)+LFl 2s", groupsWithLongFlash, 2, 1, false},
      {"LFl 10s", Record(4, L"W", {}, 10), 10, 2, true},
      {"Q", Record(5, L"W"), 1, 1, true},
      {"Q(3)", Record(5, L"W", {3}), 8, 1, true},
      {"Al Q WR", Record(5, L"WR", {}, 0, 1), 2, 1, true},
      {"IQ", Record(6, L"W"), 10, 1, true},
      {"VQ(6)+LFl", veryQuickLongFlash, 15, 0.5, true},
      {"IVQ", Record(8, L"W"), 8, 0.5, true},
      {"IUQ", Record(10, L"W"), 6, 0.25, true},
      {"Mo(O)", morseO, 10, 0.5, true},
      {"Mo(O) 2s", morseOIn2s, 2, 0.5, false},
      {"Oc and Fl", Record(15, L"W"), 6, 0.5, true},
      {"not specified", Record(17, L"W"), 2.2, 2, true},
      {"fog signal", Record(18, L"W", {2}), 7, 1, true},
      {"Racon", Record(21, L"W"), 0, 0, true},
      {"unknown", Record(27, L"W", {}, 10), 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Compares within a few units in the last place, because lengths such as 0.3 come out of a
    // calculation.
    EXPECT_DOUBLE_EQ(c.record.EstimatePeriod(), c.period);
    EXPECT_DOUBLE_EQ(c.record.GetElementLength(), c.element);
    EXPECT_EQ(c.record.IsPeriodLongEnough(), c.longEnough);
  }
}

TEST(LightCharacteristic, Predicates) {
  struct Case {
    const char* name;
    CLightCharacteristic record;
    bool rhythm;
  };
  // A plain fixed light has no rhythm, but alternating colours give it one. A quick light needs a
  // period or a group to have one, while a flashing light has it without either.
  const Case cases[] = {
      {"F", Record(0, L"W"), false},
      {"Al F", Record(0, L"WR", {}, 0, 1), true},
      {"Q without period", Record(5, L"W"), false},
      {"Q 10s", Record(5, L"W", {}, 10), true},
      {"Q(3)", Record(5, L"W", {3}), true},
      {"Fl", Record(3, L"W"), true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.record.HasRhythm(), c.rhythm) << c.name;
  // A light without groups counts as a single flash, so the sum is 1 and not 0.
  EXPECT_EQ(Record(3, L"W").GetGroupSum(), 1);
  EXPECT_EQ(Record(3, L"W", {2, 1}).GetGroupSum(), 3);
  EXPECT_TRUE(Record(3, L"W", {}, 10).HasKnownPeriod());
  // The type outweighs the field: an unknown light has no known period even when 10 s is stored,
  // which agrees with its estimate of 0 above.
  EXPECT_FALSE(Record(27, L"W", {}, 10).HasKnownPeriod());
  EXPECT_DOUBLE_EQ(Record(4, L"W").GetInterval(), 1.5);
}

// The defaults describe one white light without period, groups or alternation, so a row states
// only what differs. A row that expects no colour has to say so with an empty text.
struct ParseCase {
  const wchar_t* text;
  int32_t status;
  int32_t type;
  const wchar_t* colours = L"W";
  std::vector<int32_t> groups = {};
  double period = 0;
  int32_t alternation = 0;
  const wchar_t* secondColours = L"";
  size_t records = 1;
};

TEST(LightCharacteristicList, ReadsAbbreviatedDescriptions) {
  // A failed reading keeps what was read before the failure: "Fl(2) Fl(3)" ends with status 14 but
  // still has type 3 and the group 2. A nonzero status does not always mean an empty record: 5
  // comes with complete lights joined by "+" or "and". In "Q W and Fl(2) R 10s" the first light
  // takes its 10 s from the second.
  const ParseCase cases[] = {
      {L"Fl(2) WR 10s", 0, 3, L"WR", {2}, 10},
      {L"Al WR 10s", 0, 0, L"WR", {}, 10, 1},
      {L"Al W 10s", 8, 0, L"W", {}, 0, 1},
      {L"Al WR Fl(2) G 10s", 0, 3, L"G", {2}, 10, 2, L"WR"},
      {L"F R 10s", 1, 0, L"R", {}, 10},
      {L"F R", 0, 0, L"R"},
      {L"Fl(2) W 0.5s", 1, 3, L"W", {2}, 0.5},
      {L"Mo(O) W 2s", 2, 11, L"W", {}, 2},
      {L"Fl(5) W 2s", 0, 3, L"W", {5}, 2},
      {L"Fl Oc W", 10, 3, L""},
      {L"Fl(2) Fl(3)", 14, 3, L"", {2}},
      {L"Mo(U) W 15s", 0, 11, L"W", {}, 15},
      {L"Mo(U%) W 15s", 4, 11, L""},
      {L"Oc R + Fl G", 5, 15, L"R", {}, 0, 0, L"G"},
      {L"Fl W 10s and Fl R 10s", 5, 3, L"W", {}, 10, 0, L"", 2},
      {L"Q W and Fl(2) R 10s", 5, 5, L"W", {}, 10, 0, L"", 2},
      {L"Fl(2) 15m", 14, 3, L"W", {2}},
      {L"Fl(2) W 15m", 0, 3, L"W", {2}},
      {L"By day", 0, 20, L""},
      {L"By night Fl W 5s", 0, 3, L"W", {}, 5},
      {L"Dir Fl W 5s", 0, 3, L"W", {}, 5},
      {L"Horn(2) 30s", 0, 18, L"W", {2}, 30},
      {L"Fl(2) W 10s...", 16, 3, L"W", {2}, 10},
      {L"Fl(2)W", 0, 3, L"W", {2}},
      {L"Fl(2+1) W 15s", 0, 3, L"W", {2, 1}, 15},
      // A malformed count before "+" is reported, not read as a plain light.
      {L"Fl(1234+5) W 10s", 3, 3, L""},
      {L"Fl(0) W 10s", 3, 3, L""},
      {L"2 Fl(2) W 10s", 0, 3, L"W", {2}, 10},
      {L"2 x 3 F R", 0, 0, L"R"},
      {L"Fl(2)+LFl W 10s", 0, 3, L"W", {2}, 10},
      {L"IQ(3) W", 6, 6, L"", {3}},
      {L"Al Oc(2) WR", 6, 1, L"", {2}, 0, 1},
      {L"Al Fl(2) WRG 10s", 9, 3, L"WRG", {2}, 0, 1},
      {L"Al WR Oc G", 10, 0, L"WR", {}, 0, 1},
      {L"Mo(A)+LFl W", 7, 11, L""},
      {L"WR", 0, 17, L"WR"},
      {L"Racon", 0, 21, L"W"},
      {L"Lit", 0, 20, L""},
      {L"Xyz", 13, 27, L""},
      {L"", 13, 27, L""},
      {L"Fl W 10", 1, 3, L"W"},
      {L"Fl W (vert) 10s", 0, 3, L"W", {}, 10},
  };
  const CLightColours& table = CLightColours::GetStandard();
  for (const ParseCase& c : cases) {
    // Narrows the text character by character, which is enough because the rows are plain ASCII.
    SCOPED_TRACE(testing::Message() << "\"" << std::string(c.text, c.text + std::wstring_view(c.text).size()) << "\"");
    const CLightCharacteristicList list(c.text, table);
    // Must hold before front() is called. Even an empty or unreadable text yields one record,
    // which carries the status.
    ASSERT_EQ(list.Records().size(), c.records);
    const CLightCharacteristic& record = list.Records().front();
    EXPECT_EQ(record.status, c.status);
    EXPECT_EQ(record.type, c.type);
    EXPECT_EQ(record.colours, Codes(c.colours));
    EXPECT_EQ(record.groups, c.groups);
    EXPECT_DOUBLE_EQ(record.period, c.period);
    EXPECT_EQ(record.alternation, c.alternation);
    EXPECT_EQ(record.secondColours, Codes(c.secondColours));
  }
}

TEST(LightCharacteristicList, SeveralLightsQualifiersAndTexts) {
  const CLightColours& table = CLightColours::GetStandard();

  CLightCharacteristicList merged(L"Oc R + Fl G", table);
  // Next() steps onto the first light, so it comes before GetCurrent(). At the end it goes on
  // returning false when called again.
  ASSERT_TRUE(merged.Next());
  EXPECT_EQ(merged.GetCurrent().text, L"Oc R + Fl G");
  EXPECT_FALSE(merged.Next());
  EXPECT_FALSE(merged.Next());

  // Two colours on the flashing part cannot be told apart from the occulting.
  EXPECT_EQ(CLightCharacteristicList(L"Oc R + Fl WG", table).Records().front().status, 11);

  CLightCharacteristicList two(L"Fl W 10s and Fl R 10s", table);
  ASSERT_TRUE(two.Next());
  EXPECT_EQ(two.GetCurrent().text, L"Fl W 10s");
  // The rest is the text after the joining word, still to be read as the following light.
  EXPECT_EQ(two.GetCurrent().rest, L"Fl R 10s");
  ASSERT_TRUE(two.Next());
  EXPECT_EQ(two.GetCurrent().status, 0);
  EXPECT_EQ(two.GetCurrent().colours, Codes(L"R"));
  EXPECT_FALSE(two.Next());

  const CLightCharacteristicList borrowed(L"Q W and Fl(2) R 10s", table);
  // The record's text is completed with the borrowed period, so it differs from what was passed
  // in.
  EXPECT_EQ(borrowed.Records()[0].text, L"Q W 10s");
  EXPECT_EQ(borrowed.Records()[1].groups, std::vector<int32_t>{2});

  // Line breaks as the diagram hands them over, and a light's intensity note.
  const CLightCharacteristicList lines(L"Fl G 3s[r]Iso W 6s[r][i]1000 cd[n]", table);
  // The [r] marks part the lights from each other, and the intensity note becomes neither a third
  // light nor an error.
  ASSERT_EQ(lines.Records().size(), 2u);
  EXPECT_EQ(lines.Records()[1].type, 2);
  EXPECT_EQ(lines.Records()[1].status, 0);

  // A failed light ends the list.
  EXPECT_EQ(CLightCharacteristicList(L"Fl Oc W and Fl R 10s", table).Records().size(), 1u);

  // One record is parsed three times on purpose: each Parse has to clear what the last one set, as
  // the directional flag shows after the Morse light.
  CLightCharacteristic light;
  light.Parse(L"Dir Fl W 5s", table);
  EXPECT_TRUE(light.directional);
  light.Parse(L"Mo(U) W 15s", table);
  EXPECT_EQ(light.morseText, L"U");
  EXPECT_FALSE(light.directional);
  light.Parse(L"Horn(2) 30s", table);
  EXPECT_EQ(light.fogSignal, 7);

  // Texts as the chart's light descriptions are written: ".0" dropped from
  // periods, heights and ranges after the period ignored.
  plat::locale::CScopedLocale us(plat::locale::EnglishUS());
  struct Written {
    const wchar_t* text;
    const wchar_t* longForm;
    bool directional;
  };
  // "Dir" sets only the flag and does not appear in the long form. Heights and ranges after the
  // period leave the status at 0.
  const Written written[] = {
      {L"Fl R 4.0s 3.0m", L"Flashing Red 4 secs", false},
      {L"Mo(A) W 8.0s", L"Morse Code 'A' White 8 secs", false},
      {L"Dir Q W 6.0s 12.0m 0.1M", L"Quick White 6 secs", true},
      {L"Iso G 6s", L"Isophase Green 6 secs", false},
      {L"Fl(2+1) R 6s 15m 3M", L"Flashing Groups of (2, 1) Red 6 secs", false},
  };
  for (const Written& w : written) {
    const CLightCharacteristicList list(w.text, table);
    ASSERT_EQ(list.Records().size(), 1u);
    EXPECT_EQ(list.Records()[0].status, 0);
    EXPECT_EQ(list.Records()[0].GetLongDescription(table), w.longForm);
    EXPECT_EQ(list.Records()[0].directional, w.directional);
  }
}

}  // namespace light_characteristic_test
