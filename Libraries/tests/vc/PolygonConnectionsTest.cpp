// The cut searches of the grid splitting against a plain search over every
// pair: the valid cut of least (weighted) squared distance, ties to the
// earlier pair in the visiting order, on real depth areas with holes.
#include "PolygonTestSupport.h"

#include <vc/Polygon.h>
#include <vc/SegmentIndex.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

namespace {

using vc::CPolygon;

// The index is held by pointer because it can only be built once the polygon has its rings and
// bounds. Its entries are vertex numbers of this polygon, so the two belong together.
struct SConnectionsCase {
    CPolygon polygon;
    std::unique_ptr<vc::CSegmentIndex> index;
};

// The smallest real areas with at least `rings` rings, oriented and with
// their ring edges indexed as the splitting has them.
std::vector<const vctest::SArea*> ConnectionAreas(size_t count)
{
    // Only areas with at least three rings qualify, meaning an outer ring and two or more holes.
    // The pointers refer into the list handed out by Us4md81mAreas, which has to outlive them.
    std::vector<const vctest::SArea*> areas;
    for (const vctest::SArea& a : vctest::Us4md81mAreas())
        if (a.rings.size() >= 3)
            areas.push_back(&a);
    // Sorting by total vertex count keeps the plain search affordable, as it looks at every pair
    // and its work grows with the square of that number.
    std::sort(areas.begin(), areas.end(), [](const vctest::SArea* x, const vctest::SArea* y) {
        size_t nx = 0, ny = 0;
        for (const auto& r : x->rings)
            nx += r.size();
        for (const auto& r : y->rings)
            ny += r.size();
        return nx < ny;
    });
    // Fewer areas than asked for are accepted here; the tests guard against too few through their
    // counts of comparisons.
    areas.resize(std::min(areas.size(), count));
    return areas;
}

// The steps depend on each other: the rings are added, then oriented, and only then are their
// edges indexed, because the index stores vertex numbers and coordinates as they stand at that
// moment.
void PrepareCase(SConnectionsCase& c, const vctest::SArea& area)
{
    vctest::AddArea(c.polygon, area.rings);
    c.polygon.OrientRings();
    c.index = std::make_unique<vc::CSegmentIndex>(c.polygon.RelBounds(), static_cast<int>(c.polygon.Vertices().size()));
    for (const CPolygon::CRingSpan& span : c.polygon.Rings())
        for (int v = span.first; v < span.first + span.count; ++v) {
            // Taking the previous vertex in the ring also yields the closing edge: at the first
            // vertex, prev is the last one of the same ring.
            const int prev = c.polygon.PrevInRing(v);
            c.index->Insert(prev, v, c.polygon.Vertices()[static_cast<size_t>(prev)].Relative(),
                            c.polygon.Vertices()[static_cast<size_t>(v)].Relative());
        }
}

// Candidates sorted by (distance, place in the visiting order), the first
// valid one.
std::pair<int, int> FirstValid(std::vector<std::tuple<double, size_t, int, int>>& pairs, const CPolygon& polygon,
                               const vc::CSegmentIndex& index)
{
    // Tuples compare by distance first and then by place. Places are unique within a search, so
    // the vertex numbers never decide. The caller's vector is sorted in place, and -1, -1 means
    // that no candidate was a valid cut.
    std::sort(pairs.begin(), pairs.end());
    for (const auto& [d, place, a, b] : pairs)
        if (polygon.IsValidCut(a, b, index))
            return {a, b};
    return {-1, -1};
}

// Rebuilds the expected answer for one component: every vertex inside it is paired with every
// vertex outside, each pair with its place in the visiting order. The place matters only for equal
// distances, but there it must follow the block order of the real search exactly, or the two would
// pick different cuts of the same length.
std::pair<int, int> PlainComponentConnection(const CPolygon& polygon, const std::vector<int>& ringLabels,
                                             const vc::CSegmentIndex& index, int label)
{
    std::vector<int32_t> in, out;
    for (size_t s = 0; s < polygon.Rings().size(); ++s)
        for (int v = polygon.Rings()[s].first; v < polygon.Rings()[s].first + polygon.Rings()[s].count; ++v)
            (ringLabels[s] == label ? in : out).push_back(v);
    // Shuffle must give the same order for the same list on each call; otherwise the places
    // recorded here would not be comparable with those of the search under test.
    CPolygon::Shuffle(in);
    CPolygon::Shuffle(out);
    // Blocks of 64 from both lists: block pair (B, B), then (0..B-1, B),
    // then (B, 0..B-1), for B = 0, 1, ...
    std::vector<std::tuple<double, size_t, int, int>> pairs;
    size_t place = 0;
    const auto visit = [&](size_t i0, size_t i1, size_t j0, size_t j1) {
        for (size_t i = i0; i < i1; ++i)
            for (size_t j = j0; j < j1; ++j)
                pairs.emplace_back(polygon.DistanceSquared(in[i], out[j]), place++, in[i], out[j]);
    };
    const size_t ni = in.size(), no = out.size();
    // With 100 inner and 70 outer vertices, the first round visits 64 x 64 pairs. The second
    // visits 36 x 6, then 64 x 6, then 36 x 64, which makes 7000 = 100 x 70 in total with none
    // repeated. The extra 64 in the limit only adds a round whose ranges are empty once both lists
    // are used up.
    for (size_t base = 0; base < std::max(ni, no) + 64; base += 64) {
        const size_t i0 = std::min(ni, base), i1 = std::min(ni, base + 64);
        const size_t j0 = std::min(no, base), j1 = std::min(no, base + 64);
        visit(i0, i1, j0, j1);
        visit(0, i0, j0, j1);
        if (j0 > 0)
            visit(i0, i1, 0, j0);
    }
    return FirstValid(pairs, polygon, index);
}

// Rebuilds the expected answer for a single vertex p: candidates are the vertices with another
// label, and a neighbour n, if given, narrows them down.
std::pair<int, int> PlainNearestConnection(const CPolygon& polygon, const std::vector<int>& labels,
                                           const vc::CSegmentIndex& index, int p, int n)
{
    std::vector<int> candidates;
    for (size_t v = 0; v < polygon.Vertices().size(); ++v)
        if (labels[v] != labels[static_cast<size_t>(p)])
            candidates.push_back(static_cast<int>(v));
    const size_t k = candidates.size();
    // 0, then the largest power of two below k, then the halves between.
    std::vector<size_t> order{0};
    size_t d = 1;
    while (d * 2 <= k)
        d *= 2;
    // For k = 6 the step starts at 4 and the order grows as 0, 4, then 2, then 1, 5, 3, so each
    // index appears once. The length is frozen in `before`, since the loop appends to the list it
    // reads.
    for (; d >= 1; d /= 2)
        for (size_t q = 0, before = order.size(); q < before; ++q)
            if (order[q] + d < k)
                order.push_back(order[q] + d);
    const auto weighted = [&](int a, int b) {
        const CPolygon::CVertex& x = polygon.Vertices()[static_cast<size_t>(a)];
        const CPolygon::CVertex& y = polygon.Vertices()[static_cast<size_t>(b)];
        const bool singles = polygon.RingSizeOf(a) == 1 && polygon.RingSizeOf(b) == 1;
        // The factor 0.25 on a squared distance halves the distance itself. It applies when both
        // rings are single points on a common latitude or longitude: 10 units apart count as 25
        // instead of 100.
        return polygon.DistanceSquared(a, b) * ((x.relLat == y.relLat || x.relLon == y.relLon) && singles ? 0.25 : 1);
    };
    std::vector<std::tuple<double, size_t, int, int>> pairs;
    // The order holds a 0 even when there are no candidates, so the test of k keeps the loop from
    // reading an empty list.
    for (size_t place = 0; place < order.size() && k > 0; ++place) {
        const int h = candidates[order[place]];
        const double f = weighted(p, h);
        // With a neighbour given, a candidate counts only if it is at least as near to p as to n;
        // equal distances stay in.
        if (n == -1 || f <= weighted(n, h))
            pairs.emplace_back(f, place, p, h);
    }
    return FirstValid(pairs, polygon, index);
}

TEST(PolygonConnectionsTest, ComponentConnectionIsTheShortestValidCutOfThePlainSearch)
{
    int compared = 0, found = 0;
    for (const vctest::SArea* area : ConnectionAreas(4)) {
        SConnectionsCase c;
        PrepareCase(c, *area);
        const size_t rings = c.polygon.Rings().size();
        // Each ring alone, then the holes joined two by two as the
        // splitting's components grow.
        std::vector<std::vector<int>> labelings(2, std::vector<int>(rings));
        for (size_t s = 0; s < rings; ++s) {
            labelings[0][s] = static_cast<int>(s);
            // Rings 1 and 2 get label 1, rings 3 and 4 get label 3, and so on, while the outer
            // ring keeps 0. The label is the lowest ring number in its pair.
            labelings[1][s] = s == 0 ? 0 : static_cast<int>((s + 1) / 2 * 2 - 1);
        }
        for (const std::vector<int>& labels : labelings) {
            for (size_t s = 1; s < rings; ++s) {
                // Searching only from the ring whose number is its label handles each component
                // once.
                if (labels[s] != static_cast<int>(s))
                    continue;
                const auto got = c.polygon.FindComponentConnection(labels, *c.index, labels[s]);
                EXPECT_EQ(got, PlainComponentConnection(c.polygon, labels, *c.index, labels[s]))
                    << area->objectClass << " " << area->rcid << " ring " << s;
                ++compared;
                found += got.first != -1;
            }
        }
    }
    EXPECT_GT(compared, 10);
    // Without this, both searches could agree on -1 throughout and the test would still pass.
    EXPECT_GT(found, 10);
}

// A lattice of square holes in a square, every side finely divided: from
// each hole many pairs lie at one least distance, so the visiting order
// alone picks the cut, with more than one block of 64 on either side.
TEST(PolygonConnectionsTest, ComponentConnectionBreaksDistanceTiesAsThePlainSearch)
{
    // Each side leaves out its end corner, which the next side begins with, so no vertex is
    // doubled. A hole of side 100 and step 5 gets 4 x 20 = 80 vertices, more than one block of 64,
    // and the outer ring gets 320.
    const auto square = [](int32_t lat, int32_t lon, int32_t side, int32_t step) {
        std::vector<pvc::CGeoPos> ring;
        for (int32_t k = 0; k < side; k += step)
            ring.emplace_back(lat, lon + k);
        for (int32_t k = 0; k < side; k += step)
            ring.emplace_back(lat + k, lon + side);
        for (int32_t k = 0; k < side; k += step)
            ring.emplace_back(lat + side, lon + side - k);
        for (int32_t k = 0; k < side; k += step)
            ring.emplace_back(lat + side - k, lon);
        return ring;
    };
    std::vector<std::vector<pvc::CGeoPos>> rings{square(0, 0, 800, 10)};
    // The holes start at 100, 350 and 600, which leaves 100 units to the outer square and 150
    // between neighbours. Facing sides have vertices on common coordinates, and this produces the
    // many equal distances.
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t col = 0; col < 3; ++col)
            rings.push_back(square(100 + 250 * row, 100 + 250 * col, 100, 5));
    SConnectionsCase c;
    vctest::SArea area;
    area.rings = rings;
    PrepareCase(c, area);
    const size_t count = c.polygon.Rings().size();
    ASSERT_EQ(count, 10u);
    std::vector<std::vector<int>> labelings(2, std::vector<int>(count));
    for (size_t s = 0; s < count; ++s) {
        labelings[0][s] = static_cast<int>(s);
        labelings[1][s] = s == 0 ? 0 : static_cast<int>((s + 1) / 2 * 2 - 1);
    }
    int found = 0;
    for (const std::vector<int>& labels : labelings)
        for (size_t s = 1; s < count; ++s) {
            if (labels[s] != static_cast<int>(s))
                continue;
            const auto got = c.polygon.FindComponentConnection(labels, *c.index, labels[s]);
            EXPECT_EQ(got, PlainComponentConnection(c.polygon, labels, *c.index, labels[s])) << "ring " << s;
            found += got.first != -1;
        }
    // Nine holes searched alone, then five components: four pairs and ring 9 by itself. Each has
    // to find a cut.
    EXPECT_EQ(found, 9 + 5);
}

TEST(PolygonConnectionsTest, NearestConnectionIsTheNearestValidCutOfThePlainSearch)
{
    int compared = 0, found = 0;
    for (const vctest::SArea* area : ConnectionAreas(3)) {
        SConnectionsCase c;
        PrepareCase(c, *area);
        // Labels by ring: every vertex of another ring is a candidate.
        std::vector<int> labels(c.polygon.Vertices().size());
        for (size_t v = 0; v < labels.size(); ++v)
            labels[v] = c.polygon.Vertices()[v].ring;
        for (size_t s = 1; s < c.polygon.Rings().size(); ++s) {
            const CPolygon::CRingSpan& span = c.polygon.Rings()[s];
            // The first vertex and one halfway round stand for the ring, so cuts are sought from
            // different sides of it.
            for (int p : {span.first, span.first + span.count / 2}) {
                // The three cases are no neighbour, the next vertex of the same ring, and vertex
                // 0, which may lie far from p and then leaves many candidates in.
                for (int n : {-1, c.polygon.NextInRing(p), 0}) {
                    const auto got = c.polygon.FindNearestConnection(labels, *c.index, p, n);
                    EXPECT_EQ(got, PlainNearestConnection(c.polygon, labels, *c.index, p, n))
                        << area->objectClass << " " << area->rcid << " vertex " << p << " beside " << n;
                    ++compared;
                    found += got.first != -1;
                }
            }
        }
    }
    EXPECT_GT(compared, 10);
    EXPECT_GT(found, 5);
}

} // namespace
