// Restricted areas and restrictions, shoreline constructions, topmarks and
// inland distance marks.
#include "portrayal/RestrictionProcedures.h"

#include "portrayal/ChartDisplaySettings.h"
#include "portrayal/ConditionalProcedures.h"
#include "portrayal/ConditionalSubProcedures.h"
#include "portrayal/DrawingList.h"
#include "preslib/StaticTables.h"
#include "senc/ColourTokenTable.h"

#include <geo/GeoPix.h>
#include <s57/catalogue/AttributeValueList.h>
#include <s57/model/Feature.h>
#include <s57/model/FeatureGeometry.h>
#include <s57/model/Vector_Edge.h>

#include <algorithm>
#include <array>
#include <initializer_list>

namespace s57 {

namespace {

// The procedures for restricted areas, shoreline constructions, topmarks and distance marks each
// choose a symbol or line from a feature's attributes and then add it to the drawing list. The
// choosing functions take only attribute values or the feature and draw nothing; the procedures in
// cs check geometry, set the priority where needed and do the drawing. Most choices are first
// match wins, either down a chain of tests or through a constant table, so the order of branches
// and shoreline rules carries meaning.
constexpr uint16_t kResAttrCatdis = 21;
constexpr uint16_t kResAttrCatrea = 56;
constexpr uint16_t kResAttrCatslc = 60;
constexpr uint16_t kResAttrCondtn = 81;
constexpr uint16_t kResAttrQuapos = 402;
constexpr uint16_t kResAttrRestrn = 131;
constexpr uint16_t kResAttrTopshp = 171;
constexpr uint16_t kResAttrWatlev = 187;
constexpr int32_t kResLineSolid = 0, kResLineDash = 1;
constexpr int32_t kResRestrictedPriority = 6;
// Producers whose distance marks take the lower-case symbols.
constexpr uint16_t kResInlandAgencyFirst = 550, kResInlandAgencyLast = 559;

// One row of the topmark table: the TOPSHP values it holds (0 ends the
// list) and the symbols on a floating and on a fixed aid.
struct STopmarkRow {
  std::array<int32_t, 4> shapes;
  SymbolPoint floating, fixed;
};
// No TOPSHP value stands in two rows, so the order of the rows does not matter. A value in none of
// them, such as 17, gets the default topmark of TopmarkSymbol.
constexpr std::array<STopmarkRow, 17> kResTopmarks = {{
    {{1, 24, 29, 0}, SymbolPoint::TOPMAR02, SymbolPoint::TOPMAR22},
    {{2, 25, 0, 0}, SymbolPoint::TOPMAR04, SymbolPoint::TOPMAR24},
    {{3, 18, 26, 32}, SymbolPoint::TOPMAR10, SymbolPoint::TOPMAR30},
    {{4, 0, 0, 0}, SymbolPoint::TOPMAR12, SymbolPoint::TOPMAR32},
    {{5, 19, 21, 0}, SymbolPoint::TOPMAR13, SymbolPoint::TOPMAR33},
    {{6, 20, 22, 23}, SymbolPoint::TOPMAR14, SymbolPoint::TOPMAR34},
    {{12, 31, 0, 0}, SymbolPoint::TOPMAR14, SymbolPoint::TOPMAR14},
    {{7, 0, 0, 0}, SymbolPoint::TOPMAR65, SymbolPoint::TOPMAR85},
    {{8, 27, 30, 0}, SymbolPoint::TOPMAR17, SymbolPoint::TOPMAR86},
    {{9, 0, 0, 0}, SymbolPoint::TOPMAR16, SymbolPoint::TOPMAR36},
    {{10, 0, 0, 0}, SymbolPoint::TOPMAR08, SymbolPoint::TOPMAR28},
    {{11, 0, 0, 0}, SymbolPoint::TOPMAR07, SymbolPoint::TOPMAR27},
    {{13, 0, 0, 0}, SymbolPoint::TOPMAR05, SymbolPoint::TOPMAR25},
    {{14, 0, 0, 0}, SymbolPoint::TOPMAR06, SymbolPoint::TOPMAR26},
    {{15, 0, 0, 0}, SymbolPoint::TMARDEF2, SymbolPoint::TOPMAR88},
    {{16, 0, 0, 0}, SymbolPoint::TMARDEF2, SymbolPoint::TOPMAR87},
    {{28, 0, 0, 0}, SymbolPoint::TOPMAR18, SymbolPoint::TOPMAR89},
}};

// The condition of a shoreline construction by the first attribute that
// has one of its values: CONDTN, then CATSLC, then WATLEV.
struct SShorelineRule {
  // A rule matches when the attribute is present and equals the value; the condition is the number
  // ShorelineLine takes.
  uint16_t attribute;
  int32_t value;
  int32_t condition;
};
// The order is the precedence. With CONDTN 2 and CATSLC 6 the second row matches first and the
// condition is 2, so the CATSLC row is never reached.
constexpr std::array<SShorelineRule, 8> kResShorelineRules = {{
    {kResAttrCondtn, 1, 1},
    {kResAttrCondtn, 2, 2},
    {kResAttrCatslc, 6, 3},
    {kResAttrCatslc, 15, 4},
    {kResAttrCatslc, 16, 5},
    {kResAttrWatlev, 2, 6},
    {kResAttrWatlev, 3, 7},
    {kResAttrWatlev, 4, 8},
}};

bool ResIntersects(const CAttributeValueList& a, const CAttributeValueList& b) {
  return ValueListIntersects(a, b);
}

// The area's boundary: the symbolised line style when the settings ask for
// symbolised boundaries, otherwise LS(DASH, 2, CHMGD).
void ResBoundary(CDrawingList& list, const CFeature& feature, SymbolLine style) {
  // Missing settings count as a wish for symbolised boundaries. The style passed in matters only
  // on that path; the dashed line is the same for every kind of restriction.
  const CChartDisplaySettings* settings = list.Pass().settings;
  if (!settings || settings->SymbolisedAreaBoundaries)
    list.AddFeatureComplexLines(feature, style);
  else
    list.AddFeatureLines(feature, kResLineDash, 2, ColourTokenFromName(L"CHMGD"));
}

// The symbol of RESARE04's steps 2 to 4 for a restriction of one kind.
SymbolPoint ResKindSymbol(bool other, bool restrictedCatrea, bool information, SymbolPoint strong,
                          SymbolPoint informed, SymbolPoint plain) {
  // The strong symbol outranks the informed one: an area with both a further restriction and
  // information gets the strong symbol, and the information does not show.
  if (other || restrictedCatrea)
    return strong;
  return information ? informed : plain;
}

} // namespace

// The kinds are tried in the order entry, anchoring, fishing, other, and the first that matches
// decides the symbol family. A list that hits both the entry and the fishing values gets an ENTRES
// symbol; the fishing value can only affect which variant, through the entryOther list.
SymbolPoint RestrictionSymbol(const CAttributeValueList& restrn) {
  const SProcedureValueLists::SRestrictions& lists = ProcedureValueLists().restrictionSymbol;
  // Found once up front because each branch below uses it, as the second choice after a further
  // restriction or as the last distinction.
  const bool information = ResIntersects(restrn, lists.information);
  if (ResIntersects(restrn, lists.entry))
    return ResIntersects(restrn, lists.entryOther) ? SymbolPoint::ENTRES61
           : information                           ? SymbolPoint::ENTRES71
                                                   : SymbolPoint::ENTRES51;
  if (ResIntersects(restrn, lists.anchoring))
    return ResIntersects(restrn, lists.anchoringOther) ? SymbolPoint::ACHRES61
           : information                               ? SymbolPoint::ACHRES71
                                                       : SymbolPoint::ACHRES51;
  if (ResIntersects(restrn, lists.fishing))
    return ResIntersects(restrn, lists.otherRestriction) ? SymbolPoint::FSHRES61
           : information                                 ? SymbolPoint::FSHRES71
                                                         : SymbolPoint::FSHRES51;
  if (ResIntersects(restrn, lists.otherRestriction))
    return information ? SymbolPoint::CTYARE71 : SymbolPoint::CTYARE51;
  // No kind of restriction matched, so information alone decides between the information symbol
  // and the default.
  return information ? SymbolPoint::INFARE51 : SymbolPoint::RSRDEF51;
}

// Works from RESTRN and CATREA together and uses its own value lists, not those of
// RestrictionSymbol, so a change to one set does not carry over to the other. Fields that a path
// does not assign keep the defaults of the result type.
SRestrictedAreaSymbols RestrictedAreaSymbols(const CFeature& feature) {
  const SProcedureValueLists::SRestrictedArea& lists = ProcedureValueLists().restrictedArea;
  CAttributeValueList restrn, catrea;
  // An attribute that is present but holds no values is treated as absent, here and for CATREA.
  const bool hasRestrn = feature.GetAttributeList(kResAttrRestrn, restrn) && restrn.GetSize() != 0;
  const bool hasCatrea = feature.GetAttributeList(kResAttrCatrea, catrea) && catrea.GetSize() != 0;
  const bool restrictedCatrea = hasCatrea && ResIntersects(catrea, lists.restrictedCatrea);
  const bool cautionCatrea = hasCatrea && ResIntersects(catrea, lists.cautionCatrea);
  SRestrictedAreaSymbols out;
  // Without RESTRN the category alone chooses the symbol. This path assigns neither boundary nor
  // priority6. A category in both lists gives CTYARE71, one in the caution list alone INFARE51.
  if (!hasRestrn) {
    if (restrictedCatrea)
      out.symbol = cautionCatrea ? SymbolPoint::CTYARE71 : SymbolPoint::CTYARE51;
    else
      out.symbol = cautionCatrea ? SymbolPoint::INFARE51 : SymbolPoint::RSRDEF51;
    return out;
  }
  // A cautionary category counts as information for the four kinds of restriction, even when
  // RESTRN itself holds no such value.
  const bool information = ResIntersects(restrn, lists.information) || cautionCatrea;
  // Set for all kinds at once; the last branch, where no kind matched, takes it back.
  out.priority6 = true;
  // One branch sets both symbol and boundary, which keeps the two of the same kind. If entry and
  // anchoring both match, both come from entry.
  if (ResIntersects(restrn, lists.entry)) {
    out.symbol = ResKindSymbol(ResIntersects(restrn, lists.entryOther), restrictedCatrea, information,
                               SymbolPoint::ENTRES61, SymbolPoint::ENTRES71, SymbolPoint::ENTRES51);
    out.boundary = SymbolLine::ENTRES51;
  } else if (ResIntersects(restrn, lists.anchoring)) {
    out.symbol = ResKindSymbol(ResIntersects(restrn, lists.anchoringOther), restrictedCatrea, information,
                               SymbolPoint::ACHRES61, SymbolPoint::ACHRES71, SymbolPoint::ACHRES51);
    out.boundary = SymbolLine::ACHRES51;
  } else if (ResIntersects(restrn, lists.fishing)) {
    out.symbol = ResKindSymbol(ResIntersects(restrn, lists.fishingOther), restrictedCatrea, information,
                               SymbolPoint::FSHRES61, SymbolPoint::FSHRES71, SymbolPoint::FSHRES51);
    out.boundary = SymbolLine::FSHRES51;
  } else if (ResIntersects(restrn, lists.otherRestriction)) {
    // The category needs no test here, since a restricted one would not alter the result. The
    // boundary is not assigned in this branch.
    out.symbol = information ? SymbolPoint::CTYARE71 : SymbolPoint::CTYARE51;
  } else {
    // Only RESTRN is asked, not the wider flag above, so a cautionary category does not turn the
    // default symbol into the information one.
    out.symbol = ResIntersects(restrn, lists.information) ? SymbolPoint::INFARE51 : SymbolPoint::RSRDEF51;
    out.priority6 = false;
  }
  return out;
}

int32_t ShorelineCondition(const CFeature& feature) {
  for (const SShorelineRule& rule : kResShorelineRules) {
    int32_t value = 0;
    if (feature.GetAttributeInt(rule.attribute, value) && value == rule.value)
      return rule.condition;
  }
  // 0 stands for no matching rule and leads to the default line in ShorelineLine.
  return 0;
}

SShorelineLine ShorelineLine(int32_t condition) {
  switch (condition) {
  case 1:
  case 2:
    return {kResLineDash, 1};
  case 3:
  case 4:
  case 5:
    return {kResLineSolid, 4};
  case 7:
  case 8:
    return {kResLineDash, 2};
  // Takes condition 6 as well as 0, so WATLEV 2 draws the same solid line as a construction
  // without any condition.
  default:
    return {kResLineSolid, 2};
  }
}

SymbolPoint TopmarkSymbol(int32_t topshp, bool floating) {
  for (const STopmarkRow& row : kResTopmarks)
    if (std::find(row.shapes.begin(), row.shapes.end(), topshp) != row.shapes.end() && topshp != 0)
      return floating ? row.floating : row.fixed;
  return floating ? SymbolPoint::TMARDEF2 : SymbolPoint::TMARDEF1;
}

SymbolPoint DistanceMarkSymbol(const CFeature& feature) {
  int32_t catdis = 0;
  // A missing CATDIS is treated like any value other than 1.
  const bool kilometre = feature.GetAttributeInt(kResAttrCatdis, catdis) && catdis == 1;
  const uint16_t agency = feature.Foid().agen;
  // Both ends belong to the range: agencies 550 and 559 take the lower-case symbols, 560 does not.
  if (agency >= kResInlandAgencyFirst && agency <= kResInlandAgencyLast)
    return kilometre ? SymbolPoint::dismar14 : SymbolPoint::dismar13;
  return kilometre ? SymbolPoint::DISMAR04 : SymbolPoint::DISMAR03;
}

namespace cs {

void RESTRN01(CDrawingList& list, const CFeature& feature, const CSymbology&) {
  CAttributeValueList restrn;
  if (feature.GetAttributeList(kResAttrRestrn, restrn) && restrn.GetSize() != 0)
    list.AddSymbol(feature, RestrictionSymbol(restrn));
}

void RESARE04(CDrawingList& list, const CFeature& feature, const CSymbology&) {
  if (feature.Geometry() != FG_Area)
    return;
  const SRestrictedAreaSymbols symbols = RestrictedAreaSymbols(feature);
  // The priority is changed before the boundary and the symbol are added; without a matched kind
  // of restriction it stays as it was.
  if (symbols.priority6)
    list.SetCurrentPriority(kResRestrictedPriority);
  ResBoundary(list, feature, symbols.boundary);
  list.AddSymbol(feature, symbols.symbol);
}

void SLCONS04(CDrawingList& list, const CFeature& feature, const CSymbology&) {
  if (feature.Geometry() == FG_Point) {
    const SymbolPoint symbol = LowAccuracySymbol(list, feature);
    // A point shows only the low accuracy mark. Any other result of LowAccuracySymbol draws
    // nothing, and the line rules below do not apply to points.
    if (symbol == SymbolPoint::LOWACC01)
      list.AddSymbol(feature, symbol);
    return;
  }
  const geo::CGeoPix* view = list.Pass().view;
  // The edge iterators below need the view's extent, so nothing can be drawn without a view. The
  // geometry test also makes the casts below valid.
  if (!view || (feature.Geometry() != FG_Line && feature.Geometry() != FG_Area))
    return;
  // Line style and width are chosen once for the feature, while position quality is tested edge by
  // edge, so one construction can mix both looks.
  const SShorelineLine line = ShorelineLine(ShorelineCondition(feature));
  const int32_t cstln = ColourTokenFromName(L"CSTLN");
  const auto style = [&](const CVector_Edge* edge, int mask, bool forward) {
    if (!edge || mask == 1)
      return;
    const uint8_t direction = forward ? 1 : 0;
    int32_t quapos = 0;
    // A poor position replaces the condition's line instead of adding to it: an edge with QUAPOS 4
    // gets LOWACC21 whatever the condition. A missing QUAPOS, or 1, 10 or 11, keeps the plain
    // line.
    if (edge->Attributes().GetInt(kResAttrQuapos, quapos) && quapos != 1 && quapos != 10 && quapos != 11)
      list.AddEdgeComplexLine(*edge, SymbolLine::LOWACC21, direction);
    else
      list.AddEdgeLine(*edge, line.style, line.width, cstln, direction);
  };
  if (feature.Geometry() == FG_Line) {
    CFeature_Line::CEdgeIterator it(static_cast<const CFeature_Line&>(feature), true, view->Extent());
    while (it.Next())
      style(it.Get(), it.Mask(), it.IsForward());
  } else {
    CFeature_Area::CEdgeIterator it(static_cast<const CFeature_Area&>(feature), true, view->Extent());
    // Usage 3, a boundary cut off at the data limit in S-57, is passed as mask 1 so that the edge
    // is skipped; it is no real shoreline.
    while (it.Next())
      style(it.Get(), it.Usage() == 3 ? 1 : it.Mask(), it.IsForward());
  }
}

void TOPMAR01(CDrawingList& list, const CFeature& feature, const CSymbology&) {
  int32_t topshp = 0;
  // A missing TOPSHP gives the question mark, whereas one that is present but not in the table
  // gives a default topmark.
  if (!feature.GetAttributeInt(kResAttrTopshp, topshp)) {
    list.AddSymbol(feature, SymbolPoint::QUESMRK1);
    return;
  }
  list.AddSymbol(feature, TopmarkSymbol(topshp, CDrawingList::IsFloatingStructureAtPoint(feature)));
}

void dismar01(CDrawingList& list, const CFeature& feature, const CSymbology&) {
  list.AddSymbol(feature, DistanceMarkSymbol(feature));
}

} // namespace cs

} // namespace s57
