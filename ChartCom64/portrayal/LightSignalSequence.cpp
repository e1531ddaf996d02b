/*
 * Reads a rhythm text into one flat list of phases. The constructor picks the line to read with
 * Recognises and passes it to ParseLine, which cuts it into plain stretches and bracketed groups,
 * has ParsePhaseList read each of them, and appends the result once or as often as the repeat
 * count says. Diagnostics gather in m_messages along the way, and since some checks run only while
 * that list is empty, the order of reading decides which ones are reported. Once constructed, the
 * phases are walked with Next.
 */
#include "portrayal/LightSignalSequence.h"

#include <qvx/ItemsFromString.h>

#include <plat/Text.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cwchar>
#include <iterator>
#include <locale.h>

namespace s57 {

namespace {

struct SSignalMessageText {
  int32_t code;
  const wchar_t* fixed;
  const wchar_t* trailer;
};

// The quoted input goes between the fixed text and the trailer; without a quote the trailer is
// left out as well. A new diagnostic code needs a row here, or its message has no text.
const SSignalMessageText kSignalMessageTexts[] = {
    {3, L"No repeat count for ", L""},
    {5, L"Invalid characters in repeat count ", L""},
    {6, L"Invalid repeat count ", L""},
    {7, L"No 'x' sign between close bracket and repeat count", L""},
    {8, L"Close bracket missing", L""},
    {9, L"No space before duration in ", L""},
    {10, L"No duration found in ", L""},
    {11, L"Invalid order in phase; colour should be before phase type", L""},
    {12, L"Invalid characters in duration ", L""},
    {13, L"Invalid duration ", L""},
    {14, L"No phase type in ", L""},
    {15, L"Two consecutive 'off' phases", L""},
    {16, L"Two consecutive 'on' phases", L""},
    {17, L"Invalid phase type ", L". Expected ec, si, fl, lt, bl, stroke or *."},
    {18, L"Colour for an 'off' phase", L""},
    {19, L"Mixed sound and light phases", L""},
    {22, L"Only one phase allowed when unspecified", L""},
};

constexpr wchar_t kSignalMiddleDot = L'\u00B7';
constexpr wchar_t kSignalMultiplicationSign = L'\u00D7';

bool IsSignalDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsSignalSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f'; }

std::wstring_view SkipSignalSpace(std::wstring_view text) {
  while (!text.empty() && IsSignalSpace(text.front())) text.remove_prefix(1);
  return text;
}

std::wstring_view TrimSignalSpace(std::wstring_view text) {
  text = SkipSignalSpace(text);
  while (!text.empty() && IsSignalSpace(text.back())) text.remove_suffix(1);
  return text;
}

// The leading run of characters that are none of the excluded ones.
std::wstring_view SignalLeadingRun(std::wstring_view text, std::wstring_view excluded, bool digits) {
  // With digits set, a digit ends the run too, so "fl0.5" yields "fl" even though the space is
  // missing.
  size_t length = 0;
  while (length < text.size() && excluded.find(text[length]) == std::wstring_view::npos &&
         !(digits && IsSignalDigit(text[length])))
    ++length;
  return text.substr(0, length);
}

locale_t SignalCLocale() {
  // Durations are written with a point whatever the user's locale. A conversion by the process
  // locale would stop at the point of "0.5" wherever the decimal sign is a comma. The object is
  // created once and kept for the life of the program.
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

struct SSignalPhaseType {
  const wchar_t* word;
  int32_t kind;
  int32_t sound;
};

const SSignalPhaseType kSignalPhaseTypes[] = {
    {L"ec", CLightSignalSequence::kOff, 0}, {L"si", CLightSignalSequence::kOff, 1},
    {L"fl", CLightSignalSequence::kOn, 0},  {L"lt", CLightSignalSequence::kOn, 0},
    {L"bl", CLightSignalSequence::kOn, 1},  {L"stroke", CLightSignalSequence::kOn, 1},
};

// Returns a pointer into the static table, which stays valid, or null for an unknown word. The
// comparison is exact, and the table holds lower case.
const SSignalPhaseType* FindSignalPhaseType(std::wstring_view word) {
  for (const SSignalPhaseType& type : kSignalPhaseTypes)
    if (word == type.word) return &type;
  return nullptr;
}

}  // namespace

CLightSignalSequence::CLightSignalSequence(const std::wstring& text, const CLightColours& colourTable,
                                           bool unspecifiedPhases)
    : m_unspecifiedPhases(unspecifiedPhases) {
  std::vector<std::wstring> lines;
  qvx::SplitString(std::wstring_view(text), std::wstring_view(L"\r\n"), 1, std::back_inserter(lines));
  // At most two lines are tried and one is read; a text in which neither is recognised leaves both
  // phases and messages empty.
  for (size_t i = 0; i < lines.size() && i < 2; ++i) {
    if (!Recognises(lines[i], colourTable)) continue;
    std::wstring line = lines[i];
    for (wchar_t& c : line)
      if (c == kSignalMiddleDot) c = L'.';
    ParseLine(line, colourTable);
    break;
  }
}

// Judges a line by its start alone: after an optional bracket and an optional colour, a known
// phase word has to follow, in either case of letters. A line that starts with a number, such as
// "0.5, 1.5", has an empty word and counts only when phases without a type are accepted.
bool CLightSignalSequence::Recognises(const std::wstring& line, const CLightColours& colourTable) const {
  std::wstring_view rest = SkipSignalSpace(line);
  if (!rest.empty() && rest.front() == L'(') rest = SkipSignalSpace(rest.substr(1));
  std::wstring_view run = SignalLeadingRun(rest, L" ,", true);
  if (!run.empty() && colourTable.Contains(LightColourCode(run))) {
    rest = SkipSignalSpace(rest.substr(run.size()));
    run = SignalLeadingRun(rest, L" ,", true);
  }
  const std::wstring lower = plat::text::ToLower(std::wstring(run));
  if (lower.empty()) return m_unspecifiedPhases;
  return FindSignalPhaseType(lower) != nullptr;
}

void CLightSignalSequence::AddMessage(int32_t code, const std::wstring& quoted, bool hasQuote) {
  CMessage message;
  message.code = code;
  for (const SSignalMessageText& entry : kSignalMessageTexts) {
    if (entry.code != code) continue;
    message.text = entry.fixed;
    if (hasQuote) message.text += L"\"" + quoted + L"\"" + entry.trailer;
  }
  m_messages.push_back(std::move(message));
}

void CLightSignalSequence::ParseLine(std::wstring line, const CLightColours& colourTable) {
  std::wstring_view rest(line);
  auto appendOnce = [this](const std::vector<CPhase>& phases) {
    m_phases.insert(m_phases.end(), phases.begin(), phases.end());
  };
  // Each pass takes at least one character off the text, either a stretch before a bracket or the
  // bracket itself, so the loop ends for any input. The views point into line, which must stay
  // unchanged meanwhile.
  while (!rest.empty()) {
    const size_t open = rest.find(L'(');
    if (open != 0) {
      // With no bracket left, find gives npos and substr takes the whole remainder. A comma left
      // at the end, as in "fl 0.5, (", is harmless because ParsePhaseList skips empty items.
      const std::wstring_view part = rest.substr(0, open);
      rest.remove_prefix(part.size());
      appendOnce(ParsePhaseList(part, colourTable));
      continue;
    }
    rest.remove_prefix(1);
    const std::wstring_view group = rest.substr(0, rest.find(L')'));
    rest.remove_prefix(group.size());
    const std::wstring quotedGroup = L"(" + std::wstring(group) + L")";
    // No closing bracket was found, so the group ran to the end of the text. As with the other
    // faults of a group below, it is reported and its phases are kept once.
    if (rest.empty()) {
      AddMessage(8);
      appendOnce(ParsePhaseList(group, colourTable));
      continue;
    }
    rest = SkipSignalSpace(rest.substr(1));
    if (rest.empty()) {
      AddMessage(3, quotedGroup, true);
      appendOnce(ParsePhaseList(group, colourTable));
      continue;
    }
    if (rest.front() != L'x' && rest.front() != L'X' && rest.front() != kSignalMultiplicationSign) {
      AddMessage(7);
      appendOnce(ParsePhaseList(group, colourTable));
      continue;
    }
    rest.remove_prefix(1);
    // The count runs up to the next comma, which is dropped with it: "x 3, ec 7" leaves " ec 7"
    // for the next pass.
    const std::wstring_view count = rest.substr(0, rest.find(L','));
    rest.remove_prefix(count.size());
    if (!rest.empty()) rest.remove_prefix(1);
    const std::wstring_view countText = SkipSignalSpace(count);
    if (count.empty()) {
      AddMessage(3, quotedGroup, true);
      appendOnce(ParsePhaseList(group, colourTable));
      continue;
    }
    bool digitsOnly = true;
    int64_t repeat = 0;
    for (wchar_t c : countText) {
      if (!IsSignalDigit(c)) {
        digitsOnly = false;
        break;
      }
      // Held just above the bound, so a long count cannot overflow.
      repeat = std::min<int64_t>(repeat * 10 + (c - L'0'), kMaxRepeatCount + 1);
    }
    if (!digitsOnly) {
      AddMessage(5, std::wstring(countText), true);
      appendOnce(ParsePhaseList(group, colourTable));
      continue;
    }
    // The group is read once and its phases copied, so a fault inside it is reported once and not
    // for each repeat.
    const std::vector<CPhase> phases = ParsePhaseList(group, colourTable);
    // The limit applies to the whole sequence, not the group: 1000 repeats of 11 phases pass the
    // first test but would give 11000 phases and are refused.
    const bool tooMany = repeat > kMaxRepeatCount ||
                         m_phases.size() + static_cast<size_t>(repeat) * phases.size() > kMaxPhases;
    if (repeat <= 0 || tooMany) {
      AddMessage(6, std::wstring(countText), true);
      appendOnce(phases);
      continue;
    }
    for (int64_t i = 0; i < repeat; ++i) appendOnce(phases);
  }
}

std::vector<CLightSignalSequence::CPhase> CLightSignalSequence::ParsePhaseList(std::wstring_view list,
                                                                         const CLightColours& colourTable) {
  std::vector<CPhase> phases;
  while (!list.empty()) {
    std::wstring_view item = list.substr(0, list.find(L','));
    list.remove_prefix(item.size());
    if (!list.empty()) list = SkipSignalSpace(list.substr(1));
    item = SkipSignalSpace(item);
    // Empty items are passed over without a diagnostic.
    if (item.empty()) continue;

    CPhase phase;
    std::wstring_view word = SignalLeadingRun(item, L" ", true);
    phase.colour = LightColourCode(word);
    if (colourTable.Contains(phase.colour)) {
      item = SkipSignalSpace(item.substr(word.size()));
      word = SignalLeadingRun(item, L" ", true);
    }
    std::wstring_view durationText = item.substr(word.size());
    // Reported, but the item is still read: "fl0.5" gives diagnostic 9 and a phase of 0.5 s. When
    // untyped phases are accepted the check is off, because a bare "0.5" starts with its duration.
    if (!durationText.empty() && durationText.front() != L' ' && !m_unspecifiedPhases)
      AddMessage(9, std::wstring(item), true);
    durationText = TrimSignalSpace(durationText);

    if (durationText.empty()) {
      // A stroke is the one phase that may stand without a duration; it is kept with length 0.
      if (word != L"stroke") {
        AddMessage(10, std::wstring(item), true);
        continue;
      }
      phase.duration = 0;
    } else {
      // Catches a colour written after the phase type, as in "fl W 0.5", before the letters would
      // be reported as a bad duration.
      if (!IsSignalDigit(durationText.front()) &&
          colourTable.Contains(LightColourCode(SignalLeadingRun(durationText, L" ", true)))) {
        AddMessage(11);
        continue;
      }
      const std::wstring duration(durationText);
      // One report per duration is enough, hence the break. The number is still taken as far as it
      // can be read: "1.5s" gives diagnostic 12 and 1.5 s.
      for (wchar_t c : duration) {
        if (c != L'.' && !IsSignalDigit(c)) {
          AddMessage(12, duration, true);
          break;
        }
      }
      phase.duration = wcstod_l(duration.c_str(), nullptr, SignalCLocale());
      // A duration that is no finite number (a run of digits too long for a
      // double) is as invalid as one that is not above 0.
      if (!(phase.duration > 0) || !std::isfinite(phase.duration)) {
        AddMessage(13, duration, true);
        continue;
      }
    }

    if (const SSignalPhaseType* type = FindSignalPhaseType(word)) {
      phase.kind = type->kind;
      phase.sound = type->sound;
      if (type->kind == kOff && colourTable.Contains(phase.colour)) AddMessage(18);
      // Neighbours are compared only while nothing has been reported, so an earlier fault does not
      // set off a string of further ones. The list is local to this call, so the last phase of a
      // group is not compared with the first one after it.
      if (!phases.empty() && m_messages.empty()) {
        const CPhase& last = phases.back();
        if (type->kind == kOff && last.kind == kOff) AddMessage(15);
        if (type->kind == kOn && last.kind == kOn && last.colour == phase.colour) AddMessage(16);
        if (last.sound != phase.sound) AddMessage(19);
        if (last.kind == kUnspecified) AddMessage(22);
      }
      phases.push_back(phase);
    } else if (word.empty()) {
      if (!m_unspecifiedPhases) {
        AddMessage(14, std::wstring(item), true);
        continue;
      }
      if (!phases.empty() && m_messages.empty()) AddMessage(22);
      phase.kind = kUnspecified;
      phase.sound = 0;
      phases.push_back(phase);
    } else {
      // The phase is dropped after the report.
      AddMessage(17, std::wstring(word), true);
    }
  }
  return phases;
}

// The first call leaves the cursor on phase 0, so a loop of the form while (Next()) sees that
// phase too. The cursor stops at the size of the list, and further calls keep returning false.
bool CLightSignalSequence::Next() {
  if (m_first) {
    m_first = false;
    m_cursor = 0;
    return !m_phases.empty();
  }
  if (m_cursor < m_phases.size()) ++m_cursor;
  return m_cursor < m_phases.size();
}

}  // namespace s57
