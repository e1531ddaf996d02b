// LIGHTS06: sector legs and arcs, the all-round ring of a long-range light,
// flares, directional legs and the light's description text.
#include "portrayal/LightProcedures.h"

#include "portrayal/ChartDisplaySettings.h"
#include "portrayal/ConditionalProcedures.h"
#include "portrayal/DrawingList.h"
#include "portrayal/LightDescriptionText.h"

#include <s57/catalogue/AttributeValueList.h>
#include <s57/model/Feature.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>

namespace s57 {

namespace {

constexpr uint16_t kLightAttrCatlit = 37;
constexpr uint16_t kLightAttrColour = 75;
constexpr uint16_t kLightAttrHeight = 95;
constexpr uint16_t kLightAttrLitchr = 107;
constexpr uint16_t kLightAttrLitvis = 108;
constexpr uint16_t kLightAttrOrient = 117;
constexpr uint16_t kLightAttrSectr1 = 136;
constexpr uint16_t kLightAttrSectr2 = 137;
constexpr uint16_t kLightAttrSiggrp = 141;
constexpr uint16_t kLightAttrSigper = 142;
constexpr uint16_t kLightAttrStatus = 149;
constexpr uint16_t kLightAttrValnmr = 178;

constexpr int32_t kLightColourChblk = 25; // "CHBLK"
constexpr int32_t kLightColourChmgd = 31; // "CHMGD"
constexpr int32_t kLightColourLitrd = 37; // "LITRD"
constexpr int32_t kLightColourLitgn = 38; // "LITGN"
constexpr int32_t kLightColourLityw = 39; // "LITYW"
constexpr int32_t kLightColourOutlw = 79; // "OUTLW"

constexpr int32_t kLightLineSolid = 0, kLightLineDash = 1;
constexpr double kLightNauticalMile = 1852.0;
constexpr double kLightDefaultRange = 16668.0; // 9 nautical miles
constexpr double kLightRingRange = 18520.0;    // 10 nautical miles
constexpr int32_t kLightTextGroupOrientation = 22;
constexpr int32_t kLightTextGroupDescription = 23;
constexpr wchar_t kLightTextFont[] = L"15110";

// True when the list holds at least one of the values; an empty list gives false.
bool LightHolds(const CAttributeValueList& list, std::initializer_list<uint16_t> values) {
  return std::any_of(values.begin(), values.end(), [&list](uint16_t v) { return list.Contains(v); });
}

// Brings a bearing into one turn. fmod keeps the sign of its argument, so 540 gives 180 at once,
// while -30 stays -30 and needs the added turn to become 330.
double LightNormalised(double bearing) {
  bearing = std::fmod(bearing, 360.0);
  return bearing < 0.0 ? bearing + 360.0 : bearing;
}

// A pen width in units of the sector size factor, never below one.
int32_t LightWidth(double units, double factor) {
  // Rounds before applying the minimum: 4 units at factor 0.1 round to 0 and are raised to 1.
  return std::max<int32_t>(1, int32_t(std::lround(units * factor)));
}

// Falls back to default settings when the pass has none, so callers need no null test. The
// defaults are static because a reference to them is returned.
const CChartDisplaySettings& LightSettings(const CDrawingList& list) {
  static const CChartDisplaySettings defaults;
  return list.Pass().settings ? *list.Pass().settings : defaults;
}

// The arc over its black outline: SOLD 4f in OUTLW, SOLD 2f in the colour.
void LightOutlinedArc(CDrawingList& list, const pvc::CGeoPos& at, double from, double to, double radius,
                      double factor, int32_t colour) {
  // The wide black arc has to go first. At factor 1 the coloured arc of width 2 then covers the
  // middle of the 4, leaving an edge of 1 on each side.
  list.AddLightGeometry(at, from, to, radius, true, kLightLineSolid, LightWidth(4.0, factor), kLightColourOutlw);
  list.AddLightGeometry(at, from, to, radius, true, kLightLineSolid, LightWidth(2.0, factor), colour);
}

} // namespace

int32_t LightArcColour(const CAttributeValueList& colours) {
  // The order of the tests decides for a light of several colours: white with red gives red.
  if (colours.Contains(3))
    return kLightColourLitrd;
  if (colours.Contains(4))
    return kLightColourLitgn;
  if (LightHolds(colours, {1, 6, 11}))
    return kLightColourLityw;
  return kLightColourChmgd;
}

SymbolPoint FlareSymbol(const CAttributeValueList& colours, bool improvements) {
  // Tests the colours in the same order as LightArcColour, so that a light's flare and its arc
  // agree; a change to one order needs the same change in the other.
  if (colours.Contains(3))
    return improvements ? SymbolPoint::lights21 : SymbolPoint::LIGHTS11;
  if (colours.Contains(4))
    return improvements ? SymbolPoint::lights22 : SymbolPoint::LIGHTS12;
  if (LightHolds(colours, {1, 6, 11}))
    return improvements ? SymbolPoint::lights23 : SymbolPoint::LIGHTS13;
  return improvements ? SymbolPoint::litdef21 : SymbolPoint::LITDEF11;
}

std::wstring LightOrientationText(double orient, bool highPrecision, bool improvements) {
  char text[32];
  // The width in the format counts the point and the decimal, hence 5 for "045.3" and 3 for "045".
  // The value is rounded but not brought back into one turn, so 359.7 without high precision reads
  // "360".
  if (highPrecision)
    std::snprintf(text, sizeof text, "%05.1f", orient);
  else
    std::snprintf(text, sizeof text, "%03.0f", orient);
  std::wstring out(text, text + std::char_traits<char>::length(text));
  out += improvements ? L"\u00B0" : L" deg";
  return out;
}

// Records a position once and returns whether it was new. Coordinates are compared as integers, so
// two lights share an entry only when both values are exactly equal. The search is linear in the
// number of positions noted so far.
bool CDrawingList::NoteLightPosition(const pvc::CGeoPos& position) {
  const std::pair<int32_t, int32_t> key{position.lat, position.lon};
  if (std::find(m_lightPositions.begin(), m_lightPositions.end(), key) != m_lightPositions.end())
    return false;
  m_lightPositions.push_back(key);
  return true;
}

namespace cs {

// Works through a chain of cases in which the first match ends the procedure: a fixed symbol for
// categories 8, 11 and 9, then sector legs and arc, then the ring of a long-range light. A light
// that gets through all of them is given a flare or question mark and, if its text group is on,
// the description. Sectored lights and ringed lights therefore return without a description, and
// moving a case changes what the later ones see.
void LIGHTS06(CDrawingList& list, const CFeature& feature, const CSymbology&) {
  if (feature.Geometry() != FG_Point)
    return;
  // The geometry test above is what makes this cast valid.
  const pvc::CGeoPos at = static_cast<const CFeature_Point&>(feature).Position();
  // Noted ahead of all the category and sector returns below, so the lights that end there are
  // recorded too.
  list.NoteLightPosition(at);
  const CChartDisplaySettings& settings = LightSettings(list);
  const bool improvements = settings.ImprovementsLevel != 0;

  double valnmr = 0.0;
  const bool rangeKnown = feature.GetAttributeDouble(kLightAttrValnmr, valnmr);
  // The assumed 9 miles (16668 m) lie below the 10 miles of the ring test, so a light without
  // VALNMR gets no ring. rangeKnown is kept to stop the assumed figure from appearing in the
  // description.
  const double range = rangeKnown ? valnmr * kLightNauticalMile : kLightDefaultRange;

  CAttributeValueList catlit;
  const bool hasCatlit = feature.GetAttributeList(kLightAttrCatlit, catlit);
  double orient = 0.0;
  const bool hasOrient = feature.GetAttributeDouble(kLightAttrOrient, orient);
  const bool directional = hasCatlit && LightHolds(catlit, {1, 16});
  if (hasCatlit) {
    if (LightHolds(catlit, {8, 11})) {
      list.AddSymbol(feature, SymbolPoint::LIGHTS82);
      return;
    }
    if (catlit.Contains(9)) {
      list.AddSymbol(feature, SymbolPoint::LIGHTS81);
      return;
    }
    // ORIENT is a bearing as seen from seaward, so the leg leaves the light the opposite way: 45
    // is drawn towards 225, and 350 towards 170. A range of zero or less would give no leg, hence
    // the default. There is no return here; a directional light goes on to the sector and flare
    // cases.
    if (directional && hasOrient)
      list.AddLightGeometry2(at, LightNormalised(orient + 180.0), range > 0.0 ? range : kLightDefaultRange, false,
                             kLightLineDash, 1, kLightColourChblk);
  }

  CAttributeValueList colours;
  if (!feature.GetAttributeList(kLightAttrColour, colours))
    colours.Parse(L"12");
  int32_t litchr = 0;
  if (!feature.GetAttributeInt(kLightAttrLitchr, litchr))
    litchr = 0;
  const double chartInch = list.Pass().cellChartInch;
  const double factor = list.SectorRadiusFactor();

  double sectr1 = 0.0, sectr2 = 0.0;
  if (feature.GetAttributeDouble(kLightAttrSectr1, sectr1) && feature.GetAttributeDouble(kLightAttrSectr2, sectr2)) {
    // Limits that are equal, or a full turn apart such as 0 and 360, describe no sector, and the
    // light goes on as an all-round one. The tolerance absorbs rounding in the attribute values.
    const double difference = std::fabs(sectr1 - sectr2);
    if (difference > 0.001 && std::fabs(difference - 360.0) > 0.001) {
      // Makes the end larger than the start for a sector through north: 350 to 10 becomes 350 to
      // 370, a sweep of 20. Limits of 270 and 360 first become 270 and 0 and then 270 and 360
      // again.
      double s1 = sectr1 == 360.0 ? 0.0 : sectr1;
      double s2 = sectr2 == 360.0 ? 0.0 : sectr2;
      if (s1 >= s2)
        s2 += 360.0;
      // A shorter range draws neither legs nor arc, but the return below still applies, so the
      // light does not turn into a flare.
      if (range >= chartInch) {
        // The leg is either the light's range in metres or a fixed short length, and the flag
        // passed after it has to change together with that choice.
        const bool fullLength = settings.FullLengthLightSectorLines;
        for (const double s : {s1, s2})
          list.AddLightGeometry2(at, LightNormalised(s + 180.0), fullLength ? range : 0.025, !fullLength,
                                 kLightLineDash, 1, kLightColourChblk);
        const double radius = (CDrawingList::HasExtendedArcRadius(feature) ? 0.025 : 0.020) * factor;
        CAttributeValueList litvis;
        // Lights with one of these LITVIS values get a thin dashed arc in black in place of the
        // coloured one. The arc ends are not normalised, unlike the legs: 170 to 190 becomes 350
        // to 370, whereas normalising each end would give 350 to 10 and lose the order.
        if (feature.GetAttributeList(kLightAttrLitvis, litvis) && LightHolds(litvis, {7, 8, 3}))
          list.AddLightGeometry(at, s1 + 180.0, s2 + 180.0, radius, true, kLightLineDash, LightWidth(1.0, factor),
                                kLightColourChblk);
        else
          LightOutlinedArc(list, at, s1 + 180.0, s2 + 180.0, radius, factor, LightArcColour(colours));
      }
      return;
    }
  }

  // A nominal range of exactly 10 miles passes, since 10 * 1852 is 18520. The ring ends at 359.9
  // so that its two ends stay distinct bearings.
  if (range >= kLightRingRange && !(hasCatlit && LightHolds(catlit, {5, 6})) && litchr != 12 && range >= chartInch) {
    LightOutlinedArc(list, at, 0.0, 359.9, (improvements ? 0.016 : 0.026) * factor, factor, LightArcColour(colours));
    return;
  }

  // Turns the flare from 135 to 45 degrees for such a light, and further down also changes the
  // alignment and line offset of its description, so flare and text stay together.
  const bool diagonal = CDrawingList::HasMultipleUnsectoredLights(feature) && LightHolds(colours, {1, 6, 11});
  if (directional) {
    if (hasOrient) {
      list.AddPlacedSymbol(at, FlareSymbol(colours, improvements), LightNormalised(orient + 180.0), true, 1.0);
      if (list.IsTextGroupOn(kLightTextGroupOrientation)) {
        CDrawingList::STextParameters text{3, 3, 3, kLightTextFont, 3, 1};
        list.AddTextAt(at, LightOrientationText(orient, settings.ShowHighPrecisionBearings, improvements), text,
                       kLightTextGroupOrientation, kLightColourChblk);
      }
    } else {
      // Without ORIENT there is no direction for the flare to point in, so a question mark takes
      // its place; the description below still follows.
      list.AddPlacedSymbol(at, SymbolPoint::QUESMRK1, 0.0, false, 1.0);
    }
  } else {
    list.AddPlacedSymbol(at, FlareSymbol(colours, improvements), diagonal ? 45.0 : 135.0, false, 1.0);
  }

  if (!list.IsTextGroupOn(kLightTextGroupDescription))
    return;
  std::wstring siggrp;
  // Each value below is reset when its read fails, so the text does not depend on what a failed
  // call leaves in the variable.
  if (!feature.FindAttribute(kLightAttrSiggrp, siggrp))
    siggrp.clear();
  double sigper = 0.0, height = 0.0;
  if (!feature.GetAttributeDouble(kLightAttrSigper, sigper))
    sigper = 0.0;
  if (!feature.GetAttributeDouble(kLightAttrHeight, height))
    height = 0.0;
  CAttributeValueList status;
  if (!feature.GetAttributeList(kLightAttrStatus, status))
    status = CAttributeValueList();
  std::wstring text = LightDescription(catlit, litchr, siggrp, colours, sigper / 86400.0, height,
                                       rangeKnown ? range : 0.0, status, settings.DepthDisplayUnits,
                                       settings.DistanceDisplayUnits);
  if (text.empty())
    return;
  // Added after the test for an empty text, so the prefix cannot stand on the chart alone.
  if (hasCatlit && catlit.Contains(17))
    text = L"Emer. " + text;
  const int32_t rank = CDrawingList::UnsectoredLightRange(feature);
  CDrawingList::STextParameters parameters{3, diagonal ? 1 : 2, 3, kLightTextFont, 2, 0};
  // Each rank moves the text by one step, which keeps the descriptions of different ranks on
  // different lines: ranks 1, 2 and 3 give 0, 1 and 2, or -2, -1 and 0 for a diagonal flare. Rank
  // 0 takes a fixed offset.
  if (diagonal)
    parameters.yOffset = rank != 0 ? rank - 3 : -1;
  else
    parameters.yOffset = rank != 0 ? rank - 1 : 0;
  list.AddTextAt(at, text, parameters, kLightTextGroupDescription, kLightColourChblk);
}

} // namespace cs

} // namespace s57
