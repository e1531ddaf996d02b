// Adaptive subdivision of a curved geodesic line (great circle, rhumb line,
// parametric great circle) into pixel segments, shared by every view. A
// chord is split at the line's own midpoint until the midpoint lies within
// 2 pixels of it at two successive levels; halves on the far side of the
// clip rectangle, or beyond one of its sides by more than twice their
// deviation, are dropped early, and the shorter half of a split gets half
// the depth budget, so the work follows what is visible.
//
// The views differ only in how the two ends of a chord may be apart: the
// cylindrical views and the raster image mapping must not join ends on
// either side of the meridian behind the view, the tangent plane ends on
// either side of the horizon.
// TEnds supplies that test with MakeLinePoint (a point of the line with its
// pixel), Separated (the ends must not be joined) and SeparatedPairDone
// (the split of a separated pair may stop: its ends are as close as they
// can get). Points carry .point (pvc::CGeoPoint) and .pixel.
#pragma once

#include <geo/GeoLine.h>
#include <geo/PixelPolyLines.h>
#include <plat/gdi/Types.h>

#include <algorithm>
#include <cmath>

namespace geo {

template <class TEnds, class TPoint>
class CGeoLineDensifier {
public:
    CGeoLineDensifier(const TEnds& ends, const geo::CGeoLine& line, geo::CPixelPolyLines& lines,
                      const plat::gdi::RectF& clip)
        : m_ends(ends), m_line(line), m_lines(lines), m_clip(clip) {}

    // The first level never stops early: every chord of 10 pixels or more
    // is split at least once.
    void Run(const TPoint& a, const TPoint& b) { DensifyLine(a, b, -1.0, 999); }
    // The same with one level more on top that is always split, however
    // short the chord: a line whose ends lie a few pixels apart still
    // shows its curvature through its midpoint.
    void RunSplittingOnce(const TPoint& a, const TPoint& b) { DensifyLine(a, b, -4.0, kFirstDepth + 1); }

private:
    static constexpr int kFirstDepth = 999;

    void Add(const TPoint& a, const TPoint& b) { m_lines.AddClippedSegment(a.pixel, b.pixel, m_clip); }

    void DensifyLine(const TPoint& A, const TPoint& B, double previous, int depth)
    {
        const bool separated = m_ends.Separated(A, B);
        if (depth <= 0) {
            if (!separated)
                Add(A, B);
            return;
        }
        const double ax = A.pixel.X, ay = A.pixel.Y, bx = B.pixel.X, by = B.pixel.Y;
        const double t = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
        if (t < 100.0 && depth <= kFirstDepth) {
            if (!separated)
                Add(A, B);
            return;
        }
        const TPoint M = m_ends.MakeLinePoint(m_line.Midpoint(A.point, B.point));
        if (separated) {
            if (depth <= kFirstDepth && m_ends.SeparatedPairDone(A, B))
                return;
            DensifyLine(A, M, previous, depth - 1);
            DensifyLine(M, B, previous, depth - 1);
            return;
        }

        const double Mx = M.pixel.X, My = M.pixel.Y;
        const double mx = (ax + bx) / 2.0, my = (ay + by) / 2.0;
        const double Dx = Mx - mx, Dy = My - my;
        bool keepA = true;
        bool keepB = true;
        if (!(Mx == mx && My == my)) {
            const double left = m_clip.X, top = m_clip.Y;
            const double right = double(m_clip.X) + m_clip.Width, bottom = double(m_clip.Y) + m_clip.Height;
            const double corners[4][2] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
            int sides = 0;
            for (const auto& c : corners) {
                const double s = (c[1] - my) * Dx - (c[0] - mx) * Dy;
                sides |= s < -0.01 ? 1 : s > 0.01 ? 2 : 3;
            }
            const double sA = (ay - my) * Dx - (ax - mx) * Dy;
            if (sides == 1) {
                if (sA < 0)
                    keepB = false;
                else if (sA > 0)
                    keepA = false;
            } else if (sides == 2) {
                if (sA < 0)
                    keepA = false;
                else if (sA > 0)
                    keepB = false;
            }
        }

        const double cross = (Mx - mx) * (ay - by) - (My - my) * (ax - bx);
        const double dev = cross * cross / std::max(t, 0.1);

        if (depth <= kFirstDepth && previous > dev) {
            const float r = 2.0f * std::sqrt(static_cast<float>(dev));
            const float left = m_clip.X - r, top = m_clip.Y - r;
            const float right = m_clip.X + m_clip.Width + r, bottom = m_clip.Y + m_clip.Height + r;
            const auto beyondSameSide = [&](const TPoint& e) {
                return (e.pixel.Y < top && M.pixel.Y < top) || (e.pixel.X < left && M.pixel.X < left) ||
                       (e.pixel.X > right && M.pixel.X > right) || (e.pixel.Y > bottom && M.pixel.Y > bottom);
            };
            if (beyondSameSide(A))
                keepA = false;
            if (beyondSameSide(B))
                keepB = false;
        }

        if (dev < 4.0 && previous >= 0.0 && previous < 4.0) {
            if (keepA)
                Add(A, M);
            if (keepB)
                Add(M, B);
            return;
        }

        if (keepA && keepB) {
            const double da = (Mx - ax) * (Mx - ax) + (My - ay) * (My - ay);
            const double db = (Mx - bx) * (Mx - bx) + (My - by) * (My - by);
            const bool longerA = da >= db;
            DensifyLine(A, M, dev, longerA ? depth - 1 : depth / 2);
            DensifyLine(M, B, dev, longerA ? depth / 2 : depth - 1);
        } else if (keepA) {
            DensifyLine(A, M, dev, depth - 1);
        } else if (keepB) {
            DensifyLine(M, B, dev, depth - 1);
        }
    }

    const TEnds& m_ends;
    const geo::CGeoLine& m_line;
    geo::CPixelPolyLines& m_lines;
    plat::gdi::RectF m_clip;
};

// Removes a last poly-line of fewer than 2 points.
inline void DropShortLastPolyLine(geo::CPixelPolyLines& lines)
{
    if (!lines.m_counts.empty() && lines.m_counts.back() < 2) {
        const size_t n = static_cast<size_t>(std::max(lines.m_counts.back(), 0));
        lines.m_points.resize(lines.m_points.size() >= n ? lines.m_points.size() - n : 0);
        lines.m_counts.pop_back();
    }
}

} // namespace geo
