// What the light procedure shares with the light pages: the colour of a
// light's arcs, its flare symbol and the text of its orientation; and the
// names under which the light code asks for the description texts.
#pragma once

#include "portrayal/LightDescriptionText.h"
#include "preslib/SymbolEnums.h"

#include <cstdint>
#include <string>

namespace s57 {

class CAttributeValueList;

// LITRD for red, else LITGN for green, else LITYW for white, yellow or
// orange, else CHMGD.
int32_t LightArcColour(const CAttributeValueList& colours);
// The flare of the colours by the same order (LIGHTS11, 12, 13, LITDEF11),
// or the display-improvement variants (lights21, 22, 23, litdef21).
SymbolPoint FlareSymbol(const CAttributeValueList& colours, bool improvements);
// ORIENT as "045.3°"/"045.3 deg" with high precision, else "045°"/"045 deg".
std::wstring LightOrientationText(double orient, bool highPrecision, bool improvements);

inline std::wstring BuildLightDescription(const CAttributeValueList& c, int32_t l, const std::wstring& s, const CAttributeValueList& k, double p, double h, double r, const CAttributeValueList& t, int32_t hu, int32_t ru) { return LightDescription(c, l, s, k, p, h, r, t, hu, ru); }
inline std::wstring BuildFogSignalDescription(int32_t c, const std::wstring& s, double p, double h, double r, const CAttributeValueList& t, int32_t hu, int32_t ru) { return FogSignalDescription(c, s, p, h, r, t, hu, ru); }

} // namespace s57
