/*
 * Converts a target pixel to the icon's anchor, which Draw and BoundingRect share so that the
 * reported box matches the drawn icon.
 */
#include "senc/IconSymbol.h"

#include <plat/gdi/Graphics.h>

namespace s57 {

plat::gdi::PointF CIconSymbol::Anchor(int32_t x, int32_t y) const {
  // In 64 bits, so that no pivot or pixel far off the surface overflows.
  const int64_t ax = int64_t{x} + (int64_t{m_width / 2} - m_pivotX);
  // For y 100, height 33 and pivot 10 the anchor is 100 + (16 - 10) = 106.
  const int64_t ay = int64_t{y} + (int64_t{m_height / 2} - m_pivotY);
  return plat::gdi::PointF{static_cast<float>(ax), static_cast<float>(ay)};
}

void CIconSymbol::Draw(plat::gdi::Graphics& graphics, int32_t x, int32_t y) const {
  if (!m_icon) return;
  gdix::DrawIconAt(graphics, *m_icon, Anchor(x, y), plat::gdi::Size{m_width, m_height}, false);
}

plat::gdi::RectL CIconSymbol::BoundingRect(int32_t x, int32_t y) const {
  if (!m_icon) return plat::gdi::RectL{};
  return gdix::GetIconDrawRect(*m_icon, Anchor(x, y), plat::gdi::Size{m_width, m_height});
}

} // namespace s57
