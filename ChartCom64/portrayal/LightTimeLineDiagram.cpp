/*
 * Turns a light description into a picture of its rhythm: the text is parsed into one element per
 * light, each element becomes a list of coloured glyphs and period marks, and these are painted
 * through GDI+. SetText fills the element list, which GetSize measures and Draw paints. Draw
 * starts from GetSize's result and stores the rectangle and the printing flag that DrawElement,
 * DrawTimeLine and DrawGlyph read, so those three depend on Draw having run first. LayoutTimeLine
 * only computes positions and touches no device. The heights added up in GetSize and the steps
 * taken while drawing have to stay equal, because drawing is clipped to the measured rectangle.
 */
#include "portrayal/LightTimeLineDiagram.h"

#include <gdix/DibSectionBitmap.h>
#include <vc/DisplayColour.h>

#include <plat/gdi/Brush.h>
#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Font.h>
#include <plat/gdi/Graphics.h>
#include <plat/gdi/Pen.h>

#include <algorithm>
#include <cmath>
#include <span>

namespace s57 {

using namespace plat::gdi;

namespace {

// A glyph shape in unit coordinates: x runs from 0 to 1 rightwards and y from 0 to 1 downwards,
// and DrawGlyph scales both to the glyph's box. An empty point list means that no polygon is drawn
// for the kind. The flag asks for a black edge when the fill is white or yellow.
struct SOutline {
  std::span<const PointF> points;
  bool outlined = false;
};

constexpr PointF kFlashOutline[] = {{0, 0.9f},    {1, 0.9f},    {0.95f, 0.5f}, {0.9f, 0.3f},  {0.8f, 0.15f}, {0.7f, 0.08f},
                                    {0.5f, 0.05f}, {0.3f, 0.08f}, {0.2f, 0.15f}, {0.1f, 0.3f}, {0.05f, 0.5f}, {0, 0.9f}};
constexpr PointF kQuickOutline[] = {{0.05f, 0.9f}, {0.95f, 0.9f}, {0.5f, 0.1f}};
constexpr PointF kVeryQuickOutline[] = {{0.1f, 0.9f}, {0.9f, 0.9f}, {0.5f, 0.1f}};
constexpr PointF kUltraQuickOutline[] = {{0.2f, 0.9f}, {0.8f, 0.9f}, {0.5f, 0.1f}};
constexpr PointF kLongFlashOutline[] = {{0, 0.8f}, {1, 0.8f}, {1, 0.2f}, {0, 0.2f}};
constexpr PointF kBandOutline[] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
constexpr PointF kMorseOutline[] = {{0.1f, 0.9f}, {0.9f, 0.9f}, {0.8f, 0.1f},   {0.75f, 0.08f},
                                    {0.7f, 0.07f}, {0.3f, 0.07f}, {0.25f, 0.08f}, {0.2f, 0.1f}};
constexpr PointF kFogMorseOutline[] = {{0.1f, 0.9f}, {0.9f, 0.9f}, {0.9f, 0.5f}, {0.1f, 0.5f}};
constexpr PointF kSteadyOutline[] = {{0, 0.9f}, {1, 0.9f}, {1, 0.1f}, {0, 0.1f}};
// The bars of a sound signal: from (x1, y) to (x2, y).
constexpr float kSoundBars[3][3] = {{0.12f, 0.88f, 0.8f}, {0.2f, 0.8f, 0.6f}, {0.3f, 0.7f, 0.4f}};

// Kinds that reach the default get no points. The sound signal is among them, as DrawGlyph paints
// it from kSoundBars before it asks for an outline.
SOutline OutlineOf(int32_t kind) {
  switch (kind) {
    case CLightTimeLine::kFlash: return {kFlashOutline, true};
    case CLightTimeLine::kQuickFlash: return {kQuickOutline, true};
    case CLightTimeLine::kVeryQuickFlash: return {kVeryQuickOutline, false};
    case CLightTimeLine::kUltraQuickFlash: return {kUltraQuickOutline, false};
    case CLightTimeLine::kLongFlash: return {kLongFlashOutline, true};
    case CLightTimeLine::kFixedLight: return {kBandOutline, false};
    case CLightTimeLine::kMorseDash:
    case CLightTimeLine::kMorseDot: return {kMorseOutline, true};
    case CLightTimeLine::kFogMorseDash:
    case CLightTimeLine::kFogMorseDot: return {kFogMorseOutline, true};
    case CLightTimeLine::kIsophase:
    case CLightTimeLine::kOcculting: return {kSteadyOutline, false};
    default: return {};
  }
}

const std::wstring kSequenceSeparator = L" @ ";

RectF ToRectF(const RectL& r) {
  return RectF{float(r.left), float(r.top), float(r.right - r.left), float(r.bottom - r.top)};
}

}  // namespace

// Each call makes a longer text just one character shorter, since four characters go and three
// dots come: "abcdefgh" becomes "abcd...", then "abc...". At the end "a..." gives "..." and that
// gives the empty text, so repeated calls come to an end.
std::wstring ShortenText(const std::wstring& text) {
  if (text == L"..." || text.size() < 4) return std::wstring();
  return text.substr(0, text.size() - 4) + L"...";
}

// ---------------------------------------------------------------------------

CDiagramGraphics::CDiagramGraphics(DeviceContext& dc)
    : m_graphics(std::make_unique<plat::gdi::Graphics>(dc)),
      m_font(std::make_unique<plat::gdi::Font>(L"Arial", 9.0f, FontStyleRegular, Unit::Point)) {
  Keep(m_graphics->SetPageUnit(Unit::Pixel));
  Keep(m_graphics->SetSmoothingMode(SmoothingMode::AntiAlias));
  Keep(m_graphics->SetInterpolationMode(InterpolationMode::HighQuality));
  Keep(m_graphics->SetCompositingMode(CompositingMode::SourceOver));
  Keep(m_graphics->SetTextRenderingHint(TextRenderingHint::ClearTypeGridFit));
}

// Defined here because the header only forward-declares Graphics and Font, and the unique_ptr
// members need the complete types to delete them.
CDiagramGraphics::~CDiagramGraphics() = default;

// A success does not clear an earlier failure, so one bad call among many stays visible; a later
// failure replaces an earlier one.
void CDiagramGraphics::Keep(Status status) {
  if (status != Status::Ok) m_lastStatus = status;
}

// A width of 0 or less measures without wrapping, so only line breaks in the text itself add
// lines. The layout height of 0 leaves the measured height unbounded.
int CDiagramGraphics::TextHeight(const std::wstring& text, float width) {
  RectF box;
  StringFormat format;
  if (width <= 0) format.SetFormatFlags(StringFormatFlagsNoWrap);
  Keep(m_graphics->MeasureString(text, *m_font, RectF{0, 0, std::max(width, 0.0f), 0}, &format, box));
  return int(std::lround(box.Height));
}

int CDiagramGraphics::TextWidth(const std::wstring& text) {
  RectF box;
  StringFormat format;
  format.SetFormatFlags(StringFormatFlagsNoWrap);
  Keep(m_graphics->MeasureString(text, *m_font, RectF{}, &format, box));
  return int(std::lround(box.Width));
}

void CDiagramGraphics::DrawText(const std::wstring& text, const RectF& box) {
  Keep(m_graphics->DrawString(text, *m_font, box, nullptr, SolidBrush(m_textColour)));
}

// ---------------------------------------------------------------------------

CLightTimeLineDiagram::CLightTimeLineDiagram(int width, bool textRow, bool characterRow, int rowGap)
    : m_colours(std::make_shared<CLightColours>(CLightColours::GetStandard())),
      m_rowGap(rowGap),
      m_textRow(textRow),
      m_characterRow(characterRow),
      m_width(width) {}

void CLightTimeLineDiagram::SetText(const std::wstring& text) {
  m_elements.clear();
  std::wstring description = text;
  std::wstring sequence;
  // Only the first separator splits the text: "A @ 0.5" gives the description "A" and the sequence
  // "0·5". Without a separator the sequence stays empty.
  if (const size_t at = text.find(kSequenceSeparator); at != std::wstring::npos) {
    description = text.substr(0, at);
    sequence = text.substr(at + kSequenceSeparator.size());
    std::replace(sequence.begin(), sequence.end(), L'.', L'\u00B7');
  }
  // Line breaks become the three characters "[r]" before the description is parsed. The search
  // resumes three characters on, just behind the inserted marker.
  for (size_t at = description.find(L'\n'); at != std::wstring::npos; at = description.find(L'\n', at + 3))
    description.replace(at, 1, L"[r]");
  const CLightCharacteristicList lights(description, *m_colours);
  // Every light of the description receives the same sequence.
  for (const CLightCharacteristic& light : lights.Records())
    m_elements.push_back(SElement{false, light, sequence});
}

void CLightTimeLineDiagram::SetBackground(uint32_t colour) {
  m_background = colour;
  // A separate flag is needed because colour 0 is a valid choice, black.
  m_hasBackground = true;
}

int CLightTimeLineDiagram::LineHeight(CDiagramGraphics& g) const { return g.TextHeight(L"Xy"); }

// A negative gap setting means half a line, rounded down: a line height of 15 gives 7.
int CLightTimeLineDiagram::RowGap(int lineHeight) const { return m_rowGap < 0 ? lineHeight / 2 : m_rowGap; }

std::wstring CLightTimeLineDiagram::FitText(CDiagramGraphics& g, std::wstring text, int width) {
  while (!text.empty() && g.TextWidth(text) > width) text = ShortenText(text);
  return text;
}

std::wstring CLightTimeLineDiagram::ErrorText(const SElement& element) {
  if (element.light.text == L"...") return element.light.text;
  return element.light.text + L"\n" + CLightCharacteristic::GetStatusText(element.light.status);
}

// Must add up exactly what Draw advances by, the gap after the last element included. With a line
// height of 14, a gap setting of -1 and no text rows, a readable light takes 7 + 25 = 32 pixels,
// while a radio aid takes only the 7.
Size CLightTimeLineDiagram::GetSize(DeviceContext& dc) const {
  CDiagramGraphics g(dc);
  const int lineHeight = LineHeight(g);
  const int gap = RowGap(lineHeight);
  int height = 0;
  for (const SElement& e : m_elements) {
    if (e.light.IsStatusAcceptable()) {
      height += gap + RowFlags() * lineHeight;
      if (!e.light.IsRadioAid()) height += kTimeLineHeight;
    } else {
      height += gap + g.TextHeight(ErrorText(e), float(m_width));
    }
  }
  return Size{m_width, height};
}

void CLightTimeLineDiagram::Draw(DeviceContext& dc, const CControlBackgroundSource* window, Point position) {
  const Size size = GetSize(dc);
  m_rect = RectL{position.X, position.Y, position.X + size.Width, position.Y + size.Height};
  m_printing = dc.IsPrinting();
  if (m_printing || m_hasBackground || window != nullptr) {
    // Printing takes the control background even when a colour was set, and then the window may be
    // null. With no printing, no colour and no window, whatever is already on the device stays.
    if (m_printing || !m_hasBackground) {
      PaintControlBackground(dc, window, m_rect);
    } else {
      plat::gdi::Graphics fill(dc);
      const uint32_t c = m_background;
      // COLORREF keeps red in the lowest byte, so the bytes are taken from low to high: 0x00FF8000
      // gives red 0, green 128 and blue 255.
      fill.FillRectangle(SolidBrush(MakeARGB(255, uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16))), ToRectF(m_rect));
    }
  }
  CDiagramGraphics g(dc);
  // The last repetition of a period usually runs past the right edge; the clip cuts it there.
  g.Keep(g.Graphics().SetClip(ToRectF(m_rect)));
  const int lineHeight = LineHeight(g);
  const int gap = RowGap(lineHeight);
  int y = m_rect.top;
  for (const SElement& e : m_elements) {
    if (e.light.IsStatusAcceptable()) {
      y += gap + DrawElement(g, e, y, lineHeight);
    } else {
      const std::wstring text = ErrorText(e);
      const int h = g.TextHeight(text, float(m_width));
      g.DrawText(text, RectF{float(m_rect.left), float(y), float(m_rect.right - m_rect.left), float(h)});
      y += gap + h;
    }
  }
}

// Returns the height used without the gap, which Draw adds. It has to match the element's share in
// GetSize.
int CLightTimeLineDiagram::DrawElement(CDiagramGraphics& g, const SElement& element, int y, int lineHeight) {
  const float left = float(m_rect.left), width = float(m_rect.right - m_rect.left);
  int row = y;
  if (m_textRow) {
    g.DrawText(FitText(g, element.light.text, m_rect.right - m_rect.left), RectF{left, float(row), width, float(lineHeight)});
    row += lineHeight;
  }
  if (m_characterRow) {
    g.DrawText(element.light.GetLongDescription(*m_colours), RectF{left, float(row), width, float(lineHeight)});
    row += lineHeight;
  }
  const int rows = RowFlags() * lineHeight;
  if (element.light.IsRadioAid()) return rows;
  const int top = y + rows;
  const RectF textRow{left, float(top), width, float(lineHeight)};
  // With the character row switched on, a light without known details goes on to the time line
  // instead of this text.
  if (element.light.type == CLightCharacteristic::kNoDetailsKnown && !m_characterRow)
    g.DrawText(L"[i]Unknown details[n]", textRow);
  else if (element.light.type == CLightCharacteristic::kUnknown)
    g.DrawText(L"[i]???[n]", textRow);
  else
    DrawTimeLine(g, element, top);
  // The full time line height counts even when only a text was drawn, as GetSize makes no such
  // distinction.
  return rows + kTimeLineHeight;
}

CLightTimeLineDiagram::STimeLineLayout CLightTimeLineDiagram::LayoutTimeLine(const SElement& element, float left,
                                                                               float width, float y) const {
  return LayoutTimeLine(
      CLightTimeLine::Build(element.light, element.sequence, element.flag || element.light.directional, *m_colours),
      left, width, y);
}

CLightTimeLineDiagram::STimeLineLayout CLightTimeLineDiagram::LayoutTimeLine(const CLightTimeLine& line, float left,
                                                                               float width, float y) {
  STimeLineLayout layout;

  // Without segments the steady colours share the whole stripe; with segments each gets a quarter,
  // 5 pixels, and colours beyond the fourth are dropped. The first colour lies at the bottom: in
  // quarters it starts 15 pixels down, the second 10.
  const int bands = line.segments.empty() ? int(line.fixedColours.size()) : 4;
  for (size_t i = 0; i < line.fixedColours.size() && int(i) < bands; ++i)
    layout.glyphs.push_back(SGlyph{CLightTimeLine::kFixedLight, left,
                                   y + float(((bands - 1 - int(i)) * kStripeHeight) / bands), width,
                                   float(kStripeHeight / bands), line.fixedColours[i]});

  const double p = line.total * kPixelsPerSecond;
  // Written as negated comparisons so that NaN is rejected too. The steady bands already laid out
  // are still returned.
  if (!(p > 0) || !std::isfinite(p) || !(width > 0)) return layout;
  // ceil(W / p) repetitions; those that would fall less than a pixel apart
  // are thinned to one a pixel, so that at most W are drawn.
  const double repetitions = std::ceil(double(width) / p);
  // A 10 s period is 160 pixels, so a width of 500 takes 4 repetitions, starting at 0, 160, 320
  // and 480. A period of 0.25 pixels would need 2000, and a step of 4 leaves 500.
  const double step = p >= 1 ? 1.0 : std::ceil(1.0 / p);
  for (double k = 0; k < repetitions; k += step) {
    for (const CLightTimeLine::CSegment& s : line.segments) {
      // Also keeps the division by the number of colours below from meeting zero.
      if (s.colours.empty()) continue;
      // Short flashes stay visible: 0.1 s would be 1.6 pixels and is widened to 2.5.
      const float w = std::max(float(s.duration * kPixelsPerSecond), 2.5f);
      const float x = left + float((k * line.total + s.start) * kPixelsPerSecond);
      const int stripe = kStripeHeight / int(s.colours.size());
      // Each colour reaches down to the bottom of the stripe and the next one covers its lower
      // part, so the order matters. Two colours give a glyph 20 high at the top and one 10 high
      // starting 10 pixels down.
      for (size_t j = 0; j < s.colours.size(); ++j)
        layout.glyphs.push_back(SGlyph{s.kind, x, y + float(int(j) * stripe), w,
                                       float(kStripeHeight - int(j) * stripe), s.colours[j]});
    }
    if (line.rhythm) layout.periodMarks.push_back(left + float(k * p));
  }
  return layout;
}

ARGB CLightTimeLineDiagram::FillColour(int32_t colour, bool printing) const {
  if (printing && colour == CLightColours::White()) return kPrintedWhite;
  return GetDisplayColourArgb(m_colours->GetDisplayColourIndex(colour));
}

void CLightTimeLineDiagram::DrawTimeLine(CDiagramGraphics& g, const SElement& element, int y) {
  const int left = m_rect.left, width = m_rect.right - m_rect.left;
  if (m_backgroundBar)
    g.Keep(g.Graphics().FillRectangle(SolidBrush(kGrey), RectF{float(left - 1), float(y), float(width + 2),
                                                               float(kBarHeight)}));
  const STimeLineLayout layout = LayoutTimeLine(element, float(left), float(width), float(y));
  for (const SGlyph& glyph : layout.glyphs) DrawGlyph(g, glyph);
  const Pen navy(kNavy, 1.0f);
  // Marks come after the glyphs so that they lie on top, and they reach 4 pixels below the grey
  // bar.
  for (float x : layout.periodMarks)
    g.Keep(g.Graphics().DrawLine(navy, PointF{x, float(y)}, PointF{x, float(y + kTimeLineHeight)}));
}

void CLightTimeLineDiagram::DrawGlyph(CDiagramGraphics& g, const SGlyph& glyph) {
  const ARGB fill = FillColour(glyph.colour, m_printing);
  const bool pale = glyph.colour == CLightColours::White() || glyph.colour == CLightColours::Yellow();
  auto at = [&](float x, float y) { return PointF{glyph.x + x * glyph.width, glyph.y + y * glyph.height}; };
  plat::gdi::Graphics& gr = g.Graphics();
  if (glyph.kind == CLightTimeLine::kFogSound) {
    const Pen black(0xFF000000, 1.0f);
    // Each bar is 3 pixels thick whatever the glyph's size; only its position and length scale
    // with the box.
    for (const auto& bar : kSoundBars) {
      const PointF a = at(bar[0], bar[2]), b = at(bar[1], bar[2]);
      const PointF quad[] = {{a.X + 0.3f, a.Y - 1.5f}, {b.X - 0.3f, b.Y - 1.5f}, {b.X + 0.3f, b.Y + 1.5f},
                             {a.X - 0.3f, a.Y + 1.5f}};
      g.Keep(gr.DrawLine(black, quad[0], quad[1]));
      g.Keep(gr.DrawLine(black, quad[3], quad[2]));
      g.Keep(gr.FillPolygon(SolidBrush(fill), quad, 4, FillMode::Alternate));
    }
    return;
  }
  const SOutline outline = OutlineOf(glyph.kind);
  if (outline.points.empty()) return;
  std::vector<PointF> points;
  points.reserve(outline.points.size());
  for (const PointF& p : outline.points) points.push_back(at(p.X, p.Y));
  // Only an outlined kind in white or yellow gets the black edge, such as a white quick flash; a
  // white very quick flash is edged in its own fill colour. The fill follows the edge and covers
  // its inner side.
  const Pen pen(outline.outlined && pale ? 0xFF000000 : fill, 1.0f);
  g.Keep(gr.DrawPolygon(pen, points.data(), int(points.size())));
  g.Keep(gr.FillPolygon(SolidBrush(fill), points.data(), int(points.size()), FillMode::Alternate));
  // Grey lines along the top and bottom set stacked steady bands apart.
  if (glyph.kind == CLightTimeLine::kFixedLight) {
    const Pen grey(kGrey, 1.0f);
    g.Keep(gr.DrawLine(grey, at(0, 0), at(1, 0)));
    g.Keep(gr.DrawLine(grey, at(0, 1), at(1, 1)));
  }
}

}  // namespace s57
