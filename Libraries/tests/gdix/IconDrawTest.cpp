#include <gdix/IconDraw.h>

#include <plat/gdi/Graphics.h>

#include <gtest/gtest.h>

#include <filesystem>

using namespace plat::gdi;
using gdix::CIconImage;

namespace {

// A square icon image: a red frame with a black dot at the hot spot.
CIconImage Image(int size, int hot)
{
    auto b = std::make_shared<Bitmap>(size, size, PixelFormat::Argb32);
    for (int i = 0; i < size; ++i) {
        b->SetPixel(i, 0, 0xFFFF0000);
        b->SetPixel(i, size - 1, 0xFFFF0000);
        b->SetPixel(0, i, 0xFFFF0000);
        b->SetPixel(size - 1, i, 0xFFFF0000);
    }
    b->SetPixel(hot, hot, 0xFF000000);
    return CIconImage{b, hot, hot};
}

ARGB PixelOf(const DeviceContext& dc, int x, int y)
{
    ARGB c = 0;
    dc.Snapshot()->GetPixel(x, y, c);
    return c;
}

} // namespace

TEST(IconDraw, ClosestImageAndScaledHotSpot)
{
    const std::vector<CIconImage> icon{Image(16, 8), Image(32, 16), Image(24, 3)};
    EXPECT_EQ(gdix::FindClosestImage(icon, Size{16, 16}), 0);
    EXPECT_EQ(gdix::FindClosestImage(icon, Size{48, 48}), 1);
    EXPECT_EQ(gdix::FindClosestImage(icon, Size{20, 99}), 0);  // tie: the first; only the width counts
    EXPECT_EQ(gdix::FindClosestImage({}, Size{16, 16}), -1);
    EXPECT_EQ(gdix::ScaledHotSpot(icon[1], Size{48, 48}), (Point{24, 24}));
    EXPECT_EQ(gdix::ScaledHotSpot(icon[1], Size{32, 32}), (Point{16, 16}));
    EXPECT_EQ(gdix::ScaledHotSpot(icon[2], Size{10, 10}), (Point{1, 1}));  // 30 / 24 truncated
    EXPECT_EQ(gdix::ScaledHotSpot(CIconImage{nullptr, 5, 6}, Size{10, 10}), (Point{5, 6}));
}

TEST(IconDraw, DrawRectangles)
{
    const std::vector<CIconImage> icon{Image(32, 16)};
    EXPECT_EQ(gdix::GetIconDrawRect(icon, PointF{100, 50}, Size{48, 48}), (RectL{76, 26, 124, 74}));
    EXPECT_EQ(gdix::GetIconDrawRect({}, PointF{100, 50}, Size{48, 48}), RectL{});
    // Rounded after the hot spot is taken off: -0.5 goes to -1.
    const std::vector<CIconImage> tiny{Image(4, 1)};
    EXPECT_EQ(gdix::GetIconDrawRect(tiny, PointF{0.5f, 0.5f}, Size{4, 4}).left, -1);
}

TEST(IconDraw, DrawnAtItsHotSpotIntoAPicture)
{
    const std::vector<CIconImage> icon{Image(16, 8), Image(32, 16)};
    const auto folder = std::filesystem::path(QV_BINARY_DIR) / "test-pictures" / "gdix";
    std::filesystem::create_directories(folder);
    const auto path = folder / "icon-at-hot-spot.png";
    auto dc = DeviceContext::CreatePng(path.string(), 120, 60);
    {
        Graphics g(*dc);
        g.SetInterpolationMode(InterpolationMode::NearestNeighbor);
        gdix::DrawIconAt(g, icon, PointF{30.4f, 30}, Size{16, 16}, false);
        gdix::DrawIconAt(g, icon, PointF{90, 30}, Size{32, 32}, true);
        EXPECT_EQ(g.GetInterpolationMode(), InterpolationMode::NearestNeighbor);
        gdix::DrawIconAt(g, {}, PointF{60, 30}, Size{16, 16}, false);  // no images: nothing
        EXPECT_EQ(g.GetLastStatus(), Status::Ok);
    }
    EXPECT_EQ(PixelOf(*dc, 30, 30), 0xFF000000u);  // the hot spot lands on the position
    EXPECT_EQ(PixelOf(*dc, 22, 22), 0xFFFF0000u);  // top-left corner of the frame
    EXPECT_EQ(PixelOf(*dc, 37, 37), 0xFFFF0000u);
    EXPECT_EQ(PixelOf(*dc, 38, 38), 0xFFFFFFFFu);
    EXPECT_EQ(PixelOf(*dc, 60, 30), 0xFFFFFFFFu);
    const ARGB ghost = PixelOf(*dc, 74, 14);  // the ghosted frame: a tenth of red on white
    EXPECT_EQ(RedOf(ghost), 255);
    EXPECT_NEAR(GreenOf(ghost), 230, 2);
    ASSERT_EQ(dc->Close(), Status::Ok);
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST(IconDraw, ScaledIconKeepsItsHotSpotOnThePosition)
{
    const std::vector<CIconImage> icon{Image(32, 16)};
    auto dc = DeviceContext::CreateImage(100, 100);
    Graphics g(*dc);
    g.SetInterpolationMode(InterpolationMode::Bicubic);
    gdix::DrawIconAt(g, icon, PointF{50, 50}, Size{48, 48}, false);
    EXPECT_EQ(g.GetInterpolationMode(), InterpolationMode::Bicubic);
    // The dot at the hot spot (source pixel 16 covers 50 to 51.5) and the
    // frame from 26 to 74, smoothed by the high-quality scaling.
    EXPECT_LT(RedOf(PixelOf(*dc, 50, 50)), 128);
    EXPECT_EQ(RedOf(PixelOf(*dc, 26, 50)), 255);
    EXPECT_LT(GreenOf(PixelOf(*dc, 26, 50)), 200);
    EXPECT_LT(GreenOf(PixelOf(*dc, 73, 50)), 200);
    EXPECT_EQ(PixelOf(*dc, 24, 50), 0xFFFFFFFFu);
    EXPECT_EQ(PixelOf(*dc, 75, 50), 0xFFFFFFFFu);
}
