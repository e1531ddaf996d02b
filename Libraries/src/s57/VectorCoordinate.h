// Reading a signed 32-bit coordinate subfield (YCOO, XCOO, VE3D) of a
// vector record: binary in either byte order, exactly four bytes, or
// character data as a decimal integer after its leading blanks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <iso8211/Iso8211.h>
#include <s57/DataRecord.h>

namespace s57::detail {

inline bool ReadVectorCoordinate(const CDataRecord& record, std::string_view tag, uint32_t occurrence,
                                 const std::string& subfield, uint32_t group, int32_t& value) {
  const uint8_t* p = nullptr;
  uint32_t n = 0;
  int kind = 0;
  if (record.GetSubfieldData(p, n, kind, tag, occurrence, subfield, group) != iso8211::kStatusValid) return false;
  if (kind == iso8211::kKindBinaryLsbFirst || kind == iso8211::kKindBinaryMsbFirst) {
    if (n != 4) return false;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const uint8_t b = kind == iso8211::kKindBinaryLsbFirst ? p[3 - i] : p[i];
      v = v << 8 | b;
    }
    value = static_cast<int32_t>(v);
    return true;
  }
  if (kind != iso8211::kKindText) return false;
  std::string_view text(reinterpret_cast<const char*>(p), n);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (text.empty()) return false;
  return CDataRecord::ParseInt32Text(value, text) == iso8211::kStatusValid;
}

} // namespace s57::detail
