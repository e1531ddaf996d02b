/*
 * Keeps a line of positions between two reference-counted nodes and tests it against other edges.
 * Positions are numbered 0 for the start node, 1..n for the interior and n + 1 for the end node.
 * The bounding rectangle is computed on first use and cached, an empty one meaning not yet known;
 * replacing or thinning the interior empties it again unless the caller supplied it. The
 * intersection tests compare rectangles first, then walk the segments of one edge and, for each
 * that survives, those of the other.
 */
#include <vc/Edge.h>

#include "RectBounds.h"

#include <vc/SegmentPredicates.h>

#include "EdgeWalk.h"

#include <string>
#include <utility>

namespace vc {

using pvc::CGeoPos;
using pvc::CGeoRect;

// Both nodes must be non-null: each gets a reference here that the destructor gives back. A
// non-empty rect counts as supplied by the caller and survives later changes of the interior.
CEdge::CEdge(std::vector<CGeoPos> interior, CNode* start, CNode* end, const CGeoRect& rect, bool computeNow)
    : m_start(start), m_interior(std::move(interior)), m_end(end), m_rect(rect), m_rectGiven(!rect.IsEmpty())
{
    m_start->AddRef();
    m_end->AddRef();
    if (computeNow)
        BoundingRect();
}

CEdge::CEdge(CNode* start, CNode* end, const CGeoRect& rect) : CEdge(std::vector<CGeoPos>(), start, end, rect, false)
{
}

CEdge::~CEdge()
{
    if (m_start)
        m_start->Release();
    if (m_end)
        m_end->Release();
}

void CEdge::SetInteriorPositions(std::vector<CGeoPos> interior)
{
    m_interior = std::move(interior);
    if (!m_rectGiven)
        m_rect.SetEmpty();
}

// The indices in kept must be ascending and distinct: {0, 3, 4} out of five moves positions 3 and
// 4 to places 1 and 2 and cuts off the rest.
void CEdge::KeepInteriorPositions(const std::vector<int32_t>& kept)
{
    if (kept.size() == m_interior.size())
        return; // every one kept
    // Each kept index is at or after its new place: copying forwards reads
    // nothing already overwritten.
    for (size_t i = 0; i < kept.size(); ++i)
        m_interior[i] = m_interior[static_cast<size_t>(kept[i])];
    m_interior.resize(kept.size());
    if (!m_rectGiven)
        m_rect.SetEmpty();
}

CGeoPos CEdge::PositionAt(int index) const
{
    const int n = static_cast<int>(m_interior.size());
    if (index == 0)
        return m_start ? m_start->Position() : CGeoPos();
    if (index == n + 1)
        return m_end ? m_end->Position() : CGeoPos();
    if (index >= 1 && index <= n)
        return m_interior[static_cast<size_t>(index - 1)];
    return CGeoPos();
}

// Fills the cache although const. Without both nodes it returns the rectangle as it stands;
// otherwise it unites the rectangles of the segments rather than of the single positions.
const CGeoRect& CEdge::BoundingRect() const
{
    if (!m_rect.IsEmpty() || !m_start || !m_end)
        return m_rect;
    CPositionWalk walk(*this, true);
    CGeoPos previous;
    walk.Next(previous);
    CGeoRect rect;
    walk.ForEach([&](const CGeoPos& current) {
        rect = BoundsUnion(rect, CGeoRect::FromCorners(previous, current));
        previous = current;
    });
    m_rect = rect;
    return m_rect;
}

// ---------------------------------------------------------------------------
// Position iterator

int CEdge::CPositionIterator::State() const
{
    const int size = m_walk.m_size;
    const int next = m_walk.m_index;
    if (next < 0 || next >= size)
        return 0;
    const int sign = m_forwards ? 1 : -1;
    // Nothing has been given yet: 4, 5 or 6 says that the walk is about to begin at the start
    // node, at the end node or in the interior, negated when it runs backwards.
    if (m_walk.m_remaining == m_initialCount)
        return sign * (next == 0 ? 4 : next == size - 1 ? 5 : 6);
    // The index of the position given last, one step back.
    int at = m_forwards ? next - 1 : next + 1;
    // The index wraps round: on an edge of 5 positions a forward walk whose next index is 0 gave
    // index 4 last, so the answer is 1.
    if (at < 0)
        at = size - 1;
    else if (at >= size)
        at = 0;
    // In size, 3 marks the end that the walking direction leads away from and 1 the end it leads
    // to; the sign gives the direction.
    if (at == 0)
        return m_forwards ? 3 : -1;
    if (at == size - 1)
        return m_forwards ? 1 : -3;
    return 2 * sign;
}

// ---------------------------------------------------------------------------
// Segment walks


void CEdge::IntersectionPoints(const CEdge& edge, std::vector<CGeoPos>& points, const CEdge& other)
{
    points.clear();
    const CGeoRect& otherRect = other.BoundingRect();
    if (!edge.BoundingRect().Intersects(otherRect))
        return;
    detail::WalkSegments(CPositionWalk(edge, true), [&](const CGeoPos& a, const CGeoPos& b) {
        if (!CGeoRect::FromCorners(a, b).Intersects(otherRect))
            return false;
        detail::WalkSegments(CPositionWalk(other, true), [&](const CGeoPos& c, const CGeoPos& d) {
            CGeoPos found;
            if (SegmentIntersectionWrapped(found, a, b, c, d))
                points.push_back(found);
            // Answering false keeps both walks going, so every crossing is collected instead of
            // just the first.
            return false;
        });
        return false;
    });
}

bool CEdge::RunsIntersect(const CEdge& a, int startA, int countA, bool forwardsA, const CEdge& b, int startB,
                          int countB, bool forwardsB)
{
    const CGeoRect& rectB = b.BoundingRect();
    if (!a.BoundingRect().Intersects(rectB))
        return false;
    return detail::WalkSegments(CPositionWalk(a, startA, countA, forwardsA), [&](const CGeoPos& p1, const CGeoPos& p2) {
        if (!CGeoRect::FromCorners(p1, p2).Intersects(rectB))
            return false;
        return detail::WalkSegments(CPositionWalk(b, startB, countB, forwardsB),
                                [&](const CGeoPos& p3, const CGeoPos& p4) {
                                    // The last argument selects the stricter test here, while
                                    // Intersects passes false and so also accepts the contacts
                                    // which that test rejects.
                                    return SegmentsIntersectWrapped(p1, p2, p3, p4, true);
                                });
    });
}

bool CEdge::Intersects(const CEdge& other) const
{
    const CGeoRect& otherRect = other.BoundingRect();
    if (!BoundingRect().Intersects(otherRect))
        return false;
    return detail::WalkSegments(CPositionWalk(*this, true), [&](const CGeoPos& p1, const CGeoPos& p2) {
        if (!CGeoRect::FromCorners(p1, p2).Intersects(otherRect))
            return false;
        return detail::WalkSegments(CPositionWalk(other, true), [&](const CGeoPos& p3, const CGeoPos& p4) {
            return SegmentsIntersectWrapped(p1, p2, p3, p4, false);
        });
    });
}

std::wostream& CEdge::Dump(std::wostream& out, int indent) const
{
    const std::wstring pad(static_cast<size_t>(indent > 0 ? indent : 0), L' ');
    out << pad << L"From " << PositionAt(0).ToText() << L" to " << PositionAt(PositionCount() - 1).ToText() << L"\n";
    out << pad << L"BoundingCylRect " << BoundingRect().ToText() << L"\n";
    CPositionIterator it(*this, true);
    while (it.Next())
        out << pad << L' ' << it.Position().ToText() << L"\n";
    return out;
}

} // namespace vc
