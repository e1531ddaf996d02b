/*
 * Checks CVector_Areas, which turns a flat list of edges and direction flags into faces made of
 * runs (edge, start, count). Two ways of construction are tried: the simple one, which takes the
 * edges as given or replays a catalyst record, and the full one, which orients rings, cuts holes
 * out and may put new points on an edge of its own. Expected numbers follow from rings built
 * around kSide, and a recording logger shows which messages came out. The later tests store areas
 * in an archive after the edges they use, read them back and release both object graphs by their
 * reference counts.
 */
#include <s57/cellfile/LoadedObjects.h>
#include <s57/model/Vector_Areas.h>
#include <s57/model/Vector_Edge.h>
#include <s57/model/Vector_Point.h>

#include <plat/Archive.h>
#include <plat/MfcException.h>

#include "AreaRingsFixture.h"
#include "FacePositions.h"
#include <qvtest/s57/RecordingLogger.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

using s57::CVector_Areas;
using s57test::AreaRings;
using s57test::AreaSettings;
using s57test::kSide;
using s57test::kSquare;

namespace {

// Twice the area, by the shoelace formula.
double AreaTwice(const std::vector<pvc::CGeoPos>& ring)
{
    // With longitude as x and latitude as y, the sum is negative for a clockwise ring and positive
    // for a counter-clockwise one. The ring (0,0), (1,0), (1,1), (0,1) in (lat, lon) runs
    // clockwise and gives 0 - 1 - 1 + 0 = -2. An empty ring skips the loop and gives 0.
    double sum = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const auto& a = ring[i];
        // The modulo joins the last position to the first, so the ring need not repeat its first
        // position at the end.
        const auto& b = ring[(i + 1) % ring.size()];
        // Converted to double before multiplying: coordinates near kSide are about 1e6, and their
        // product of 1e12 does not fit in 32 bits.
        sum += double(a.lon) * b.lat - double(b.lon) * a.lat;
    }
    return sum;
}

using Entry = std::tuple<const vc::CEdge*, int, int>;
std::vector<Entry> AreaEntries(const vc::CFace& face)
{
    // Tuples let whole entries be compared with == and rotated without touching the face.
    std::vector<Entry> out;
    for (const auto& r : face.Runs())
        out.emplace_back(r.edge, r.start, r.count);
    return out;
}

constexpr double kSideSquared = double(kSide) * kSide;

} // namespace

TEST(VectorAreas, SquaresSimpleAndFull)
{
    AreaRings rings;
    const auto square = rings.AddRing(kSquare);
    s57test::CRecordingLogger log;
    // Reversing the list alone is not enough: each edge is then walked from its end to its start,
    // which is why this list goes with flag 2 below.
    std::vector<vc::CEdge*> reversed(square.rbegin(), square.rend());

    struct Row {
        std::vector<vc::CEdge*> edges;
        uint8_t flag;
        bool full;
        int first, count;
    };
    // Each edge has three positions: node 0, the bulge 1, node 2. The simple forward walk takes 0
    // and 1 and leaves node 2 to the next edge; backwards it takes 2 and 1, written as start 2,
    // count -2. Full construction leaves out the starting node instead and takes 1 and 2. Either
    // way a corner shared by two edges is held once.
    const Row rows[] = {
        {square, 1, false, 0, 2},
        {reversed, 2, false, 2, -2},
        {square, 1, true, 1, 2},
    };
    for (const auto& r : rows) {
        const std::vector<uint8_t> flags(4, r.flag);
        vc::CRefPtr<CVector_Areas> areas(
            r.full ? new CVector_Areas(r.edges, flags, AreaSettings(log))
                   : new CVector_Areas(r.edges, flags, rings.ById(), nullptr, AreaSettings(log)));
        ASSERT_EQ(areas->Faces().size(), 1u);
        auto entries = AreaEntries(*areas->Faces()[0]);
        ASSERT_EQ(entries.size(), 4u) << r.full;
        // The piece may start at any edge of the ring.
        std::rotate(entries.begin(),
                    std::find_if(entries.begin(), entries.end(),
                                 [&](const Entry& e) { return std::get<0>(e) == r.edges[0]; }),
                    entries.end());
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(entries[i], Entry(r.edges[i], r.first, r.count)) << i;
        EXPECT_TRUE(areas->IsSimple());
        // Nothing was cut, so there is nothing to record for a later replay.
        EXPECT_FALSE(areas->GetCatalystArea(rings.Ids()));
        // The bulges reach kSide / 20 beyond the corners on all four sides, and the rectangle has
        // to include them.
        EXPECT_EQ(areas->Bounds(), pvc::CGeoRect::FromCorners({kSide + kSide / 20, -kSide / 20}, {-kSide / 20, kSide + kSide / 20}));
        // The square plus four bulge triangles of kSide * (kSide / 20) / 2 each: 1 + 4 * 0.025 =
        // 1.1 of the squared side, doubled to 2.2. The reversed row runs the other way round,
        // hence fabs.
        EXPECT_EQ(std::fabs(AreaTwice(s57test::FacePositions(*areas->Faces()[0]))), 2.2 * kSideSquared);
    }
    EXPECT_TRUE(log.lines.empty());
}

TEST(VectorAreas, HoleCutIntoFacesAndReplayedFromTheCatalyst)
{
    AreaRings rings;
    auto edges = rings.AddRing(kSquare);
    const auto hole = rings.AddRing({{4 * kSide / 10, 4 * kSide / 10}, {4 * kSide / 10, 6 * kSide / 10}, {6 * kSide / 10, 6 * kSide / 10}, {6 * kSide / 10, 4 * kSide / 10}}); // counter-clockwise
    edges.insert(edges.end(), hole.begin(), hole.end());
    // Flag 1 for all eight edges: the hole gets its opposite direction from the order of its
    // corners, not from the flags.
    const std::vector<uint8_t> flags(edges.size(), 1);
    s57test::CRecordingLogger log;
    // A grid of a third of the side, so the cuts make new points.
    vc::CRefPtr<CVector_Areas> areas(new CVector_Areas(edges, flags, AreaSettings(log, false, kSide / 3)));
    // One ring of runs cannot leave a hole out, so the square has to be split into at least two
    // pieces around it.
    ASSERT_GE(areas->Faces().size(), 2u);
    ASSERT_NE(areas->AddedPointsEdge(), nullptr);
    // Orientation: every piece clockwise like the perimeter.
    for (const auto& face : areas->Faces())
        EXPECT_LT(AreaTwice(s57test::FacePositions(*face)), 0);
    // A piece that overlapped its neighbour or covered the hole would make this sum too large, and
    // a gap would make it too small.
    double total = 0;
    for (const auto& face : areas->Faces()) {
        const double a = AreaTwice(s57test::FacePositions(*face));
        total += std::fabs(a);
        for (const auto& r : face->Runs())
            EXPECT_TRUE(rings.Ids().count(r.edge) || r.edge == areas->AddedPointsEdge());
    }
    // The hole's side is 0.2 of kSide, so its square is 0.04; with bulges in the same proportion
    // it is 0.04 * 1.1 = 0.044. That is taken from the perimeter's 1.1 before doubling.
    EXPECT_NEAR(total, 2 * (1.1 - 0.044) * kSideSquared, 1.0);
    EXPECT_FALSE(areas->IsSimple());

    // Replay: the same entries, the added-points edge rebuilt node first.
    const auto record = areas->GetCatalystArea(rings.Ids());
    ASSERT_TRUE(record);
    ASSERT_FALSE(record->positions.empty());
    // The id map turns the record's numbers back into edges. No grid size is passed here, unlike
    // above, because the cuts come from the record.
    vc::CRefPtr<CVector_Areas> again(new CVector_Areas(edges, flags, rings.ById(), record, AreaSettings(log)));
    ASSERT_EQ(again->Faces().size(), areas->Faces().size());
    for (size_t f = 0; f < areas->Faces().size(); ++f) {
        EXPECT_EQ(s57test::FacePositions(*again->Faces()[f]), s57test::FacePositions(*areas->Faces()[f])) << f;
        const auto& a = areas->Faces()[f]->Runs();
        const auto& b = again->Faces()[f]->Runs();
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].start, b[i].start);
            EXPECT_EQ(a[i].count, b[i].count);
            // Each object has its own added-points edge, so the pointers differ. What must agree
            // is which runs use it.
            EXPECT_EQ(a[i].edge == areas->AddedPointsEdge(), b[i].edge == again->AddedPointsEdge());
        }
    }
    EXPECT_EQ(again->Bounds(), areas->Bounds());
    EXPECT_TRUE(log.lines.empty());
}

TEST(VectorAreas, HolesWithoutPerimeterAndFailures)
{
    AreaRings rings;
    auto edges = rings.AddRing(kSquare);
    // This ring covers latitudes 4 to 5 kSide and longitudes 5 to 6 kSide, far from the square. As
    // the second ring it is taken for a hole, although it runs clockwise.
    const auto outside = rings.AddRing({{5 * kSide, 5 * kSide}, {5 * kSide, 6 * kSide}, {4 * kSide, 6 * kSide}, {4 * kSide, 5 * kSide}});
    edges.insert(edges.end(), outside.begin(), outside.end());
    const std::vector<uint8_t> flags(edges.size(), 1);
    {
        s57test::CRecordingLogger log;
        // The second settings argument picks the outcome for such a hole: true logs it and throws,
        // so that the caller can retry; false logs it, drops the hole and keeps the remaining
        // faces.
        EXPECT_THROW(CVector_Areas(edges, flags, AreaSettings(log, true)), s57::CExceptionToleranceTooLarge);
        ASSERT_EQ(log.lines.size(), 1u);
        // The text after the first colon is compared. Seventy characters end just inside the
        // bracket, so the details that follow there are left out.
        EXPECT_EQ(log.lines[0].substr(log.lines[0].find(L':') + 1, 70),
                  L"DEPARE 7: Polygon hole ignored as it is not inside any perimeter (begi");
        EXPECT_NE(log.lines[0].find(L") - will retry with less filtering"), std::wstring::npos);
    }
    {
        s57test::CRecordingLogger log;
        vc::CRefPtr<CVector_Areas> areas(new CVector_Areas(edges, flags, AreaSettings(log, false)));
        EXPECT_EQ(areas->Faces().size(), 1u);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].find(L"retry"), std::wstring::npos);
    }
    // A first ring without area is dropped; the next ring is then a hole
    // without perimeter.
    {
        vc::CRefPtr<vc::CNode> a(new vc::CNode({0, 0})), b(new vc::CNode({0, kSide}));
        // Both edges join the same two nodes without interior points. Flags 1 and 2 walk there and
        // back, which encloses nothing.
        vc::CRefPtr<vc::CEdge> there(new vc::CEdge(a.get(), b.get())), back(new vc::CEdge(a.get(), b.get()));
        std::vector<vc::CEdge*> flat = {there.get(), back.get()};
        flat.insert(flat.end(), outside.begin(), outside.end());
        std::vector<uint8_t> flatFlags = {1, 2, 1, 1, 1, 1};
        s57test::CRecordingLogger log;
        vc::CRefPtr<CVector_Areas> areas(new CVector_Areas(flat, flatFlags, AreaSettings(log, false)));
        EXPECT_TRUE(areas->Faces().empty());
        // One message for the flat ring and one for the hole that has lost its perimeter. With
        // false as the second setting neither of them throws.
        ASSERT_EQ(log.lines.size(), 2u);
        EXPECT_NE(log.lines[0].find(L"DEPARE 7: Polygon part (ring) ignored as it has no area"), std::wstring::npos);
    }
    // Inputs and catalyst records that cannot be used.
    s57test::CRecordingLogger log;
    EXPECT_THROW(CVector_Areas({}, {}, AreaSettings(log)), env::CExceptionUser);
    // One flag for eight edges: the two lists must have the same length.
    EXPECT_THROW(CVector_Areas(edges, {1}, AreaSettings(log)), env::CExceptionUser);
    auto bad = s57::CCellCatalyst::NewArea();
    // An entry holds edge id, start and count. Id 0 is not in the map, so the lookup fails.
    bad->areas = {{{0, 0, 2}}};
    try {
        CVector_Areas(edges, flags, rings.ById(), bad, AreaSettings(log));
        ADD_FAILURE();
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"DEPARE 7: Failed to find edge");
        EXPECT_EQ(e.GetSourceLine(), 508);
    }
    bad->areas = {{{100, 3, 1}}}; // position 3 of an edge of 3 positions
    EXPECT_THROW(CVector_Areas(edges, flags, rings.ById(), bad, AreaSettings(log)), env::CExceptionUser);
}

TEST(VectorAreas, ClosedEdgesCounterClockwiseRingsAndLongEdges)
{
    s57test::CRecordingLogger log;
    // One closed edge around a square, counter-clockwise: full construction
    // tags positions 1 to n+1 and one entry covers the whole loop; the face
    // comes out clockwise.
    vc::CRefPtr<vc::CNode> node(new vc::CNode({0, 0}));
    vc::CRefPtr<vc::CEdge> loop(
        new vc::CEdge({{0, kSide}, {kSide / 2, kSide + kSide / 10}, {kSide, kSide}, {kSide, 0}}, node.get(), node.get()));
    // Flag 1 walks the loop counter-clockwise as stored and flag 2 walks it clockwise. Both must
    // give a clockwise face.
    for (const uint8_t flag : {uint8_t{1}, uint8_t{2}}) {
        vc::CRefPtr<CVector_Areas> areas(new CVector_Areas({loop.get()}, {flag}, AreaSettings(log)));
        ASSERT_EQ(areas->Faces().size(), 1u);
        const auto& runs = areas->Faces()[0]->Runs();
        ASSERT_EQ(runs.size(), 1u) << int(flag);
        // The loop has six positions: the node, four interior points and the node again. Without
        // position 0 five are left.
        EXPECT_EQ(runs[0].AbsCount(), 5);
        EXPECT_LT(AreaTwice(s57test::FacePositions(*areas->Faces()[0])), 0) << int(flag);
        EXPECT_FALSE(areas->AddedPointsEdge());
    }

    // An edge of 40000 interior points takes two entries of at most 32767
    // positions in simple construction.
    std::vector<pvc::CGeoPos> interior;
    // Steps of 10 to the north, with the longitude switching between 1 and 0 so that neighbouring
    // points do not lie on one line.
    for (int i = 1; i <= 40000; ++i)
        interior.emplace_back(i * 10, i % 2);
    vc::CRefPtr<vc::CNode> a(new vc::CNode({0, 0})), b(new vc::CNode({400010, 0}));
    vc::CRefPtr<vc::CEdge> longEdge(new vc::CEdge(interior, a.get(), b.get()));
    vc::CRefPtr<vc::CEdge> back(new vc::CEdge({{200000, -50000}}, a.get(), b.get()));
    vc::CRefPtr<CVector_Areas> simple(
        new CVector_Areas({longEdge.get(), back.get()}, {1, 2}, {}, nullptr, AreaSettings(log)));
    ASSERT_EQ(simple->Faces().size(), 1u);
    const auto entries = AreaEntries(*simple->Faces()[0]);
    // The long edge has positions 0 to 40001, and the last is left to the next edge. Of the other
    // 40001 the first entry takes 32767 and the second, starting at index 32767, takes 7234. Two
    // more from the backward edge make the 40003 positions checked below.
    EXPECT_EQ(entries, (std::vector<Entry>{{longEdge.get(), 0, 32767}, {longEdge.get(), 32767, 40001 - 32767},
                                           {back.get(), 2, -2}}));
    EXPECT_EQ(s57test::FacePositions(*simple->Faces()[0]).size(), 40003u);
    // Full construction of the same ring: runs no longer than 32767 either.
    vc::CRefPtr<CVector_Areas> full(new CVector_Areas({longEdge.get(), back.get()}, {1, 2}, AreaSettings(log)));
    ASSERT_EQ(full->Faces().size(), 1u);
    for (const auto& r : full->Faces()[0]->Runs())
        EXPECT_LE(r.AbsCount(), 32767);
    EXPECT_TRUE(log.lines.empty());
}

TEST(VectorAreas, DumpOfFacesAndEntries)
{
    AreaRings rings;
    const auto square = rings.AddRing(kSquare);
    s57test::CRecordingLogger log;
    vc::CRefPtr<CVector_Areas> areas(
        new CVector_Areas(square, std::vector<uint8_t>(4, 1), rings.ById(), nullptr, AreaSettings(log)));
    std::wostringstream out;
    areas->Dump(out, 0, 0x8C);
    const std::wstring text = out.str();
    // The listing of an edge stops at its bulge, as the corner that ends it belongs to the next
    // edge's run.
    const std::wstring head = L"Face 1\n BoundingCylRect " + areas->Faces()[0]->BoundingRect().ToText() +
                              L"\n ReferenceCount 1\n Edge 1, Direction Forwards\n"
                              L"  From  0.1000000 N   0.0000000 E to  0.1050000 N   0.0500000 E\n"
                              L"    0.1000000 N   0.0000000 E\n"
                              L"    0.1050000 N   0.0500000 E\n"
                              L" Edge 2, Direction Forwards\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.find(L" Edge 4, Direction Forwards\n"), std::wstring::npos);
    std::wostringstream none;
    // Bit 0x04 alone prints nothing for areas, while an edge does print with it.
    areas->Dump(none, 0, 0x04);
    EXPECT_EQ(none.str(), L"");
}

namespace {

// Cell edges (with their own nodes) for the archive: the outer square and a
// hole, each edge with one interior point.
struct ArchivedAreaCell {
    std::vector<vc::CRefPtr<s57::CVector_Point>> nodes;
    std::vector<vc::CRefPtr<s57::CVector_Edge>> edges;

    void AddRing(const std::vector<pvc::CGeoPos>& corners, int32_t bulge)
    {
        // A second ring is appended behind the first, so node indexes need this offset. Without it
        // the closing edge would end at the first ring's node.
        const size_t first = nodes.size();
        for (const auto& c : corners)
            nodes.emplace_back(new s57::CVector_Point(c));
        // The interior point is the middle of the side, moved by bulge in both directions. The
        // hole's first side, from (400000, 400000) to (400000, 600000) with bulge 100, gets
        // (400100, 500100).
        for (size_t i = 0; i < corners.size(); ++i) {
            const auto& a = corners[i];
            const auto& b = corners[(i + 1) % corners.size()];
            edges.emplace_back(new s57::CVector_Edge({{(a.lat + b.lat) / 2 + bulge, (a.lon + b.lon) / 2 + bulge}},
                                                     nodes[first + i].get(),
                                                     nodes[first + (i + 1) % corners.size()].get()));
        }
    }
};

std::vector<uint8_t> ArchiveAreaCell(const std::vector<s57::CVector_Edge*>& edges,
                                     const std::vector<const CVector_Areas*>& holders)
{
    plat::mfc::CMemoryArchiveStream out;
    {
        plat::mfc::CArchive ar(out, plat::mfc::CArchive::store);
        // Edges go in before the areas, and the test reads them in the same order. Nodes are not
        // written by themselves; they come along with the edges that refer to them.
        for (const auto* e : edges)
            ar.WriteObject(e);
        for (const auto* a : holders)
            ar.WriteObject(a);
        // Closed before the bytes are taken, so that everything written has reached the stream.
        ar.Close();
    }
    return out.Bytes();
}

} // namespace

TEST(VectorAreas, ArchivedOnceForTwoHoldersAndReadBackAsStored)
{
    ArchivedAreaCell cell;
    cell.AddRing(kSquare, 1000);
    cell.AddRing({{4 * kSide / 10, 4 * kSide / 10}, {4 * kSide / 10, 6 * kSide / 10}, {6 * kSide / 10, 6 * kSide / 10},
                  {6 * kSide / 10, 4 * kSide / 10}},
                 100);
    std::vector<vc::CEdge*> edges;
    std::vector<s57::CVector_Edge*> cellEdges;
    for (const auto& e : cell.edges) {
        edges.push_back(e.get());
        cellEdges.push_back(e.get());
    }
    s57test::CRecordingLogger log;
    auto* areas = new CVector_Areas(edges, std::vector<uint8_t>(edges.size(), 1), AreaSettings(log, false, kSide / 3));
    areas->AddRef();
    areas->AddRef(); // two features hold it
    ASSERT_NE(areas->AddedPointsEdge(), nullptr);
    // The same object is passed twice, as two features sharing it would write it.
    const auto bytes = ArchiveAreaCell(cellEdges, {areas, areas});

    plat::mfc::CMemoryArchiveStream in(bytes);
    plat::mfc::CArchive ar(in, plat::mfc::CArchive::load);
    std::vector<s57::CVector_Edge*> edgesBack(cell.edges.size());
    for (auto& e : edgesBack)
        ar >> e;
    CVector_Areas* first = nullptr;
    CVector_Areas* second = nullptr;
    ar >> first >> second;
    ASSERT_NE(first, nullptr);
    // The second write stored a reference to the first, so both reads give one object, with the
    // count of 2 it was stored with.
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->RefCount(), 2);
    EXPECT_EQ(first->Bounds(), areas->Bounds());
    ASSERT_EQ(first->Faces().size(), areas->Faces().size());
    for (size_t f = 0; f < areas->Faces().size(); ++f) {
        const auto& want = areas->Faces()[f]->Runs();
        const auto& got = first->Faces()[f]->Runs();
        EXPECT_EQ(first->Faces()[f]->RefCount(), 1);
        EXPECT_EQ(first->Faces()[f]->BoundingRect(), areas->Faces()[f]->BoundingRect());
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i].start, want[i].start);
            EXPECT_EQ(got[i].count, want[i].count);
            // Edges were read in the order they were written, so the index of an original edge
            // also finds its loaded twin. A run whose edge is not in the cell must use the
            // added-points edge.
            const auto at = std::find_if(cell.edges.begin(), cell.edges.end(),
                                         [&](const auto& e) { return e.get() == want[i].edge; });
            if (at != cell.edges.end())
                EXPECT_EQ(got[i].edge, edgesBack[static_cast<size_t>(at - cell.edges.begin())]);
            else
                EXPECT_EQ(want[i].edge, areas->AddedPointsEdge());
        }
        EXPECT_EQ(s57test::FacePositions(*first->Faces()[f]), s57test::FacePositions(*areas->Faces()[f]));
    }
    // Written again from what was read: the same bytes.
    EXPECT_EQ(ArchiveAreaCell(edgesBack, {first, second}), bytes);

    // What was read is released by its holders: the areas by the two
    // features (its faces then release their edges), the edges by the cell,
    // the nodes by the cell's point array. The counts are set from those
    // holders, as a cell file's load sets them: the stored count of the
    // added-points edge includes the building object's own hold on it,
    // which a read object does not have.
    std::vector<s57::CVector_Point*> nodesBack;
    for (auto* o : ar.LoadedObjects())
        if (auto* p = dynamic_cast<s57::CVector_Point*>(o))
            nodesBack.push_back(p);
    EXPECT_EQ(nodesBack.size(), cell.nodes.size() + 1); // and the added-points node
    // first and second are the same pointer, listed twice on purpose: each listing stands for one
    // hold, which gives the count of 2 below.
    std::vector<const plat::mfc::CObject*> holders{first, second};
    holders.insert(holders.end(), edgesBack.begin(), edgesBack.end());
    // The added-points node is left out, as the cell does not hold it. This relies on
    // LoadedObjects keeping the reading order: the edges bring in the cell's nodes before the
    // areas bring in that one.
    holders.insert(holders.end(), nodesBack.begin(), nodesBack.begin() + static_cast<ptrdiff_t>(cell.nodes.size()));
    s57::SetLoadedReferenceCounts(ar.LoadedObjects(), holders);
    EXPECT_EQ(first->RefCount(), 2);
    first->Release();
    first->Release();
    for (auto* e : edgesBack)
        e->Release();
    for (size_t i = 0; i < cell.nodes.size(); ++i)
        nodesBack[i]->Release();
    areas->Release();
    areas->Release();
}

TEST(VectorAreas, ForgedCountsEndAtTheEndOfTheData)
{
    struct Row {
        plat::mfc::CObject* object;
        size_t countFromEnd; // where the count sits, counted from the end
        size_t cut;          // bytes dropped at the end
    };
    auto* areas = new CVector_Areas();
    auto* face = new s57::CVector_Area();
    // In an empty CVector_Areas sixteen bytes follow the count. They are cut off, so that in both
    // rows the data ends right behind the forged count.
    const Row rows[] = {{areas, 16 + 4, 16}, {face, 4, 0}};
    for (const auto& r : rows) {
        plat::mfc::CMemoryArchiveStream out;
        {
            plat::mfc::CArchive ar(out, plat::mfc::CArchive::store);
            ar.WriteObject(r.object);
            ar.Close();
        }
        std::vector<uint8_t> bytes = out.Bytes();
        ASSERT_GT(bytes.size(), r.countFromEnd);
        for (const uint8_t b : {0x00, 0x00, 0x00, 0x00})
            EXPECT_EQ(bytes[bytes.size() - r.countFromEnd], b);
        // Low byte first, ff ff ff 7f makes 0x7fffffff, the largest positive 32-bit count.
        for (size_t i = 0; i < 4; ++i)
            bytes[bytes.size() - r.countFromEnd + i] = i == 3 ? 0x7f : 0xff;
        // Cut after the overwrite, since countFromEnd is measured from the full length.
        bytes.resize(bytes.size() - r.cut);
        plat::mfc::CMemoryArchiveStream in(bytes);
        plat::mfc::CArchive ar(in, plat::mfc::CArchive::load);
        try {
            ar.ReadObject();
            ADD_FAILURE();
        } catch (const plat::mfc::CArchiveException& e) {
            EXPECT_EQ(e.m_cause, plat::mfc::CArchiveException::endOfFile);
        }
        // The object was created and listed before its reading failed, so the test has to delete
        // it.
        ASSERT_EQ(ar.LoadedObjects().size(), 1u);
        delete ar.LoadedObjects()[0];
        delete r.object;
    }
}
