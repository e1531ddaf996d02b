// A straight segment between two single-precision device points, as the
// graticule labels and the pixel polylines test and cut their segments:
// clipping to a float rectangle (keeping the direction), crossing another
// segment, and touching a rectangle. The all-zero segment stands for
// "nothing".
#pragma once

#include <plat/gdi/Types.h>

class CLineSegmentF {
public:
    CLineSegmentF() = default;
    CLineSegmentF(float x1, float y1, float x2, float y2) : x1(x1), y1(y1), x2(x2), y2(y2) {}
    CLineSegmentF(const plat::gdi::PointF& start, const plat::gdi::PointF& end)
        : x1(start.X), y1(start.Y), x2(end.X), y2(end.Y) {}

    bool IsZero() const { return x1 == 0 && y1 == 0 && x2 == 0 && y2 == 0; }
    float Length() const;

    // The part inside the rectangle (all four edges included for a segment
    // wholly inside); the zero segment when nothing is inside.
    CLineSegmentF Clip(const plat::gdi::RectF& rect) const;
    // Whether the two segments cross; the crossing point when asked for.
    // Parallel and collinear segments never cross.
    bool Intersect(const CLineSegmentF& other, plat::gdi::PointF* at = nullptr) const;
    // Whether some part of the segment lies in the rectangle.
    bool IntersectsRect(const plat::gdi::RectF& rect) const;

    friend bool operator==(const CLineSegmentF&, const CLineSegmentF&) = default;

    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
