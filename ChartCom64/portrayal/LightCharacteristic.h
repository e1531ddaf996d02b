// Lights and fog signals as the feature pages describe them: the light
// colour table, the tables of light characters and fog signals, and the
// record of one light's characteristic as read from its abbreviated chart
// description ("Fl(2) WR 10s"), with its status, its predicates, its long
// description in words ("Flashing Group of (2) White and Red 10 secs") and
// the measures of its rhythm in seconds.
//
// Colour codes: the chart letters of a colour, one ASCII upper-case letter
// optionally followed by one lower-case letter ("W", "Bu"), packed as the
// first letter shifted left by 16 bits ORed with the second; 0 is no colour.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace s57 {

// The code of a colour's letters; 0 for any text that is not one upper-case
// letter optionally followed by one lower-case letter.
int32_t LightColourCode(std::wstring_view letters);

class CLightColours {
public:
  struct CColour {
    int32_t code = 0;
    std::wstring name;
    int32_t displayColourIndex = 0;  // the colour number the display palette resolves
  };

  CLightColours() = default;
  explicit CLightColours(std::vector<CColour> colours) : m_colours(std::move(colours)) {}

  // White, Red, Green, Blue, Yellow and Violet, built once per process.
  static const CLightColours& GetStandard();
  static int32_t White();
  static int32_t Yellow();

  // False for 0; otherwise whether a colour has the code.
  bool Contains(int32_t code) const;
  // 0 when the code is not in the table.
  int32_t GetDisplayColourIndex(int32_t code) const;
  // Empty when the code is not in the table.
  std::wstring GetName(int32_t code) const;
  // "White", "White and Red", "White, Red and Green"; a code not in the
  // table adds an empty name.
  std::wstring FormatList(const std::vector<int32_t>& codes) const;

  const std::vector<CColour>& Colours() const { return m_colours; }

private:
  const CColour* Find(int32_t code) const;

  std::vector<CColour> m_colours;
};

class CLightCharacteristic {
public:
  // One row of the light character table. Times in seconds: the nominal
  // length of one flash-and-eclipse element, the short part of an element
  // (eclipse or occultation), and the nominal period (0 for none).
  struct CCharacterInfo {
    const wchar_t* abbreviation = nullptr;  // none for the rows that no text names
    const wchar_t* longName = L"";
    int32_t code = 0;
    double element = 0;
    double interval = 0;
    double nominalPeriod = 0;
  };

  struct CFogSignalInfo {
    const wchar_t* abbreviation = L"";
    const wchar_t* longName = L"";
    int32_t code = 0;
  };

  // Light character codes the code names.
  static constexpr int32_t kFixed = 0;
  static constexpr int32_t kOcculting = 1;
  static constexpr int32_t kIsophase = 2;
  static constexpr int32_t kFlashing = 3;
  static constexpr int32_t kLongFlashing = 4;
  static constexpr int32_t kQuick = 5;
  static constexpr int32_t kInterruptedQuick = 6;
  static constexpr int32_t kVeryQuick = 7;
  static constexpr int32_t kInterruptedVeryQuick = 8;
  static constexpr int32_t kUltraQuick = 9;
  static constexpr int32_t kInterruptedUltraQuick = 10;
  static constexpr int32_t kMorse = 11;
  static constexpr int32_t kFixedAndFlashing = 12;
  static constexpr int32_t kFixedAndLongFlashing = 13;
  static constexpr int32_t kFixedAndOcculting = 14;
  static constexpr int32_t kOccultingAndFlashing = 15;
  static constexpr int32_t kFlashingAndOcculting = 16;
  static constexpr int32_t kNotSpecified = 17;
  static constexpr int32_t kFogSignal = 18;
  static constexpr int32_t kMorseFogSignal = 19;
  static constexpr int32_t kNoDetailsKnown = 20;
  static constexpr int32_t kUnknown = 27;
  static constexpr int32_t kNoFogSignal = 10;

  // Status codes of a reading (GetStatusText gives their texts).
  static constexpr int32_t kStatusOk = 0;
  static constexpr int32_t kStatusMoreLights = 5;
  static constexpr int32_t kStatusTruncated = 16;

  // The character table (codes 0 to 27 in order) and the fog signal table
  // (codes 0 to 10).
  static std::span<const CCharacterInfo> Characters();
  static std::span<const CFogSignalInfo> FogSignals();

  // The row of a code, else the row of code 27.
  static const CCharacterInfo& FindCharacter(int32_t code);
  // The row whose abbreviation is exactly the text, else the row of code 27.
  static const CCharacterInfo& FindCharacterByAbbreviation(std::wstring_view text);
  // The fog signal of a code, else the row of code 10.
  static const CFogSignalInfo& FindFogSignal(int32_t code);
  // The fog signal whose abbreviation or long name is exactly the text, else
  // the row of code 10.
  static const CFogSignalInfo& FindFogSignalByText(std::wstring_view text);

  // "ok", "Invalid period", ...; "Unknown error" for any code not in the table.
  static std::wstring GetStatusText(int32_t status);

  CLightCharacteristic() = default;

  // Type 27, no fog signal, empty lists and texts, period 0, no alternation,
  // all flags clear, status 0.
  void Reset() { *this = CLightCharacteristic(); }

  // Resets the record and reads the first light of an abbreviated
  // description; text is that light's text, rest what follows it, status
  // the outcome. Never throws.
  void Parse(const std::wstring& description, const CLightColours& colourTable);

  // Combines this occulting (flashing) light with the flashing (occulting)
  // light that followed it into one light of type 15 (16); false, and
  // nothing changed, when the two do not combine.
  bool MergeWith(const CLightCharacteristic& other);

  double GetInterval() const { return FindCharacter(type).interval; }

  bool IsStatusAcceptable() const { return status == 0 || status == 5; }
  bool IsRadioAid() const { return type >= 21 && type <= 26; }
  bool IsInterruptedQuick() const { return type == 6 || type == 8 || type == 10; }
  bool IsAlternating() const { return alternation != 0; }
  bool HasKnownPeriod() const { return period > 0 && type != kUnknown; }
  // The sum of the groups; 1 without groups.
  int64_t GetGroupSum() const;
  bool HasRhythm() const;

  // The light in words.
  std::wstring GetLongDescription(const CLightColours& colourTable) const;

  // The period to draw: the given one, else an estimate from the character.
  double EstimatePeriod() const;
  // The length of one element of the rhythm.
  double GetElementLength() const;
  // Whether the rhythm fits into the period.
  bool IsPeriodLongEnough() const;

  int32_t type = kUnknown;
  int32_t fogSignal = kNoFogSignal;
  std::vector<int32_t> groups;  // "Fl(2+1)": 2, 1
  double period = 0;            // seconds; 0 when not given
  std::vector<int32_t> colours;
  // The flashing part of a combined occulting-and-flashing light, or the
  // fixed part of an alternating fixed-and-flashing light.
  std::vector<int32_t> secondColours;
  int32_t alternation = 0;  // 0 none, 1 "Al", 2 alternating fixed with a second character
  std::wstring morseText;
  bool directional = false;  // "Dir"
  bool longFlash = false;    // "+LFl"
  bool colourGiven = false;  // the colours came from the text
  int32_t status = 0;
  std::wstring text;  // this light's part of the description
  std::wstring rest;  // what followed it

private:
  int32_t ReadLight(std::wstring light, const CLightColours& colourTable);
  // The number of colours as a divisor: at least 1, so a record made by
  // hand without colours measures as a one-coloured light.
  double ColourCountForDivision() const;
};

// The lights of one abbreviated description, one record each, read in
// order until a light's status is not 5; an occulting light followed by a
// flashing one (or the other way round) is one record.
class CLightCharacteristicList {
public:
  CLightCharacteristicList(const std::wstring& description, const CLightColours& colourTable);

  // The first call moves to the first record, each later one to the next;
  // false past the last.
  bool Next();
  const CLightCharacteristic& GetCurrent() const { return m_records[m_cursor]; }

  const std::vector<CLightCharacteristic>& Records() const { return m_records; }

private:
  std::vector<CLightCharacteristic> m_records;
  size_t m_cursor = 0;
  bool m_first = true;
};

}  // namespace s57
