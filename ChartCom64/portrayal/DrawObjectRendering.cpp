/*
 * Paints the draw objects of a drawing list onto a layer surface and works out the pixel boxes
 * that tell where they lie. RenderListSet walks a set's linked lists from area fills up to texts,
 * so what comes later covers what came before, and hands the objects on by kind. Complex lines,
 * patterns and library symbols need the surface's symbol surface: without one, lines fall back to
 * a plain pen and the other two are left out. Figures and texts take fonts from the cache their
 * object points to, or from a private one made for the call.
 */
#include "portrayal/DrawObjectRendering.h"

#include "portrayal/DrawObjectGeometry.h"
#include "preslib/PresLibSymbol.h"
#include "preslib/PresentationLibrary.h"
#include "preslib/SymbolDB.h"
#include "senc/IconSymbol.h"

#include <geo/PixelPolyLines.h>
#include <plat/gdi/Graphics.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace s57 {

namespace {

constexpr int32_t kRenderColourDepdw = 51;  // "DEPDW": the outline of figures and haloed texts
constexpr int32_t kRenderColourSndg1 = 47;  // "SNDG1": the circle of a sounding
constexpr uint8_t kRenderOutlineAlpha = 196;
// The stroke is centred on the glyph outline, so one pixel stays visible outside once the fill
// covers the inner half.
constexpr float kRenderOutlineWidth = 2.0f;
constexpr float kRenderOutlineMiterLimit = 1.5f;

// The font of a text object's size and weight, from its cache; a private
// one when the object has no cache.
struct SRenderFont {
  const plat::gdi::Font* font = nullptr;
  CTextFontCache::SFontMetrics metrics;
  // Owns what font points to when the object brought no cache, so the struct must outlive the use
  // of that pointer. Returning or moving it is harmless, since the cache itself stays in place on
  // the heap.
  std::unique_ptr<CTextFontCache> own;
};

SRenderFont RenderFontOf(CTextFontCache* cache, int32_t size, int style) {
  SRenderFont out;
  if (!cache) {
    out.own = std::make_unique<CTextFontCache>();
    cache = out.own.get();
  }
  CTextFontCache::CSlot& slot = cache->GetFont(size, style);
  out.font = slot.Font();
  out.metrics = slot.Metrics();
  return out;
}

// The string's layout box on the desktop, from (0, 0).
plat::gdi::RectF MeasureOnDesktop(const std::wstring& text, const plat::gdi::Font& font) {
  auto desktop = plat::gdi::DeviceContext::CreateImage(1, 1);
  plat::gdi::Graphics g(*desktop);
  plat::gdi::RectF box;
  g.MeasureString(text, font, plat::gdi::RectF{}, nullptr, box);
  return box;
}

// The pen of the outline of figures and haloed texts.
plat::gdi::Pen OutlinePen(CLayerSurface& surface) {
  plat::gdi::Pen pen(surface.Colour(kRenderColourDepdw, kRenderOutlineAlpha), kRenderOutlineWidth);
  pen.SetMiterLimit(kRenderOutlineMiterLimit);
  return pen;
}

// Strokes the glyph outlines in DEPDW and fills them with the brush.
void OutlineAndFill(CLayerSurface& surface, const plat::gdi::GraphicsPath& path, const plat::gdi::Brush& brush) {
  plat::gdi::Graphics& g = surface.Graphics();
  g.DrawPath(OutlinePen(surface), path);
  g.FillPath(brush, path);
}

// One axis of where a haloed text's masks may be used again
// (CTextFontCache::SHaloKey): its placed points run from low to high, the
// text's whole pixel and its fraction of one are whole and fraction.
// Points below 2^22 have a float grid of half a pixel or finer, on which a
// whole-pixel move changes neither their rounding nor its ties.
bool HaloRange(float low, float high, float at, int& whole, float& fraction, int64_t& range) {
  // The limit of 1e7 keeps the cast to int below within range; a NaN or infinite position ends
  // here too.
  if (!std::isfinite(low) || !std::isfinite(high) || !std::isfinite(at) || std::fabs(at) > 1e7f)
    return false;
  // Floor rather than truncation keeps the fraction from going negative left of the origin: at =
  // -2.25 gives whole -3 and fraction 0.75.
  const float below = std::floor(at);
  whole = int(below);
  fraction = at - below;
  // Points with one binary exponent share one float grid: low 130.2 and high 250.7 both give 7, so
  // a mask can serve other places between 128 and 256. A text from 100 to 140 spans exponents 6
  // and 7; its range becomes 2^40 plus the whole pixel, a value no exponent takes, which ties the
  // mask to that pixel.
  if (low > 0.0f && high < 4194304.0f && std::ilogb(low) == std::ilogb(high))
    range = std::ilogb(low);
  else
    range = (int64_t(1) << 40) + whole;
  return true;
}

// The placed top-left of a text object of the measured size.
plat::gdi::PointF PlaceText(const CDrawingList::CTextObject& text, float w, float h) {
  // The anchor with its offset is the left edge, centre or right edge for horizontal 0, 1 or 2,
  // and the top, bottom or middle for vertical 0, 1 or 2. With x = 100 and w = 40 the left edge
  // lands at 100, 80 or 60.
  float x = text.x + text.offsetX, y = text.y + text.offsetY;
  if (text.horizontal == 1)
    x -= w / 2.0f;
  else if (text.horizontal == 2)
    x -= w;
  if (text.vertical == 1)
    y -= h;
  else if (text.vertical == 2)
    y -= h / 2.0f;
  return {x, y};
}

// Paints a haloed text's halo from the cache's mask, made from the placed
// path when the cache has none that gives the same pixels; false, painting
// nothing, where a mask cannot stand for the stroke (a transformed or
// copying surface, a position out of range). The stroke is most of a
// haloed text's cost; the glyphs are still filled from the path, since a
// mask painted in an opaque colour rounds its edges differently.
bool PaintKeptHalo(CLayerSurface& surface, CTextFontCache& cache, const std::wstring& text,
                   const plat::gdi::Font& font, const CTextFontCache::SOutline& outline, plat::gdi::PointF at,
                   const plat::gdi::GraphicsPath& placed) {
  plat::gdi::Graphics& g = surface.Graphics();
  if (!g.PaintsDevicePixels() || g.GetCompositingMode() != plat::gdi::CompositingMode::SourceOver)
    return false;
  // The extremes go through the same translation as the placed path, so they carry the same float
  // rounding as the points they stand for.
  const plat::gdi::Matrix move(1, 0, 0, 1, at.X, at.Y);
  const plat::gdi::PointF low = move.Transform({outline.bounds.X, outline.bounds.Y});
  const plat::gdi::PointF high = move.Transform(outline.far);
  CTextFontCache::SHaloKey key{text, font.GetFamily(), font.GetSize()};
  const plat::gdi::SmoothingMode smoothing = g.GetSmoothingMode();
  key.antialias =
      smoothing == plat::gdi::SmoothingMode::AntiAlias || smoothing == plat::gdi::SmoothingMode::HighQuality;
  int x = 0, y = 0;
  if (!HaloRange(low.X, high.X, at.X, x, key.fractionX, key.rangeX) ||
      !HaloRange(low.Y, high.Y, at.Y, y, key.fractionY, key.rangeY))
    return false;
  const CTextFontCache::SHaloMask* mask = cache.FindHaloMask(key);
  if (!mask) {
    // Copied out first, because the key may already be moved from when the mask's argument is
    // evaluated.
    const bool antialias = key.antialias;
    mask = &cache.KeepHaloMask(std::move(key),
                               {plat::gdi::PathMask::Stroke(placed, OutlinePen(surface), antialias), x, y});
  }
  // A mask remembers the whole pixel it was made at. Made at x = 120 and wanted at x = 150, it is
  // painted 30 pixels further right. The colour is given here and so is no part of the key.
  g.PaintMask(plat::gdi::SolidBrush(surface.Colour(kRenderColourDepdw, kRenderOutlineAlpha)), mask->halo, x - mask->x,
              y - mask->y);
  return true;
}

} // namespace

// The low byte of the number selects the palette entry, so a caller must sort out kNoColour
// beforehand, as DrawSimpleLine does.
plat::gdi::ARGB CDrawSurfaceLayer::Colour(int32_t colourNumber, uint8_t alpha) const {
  return m_surface.GetColour(uint32_t(kPaletteColourReference) | (uint32_t(colourNumber) & 0xFFu), alpha);
}

// Works in quarters: 1 leaves about three quarters of the opacity, 3 about one quarter. Values
// outside 1 to 3 give an opaque fill.
uint8_t FillAlpha(int32_t transparency) {
  switch (transparency) {
  case 1: return 192;
  case 2: return 128;
  case 3: return 64;
  default: return 255;
  }
}

plat::gdi::RectL FillObjectBox(const CDrawingList::CFillObject& fill) {
  if (!fill.pixelArea)
    return {};
  const plat::gdi::Rect b = fill.pixelArea->polygons.BoundingRect();
  return {b.X, b.Y, b.X + b.Width, b.Y + b.Height};
}

plat::gdi::RectL LineObjectBox(const CDrawingList::CLineObject& line) {
  if (line.points.empty())
    return {};
  float x0 = line.points[0].X, x1 = x0, y0 = line.points[0].Y, y1 = y0;
  for (const auto& p : line.points) {
    x0 = std::min(x0, p.X);
    x1 = std::max(x1, p.X);
    y0 = std::min(y0, p.Y);
    y1 = std::max(y1, p.Y);
  }
  // Half the pen or style height reaches out on either side of the points; the extra 2 pixels take
  // up smoothing and the truncation to whole pixels.
  int32_t m = 0;
  if (line.complex)
    m = line.lineStyle ? int32_t(float(line.lineStyle->GetPixelHeight(float(line.scale))) / 2.0f + 2.0f) : 2;
  else
    m = int32_t(line.penWidth1 / 2.0f + 2.0f);
  // The added 1 makes right and bottom exclusive edges. Points from x = 10.6 to 20.2 with a pen of
  // 3 have m = 3 and give left 7 and right 24.
  return {int32_t(x0) - m, int32_t(y0) - m, int32_t(x1) + m + 1, int32_t(y1) + m + 1};
}

// An icon takes precedence over a library symbol, as in DrawSymbolObject, and is placed on the
// same rounded pixel. With neither, the box has no extent and lies just off the origin.
plat::gdi::RectL SymbolObjectBox(const CDrawingList::CSymbolObject& symbol) {
  if (symbol.icon)
    return symbol.icon->BoundingRect(plat::gdi::RoundHalfAway(symbol.x), plat::gdi::RoundHalfAway(symbol.y));
  if (symbol.symbol)
    return symbol.symbol->GetPixelBounds({symbol.x, symbol.y}, symbol.rotation, float(symbol.scale));
  return {-1, -1, -1, -1};
}

plat::gdi::RectL NumberObjectBox(const CDrawingList::CNumberObject& number) {
  const SRenderFont f = RenderFontOf(number.fonts, number.fontSize,
                                     number.layout.variant ? CTextFontCache::kNumberVariant : CTextFontCache::kRegular);
  const float a = f.metrics.DigitsWidth(int(number.layout.digits.size()));
  const float h = f.metrics.lineHeight;
  const float left = number.x - a / 2.0f, top = number.y - h / 2.0f;
  // The last figure of a fraction hangs 0.3 of the line height lower, as DrawNumberObject places
  // it: h = 20 makes the box 26 high.
  const float bottom = top + (number.layout.fraction ? 1.3f * h : h);
  using plat::gdi::RoundHalfAway;
  return {RoundHalfAway(left), RoundHalfAway(top), RoundHalfAway(left + a), RoundHalfAway(bottom)};
}

plat::gdi::RectL TextObjectBox(const CDrawingList::CTextObject& text) {
  const SRenderFont f =
      RenderFontOf(text.fonts, text.fontSize, text.bold ? CTextFontCache::kBold : CTextFontCache::kRegular);
  if (!f.font)
    return {};
  const plat::gdi::RectF measured = MeasureOnDesktop(text.text, *f.font);
  const plat::gdi::PointF at = PlaceText(text, measured.Width, measured.Height);
  // The halo's stroke reaches outside the glyphs, so haloed texts get the wider margin; it is
  // added on both sides, hence twice in the size.
  const float grow = text.halo ? 4.0f : 1.0f;
  return RoundRect({at.X - grow, at.Y - grow, measured.Width + 2 * grow, measured.Height + 2 * grow});
}

void DrawColourFill(CLayerSurface& surface, const CDrawingList::CFillObject& fill) {
  if (!fill.pixelArea)
    return;
  plat::gdi::Graphics& g = surface.Graphics();
  const plat::gdi::SolidBrush brush(surface.Colour(fill.colour, FillAlpha(fill.transparency)));
  const plat::gdi::SmoothingMode smoothing = g.GetSmoothingMode();
  // Switched off for this fill and put back below, since the objects drawn next use the same
  // graphics.
  g.SetSmoothingMode(plat::gdi::SmoothingMode::None);
  fill.pixelArea->polygons.Fill(g, brush);
  g.SetSmoothingMode(smoothing);
}

void DrawSimpleLine(CLayerSurface& surface, const CDrawingList::CLineObject& line) {
  plat::gdi::Graphics& g = surface.Graphics();
  auto stroke = [&](const plat::gdi::Pen& pen) {
    size_t first = 0;
    for (const int32_t n : line.runs) {
      // The runs share one point array, so a run that is too short or reaches past its end stops
      // the whole stroke: the start of later runs would no longer be known.
      if (n < 2 || first + size_t(n) > line.points.size())
        break;
      g.DrawLines(pen, line.points.data() + first, n);
      first += size_t(n);
    }
  };
  if (line.colour1 != CDrawingList::kNoColour) {
    plat::gdi::Pen pen(surface.Colour(line.colour1, 255), line.penWidth1);
    // Dash and gap count in pen widths, so a dash of 3 with a pen of 2 pixels is 6 pixels long. A
    // gap of 0 means solid.
    if (line.gap != 0)
      pen.SetDashPattern({float(line.dash), float(line.gap)});
    stroke(pen);
  }
  if (line.colour2 != CDrawingList::kNoColour)
    stroke(plat::gdi::Pen(surface.Colour(line.colour2, 255), line.penWidth2));
}

void DrawSymbolObject(CLayerSurface& surface, const CDrawingList::CSymbolObject& symbol) {
  if (symbol.icon) {
    symbol.icon->Draw(surface.Graphics(), plat::gdi::RoundHalfAway(symbol.x), plat::gdi::RoundHalfAway(symbol.y));
    return;
  }
  CDrawSurface* s52 = surface.SymbolSurface();
  if (symbol.symbol && s52)
    symbol.symbol->DrawAt(*s52, {symbol.x, symbol.y}, symbol.rotation, float(symbol.scale));
}

void DrawNumberObject(CLayerSurface& surface, const CDrawingList::CNumberObject& number) {
  const CDrawingList::SNumberLayout& layout = number.layout;
  // Also keeps size() - 1 below from wrapping round.
  if (layout.digits.empty())
    return;
  const int variantStyle = layout.variant ? CTextFontCache::kNumberVariant : CTextFontCache::kRegular;
  const SRenderFont variant = RenderFontOf(number.fonts, number.fontSize, variantStyle);
  const SRenderFont regular = RenderFontOf(number.fonts, number.fontSize, CTextFontCache::kRegular);
  if (!variant.font || !regular.font)
    return;
  const float a = variant.metrics.DigitsWidth(int(layout.digits.size()));
  const float h = variant.metrics.lineHeight;
  // The figures are centred on the position, and the last one of a fraction starts at its own left
  // edge, lowered. With x = 100, y = 50, a = 30, h = 20 and a figure width of 10, b is 85, c is 40
  // and the last figure stands at (105, 46).
  const float b = number.x - a / 2.0f, c = number.y - h / 2.0f, d = c + 0.3f * h;
  const plat::gdi::PointF lowered{b + a - variant.metrics.digitWidth, d};
  const std::wstring leading = layout.digits.substr(0, layout.digits.size() - 1);
  const std::wstring last = layout.digits.substr(layout.digits.size() - 1);
  plat::gdi::Graphics& g = surface.Graphics();
  const plat::gdi::SolidBrush brush(surface.Colour(number.colour, 255));
  if (layout.style == 2) {
    plat::gdi::GraphicsPath path;
    const float em = variant.font->GetSize();
    const std::wstring& family = variant.font->GetFamily();
    if (layout.fraction) {
      path.AddString(leading, family, variantStyle, em, {b, c}, nullptr);
      path.AddString(last, family, CTextFontCache::kRegular, em, lowered, nullptr);
    } else {
      path.AddString(layout.digits, family, CTextFontCache::kRegular, em, {b, c}, nullptr);
    }
    OutlineAndFill(surface, path, brush);
  } else if (layout.fraction) {
    g.DrawString(leading, *variant.font, plat::gdi::PointF{b, c}, nullptr, brush);
    g.DrawString(last, *regular.font, lowered, nullptr, brush);
  } else {
    g.DrawString(layout.digits, *variant.font, plat::gdi::PointF{b, c}, nullptr, brush);
  }
  if (layout.bracket) {
    // The bracket is a flat U under the figures: with h = 20 and a = 30 it runs 17 pixels to
    // either side, between 16 and 24 pixels below the position.
    const float gx = 0.1f * h + a / 2.0f;
    const plat::gdi::PointF bracket[] = {{number.x - gx, number.y + 0.8f * h},
                                         {number.x - gx, number.y + 1.2f * h},
                                         {number.x + gx, number.y + 1.2f * h},
                                         {number.x + gx, number.y + 0.8f * h}};
    g.DrawLines(plat::gdi::Pen(surface.Colour(number.colour, 255), 0.2f * float(number.fontSize)), bracket, 4);
  }
  if (layout.circle) {
    const float diameter = 0.5f * h + a;
    g.DrawEllipse(plat::gdi::Pen(surface.Colour(kRenderColourSndg1, 255), 0.07f * float(number.fontSize)),
                  {number.x - diameter / 2.0f, number.y - diameter / 2.0f, diameter, diameter});
  }
}

void DrawTextObject(CLayerSurface& surface, const CDrawingList::CTextObject& text) {
  const SRenderFont f =
      RenderFontOf(text.fonts, text.fontSize, text.bold ? CTextFontCache::kBold : CTextFontCache::kRegular);
  if (!f.font || text.text.empty())
    return;
  const plat::gdi::SolidBrush brush(surface.Colour(text.colour, 255));
  if (text.halo) {
    // RenderFontOf sets own exactly when the object has no cache, so one of the two exists here.
    CTextFontCache& cache = text.fonts ? *text.fonts : *f.own;
    const CTextFontCache::SOutline& outline = cache.Outline(text.text, f.font->GetFamily(), f.font->GetSize());
    const plat::gdi::PointF at = PlaceText(text, outline.bounds.Width, outline.bounds.Height);
    // A copy, because the cached outline lies at the origin and is used again for other
    // placements.
    plat::gdi::GraphicsPath path = outline.path;
    path.Transform(plat::gdi::Matrix(1, 0, 0, 1, at.X, at.Y));
    if (!PaintKeptHalo(surface, cache, text.text, *f.font, outline, at, path))
      surface.Graphics().DrawPath(OutlinePen(surface), path);
    surface.Graphics().FillPath(brush, path);
    return;
  }
  const plat::gdi::RectF measured = MeasureOnDesktop(text.text, *f.font);
  surface.Graphics().DrawString(text.text, *f.font, PlaceText(text, measured.Width, measured.Height), nullptr, brush);
}

// --- The drawing list's own drawing ------------------------------------------

void CDrawingList::RenderListSet(CLayerSurface& surface, CListSet& set) {
  // List order is painting order within a kind.
  for (const CFillObject* o = set.fills.head; o; o = o->next) {
    if (o->kind == 1)
      DrawPatternFill(surface, *o);
    else
      DrawColourFill(surface, *o);
  }
  for (const auto* lines : {&set.edgeLines, &set.lines})
    for (const CLineObject* o = lines->head; o; o = o->next) {
      if (o->complex)
        DrawComplexLine(surface, *o);
      else
        DrawSimpleLine(surface, *o);
    }
  for (const auto* symbols : {&set.symbols, &set.soundingSymbols})
    for (const CSymbolObject* o = symbols->head; o; o = o->next)
      DrawSymbolObject(surface, *o);
  for (const CNumberObject* o = set.numbers.head; o; o = o->next)
    DrawNumberObject(surface, *o);
  for (const CTextObject* o = set.texts.head; o; o = o->next)
    DrawTextObject(surface, *o);
}

void CDrawingList::DrawComplexLine(CLayerSurface& surface, const CLineObject& line) {
  if (!line.lineStyle)
    return;
  if (CDrawSurface* s52 = surface.SymbolSurface()) {
    // The style itself along each run, its symbols turned with the runs.
    geo::CPixelPolyLines polylines;
    polylines.m_points = line.points;
    polylines.m_counts = line.runs;
    line.lineStyle->DrawAlongPolylines(*s52, polylines, float(line.scale));
    return;
  }
  // A surface that cannot draw symbols: the style's last pen as a plain
  // line, a colour reference of a palette entry and a width in symbol units
  // (0.01 mm).
  CLineObject plain = line;
  plain.complex = 0;
  plain.colour1 = int32_t(uint32_t(line.lineStyle->LastPenColour()) & 0xFFu);
  plain.colour2 = kNoColour;
  plain.gap = 0;
  // An inch has 2540 units of 0.01 mm and the scale is in pixels per inch: a width of 32 at 300
  // gives about 3.8 pixels. The clamp keeps thin pens visible.
  plain.penWidth1 = std::clamp(float(line.lineStyle->LastPenWidth()) * float(line.scale) / 2540.0f, 1.0f, 100.0f);
  DrawSimpleLine(surface, plain);
}

void CDrawingList::DrawPatternFill(CLayerSurface& surface, const CFillObject& fill) {
  CDrawSurface* s52 = surface.SymbolSurface();
  if (!fill.pattern || !fill.pixelArea || !s52)
    return;
  // The grid is anchored to the pattern's phase (whole symbol units) and the
  // surface's origin, so neighbouring areas continue one grid.
  fill.pattern->FillPixelPolygons(*s52, fill.pixelArea->polygons, float(fill.scale), {fill.originX, fill.originY},
                                  {0, 0});
}

void CDrawingList::FillOverscalePattern(CLayerSurface& surface, const plat::gdi::RectF& box) {
  CDrawSurface* s52 = surface.SymbolSurface();
  const auto& library = PresentationLibrary();
  if (!s52 || !library || box.Width <= 0.0f || box.Height <= 0.0f)
    return;
  const CPresLibSymbol* pattern = FindPattern(SymbolArea::OVERSC01, library->AreaSymbols());
  if (!pattern)
    return;
  // The box is filled like an area of that pattern, at its phase.
  const size_t n = size_t(SymbolArea::OVERSC01);
  // Taking the phase of real pattern areas lets the grid run on between them and this box. A
  // pattern number beyond the table starts at phase 0.
  const plat::gdi::Point phase = n < m_patternOrigins.size()
                                     ? plat::gdi::Point{plat::gdi::RoundHalfAway(m_patternOrigins[n].X),
                                                        plat::gdi::RoundHalfAway(m_patternOrigins[n].Y)}
                                     : plat::gdi::Point{0, 0};
  CPixelPolygons rectangle;
  rectangle.AddRect(int32_t(box.X), int32_t(box.Y), int32_t(box.GetRight()), int32_t(box.GetBottom()));
  pattern->FillPixelPolygons(*s52, rectangle, float(m_pass.symbolResolution), phase, {0, 0});
}

} // namespace s57
