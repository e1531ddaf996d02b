/*
 * Walks the attributes of a feature's block by index. Next must have returned true before Code or
 * Value is read, as both throw an invalid-argument exception while the index lies outside the
 * block.
 */
#include <s57/model/Feature.h>

#include <plat/MfcException.h>

namespace s57 {

bool CFeature::CAttributeIterator::Next() {
  if (m_block->IsEmpty()) return false;
  const auto count = static_cast<std::ptrdiff_t>(m_block->Count());
  // The index stops at the count, so calling again after the end keeps returning false.
  if (m_index < count) ++m_index;
  return m_index < count;
}

int32_t CFeature::CAttributeIterator::Code() const {
  if (m_index < 0 || m_index >= static_cast<std::ptrdiff_t>(m_block->Count())) throw plat::mfc::CInvalidArgException();
  return m_block->CodeAt(static_cast<size_t>(m_index));
}

std::wstring CFeature::CAttributeIterator::Value() const {
  if (m_index < 0 || m_index >= static_cast<std::ptrdiff_t>(m_block->Count())) throw plat::mfc::CInvalidArgException();
  return m_block->ValueAt(static_cast<size_t>(m_index));
}

} // namespace s57
