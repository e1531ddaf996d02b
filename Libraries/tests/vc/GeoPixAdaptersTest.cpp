/*
 * Feeds small hand-made edges to the edge and face adapters and reads back the positions they hand
 * out. CreateVertexEnumerator tests visibility against the given rectangles, returns null on a
 * miss, and otherwise returns a record with an enumerator and an upper bound for its positions.
 * DrainEnumerator empties that enumerator for the comparison. Both tests call
 * CreateVertexEnumerator again on the same adapter, because a repeated call has to start over.
 */
#include "TopologyTestSupport.h"

#include <vc/GeoPix_Edge_Line.h>
#include <vc/GeoPix_Face_Area.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using pvc::CGeoPos;
using pvc::CGeoRect;
using vc::CRefPtr;
using vctest::Deg;
using vctest::MakeEdge;

template <class Enumerator>
std::vector<CGeoPos> DrainEnumerator(Enumerator* e)
{
    std::vector<CGeoPos> out;
    CGeoPos p;
    while (e->Next(p))
        out.push_back(p);
    // At the end p still holds the last position given, or its initial value if there was none.
    // One more call must return false and leave it untouched.
    const CGeoPos kept = p;
    EXPECT_FALSE(e->Next(p));
    EXPECT_EQ(p, kept) << "the output is left alone at the end";
    return out;
}

TEST(GeoPixAdapters, EdgeLine)
{
    CRefPtr<vc::CEdge> plain = MakeEdge({Deg(0, 0), Deg(1, 1)});
    CRefPtr<vc::CEdge> longer = MakeEdge({Deg(0, 0), Deg(0, 1), Deg(1, 1), Deg(1, 2)});
    const CGeoRect near = CGeoRect::FromCorners(Deg(2, 2), Deg(-1, -1));
    const CGeoRect far = CGeoRect::FromCorners(Deg(20, 20), Deg(21, 21));

    vc::CGeoPix_Edge_Line outside(*plain);
    EXPECT_EQ(outside.CreateVertexEnumerator(far), nullptr);
    EXPECT_EQ(outside.Enumerator().Iterator(), nullptr) << "no iterator for an invisible edge";

    vc::CGeoPix_Edge_Line line(*plain);
    geo::CVectorChartLine::SVertexEnumeration* result = line.CreateVertexEnumerator(near);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->nMaxPositions, 2);
    EXPECT_EQ(DrainEnumerator(result->pEnumerator), (std::vector<CGeoPos>{Deg(0, 0), Deg(1, 1)}));

    // The second argument false walks the edge from its last position to its first.
    vc::CGeoPix_Edge_Line backwards(*longer, false);
    result = backwards.CreateVertexEnumerator(near);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->nMaxPositions, 4);
    CGeoPos first;
    // Taking one position here leaves the enumeration half used, so the later call has something
    // to rewind.
    ASSERT_TRUE(result->pEnumerator->Next(first));
    EXPECT_EQ(first, Deg(1, 2));
    // A second call starts again at the first position; a miss keeps the
    // enumeration as it was.
    EXPECT_EQ(backwards.CreateVertexEnumerator(far), nullptr);
    result = backwards.CreateVertexEnumerator(near);
    EXPECT_EQ(DrainEnumerator(result->pEnumerator), (std::vector<CGeoPos>{Deg(1, 2), Deg(1, 1), Deg(0, 1), Deg(0, 0)}));
}

TEST(GeoPixAdapters, FaceArea)
{
    // A square face of three runs; the east run has interior positions, the
    // south run gives one position.
    CRefPtr<vc::CEdge> west = MakeEdge({Deg(0, 0), Deg(10, 0), Deg(10, 10)});
    CRefPtr<vc::CEdge> east = MakeEdge({Deg(10, 10), Deg(7, 10), Deg(3, 10), Deg(0, 10)});
    CRefPtr<vc::CEdge> south = MakeEdge({Deg(0, 10), Deg(0, 0)});
    CRefPtr<vc::CFace> face(new vc::CFace());
    // A run of n steps gives its first n positions and leaves the end to the next run, which
    // starts there. So 2 + 3 + 1 = 6 positions go round the square without a repeated corner.
    face->AddRun(*west, 0, 2);
    face->AddRun(*east, 0, 3);
    face->AddRun(*south, 0, 1);
    const CGeoRect westSide = CGeoRect::FromCorners(Deg(-1, -1), Deg(11, 2));

    struct Row {
        const char* why;
        CGeoRect extent, clip, widened;
        bool visible;
        bool covers;
        std::vector<CGeoPos> positions;
    };
    // A run that misses the widened rectangle is cut to the first and last of its own positions:
    // the east run gives (10, 10) and (3, 10) and drops (7, 10), which leaves 5 positions instead
    // of 6.
    const std::vector<Row> rows = {
        {"outside the clip rectangle", westSide, CGeoRect::FromCorners(Deg(20, 20), Deg(21, 21)), westSide, false,
         false, {}},
        {"the east run away from the widened rectangle: its chord", westSide, westSide, westSide, true, false,
         {Deg(0, 0), Deg(10, 0), Deg(10, 10), Deg(3, 10), Deg(0, 10)}},
        {"everything near", westSide, westSide, CGeoRect::WholeWorld(), true, false,
         {Deg(0, 0), Deg(10, 0), Deg(10, 10), Deg(7, 10), Deg(3, 10), Deg(0, 10)}},
        {"a view inside the face", CGeoRect::FromCorners(Deg(4, 4), Deg(5, 5)),
         CGeoRect::FromCorners(Deg(4, 4), Deg(5, 5)), CGeoRect::FromCorners(Deg(3.5, 3.5), Deg(5.5, 5.5)), true, true,
         {Deg(0, 0), Deg(10, 0), Deg(10, 10), Deg(3, 10), Deg(0, 10)}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        vc::CGeoPix_Face_Area area(*face);
        geo::CVectorChartArea::SVertexEnumeration* result = area.CreateVertexEnumerator(r.extent, r.clip, r.widened);
        if (!r.visible) {
            EXPECT_EQ(result, nullptr);
            EXPECT_EQ(area.Enumerator().Iterator(), nullptr);
            continue;
        }
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->bCoversView, r.covers);
        // An upper bound and not the exact number: the rows with a chord give 5.
        EXPECT_EQ(result->nMaxPositions, 6) << "the sum of the absolute run counts, chords or not";
        EXPECT_EQ(DrainEnumerator(result->pEnumerator), r.positions);
        result = area.CreateVertexEnumerator(r.extent, r.clip, r.widened);
        EXPECT_EQ(DrainEnumerator(result->pEnumerator), r.positions) << "a second call starts again";
    }
}

} // namespace
