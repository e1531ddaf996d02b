// The text instructions: TE formats in the mariner's units through the
// bounded format printer, the text object's size from its character
// specification and the machine's font size setting.
#include "portrayal/ChartDisplaySettings.h"
#include "portrayal/DrawingList.h"

#include "DrawObjectTestSupport.h"
#include "PaletteTestSupport.h"
#include "SencIteratorTestSupport.h"

#include <qvx/ProfileRegistryKey.h>
#include <s57/catalogue/Catalogue.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using s57::CDrawingList;
using senc_iterator_test::MakePoint;

// Checks how text instructions become text and how large that text is drawn. Format runs one table
// row through CDrawingList: it fills the display settings, begins a pass with them, builds a TE
// instruction and a point feature, and returns the text FormatText made. Further tests bound the
// width and precision a format may ask for, and work out object heights from the character
// specification, font size value and resolution. The last one reads the font size value from the
// machine registry.
constexpr uint16_t kBoylat = 17;
constexpr uint16_t kColour = 75, kHeight = 95, kObjnam = 116, kOrient = 117, kScamin = 133, kSigper = 141,
                   kValnmr = 178, kValsou = 179;

struct SSettings {
  // With the default 12 the rows below show values unconverted; the tests set 7 for feet, 5 for
  // metres and 2 for miles.
  int32_t depthUnits = 12, distanceUnits = 12;
  bool improvements = false, highPrecision = false;
};

struct SCase {
  const wchar_t* format;
  std::vector<int32_t> codes;
  s57::AttributeList attributes;
  SSettings settings;
  // What FormatText is expected to return; in the rows where it is false the text must come back
  // empty.
  bool made;
  std::wstring expected;
};

std::wstring Format(const SCase& c) {
  s57::CChartDisplaySettings settings;
  settings.DepthDisplayUnits = c.settings.depthUnits;
  settings.DistanceDisplayUnits = c.settings.distanceUnits;
  settings.SetImprovementsLevel(c.settings.improvements ? 1 : 0);
  settings.ShowHighPrecisionBearings = c.settings.highPrecision;
  CDrawingList list;
  const auto view = draw_object_test::View96();
  // The pass has to begin before FormatText, because this call gives the list its settings. They
  // and the view go in as pointers, so both must stay alive until the text is made.
  list.BeginPass(false, false, false, view.get(), &settings);
  // The instruction is filled by hand instead of parsed, so the format has to be marked as having
  // a value.
  s57::CSymbology::CDrawInfoTE te(nullptr);
  te.text.hasValue = true;
  te.text.text = c.format;
  te.attributes = c.codes;
  const auto feature = MakePoint(kBoylat, pvc::CGeoPos(0, 0), 1, c.attributes);
  // Starts with a marker so that a refused format is seen to clear the text, not merely leave it
  // alone.
  std::wstring text = L"(untouched)";
  const bool made = list.FormatText(text, te, *feature);
  EXPECT_EQ(made, c.made) << c.format;
  return text;
}

std::wstring ListText(uint16_t code, const std::wstring& value) {
  std::wstring text;
  EXPECT_EQ(s57::CAttribute::FormatValue(s57::AttributeCode(code), value, text), s57::FS_Done);
  return text;
}

TEST(TextInstructions, FormatsInTheSettingsUnits) {
  SSettings feet, metres, miles, bearings;
  feet.depthUnits = 7;
  metres.depthUnits = 5;
  miles.distanceUnits = 2;
  bearings.improvements = bearings.highPrecision = true;
  const std::wstring colours = ListText(kColour, L"1,3");
  // If the list came back as its raw numbers, the colour rows would no longer show that numbers
  // are turned into names.
  ASSERT_NE(colours, L"1,3");
  // Depths in feet are cut to whole feet before formatting: 12.50 m is 41.01 ft and reads 41.0.
  // The height of 12.7 m is 41.67 ft and reads 42, yet in metres the same %d gives 12. A range of
  // 12.5 nautical miles is 14.38 statute miles, shown as 14.4.
  const SCase cases[] = {
      {L"%4.1lf m", {kValsou}, {{kValsou, "12.34"}}, {}, true, L"12.3 m"},
      // Whole feet first: 40.49 ft reads 40.0 ft.
      {L"%4.1lf m", {kValsou}, {{kValsou, "12.34"}}, feet, true, L"40.0 ft"},
      {L"%4.1lf m", {kValsou}, {{kValsou, "12.50"}}, feet, true, L"41.0 ft"},
      {L"%4.1lf m", {kValsou}, {{kValsou, "12.34"}}, metres, true, L"12.3 m"},
      {L"%d m", {kHeight}, {{kHeight, "12.7"}}, metres, true, L"12 m"},
      {L"%dm", {kHeight}, {{kHeight, "12.7"}}, feet, true, L"42ft"},
      {L"%lF", {kSigper}, {{kSigper, "3.50"}}, {}, true, L"3.5"},
      {L"%lF", {kSigper}, {{kSigper, "3.00"}}, {}, true, L"3"},
      {L"%F", {kSigper}, {{kSigper, "0.25"}}, {}, true, L"0.25"},
      {L"%G", {kSigper}, {{kSigper, "2.5"}}, {}, true, L"2.5"},
      {L"%s", {kColour}, {{kColour, "1,3"}}, {}, true, colours},
      {L"%5s", {kColour}, {{kColour, "1,3"}}, {}, true, colours},
      {L"%s and %d", {kObjnam}, {{kObjnam, "Puu Hipa"}}, {}, true, L"Puu Hipa and %d"},
      {L"%03.0lf deg", {kOrient}, {{kOrient, "45"}}, bearings, true, L"045.0\u00B0"},
      {L"%03.0lf deg", {kOrient}, {{kOrient, "45"}}, {}, true, L"045 deg"},
      {L"%4.1lf", {kValnmr}, {{kValnmr, "12.5"}}, miles, true, L"14.4"},
      {L"%4.1lf", {kValnmr}, {{kValnmr, "12.5"}}, {}, true, L"12.5"},
      {L"%03d", {kScamin}, {{kScamin, "7"}}, {}, true, L"007"},
      {L"%5d|", {kScamin}, {{kScamin, "-7"}}, {}, true, L"   -7|"},
      // A missing attribute or an empty text: no text at all.
      {L"by %s", {kObjnam}, {}, {}, false, L""},
      {L"by %s", {kObjnam}, {{kObjnam, ""}}, {}, false, L""},
      // A format ending inside a conversion is copied as it stands.
      {L"x %5.2", {kSigper}, {{kSigper, "1"}}, {}, true, L"x %5.2"},
      // Eighteen characters without a conversion letter.
      {L"%123456789012345678d", {kScamin}, {{kScamin, "7"}}, {}, false, L""},
      // No conversion the formatter does not know reaches a C formatter.
      {L"%n %d", {kScamin}, {{kScamin, "5"}}, {}, true, L"%n 5"},
      {L"%x%s", {kObjnam}, {{kObjnam, "a"}}, {}, true, L"%xa"},
      {L"", {kObjnam}, {{kObjnam, "a"}}, {}, false, L""},
  };
  for (const SCase& c : cases)
    EXPECT_EQ(Format(c), c.expected) << c.format;
}

TEST(TextInstructions, WidthAndPrecisionAreBounded) {
  // The expected text stays empty in these two cases because Format checks only the return value.
  // The width is held to 64, giving 63 spaces and the digit.
  const SCase wide{L"%99999999999999999d", {kScamin}, {{kScamin, "5"}}, {}, true, L""};
  const std::wstring text = Format(wide);
  EXPECT_EQ(text, std::wstring(63, L' ') + L"5");
  const SCase precise{L"%.99999999lf", {kSigper}, {{kSigper, "0.5"}}, {}, true, L""};
  const std::wstring fraction = Format(precise);
  // The precision is held to 64 as well: a 5 followed by 63 zeros.
  EXPECT_EQ(fraction, L"0." + std::wstring(L"5") + std::wstring(63, L'0'));
}

TEST(TextInstructions, TextObjectSizes) {
  CDrawingList list;
  list.SetFontSizeValue(1.0);
  struct SSize {
    const wchar_t* specification;
    double fontSize;
    int32_t resolution;
    int32_t height;
    uint8_t bold;
  };
  // The height is body size times font size value times resolution over 72, rounded and kept
  // within 4 to 255. Size 8 at 96 gives 10.67, so 11; size 1 at half scale gives 0.67, raised to
  // 4; size 99 doubled gives 264, lowered to 255.
  const SSize sizes[] = {
      {L"1501", 1.0, 96, 11, 0},   // four characters: body size 8, not bold
      {L"16110", 1.0, 96, 13, 1},  // weight 6: bold
      {L"15101", 0.5, 96, 4, 0},   // the least height
      {L"15199", 2.0, 96, 255, 0}, // the greatest
      {L"15110", 3.0, 96, 27, 0},  // a font size value of 3 counts as 2
  };
  for (const SSize& s : sizes) {
    // Has to be set before SetTextObject, which uses it for the height.
    list.SetFontSizeValue(s.fontSize);
    CDrawingList::CTextObject object;
    CDrawingList::STextParameters parameters;
    parameters.characterSpecification = s.specification;
    parameters.xOffset = 1;
    parameters.yOffset = -1;
    list.SetTextObject(object, L"text", parameters, 3, s.resolution);
    EXPECT_EQ(object.fontSize, s.height) << s.specification;
    EXPECT_EQ(object.bold, s.bold) << s.specification;
    // One step of vertical offset is the height plus 2, so a height of 13 with offset -1 gives
    // -15.
    EXPECT_EQ(object.offsetY, float(-(s.height + 2))) << s.specification;
  }
}

TEST(TextInstructions, MachineFontSizeIsLimitedAndWrittenBack) {
  // Comes before the loop because the loop writes under the local machine hive.
  palette_test_support::UseTestMachineRegistry();
  const wchar_t* key = L"Software\\Quarvane\\Common\\S57 Drawing";
  // Values read back lie between 0.5 and 2.0: 3.0 becomes 2.0, 0.1 becomes 0.5 and 1.25 is
  // unchanged.
  for (const auto& [stored, read] : {std::pair{3.0, 2.0}, std::pair{0.1, 0.5}, std::pair{1.25, 1.25}}) {
    qvx::CProfileRegistryKey(plat::reg::Hive::LocalMachine, key).SetDouble(L"Font size", stored);
    EXPECT_EQ(CDrawingList::ReadMachineFontSize(), read) << stored;
  }
}

} // namespace
