// An icon shown as a point symbol of the S-57 drawing list: draws the icon
// so that its pivot point lies on a device pixel, and reports the pixel
// rectangle it covers there for the drawing list's boxes and hit tests.
//
// The icon is a shared, read-only list of images in several sizes (the
// dialog framework's icon keeps such a list); the image closest to the
// drawing size is drawn, placed by its hot spot and scaled to that size.
#pragma once

#include <gdix/IconDraw.h>
#include <plat/gdi/Types.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace plat::gdi {
class Graphics;
}

namespace s57 {

class CIconSymbol {
public:
  using Icon = std::shared_ptr<const std::vector<gdix::CIconImage>>;

  CIconSymbol() = default;
  // pivotX, pivotY: the point of the drawn image, from its top-left corner,
  // that lies on the target pixel; width, height: the drawing size.
  CIconSymbol(Icon icon, int32_t pivotX, int32_t pivotY, int32_t width, int32_t height)
      : m_icon(std::move(icon)), m_pivotX(pivotX), m_pivotY(pivotY), m_width(width), m_height(height) {}

  // Draws the icon for the target pixel; nothing without an icon.
  void Draw(plat::gdi::Graphics& graphics, int32_t x, int32_t y) const;
  // The pixels the icon covers for the target pixel (left, top, right,
  // bottom); all 0 without an icon or without an image for the size.
  plat::gdi::RectL BoundingRect(int32_t x, int32_t y) const;

  const Icon& GetIcon() const { return m_icon; }
  int32_t PivotX() const { return m_pivotX; }
  int32_t PivotY() const { return m_pivotY; }
  int32_t Width() const { return m_width; }
  int32_t Height() const { return m_height; }

private:
  // Where the icon's hot spot goes: the pixel moved by half the drawing
  // size (rounded toward zero) less the pivot.
  plat::gdi::PointF Anchor(int32_t x, int32_t y) const;

  Icon m_icon;
  int32_t m_pivotX = 0;
  int32_t m_pivotY = 0;
  int32_t m_width = 0;
  int32_t m_height = 0;
};

} // namespace s57
