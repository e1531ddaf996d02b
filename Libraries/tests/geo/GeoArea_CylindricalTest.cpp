/*
 * Builds areas from latitude and longitude pairs in degrees and checks their bounds, their
 * clipping to rectangles, the splitting of their edges and their archive form. Clipping is tested
 * with partial, full and no overlap, and across the 180th meridian, where one area can yield two
 * results. Edge flags are followed through clipping and storage. The archive tests compare stored
 * bytes with a layout put together by hand, load them back, and then damage them at chosen
 * offsets.
 */
#include <geo/GeoArea_Cylindrical.h>

#include <mfcx/ArchiveSchema.h>
#include <plat/Archive.h>
#include <plat/MfcException.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using geo::CGeoArea_Cylindrical;
using pvc::CGeoPoint;
using pvc::CGeoRect;

CGeoArea_Cylindrical Area(const std::vector<std::pair<double, double>>& latLons)
{
    std::vector<CGeoPoint> points;
    for (const auto& [lat, lon] : latLons)
        points.emplace_back(lat, lon);
    return CGeoArea_Cylindrical(points);
}

// The archive is closed and destroyed before the bytes are read, so nothing can still wait in its
// buffer. The area is not const because Serialize serves both storing and loading.
std::vector<uint8_t> Store(CGeoArea_Cylindrical& area)
{
    plat::mfc::CMemoryArchiveStream stream;
    {
        plat::mfc::CArchive ar(stream, plat::mfc::CArchive::store);
        area.Serialize(ar);
        ar.Close();
    }
    return stream.Bytes();
}

// Exceptions from Serialize pass through to the caller, which the tests on damaged data rely on.
CGeoArea_Cylindrical Load(const std::vector<uint8_t>& bytes)
{
    plat::mfc::CMemoryArchiveStream stream(bytes);
    plat::mfc::CArchive ar(stream, plat::mfc::CArchive::load);
    CGeoArea_Cylindrical area;
    area.Serialize(ar);
    return area;
}

// Appends the bytes of the value as they lie in memory. The callers name T, since its size decides
// the layout: Put<int32_t> adds four bytes and Put<double> eight.
template <class T>
void Put(std::vector<uint8_t>& bytes, T value)
{
    uint8_t raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    bytes.insert(bytes.end(), raw, raw + sizeof(T));
}

// Allows 1e-7 degrees, about a centimetre of latitude. Longitudes are compared as plain numbers,
// so 180 and -180 do not match.
bool HasVertex(const CGeoArea_Cylindrical& area, double lat, double lon)
{
    for (const auto& v : area.Vertices())
        if (std::fabs(v.point.Lat() - lat) < 1e-7 && std::fabs(v.point.Lon() - lon) < 1e-7)
            return true;
    return false;
}

TEST(GeoArea_Cylindrical, BuiltFromPoints)
{
    const CGeoArea_Cylindrical area = Area({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    ASSERT_EQ(area.Vertices().size(), 4u);
    // The last vertex carries the flag of the closing edge, (10, 0) back to (0, 0); edges are
    // drawn unless told otherwise.
    EXPECT_TRUE(area.Vertices()[3].edgeFlag);
    // FromAngles takes north, south, east, west.
    EXPECT_EQ(area.BoundingRect(), CGeoRect::FromAngles(10, 0, 10, 0));
    EXPECT_NEAR(area.CentreLon(), 5.0, 1e-7);

    // An area across the 180th meridian is bounded the short way round.
    const CGeoArea_Cylindrical wrapped = Area({{0, 170}, {0, -170}, {10, -170}, {10, 170}});
    EXPECT_TRUE(wrapped.BoundingRect().CrossesDateLine());
    // The middle may come out as 180 or as -180, so only its size is compared.
    EXPECT_NEAR(std::fabs(wrapped.CentreLon()), 180.0, 1e-6);

    // Two points enclose nothing: the area counts as empty, its centre is 0 and clipping gives no
    // result.
    const CGeoArea_Cylindrical two = Area({{0, 0}, {1, 1}});
    EXPECT_TRUE(two.IsEmpty());
    EXPECT_TRUE(two.BoundingRect().IsEmpty());
    EXPECT_EQ(two.CentreLon(), 0.0);
    CGeoArea_Cylindrical r1, r2;
    EXPECT_EQ(two.IntersectRect(r1, r2, CGeoRect::FromAngles(10, -10, 10, -10)), 0);
}

TEST(GeoArea_Cylindrical, ClipsToAPartlyCoveringRectangle)
{
    CGeoArea_Cylindrical area = Area({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    area.SetEdgeFlag(1, false);   // the eastern edge (0,10) -> (10,10) is not drawn
    CGeoArea_Cylindrical r1, r2;
    // Latitudes 0 to 10 against 5 to 15, and the same for longitudes, leave the square from 5 to
    // 10.
    ASSERT_EQ(area.IntersectRect(r1, r2, CGeoRect::FromAngles(15, 5, 15, 5)), 1);
    ASSERT_EQ(r1.Vertices().size(), 4u);
    EXPECT_TRUE(HasVertex(r1, 5, 5));
    EXPECT_TRUE(HasVertex(r1, 5, 10));
    EXPECT_TRUE(HasVertex(r1, 10, 10));
    EXPECT_TRUE(HasVertex(r1, 10, 5));
    EXPECT_EQ(r1.BoundingRect(), CGeoRect::FromAngles(10, 5, 10, 5));
    // The piece of the undrawn eastern edge keeps its flag.
    for (const auto& v : r1.Vertices())
        EXPECT_EQ(v.edgeFlag, !(std::fabs(v.point.Lat() - 5) < 1e-9 && std::fabs(v.point.Lon() - 10) < 1e-9))
            << v.point.Lat() << " " << v.point.Lon();

    // Wholly inside: the area itself, not the filtered list.
    ASSERT_EQ(area.IntersectRect(r1, r2, CGeoRect::FromAngles(20, -20, 20, -20)), 1);
    ASSERT_EQ(r1.Vertices().size(), 4u);
    // Compared exactly, as the vertex is to be handed over and not computed again.
    EXPECT_TRUE(r1.Vertices()[0].point == area.Vertices()[0].point);
    EXPECT_FALSE(r1.Vertices()[1].edgeFlag);

    // Wholly outside one border, and beyond the rectangle altogether.
    EXPECT_EQ(area.IntersectRect(r1, r2, CGeoRect::FromAngles(30, 20, 5, -5)), 0);
    EXPECT_FALSE(area.ClipToRect(r1, CGeoRect::FromAngles(30, 20, 30, 20), 5.0));
    // The failed clip must leave the result empty, though r1 held four vertices earlier in the
    // test.
    EXPECT_TRUE(r1.IsEmpty());
}

TEST(GeoArea_Cylindrical, ClipsAcrossTheDateLine)
{
    const CGeoArea_Cylindrical area = Area({{0, 170}, {0, -170}, {10, -170}, {10, 170}});
    CGeoArea_Cylindrical r1, r2;
    // A rectangle across the meridian cuts one piece from 175 E to 175 W.
    ASSERT_EQ(area.IntersectRect(r1, r2, CGeoRect::FromAngles(5, -5, -175, 175)), 1);
    EXPECT_EQ(r1.Vertices().size(), 4u);
    EXPECT_TRUE(HasVertex(r1, 5, 175));
    EXPECT_TRUE(HasVertex(r1, 5, -175));
    EXPECT_TRUE(HasVertex(r1, 0, 175));
    EXPECT_TRUE(HasVertex(r1, 0, -175));
    EXPECT_TRUE(r1.BoundingRect().CrossesDateLine());

    // A rectangle that does not cross it meets the area on both sides: two
    // results, one each side.
    ASSERT_EQ(area.IntersectRect(r1, r2, CGeoRect::FromAngles(5, -5, 179, -179)), 2);
    // Which side comes first is left open, so both results are searched.
    EXPECT_TRUE(HasVertex(r1, 5, 179) || HasVertex(r2, 5, 179));
    EXPECT_TRUE(HasVertex(r1, 5, -179) || HasVertex(r2, 5, -179));
    for (const CGeoArea_Cylindrical* r : {&r1, &r2}) {
        EXPECT_EQ(r->Vertices().size(), 4u);
        EXPECT_FALSE(r->BoundingRect().CrossesDateLine());
        EXPECT_LE(r->BoundingRect().Width(), 9.0 + 1e-6);
    }
}

TEST(GeoArea_Cylindrical, LongClippedEdgesGetIntermediatePoints)
{
    struct SCase {
        // Half the length of the long edges, which run from -lon to lon.
        double lon;
        size_t vertices;
        const char* why;
    } cases[] = {
        {100.0, 6u, "edges of 200 degrees: one point each, half way"},
        {179.9, 8u, "edges of 359.8 degrees: two points each, at a third and two thirds"},
    };
    for (const SCase& c : cases) {
        const CGeoArea_Cylindrical area = Area({{10, -c.lon}, {10, c.lon}, {-10, c.lon}, {-10, -c.lon}});
        CGeoArea_Cylindrical result;
        // Clipped about the Greenwich meridian, the long edges run through 0.
        ASSERT_TRUE(area.ClipToRect(result, CGeoRect::FromAngles(80, -5, 180, -180), 0.0)) << c.why;
        // Four corners plus the added points on two long edges: 4 + 2 * 1 = 6, or 4 + 2 * 2 = 8.
        // Steps between neighbours are then 100 or about 120 degrees, below the 180 at which the
        // short way round would change sides.
        EXPECT_EQ(result.Vertices().size(), c.vertices) << c.why;
        if (c.vertices == 6u) {
            EXPECT_TRUE(HasVertex(result, 10, 0)) << c.why;
            EXPECT_TRUE(HasVertex(result, -5, 0)) << c.why;
        } else {
            // The fraction is 0.3333 and not 1/3: over 359.8 degrees the two differ by about 0.012
            // degrees, far more than HasVertex allows.
            EXPECT_TRUE(HasVertex(result, 10, -179.9 + 0.3333 * 359.8)) << c.why;
            EXPECT_TRUE(HasVertex(result, 10, -179.9 + 0.6667 * 359.8)) << c.why;
        }
    }
}

TEST(GeoArea_Cylindrical, EdgesAreCutIntoPiecesNoLongerThanTheTolerance)
{
    std::vector<CGeoPoint> out;
    // One degree of longitude: 111,120 m.
    CGeoArea_Cylindrical::DensifyEdge(out, CGeoPoint(0, 0), CGeoPoint(0, 1), 2.0);
    // The output holds the end of each piece but not the start of the edge, so an undivided edge
    // gives one point.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_DOUBLE_EQ(out[0].Lon(), 1.0);
    out.clear();
    CGeoArea_Cylindrical::DensifyEdge(out, CGeoPoint(0, 0), CGeoPoint(0, 1), 0.5);
    // One degree is halved to 55.6 km and again to 27.8 km, which gives four pieces.
    ASSERT_EQ(out.size(), 4u);   // 55.6 km halves are still above 50 km
    EXPECT_NEAR(out[0].Lon(), 0.25, 1e-12);
    EXPECT_DOUBLE_EQ(out[3].Lon(), 1.0);

    // A tolerance of zero or below would halve for ever; it ends at pieces
    // of about a metre.
    for (double tolerance : {0.0, -1.0, std::nan("")}) {
        out.clear();
        CGeoArea_Cylindrical::DensifyEdge(out, CGeoPoint(0, 0), CGeoPoint(0, 0.001), tolerance);
        // 0.001 degrees is about 111 m. Seven halvings give 128 pieces of 0.87 m, where 64 would
        // still be 1.74 m long. With NaN every ordered comparison is false, so the limit must hold
        // there too.
        EXPECT_EQ(out.size(), 128u) << tolerance;
    }

    const CGeoArea_Cylindrical square = Area({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    // The list still holds 128 points from the loop; the count of 8 below shows that they are
    // replaced.
    square.GetEdgeLines(out, 0.9);
    // Every edge halved once; the closing edge comes first, vertex 0 ends it.
    ASSERT_EQ(out.size(), 8u);
    EXPECT_NEAR(out[0].Lat(), 0.5, 1e-12);
    EXPECT_TRUE(out[1] == square.Vertices()[0].point);
    EXPECT_TRUE(out[7] == square.Vertices()[3].point);
}

TEST(GeoArea_Cylindrical, ArchiveFormWithoutFlags)
{
    CGeoArea_Cylindrical area = Area({{0, 0}, {0, 10}, {10, 10}});
    const std::vector<uint8_t> bytes = Store(area);
    std::vector<uint8_t> expected;
    // Borders are whole numbers of 1e-7 degrees, so 10 degrees is 100,000,000.
    Put<int32_t>(expected, 100000000);   // north
    Put<int32_t>(expected, 0);           // south
    Put<int32_t>(expected, 100000000);   // east
    Put<int32_t>(expected, 0);           // west
    Put<double>(expected, 5.0);          // centre longitude
    Put<int32_t>(expected, 3);
    for (auto [lat, lon] : {std::pair{0.0, 0.0}, {0.0, 10.0}, {10.0, 10.0}}) {
        Put<double>(expected, lat);
        Put<double>(expected, lon);
    }
    EXPECT_EQ(bytes, expected);
    const CGeoArea_Cylindrical back = Load(bytes);
    ASSERT_EQ(back.Vertices().size(), 3u);
    // This form stores no flags, so loading must set them.
    for (const auto& v : back.Vertices())
        EXPECT_TRUE(v.edgeFlag);
    EXPECT_EQ(back.BoundingRect(), area.BoundingRect());
    EXPECT_DOUBLE_EQ(back.CentreLon(), 5.0);
}

TEST(GeoArea_Cylindrical, ArchiveFormWithFlags)
{
    CGeoArea_Cylindrical area = Area({{0, 0}, {0, 10}, {10, 10}});
    area.SetEdgeFlag(1, false);
    const std::vector<uint8_t> bytes = Store(area);
    std::vector<uint8_t> expected;
    for (int32_t v : {100000000, 0, 100000000, 0})
        Put<int32_t>(expected, v);
    // Stands where the form without flags has its centre longitude, which here follows eight bytes
    // later.
    Put<double>(expected, 1042.0);
    Put<double>(expected, 5.0);
    Put<int32_t>(expected, 3);
    const std::pair<double, double> points[] = {{0.0, 0.0}, {0.0, 10.0}, {10.0, 10.0}};
    for (int i = 0; i < 3; ++i) {
        Put<int32_t>(expected, 1);   // vertex schema
        Put<double>(expected, points[i].first);
        Put<double>(expected, points[i].second);
        // The undrawn edge is stored as 4, a drawn one as 0. A vertex takes 4 + 8 + 8 + 2 = 22
        // bytes.
        Put<int16_t>(expected, i == 1 ? 4 : 0);
    }
    EXPECT_EQ(bytes, expected);
    const CGeoArea_Cylindrical back = Load(bytes);
    ASSERT_EQ(back.Vertices().size(), 3u);
    EXPECT_TRUE(back.Vertices()[0].edgeFlag);
    EXPECT_FALSE(back.Vertices()[1].edgeFlag);
    EXPECT_TRUE(back.Vertices()[2].edgeFlag);
    EXPECT_DOUBLE_EQ(back.CentreLon(), 5.0);
}

TEST(GeoArea_Cylindrical, DamagedArchivesRaiseArchiveErrors)
{
    CGeoArea_Cylindrical area = Area({{0, 0}, {0, 10}, {10, 10}});
    // One cleared flag selects the longer form, 36 + 3 * 22 = 102 bytes, on which the offsets
    // below depend.
    area.SetEdgeFlag(0, false);
    const std::vector<uint8_t> good = Store(area);

    // Cut short anywhere: the end of the data, never a crash.
    for (size_t cut : {size_t{3}, size_t{20}, size_t{40}, good.size() - 1}) {
        const std::vector<uint8_t> bytes(good.begin(), good.begin() + cut);
        EXPECT_THROW(Load(bytes), plat::mfc::CArchiveException) << cut;
    }
    // A vertex schema the reader does not know.
    std::vector<uint8_t> schema = good;
    // Offset 36 is the schema of the first vertex, behind four borders, two doubles and the count.
    schema[16 + 8 + 8 + 4] = 2;
    EXPECT_THROW(Load(schema), mfcx::CArchiveSchemaException);
    // A negative count, and a forged huge count with no data behind it.
    for (int32_t count : {-1, 0x7fffffff}) {
        // The first 32 bytes end just before the count, which is then replaced.
        std::vector<uint8_t> bytes(good.begin(), good.begin() + 32);
        Put<int32_t>(bytes, count);
        // Only the archive error passes, so running out of memory while making room for 0x7fffffff
        // vertices would fail here.
        EXPECT_THROW(Load(bytes), plat::mfc::CArchiveException) << count;
    }
}

} // namespace
