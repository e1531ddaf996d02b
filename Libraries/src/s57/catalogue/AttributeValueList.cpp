/*
 * Turns an attribute's list text into numbers and keeps a bit mask beside them, which answers
 * membership without a scan as long as every value is below 32.
 */
#include <s57/catalogue/AttributeValueList.h>

#include <cwchar>

#include <plat/MfcException.h>

namespace s57 {

CAttributeValueList& CAttributeValueList::Parse(const std::wstring& text) {
  m_allSmall = true;
  m_mask = 0;
  m_values.clear();
  const wchar_t* p = text.c_str();
  for (;;) {
    wchar_t* end = nullptr;
    const long value = std::wcstol(p, &end, 10);
    if (end != p) {
      m_values.push_back(static_cast<uint16_t>(value));
      if (value >= 0 && value < 32)
        m_mask |= 1u << value;
      else
        m_allSmall = false;
      p = end;
    }
    // The character after a number is skipped as a separator, whatever it is: "3,,17" gives 3 and
    // 17 with mask 0x20008, and "3-4" gives 3 and 4.
    if (*p == L'\0') break;
    ++p;
  }
  return *this;
}

bool CAttributeValueList::Contains(uint16_t value) const {
  if (m_allSmall) return value < 32 && (m_mask >> value & 1u) != 0;
  for (uint16_t v : m_values)
    if (v == value) return true;
  return false;
}

bool CAttributeValueList::CIterator::Next() {
  ++m_index;
  return m_index < static_cast<std::ptrdiff_t>(m_list.GetSize());
}

uint16_t CAttributeValueList::CIterator::Get() const {
  // Once Next has returned false the index is past the end, and Get throws.
  if (m_index < 0 || m_index >= static_cast<std::ptrdiff_t>(m_list.GetSize())) throw plat::mfc::CInvalidArgException();
  return m_list.m_values[static_cast<size_t>(m_index)];
}

} // namespace s57
