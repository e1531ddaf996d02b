/*
 * Keeps the drawing resources a drawing list reuses: fonts in a ring of slots, glyph outlines by
 * text, family and em size, and rasterised halo masks by key. Slots are remade one at a time,
 * while each map is emptied whole when it reaches its limit. A reference or pointer handed out is
 * therefore good only until a later call remakes that slot or empties that map.
 */
#include "portrayal/TextFontCache.h"

#include <plat/gdi/Graphics.h>

#include <algorithm>

namespace s57 {

void CTextFontCache::CSlot::Make(int size, int style) {
  m_size = size;
  m_style = style;
  m_font.reset();
  // The family falls back to the generic sans-serif one where fontconfig
  // knows no "Arial".
  m_font = std::make_unique<plat::gdi::Font>(L"Arial", float(size) * kEmPerSize, style, plat::gdi::Unit::Pixel);
  // The old metrics belong to the old font, so the next Metrics() call measures again.
  m_metricsValid = false;
}

const CTextFontCache::SFontMetrics& CTextFontCache::CSlot::Metrics() {
  if (m_metricsValid || !m_font)
    return m_metrics;
  auto desktop = plat::gdi::DeviceContext::CreateImage(1, 1);
  plat::gdi::Graphics g(*desktop);
  plat::gdi::RectF one, two;
  g.MeasureString(L"8", *m_font, plat::gdi::RectF{}, nullptr, one);
  g.MeasureString(L"88", *m_font, plat::gdi::RectF{}, nullptr, two);
  m_metrics.lineHeight = one.Height;
  // A width is n digits plus one margin, so two measurements give both: widths 12 for "8" and 20
  // for "88" make the digit 8 and the margin 4.
  m_metrics.margin = 2.0f * one.Width - two.Width;
  m_metrics.digitWidth = two.Width - one.Width;
  m_metricsValid = true;
  return m_metrics;
}

void CTextFontCache::CreateFonts() {
  if (m_created)
    return;
  for (CSlot& slot : m_slots) {
    slot.Make(slot.m_size, slot.m_style);
    ++m_fontsMade;
  }
  m_index = 0;
  m_created = true;
}

CTextFontCache::CSlot& CTextFontCache::GetFont(int size, int style) {
  const size_t start = m_index;
  for (size_t n = 0; n < kSlotCount; ++n) {
    CSlot& slot = m_slots[m_index];
    if (slot.m_size == size && slot.m_style == style) {
      // A slot of a cache whose fonts were never made gets its font now.
      if (!slot.m_font) {
        slot.Make(size, style);
        ++m_fontsMade;
      }
      return slot;
    }
    m_index = (m_index + 1) % kSlotCount;
  }
  // After a full round without a match the index is back at start. The slot after it is remade, so
  // with slot 9 current slot 0 goes, and the current font survives longest.
  m_index = (start + 1) % kSlotCount;
  CSlot& slot = m_slots[m_index];
  slot.Make(size, style);
  ++m_fontsMade;
  return slot;
}

const CTextFontCache::SOutline& CTextFontCache::Outline(const std::wstring& text, const std::wstring& family, float em) {
  auto key = std::make_tuple(text, family, em);
  if (const auto kept = m_outlines.find(key); kept != m_outlines.end())
    return kept->second;
  if (m_outlines.size() >= kOutlineCount)
    m_outlines.clear();
  SOutline& made = m_outlines[std::move(key)];
  made.path.AddString(text, family, kRegular, em, {0, 0}, nullptr);
  made.bounds = made.path.GetBounds();
  made.far = {made.bounds.X, made.bounds.Y};
  for (const auto& e : made.path.Elements())
    for (int i = 0, n = e.op == plat::gdi::GraphicsPath::Op::Curve ? 3
                        : e.op == plat::gdi::GraphicsPath::Op::Close ? 0
                                                                      : 1;
         i < n; ++i) {
      made.far.X = std::max(made.far.X, e.p[i].X);
      made.far.Y = std::max(made.far.Y, e.p[i].Y);
    }
  ++m_outlinesMade;
  return made;
}

const CTextFontCache::SHaloMask* CTextFontCache::FindHaloMask(const SHaloKey& key) const {
  const auto kept = m_haloMasks.find(key);
  return kept == m_haloMasks.end() ? nullptr : &kept->second;
}

const CTextFontCache::SHaloMask& CTextFontCache::KeepHaloMask(SHaloKey key, SHaloMask mask) {
  const size_t bytes = mask.halo.ByteSize();
  // The limits are tested before the mask is added, so one mask larger than kHaloMaskBytes is
  // still kept, alone, until the next one empties the map.
  if (m_haloMasks.size() >= kOutlineCount || m_haloMaskBytes + bytes > kHaloMaskBytes) {
    m_haloMasks.clear();
    m_haloMaskBytes = 0;
  }
  m_haloMaskBytes += bytes;
  ++m_haloMasksMade;
  return m_haloMasks.insert_or_assign(std::move(key), std::move(mask)).first->second;
}

} // namespace s57
