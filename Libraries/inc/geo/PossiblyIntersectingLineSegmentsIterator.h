// The candidate crossing edge pairs of two closed chains of arc points: every
// pair of edges whose bounding rectangles may meet, found by trying all
// pairs (small chains), by pairs of edge groups of about sqrt(n) edges
// (medium), or by a spatial index over the smaller chain (large). Pairs are
// chosen by rectangles only; the caller tests the arcs exactly.
#pragma once

#include <geo/SpatialIndex.h>
#include <pvc/GeoRect.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace geo {

// Specialised by each area kind: the bounding rectangle of the arc from one
// arc point to the next.
template <class P>
struct SArcPointTraits;

// One edge of the indexed chain, with its rectangle computed once. The start and end pointers lead
// into the caller's points, so that vector must neither reallocate nor die while the segment is in
// use.
template <class P>
struct SPossiblyIntersectingLineSegmentsIterator_LineSegment {
    const P* start = nullptr;
    const P* end = nullptr;
    pvc::CGeoRect rect;
};

// Holds only addresses of both point vectors and both closing points, so all four must outlive the
// iterator unchanged; a temporary closing point would dangle. Call Next before reading a pair: the
// accessors are valid only after it has returned true.
template <class P>
class SPossiblyIntersectingLineSegmentsIterator {
public:
    using Segment = SPossiblyIntersectingLineSegmentsIterator_LineSegment<P>;
    using Index7 = CSpatialIndex<Segment, 7, 8, CSpatialIndexNullConstraint>;
    using Index12 = CSpatialIndex<Segment, 12, 8, CSpatialIndexNullConstraint>;

    // A run of consecutive edges, first included and end excluded, under the union of their
    // rectangles.
    struct SSegmentGroup {
        pvc::CGeoRect rect;
        int32_t first = 0;
        int32_t end = 0;
    };

    // requested 0 chooses by the edge counts; 1 to 6 force a strategy.
    SPossiblyIntersectingLineSegmentsIterator(const std::vector<P>& pointsA, const P& closingA,
                                              const std::vector<P>& pointsB, const P& closingB, int requested = 0)
        : m_pointsA(&pointsA), m_closingA(&closingA), m_pointsB(&pointsB), m_closingB(&closingB)
    {
        const int nA = CountA(), nB = CountB();
        m_strategy = requested;
        if (m_strategy < 1 || m_strategy > 6) {
            // Multiplied as double because the product can overflow int: 50000 by 50000 edges
            // gives 2.5e9 pairs.
            const double pairs = static_cast<double>(nA) * nB;
            if (pairs <= 16.0) {
                m_strategy = 1;
            } else if (pairs <= 100000.0) {
                m_strategy = 2;
            } else {
                // The smaller chain is indexed and the larger one supplies the queries; equal
                // counts index B. With 300 edges in A and 5000 in B there are 1.5 million pairs,
                // and 300 is below 2000, so strategy 5 puts A into the 7-level index.
                const bool deep = std::min(nA, nB) >= 2000;
                if (nA < nB)
                    m_strategy = deep ? 6 : 5;
                else
                    m_strategy = deep ? 4 : 3;
            }
        }
        switch (m_strategy) {
        case 2:
            BuildGroups(m_groupsA, pointsA, closingA);
            BuildGroups(m_groupsB, pointsB, closingB);
            // A chain of fewer than 3 edges yields at most one group, so grouping would exclude
            // nothing. The fallback also covers an empty chain, for which NextGroups would read a
            // group 0 that does not exist.
            if (m_groupsA.size() < 2 || m_groupsB.size() < 2)
                m_strategy = 1;
            break;
        case 3:
        case 4:
            BuildIndex(pointsB, closingB);
            break;
        case 5:
        case 6:
            BuildIndex(pointsA, closingA);
            break;
        default:
            break;
        }
    }

    int Strategy() const { return m_strategy; }
    // Levels of the index built (0 when none).
    int IndexLevels() const { return m_index7 ? 7 : m_index12 ? 12 : 0; }
    const Index7* GetIndex7() const { return m_index7.get(); }
    const Index12* GetIndex12() const { return m_index12.get(); }

    // The order of the pairs depends on the strategy: trying all pairs keeps A's edges ascending,
    // groups jump back and forth within A, and an index over A delivers the pairs by B's edge.
    // Callers must not rely on one order.
    bool Next()
    {
        switch (m_strategy) {
        case 1:
            return NextAll();
        case 2:
            return NextGroups();
        case 3:
        case 4:
            return NextIndexed(true);
        default:
            return NextIndexed(false);
        }
    }

    int IndexA() const { return m_indexA; }
    int IndexB() const { return m_indexB; }
    const P& StartA() const { return (*m_pointsA)[m_indexA]; }
    const P& EndA() const { return EndOf(*m_pointsA, *m_closingA, m_indexA); }
    const P& StartB() const { return (*m_pointsB)[m_indexB]; }
    const P& EndB() const { return EndOf(*m_pointsB, *m_closingB, m_indexB); }

private:
    int CountA() const { return static_cast<int>(m_pointsA->size()); }
    int CountB() const { return static_cast<int>(m_pointsB->size()); }

    // A chain of n points has n edges. With 4 points, edge 3 runs from points[3] to the closing
    // point, which is not stored in the vector.
    static const P& EndOf(const std::vector<P>& points, const P& closing, int k)
    {
        return static_cast<size_t>(k) + 1 < points.size() ? points[k + 1] : closing;
    }

    static pvc::CGeoRect EdgeRect(const std::vector<P>& points, const P& closing, int k)
    {
        return SArcPointTraits<P>::ArcRect(points[k], EndOf(points, closing, k));
    }

    static void BuildGroups(std::vector<SSegmentGroup>& groups, const std::vector<P>& points, const P& closing)
    {
        const int n = static_cast<int>(points.size());
        // Rounding down after adding 1 keeps g above sqrt(n), so there are never more than g
        // groups and the reserve suffices. For n = 10, g is 4 and the groups hold 4, 4 and 2
        // edges.
        const int g = static_cast<int>(std::sqrt(static_cast<double>(n)) + 1.0);
        groups.reserve(g);
        for (int k = 0; k < n; ++k) {
            if (k % g == 0)
                groups.push_back({pvc::CGeoRect(), k, k});
            SSegmentGroup& group = groups.back();
            group.rect = group.rect.Union(EdgeRect(points, closing, k));
            group.end = k + 1;
        }
    }

    void BuildIndex(const std::vector<P>& points, const P& closing)
    {
        const int n = static_cast<int>(points.size());
        m_segments.reserve(n);
        pvc::CGeoRect all;
        for (int k = 0; k < n; ++k) {
            // All segments are stored before the first Insert, because the index keeps their
            // addresses and needs the union of all rectangles when it is constructed. Adding to
            // m_segments later could invalidate those addresses.
            m_segments.push_back({&points[k], &EndOf(points, closing, k), EdgeRect(points, closing, k)});
            all = all.Union(m_segments.back().rect);
        }
        if (m_strategy == 3 || m_strategy == 5) {
            m_index7 = std::make_unique<Index7>(all);
            for (const Segment& s : m_segments)
                m_index7->Insert(&s);
        } else {
            m_index12 = std::make_unique<Index12>(all);
            for (const Segment& s : m_segments)
                m_index12->Insert(&s);
        }
    }

    bool NextAll()
    {
        if (CountA() == 0 || CountB() == 0)
            return false;
        // An index of -1 marks an iteration that has not begun; the first call delivers pair (0,
        // 0) instead of advancing.
        if (m_indexA < 0) {
            m_indexA = m_indexB = 0;
            return true;
        }
        if (m_indexA >= CountA())
            return false;
        if (++m_indexB >= CountB()) {
            m_indexB = 0;
            if (++m_indexA >= CountA())
                return false;
        }
        return true;
    }

    bool NextGroups()
    {
        // The first pair of groups is handed out without comparing rectangles; this costs only
        // extra candidates. Later group pairs must intersect.
        if (m_indexA < 0) {
            m_groupA = m_groupB = 0;
            m_indexA = m_groupsA[0].first;
            m_indexB = m_groupsB[0].first;
            return true;
        }
        if (m_groupA >= static_cast<int>(m_groupsA.size()))
            return false;
        // Inside a group pair B's edge runs fastest, and every combination is delivered without
        // testing the single edges' rectangles.
        if (++m_indexB < m_groupsB[m_groupB].end)
            return true;
        if (++m_indexA < m_groupsA[m_groupA].end) {
            m_indexB = m_groupsB[m_groupB].first;
            return true;
        }
        for (;;) {
            while (++m_groupB < static_cast<int>(m_groupsB.size())) {
                if (m_groupsB[m_groupB].rect.Intersects(m_groupsA[m_groupA].rect)) {
                    m_indexA = m_groupsA[m_groupA].first;
                    m_indexB = m_groupsB[m_groupB].first;
                    return true;
                }
            }
            if (++m_groupA >= static_cast<int>(m_groupsA.size()))
                return false;
            // The loop increments before it tests, so -1 makes the next group of A start at B's
            // group 0.
            m_groupB = -1;
        }
    }

    // indexOverB: the index holds B and A's edges are the queries.
    bool NextIndexed(bool indexOverB)
    {
        // The references let one body serve both directions: query walks the chain without an
        // index, while found receives the edge reported by the index.
        int& query = indexOverB ? m_indexA : m_indexB;
        int& found = indexOverB ? m_indexB : m_indexA;
        const std::vector<P>& queryPoints = indexOverB ? *m_pointsA : *m_pointsB;
        const P& queryClosing = indexOverB ? *m_closingA : *m_closingB;
        const int queryCount = static_cast<int>(queryPoints.size());
        for (;;) {
            if (m_started && IteratorNext()) {
                // The index returns a pointer into m_segments, which holds the edges in chain
                // order, so the distance from its start is the edge number.
                found = static_cast<int>(IteratorItem() - m_segments.data());
                return true;
            }
            if (query + 1 >= queryCount) {
                // Parking query at the count keeps further calls returning false, since the
                // exhausted index iterator yields nothing more.
                query = queryCount;
                return false;
            }
            ++query;
            const pvc::CGeoRect q = EdgeRect(queryPoints, queryClosing, query);
            if (m_index7)
                m_iterator7.Start(*m_index7, q, CSpatialIndexNullConstraint());
            else
                m_iterator12.Start(*m_index12, q, CSpatialIndexNullConstraint());
            m_started = true;
        }
    }

    // BuildIndex creates exactly one of the two indexes, so a null m_index7 means that the
    // 12-level one is in use.
    bool IteratorNext() { return m_index7 ? m_iterator7.Next() : m_iterator12.Next(); }
    const Segment* IteratorItem() const { return m_index7 ? m_iterator7.Item() : m_iterator12.Item(); }

    int m_strategy = 1;
    const std::vector<P>* m_pointsA;
    const P* m_closingA;
    int m_indexA = -1;
    int m_groupA = 0;
    std::vector<SSegmentGroup> m_groupsA;
    const std::vector<P>* m_pointsB;
    const P* m_closingB;
    int m_indexB = -1;
    int m_groupB = 0;
    std::vector<SSegmentGroup> m_groupsB;
    std::vector<Segment> m_segments;
    std::unique_ptr<Index7> m_index7;
    typename Index7::CIterator m_iterator7;
    std::unique_ptr<Index12> m_index12;
    typename Index12::CIterator m_iterator12;
    bool m_started = false;
};

} // namespace geo
