// The rhumb line (loxodrome) on the WGS84 ellipsoid: the line of constant
// bearing, with directions from the isometric latitude and distances from
// the meridian arc, both evaluated to well under a micrometre, so lengths and
// end points agree with an exact solution to a few micrometres at any length.
// Nearly east-west lines take the ratio of the two from Simpson's rule
// instead of from differences that would cancel. A line cannot run more than
// half the world east or west, nor past a pole: such an end is undefined.
#pragma once

#include <geo/GeoLine.h>

namespace geo {

class CGeoLine_Rhumb_Impl : public CGeoLine {
public:
    pvc::CGeoPoint InitandCalculateEnd(const pvc::CGeoPoint& start, const pvc::CBrg& bearing,
                                       const pvc::CDistance& length) const override;
    pvc::CGeoPoint Midpoint(const pvc::CGeoPoint& p1, const pvc::CGeoPoint& p2) const override;
    pvc::CDistance Length(const pvc::CGeoPoint& p1, const pvc::CGeoPoint& p2) const override;
    pvc::CBrg Bearing(const pvc::CGeoPoint& from, const pvc::CGeoPoint& to) const override;
    pvc::CGeoRect BoundingRect() const override;
    bool IsValid() const override { return m_valid; }
    bool IsCurved() const override { return true; }

    static pvc::CBrg RhumbBearing(const pvc::CGeoPoint& p1, const pvc::CGeoPoint& p2);
    static pvc::CDistance RhumbLength(const pvc::CGeoPoint& p1, const pvc::CGeoPoint& p2);
    static pvc::CGeoPoint RhumbEnd(const pvc::CGeoPoint& start, const pvc::CBrg& bearing, const pvc::CDistance& length);

protected:
    CGeoLine_Rhumb_Impl() = default;
    CGeoLine_Rhumb_Impl(const CGeoLine_Rhumb_Impl&) = default;
    CGeoLine_Rhumb_Impl& operator=(const CGeoLine_Rhumb_Impl&) = default;

    bool m_valid = false;
    mutable bool m_midpointValid = false;
    mutable bool m_lengthValid = false;
    mutable bool m_bearingValid = false;
    mutable pvc::CGeoPoint m_midpoint;
    mutable pvc::CDistance m_length;
    mutable pvc::CBrg m_bearing;
    mutable pvc::CGeoRect m_rect;
};

class CGeoLine_Rhumb : public CGeoLine_Rhumb_Impl {
public:
    CGeoLine_Rhumb() = default;
    CGeoLine_Rhumb(const pvc::CGeoPoint& start, const pvc::CGeoPoint& end);
    // The end is the point reached; length and bearing are kept as given.
    CGeoLine_Rhumb(const pvc::CGeoPoint& start, const pvc::CBrg& bearing, const pvc::CDistance& length);
    CGeoLine_Rhumb(const CGeoLine_Rhumb&) = default;
    CGeoLine_Rhumb& operator=(const CGeoLine_Rhumb&) = default;

    std::unique_ptr<CGeoLine> CreateBetween(const pvc::CGeoPoint& p1, const pvc::CGeoPoint& p2) const override;
    std::unique_ptr<CGeoLine> Clone() const override;
    pvc::CGeoPoint Point1() const override { return m_start; }
    pvc::CGeoPoint Point2() const override { return m_end; }

private:
    pvc::CGeoPoint m_start;
    pvc::CGeoPoint m_end;
};

} // namespace geo
