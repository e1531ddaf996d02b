// The conditional symbology procedures of the portrayal: the table that
// maps a procedure number (the position of its name among the conditional
// procedure names) to the procedure that runs for it, and the procedures
// themselves. A procedure reads the feature, the display settings and the
// pass state of the drawing list, sets the display state under which the
// following draw objects are filed and stages them through the list's
// builders.
//
// A procedure joins the portrayal by its entry in the table
// (ConditionalProcedures.cpp); until then its CS adds nothing.
#pragma once

#include "preslib/ProcedureNames.h"

#include <cstdint>

namespace s57 {

class CDrawingList;
class CFeature;
class CSymbology;

using ConditionalProcedure = void (*)(CDrawingList& list, const CFeature& feature, const CSymbology& symbology);

// The procedure of the number; null for the numbers the list hands to its
// mariners' procedures, those outside the table and those not yet part of
// the portrayal.
ConditionalProcedure FindConditionalProcedure(int32_t number);

namespace cs {

// Data coverage and compilation-scale areas (DepthProcedures.cpp).
void DATCVR03(CDrawingList& list, const CFeature& feature, const CSymbology& symbology);
// Depth and dredged areas: the depth-zone shading and the safety contour.
void DEPARE03(CDrawingList& list, const CFeature& feature, const CSymbology& symbology);
// Depth contours with their labels.
void DEPCNT03(CDrawingList& list, const CFeature& feature, const CSymbology& symbology);

// The procedures of the lights, the dangers and soundings, and the
// restrictions, shoreline constructions, topmarks and overlays, each defined
// by the unit that adds it to the table.
void LIGHTS06(CDrawingList& list, const CFeature& feature, const CSymbology& symbology);
void OBSTRN07(CDrawingList& list, const CFeature& feature, const CSymbology& symbology);
void QUAPOS01(CDrawingList& list, const CFeature& feature, const CSymbology& symbology);
void RESARE04(CDrawingList& list, const CFeature& feature, const CSymbology& symbology);
void RESTRN01(CDrawingList& list, const CFeature& feature, const CSymbology& symbology);
void SLCONS04(CDrawingList& list, const CFeature& feature, const CSymbology& symbology);
void SOUNDG03(CDrawingList& list, const CFeature& feature, const CSymbology& symbology);
void SYMINS02(CDrawingList& list, const CFeature& feature, const CSymbology& symbology);
void TOPMAR01(CDrawingList& list, const CFeature& feature, const CSymbology& symbology);
void WRECKS05(CDrawingList& list, const CFeature& feature, const CSymbology& symbology);
void aio___01(CDrawingList& list, const CFeature& feature, const CSymbology& symbology);
void sdd___01(CDrawingList& list, const CFeature& feature, const CSymbology& symbology);
void dismar01(CDrawingList& list, const CFeature& feature, const CSymbology& symbology);

} // namespace cs

} // namespace s57
