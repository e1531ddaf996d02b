// Densified outlines of rhumb areas, and pictures of them.
#include <geo/GeoArea_Rhumb.h>

#include <qvx/AppRegistry.h>
#include <qvx/ProfilePrivateDebug.h>

#include "RhumbAreaPicture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <unistd.h>

#include "GeoTestSupport.h"

namespace {

using geo::CGeoArea_Rhumb;
using pvc::CGeoPoint;

using geotest::P;
using geotest::Len;
double Brg(const CGeoPoint& a, const CGeoPoint& b) { return geo::CGeoLine_Rhumb_Impl::RhumbBearing(a, b).Degrees(); }
CGeoPoint At(const CGeoPoint& c, double brg, double metres)
{
    return geo::CGeoLine_Rhumb(c, pvc::CBrg(brg), pvc::CDistance::Metres(metres)).Point2();
}

CGeoArea_Rhumb::CArcPoint ArcFrom(const CGeoPoint& c, double brg, double radius, bool clockwise)
{
    CGeoArea_Rhumb::CArcPoint a(At(c, brg, radius));
    a.isArc = true;
    a.centre = c;
    a.clockwise = clockwise;
    a.through = At(c, brg + (clockwise ? 10 : -10), radius);
    return a;
}

TEST(RhumbAreaOutline, StepAngle)
{
    // Default smoothness 0.5 when no program profile exists: k = 0.25.
    EXPECT_DOUBLE_EQ(geo::RhumbCircleSmoothnessFactor(), 0.25);
    struct Row { double p, R, k, theta, tol; const char* source; } rows[] = {
        {1.0, 1000.0, 0.25, 4 * std::sqrt(0.00025) * 57.296, 1e-12, "table entry 0: f = 0.0158"},
        {100.0, 1000.0, 0.25, 4 * std::sqrt(0.025) * 57.513, 1e-12, "f = 0.158, 20 f + 0.5 = 3.66: i = 3"},
        {1000.0, 1000.0, 0.4, 4 * std::sqrt(0.4) * 62.372, 1e-12, "f = 0.632, 20 f + 0.5 = 13.1: i = 13"},
        {2000.0, 1000.0, 0.25, 360.0, 0.0, "p k >= 0.5 R: one chord"},
        {1.0, 0.0, 0.25, 0.0, 0.0, "radius 0: p/R taken as 0"},
    };
    for (const Row& row : rows)
        EXPECT_NEAR(geo::RhumbArcStepAngle(row.p, row.R, row.k), row.theta, row.tol) << row.source;
    // The table approximates 4 asin(f) to within its 0.05 steps.
    for (double f = 0.01; f < 0.7; f += 0.01)
        EXPECT_NEAR(geo::RhumbArcStepAngle(f * f * 1000.0, 1000.0, 1.0), 4 * std::asin(f) * 57.29577951308232,
                    4 * f * 1.0)
            << f;
}

TEST(RhumbAreaOutline, SmoothnessLimits)
{
    struct Row { double s, used; } rows[] = {{5.0, 1.0}, {0.01, 0.1}, {0.5, 0.5}, {1.0, 1.0}, {0.1, 0.1}, {-3, 0.1}};
    for (const Row& row : rows)
        EXPECT_DOUBLE_EQ(geo::LimitRhumbCircleSmoothness(row.s), row.used) << row.s;
}

TEST(RhumbAreaOutline, SmoothnessIsReadFromTheProfileAndWrittenBack)
{
    std::string folder = (std::filesystem::temp_directory_path() / "rhumb-registry-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    setenv("QV_REGISTRY_USER_DIR", (folder + "/user").c_str(), 1);
    setenv("QV_REGISTRY_MACHINE_DIR", (folder + "/machine").c_str(), 1);
    qvx::SetApplicationRegistryKey(L"Quarvane", L"RhumbAreaTest");

    EXPECT_DOUBLE_EQ(geo::ReadRhumbCircleSmoothness(), 0.5);
    {
        qvx::CProfilePrivateDebug debug;   // the default was written back
        EXPECT_DOUBLE_EQ(debug.GetDouble(L"Rhumb circle smoothness", -1.0, false), 0.5);
        debug.SetDouble(L"Rhumb circle smoothness", 5.0);
    }
    EXPECT_DOUBLE_EQ(geo::ReadRhumbCircleSmoothness(), 1.0);
    {
        qvx::CProfilePrivateDebug debug;
        debug.SetDouble(L"Rhumb circle smoothness", 0.01);
    }
    EXPECT_DOUBLE_EQ(geo::ReadRhumbCircleSmoothness(), 0.1);

    qvx::SetApplicationRegistryKey(L"");
    unsetenv("QV_REGISTRY_USER_DIR");
    unsetenv("QV_REGISTRY_MACHINE_DIR");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

TEST(RhumbAreaOutline, ArcDensification)
{
    ASSERT_DOUBLE_EQ(geo::RhumbCircleSmoothnessFactor(), 0.25);
    const CGeoPoint c = P(45, 7);
    const double R = 1000.0;
    // A quarter circle of radius 1000 m at 1 m: steps of 3.62 degrees, 24 of
    // them, so 23 inner points and then its end.
    {
        const CGeoArea_Rhumb::CArcPoint a = ArcFrom(c, 0.0, R, true);
        const CGeoPoint b = At(c, 90.0, R);
        std::vector<CGeoPoint> out;
        CGeoArea_Rhumb::DensifyArc(a, out, b, pvc::CDistance::Metres(1.0));
        ASSERT_EQ(out.size(), 24u);
        EXPECT_EQ(out.back(), b);
        const double step = 4 * std::sqrt(0.00025) * 57.296;
        for (size_t j = 0; j + 1 < out.size(); ++j) {
            EXPECT_NEAR(Len(c, out[j]), R, 1e-6);
            EXPECT_NEAR(Brg(c, out[j]), (j + 1) * step, 1e-6);
        }
    }
    // Counter-clockwise: the same arc the other way, bearings decreasing.
    {
        const CGeoArea_Rhumb::CArcPoint a = ArcFrom(c, 90.0, R, false);
        std::vector<CGeoPoint> out;
        CGeoArea_Rhumb::DensifyArc(a, out, At(c, 0.0, R), pvc::CDistance::Metres(1.0));
        ASSERT_EQ(out.size(), 24u);
        for (size_t j = 1; j + 1 < out.size(); ++j)
            EXPECT_LT(Brg(c, out[j]), Brg(c, out[j - 1]));
    }
    // A coarse resolution (p k >= R / 2): only the end, even for a full circle.
    {
        const CGeoArea_Rhumb::CArcPoint a = ArcFrom(c, 0.0, R, true);
        std::vector<CGeoPoint> out;
        CGeoArea_Rhumb::DensifyArc(a, out, At(c, 90.0, R), pvc::CDistance::Metres(2000.0));
        EXPECT_EQ(out.size(), 1u);
        out.clear();
        CGeoArea_Rhumb::DensifyArc(a, out, a.vertex, pvc::CDistance::Metres(2000.0));
        EXPECT_EQ(out.size(), 1u);
    }
    // A resolution far below the point tolerance is taken as the tolerance.
    {
        const CGeoArea_Rhumb::CArcPoint a = ArcFrom(c, 0.0, R, true);
        std::vector<CGeoPoint> tiny, tolerance;
        CGeoArea_Rhumb::DensifyArc(a, tiny, At(c, 90.0, R), pvc::CDistance::Metres(1e-12));
        CGeoArea_Rhumb::DensifyArc(a, tolerance, At(c, 90.0, R), geo::RhumbPointTolerance());
        EXPECT_EQ(tiny.size(), tolerance.size());
        EXPECT_LT(tiny.size(), 100u);
    }
    // A full circle: count - 1 points round it, then its start again.
    {
        const CGeoArea_Rhumb::CArcPoint a = ArcFrom(c, 0.0, R, true);
        std::vector<CGeoPoint> out;
        CGeoArea_Rhumb::DensifyArc(a, out, a.vertex, pvc::CDistance::Metres(1.0));
        const size_t count = static_cast<size_t>(360.0 / (4 * std::sqrt(0.00025) * 57.296));
        ASSERT_EQ(out.size(), count);
        EXPECT_EQ(out.back(), a.vertex);
        EXPECT_GT(Brg(c, out[out.size() - 2]), 350.0);
    }
}

TEST(RhumbAreaOutline, RhumbLineDensification)
{
    // Short diagonal edges near the equator: each gives its midpoint and end;
    // the ring starts with the midpoint of the edge from the last vertex.
    const CGeoArea_Rhumb tri({P(0, 0), P(0.1, 0.1), P(-0.05, 0.2)});
    std::vector<CGeoPoint> out;
    tri.OutlinePoints(out, pvc::CDistance::Metres(1.0));
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[0], geo::CGeoLine_Rhumb(P(-0.05, 0.2), P(0, 0)).Midpoint(P(-0.05, 0.2), P(0, 0)));
    EXPECT_EQ(out[1], tri.arcs[0].vertex);
    EXPECT_EQ(out[5], tri.arcs[2].vertex);

    // Meridians and parallels: only the vertices.
    const CGeoArea_Rhumb rect({P(60, 0), P(60, 10), P(50, 10), P(50, 0)});
    rect.OutlinePoints(out, pvc::CDistance::Metres(1.0));
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0], rect.arcs[0].vertex);

    // From latitude 80 to 85 on a diagonal course the line is divided; along
    // a meridian it is not.
    std::vector<CGeoPoint> diagonal, meridian;
    geo::DensifyRhumbLine(diagonal, P(80, 0), P(85, 20), pvc::CDistance::Metres(10.0));
    geo::DensifyRhumbLine(meridian, P(80, 0), P(85, 0), pvc::CDistance::Metres(10.0));
    EXPECT_GT(diagonal.size(), 4u);
    EXPECT_EQ(meridian.size(), 1u);
    // Every inserted point lies on the rhumb line: same course from the start.
    const double course = Brg(P(80, 0), P(85, 20));
    for (size_t i = 0; i + 1 < diagonal.size(); ++i)
        EXPECT_NEAR(Brg(P(80, 0), diagonal[i]), course, 1e-6);
    EXPECT_EQ(diagonal.back(), P(85, 20));

    // A resolution of 0 (or below the point tolerance) still ends: the
    // line is not halved into points no one can tell apart.
    std::vector<CGeoPoint> fine;
    geo::DensifyRhumbLine(fine, P(80, 0), P(85, 20), pvc::CDistance::Metres(0.0));
    EXPECT_GT(fine.size(), diagonal.size());
    EXPECT_LT(fine.size(), 100000u);
    EXPECT_EQ(fine.back(), P(85, 20));

    CGeoArea_Rhumb empty;
    empty.OutlinePoints(out, pvc::CDistance::Metres(1.0));
    EXPECT_TRUE(out.empty());
}

// Typical areas drawn: a rounded-corner area, a circle clipped by the
// east side of a view, and the clip of an area across the 180th meridian.
TEST(RhumbAreaOutline, Pictures)
{
    {
        CRhumbAreaPicture pic(800, 600, 50.3, 49.7, 0.45, -0.3);
        const CGeoArea_Rhumb rounded =
            CGeoArea_Rhumb::FromPoints({P(50, -0.2), P(50.2, -0.15), P(50.15, 0.3), P(49.9, 0.32), P(49.8, -0.1)}, {1, 3});
        pic.Area(rounded, 5.0, 0xFF0000C0, 3.0f);
        const CGeoArea_Rhumb circle = CGeoArea_Rhumb::FromPoints({P(49.9, 0.0), P(49.9, 0.2)}, {1});
        pic.Area(circle, 5.0, 0xFF808080, 1.0f);
        CGeoArea_Rhumb cut1, cut2;
        ASSERT_EQ(circle.ClipToRect(cut1, cut2, pvc::CGeoRect::FromAngles(50.2, 49.8, 0.15, -0.2)), 1);
        pic.Area(cut1, 5.0, 0xFFC00000, 3.0f);
        for (const auto& v : cut1.arcs)
            pic.Dot(v.vertex, 0xFF00A000);
        // The outline passes through the northern point of the circle.
        const CGeoPoint top = At(circle.arcs[0].centre, 0.0, circle.arcs[0].Radius().GetMetres());
        EXPECT_NE(pic.PixelAt(pic.ToPixel(top)), 0xFFFFFFFFu);
        EXPECT_TRUE(pic.Save("rhumb_area_outlines.png"));
    }
    {
        CRhumbAreaPicture pic(900, 300, 12, -12, -165, 165);
        const CGeoArea_Rhumb band = CGeoArea_Rhumb::FromRect(pvc::CGeoRect::FromAngles(10, -10, 179, -179));
        pic.Area(band, 1000.0, 0xFF808080, 1.0f);
        CGeoArea_Rhumb east, west;
        ASSERT_EQ(band.ClipToRect(east, west, pvc::CGeoRect::FromAngles(5, -5, -170, 170)), 2);
        pic.Area(east, 1000.0, 0xFFC00000, 3.0f);
        pic.Area(west, 1000.0, 0xFF0000C0, 3.0f);
        EXPECT_TRUE(pic.Save("rhumb_area_dateline.png"));
    }
}

} // namespace
