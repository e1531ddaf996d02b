/*
 * Checks, on hand-worked cases, the integer geometry that tells on which side of a line a point
 * lies and whether and where two segments meet. All tests but the last loop over a table whose row
 * text names the case when an expectation fails. The yes-or-no answers and the reported points are
 * checked on the same rows, so the two cannot drift apart. Positions give latitude first, so {0,
 * 10} lies east of {0, 0}.
 */
#include "TopologyTestSupport.h"

#include <vc/SegmentPredicates.h>

#include <pvc/GeoPos.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using pvc::CGeoPos;

using vctest::Deg;

TEST(SegmentPredicates, OrientationIsTheSignOfTheExactTurn)
{
    struct Row {
        const char* why;
        CGeoPos a, b, c;
        int expected;
    };
    // A left turn gives -1 and a right turn 1, with north up. In the last row the longitude
    // difference alone is 3600000000, too large for a signed 32-bit integer, so coordinates must
    // be widened before they are subtracted, not just before the product.
    const std::vector<Row> rows = {
        {"east then north-west turns left", {0, 0}, {0, 10}, {10, 0}, -1},
        {"east then south-west turns right", {0, 0}, {0, 10}, {-10, 0}, 1},
        {"on one line", {0, 0}, {5, 5}, {10, 10}, 0},
        // A product of -6.48e18: far beyond 32 bits.
        {"south-west to north-east corner, then west", {-900000000, -1800000000}, {900000000, 1800000000},
         {900000000, -1800000000}, -1},
    };
    for (const Row& r : rows)
        EXPECT_EQ(vc::Orientation(r.a, r.b, r.c), r.expected) << r.why;
}

// Each row: the two segments, what the meeting tests answer with strict off
// and on, and the point the intersection reports (wrapped and planar forms
// agree for segments away from the 180th meridian).
TEST(SegmentPredicates, MeetingTestsAndPoints)
{
    struct Row {
        const char* why;
        CGeoPos p1, p2, p3, p4;
        // When set, only the wrapped functions run; when clear, the planar ones run too and must
        // agree with them.
        bool wrapped;
        bool meets;
        // With strict on, a shared endpoint or a collinear overlap does not count, so such rows
        // have meets true and this false.
        bool crosses;
        // Follows meets rather than crosses: segments that merely touch still have a point to
        // report.
        bool found;
        CGeoPos point;
        int tolerance;
    };
    // Collinear overlaps share many points, so those rows fix which endpoint is reported. In the
    // truncation row the first segment reaches longitude 0 after 4/10 of its length, at latitude
    // -3 + 6 * 0.4 = -0.6; rounding down would give -1, not 0.
    const std::vector<Row> rows = {
        {"proper crossing", {0, 0}, {10, 10}, {0, 10}, {10, 0}, false, true, true, true, {5, 5}, 0},
        {"touching endpoints", {0, 0}, {10, 10}, {10, 10}, {20, 0}, false, true, false, true, {10, 10}, 0},
        {"collinear overlap reports P4", {0, 0}, {0, 10}, {0, 20}, {0, 5}, false, true, false, true, {0, 5}, 0},
        {"first inside the second reports P1", {0, 5}, {0, 8}, {0, 0}, {0, 10}, false, true, false, true, {0, 5}, 0},
        {"collinear apart", {0, 0}, {0, 10}, {0, 11}, {0, 20}, false, false, false, false, {}, 0},
        {"an end on the other's line outside it", {0, 0}, {0, 10}, {0, 20}, {10, 5}, false, false, false, false, {},
         0},
        // Exact point (-0.6, 0): truncation toward zero, not rounding down.
        {"fraction truncated toward zero", {-3, -4}, {3, 6}, {-10, 0}, {10, 0}, false, true, true, true, {0, 0}, 0},
        {"latitudes apart", {0, -100}, {10, 100}, {11, -100}, {20, 100}, false, false, false, false, {}, 0},
        {"parallel apart", {0, 0}, {10, 10}, {0, 5}, {10, 15}, false, false, false, false, {}, 0},
        // Both cross the 180th meridian and meet on it: the point's longitude
        // stays within +-180 degrees.
        {"both across 180, meeting on it", Deg(-1, 179.9), Deg(1, -179.9), Deg(1, -179.95), Deg(-1, 179.95), true,
         true, true, true, CGeoPos(0, -1800000000), 1},
        {"both across 180, meeting west of it", Deg(-1, 179.9), Deg(1, -179.7), Deg(-1, -178.9), Deg(1, 179.9), true,
         true, true, true, Deg(0.5, -179.8), 1},
        {"one across 180, meeting at 179.5", Deg(-1, 179), Deg(1, -179), Deg(-1, 179.5), Deg(1, 179.5), true, true,
         true, true, Deg(-0.5, 179.5), 1},
        {"one across 180, meeting at -179.5", Deg(-1, 179), Deg(1, -179), Deg(-1, -179.5), Deg(1, -179.5), true, true,
         true, true, Deg(0.5, -179.5), 1},
        {"plain segment inside the gap of one across 180", Deg(-1, 179), Deg(1, -179), Deg(-1, 10), Deg(1, 10), true,
         false, false, false, {}, 0},
        {"across 180 given second, gap first", Deg(-1, 10), Deg(1, 10), Deg(-1, 179), Deg(1, -179), true, false, false,
         false, {}, 0},
        {"latitudes apart across 180", Deg(-1, 179), Deg(1, -179), Deg(2, 179.5), Deg(3, 179.5), true, false, false,
         false, {}, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        // A marker no row expects as its point, so an output left unwritten shows up in either
        // branch below.
        CGeoPos out(7, 7);
        if (r.wrapped) {
            EXPECT_EQ(vc::SegmentsIntersectWrapped(r.p1, r.p2, r.p3, r.p4, false), r.meets);
            EXPECT_EQ(vc::SegmentsIntersectWrapped(r.p1, r.p2, r.p3, r.p4, true), r.crosses);
            // A wrong answer here ends the test, because the checks on the point below rely on it.
            ASSERT_EQ(vc::SegmentIntersectionWrapped(out, r.p1, r.p2, r.p3, r.p4), r.found);
        } else {
            EXPECT_EQ(vc::SegmentsIntersect(r.p1, r.p2, r.p3, r.p4, false), r.meets);
            EXPECT_EQ(vc::SegmentsIntersect(r.p1, r.p2, r.p3, r.p4, true), r.crosses);
            EXPECT_EQ(vc::SegmentsIntersectWrapped(r.p1, r.p2, r.p3, r.p4, false), r.meets);
            CGeoPos wrappedOut(7, 7);
            EXPECT_EQ(vc::SegmentIntersectionWrapped(wrappedOut, r.p1, r.p2, r.p3, r.p4), r.found);
            ASSERT_EQ(vc::SegmentIntersection(out, r.p1, r.p2, r.p3, r.p4), r.found);
            if (r.found) {
                EXPECT_EQ(wrappedOut, out);
            }
        }
        if (r.found) {
            EXPECT_LE(std::abs(out.lat - r.point.lat), r.tolerance) << out.lat;
            EXPECT_LE(std::abs(out.lon - r.point.lon), r.tolerance) << out.lon;
            // A crossing worked out past the meridian has to be brought back: 180.2 degrees must
            // come out as -179.8.
            EXPECT_GE(out.lon, -1800000000);
            EXPECT_LE(out.lon, 1800000000);
        } else {
            EXPECT_EQ(out, CGeoPos(7, 7)) << "the output is written only when found";
        }
    }
}

TEST(SegmentPredicates, ZeroLengthSecondSegmentMeetsOnlyThroughItsPoint)
{
    // Q-Q is collinear with every position; it meets P1-P2 exactly when Q
    // lies on it, whatever longitude P1 has.
    const CGeoPos p1(0, 0), p2(10, 10);
    struct Row {
        const char* why;
        CGeoPos q;
        bool expected;
    };
    // Orientation cannot reject {20, 20}, which is collinear with P1-P2; only the range check
    // does.
    const std::vector<Row> rows = {
        {"off the line, on P1's longitude", {5, 0}, false},
        {"off the line", {5, 3}, false},
        {"on the segment", {5, 5}, true},
        {"on the line beyond P2", {20, 20}, false},
        {"at P1", {0, 0}, true},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(vc::SegmentsIntersect(p1, p2, r.q, r.q, false), r.expected) << r.why;
        EXPECT_EQ(vc::SegmentsIntersect(r.q, r.q, p1, p2, false), r.expected) << r.why << ", given first";
        // Strict mode refuses even {5, 5}, since a single point has no ends on opposite sides of
        // the line.
        EXPECT_FALSE(vc::SegmentsIntersect(p1, p2, r.q, r.q, true)) << r.why;
    }
}

TEST(SegmentPredicates, WithinSegmentRangeUsesLongitudeOnlyForParallels)
{
    // Both ends have latitude 5, so longitude decides: 3 lies in 0 to 10 although the larger end
    // comes first, and 11 does not.
    EXPECT_TRUE(vc::IsWithinSegmentRange({5, 10}, {5, 0}, {5, 3}));
    EXPECT_FALSE(vc::IsWithinSegmentRange({5, 10}, {5, 0}, {5, 11}));
    // Latitudes differ here, so just 0 to 10 of latitude counts, ends included, and longitude 99
    // is ignored. A true answer therefore means "on the segment" only for a point already known to
    // be collinear.
    EXPECT_TRUE(vc::IsWithinSegmentRange({0, 0}, {10, 0}, {10, 99}));
    EXPECT_FALSE(vc::IsWithinSegmentRange({0, 0}, {10, 0}, {11, 0}));
}

} // namespace
