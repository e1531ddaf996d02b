/*
 * Tests how a CPolygon cleans, numbers and orients its rings, and how Split() cuts it, holes
 * included, into pieces. AddArea() adds and closes the rings, Split() fills a list of pieces whose
 * entries are indices into polygon.Vertices(), and ExpectSoundPieces() measures those pieces
 * against the rings. Split() can append created vertices to that same table, so a test that needs
 * the size of the input has to record it before the call. The fixture keeps the logged lines,
 * which lets a test demand silence or an exact message.
 */
#include "PolygonTestSupport.h"
#include "TopologyTestSupport.h"

#include <vc/Polygon.h>
#include <vc/SegmentPredicates.h>

#include <qvx/Logger.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using pvc::CGeoPos;
using vc::CPolygon;

using vctest::Deg;

// Turns indices into ids, so that pieces of two different polygons can be compared.
std::vector<int32_t> Ids(const CPolygon& polygon, const std::vector<int32_t>& vertices)
{
    std::vector<int32_t> ids;
    for (int32_t v : vertices)
        ids.push_back(polygon.Vertices()[static_cast<size_t>(v)].id);
    return ids;
}

// Relies on a ring's vertices standing side by side in Vertices(), from span.first on: after a
// perimeter of four, ring 1 starts at index 4.
std::vector<int32_t> RingIds(const CPolygon& polygon, int ring)
{
    std::vector<int32_t> ids;
    const CPolygon::CRingSpan& span = polygon.Rings()[static_cast<size_t>(ring)];
    for (int v = span.first; v < span.first + span.count; ++v)
        ids.push_back(polygon.Vertices()[static_cast<size_t>(v)].id);
    return ids;
}

// What every split must give: pieces of positive area summing to the
// polygon's area, every ring edge unsplit in exactly one piece, every ring
// vertex in some piece, no created vertex left dangling, and none left
// between exactly two cut neighbours on one straight line (those two cuts
// are one).
void ExpectSoundPieces(const CPolygon& polygon, const std::vector<CPolygon::CPiece>& pieces, const std::string& what)
{
    SCOPED_TRACE(what);
    double expected = 0;
    std::map<std::pair<int, int>, int> edgeUses;
    std::set<int> ringVertices;
    for (const CPolygon::CRingSpan& span : polygon.Rings()) {
        // A created vertex has a ring size of 1; spans this short enclose nothing and have no
        // edges to account for.
        if (span.count < 3)
            continue;
        // Perimeters count positive and holes negative, so the plain sum is the area with the
        // holes taken out.
        expected += polygon.SignedArea(span.first, span.first + span.count);
        for (int v = span.first; v < span.first + span.count; ++v) {
            // Keyed by direction and entered with 0 uses: an edge missing from the pieces, or
            // walked backwards, is reported as 0 below. Cuts are not in the map, so they may be
            // passed in both directions.
            edgeUses[{v, polygon.NextInRing(v)}] = 0;
            ringVertices.insert(v);
        }
    }
    double sum = 0;
    std::set<int> seen;
    std::map<int, std::set<int>> createdNeighbours;
    for (const CPolygon::CPiece& piece : pieces) {
        // The indices mean something only in this polygon's table. A failing ASSERT leaves this
        // helper only; the calling test goes on.
        ASSERT_EQ(piece.polygon, &polygon);
        const double area = polygon.SignedAreaOf(piece.vertices);
        EXPECT_GT(area, 0);
        sum += area;
        const size_t n = piece.vertices.size();
        for (size_t k = 0; k < n; ++k) {
            const int v = piece.vertices[k], next = piece.vertices[(k + 1) % n], prev = piece.vertices[(k + n - 1) % n];
            seen.insert(v);
            const auto edge = edgeUses.find({v, next});
            if (edge != edgeUses.end())
                ++edge->second;
            if (polygon.RingSizeOf(v) == 1) {
                // Equal neighbours would mean that the piece walks out to the created vertex and
                // straight back again.
                EXPECT_NE(prev, next) << "created vertex " << v << " dangles";
                // Gathered over all the pieces: a point inside a single cut gets the same two
                // neighbours from both sides, while one where cuts cross gets more and is skipped
                // below.
                createdNeighbours[v].insert({prev, next});
            }
        }
    }
    EXPECT_NEAR(sum, expected, std::fabs(expected) * 1e-9 + 1);
    for (const auto& [v, neighbours] : createdNeighbours) {
        if (neighbours.size() != 2)
            continue;
        // With exactly two members, the first and the last of the set are the two neighbours.
        const CGeoPos t = polygon.Vertices()[static_cast<size_t>(*neighbours.begin())].Relative();
        const CGeoPos o = polygon.Vertices()[static_cast<size_t>(*neighbours.rbegin())].Relative();
        const CGeoPos p = polygon.Vertices()[static_cast<size_t>(v)].Relative();
        EXPECT_FALSE(vc::Orientation(t, o, p) == 0 && vc::IsWithinSegmentRange(t, o, p))
            << "created vertex " << v << " between two straight cuts";
    }
    for (const auto& [edge, uses] : edgeUses)
        EXPECT_EQ(uses, 1) << "ring edge " << edge.first << "->" << edge.second;
    for (int v : ringVertices)
        EXPECT_TRUE(seen.count(v)) << "ring vertex " << v << " lost";
}

TEST(Polygon, ClosingCleansTheRing)
{
    struct Row {
        const char* why;
        std::vector<CGeoPos> ring;
        // The ids left after closing, counted from 1 in input order; empty means that the ring and
        // its vertices must both be gone.
        std::vector<int32_t> ids;
    };
    const std::vector<Row> rows = {
        {"back-track B erased, then one of the two A", {{0, 0}, {0, 10}, {0, 0}, {10, 10}, {10, 0}}, {1, 4, 5}},
        {"a collinear vertex between its neighbours stays", {{0, 0}, {0, 5}, {0, 10}, {10, 10}}, {1, 2, 3, 4}},
        {"one beyond a neighbour is erased", {{0, 0}, {0, 10}, {0, 15}, {0, 12}, {10, 10}}, {1, 2, 4, 5}},
        {"a ring left with two vertices disappears", {{0, 0}, {0, 10}, {0, 0}}, {}},
    };
    for (const Row& r : rows) {
        CPolygon polygon;
        int32_t id = 1;
        for (const CGeoPos& p : r.ring)
            polygon.AddVertex(p, id++);
        polygon.CloseRing();
        if (r.ids.empty()) {
            EXPECT_TRUE(polygon.Rings().empty()) << r.why;
            EXPECT_TRUE(polygon.Vertices().empty()) << r.why;
        } else {
            ASSERT_EQ(polygon.Rings().size(), 1u) << r.why;
            EXPECT_EQ(RingIds(polygon, 0), r.ids) << r.why;
        }
    }

    // A hole dropped that way is no ring: the next one is ring 1.
    CPolygon polygon;
    // AddArea() numbers ring r from r * 1000000 + 1, so ids from 2000001 in ring 1 prove that the
    // third input ring took the place of the two-point one.
    vctest::AddArea(polygon, {{{0, 0}, {10, 0}, {10, 10}}, {{1, 1}, {2, 2}}, {{1, 2}, {1, 3}, {2, 3}}});
    ASSERT_EQ(polygon.Rings().size(), 2u);
    EXPECT_EQ(RingIds(polygon, 1), (std::vector<int32_t>{2000001, 2000002, 2000003}));
}

TEST(Polygon, FreshIdsAndOrientation)
{
    CPolygon polygon;
    // An id of 0 asks for a fresh one. The counter is raised before it is used: the first vertex
    // gets 1000000001, and after eight vertices NextId() answers 1000000008, the last id given.
    EXPECT_EQ(polygon.NextId(), 1000000000);
    // Counterclockwise perimeter (north up) and a clockwise hole.
    for (const CGeoPos& p : {Deg(0, 0), Deg(0, 1), Deg(1, 1), Deg(1, 0)})
        polygon.AddVertex(p, 0);
    polygon.CloseRing();
    for (const CGeoPos& p : {Deg(0.2, 0.2), Deg(0.8, 0.2), Deg(0.8, 0.8), Deg(0.2, 0.8)})
        polygon.AddVertex(p, 0);
    EXPECT_EQ(RingIds(polygon, 0), (std::vector<int32_t>{1000000001, 1000000002, 1000000003, 1000000004}));
    // Both rings run the wrong way and are reversed whole, so the last vertex of each comes first.
    // The hole has had no CloseRing() call here, yet must be ring 1 with its four vertices.
    polygon.OrientRings();
    EXPECT_EQ(polygon.NextId(), 1000000008);
    EXPECT_EQ(RingIds(polygon, 0), (std::vector<int32_t>{1000000004, 1000000003, 1000000002, 1000000001}));
    EXPECT_EQ(RingIds(polygon, 1), (std::vector<int32_t>{1000000008, 1000000007, 1000000006, 1000000005}));
    // Clockwise with north up gives a positive area, counterclockwise a negative one.
    EXPECT_GT(polygon.SignedArea(0, 4), 0);
    EXPECT_LT(polygon.SignedArea(4, 8), 0);
}

// One log serves all the Split() calls of a test: its lines pile up until the test clears them,
// whereas each call is expected to replace the contents of pieces.
class SplitTest : public ::testing::Test {
protected:
    SplitTest() { logger.SetDestination(2, &log); }
    qvx::CLogger logger;
    vctest::CKeptLog log;
    CPolygon::CancelFlag cancel{0};
    std::vector<CPolygon::CPiece> pieces;
};

TEST_F(SplitTest, FourVerticesGiveTheirRingAsOnePiece)
{
    CPolygon polygon;
    vctest::AddArea(polygon, {{Deg(0, 0), Deg(1, 0), Deg(1, 1), Deg(0, 1)}});
    polygon.Split(pieces, 100000, 100000, logger, cancel);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].vertices, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(SplitTest, SquareWithASquareHoleIsJoinedByOneCut)
{
    CPolygon polygon;
    vctest::AddArea(polygon, {{Deg(0, 0), Deg(1, 0), Deg(1, 1), Deg(0, 1)},
                              {Deg(0.4, 0.4), Deg(0.4, 0.6), Deg(0.6, 0.6), Deg(0.6, 0.4)}});
    polygon.Split(pieces, 100000, 100000, logger, cancel);
    ASSERT_EQ(pieces.size(), 1u);
    const std::vector<int32_t>& walk = pieces[0].vertices;
    // Four perimeter vertices, four of the hole and the cut's two ends once more make 10. Only 8
    // differ, so no created vertex is in the walk.
    ASSERT_EQ(walk.size(), 10u) << "perimeter, cut, hole, cut back";
    std::map<int32_t, int> visits;
    for (int32_t v : walk)
        ++visits[v];
    EXPECT_EQ(visits.size(), 8u);
    int twice = 0;
    for (const auto& [v, n] : visits)
        twice += n == 2;
    EXPECT_EQ(twice, 2) << "the cut's two ends are passed twice";
    ExpectSoundPieces(polygon, pieces, "square with hole");
}

TEST_F(SplitTest, RefusalsKeepThePerimeterAndSayWhy)
{
    const std::vector<CGeoPos> square{Deg(0, 0), Deg(1, 0), Deg(1, 1), Deg(0, 1)};
    const std::vector<CGeoPos> band{Deg(-90, 0), Deg(90, 0), Deg(90, 1), Deg(-90, 1)};
    const std::vector<CGeoPos> hole{Deg(0.4, 0.4), Deg(0.4, 0.6), Deg(0.6, 0.6)};
    // Small enough for its grid to stay below 1000 cells, so the spacings
    // are not widened.
    const std::vector<CGeoPos> tiny{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    struct Row {
        const char* why;
        std::vector<std::vector<CGeoPos>> rings;
        int32_t lonSpacing, latSpacing;
        std::wstring message;
    };
    // 80 + 79 = 159 is refused and 80 + 80 = 160 is not. The rows with 0 and -5 sum to 100000 and
    // 99995, far above the limit, so a spacing that is not positive must be refused by itself.
    // Holes raise the Warning to an Error because they are lost.
    const std::vector<Row> rows = {
        {"spacings summing to less than 160", {tiny}, 80, 79, L"Warning: Unable to split polygon. Spacing too small."},
        {"spacings summing to 160", {tiny}, 80, 80, L""},
        {"spacing zero", {square}, 0, 100000, L"Warning: Unable to split polygon. Spacing too small."},
        {"negative spacing", {square, hole}, 100000, -5,
         L"Error: Unable to split polygon with holes (holes will be lost). Spacing too small."},
        {"pole to pole", {band}, 100000, 100000, L"Warning: Unable to split polygon. Covers both N and S poles."},
        // Positive spacings over pole-to-pole bounds are always widened
        // enough; only an unusable spacing meets the poles.
        {"both, with a hole", {band, {Deg(0, 0.2), Deg(1, 0.2), Deg(1, 0.4)}}, 0, 10,
         L"Error: Unable to split polygon with holes (holes will be lost). Spacing too small. Covers both N and S "
         L"poles."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        CPolygon polygon;
        vctest::AddArea(polygon, r.rings);
        log.lines.clear();
        polygon.Split(pieces, r.lonSpacing, r.latSpacing, logger, cancel);
        EXPECT_EQ(log.lines, r.message.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{r.message});
        ASSERT_EQ(pieces.size(), 1u);
        // Every perimeter above has four vertices and is added first, so it holds indices 0 to 3;
        // a hole's vertices, from 4 on, must not turn up.
        EXPECT_EQ(pieces[0].vertices, (std::vector<int32_t>{0, 1, 2, 3}));
    }
}

TEST_F(SplitTest, CancelGivesNoPieces)
{
    const vctest::SArea& area = vctest::Us4md81mAreas().front();
    CPolygon polygon;
    vctest::AddArea(polygon, area.rings);
    cancel = 1;
    // Stale entries, to show that a cancelled split empties the list instead of leaving it alone.
    pieces.resize(3);
    polygon.Split(pieces, 300000, 300000, logger, cancel);
    EXPECT_TRUE(pieces.empty());
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(SplitTest, AcrossThe180thMeridianLikeAwayFromIt)
{
    // A real depth area with holes, moved so that its centre lies on the
    // 180th meridian, splits into the same pieces as where it lies.
    const vctest::SArea* area = nullptr;
    // Takes the shortest perimeter among the areas with at least two holes.
    for (const vctest::SArea& a : vctest::Us4md81mAreas())
        if (a.rings.size() >= 3 && (!area || a.rings[0].size() < area->rings[0].size()))
            area = &a;
    ASSERT_NE(area, nullptr);
    CPolygon home;
    vctest::AddArea(home, area->rings);
    // Worked out in 64 bits, since the distance from a western centre to the 180th meridian may
    // not fit into int32_t.
    const int64_t shift = int64_t{pvc::Units180} - home.Bounds().Centre().lon;
    std::vector<std::vector<CGeoPos>> moved = area->rings;
    for (auto& ring : moved)
        for (CGeoPos& p : ring)
            p.lon = vc::AbsoluteLon(0, int64_t{p.lon} + shift);
    CPolygon across;
    vctest::AddArea(across, moved);
    // Bounds across the meridian have their east edge below their west edge, as with 179.5 in the
    // west and -179.5 in the east.
    ASSERT_LT(across.Bounds().lonE, across.Bounds().lonW) << "the moved area crosses the meridian";

    std::vector<CPolygon::CPiece> homePieces;
    home.Split(homePieces, 20000, 20000, logger, cancel);
    across.Split(pieces, 20000, 20000, logger, cancel);
    // With a single piece the comparison would say little about the cuts.
    ASSERT_GT(homePieces.size(), 1u);
    ASSERT_EQ(pieces.size(), homePieces.size());
    // Created vertices are compared too, so both polygons must make their cuts in the same order
    // to give out the same ids.
    for (size_t i = 0; i < pieces.size(); ++i)
        EXPECT_EQ(Ids(across, pieces[i].vertices), Ids(home, homePieces[i].vertices)) << "piece " << i;
    for (const CPolygon::CVertex& v : across.Vertices()) {
        EXPECT_GE(v.lon, -pvc::Units180);
        EXPECT_LE(v.lon, pvc::Units180);
    }
    ExpectSoundPieces(across, pieces, "across 180");
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(SplitTest, RealDepthAreasAndLand)
{
    int withHoles = 0, withCuts = 0;
    for (const vctest::SArea& area : vctest::Us4md81mAreas()) {
        CPolygon polygon;
        vctest::AddArea(polygon, area.rings);
        // Taken after closing and before splitting: vertices erased by CloseRing() are not asked
        // for, and those created by Split() stand behind this count.
        const size_t inputVertices = polygon.Vertices().size();
        polygon.Split(pieces, 400000, 300000, logger, cancel);
        const std::string what = area.objectClass + " " + std::to_string(area.rcid);
        ASSERT_FALSE(pieces.empty()) << what;
        // Read after Split(), when a second ring alone would not prove a hole, as a created vertex
        // has a ring size of 1.
        withHoles += polygon.Rings().size() > 1 && polygon.Rings()[1].count > 2;
        withCuts += polygon.Vertices().size() > inputVertices || pieces.size() > 1;
        ExpectSoundPieces(polygon, pieces, what);
        // Every id of the input occurs in some piece.
        std::set<int32_t> ids;
        for (const CPolygon::CPiece& piece : pieces)
            for (int32_t v : piece.vertices)
                ids.insert(polygon.Vertices()[static_cast<size_t>(v)].id);
        for (size_t v = 0; v < inputVertices; ++v)
            EXPECT_TRUE(ids.count(polygon.Vertices()[v].id)) << what << " id " << polygon.Vertices()[v].id;
    }
    // An exact count, tied to the chart data: it changes if the list of areas does.
    EXPECT_EQ(withHoles, 47);
    // The grid cut many of them (not all: a small area with one hole is
    // joined by a single cut between ring vertices).
    EXPECT_GT(withCuts, 20);
    EXPECT_EQ(log.lines, std::vector<std::wstring>{});
}

} // namespace
