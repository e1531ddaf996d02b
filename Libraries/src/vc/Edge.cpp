#include <vc/Edge.h>

#include "RectBounds.h"

#include <vc/SegmentPredicates.h>

#include "EdgeWalk.h"

#include <string>
#include <utility>

namespace vc {

using pvc::CGeoPos;
using pvc::CGeoRect;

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

const CGeoRect& CEdge::BoundingRect() const
{
    if (!m_rect.IsEmpty() || !m_start || !m_end)
        return m_rect;
    CPositionIterator it(*this, true);
    it.Next();
    CGeoPos previous = it.Position();
    CGeoRect rect;
    while (it.Next()) {
        const CGeoPos current = it.Position();
        rect = BoundsUnion(rect, CGeoRect::FromCorners(previous, current));
        previous = current;
    }
    m_rect = rect;
    return m_rect;
}

// ---------------------------------------------------------------------------
// Position iterator

CEdge::CPositionIterator::CPositionIterator(const CEdge& edge, bool forwards)
    : m_edge(&edge), m_state(forwards ? 4 : -5), m_initialCount(edge.PositionCount()),
      m_remaining(edge.PositionCount())
{
}

CEdge::CPositionIterator::CPositionIterator(const CEdge& edge, int startIndex, int count, bool forwards)
    : m_edge(&edge), m_initialCount(count), m_remaining(count)
{
    const int n = static_cast<int>(edge.m_interior.size());
    const int sign = forwards ? 1 : -1;
    if (startIndex == 0) {
        m_state = 4 * sign;
    } else if (startIndex == n + 1) {
        m_state = 5 * sign;
    } else if (startIndex >= 1 && startIndex <= n) {
        m_state = 6 * sign;
        m_current = &edge.m_interior[static_cast<size_t>(startIndex - 1)];
    } else {
        // Runs come from cell files and VPF tables: a start outside the edge
        // yields nothing rather than reading outside it.
        m_state = 0;
    }
}

bool CEdge::CPositionIterator::Next()
{
    if (m_remaining <= 0) {
        m_remaining = -1;
        return false;
    }
    --m_remaining;
    if (!m_edge)
        return false;
    const std::vector<CGeoPos>& interior = m_edge->m_interior;
    const CGeoPos* first = interior.empty() ? nullptr : interior.data();
    const CGeoPos* last = interior.empty() ? nullptr : interior.data() + interior.size() - 1;
    switch (m_state) {
    case 4:
        m_state = 3;
        return true;
    case 3:
        if (first) {
            m_current = first;
            m_state = 2;
        } else {
            m_state = 1;
        }
        return true;
    case 6:
        m_state = 2;
        return true;
    case 2:
        if (m_current != last)
            ++m_current;
        else
            m_state = 1;
        return true;
    case 5:
    case 1:
        m_state = m_state == 5 ? 1 : 3;
        return true;
    case -4:
        m_state = -1;
        return true;
    case -1:
    case -5:
        m_state = -3;
        return true;
    case -6:
        m_state = -2;
        return true;
    case -2:
        if (m_current != first)
            --m_current;
        else
            m_state = -1;
        return true;
    case -3:
        if (last) {
            m_current = last;
            m_state = -2;
        } else {
            m_state = -1;
        }
        return true;
    default:
        return false;
    }
}

CGeoPos CEdge::CPositionIterator::Position() const
{
    if (!m_edge)
        return CGeoPos();
    switch (m_state) {
    case 3:
    case -1:
        return m_edge->m_start ? m_edge->m_start->Position() : CGeoPos();
    case 1:
    case -3:
        return m_edge->m_end ? m_edge->m_end->Position() : CGeoPos();
    case 2:
    case -2:
        return *m_current;
    default:
        return CGeoPos();
    }
}

// ---------------------------------------------------------------------------
// Segment walks


void CEdge::IntersectionPoints(const CEdge& edge, std::vector<CGeoPos>& points, const CEdge& other)
{
    points.clear();
    const CGeoRect& otherRect = other.BoundingRect();
    if (!edge.BoundingRect().Intersects(otherRect))
        return;
    detail::WalkSegments(CPositionIterator(edge, true), [&](const CGeoPos& a, const CGeoPos& b) {
        if (!CGeoRect::FromCorners(a, b).Intersects(otherRect))
            return false;
        detail::WalkSegments(CPositionIterator(other, true), [&](const CGeoPos& c, const CGeoPos& d) {
            CGeoPos found;
            if (SegmentIntersectionWrapped(found, a, b, c, d))
                points.push_back(found);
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
    return detail::WalkSegments(CPositionIterator(a, startA, countA, forwardsA), [&](const CGeoPos& p1, const CGeoPos& p2) {
        if (!CGeoRect::FromCorners(p1, p2).Intersects(rectB))
            return false;
        return detail::WalkSegments(CPositionIterator(b, startB, countB, forwardsB),
                                [&](const CGeoPos& p3, const CGeoPos& p4) {
                                    return SegmentsIntersectWrapped(p1, p2, p3, p4, true);
                                });
    });
}

bool CEdge::Intersects(const CEdge& other) const
{
    const CGeoRect& otherRect = other.BoundingRect();
    if (!BoundingRect().Intersects(otherRect))
        return false;
    return detail::WalkSegments(CPositionIterator(*this, true), [&](const CGeoPos& p1, const CGeoPos& p2) {
        if (!CGeoRect::FromCorners(p1, p2).Intersects(otherRect))
            return false;
        return detail::WalkSegments(CPositionIterator(other, true), [&](const CGeoPos& p3, const CGeoPos& p4) {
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
