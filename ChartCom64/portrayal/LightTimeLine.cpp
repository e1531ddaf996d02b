/*
 * Turns a light characteristic, with an optional published sequence text, into coloured segments
 * along one period. BuildSegments produces pairs of kind and duration, preferring the sequence,
 * which BuildSequenceSegments reads, and otherwise working out a pattern from type, groups and
 * period. Build then lays the pairs end to end, gives each its colours and keeps the ones that are
 * not dark. An empty list of pairs is the common sign for "nothing usable": it makes BuildSegments
 * fall back to the pattern, and leaves Build with the fixed colours alone.
 */
#include "portrayal/LightTimeLine.h"

#include "portrayal/LightSignalSequence.h"

#include <qvx/NumberWords.h>

#include <algorithm>

namespace s57 {

namespace {

using TimeLineLight = CLightCharacteristic;

// Slack for sums of durations, so that rounding does not add a sliver at the end of a period.
constexpr double kTimeLineEpsilon = 1e-6;
constexpr double kTimeLineShortestPair = 0.0001;
constexpr double kTimeLineLongFlash = 2.0;
constexpr size_t kTimeLineMaxColours = 6;
constexpr size_t kTimeLineMaxFixedColours = 4;

double SumOfTimeLinePairs(const std::vector<CLightTimeLine::CPair>& pairs, size_t from = 0) {
  double sum = 0;
  for (size_t i = from; i < pairs.size(); ++i) sum += pairs[i].duration;
  return sum;
}

// Appends a dark piece that fills the pairs from `from` on up to the time.
void FillTimeLineUpTo(std::vector<CLightTimeLine::CPair>& pairs, double time, size_t from = 0) {
  const double sum = SumOfTimeLinePairs(pairs, from);
  // Adds nothing when the pieces already reach the time, so a list that is too long stays so.
  // Pieces of 0.5 and 1.5 filled up to 10 get a dark piece of 8.
  if (sum < time - kTimeLineEpsilon) pairs.push_back({CLightTimeLine::kDark, time - sum});
}

// Tests the kinds by number, so renumbering the kind constants means changing these ranges too.
bool IsTimeLineLightKind(int32_t kind) { return (kind >= 0 && kind <= 5) || (kind >= 11 && kind <= 13); }

bool IsQuickTimeLineKind(int32_t kind) {
  return kind == CLightTimeLine::kQuickFlash || kind == CLightTimeLine::kVeryQuickFlash || kind == CLightTimeLine::kUltraQuickFlash;
}

// The element length of a light of the type in white without a period.
double TimeLineReferenceElement(int32_t type) {
  TimeLineLight light;
  light.type = type;
  light.colours = {CLightColours::White()};
  return light.GetElementLength();
}

// Each light piece widened by half its length into both neighbours, the
// list taken as a ring, as a quick light is seen.
void WidenQuickTimeLinePairs(std::vector<CLightTimeLine::CPair>& pairs) {
  // A single pair has no neighbour but itself and is left as it is.
  if (pairs.size() >= 2) {
    for (size_t i = 0; i < pairs.size(); ++i) {
      if (pairs[i].kind == CLightTimeLine::kDark) continue;
      const double half = pairs[i].duration / 2;
      double growth = 2 * half;
      // In a list of two, both neighbours are the same pair and it gives way twice: light 0.5 and
      // dark 1.0 become light 1.0 and dark 0.5.
      for (size_t neighbour : {i == 0 ? pairs.size() - 1 : i - 1, i + 1 == pairs.size() ? 0 : i + 1}) {
        pairs[neighbour].duration -= half;
        // A neighbour cannot give more than it has. The shortfall is negative and reduces the
        // growth, so the total is kept: light 1.0 and dark 0.6 become light 1.6 and dark 0.
        if (pairs[neighbour].duration < 0) {
          growth += pairs[neighbour].duration;
          pairs[neighbour].duration = 0;
        }
      }
      pairs[i].duration += growth;
    }
  }
  // Removes the pieces that were used up by the widening.
  std::erase_if(pairs, [](const CLightTimeLine::CPair& pair) { return pair.duration < kTimeLineShortestPair; });
}

}  // namespace

// Several types share one kind, so whatever sets them apart, such as interruption or the second
// light of a combined type, has to be added by the callers from the type itself. An unlisted type
// gives kNoKind, for which no pairs are built.
int32_t CLightTimeLine::MainKind(int32_t type) {
  switch (type) {
    case 0:
    case 17:
      return kFixedLight;
    case 1:
    case 14:
    case 15:
      return kOcculting;
    case 2:
      return kIsophase;
    case 3:
    case 12:
    case 16:
      return kFlash;
    case 4:
    case 13:
      return kLongFlash;
    case 5:
    case 6:
      return kQuickFlash;
    case 7:
    case 8:
      return kVeryQuickFlash;
    case 9:
    case 10:
      return kUltraQuickFlash;
    case 11:
      return kMorseDash;
    case 18:
      return kFogSound;
    case 19:
      return kFogMorseDash;
    default:
      return kNoKind;
  }
}

std::vector<CLightTimeLine::CPair> CLightTimeLine::BuildSequenceSegments(int32_t k, const std::wstring& sequence,
                                                                         double completionPeriod, int32_t retype,
                                                                         const CLightColours& colourTable,
                                                                         bool unspecifiedPhases, bool interrupted) {
  // Returns an empty list for these kinds whatever the sequence says. Of the other arguments, a
  // completionPeriod of 0 adds no padding and a retype of 0 leaves the kinds alone.
  if (k == kFixedLight || k == kDark || k == kIsophase || k == kNoKind) return {};
  // Stays 0 for the kinds not listed here, which keeps them out of the splitting into single
  // flashes below.
  double v = 0;
  if (k == kFlash) v = TimeLineReferenceElement(TimeLineLight::kFlashing);
  if (k == kQuickFlash) v = TimeLineReferenceElement(TimeLineLight::kQuick);
  if (k == kVeryQuickFlash) v = TimeLineReferenceElement(TimeLineLight::kVeryQuick);
  if (k == kUltraQuickFlash) v = TimeLineReferenceElement(TimeLineLight::kUltraQuick);

  const CLightSignalSequence parsed(sequence, colourTable, unspecifiedPhases);
  // One diagnostic rejects the whole sequence, although the parser may have kept phases from it.
  if (parsed.HasMessages() || parsed.GetPhases().empty()) return {};

  std::vector<CPair> pairs;
  // placed is the length put out so far and read the length of the phases taken in. They differ
  // once a phase is cut into whole flashes.
  double placed = 0, read = 0;
  for (const CLightSignalSequence::CPhase& phase : parsed.GetPhases()) {
    int32_t kind = k;
    if (phase.kind == CLightSignalSequence::kOff) kind = kDark;
    // A phase without a type means the notable part of the rhythm, which for an occulting light is
    // the eclipse.
    if (phase.kind == CLightSignalSequence::kUnspecified && k == kOcculting) kind = kDark;
    // A lit phase of an interrupted light is cut into flashes of length v. With v at 0.5 a phase
    // of 1.2 gives two flashes; the remaining 0.2 is not placed, and because placed then lags
    // behind read, a later lit phase can make use of it.
    if (interrupted && kind != kDark && v > 0) {
      const double end = read + phase.duration;
      while (placed + v <= end + kTimeLineEpsilon * v) {
        // Bounds the list for a very long phase. The empty result sends BuildSegments to its
        // computed pattern.
        if (pairs.size() >= kMaxSequencePairs) return {};
        pairs.push_back({kind, v});
        placed += v;
      }
    } else {
      pairs.push_back({kind, phase.duration});
      placed += phase.duration;
    }
    read += phase.duration;
  }

  if (retype != 0) {
    // Searches from the end, so it is the last lit piece that changes kind: the long flash, or the
    // second light of a combined type, which Build then recognises by its kind.
    for (auto pair = pairs.rbegin(); pair != pairs.rend(); ++pair) {
      if (pair->kind == kDark) continue;
      pair->kind = retype == 1 ? kLongFlash : retype == 2 ? kFlash : kOcculting;
      break;
    }
  }

  // Pads the sequence to the full period with the light's resting state, lit for an occulting
  // light and dark for the others. A last piece already in that state is lengthened: flash 1 and
  // dark 2 in a period of 10 become flash 1 and dark 9.
  if (placed < completionPeriod - kTimeLineEpsilon) {
    const double remainder = completionPeriod - placed;
    const bool lastDark = !pairs.empty() && pairs.back().kind == kDark;
    if (!pairs.empty() && (k == kOcculting ? !lastDark : lastDark))
      pairs.back().duration += remainder;
    else
      pairs.push_back({k == kOcculting ? kOcculting : kDark, remainder});
  }

  // Has to follow the padding, since the widening treats the list as a ring and takes from the
  // final gap as well.
  if (IsQuickTimeLineKind(k) && !interrupted) WidenQuickTimeLinePairs(pairs);
  return pairs;
}

std::vector<CLightTimeLine::CPair> CLightTimeLine::BuildSegments(const CLightCharacteristic& light,
                                                                 const std::wstring& sequence, bool unspecifiedPhases,
                                                                 const CLightColours& colourTable) {
  const int32_t k = MainKind(light.type);
  if (k == kNoKind) return {};
  const double p = light.EstimatePeriod();
  const double a = light.GetInterval();
  // At least 1, so the divisions by it are defined for a light without colours.
  const double c = light.colours.empty() ? 1.0 : static_cast<double>(light.colours.size());
  double d = light.GetElementLength();
  // These two types share the period out among their pieces: an isophase light of 6 s has an
  // element of 3 s, or 1.5 s when it alternates between two colours.
  if (light.IsAlternating() && light.type == TimeLineLight::kFixed) d = p / c;
  if (light.type == TimeLineLight::kIsophase) d = light.IsAlternating() ? p / (2 * c) : p / 2;
  // Pieces this short would make the loops below put out a huge number of them, and a length of 0
  // would keep the interrupted quick loop from ending.
  if (d < 0.01) return {};

  // A trial run without padding or retyping; all that matters is whether it yields anything. If
  // so, the sequence takes precedence over the pattern computed further down.
  if (!BuildSequenceSegments(k, sequence, 0, 0, colourTable, unspecifiedPhases, light.IsInterruptedQuick()).empty()) {
    int32_t retype = 0;
    if (light.longFlash)
      retype = 1;
    else if (light.type == TimeLineLight::kOccultingAndFlashing)
      retype = 2;
    else if (light.type == TimeLineLight::kFlashingAndOcculting)
      retype = 3;
    // An estimated period does not pad the sequence; just a known one does.
    return BuildSequenceSegments(k, sequence, light.HasKnownPeriod() ? p : 0, retype, colourTable, unspecifiedPhases,
                                 light.IsInterruptedQuick());
  }

  std::vector<int32_t> groups = light.groups;
  // An alternating light without groups shows one element per colour, each in its own share of the
  // period: two colours give the groups 1 and 1.
  if (groups.empty() && light.IsAlternating()) groups.assign(light.colours.size(), 1);

  std::vector<CPair> pairs;
  if (groups.empty()) {
    switch (light.type) {
      case TimeLineLight::kMorse:
      case TimeLineLight::kMorseFogSignal: {
        const bool fog = light.type == TimeLineLight::kMorseFogSignal;
        // A dash lasts three dots: with d at 0.5 the marks ".-" give 0.5 and 1.5, and the rest of
        // the period is dark.
        for (wchar_t mark : TextToMorse(light.morseText)) {
          if (mark == L'-') pairs.push_back({fog ? kFogMorseDash : kMorseDash, 3 * d});
          if (mark == L'.') pairs.push_back({fog ? kFogMorseDot : kMorseDot, d});
        }
        FillTimeLineUpTo(pairs, p);
        break;
      }
      case TimeLineLight::kOcculting:
      case TimeLineLight::kFixedAndOcculting:
        // The cycle begins with the eclipse; if that already fills the period, no lit piece
        // follows.
        pairs.push_back({kDark, a});
        if (a < p - kTimeLineEpsilon) pairs.push_back({kOcculting, p - a});
        break;
      case TimeLineLight::kIsophase:
        pairs.push_back({kIsophase, p / 2});
        if (p / 2 < p - kTimeLineEpsilon) pairs.push_back({kDark, p - p / 2});
        break;
      case TimeLineLight::kOccultingAndFlashing: {
        // Steady light takes three quarters of the period: with p 10, a 1 and d 0.5 the pieces are
        // 7.5 lit, 1 dark, 0.5 flash and 1 dark.
        const double e = 0.75 * p;
        if (e > kTimeLineEpsilon) pairs.push_back({kOcculting, e});
        pairs.push_back({kDark, a});
        pairs.push_back({kFlash, d});
        FillTimeLineUpTo(pairs, p);
        break;
      }
      case TimeLineLight::kFlashingAndOcculting: {
        pairs.push_back({kFlash, d});
        pairs.push_back({kDark, a});
        const double x = d + a;
        // m is the time at which the long light ends. With p 10, d 0.5 and a 1, x is 1.5 and m is
        // 9, so the light lasts 7.5 and 1 stays dark. The limit of 0.92 p keeps a dark gap before
        // the next flash when x is large.
        const double m = std::min(0.92 * p, 0.75 * p + x);
        if (x < m - kTimeLineEpsilon) pairs.push_back({kOcculting, m - x});
        if (m < p - kTimeLineEpsilon) pairs.push_back({kDark, p - m});
        break;
      }
      // Flashes cover the first half of the period and darkness takes the second. Whole flashes
      // are added, so the last one may run past the middle by less than its own length.
      case TimeLineLight::kInterruptedQuick:
      case TimeLineLight::kInterruptedVeryQuick:
      case TimeLineLight::kInterruptedUltraQuick:
        while (SumOfTimeLinePairs(pairs) < p / 2 - kTimeLineEpsilon) pairs.push_back({k, d});
        if (p / 2 < p - kTimeLineEpsilon) pairs.push_back({kDark, p - p / 2});
        break;
      // Adds no pairs: a steady light has no rhythm, and Build shows it through the fixed colours.
      case TimeLineLight::kFixed:
        break;
      default:
        pairs.push_back({k, d});
        if (light.longFlash) pairs.push_back({kLongFlash, kTimeLineLongFlash});
        FillTimeLineUpTo(pairs, p);
        break;
    }
    return pairs;
  }

  // Each group gets an equal share of the period. For a flashing light with groups 2 and 1, p 12,
  // d 0.5 and a 1, the first share of 6 holds 3 of flashes and eclipses and 3 dark, the second 1.5
  // and 4.5.
  const double m = p / static_cast<double>(groups.size());
  const bool occulting = light.type == TimeLineLight::kOcculting || light.type == TimeLineLight::kFixedAndOcculting;
  const bool eclipseAfterFlash = light.type == TimeLineLight::kFlashing || light.type == TimeLineLight::kLongFlashing ||
                                 light.type == TimeLineLight::kFixedAndFlashing ||
                                 light.type == TimeLineLight::kFixedAndLongFlashing || light.type == TimeLineLight::kFogSignal;
  for (int32_t n : groups) {
    // Lets the filling below measure this group alone and not the ones before it.
    const size_t groupStart = pairs.size();
    if (light.IsAlternating() && light.type == TimeLineLight::kIsophase) {
      for (int32_t i = 0; i < n; ++i) {
        pairs.push_back({k, d});
        pairs.push_back({kDark, d});
      }
      if (light.longFlash) pairs.push_back({kLongFlash, kTimeLineLongFlash});
      FillTimeLineUpTo(pairs, m, groupStart);
    } else if (occulting && light.IsAlternating()) {
      for (int32_t i = 0; i < n; ++i) {
        pairs.push_back({kDark, a});
        pairs.push_back({k, d});
      }
    } else if (occulting) {
      // Light between two eclipses of a group lasts as long as an eclipse. With n 3, a 1 and m 10
      // the group takes 5, and the closing light gets the other 5.
      for (int32_t i = 0; i + 1 < n; ++i) {
        pairs.push_back({kDark, a});
        pairs.push_back({kOcculting, a});
      }
      pairs.push_back({kDark, a});
      // A period too short for the group's occultations leaves no light
      // after the last one, never a piece of negative length.
      const double light = m - ((n - 1) * 2 * a + a);
      if (light > kTimeLineEpsilon) pairs.push_back({kOcculting, light});
    } else {
      for (int32_t i = 0; i < n; ++i) {
        pairs.push_back({k, d});
        // Types outside the list above place their elements directly one after another, with the
        // dark part following the group.
        if (eclipseAfterFlash) pairs.push_back({kDark, a});
      }
      if (light.longFlash) pairs.push_back({kLongFlash, kTimeLineLongFlash});
      FillTimeLineUpTo(pairs, m, groupStart);
    }
  }
  return pairs;
}

CLightTimeLine CLightTimeLine::Build(const CLightCharacteristic& light, const std::wstring& sequence,
                                     bool unspecifiedPhases, const CLightColours& colourTable) {
  CLightTimeLine line;
  const int32_t type = light.type;
  // The order matters: a combined fixed type takes its own colours as the steady light even when
  // alternation is 2.
  if (type == TimeLineLight::kFixedAndFlashing || type == TimeLineLight::kFixedAndLongFlashing || type == TimeLineLight::kFixedAndOcculting)
    line.fixedColours = light.colours;
  else if (light.alternation == 2)
    line.fixedColours = light.secondColours;
  else if (type == TimeLineLight::kFixed)
    line.fixedColours = light.colours;
  if (line.fixedColours.size() > kTimeLineMaxFixedColours) line.fixedColours.resize(kTimeLineMaxFixedColours);

  const std::vector<CPair> pairs = BuildSegments(light, sequence, unspecifiedPhases, colourTable);
  // The line goes back with its fixed colours and no segments.
  if (pairs.empty()) return line;

  double t = 0;
  int32_t previous = kDark;
  size_t nextColour = 0;
  // Colours beyond the limit take no part in the cycle. The test for more than 0 below also guards
  // the remainder operation against division by zero.
  const size_t alternatingColours = std::min(kTimeLineMaxColours, light.colours.size());
  for (const CPair& pair : pairs) {
    std::vector<int32_t> colours = light.colours;
    if (IsTimeLineLightKind(pair.kind)) {
      if (type == TimeLineLight::kOccultingAndFlashing || type == TimeLineLight::kFlashingAndOcculting) {
        const int32_t toSecond = type == TimeLineLight::kOccultingAndFlashing ? kFlash : kOcculting;
        const int32_t toFirst = type == TimeLineLight::kOccultingAndFlashing ? kOcculting : kFlash;
        // previous is the kind of the last piece that passed the test above. It starts as kDark,
        // so the first piece keeps the first colours; a piece of the second kind coming after the
        // first kind takes the second ones.
        if (pair.kind == toSecond && previous == toFirst) colours = light.secondColours;
        if (colours.size() > kTimeLineMaxColours) colours.resize(kTimeLineMaxColours);
        previous = pair.kind;
      } else if (light.IsAlternating() && alternatingColours > 0) {
        // Each light piece takes the next colour in turn, so three colours run 0, 1, 2, 0 across
        // segments and groups.
        colours.assign(1, light.colours[nextColour % alternatingColours]);
        ++nextColour;
      }
    }
    // Dark pieces are not stored but still move the time on: flash 1, dark 2, flash 1 gives
    // segments at 0 and 3 and a total of 4.
    if (pair.kind != kDark) line.segments.push_back({pair.kind, t, pair.duration, std::move(colours)});
    t += pair.duration;
  }
  line.total = t;
  line.rhythm = !line.segments.empty() && light.HasRhythm();
  return line;
}

}  // namespace s57
