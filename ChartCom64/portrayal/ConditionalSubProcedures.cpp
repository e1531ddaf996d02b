// The shared steps of the conditional procedures.
#include "portrayal/ConditionalSubProcedures.h"

#include "portrayal/ChartDisplaySettings.h"

#include <geo/GeoPix.h>
#include <s57/catalogue/AttributeValueList.h>
#include <s57/model/Feature.h>
#include <s57/model/FeatureGeometry.h>
#include <s57/model/Vector_Edge.h>
#include <s57/model/Vector_Point.h>
#include <s57/model/Vector_Sounding.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace s57 {

namespace {

// Supplies the steps that the conditional procedures run around their draw calls: reading edge
// depth text, choosing a danger symbol, testing positional accuracy and splitting numbers into
// digits. Settings and view come from the pass state of the drawing list. UDWHAZ05 and
// SetDisplayState also write the list's current display state, so objects staged afterwards are
// filed under it and the order of calls matters. A sounding takes one of two routes, symbols for
// the metres form or a number layout for other units, and both use the same quality mark tests.
// QUESMRK1 is the answer for no symbol.
constexpr uint16_t kSubAttrConrad = 82;
constexpr uint16_t kSubAttrQuapos = 402;
constexpr uint16_t kSubAttrQuasou = 125;
constexpr uint16_t kSubAttrStatus = 149;
constexpr uint16_t kSubAttrTecsou = 156;
constexpr uint32_t kSubClassCoastline = 30;
constexpr int32_t kSubColourChmgf = 32; // "CHMGF"
constexpr int32_t kSubColourCstln = 46; // "CSTLN"
constexpr int32_t kSubGroupLowAccuracy = 31011;
constexpr int32_t kSubLineSolid = 0;

// The symbols of series n digit k of the two sounding families and of the
// contour labels: the enumeration holds each family's digits in one run.
constexpr int32_t kSubSoundingShallowShift = int32_t(SymbolPoint::SOUNDS00) - int32_t(SymbolPoint::SOUNDG00);
// The digit helpers reach a symbol by adding to the first one of its family, so these checks stop
// the build if a change to the enumeration alters the length of a run or the distance between the
// families.
static_assert(int32_t(SymbolPoint::SOUNDG59) - int32_t(SymbolPoint::SOUNDG00) == 59);
static_assert(int32_t(SymbolPoint::SOUNDS59) - int32_t(SymbolPoint::SOUNDS00) == 59);
static_assert(kSubSoundingShallowShift == 62);
static_assert(int32_t(SymbolPoint::SAFCON99) - int32_t(SymbolPoint::SAFCON00) == 99);

// Series 1 with digit 5 gives offset 15, hence SOUNDG15, or SOUNDS15 when shallow. Callers keep
// the series within 0 to 5 and the digit within 0 to 9; a larger sum would land on a symbol
// outside the run.
SymbolPoint SubSoundingDigit(bool shallow, int64_t series, int64_t digit) {
  return SymbolPoint(int32_t(SymbolPoint::SOUNDG00) + (shallow ? kSubSoundingShallowShift : 0) +
                     int32_t(series * 10 + digit));
}

// Series run from 0 to 9 here: series 6 with digit 5 gives SAFCON65.
SymbolPoint SubContourDigit(int64_t series, int64_t digit) {
  return SymbolPoint(int32_t(SymbolPoint::SAFCON00) + int32_t(series * 10 + digit));
}

// A missing QUAPOS counts as accurate, as do values outside the range such as 1, 10 and 11.
bool SubLowAccuracy(const CAttributeBlock& attributes) {
  int32_t quapos = 0;
  return attributes.GetInt(kSubAttrQuapos, quapos) && quapos >= 2 && quapos <= 9;
}

// One matching entry is enough. An absent attribute gives false, so the quality mark that depends
// on it stays off.
bool SubListHolds(const CFeature& feature, uint16_t code, std::initializer_list<uint16_t> values) {
  CAttributeValueList list;
  if (!feature.GetAttributeList(code, list))
    return false;
  for (const uint16_t v : values)
    if (list.Contains(v))
      return true;
  return false;
}

const CChartDisplaySettings& SubSettings(const CDrawingList& list) {
  // Static, so that the returned reference stays valid when the pass carries no settings.
  static const CChartDisplaySettings defaults;
  return list.Pass().settings ? *list.Pass().settings : defaults;
}

// The sounding quality marks: the bracket (TECSOU 4 or 6) and the circle
// (QUASOU 3, 4, 5, 8, 9, STATUS 18, or a position of low accuracy in view).
bool SubBracket(const CFeature& feature) {
  return SubListHolds(feature, kSubAttrTecsou, {4, 6});
}

bool SubCircle(const CDrawingList& list, const CFeature& feature) {
  if (SubListHolds(feature, kSubAttrQuasou, {3, 4, 5, 8, 9}) || SubListHolds(feature, kSubAttrStatus, {18}))
    return true;
  // With a view, the edges of a line or area outside it do not count, so the circle can come and
  // go as the view moves. Without one the whole feature is tested.
  if (const geo::CGeoPix* view = list.Pass().view) {
    const pvc::CGeoRect extent = view->Extent();
    return HasLowAccuracyPosition(feature, &extent);
  }
  return HasLowAccuracyPosition(feature);
}

// The digits of a rounded magnitude (whole feet, else tenths): the whole
// part (a single 0 below one) and, in tenths below 10 or below 31 with a
// tenth, the tenths digit as the lowered fraction.
void SubNumberDigits(CDrawingList::SNumberLayout& layout, int64_t magnitude, bool feet) {
  if (feet) {
    layout.digits = std::to_wstring(magnitude);
    return;
  }
  layout.digits = std::to_wstring(magnitude / 10);
  // The magnitude is in tenths: 124 gives 12 with a lowered 4, 120 gives 12, and 315 gives 31, its
  // tenth dropped and not rounded up. Below 100 a zero tenth is kept, so 50 gives 5 with a lowered
  // 0.
  if (magnitude < 100 || (magnitude < 310 && magnitude % 10 != 0)) {
    layout.digits += wchar_t(L'0' + magnitude % 10);
    layout.fraction = 1;
  }
}

// A depth in the unit rounded half away from zero: whole feet, else tenths
// (the S-52 metres form counts as metres).
int64_t SubRoundedInUnit(double metres, int32_t unit, bool& feet) {
  feet = unit == pvc::DistanceUnits::Feet;
  const pvc::DistanceUnit u = unit == CChartDisplaySettings::kEcdisUnits ? pvc::DistanceUnits::Metres : unit;
  // Converting before rounding keeps it to a single rounding: 10 m is about 32.8 feet and gives
  // 33, while in metres it gives 100 tenths.
  const double converted = pvc::CDistance::Metres(metres).InUnit(u);
  return feet ? std::llround(converted) : std::llround(converted * 10.0);
}

} // namespace

// --- Edge depths --------------------------------------------------------------

SEdgeDepthInfo ParseEdgeDepthInfo(std::wstring_view text) {
  SEdgeDepthInfo info;
  // The number being read, in the "C" form whatever the locale.
  std::string number;
  // Takes the number collected so far and empties it. Missing or malformed digits count as 0.0;
  // 1-2 is such a case, because the parse has to consume the whole string.
  const auto value = [&number]() {
    double v = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), v);
    const bool read = !number.empty() && error == std::errc() && end == number.data() + number.size();
    number.clear();
    return read ? v : 0.0;
  };
  // For example, 12.5A3BvW stores 12.5 for side A and 3 for side B, makes the contour unknown and
  // sets open water. Case matters, and a later letter for the same field overwrites the earlier
  // one.
  for (const wchar_t c : text) {
    if ((c >= L'0' && c <= L'9') || c == L'-' || c == L'.') {
      number += char(c);
      continue;
    }
    switch (c) {
    case L'V': {
      const double v = value();
      info.contour = v == 1000000.0 ? kUnknownDepth : v;
      break;
    }
    case L'A':
      info.sideA = value();
      break;
    case L'B':
      info.sideB = value();
      break;
    case L'v':
      info.contour = kUnknownDepth;
      break;
    case L'a':
      info.sideA = kUnknownDepth;
      break;
    case L'b':
      info.sideB = kUnknownDepth;
      break;
    case L'D':
      info.openWater = false;
      break;
    case L'W':
      info.openWater = true;
      break;
    case L'X':
      info.flagX = true;
      break;
    case L'l':
      info.flagL = true;
      break;
    case L'p':
      info.flagP = true;
      break;
    case L's':
      info.flagS = true;
      break;
    default:
      break;
    }
    // A letter ends the number before it, whether it stored it or not.
    number.clear();
  }
  return info;
}

std::optional<SEdgeDepthInfo> EdgeDepthInfo(const CVector_Edge& edge) {
  std::wstring text;
  // No text gives no value instead of a struct of zeros, which would read as real depths of 0.
  if (!edge.Attributes().Find(kAttrEdgeDepths, text))
    return std::nullopt;
  return ParseEdgeDepthInfo(text);
}

// --- Display state and dangers --------------------------------------------------

void SetDisplayState(CDrawingList& list, int32_t priority, bool overRadar, int32_t viewingGroup) {
  list.SetCurrentPriority(priority);
  list.SetCurrentRadar(overRadar ? 1 : 0);
  list.SetCurrentViewingGroup(viewingGroup);
  list.SetCurrentScamin(kNoScaleMinimum);
}

// The state set here outlasts the call even when QUESMRK1 comes back: classes 2 and 3 still move
// the feature to group 14050 or 24050 at priority 8. Any other class leaves the state alone, so a
// caller with a viewing group of its own sets it beforehand.
SymbolPoint UDWHAZ05(CDrawingList& list, const CFeature& feature, double depth) {
  const CChartDisplaySettings& settings = SubSettings(list);
  switch (HazardClass(feature, depth, settings.SafetyContourMetres.GetMetres(),
                      settings.ShowIsolatedDangersInShallowWater)) {
  case 0:
    SetDisplayState(list, 8, true, 14010);
    return SymbolPoint::ISODGR01;
  case 1:
    // Unlike class 0, this keeps the scale minimum already in force; classes 2 and 3 keep the
    // radar flag as well.
    list.SetCurrentViewingGroup(24020);
    list.SetCurrentRadar(1);
    list.SetCurrentPriority(8);
    return SymbolPoint::ISODGR01;
  case 2:
    list.SetCurrentViewingGroup(14050);
    list.SetCurrentPriority(8);
    return SymbolPoint::QUESMRK1;
  case 3:
    list.SetCurrentViewingGroup(24050);
    list.SetCurrentPriority(8);
    return SymbolPoint::QUESMRK1;
  default:
    return SymbolPoint::QUESMRK1;
  }
}

// --- Low accuracy ---------------------------------------------------------------

bool HasLowAccuracyPosition(const CFeature& feature, const pvc::CGeoRect* within) {
  // The rectangle narrows the edge walks of lines and areas; points and soundings ignore it.
  const pvc::CGeoRect rect = within ? *within : pvc::CGeoRect::WholeWorld();
  switch (feature.Geometry()) {
  case FG_Point: {
    const auto& point = static_cast<const CFeature_Point&>(feature);
    return point.HasPoint() && SubLowAccuracy(point.Point()->Attributes());
  }
  case FG_Line: {
    CFeature_Line::CEdgeIterator it(static_cast<const CFeature_Line&>(feature), true, rect);
    while (it.Next())
      if (it.Get() && SubLowAccuracy(it.Get()->Attributes()))
        return true;
    return false;
  }
  case FG_Area: {
    CFeature_Area::CEdgeIterator it(static_cast<const CFeature_Area&>(feature), true, rect);
    while (it.Next())
      if (it.Get() && it.Usage() != 3 && SubLowAccuracy(it.Get()->Attributes()))
        return true;
    return false;
  }
  case FG_Sounding: {
    const auto& sounding = static_cast<const CFeature_Sounding&>(feature);
    return sounding.HasSoundings() && SubLowAccuracy(sounding.Soundings()->Attributes());
  }
  default:
    return false;
  }
}

SymbolPoint LowAccuracySymbol(const CDrawingList& list, const CFeature& feature) {
  // Testing the group first avoids walking the edges for a symbol that is not wanted.
  if (!list.IsViewingGroupOn(kSubGroupLowAccuracy))
    return SymbolPoint::QUESMRK1;
  return HasLowAccuracyPosition(feature) ? SymbolPoint::LOWACC01 : SymbolPoint::QUESMRK1;
}

void LowAccuracyLine(CDrawingList& list, const CFeature& feature) {
  const geo::CGeoPix* view = list.Pass().view;
  if (!view || feature.Geometry() != FG_Line)
    return;
  int32_t conrad = 0;
  const bool radarCoast = feature.ObjectCode() == kSubClassCoastline &&
                          feature.GetAttributeInt(kSubAttrConrad, conrad) && conrad == 1;
  CFeature_Line::CEdgeIterator it(static_cast<const CFeature_Line&>(feature), true, view->Extent());
  // Accuracy is stored per edge, so one feature can mix line styles. It is tested before the
  // coastline case: a low-accuracy edge of a radar-conspicuous coast gets LOWACC21, not the double
  // line.
  while (it.Next()) {
    const CVector_Edge* edge = it.Get();
    if (!edge || it.Mask() == 1)
      continue;
    const uint8_t direction = it.IsForward() ? 1 : 0;
    if (SubLowAccuracy(edge->Attributes()))
      list.AddEdgeComplexLine(*edge, SymbolLine::LOWACC21, direction);
    else if (radarCoast)
      list.AddEdgeDoubleLine(*edge, 3, kSubColourChmgf, 1, kSubColourCstln, direction);
    else
      list.AddEdgeLine(*edge, kSubLineSolid, 1, kSubColourCstln, direction);
  }
}

// --- Soundings and contour labels ---------------------------------------------

std::vector<SymbolPoint> SoundingSymbols(const CDrawingList& list, const CFeature& feature, double depth) {
  std::vector<SymbolPoint> symbols;
  // A depth equal to the safety depth counts as shallow. Marks and digits share this choice, so
  // one sounding does not mix the two families.
  const bool shallow = SubSettings(list).SafetyDepthMetres.GetMetres() >= depth;
  if (SubBracket(feature))
    symbols.push_back(shallow ? SymbolPoint::SOUNDSB1 : SymbolPoint::SOUNDGB1);
  if (SubCircle(list, feature))
    symbols.push_back(shallow ? SymbolPoint::SOUNDSC2 : SymbolPoint::SOUNDGC2);
  if (depth < 0.0)
    symbols.push_back(SymbolPoint::SOUNDSA1);
  // The digits come from tenths (t) and whole metres (w). For deep soundings, 5.3 gives SOUNDG15
  // and SOUNDG53; 12.4 gives SOUNDG21, SOUNDG12 and SOUNDG54; 31.5 gives SOUNDG13 and SOUNDG01,
  // without its tenth. A depth of 12.0 skips the fraction branch and becomes a plain two-digit
  // number.
  const int64_t t = std::llabs(std::llround(depth * 10.0));
  const int64_t w = t / 10;
  const auto digit = [&](int64_t series, int64_t k) { symbols.push_back(SubSoundingDigit(shallow, series, k)); };
  if (t < 100) {
    digit(1, w);
    digit(5, t % 10);
  } else if (t < 310 && t % 10 != 0) {
    digit(2, t / 100);
    digit(1, w % 10);
    digit(5, t % 10);
  } else if (w < 100) {
    digit(1, w / 10);
    digit(0, w % 10);
  } else if (w < 1000) {
    digit(2, w / 100);
    digit(1, (w / 10) % 10);
    digit(0, w % 10);
  } else if (w < 10000) {
    digit(2, w / 1000);
    digit(1, (w / 100) % 10);
    digit(0, (w / 10) % 10);
    digit(4, w % 10);
  } else {
    digit(3, (w / 10000) % 10);
    digit(2, (w / 1000) % 10);
    digit(1, (w / 100) % 10);
    digit(0, (w / 10) % 10);
    digit(4, w % 10);
  }
  return symbols;
}

CDrawingList::SNumberLayout SoundingNumber(const CDrawingList& list, const CFeature& feature, int32_t unit,
                                           double depth) {
  CDrawingList::SNumberLayout layout;
  // Compared in metres, before any conversion, so the style agrees with the shallow test of
  // SoundingSymbols in each unit.
  layout.style = depth > SubSettings(list).SafetyDepthMetres.GetMetres() ? 1 : 0;
  layout.bracket = SubBracket(feature) ? 1 : 0;
  layout.circle = SubCircle(list, feature) ? 1 : 0;
  bool feet = false;
  const int64_t rounded = SubRoundedInUnit(depth, unit, feet);
  // The sign is taken after rounding: -0.04 m rounds to 0 and gets variant 0.
  layout.variant = rounded < 0 ? 1 : 0;
  SubNumberDigits(layout, std::llabs(rounded), feet);
  return layout;
}

std::vector<SymbolPoint> ContourLabelSymbols(double value) {
  std::vector<SymbolPoint> symbols;
  const double scaled = value * 10.0;
  // The negated form also rejects NaN, and it runs before llround, whose result is unspecified for
  // values beyond 64 bits. A scaled value of -0.5 passes here, rounds to -1 and is stopped by the
  // next check.
  if (!(scaled >= -0.5 && scaled < 999990.5))
    return symbols;
  const int64_t t = std::llround(scaled);
  if (t < 0 || t > 999990)
    return symbols;
  const int64_t w = t / 10, d = t % 10;
  const auto label = [&](int64_t series, int64_t k) { symbols.push_back(SubContourDigit(series, k)); };
  // The series depends on the length of the label as well as the place of the digit: 5.5 gives
  // SAFCON05 and SAFCON65, 12.5 gives SAFCON21, SAFCON12 and SAFCON55, and 200 gives SAFCON82,
  // SAFCON00 and SAFCON90. Unlike in a sounding, a zero tenth is left out, so 5.0 is SAFCON05
  // alone.
  if (t < 100) {
    label(0, w);
    if (d != 0)
      label(6, d);
  } else if (t < 310 && d != 0) {
    label(2, w / 10);
    label(1, w % 10);
    label(5, d);
  } else if (w < 100) {
    label(2, w / 10);
    label(1, w % 10);
  } else if (w < 1000) {
    label(8, w / 100);
    label(0, (w / 10) % 10);
    label(9, w % 10);
  } else if (w < 10000) {
    label(3, w / 1000);
    label(2, (w / 100) % 10);
    label(1, (w / 10) % 10);
    label(7, w % 10);
  } else {
    label(4, (w / 10000) % 10);
    label(3, (w / 1000) % 10);
    label(2, (w / 100) % 10);
    label(1, (w / 10) % 10);
    label(7, w % 10);
  }
  return symbols;
}

CDrawingList::SNumberLayout ContourLabelNumber(int32_t unit, double value) {
  CDrawingList::SNumberLayout layout;
  layout.style = 2;
  const double tenths = value * 10.0;
  // The limit applies to the value in metres and so does not shift with the unit. Outside it, the
  // layout returns with just its style set.
  if (!(tenths >= -0.5 && tenths < 999990.5))
    return layout;
  bool feet = false;
  const int64_t rounded = SubRoundedInUnit(value, unit, feet);
  SubNumberDigits(layout, std::llabs(rounded), feet);
  return layout;
}

} // namespace s57
