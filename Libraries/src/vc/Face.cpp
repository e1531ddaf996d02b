/*
 * Describes a face as a closed outline made of runs over shared edges, and answers where a point
 * lies and whether faces or edges meet it. A run names an edge, a start index and a signed count,
 * negative for backwards, and steps cyclically over the edge's positions. The edge iterator yields
 * runs, and the position iterator builds on it to yield the outline's positions, shortening runs
 * that miss a rectangle of interest. Locate, the overlap tests and the intersection points work on
 * these walks, closing the outline from the last position to the first. Runs should be added
 * before the bounding rectangle is first asked for, because a non-empty cached one is kept.
 */
#include <vc/Face.h>

#include "RectBounds.h"

#include <vc/SegmentPredicates.h>

#include "EdgeWalk.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace vc {

using pvc::CGeoPos;
using pvc::CGeoRect;

namespace {

// The second remainder brings negative values into 0..n-1, where % alone keeps the sign: -1 with n
// = 5 gives 4. n must be positive.
int FaceModulo(int value, int n) { return ((value % n) + n) % n; }

// Whether index lies in the cyclic range of a run on an edge of n positions.
bool FaceRunHolds(const CFace::CEdgeRun& run, int index, int n)
{
    const int c = run.AbsCount();
    if (c >= n)
        return true;
    // The offset counts steps from the start in the run's own direction. With n = 5, a forward run
    // of 4 from index 3 covers 3, 4, 0, 1: index 1 has offset 3 and is held, index 2 has offset 4
    // and is not.
    const int offset = run.Forwards() ? FaceModulo(index - run.start, n) : FaceModulo(run.start - index, n);
    return offset < c;
}

CEdge::CPositionWalk FaceWholeRun(const CFace::CEdgeRun& run)
{
    return CEdge::CPositionWalk(*run.edge, run.start, run.AbsCount(), run.Forwards());
}

// Whether a segment certainly misses a ray that runs along no more than the
// longitudes lo..hi without crossing the 180th meridian: the segment does not
// cross it either and lies beside those longitudes (the wrapped segment test
// would find them apart).
bool FaceSegmentBesideRay(const CGeoPos& a, const CGeoPos& b, int32_t lo, int32_t hi)
{
    // The comparisons are strict, so a segment that just touches lo or hi still goes to the full
    // test.
    return !SegmentCrossesAntimeridian(a, b) && (std::max(a.lon, b.lon) < lo || std::min(a.lon, b.lon) > hi);
}

} // namespace

int CFace::CEdgeRun::LastIndex() const
{
    if (!edge)
        return start;
    const int n = edge->PositionCount();
    // A backward count is negative, hence the + 1: start 1, count -3 and n = 5 visit 1, 0, 4, and
    // 1 - 3 + 1 = -1 wraps to 4.
    return Forwards() ? FaceModulo(int{start} + count - 1, n) : FaceModulo(int{start} + count + 1, n);
}

// Gives back one reference per run, not per distinct edge, matching what AddRun and AddRuns take.
CFace::~CFace()
{
    for (CEdgeRun& run : m_runs)
        if (run.edge)
            run.edge->Release();
}

void CFace::AddRun(CEdge& edge, uint16_t start, int16_t count)
{
    edge.AddRef();
    m_runs.push_back(CEdgeRun{&edge, start, count});
}

// Every run must have an edge here. The references are taken before the vector is moved from, and
// an empty face simply takes over the caller's buffer.
void CFace::AddRuns(std::vector<CEdgeRun>&& runs)
{
    for (const CEdgeRun& run : runs)
        run.edge->AddRef();
    if (m_runs.empty())
        m_runs = std::move(runs);
    else
        m_runs.insert(m_runs.end(), runs.begin(), runs.end());
}

const CGeoRect& CFace::BoundingRect() const
{
    if (!m_rect.IsEmpty())
        return m_rect;
    m_rect = RunsBoundingRect(m_runs);
    return m_rect;
}

CGeoRect CFace::RunsBoundingRect(const std::vector<CEdgeRun>& runs)
{
    // The plain bounds of the runs' positions, read straight from the
    // edges (a run steps cyclically over its edge's n positions; more than
    // n repeat them): when they lie within less than half a turn of
    // longitude, inside -180..180 degrees, growing a rectangle position by
    // position keeps it plain all the way, so these are its bounds.
    int32_t north = INT32_MIN, south = INT32_MAX, east = INT32_MIN, west = INT32_MAX;
    bool any = false;
    for (const CEdgeRun& run : runs) {
        // Passes over runs without an edge and edges whose rectangle is empty, since those have no
        // usable positions.
        if (!run.edge || !run.edge->BoundingRect().Intersects(CGeoRect::WholeWorld()))
            continue;
        const CEdge& edge = *run.edge;
        const int n = edge.PositionCount(), count = std::min(run.AbsCount(), n);
        if (int{run.start} >= n || count <= 0)
            continue;
        any = true;
        CEdge::CPositionWalk walk(edge, run.start, count, run.Forwards());
        // Stepped rather than by stretches: cheaper for these mostly short runs.
        for (CGeoPos p; walk.Next(p);) {
            north = std::max(north, p.lat);
            south = std::min(south, p.lat);
            east = std::max(east, p.lon);
            west = std::min(west, p.lon);
        }
    }
    if (!any)
        return CGeoRect();
    // The difference is taken in 64 bits because two 32-bit longitudes can lie further apart than
    // 32 bits hold. Positions at 179 and -179 degrees differ by 358, so they fail this test and go
    // on to the position-by-position union below.
    if (west >= -pvc::Units180 && east <= pvc::Units180 && int64_t{east} - west < pvc::Units180)
        return CGeoRect(north, south, east, west);

    CGeoRect rect;
    for (const CEdgeRun& run : runs) {
        if (!run.edge || !run.edge->BoundingRect().Intersects(CGeoRect::WholeWorld()))
            continue;
        FaceWholeRun(run).ForEach([&rect](const CGeoPos& p) { rect = BoundsUnionPos(rect, p); });
    }
    return rect;
}

// ---------------------------------------------------------------------------
// Iterators

CFace::CEdgeIterator::CEdgeIterator(const CFace& face, bool forwards, const CGeoRect& rect)
    : m_forwards(forwards), m_face(&face), m_rect(rect)
{
}

// The first call lands on the first run, or on the last when going backwards. Past the end the
// pointer becomes null and further calls keep answering false. It points into the face's vector,
// so no runs may be added during the iteration.
bool CFace::CEdgeIterator::Step()
{
    const std::vector<CEdgeRun>& runs = m_face->m_runs;
    if (runs.empty())
        return false;
    if (m_beforeFirst) {
        m_beforeFirst = false;
        m_run = m_forwards ? runs.data() : runs.data() + runs.size() - 1;
        return true;
    }
    if (!m_run)
        return false;
    if (m_forwards)
        m_run = m_run == runs.data() + runs.size() - 1 ? nullptr : m_run + 1;
    else
        m_run = m_run == runs.data() ? nullptr : m_run - 1;
    return m_run != nullptr;
}

bool CFace::CEdgeIterator::NextIntersecting()
{
    while (Step())
        if (m_run->edge && m_run->edge->BoundingRect().Intersects(m_rect))
            return true;
    return false;
}

CFace::CPositionIterator::CPositionIterator(const CFace& face, bool forwards, const CGeoRect& rect)
    : m_forwards(forwards), m_runs(face, forwards, rect)
{
}

// Continues the run in hand, then looks for the next run that has something to give. A run whose
// edge misses the rectangle yields just its two end positions, which keeps the outline joined up
// without walking the whole edge.
bool CFace::CPositionIterator::Next()
{
    if (m_edgeIterator.InitialCount() != 0) {
        if (m_lastPending) {
            m_lastPending = false;
            const CEdgeRun& run = m_runs.Run();
            // The second half of a shortened run: its other end, given by a fresh iterator of one
            // position. Going backwards, that end is the run's start.
            m_edgeIterator = CEdge::CPositionIterator(*run.edge, m_forwards ? run.LastIndex() : run.start, 1, true);
            if (m_edgeIterator.Next())
                return true;
        } else if (m_edgeIterator.Next()) {
            return true;
        }
    }
    while (m_runs.Step()) {
        const CEdgeRun& run = m_runs.Run();
        // An edge without nodes has no rectangle and nothing to give.
        if (!run.edge || run.edge->BoundingRect().IsEmpty() || run.AbsCount() == 0)
            continue;
        // Backwards the face is walked in reverse: each run from its last
        // position to its first.
        const int first = m_forwards ? run.start : run.LastIndex();
        if (!run.edge->BoundingRect().Intersects(m_runs.m_rect)) {
            m_edgeIterator = CEdge::CPositionIterator(*run.edge, first, 1, true);
            if (m_edgeIterator.Next()) {
                // In a run of one position both ends are the same, so nothing is left to give.
                m_lastPending = run.AbsCount() > 1;
                return true;
            }
            continue;
        }
        // Two reversals cancel: a backward run in a backward walk of the face steps through the
        // edge's indices upwards.
        m_edgeIterator = CEdge::CPositionIterator(*run.edge, first, run.AbsCount(), m_forwards == run.Forwards());
        if (m_edgeIterator.Next())
            return true;
    }
    // With no iterator loaded, a later call goes straight to Step, which keeps answering false.
    m_edgeIterator.Reset();
    return false;
}

// Counts every run in full, also those that Next shortens to their ends, so this can exceed the
// number of positions given. The sum is cached, with 0 meaning not counted yet.
int CFace::CPositionIterator::PositionCount()
{
    if (m_positionCount == 0)
        for (const CEdgeRun& run : m_runs.m_face->m_runs)
            m_positionCount += run.AbsCount();
    return m_positionCount;
}

// ---------------------------------------------------------------------------
// Point location and overlap

int CFace::Locate(const CFace& face, const CGeoPos& pos)
{
    // Answers 0 for outside, 1 for on the boundary and 2 for inside, by counting how often a ray
    // from the point to a pole crosses the outline: an odd count means inside.
    const CGeoRect& rect = face.BoundingRect();
    if (!rect.Contains(pos))
        return 0;
    // A ray to the pole the face cannot reach, one unit off the point's
    // meridian so that it rarely runs along a boundary segment.
    const CGeoPos rayEnd(rect.latN == pvc::Units90 ? -pvc::Units90 : pvc::Units90,
                         pos.lon <= 0 ? pos.lon + 1 : pos.lon - 1);
    const CGeoRect rayRect = CGeoRect::FromCorners(rayEnd, pos).Inflated(1, 1, pvc::UnitsPerDegree);
    // The ray is one unit wide and, its end a unit nearer the prime meridian,
    // never crosses the 180th: most segments lie beside it.
    const int32_t rayLo = std::min(rayEnd.lon, pos.lon), rayHi = std::max(rayEnd.lon, pos.lon);

    int crossings = 0;
    bool haveFirst = false;
    CGeoPos first, previous;
    for (const CEdgeRun& run : face.m_runs) {
        if (!run.edge || run.edge->BoundingRect().IsEmpty())
            continue;
        // An edge away from the ray needs just the segment that joins its run to the previous one;
        // the loop then skips to the run's last position, where the next joining segment begins.
        const bool near = run.edge->BoundingRect().Intersects(rayRect);
        CEdge::CPositionWalk positions = FaceWholeRun(run);
        for (CGeoPos current; positions.Next(current);) {
            if (current == pos)
                return 1;
            if (!haveFirst) {
                first = current;
                haveFirst = true;
            } else if (!FaceSegmentBesideRay(previous, current, rayLo, rayHi) &&
                       SegmentsIntersectWrapped(previous, current, rayEnd, pos, false)) {
                // The ray ends at the point itself, so a hit that the stricter test rejects is
                // taken as the point lying on this segment.
                if (!SegmentsIntersectWrapped(previous, current, rayEnd, pos, true))
                    return 1;
                ++crossings;
            }
            if (!near) {
                // The rest of the run cannot meet the ray.
                previous = run.edge->PositionAt(run.LastIndex());
                break;
            }
            previous = current;
        }
    }
    if (!haveFirst)
        return 0;
    // The closing segment from the last position to the first is not part of the loop. If the ray
    // crosses it, the parity flips: an even count so far becomes odd and means inside.
    if (SegmentsIntersectWrapped(previous, first, rayEnd, pos, false)) {
        if (!SegmentsIntersectWrapped(previous, first, rayEnd, pos, true))
            return 1;
        return crossings % 2 == 0 ? 2 : 0;
    }
    return crossings % 2 == 1 ? 2 : 0;
}

// Tells whether two runs share a position of the same edge, walked in the same direction. One
// common index is enough, but runs of opposite direction or of fewer than two positions do not
// count.
bool CFace::RunsOverlap(const CEdgeIterator& a, const CEdgeIterator& b)
{
    const CEdgeRun& x = a.Run();
    const CEdgeRun& y = b.Run();
    if (!x.edge || x.edge != y.edge || x.Forwards() != y.Forwards() || x.AbsCount() < 2 || y.AbsCount() < 2)
        return false;
    const int n = x.edge->PositionCount();
    const int step = x.Forwards() ? 1 : -1;
    // More than n steps would only repeat indices already looked at.
    const int len = x.AbsCount() < n ? x.AbsCount() : n;
    for (int k = 0; k < len; ++k)
        if (FaceRunHolds(y, FaceModulo(x.start + step * k, n), n))
            return true;
    return false;
}

// Tries the cheap proofs first: rectangles apart, then a position of one face strictly inside the
// other, in both directions. Faces can still cross like the bars of a plus sign, with no position
// of either inside the other, so the runs are compared pairwise at the end.
bool CFace::Intersects(const CFace& a, const CFace& b)
{
    if (&a == &b)
        return true;
    const CGeoRect& ra = a.BoundingRect();
    const CGeoRect& rb = b.BoundingRect();
    if (!ra.Intersects(rb))
        return false;
    for (int pass = 0; pass < 2; ++pass) {
        const CFace& one = pass == 0 ? a : b;
        const CFace& other = pass == 0 ? b : a;
        CPositionIterator it(one, true, other.BoundingRect());
        // Only 2 counts, so a position lying just on the other face's boundary does not make the
        // faces intersect.
        while (it.Next())
            if (Locate(other, it.Position()) == 2)
                return true;
    }
    CEdgeIterator ia(a, true, rb);
    while (ia.NextIntersecting()) {
        CEdgeIterator ib(b, true, ra);
        while (ib.NextIntersecting()) {
            const CEdgeRun& x = ia.Run();
            const CEdgeRun& y = ib.Run();
            // Runs on one and the same edge are compared by index, since testing the edge's
            // segments against themselves would say nothing about overlap.
            if (x.edge != y.edge) {
                if (CEdge::RunsIntersect(*x.edge, x.start, x.AbsCount(), x.Forwards(), *y.edge, y.start, y.AbsCount(),
                                         y.Forwards()))
                    return true;
            } else if (RunsOverlap(ia, ib)) {
                return true;
            }
        }
    }
    return false;
}

// Replaces the contents of points with the crossings found, in the order of the face's outline.
// Nothing removes repeats, so a place found through two segments is listed twice.
void CFace::IntersectionPoints(const CFace& face, std::vector<CGeoPos>& points, const CEdge& edge)
{
    points.clear();
    const CGeoRect& edgeRect = edge.BoundingRect();
    if (!face.BoundingRect().Intersects(edgeRect))
        return;
    const auto test = [&](const CGeoPos& a, const CGeoPos& b) {
        if (!CGeoRect::FromCorners(a, b).Intersects(edgeRect))
            return;
        detail::WalkSegments(CEdge::CPositionWalk(edge, true), [&](const CGeoPos& c, const CGeoPos& d) {
            CGeoPos found;
            if (SegmentIntersectionWrapped(found, a, b, c, d))
                points.push_back(found);
            return false;
        });
    };
    CPositionIterator it(face, true, edgeRect);
    bool haveFirst = false;
    CGeoPos first, previous;
    while (it.Next()) {
        const CGeoPos current = it.Position();
        if (!haveFirst) {
            first = current;
            haveFirst = true;
        } else {
            test(previous, current);
        }
        previous = current;
    }
    // Closes the outline, as the iterator does not return to the first position.
    if (haveFirst)
        test(previous, first);
}

// Touching counts here, unlike between faces: a position on the boundary is enough. The crossings
// are needed as well, because an edge may pass right through the face with all its positions
// outside.
bool CFace::IntersectsEdge(const CEdge& edge) const
{
    if (!BoundingRect().Intersects(edge.BoundingRect()))
        return false;
    CEdge::CPositionIterator it(edge, true);
    while (it.Next())
        if (Locate(*this, it.Position()) >= 1)
            return true;
    std::vector<CGeoPos> points;
    IntersectionPoints(*this, points, edge);
    return !points.empty();
}

std::wostream& CFace::Dump(std::wostream& out, int indent) const
{
    const std::wstring pad(static_cast<size_t>(indent > 0 ? indent : 0), L' ');
    out << pad << L"BoundingCylRect " << BoundingRect().ToText() << L"\n";
    int number = 0;
    for (const CEdgeRun& run : m_runs) {
        if (!run.edge || !run.edge->BoundingRect().Intersects(CGeoRect::WholeWorld()))
            continue;
        out << pad << L"Edge " << ++number << L", From " << run.start << L" for " << run.AbsCount() << L" elements "
            << (run.count < 0 ? L"backwards" : L"forwards") << L"\n";
        run.edge->Dump(out, indent + 1);
    }
    out << pad << L"Face vertices:\n";
    // The whole world as rectangle keeps the iterator from shortening runs to their end positions.
    CPositionIterator it(*this, true, CGeoRect::WholeWorld());
    while (it.Next())
        out << pad << L' ' << it.Position().ToText() << L"\n";
    return out;
}

} // namespace vc
