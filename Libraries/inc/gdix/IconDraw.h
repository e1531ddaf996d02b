// Drawing a multi-size icon onto a chart drawing, placed by its hot spot at a
// device position and scaled to the requested size: the image whose width is
// closest to the request is used, its hot spot scaled with it. The icon's own
// class (the dialog framework's) keeps the image list; these operations work
// on that list so its drawing members can hand it over.
#pragma once

#include <plat/gdi/Bitmap.h>
#include <plat/gdi/Types.h>

#include <memory>
#include <vector>

namespace plat::gdi { class Graphics; }

namespace gdix {

// One image of an icon with its hot spot in pixels of that image.
struct CIconImage {
    std::shared_ptr<const plat::gdi::Bitmap> bitmap;
    int32_t hotX = 0;
    int32_t hotY = 0;
};

// The image whose width differs least from the requested width (the first
// on ties); -1 without images. An image without a bitmap counts as width 0.
int FindClosestImage(const std::vector<CIconImage>& images, const plat::gdi::Size& size);

// The image's hot spot scaled to the drawing size (multiplied first, then
// divided with truncation); the stored hot spot when the size is the image's
// own or the image has no extent.
plat::gdi::Point ScaledHotSpot(const CIconImage& image, const plat::gdi::Size& size);

// Draws the icon with its hot spot at the position (rounded half away from
// zero first); ghosted draws it at a tenth of its opacity. The graphics'
// interpolation mode is high quality while drawing and as before afterwards.
void DrawIconAt(plat::gdi::Graphics& graphics, const std::vector<CIconImage>& images,
                const plat::gdi::PointF& position, const plat::gdi::Size& size, bool ghosted);

// The rectangle DrawIconAt covers (left, top, right, bottom), rounded after
// the hot spot is taken off; zeros without images.
plat::gdi::RectL GetIconDrawRect(const std::vector<CIconImage>& images, const plat::gdi::PointF& position,
                                 const plat::gdi::Size& size);

} // namespace gdix
