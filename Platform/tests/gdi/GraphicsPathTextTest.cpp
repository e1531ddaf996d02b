// Text figures of paths: the glyph outlines of a string laid out by the text
// library, placed as DrawString places the same text, closed contour by
// contour so that the even-odd fill keeps a glyph's counters open.
#include <plat/gdi/Graphics.h>

#include "GdiTestMain.h"

#include <plat/Text.h>

#include <gtest/gtest.h>

using namespace plat::gdi;
using gdi_test::PixelAt;

namespace {

int CountFigures(const GraphicsPath& path, int& closes)
{
    int moves = 0;
    closes = 0;
    for (const auto& e : path.Elements()) {
        moves += e.op == GraphicsPath::Op::Move;
        closes += e.op == GraphicsPath::Op::Close;
    }
    return moves;
}

} // namespace

TEST(GdiGraphicsPathText, GlyphContoursAreClosedFiguresInsideTheMeasuredBox)
{
    GraphicsPath path;
    ASSERT_EQ(path.AddString(L"8", L"Arial", FontStyleRegular, 40.0f, PointF{10, 5}, nullptr), Status::Ok);
    int closes = 0;
    // An eight: its outline and its two counters.
    EXPECT_EQ(CountFigures(path, closes), 3);
    EXPECT_EQ(closes, 3);

    auto dc = DeviceContext::CreateImage(80, 80);
    Graphics g(*dc);
    RectF box;
    ASSERT_EQ(g.MeasureString(L"8", Font(L"Arial", 40.0f, FontStyleRegular, Unit::Pixel), RectF{10, 5, 0, 0}, nullptr,
                              box),
              Status::Ok);
    const RectF bounds = path.GetBounds();
    EXPECT_GE(bounds.X, box.X);
    EXPECT_GE(bounds.Y, box.Y);
    EXPECT_LE(bounds.GetRight(), box.GetRight());
    EXPECT_LE(bounds.GetBottom(), box.GetBottom());
    // Liberation Sans digits stand about 0.7 em tall.
    EXPECT_NEAR(bounds.Height / 40.0f, 0.71f, 0.03f);

    // Filled with the even-odd rule, the eight's upper counter stays empty.
    SolidBrush black(0xFF000000);
    g.Clear(0xFFFFFFFF);
    ASSERT_EQ(g.FillPath(black, path), Status::Ok);
    g.Flush();
    const int cx = int(bounds.X + bounds.Width / 2);
    EXPECT_EQ(PixelAt(*dc, cx, int(bounds.Y + bounds.Height * 0.27f)), 0xFFFFFFFF);
    EXPECT_EQ(PixelAt(*dc, cx, int(bounds.Y + 1)), 0xFF000000);
}

TEST(GdiGraphicsPathText, AlignmentsPlaceTheBoxAroundTheOriginAndBadSizesAreRefused)
{
    GraphicsPath near, centred;
    StringFormat centre;
    centre.SetAlignment(StringAlignment::Center);
    centre.SetLineAlignment(StringAlignment::Center);
    ASSERT_EQ(near.AddString(L"123", L"Arial", FontStyleBold, 20.0f, PointF{0, 0}, nullptr), Status::Ok);
    ASSERT_EQ(centred.AddString(L"123", L"Arial", FontStyleBold, 20.0f, PointF{0, 0}, &centre), Status::Ok);
    auto dc = DeviceContext::CreateImage(10, 10);
    Graphics g(*dc);
    RectF box;
    g.MeasureString(L"123", Font(L"Arial", 20.0f, FontStyleBold, Unit::Pixel), RectF{0, 0, 0, 0}, nullptr, box);
    const RectF a = near.GetBounds(), b = centred.GetBounds();
    EXPECT_NEAR(b.X, a.X - box.Width / 2, 0.01f);
    EXPECT_NEAR(b.Y, a.Y - box.Height / 2, 0.01f);
    EXPECT_NEAR(b.Width, a.Width, 0.01f);

    // Far from the origin the figures are the same, moved.
    GraphicsPath far;
    ASSERT_EQ(far.AddString(L"123", L"Arial", FontStyleBold, 20.0f, PointF{5000, -3000}, nullptr), Status::Ok);
    ASSERT_EQ(far.Elements().size(), near.Elements().size());
    EXPECT_NEAR(far.GetBounds().X, a.X + 5000, 0.01f);
    EXPECT_NEAR(far.GetBounds().Y, a.Y - 3000, 0.01f);

    GraphicsPath path;
    EXPECT_EQ(path.AddString(L"", L"Arial", 0, 10.0f, PointF{}, nullptr), Status::Ok);
    EXPECT_TRUE(path.IsEmpty());
    for (float size : {0.0f, -3.0f, 20000.0f})
        EXPECT_EQ(path.AddString(L"1", L"Arial", 0, size, PointF{}, nullptr), Status::InvalidParameter) << size;
    EXPECT_TRUE(path.IsEmpty());
    EXPECT_EQ(path.GetLastStatus(), Status::InvalidParameter);
}

TEST(GdiGraphicsPathText, LongTextsKeepEveryGlyph)
{
    // Texts of 10 to 50 em, as a light description or a long name is: the
    // outline reaches the end of the box the text measures, a fraction of
    // the last glyph's side bearing short of it.
    auto dc = DeviceContext::CreateImage(10, 10);
    Graphics g(*dc);
    for (const wchar_t* text : {L"Dir Q W 6.0s 12.0m 0.5M", L"bn Harris Creek Daybeacon 2", L"Naval Research Laboratory",
                                L"Test symbol for size checks: MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM"}) {
        for (const float size : {12.0f, 40.0f}) {
            GraphicsPath path;
            ASSERT_EQ(path.AddString(text, L"Arial", FontStyleRegular, size, PointF{3, 4}, nullptr), Status::Ok);
            RectF box;
            ASSERT_EQ(g.MeasureString(text, Font(L"Arial", size, FontStyleRegular, Unit::Pixel), RectF{3, 4, 0, 0},
                                      nullptr, box),
                      Status::Ok);
            ASSERT_GT(box.Width, 10 * size) << "a text longer than 10 em";
            const RectF bounds = path.GetBounds();
            EXPECT_LE(bounds.GetRight(), box.GetRight() + 0.01f);
            EXPECT_GT(bounds.GetRight(), box.GetRight() - 0.15f * size)
                << plat::text::ToUtf8(text) << " at " << size << " px stops at " << bounds.GetRight() << " of "
                << box.GetRight();
        }
    }
}
