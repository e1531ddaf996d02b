// DEPARE03, DEPCNT03 and DATCVR03: depth-zone shading, the safety contour
// along the depth areas' edges, depth contours and data coverage.
#include "portrayal/DepthProcedures.h"

#include "portrayal/ChartDisplaySettings.h"
#include "portrayal/ConditionalProcedures.h"
#include "portrayal/ConditionalSubProcedures.h"
#include "portrayal/DrawingList.h"

#include <geo/GeoPix.h>
#include <s57/model/Feature.h>
#include <s57/model/FeatureGeometry.h>
#include <s57/model/Vector_Edge.h>

#include <climits>
#include <cmath>

namespace s57 {

namespace {

constexpr uint16_t kDepthAttrCatcov = 18;
constexpr uint16_t kDepthAttrCscale = 80;
constexpr uint16_t kDepthAttrDrval1 = 87;
constexpr uint16_t kDepthAttrDrval2 = 88;
constexpr uint16_t kDepthAttrQuapos = 402;
constexpr uint16_t kDepthAttrRestrn = 131;
constexpr uint16_t kDepthAttrValdco = 174;
constexpr uint32_t kDepthClassCompilationScale = 301; // M_CSCL
constexpr uint32_t kDepthClassCoverage = 302;         // M_COVR

constexpr int32_t kDepthColourChgrd = 26; // "CHGRD"
constexpr int32_t kDepthColourChgrf = 27; // "CHGRF"
constexpr int32_t kDepthColourDepsc = 49; // "DEPSC"
constexpr int32_t kDepthColourDepcn = 50; // "DEPCN"
constexpr int32_t kDepthColourDepdw = 51; // "DEPDW"
constexpr int32_t kDepthColourDepmd = 52; // "DEPMD"
constexpr int32_t kDepthColourDepms = 53; // "DEPMS"
constexpr int32_t kDepthColourDepvs = 54; // "DEPVS"
constexpr int32_t kDepthColourDepit = 55; // "DEPIT"
// The four lower-case entries serve only the eight-zone mode of SeabedShadeOf; the two- and
// four-zone modes get by with the upper-case ones.
constexpr int32_t kDepthColourDepvd = 90; // "depvd"
constexpr int32_t kDepthColourDepsd = 91; // "depsd"
constexpr int32_t kDepthColourDepss = 92; // "depss"
constexpr int32_t kDepthColourDepus = 93; // "depus"

// Groups 23010, 33021 and 33022 are queried before the pattern or a label is added; 13010, 21030
// and 11060 are assigned to the list as the group of what is drawn next.
constexpr int32_t kDepthGroupShallowPattern = 23010;
constexpr int32_t kDepthGroupSafetyContour = 13010;
constexpr int32_t kDepthGroupSafetyLabel = 33021;
constexpr int32_t kDepthGroupContourLabel = 33022;
constexpr int32_t kDepthGroupCoverage = 21030;
constexpr int32_t kDepthGroupUnofficial = 11060;
constexpr int32_t kDepthProcedureRestriction = 11; // RESTRN01

constexpr int32_t kDepthLineSolid = 0, kDepthLineDash = 1;
// Depth texts name one value apart within a centimetre.
constexpr double kDepthSame = 0.01;

// QUAPOS 2 to 9 counts as low accuracy and makes the callers dash the line. An edge without the
// attribute, or with 1, 10 or more, is drawn solid.
bool DepthEdgeOfLowAccuracy(const CVector_Edge& edge) {
  int32_t quapos = 0;
  return edge.Attributes().GetInt(kDepthAttrQuapos, quapos) && quapos >= 2 && quapos <= 9;
}

// An exact comparison is right here: kUnknownDepth is a marker, not a measured value, so no
// tolerance applies. Test with this before doing arithmetic on a side or contour depth.
bool DepthKnown(double depth) {
  return depth != kUnknownDepth;
}

// The "midpnt" of an edge as a position; none without one (or without a
// comma in it).
bool DepthEdgeLabelPoint(const CVector_Edge& edge, pvc::CGeoPos& position) {
  // Both halves start at INT32_MIN so that a point that was never filled in is recognised even
  // when the call reports success. On false the caller's position is left as it was.
  std::pair<int32_t, int32_t> point{INT32_MIN, INT32_MIN};
  if (!CDrawingList::LabelPointOfLine(edge, point) || point.first == INT32_MIN)
    return false;
  position = pvc::CGeoPos(point.first, point.second);
  return true;
}

// A contour label at the position: SAFCON symbols in the S-52 metres form,
// otherwise an outlined number in the depth unit.
void DepthContourLabel(CDrawingList& list, const pvc::CGeoPos& position, double value) {
  // Without settings the label falls back to the ECDIS units and so to the sounding symbols.
  const CChartDisplaySettings* settings = list.Pass().settings;
  const int32_t unit = settings ? settings->DepthDisplayUnits : CChartDisplaySettings::kEcdisUnits;
  if (unit == CChartDisplaySettings::kEcdisUnits)
    list.AddSoundingSymbols(position, ContourLabelSymbols(value), value);
  else
    list.AddNumber(position, ContourLabelNumber(unit, value), value);
}

// Whether an edge of a depth area of shallow limit a is part of the safety
// contour S, and whether this area draws it.
bool DepthDrawsSafetyEdge(const SEdgeDepthInfo& info, double a, double s, bool collectMode) {
  // An edge carrying a contour within a centimetre of S belongs to the safety contour whatever
  // depths lie beside it; only the other edges are judged by their two sides.
  const bool onContour = DepthKnown(info.contour) && std::fabs(info.contour - s) < kDepthSame;
  bool safety = onContour;
  if (!onContour) {
    // The neighbour's shallow limit is whichever side differs from this area's own; when sideA
    // equals a, it is sideB. With a = 10, sides 10 and 30 and S = 30, the neighbour is 30 and the
    // edge separates unsafe from safe water.
    const double other = std::fabs(info.sideA - a) >= kDepthSame ? info.sideA : info.sideB;
    const bool known = DepthKnown(other);
    // An area shallower than S needs a known neighbour at or beyond S. An area at or beyond S
    // needs a known neighbour shallower than S, and with an unknown one the edge's flags decide.
    if (a < s)
      safety = known && other >= s;
    else if (known)
      safety = other < s;
    else
      safety = (!info.flagX && info.openWater) || (info.flagX && info.flagL && !info.flagP && !info.flagS);
  }
  if (!safety)
    return false;
  // Two areas share an edge, so one of them must be chosen or the line is drawn twice. The area
  // matching sideA draws it: with sides 10 and 30, the 10 m area does and the 30 m area does not.
  // If a side is unknown, no such choice is made and the area at hand draws. Collect mode also
  // skips the choice for edges that do not carry the contour itself.
  return (collectMode && !onContour) || !DepthKnown(info.sideA) || !DepthKnown(info.sideB) ||
         std::fabs(info.sideA - a) < kDepthSame;
}

} // namespace

// A range passes a contour only if it starts at or beyond it and also reaches deeper. For a
// contour of 30, the range 30 to 50 passes, while 20 to 50 and 30 to 30 do not. A range straddling
// a contour therefore takes the shallower shade.
SSeabedShade SeabedShadeOf(const CChartDisplaySettings& settings, double a, double b) {
  const auto passes = [a, b](const pvc::CDistance& contour) {
    const double c = contour.GetMetres();
    return a >= c && b > c;
  };
  const bool shallow = !passes(settings.SafetyContourMetres);
  // A range counts as drying if its shallow limit is above the datum or its deep limit does not
  // get below it. This matters only after the shallow contours have failed.
  const bool drying = a < 0.0 || b <= 0.0;
  switch (settings.NumDepthZones) {
  case CChartDisplaySettings::kFourDepthZones:
    // The contours are tried from deep to shallow and the first one passed decides, so the order
    // of these tests must stay.
    if (passes(settings.DeepContourMetres))
      return {kDepthColourDepdw, false};
    if (!shallow)
      return {kDepthColourDepmd, false};
    if (passes(settings.ShallowContourMetres))
      return {kDepthColourDepms, true};
    return {drying ? kDepthColourDepit : kDepthColourDepvs, true};
  case CChartDisplaySettings::kTwoDepthZones:
    if (!shallow)
      return {kDepthColourDepdw, false};
    return {drying ? kDepthColourDepit : kDepthColourDepvs, true};
  case CChartDisplaySettings::kEightDepthZones:
    // The deep and safety contours split the range into three bands first; within each band a
    // finer contour then picks between neighbouring shades.
    if (passes(settings.DeepContourMetres))
      return {passes(settings.VeryDeepContourMetres) ? kDepthColourDepdw : kDepthColourDepvd, false};
    if (shallow) {
      if (passes(settings.ShallowContourMetres))
        return {passes(settings.SlightlyShallowContourMetres) ? kDepthColourDepss : kDepthColourDepms, true};
      if (drying)
        return {kDepthColourDepit, true};
      return {passes(settings.VeryShallowContourMetres) ? kDepthColourDepus : kDepthColourDepvs, true};
    }
    return {passes(settings.SlightlyDeepContourMetres) ? kDepthColourDepsd : kDepthColourDepmd, false};
  // An unknown zone mode yields the intertidal shade, marked shallow, the most cautious of the
  // answers.
  default:
    return {kDepthColourDepit, true};
  }
}

void SeabedShade(CDrawingList& list, const CFeature& area, double drval1, double drval2) {
  // One default settings object, built at the first call, stands in for every pass that has none.
  static const CChartDisplaySettings defaults;
  const CChartDisplaySettings& settings = list.Pass().settings ? *list.Pass().settings : defaults;
  const SSeabedShade shade = SeabedShadeOf(settings, drval1, drval2);
  list.AddAreaColourFill(area, shade.colour, 0);
  if (shade.shallow && list.IsViewingGroupOn(kDepthGroupShallowPattern))
    list.AddAreaPatternFill(area, SymbolArea::DIAMOND1);
}

namespace cs {

// The fill and patterns are staged and committed first, then each edge is tested for the safety
// contour and drawn under a display state of its own.
void DEPARE03(CDrawingList& list, const CFeature& feature, const CSymbology& symbology) {
  if (feature.Geometry() != FG_Area)
    return;
  double a = -1.0;
  // The default is assigned again after a failed read, so it does not depend on what the call left
  // in the variable. Without DRVAL1 the area counts as drying: -1 to -0.99 gives DEPIT.
  if (!feature.GetAttributeDouble(kDepthAttrDrval1, a))
    a = -1.0;
  // A missing DRVAL2 makes the range one centimetre deep, 5 to 5.01 for example, so that a range
  // starting exactly on a contour still passes it.
  double b = a + 0.01;
  if (!feature.GetAttributeDouble(kDepthAttrDrval2, b))
    b = a + 0.01;
  SeabedShade(list, feature, a, b);
  if (feature.ObjectCode() == kClassDredgedArea) {
    list.AddAreaPatternFill(feature, SymbolArea::DRGARE01);
    list.AddFeatureLines(feature, kDepthLineDash, 1, kDepthColourChgrf);
    if (feature.HasAttribute(kDepthAttrRestrn))
      if (const ConditionalProcedure restriction = FindConditionalProcedure(kDepthProcedureRestriction))
        restriction(list, feature, symbology);
  }
  // The area's objects go now, so that the contour edges can take another
  // priority.
  list.CommitFeature(&feature, list.CurrentPriority());

  // Without a view there is no extent to walk the edges in; the shading is already committed and
  // stays.
  const geo::CGeoPix* view = list.Pass().view;
  if (!view)
    return;
  const CChartDisplaySettings* settings = list.Pass().settings;
  const double s = settings ? settings->SafetyContourMetres.GetMetres() : 30.0;
  const bool collect = list.Pass().collectMode;
  CFeature_Area::CEdgeIterator it(static_cast<const CFeature_Area&>(feature), true, view->Extent());
  while (it.Next()) {
    const CVector_Edge* edge = it.Get();
    // Edges of usage 3 are the data limit, not a change of depth, and masked edges must not be
    // drawn.
    if (!edge || it.Usage() == 3 || it.Mask() == 1)
      continue;
    const std::optional<SEdgeDepthInfo> info = EdgeDepthInfo(*edge);
    if (!info || !DepthDrawsSafetyEdge(*info, a, s, collect))
      continue;
    // Set only once an edge qualifies, and after CommitFeature, so the fill keeps the priority it
    // was staged with.
    SetDisplayState(list, collect ? 4 : 8, true, kDepthGroupSafetyContour);
    list.AddEdgeLine(*edge, DepthEdgeOfLowAccuracy(*edge) ? kDepthLineDash : kDepthLineSolid, 2, kDepthColourDepsc,
                     it.IsForward() ? 1 : 0);
    pvc::CGeoPos at;
    // The label shows the edge's own contour value. An edge that qualified only by its sides, with
    // no known contour, gets a line but no number.
    if (list.IsViewingGroupOn(kDepthGroupSafetyLabel) && DepthKnown(info->contour) && list.Pass().symbolsShown &&
        DepthEdgeLabelPoint(*edge, at))
      DepthContourLabel(list, at, info->contour);
  }
}

// Lines take the display state in force on entry, since nothing here sets one.
void DEPCNT03(CDrawingList& list, const CFeature& feature, const CSymbology&) {
  const geo::CGeoPix* view = list.Pass().view;
  if (feature.Geometry() != FG_Line || !view)
    return;
  const bool labelled = list.IsViewingGroupOn(kDepthGroupContourLabel);
  double valdco = 0.0;
  // A contour without VALDCO is labelled as 0.
  if (!feature.GetAttributeDouble(kDepthAttrValdco, valdco))
    valdco = 0.0;
  CFeature_Line::CEdgeIterator it(static_cast<const CFeature_Line&>(feature), true, view->Extent());
  while (it.Next()) {
    const CVector_Edge* edge = it.Get();
    if (!edge || it.Mask() == 1)
      continue;
    list.AddEdgeLine(*edge, DepthEdgeOfLowAccuracy(*edge) ? kDepthLineDash : kDepthLineSolid, 1, kDepthColourDepcn,
                     it.IsForward() ? 1 : 0);
    pvc::CGeoPos at;
    if (labelled && DepthEdgeLabelPoint(*edge, at))
      DepthContourLabel(list, at, valdco);
  }
}

void DATCVR03(CDrawingList& list, const CFeature& feature, const CSymbology&) {
  if (feature.Geometry() != FG_Area)
    return;
  const auto& area = static_cast<const CFeature_Area&>(feature);
  // In a coverage-only pass the rings are handed over and nothing is drawn, whatever the class of
  // the feature.
  if (list.Pass().coverageOnly) {
    if (feature.IsCoverage())
      list.AddMoreDetailedDataArea(*area.Rings());
    return;
  }
  if (feature.ObjectCode() == kDepthClassCompilationScale) {
    int32_t cscale = 0;
    // Scales of zero or less are dropped before the cast, which would turn a negative one into a
    // huge unsigned scale.
    if (feature.GetAttributeInt(kDepthAttrCscale, cscale) && cscale > 0)
      list.AddCoveragePiece(*area.Rings(), uint32_t(cscale), false);
    return;
  }
  if (feature.ObjectCode() != kDepthClassCoverage)
    return;
  int32_t catcov = 0;
  // The flag is raised before the IsCoverage test, so it also reaches features that test rejects.
  if (feature.GetAttributeInt(kDepthAttrCatcov, catcov) && catcov == 2)
    list.RaiseNoCoverageFlag();
  if (!feature.IsCoverage())
    return;
  int32_t cscale = 0;
  if (feature.GetAttributeInt(kAttrCompilationScale, cscale) && cscale > 0)
    list.AddCoveragePiece(*area.Rings(), uint32_t(cscale), true);
  int32_t official = 1;
  // A missing attribute means official; only an explicit 0 leads to the NONHODAT outline at the
  // end.
  if (!feature.GetAttributeInt(kAttrOfficial, official) || official != 0) {
    list.SetCurrentPriority(3);
    list.SetCurrentRadar(1);
    list.SetCurrentViewingGroup(kDepthGroupCoverage);
    const CChartDisplaySettings* settings = list.Pass().settings;
    const bool symbolised = !settings || settings->SymbolisedAreaBoundaries;
    // A coverage area's boundary is mostly the data limit (edges of usage
    // 3), which the feature-line builders leave out: its stored edges are
    // styled one by one, all of them.
    const geo::CGeoPix* view = list.Pass().view;
    if (!view)
      return;
    CFeature_Area::CEdgeIterator it(area, true, view->Extent());
    while (it.Next()) {
      const CVector_Edge* edge = it.Get();
      if (!edge || it.Mask() == 1)
        continue;
      const uint8_t direction = it.IsForward() ? 1 : 0;
      if (symbolised)
        list.AddEdgeComplexLine(*edge, SymbolLine::SCLBDY51, direction);
      else
        list.AddEdgeLine(*edge, kDepthLineSolid, 1, kDepthColourChgrd, direction);
    }
    return;
  }
  list.SetCurrentPriority(3);
  list.SetCurrentRadar(1);
  list.SetCurrentViewingGroup(kDepthGroupUnofficial);
  list.AddAreaOutlineComplexLine(feature, SymbolLine::NONHODAT);
}

} // namespace cs

} // namespace s57
