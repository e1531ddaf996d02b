// Icon symbols at a point: where the icon lands for a pixel, pivot and
// drawing size, and that the reported rectangle is exactly what is drawn.
#include "senc/IconSymbol.h"

#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Graphics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <utility>

namespace icon_symbol_test {

using plat::gdi::ARGB;
using plat::gdi::Bitmap;
using plat::gdi::DeviceContext;
using plat::gdi::Graphics;
using plat::gdi::PixelFormat;
using plat::gdi::RectL;
using s57::CIconSymbol;

// A square image: a blue frame, a yellow fill and a black dot at its hot
// spot, the centre.
gdix::CIconImage FramedImage(int size) {
  auto b = std::make_shared<Bitmap>(size, size, PixelFormat::Argb32);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const bool edge = x == 0 || y == 0 || x == size - 1 || y == size - 1;
      b->SetPixel(x, y, edge ? 0xFF0000FFu : 0xFFFFE000u);
    }
  b->SetPixel(size / 2, size / 2, 0xFF000000u);
  return gdix::CIconImage{b, size / 2, size / 2};
}

// One icon in two sizes, 16 and 32 pixels.
CIconSymbol::Icon TwoSizeIcon() {
  return std::make_shared<const std::vector<gdix::CIconImage>>(
      std::vector<gdix::CIconImage>{FramedImage(16), FramedImage(32)});
}

// The box of the pixels that are not the white background.
RectL DrawnBox(const DeviceContext& dc, int width, int height) {
  const auto snapshot = dc.Snapshot();
  RectL box{width, height, 0, 0};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      ARGB c = 0;
      snapshot->GetPixel(x, y, c);
      if (c == 0xFFFFFFFFu) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x + 1);
      box.bottom = std::max(box.bottom, y + 1);
    }
  return box.right == 0 ? RectL{} : box;
}

struct SymbolRow {
  int32_t pivotX, pivotY, width, height;
  int32_t x, y;
  RectL expected;
  const char* why;
};

const SymbolRow kSymbolRows[] = {
    {0, 0, 16, 16, 20, 30, {20, 30, 36, 46}, "pivot 0,0: the top-left corner on the pixel"},
    {8, 8, 16, 16, 20, 30, {12, 22, 28, 38}, "pivot at half the size: centred on the pixel"},
    {0, 0, 32, 32, 50, 20, {50, 20, 82, 52}, "the 32-pixel image, top-left on the pixel"},
    {16, 16, 32, 32, 50, 20, {34, 4, 66, 36}, "the 32-pixel image centred"},
    {0, 0, 15, 15, 100, 50, {100, 50, 115, 65}, "odd width 15: half width 7, hot spot 8 * 15 / 16 = 7"},
    {7, 7, 15, 15, 100, 50, {93, 43, 108, 58}, "odd width 15 with pivot 7 is centred as far as it can be"},
    {3, 12, 16, 16, 60, 60, {57, 48, 73, 64}, "an uneven pivot"},
    {0, 0, 24, 24, 10, 10, {10, 10, 34, 34}, "24: the 16 image (first of equally close) scaled, hot spot 12"},
};

TEST(IconSymbol, RectangleFollowsPivotAndDrawingSize) {
  for (const SymbolRow& row : kSymbolRows) {
    const CIconSymbol symbol(TwoSizeIcon(), row.pivotX, row.pivotY, row.width, row.height);
    EXPECT_EQ(symbol.BoundingRect(row.x, row.y), row.expected) << row.why;
  }
}

TEST(IconSymbol, DrawnPixelsFillExactlyTheReportedRectangle) {
  for (const SymbolRow& row : kSymbolRows) {
    const CIconSymbol symbol(TwoSizeIcon(), row.pivotX, row.pivotY, row.width, row.height);
    auto dc = DeviceContext::CreateImage(140, 100);
    {
      Graphics g(*dc);
      symbol.Draw(g, row.x, row.y);
    }
    EXPECT_EQ(DrawnBox(*dc, 140, 100), symbol.BoundingRect(row.x, row.y)) << row.why;
  }
}

TEST(IconSymbol, WithoutIconNothingIsDrawnOrCovered) {
  const CIconSymbol none(nullptr, 8, 8, 16, 16);
  EXPECT_EQ(none.BoundingRect(20, 30), (RectL{0, 0, 0, 0}));
  const CIconSymbol empty(std::make_shared<const std::vector<gdix::CIconImage>>(), 8, 8, 16, 16);
  EXPECT_EQ(empty.BoundingRect(20, 30), (RectL{0, 0, 0, 0}));
  auto dc = DeviceContext::CreateImage(40, 40);
  {
    Graphics g(*dc);
    none.Draw(g, 20, 20);
    empty.Draw(g, 20, 20);
  }
  EXPECT_EQ(DrawnBox(*dc, 40, 40), RectL{});
}

// A picture to look at, written to the build folder: every row's symbol
// with a red cross on its target pixel. Where the pivot is half the size,
// the image's centre dot lies on the target pixel.
TEST(IconSymbol, PictureOfTheSymbolsAtTheirPixels) {
  const auto folder = std::filesystem::path(QV_BINARY_DIR) / "test-pictures" / "chartcom";
  std::filesystem::create_directories(folder);
  constexpr int kCell = 80;
  auto dc = DeviceContext::CreateImage(kCell * 4, kCell * 2);
  auto target = [](int i) { return std::pair{(i % 4) * kCell + kCell / 2, (i / 4) * kCell + kCell / 2}; };
  {
    Graphics g(*dc);
    int i = 0;
    for (const SymbolRow& row : kSymbolRows) {
      const auto [x, y] = target(i++);
      CIconSymbol(TwoSizeIcon(), row.pivotX, row.pivotY, row.width, row.height).Draw(g, x, y);
    }
  }
  const auto picture = dc->Snapshot();
  int i = 0;
  for (const SymbolRow& row : kSymbolRows) {
    const auto [x, y] = target(i++);
    if (row.width % 2 == 0 && row.pivotX == row.width / 2 && row.pivotY == row.height / 2) {
      ARGB c = 0;
      picture->GetPixel(x, y, c);
      EXPECT_EQ(c, 0xFF000000u) << row.why;
    }
    for (int d = -3; d <= 3; ++d) {
      picture->SetPixel(x + d, y, 0xFFFF0000u);
      picture->SetPixel(x, y + d, 0xFFFF0000u);
    }
  }
  ASSERT_EQ(picture->SavePng((folder / "icon-symbols.png").string()), plat::gdi::Status::Ok);
}

} // namespace icon_symbol_test
