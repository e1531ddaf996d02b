// Draw object rendering: colour fills at the alpha of their transparency
// without a seam between abutting areas, simple line dash patterns, the
// boxes of numbers and haloed texts, figures outlined in DEPDW; and a sheet
// of every kind of object, written as a picture when QV_PORTRAYAL_PICTURES
// names a folder.
#include "portrayal/ChartDisplaySettings.h"
#include "portrayal/DrawObjectGeometry.h"
#include "portrayal/DrawObjectRendering.h"
#include "portrayal/DrawingList.h"

#include "DrawObjectTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace draw_object_test {

using plat::gdi::ARGB;
using plat::gdi::Point;
using s57::CDrawingList;

// Day colours of the numbers used here (0x00RRGGBB).
const std::map<int32_t, uint32_t> kDayColours = {
    {25, 0x000000}, {26, 0x7C8A99}, {28, 0xE01F2E}, {31, 0xC545C3}, {38, 0x52E838}, {44, 0xC9B97A},
    {46, 0x525A5C}, {47, 0x7C8A99}, {48, 0x000000}, {51, 0xE6F3FC}, {52, 0xA7D9FB}, {53, 0x82CAFF},
    {54, 0x61B7FF}, {79, 0x000000}};

CPixelPolygons Polygon(const std::vector<Point>& ring) {
  CPixelPolygons p;
  p.m_points = ring;
  p.m_counts = {int32_t(ring.size())};
  return p;
}

// "Harbour" at text size 12 in the cache's fonts.
CDrawingList::CTextObject HarbourText(s57::CTextFontCache& fonts) {
  CDrawingList::CTextObject text;
  text.fonts = &fonts;
  text.text = L"Harbour";
  text.fontSize = 12;
  return text;
}

TEST(DrawObjectRendering, FillsTakeTheirTransparencysAlphaAndLeaveNoSeam) {
  EXPECT_EQ(s57::FillAlpha(0), 255);
  EXPECT_EQ(s57::FillAlpha(1), 192);
  EXPECT_EQ(s57::FillAlpha(2), 128);
  EXPECT_EQ(s57::FillAlpha(3), 64);
  EXPECT_EQ(s57::FillAlpha(7), 255);

  // Two areas abutting along a slanted edge, both at transparency 2 over
  // white: every pixel holds the one blend, also along the edge.
  CBitmapLayerSurface surface(100, 100, {{25, 0x000000}});
  CDrawingList::CPixelArea a, b;
  a.polygons = Polygon({{0, 0}, {60, 0}, {40, 100}, {0, 100}});
  b.polygons = Polygon({{60, 0}, {100, 0}, {100, 100}, {40, 100}});
  for (auto* area : {&a, &b}) {
    CDrawingList::CFillObject fill;
    fill.pixelArea = area;
    fill.colour = 25;
    fill.transparency = 2;
    s57::DrawColourFill(surface, fill);
  }
  EXPECT_EQ(surface.graphics.GetSmoothingMode(), plat::gdi::SmoothingMode::AntiAlias) << "restored";
  const ARGB blend = surface.Pixel(5, 50);
  EXPECT_NEAR(int(plat::gdi::RedOf(blend)), 127, 1);
  int differing = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 30; x < 70; ++x)
      differing += surface.Pixel(x, y) != blend;
  EXPECT_EQ(differing, 0);
}

TEST(DrawObjectRendering, SolidAndDashedSimpleLines) {
  for (const bool dashed : {false, true}) {
    CBitmapLayerSurface surface(40, 20, {{25, 0x000000}});
    CDrawingList::CLineObject line;
    const plat::gdi::PointF path[] = {{0, 10.5f}, {40, 10.5f}};
    s57::SetRunsFromPolyline(line, path, 2);
    line.colour1 = 25;
    line.penWidth1 = 1.0f;
    line.dash = dashed ? 4 : 100;
    line.gap = dashed ? 2 : 0;
    s57::DrawSimpleLine(surface, line);
    std::string row;
    for (int x = 0; x < 18; ++x)
      row += plat::gdi::RedOf(surface.Pixel(x, 10)) < 64 ? '#' : '.';
    EXPECT_EQ(row, dashed ? "####..####..####.." : "##################") << dashed;
  }
  // A second pen of its own colour draws over the first.
  CBitmapLayerSurface surface(40, 20, {{25, 0x000000}, {28, 0xE01F2E}});
  CDrawingList::CLineObject two;
  const plat::gdi::PointF path[] = {{0, 10}, {40, 10}};
  s57::SetRunsFromPolyline(two, path, 2);
  two.colour1 = 25;
  two.penWidth1 = 6.0f;
  two.colour2 = 28;
  two.penWidth2 = 2.0f;
  s57::DrawSimpleLine(surface, two);
  EXPECT_EQ(surface.Pixel(20, 10) & 0xFFFFFF, 0xE01F2Eu);
  EXPECT_EQ(surface.Pixel(20, 7) & 0xFFFFFF, 0x000000u);
}

TEST(DrawObjectRendering, BoxesOfNumbersAndTexts) {
  s57::CTextFontCache fonts;
  fonts.CreateFonts();
  CDrawingList::CNumberObject number;
  number.fonts = &fonts;
  number.fontSize = 10;
  number.x = 100;
  number.y = 50;
  number.layout.digits = L"123";
  const auto& m = fonts.GetFont(10, 0).Metrics();
  const plat::gdi::RectL box = s57::NumberObjectBox(number);
  EXPECT_NEAR(box.right - box.left, m.DigitsWidth(3), 1.0f);
  EXPECT_NEAR((box.left + box.right) / 2.0, 100.0, 1.0);
  number.layout.fraction = 1;
  EXPECT_NEAR(s57::NumberObjectBox(number).bottom - box.top, 1.3 * m.lineHeight, 1.0);

  // A haloed text centred on its anchor plus offset: 8 pixels wider and
  // taller than its measure; without a halo 2.
  CDrawingList::CTextObject text = HarbourText(fonts);
  text.horizontal = 1;
  text.vertical = 2;
  text.x = 200;
  text.y = 100;
  text.offsetX = 10;
  text.offsetY = -5;
  auto desktop = plat::gdi::DeviceContext::CreateImage(1, 1);
  plat::gdi::Graphics g(*desktop);
  plat::gdi::RectF measured;
  g.MeasureString(text.text, *fonts.GetFont(12, 0).Font(), {}, nullptr, measured);
  const plat::gdi::RectL halo = s57::TextObjectBox(text);
  EXPECT_NEAR(halo.right - halo.left, measured.Width + 8, 1.0);
  EXPECT_NEAR(halo.bottom - halo.top, measured.Height + 8, 1.0);
  EXPECT_NEAR((halo.left + halo.right) / 2.0, 210.0, 1.0);
  EXPECT_NEAR((halo.top + halo.bottom) / 2.0, 95.0, 1.0);
  text.halo = 0;
  text.horizontal = 2;
  text.vertical = 1;
  const plat::gdi::RectL plain = s57::TextObjectBox(text);
  EXPECT_NEAR(plain.right - plain.left, measured.Width + 2, 1.0);
  EXPECT_EQ(plain.right, 211) << "right-justified at 210, one pixel beyond";
  EXPECT_EQ(plain.bottom, 96);

  CDrawingList::CSymbolObject none;
  EXPECT_EQ(s57::SymbolObjectBox(none), (plat::gdi::RectL{-1, -1, -1, -1}));
  CDrawingList::CLineObject empty;
  EXPECT_EQ(s57::LineObjectBox(empty), (plat::gdi::RectL{}));
}

TEST(DrawObjectRendering, OutlinedFiguresAndHaloedTextsAreStrokedInDepdw) {
  for (const int style : {0, 2}) {
    s57::CTextFontCache fonts;
    fonts.CreateFonts();
    CBitmapLayerSurface surface(60, 40, {{48, 0x000000}, {51, 0x00FF00}});
    CDrawingList::CNumberObject number;
    number.fonts = &fonts;
    number.fontSize = 20;
    number.x = 30;
    number.y = 20;
    number.colour = 48;
    number.layout.style = style;
    number.layout.digits = L"18";
    s57::DrawNumberObject(surface, number);
    int green = 0, black = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 60; ++x) {
        const ARGB c = surface.Pixel(x, y);
        green += plat::gdi::GreenOf(c) > 200 && plat::gdi::RedOf(c) < 60 && plat::gdi::BlueOf(c) < 60;
        black += (c & 0xFFFFFF) == 0;
      }
    EXPECT_GT(black, 20) << style;
    if (style == 2)
      EXPECT_GT(green, 20);
    else
      EXPECT_EQ(green, 0);
  }
}

TEST(DrawObjectRendering, AHaloMaskIsPaintedAgainOnlyWhereItGivesTheSamePixels) {
  auto draw = [](s57::CTextFontCache& fonts, CBitmapLayerSurface& surface, float x, float y) {
    CDrawingList::CTextObject text = HarbourText(fonts);
    text.halo = 1;
    text.colour = 25;
    text.x = x;
    text.y = y;
    s57::DrawTextObject(surface, text);
  };
  // The text at one fraction of a pixel, twice, moved by whole pixels within
  // one power-of-two range of coordinates: one mask, painted twice, gives
  // what a mask made at each place gives.
  s57::CTextFontCache kept;
  kept.CreateFonts();
  CBitmapLayerSurface twice(400, 140, kDayColours), each(400, 140, kDayColours);
  for (CBitmapLayerSurface* s : {&twice, &each})
    s->graphics.FillRectangle(plat::gdi::SolidBrush(0xFF82CAFF), plat::gdi::RectF{0, 0, 400, 140});
  draw(kept, twice, 140.375f, 80.625f);
  draw(kept, twice, 190.375f, 100.625f);
  EXPECT_EQ(kept.HaloMasksMade(), 1u);
  for (const auto& [x, y] : {std::pair{140.375f, 80.625f}, std::pair{190.375f, 100.625f}}) {
    s57::CTextFontCache fresh;
    fresh.CreateFonts();
    draw(fresh, each, x, y);
    EXPECT_EQ(fresh.HaloMasksMade(), 1u);
  }
  int differing = 0, haloed = 0;
  twice.graphics.Flush();
  each.graphics.Flush();
  for (int y = 0; y < 140; ++y)
    for (int x = 0; x < 400; ++x) {
      ARGB a = 0, b = 0;
      twice.bitmap.GetPixel(x, y, a);
      each.bitmap.GetPixel(x, y, b);
      differing += a != b;
      haloed += (a & 0xFFFFFF) != 0x82CAFFu;
    }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(haloed, 200);
  // Another fraction of a pixel, or points spanning two ranges (y from 121
  // across 128), make a mask of their own.
  draw(kept, twice, 140.875f, 80.625f);
  draw(kept, twice, 240.375f, 130.625f);
  draw(kept, twice, 250.375f, 130.625f);
  EXPECT_EQ(kept.HaloMasksMade(), 4u);
}

// The sheet: abutting depth fills at transparency 0 and 2, a shared edge in
// two styles, simple lines of widths 1 to 4, a light sector, soundings and
// texts in every justification.
TEST(DrawObjectRendering, PictureSheetOfEveryKind) {
  const auto view = View96(10000, 640, 480);
  s57::CChartDisplaySettings settings;
  settings.SetTextGroup(10, true);
  CTopology topology(*view);
  // Two depth areas sharing a slanted edge, twice: opaque and at 50 %.
  topology.Node(1, 90, 20);
  topology.Node(2, 60, 140);
  topology.Edge(1, 1, {{20, 20}, {20, 140}}, 2);
  topology.Edge(2, 2, {}, 1);
  topology.Edge(3, 1, {{160, 20}, {160, 140}}, 2);
  topology.Node(3, 250, 20);
  topology.Node(4, 220, 140);
  topology.Edge(4, 3, {{180, 20}, {180, 140}}, 4);
  topology.Edge(5, 4, {}, 3);
  topology.Edge(6, 3, {{320, 20}, {320, 140}}, 4);
  const auto a0 = topology.Area(42, {}, {{1}, {2}}, 1), b0 = topology.Area(42, {}, {{3}, {2}}, 2);
  const auto a2 = topology.Area(42, {}, {{4}, {5}}, 3), b2 = topology.Area(42, {}, {{6}, {5}}, 4);

  CDrawingList list;
  list.BeginPass(false, false, false, view.get(), &settings);
  list.BeginCell(nullptr, false);
  auto commit = [&](const s57::CFeature* f, int priority) { list.CommitFeature(f, priority); };
  list.SetCurrentPriority(1);
  list.AddAreaColourFill(*a0, 54, 0);
  list.AddAreaColourFill(*b0, 52, 0);
  list.AddAreaColourFill(*a2, 54, 2);
  list.AddAreaColourFill(*b2, 52, 2);
  commit(a0.get(), 1);
  // The shared edges: two styles of equal priority on the first, the
  // higher priority's alone on the second.
  list.SetCurrentPriority(4);
  list.AddEdgeLine(*topology.EdgeNumber(2), 0, 4, 25, 1);
  list.AddEdgeLine(*topology.EdgeNumber(2), 1, 2, 28, 1);
  list.AddEdgeLine(*topology.EdgeNumber(5), 0, 4, 25, 1);
  commit(a0.get(), 4);
  list.SetCurrentPriority(5);
  list.AddEdgeLine(*topology.EdgeNumber(5), 1, 2, 28, 1);
  commit(b2.get(), 5);
  // Lines: solid, dashed, dotted, widths 1 to 4.
  list.SetCurrentPriority(5);
  for (int style = 0; style < 3; ++style)
    for (int width = 1; width <= 4; ++width) {
      const float y = 180.0f + float(style * 4 + width - 1) * 12.0f;
      list.AddPolyline({{20, y}, {300, y}}, style, width, 46);
    }
  commit(a0.get(), 5);
  // A light sector: legs dashed, the arc in OUTLW under LITGN.
  const pvc::CGeoPos light = At(*view, 470, 150);
  const double ground = 10000 * 0.0254 / 96;
  list.AddLightGeometry2(light, 200, 110 * ground, false, 1, 1, 25);
  list.AddLightGeometry2(light, 320, 110 * ground, false, 1, 1, 25);
  list.AddLightGeometry(light, 200, 320, 0.02, true, 0, 4, 79);
  list.AddLightGeometry(light, 200, 320, 0.02, true, 0, 2, 38);
  commit(a0.get(), 6);
  // Soundings: plain, outlined, with fraction, bracket and circle.
  const wchar_t* digits[] = {L"7", L"12", L"105", L"34"};
  for (int i = 0; i < 4; ++i) {
    CDrawingList::SNumberLayout layout;
    layout.digits = digits[i];
    layout.style = i % 2 ? 2 : 0;
    layout.fraction = i == 2 || i == 3;
    layout.bracket = i == 1 || i == 3;
    layout.circle = i == 2;
    list.AddNumber(At(*view, 380.0f + 60.0f * float(i), 300), layout, 10.0);
  }
  commit(a0.get(), 8);
  // Texts at nine anchors (justifications left, centre, right by top,
  // bottom, centre): haloed on the left, plain on the right.
  for (int v = 0; v < 3; ++v)
    for (int h = 0; h < 3; ++h)
      for (const bool halo : {true, false}) {
        CDrawingList::STextParameters p;
        p.horizontal = h;
        p.vertical = v;
        p.characterSpecification = L"15112";
        const float x = (halo ? 360.0f : 510.0f) + 60.0f * float(h), y = 350.0f + 45.0f * float(v);
        list.AddTextAt(At(*view, x, y), L"Text", p, 10, 25);
        list.Staging().texts.tail->halo = halo ? 1 : 0;
        // The anchor marked by a small red cross.
        list.AddPolyline({{x - 3, y}, {x + 3, y}}, 0, 1, 28);
        list.AddPolyline({{x, y - 3}, {x, y + 3}}, 0, 1, 28);
      }
  commit(a0.get(), 9);
  list.FinishBand(0x105, 0, view->ViewportRect(), true);

  CBitmapLayerSurface surface(640, 480, kDayColours);
  // Texts lie on medium-deep water so their DEPDW halo shows.
  surface.graphics.FillRectangle(plat::gdi::SolidBrush(0xFF82CAFF), plat::gdi::RectF{340, 325, 300, 155});
  list.DrawLayers(surface);
  // The opaque pair shows its two colours; along its shared edge the red
  // dashes lie over the black line.
  EXPECT_EQ(surface.Pixel(30, 80) & 0xFFFFFF, 0x61B7FFu);
  EXPECT_EQ(surface.Pixel(150, 80) & 0xFFFFFF, 0xA7D9FBu);
  const ARGB half = surface.Pixel(190, 80);
  EXPECT_NE(half & 0xFFFFFF, 0x61B7FFu);
  EXPECT_NE(half & 0xFFFFFF, 0xFFFFFFu);
  int red = 0, black = 0;
  for (int y = 25; y < 135; ++y)
    for (int x = 55; x < 95; ++x) {
      const ARGB c = surface.Pixel(x, y) & 0xFFFFFF;
      red += c == 0xE01F2E;
      black += c == 0;
    }
  EXPECT_GT(red, 40);
  EXPECT_GT(black, 40);
  if (const char* folder = std::getenv("QV_PORTRAYAL_PICTURES")) {
    const std::string path = (std::filesystem::path(folder) / "draw_objects_sheet.png").string();
    EXPECT_EQ(surface.bitmap.SavePng(path), plat::gdi::Status::Ok) << path;
    // The soundings and the first texts four times enlarged.
    surface.graphics.Flush();
    plat::gdi::Bitmap zoom(640, 400, plat::gdi::PixelFormat::Argb32);
    {
      plat::gdi::Graphics g(zoom);
      g.SetInterpolationMode(plat::gdi::InterpolationMode::NearestNeighbor);
      g.DrawImage(surface.bitmap, plat::gdi::RectF{0, 0, 640, 400}, plat::gdi::RectF{350, 280, 160, 100});
    }
    EXPECT_EQ(zoom.SavePng((std::filesystem::path(folder) / "draw_objects_zoom.png").string()), plat::gdi::Status::Ok);
  }
}

} // namespace draw_object_test
