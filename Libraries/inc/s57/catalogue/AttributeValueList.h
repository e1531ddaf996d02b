// The values of a list-type S-57 attribute (CATLIT, COLOUR, ...), parsed from
// the comma-separated text a feature stores. While every value is below 32,
// membership is one bit test, which the spatial index and the portrayal use
// on every light.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace s57 {

class CAttributeValueList {
public:
  CAttributeValueList() = default;
  explicit CAttributeValueList(const std::wstring& text) { Parse(text); }

  // Replaces the content by the numbers of the text. Any character that does
  // not start a number separates values ("1,5" and "1 5" both give 1 and 5);
  // values are kept as 16 bits, in text order, duplicates included. A
  // negative number keeps its 16-bit pattern and takes the list off the bit
  // test, so membership is asked of the values really held.
  CAttributeValueList& Parse(const std::wstring& text);

  bool Contains(uint16_t value) const;

  size_t GetSize() const { return m_values.size(); }
  uint16_t GetAt(size_t index) const { return m_values.at(index); }
  const std::vector<uint16_t>& Values() const { return m_values; }
  // True while every value is below 32 (the bit test answers Contains).
  bool AllSmall() const { return m_allSmall; }
  uint32_t Mask() const { return m_mask; }

  // Walks the values: Next first, then Get while Next is true.
  class CIterator {
  public:
    explicit CIterator(const CAttributeValueList& list) : m_list(list) {}
    bool Next();
    // Throws plat::mfc::CInvalidArgException outside the list.
    uint16_t Get() const;

  private:
    const CAttributeValueList& m_list;
    std::ptrdiff_t m_index = -1;
  };

private:
  std::vector<uint16_t> m_values;
  bool m_allSmall = true;
  uint32_t m_mask = 0;
};

// The list of the numbers of an attribute text (as CAttributeValueList::Parse).
inline CAttributeValueList ParseAttributeList(const std::wstring& text) { return CAttributeValueList(text); }

// Whether the two lists hold a value in common. While both lists are below
// 32 the masks answer; while one is, only the other's values below 32 can
// match its bits; otherwise the values are compared pair by pair.
bool ValueListIntersects(const CAttributeValueList& a, const CAttributeValueList& b);

// The target takes the source's values, flag and mask.
void ValueListAssign(CAttributeValueList& target, const CAttributeValueList& source);

} // namespace s57
