// Elliptical arcs in paths: the points an arc passes through, its joining
// of the open figure, a negative sweep, and a half ellipse closed by its
// diameter filling only its own half.
#include <plat/gdi/Graphics.h>

#include "GdiTestMain.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace plat::gdi;
using gdi_test::PixelAt;

namespace {

// The end point of the path's last element.
PointF ArcLastPoint(const GraphicsPath& path)
{
    const GraphicsPath::Element& e = path.Elements().back();
    return e.op == GraphicsPath::Op::Curve ? e.p[2] : e.p[0];
}

} // namespace

TEST(GdiGraphicsPathArc, ArcsRunFromTheirStartOverTheirSweep)
{
    // The ellipse of the box (-20, -10, 40, 20): 0 degrees at (20, 0), 90 at
    // (0, 10) (clockwise on the screen), 180 at (-20, 0).
    const RectF box{-20, -10, 40, 20};
    const struct {
        float start, sweep;
        PointF from, to;
        size_t curves;
    } rows[] = {
        {0, 90, {20, 0}, {0, 10}, 1},
        {0, 180, {20, 0}, {-20, 0}, 2},
        {180, -180, {-20, 0}, {20, 0}, 2},
        {270, 45, {0, -10}, {20 * std::cos(3.14159265f / 4), -10 * std::sin(3.14159265f / 4)}, 1},
        {0, 720, {20, 0}, {20, 0}, 4},
    };
    for (const auto& row : rows) {
        GraphicsPath path;
        ASSERT_EQ(path.AddArc(box, row.start, row.sweep), Status::Ok);
        const auto& elements = path.Elements();
        ASSERT_EQ(elements.size(), row.curves + 1) << row.start << " " << row.sweep;
        EXPECT_EQ(elements.front().op, GraphicsPath::Op::Move);
        EXPECT_NEAR(elements.front().p[0].X, row.from.X, 1e-4);
        EXPECT_NEAR(elements.front().p[0].Y, row.from.Y, 1e-4);
        EXPECT_NEAR(ArcLastPoint(path).X, row.to.X, 1e-4);
        EXPECT_NEAR(ArcLastPoint(path).Y, row.to.Y, 1e-4);
    }
    // A quarter circle of radius 100 in one cubic piece: its middle lies on
    // the circle to within a few hundredths of a unit.
    GraphicsPath path;
    path.AddArc(RectF{-100, -100, 200, 200}, 0, 90);
    const GraphicsPath::Element& quarter = path.Elements().back();
    // The cubic's middle point from the start (100, 0) and the three points.
    const float x = 0.125f * 100 + 0.375f * quarter.p[0].X + 0.375f * quarter.p[1].X + 0.125f * quarter.p[2].X;
    const float y = 0.375f * quarter.p[0].Y + 0.375f * quarter.p[1].Y + 0.125f * quarter.p[2].Y;
    EXPECT_NEAR(std::hypot(x, y), 100.0, 0.03);

    GraphicsPath empty;
    EXPECT_EQ(empty.AddArc(RectF{0, 0, 0, 10}, 0, 90), Status::InvalidParameter);
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(GdiGraphicsPathArc, AnArcContinuesTheOpenFigure)
{
    GraphicsPath path;
    path.AddLine(PointF{0, 0}, PointF{10, 0});
    path.AddArc(RectF{10, -5, 10, 10}, 180, 180);   // starts at (10, 0): no joining line
    path.AddArc(RectF{30, -5, 10, 10}, 180, -180);  // starts at (30, 0): joined by a line
    const auto& e = path.Elements();
    ASSERT_EQ(e.size(), 2u + 2u + 1u + 2u);
    EXPECT_EQ(e[2].op, GraphicsPath::Op::Curve);
    EXPECT_EQ(e[4].op, GraphicsPath::Op::Line);
    EXPECT_NEAR(e[4].p[0].X, 30, 1e-4);
    EXPECT_EQ(e[5].op, GraphicsPath::Op::Curve);
}

TEST(GdiGraphicsPathArc, AHalfDiscFillsOnlyItsHalf)
{
    // The lower half of the disc of radius 20 about (25, 25), closed along
    // its diameter.
    auto dc = DeviceContext::CreateImage(50, 50);
    Graphics g(*dc);
    GraphicsPath path(FillMode::Winding);
    path.AddArc(RectF{5, 5, 40, 40}, 0, 180);
    path.CloseFigure();
    SolidBrush black(0xFF000000);
    ASSERT_EQ(g.FillPath(black, path), Status::Ok);
    dc->Flush();
    EXPECT_EQ(PixelAt(*dc, 25, 40), 0xFF000000u);
    EXPECT_EQ(PixelAt(*dc, 10, 27), 0xFF000000u);
    EXPECT_EQ(PixelAt(*dc, 25, 15), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(*dc, 6, 40), 0xFFFFFFFFu) << "outside the rim";
}
