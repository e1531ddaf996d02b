// A topology edge: a start node, the interior positions in order and an end
// node (possibly the start node again), with a bounding rectangle computed
// on first use from the segments taken the short way round, so an edge
// across the 180th meridian gets a rectangle whose east border lies below
// its west border. Position index 0 is the start node, 1..n the interior
// positions and n+1 the end node; the iterators step through that index
// space cyclically. S-57 edge vectors and VPF edges derive from it.
#pragma once

#include <vc/Node.h>
#include <vc/ReferenceCount.h>

#include <pvc/GeoPos.h>
#include <pvc/GeoRect.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <vector>

namespace vc {

class CEdge : public CReferenceCount<CEdge> {
public:
    class CPositionIterator;

    // Reads an edge's positions in place, cheaply enough for the hot loops
    // (face locate, derivation): at most count positions, the first at the
    // index, stepping cyclically; a missing node gives an undefined position
    // and an index outside 0..n+1 yields nothing. The edge must outlive the
    // walk and keep its positions while it lasts.
    class CPositionWalk {
    public:
        // Yields nothing.
        CPositionWalk() = default;
        // All n+2 positions: start node to end node forwards, end node to
        // start node backwards.
        CPositionWalk(const CEdge& edge, bool forwards)
            : CPositionWalk(edge, forwards ? 0 : edge.PositionCount() - 1, edge.PositionCount(), forwards)
        {
        }
        CPositionWalk(const CEdge& edge, int startIndex, int count, bool forwards)
            : m_edge(&edge), m_interior(edge.m_interior.data()), m_size(edge.PositionCount()), m_index(startIndex),
              m_step(forwards ? 1 : m_size - 1),
              // Runs come from cell files: a start outside the edge yields
              // nothing rather than a read outside it.
              m_remaining(startIndex >= 0 && startIndex < m_size ? count : 0)
        {
        }

        // Gives the next position; false once the count is used up.
        bool Next(pvc::CGeoPos& position)
        {
            if (m_remaining <= 0)
                return false;
            --m_remaining;
            // Nodes are read when reached: many walks stop after one step.
            if (m_index == 0)
                position = NodePosition(m_edge->m_start);
            else if (m_index == m_size - 1)
                position = NodePosition(m_edge->m_end);
            else
                position = m_interior[m_index - 1];
            // Backwards steps n+1 forwards: one compare wraps either way.
            m_index += m_step;
            if (m_index >= m_size)
                m_index -= m_size;
            return true;
        }

        // Calls f(position) with each position left until f answers true;
        // answers whether it did. Interior stretches go in a plain loop,
        // without the node checks of Next; f is called from one place only,
        // so that it is inlined.
        template <class F>
        bool Until(F&& f)
        {
            while (m_remaining > 0) {
                // A node is a stretch of one, read from a copy.
                pvc::CGeoPos node;
                const pvc::CGeoPos* from = &node;
                int j = 0, step = 0, k = 1;
                const int index = m_index, last = m_size - 1;
                if (index == 0 || index == last) {
                    Next(node);
                } else {
                    // With interior positions the step tells the direction
                    // (one position back is n+1 >= 2 forwards).
                    from = m_interior;
                    j = index - 1;
                    step = m_step == 1 ? 1 : -1;
                    k = std::min(m_remaining, step == 1 ? last - index : index);
                    m_remaining -= k;
                    m_index = index + step * k;
                }
                for (int i = 0; i < k; ++i, j += step)
                    if (f(from[j])) {
                        // The stretch's unread positions go back to the walk.
                        const int unread = k - i - 1;
                        m_remaining += unread;
                        m_index -= step * unread;
                        return true;
                    }
            }
            return false;
        }

        // Calls f(position) with each position left.
        template <class F>
        void ForEach(F&& f)
        {
            Until([&f](const pvc::CGeoPos& position) {
                f(position);
                return false;
            });
        }

    private:
        friend class CPositionIterator;

        static pvc::CGeoPos NodePosition(const CNode* node) { return node ? node->Position() : pvc::CGeoPos(); }

        const CEdge* m_edge = nullptr;
        const pvc::CGeoPos* m_interior = nullptr;
        int32_t m_size = 0;
        int32_t m_index = 0; // of the position the next step gives
        int32_t m_step = 1;
        int32_t m_remaining = 0;
    };

    // Walks positions of an edge, as CPositionWalk does, keeping the current
    // one. The state code says where the iterator stands; its sign is the
    // direction (positive forwards):
    //   4 before the start node, 3 at it, 6 before an interior position,
    //   2 at one, 5 before the end node, 1 at it; the negative codes the
    //   same backwards (-4 before the start node, -1 at it, -3 at the end
    //   node, ...); 0 for a start outside the edge, or reset. Exhausted, it
    //   stays at the last position.
    class CPositionIterator {
    public:
        CPositionIterator() = default;
        // All n+2 positions: start node to end node forwards, end node to
        // start node backwards.
        CPositionIterator(const CEdge& edge, bool forwards)
            : m_walk(edge, forwards), m_initialCount(edge.PositionCount()), m_forwards(forwards)
        {
        }
        // At most count positions, the first at the index, stepping
        // cyclically. An index outside 0..n+1 yields nothing.
        CPositionIterator(const CEdge& edge, int startIndex, int count, bool forwards)
            : m_walk(edge, startIndex, count, forwards), m_initialCount(count), m_forwards(forwards)
        {
        }

        void Reset() { *this = CPositionIterator(); }
        bool Next() { return m_walk.Next(m_position); }
        // The current position; undefined before the first successful step.
        pvc::CGeoPos Position() const { return m_position; }

        int State() const;
        int InitialCount() const { return m_initialCount; }
        const CEdge* Edge() const { return m_walk.m_edge; }

    private:
        CPositionWalk m_walk;
        pvc::CGeoPos m_position;
        int32_t m_initialCount = 0;
        bool m_forwards = true;
    };
    using CPointIterator = CPositionIterator;

    // The same, holding a reference on the edge for its own lifetime.
    class CHoldingPositionIterator : public CPositionIterator {
    public:
        CHoldingPositionIterator(CEdge& edge, bool forwards) : CPositionIterator(edge, forwards), m_hold(&edge) {}

    private:
        CRefPtr<CEdge> m_hold;
    };

    // No nodes, no positions, empty rectangle (filled later, e.g. from an archive).
    CEdge() = default;
    // Takes over the interior positions and a reference on each node (both
    // non-null). A non-empty rectangle is kept as given; with computeNow an
    // empty one is computed at once.
    CEdge(std::vector<pvc::CGeoPos> interior, CNode* start, CNode* end, const pvc::CGeoRect& rect = {},
          bool computeNow = false);
    CEdge(CNode* start, CNode* end, const pvc::CGeoRect& rect = {});
    ~CEdge() override;

    CNode* StartNode() const { return m_start; }
    CNode* EndNode() const { return m_end; }
    const std::vector<pvc::CGeoPos>& InteriorPositions() const { return m_interior; }
    // Replaces the interior positions (builders that read them after the
    // nodes). A rectangle computed from the old positions is dropped; one
    // given at construction stays.
    void SetInteriorPositions(std::vector<pvc::CGeoPos> interior);
    // Keeps only the interior positions at these indices (ascending, each
    // below the count), in place: the storage stays, so whichever thread
    // thins an edge frees nothing another thread made. A rectangle computed
    // from the old positions is dropped; one given at construction stays.
    void KeepInteriorPositions(const std::vector<int32_t>& kept);

    // n+2, the nodes included.
    int PositionCount() const { return static_cast<int>(m_interior.size()) + 2; }
    // Position by index 0..n+1 (undefined outside, or for a missing node).
    pvc::CGeoPos PositionAt(int index) const;

    // The node object is the start or the end node.
    bool HasEndNode(const CNode* node) const { return node != nullptr && (node == m_start || node == m_end); }

    // Cached; empty for an edge without nodes.
    const pvc::CGeoRect& BoundingRect() const;

    // Clears points and appends every meeting point of a segment of edge
    // with a segment of other, in the order of edge's segments.
    static void IntersectionPoints(const CEdge& edge, std::vector<pvc::CGeoPos>& points, const CEdge& other);
    // Whether a segment of one run properly crosses a segment of the other.
    static bool RunsIntersect(const CEdge& a, int startA, int countA, bool forwardsA, const CEdge& b, int startB,
                              int countB, bool forwardsB);
    // The rectangles meet and some pair of segments meets (a touch counts).
    bool Intersects(const CEdge& other) const;

    // "From <start> to <end>", "BoundingCylRect <rect>", then one line per
    // position, indented by one more blank.
    virtual std::wostream& Dump(std::wostream& out, int indent) const;

protected:
    // For derived edges that find their nodes one by one or load them from
    // an archive: the nodes are taken as they are (no reference is added;
    // the destructor releases what is set), the rectangle as stored.
    void SetNodesWithoutReference(CNode* start, CNode* end)
    {
        m_start = start;
        m_end = end;
    }
    // For a derived edge finishing its positions: hands over the interior
    // positions (the edge is left without them until it sets them again).
    std::vector<pvc::CGeoPos> TakeInteriorPositions() { return std::move(m_interior); }
    void SetStoredBoundingRect(const pvc::CGeoRect& rect)
    {
        m_rect = rect;
        m_rectGiven = !rect.IsEmpty();
    }

private:
    CNode* m_start = nullptr;
    std::vector<pvc::CGeoPos> m_interior;
    CNode* m_end = nullptr;
    mutable pvc::CGeoRect m_rect;
    bool m_rectGiven = false;
};

// The crossings of two edges (CEdge::IntersectionPoints).
inline void EdgeCrossings(const CEdge& edge, std::vector<pvc::CGeoPos>& points, const CEdge& other)
{
    CEdge::IntersectionPoints(edge, points, other);
}

} // namespace vc
