/*
 * Both functions format a datum code through the attribute catalogue.
 */
#include "senc/VerticalDatumText.h"

namespace s57 {

std::wstring VerticalDatumText(uint8_t datum) {
  std::wstring text;
  VerticalDatumText(datum, text);
  return text;
}

std::wstring VerdatText(uint8_t datum) {
  std::wstring text;
  // Any status but FS_Done discards the text.
  return CAttribute::FormatValue(AttributeCode(185), std::to_wstring(datum), text) == FS_Done ? text : std::wstring();
}

} // namespace s57
