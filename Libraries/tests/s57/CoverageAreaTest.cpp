/*
 * Checks how rings of positions become coverage areas and whether two such areas meet. Rings are
 * written in degrees, converted to position units and passed to MakeCoverageArea, which normalises
 * direction and drops repeated vertices; CoverageAreasIntersect then works on the results. Both
 * parts include shapes across the 180th meridian, where plain comparison of longitudes fails.
 */
#include <s57/model/CoverageArea.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Takes latitude first, the order in which the position stores them.
pvc::CGeoPos Deg(double lat, double lon)
{
    return {pvc::LatToUnits(lat), pvc::LonToUnits(lon)};
}

// A square given counter-clockwise (north up), closed by repeating its first vertex.
std::vector<pvc::CGeoPos> Square(double south, double west, double north, double east)
{
    // For a square across 180, west is the larger number: west 179 and east -179 make a square 2
    // degrees wide.
    return {Deg(south, west), Deg(south, east), Deg(north, east), Deg(north, west), Deg(south, west)};
}

TEST(CoverageArea, RingsBecomeClockwiseAreasWithoutRepeatedVertices)
{
    // Counter-clockwise with a repeated vertex and the closing one.
    std::vector<pvc::CGeoPos> ring = {Deg(0, 0), Deg(0, 1), Deg(0, 1), Deg(1, 1), Deg(1, 0), Deg(0, 0)};
    // Without the repeat and the closing vertex the ring is (0,0), (0,1), (1,1), (1,0). Read
    // backwards that gives the four expected vertices, starting at (1,0).
    const geo::CGeoArea_Cylindrical area = s57::MakeCoverageArea(ring);
    ASSERT_EQ(area.Vertices().size(), 4u);
    // Reversed: from (1,0) the ring runs north-west corner to north-east.
    const std::vector<std::pair<double, double>> expected = {{1, 0}, {1, 1}, {0, 1}, {0, 0}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(area.Vertices()[i].point.Lat(), expected[i].first, 1e-9) << i;
        EXPECT_NEAR(area.Vertices()[i].point.Lon(), expected[i].second, 1e-9) << i;
        EXPECT_TRUE(area.Vertices()[i].edgeFlag);
    }

    // Already clockwise across the 180th meridian: kept as it is.
    const std::vector<pvc::CGeoPos> dateline = {Deg(0, 179), Deg(1, 179), Deg(1, -179), Deg(0, -179)};
    const geo::CGeoArea_Cylindrical across = s57::MakeCoverageArea(dateline);
    ASSERT_EQ(across.Vertices().size(), 4u);
    // The second vertex reveals the direction. Taken as plain numbers, 179 to -179 is a step of
    // 358 degrees west, the ring would seem counter-clockwise, and reversing it would put (1,-179)
    // here.
    EXPECT_NEAR(across.Vertices()[1].point.Lat(), 1, 1e-9);
    EXPECT_NEAR(across.Vertices()[1].point.Lon(), 179, 1e-9);

    // Too few distinct vertices.
    EXPECT_TRUE(s57::MakeCoverageArea({Deg(0, 0), Deg(0, 1), Deg(0, 0)}).IsEmpty());
    // Empty input is legal and gives an empty area, as does a ring left with two distinct
    // vertices.
    EXPECT_TRUE(s57::MakeCoverageArea({}).IsEmpty());
}

TEST(CoverageArea, IntersectionCases)
{
    struct Row {
        std::vector<pvc::CGeoPos> a, b;
        bool expected;
        const char* why;
    };
    // The rows need different kinds of evidence. Nested squares have no crossing edges, so a
    // vertex must be found inside, in either direction; the cross has no vertex inside, so
    // crossing edges must be found. Touching counts as meeting.
    const Row rows[] = {
        {Square(0, 0, 1, 1), Square(2, 2, 3, 3), false, "disjoint squares"},
        {Square(0, 0, 1, 1), Square(0, 1.5, 1, 2.5), false, "rectangles of the same band, apart in longitude"},
        {Square(0, 0, 4, 4), Square(1, 1, 2, 2), true, "b nested in a"},
        {Square(1, 1, 2, 2), Square(0, 0, 4, 4), true, "a nested in b"},
        {Square(0, 0, 1, 1), Square(0, 1, 1, 2), true, "touching edges"},
        {Square(0, 0, 1, 1), Square(1, 1, 2, 2), true, "touching corners"},
        {Square(0, 0, 2, 2), Square(1, 1, 3, 3), true, "overlapping squares"},
        {Square(0, 0, 3, 1), Square(1, -1, 2, 2), true, "a cross: edges cross, no vertex inside"},
        {Square(0, 179, 1, -179), Square(0.5, 179.5, 2, -178), true, "overlapping across 180"},
        {Square(0, 179, 1, -179), Square(0.2, -179.5, 0.8, -179.2), true, "nested east of 180"},
        {Square(0, 179, 1, -179), Square(0, 170, 1, 178), false, "apart west of 180"},
        {Square(0, 0, 1, 1), {}, false, "empty area"},
    };
    for (const Row& row : rows) {
        const auto a = s57::MakeCoverageArea(row.a);
        const auto b = s57::MakeCoverageArea(row.b);
        EXPECT_EQ(s57::CoverageAreasIntersect(a, b), row.expected) << row.why;
        // Swapping the arguments catches a containment test made in one direction only.
        EXPECT_EQ(s57::CoverageAreasIntersect(b, a), row.expected) << row.why << " (swapped)";
    }
}

} // namespace
