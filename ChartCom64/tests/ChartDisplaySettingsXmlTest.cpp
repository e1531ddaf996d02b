// The display settings' XML text: the document written from default
// settings (kept as a fixture), the reader's forms and refusals, and the
// replacement and merge built on it.
#include "portrayal/ChartDisplaySettingsTables.h"
#include "portrayal/ChartDisplaySettingsXML.h"

#include <env/Exception.h>
#include <plat/Text.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

namespace chart_display_settings_xml_test {

using s57::CChartDisplaySettings;

// New settings carry the current time, so the text could never match a stored file without a fixed
// date. Changing it means changing the fixture too.
const pvc::CDateTime kFixtureDate = pvc::CDateTime::FromUtcFields(2017, 7, 20, 10, 30, 0);

CChartDisplaySettings FixtureSettings() {
  CChartDisplaySettings s;
  s.Date = kFixtureDate;
  return s;
}

// The body is inserted as it stands, without escaping, so callers can pass elements, attributes or
// entity references.
std::wstring Document(const std::wstring& body, const std::wstring& schema = L"1") {
  return L"<S57DisplaySettings Schema=\"" + schema + L"\">" + body + L"</S57DisplaySettings>";
}

std::wstring General(const std::wstring& body) { return Document(L"<General>" + body + L"</General>"); }
std::wstring DepthZones(const std::wstring& body) { return Document(L"<DepthZones>" + body + L"</DepthZones>"); }

// A file that cannot be opened gives an empty string and no error, so the caller has to check for
// that.
std::wstring ReadFixture(const char* name) {
  // Binary mode stops the platform from translating line ends, which would break the exact
  // comparison with the written text.
  std::ifstream in(std::filesystem::path(QV_CHARTCOM_TEST_FIXTURES) / name, std::ios::binary);
  return plat::text::FromUtf8(std::string(std::istreambuf_iterator<char>(in), {}));
}

TEST(ChartDisplaySettingsXml, DefaultSettingsWriteTheFixtureTextAndReadBackEqual) {
  const CChartDisplaySettings settings = FixtureSettings();
  const std::wstring text = s57::ChartDisplaySettingsToXml(settings);
  const std::wstring fixture = ReadFixture("ChartDisplaySettingsDefault.xml");
  // Stops here when the fixture was not found, before a long and misleading text difference is
  // printed.
  ASSERT_FALSE(fixture.empty());
  EXPECT_EQ(text, fixture);

  const CChartDisplaySettings read = s57::ChartDisplaySettingsFromXml(text);
  EXPECT_TRUE(read == settings);
  // Equality of records tolerates small differences in dates and distances, so the text written a
  // second time is compared exactly as well.
  EXPECT_EQ(s57::ChartDisplaySettingsToXml(read), text);
}

TEST(ChartDisplaySettingsXml, GroupTablesAreInAscendingOrderWithTheirEnds) {
  const auto viewing = s57::ViewingGroupTable();
  // The sizes are asserted first because front() and back() are undefined on an empty table.
  ASSERT_EQ(viewing.size(), 200u);
  EXPECT_EQ(viewing.front().number, 10000);
  EXPECT_EQ(std::wstring(viewing.front().description), L"Display Base");
  // The last named group lies among the extra groups, 70,000 to 99,999, which are off by default:
  // the table names groups whether or not they are on.
  EXPECT_EQ(viewing.back().number, 96300);
  EXPECT_EQ(std::wstring(viewing.back().description), L"Airspace Restriction (airres)");
  const auto text = s57::TextGroupTable();
  ASSERT_EQ(text.size(), 22u);
  EXPECT_EQ(text.front().number, 10);
  EXPECT_EQ(text.back().number, 49);
  // Strictly less, so this rules out duplicate numbers as well as wrong order.
  for (const auto table : {viewing, text})
    for (size_t i = 1; i < table.size(); ++i) EXPECT_LT(table[i - 1].number, table[i].number);
}

TEST(ChartDisplaySettingsXml, DecimalsAreWrittenWithAPointAndNoTrailingZeros) {
  CChartDisplaySettings settings = FixtureSettings();
  // 1.25 and 2.5 are exact in binary, so they must survive the round trip unchanged.
  settings.FontScaleFactor = 1.25f;
  // A third has no finite decimal form. It is written as 0.3333333333, so the value read back is
  // slightly smaller, and only its text is checked below.
  settings.SafetyDepthMetres = pvc::CDistance::Metres(1.0 / 3.0);
  settings.ShallowContourMetres = pvc::CDistance::Metres(2.5);
  // A user locale with a decimal comma and its own case rules (where the
  // machine has one) changes nothing.
  const char* before = std::setlocale(LC_ALL, nullptr);
  // setlocale returns a pointer to storage that a later call may overwrite, so the name is copied
  // before the locale is changed.
  const std::string saved = before ? before : "C";
  // The first locale that the machine has is used and the rest are not tried. With none of them
  // installed, the test runs on under the present locale.
  for (const char* name : {"de_DE.UTF-8", "tr_TR.utf8", "fr_FR.UTF-8"})
    if (std::setlocale(LC_ALL, name)) break;
  const std::wstring text = s57::ChartDisplaySettingsToXml(settings);
  const CChartDisplaySettings read = s57::ChartDisplaySettingsFromXml(text);
  const CChartDisplaySettings units =
      s57::ChartDisplaySettingsFromXml(General(L"<DistanceDisplayUnits>MILLIMETRES</DistanceDisplayUnits>"));
  // The locale belongs to the whole process, so it is put back before the checks; writing and both
  // readings are done by then.
  std::setlocale(LC_ALL, saved.c_str());

  EXPECT_NE(text.find(L"<FontScaleFactor>1.25</FontScaleFactor>"), std::wstring::npos);
  EXPECT_NE(text.find(L"<SafetyDepth>0.3333333333</SafetyDepth>"), std::wstring::npos);
  EXPECT_NE(text.find(L"<ShallowContour>2.5</ShallowContour>"), std::wstring::npos);
  EXPECT_NE(text.find(L"<SafetyContour>30</SafetyContour>"), std::wstring::npos);
  EXPECT_EQ(read.FontScaleFactor, 1.25f);
  EXPECT_DOUBLE_EQ(read.ShallowContourMetres.GetMetres(), 2.5);
  EXPECT_EQ(units.DistanceDisplayUnits, 10) << "unit names fold as in English";
}

TEST(ChartDisplaySettingsXml, ANullDateIsLeftOutAndTheReplacementTakesNowWhileTheMergeKeepsTheDate) {
  CChartDisplaySettings settings = FixtureSettings();
  // A default-constructed date is the null date, not the current time.
  settings.Date = pvc::CDateTime();
  const std::wstring text = s57::ChartDisplaySettingsToXml(settings);
  EXPECT_EQ(text.find(L"DateTime"), std::wstring::npos);

  const pvc::CDateTime before = pvc::CDateTime::Now();
  const CChartDisplaySettings replaced = s57::ChartDisplaySettingsFromXml(text);
  // Date values are doubles counted in days, so a margin of one millisecond is allowed on both
  // sides.
  EXPECT_GE(replaced.Date.Value(), before.Value() - pvc::MillisecondDays);
  EXPECT_LE(replaced.Date.Value(), pvc::CDateTime::Now().Value() + pvc::MillisecondDays);

  // With a record as first argument the text is merged into a copy of it, so an element the text
  // lacks keeps the record's value, here the fixture date.
  const CChartDisplaySettings merged = s57::ChartDisplaySettingsFromXml(FixtureSettings(), text);
  EXPECT_EQ(merged.Date, kFixtureDate);
}

TEST(ChartDisplaySettingsXml, AMergeKeepsWhatTheTextLacksAndAReplacementTakesTheDefaults) {
  CChartDisplaySettings held = FixtureSettings();
  // Three values that differ from the defaults, of different kinds: a distance, a map entry and a
  // flag. A merge must keep them, while a replacement must not show them.
  held.SafetyContourMetres = pvc::CDistance::Metres(12.0);
  held.SetScamin(42, 22000);
  held.CellFilterInclusive = true;
  const std::wstring text = General(L"<IgnoreScamin>true</IgnoreScamin>");

  CChartDisplaySettings expectMerged = held;
  expectMerged.IgnoreScamin = true;
  EXPECT_TRUE(s57::ChartDisplaySettingsFromXml(held, text) == expectMerged);

  CChartDisplaySettings replaced = s57::ChartDisplaySettingsFromXml(text);
  CChartDisplaySettings expectReplaced;
  expectReplaced.IgnoreScamin = true;
  // Both records took the current time, but at different moments, so the dates are made the same
  // before the comparison.
  replaced.Date = expectReplaced.Date;
  EXPECT_TRUE(replaced == expectReplaced);
}

// A row is either an accepted text, with a change to expect, or a refused one, with problem,
// detail and line. The defaults let accepted rows end after the change.
struct SReadCase {
  const char* name;
  std::wstring text;
  // What the record given (FixtureSettings with depth unit metres and date
  // mode 1) becomes; nullopt where the text is refused.
  std::function<void(CChartDisplaySettings&)> change;
  const wchar_t* problem = nullptr;
  const wchar_t* detail = nullptr;
  // The line in ChartDisplaySettingsXML.cpp from which the refusal is raised. Edits that move that
  // line need the number here updated.
  int line = 0;
};

TEST(ChartDisplaySettingsXml, TheReaderTakesItsFormsAndRefusesWhatItCannotRead) {
  // Not the same as the empty {} of the refused rows: this function can be called and changes
  // nothing, so it marks a text that is accepted without effect.
  const auto none = [](CChartDisplaySettings&) {};
  // Numbers that cannot be read become 0 and are not refused: "12,5" and "1e999" give 0 metres,
  // and "1e39", above the largest float of about 3.4e38, gives a font scale of 0. The zone count
  // goes the same way, but 0 is no valid count, so "eight" is refused with number(0). Unit names
  // ignore case and surrounding spaces, yet an unknown one such as "Kilometre" is refused.
  const SReadCase cases[] = {
      {"Schema 01", Document(L"", L"01"), none},
      {"Schema 1.0", Document(L"", L"1.0"), {}, L"Bad Chart Display Settings XML schema", L"schema.Text()(1.0)", 156},
      {"no Schema", L"<S57DisplaySettings/>", {}, L"Bad Chart Display Settings XML schema", L"schema.Text()()", 156},
      {"no root", L"<DisplaySettings Schema=\"1\"/>", {}, L"Bad Chart Display Settings XML", L"Did not find root node",
       144},
      {"the root alone", Document(L""), none},
      {"meters", General(L"<DepthDisplayUnits>meters</DepthDisplayUnits>"),
       [](CChartDisplaySettings& s) { s.DepthDisplayUnits = 5; }},
      {"Feet", General(L"<DepthDisplayUnits> Feet </DepthDisplayUnits>"),
       [](CChartDisplaySettings& s) { s.DepthDisplayUnits = 7; }},
      {"ECDIS METRES", General(L"<DepthDisplayUnits>ECDIS METRES</DepthDisplayUnits>"),
       [](CChartDisplaySettings& s) { s.DepthDisplayUnits = 12; }},
      {"Kilometers", General(L"<DistanceDisplayUnits>Kilometers</DistanceDisplayUnits>"),
       [](CChartDisplaySettings& s) { s.DistanceDisplayUnits = 0; }},
      {"Kilometre", General(L"<DistanceDisplayUnits> Kilometre </DistanceDisplayUnits>"), {},
       L"Did not recognise distance unit text", L"Kilometre", 89},
      {"eight zones", DepthZones(L"<NumberOfDepthZones>8</NumberOfDepthZones>"),
       [](CChartDisplaySettings& s) { s.NumDepthZones = CChartDisplaySettings::kEightDepthZones; }},
      {"four zones", DepthZones(L"<NumberOfDepthZones>004</NumberOfDepthZones>"),
       [](CChartDisplaySettings& s) { s.NumDepthZones = CChartDisplaySettings::kFourDepthZones; }},
      {"zones in letters", DepthZones(L"<NumberOfDepthZones>eight</NumberOfDepthZones>"), {},
       L"Unrecognised number of depth zones", L"number(0)", 194},
      {"three zones", DepthZones(L"<NumberOfDepthZones>3</NumberOfDepthZones>"), {},
       L"Unrecognised number of depth zones", L"number(3)", 194},
      {"useSetDate", General(L"<DateMode>useSetDate</DateMode>"),
       [](CChartDisplaySettings& s) { s.DateMode = CChartDisplaySettings::kUseSystemDate; }},
      {"IgnoreDates", General(L"<DateMode>IgnoreDates</DateMode>"),
       [](CChartDisplaySettings& s) { s.DateMode = CChartDisplaySettings::kIgnoreDates; }},
      {"decimal comma", DepthZones(L"<SafetyDepth>12,5</SafetyDepth>"),
       [](CChartDisplaySettings& s) { s.SafetyDepthMetres = pvc::CDistance::Metres(0.0); }},
      {"contour beyond a double", DepthZones(L"<SafetyContour>1e999</SafetyContour>"),
       [](CChartDisplaySettings& s) { s.SafetyContourMetres = pvc::CDistance::Metres(0.0); }},
      {"contours with leading zeros", DepthZones(L"<DeepContour>0012.5</DeepContour><ShallowContour>0.5</ShallowContour>"),
       [](CChartDisplaySettings& s) {
         // Leading zeros do not turn the number into octal: "0012.5" is 12.5.
         s.DeepContourMetres = pvc::CDistance::Metres(12.5);
         s.ShallowContourMetres = pvc::CDistance::Metres(0.5);
       }},
      {"font scale beyond a float", General(L"<FontScaleFactor>1e39</FontScaleFactor>"),
       [](CChartDisplaySettings& s) { s.FontScaleFactor = 0.0f; }},
      {"booleans", General(L"<IgnoreScamin> TRUE </IgnoreScamin><SimplifiedSymbols>yes</SimplifiedSymbols>"
                           L"<HighlightDateDependent>01</HighlightDateDependent><Declutter1>t</Declutter1>"),
       [](CChartDisplaySettings& s) {
         // Spaces and case are ignored in TRUE, and "01" and "t" also count as true. "yes" does
         // not: it reads as false, which shows because SimplifiedSymbols is on by default.
         s.IgnoreScamin = true;
         s.SimplifiedSymbols = false;
         s.HighlightDateDependent = true;
         s.ImprovementsLevel = 1;
       }},
      {"zoom factor", General(L"<CompilationFactorZoom>0x8</CompilationFactorZoom>"),
       [](CChartDisplaySettings& s) { s.CompilationScaleZoomFactor = 8; }},
      {"viewing group 1", Document(L"<ViewingGroups><ViewingGroup Number=\"1\" Value=\"false\"/></ViewingGroups>"),
       none},
      {"unnumbered viewing group", Document(L"<ViewingGroups><ViewingGroup Value=\"true\"/></ViewingGroups>"), none},
      {"viewing group without Value", Document(L"<ViewingGroups><ViewingGroup Number=\"21000\"/></ViewingGroups>"),
       [](CChartDisplaySettings& s) { s.SetViewingGroup(21000, false); }},
      {"a group not in the table", Document(L"<ViewingGroups><ViewingGroup Number=\"70001\" Value=\"1\"/></ViewingGroups>"),
       [](CChartDisplaySettings& s) { s.SetViewingGroup(70001, true); }},
      {"the last of one group wins",
       Document(L"<ViewingGroups><ViewingGroup Number=\"21000\" Value=\"false\"/>"
                L"<ViewingGroup Number=\"21000\" Value=\"true\"/><ViewingGroup Number=\"22000\" Value=\"true\"/>"
                L"<ViewingGroup Number=\"22000\" Value=\"false\"/></ViewingGroups>"),
       [](CChartDisplaySettings& s) { s.SetViewingGroup(22000, false); }},
      {"text groups", Document(L"<TextGroups><TextGroup Number=\"11\" Value=\"false\"/>"
                               L"<TextGroup Number=\"100\" Value=\"true\"/><TextGroup Number=\"45\" Value=\"true\"/>"
                               L"</TextGroups>"),
       [](CChartDisplaySettings& s) {
         // Only groups 11 and 45 change. Group 100 lies beyond the text groups, so its element is
         // passed over without refusing the document.
         s.SetTextGroup(11, false);
         s.SetTextGroup(45, true);
       }},
      {"date of three characters", General(L"<DateTime>201</DateTime>"),
       [](CChartDisplaySettings& s) { s.Date = pvc::CDateTime(); }},
      {"date", General(L"<DateTime>20240229T235959Z</DateTime>"),
       [](CChartDisplaySettings& s) { s.Date = pvc::CDateTime::FromUtcFields(2024, 2, 29, 23, 59, 59); }},
      {"unknown elements", Document(L"<Colours><Red>1</Red></Colours><General><Depth>4</Depth></General>"), none},
  };
  for (const SReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    CChartDisplaySettings given = FixtureSettings();
    // The default is 12, the value "ECDIS METRES" stands for, so starting from 5 makes that row a
    // real change.
    given.DepthDisplayUnits = 5;
    // Starting from this mode makes a change visible: the text "useSetDate" leads to
    // kUseSystemDate.
    given.DateMode = CChartDisplaySettings::kUseSetDate;
    // Copied after the two assignments above, so each row's change describes only what the text
    // itself does.
    CChartDisplaySettings expected = given;
    try {
      s57::LoadChartDisplaySettingsXML(given, c.text);
      // Reaching this line means that the text was accepted. An empty function marks a row that
      // expects a refusal, and calling it would throw std::bad_function_call.
      ASSERT_TRUE(c.change) << "read, not refused";
      c.change(expected);
      EXPECT_TRUE(given == expected);
    } catch (const env::CExceptionUser& e) {
      // Rows that expect success have no problem text, so an unexpected refusal stops here and
      // reports its own wording, before the null pointer is compared with a string.
      ASSERT_NE(c.problem, nullptr) << "refused: " << plat::text::ToUtf8(e.GetProblem());
      EXPECT_EQ(e.GetProblem(), c.problem);
      EXPECT_EQ(e.GetDetail(), c.detail);
      EXPECT_EQ(e.GetSourceLine(), c.line);
      EXPECT_EQ(e.GetSourceFile(), L"ChartDisplaySettingsXML.cpp");
    }
  }
}

TEST(ChartDisplaySettingsXml, TextsThatAreNoXmlAreRefusedByTheDomWrapper) {
  // Three ways of not being XML: no text at all, a root element that is never closed, and plain
  // words.
  for (const std::wstring& text : {std::wstring(), std::wstring(L"<S57DisplaySettings Schema=\"1\">"),
                                  std::wstring(L"not xml")}) {
    CChartDisplaySettings settings;
    try {
      s57::LoadChartDisplaySettingsXML(settings, text);
      // Without this a text that was wrongly accepted would pass unnoticed, as the only other
      // check is in the handler.
      ADD_FAILURE() << "read " << plat::text::ToUtf8(text);
    } catch (const env::CExceptionUser& e) {
      EXPECT_EQ(e.GetProblem(), L"Failed to load XML");
    }
  }
}

// Nested entities that would expand to a billion characters: refused, or
// read without their expansion, leaving the setting at a value the reader
// knows.
TEST(ChartDisplaySettingsXml, AnEntityExpansionDocumentIsNotExpanded) {
  std::wstring entities = L"<!ENTITY lol0 \"lollollollollollollollollollol\">";
  // Each entity refers ten times to the one before it, so lol1 stands for 10 copies of lol0, lol2
  // for 100, and lol9 for a thousand million. The document itself stays small because only
  // references are written.
  for (int i = 1; i <= 9; ++i) {
    entities += L"<!ENTITY lol" + std::to_wstring(i) + L" \"";
    for (int k = 0; k < 10; ++k) entities += L"&lol" + std::to_wstring(i - 1) + L";";
    entities += L"\">";
  }
  // The entity declarations have to stand in the DOCTYPE ahead of the root element, so they go in
  // front of the finished document.
  const std::wstring text = L"<!DOCTYPE S57DisplaySettings [" + entities + L"]>" +
                            General(L"<DateMode>&lol9;</DateMode><DistanceDisplayUnits>&lol9;</DistanceDisplayUnits>");
  CChartDisplaySettings settings = FixtureSettings();
  // The mode starts at a value other than the one expected after reading, so the check below shows
  // that the element was processed.
  settings.DateMode = CChartDisplaySettings::kUseSetDate;
  try {
    s57::LoadChartDisplaySettingsXML(settings, text);
    // Reached when the document is read: the mode must then be one that the reader knows.
    EXPECT_EQ(settings.DateMode, CChartDisplaySettings::kUseSystemDate);
  } catch (const env::CExceptionUser& e) {
    // Two refusals are allowed: the document is rejected while loading, or the distance unit's
    // text is not recognised once the elements are read.
    EXPECT_TRUE(e.GetProblem() == L"Failed to load XML" || e.GetProblem() == L"Did not recognise distance unit text")
        << plat::text::ToUtf8(e.GetProblem());
    // The refusal of a unit quotes the offending text in its detail, so an expanded entity would
    // show up as an enormous string.
    EXPECT_LT(e.GetDetail().size(), 1000u) << "the detail holds no expansion";
  }
}

} // namespace chart_display_settings_xml_test
