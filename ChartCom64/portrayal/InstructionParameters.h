// How the instruction handlers read a parameter of a parsed instruction:
// the feature's value of the attribute the parameter names wins, then the
// parameter's literal; with neither the parameter is unresolved (false).
#pragma once

#include "preslib/Symbology.h"
#include "senc/ColourTokenTable.h"

#include <s57/model/Feature.h>

#include <cstdint>
#include <string>

namespace s57::instruction_parameters {

inline bool AttributeCodeOf(const CSymbology::SParameter& p, uint16_t& code) {
  if (!p.bound || p.attribute <= 0 || p.attribute > 0xFFFF)
    return false;
  code = uint16_t(p.attribute);
  return true;
}

// The text of the attribute the parameter names, when the feature has it.
inline bool BoundText(const CFeature& feature, const CSymbology::SParameter& p, std::wstring& text) {
  uint16_t code = 0;
  return AttributeCodeOf(p, code) && feature.FindAttribute(code, text);
}

inline bool Integer(const CFeature& feature, const CSymbology::SParameter& p, int32_t& value) {
  uint16_t code = 0;
  if (AttributeCodeOf(p, code) && feature.GetAttributeInt(code, value))
    return true;
  if (!p.hasValue)
    return false;
  value = p.integer;
  return true;
}

inline bool Text(const CFeature& feature, const CSymbology::SParameter& p, std::wstring& value) {
  if (BoundText(feature, p, value))
    return true;
  if (!p.hasValue)
    return false;
  value = p.text;
  return true;
}

// An attribute's text is looked up as a colour token (-1 for a name that is
// none).
inline bool Colour(const CFeature& feature, const CSymbology::SParameter& p, int32_t& colour) {
  std::wstring text;
  if (BoundText(feature, p, text)) {
    colour = ColourTokenFromName(text);
    return true;
  }
  if (!p.hasValue)
    return false;
  colour = p.integer;
  return true;
}

} // namespace s57::instruction_parameters
