/*
 * Picks the image of an icon that best fits a requested size and draws it stretched to that size,
 * with its hot spot on the given position. DrawIconAt and GetIconDrawRect share the image choice
 * and the hot spot scaling, so a change to either helper affects both the drawing and the reported
 * rectangle.
 */
#include <gdix/IconDraw.h>

#include <plat/gdi/Graphics.h>

#include <cstdlib>

using namespace plat::gdi;

namespace gdix {

namespace {

int WidthOf(const CIconImage& i)
{
    return i.bitmap ? i.bitmap->Width() : 0;
}

int HeightOf(const CIconImage& i)
{
    return i.bitmap ? i.bitmap->Height() : 0;
}

} // namespace

// Compares widths only, and a tie goes to the earlier image: with widths 16 and 32, a request for
// 24 picks 16. An image without a bitmap counts as width 0 and can still be chosen, so callers
// must check for it. Returns -1 for an empty list.
int FindClosestImage(const std::vector<CIconImage>& images, const Size& size)
{
    int best = -1;
    long bestDiff = 0;
    for (size_t i = 0; i < images.size(); ++i) {
        const long d = std::labs(long(WidthOf(images[i])) - size.Width);
        if (best < 0 || d < bestDiff) {
            best = int(i);
            bestDiff = d;
        }
    }
    return best;
}

Point ScaledHotSpot(const CIconImage& image, const Size& size)
{
    const int W = WidthOf(image), H = HeightOf(image);
    if ((size.Width == W && size.Height == H) || W == 0 || H == 0)
        return Point{image.hotX, image.hotY};
    // The product is formed in 64 bits to avoid overflow. A hot spot at 10 in a 32 pixel image
    // drawn at 48 moves to 15.
    return Point{int32_t(int64_t(size.Width) * image.hotX / W), int32_t(int64_t(size.Height) * image.hotY / H)};
}

void DrawIconAt(Graphics& graphics, const std::vector<CIconImage>& images, const PointF& position, const Size& size,
                bool ghosted)
{
    const int i = FindClosestImage(images, size);
    if (i < 0)
        return;
    const CIconImage& image = images[size_t(i)];
    const int W = WidthOf(image), H = HeightOf(image);
    if (W == 0 || H == 0)
        return;
    const Point hs = ScaledHotSpot(image, size);
    const float x = float(RoundHalfAway(position.X) - hs.X);
    const float y = float(RoundHalfAway(position.Y) - hs.Y);
    const InterpolationMode before = graphics.GetInterpolationMode();
    graphics.SetInterpolationMode(InterpolationMode::HighQuality);
    const RectF dest{x, y, float(size.Width), float(size.Height)};
    const RectF source{0, 0, float(W), float(H)};
    if (ghosted) {
        ImageAttributes faded;
        ColorMatrix m;
        // Scales alpha, so the ghosted icon is drawn at a tenth of its opacity.
        m.m[3][3] = 0.1f;
        faded.SetColorMatrix(m);
        graphics.DrawImage(*image.bitmap, dest, source, &faded);
    } else {
        graphics.DrawImage(*image.bitmap, dest, source);
    }
    // The graphics object belongs to the caller, so its interpolation mode is put back.
    graphics.SetInterpolationMode(before);
}

RectL GetIconDrawRect(const std::vector<CIconImage>& images, const PointF& position, const Size& size)
{
    const int i = FindClosestImage(images, size);
    if (i < 0)
        return RectL{};
    const Point hs = ScaledHotSpot(images[size_t(i)], size);
    const double left = double(position.X) - hs.X, top = double(position.Y) - hs.Y;
    return RectL{RoundHalfAway(left), RoundHalfAway(top), RoundHalfAway(left + size.Width),
                 RoundHalfAway(top + size.Height)};
}

} // namespace gdix
