// The text font cache: slots replaced round-robin, a repeated pair answered
// without making a font, text outlines made once, the em size of a text
// size, and digit metrics.
#include "portrayal/TextFontCache.h"

#include <plat/gdi/Graphics.h>

#include <gtest/gtest.h>

namespace text_font_cache_test {

using s57::CTextFontCache;

TEST(TextFontCache, ElevenPairsReplaceTheSlotsRoundRobin) {
  CTextFontCache cache;
  cache.CreateFonts();
  EXPECT_EQ(cache.FontsMade(), 10u);
  std::vector<const CTextFontCache::CSlot*> slots;
  for (int size = 11; size <= 21; ++size)
    slots.push_back(&cache.GetFont(size, 0));
  EXPECT_EQ(cache.FontsMade(), 21u);
  // Ten slots: the eleventh pair took the first pair's slot...
  EXPECT_EQ(slots[10], slots[0]);
  EXPECT_EQ(slots[0]->Size(), 21);
  // ...so asking for the first pair again makes it anew, in the next slot.
  const CTextFontCache::CSlot& again = cache.GetFont(11, 0);
  EXPECT_EQ(cache.FontsMade(), 22u);
  EXPECT_EQ(&again, slots[1]);

  // The same pair twice: the same slot and font, nothing made.
  const plat::gdi::Font* font = cache.GetFont(15, 0).Font();
  const size_t made = cache.FontsMade();
  EXPECT_EQ(cache.GetFont(15, 0).Font(), font);
  EXPECT_EQ(cache.FontsMade(), made);
  // Another style is another pair.
  EXPECT_NE(cache.GetFont(15, CTextFontCache::kBold).Font(), font);
  EXPECT_EQ(cache.GetFont(15, CTextFontCache::kBold).Font()->GetStyle(), CTextFontCache::kBold);
}

// A text shape's outlines are made once: asked again, the same outlines
// (those a path of the string gives); another text or em size makes its own.
TEST(TextFontCache, TheOutlinesOfATextShapeAreMadeOnce) {
  CTextFontCache cache;
  const CTextFontCache::SOutline& first = cache.Outline(L"Fl R 4s", L"Arial", 16.2f);
  plat::gdi::GraphicsPath made;
  made.AddString(L"Fl R 4s", L"Arial", CTextFontCache::kRegular, 16.2f, {0, 0}, nullptr);
  EXPECT_EQ(first.bounds, made.GetBounds());
  EXPECT_GT(first.bounds.Width, 20.0f);
  EXPECT_EQ(&cache.Outline(L"Fl R 4s", L"Arial", 16.2f), &first);
  EXPECT_EQ(cache.OutlinesMade(), 1u);
  cache.Outline(L"Fl R 4s", L"Arial", 13.5f);
  cache.Outline(L"Q(3) W", L"Arial", 16.2f);
  EXPECT_EQ(cache.OutlinesMade(), 3u);
}

TEST(TextFontCache, EmSizeAndDigitMetrics) {
  CTextFontCache cache;
  cache.CreateFonts();
  CTextFontCache::CSlot& slot = cache.GetFont(10, 0);
  ASSERT_NE(slot.Font(), nullptr);
  EXPECT_FLOAT_EQ(slot.Font()->GetPixelSize(), 13.5f);
  EXPECT_EQ(slot.Font()->GetFamily(), L"Arial");

  const CTextFontCache::SFontMetrics& m = slot.Metrics();
  auto desktop = plat::gdi::DeviceContext::CreateImage(1, 1);
  plat::gdi::Graphics g(*desktop);
  plat::gdi::RectF three;
  g.MeasureString(L"888", *slot.Font(), plat::gdi::RectF{}, nullptr, three);
  EXPECT_NEAR(m.DigitsWidth(3), three.Width, 0.01f);
  EXPECT_FLOAT_EQ(m.DigitsWidth(3), 3 * m.digitWidth + m.margin);
  EXPECT_GT(m.digitWidth, 5.0f);
  EXPECT_GT(m.lineHeight, 13.5f);
}

} // namespace text_font_cache_test
