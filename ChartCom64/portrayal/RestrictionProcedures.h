// RESARE04, RESTRN01, SLCONS04, TOPMAR01 (also run for TOPMAR02) and
// dismar01: restricted areas and restrictions, shoreline constructions,
// topmarks and inland distance marks. The choices they make are exposed
// for the tests; the procedures themselves are declared with the table
// (ConditionalProcedures.h).
#pragma once

#include "preslib/SymbolEnums.h"

#include <cstdint>

namespace s57 {

class CAttributeValueList;
class CFeature;

// The restriction symbol of a RESTRN list with RESTRN01's lists (S-52
// RESCSP).
SymbolPoint RestrictionSymbol(const CAttributeValueList& restrn);

// What RESARE04 draws for an area: the centred symbol, the line style its
// symbolised boundary takes, and whether its display priority becomes 6
// (otherwise the look-up entry's stays).
struct SRestrictedAreaSymbols {
  SymbolPoint symbol = SymbolPoint::RSRDEF51;
  SymbolLine boundary = SymbolLine::CTYARE51;
  bool priority6 = false;
};
SRestrictedAreaSymbols RestrictedAreaSymbols(const CFeature& feature);

// The condition of a shoreline construction (S-52 SLCONS step): 1 or 2 by
// CONDTN, 3 to 5 by CATSLC 6, 15, 16, 6 to 8 by WATLEV 2, 3, 4, else 0.
int32_t ShorelineCondition(const CFeature& feature);
// The line of an edge of that condition: LS style (0 solid, 1 dashed) and
// width, always in CSTLN.
struct SShorelineLine {
  int32_t style = 0;
  int32_t width = 2;
};
SShorelineLine ShorelineLine(int32_t condition);

// The topmark symbol of a TOPSHP value on a floating or a fixed aid.
SymbolPoint TopmarkSymbol(int32_t topshp, bool floating);

// The distance mark symbol of dismar01.
SymbolPoint DistanceMarkSymbol(const CFeature& feature);

} // namespace s57
