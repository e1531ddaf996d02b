/*
 * Looks up light characters, fog signals, colours and status texts in constant tables, and turns
 * one light's characteristic into a description in words or into rhythm times in seconds. The
 * lookups return references to static rows and fall back to an "unknown" row, so callers need no
 * null check. The timing methods build on each other: the period is the given or estimated one,
 * the element length is fitted to that period, and the final check compares the total length of
 * the elements with the same period. They read the record without changing it.
 */
#include "portrayal/LightCharacteristic.h"

#include <qvx/LocaleNumberFormat.h>
#include <qvx/NumberWords.h>

#include <algorithm>
#include <charconv>
#include <numeric>

namespace s57 {

namespace {

// Columns are abbreviation, long name, code, element, interval and nominal period. Each row must
// stay at the index equal to its code, because the lookups return row kUnknown by index when
// nothing matches. "%colours " in a long name is a placeholder that GetLongDescription fills or
// removes.
constexpr CLightCharacteristic::CCharacterInfo kLightCharacterRows[28] = {
    {L"F", L"Fixed", 0, 2.0, 0.1, 0},
    {L"Oc", L"Occulting", 1, 0.5, 0.5, 2.0},
    {L"Iso", L"Isophase", 2, 0, 0.1, 2.0},
    {L"Fl", L"Flashing", 3, 1.0, 0.2, 2.0},
    {L"LFl", L"Long Flashing", 4, 2.0, 1.5, 6.0},
    {L"Q", L"Quick", 5, 1.0, 0.1, 10.0},
    {L"IQ", L"Interrupted Quick", 6, 1.0, 0.1, 0},
    {L"VQ", L"Very Quick", 7, 0.5, 0.1, 8.0},
    {L"IVQ", L"Interrupted Very Quick", 8, 0.5, 0.1, 0},
    {L"UQ", L"Ultra Quick", 9, 0.25, 0.1, 6.0},
    {L"IUQ", L"Interrupted Ultra Quick", 10, 0.25, 0.1, 0},
    {L"Mo", L"Morse Code", 11, 0.5, 0.1, 30.0},
    {L"FFl", L"Fixed and Flashing", 12, 1.0, 0.2, 2.0},
    {L"FLFl", L"Fixed and Long Flashing", 13, 2.0, 1.5, 6.0},
    {L"FOc", L"Fixed and Occulting", 14, 0.5, 0.5, 2.0},
    {nullptr, L"Occulting %colours and Flashing", 15, 0.5, 0.1, 6.0},
    {nullptr, L"Flashing %colours and Occulting", 16, 0.5, 0.1, 6.0},
    {nullptr, L"Not specified", 17, 2.0, 0.1, 0},
    {nullptr, L"Fog Signal", 18, 1.0, 0.3, 2.0},
    {nullptr, L"Morse Fog Signal", 19, 1.0, 0.1, 30.0},
    {L"Lit", L"No details known", 20, 0, 0, 0},
    {L"Racon", L"Racon", 21, 0, 0, 0},
    {L"Ramark", L"Ramark", 22, 0, 0, 0},
    {L"AIS", L"AIS", 23, 0, 0, 0},
    {L"AIS-Synthetic", L"AIS Synthetic", 24, 0, 0, 0},
    {L"AIS-Base", L"AIS Base", 25, 0, 0, 0},
    {L"DGPS", L"DGPS", 26, 0, 0, 0},
    {nullptr, L"Unknown characteristics", 27, 0, 0.1, 0},
};

// The row of code 10 must stay at index 10, since both fog signal lookups use it by index as their
// fallback.
constexpr CLightCharacteristic::CFogSignalInfo kFogSignalRows[11] = {
    {L"Dia", L"Diaphone", 0},   {L"Siren", L"Siren", 1},
    {L"Reed", L"Reed", 2},      {L"Explos", L"Explosive", 3},
    {L"Bell", L"Bell", 4},      {L"Gong", L"Gong", 5},
    {L"Whis", L"Whistle", 6},   {L"Horn", L"Horn", 7},
    {L"Nautophone", L"Nautophone", 8}, {L"Tyfon", L"Tyfon", 9},
    {L"UnknownSignal", L"Unknown Signal", 10},
};

// Indexed directly by status code, so the order is significant: 5 is the text for several lights,
// 16 the one for a truncated text.
const wchar_t* const kLightStatusTexts[17] = {
    L"ok",
    L"Invalid period",
    L"Period not long enough",
    L"Invalid group",
    L"Invalid Morse",
    L"Contains multiple light information",
    L"Can't have groups with this type",
    L"Cannot have long flash",
    L"Alternating must have multiple colours",
    L"Group value must match number of colours",
    L"Multiple light characteristics",
    L"Each light type must have one colour",
    L"No light characteristic",
    L"Unrecognised light characteristic",
    L"Invalid colour",
    L"Unknown error",
    L"<truncated>",
};

// Indexed by type - 21, so the order must follow the character rows 21 to 26.
const wchar_t* const kRadioAidDescriptions[6] = {
    L"Radar Beacon",
    L"Radar Marker",
    L"Automatic Identification System",
    L"Synthetic Automatic Identification System",
    L"Base Automatic Identification System",
    L"Differential GPS",
};

// The long flash of a flashing light: the "LFl" element and five seconds.
constexpr double kLongFlashPeriodShare = 7.0;
constexpr double kLongFlashElement = 2.0;

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty.
void ReplaceAllInLongDescription(std::wstring& text, std::wstring_view from, std::wstring_view to) {
  for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// A period as "%3.1f" with "." whatever the locale, without a trailing ".0".
std::wstring FormatLightPeriod(double period) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, period, std::chars_format::fixed, 1);
  std::string text(buffer, result.ptr);
  while (text.size() < 3) text.insert(text.begin(), ' ');
  // 10 is formatted as "10.0" and becomes "10", while 2.5 stays "2.5".
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.erase(text.size() - 2);
  return std::wstring(text.begin(), text.end());
}

}  // namespace

// "W" gives 0x570000 and "Bu" gives 0x420075. A valid code is never 0 because the first letter is
// always present in the upper bits.
int32_t LightColourCode(std::wstring_view letters) {
  if (letters.empty() || letters.size() > 2) return 0;
  if (letters[0] < L'A' || letters[0] > L'Z') return 0;
  int32_t code = static_cast<int32_t>(letters[0]) << 16;
  if (letters.size() == 2) {
    if (letters[1] < L'a' || letters[1] > L'z') return 0;
    code |= static_cast<int32_t>(letters[1]);
  }
  return code;
}

const CLightColours& CLightColours::GetStandard() {
  // Initialised on the first call and kept until the program ends, so the returned reference can
  // be held.
  static const CLightColours standard({
      {LightColourCode(L"W"), L"White", 18},
      {LightColourCode(L"R"), L"Red", 1},
      {LightColourCode(L"G"), L"Green", 2},
      {LightColourCode(L"Bu"), L"Blue", 3},
      {LightColourCode(L"Y"), L"Yellow", 4},
      {LightColourCode(L"Vi"), L"Violet", 5},
  });
  return standard;
}

int32_t CLightColours::White() { return LightColourCode(L"W"); }
int32_t CLightColours::Yellow() { return LightColourCode(L"Y"); }

// Returns the first match, or null. The pointer refers into m_colours and is valid only as long as
// that vector is.
const CLightColours::CColour* CLightColours::Find(int32_t code) const {
  for (const CColour& colour : m_colours)
    if (colour.code == code) return &colour;
  return nullptr;
}

// The test for 0 keeps "no colour" out even if a table holds an entry with the default code 0.
bool CLightColours::Contains(int32_t code) const { return code != 0 && Find(code) != nullptr; }

int32_t CLightColours::GetDisplayColourIndex(int32_t code) const {
  const CColour* colour = Find(code);
  return colour ? colour->displayColourIndex : 0;
}

std::wstring CLightColours::GetName(int32_t code) const {
  const CColour* colour = Find(code);
  return colour ? colour->name : std::wstring();
}

std::wstring CLightColours::FormatList(const std::vector<int32_t>& codes) const {
  std::wstring list;
  for (size_t i = 0; i < codes.size(); ++i) {
    list += GetName(codes[i]);
    // Separators depend on how many codes are still to come: with three codes the first is
    // followed by ", ", the second by " and ", the last by nothing.
    const size_t following = codes.size() - 1 - i;
    if (following == 1)
      list += L" and ";
    else if (following > 1)
      list += L", ";
  }
  return list;
}

std::span<const CLightCharacteristic::CCharacterInfo> CLightCharacteristic::Characters() {
  return kLightCharacterRows;
}

std::span<const CLightCharacteristic::CFogSignalInfo> CLightCharacteristic::FogSignals() { return kFogSignalRows; }

const CLightCharacteristic::CCharacterInfo& CLightCharacteristic::FindCharacter(int32_t code) {
  for (const CCharacterInfo& row : kLightCharacterRows)
    if (row.code == code) return row;
  return kLightCharacterRows[kUnknown];
}

const CLightCharacteristic::CCharacterInfo& CLightCharacteristic::FindCharacterByAbbreviation(std::wstring_view text) {
  // Rows without an abbreviation must be skipped first, as comparing a string view with a null
  // pointer is undefined.
  for (const CCharacterInfo& row : kLightCharacterRows)
    if (row.abbreviation != nullptr && text == row.abbreviation) return row;
  return kLightCharacterRows[kUnknown];
}

const CLightCharacteristic::CFogSignalInfo& CLightCharacteristic::FindFogSignal(int32_t code) {
  for (const CFogSignalInfo& row : kFogSignalRows)
    if (row.code == code) return row;
  return kFogSignalRows[kNoFogSignal];
}

const CLightCharacteristic::CFogSignalInfo& CLightCharacteristic::FindFogSignalByText(std::wstring_view text) {
  for (const CFogSignalInfo& row : kFogSignalRows)
    if (text == row.abbreviation || text == row.longName) return row;
  return kFogSignalRows[kNoFogSignal];
}

std::wstring CLightCharacteristic::GetStatusText(int32_t status) {
  if (status < 0 || status >= static_cast<int32_t>(std::size(kLightStatusTexts))) return L"Unknown error";
  return kLightStatusTexts[status];
}

int64_t CLightCharacteristic::GetGroupSum() const {
  // A light without groups counts as one flash per period, so the timing formulas can multiply by
  // the sum.
  if (groups.empty()) return 1;
  // The 64-bit start value makes the whole addition 64-bit, so large groups do not overflow
  // int32_t.
  return std::accumulate(groups.begin(), groups.end(), int64_t{0});
}

bool CLightCharacteristic::HasRhythm() const {
  if (type == kFixed && alternation == 0) return false;
  const bool quick = type == kQuick || type == kVeryQuick || type == kUltraQuick;
  // A plain "Q" without period or groups flashes on without a pattern, so it has no rhythm; "Q(3)"
  // has one. The negated comparison also treats a NaN period as not given.
  if (!(period > 0) && quick && alternation != 2 && groups.empty()) return false;
  return true;
}

// Every piece is appended with a trailing space, which lets optional pieces be left out freely;
// the last space is trimmed at the end. The order of the steps is the word order of the result.
std::wstring CLightCharacteristic::GetLongDescription(const CLightColours& colourTable) const {
  if (IsRadioAid()) return kRadioAidDescriptions[type - 21];

  std::wstring t;
  if (alternation != 0) {
    t += L"Alternating ";
    // Here secondColours belongs to the fixed part and is named before the "&", as in "Alternating
    // Fixed White & Flashing Red".
    if (alternation == 2) {
      t += L"Fixed ";
      const std::wstring fixedColours = colourTable.FormatList(secondColours);
      if (!fixedColours.empty()) t += fixedColours + L" ";
      t += L"& ";
    }
  }
  t += FindCharacter(type).longName;
  t += L" ";
  if (type == kMorse || type == kMorseFogSignal) t += L"'" + morseText + L"' ";
  if (fogSignal != kNoFogSignal) {
    t += FindFogSignal(fogSignal).longName;
    t += L" ";
  }
  if (!groups.empty()) {
    t += groups.size() == 1 ? L"Group of (" : L"Groups of (";
    for (size_t i = 0; i < groups.size(); ++i) {
      if (i > 0) t += L", ";
      t += qvx::FormatIntegerForLocale(static_cast<double>(groups[i]));
    }
    t += L") ";
  }
  if (fogSignal == kNoFogSignal) {
    if (longFlash) t += L"with Long Flash ";
    const std::wstring c = colourTable.FormatList(colours);
    if (!c.empty()) {
      // Alternation 2 is excluded because its second colours are already in the text. For type 15
      // with white and red, the placeholder becomes "White " and the second list is appended:
      // "Occulting White and Flashing Red".
      if (alternation != 2 && !secondColours.empty() && secondColours != colours) {
        ReplaceAllInLongDescription(t, L"%colours ", c + L" ");
        const std::wstring second = colourTable.FormatList(secondColours);
        if (!second.empty()) t += second + L" ";
      } else {
        // With equal or no second colours the list is named once at the end, and the placeholder
        // is removed below: "Occulting and Flashing White".
        t += c + L" ";
      }
    }
  }
  if (period > 0) t += FormatLightPeriod(period) + L" secs ";
  ReplaceAllInLongDescription(t, L"%colours ", L"");
  const size_t end = t.find_last_not_of(L" \t\r\n");
  t.erase(end == std::wstring::npos ? 0 : end + 1);
  return t;
}

double CLightCharacteristic::ColourCountForDivision() const {
  return colours.empty() ? 1.0 : static_cast<double>(colours.size());
}

double CLightCharacteristic::EstimatePeriod() const {
  // Tested before the period, so an unknown character yields 0 even when a period was given.
  if (type == kUnknown) return 0;
  if (period > 0) return period;
  const CCharacterInfo& row = FindCharacter(type);
  const double e = row.element, i = row.interval, n = row.nominalPeriod;
  const double c = static_cast<double>(colours.size());
  const double s = static_cast<double>(GetGroupSum());
  const double m = groups.empty() ? 1.0 : static_cast<double>(*std::max_element(groups.begin(), groups.end()));
  const double groupCount = groups.empty() ? 1.0 : static_cast<double>(groups.size());
  const double longFlashShare = longFlash ? kLongFlashPeriodShare : 0.0;
  const bool alternating = IsAlternating();
  switch (type) {
    case kFixed:
      return alternating ? c * e : e;
    case kOcculting:
    case kFixedAndOcculting:
      // Occulting with groups 2 and 1 and no alternation: the largest group is 2, so (2 + 1.5 + 1)
      // * 2 = 9 seconds.
      return alternating ? 2 * c - c * i : (m * 2 * i + 3 * e + 2 * i) * groupCount;
    case kIsophase:
    case kInterruptedUltraQuick:
      return 6;
    case kFlashing:
    case kLongFlashing:
    case kFixedAndFlashing:
    case kFixedAndLongFlashing:
    case kFogSignal:
      // "Fl(2)" gives 2 * 1 + 5 = 7 seconds, and a long flash adds another 7. Alternating in two
      // colours without groups gives 2 * 1 * 1 * 2 + 2 = 6.
      return (alternating ? c * e * s * 2 + 2 : s * e + 5) + longFlashShare;
    case kQuick:
    case kVeryQuick:
    case kUltraQuick:
      // The 5 second pause is added only when the group sum is not 1: "Q(3)" gives 8 seconds, a
      // plain "Q" just its 1 second element.
      return (alternating ? c * e * s : s * e + (s != 1 ? 5 : 0)) + longFlashShare;
    case kInterruptedQuick:
    case kMorse:
    case kMorseFogSignal:
      return 10;
    case kInterruptedVeryQuick:
      return 8;
    default:
      // Only the types without a case above use the nominal period of their row.
      if (n >= 0.1) return n;
      return alternating ? c * e * 2 : s * e + 2 * s * i;
  }
}

double CLightCharacteristic::GetElementLength() const {
  const double p = EstimatePeriod();
  const double c = ColourCountForDivision();
  const CCharacterInfo& row = FindCharacter(type);
  if (IsAlternating() && type == kFixed) return p / c;
  if (IsAlternating() && (type == kOcculting || type == kFixedAndOcculting)) return (p - c * row.interval) / c;
  const double k = IsAlternating() ? c : static_cast<double>(GetGroupSum());
  // Shortens the elements when they would overrun the period, keeping half a second free: four
  // flashes of 1 second in a 3 second period become (3 - 0.5) / 4 = 0.625 seconds each. Testing k
  // avoids a division by zero when the groups sum to 0.
  if (k > 0 && p < row.element * k) return (p - 0.5) / k;
  return row.element;
}

bool CLightCharacteristic::IsPeriodLongEnough() const {
  const double p = EstimatePeriod();
  double needed = 0;
  if (type == kMorse || type == kMorseFogSignal) {
    const double e = FindCharacter(type).element;
    // A dash counts as three elements and a dot as one; pauses are not counted. With the 0.5
    // second element of type 11, the marks ".-" need 2 seconds.
    for (wchar_t mark : TextToMorse(morseText)) {
      if (mark == L'-') needed += 3 * e;
      if (mark == L'.') needed += e;
    }
  } else {
    const double d = GetElementLength();
    if (IsAlternating()) {
      needed = static_cast<double>(colours.size()) * d;
    } else if (groups.empty()) {
      needed = d;
    } else {
      for (int32_t group : groups) needed += group * d;
      // The long flash is added after the elements were fitted, so it can break the limit: four
      // flashes of 0.625 seconds plus 2 make 4.5, too long for a 3 second period.
      if (longFlash) needed += kLongFlashElement;
    }
  }
  // A rhythm that fills the period exactly still fits.
  return needed <= p;
}

}  // namespace s57
