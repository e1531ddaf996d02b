/*
 * Checks an integer polygon: how it is built, clipped to a rectangle, hit-tested, scaled from
 * single precision and archived, and also the length of a segment. Vertices are kept without a
 * closing one, and bounds worked out from them are half open, with right and bottom one past the
 * largest coordinate. Store turns a polygon into bytes, which the archive tests inspect, cut short
 * and read back through the same Serialize.
 */
#include <qvx/PlanePolygon.h>

#include <plat/Archive.h>
#include <plat/MfcException.h>

#include <gtest/gtest.h>

using plat::gdi::Point;
using plat::gdi::RectL;
using qvx::CPlanePolygon;

namespace {

using Ring = std::vector<Point>;

std::vector<uint8_t> Store(CPlanePolygon& p)
{
    plat::mfc::CMemoryArchiveStream s;
    {
        plat::mfc::CArchive ar(s, plat::mfc::CArchive::store);
        p.Serialize(ar);
        // The archive is closed before the bytes are taken, so that nothing is left in its buffer.
        ar.Close();
    }
    return s.Bytes();
}

} // namespace

TEST(PlanePolygon, ClosingVertexIsDropped)
{
    const CPlanePolygon open(Ring{{0, 0}, {4, 0}, {4, 4}});
    const CPlanePolygon closed(Ring{{0, 0}, {4, 0}, {4, 4}, {0, 0}});
    EXPECT_EQ(open.GetVertices(), closed.GetVertices());
    EXPECT_EQ(CPlanePolygon(Ring{{3, 3}, {3, 3}}).GetVertices(), (Ring{{3, 3}}));
}

TEST(PlanePolygon, ClippingToARectangle)
{
    const RectL view{0, 0, 10, 10};
    struct Row { const char* why; Ring in; Ring out; };
    // In the right-edge row x = 10 is already outside, so the crossing (10,5) is met on the way in
    // and on the way out and stands at both ends of the ring. Fewer than three vertices, not
    // counting a closing one, leave nothing.
    const Row rows[] = {
        {"wholly inside: same ring from the former last vertex, duplicates gone",
         {{1, 1}, {8, 1}, {8, 1}, {8, 8}, {1, 8}}, {{1, 8}, {1, 1}, {8, 1}, {8, 8}}},
        {"over the top-left corner",
         {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}}, {{0, 5}, {0, 0}, {5, 0}, {5, 5}}},
        {"a vertex on the right edge is outside: the crossing lands on it",
         {{2, 2}, {10, 5}, {2, 8}}, {{10, 5}, {2, 8}, {2, 2}, {10, 5}}},
        {"through the view, right to left",
         {{-5, 2}, {15, 2}, {15, 4}, {-5, 4}}, {{10, 4}, {0, 4}, {0, 2}, {10, 2}}},
        {"wholly beyond the right side", {{10, 0}, {20, 0}, {20, 5}}, {}},
        {"two vertices", {{1, 1}, {5, 5}}, {}},
        {"two vertices and a closing one", {{1, 1}, {5, 5}, {1, 1}}, {}},
        {"around the view: the view itself",
         {{-5, -5}, {15, -5}, {15, 15}, {-5, 15}}, {{10, 10}, {0, 10}, {0, 0}, {10, 0}}},
    };
    for (const auto& r : rows) {
        const CPlanePolygon clipped(CPlanePolygon(r.in), view);
        EXPECT_EQ(clipped.GetVertices(), r.out) << r.why;
    }
}

TEST(PlanePolygon, HitTestAndBounds)
{
    const CPlanePolygon single(Ring{{5, 7}});
    EXPECT_EQ(single.GetBounds(), (RectL{5, 7, 6, 8}));
    const CPlanePolygon tri(Ring{{0, 0}, {20, 0}, {0, 20}});
    struct Row { Point p; int expected; };
    // 0 is outside, 1 on the outline, 2 inside. (10,10) lies on the slanted side, where x + y =
    // 20; (12,12) sums to 24 and is outside though within the bounds.
    const Row rows[] = {
        {{0, 0}, 1}, {{20, 0}, 1}, {{10, 0}, 1}, {{10, 10}, 1},  // vertices and edges
        {{3, 4}, 2}, {{12, 12}, 0}, {{-1, 5}, 0}, {{21, 0}, 0},  // inside, beyond, outside the bounds
    };
    for (const auto& r : rows)
        EXPECT_EQ(tri.HitTest(r.p), r.expected) << r.p.X << "," << r.p.Y;
    EXPECT_TRUE(tri.Contains(Point{10, 10}));
    EXPECT_FALSE(tri.Contains(Point{15, 15}));
    EXPECT_EQ(CPlanePolygon().HitTest(Point{0, 0}), 0);
}

TEST(PlanePolygon, ScaledFromSinglePrecision)
{
    qvx::CPlanePolygonF f;
    f.vertices = {{1.25f, -1.25f}, {3, 0}, {0, 3}};
    // Bounds are scaled from these fields, not taken from the vertices: -0.25 * 2 = -0.5 becomes
    // -1, though no vertex lies left of 0. Halves round away from zero.
    f.left = -0.25f;
    f.top = -1.25f;
    f.right = 3;
    f.bottom = 3;
    const CPlanePolygon p(f, 2.0);
    EXPECT_EQ(p.GetVertices(), (Ring{{3, -3}, {6, 0}, {0, 6}}));  // 2.5 -> 3, -2.5 -> -3
    EXPECT_EQ(p.GetBounds(), (RectL{-1, -3, 6, 6}));
}

TEST(PlanePolygon, ArchivedAsCountAndVertices)
{
    CPlanePolygon p(Ring{{1, -2}, {300, 4}, {-5, 70000}});
    const std::vector<uint8_t> bytes = Store(p);
    // A count of 4 bytes and three vertices of 8 make 28, low byte first: 300 is 0x012C and is
    // stored as 2C 01 00 00.
    ASSERT_EQ(bytes.size(), 28u);
    const std::vector<uint8_t> head{3, 0, 0, 0, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0x2C, 0x01, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 16), head);
    plat::mfc::CMemoryArchiveStream in(bytes);
    plat::mfc::CArchive ar(in, plat::mfc::CArchive::load);
    CPlanePolygon back;
    back.Serialize(ar);
    EXPECT_EQ(back.GetVertices(), p.GetVertices());
    // The 28 bytes have no room for bounds, so loading works them out again: 300 + 1 and 70000 +
    // 1.
    EXPECT_EQ(back.GetBounds(), (RectL{-5, -2, 301, 70001}));
}

TEST(PlanePolygon, ShortOrForgedArchivesEndInEndOfFile)
{
    CPlanePolygon p(Ring{{1, 2}, {3, 4}, {5, 6}});
    std::vector<uint8_t> bytes = Store(p);
    bytes.resize(bytes.size() - 3);
    // Announces 4294967295 vertices but carries one. Loading has to report the end of the data; a
    // failed allocation for that count would not be caught below.
    std::vector<uint8_t> forged{0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 2, 0, 0, 0};
    for (const auto& data : {bytes, forged}) {
        plat::mfc::CMemoryArchiveStream in(data);
        plat::mfc::CArchive ar(in, plat::mfc::CArchive::load);
        CPlanePolygon back(Ring{{9, 9}, {9, 10}, {10, 10}});
        try {
            back.Serialize(ar);
            ADD_FAILURE() << "no exception";
        } catch (const plat::mfc::CArchiveException& e) {
            EXPECT_EQ(e.m_cause, plat::mfc::CArchiveException::endOfFile);
        }
        EXPECT_EQ(back.GetVertices().size(), 3u);  // left as it was
    }
}

TEST(PlaneSegment, Length)
{
    EXPECT_DOUBLE_EQ(CPlaneSegment(0, 0, 3, 4).Length(), 5);
    // The difference 4294967295 does not fit a 32-bit int, so it must be formed in a wider type.
    // The minimum is written as a subtraction because 2147483648 is no 32-bit int either.
    EXPECT_DOUBLE_EQ(CPlaneSegment(-2147483647 - 1, 0, 2147483647, 0).Length(), 4294967295.0);
}
