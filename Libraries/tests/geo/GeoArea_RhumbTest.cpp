// Building rhumb areas, their edge rectangles, orientation and archive form.
#include <geo/GeoArea_Rhumb.h>

#include <mfcx/ArchiveSchema.h>
#include <plat/Archive.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "GeoTestSupport.h"

namespace {

using geo::CGeoArea_Rhumb;
using pvc::CGeoPoint;

using geotest::P;
using geotest::Len;
std::vector<uint8_t> Store(CGeoArea_Rhumb& area)
{
    plat::mfc::CMemoryArchiveStream stream;
    {
        plat::mfc::CArchive ar(stream, plat::mfc::CArchive::store);
        area.Serialize(ar);
        ar.Close();
    }
    return stream.Bytes();
}

void Load(const std::vector<uint8_t>& bytes, CGeoArea_Rhumb& area)
{
    plat::mfc::CMemoryArchiveStream stream(bytes);
    plat::mfc::CArchive ar(stream, plat::mfc::CArchive::load);
    area.Serialize(ar);
}

void PutDouble(std::vector<uint8_t>& bytes, size_t at, double v) { std::memcpy(&bytes[at], &v, 8); }
void PutInt(std::vector<uint8_t>& bytes, size_t at, int32_t v) { std::memcpy(&bytes[at], &v, 4); }

TEST(RhumbArea, LongitudeHelpersMoveByNotQuiteATurn)
{
    struct Row { double a, r, unwrapped, back; } rows[] = {
        {-170.0, 100.0, 190.00000001, -170.0},  // r > 0, a < r - 180
        {170.0, -100.0, -190.00000001, 170.0},  // r < 0, a > r + 180
        {-170.0, 0.0, -170.0, -170.0},          // r = 0 leaves a
        {50.0, 100.0, 50.0, 50.0},
    };
    for (const Row& row : rows) {
        EXPECT_DOUBLE_EQ(geo::UnwrapLon(row.a, row.r), row.unwrapped) << row.a << " " << row.r;
        EXPECT_DOUBLE_EQ(geo::WrapLonBack(geo::UnwrapLon(row.a, row.r), row.r), row.back);
    }
    EXPECT_NEAR(geo::LonSpan(P(0, 179), P(0, -179), 170.0), 2.0, 1e-6);
}

TEST(RhumbArea, ClosingPointWithinToleranceIsDropped)
{
    const std::vector<CGeoPoint> open{P(10, 10), P(10, 11), P(9, 11), P(9, 10)};
    std::vector<CGeoPoint> closed = open;
    closed.push_back(P(10, 10.000002));   // 0.22 m east of the first point
    const CGeoArea_Rhumb a(open), b(closed);
    ASSERT_EQ(a.arcs.size(), 4u);
    ASSERT_EQ(b.arcs.size(), 4u);
    EXPECT_EQ(a.rect, b.rect);
    EXPECT_EQ(a.rect, pvc::CGeoRect::FromAngles(10, 9, 11, 10));
    EXPECT_DOUBLE_EQ(a.refLon, 10.5);
    // 0.5 m away is a point of its own.
    closed.back() = P(10, 10.0000046);
    EXPECT_EQ(CGeoArea_Rhumb(closed).arcs.size(), 5u);
}

TEST(RhumbArea, TwoPointsMakeNoAreaButTwoVerticesFromPoints)
{
    EXPECT_TRUE(CGeoArea_Rhumb(std::vector<CGeoPoint>{P(0, 0), P(1, 1)}).arcs.empty());
    const CGeoArea_Rhumb a = CGeoArea_Rhumb::FromPoints({P(0, 0), P(1, 1)}, {});
    ASSERT_EQ(a.arcs.size(), 2u);
    EXPECT_FALSE(a.rect.IsEmpty());
    EXPECT_TRUE(a.arcs[0].edgeVisible);
}

// Rounded corners: collinear, coincident and turning corners, each with where
// the expectation comes from.
TEST(RhumbArea, RoundedCorners)
{
    // Collinear K, L, M along the equator: no circle, two plain corners.
    {
        const CGeoArea_Rhumb a = CGeoArea_Rhumb::FromPoints({P(0, 0), P(0, 0.1), P(0, 0.2), P(-0.1, 0.1)}, {1});
        ASSERT_EQ(a.arcs.size(), 4u);
        for (const auto& v : a.arcs)
            EXPECT_FALSE(v.isArc);
    }
    // K equal to L: a half circle on L-M, centred on the rhumb midpoint of L-M.
    {
        const geo::SRhumbCircleFit fit = geo::FitRhumbCircle(P(10, 20), P(10, 20), P(10.01, 20.01));
        ASSERT_TRUE(fit.found);
        const CGeoPoint mid = geo::CGeoLine_Rhumb(P(10, 20), P(10.01, 20.01)).Midpoint(P(10, 20), P(10.01, 20.01));
        EXPECT_LT(Len(fit.centre, mid), 0.01);
    }
    // K equal to M: the full circle with diameter K-L.
    {
        const geo::SRhumbCircleFit fit = geo::FitRhumbCircle(P(10, 20), P(10.02, 20), P(10, 20));
        ASSERT_TRUE(fit.found);
        EXPECT_NEAR(Len(fit.centre, P(10, 20)), Len(P(10, 20), P(10.02, 20)) / 2.0, 0.01);
    }
    // A right-angled turn to the right (north, then east): a clockwise arc
    // whose centre is equidistant (to the fit tolerance) from all three.
    {
        const CGeoPoint K = P(50, 0), L = P(50.1, 0), M = P(50.1, 0.15);
        const CGeoArea_Rhumb a = CGeoArea_Rhumb::FromPoints({K, L, M, P(49.9, 0.1)}, {1});
        ASSERT_EQ(a.arcs.size(), 3u);
        ASSERT_TRUE(a.arcs[0].isArc);
        EXPECT_TRUE(a.arcs[0].clockwise);
        const CGeoPoint& c = a.arcs[0].centre;
        EXPECT_NEAR(Len(c, K), Len(c, L), 0.05);
        EXPECT_NEAR(Len(c, M), Len(c, L), 0.05);
        EXPECT_EQ(a.arcs[0].through, L);
        // The arc bulges beyond the corner's own rectangle where the circle does.
        EXPECT_GE(a.rect.latN, pvc::CGeoRect::FromPoints(K, L).latN);
    }
    // The mirror turn (north, then west) is counter-clockwise.
    {
        const CGeoArea_Rhumb a = CGeoArea_Rhumb::FromPoints({P(50, 0), P(50.1, 0), P(50.1, -0.15), P(49.9, -0.1)}, {1});
        ASSERT_TRUE(a.arcs[0].isArc);
        EXPECT_FALSE(a.arcs[0].clockwise);
    }
    // A corner whose circle would be wider than 200 nautical miles stays plain.
    {
        const CGeoArea_Rhumb a = CGeoArea_Rhumb::FromPoints({P(0, 0), P(0, 5), P(-0.01, 10), P(-5, 5)}, {1});
        for (const auto& v : a.arcs)
            EXPECT_FALSE(v.isArc);
        EXPECT_EQ(a.arcs.size(), 4u);
    }
    // Indices n and -1 are ignored; index 0 gives an arc from the last vertex to vertex 1.
    {
        const std::vector<CGeoPoint> pts{P(50.1, 0), P(50.1, 0.15), P(49.9, 0.1), P(50, 0)};
        EXPECT_EQ(CGeoArea_Rhumb::FromPoints(pts, {4, -1}).arcs.size(), 4u);
        const CGeoArea_Rhumb a = CGeoArea_Rhumb::FromPoints(pts, {0});
        ASSERT_EQ(a.arcs.size(), 3u);
        EXPECT_FALSE(a.arcs[0].isArc);
        EXPECT_EQ(a.arcs[0].vertex, pts[1]);
        EXPECT_TRUE(a.arcs[2].isArc);
        EXPECT_EQ(a.arcs[2].vertex, pts[3]);
        EXPECT_EQ(a.arcs[2].through, pts[0]);
    }
}

TEST(RhumbArea, ArcRectOfShortAndLongWayRound)
{
    const CGeoPoint c = P(30, 40);
    const double R = 5000.0;
    const CGeoPoint a = geo::CGeoLine_Rhumb(c, pvc::CBrg(30.0), pvc::CDistance::Metres(R)).Point2();
    const CGeoPoint b = geo::CGeoLine_Rhumb(c, pvc::CBrg(60.0), pvc::CDistance::Metres(R)).Point2();
    CGeoArea_Rhumb::CArcPoint v(a);
    v.isArc = true;
    v.centre = c;
    v.clockwise = true;
    EXPECT_EQ(v.ArcRect(b), pvc::CGeoRect::FromPoints(a, b));
    v.clockwise = false;
    const pvc::CGeoRect all = v.ArcRect(b);
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(all.ContainsPoint(geo::RhumbQuadrantExtreme(c, R, k))) << k;
    // The circle's own southern and western points lie inside the long way's rectangle.
    EXPECT_LT(all.LatS(), c.Lat() - 0.04);
    EXPECT_LT(all.LonW(), c.Lon() - 0.05);
    EXPECT_DOUBLE_EQ(v.Radius().GetMetres(), Len(a, c));
}

TEST(RhumbArea, FromRectFollowsTheSides)
{
    struct Row { pvc::CGeoRect r; size_t vertices; const char* why; } rows[] = {
        {pvc::CGeoRect::FromAngles(10, -10, 20, -20), 4, "plain rectangle: its corners"},
        {pvc::CGeoRect::FromAngles(30, -20, 50, -50), 6, "100 wide, 50 high: middle points north and south"},
        {pvc::CGeoRect::FromAngles(60, -60, 20, -20), 6, "120 high: middle points east and west"},
        {pvc::CGeoRect::WholeWorld(), 12, "whole world: wider than 350 and higher than 80"},
    };
    for (const Row& row : rows) {
        const CGeoArea_Rhumb a = CGeoArea_Rhumb::FromRect(row.r);
        EXPECT_EQ(a.arcs.size(), row.vertices) << row.why;
        EXPECT_TRUE(a.IsClockwise(a.refLon >= 0 ? a.refLon - 180 : a.refLon + 180)) << row.why;
        if (row.vertices < 12) {
            EXPECT_EQ(a.rect, row.r) << row.why;
        }
    }
}

TEST(RhumbArea, CutMeridianKeepsEdgesAway)
{
    // -135 to 135 with the cut at 180: the edge takes the long way through 0.
    const CGeoArea_Rhumb a = CGeoArea_Rhumb::FromPointsWithCut({P(10, -135), P(10, 135), P(-10, 135), P(-10, -135)}, 180.0);
    ASSERT_EQ(a.arcs.size(), 6u);
    EXPECT_NEAR(a.arcs[1].vertex.Lon(), 0.0, 1e-9);
    EXPECT_NEAR(a.arcs[1].vertex.Lat(), 10.0, 1e-9);
    EXPECT_NEAR(a.arcs[4].vertex.Lon(), 0.0, 1e-9);
    // Longitudes more than 359 apart in the frame of the cut: two points.
    const CGeoArea_Rhumb b = CGeoArea_Rhumb::FromPointsWithCut({P(5, -179.8), P(5, 179.8), P(-5, 179.8), P(-5, -179.8)}, 179.9);
    ASSERT_EQ(b.arcs.size(), 8u);
    // At the fractions 0.3333 and 0.6667 of the 359.6 degrees from -179.8.
    EXPECT_NEAR(b.arcs[1].vertex.Lon(), -179.8 + 0.3333 * 359.6, 1e-9);
    EXPECT_NEAR(b.arcs[2].vertex.Lon(), -179.8 + 0.6667 * 359.6, 1e-9);
}

TEST(RhumbArea, OrientationAndClockwiseOrder)
{
    const std::vector<CGeoPoint> cw{P(1, 0), P(1, 1), P(0, 1), P(0, 0)};
    const std::vector<CGeoPoint> ccw(cw.rbegin(), cw.rend());
    EXPECT_TRUE(geo::IsPolygonClockwise(cw, 180.0));
    EXPECT_FALSE(geo::IsPolygonClockwise(ccw, 180.0));
    const CGeoArea_Rhumb turned = CGeoArea_Rhumb::FromPointsClockwise(ccw);
    ASSERT_EQ(turned.arcs.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(turned.arcs[i].vertex, ccw[3 - i]);
    // The first cut tried (-180) already finds the clockwise ring.
    EXPECT_DOUBLE_EQ(CGeoArea_Rhumb::FindCutMeridian(cw), -180.0);
    // For the counter-clockwise ring the answer is a cut that runs through
    // it, splitting it so that it reads clockwise.
    const double cut = CGeoArea_Rhumb::FindCutMeridian(ccw);
    EXPECT_NE(cut, -180.0);
    EXPECT_TRUE(geo::IsPolygonClockwise(ccw, cut));
    EXPECT_GE(cut, 0.0);
    EXPECT_LE(cut, 1.0);
    // A circle made clockwise and one made counter-clockwise.
    const CGeoArea_Rhumb right = CGeoArea_Rhumb::FromPoints({P(50, 0), P(50.1, 0), P(50.1, 0.15), P(49.9, 0.1)}, {1});
    EXPECT_TRUE(right.IsClockwise(180.0));
}

CGeoArea_Rhumb SampleWithArc()
{
    CGeoArea_Rhumb a = CGeoArea_Rhumb::FromPoints({P(50, 0), P(50.1, 0), P(50.1, 0.15), P(49.9, 0.1)}, {1});
    a.arcs[1].edgeVisible = false;
    return a;
}

TEST(RhumbAreaArchive, MarkedFormRoundTrip)
{
    CGeoArea_Rhumb a = SampleWithArc();
    const std::vector<uint8_t> bytes = Store(a);
    // rect, marker, refLon, count, then per vertex schema 1, point, flags (+2 points for an arc).
    ASSERT_EQ(bytes.size(), 16u + 8 + 8 + 4 + 3 * (4 + 16 + 2) + 32);
    double marker = 0;
    std::memcpy(&marker, &bytes[16], 8);
    EXPECT_EQ(marker, 1042.0);
    EXPECT_EQ(bytes[16 + 8 + 8 + 4 + 4 + 16], 3);   // arc, clockwise, visible

    CGeoArea_Rhumb b = CGeoArea_Rhumb::FromRect(pvc::CGeoRect::FromAngles(1, 0, 1, 0));   // replaced whole
    Load(bytes, b);
    ASSERT_EQ(b.arcs.size(), a.arcs.size());
    EXPECT_EQ(b.rect, a.rect);
    EXPECT_EQ(b.refLon, a.refLon);
    for (size_t i = 0; i < a.arcs.size(); ++i) {
        EXPECT_EQ(b.arcs[i].vertex, a.arcs[i].vertex);
        EXPECT_EQ(b.arcs[i].isArc, a.arcs[i].isArc);
        EXPECT_EQ(b.arcs[i].clockwise, a.arcs[i].clockwise);
        EXPECT_EQ(b.arcs[i].edgeVisible, a.arcs[i].edgeVisible);
        EXPECT_EQ(b.arcs[i].radius, 0.0);
        if (a.arcs[i].isArc) {
            EXPECT_EQ(b.arcs[i].centre, a.arcs[i].centre);
            EXPECT_EQ(b.arcs[i].through, a.arcs[i].through);
        }
    }
    EXPECT_FALSE(b.arcs[1].edgeVisible);

    CGeoArea_Rhumb empty, back;
    Load(Store(empty), back);
    EXPECT_TRUE(back.arcs.empty());
    EXPECT_TRUE(back.rect.IsEmpty());
}

TEST(RhumbAreaArchive, OlderFormLoadsAsStraightEdges)
{
    // rect, refLon (no marker), count, points.
    const pvc::CGeoRect r = pvc::CGeoRect::FromAngles(-40, -41, 174, 173);
    plat::mfc::CMemoryArchiveStream stream;
    {
        plat::mfc::CArchive ar(stream, plat::mfc::CArchive::store);
        pvc::WriteGeoRect(ar, r);
        ar << 173.5 << int32_t(4);
        for (auto p : {P(-40, 173), P(-40, 174), P(-41, 174), P(-41, 173)})
            pvc::WriteGeoPoint(ar, p);
        ar.Close();
    }
    CGeoArea_Rhumb a = SampleWithArc();
    Load(stream.Bytes(), a);
    ASSERT_EQ(a.arcs.size(), 4u);
    for (const auto& v : a.arcs) {
        EXPECT_FALSE(v.isArc);
        EXPECT_TRUE(v.edgeVisible);
    }
    EXPECT_EQ(a.rect, r);
    EXPECT_DOUBLE_EQ(a.refLon, 173.5);
    EXPECT_EQ(a.Locate(P(-40.5, 173.5)), 1);
}

// Damaged records: the stored rectangle and reference longitude are what
// clipping trusts, so they must agree with the vertices.
TEST(RhumbAreaArchive, DamagedRecordsAreRefused)
{
    CGeoArea_Rhumb a = SampleWithArc();
    const std::vector<uint8_t> good = Store(a);
    struct Row { const char* what; void (*damage)(std::vector<uint8_t>&); } rows[] = {
        {"north edge moved 1 degree", [](std::vector<uint8_t>& b) { PutInt(b, 0, int32_t(51 * 10000000)); }},
        {"west edge moved across the world", [](std::vector<uint8_t>& b) { PutInt(b, 12, int32_t(-1790000000)); }},
        {"reference longitude 90 away", [](std::vector<uint8_t>& b) { PutDouble(b, 24, 90.0); }},
        {"reference longitude NaN", [](std::vector<uint8_t>& b) { PutDouble(b, 24, std::nan("")); }},
        {"first vertex moved", [](std::vector<uint8_t>& b) { PutDouble(b, 40, 55.0); }},
        {"first vertex out of range", [](std::vector<uint8_t>& b) { PutDouble(b, 40, 100.0); }},
    };
    for (const Row& row : rows) {
        std::vector<uint8_t> bytes = good;
        row.damage(bytes);
        CGeoArea_Rhumb b;
        EXPECT_THROW(Load(bytes, b), plat::mfc::CArchiveException) << row.what;
    }
    // A vertex schema other than 1.
    {
        std::vector<uint8_t> bytes = good;
        PutInt(bytes, 36, 2);
        CGeoArea_Rhumb b;
        EXPECT_THROW(Load(bytes, b), mfcx::CArchiveSchemaException);
    }
    // A count far beyond the data ends in the archive's end of data.
    {
        std::vector<uint8_t> bytes = good;
        PutInt(bytes, 32, 0x7FFFFFFF);
        CGeoArea_Rhumb b;
        try {
            Load(bytes, b);
            ADD_FAILURE() << "loaded a forged count";
        } catch (const plat::mfc::CArchiveException& e) {
            EXPECT_EQ(e.m_cause, plat::mfc::CArchiveException::endOfFile);
        }
    }
    // Every truncation is refused, never a crash.
    for (size_t n = 0; n < good.size(); ++n) {
        CGeoArea_Rhumb b;
        EXPECT_THROW(Load(std::vector<uint8_t>(good.begin(), good.begin() + n), b), plat::mfc::CArchiveException) << n;
    }
}

} // namespace
