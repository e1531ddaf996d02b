/*
 * Cuts closed pixel outlines to a rectangle and closes the parts left inside along its border.
 * AddPoint begins an outline and AddPointClipped takes the later points, with the first one again
 * at the end, collecting the pieces that run inside. GetResult lists where pieces start and end on
 * the border in clockwise order, links exits to neighbouring entries through WalkBorder and hands
 * over the closed rings. The last piece is the one being filled, so the list of pieces must not be
 * empty while points are added.
 */
#include <geo/PixelPolygonClipper.h>

#include <algorithm>
#include <cmath>

using plat::gdi::PointF;
using plat::gdi::RectL;

namespace {

bool Same(const PointF& a, const PointF& b)
{
    return a.X == b.X && a.Y == b.Y;
}

double Cross(double ux, double uy, double vx, double vy)
{
    return ux * vy - uy * vx;
}

bool Between(double v, double a, double b)
{
    return std::min(a, b) <= v && v <= std::max(a, b);
}

// Position along the clockwise walk within one side.
float WalkKey(int side, const PointF& p)
{
    // The signs make the key rise along the walk, which goes up the left side and back along the
    // bottom. On the left side, Y 8 and Y 3 give -8 and -3, so 8 comes first.
    switch (side) {
    case 0: return -p.Y;
    case 1: return p.X;
    case 2: return p.Y;
    default: return -p.X;
    }
}

} // namespace

CPixelPolygonClipper::CPixelPolygonClipper(const RectL& clip, const PointF& direction, int expectedPoints)
    : m_left(clip.left), m_top(clip.top), m_right(clip.right), m_bottom(clip.bottom), m_dx(direction.X),
      m_dy(direction.Y)
{
    m_pieces.emplace_back();
    m_pieces.back().reserve(size_t(std::max(expectedPoints, 0)) + 4);
}

uint32_t CPixelPolygonClipper::OutCode(const PointF& p) const
{
    // Strict comparisons let a point on the border count as inside, unlike
    // CPixelPolyLines::OutCode, whose bits also have another order.
    return (p.Y < float(m_top) ? 1u : 0u) | (p.Y > float(m_bottom) ? 2u : 0u) | (p.X > float(m_right) ? 4u : 0u) |
           (p.X < float(m_left) ? 8u : 0u);
}

// Gives 0 for left, 1 for top, 2 for right and 3 for bottom, the clockwise order, and 5 for none
// of them. A corner belongs to the side that starts there: top-left gives 1, top-right 2,
// bottom-right 3 and bottom-left 0, so a walk leaving a corner does not add it again.
int CPixelPolygonClipper::BorderSide(const PointF& p) const
{
    if (p.Y == float(m_top))
        return p.X == float(m_right) ? 2 : 1;
    if (p.X == float(m_left))
        return 0;
    if (p.Y == float(m_bottom))
        return 3;
    if (p.X == float(m_right))
        return 2;
    return 5;
}

void CPixelPolygonClipper::Append(const PointF& p)
{
    Piece& piece = m_pieces.back();
    if (!piece.empty() && Same(piece.back(), p))
        return;
    piece.push_back(p);
}

void CPixelPolygonClipper::EndRing()
{
    if (!m_pieces.back().empty()) {
        const Piece& prev = m_pieces.back();
        // Read before emplace_back, which may move the pieces and leave prev dangling.
        const size_t spare = prev.capacity() - prev.size();
        m_pieces.emplace_back();
        m_pieces.back().reserve(spare);
    }
    m_lastCode = 0;
}

void CPixelPolygonClipper::AddPoint(const PointF& p)
{
    EndRing();
    m_last = p;
    m_lastCode = OutCode(p);
    // A first point strictly inside arrives again as the closing point.
    if (m_lastCode == 0 && OnBorder(p))
        Append(p);
}

void CPixelPolygonClipper::AddPointClipped(const PointF& p)
{
    const uint32_t e = m_lastCode;
    const uint32_t h = OutCode(p);
    const PointF q = m_last;
    if ((e & h) == 0) {
        if (e != 0) {
            const PointF in = ClipIntersection(p, q, e);
            // With both ends outside, the line may pass a corner without touching the rectangle;
            // the computed point then still has an outside bit and is left out.
            if (h == 0 || OutCode(in) == 0)
                Append(in);
        }
        if (h != 0) {
            const PointF out = ClipIntersection(q, p, h);
            if (e == 0 || OutCode(out) == 0) {
                Append(out);
                EndRing();
            }
        } else {
            Append(p);
        }
    }
    m_last = p;
    m_lastCode = h;
}

PointF CPixelPolygonClipper::ClipIntersection(const PointF& a, const PointF& b, uint32_t code) const
{
    double x = b.X, y = b.Y;
    const double ax = a.X, ay = a.Y;
    if ((code & 3u) && b.Y != a.Y) {
        const double yy = (code & 1u) ? m_top : m_bottom;
        x = (yy - ay) * (double(b.X) - ax) / (double(b.Y) - ay) + ax;
        y = yy;
        // Cutting at the top or bottom may already bring x into range, so the left and right bits
        // are worked out afresh. In a square from 0 to 10, a (5, 5) and b (15, -15) give x 7.5 at
        // y 0 and the right bit goes; if kept, it would push the point out to (10, -5).
        if (code & 12u)
            code = (code & 3u) | (x > m_right ? 4u : 0u) | (x < m_left ? 8u : 0u);
    }
    if ((code & 12u) && x != ax) {
        const double xx = (code & 4u) ? m_right : m_left;
        y = (xx - ax) * (y - ay) / (x - ax) + ay;
        x = xx;
    }
    return PointF{float(x), float(y)};
}

PointF CPixelPolygonClipper::ProjectToBorder(const PointF& p) const
{
    const double px = p.X, py = p.Y, dx = m_dx, dy = m_dy;
    if (dy == 0) {
        const bool left = std::fabs(px - m_left) < std::fabs(px - m_right);
        return PointF{float(left ? m_left : m_right), p.Y};
    }
    if (dx == 0) {
        const bool top = std::fabs(py - m_top) < std::fabs(py - m_bottom);
        return PointF{p.X, float(top ? m_top : m_bottom)};
    }
    // Distances along the direction, scaled by |dx * dy| so that they compare without a division.
    // In a square from 0 to 100, the point (10, 40) with direction (1, 2) gives 20, 180, 40 and
    // 60: left wins, at (0, 20).
    const double d[4] = {std::fabs((m_left - px) * dy), std::fabs((m_right - px) * dy), std::fabs((m_top - py) * dx),
                         std::fabs((m_bottom - py) * dx)};
    int best = 0;
    for (int i = 1; i < 4; ++i)
        if (d[i] < d[best])
            best = i;
    switch (best) {
    case 0: return PointF{float(m_left), float(py + (m_left - px) * dy / dx)};
    case 1: return PointF{float(m_right), float(py + (m_right - px) * dy / dx)};
    case 2: return PointF{float(px + (m_top - py) * dx / dy), float(m_top)};
    default: return PointF{float(px + (m_bottom - py) * dx / dy), float(m_bottom)};
    }
}

// Appends the corners passed on the clockwise way between two border points, but not the point to
// itself. In a square from 0 to 10, (0, 5) to (5, 0) adds just (0, 0), while the reverse adds the
// other three corners. The points come by value because callers pass ends of the piece that grows
// here, and a reference could dangle.
void CPixelPolygonClipper::WalkBorder(Piece& piece, geo::CPixelPolyLines* lines, PointF from, PointF to,
                                      bool coincidence) const
{
    const int f = BorderSide(from), g = BorderSide(to);
    if (f == 5 || g == 5)
        return;
    if (f == g) {
        bool behind = false;
        bool equal = false;
        switch (f) {
        case 0: behind = to.Y > from.Y; equal = to.Y == from.Y; break;
        case 1: behind = to.X < from.X; equal = to.X == from.X; break;
        case 2: behind = to.Y < from.Y; equal = to.Y == from.Y; break;
        default: behind = to.X > from.X; equal = to.X == from.X; break;
        }
        // With to ahead on the same side no corner is needed. With to behind, or at the same place
        // once coincidence is set, the walk goes right round, and the loop tests side last so that
        // all four corners are added.
        if (!(behind || (coincidence && equal))) {
            if (lines)
                lines->AddSegment(from, to);
            return;
        }
    }
    const PointF corners[4] = {{float(m_left), float(m_top)}, {float(m_right), float(m_top)},
                               {float(m_right), float(m_bottom)}, {float(m_left), float(m_bottom)}};
    PointF at = from;
    int side = f;
    do {
        const PointF c = corners[side];
        if (piece.empty() || !Same(piece.back(), c))
            piece.push_back(c);
        if (lines)
            lines->AddSegment(at, c);
        at = c;
        side = (side + 1) % 4;
    } while (side != g);
    if (lines)
        lines->AddSegment(at, to);
}

// Lists piece starts as entries and piece ends as exits, clockwise from the top-left corner. A
// piece of one point gives no crossing. An end off the border is projected for its place in the
// list only; the piece keeps its own points.
std::vector<CPixelPolygonClipper::SCrossing> CPixelPolygonClipper::BuildCrossings(bool& coincidence) const
{
    std::vector<SCrossing> sides[4];
    auto add = [&](PointF p, int32_t piece, bool entry) {
        if (!OnBorder(p))
            p = ProjectToBorder(p);
        const int side = BorderSide(p);
        if (side == 5)
            return;
        auto& list = sides[side];
        const float key = WalkKey(side, p);
        // An entry goes after crossings at the same place, an exit before.
        auto it = entry ? std::upper_bound(list.begin(), list.end(), key,
                                           [&](float k, const SCrossing& c) { return k < WalkKey(side, {c.x, c.y}); })
                        : std::lower_bound(list.begin(), list.end(), key,
                                           [&](const SCrossing& c, float k) { return WalkKey(side, {c.x, c.y}) < k; });
        list.insert(it, SCrossing{p.X, p.Y, piece, uint8_t(entry ? 1 : 0), 0});
    };
    for (size_t i = 0; i < m_pieces.size(); ++i) {
        const Piece& piece = m_pieces[i];
        if (piece.size() < 2)
            continue;
        add(piece.front(), int32_t(i), true);
        add(piece.back(), int32_t(i), false);
    }
    std::vector<SCrossing> all;
    for (int side : {1, 2, 3, 0})
        all.insert(all.end(), sides[side].begin(), sides[side].end());
    ResolveCoincident(all, coincidence);
    return all;
}

// Settles an exit and an entry at the same point, which position alone cannot order. The list is a
// circle, so the first crossing is compared with the last, and dropped ones are erased only at the
// end to keep the indexes steady.
void CPixelPolygonClipper::ResolveCoincident(std::vector<SCrossing>& list, bool& coincidence) const
{
    const size_t n = list.size();
    if (n < 2)
        return;
    for (size_t k = n; k-- > 0;) {
        if (list[k].dropped)
            continue;
        size_t j = k;
        bool found = false;
        for (size_t step = 1; step < n; ++step) {
            j = (k + n - step) % n;
            if (!list[j].dropped) {
                found = true;
                break;
            }
        }
        if (!found)
            break;
        SCrossing& a = list[k];
        SCrossing& b = list[j];
        if (a.entry == b.entry || a.x != b.x || a.y != b.y)
            continue;
        const SCrossing& exitC = a.entry ? b : a;
        const SCrossing& entryC = a.entry ? a : b;
        const bool samePiece = exitC.piece == entryC.piece;
        const bool joined = !samePiece &&
                            Same(m_pieces[size_t(exitC.piece)].front(), m_pieces[size_t(entryC.piece)].back());
        const int result = CompareCoincidentPieces(exitC, entryC);
        if (result == 0) {
            // With the entry now first, its exit has to go right round the border, and coincidence
            // makes WalkBorder do so for equal points.
            std::swap(list[k], list[j]);
            coincidence = true;
        } else if (result < 0) {
            // The paths retrace each other and enclose nothing. Two different pieces are dropped
            // only if their far ends meet as well.
            if (samePiece) {
                a.dropped = b.dropped = 1;
            } else if (joined) {
                const int32_t p1 = exitC.piece, p2 = entryC.piece;
                for (auto& c : list)
                    if (c.piece == p1 || c.piece == p2)
                        c.dropped = 1;
            }
        }
    }
    list.erase(std::remove_if(list.begin(), list.end(), [](const SCrossing& c) { return c.dropped != 0; }), list.end());
}

// Returns 1 to leave the pair as it stands, 0 to swap it and -1 if the paths run out without
// parting. At (5, 0) on the top border, leaving from (3, 4) and returning to (7, 4) gives D = 16
// and so 1; the other way round gives -16 and so 0.
int CPixelPolygonClipper::CompareCoincidentPieces(const SCrossing& exitC, const SCrossing& entryC) const
{
    const Piece& back = m_pieces[size_t(exitC.piece)];
    const Piece& fwd = m_pieces[size_t(entryC.piece)];
    const bool single = exitC.piece == entryC.piece;
    // The exiting path backward from its second-to-last point, the entering
    // path forward from its second point; one piece meets itself half way.
    long bi = long(back.size()) - 2;
    // A single piece of 5 points compares point 3 with 1, then 2 with itself, and stops. bi is
    // signed because it may step below 0.
    const long biEnd = single ? long(back.size()) / 2 : 0;
    long fi = 1;
    const long fiEnd = single ? long(fwd.size()) / 2 + 1 : long(fwd.size());
    PointF pivot{exitC.x, exitC.y};
    PointF previous{};
    bool hasPrevious = false;
    for (;;) {
        if (bi < biEnd || fi >= fiEnd)
            return -1;
        const PointF B = back[size_t(bi)];
        const PointF F = fwd[size_t(fi)];
        if (Same(B, F)) {
            previous = pivot;
            hasPrevious = true;
            pivot = B;
            --bi;
            ++fi;
            continue;
        }
        const double D = Cross(double(pivot.X) - B.X, double(pivot.Y) - B.Y, double(F.X) - B.X, double(F.Y) - B.Y);
        int turn;
        if (D > 0) {
            turn = 1;
        } else if (D < 0) {
            turn = -1;
        } else {
            const bool byY = pivot.Y != F.Y;
            const bool bBetween = byY ? Between(B.Y, pivot.Y, F.Y) : Between(B.X, pivot.X, F.X);
            if (bBetween) {
                --bi;
                continue;
            }
            const bool fBetween = byY ? Between(F.Y, pivot.Y, B.Y) : Between(F.X, pivot.X, B.X);
            // With neither point between the others, the paths leave the pivot in opposite
            // directions.
            if (!fBetween) {
                turn = 0;
            } else {
                ++fi;
                continue;
            }
        }
        // After a shared stretch the turn at the pivot is not enough; the side of the line from
        // previous to pivot on which F and B lie counts too.
        if (hasPrevious && !Same(previous, pivot)) {
            const PointF& R = previous;
            const double E = Cross(double(R.X) - F.X, double(R.Y) - F.Y, double(pivot.X) - F.X, double(pivot.Y) - F.Y);
            if (E > 0 && turn != 1)
                return 0;
            if (E <= 0 && turn == 1)
                return 1;
            return Cross(double(R.X) - B.X, double(R.Y) - B.Y, double(pivot.X) - B.X, double(pivot.Y) - B.Y) > 0 ? 1 : 0;
        }
        return turn == 1 ? 1 : 0;
    }
}

void CPixelPolygonClipper::GetResult(CPixelPolygons& polygons, geo::CPixelPolyLines* borderLines)
{
    bool crossingsFound = false;
    if (m_pieces.size() == 1) {
        if (!m_pieces.front().empty()) {
            polygons.AddRoundedRing(m_pieces.front());
            m_pieces.front().clear();
            return;
        }
    } else {
        // The piece that ran through the boundary's starting point was cut
        // in two: its end is the last piece, its start the first.
        Piece& first = m_pieces.front();
        Piece& last = m_pieces.back();
        // Two ends on the border stay apart, to be linked as crossings. Otherwise the last piece's
        // points go in front of the first's, the order in which the path ran; an empty last piece
        // simply disappears.
        if (last.empty() || first.empty() || !OnBorder(first.front()) || !OnBorder(last.back())) {
            last.insert(last.end(), first.begin(), first.end());
            first.swap(last);
            m_pieces.pop_back();
        }
        bool coincidence = false;
        std::vector<SCrossing> list = BuildCrossings(coincidence);
        crossingsFound = !list.empty();
        bool removed = true;
        while (removed && !list.empty()) {
            removed = false;
            for (size_t k = 0; k < list.size();) {
                const size_t n = list.size();
                if (list[k].entry || n < 2) {
                    ++k;
                    continue;
                }
                const size_t next = (k + 1) % n, prev = (k + n - 1) % n;
                size_t partner = n;
                // The next crossing clockwise is preferred, as WalkBorder goes that way. An exit
                // between two exits waits until a neighbour is gone, so the outer loop repeats.
                if (list[next].entry)
                    partner = next;
                else if (list[prev].entry)
                    partner = prev;
                if (partner == n || partner == k) {
                    ++k;
                    continue;
                }
                const SCrossing exitC = list[k];
                const SCrossing entryC = list[partner];
                Piece& a = m_pieces[size_t(exitC.piece)];
                if (exitC.piece == entryC.piece) {
                    if (!a.empty()) {
                        WalkBorder(a, borderLines, a.back(), a.front(), coincidence);
                        polygons.AddRoundedRing(a);
                        a.clear();
                    }
                } else {
                    Piece& b = m_pieces[size_t(entryC.piece)];
                    if (!a.empty() && !b.empty())
                        WalkBorder(a, borderLines, a.back(), b.front(), coincidence);
                    a.insert(a.end(), b.begin(), b.end());
                    b.clear();
                    // The points of b now end a, so b's exit is handed to a; b's entry is the
                    // partner erased below.
                    for (auto& c : list)
                        if (!c.entry && c.piece == entryC.piece)
                            c.piece = exitC.piece;
                }
                const size_t hi = std::max(k, partner), lo = std::min(k, partner);
                // The higher index goes first, or erasing the lower would shift it. k steps back
                // if the partner lay before it, so that no crossing is skipped.
                list.erase(list.begin() + long(hi));
                list.erase(list.begin() + long(lo));
                removed = true;
                if (lo < k)
                    k = lo;
            }
        }
    }
    // Append and EndRing need one piece to be there, even an empty one.
    m_pieces.clear();
    m_pieces.emplace_back();
    // With no crossing left to link, the result is the full rectangle if both counts are odd, and
    // otherwise no ring.
    if (!crossingsFound && (m_northCount & 1) && (m_southCount & 1)) {
        polygons.AddRect(m_left, m_top, m_right, m_bottom);
        if (borderLines) {
            const PointF tl{float(m_left), float(m_top)}, tr{float(m_right), float(m_top)};
            const PointF br{float(m_right), float(m_bottom)}, bl{float(m_left), float(m_bottom)};
            borderLines->AddSegment(tl, tr);
            borderLines->AddSegment(tr, br);
            borderLines->AddSegment(br, bl);
            borderLines->AddSegment(bl, tl);
        }
    }
}
