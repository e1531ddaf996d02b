/*
 * Steps through the soundings that lie inside a rectangle, with Next finding each match and
 * Current returning it.
 */
#include <s57/model/Vector_Sounding.h>

#include <plat/MfcException.h>

namespace s57 {

bool CVector_Sounding::CPointIterator::Next() {
  const auto& soundings = m_soundings.Soundings();
  const auto count = static_cast<std::ptrdiff_t>(soundings.size());
  while (m_index < count) {
    // Moving before testing leaves the previous match behind. At the end the index stays at count,
    // so further calls return false and Current throws.
    ++m_index;
    if (m_index < count && m_rect.Contains(soundings[static_cast<size_t>(m_index)].position)) return true;
  }
  return false;
}

const CVector_Sounding::SSounding& CVector_Sounding::CPointIterator::Current() const {
  const auto& soundings = m_soundings.Soundings();
  if (m_index < 0 || m_index >= static_cast<std::ptrdiff_t>(soundings.size())) throw plat::mfc::CInvalidArgException();
  return soundings[static_cast<size_t>(m_index)];
}

} // namespace s57
