/*
 * Checks how vpf::CPrimitivesFolder turns the node, edge, face and ring tables of one tile folder
 * into linked objects. Two tests run over a sample library and compare totals, while the others
 * write tiny tables whose results can be worked out by hand. Edges refer to shared nodes, and a
 * ring is a list of runs over shared edges, with a negative count for an edge taken backwards, so
 * many checks compare pointers instead of coordinates. GetEdge remembers what it has built, which
 * makes the order of calls within a test part of what is checked.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <vpf/PrimitivesFolder.h>

#include "VpfTestSupport.h"

namespace vpfprimitives_test {

using vpftest::Float;
using vpftest::Int32;
using vpftest::MakeTable;

// Appends the low 32 bits and then the high ones, as Int32 writes only four bytes at a time. The
// memcpy reads the bit pattern without breaking the aliasing rules.
std::string Double(double d)
{
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    return Int32(static_cast<int32_t>(bits & 0xFFFFFFFF)) + Int32(static_cast<int32_t>(bits >> 32));
}

// An edge is refused when its ends do not lie on its nodes. Equal totals of rows and accepted
// edges thus show that the coordinates of both tables are converted alike.
TEST(VpfPrimitivesFolder, EveryEdgeOfTheSampleLibraryStartsAndEndsOnItsNodes)
{
    const char* coverages[] = {"CUL", "DQY", "ECR", "HYD", "IWY", "LCR", "LIM", "NAV", "OBS", "POR"};
    auto cache = std::make_shared<vpf::CCache>(20);
    int32_t edges = 0, accepted = 0;
    for (const char* coverage : coverages) {
        for (const char* tile : {"GJNG", "GJNK"}) {
            SCOPED_TRACE(std::string(coverage) + "/" + tile);
            vc::CRefPtr<vpf::CPrimitivesFolder> folder(new vpf::CPrimitivesFolder(
                1, vpftest::DncPath(std::string("COA17D/") + coverage + "/" + tile), cache));
            vpf::CTable* edg = folder->GetTable(L"edg");
            ASSERT_NE(edg, nullptr);
            edges += edg->RowCount();
            // Row ids start at 1 and include RowCount().
            for (int32_t id = 1; id <= edg->RowCount(); ++id) {
                // The rectangle is empty, so the last argument must be true: it forces the edge to
                // be built whatever the filter.
                vc::CEdge* edge = folder->GetEdge(id, pvc::CGeoRect(), true);
                if (!edge)
                    continue;
                ++accepted;
                // Now without force and still with an empty filter. The edge comes back because it
                // is already cached, and a cached edge is returned without a filter test.
                EXPECT_EQ(folder->GetEdge(id, pvc::CGeoRect(), false), edge);
                int32_t start = 0;
                ASSERT_EQ(edg->GetValue(start, id, edg->ColumnIndex("start_node")), vpf::VR_Present);
                // The same pointer, not an equal position: edges that meet in a node share one
                // object.
                EXPECT_EQ(folder->GetNode(start), edge->StartNode());
            }
        }
    }
    EXPECT_EQ(edges, 4733);
    EXPECT_EQ(accepted, 4733);
}

TEST(VpfPrimitivesFolder, HandMadeEdgesAreTestedAgainstTheirNodesAndTheFilter)
{
    vpftest::CTempFolder dir;
    // Nodes 1 (10, 50) and 2 (11, 51), longitude first.
    vpftest::WriteBytes(dir.Path() / "CND",
                        MakeTable({"id=I,1,P,-,-,-,-", "coordinate=C,1,N,-,-,-,-"},
                                  Int32(1) + Float(10) + Float(50) + Int32(2) + Float(11) + Float(51)));
    // Edge 1 runs from node 1 to node 2; edge 2 ends one unit (1e-7 degree)
    // off node 2; edge 3 is good but lies outside the filter by its EBR.
    // (Double coordinates: a float cannot hold 11 degrees to 1e-7.)
    std::string records;
    // Each record is id, start node, end node, a count of 3 and three longitude and latitude
    // pairs. Only the last longitude of edge 2 differs, by 0.0000001 degree.
    for (int32_t id = 1; id <= 3; ++id)
        records += Int32(id) + Int32(1) + Int32(2) + Int32(3) + Double(10) + Double(50) + Double(10.5) + Double(50.5) +
                   Double(id == 2 ? 11.0000001 : 11) + Double(51);
    vpftest::WriteBytes(dir.Path() / "EDG",
                        MakeTable({"id=I,1,P,-,-,-,-", "start_node=I,1,N,-,-,-,-", "end_node=I,1,N,-,-,-,-",
                                   "coordinates=B,*,N,-,-,-,-"},
                                  records));
    std::string rects;
    for (int32_t id = 1; id <= 3; ++id) {
        // Edge 3 has the same coordinates as edge 1, and only its EBR rectangle is moved to
        // 100-101 E. If it is filtered out, the EBR decided and not the geometry.
        const float x = id == 3 ? 100 : 10;
        rects += Int32(id) + Float(x) + Float(50) + Float(x + 1) + Float(51);
    }
    vpftest::WriteBytes(dir.Path() / "EBR",
                        MakeTable({"id=I,1,P,-,-,-,-", "xmin=F,1,N,-,-,-,-", "ymin=F,1,N,-,-,-,-",
                                   "xmax=F,1,N,-,-,-,-", "ymax=F,1,N,-,-,-,-"},
                                  rects));
    vc::CRefPtr<vpf::CPrimitivesFolder> folder(new vpf::CPrimitivesFolder(-1, dir.Wide(), nullptr));
    // The order is north, south, east, west: 49-52 N and 9-12 E, which holds edges 1 and 2 with
    // room to spare.
    const pvc::CGeoRect filter(52 * pvc::UnitsPerDegree, 49 * pvc::UnitsPerDegree, 12 * pvc::UnitsPerDegree,
                               9 * pvc::UnitsPerDegree);

    vc::CEdge* good = folder->GetEdge(1, filter, false);
    ASSERT_NE(good, nullptr);
    // The count includes both end nodes, so one interior position is left: 50.5 N, 10.5 E, stored
    // latitude first in units of 1e-7 degree.
    EXPECT_EQ(good->PositionCount(), 3);
    EXPECT_EQ(good->InteriorPositions()[0], pvc::CGeoPos(505000000, 105000000));
    EXPECT_EQ(good->StartNode(), folder->GetNode(1));
    EXPECT_EQ(good->EndNode(), folder->GetNode(2));
    EXPECT_EQ(folder->GetEdge(1, filter, false), good);
    // One unit off its end node: rejected, even with force.
    EXPECT_EQ(folder->GetEdge(2, filter, true), nullptr);
    // Only edge 1 is counted; a rejected edge leaves no entry behind.
    EXPECT_EQ(folder->CachedEdgeCount(), 1u);
    // Outside the filter with force clear: null and not cached; with force: built and cached.
    EXPECT_EQ(folder->GetEdge(3, filter, false), nullptr);
    EXPECT_EQ(folder->CachedEdgeCount(), 1u);
    vc::CEdge* outside = folder->GetEdge(3, filter, true);
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(folder->CachedEdgeCount(), 2u);
    // The same call returned null before the forced build. What GetEdge gives without force thus
    // depends on earlier calls, and a caller cannot take a result as proof that the edge is inside
    // the filter.
    EXPECT_EQ(folder->GetEdge(3, filter, false), outside);
    // Ids that name no row give nothing and read nothing outside a table.
    for (int32_t id : {0, -1, 4, 0x7FFFFFFF}) {
        // 0 and -1 lie below the first id and 4 is beyond the last row of both tables; the largest
        // int32_t would overflow if an offset were worked out from it unchecked.
        EXPECT_EQ(folder->GetNode(id), nullptr);
        EXPECT_EQ(folder->GetEdge(id, filter, true), nullptr);
    }
}

// Twice the signed area of a ring taken entry by entry, each entry in its
// own direction, in longitude and latitude (negative: clockwise).
double SignedArea(const vc::CFace& ring)
{
    std::vector<pvc::CGeoPos> positions;
    for (const vc::CFace::CEdgeRun& run : ring.Runs()) {
        // Run.start is an index into the edge's positions, and the direction says whether to count
        // up or down from it. Positions repeated where two runs meet add nothing to the area.
        const int step = run.Forwards() ? 1 : -1;
        for (int k = 0, i = run.start; k < run.AbsCount(); ++k, i += step)
            positions.push_back(run.edge->PositionAt(i));
    }
    double area = 0;
    // Measuring from the first position keeps the products small. Full longitudes reach 1.8e9
    // units, and products of such values are beyond what a double holds exactly. The ring must
    // have at least one position.
    const double x0 = positions[0].lon, y0 = positions[0].lat;
    for (size_t i = 0; i < positions.size(); ++i) {
        const pvc::CGeoPos& a = positions[i];
        const pvc::CGeoPos& b = positions[(i + 1) % positions.size()];
        // For the square (0,0) (0,1) (1,1) (1,0) the four terms are 0, -1, -1 and 0. The sum of -2
        // is twice the area, negative because the square runs clockwise.
        area += (a.lon - x0) * (b.lat - y0) - (b.lon - x0) * (a.lat - y0);
    }
    return area;
}

// North, south, east, west of the whole globe, so that the filter leaves no face out of the totals
// below.
const pvc::CGeoRect kWorld(pvc::Units90, -pvc::Units90, pvc::Units180, -pvc::Units180);

// Sums up all faces of ten coverages in two tiles. The totals belong to the sample data, so other
// data needs other numbers, while the relations between them should hold: 1617 rows are 20
// universe faces and 1597 assembled ones.
TEST(VpfPrimitivesFolder, FacesOfTheSampleLibraryAssembleWithTheirRings)
{
    const char* coverages[] = {"CUL", "DQY", "ECR", "HYD", "IWY", "LCR", "LIM", "NAV", "OBS", "POR"};
    auto cache = std::make_shared<vpf::CCache>(20);
    int32_t rows = 0, assembled = 0, universe = 0;
    size_t innerKept = 0;
    int innerDropped = 0;
    size_t clockwise = 0;
    std::vector<std::string> dropped;
    for (const char* coverage : coverages) {
        for (const char* tile : {"GJNG", "GJNK"}) {
            vc::CRefPtr<vpf::CPrimitivesFolder> folder(new vpf::CPrimitivesFolder(
                1, vpftest::DncPath(std::string("COA17D/") + coverage + "/" + tile), cache));
            vpf::CTable* fac = folder->GetTable(L"fac");
            vpf::CTable* rng = folder->GetTable(L"rng");
            ASSERT_NE(fac, nullptr);
            ASSERT_NE(rng, nullptr);
            rows += fac->RowCount();
            for (int32_t id = 1; id <= fac->RowCount(); ++id) {
                const auto face = folder->AssembleFace(id, kWorld);
                // Face 1 is the universe face, the outside of the tile's coverage. It has no outer
                // ring to assemble and an empty result is the right one; 20 folders give 20 of
                // them.
                if (id == 1) {
                    universe += !face;
                    continue;
                }
                if (!face)
                    continue;
                ++assembled;
                EXPECT_FALSE(face->outer->Runs().empty());
                clockwise += SignedArea(*face->outer) < 0;
                for (const auto& ring : face->inner)
                    clockwise += SignedArea(*ring) < 0;
                innerKept += face->inner.size();
                // An inner ring that cannot be closed is left out and counted, and the face is
                // still returned without it. A failing outer ring loses the whole face instead.
                innerDropped += face->droppedInner;
                if (face->droppedInner > 0)
                    dropped.push_back(std::string(coverage) + "/" + tile + " " + std::to_string(id) + " " +
                                      std::to_string(face->droppedInner));
            }
        }
    }
    EXPECT_EQ(rows, 1617);
    EXPECT_EQ(universe, 20);
    EXPECT_EQ(assembled, 1597);
    EXPECT_EQ(innerKept, 907u);
    // Every outer and every inner ring is clockwise, because inner rings are reversed while they
    // are built.
    EXPECT_EQ(clockwise, 1597u + 907u);
    // Isolated edges with the face on both sides, whose walk cannot close
    // (RNG row 294 of LIM/GJNG, rows 12 to 17 of LIM/GJNK).
    EXPECT_EQ(innerDropped, 7);
    EXPECT_EQ(dropped, (std::vector<std::string>{"LIM/GJNG 152 1", "LIM/GJNK 4 6"}));
}

// A value for a K column: the byte 0xC0 says that only the first id is present, in 32 bits, and
// that id follows. The length is given because the byte is not meant as text.
std::string Key(int32_t id)
{
    return std::string("\xC0", 1) + Int32(id);
}

// The records below list their values in exactly this order, with the number of positions in front
// of the coordinates.
const std::vector<std::string> kEdgeColumns = {
    "id=I,1,P,-,-,-,-", "start_node=I,1,N,-,-,-,-", "end_node=I,1,N,-,-,-,-", "right_face=K,1,N,-,-,-,-",
    "left_face=K,1,N,-,-,-,-", "right_edge=K,1,N,-,-,-,-", "left_edge=K,1,N,-,-,-,-", "coordinates=C,*,N,-,-,-,-"};

// A complete small tile: writes CND, EDG, FAC and RNG and opens the folder on them. Faulty links
// are made through rightEdge4, since the walk goes from edge 4 to whatever edge that names.
struct SSquare {
    // Face 2 is the square (0,0) (0,1) (1,1) (1,0) (longitude, latitude),
    // bounded clockwise by edges 1 to 4; rightEdge4 is the edge after 4.
    // With dangling, edge 5 runs from node 2 into the face to node 5, the
    // face on both its sides, and follows edge 1.
    explicit SSquare(int32_t rightEdge4, bool dangling = false)
    {
        const float x[] = {0, 0, 1, 1, 0.5f}, y[] = {0, 1, 1, 0, 0.5f};
        std::string nodes;
        for (int i = 0; i < 5; ++i)
            nodes += Int32(i + 1) + Float(x[i]) + Float(y[i]);
        vpftest::WriteBytes(dir.Path() / "CND", MakeTable({"id=I,1,P,-,-,-,-", "coordinate=C,1,N,-,-,-,-"}, nodes));
        std::string edges;
        for (int i = 0; i < 4; ++i) {
            // Wraps round, so that edge 4 ends on node 1 and closes the square.
            const int j = (i + 1) % 4;
            // Edges 1 to 3 are followed by the next number, for instance i = 1 is edge 2 and gives
            // 3. With the dangling edge, edge 1 leads to edge 5 instead.
            const int32_t next = i == 3 ? rightEdge4 : i == 0 && dangling ? 5 : i + 2;
            // The edges run clockwise, so the square, face 2, is on their right and face 1 on
            // their left. The left edge is the previous one, which is 4 for edge 1.
            edges += Int32(i + 1) + Int32(i + 1) + Int32(j + 1) + Key(2) + Key(1) + Key(next) + Key(i == 0 ? 4 : i) +
                     Int32(2) + Float(x[i]) + Float(y[i]) + Float(x[j]) + Float(y[j]);
        }
        // Its right edge is itself, so a walk reaching node 5 turns and comes back along the same
        // edge. Its left edge is 2, where the walk goes on from node 2.
        if (dangling)
            edges += Int32(5) + Int32(2) + Int32(5) + Key(2) + Key(2) + Key(5) + Key(2) + Int32(2) + Float(x[1]) +
                     Float(y[1]) + Float(x[4]) + Float(y[4]);
        vpftest::WriteBytes(dir.Path() / "EDG", MakeTable(kEdgeColumns, edges));
        // The second value is the RNG row where a face's rings start: face 2 starts at row 2, and
        // the rows after it belong to it as long as their face_id is 2.
        vpftest::WriteBytes(dir.Path() / "FAC", MakeTable({"id=I,1,P,-,-,-,-", "ring_ptr=I,1,N,-,-,-,-"},
                                                          Int32(1) + Int32(1) + Int32(2) + Int32(2)));
        // Row 3 belongs to another face: it ends face 2's rings.
        vpftest::WriteBytes(dir.Path() / "RNG",
                            MakeTable({"id=I,1,P,-,-,-,-", "face_id=I,1,N,-,-,-,-", "start_edge=I,1,N,-,-,-,-"},
                                      Int32(1) + Int32(1) + Int32(1) + Int32(2) + Int32(2) + Int32(1) + Int32(3) +
                                          Int32(3) + Int32(2)));
        folder = vc::CRefPtr<vpf::CPrimitivesFolder>(new vpf::CPrimitivesFolder(-1, dir.Wide(), nullptr));
    }
    // Declared before folder, so it is destroyed after it: the tables are let go before the
    // temporary files are removed.
    vpftest::CTempFolder dir;
    vc::CRefPtr<vpf::CPrimitivesFolder> folder;
};

TEST(VpfPrimitivesFolder, RingsWalkTheWingedEdgesAndStopOnACycle)
{
    SSquare square(1);
    EXPECT_FALSE(square.folder->AssembleFace(1, pvc::CGeoRect()));
    const auto face = square.folder->AssembleFace(2, pvc::CGeoRect());
    ASSERT_TRUE(face);
    ASSERT_EQ(face->outer->Runs().size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(face->outer->Runs()[i].edge, square.folder->GetEdge(static_cast<int32_t>(i + 1), {}, true));
        EXPECT_EQ(face->outer->Runs()[i].start, 0);
        EXPECT_EQ(face->outer->Runs()[i].count, 2);
    }
    EXPECT_TRUE(face->inner.empty());   // RNG row 3 is another face's
    // Walked as an inner ring: reversed, each entry against its edge.
    vc::CFace inner;
    // The arguments are the face, the edge to start on and whether the ring is an inner one.
    square.folder->BuildRing(inner, 2, 1, true, pvc::CGeoRect());
    ASSERT_EQ(inner.Runs().size(), 4u);
    // The reversed ring begins with edge 4, the last one walked. Start 1 and count -2 stand for
    // the positions 1 and 0.
    EXPECT_EQ(inner.Runs()[0].edge, face->outer->Runs()[3].edge);
    EXPECT_EQ(inner.Runs()[0].start, 1);
    EXPECT_EQ(inner.Runs()[0].count, -2);

    // Edge 4 leads back to edge 2: the walk never meets its start edge again.
    SSquare damaged(2);
    vc::CFace ring;
    // The walk goes 1, 2, 3, 4, 2, 3, 4 and so on. Comparing with the start edge alone would loop
    // for ever, so the walk must also notice such a cycle.
    damaged.folder->BuildRing(ring, 2, 1, false, pvc::CGeoRect());
    // A failed walk leaves the ring empty and not half filled, and callers can tell failure by
    // that.
    EXPECT_TRUE(ring.Runs().empty());
    EXPECT_FALSE(damaged.folder->AssembleFace(2, pvc::CGeoRect()));
    // An outer ring starting on a dangling edge walks it out and back, then
    // round the square, and closes.
    SSquare withDangling(1, true);
    vc::CFace fromDangling;
    withDangling.folder->BuildRing(fromDangling, 2, 5, false, pvc::CGeoRect());
    std::vector<std::pair<int32_t, int>> walked;
    // Runs hold edge pointers, so the ids are found again by comparing with GetEdge, which returns
    // the cached objects.
    for (const vc::CFace::CEdgeRun& run : fromDangling.Runs())
        for (int32_t id = 1; id <= 5; ++id)
            if (run.edge == withDangling.folder->GetEdge(id, {}, true))
                walked.emplace_back(id, run.count);
    // Edge 5 is met twice, out with count 2 and back with -2. The walk therefore has to compare
    // edge and direction: stopping at the second sight of edge 5 alone would end it before the
    // square.
    EXPECT_EQ(walked, (std::vector<std::pair<int32_t, int>>{{5, 2}, {5, -2}, {2, 2}, {3, 2}, {4, 2}, {1, 2}}));
    // Pointers to edges that do not exist fail the ring too.
    SSquare dangling(99);
    dangling.folder->BuildRing(ring, 2, 1, false, pvc::CGeoRect());
    EXPECT_TRUE(ring.Runs().empty());
}

TEST(VpfPrimitivesFolder, AnEdgeOfFortyThousandPositionsIsSplitIntoEntries)
{
    vpftest::CTempFolder dir;
    // One closed edge from node 1 back to node 1 bounding face 2.
    constexpr int kPositions = 40000;
    vpftest::WriteBytes(dir.Path() / "CND",
                        MakeTable({"id=I,1,P,-,-,-,-", "coordinate=C,1,N,-,-,-,-"}, Int32(1) + Float(0) + Float(0)));
    std::string coordinates = Int32(kPositions);
    for (int i = 0; i < kPositions; ++i) {
        // The first and last positions must lie exactly on node 1 or the edge would be rejected.
        // The ones between run east along 1 N.
        const bool node = i == 0 || i == kPositions - 1;
        coordinates += Float(node ? 0 : 1 + i * 1e-4f) + Float(node ? 0 : 1);
    }
    // Start node, end node and right edge are all 1, so the walk closes after a single edge and
    // the splitting can be seen by itself.
    vpftest::WriteBytes(dir.Path() / "EDG",
                        MakeTable(kEdgeColumns, Int32(1) + Int32(1) + Int32(1) + Key(2) + Key(1) + Key(1) + Key(1) +
                                                    coordinates));
    vc::CRefPtr<vpf::CPrimitivesFolder> folder(new vpf::CPrimitivesFolder(-1, dir.Wide(), nullptr));
    vc::CFace ring;
    folder->BuildRing(ring, 2, 1, false, pvc::CGeoRect());
    // One run holds at most 32767 positions here, so 40000 need two. The second has 40000 - 32766
    // = 7234, and together they make 40001 because the joining position is in both.
    ASSERT_EQ(ring.Runs().size(), 2u);
    EXPECT_EQ(ring.Runs()[0].start, 0);
    EXPECT_EQ(ring.Runs()[0].count, 32767);
    EXPECT_EQ(ring.Runs()[1].start, 32766);   // the join repeated
    EXPECT_EQ(ring.Runs()[1].count, kPositions - 32766);
    // Against its direction (an inner ring): from the end node down.
    vc::CFace inner;
    folder->BuildRing(inner, 2, 1, true, pvc::CGeoRect());
    ASSERT_EQ(inner.Runs().size(), 2u);
    // Backwards the first run covers the indexes 39999 down to 7233. The second starts again at
    // 40000 - 32767 = 7233 and goes down to 0, which is 7234 positions.
    EXPECT_EQ(inner.Runs()[0].start, kPositions - 1);
    EXPECT_EQ(inner.Runs()[0].count, -32767);
    EXPECT_EQ(inner.Runs()[1].start, kPositions - 32767);
    EXPECT_EQ(inner.Runs()[1].count, -(kPositions - 32766));
}

} // namespace vpfprimitives_test
