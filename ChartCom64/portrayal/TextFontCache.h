// The fonts a drawing list draws its texts and sounding figures with: ten
// slots of (text size, font style) pairs, each holding an "Arial" font of em
// size 1.35 x size pixels and, measured once per font, the metrics that lay
// out strings of digits. A request that matches no slot replaces the slot
// after the current one, so the slots are reused round-robin. One cache
// belongs to each drawing list and is used on its drawing thread only.
#pragma once

#include <plat/gdi/Font.h>
#include <plat/gdi/Graphics.h>
#include <plat/gdi/GraphicsPath.h>

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace s57 {

class CTextFontCache {
public:
  static constexpr size_t kSlotCount = 10;
  static constexpr float kEmPerSize = 1.35f;
  // Styles the drawing list asks for: regular, bold texts and the variant
  // figures of numbers.
  static constexpr int kRegular = 0, kBold = 1, kNumberVariant = 4;

  struct SFontMetrics {
    float lineHeight = 0.0f;
    float margin = 0.0f;
    float digitWidth = 0.0f;
    // The layout width of a string of n digits.
    float DigitsWidth(int n) const { return float(n) * digitWidth + margin; }
  };

  class CSlot {
  public:
    int Size() const { return m_size; }
    int Style() const { return m_style; }
    // Null when the font could not be made.
    const plat::gdi::Font* Font() const { return m_font.get(); }
    // Measured from "8" and "88" on the desktop the first time they are
    // asked after the font was made.
    const SFontMetrics& Metrics();

  private:
    friend class CTextFontCache;
    void Make(int size, int style);

    int m_size = 10;
    int m_style = 0;
    std::unique_ptr<plat::gdi::Font> m_font;
    SFontMetrics m_metrics;
    bool m_metricsValid = false;
  };

  CTextFontCache() = default;
  CTextFontCache(const CTextFontCache&) = delete;
  CTextFontCache& operator=(const CTextFontCache&) = delete;

  // Makes every slot's font from its size and style once; later calls do
  // nothing.
  void CreateFonts();
  // The slot of the pair, made in place of the slot after the current one
  // when no slot holds it; the matching or made slot becomes current.
  CSlot& GetFont(int size, int style);

  // A text's glyph outlines in the regular style of the family at the em
  // size, from (0, 0), and their bounds: the shape a haloed text is
  // stroked and filled from, made once per text shape and kept (all are
  // dropped when kOutlineCount are kept and another is asked).
  struct SOutline {
    plat::gdi::GraphicsPath path;
    plat::gdi::RectF bounds;
    plat::gdi::PointF far; // the largest x and y of the path's points
  };
  static constexpr size_t kOutlineCount = 4096;
  const SOutline& Outline(const std::wstring& text, const std::wstring& family, float em);
  size_t OutlinesMade() const { return m_outlinesMade; }

  // A haloed text's halo rasterised where it was drawn, kept so that
  // drawing the text again where its points fall on the rasteriser's grid
  // as they did paints the mask moved by whole pixels, with the pixels the
  // stroke would give. The key says where that holds: the fraction of a
  // pixel at which the text stands and, per axis, the power-of-two range of
  // coordinates that holds all its placed points (a point moved by whole
  // pixels within one such range rounds to the same fraction of a pixel),
  // or the whole pixel where they span two.
  struct SHaloKey {
    std::wstring text, family;
    float em = 0.0f;
    float fractionX = 0.0f, fractionY = 0.0f;
    int64_t rangeX = 0, rangeY = 0;
    bool antialias = true;
    auto operator<=>(const SHaloKey&) const = default;
  };
  struct SHaloMask {
    plat::gdi::PathMask halo;
    int x = 0, y = 0; // the whole pixel the text stood at when it was made
  };
  // All are dropped when kOutlineCount masks or kHaloMaskBytes are kept and
  // another is kept.
  static constexpr size_t kHaloMaskBytes = size_t(32) << 20;
  const SHaloMask* FindHaloMask(const SHaloKey& key) const;
  const SHaloMask& KeepHaloMask(SHaloKey key, SHaloMask mask);
  size_t HaloMasksMade() const { return m_haloMasksMade; }

  size_t CurrentIndex() const { return m_index; }
  // Fonts made since the cache was constructed, for the tests' counts.
  size_t FontsMade() const { return m_fontsMade; }

private:
  size_t m_index = 0;
  bool m_created = false;
  std::array<CSlot, kSlotCount> m_slots{};
  size_t m_fontsMade = 0;
  std::map<std::tuple<std::wstring, std::wstring, float>, SOutline> m_outlines;
  size_t m_outlinesMade = 0;
  std::map<SHaloKey, SHaloMask> m_haloMasks;
  size_t m_haloMaskBytes = 0;
  size_t m_haloMasksMade = 0;
};

} // namespace s57
