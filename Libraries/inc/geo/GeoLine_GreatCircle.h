// The geodesic on the WGS84 ellipsoid, solved with Vincenty's inverse and
// direct formulae (iterated to 5e-14 rad, at most 100 passes). Lengths and
// end points agree with an exact solution to about 0.02 mm at any length.
// Nearly antipodal pairs, where Vincenty's inverse iteration oscillates and
// its last pass can be kilometres out, are solved instead by a search on the
// start azimuth with the same series, equally close; lines over a pole are
// measured along the meridian. The length, both bearings, the midpoint and
// the bounding rectangle between the line's own ends are computed once and
// kept.
#pragma once

#include <geo/GeoLine.h>

namespace geo {

struct SLengthAndBearings {
    pvc::CBrg startBearing;  // at the first point towards the second
    pvc::CBrg endBearing;    // the direction of travel on arrival at the second
    pvc::CDistance length;   // metres
};

// How far a great circle between two points bulges beyond the higher (north
// true) or lower end's latitude: that latitude moved poleward by 1.01 times
// the bulge of the chord along the higher end's parallel, in degrees, within
// +-90. Used for bounding rectangles of lines on the ellipsoid and on the
// parametric sphere.
double BulgedLatitude(const pvc::CGeoPoint& e1, const pvc::CGeoPoint& e2, bool north);

class CGeoLine_GreatCircle_Impl : public CGeoLine {
public:
    pvc::CGeoPoint InitandCalculateEnd(const pvc::CGeoPoint& start, const pvc::CBrg& bearing,
                                       const pvc::CDistance& length) const override;
    pvc::CGeoPoint Midpoint(const pvc::CGeoPoint& p1, const pvc::CGeoPoint& p2) const override;
    pvc::CDistance Length(const pvc::CGeoPoint& p1, const pvc::CGeoPoint& p2) const override;
    pvc::CBrg Bearing(const pvc::CGeoPoint& from, const pvc::CGeoPoint& to) const override;
    pvc::CGeoRect BoundingRect() const override;
    bool IsValid() const override;
    bool IsCurved() const override { return true; }

    // The inverse problem; an undefined point gives NaN throughout.
    static SLengthAndBearings CalculateLengthAndBearings(const pvc::CGeoPoint& p1, const pvc::CGeoPoint& p2);
    // The direct problem.
    static pvc::CGeoPoint DirectEnd(const pvc::CGeoPoint& start, const pvc::CBrg& bearing, const pvc::CDistance& length);

protected:
    CGeoLine_GreatCircle_Impl() = default;
    CGeoLine_GreatCircle_Impl(const CGeoLine_GreatCircle_Impl&) = default;
    CGeoLine_GreatCircle_Impl& operator=(const CGeoLine_GreatCircle_Impl&) = default;

    pvc::CGeoPoint ComputeMidpoint(const pvc::CGeoPoint& p1, const pvc::CGeoPoint& p2) const;
    void FillLengthAndBearings() const;

    mutable bool m_midpointValid = false;
    mutable bool m_lengthValid = false;
    mutable bool m_startBearingValid = false;
    mutable bool m_endBearingValid = false;
    mutable pvc::CGeoPoint m_midpoint;
    mutable pvc::CDistance m_length;
    mutable pvc::CBrg m_startBearing;
    mutable pvc::CBrg m_endBearing;
    mutable pvc::CGeoRect m_rect;
};

class CGeoLine_GreatCircle : public CGeoLine_GreatCircle_Impl {
public:
    CGeoLine_GreatCircle() = default;
    CGeoLine_GreatCircle(const pvc::CGeoPoint& start, const pvc::CGeoPoint& end);
    // The end is the point reached; length and start bearing are kept as given.
    CGeoLine_GreatCircle(const pvc::CGeoPoint& start, const pvc::CBrg& bearing, const pvc::CDistance& length);
    CGeoLine_GreatCircle(const CGeoLine_GreatCircle&) = default;
    CGeoLine_GreatCircle& operator=(const CGeoLine_GreatCircle&) = default;

    std::unique_ptr<CGeoLine> CreateBetween(const pvc::CGeoPoint& p1, const pvc::CGeoPoint& p2) const override;
    std::unique_ptr<CGeoLine> Clone() const override;
    pvc::CGeoPoint Point1() const override { return m_start; }
    pvc::CGeoPoint Point2() const override { return m_end; }

private:
    pvc::CGeoPoint m_start;
    pvc::CGeoPoint m_end;
};

} // namespace geo
