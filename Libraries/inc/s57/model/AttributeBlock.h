// The packed S-57 attributes of a feature or vector in a built cell: one
// block of 16-bit units holding the count, the (attribute code, offset) pairs
// and the values as zero-terminated UTF-16 texts. Built from the ATTF/NATF or
// ATTV fields of a record, looked up by code (the first pair of a code wins),
// appended to, dumped for logs and archived in the cell file, where its bytes
// are a contract between ImportEnc and the SDK.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace plat::mfc {
class CArchive;
}

namespace s57 {

class CAttributeValueList;
class CDataRecord;

using AttributePairs = std::vector<std::pair<uint16_t, std::wstring>>;

class CAttributeBlock {
public:
  CAttributeBlock() = default;

  // The ATTF then NATF pairs of a feature record / the ATTV pairs of a vector
  // record; a pair present without value is kept with an empty text.
  static CAttributeBlock FromFeatureRecord(const CDataRecord& record);
  static CAttributeBlock FromVectorRecord(const CDataRecord& record);

  // Replaces the block (none for no pairs). A block past 65535 units cannot
  // be addressed by its 16-bit offsets and is refused (env::CExceptionUser).
  void Assign(const AttributePairs& pairs);
  // Adds pairs after the existing ones; an existing code keeps its value
  // for look-ups.
  void Append(const AttributePairs& pairs);

  bool IsEmpty() const { return m_units.empty(); }
  size_t Count() const { return m_units.empty() ? 0 : m_units[0]; }
  AttributePairs Pairs() const;
  // The packed units (empty for no attributes).
  const std::vector<uint16_t>& Units() const { return m_units; }

  // The first value of a code; false and an empty text when absent. A
  // look-up never reads past the block or a value's terminator: an entry
  // whose offset leads outside its block answers as absent.
  bool Find(uint16_t code, std::wstring& value) const;
  bool Has(uint16_t code) const;
  // The value as a decimal 32-bit integer / unsigned integer (stored as its
  // bit pattern) / real, read as the C library's wide conversions read it in
  // the "C" locale: leading white space skipped, "." the decimal point
  // whatever the user's locale, out-of-range integers saturated. True only
  // when something was converted and nothing but blanks (U+0020) follows;
  // the converted value is delivered whenever the attribute exists, and the
  // output is left alone when it does not.
  bool GetInt(uint16_t code, int32_t& value) const;
  bool GetUnsigned(uint16_t code, int32_t& value) const;
  bool GetDouble(uint16_t code, double& value) const;
  // The code and the value of entry i (0 <= i < Count()); an entry whose
  // value lies outside the block gives an empty text.
  uint16_t CodeAt(size_t i) const { return m_units.at(1 + 2 * i); }
  std::wstring ValueAt(size_t i) const;
  // Sets the list from the value when the attribute exists.
  bool GetList(uint16_t code, CAttributeValueList& list) const;

  // One line per pair: indent, acronym, " (", name, ") = ", value; with flag
  // 0x02 or 0x20 the value check's result follows.
  void Dump(std::wostream& out, int indent, uint32_t flags) const;

  friend bool operator==(const CAttributeBlock& a, const CAttributeBlock& b) { return a.m_units == b.m_units; }

private:
  // The value of entry i as [begin, end) before its terminator; false when
  // the entry's offset or the value's terminator lies outside the block.
  bool ValueUnits(size_t i, const uint16_t*& begin, const uint16_t*& end) const;
  // The first entry of a code, -1 when there is none.
  std::ptrdiff_t FindEntry(uint16_t code) const;
  std::vector<uint16_t> m_units;
};

// The archived form: int32 length in bytes (0 for none), then a format byte
// (1 UTF-16, 0 the older 8-bit form, which is read only) and the block.
// Lengths and offsets read are checked against the bytes really there: a
// forged length ends in CArchiveException endOfFile, a damaged block in
// CArchiveException genericException.
void WriteAttributeBlock(plat::mfc::CArchive& ar, const CAttributeBlock& block);
void ReadAttributeBlock(plat::mfc::CArchive& ar, CAttributeBlock& block);

} // namespace s57
