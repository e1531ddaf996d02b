/*
 * Turns coded light and fog signal attributes into one line of text by appending parts in a fixed
 * order. LightDescription writes the category, the character with its groups and the colours;
 * FogSignalDescription writes the category's meaning and its groups. Both then pass the text to
 * Completed, which adds period, height, range and status. Parts bring their own leading blank, so
 * the final trim is needed when the first part is missing. Codes without a word give an empty
 * string, which for lights is checked against the catalogue before the part is left out.
 */
#include "portrayal/LightDescriptionText.h"

#include <s57/catalogue/Catalogue.h>

#include <pvc/Distance.h>
#include <qvx/LocaleNumberFormat.h>

#include <cmath>
#include <cwctype>
#include <vector>

namespace s57 {

namespace {

constexpr uint16_t kFogCategoryAttribute = 27;
constexpr uint16_t kDescriptionCategoryCode = 37;  // CATLIT
constexpr uint16_t kDescriptionColourCode = 75;         // COLOUR
constexpr uint16_t kDescriptionCharacterCode = 107;     // LITCHR

// A code the catalogue has no meaning for, as the description shows it:
// its number in brackets, so that an unknown member is never dropped
// silently; empty for a known code.
std::wstring UnknownCodeMark(uint16_t attribute, int32_t code) {
  std::wstring meaning;
  // Only the result of the lookup counts; the meaning itself is thrown away. A code the catalogue
  // knows but the tables below have no word for writes nothing, while an unknown 99 writes "[99]".
  if (CAttribute::FormatValue(AttributeCode(attribute), std::to_wstring(code), meaning) == FS_Done) return {};
  return L"[" + std::to_wstring(code) + L"]";
}

const wchar_t* CategoryWord(uint16_t category) {
  switch (category) {
    case 1: return L"Dir";
    case 5: return L"Aero";
    case 7: return L"Fog Det Lt";
    default: return L"";
  }
}

const wchar_t* CharacterAbbreviation(int32_t character) {
  // The character code is the index, so entries must keep their places and the empty ones must
  // stay: 25 is "Q+LFl". The "+" matters too, as LightDescription splits the groups around it.
  static const wchar_t* const kAbbreviations[] = {
      L"",       L"F",     L"Fl",   L"LFl",   L"Q",     L"VQ",    L"UQ",   L"Iso",    L"Oc",     L"IQ",
      L"IVQ",    L"IUQ",   L"Mo",   L"FFl",   L"Fl+LFl", L"Oc Fl", L"FLFl", L"AlOc",   L"AlLFl",  L"AlFl",
      L"Al",     L"",      L"",     L"",      L"",      L"Q+LFl", L"VQ+LFl", L"UQ+LFl", L"Al",    L"AlF Fl"};
  if (character < 0 || character >= int32_t(std::size(kAbbreviations))) return L"";
  return kAbbreviations[character];
}

const wchar_t* ColourLetters(uint16_t colour) {
  switch (colour) {
    case 1: return L"W";
    case 3: return L"R";
    case 4: return L"G";
    case 5: return L"Bu";
    case 6: return L"Y";
    case 10: return L"Vi";
    default: return L"";
  }
}

// Other status codes write nothing at all, not even their number.
const wchar_t* StatusWord(uint16_t status) {
  switch (status) {
    case 2: return L"(occas)";
    case 7: return L"(temp)";
    case 8: return L"(priv)";
    case 11: return L"(exting)";
    case 17: return L"(U)";
    default: return L"";
  }
}

// The signal group cut after every ")"; what follows the last ")" is one
// more group.
std::vector<std::wstring> SignalGroups(const std::wstring& signalGroup) {
  // "(2)(1)" gives "(2)" and "(1)", "(2+1)" stays one group, and an empty text gives none. The
  // brackets remain part of each group.
  std::vector<std::wstring> groups;
  std::wstring current;
  for (wchar_t c : signalGroup) {
    current += c;
    if (c == L')') {
      groups.push_back(current);
      current.clear();
    }
  }
  if (!current.empty()) groups.push_back(current);
  return groups;
}

std::wstring OneDecimal(double value) { return qvx::FormatDecimalForLocale(value, 1); }

std::wstring Trim(const std::wstring& text) {
  size_t end = text.size();
  while (end > 0 && std::iswspace(text[end - 1])) --end;
  size_t begin = 0;
  while (begin < end && std::iswspace(text[begin])) ++begin;
  return text.substr(begin, end - begin);
}

// A length in a unit: the value converted and its unit's short text; an
// unknown unit shows metres.
std::wstring LengthInUnit(double metres, int32_t unit, bool wholeFeet) {
  const double perUnit = pvc::CDistance::MetresPerUnit(unit);
  // Written as a negation so that a NaN also falls back to metres.
  if (!(perUnit > 0)) return OneDecimal(metres) + pvc::CDistance::UnitAbbreviation(pvc::DistanceUnits::Metres);
  double value = metres / perUnit;
  // Feet are rounded before formatting: 10 m is 32.8 feet and is shown as 33.
  if (wholeFeet) value = std::round(value);
  return OneDecimal(value) + pvc::CDistance::UnitAbbreviation(unit);
}

// Period, height, range, status and the trimming, shared by lights and fog
// signals.
std::wstring Completed(std::wstring text, double periodDays, double heightMetres, double rangeMetres,
                       const CAttributeValueList& status, int32_t heightUnit, int32_t rangeUnit) {
  // The period arrives in days: 10 seconds come as 10/86400. Zero and negative values are left
  // out, as for height and range.
  if (periodDays > 0) text += L" " + OneDecimal(periodDays * 86400.0) + L"s";
  if (heightMetres > 0) {
    text += L" ";
    // The default unit is a marker for the chart's own units, so it must be caught before
    // LengthInUnit would look it up as a unit. A range of 27780 m gives 15 nautical miles.
    if (heightUnit == kLightTextDefaultUnit)
      text += OneDecimal(heightMetres) + L"m";
    else
      text += LengthInUnit(heightMetres, heightUnit, heightUnit == pvc::DistanceUnits::Feet);
  }
  if (rangeMetres > 0) {
    text += L" ";
    if (rangeUnit == kLightTextDefaultUnit)
      text += OneDecimal(rangeMetres / pvc::MetresPerNauticalMile) + L"M";
    else
      text += LengthInUnit(rangeMetres, rangeUnit, false);
  }
  for (uint16_t s : status.Values()) {
    const std::wstring word = StatusWord(s);
    if (!word.empty()) text += L" " + word;
  }
  return Trim(text);
}

}  // namespace

std::wstring LightDescription(const CAttributeValueList& categories, int32_t character, const std::wstring& signalGroup,
                              const CAttributeValueList& colours, double periodDays, double heightMetres,
                              double rangeMetres, const CAttributeValueList& status, int32_t heightUnit,
                              int32_t rangeUnit) {
  std::wstring text;
  if (categories.GetSize() > 0) {
    // Only the last category of the list is written: 5 followed by 1 gives "Dir".
    const uint16_t category = categories.GetAt(categories.GetSize() - 1);
    text = CategoryWord(category);
    if (text.empty()) text = UnknownCodeMark(kDescriptionCategoryCode, category);
  }

  std::wstring abbreviation = CharacterAbbreviation(character);
  // Character 0 counts as not given and leaves no mark.
  if (abbreviation.empty() && character != 0) abbreviation = UnknownCodeMark(kDescriptionCharacterCode, character);
  const std::vector<std::wstring> groups = SignalGroups(signalGroup);
  const size_t plus = abbreviation.find(L'+');
  if (groups.empty()) {
    text += L" " + abbreviation;
  } else if (plus != std::wstring::npos) {
    // The first group belongs to the part before the "+" and the second to the part after it:
    // character 25 with "(6)(1)" gives "Q(6)+LFl", the form ReadLight takes as a long flash.
    // Further groups are not written.
    text += L" " + abbreviation.substr(0, plus);
    if (groups[0] != L"()") text += groups[0];
    text += L"+" + abbreviation.substr(plus + 1);
    if (groups.size() > 1 && groups[1] != L"(1)") text += groups[1];
  } else {
    text += L" " + abbreviation;
    // A single "(1)" says no more than the character alone and is left out, but in "(2)(1)" both
    // groups are written.
    if (!(groups.size() == 1 && groups[0] == L"(1)"))
      for (const std::wstring& g : groups)
        if (g != L"()") text += g;
  }

  // Colours without a letter (magenta, say) write nothing, not a lone blank;
  // a colour unknown to the catalogue writes its number.
  std::wstring letters;
  for (uint16_t c : colours.Values()) {
    const std::wstring letter = ColourLetters(c);
    letters += letter.empty() ? UnknownCodeMark(kDescriptionColourCode, c) : letter;
  }
  if (!letters.empty()) text += L" " + letters;
  return Completed(std::move(text), periodDays, heightMetres, rangeMetres, status, heightUnit, rangeUnit);
}

std::wstring FogSignalDescription(int32_t category, const std::wstring& signalGroup, double periodDays,
                                  double heightMetres, double rangeMetres, const CAttributeValueList& status,
                                  int32_t heightUnit, int32_t rangeUnit) {
  std::wstring text = CAttribute::GetValueMeaning(AttributeCode(kFogCategoryAttribute), category);
  // The test is needed because an empty meaning has no first letter to change.
  if (!text.empty()) text[0] = wchar_t(std::towupper(text[0]));
  const std::vector<std::wstring> groups = SignalGroups(signalGroup);
  // The blank is added only when there are groups to write, giving "Horn (2)"; a light's groups
  // follow its character without one.
  if (!groups.empty() && !(groups.size() == 1 && groups[0] == L"(1)")) {
    text += L" ";
    for (const std::wstring& g : groups)
      if (g != L"()") text += g;
  }
  return Completed(std::move(text), periodDays, heightMetres, rangeMetres, status, heightUnit, rangeUnit);
}

}  // namespace s57
