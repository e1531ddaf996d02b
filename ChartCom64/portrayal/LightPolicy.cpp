/*
 * Wraps the text of DescribeLight as a single pair, and turns a rhythm text into a picture by
 * measuring the diagram first and then drawing it into a bitmap made to that size.
 */
#include "portrayal/LightPolicy.h"

#include "portrayal/LightHelpers.h"
#include "portrayal/LightTimeLineDiagram.h"

#include <gdix/DibSectionBitmap.h>

#include <plat/gdi/Bitmap.h>
#include <plat/gdi/DeviceContext.h>

namespace s57 {

namespace {

// The screen's depth: the memory contexts of the SDK are 32-bit images.
constexpr int kScreenBitsPerPixel = 32;

}  // namespace

CLightPolicy::TextPairs CLightPolicy::Descriptions(const CFeature& feature) const {
  return TextPairs{{DescribeLight(feature), std::wstring()}};
}

bool CLightPolicy::DrawDiagram(CDibSectionBitmap& bitmap, const std::wstring& light, uint32_t background) const {
  CLightTimeLineDiagram diagram(kDiagramWidth, false, false, -1);
  diagram.SetText(light);
  diagram.SetBackground(background);
  plat::gdi::Size size;
  {
    // The bitmap cannot be created before its size is known, so a one-pixel image context serves
    // for measuring.
    const auto screen = plat::gdi::DeviceContext::CreateImage(1, 1);
    if (!screen) return true;
    size = diagram.GetSize(*screen);
  }
  bitmap.Create(size, kScreenBitsPerPixel);
  if (plat::gdi::Bitmap* b = bitmap.GetBitmap()) {
    if (const auto dc = plat::gdi::DeviceContext::ForBitmap(*b)) {
      diagram.Draw(*dc, nullptr, plat::gdi::Point{0, 0});
      // GDI may hold drawing calls back in a batch; flushing completes them before the caller
      // reads the pixels.
      dc->Flush();
    }
  }
  return true;
}

}  // namespace s57
