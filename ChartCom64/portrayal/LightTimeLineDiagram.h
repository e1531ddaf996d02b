// The rhythm diagram of a light description for the feature pages: one
// time line per light of the description, on which each segment of the
// light's period is a coloured glyph along a time axis of 16 pixels per
// second, repeated across the diagram's width, with the light's steady
// colours as bands behind and navy marks at the start of every period.
#pragma once

#include "portrayal/LightCharacteristic.h"
#include "portrayal/LightTimeLine.h"

#include <plat/gdi/Types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CControlBackgroundSource;

namespace plat::gdi {
class DeviceContext;
class Graphics;
class Font;
}  // namespace plat::gdi

namespace s57 {

// The text less its last four characters, with "..." appended; a text that
// is "..." or shorter than four characters becomes empty.
std::wstring ShortenText(const std::wstring& text);

// Graphics for one drawing or measuring call of the diagram: anti-aliased,
// in pixels, with the diagram font ("Arial" 9 points) and the text colour.
class CDiagramGraphics {
public:
  explicit CDiagramGraphics(plat::gdi::DeviceContext& dc);
  ~CDiagramGraphics();
  CDiagramGraphics(const CDiagramGraphics&) = delete;
  CDiagramGraphics& operator=(const CDiagramGraphics&) = delete;

  plat::gdi::Graphics& Graphics() { return *m_graphics; }
  const plat::gdi::Font& Font() const { return *m_font; }
  plat::gdi::ARGB TextColour() const { return m_textColour; }
  plat::gdi::Status LastStatus() const { return m_lastStatus; }
  // Keeps a failed status as the last one.
  void Keep(plat::gdi::Status status);

  // The rounded height of the text, wrapped to the width when it is above 0.
  int TextHeight(const std::wstring& text, float width = 0);
  int TextWidth(const std::wstring& text);
  void DrawText(const std::wstring& text, const plat::gdi::RectF& box);

private:
  std::unique_ptr<plat::gdi::Graphics> m_graphics;
  std::unique_ptr<plat::gdi::Font> m_font;
  plat::gdi::ARGB m_textColour = 0xFF000000;
  plat::gdi::Status m_lastStatus = plat::gdi::Status::Ok;
};

class CLightTimeLineDiagram {
public:
  // One light of the description.
  struct SElement {
    bool flag = false;  // phases not specified by the sequence
    CLightCharacteristic light;
    std::wstring sequence;  // the signal sequence after " @ ", "." read as "·"
  };

  // One glyph of a time line: its kind, box in pixels and colour code.
  struct SGlyph {
    int32_t kind = CLightTimeLine::kFlash;
    float x = 0, y = 0, width = 0, height = 0;
    int32_t colour = 0;
  };

  // The time line of one row: the glyphs in drawing order (bands first)
  // and the x of every period mark.
  struct STimeLineLayout {
    std::vector<SGlyph> glyphs;
    std::vector<float> periodMarks;
  };

  static constexpr float kPixelsPerSecond = 16.0f;
  static constexpr int kBarHeight = 21;
  static constexpr int kStripeHeight = 20;
  static constexpr int kTimeLineHeight = 25;
  static constexpr plat::gdi::ARGB kGrey = 0xFF808080;
  static constexpr plat::gdi::ARGB kNavy = 0xFF000080;
  static constexpr plat::gdi::ARGB kPrintedWhite = 0xFFA9A9A9;

  // The feature pages pass 500, false, false, -1.
  CLightTimeLineDiagram(int width, bool textRow, bool characterRow, int rowGap);

  // Replaces the elements by the lights of the text: "description" or
  // "description @ signal sequence".
  void SetText(const std::wstring& text);
  // The colour (COLORREF 0x00BBGGRR) the diagram's rectangle is filled with.
  void SetBackground(uint32_t colour);

  plat::gdi::Size GetSize(plat::gdi::DeviceContext& dc) const;
  // Draws with the top-left corner at the position; the window, when given,
  // gives the background when SetBackground was not called.
  void Draw(plat::gdi::DeviceContext& dc, const CControlBackgroundSource* window, plat::gdi::Point position);

  const std::vector<SElement>& Elements() const { return m_elements; }
  const CLightColours& Colours() const { return *m_colours; }

  // The glyphs and marks of an element's time line with the row's top at y,
  // from x = left over the width.
  STimeLineLayout LayoutTimeLine(const SElement& element, float left, float width, float y) const;
  // The same for a rhythm time-line already built.
  static STimeLineLayout LayoutTimeLine(const CLightTimeLine& line, float left, float width, float y);

  // The fill of a colour code: its display colour, made opaque; on a
  // printer white is dark grey.
  plat::gdi::ARGB FillColour(int32_t colour, bool printing) const;

  // The text of an element whose light did not read: the light's text and
  // its status, or "..." alone.
  static std::wstring ErrorText(const SElement& element);
  // The text, shortened until it fits the width (empty when nothing does).
  static std::wstring FitText(CDiagramGraphics& g, std::wstring text, int width);

private:
  int LineHeight(CDiagramGraphics& g) const;
  int RowGap(int lineHeight) const;
  int RowFlags() const { return (m_textRow ? 1 : 0) + (m_characterRow ? 1 : 0); }
  int DrawElement(CDiagramGraphics& g, const SElement& element, int y, int lineHeight);
  void DrawTimeLine(CDiagramGraphics& g, const SElement& element, int y);
  void DrawGlyph(CDiagramGraphics& g, const SGlyph& glyph);

  std::shared_ptr<CLightColours> m_colours;
  uint32_t m_background = 0;
  bool m_hasBackground = false;
  int m_rowGap;
  bool m_textRow;
  bool m_characterRow;
  int m_width;
  std::vector<SElement> m_elements;
  bool m_backgroundBar = true;
  plat::gdi::RectL m_rect;
  bool m_printing = false;
};

}  // namespace s57
