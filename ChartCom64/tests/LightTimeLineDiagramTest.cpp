// The rhythm diagrams of light descriptions: the glyphs and marks of a time
// line, the texts of the rows, the pixels they leave in a bitmap and on a
// printed page, and the pictures the feature pages get for the sample
// lights (written to the folder QV_LIGHT_PICTURES names, when set, to be
// looked at).
#include "portrayal/LightPolicy.h"
#include "portrayal/LightTimeLineDiagram.h"

#include <gdix/DibSectionBitmap.h>
#include <vc/DisplayColour.h>

#include <plat/gdi/Bitmap.h>
#include <plat/gdi/DeviceContext.h>
#include <plat/Text.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace light_diagram_test {

using s57::CLightColours;
using s57::CLightTimeLine;
using s57::CLightTimeLineDiagram;
using Glyph = CLightTimeLineDiagram::SGlyph;

CLightTimeLineDiagram::STimeLineLayout LayoutOf(const std::wstring& text, size_t element = 0) {
  CLightTimeLineDiagram d(500, false, false, -1);
  d.SetText(text);
  EXPECT_GT(d.Elements().size(), element) << text;
  if (d.Elements().size() <= element) return {};
  return d.LayoutTimeLine(d.Elements()[element], 0, 500, 0);
}

std::vector<Glyph> GlyphsOfKind(const CLightTimeLineDiagram::STimeLineLayout& layout, int32_t kind) {
  std::vector<Glyph> out;
  for (const Glyph& g : layout.glyphs)
    if (g.kind == kind) out.push_back(g);
  return out;
}

CLightTimeLine HandMadeLine(double total, std::vector<CLightTimeLine::CSegment> segments,
                            std::vector<int32_t> fixed = {}) {
  CLightTimeLine line;
  line.total = total;
  line.segments = std::move(segments);
  line.fixedColours = std::move(fixed);
  line.rhythm = true;
  return line;
}

// 16 pixels a second: a 10 s period with one 1 s flash repeats
// ceil(500 / 160) = 4 times from the left edge, a period mark at each.
TEST(LightTimeLineDiagram, FlashesRepeatAcrossTheWidth) {
  CLightTimeLineDiagram d(500, false, false, -1);
  d.SetText(L"Fl R 10s");
  ASSERT_EQ(d.Elements().size(), 1u);
  const auto layout = d.LayoutTimeLine(d.Elements()[0], 7, 500, 30);
  ASSERT_EQ(layout.glyphs.size(), 4u);
  for (int k = 0; k < 4; ++k) {
    const Glyph& g = layout.glyphs[size_t(k)];
    EXPECT_EQ(g.kind, CLightTimeLine::kFlash);
    EXPECT_FLOAT_EQ(g.x, 7.0f + 160.0f * float(k));
    EXPECT_FLOAT_EQ(g.width, 16.0f);
    EXPECT_FLOAT_EQ(g.y, 30.0f);
    EXPECT_FLOAT_EQ(g.height, 20.0f);
    EXPECT_EQ(g.colour, s57::LightColourCode(L"R"));
  }
  EXPECT_EQ(layout.periodMarks, (std::vector<float>{7, 167, 327, 487}));

  // A flash later in the period, and one of 0.1 s drawn 2.5 pixels wide.
  const auto late = CLightTimeLineDiagram::LayoutTimeLine(
      HandMadeLine(10, {{CLightTimeLine::kFlash, 2.5, 1, {CLightColours::White()}},
                        {CLightTimeLine::kFlash, 5, 0.1, {CLightColours::White()}}}),
      0, 500, 0);
  ASSERT_EQ(late.glyphs.size(), 8u);
  EXPECT_FLOAT_EQ(late.glyphs[2].x, 160.0f + 40.0f);
  EXPECT_FLOAT_EQ(late.glyphs[1].x, 80.0f);
  EXPECT_FLOAT_EQ(late.glyphs[1].width, 2.5f);
}

// Morse dots and dashes are kinds 8 and 7, the dash three dots long.
TEST(LightTimeLineDiagram, MorseDotsAndDashes) {
  const auto layout = LayoutOf(L"Mo(A) W 8.0s");
  ASSERT_GE(layout.glyphs.size(), 2u);
  EXPECT_EQ(layout.glyphs[0].kind, CLightTimeLine::kMorseDot);
  EXPECT_EQ(layout.glyphs[1].kind, CLightTimeLine::kMorseDash);
  EXPECT_FLOAT_EQ(layout.glyphs[1].width, 3 * layout.glyphs[0].width);
  EXPECT_EQ(layout.periodMarks.size(), 4u);  // 8 s = 128 px
}

// Colours of a segment as stripes from the top; a fixed light's colours as
// full-width bands, the first lowest.
TEST(LightTimeLineDiagram, StripesAndBands) {
  const auto striped = LayoutOf(L"Fl(2) WR 10s");
  ASSERT_GE(striped.glyphs.size(), 2u);
  EXPECT_EQ(striped.glyphs[0].colour, CLightColours::White());
  EXPECT_FLOAT_EQ(striped.glyphs[0].y, 0.0f);
  EXPECT_FLOAT_EQ(striped.glyphs[0].height, 20.0f);
  EXPECT_EQ(striped.glyphs[1].colour, s57::LightColourCode(L"R"));
  EXPECT_FLOAT_EQ(striped.glyphs[1].y, 10.0f);
  EXPECT_FLOAT_EQ(striped.glyphs[1].height, 10.0f);
  EXPECT_FLOAT_EQ(striped.glyphs[1].x, striped.glyphs[0].x);

  const auto fixed = LayoutOf(L"F WR");
  ASSERT_EQ(fixed.glyphs.size(), 2u);
  EXPECT_TRUE(fixed.periodMarks.empty());
  for (const Glyph& g : fixed.glyphs) {
    EXPECT_EQ(g.kind, CLightTimeLine::kFixedLight);
    EXPECT_FLOAT_EQ(g.width, 500.0f);
    EXPECT_FLOAT_EQ(g.height, 10.0f);
  }
  EXPECT_EQ(fixed.glyphs[0].colour, CLightColours::White());
  EXPECT_FLOAT_EQ(fixed.glyphs[0].y, 10.0f);
  EXPECT_FLOAT_EQ(fixed.glyphs[1].y, 0.0f);
}

// No period: only the bands; a period that would repeat more often than once
// a pixel is drawn once a pixel, never more than the width's count.
TEST(LightTimeLineDiagram, PeriodsOfNothingOrAlmostNothing) {
  const CLightTimeLine::CSegment flash{CLightTimeLine::kFlash, 0, 0.0005, {CLightColours::White()}};
  const auto none = CLightTimeLineDiagram::LayoutTimeLine(HandMadeLine(0, {flash}, {CLightColours::White()}), 0, 500, 0);
  ASSERT_EQ(none.glyphs.size(), 1u);
  EXPECT_EQ(none.glyphs[0].kind, CLightTimeLine::kFixedLight);
  EXPECT_TRUE(none.periodMarks.empty());
  for (double nan : {std::nan(""), -1.0}) {
    const auto bad = CLightTimeLineDiagram::LayoutTimeLine(HandMadeLine(nan, {flash}), 0, 500, 0);
    EXPECT_TRUE(bad.glyphs.empty());
    EXPECT_TRUE(bad.periodMarks.empty());
  }

  for (double period : {0.001, 1e-9}) {
    const auto tiny = CLightTimeLineDiagram::LayoutTimeLine(HandMadeLine(period, {flash}), 0, 500, 0);
    ASSERT_FALSE(tiny.glyphs.empty()) << period;
    EXPECT_LE(tiny.glyphs.size(), 500u) << period;
    EXPECT_LE(tiny.periodMarks.size(), 500u) << period;
    EXPECT_FLOAT_EQ(tiny.glyphs.front().x, 0.0f);
    // The flashes still cover the width: each 2.5 px, at most a pixel or
    // so apart, the last within the last pixel or two.
    for (size_t i = 1; i < tiny.glyphs.size(); ++i) {
      EXPECT_GE(tiny.glyphs[i].x - tiny.glyphs[i - 1].x, 1.0f - 1e-4f);
      EXPECT_LT(tiny.glyphs[i].x - tiny.glyphs[i - 1].x, 2.5f);
    }
    EXPECT_GT(tiny.glyphs.back().x, 497.0f) << period;
  }
}

// The horn's sequence as the feature page passes it ("2,18" from SIGSEQ
// "02.0+(18.0)") is not a phase text: the horn sounds as its character
// has it, one second at the start of the 20 s period.
TEST(LightTimeLineDiagram, HornSequence) {
  for (const wchar_t* text : {L"Horn 20.0s @ 2,18", L"Horn 20.0s @ 02.0+(18.0)", L"Horn 20.0s"}) {
    CLightTimeLineDiagram d(500, false, false, -1);
    d.SetText(text);
    ASSERT_EQ(d.Elements().size(), 1u);
    const auto& e = d.Elements()[0];
    const CLightTimeLine line = CLightTimeLine::Build(e.light, e.sequence, false, d.Colours());
    EXPECT_DOUBLE_EQ(line.total, 20.0);
    ASSERT_EQ(line.segments.size(), 1u) << plat::text::ToUtf8(text);
    EXPECT_EQ(line.segments[0].kind, CLightTimeLine::kFogSound);
    EXPECT_DOUBLE_EQ(line.segments[0].start, 0.0);
    EXPECT_DOUBLE_EQ(line.segments[0].duration, 1.0);
    EXPECT_EQ(line.segments[0].colours, std::vector<int32_t>{CLightColours::White()});
    const auto layout = d.LayoutTimeLine(e, 0, 500, 0);
    EXPECT_EQ(layout.periodMarks, (std::vector<float>{0, 320}));
  }
}

// On a printed page the rectangle is white and white glyphs are dark grey.
TEST(LightTimeLineDiagram, PrintedPage) {
  const CLightTimeLineDiagram d(500, false, false, -1);
  EXPECT_EQ(d.FillColour(CLightColours::White(), true), CLightTimeLineDiagram::kPrintedWhite);
  EXPECT_EQ(d.FillColour(CLightColours::White(), false), GetDisplayColourArgb(CLightColours::GetStandard().GetDisplayColourIndex(CLightColours::White())));
  EXPECT_EQ(d.FillColour(s57::LightColourCode(L"R"), true), d.FillColour(s57::LightColourCode(L"R"), false));

  const auto path = std::filesystem::temp_directory_path() / "qv_light_diagram_page.pdf";
  {
    const auto pdf = plat::gdi::DeviceContext::CreatePdf(path.string(), 595, 842);
    ASSERT_NE(pdf, nullptr);
    CLightTimeLineDiagram page(500, true, true, 4);
    page.SetText(L"Fl(2) WR 10s\nMo(A) W 8.0s");
    const auto size = page.GetSize(*pdf);
    EXPECT_EQ(size.Width, 500);
    EXPECT_GT(size.Height, 2 * (25 + 4));
    page.Draw(*pdf, nullptr, plat::gdi::Point{40, 40});
    EXPECT_EQ(pdf->Close(), plat::gdi::Status::Ok);
  }
  EXPECT_GT(std::filesystem::file_size(path), 500u);
  std::filesystem::remove(path);
}

TEST(LightTimeLineDiagram, ShortenText) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"Fl(2) WR 10s", L"Fl(2) WR..."}, {L"abcd", L"..."}, {L"abc", L""}, {L"...", L""}, {L"", L""}};
  for (const auto& [in, out] : cases) EXPECT_EQ(s57::ShortenText(in), out) << in;

  const auto dc = plat::gdi::DeviceContext::CreateImage(1, 1);
  s57::CDiagramGraphics g(*dc);
  const std::wstring fitted = CLightTimeLineDiagram::FitText(g, L"Fl(2) WR 10s 12.0m 15.0M (occas)", 60);
  ASSERT_GE(fitted.size(), 3u);
  EXPECT_EQ(fitted.substr(fitted.size() - 3), L"...");
  EXPECT_LE(g.TextWidth(fitted), 60);
  EXPECT_EQ(CLightTimeLineDiagram::FitText(g, L"Fl R 4s", 500), L"Fl R 4s");
  EXPECT_EQ(CLightTimeLineDiagram::FitText(g, L"Fl R 4s", 2), L"");
}

// The signal sequence after " @ " takes middle dots; unreadable lights show
// their text, with the status unless the text is "...".
TEST(LightTimeLineDiagram, TextsOfTheElements) {
  CLightTimeLineDiagram d(500, false, false, -1);
  d.SetText(L"Fl W 12s @ 12.5");
  ASSERT_EQ(d.Elements().size(), 1u);
  EXPECT_EQ(d.Elements()[0].sequence, L"12\u00B75");
  EXPECT_EQ(d.Elements()[0].light.text, L"Fl W 12s");
  d.SetText(L"Fl W 12s");
  EXPECT_EQ(d.Elements()[0].sequence, L"");

  d.SetText(L"...");
  ASSERT_EQ(d.Elements().size(), 1u);
  EXPECT_FALSE(d.Elements()[0].light.IsStatusAcceptable());
  EXPECT_EQ(d.ErrorText(d.Elements()[0]), L"...");
  d.SetText(L"Fl W 0.1s");
  ASSERT_EQ(d.Elements().size(), 1u);
  const auto& bad = d.Elements()[0];
  ASSERT_FALSE(bad.light.IsStatusAcceptable());
  EXPECT_EQ(d.ErrorText(bad), L"Fl W 0.1s\n" + s57::CLightCharacteristic::GetStatusText(bad.light.status));

  // One line of "..." against two of text and status.
  const auto dc = plat::gdi::DeviceContext::CreateImage(1, 1);
  d.SetText(L"...");
  const int one = d.GetSize(*dc).Height;
  d.SetText(L"Fl W 0.1s");
  const int two = d.GetSize(*dc).Height;
  EXPECT_GT(one, 0);
  EXPECT_GT(two, one + 5);
}

plat::gdi::ARGB PixelAt(const plat::gdi::Bitmap& b, int x, int y) {
  plat::gdi::ARGB c = 0;
  EXPECT_EQ(b.GetPixel(x, y, c), plat::gdi::Status::Ok) << x << "," << y;
  return c | 0xFF000000u;
}

// The picture of the light policy: the background, the grey bar, the
// flashes in the display colour and the navy period marks.
TEST(LightTimeLineDiagram, PolicyPicture) {
  const s57::CLightPolicy policy;
  CDibSectionBitmap bitmap;
  ASSERT_TRUE(policy.DrawDiagram(bitmap, L"Fl R 10s", 0x00FFFFFF));
  const plat::gdi::Bitmap* b = bitmap.GetBitmap();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Width(), 500);
  EXPECT_EQ(b->BitCount(), 32);
  const int top = 0;  // the row gap lies below the time line
  ASSERT_GT(b->Height(), 25);
  EXPECT_EQ(PixelAt(*b, 250, b->Height() - 1), 0xFFFFFFFFu) << "background";
  EXPECT_EQ(PixelAt(*b, 250, top + 10), CLightTimeLineDiagram::kGrey) << "bar";
  const plat::gdi::ARGB red = CLightTimeLineDiagram(500, false, false, -1).FillColour(s57::LightColourCode(L"R"), false);
  EXPECT_EQ(red, GetDisplayColourArgb(CLightColours::GetStandard().GetDisplayColourIndex(s57::LightColourCode(L"R"))));
  for (int k = 0; k < 4; ++k) EXPECT_EQ(PixelAt(*b, 160 * k + 8, top + 12), red) << k;
  // The 1-pixel mark at x = 160 straddles two pixels of the surface: navy
  // at half strength in each, below the bar.
  for (int x : {159, 160}) {
    const plat::gdi::ARGB mark = PixelAt(*b, x, top + 23);
    EXPECT_GT(int(plat::gdi::BlueOf(mark)), int(plat::gdi::RedOf(mark)) + 40) << x;
    EXPECT_EQ(plat::gdi::RedOf(mark), plat::gdi::GreenOf(mark)) << x;
  }
  EXPECT_EQ(PixelAt(*b, 100, top + 23), 0xFFFFFFFFu) << "below the bar";

  // A smaller picture into the same bitmap keeps its memory.
  ASSERT_TRUE(policy.DrawDiagram(bitmap, L"Fl R 10s\nFl G 5s", 0x00FFFFFF));
  const int taller = bitmap.GetBitmap()->Height();
  const uint8_t* memory = bitmap.GetBitmap()->Scan0();
  ASSERT_TRUE(policy.DrawDiagram(bitmap, L"Fl G 5s", 0x00FFFFFF));
  EXPECT_LT(bitmap.GetBitmap()->Height(), taller);
  EXPECT_EQ(bitmap.GetBitmap()->Scan0(), memory);
  EXPECT_EQ(PixelAt(*bitmap.GetBitmap(), 230, 10), CLightTimeLineDiagram::kGrey);
}

// The pictures of the sample lights, written when QV_LIGHT_PICTURES names a
// folder; each picture is the policy's, on white.
TEST(LightTimeLineDiagram, SampleLightPictures) {
  const char* folder = std::getenv("QV_LIGHT_PICTURES");
  const std::pair<const char*, const wchar_t*> lights[] = {
      {"fl_r_4s", L"Fl R 4.0s @ "},        {"mo_a_w_8s", L"Mo(A) W 8.0s @ "}, {"iso_g_6s", L"Iso G 6.0s @ "},
      {"fl2_wr_10s", L"Fl(2) WR 10s @ "},  {"al_wr_10s", L"Al WR 10s @ "},     {"horn_20s", L"Horn 20.0s @ 2,18"},
      {"two_lights", L"Fl R 10s\nFl G 5s"}};
  const s57::CLightPolicy policy;
  for (const auto& [name, text] : lights) {
    CDibSectionBitmap bitmap;
    ASSERT_TRUE(policy.DrawDiagram(bitmap, text, 0x00FFFFFF));
    ASSERT_NE(bitmap.GetBitmap(), nullptr) << name;
    EXPECT_EQ(bitmap.GetBitmap()->Width(), 500) << name;
    EXPECT_GE(bitmap.GetBitmap()->Height(), 25) << name;
    if (folder != nullptr) {
      EXPECT_EQ(bitmap.GetBitmap()->SavePng((std::filesystem::path(folder) / (std::string(name) + ".png")).string()),
                plat::gdi::Status::Ok);
    }
  }
}

}  // namespace light_diagram_test
