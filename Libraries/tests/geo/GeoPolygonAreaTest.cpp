/*
 * Checks how an area is built from outline points and how it survives archiving. Build turns the
 * points into edges and a bounding rectangle; Store and Load pass an area through an in-memory
 * archive with the same Serialize call in both directions. Single bytes of the stored form are
 * checked too, so a change of layout shows even if the round trip still works. Data in the older
 * form is put together by hand with PutDouble and Put32.
 */
#include <geo/GeoPolygonArea.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <plat/Archive.h>

namespace {

using geo::CGeoPolygonArea;

pvc::CGeoPoint P(double lat, double lon)
{
    pvc::CGeoPoint p;
    p.Set(lat, lon);
    return p;
}

std::vector<uint8_t> Store(CGeoPolygonArea& area)
{
    plat::mfc::CMemoryArchiveStream stream;
    plat::mfc::CArchive ar(stream, plat::mfc::CArchive::store);
    area.Serialize(ar);
    // Closed before the bytes are taken, because a storing archive may hold buffered data until
    // then.
    ar.Close();
    return stream.Bytes();
}

CGeoPolygonArea Load(const std::vector<uint8_t>& bytes)
{
    plat::mfc::CMemoryArchiveStream stream(bytes);
    plat::mfc::CArchive ar(stream, plat::mfc::CArchive::load);
    CGeoPolygonArea area;
    area.Serialize(ar);
    return area;
}

void PutDouble(std::vector<uint8_t>& out, double v)
{
    uint8_t b[8];
    std::memcpy(b, &v, 8);
    out.insert(out.end(), b, b + 8);
}

void Put32(std::vector<uint8_t>& out, int32_t v)
{
    // Low byte first. The cast to unsigned lets a negative value shift as its bit pattern:
    // -10000000 is 0xFF676980 and goes out as 80 69 67 FF.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

TEST(GeoPolygonArea, BuildsOneEdgePerOutlinePoint)
{
    struct Row {
        std::vector<pvc::CGeoPoint> points;
        size_t edges;
        bool empty;
        const char* why;
    };
    const Row rows[] = {
        {{P(50, -1), P(50, 1), P(51, 1), P(51, -1)}, 4, false, "an open ring"},
        {{P(50, -1), P(50, 1), P(51, 1), P(50, -1)}, 3, false, "a closing point equal to the first is dropped"},
        {{P(50, -1), P(50, 1), P(50, -1)}, 0, true, "two points after the closing one: no edge"},
        {{P(50, -1), P(50, 1)}, 0, true, "fewer than three points"},
        {{}, 0, true, "nothing"},
    };
    for (const Row& row : rows) {
        CGeoPolygonArea area;
        area.Build(row.points);
        EXPECT_EQ(area.Edges().size(), row.edges) << row.why;
        EXPECT_EQ(area.IsEmpty(), row.empty) << row.why;
    }
    CGeoPolygonArea area;
    area.Build({P(50, -1), P(50, 1), P(51, 1), P(51, -1)});
    // The rectangle counts ten-millionths of a degree, so 51 degrees is 510000000.
    EXPECT_EQ(area.BoundingRect().latN, 510000000);
    EXPECT_EQ(area.BoundingRect().latS, 500000000);
    EXPECT_EQ(area.BoundingRect().lonE, 10000000);
    EXPECT_EQ(area.BoundingRect().lonW, -10000000);

    // One or two edges count only with the first flag (the curved form).
    area.Edges().resize(2);
    EXPECT_TRUE(area.IsEmpty());
    area.Edges()[1].firstFlag = true;
    EXPECT_FALSE(area.IsEmpty());
}

TEST(GeoPolygonArea, ArchivedFormRoundTripsAndTheOlderFormLoads)
{
    CGeoPolygonArea area;
    area.Build({P(50, -1), P(50, 1), P(51, 1)});
    area.Edges()[1].firstFlag = true;
    area.Edges()[1].further1 = P(50.5, 1.5);
    area.Edges()[1].further2 = P(50.75, 1.25);
    area.Edges()[2].secondFlag = true;
    area.Edges()[2].thirdFlag = false;
    const auto bytes = Store(area);

    // rectangle 16, marker 8, value 8, count 4; edges: schema 4, point 16,
    // flags 2, and 32 more for the curved one.
    ASSERT_EQ(bytes.size(), 16u + 8 + 8 + 4 + 3 * (4 + 16 + 2) + 32);
    double marker = 0;
    std::memcpy(&marker, bytes.data() + 16, 8);
    EXPECT_EQ(marker, 1042.0);
    EXPECT_EQ(bytes[16 + 8 + 8], 3) << "edge count";
    // The edges start at 36 (16 + 8 + 8 + 4). Edge 0 takes 22 bytes, and the flags come 20 bytes
    // into an edge, after schema and point: offset 78.
    const size_t secondFlags = 36 + 22 + 20;
    EXPECT_EQ(bytes[secondFlags], 1);
    // Edge 1 has 32 extra bytes for its two further points, so edge 2 starts at 112 and its flags
    // are at 132. The bit of value 4 is set when the third flag is false, the reverse of the other
    // two.
    const size_t thirdFlags = 36 + 22 + 22 + 32 + 20;
    EXPECT_EQ(bytes[thirdFlags], 2 | 4) << "second flag, third flag cleared";
    EXPECT_TRUE(Load(bytes) == area);

    // The older form: rectangle, value, point count, points.
    std::vector<uint8_t> old;
    for (int32_t v : {510000000, 500000000, 10000000, -10000000})
        Put32(old, v);
    // The newer form has its marker 1042.0 at this place, right after the rectangle; here the
    // value itself follows.
    PutDouble(old, 7.5);
    Put32(old, 4);
    for (const auto& [lat, lon] : {std::pair {50.0, -1.0}, {50.0, 1.0}, {51.0, 1.0}, {51.0, -1.0}}) {
        PutDouble(old, lat);
        PutDouble(old, lon);
    }
    const CGeoPolygonArea loaded = Load(old);
    EXPECT_EQ(loaded.Value(), 7.5);
    ASSERT_EQ(loaded.Edges().size(), 4u);
    EXPECT_EQ(loaded.Edges()[2].first.Lat(), 51.0);
    EXPECT_FALSE(loaded.Edges()[2].firstFlag);
    EXPECT_EQ(loaded.BoundingRect().latN, 510000000);

    // A count beyond the data fails at the end of the data.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 36);
    // Offset 32 is the edge count. FF FF FF 7F, low byte first, is 2147483647, with no edge data
    // behind it.
    cut[32] = 0xFF;
    cut[33] = 0xFF;
    cut[34] = 0xFF;
    cut[35] = 0x7F;
    EXPECT_THROW(Load(cut), plat::mfc::CArchiveException);
}

} // namespace
