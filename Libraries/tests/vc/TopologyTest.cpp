/*
 * Checks how edges, faces and nodes behave when their positions are walked, measured, located,
 * crossed and dumped. Edges are built from lists of positions: the first and last become the nodes
 * and those between the interior, so with n interior positions index 0 is the start node and n + 1
 * the end node. A face is a chain of runs over such edges, each a start index and a signed count
 * whose sign gives the direction. Most tests are tables of rows whose text names the failing case,
 * and what an iterator yields is drained into a vector and compared whole. Results in chart areas
 * and across the 180th meridian are compared with a slower calculation or with known corners.
 */
#include <qvtest/vc/AreaFixture.h>
#include "TopologyTestSupport.h"

#include "../../src/vc/RectBounds.h"

#include <vc/Edge.h>
#include <vc/Face.h>
#include <vc/Node.h>

#include <pvc/GeoRect.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using pvc::CGeoPos;
using pvc::CGeoRect;
using vc::CEdge;
using vc::CFace;
using vc::CRefPtr;
using vctest::Deg;
using vctest::MakeEdge;

// The iterator comes by reference and is left used up, so a caller can go on to check that a
// further step fails. The state is read after each successful step, which keeps both vectors index
// by index in line. A holding iterator can be passed here as well.
std::vector<CGeoPos> Drain(CEdge::CPositionIterator& it, std::vector<int>* states = nullptr)
{
    std::vector<CGeoPos> out;
    while (it.Next()) {
        out.push_back(it.Position());
        if (states)
            states->push_back(it.State());
    }
    return out;
}

std::vector<CGeoPos> Drain(CFace::CPositionIterator& it)
{
    std::vector<CGeoPos> out;
    while (it.Next())
        out.push_back(it.Position());
    return out;
}

// The sign of a state is the direction and its size the kind of position, seen along the walk: 3
// is the node where a walk in that direction begins, 2 an interior position, 1 the node where it
// ends. Backwards, the edge's end node therefore has state -3 and its start node -1.
TEST(EdgeIterator, StatesAndPositions)
{
    const CGeoPos s(0, 0), a(1, 1), b(2, 2), c(3, 3), e(4, 4);
    CRefPtr<CEdge> plain = MakeEdge({s, e});
    CRefPtr<CEdge> three = MakeEdge({s, a, b, c, e});
    // Equal first and last positions make one shared node, not two nodes at the same place; the
    // assertion below stops the test if that does not hold, as the closed row depends on it.
    CRefPtr<CEdge> closed = MakeEdge({s, a, b, s});
    ASSERT_EQ(closed->StartNode(), closed->EndNode());

    struct Row {
        const char* why;
        const CEdge* edge;
        int start; // -100: the two-argument form
        int count;
        bool forwards;
        std::vector<CGeoPos> positions;
        std::vector<int> states;
    };
    // A count may run past the last index. In "from an interior position forwards past the end"
    // the walk has start 3 and count 4 over indices 0 to 4, so it takes 3, 4, 0, 1, which are c,
    // e, s, a. A start outside 0 to 4 is not wrapped into range but gives an empty walk.
    const std::vector<Row> rows = {
        {"no interior, forwards", plain.get(), -100, 0, true, {s, e}, {3, 1}},
        {"no interior, backwards", plain.get(), -100, 0, false, {e, s}, {-3, -1}},
        {"interior, forwards", three.get(), -100, 0, true, {s, a, b, c, e}, {3, 2, 2, 2, 1}},
        {"interior, backwards", three.get(), -100, 0, false, {e, c, b, a, s}, {-3, -2, -2, -2, -1}},
        {"closed edge gives its node first and last", closed.get(), -100, 0, true, {s, a, b, s}, {3, 2, 2, 1}},
        {"from the end node forwards wraps to the start", three.get(), 4, 3, true, {e, s, a}, {1, 3, 2}},
        {"from the start node backwards wraps to the end", three.get(), 0, 3, false, {s, e, c}, {-1, -3, -2}},
        {"from an interior position backwards", three.get(), 2, 2, false, {b, a}, {-2, -2}},
        {"from an interior position forwards past the end", three.get(), 3, 4, true, {c, e, s, a}, {2, 1, 3, 2}},
        {"whole cycle from the end node, no interior", plain.get(), 1, 2, true, {e, s}, {1, 3}},
        {"count 0", three.get(), 1, 0, true, {}, {}},
        {"start beyond the end node yields nothing", three.get(), 5, 3, true, {}, {}},
        {"negative start yields nothing", three.get(), -1, 3, false, {}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        CEdge::CPositionIterator it = r.start == -100 ? CEdge::CPositionIterator(*r.edge, r.forwards)
                                                      : CEdge::CPositionIterator(*r.edge, r.start, r.count, r.forwards);
        EXPECT_TRUE(it.Position().IsUndefined()) << "no position before the first step";
        std::vector<int> states;
        EXPECT_EQ(Drain(it, &states), r.positions);
        EXPECT_EQ(states, r.states);
        EXPECT_FALSE(it.Next()) << "stays exhausted";
    }

    // Reset ends the walk rather than rewinding it: after one of five steps the next one fails,
    // and the state is 0, which no position has.
    CEdge::CPositionIterator it(*three, true);
    ASSERT_TRUE(it.Next());
    it.Reset();
    EXPECT_FALSE(it.Next());
    EXPECT_EQ(it.State(), 0);
}

// An edge whose start or end node may be missing, as a derived edge can
// leave them.
class CEdgeMissingNodes : public CEdge {
public:
    // A null pointer for start or end leaves that node missing; the interior is given separately,
    // so it can be present without its nodes.
    CEdgeMissingNodes(std::vector<CGeoPos> interior, const CGeoPos* start, const CGeoPos* end)
    {
        SetInteriorPositions(std::move(interior));
        // The edge takes these pointers without adding to their counts, so the reference it later
        // releases has to be added by Node beforehand.
        SetNodesWithoutReference(Node(start), Node(end));
    }

private:
    // The destructor releases what is set: each node gets its reference.
    static vc::CNode* Node(const CGeoPos* position)
    {
        if (!position)
            return nullptr;
        auto* node = new vc::CNode(*position);
        // A fresh node has no reference yet. Without this one the edge's destructor would release
        // a reference that was never taken.
        node->AddRef();
        return node;
    }
};

TEST(EdgeWalk, PositionsInPlaceByStepAndByStretch)
{
    // The default position u is what a walk gives in place of a missing node. The missing node
    // still uses up an index and one of the count, so the positions after it do not shift.
    const CGeoPos s(0, 0), a(1, 1), b(2, 2), c(3, 3), e(4, 4), u;
    CRefPtr<CEdge> plain = MakeEdge({s, e});
    CRefPtr<CEdge> three = MakeEdge({s, a, b, c, e});
    // The rows below keep plain pointers to these three, so they have to be declared before the
    // table and outlive it.
    const CEdgeMissingNodes noStart({a, b}, nullptr, &e), noEnd({a, b}, &s, nullptr), neither({}, nullptr, nullptr);

    struct Row {
        const char* why;
        const CEdge* edge;
        int start; // -100: all positions
        int count;
        bool forwards;
        std::vector<CGeoPos> positions;
    };
    // Walks may be longer than a full cycle. Start 3 with count 8 backwards takes the indices 3,
    // 2, 1, 0, 4, 3, 2, 1, which gives c, b, a, s, e, c, b, a. A zero or negative count gives
    // nothing, as the direction is a separate argument here and not the sign.
    const std::vector<Row> rows = {
        {"all forwards", three.get(), -100, 0, true, {s, a, b, c, e}},
        {"all backwards", three.get(), -100, 0, false, {e, c, b, a, s}},
        {"all forwards, no interior", plain.get(), -100, 0, true, {s, e}},
        {"all backwards, no interior", plain.get(), -100, 0, false, {e, s}},
        {"missing start node forwards", &noStart, -100, 0, true, {u, a, b, e}},
        {"missing start node backwards", &noStart, -100, 0, false, {e, b, a, u}},
        {"missing end node forwards", &noEnd, -100, 0, true, {s, a, b, u}},
        {"missing end node backwards", &noEnd, -100, 0, false, {u, b, a, s}},
        {"no nodes, no interior", &neither, -100, 0, true, {u, u}},
        {"forwards wraps past the end node", three.get(), 3, 5, true, {c, e, s, a, b}},
        {"backwards wraps before the start node", three.get(), 1, 4, false, {a, s, e, c}},
        {"forwards over more than a cycle", three.get(), 2, 7, true, {b, c, e, s, a, b, c}},
        {"backwards over more than a cycle", three.get(), 3, 8, false, {c, b, a, s, e, c, b, a}},
        {"backwards from the end node, no interior", plain.get(), 1, 3, false, {e, s, e}},
        {"wrap across a missing start node", &noStart, 1, 3, false, {a, u, e}},
        {"wrap across a missing end node", &noEnd, 2, 3, true, {b, u, s}},
        {"from the last interior position forwards", three.get(), 3, 2, true, {c, e}},
        {"count 0", three.get(), 2, 0, true, {}},
        {"negative count", three.get(), 2, -3, false, {}},
        {"start after the end node", three.get(), 5, 3, true, {}},
        {"negative start", three.get(), -1, 3, false, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        // This walk is never stepped itself. Each trial below works on a copy, so every one begins
        // at the first position.
        const CEdge::CPositionWalk walk = r.start == -100 ? CEdge::CPositionWalk(*r.edge, r.forwards)
                                                          : CEdge::CPositionWalk(*r.edge, r.start, r.count, r.forwards);
        const size_t n = r.positions.size();

        // Some steps, then the rest as stretches: every split gives the same.
        for (size_t steps = 0; steps <= n; ++steps) {
            CEdge::CPositionWalk w = walk;
            std::vector<CGeoPos> got;
            // The size is tested before Next is called. The other way round, the walk would take
            // one position too many and it would be lost from the result.
            for (CGeoPos p; got.size() < steps && w.Next(p);)
                got.push_back(p);
            w.ForEach([&got](const CGeoPos& p) { got.push_back(p); });
            EXPECT_EQ(got, r.positions) << steps << " steps first";
            CGeoPos p;
            EXPECT_FALSE(w.Next(p)) << "used up";
        }

        // Stopped after any position, a walk goes on from the next one,
        // whether by steps or by stretches again.
        for (size_t stop = 1; stop <= n; ++stop)
            for (const bool stepOn : {true, false}) {
                CEdge::CPositionWalk w = walk;
                std::vector<CGeoPos> got;
                // Until returns true when the callback stopped it and false when the positions ran
                // out. The position it stopped at counts as taken, so going on must not give it a
                // second time.
                EXPECT_TRUE(w.Until([&](const CGeoPos& p) {
                    got.push_back(p);
                    return got.size() == stop;
                }));
                // When stop equals n nothing remains: Next fails at once, and the second Until
                // returns false without adding a position.
                if (stepOn)
                    for (CGeoPos p; w.Next(p);)
                        got.push_back(p);
                else
                    EXPECT_FALSE(w.Until([&got](const CGeoPos& p) {
                        got.push_back(p);
                        return false;
                    }));
                EXPECT_EQ(got, r.positions) << "stopped after " << stop << (stepOn ? ", stepped on" : ", stretched on");
            }

        // The iterator gives the same positions.
        CEdge::CPositionIterator it = r.start == -100 ? CEdge::CPositionIterator(*r.edge, r.forwards)
                                                      : CEdge::CPositionIterator(*r.edge, r.start, r.count, r.forwards);
        EXPECT_EQ(Drain(it), r.positions);
    }

    // A default walk belongs to no edge. Until returns false although its callback would stop at
    // the first position, which shows that the callback is not called.
    CEdge::CPositionWalk none;
    CGeoPos p;
    EXPECT_FALSE(none.Next(p));
    EXPECT_FALSE(none.Until([](const CGeoPos&) { return true; })) << "a default walk yields nothing";
}

TEST(Topology, ReferenceCountsDeleteWithTheLastHolder)
{
    // Counts destructor runs in a variable outside the node, since the node itself is gone when
    // the count is read. That variable must outlive every node referring to it.
    struct CountedNode : vc::CNode {
        explicit CountedNode(int& deaths) : deaths(deaths) {}
        ~CountedNode() override { ++deaths; }
        int& deaths;
    };
    int deaths = 0;
    {
        // An edge on the stack from two fresh nodes leaves each at count 1,
        // so the edge's destructor deletes them.
        CEdge edge(new CountedNode(deaths), new CountedNode(deaths));
        EXPECT_EQ(edge.StartNode()->RefCount(), 1);
        EXPECT_EQ(edge.EndNode()->RefCount(), 1);
    }
    EXPECT_EQ(deaths, 2);

    deaths = 0;
    CountedNode* shared = new CountedNode(deaths);
    CRefPtr<vc::CNode> keep(shared);
    {
        CEdge loop(shared, shared);
        // One reference from keep and two from the edge, which counts the node once as its start
        // and once as its end.
        EXPECT_EQ(shared->RefCount(), 3);
        EXPECT_TRUE(loop.HasEndNode(shared));
        vc::CNode other(CGeoPos(0, 0));
        EXPECT_FALSE(loop.HasEndNode(&other)) << "an equal position is not the same node";
    }
    EXPECT_EQ(shared->RefCount(), 1);
    EXPECT_EQ(deaths, 0);
    // Assigning an empty pointer gives up the last reference, and the node is deleted at this
    // point rather than at the end of the test.
    keep = CRefPtr<vc::CNode>();
    EXPECT_EQ(deaths, 1);

    // A holding iterator keeps a face's edge alive after the face dropped it.
    CRefPtr<CEdge> edge = MakeEdge({CGeoPos(0, 0), CGeoPos(1, 1)});
    CEdge* raw = edge.get();
    // The iterator must take its reference before the pointer below is cleared; otherwise the edge
    // would be deleted there and raw would point at freed memory.
    CEdge::CHoldingPositionIterator holding(*raw, true);
    edge = CRefPtr<CEdge>();
    // The one remaining reference is the iterator's, so raw may be used only as long as the
    // iterator lives.
    EXPECT_EQ(raw->RefCount(), 1);
    EXPECT_EQ(Drain(holding).size(), 2u);
}

TEST(Topology, BoundingRectanglesAndTheInteriorSetter)
{
    CRefPtr<CEdge> edge = MakeEdge({Deg(0, 0), Deg(1, 1)});
    // Asking for the rectangle before the interior changes matters: the next check then shows that
    // the earlier result is not handed out again.
    EXPECT_EQ(edge->BoundingRect(), CGeoRect(pvc::LatToUnits(1), 0, pvc::LonToUnits(1), 0));
    edge->SetInteriorPositions({Deg(3, -2)});
    // The arguments are north, south, east, west. Nodes at (0, 0) and (1, 1) with an interior
    // position at (3, -2) give 3, 0, 1, -2.
    EXPECT_EQ(edge->BoundingRect(), CGeoRect(pvc::LatToUnits(3), 0, pvc::LonToUnits(1), pvc::LonToUnits(-2)));

    // A rectangle given at construction is kept as it is.
    const CGeoRect given(10, -10, 10, -10);
    // The rectangle is ten units each way, far less than a degree, so the new interior position at
    // 5 degrees lies well outside it and a recalculation would show.
    CEdge kept(new vc::CNode(Deg(0, 0)), new vc::CNode(Deg(1, 1)), given);
    kept.SetInteriorPositions({Deg(5, 5)});
    EXPECT_EQ(kept.BoundingRect(), given);

    // Keeping some positions in place drops the rectangle of the old ones
    // and leaves the storage as it was.
    CRefPtr<CEdge> thinned = MakeEdge({Deg(0, 0), Deg(4, 4), Deg(2, -3), Deg(3, 3), Deg(-1, 1), Deg(1, 1)});
    EXPECT_EQ(thinned->BoundingRect().latS, pvc::LatToUnits(-1));
    const CGeoPos* storage = thinned->InteriorPositions().data();
    // These indices count interior positions from 0, not positions of the edge, where 0 is the
    // start node. Out of (4, 4), (2, -3), (3, 3), (-1, 1) the indices 1 and 2 keep the two in the
    // middle.
    thinned->KeepInteriorPositions({1, 2});
    EXPECT_EQ(thinned->InteriorPositions(), (std::vector<CGeoPos>{Deg(2, -3), Deg(3, 3)}));
    EXPECT_EQ(thinned->InteriorPositions().data(), storage);
    EXPECT_EQ(thinned->BoundingRect(), CGeoRect(pvc::LatToUnits(3), 0, pvc::LonToUnits(3), pvc::LonToUnits(-3)));
    // The indices now refer to the two positions left by the previous call, not to the first four.
    thinned->KeepInteriorPositions({0, 1});
    EXPECT_EQ(thinned->InteriorPositions().size(), 2u) << "every one kept";
    // An empty list removes every interior position, and the rectangle shrinks to that of the two
    // nodes.
    thinned->KeepInteriorPositions({});
    EXPECT_TRUE(thinned->InteriorPositions().empty());
    EXPECT_EQ(thinned->BoundingRect(), CGeoRect(pvc::LatToUnits(1), 0, pvc::LonToUnits(1), 0));

    CEdge bare;
    EXPECT_TRUE(bare.BoundingRect().IsEmpty()) << "no nodes, no rectangle";

    // The face's rectangle is the union of its positions, not of its edges'
    // rectangles: a run over part of an edge leaves the rest out.
    CRefPtr<CEdge> long_ = MakeEdge({Deg(0, 0), Deg(0, 1), Deg(1, 1), Deg(5, 5)});
    CFace face;
    // The run covers indices 0 to 2, so the end node at (5, 5) is outside it, although the edge's
    // own rectangle reaches that far.
    face.AddRun(*long_, 0, 3);
    EXPECT_EQ(face.BoundingRect(), CGeoRect(pvc::LatToUnits(1), 0, pvc::LonToUnits(1), 0));
}

// A face's rectangle, read straight from its edges, is the one grown
// position by position along its runs: runs of the chart's rings cut into
// edges, and random runs forwards and backwards, wrapping past the end
// node, longer than their edge or starting outside it, on edges near,
// across and all round the 180th meridian.
TEST(Topology, FaceRectangleIsTheOneGrownAlongItsRuns)
{
    // The plain way to get the rectangle, used as the model: it visits each position of each run
    // in order and widens the rectangle by it.
    const auto grown = [](const std::vector<CFace::CEdgeRun>& runs) {
        CGeoRect rect;
        for (const CFace::CEdgeRun& run : runs) {
            // A run without an edge, or whose edge's rectangle does not meet even the whole world,
            // adds nothing.
            if (!run.edge || !run.edge->BoundingRect().Intersects(CGeoRect::WholeWorld()))
                continue;
            CEdge::CPositionIterator it(*run.edge, run.start, run.AbsCount(), run.Forwards());
            while (it.Next())
                rect = vc::BoundsUnionPos(rect, it.Position());
        }
        return rect;
    };
    // The seed is fixed, and numbers are cut down by remainder instead of a library distribution,
    // so the same runs come up with every standard library and a failing trial can be repeated.
    std::mt19937 generator(17);
    // With n positions, a tame run starts at 0 to n - 1 and takes 1 to n positions. A wild one
    // starts at up to n + 1 and takes up to 2n, so for n = 5 the starts 5 and 6 lie outside the
    // edge and a count of 10 goes round twice. The run holds only a plain pointer, so the caller
    // must keep the edge alive.
    const auto runOf = [&](const CRefPtr<CEdge>& edge, bool wild) {
        const int n = edge->PositionCount();
        const int start = static_cast<int>(generator() % static_cast<unsigned>(wild ? n + 2 : n));
        const int count = 1 + static_cast<int>(generator() % static_cast<unsigned>(wild ? 2 * n : n));
        return CFace::CEdgeRun{edge.get(), static_cast<uint16_t>(start),
                               static_cast<int16_t>(generator() % 2 ? count : -count)};
    };

    int real = 0;
    for (const vctest::SArea& area : vctest::Us4md81mAreas()) {
        std::vector<CRefPtr<CEdge>> edges;
        std::vector<CFace::CEdgeRun> runs;
        for (const std::vector<CGeoPos>& ring : area.rings) {
            // Neighbouring pieces share a position, so no segment of the ring is lost. A ring of
            // 100 positions gives the indices 0 to 40, 40 to 80 and 80 to 99. The loop condition
            // prevents a last piece of one position, as with a ring of 81.
            for (size_t from = 0; from + 1 < ring.size(); from += 40) {
                const size_t to = std::min(ring.size(), from + 41);
                edges.push_back(MakeEdge(std::vector<CGeoPos>(ring.begin() + static_cast<std::ptrdiff_t>(from),
                                                              ring.begin() + static_cast<std::ptrdiff_t>(to))));
                runs.push_back(runOf(edges.back(), false));
            }
        }
        EXPECT_EQ(CFace::RunsBoundingRect(runs), grown(runs)) << area.objectClass << " " << area.rcid;
        ++real;
    }
    // Without this the loop would pass unnoticed if the chart gave no areas.
    EXPECT_GT(real, 100);

    // How far positions may lie on either side of the centre, from a narrow strip to the full
    // circle. One value is just over a quarter circle, so the positions can spread over slightly
    // more than half of it.
    const int32_t spans[] = {1000, pvc::Units180 / 4, pvc::Units180 / 2 + 1, pvc::Units180};
    int plain = 0, wide = 0;
    for (int t = 0; t < 2000; ++t) {
        const int64_t span = spans[t % 4];
        // Every third trial is centred 300 units short of the 180th meridian, so that even the
        // narrowest span reaches across it.
        const int64_t centre =
            t % 3 == 0 ? pvc::Units180 - 300 : static_cast<int64_t>(generator() % 2000000001u) - 1000000000;
        std::vector<CRefPtr<CEdge>> edges;
        std::vector<CFace::CEdgeRun> runs;
        for (int e = 0; e < 1 + t % 3; ++e) {
            std::vector<CGeoPos> all(2 + generator() % 6);
            for (CGeoPos& p : all) {
                int64_t lon = centre + static_cast<int64_t>(generator() % (2 * static_cast<uint64_t>(span) + 1)) - span;
                lon = lon > pvc::Units180 ? lon - pvc::Units360 : lon;
                p = CGeoPos(static_cast<int32_t>(generator() % 2000000) - 1000000, static_cast<int32_t>(lon));
            }
            edges.push_back(MakeEdge(all));
            runs.push_back(runOf(edges.back(), true));
        }
        const CGeoRect expected = grown(runs);
        EXPECT_EQ(CFace::RunsBoundingRect(runs), expected) << t;
        // The conditional picks the variable itself, so one of the two counters goes up. Plain are
        // empty rectangles and those with west not beyond east and less than half a circle wide;
        // the rest cross the meridian or are wider.
        ++(expected.IsEmpty() || (expected.lonW <= expected.lonE && expected.WidthUnits() < pvc::Units180) ? plain
                                                                                                          : wide);
    }
    // Makes sure that the random trials really produced enough rectangles of both kinds.
    EXPECT_GT(plain, 500);
    EXPECT_GT(wide, 300);
    EXPECT_TRUE(CFace::RunsBoundingRect({}).IsEmpty());
}

TEST(FaceIterator, RunsChordsAndCounts)
{
    // Three edges around a square of 10 degrees; the east edge has interior
    // positions, the restriction rectangle covers only the west side.
    CRefPtr<CEdge> south = MakeEdge({Deg(0, 0), Deg(0, 10)});
    CRefPtr<CEdge> east = MakeEdge({Deg(0, 10), Deg(3, 10), Deg(6, 10), Deg(10, 10)});
    CRefPtr<CEdge> northWest = MakeEdge({Deg(0, 0), Deg(10, 0), Deg(10, 10)});
    CRefPtr<CEdge> lonely = MakeEdge({Deg(20, 20), Deg(21, 21)});
    CFace face;
    face.AddRun(*south, 0, 1);       // (0,0)
    face.AddRun(*east, 0, 3);        // (0,10) (3,10) (6,10)
    // Backwards from index 2 for two positions gives (10, 10) and (10, 0). The run stops before
    // (0, 0), because the first run already gives that corner.
    face.AddRun(*northWest, 2, -2);  // (10,10) (10,0)
    const CGeoRect west = CGeoRect::FromCorners(Deg(-1, -1), Deg(11, 2));

    struct Row {
        const char* why;
        CGeoRect restriction;
        std::vector<CGeoPos> positions;
    };
    // An edge that does not meet the rectangle is cut down to the first and last position of its
    // run, not of the edge. The east run (0, 10), (3, 10), (6, 10) becomes (0, 10), (6, 10), and
    // the edge's end at (10, 10) comes from the next run.
    const std::vector<Row> rows = {
        {"whole world: every run whole", CGeoRect::WholeWorld(),
         {Deg(0, 0), Deg(0, 10), Deg(3, 10), Deg(6, 10), Deg(10, 10), Deg(10, 0)}},
        {"east edge away from the rectangle: its chord", west,
         {Deg(0, 0), Deg(0, 10), Deg(6, 10), Deg(10, 10), Deg(10, 0)}},
        {"nothing near: chords everywhere, a single position stays single",
         CGeoRect::FromCorners(Deg(50, 50), Deg(51, 51)), {Deg(0, 0), Deg(0, 10), Deg(6, 10), Deg(10, 10), Deg(10, 0)}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        CFace::CPositionIterator it(face, true, r.restriction);
        // The count ignores the shortening: it stays 6 even in the rows where only five positions
        // come out. It is an upper limit, not the number of steps to expect.
        EXPECT_EQ(it.PositionCount(), 6) << "the sum of the absolute run counts";
        EXPECT_EQ(Drain(it), r.positions);
        EXPECT_FALSE(it.Next());
    }

    CFace empty;
    CFace::CPositionIterator none(empty, true, CGeoRect::WholeWorld());
    EXPECT_FALSE(none.Next());
    EXPECT_EQ(none.PositionCount(), 0);
    EXPECT_EQ(CFace::Locate(empty, Deg(0, 0)), 0);

    // The edge iterator visits the runs whose edge meets the rectangle, in
    // either direction.
    face.AddRun(*lonely, 0, 2);
    std::vector<const CEdge*> seen;
    // Going backwards, the runs come as lonely, northWest, east, south. The first and third have
    // edges away from the rectangle and are passed over.
    CFace::CEdgeIterator runs(face, false, west);
    while (runs.NextIntersecting())
        seen.push_back(runs.Run().edge);
    EXPECT_EQ(seen, (std::vector<const CEdge*>{northWest.get(), south.get()}));
}

TEST(FaceIterator, OutOfRangeRunStartYieldsNothingForThatRun)
{
    CRefPtr<CEdge> edge = MakeEdge({Deg(0, 0), Deg(0, 1), Deg(1, 1)});
    CFace face;
    // The edge has indices 0 to 2, so start 7 lies outside. The run is skipped, but the iteration
    // must go on to the good run after it.
    face.AddRun(*edge, 7, 3); // from a damaged table
    face.AddRun(*edge, 0, 3);
    CFace::CPositionIterator it(face, true, CGeoRect::WholeWorld());
    EXPECT_EQ(Drain(it), (std::vector<CGeoPos>{Deg(0, 0), Deg(0, 1), Deg(1, 1)}));
}

// Locate answers 2 for a point inside, 1 for one on the border and 0 for one outside. A face is
// closed by a segment from the last position of its last run back to the first position of its
// first.
TEST(Topology, PointLocationOverRunsThatWrapRoundAClosedEdge)
{
    // One closed edge round a square, positions 0 to 4 (0 and 4 its node):
    // runs that start inside it and step round past the node.
    CRefPtr<CEdge> ring = MakeEdge({Deg(0, 0), Deg(0, 10), Deg(10, 10), Deg(10, 0), Deg(0, 0)});
    struct Row {
        const char* why;
        uint16_t start;
        int16_t count;
        CGeoPos pos;
        int expected;
    };
    // Start 2 with count 5 takes the indices 2, 3, 4, 0, 1, where 4 and 0 are the same node, and
    // so gets all four corners. With count 4 it ends at index 0 and misses (0, 10). What remains
    // is the triangle (10, 10), (10, 0), (0, 0), which leaves (2, 8) outside and holds (8, 2).
    const std::vector<Row> rows = {
        {"forwards round past the node: the whole square", 2, 5, Deg(2, 8), 2},
        {"the same run: a segment after the wrap", 2, 5, Deg(0, 5), 1},
        {"stopping at the node: a triangle without that corner", 2, 4, Deg(2, 8), 0},
        {"the triangle's own inside", 2, 4, Deg(8, 2), 2},
        {"backwards round past the node: the whole square", 1, -5, Deg(2, 8), 2},
        {"the backwards run: a segment after the wrap", 1, -5, Deg(10, 5), 1},
        {"backwards from the last position", 4, -4, Deg(2, 8), 2},
        {"backwards from the last position, one short", 4, -3, Deg(2, 8), 0},
    };
    for (const Row& r : rows) {
        CFace face;
        face.AddRun(*ring, r.start, r.count);
        EXPECT_EQ(CFace::Locate(face, r.pos), r.expected) << r.why;
    }
}

class SquareFaces : public ::testing::Test {
protected:
    // Two squares side by side sharing the edge at longitude 10 degrees:
    // the west square walks it northwards, the east one southwards.
    CRefPtr<CEdge> shared = MakeEdge({Deg(0, 10), Deg(5, 10), Deg(10, 10)});
    CRefPtr<CEdge> westRest = MakeEdge({Deg(10, 10), Deg(10, 0), Deg(0, 0), Deg(0, 10)});
    CRefPtr<CEdge> eastRest = MakeEdge({Deg(0, 10), Deg(0, 20), Deg(10, 20), Deg(10, 10)});
    // Each run stops one short of its edge's last node, as the next run begins there. West is (0,
    // 10), (5, 10), then (10, 10), (10, 0), (0, 0), and the side from (0, 0) to (0, 10) is only
    // the closing segment.
    CRefPtr<CFace> west = Face({{shared, 0, 2}, {westRest, 0, 3}});
    CRefPtr<CFace> east = Face({{shared, 2, -2}, {eastRest, 0, 3}});

    struct Use {
        CRefPtr<CEdge> edge;
        uint16_t start;
        int16_t count;
    };
    // Static, as it runs while the fixture's members are still being initialized and so must not
    // rely on them.
    static CRefPtr<CFace> Face(const std::vector<Use>& uses)
    {
        CRefPtr<CFace> f(new CFace());
        for (const Use& u : uses)
            f->AddRun(*u.edge, u.start, u.count);
        return f;
    }
};

TEST_F(SquareFaces, PointLocation)
{
    struct Row {
        const char* why;
        CGeoPos pos;
        int expected;
    };
    // The two longitudes next to 10 degrees lie a hair to either side of the shared edge and must
    // give different answers. The point (0, 4) lies on the closing segment, which belongs to no
    // run.
    const std::vector<Row> rows = {
        {"inside", Deg(3, 3), 2},
        {"inside near the shared edge", Deg(7, 9.9999999), 2},
        {"a vertex", Deg(10, 0), 1},
        {"an interior position of the shared edge", Deg(5, 10), 1},
        {"on a boundary segment", Deg(2.5, 10), 1},
        {"on the closing segment", Deg(0, 4), 1},
        {"outside within the rectangle's latitudes", Deg(5, 10.0000001), 0},
        {"outside the rectangle", Deg(20, 5), 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(CFace::Locate(*west, r.pos), r.expected) << r.why;
        // Contains also accepts the border, so both 1 and 2 count as contained.
        EXPECT_EQ(west->Contains(r.pos), r.expected >= 1) << r.why;
    }
}

TEST_F(SquareFaces, FacesSharingAnEdge)
{
    // Opposite directions over a shared edge mean that the faces lie on different sides of it;
    // touching along it is not an intersection.
    EXPECT_FALSE(CFace::Intersects(*west, *east)) << "side by side over one edge used in opposite directions";
    EXPECT_FALSE(vc::FacesIntersect(*east, *west));
    EXPECT_TRUE(west->Intersects(*west)) << "the same face";

    // The same edge in the same direction over shared indices.
    CRefPtr<CEdge> cap = MakeEdge({Deg(10, 10), Deg(5, 11), Deg(0, 10)});
    // The sliver takes all three shared positions and then (5, 11), so it bulges away from the
    // west square. The faces still count as intersecting, because both walk the shared edge in the
    // same direction.
    CRefPtr<CFace> sliver = Face({{shared, 0, 3}, {cap, 1, 1}});
    EXPECT_TRUE(CFace::Intersects(*sliver, *west));
    CFace::CEdgeIterator a(*sliver, true, CGeoRect::WholeWorld());
    CFace::CEdgeIterator b(*west, true, CGeoRect::WholeWorld());
    // Both iterators have to be stepped onto their first run before RunsOverlap can compare the
    // runs they stand on. Those are indices 0 to 2 and 0 to 1 of the shared edge.
    ASSERT_TRUE(a.NextIntersecting() && b.NextIntersecting());
    EXPECT_TRUE(CFace::RunsOverlap(a, b));

    // Overlapping squares on different edges, and a square far away.
    CRefPtr<CEdge> moved = MakeEdge({Deg(5, 5), Deg(5, 15), Deg(15, 15), Deg(15, 5), Deg(5, 5)});
    CRefPtr<CFace> overlapping = vctest::MakeRingFace(moved);
    EXPECT_TRUE(CFace::Intersects(*overlapping, *west));
    CRefPtr<CEdge> far = MakeEdge({Deg(50, 50), Deg(50, 51), Deg(51, 51), Deg(50, 50)});
    EXPECT_FALSE(CFace::Intersects(*vctest::MakeRingFace(far), *west));
}

TEST_F(SquareFaces, CrossingsWithEdges)
{
    // Meeting points are computed in doubles and truncated: one unit apart at most.
    CRefPtr<CEdge> across = MakeEdge({Deg(2.5, -5), Deg(2.5, 25)});
    // The position put in beforehand must be gone afterwards: the call replaces the contents of
    // the vector and does not append to them. The later calls reuse the vector on the same terms.
    std::vector<CGeoPos> points{Deg(1, 1)};
    CFace::IntersectionPoints(*west, points, *across);
    vctest::ExpectNear(points, {Deg(2.5, 10), Deg(2.5, 0)});
    CFace::EdgeCrossings(*east, points, *across);
    vctest::ExpectNear(points, {Deg(2.5, 10), Deg(2.5, 20)});
    vc::EdgeCrossings(*across, points, *shared);
    vctest::ExpectNear(points, {Deg(2.5, 10)});

    struct Row {
        const char* why;
        CRefPtr<CEdge> edge;
        bool facesMeet;
        bool edgesMeet;
    };
    // The row "wholly inside" tells the two questions apart: an edge within the face meets it
    // without crossing its border, while two edges meet only where their lines do. Touching at a
    // vertex is enough for both.
    const std::vector<Row> rows = {
        {"crossing the face", across, true, true},
        {"wholly inside", MakeEdge({Deg(2, 2), Deg(3, 3)}), true, false},
        {"touching a vertex", MakeEdge({Deg(10, 0), Deg(20, -10)}), true, true},
        {"outside", MakeEdge({Deg(20, 0), Deg(20, 10)}), false, false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(west->IntersectsEdge(*r.edge), r.facesMeet) << r.why;
        EXPECT_EQ(westRest->Intersects(*r.edge), r.edgesMeet) << r.why;
    }
}

TEST_F(SquareFaces, DebuggingTexts)
{
    // The expected texts are put together with ToText, so this test fixes the layout of the dump
    // and not how a position is written.
    const auto t = [](double lat, double lon) { return Deg(lat, lon).ToText(); };
    std::wostringstream node;
    // The second argument is the indentation in spaces; parts nested deeper add their own to it.
    vc::CNode(Deg(1, 2)).Dump(node, 2);
    EXPECT_EQ(node.str(), L"  Position " + t(1, 2) + L"\n");

    std::wostringstream face;
    east->Dump(face, 1);
    const std::wstring rect = east->BoundingRect().ToText();
    // Edges are numbered from 1. Each one is listed whole and in its stored order, even where the
    // run goes backwards or leaves out its last node, whereas the face vertices follow the runs
    // and begin at (10, 10).
    const std::wstring expected =
        L" BoundingCylRect " + rect + L"\n" +
        L" Edge 1, From 2 for 2 elements backwards\n" +
        L"  From " + t(0, 10) + L" to " + t(10, 10) + L"\n" +
        L"  BoundingCylRect " + shared->BoundingRect().ToText() + L"\n" +
        L"   " + t(0, 10) + L"\n   " + t(5, 10) + L"\n   " + t(10, 10) + L"\n" +
        L" Edge 2, From 0 for 3 elements forwards\n" +
        L"  From " + t(0, 10) + L" to " + t(10, 10) + L"\n" +
        L"  BoundingCylRect " + eastRest->BoundingRect().ToText() + L"\n" +
        L"   " + t(0, 10) + L"\n   " + t(0, 20) + L"\n   " + t(10, 20) + L"\n   " + t(10, 10) + L"\n" +
        L" Face vertices:\n" +
        L"  " + t(10, 10) + L"\n  " + t(5, 10) + L"\n  " + t(0, 10) + L"\n  " + t(0, 20) + L"\n  " + t(10, 20) + L"\n";
    EXPECT_EQ(face.str(), expected);
    // FromCorners accepts opposite corners in either order: north-east comes first here,
    // south-west first in other tests.
    EXPECT_EQ(rect, CGeoRect::FromCorners(Deg(10, 20), Deg(0, 10)).ToText());
}

TEST(Topology, FaceReachingTheNorthPoleUsesARayToTheSouthPole)
{
    // A cap up to 90 degrees north: a ray to the north pole would run along
    // its northern border and count the point as touching it.
    CRefPtr<CEdge> cap = MakeEdge({Deg(80, -10), Deg(80, 10), Deg(90, 10), Deg(90, -10), Deg(80, -10)});
    CRefPtr<CFace> face = vctest::MakeRingFace(cap);
    // Confirms that the face really reaches the pole, without which the checks below would not
    // cover the case described above.
    EXPECT_EQ(face->BoundingRect().latN, pvc::Units90);
    EXPECT_EQ(CFace::Locate(*face, Deg(85, 0)), 2);
    EXPECT_EQ(CFace::Locate(*face, Deg(85, 11)), 0);
    EXPECT_EQ(CFace::Locate(*face, Deg(90, 0)), 1);
}

TEST(Topology, ClosedEdgeAcrossThe180thMeridianFromAnS58Cell)
{
    CGeoPos nodePos;
    // The call returns the interior positions and writes the node's position into its argument, so
    // nodePos means something only after it.
    std::vector<CGeoPos> sg2d = vctest::ReadAa3mspanEdge(nodePos);
    ASSERT_EQ(nodePos, Deg(-1, 177));
    ASSERT_EQ(sg2d, (std::vector<CGeoPos>{Deg(1, 177), Deg(1, -177), Deg(-1, -177)}));

    // The edge starts and ends at its one node.
    vc::CNode* node = new vc::CNode(nodePos);
    // The same node is passed twice and so serves as both start and end. The vector is moved in,
    // which leaves it empty; a copy would have left its three positions in place.
    CRefPtr<CEdge> edge(new CEdge(std::move(sg2d), node, node));
    EXPECT_TRUE(sg2d.empty()) << "the edge took the positions over";
    const CGeoRect& r = edge->BoundingRect();
    EXPECT_EQ(r, CGeoRect(pvc::LatToUnits(1), pvc::LatToUnits(-1), pvc::LonToUnits(-177), pvc::LonToUnits(177)));
    // An eastern limit below the western one marks a rectangle across the 180th meridian: from 177
    // eastwards to -177 it is 6 degrees wide, not 354.
    EXPECT_LT(r.lonE, r.lonW);

    CRefPtr<CFace> face = vctest::MakeRingFace(edge);
    EXPECT_EQ(face->BoundingRect(), r);
    struct Row {
        const char* why;
        CGeoPos pos;
        int expected;
    };
    const std::vector<Row> rows = {
        {"on the 180th meridian", Deg(0, 180), 2}, {"just west of it", Deg(0.5, 179.9), 2},
        {"just east of it", Deg(-0.5, -179.9), 2}, {"the other side of the earth", Deg(0, 0), 0},
        {"the node", Deg(-1, 177), 1},             {"on the crossing segment", Deg(1, 180), 1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CFace::Locate(*face, row.pos), row.expected) << row.why;

    // One small rectangle on each side of the meridian, both within the 6 degrees. Comparing west
    // and east as plain numbers would miss them.
    for (const double lon : {178.0, -178.0}) {
        const CGeoRect near = CGeoRect::FromCorners(Deg(0.5, lon), Deg(-0.5, lon + 0.5));
        EXPECT_TRUE(edge->BoundingRect().Intersects(near)) << lon;
        CFace::CEdgeIterator it(*face, true, near);
        EXPECT_TRUE(it.NextIntersecting()) << lon;
    }
    const CGeoRect away = CGeoRect::FromCorners(Deg(0.5, 170), Deg(-0.5, 171));
    CFace::CEdgeIterator none(*face, true, away);
    EXPECT_FALSE(none.NextIntersecting());

    // An equator line across the meridian crosses the ring on both sides.
    CRefPtr<CEdge> equator = MakeEdge({Deg(0, 170), Deg(0, -170)});
    std::vector<CGeoPos> points;
    CFace::IntersectionPoints(*face, points, *equator);
    vctest::ExpectNear(points, {Deg(0, 177), Deg(0, -177)});
    EXPECT_TRUE(face->IntersectsEdge(*equator));
}

} // namespace
