// The table of the conditional procedures and the drawing list's dispatch
// through it.
#include "portrayal/ConditionalProcedures.h"

#include "portrayal/DrawingList.h"

#include <array>

namespace s57 {

namespace {

// By procedure number. The mariners' procedures (0, 4, 7, 8, 17, 18) never
// reach the table; TOPMAR02 (16) runs as TOPMAR01. A procedure joins the
// portrayal by its name in place of the null here.
constexpr std::array<ConditionalProcedure, kConditionalProcedureCount> kConditionalProcedures = {
    nullptr,       // 0 CLRLIN01
    cs::DATCVR03,  // 1
    cs::DEPARE03,  // 2
    cs::DEPCNT03,  // 3
    nullptr,       // 4 LEGLIN01
    cs::LIGHTS06,  // 5
    cs::OBSTRN07,  // 6
    nullptr,       // 7 OWNSHP02
    nullptr,       // 8 PASTRK01
    cs::QUAPOS01,  // 9
    cs::RESARE04,  // 10
    cs::RESTRN01,  // 11
    cs::SLCONS04,  // 12
    cs::SOUNDG03,  // 13
    cs::SYMINS02,  // 14
    cs::TOPMAR01,  // 15
    cs::TOPMAR01,  // 16 TOPMAR02
    nullptr,       // 17 VESSEL02
    nullptr,       // 18 VRMEBL02
    cs::WRECKS05,  // 19
    cs::aio___01,  // 20
    cs::sdd___01,  // 21
    cs::dismar01,  // 22
};

} // namespace

ConditionalProcedure FindConditionalProcedure(int32_t number) {
  if (number < 0 || number >= kConditionalProcedureCount)
    return nullptr;
  return kConditionalProcedures[size_t(number)];
}

void CDrawingList::RunProcedure(int32_t number, const CFeature& feature, const CSymbology& symbology) {
  if (const ConditionalProcedure procedure = FindConditionalProcedure(number))
    procedure(*this, feature, symbology);
}

} // namespace s57
