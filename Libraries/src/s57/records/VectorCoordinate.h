// Reading a signed 32-bit coordinate subfield (YCOO, XCOO, VE3D) of a
// vector record: binary in either byte order, exactly four bytes, or
// character data as a decimal integer after its leading blanks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <iso8211/Iso8211.h>
#include <s57/records/DataRecord.h>

namespace s57::detail {

inline bool ReadVectorCoordinate(const iso8211::CDataRecord::CSubfieldCursor& cursor, uint32_t group,
                                 int32_t& value) {
  const uint8_t* p = nullptr;
  uint32_t n = 0;
  int kind = 0;
  if (cursor.Get(p, n, kind, group) != iso8211::kStatusValid) return false;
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

inline bool ReadVectorCoordinate(const CDataRecord& record, std::string_view tag, uint32_t occurrence,
                                 std::string_view subfield, uint32_t group, int32_t& value) {
  return ReadVectorCoordinate(iso8211::CDataRecord::CSubfieldCursor(record, tag, occurrence, subfield), group, value);
}

// N coordinate subfields of one field, read group by group as a field
// iterator walks it; the subfields are found again only when the walk
// reaches another occurrence of the field.
template <size_t N>
class CCoordinateColumns {
public:
  CCoordinateColumns(const CDataRecord& record, std::string_view tag, const std::array<const char*, N>& names)
      : m_record(record), m_tag(tag), m_names(names) {}

  // The values of the iterator's current group, in the order of the names,
  // up to the first that cannot be read; false then.
  bool Read(const CFieldIterator& it, std::array<int32_t, N>& values) {
    if (!m_located || it.GetOccurrence() != m_occurrence) {
      for (size_t i = 0; i < N; ++i)
        m_cursors[i] = iso8211::CDataRecord::CSubfieldCursor(m_record, m_tag, it.GetOccurrence(), m_names[i]);
      m_occurrence = it.GetOccurrence();
      m_located = true;
    }
    for (size_t i = 0; i < N; ++i)
      if (!ReadVectorCoordinate(m_cursors[i], it.GetGroup(), values[i])) return false;
    return true;
  }

private:
  const CDataRecord& m_record;
  std::string_view m_tag;
  std::array<const char*, N> m_names;
  std::array<iso8211::CDataRecord::CSubfieldCursor, N> m_cursors;
  uint32_t m_occurrence = 0;
  bool m_located = false;
};

} // namespace s57::detail
