#include "PolygonTestSupport.h"
#include "TopologyTestSupport.h"

#include <vc/Polygon.h>
#include <vc/SegmentPredicates.h>

#include <qvx/Logger.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using pvc::CGeoPos;
using vc::CPolygon;

using vctest::Deg;

class SelfIntersections : public ::testing::Test {
protected:
    SelfIntersections() { logger.SetDestination(2, &log); }

    // The ring with ids 1, 2, ...; answers what the split answers.
    bool SplitRing(CPolygon& polygon, const std::vector<CGeoPos>& ring)
    {
        int32_t id = 1;
        for (const CGeoPos& p : ring)
            polygon.AddVertex(p, id++);
        return polygon.SplitAtSelfIntersections(pieces, logger, cancel);
    }

    std::vector<std::vector<int32_t>> PieceIds(const CPolygon& polygon) const
    {
        std::vector<std::vector<int32_t>> out;
        for (const CPolygon::CPiece& piece : pieces) {
            out.emplace_back();
            for (int32_t v : piece.vertices)
                out.back().push_back(polygon.Vertices()[static_cast<size_t>(v)].id);
        }
        return out;
    }

    qvx::CLogger logger;
    vctest::CKeptLog log;
    CPolygon::CancelFlag cancel{0};
    std::vector<CPolygon::CPiece> pieces;
};

constexpr int32_t X1 = CPolygon::FirstCreatedId;
constexpr int32_t X2 = CPolygon::FirstCreatedId + 1;

TEST_F(SelfIntersections, CasesAndTheirLoops)
{
    struct Row {
        const char* why;
        std::vector<CGeoPos> ring;
        bool split;
        std::vector<std::vector<int32_t>> loops; // by id
        std::vector<CGeoPos> crossings;          // created vertices, in order
        std::wstring logged;
    };
    const std::vector<Row> rows = {
        {"a simple ring", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, false, {}, {}, L""},
        {"a figure-eight", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, true, {{X1, 4, 1}, {X1, 2, 3}}, {{5, 5}}, L""},
        // A-B is crossed by E-F at 7.5 and by C-D at 22.5; C-D is met first,
        // but the crossings stand on A-B in the order of their distance.
        // Points are truncated toward zero in longitudes relative to the
        // centre meridian (15 here): 22.5 gives 22, 7.5 gives 8.
        {"two crossings on one edge",
         {{0, 0}, {0, 30}, {5, 25}, {-5, 20}, {-5, 10}, {5, 5}},
         true,
         {{X2, 6, 1}, {X2, X1, 4, 5}, {X1, 2, 3}},
         {{0, 22}, {0, 8}},
         L""},
        // Both edges at the vertex (0, 10) meet the edge below it there: two
        // crossings at one position, and the chains they leave cannot be
        // joined alternately.
        {"a vertex on a non-adjacent edge",
         {{0, 0}, {0, 20}, {10, 20}, {0, 10}, {10, 0}},
         false,
         {},
         {{0, 10}, {0, 10}},
         L"Logical error: attempted vc::CPolygon::SplitAtSelfIntersections() with a bad polygon."},
        // Two triangles meeting at one point passed twice: each of the four
        // edges there meets both edges of the other visit; the ring is
        // reported, not split, and the area builder keeps it as it is.
        {"two parts meeting at a point",
         {{5, 5}, {0, 0}, {0, 10}, {5, 5}, {10, 10}, {10, 0}},
         false,
         {},
         {{5, 5}, {5, 5}, {5, 5}, {5, 5}},
         L"Logical error: attempted vc::CPolygon::SplitAtSelfIntersections() with a bad polygon."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        log.lines.clear();
        CPolygon polygon;
        EXPECT_EQ(SplitRing(polygon, r.ring), r.split);
        if (r.split) {
            EXPECT_EQ(PieceIds(polygon), r.loops);
        } else if (r.logged.empty()) {
            EXPECT_TRUE(pieces.empty());
        }
        std::vector<CGeoPos> created;
        for (const CPolygon::CVertex& v : polygon.Vertices())
            if (v.id >= CPolygon::FirstCreatedId)
                created.push_back(v.Position());
        EXPECT_EQ(created, r.crossings) << "kept whatever the answer";
        EXPECT_EQ(log.lines, r.logged.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{r.logged});
    }
}

TEST_F(SelfIntersections, CollinearOverlapPutsTheCrossingAtTheEndLyingOnTheOtherEdge)
{
    // D-E runs back along A-B: its ends D and E lie on A-B, and every
    // crossing made stands on one of them.
    CPolygon polygon;
    SplitRing(polygon, {{0, 0}, {0, 20}, {10, 20}, {0, 15}, {0, 5}, {-10, 10}});
    std::set<std::pair<int32_t, int32_t>> where;
    for (const CPolygon::CVertex& v : polygon.Vertices())
        if (v.id >= CPolygon::FirstCreatedId)
            where.insert({v.lat, v.lon});
    EXPECT_EQ(where, (std::set<std::pair<int32_t, int32_t>>{{0, 5}, {0, 15}}));
}

TEST_F(SelfIntersections, AcrossThe180thMeridian)
{
    CPolygon polygon;
    ASSERT_TRUE(SplitRing(polygon, {Deg(0, 179.5), Deg(1, -179.5), Deg(1, 179.5), Deg(0, -179.5)}));
    EXPECT_EQ(PieceIds(polygon), (std::vector<std::vector<int32_t>>{{X1, 4, 1}, {X1, 2, 3}}));
    const CPolygon::CVertex& x = polygon.Vertices().back();
    EXPECT_EQ(x.id, X1);
    EXPECT_EQ(x.lat, pvc::LatToUnits(0.5));
    EXPECT_EQ(std::abs(x.lon), pvc::Units180);
    EXPECT_EQ(x.relLon, 0);
}

TEST_F(SelfIntersections, RefusesHolesAndStopsWhenCancelled)
{
    CPolygon holed;
    vctest::AddArea(holed, {{{0, 0}, {0, 10}, {10, 10}, {10, 0}}, {{2, 2}, {4, 2}, {4, 4}}});
    EXPECT_FALSE(holed.SplitAtSelfIntersections(pieces, logger, cancel));
    EXPECT_EQ(log.lines, std::vector<std::wstring>{
                             L"Logical error: attempted vc::CPolygon::SplitAtSelfIntersections() with holes."});
    EXPECT_EQ(holed.Vertices().size(), 7u) << "nothing split";

    cancel = 1;
    CPolygon eight;
    EXPECT_FALSE(SplitRing(eight, {{0, 0}, {10, 10}, {10, 0}, {0, 10}}));
}

TEST_F(SelfIntersections, FigureEightPicture)
{
    CPolygon polygon;
    ASSERT_TRUE(SplitRing(polygon, {Deg(0, 0), Deg(1, 1), Deg(2, 0.5), Deg(1, 0), Deg(0, 1)}));
    std::vector<int32_t> outline;
    for (int v = 0; v < polygon.Rings()[0].count; ++v)
        outline.push_back(v);
    EXPECT_EQ(pieces.size(), 2u);
    EXPECT_FALSE(vctest::DrawPieces("figure_eight", polygon, {outline}, pieces).empty());
}

// Two segments of one loop meet only where they follow each other.
bool LoopIsSimple(const CPolygon& polygon, const std::vector<int32_t>& loop)
{
    const size_t n = loop.size();
    vc::CSegmentIndex index(polygon.RelBounds(), static_cast<int>(n));
    for (size_t k = 0; k < n; ++k)
        index.Insert(static_cast<int32_t>(k), static_cast<int32_t>((k + 1) % n),
                     polygon.Vertices()[static_cast<size_t>(loop[k])].Relative(),
                     polygon.Vertices()[static_cast<size_t>(loop[(k + 1) % n])].Relative());
    for (size_t k = 0; k < n; ++k) {
        const CGeoPos a = polygon.Vertices()[static_cast<size_t>(loop[k])].Relative();
        const CGeoPos b = polygon.Vertices()[static_cast<size_t>(loop[(k + 1) % n])].Relative();
        vc::CSegmentIndex::CQuery query(index, pvc::CGeoRect::FromCorners(a, b));
        while (const vc::CSegmentIndex::CSegment* s = query.Next()) {
            const size_t j = static_cast<size_t>(s->from);
            if (j == k || j == (k + 1) % n || (j + 1) % n == k)
                continue;
            if (vc::SegmentsIntersect(a, b, polygon.Vertices()[static_cast<size_t>(loop[j])].Relative(),
                                      polygon.Vertices()[static_cast<size_t>(loop[(j + 1) % n])].Relative(), false))
                return false;
        }
    }
    return true;
}

TEST_F(SelfIntersections, RealRingsWithTwoFarVerticesSwapped)
{
    int split = 0, rings = 0;
    for (const vctest::SArea& area : vctest::Us4md81mAreas()) {
        for (const std::vector<CGeoPos>& original : area.rings) {
            if (original.size() < 12)
                continue;
            ++rings;
            std::vector<CGeoPos> ring = original;
            std::swap(ring[ring.size() / 4], ring[3 * ring.size() / 4]);
            CPolygon polygon;
            const bool answer = SplitRing(polygon, ring);
            const std::string what = area.objectClass + " " + std::to_string(area.rcid);
            if (!answer)
                continue;
            ++split;
            const CPolygon::CRingSpan& span = polygon.Rings()[0];
            // Crossing points are truncated to whole units: moving a loop's
            // vertex by up to sqrt(2) units changes twice its area by at
            // most that much times the distance between its neighbours.
            double sum = 0, tolerance = 1;
            std::map<int32_t, int> uses;
            for (const CPolygon::CPiece& piece : pieces) {
                EXPECT_TRUE(LoopIsSimple(polygon, piece.vertices)) << what;
                sum += polygon.SignedAreaOf(piece.vertices);
                const size_t n = piece.vertices.size();
                for (size_t k = 0; k < n; ++k) {
                    ++uses[piece.vertices[k]];
                    if (polygon.RingSizeOf(piece.vertices[k]) == 1)
                        tolerance += std::sqrt(2.0) * std::sqrt(polygon.DistanceSquared(piece.vertices[(k + n - 1) % n],
                                                                                        piece.vertices[(k + 1) % n]));
                }
            }
            const double expected = polygon.SignedArea(span.first, span.first + span.count);
            EXPECT_NEAR(sum, expected, tolerance) << what;
            for (int v = span.first; v < span.first + span.count; ++v)
                EXPECT_EQ(uses[v], 1) << what << " vertex " << v;
            if (split == 1) {
                std::vector<int32_t> outline;
                for (int v = span.first; v < span.first + span.count; ++v)
                    outline.push_back(v);
                EXPECT_FALSE(vctest::DrawPieces("swapped_" + area.objectClass + "_" + std::to_string(area.rcid),
                                                polygon, {outline}, pieces)
                                 .empty());
            }
        }
    }
    EXPECT_GT(rings, 100);
    EXPECT_GT(split, rings * 9 / 10) << "most swapped rings cross properly and split";
}

// Random rings on coarse grids, where touches, collinear overlaps and
// crossings through vertices are common: a ring is split (or its failure
// logged) exactly when two of its edges that share no vertex meet, found
// here by trying every pair. Rings of up to 16 edges and longer ones are
// looked at in different ways before the search; every fifth grid lies
// across the 180th meridian.
TEST_F(SelfIntersections, SplitExactlyWhenTwoEdgesMeet)
{
    std::mt19937 generator(11);
    int meeting = 0, apart = 0, fewMeeting = 0, fewApart = 0, acrossMeeting = 0;
    for (int t = 0; t < 1500; ++t) {
        CPolygon polygon;
        const int n = 4 + static_cast<int>(generator() % 30);
        const bool across = t % 5 == 4;
        const int32_t step = t % 2 == 0 ? 1000 : 1, range = t % 3 == 0 ? 6 : 60;
        std::vector<std::pair<int32_t, int32_t>> grid;
        for (int k = 0; k < n; ++k)
            grid.emplace_back(static_cast<int32_t>(generator() % range), static_cast<int32_t>(generator() % range));
        // Every fourth ring goes round the grid's centre by angle: mostly
        // simple, though it may touch itself.
        if (t % 4 == 3)
            std::sort(grid.begin(), grid.end(), [&](const auto& a, const auto& b) {
                return std::atan2(a.first - range / 2.0, a.second - range / 2.0) <
                       std::atan2(b.first - range / 2.0, b.second - range / 2.0);
            });
        for (int k = 0; k < n; ++k) {
            const int64_t lon = (across ? int64_t{pvc::Units180} - range / 2 * step : -760000000) +
                                int64_t{grid[static_cast<size_t>(k)].second} * step;
            polygon.AddVertex(CGeoPos(380000000 + grid[static_cast<size_t>(k)].first * step,
                                      static_cast<int32_t>(lon > pvc::Units180 ? lon - pvc::Units360 : lon)),
                              k + 1);
        }
        polygon.CloseRing();
        if (polygon.Rings().empty())
            continue;
        const CPolygon::CRingSpan span = polygon.Rings()[0];
        bool meets = false;
        for (int g = span.first; g < span.first + span.count && !meets; ++g) {
            const int h = polygon.NextInRing(g);
            for (int s = span.first; s < span.first + span.count && !meets; ++s) {
                const int e = polygon.NextInRing(s);
                if (s == g || s == h || e == g || e == h)
                    continue;
                CGeoPos x;
                const auto at = [&](int v) { return polygon.Vertices()[static_cast<size_t>(v)].Relative(); };
                meets = vc::SegmentIntersection(x, at(g), at(h), at(s), at(e));
            }
        }
        const size_t logged = log.lines.size();
        const bool split = polygon.SplitAtSelfIntersections(pieces, logger, cancel);
        EXPECT_EQ(meets, split || log.lines.size() > logged) << "ring " << t;
        ++(meets ? meeting : apart);
        if (span.count <= 16)
            ++(meets ? fewMeeting : fewApart);
        acrossMeeting += across && meets;
    }
    EXPECT_GT(meeting, 300);
    EXPECT_GT(apart, 100);
    EXPECT_GT(fewMeeting, 100);
    EXPECT_GT(fewApart, 50);
    EXPECT_GT(acrossMeeting, 50);
}

TEST_F(SelfIntersections, AreaBuildingChainKeepsEveryPiece)
{
    // Each ring split at its crossings (none in the real data), then each
    // perimeter split along the grid with its holes.
    int drawn = 0;
    for (const vctest::SArea& area : vctest::Us4md81mAreas()) {
        std::vector<std::vector<CGeoPos>> rings;
        for (const std::vector<CGeoPos>& ring : area.rings) {
            CPolygon single;
            vctest::AddArea(single, {ring});
            if (single.SplitAtSelfIntersections(pieces, logger, cancel)) {
                for (const CPolygon::CPiece& piece : pieces) {
                    rings.emplace_back();
                    for (int32_t v : piece.vertices)
                        rings.back().push_back(single.Vertices()[static_cast<size_t>(v)].Position());
                }
            } else {
                rings.push_back(ring);
            }
        }
        EXPECT_EQ(rings.size(), area.rings.size());
        CPolygon polygon;
        vctest::AddArea(polygon, rings);
        polygon.Split(pieces, 400000, 300000, logger, cancel);
        ASSERT_FALSE(pieces.empty());
        double sum = 0, expected = 0;
        for (const CPolygon::CPiece& piece : pieces)
            sum += polygon.SignedAreaOf(piece.vertices);
        std::vector<std::vector<int32_t>> outlines;
        for (const CPolygon::CRingSpan& span : polygon.Rings()) {
            if (span.count < 3)
                continue;
            expected += polygon.SignedArea(span.first, span.first + span.count);
            outlines.emplace_back();
            for (int v = span.first; v < span.first + span.count; ++v)
                outlines.back().push_back(v);
        }
        EXPECT_NEAR(sum, expected, std::fabs(expected) * 1e-9 + 1) << area.rcid;
        if (area.objectClass == "DEPARE" && area.rings.size() > 3 && drawn++ < 2) {
            EXPECT_FALSE(vctest::DrawPieces("split_DEPARE_" + std::to_string(area.rcid), polygon, outlines, pieces)
                             .empty());
        }
    }
    EXPECT_EQ(log.lines, std::vector<std::wstring>{});
}

} // namespace
