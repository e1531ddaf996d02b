/*
 * Draws the marks laid over a chart: scale bar, north arrow, overscale factor and overlap notice.
 * ScaleBarLayout turns the view into pixel measures and decides whether a bar is drawn at all;
 * DrawScaleBar then paints what it returns. Colours come from Colour, which applies the object's
 * saturation and luminance to the display palette. The two text notices share DrawAnnotationText
 * and the top right corner of the rectangle, while the arrow keeps a fixed place.
 */
#include <vc/ChartAnnotations.h>

#include <vc/DisplayColour.h>

#include <gdix/Colour.h>
#include <plat/gdi/Brush.h>
#include <plat/gdi/Font.h>
#include <plat/gdi/Graphics.h>
#include <plat/gdi/GraphicsPath.h>
#include <plat/gdi/Pen.h>
#include <pvcui/DistanceFormatter.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace vc {

using plat::gdi::PointF;

namespace {

// The screen's resolution: the drawing surface fixes it at 96 dots per inch.
constexpr int32_t kAnnotationScreenDpi = 96;

void SetAnnotationRendering(plat::gdi::Graphics& graphics)
{
    graphics.SetSmoothingMode(plat::gdi::SmoothingMode::AntiAlias);
    graphics.SetTextRenderingHint(plat::gdi::TextRenderingHint::ClearTypeGridFit);
    graphics.SetPageUnit(plat::gdi::Unit::Pixel);
}

int32_t AnnotationRound(double v)
{
    return static_cast<int32_t>(std::lround(v));
}

} // namespace

uint32_t CChartAnnotations::Colour(int32_t index) const
{
    if (m_saturation == 1.0 && m_luminance == 1.0)
        return GetDisplayColourArgb(index, true);
    uint32_t hls = RGBToHLS(GetDisplayColour(index, true));
    hls = AdjustHLSSaturation(hls, m_saturation);
    hls = AdjustHLSLuminance(hls, m_luminance);
    const uint32_t rgb = HLSToRGB(hls);
    // The source has red in the low byte and ARGB has it above green, so the outer bytes swap and
    // alpha is set to opaque: 336699 hex becomes FF996633.
    return 0xFF000000u | (rgb & 0xFFu) << 16 | (rgb & 0xFF00u) | (rgb >> 16 & 0xFFu);
}

float CChartAnnotations::DisplayPixelsFromPoints(int32_t points)
{
    // MulDiv: the product in 64 bits, rounded half away from zero.
    const int64_t product = int64_t{points} * kAnnotationScreenDpi;
    const int64_t half = 36;
    return static_cast<float>(product >= 0 ? (product + half) / 72 : -((-product + half) / 72));
}

CChartAnnotations::SScaleBar CChartAnnotations::ScaleBarLayout(const plat::gdi::RectL& rect, const geo::CGeoPix& view,
                                                              pvc::DistanceUnit unit) const
{
    SScaleBar bar;
    // drawn is set only at the end, so a caller must test it before using the other fields. The
    // subtraction is done in 64 bits because extreme edges would overflow 32.
    if (int64_t{rect.right} - rect.left < 20 || int64_t{rect.bottom} - rect.top < 50)
        return bar;
    if (view.DisplayScale() > 10'000'000)
        return bar;
    const pvc::CGeoPoint centre = view.PositionOfCentre();
    // Written with a negation so that a NaN latitude is refused too.
    if (!(std::fabs(centre.Lat()) <= 89.9))
        return bar;

    PointF pixel;
    pvc::CBrg screen;
    pvc::CDistance length;
    view.PointExPos(pixel, screen, length, centre.ToPos(), pvc::CBrg(0.0));
    const double d = length.InUnit(unit);

    // With a display scale under 80,000 the bar stands for 1 unit in tenths, otherwise for 10
    // units in steps of 2.
    const bool large = view.DisplayScale() < 80'000;
    bar.length = large ? 1.0 : 10.0;
    bar.segments = large ? 10 : 5;
    bar.colours[0] = large ? 19 : 0;
    bar.colours[1] = large ? 24 : 17;
    // d serves as the length of one pixel, so at 0.01 units per pixel a 1-unit bar is 100 pixels
    // long, in ten segments of 10. A zero d gives no pixels, which the test below refuses.
    bar.barPixels = d == 0.0 ? 0.0f : static_cast<float>(bar.length / d);
    if (!(bar.barPixels >= 10.0f))
        return bar;

    const double pixelSize = view.PixelSizeMetres().GetMetres();
    const double dpi = pixelSize == 0.0 ? 0.0 : std::trunc(0.0254 / pixelSize);
    // m is the number of pixels in 0.3 mm. At 96 dpi it is 1.13, so the pen is trunc(4.54 + 0.5) =
    // 5 pixels wide, the margins are 13 pixels and the font is 6 points, or 8 pixels.
    const double m = dpi * 0.3 / 25.4;
    bar.penWidth = static_cast<float>(std::trunc(4.0 * m + 0.5));
    bar.x = rect.left + static_cast<int32_t>(std::trunc(12.0 * m));
    bar.foot = rect.bottom - static_cast<int32_t>(std::trunc(12.0 * m));
    bar.segmentPixels = bar.barPixels / static_cast<float>(bar.segments);
    bar.fontPixels = DisplayPixelsFromPoints(static_cast<int32_t>(std::trunc(6.0 * m)));
    bar.drawn = true;
    return bar;
}

void CChartAnnotations::DrawScaleBar(plat::gdi::Graphics& graphics, const plat::gdi::RectL& rect,
                                     const geo::CGeoPix& view, bool labels, pvc::DistanceUnit unit) const
{
    const SScaleBar bar = ScaleBarLayout(rect, view, unit);
    if (!bar.drawn)
        return;
    const plat::gdi::Pen pens[2] = {plat::gdi::Pen(Colour(bar.colours[0]), bar.penWidth),
                                    plat::gdi::Pen(Colour(bar.colours[1]), bar.penWidth)};
    SetAnnotationRendering(graphics);
    const double D = bar.segmentPixels;
    for (int32_t e = 0; e < bar.segments; ++e) {
        // Both ends are rounded from multiples of D, so a segment starts where the last one ended
        // and errors do not add up: with D = 10.4 the joints lie 10, 21 and 31 pixels above the
        // foot.
        const PointF a{float(bar.x), float(bar.foot - AnnotationRound(e * D))};
        const PointF b{float(bar.x), float(bar.foot - AnnotationRound((e + 1) * D))};
        graphics.DrawLine(pens[e % 2], a, b);
    }
    if (!labels)
        return;

    const plat::gdi::SolidBrush brush(Colour(0));
    // An unknown family falls back to the default sans-serif face.
    const plat::gdi::Font font(L"Arial", bar.fontPixels, plat::gdi::FontStyleRegular, plat::gdi::Unit::Pixel);
    plat::gdi::StringFormat format;
    format.SetAlignment(plat::gdi::StringAlignment::Near);
    format.SetLineAlignment(plat::gdi::StringAlignment::Near);
    const float x = float(bar.x + 6);
    // Text hangs down from its y, so half a font height is taken off to centre it on the joint.
    const int32_t base = static_cast<int32_t>(std::trunc(bar.foot - bar.fontPixels * 0.5));
    const pvcui::CDistanceFmtUnsigned formatter(2, 5, unit, L'.', 3);
    const double metresPerUnit = pvc::CDistance::MetresPerUnit(unit);
    const auto label = [&](double value, int32_t y) {
        std::wstring text;
        formatter.Format(text, value * metresPerUnit);
        graphics.DrawString(text, font, plat::gdi::RectF{x, float(y), 0.0f, 0.0f}, &format, brush);
    };
    // Inner labels need segments of two font heights, and the zero label needs the whole bar to be
    // that long, so neighbours keep apart; the top label is drawn in any case. With an 8-pixel
    // font both limits are 16 pixels.
    if (D >= 2.0 * bar.fontPixels) {
        for (int32_t i = 1; i < bar.segments; ++i)
            label(bar.length / bar.segments * i, base - AnnotationRound(i * D));
    }
    if (bar.barPixels >= 2.0f * bar.fontPixels)
        label(0.0, base);
    label(bar.length, base - AnnotationRound(bar.segments * D));
}

void CChartAnnotations::DrawNorthArrow(plat::gdi::Graphics& graphics, const pvc::CBrg& rotation) const
{
    // Points 0 and 1 are the shaft, 1 to 3 the head, 4 to 7 the letter N. Scaled by 40 about (60,
    // 60), the tip lands at (60, 32) without rotation and at (88, 60) for 90 degrees, a clockwise
    // turn.
    static constexpr double kArrow[8][2] = {{0, 0.7},    {0, -0.7},     {-0.2, -0.3}, {0.2, -0.3},
                                            {-0.2, 0.21}, {-0.2, -0.13}, {0.2, 0.21},  {0.2, -0.13}};
    const double c = rotation.Cos();
    const double s = rotation.Sin();
    PointF p[8];
    for (int i = 0; i < 8; ++i) {
        const double x = kArrow[i][0], y = kArrow[i][1];
        p[i] = PointF{static_cast<float>(60.0 + 40.0 * (x * c - y * s)), static_cast<float>(60.0 + 40.0 * (x * s + y * c))};
    }
    const uint32_t colour = Colour(19);
    graphics.FillPolygon(plat::gdi::SolidBrush(colour), &p[1], 3, plat::gdi::FillMode::Alternate);
    const plat::gdi::Pen pen(colour, 2.0f);
    graphics.DrawLine(pen, p[0], p[1]);
    graphics.DrawLines(pen, &p[4], 4);
}

namespace {

// Far alignment in a box without width makes the text end at x and grow leftwards.
void DrawAnnotationText(plat::gdi::Graphics& graphics, const std::wstring& text, float x, float y, uint32_t colour)
{
    SetAnnotationRendering(graphics);
    const plat::gdi::Font font(L"Arial", CChartAnnotations::DisplayPixelsFromPoints(18), plat::gdi::FontStyleBold,
                               plat::gdi::Unit::Pixel);
    plat::gdi::StringFormat format;
    format.SetAlignment(plat::gdi::StringAlignment::Far);
    format.SetLineAlignment(plat::gdi::StringAlignment::Near);
    graphics.DrawString(text, font, plat::gdi::RectF{x, y, 0.0f, 0.0f}, &format, plat::gdi::SolidBrush(colour));
}

} // namespace

void CChartAnnotations::DrawOverscale(plat::gdi::Graphics& graphics, const plat::gdi::RectL& rect, double factor) const
{
    // Above 1.05 the one-decimal text is at least X1.1, so X1.0 is not shown; NaN draws nothing.
    if (!(factor > 1.05))
        return;
    wchar_t text[64];
    std::swprintf(text, 64, L"X%.1f", factor);
    DrawAnnotationText(graphics, text, float(rect.right - 20), float(rect.top + 20), Colour(19));
}

void CChartAnnotations::DrawOverlap(plat::gdi::Graphics& graphics, const plat::gdi::RectL& rect) const
{
    // One line of the 18-point text below the overscale indication, so the
    // two never cover each other.
    const plat::gdi::Font font(L"Arial", DisplayPixelsFromPoints(18), plat::gdi::FontStyleBold, plat::gdi::Unit::Pixel);
    plat::gdi::RectF box;
    graphics.MeasureString(L"X", font, plat::gdi::RectF{0, 0, 0, 0}, nullptr, box);
    // If measuring gives no height, 24 * 1.2 = 28.8 pixels stand in.
    const float line = box.Height > 0 ? box.Height : DisplayPixelsFromPoints(18) * 1.2f;
    DrawAnnotationText(graphics, L"Overlap", float(rect.right - 20), float(rect.top + 20) + line, Colour(19));
}

} // namespace vc
