/*
 * Cuts an area down to a rectangle, giving up to two areas when the rectangle meets it on both
 * sides. Edges get a bit code against the window, runs of edges outside are shortened, and the
 * ring is then cut by one window side after another, each pass reading the output of the pass
 * before. The vertex list and the code list run in parallel: a code belongs to the edge from its
 * vertex to the next and must be renewed when either end changes. Crossings of arcs start from a
 * plane estimate that is refined against real rhumb distances.
 */
#include <geo/GeoArea_Rhumb.h>

#include "GeoArea_RhumbSupport.h"

#include <algorithm>
#include <cmath>

namespace geo {

using namespace rhumb_detail;

namespace {

// The upper group of the edge code, one bit per side; the matching bit in the lowest four says
// that the edge's box reaches over that side.
constexpr int32_t WhollyBeyondBits = 0xF00;

CGeoArea_Rhumb::CArcPoint StraightAt(const pvc::CGeoPoint& p, bool visible)
{
    CGeoArea_Rhumb::CArcPoint v(p);
    v.edgeVisible = visible;
    return v;
}

// An arc vertex cut from the arc of `from`, running from start to end.
CGeoArea_Rhumb::CArcPoint ArcPiece(const CGeoArea_Rhumb::CArcPoint& from, const pvc::CGeoPoint& start,
                                   const pvc::CGeoPoint& end)
{
    // The through point is worked out anew, since the one of the whole arc may lie outside this
    // piece. The radius is not taken over; it is measured from the new start when needed.
    CGeoArea_Rhumb::CArcPoint v(start);
    v.isArc = true;
    v.clockwise = from.clockwise;
    v.edgeVisible = from.edgeVisible;
    v.centre = from.centre;
    v.through = RhumbArcMidPoint(from.centre, start, end, from.clockwise);
    return v;
}

} // namespace

// lonWu and lonEu are computed from the members lonW and lonE, so those must be declared before
// them in the class. The unwrapped pair serves comparisons, the plain pair gives the longitudes of
// cut points.
CGeoArea_Rhumb::CClipWindow::CClipWindow(const pvc::CGeoRect& r, double reference)
    : lonW(r.LonW()), lonE(r.LonE()), lonWu(UnwrapLon(lonW, reference)), lonEu(UnwrapLon(lonE, reference)),
      psiN(IsometricLatOf(r.LatN())), psiS(IsometricLatOf(r.LatS())), latN(r.LatN()), latS(r.LatS()),
      ref(reference)
{
}

// Bits 0 to 3 stand for north, south, east and west, and bits 8 to 11 for wholly beyond the same
// side. With a window from 10 to 20 north, a box from 15 to 25 gets 0x001 and one from 22 to 25
// gets 0x101. Touching a side sets nothing. For arcs the box may be too large, so a low bit means
// a possible crossing.
int32_t CGeoArea_Rhumb::CClipWindow::EdgeCode(const CArcPoint& a, const pvc::CGeoPoint& b) const
{
    const pvc::CGeoRect e = a.ArcRect(b);
    const double eN = IsometricLatOf(e.LatN()), eS = IsometricLatOf(e.LatS());
    const double eW = UnwrapLon(e.LonW(), ref), eE = UnwrapLon(e.LonE(), ref);
    int32_t code = 0;
    if (eS > psiN)
        code |= 0x101;
    else if (eN > psiN)
        code |= 0x001;
    if (psiS > eN)
        code |= 0x202;
    else if (psiS > eS)
        code |= 0x002;
    if (eW > lonEu)
        code |= 0x404;
    else if (eE > lonEu)
        code |= 0x004;
    if (lonWu > eE)
        code |= 0x808;
    else if (lonWu > eW)
        code |= 0x008;
    return code;
}

// Returns the number of areas filled, and the results must be read by that count: when the
// rectangles do not meet, neither output is touched. Both pieces use the same reference longitude
// r, taken from the area's own rectangle, so their longitudes unwrap alike.
int CGeoArea_Rhumb::ClipToRect(CGeoArea_Rhumb& out1, CGeoArea_Rhumb& out2, const pvc::CGeoRect& R) const
{
    const double r = rect.IsEmpty() ? 0.0 : rect.Centre().Lon(pvc::AngleUnits::Degrees);
    pvc::CGeoRect p1, p2;
    const int k = R.Intersection(p1, p2, rect);
    if (k == 1) {
        if (R.ContainsRect(rect)) {
            out1 = *this;
            return 1;
        }
        return ClipToSingleRect(out1, p1, r) ? 1 : 0;
    }
    if (k == 2) {
        // out1 is filled first in every case: if the first piece holds nothing, the second is
        // written there and the count is 1.
        if (ClipToSingleRect(out1, p1, r))
            return ClipToSingleRect(out2, p2, r) ? 2 : 1;
        return ClipToSingleRect(out1, p2, r) ? 1 : 0;
    }
    return 0;
}

// The output is emptied before arcs and rect are read, so out must not be this area itself.
bool CGeoArea_Rhumb::ClipToSingleRect(CGeoArea_Rhumb& out, const pvc::CGeoRect& R, double x) const
{
    out.arcs.clear();
    out.rect.SetEmpty();
    out.refLon = 0.0;
    if (!R.Intersects(rect))
        return false;
    const CClipWindow window(R, x);

    std::vector<CArcPoint> working;
    std::vector<int32_t> codes;
    const size_t n = arcs.size();
    working.reserve(n + 8);
    codes.reserve(n + 8);
    for (size_t i = 0; i < n; ++i) {
        const CArcPoint& p = arcs[i];
        const pvc::CGeoPoint& q = arcs[(i + 1) % n].vertex;
        const int32_t c = window.EdgeCode(p, q);
        // Runs of edges wholly beyond one side matter only for where they
        // come back: they shrink to one straight edge while that stays
        // shorter than half the world.
        if (!working.empty() && (c & codes.back() & WhollyBeyondBits) != 0 && LonSpan(working.back().vertex, q, x) < 179.0) {
            // The end of the previous edge moves on to q and p is dropped. Since both edges lie
            // beyond a common side, the straight edge replacing them does too.
            codes.back() = window.EdgeCode(working.back(), q);
        } else if (c & WhollyBeyondBits) {
            // The curve of an arc wholly outside has no effect on the result, so its chord stands
            // in. The code is measured again because the chord's box can differ from that of the
            // arc.
            working.push_back(StraightAt(p.vertex, p.edgeVisible));
            codes.push_back(window.EdgeCode(working.back(), q));
        } else {
            working.push_back(p);
            codes.push_back(c);
        }
    }
    // The same shortening across the end of the list: the last vertex takes the place of the
    // first, and its edge now runs to the second.
    if (working.size() > 1 && (codes.back() & codes.front() & WhollyBeyondBits) != 0 &&
        LonSpan(working.back().vertex, working[1].vertex, x) < 179.0) {
        working.front() = working.back();
        codes.front() = window.EdgeCode(working.front(), working[1].vertex);
        working.pop_back();
        codes.pop_back();
    }
    if (IsDegenerate(working))
        return false;

    // all keeps the sides that every edge lies beyond, any collects every bit seen. Codes 0x101
    // and 0x505 leave all = 1, so the whole ring is north of the window and nothing remains.
    int32_t all = 0xFF, any = 0;
    for (int32_t c : codes) {
        all &= c >> 8;
        any |= c;
    }
    if (all & 0xF)
        return false;
    // No edge reaches over a side, so the area goes out whole, with its rect and refLon.
    if (any == 0) {
        out = *this;
        return true;
    }
    ClipToWindowSides(working, codes, any, window);
    if (IsDegenerate(working))
        return false;
    out = FromClippedPoints(working, x > 0.0 ? x - 180.0 : x + 180.0);
    return true;
}

// Each pass removes what lies beyond one side, in the order north, south, east, west. An edge that
// leaves ends at a cut point, the edges beyond are dropped, and the next entering edge is joined
// to that cut point along the side. Passes test only the bits of their own side, so the bits of a
// finished side have no further effect.
void CGeoArea_Rhumb::ClipToWindowSides(std::vector<CArcPoint>& working, std::vector<int32_t>& codes, int32_t any,
                                       const CClipWindow& w)
{
    for (int k = 0; k < 4; ++k) {
        // Covers both bits of side k, such as 0x404 for east.
        const int32_t I = 0x101 << k;
        if ((any & I) == 0)
            continue;
        const bool latSide = k < 2;
        const double sideValue = k == 0 ? w.psiN : k == 1 ? w.psiS : k == 2 ? w.lonEu : w.lonWu;
        std::vector<CArcPoint> nv;
        std::vector<int32_t> nc;
        nv.reserve(working.size() + 8);
        nc.reserve(working.size() + 8);
        // Set when the ring enters the window before any vertex has been kept. There is then
        // nothing to join the entry to, and the join is made after the loop, from the last kept
        // vertex to the first.
        bool pending = false;
        auto append = [&](const CArcPoint& v, int32_t code) {
            nv.push_back(v);
            nc.push_back(code);
        };
        auto connect = [&](const pvc::CGeoPoint& x) {
            if (ConnectAlongSide(nv, nc, I, x, w))
                pending = true;
        };
        const size_t n = working.size();
        for (size_t i = 0; i < n; ++i) {
            const int32_t c = codes[i];
            const CArcPoint& P = working[i];
            const pvc::CGeoPoint& Q = working[(i + 1) % n].vertex;
            if ((c & I) == 0) {
                append(P, c);
                continue;
            }
            if (c & (0x100 << k))
                continue;
            const double xP = UnwrapLon(Lon(P.vertex), w.ref), xQ = UnwrapLon(Lon(Q), w.ref);
            const double yP = Psi(P.vertex), yQ = Psi(Q);
            // A start exactly on the side counts as inside.
            const bool inside = k == 0 ? yP <= w.psiN : k == 1 ? yP >= w.psiS : k == 2 ? xP <= w.lonEu : xP >= w.lonWu;

            if (!P.isArc) {
                pvc::CGeoPoint X;
                if (latSide) {
                    if (yP == yQ)
                        continue;
                    // A rhumb line is straight in this plane, so the crossing is a plain
                    // interpolation. From (0, 0) to (10, 20) with the side at 5, x = (5 - 20) * (0
                    // - 10) / (0 - 20) + 10 = 2.5.
                    X = FromIsometric(sideValue, WrapLonBack((sideValue - yQ) * (xP - xQ) / (yP - yQ) + xQ, w.ref), true);
                } else {
                    if (xP == xQ)
                        continue;
                    // The unwrapped side value is used for the arithmetic, but the point gets the
                    // window's own longitude and so lies on the side without rounding.
                    X = FromIsometric((sideValue - xQ) * (yP - yQ) / (xP - xQ) + yQ, k == 2 ? w.lonE : w.lonW, true);
                }
                if (inside) {
                    const CArcPoint start = StraightAt(P.vertex, P.edgeVisible);
                    // The bits of this side are cleared by force, since rounding in X could make
                    // the kept piece seem to reach over. The remainder after the cut gets them set
                    // for the opposite reason.
                    append(start, ~I & w.EdgeCode(start, X));
                    const CArcPoint cut = StraightAt(X, P.edgeVisible);
                    append(cut, I | w.EdgeCode(cut, Q));
                } else {
                    connect(X);
                    const CArcPoint cut = StraightAt(X, P.edgeVisible);
                    append(cut, ~I & w.EdgeCode(cut, Q));
                }
                continue;
            }

            // An arc can cross a side twice. The crossings come in the order in which the arc
            // meets them, and the cases below depend on that order.
            SArcCrossings found;
            pvc::CGeoPoint X[2];
            if (latSide) {
                found = ArcParallelCrossings(P.vertex, Q, P.centre, k == 0 ? w.latN : w.latS, sideValue, w.ref,
                                             P.clockwise);
                for (int j = 0; j < found.count; ++j)
                    X[j] = FromIsometric(sideValue, WrapLonBack(found.value[j], w.ref), false);
            } else {
                found = ArcMeridianCrossings(P.vertex, Q, P.centre, k == 2 ? w.lonE : w.lonW, sideValue, w.ref,
                                             P.clockwise);
                for (int j = 0; j < found.count; ++j)
                    X[j] = FromIsometric(found.value[j], k == 2 ? w.lonE : w.lonW, false);
            }
            if (found.count == 0) {
                // The box reached over the side but the arc itself did not cross, so the edge is
                // kept or dropped whole, according to its start.
                if (inside)
                    append(P, c);
                continue;
            }
            if (!inside) {
                connect(X[0]);
                if (found.count == 1) {
                    const CArcPoint piece = ArcPiece(P, X[0], Q);
                    append(piece, ~I & w.EdgeCode(piece, Q));
                } else {
                    // Both ends are outside and only the part between the crossings is kept. The
                    // straight rest from X[1] is a placeholder whose end is set by the next join.
                    const CArcPoint piece = ArcPiece(P, X[0], X[1]);
                    append(piece, ~I & w.EdgeCode(piece, X[1]));
                    const CArcPoint back = StraightAt(X[1], P.edgeVisible);
                    append(back, I | w.EdgeCode(back, Q));
                }
                continue;
            }
            const CArcPoint piece = ArcPiece(P, P.vertex, X[0]);
            append(piece, ~I & w.EdgeCode(piece, X[0]));
            const CArcPoint along = StraightAt(X[0], P.edgeVisible);
            if (found.count == 1) {
                append(along, I | w.EdgeCode(along, Q));
            } else {
                // The arc leaves and returns, so the missing middle is replaced by a straight edge
                // along the window side between the crossings.
                append(along, I | w.EdgeCode(along, X[1]));
                const CArcPoint rest = ArcPiece(P, X[1], Q);
                append(rest, ~I & w.EdgeCode(rest, Q));
            }
        }
        // Makes the join left over from an entry at the start of the list.
        if (nv.size() > 1 && pending)
            ConnectAlongSide(nv, nc, I, nv.front().vertex, w);
        if (IsDegenerate(nv)) {
            // Both lists are emptied together, so they stay parallel for the caller.
            working.clear();
            codes.clear();
            return;
        }
        working.swap(nv);
        codes.swap(nc);
    }
}

// Ends the edge of the last kept vertex at x, so that it runs along the window side. Returns true
// when there is no vertex to join yet, which the caller must make up for after its loop.
bool CGeoArea_Rhumb::ConnectAlongSide(std::vector<CArcPoint>& working, std::vector<int32_t>& codes, int32_t I,
                                      const pvc::CGeoPoint& x, const CClipWindow& w)
{
    if (working.empty())
        return true;
    if ((I & 3) != 0 && LonSpan(working.back().vertex, x, w.ref) > 179.0) {
        // A rhumb line along a parallel would take the short way round;
        // a middle point keeps the side on the clipped area's own side.
        const double mid = (UnwrapLon(Lon(working.back().vertex), w.ref) + UnwrapLon(Lon(x), w.ref)) / 2.0;
        const pvc::CGeoPoint m = FromGeodetic(Lat(x), mid, true);
        codes.back() = I | w.EdgeCode(working.back(), m);
        working.push_back(StraightAt(m, working.back().edgeVisible));
        // The 0 is a placeholder that the assignment below overwrites with the code from the
        // middle point to x.
        codes.push_back(0);
    }
    codes.back() = I | w.EdgeCode(working.back(), x);
    return false;
}

// Does for cut rings what FromPointsWithCut does for plain points, splitting long straight edges
// on their own rhumb line. The constructor then measures rect and refLon anew from the pieces.
CGeoArea_Rhumb CGeoArea_Rhumb::FromClippedPoints(const std::vector<CArcPoint>& vertices, double cut)
{
    const double a = cut > 0.0 ? cut - 180.0 : cut + 180.0;
    auto toward = [a](double lon) {
        if (std::fabs(lon - a) > 180.0)
            return lon > 0.0 ? lon - 360.0 : lon + 360.0;
        return lon;
    };
    std::vector<CArcPoint> list;
    list.reserve(vertices.size() * 2);
    const size_t n = vertices.size();
    for (size_t i = 0; i < n; ++i) {
        const CArcPoint& prev = vertices[i == 0 ? n - 1 : i - 1];
        // An edge is an arc when the vertex it starts from says so, as
        // everywhere else: only straight edges may be split into pieces,
        // since points put into an arc would cut its curve into chords.
        if (!prev.isArc) {
            const double li = toward(Lon(vertices[i].vertex)), lp = toward(Lon(prev.vertex));
            const double dl = li - lp;
            if (std::fabs(dl) > 179.0) {
                const double yp = Psi(prev.vertex), yi = Psi(vertices[i].vertex);
                auto insert = [&](double t) {
                    list.push_back(StraightAt(FromIsometric(yp + t * (yi - yp), lp + t * dl, true), prev.edgeVisible));
                };
                if (std::fabs(dl) > 359.0) {
                    insert(0.3333);
                    insert(0.6667);
                } else {
                    insert(0.5);
                }
            }
        }
        list.push_back(vertices[i]);
    }
    return CGeoArea_Rhumb(list);
}

// Seeks the longitude offset w at which the point on the parallel lies R from the centre, to
// within 1 metre. w0 must be above zero: it is a divisor, and the limits w0 / 2 and 2 * w0 must be
// in rising order. On false, w holds no usable result.
bool RefineParallelCrossing(double latC, double R, double latS, double psiS, double w0, double& w)
{
    const pvc::CGeoPoint c0 = FromGeodetic(latC, 0.0, false);
    const double P = FromGeodetic(latS, 0.0, false).ParallelRadius(pvc::AngleUnits::Radians);
    w = w0;
    for (int i = 0; i < 10; ++i) {
        const pvc::CGeoPoint x = FromIsometric(psiS, w, true);
        const double D = Length(x, c0);
        if (std::fabs(D - R) < 1.0)
            return true;
        // By Pythagoras the distance grows by about P * P * w / R per radian. With P = 6000000, w0
        // = 1 degree, R = 120000 and a point 100 metres too far, w shrinks by about 0.0011 degree.
        w = w - (D - R) * R / (P * P * w0 * pvc::DegreesToRadians) * pvc::RadiansToDegrees;
        w = std::clamp(w, w0 / 2.0, 2.0 * w0);
        if (!std::isfinite(w))
            return false;
    }
    return false;
}

// Returns longitudes, in the order in which the arc from a to b meets the parallel; count is 0
// when it misses or the refinement fails. Both points of the full circle are found first, then
// those outside the arc are discarded.
SArcCrossings ArcParallelCrossings(const pvc::CGeoPoint& a, const pvc::CGeoPoint& b, const pvc::CGeoPoint& c,
                                   double latS, double psiS, double r, bool d)
{
    SArcCrossings out;
    const double Ms = FromGeodetic(latS, 0.0, false).MeridianArc();
    const double Mc = c.MeridianArc();
    const double R = Length(a, c);
    // The distance along the meridian is the shortest from the centre to the parallel, so a radius
    // not above it gives no crossing.
    if (!(R > std::fabs(Ms - Mc)))
        return out;
    const double yc = Psi(c), xc = UnwrapLon(Lon(c), r), dy = psiS - yc;
    double h;
    // Scales the radius to isometric units. Close to the centre's parallel both dy and the
    // meridian distance approach zero and their quotient is unreliable, so the length of a degree
    // at the centre is used.
    if (std::fabs(Ms - Mc) > 600.0) {
        h = R * dy / (Ms - Mc);
    } else {
        const double pr = c.ParallelRadius(pvc::AngleUnits::Degrees);
        h = pr == 0.0 ? 0.0 : R / pr;
    }
    // The half width by Pythagoras: h = 5 and dy = 3 give a first guess of 4.
    const double w0sq = h * h - dy * dy;
    if (!(w0sq > 0.0))
        return out;
    double w = 0.0;
    if (!RefineParallelCrossing(Lat(c), R, latS, psiS, std::sqrt(w0sq), w))
        return out;
    const pvc::CGeoPoint pw = FromIsometric(psiS, xc - w, true), pe = FromIsometric(psiS, xc + w, true);
    const bool onW = IsOnRhumbArc(c, a, b, d, pw), onE = IsOnRhumbArc(c, a, b, d, pe);
    if (!onW && !onE)
        return out;
    if (onE != onW) {
        out.count = 1;
        out.value[0] = Lon(onE ? pe : pw);
        return out;
    }
    const double xA = UnwrapLon(Lon(a), r) - xc, xB = UnwrapLon(Lon(b), r) - xc;
    const double yA = Psi(a) - yc, yB = Psi(b) - yc;
    const double dE = std::fabs(xA - w), dW = std::fabs(xA + w);
    // When start and end lie on different sides of the centre's meridian, the crossing nearer the
    // start comes first: a start at -4 with w = 3 is 1 from the west point and 7 from the east
    // one. On the same side, the nearer one is first only if the end is farther from the parallel
    // than the start. For coinciding ends the direction decides.
    bool eastFirst;
    if ((xA > 0.0) != (xB > 0.0))
        eastFirst = dE <= dW;
    else if (yA != yB || xA != xB)
        eastFirst = std::fabs(yB - dy) > std::fabs(yA - dy) ? dE <= dW : dE >= dW;
    else
        eastFirst = d ? yA >= dy : yA <= dy;
    out.count = 2;
    out.value[0] = Lon(eastFirst ? pe : pw);
    out.value[1] = Lon(eastFirst ? pw : pe);
    return out;
}

// The counterpart for a meridian: y is an isometric latitude at the fixed longitude lonS.
bool RefineMeridianCrossing(const pvc::CGeoPoint& c, double R, double lonS, double y0, double& y)
{
    const double yc = Psi(c), Mc = c.MeridianArc();
    // The limits hold y on its own side of the centre. With yc = 10 and y0 = 6 it stays between 2
    // and 8, so the southern search cannot slide over to the northern crossing.
    const double lo = yc > y0 ? 2.0 * y0 - yc : (y0 + yc) / 2.0;
    const double hi = yc > y0 ? (y0 + yc) / 2.0 : 2.0 * y0 - yc;
    y = y0;
    for (int i = 0; i < 10; ++i) {
        const pvc::CGeoPoint x = FromIsometric(y, lonS, false);
        const double D = Length(x, c);
        if (std::fabs(D - R) < 1.0)
            return true;
        const double dm = std::fabs(x.MeridianArc() - Mc);
        const double pr = x.ParallelRadius(pvc::AngleUnits::Degrees);
        const double step = (dm == 0.0 ? 0.0 : (D - R) / dm) * (pr == 0.0 ? 0.0 : R / pr);
        // A point too far away moves towards the centre, which is up when it starts south of it
        // and down when north.
        y = yc > y0 ? y + step : y - step;
        y = std::clamp(y, lo, hi);
        if (!std::isfinite(y))
            return false;
    }
    return false;
}

// Returns isometric latitudes rather than longitudes. lonSu, unwrapped around r, is used for
// differences, while lonS places the points. One failed refinement discards both crossings.
SArcCrossings ArcMeridianCrossings(const pvc::CGeoPoint& a, const pvc::CGeoPoint& b, const pvc::CGeoPoint& c,
                                   double lonS, double lonSu, double r, bool d)
{
    SArcCrossings out;
    const double R = Length(a, c);
    const double xc = UnwrapLon(Lon(c), r);
    const double pr = c.ParallelRadius(pvc::AngleUnits::Degrees);
    // At a pole the parallel has no length, so f is 0 and no crossing is reported.
    const double f = pr == 0.0 ? 0.0 : R / pr;
    const double x = lonSu - xc;
    if (!(f > std::fabs(x)))
        return out;
    const double h = std::sqrt(f * f - x * x);
    const double yc = Psi(c);
    double yS = 0.0, yN = 0.0;
    if (!RefineMeridianCrossing(c, R, lonS, yc - h, yS) || !RefineMeridianCrossing(c, R, lonS, yc + h, yN))
        return out;
    const pvc::CGeoPoint ps = FromIsometric(yS, lonS, false), pn = FromIsometric(yN, lonS, false);
    const bool onS = IsOnRhumbArc(c, a, b, d, ps), onN = IsOnRhumbArc(c, a, b, d, pn);
    if (!onS && !onN)
        return out;
    if (onS != onN) {
        out.count = 1;
        out.value[0] = onN ? yN : yS;
        return out;
    }
    const double yA = Psi(a) - yc, yB = Psi(b) - yc;
    const double dN = std::fabs(yA - (yN - yc)), dS = std::fabs(yA - (yS - yc));
    const double xA = UnwrapLon(Lon(a), r) - xc, xB = UnwrapLon(Lon(b), r) - xc;
    // The same ordering as for parallels with the axes exchanged. For coinciding ends, a clockwise
    // arc starting west of the meridian meets the northern point first.
    bool northFirst;
    if ((yA > 0.0) != (yB > 0.0))
        northFirst = dN <= dS;
    else if (yA != yB || xA != xB)
        northFirst = std::fabs(xB - x) > std::fabs(xA - x) ? dN <= dS : dN >= dS;
    else
        northFirst = d ? xA <= x : xA >= x;
    out.count = 2;
    out.value[0] = northFirst ? yN : yS;
    out.value[1] = northFirst ? yS : yN;
    return out;
}

// Compares bearings from the centre, where the sweep may pass through north: from 350 to 20, a
// bearing of 5 is inside because it is below 20. The range includes brgA but not brgB, and the
// counter-clockwise arc is its complement.
bool IsOnRhumbArc(const pvc::CGeoPoint& c, const pvc::CGeoPoint& a, const pvc::CGeoPoint& b, bool clockwise,
                  const pvc::CGeoPoint& p)
{
    const double brgA = Bearing(c, a), brgB = Bearing(c, b), brgP = Bearing(c, p);
    const bool in = brgB > brgA ? (brgA <= brgP && brgP < brgB) : (brgP >= brgA || brgP < brgB);
    return clockwise ? in : !in;
}

// Averages the two bearings and turns by 180 degrees when the average falls on the other arc.
// Clockwise from 350 to 20 the average is 185, which becomes 365 and then 5. The distance is taken
// from a, so b is assumed to lie on the same circle.
pvc::CGeoPoint RhumbArcMidPoint(const pvc::CGeoPoint& c, const pvc::CGeoPoint& a, const pvc::CGeoPoint& b,
                                bool clockwise)
{
    const double brgA = Bearing(c, a), brgB = Bearing(c, b);
    double m = (brgA + brgB) / 2.0;
    if ((brgB > brgA && !clockwise) || (brgB <= brgA && clockwise))
        m += 180.0;
    if (m >= 360.0)
        m -= 360.0;
    return End(c, m, Length(c, a));
}

} // namespace geo
