// OBSTRN07, WRECKS05, SOUNDG03 and QUAPOS01: obstructions and underwater
// rocks, wrecks, soundings and the quality of position of points and lines.
#include "portrayal/DangerProcedures.h"

#include "portrayal/ChartDisplaySettings.h"
#include "portrayal/ConditionalProcedures.h"
#include "portrayal/ConditionalSubProcedures.h"
#include "portrayal/DrawingList.h"

#include <geo/GeoPix.h>
#include <s57/model/Feature.h>
#include <s57/model/FeatureGeometry.h>
#include <s57/model/Vector_Edge.h>
#include <s57/model/Vector_Sounding.h>

#include <climits>

namespace s57 {

namespace {

// Turns obstructions, rocks, wrecks, soundings and position quality into symbols, lines, fills and
// depth figures on the drawing list. OBSTRN07 and WRECKS05 follow one path: DangerDepth settles
// the depth, UDWHAZ05 derives an isolated-danger symbol or none from it, and the geometry selects
// what is staged. Both of those steps can write the list's viewing group, so their order decides
// where the objects are filed. SOUNDG03 joins the point and line dangers in DangerSoundingAt,
// which picks symbols or a number by the depth unit.
constexpr uint16_t kDangerAttrCatobs = 42;
constexpr uint16_t kDangerAttrCatwrk = 71;
constexpr uint16_t kDangerAttrQuapos = 402;
constexpr uint16_t kDangerAttrValsou = 179;
constexpr uint16_t kDangerAttrWatlev = 187;

constexpr int32_t kDangerColourChblk = 25; // "CHBLK"
constexpr int32_t kDangerColourChgrd = 26; // "CHGRD"
constexpr int32_t kDangerColourChbrn = 33; // "CHBRN"
constexpr int32_t kDangerColourCstln = 46; // "CSTLN"
constexpr int32_t kDangerColourDepvs = 54; // "DEPVS"
constexpr int32_t kDangerColourDepit = 55; // "DEPIT"

constexpr int32_t kDangerLineSolid = 0, kDangerLineDash = 1, kDangerLineDot = 2;
constexpr int32_t kDangerGroupSounding = 34051;

// The depth of an obstruction or wreck: VALSOU (which files it under the
// soundings' viewing group) or the class's default.
struct SDangerDepth {
  double depth = 0.0;
  // When false, depth holds the class default, which takes part in the hazard test but is not
  // printed as a sounding.
  bool known = false;
};

// Has to run before UDWHAZ05: hazard classes 0 to 3 replace the viewing group set here, and any
// other class keeps it. Swapped, an isolated danger with a charted depth would be filed under the
// soundings' group.
SDangerDepth DangerDepth(CDrawingList& list, const CFeature& feature, double (*fallback)(const CFeature&)) {
  SDangerDepth d;
  if (feature.GetAttributeDouble(kDangerAttrValsou, d.depth)) {
    d.known = true;
    list.SetCurrentViewingGroup(kDangerGroupSounding);
  } else {
    d.depth = fallback(feature);
  }
  return d;
}

// A missing attribute reads as 0, a value that no test on WATLEV, CATOBS or CATWRK names, so it
// ends in their default branches.
int32_t DangerInt(const CFeature& feature, uint16_t code) {
  int32_t value = 0;
  return feature.GetAttributeInt(code, value) ? value : 0;
}

int32_t DangerEdgeQuapos(const CVector_Edge& edge) {
  int32_t quapos = 0;
  return edge.Attributes().GetInt(kDangerAttrQuapos, quapos) ? quapos : 0;
}

// A pass without settings uses 30 m. In the comparisons below, a depth equal to the limit falls on
// the shallow side.
double DangerSafetyDepth(const CDrawingList& list) {
  return list.Pass().settings ? list.Pass().settings->SafetyDepthMetres.GetMetres() : 30.0;
}

// Without settings, soundings take the symbol route.
int32_t DangerDepthUnit(const CDrawingList& list) {
  return list.Pass().settings ? list.Pass().settings->DepthDisplayUnits : CChartDisplaySettings::kEcdisUnits;
}

// A sounding at the position: the S-52 symbols in the metres form, else a
// number in the depth unit.
void DangerSoundingAt(CDrawingList& list, const CFeature& feature, const pvc::CGeoPos& at, double depth) {
  // The depth stays in metres up to this point and SoundingNumber does the conversion. The list
  // receives the unconverted depth beside the figures on both routes.
  const int32_t unit = DangerDepthUnit(list);
  if (unit == CChartDisplaySettings::kEcdisUnits)
    list.AddSoundingSymbols(at, SoundingSymbols(list, feature, depth), depth);
  else
    list.AddNumber(at, SoundingNumber(list, feature, unit, depth), depth);
}

// The same sounding at an area's label point.
void DangerSoundingAtAreaLabel(CDrawingList& list, const CFeature& feature, double depth) {
  const int32_t unit = DangerDepthUnit(list);
  if (unit == CChartDisplaySettings::kEcdisUnits)
    list.AddSoundingSymbolsAtAreaLabel(feature, SoundingSymbols(list, feature, depth), depth);
  else
    list.AddNumberAtAreaLabel(feature, SoundingNumber(list, feature, unit, depth), depth);
}

void DangerSymbolUnlessNone(CDrawingList& list, const CFeature& feature, SymbolPoint symbol) {
  if (symbol != SymbolPoint::QUESMRK1)
    list.AddSymbol(feature, symbol);
}

// The line feature's label point ("midpnt"); none without one.
bool DangerLinePoint(const CFeature& feature, pvc::CGeoPos& at) {
  // The preset INT32_MIN shows whether the point was filled in, so a successful lookup that leaves
  // it untouched also counts as no label point. The output position is then not written.
  std::pair<int32_t, int32_t> point{INT32_MIN, INT32_MIN};
  if (!CDrawingList::LabelPointOfLine(feature, point) || point.first == INT32_MIN)
    return false;
  at = pvc::CGeoPos(point.first, point.second);
  return true;
}

void ObstructionPoint(CDrawingList& list, const CFeature& feature, const SDangerDepth& d, SymbolPoint isolated) {
  const SymbolPoint low = LowAccuracySymbol(list, feature);
  const bool rock = feature.ObjectCode() == kClassUnderwaterRock;
  const int32_t watlev = DangerInt(feature, kDangerAttrWatlev);
  const int32_t catobs = DangerInt(feature, kDangerAttrCatobs);
  bool sounding = false;
  // An isolated danger takes the place of the other obstruction symbols, and its depth is not
  // printed because the sounding flag stays false.
  if (isolated != SymbolPoint::QUESMRK1) {
    list.AddSymbol(feature, isolated);
  } else if (!d.known) {
    SymbolPoint symbol = SymbolPoint::OBSTRN01;
    // A rock looks at WATLEV alone. For an obstruction CATOBS 6 is tested first, so it keeps
    // OBSTRN01 even with WATLEV 1 or 4.
    if (rock)
      symbol = watlev == 3 ? SymbolPoint::UWTROC03 : SymbolPoint::UWTROC04;
    else if (catobs == 6)
      symbol = SymbolPoint::OBSTRN01;
    else if (watlev == 1 || watlev == 2)
      symbol = SymbolPoint::OBSTRN11;
    else if (watlev == 4 || watlev == 5)
      symbol = SymbolPoint::OBSTRN03;
    list.AddSymbol(feature, symbol);
  } else {
    SymbolPoint symbol = SymbolPoint::DANGER01;
    sounding = true;
    // Depth outranks water level. With a safety depth of 30, an obstruction at 40 m takes DANGER02
    // whatever its WATLEV. At 10 m and a CATOBS other than 6, WATLEV 1 gives OBSTRN11 without a
    // sounding, WATLEV 4 gives DANGER03 with one, and WATLEV 3 stays at DANGER01 with one.
    if (d.depth > DangerSafetyDepth(list)) {
      symbol = SymbolPoint::DANGER02;
    } else if (rock) {
      if (watlev == 4 || watlev == 5) {
        symbol = SymbolPoint::UWTROC04;
        sounding = false;
      }
    } else if (catobs != 6) {
      if (watlev == 1 || watlev == 2) {
        symbol = SymbolPoint::OBSTRN11;
        sounding = false;
      } else if (watlev == 4 || watlev == 5) {
        symbol = SymbolPoint::DANGER03;
      }
    }
    list.AddSymbol(feature, symbol);
  }
  // The cast relies on OBSTRN07 sending just point features here. The low-accuracy symbol is
  // staged last, after the figures.
  if (sounding && list.Pass().symbolsShown)
    DangerSoundingAt(list, feature, static_cast<const CFeature_Point&>(feature).Position(), d.depth);
  DangerSymbolUnlessNone(list, feature, low);
}

void ObstructionLine(CDrawingList& list, const CFeature& feature, const SDangerDepth& d, SymbolPoint isolated) {
  const geo::CGeoPix* view = list.Pass().view;
  if (!view)
    return;
  const bool danger = isolated != SymbolPoint::QUESMRK1;
  // Settled once for all edges. An unknown depth is dotted whatever the class default says; with a
  // safety depth of 30, a charted 30 m is dotted and 31 m dashed.
  const int32_t style =
      (danger || !d.known || d.depth <= DangerSafetyDepth(list)) ? kDangerLineDot : kDangerLineDash;
  CFeature_Line::CEdgeIterator it(static_cast<const CFeature_Line&>(feature), true, view->Extent());
  while (it.Next()) {
    const CVector_Edge* edge = it.Get();
    if (!edge || it.Mask() == 1)
      continue;
    const uint8_t direction = it.IsForward() ? 1 : 0;
    const int32_t quapos = DangerEdgeQuapos(*edge);
    // Low accuracy replaces the dotted or dashed style on that edge alone, while its neighbours
    // keep theirs.
    if (quapos >= 2 && quapos <= 9)
      list.AddEdgeComplexLine(*edge, danger ? SymbolLine::LOWACC41 : SymbolLine::LOWACC31, direction);
    else
      list.AddEdgeLine(*edge, style, 2, kDangerColourChblk, direction);
  }
  pvc::CGeoPos at;
  // The edges are already staged, so a line without a label point keeps its outline and loses just
  // the symbol or sounding.
  if (!DangerLinePoint(feature, at))
    return;
  if (danger)
    list.AddSymbolAt(at, isolated);
  else if (d.known && list.Pass().symbolsShown)
    DangerSoundingAt(list, feature, at, d.depth);
}

void ObstructionArea(CDrawingList& list, const CFeature& feature, const SDangerDepth& d, SymbolPoint isolated) {
  const SymbolPoint low = LowAccuracySymbol(list, feature);
  // The first matching branch wins: isolated danger, charted depth, CATOBS 6, then water level. A
  // charted depth therefore gets an outline and its figure but no fill, even where CATOBS is 6.
  if (isolated != SymbolPoint::QUESMRK1) {
    list.AddAreaColourFill(feature, kDangerColourDepvs, 0);
    list.AddAreaPatternFill(feature, SymbolArea::FOULAR01);
    list.AddFeatureLines(feature, kDangerLineDot, 2, kDangerColourChblk);
    list.AddSymbol(feature, isolated);
  } else if (d.known) {
    if (d.depth <= DangerSafetyDepth(list))
      list.AddFeatureLines(feature, kDangerLineDot, 2, kDangerColourChblk);
    else
      list.AddFeatureLines(feature, kDangerLineDash, 2, kDangerColourChgrd);
    if (list.Pass().symbolsShown)
      DangerSoundingAtAreaLabel(list, feature, d.depth);
  } else if (DangerInt(feature, kDangerAttrCatobs) == 6) {
    list.AddAreaPatternFill(feature, SymbolArea::FOULAR01);
    list.AddFeatureLines(feature, kDangerLineDot, 2, kDangerColourChblk);
  } else {
    // WATLEV 5 and a missing WATLEV both take the default branch here; ObstructionPoint groups 5
    // with 4.
    switch (DangerInt(feature, kDangerAttrWatlev)) {
    case 1:
    case 2:
      list.AddAreaColourFill(feature, kDangerColourChbrn, 0);
      list.AddFeatureLines(feature, kDangerLineSolid, 2, kDangerColourCstln);
      break;
    case 4:
      list.AddAreaColourFill(feature, kDangerColourDepit, 0);
      list.AddFeatureLines(feature, kDangerLineDash, 2, kDangerColourCstln);
      break;
    default:
      list.AddAreaColourFill(feature, kDangerColourDepvs, 0);
      list.AddFeatureLines(feature, kDangerLineDot, 2, kDangerColourChblk);
      break;
    }
  }
  DangerSymbolUnlessNone(list, feature, low);
}

// The symbol of a wreck charted without a depth, by category and water level.
SymbolPoint WreckSymbol(const CFeature& feature) {
  // Category and water level decide together: CATWRK 1 gives WRECKS04 with WATLEV 3, but with
  // WATLEV 4 it falls through to the water level and gives WRECKS01. CATWRK 4 and 5 give WRECKS01
  // at any water level.
  const int32_t catwrk = DangerInt(feature, kDangerAttrCatwrk);
  const int32_t watlev = DangerInt(feature, kDangerAttrWatlev);
  if (catwrk == 1 && watlev == 3)
    return SymbolPoint::WRECKS04;
  if (catwrk == 2 && watlev == 3)
    return SymbolPoint::WRECKS05;
  if (catwrk == 4 || catwrk == 5)
    return SymbolPoint::WRECKS01;
  return WreckWaterLevelSymbol(watlev);
}

void WreckArea(CDrawingList& list, const CFeature& feature, const SDangerDepth& d, SymbolPoint isolated,
               SymbolPoint low) {
  const geo::CGeoPix* view = list.Pass().view;
  // The edge walk needs the view's extent, so without a view the fill and the symbols are left out
  // too.
  if (!view)
    return;
  const bool danger = isolated != SymbolPoint::QUESMRK1;
  const int32_t watlev = DangerInt(feature, kDangerAttrWatlev);
  CFeature_Area::CEdgeIterator it(static_cast<const CFeature_Area&>(feature), true, view->Extent());
  while (it.Next()) {
    const CVector_Edge* edge = it.Get();
    // Usage 3 is boundary cut by the data limit; drawing it would show an outline where the wreck
    // does not end.
    if (!edge || it.Mask() == 1 || it.Usage() == 3)
      continue;
    const uint8_t direction = it.IsForward() ? 1 : 0;
    const int32_t quapos = DangerEdgeQuapos(*edge);
    // Names the values that count as accurate, with 0 standing for a missing QUAPOS. The test
    // comes first, so a low-accuracy edge gets LOWACC41 even on an isolated danger.
    if (quapos != 0 && quapos != 1 && quapos != 10 && quapos != 11)
      list.AddEdgeComplexLine(*edge, SymbolLine::LOWACC41, direction);
    else if (danger)
      list.AddEdgeLine(*edge, kDangerLineDot, 2, kDangerColourChblk, direction);
    else if (d.known)
      list.AddEdgeLine(*edge, d.depth <= DangerSafetyDepth(list) ? kDangerLineDot : kDangerLineDash, 2,
                       kDangerColourChblk, direction);
    else
      list.AddEdgeLine(*edge, watlev == 1 || watlev == 2 ? kDangerLineSolid
                                                          : (watlev == 4 ? kDangerLineDash : kDangerLineDot),
                       2, kDangerColourCstln, direction);
  }
  plat::gdi::PointF centre;
  double size = 0.0;
  // The call serves as a test that a label point exists; its results are not used further. Without
  // one the outline remains, but fill, danger symbol, sounding and low-accuracy symbol are all
  // skipped.
  if (!list.AreaLabelPoint(feature, centre, size))
    return;
  // The fill is for wrecks without a charted depth and follows the water level. A charted wreck
  // shows either the danger symbol or its sounding, not both.
  if (!d.known) {
    list.AddAreaColourFill(feature,
                           watlev == 1 || watlev == 2 ? kDangerColourChbrn
                                                      : (watlev == 4 ? kDangerColourDepit : kDangerColourDepvs),
                           0);
    if (danger)
      list.AddSymbol(feature, isolated);
  } else if (danger) {
    list.AddSymbol(feature, isolated);
  } else if (list.Pass().symbolsShown) {
    DangerSoundingAtAreaLabel(list, feature, d.depth);
  }
  DangerSymbolUnlessNone(list, feature, low);
}

} // namespace

// WATLEV 3, or the 0 that DangerInt returns for a missing one, gives WRECKS05.
SymbolPoint WreckWaterLevelSymbol(int32_t watlev) {
  return watlev == 1 || watlev == 2 || watlev == 4 || watlev == 5 ? SymbolPoint::WRECKS01 : SymbolPoint::WRECKS05;
}

namespace cs {

// A geometry other than point, line or area stages nothing, though the first two calls may already
// have changed the list's display state.
void OBSTRN07(CDrawingList& list, const CFeature& feature, const CSymbology&) {
  const SDangerDepth d = DangerDepth(list, feature, &ObstructionDefaultDepth);
  const SymbolPoint isolated = UDWHAZ05(list, feature, d.depth);
  switch (feature.Geometry()) {
  case FG_Point:
    ObstructionPoint(list, feature, d, isolated);
    break;
  case FG_Line:
    ObstructionLine(list, feature, d, isolated);
    break;
  case FG_Area:
    ObstructionArea(list, feature, d, isolated);
    break;
  default:
    break;
  }
}

// Point and area wrecks are drawn; a line stages nothing. With a safety depth of 30 and no
// isolated danger, a point wreck charted at 12 m gets DANGER01, then any low-accuracy symbol, then
// its sounding. Without a charted depth WreckSymbol chooses and no figure is drawn.
void WRECKS05(CDrawingList& list, const CFeature& feature, const CSymbology&) {
  const SDangerDepth d = DangerDepth(list, feature, &WreckDefaultDepth);
  const SymbolPoint isolated = UDWHAZ05(list, feature, d.depth);
  const SymbolPoint low = LowAccuracySymbol(list, feature);
  if (feature.Geometry() == FG_Point) {
    if (isolated == SymbolPoint::QUESMRK1 && d.known) {
      list.AddSymbol(feature, d.depth <= DangerSafetyDepth(list) ? SymbolPoint::DANGER01 : SymbolPoint::DANGER02);
      DangerSymbolUnlessNone(list, feature, low);
      if (list.Pass().symbolsShown)
        DangerSoundingAt(list, feature, static_cast<const CFeature_Point&>(feature).Position(), d.depth);
      return;
    }
    list.AddSymbol(feature, isolated != SymbolPoint::QUESMRK1 ? isolated : WreckSymbol(feature));
    DangerSymbolUnlessNone(list, feature, low);
  } else if (feature.Geometry() == FG_Area) {
    WreckArea(list, feature, d, isolated, low);
  }
}

void SOUNDG03(CDrawingList& list, const CFeature& feature, const CSymbology&) {
  const geo::CGeoPix* view = list.Pass().view;
  // These checks hold for the whole feature, so a hidden group is dismissed before any of its
  // soundings is visited.
  if (feature.Geometry() != FG_Sounding || !view || !list.CurrentViewingGroupShown() || !list.Pass().symbolsShown)
    return;
  const CVector_Sounding* soundings = static_cast<const CFeature_Sounding&>(feature).Soundings();
  CVector_Sounding::CPointIterator it(*soundings, view->Extent());
  // Each point brings its own position and depth, while the quality marks come from the feature
  // and are the same for all its points.
  while (it.Next())
    DangerSoundingAt(list, feature, it.Current().position, it.Current().depth);
}

// Points and areas get one symbol, and that needs viewing group 31011 switched on. Lines are drawn
// edge by edge without asking for that group.
void QUAPOS01(CDrawingList& list, const CFeature& feature, const CSymbology&) {
  if (feature.Geometry() == FG_Line)
    LowAccuracyLine(list, feature);
  else if (feature.Geometry() == FG_Point)
    DangerSymbolUnlessNone(list, feature, LowAccuracySymbol(list, feature));
  else if (feature.Geometry() == FG_Area)
    DangerSymbolUnlessNone(list, feature, LowAccuracySymbol(list, feature));
}

} // namespace cs

} // namespace s57
