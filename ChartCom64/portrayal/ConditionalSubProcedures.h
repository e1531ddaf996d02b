// What the conditional procedures share: the depth text of an edge, the
// display state a procedure sets, the isolated-danger symbol, the
// low-accuracy tests and the symbols and numbers of soundings and contour
// labels. The depths of features themselves are those of senc/FeatureDepth.h.
#pragma once

#include "portrayal/DrawingList.h"
#include "preslib/SymbolEnums.h"
#include "senc/FeatureDepth.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace s57 {

class CFeature;
class CVector_Edge;

// The depth text the cell builder stores on an edge ("depedg"): the edge's
// own contour value (V), the depths on its sides A and B, and its flags.
// Unknown values are kUnknownDepth.
struct SEdgeDepthInfo {
  double contour = 0.0;
  double sideA = 0.0;
  double sideB = 0.0;
  bool openWater = false; // W: the unknown side is water (D clears it)
  bool flagX = false;
  bool flagL = false;
  bool flagP = false;
  bool flagS = false;
};

// Reads a depth text: digits, '-' and '.' build a number that the letter
// after it stores (V, A, B; a V of exactly 1000000 is unknown); v, a and b
// make that value unknown; D and W clear and set the open-water flag; X, l,
// p and s set their flags. Any other character drops the number being read.
SEdgeDepthInfo ParseEdgeDepthInfo(std::wstring_view text);
// The edge's depth text read; none when the edge has none.
std::optional<SEdgeDepthInfo> EdgeDepthInfo(const CVector_Edge& edge);

// The display state of a procedure (what it does not set keeps its value):
// priority, over radar, viewing group, and no scale minimum.
inline constexpr int32_t kNoScaleMinimum = -1;
void SetDisplayState(CDrawingList& list, int32_t priority, bool overRadar, int32_t viewingGroup);

// The isolated-danger symbol of a danger of that depth (S-52 UDWHAZ05), its
// display state set by the hazard class against the safety contour;
// QUESMRK1 when nothing is to be drawn.
SymbolPoint UDWHAZ05(CDrawingList& list, const CFeature& feature, double depth);

// Whether the position of the feature is of low accuracy (QUAPOS 2 to 9 on
// its point, any edge of a line, any boundary edge of an area but those
// truncated by the data limit, or its sounding vector). With a rectangle,
// only the edges meeting it count.
bool HasLowAccuracyPosition(const CFeature& feature, const pvc::CGeoRect* within = nullptr);
// LOWACC01 when viewing group 31011 is on and the position is of low
// accuracy; otherwise QUESMRK1 (none).
SymbolPoint LowAccuracySymbol(const CDrawingList& list, const CFeature& feature);
// The lines of a line feature's edges in view: LC(LOWACC21) on an edge of
// low accuracy; otherwise a radar-conspicuous coastline's double line, or
// LS(SOLD, 1, CSTLN).
void LowAccuracyLine(CDrawingList& list, const CFeature& feature);

// The symbols of a sounding in the S-52 metres form (S-52 SNDFRM04): the
// quality marks, the drying mark and the digits, shallow or deep by the
// safety depth.
std::vector<SymbolPoint> SoundingSymbols(const CDrawingList& list, const CFeature& feature, double depth);
// The same sounding as a number in another depth unit.
CDrawingList::SNumberLayout SoundingNumber(const CDrawingList& list, const CFeature& feature, int32_t unit,
                                           double depth);

// The label of a contour of that value in metres as SAFCON symbols; none
// outside 0 to 99999.0.
std::vector<SymbolPoint> ContourLabelSymbols(double value);
// The same label as an outlined number in the unit.
CDrawingList::SNumberLayout ContourLabelNumber(int32_t unit, double value);

} // namespace s57
