// Reading abbreviated light descriptions back into light records. The
// reading is tolerant: qualifiers it does not draw are skipped, and the
// first problem met ends the reading of a light with its status. Positions
// are indices into the light's text; -1 is no position.
#include "portrayal/LightCharacteristic.h"

#include <qvx/NumberWords.h>

#include <charconv>
#include <optional>

namespace s57 {

namespace {

using LightPos = std::ptrdiff_t;

// These numbers share one status field with the class's kStatusOk, kStatusMoreLights and
// kStatusTruncated, so a new one must differ from those as well.
constexpr int32_t kLightStatusInvalidPeriod = 1;
constexpr int32_t kLightStatusPeriodTooShort = 2;
constexpr int32_t kLightStatusInvalidGroup = 3;
constexpr int32_t kLightStatusInvalidMorse = 4;
constexpr int32_t kLightStatusGroupsNotAllowed = 6;
constexpr int32_t kLightStatusLongFlashNotAllowed = 7;
constexpr int32_t kLightStatusAlternatingOneColour = 8;
constexpr int32_t kLightStatusGroupsNotColours = 9;
constexpr int32_t kLightStatusSeveralCharacters = 10;
constexpr int32_t kLightStatusMergedColours = 11;
constexpr int32_t kLightStatusUnrecognised = 13;
constexpr int32_t kLightStatusInvalidColour = 14;

// Group counts above this are no light's; a count written with more
// characters before "+" is malformed.
constexpr int32_t kLightGroupCountLimit = 999;
// Only pieces followed by "+" are held to this length: "(0002+1)" is malformed, while "(0002)"
// reads as 2.
constexpr size_t kLightGroupPieceLengthBeforePlus = 3;

bool IsLightDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsLightUpper(wchar_t c) { return c >= L'A' && c <= L'Z'; }

// The search resumes behind the inserted text, so a match formed by a replacement is not replaced
// again: turning " (" into "(" takes one of the two blanks of "Fl  (2)". An empty from would keep
// the loop running for ever.
void ReplaceAllInLightText(std::wstring& text, std::wstring_view from, std::wstring_view to) {
  for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

std::wstring TrimLightBlanks(std::wstring_view text) {
  const size_t first = text.find_first_not_of(L' ');
  if (first == std::wstring_view::npos) return {};
  const size_t last = text.find_last_not_of(L' ');
  return std::wstring(text.substr(first, last - first + 1));
}

// A position of -1 passes through unchanged, so calls can be chained without testing each one. The
// result may equal the text's length, and callers must test for that before indexing.
LightPos SkipLightChars(const std::wstring& text, LightPos pos, std::wstring_view set) {
  if (pos < 0) return -1;
  while (pos < static_cast<LightPos>(text.size()) && set.find(text[pos]) != std::wstring_view::npos) ++pos;
  return pos;
}

// A word: from an upper-case letter up to a blank, "(" or the end.
bool ReadLightWord(const std::wstring& text, LightPos pos, std::wstring& word) {
  // On false, word keeps its old content. Since "+" does not end a word, "Q+LFl W" yields "Q+LFl",
  // but "Q(6)+LFl" yields "Q".
  if (pos < 0 || pos >= static_cast<LightPos>(text.size()) || !IsLightUpper(text[pos])) return false;
  const size_t end = text.find_first_of(L" (", static_cast<size_t>(pos));
  word = text.substr(pos, end == std::wstring::npos ? std::wstring::npos : end - pos);
  return true;
}

// The characters from pos up to the first delimiter, at most maxLength of
// them; when endEnds the end of the text ends it too, whatever its length.
// Returns the delimiter's position (the end's when the end ended it).
std::optional<LightPos> ReadLightToken(const std::wstring& text, LightPos pos, std::wstring_view delimiters, bool endEnds,
                                  size_t maxLength, bool digitsDelimit, std::wstring& token) {
  // A position equal to the length is allowed and gives an empty token when endEnds is set. On
  // failure token is left as it was.
  if (pos < 0 || pos > static_cast<LightPos>(text.size())) return std::nullopt;
  LightPos end = pos;
  while (end < static_cast<LightPos>(text.size()) && delimiters.find(text[end]) == std::wstring_view::npos &&
         !(digitsDelimit && IsLightDigit(text[end])))
    ++end;
  // The length limit is not applied when the end of the text stops the token, so a caller that
  // needs it there has to test the size itself, as ReadLightColours does.
  if (end == static_cast<LightPos>(text.size())) {
    if (!endEnds) return std::nullopt;
  } else if (static_cast<size_t>(end - pos) > maxLength) {
    return std::nullopt;
  }
  token = text.substr(pos, end - pos);
  return end;
}

// A run of colour letters, each one of the table; nothing when any is not.
std::optional<std::vector<int32_t>> ReadLightColourLetters(std::wstring_view letters, const CLightColours& table) {
  std::vector<int32_t> codes;
  size_t i = 0;
  while (i < letters.size()) {
    if (!IsLightUpper(letters[i])) return std::nullopt;
    // A lower-case letter belongs to the capital before it, so "WBu" splits into "W" and "Bu".
    size_t length = 1;
    if (i + 1 < letters.size() && letters[i + 1] >= L'a' && letters[i + 1] <= L'z') length = 2;
    const int32_t code = LightColourCode(letters.substr(i, length));
    if (!table.Contains(code)) return std::nullopt;
    codes.push_back(code);
    i += length;
  }
  // Empty input gives an empty list rather than nullopt, which is why callers test for both.
  return codes;
}

// A whole text as a decimal number: digits with an optional fraction.
std::optional<double> ReadLightDecimal(std::wstring_view text) {
  if (text.empty() || text.size() > 64) return std::nullopt;
  bool digits = false, point = false;
  std::string narrow;
  for (wchar_t c : text) {
    if (IsLightDigit(c))
      digits = true;
    else if (c == L'.' && !point)
      point = true;
    else
      return std::nullopt;
    // The cast loses nothing, because only digits and a point get this far.
    narrow += static_cast<char>(c);
  }
  if (!digits) return std::nullopt;
  double value = 0;
  // from_chars ignores the locale, so the point is the decimal sign everywhere. Comparing the end
  // pointer makes sure that the whole text was used.
  const auto result = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
  if (result.ec != std::errc() || result.ptr != narrow.data() + narrow.size()) return std::nullopt;
  return value;
}

std::optional<int32_t> ReadLightGroupCount(std::wstring_view text) {
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  for (wchar_t c : text) {
    if (!IsLightDigit(c)) return std::nullopt;
    value = value * 10 + (c - L'0');
    // Testing inside the loop stops a long run of digits before it can overflow: "1000" is refused
    // at its fourth digit. Zero is refused after the loop, so a count lies between 1 and 999.
    if (value > kLightGroupCountLimit) return std::nullopt;
  }
  if (value <= 0) return std::nullopt;
  return static_cast<int32_t>(value);
}

// Groups "(2+1)" at a position: true with the position past ")", or
// without groups and the position unchanged; false for malformed groups.
bool ReadLightGroups(const std::wstring& text, LightPos& pos, std::vector<int32_t>& groups) {
  // True does not mean that groups were read; callers look at whether the vector is empty.
  const LightPos start = SkipLightChars(text, pos, L" ");
  if (start < 0 || start >= static_cast<LightPos>(text.size()) || text[start] != L'(') return true;
  std::wstring token;
  // The token begins with "(" itself, so the limit of 12 leaves 11 characters for the counts.
  const std::optional<LightPos> close = ReadLightToken(text, start, L")", false, 12, false, token);
  if (!close) return false;
  std::wstring inner;
  for (wchar_t c : token)
    if (c != L'(' && c != L')') inner += c;
  // Counts are collected apart, so that a malformed group leaves both groups and pos untouched.
  // "(2+1)" gives 2 and 1; "()" fails on its empty piece.
  std::vector<int32_t> read;
  size_t from = 0;
  for (;;) {
    const size_t plus = inner.find(L'+', from);
    const std::wstring_view piece =
        std::wstring_view(inner).substr(from, plus == std::wstring::npos ? std::wstring::npos : plus - from);
    if (plus != std::wstring::npos && piece.size() > kLightGroupPieceLengthBeforePlus) return false;
    const std::optional<int32_t> count = ReadLightGroupCount(piece);
    if (!count) return false;
    read.push_back(*count);
    if (plus == std::wstring::npos) break;
    from = plus + 1;
  }
  // Groups are added to those already there: for an alternating light step 11 of ReadLight calls
  // this a second time on the same vector.
  groups.insert(groups.end(), read.begin(), read.end());
  pos = *close + 1;
  return true;
}

// kNone is a normal outcome, with white filled in; the callers stop the reading only on kInvalid.
enum class LightColourReading { kNone, kRead, kInvalid };

// Colours at a position: stored in order with the position past them; an
// empty or too long token, or "and", gives white without moving.
LightColourReading ReadLightColours(const std::wstring& text, LightPos& pos, const CLightColours& table,
                                    std::vector<int32_t>& colours, bool& colourGiven) {
  const LightPos start = SkipLightChars(text, pos, L" ");
  std::wstring token;
  // Digits end the token too, so in "Fl 10s" it is empty and the light becomes white, with the
  // position still in front of the period.
  const std::optional<LightPos> end = ReadLightToken(text, start, L" ,+(", true, 10, true, token);
  if (!end || token.empty() || token == L"and" || token.size() > 10) {
    colours.assign(1, CLightColours::White());
    return LightColourReading::kNone;
  }
  const std::optional<std::vector<int32_t>> codes = ReadLightColourLetters(token, table);
  if (!codes || codes->empty()) {
    colours.clear();
    return LightColourReading::kInvalid;
  }
  colours = *codes;
  // Set only when letters were really read, not for the assumed white. Step 13 of ReadLight uses
  // the difference to judge a word it cannot read.
  colourGiven = true;
  pos = *end;
  return LightColourReading::kRead;
}

bool StartsWithLightText(const std::wstring& text, std::wstring_view prefix) {
  return text.size() >= prefix.size() && std::wstring_view(text).substr(0, prefix.size()) == prefix;
}

// A count of lights at the start ("2 Fl(2) W", "2x3 F R"): the length to
// remove, 0 to keep the text.
size_t LightCountPrefixLength(const std::wstring& text) {
  // "2 Fl(2) W" gives 2 and "2x3 F R" gives 4, the index of the character word in both. A number
  // needs a blank or a complete "2x3" form before that word, so "3F" gives 0, as does "12 10s"
  // with its second number. A leading blank also gives 0, so the caller trims first.
  bool digits = false, blankAfterDigits = false, x = false, digitsAfterX = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (IsLightDigit(c)) {
      if (x)
        digitsAfterX = true;
      else if (blankAfterDigits)
        return 0;
      else
        digits = true;
    } else if (c == L' ') {
      if (!digits) return 0;
      if (!x) blankAfterDigits = true;
    } else if (c == L'x') {
      if (x || !digits) return 0;
      x = true;
    } else {
      return ((digits && blankAfterDigits && !x) || digitsAfterX) ? i : 0;
    }
  }
  return 0;
}

// The first blank-preceded word of a decimal integer and "s" ("10s").
std::wstring LightPeriodWord(const std::wstring& text) {
  for (size_t blank = text.find(L' '); blank != std::wstring::npos; blank = text.find(L' ', blank + 1)) {
    const size_t start = blank + 1;
    size_t end = text.find(L' ', start);
    if (end == std::wstring::npos) end = text.size();
    const std::wstring_view word = std::wstring_view(text).substr(start, end - start);
    // The length test keeps out a lone "s", which would otherwise pass as a number without digits.
    // "2.5s" is skipped because of its point.
    if (word.size() < 2 || word.back() != L's') continue;
    bool integer = true;
    for (size_t i = 0; i + 1 < word.size(); ++i) integer = integer && IsLightDigit(word[i]);
    if (integer) return std::wstring(word);
  }
  return {};
}

// SplitFirstLight cuts at whichever of these occurs first in the text; the order here would matter
// only for two found at the same position.
const wchar_t* const kLightSeparators[6] = {L"[r]", L"\n", L" and ", L" or ", L",", L" + "};
const wchar_t* const kLightWordsWithoutPeriod[7] = {L"F", L"Racon", L"Ramark", L"AIS", L"AIS-Synthetic",
                                                    L"AIS-Base", L"DGPS"};

// The first light of a description and the text after it.
void SplitFirstLight(std::wstring text, std::wstring& before, std::wstring& after) {
  // Done before the split, because " + " is a separator and would cut "Q(6) + LFl 15s" in two. The
  // later replacements turn "10.0s" into "10s", the whole-number form LightPeriodWord accepts.
  ReplaceAllInLightText(text, L" + LFl", L"+LFl");
  ReplaceAllInLightText(text, L".0 s", L" s");
  ReplaceAllInLightText(text, L".0s", L"s");
  if (text.find(L"[r][i]") != std::wstring::npos && text.find(L"cd[n]") != std::wstring::npos)
    text.erase(text.rfind(L"[r][i]"));
  // Each further pass works on the text behind a separator, which is shorter, so the loop ends.
  for (;;) {
    size_t at = std::wstring::npos, length = 0;
    for (const wchar_t* separator : kLightSeparators) {
      const size_t found = text.find(separator);
      if (found < at) {
        at = found;
        length = std::wstring_view(separator).size();
      }
    }
    if (at == std::wstring::npos) {
      before = text;
      after.clear();
    } else {
      before = text.substr(0, at);
      after = text.substr(at + length);
    }
    // Lights joined in one description may share the period written last: "Fl R and Fl G 10s"
    // gives "Fl R 10s" in before, while after keeps its own "10s".
    if (LightPeriodWord(before).empty()) {
      const std::wstring trimmed = TrimLightBlanks(before);
      const std::wstring firstWord = trimmed.substr(0, trimmed.find(L' '));
      // Words of the list take no period from the next light. For a fixed light this matters,
      // since ReadLight refuses a period on kFixed without alternation.
      bool sharesPeriod = true;
      for (const wchar_t* word : kLightWordsWithoutPeriod) sharesPeriod = sharesPeriod && firstWord != word;
      const std::wstring periodWord = sharesPeriod ? LightPeriodWord(after) : std::wstring();
      if (!periodWord.empty()) before += L" " + periodWord;
    }
    before = TrimLightBlanks(before);
    after = TrimLightBlanks(after);
    // A lone "-" in front of another light is dropped and the loop goes on: "-, F R" gives "F R".
    // Behind a light it is dropped as well, so that it does not count as a further light.
    if (before == L"-" && !after.empty() && after != L"-") before.clear();
    if (after == L"-") after.clear();
    if (after.empty() || !before.empty()) return;
    text = after;
  }
}

// Whether the text names a character followed by a blank or "(", or a fog
// signal: a period token that is no number then belongs to another light.
bool LightTextNamesAnotherCharacter(std::wstring_view text) {
  for (const CLightCharacteristic::CCharacterInfo& row : CLightCharacteristic::Characters()) {
    // Rows without an abbreviation must be skipped, as a string cannot be built from a null
    // pointer.
    if (row.abbreviation == nullptr) continue;
    const std::wstring abbreviation = row.abbreviation;
    // The blank or "(" keeps a short abbreviation from matching the start of a longer one, such as
    // "F" in "Fl(2)".
    if (text.find(abbreviation + L" ") != std::wstring_view::npos ||
        text.find(abbreviation + L"(") != std::wstring_view::npos)
      return true;
  }
  for (const CLightCharacteristic::CFogSignalInfo& row : CLightCharacteristic::FogSignals())
    if (text.find(row.abbreviation) != std::wstring_view::npos) return true;
  return false;
}

}  // namespace

// Reset comes first because ReadLight sets just the members it meets. The status for more lights
// replaces kStatusOk alone, so a light with a problem keeps its own status, and the list then
// stops there even if rest holds text.
void CLightCharacteristic::Parse(const std::wstring& description, const CLightColours& colourTable) {
  Reset();
  SplitFirstLight(description, text, rest);
  status = ReadLight(text, colourTable);
  if (status == kStatusOk && !rest.empty()) status = kStatusMoreLights;
}

// Works on its own copy, so the member text keeps the wording before normalisation. One position
// moves through the copy and each step starts where the one before stopped. An early return leaves
// the members filled so far as they are.
int32_t CLightCharacteristic::ReadLight(std::wstring light, const CLightColours& colourTable) {
  // 1. Normalise and drop the qualifiers that are not drawn.
  ReplaceAllInLightText(light, L" (", L"(");
  light = TrimLightBlanks(light);
  bool countRemoved = false;
  // Repeated until a pass removes nothing, as qualifiers may come in any order: in "Dir Rot Fl W"
  // the first pass removes "Dir" and the second "Rot". Each removal shortens the text, so this
  // ends.
  for (bool changed = true; changed;) {
    changed = false;
    for (const wchar_t* qualifier : {L"By day ", L"By night ", L"In fog ", L"Rot ", L"Several "}) {
      if (StartsWithLightText(light, qualifier)) {
        light = TrimLightBlanks(light.substr(std::wstring_view(qualifier).size()));
        changed = true;
      }
    }
    for (const wchar_t* intensity : {L"Intens", L"Unintens"}) {
      const size_t length = std::wstring_view(intensity).size();
      // The blank or end after the word keeps a longer word with the same beginning from being
      // cut.
      if (StartsWithLightText(light, intensity) && (light.size() == length || light[length] == L' ')) {
        light = TrimLightBlanks(light.substr(length));
        changed = true;
      }
    }
    if (StartsWithLightText(light, L"Dir ")) {
      light = TrimLightBlanks(light.substr(4));
      directional = true;
      changed = true;
    }
    if (StartsWithLightText(light, L"Aero ")) {
      light = TrimLightBlanks(light.substr(5));
      changed = true;
    }
    // A count is taken off once; a second number in front of the character is left in place.
    if (!countRemoved) {
      if (const size_t count = LightCountPrefixLength(light); count > 0) {
        light.erase(0, count);
        countRemoved = true;
        changed = true;
      }
    }
  }

  // 2. Lights shown by day or in fog only.
  if (light == L"By day" || light == L"In fog") {
    // Step 1 removes these words only together with a following blank, so a trimmed text of
    // nothing else still holds them here.
    type = kNoDetailsKnown;
    return kStatusOk;
  }

  // 3. The character words.
  LightPos pos = 0, result = -1;
  bool fogSignalSet = false;
  for (std::wstring word; ReadLightWord(light, pos, word);) {
    const CCharacterInfo& character = FindCharacterByAbbreviation(word);
    if (character.abbreviation != nullptr) {
      type = character.code;
      result = pos + static_cast<LightPos>(word.size());
      break;
    }
    if (StartsWithLightText(word, L"Al")) {
      // "Al" is treated as a prefix: the loop goes on with the word behind it, which may name the
      // character.
      alternation = 1;
      pos = SkipLightChars(light, pos + 2, L" ");
      result = pos - 1;
      continue;
    }
    if (alternation != 0) {
      // No character follows "Al", so the light counts as a fixed one that alternates. Step 11
      // relies on this pair of values when it looks for a second character.
      type = kFixed;
      break;
    }
    const CFogSignalInfo& fog = FindFogSignalByText(word);
    // The lookup returns a row by reference for any word, so comparing the row's names with the
    // word decides whether it is a fog signal.
    if (word == fog.abbreviation || word == fog.longName) {
      fogSignal = fog.code;
      fogSignalSet = true;
      pos = SkipLightChars(light, pos + static_cast<LightPos>(word.size()), L" ");
      result = pos;
      continue;
    }
    break;
  }
  // A fog word may be followed by a character word. Morse turns into kMorseFogSignal; any other
  // type found is replaced by kFogSignal.
  if (fogSignalSet) type = type == kMorse ? kMorseFogSignal : kFogSignal;
  pos = result;

  // 4. A text of colours only.
  if (type == kUnknown) {
    std::wstring token;
    // Reads from the start rather than from pos, which is -1 when no word was recognised.
    const std::optional<LightPos> end = ReadLightToken(light, 0, L" ,+(", true, 10, true, token);
    const std::optional<std::vector<int32_t>> codes =
        end ? ReadLightColourLetters(token, colourTable) : std::nullopt;
    if (!codes || codes->empty()) return kLightStatusUnrecognised;
    colours = *codes;
    type = kNotSpecified;
    colourGiven = true;
    pos = *end;
  }
  // 5.
  if (type == kNoDetailsKnown) return kStatusOk;

  // 6. A second character word.
  pos = SkipLightChars(light, pos, L" ");
  if (std::wstring word; ReadLightWord(light, pos, word) && FindCharacterByAbbreviation(word).abbreviation != nullptr)
    return kLightStatusSeveralCharacters;

  // 7. Morse letters or groups.
  if (type != kNotSpecified) {
    if (type == kMorse || type == kMorseFogSignal) {
      if (pos < 0 || pos >= static_cast<LightPos>(light.size()) || light[pos] != L'(') return kLightStatusInvalidMorse;
      std::wstring letters;
      // Starts behind the "(", so the limit of 30 counts the letters alone.
      const std::optional<LightPos> close = ReadLightToken(light, pos + 1, L")", false, 30, false, letters);
      if (!close) return kLightStatusInvalidMorse;
      morseText = letters;
      if (morseText.empty() || !HasMorseCode(morseText)) return kLightStatusInvalidMorse;
      pos = SkipLightChars(light, *close + 1, L" ");
    } else {
      if (!ReadLightGroups(light, pos, groups)) return kLightStatusInvalidGroup;
      if (!groups.empty()) {
        const bool occultingKind = type == kOcculting || type == kFixedAndOcculting ||
                                   type == kOccultingAndFlashing || type == kFlashingAndOcculting;
        // Groups on an occulting light are refused only together with alternation; without it,
        // "Oc(2)" goes on.
        if ((occultingKind && alternation != 0) || IsInterruptedQuick()) return kLightStatusGroupsNotAllowed;
      }
    }

    // 8. A long flash.
    pos = SkipLightChars(light, pos, L" ");
    // In "Q(6)+LFl 15s" the groups end at the "+", and reading "LFl" moves the position on to
    // "15s". A "+" before anything else is left where it is.
    if (pos < static_cast<LightPos>(light.size()) && light[pos] == L'+') {
      std::wstring word;
      if (ReadLightWord(light, pos + 1, word) && word == L"LFl") {
        longFlash = true;
        pos = SkipLightChars(light, pos + 1 + static_cast<LightPos>(word.size()), L" ");
        if (alternation != 0 || type == kMorse) return kLightStatusLongFlashNotAllowed;
      }
    }

    // 9. The colours.
    if (type != kFogSignal && type != kMorseFogSignal &&
        ReadLightColours(light, pos, colourTable, colours, colourGiven) == LightColourReading::kInvalid)
      return kLightStatusInvalidColour;
  }

  // 10.
  if (colours.empty()) colours.push_back(CLightColours::White());

  // 11. Alternation.
  if (alternation != 0) {
    if (type != kFixed) {
      if (colours.size() < 2) return kLightStatusAlternatingOneColour;
    } else {
      LightPos next = SkipLightChars(light, pos, L" ");
      std::wstring word;
      const CCharacterInfo* character = nullptr;
      if (ReadLightWord(light, next, word) && FindCharacterByAbbreviation(word).abbreviation != nullptr)
        character = &FindCharacterByAbbreviation(word);
      if (character != nullptr) {
        const int32_t code = character->code;
        if (code != kFlashing && code != kLongFlashing && code != kQuick && code != kVeryQuick && code != kUltraQuick)
          return kLightStatusSeveralCharacters;
        pos = next + static_cast<LightPos>(word.size());
        if (!ReadLightGroups(light, pos, groups)) return kLightStatusInvalidGroup;
        // The first colours must be saved here, because the next call overwrites colours. A fixed
        // light in white with a red flash ends with white in secondColours and red in colours.
        secondColours = colours;
        if (ReadLightColours(light, pos, colourTable, colours, colourGiven) == LightColourReading::kInvalid)
          return kLightStatusInvalidColour;
        alternation = 2;
        type = code;
      } else if (colours.size() < 2) {
        return kLightStatusAlternatingOneColour;
      }
    }
    // The test applies when there are both groups and at least two colours: for "WRG", GetGroupSum
    // must give 3.
    if (colours.size() >= 2 && !groups.empty() && GetGroupSum() != static_cast<int64_t>(colours.size()))
      return kLightStatusGroupsNotColours;
  }

  // 12. A vertical or horizontal arrangement.
  bool arranged = false;
  {
    std::wstring token;
    // Step 1 joined "(" to the word before it, so "R (vert)" arrives as "R(vert)". The colour
    // token stops at "(", and this one is "(vert" without its delimiter, which the skip below
    // passes over.
    const std::optional<LightPos> end = ReadLightToken(light, pos, L") ", false, 10, false, token);
    if (end && (token == L"(vert" || token == L"(hor")) {
      arranged = true;
      pos = *end;
    }
    pos = SkipLightChars(light, pos, L") ");
  }

  // 13. The period.
  std::wstring token;
  // A period is at most five characters before an "s": "10s 12m" gives 10. Without an "s" that
  // near, the branch below judges the next word instead.
  if (const std::optional<LightPos> end = ReadLightToken(light, pos, L"s", false, 5, false, token)) {
    if (const std::optional<double> value = ReadLightDecimal(token)) {
      period = *value;
      if (period < 1 || (type == kFixed && alternation == 0)) return kLightStatusInvalidPeriod;
    } else if (LightTextNamesAnotherCharacter(std::wstring_view(light).substr(pos))) {
      // The "s" found belongs to a later word, and the remaining text names another light, so this
      // one simply has no period.
      period = 0;
    } else {
      return kLightStatusInvalidPeriod;
    }
  } else {
    const std::optional<LightPos> wordEnd = ReadLightToken(light, pos, L" ", true, 5, false, token);
    if (!wordEnd) token.clear();
    // A bare number is taken for a period that lacks its "s": "Fl W 10" fails here, but "Fl W 12m"
    // passes, as "12m" is no number and the colour was given.
    if (ReadLightDecimal(token)) return kLightStatusInvalidPeriod;
    if (!token.empty() && !colourGiven && !arranged && type != kFogSignal && type != kMorseFogSignal)
      return kLightStatusInvalidColour;
    period = 0;
  }

  // 14.
  return IsPeriodLongEnough() ? kStatusOk : kLightStatusPeriodTooShort;
}

// Joins the next light to this one if this one has no period and neither alternates nor has
// groups. False leaves this record unchanged. "Oc W" followed by "Fl R 2.5s" becomes
// kOccultingAndFlashing with period 2.5 and red in secondColours.
bool CLightCharacteristic::MergeWith(const CLightCharacteristic& other) {
  if (period > 0.01 || IsAlternating() || other.IsAlternating() || !groups.empty() || !other.groups.empty())
    return false;
  if (type == kOcculting && other.type == kFlashing)
    type = kOccultingAndFlashing;
  else if (type == kFlashing && other.type == kOcculting)
    type = kFlashingAndOcculting;
  else
    return false;
  period = other.period;
  secondColours = other.colours;
  text += L" + " + other.text;
  // A merged light passes only if both parts have the same number of colours and the second has no
  // more than one.
  if (colours.size() != other.colours.size() || other.colours.size() > 1) status = kLightStatusMergedColours;
  return true;
}

CLightCharacteristicList::CLightCharacteristicList(const std::wstring& description, const CLightColours& colourTable) {
  std::wstring remaining = description;
  for (;;) {
    CLightCharacteristic record;
    record.Parse(remaining, colourTable);
    // A merged record is not stored, but its status and rest still steer the loop. As the first
    // record has nothing to merge with, even an empty description yields one record.
    const bool merged = !m_records.empty() && m_records.back().MergeWith(record);
    if (record.status != CLightCharacteristic::kStatusMoreLights && remaining.size() >= 3 &&
        remaining.compare(remaining.size() - 3, 3, L"...") == 0 && record.status == CLightCharacteristic::kStatusOk)
      record.status = CLightCharacteristic::kStatusTruncated;
    if (!merged) m_records.push_back(record);
    // Each light's rest is shorter than the text it came from, so the
    // reading ends; the test keeps it so for any text.
    if (record.status != CLightCharacteristic::kStatusMoreLights || record.rest.size() >= remaining.size()) break;
    remaining = record.rest;
  }
}

bool CLightCharacteristicList::Next() {
  // While m_first is set, the call moves to record 0 instead of stepping past it. At the end the
  // cursor stays at the size, so further calls keep returning false.
  if (m_first) {
    m_first = false;
    m_cursor = 0;
    return !m_records.empty();
  }
  if (m_cursor < m_records.size()) ++m_cursor;
  return m_cursor < m_records.size();
}

}  // namespace s57
