// The great circle on the auxiliary sphere of parametric latitudes: plain
// spherical geometry on unit vectors, with distances as arcs at one nautical
// mile per minute (a sphere of radius 6,366,707 m). Cheaper than the
// ellipsoidal geodesic, and what great-circle areas are built from. Its
// lengths differ from the ellipsoidal geodesic by up to about 0.5 per cent;
// against its own sphere it is exact to rounding (arc lengths to well under
// a millimetre). Also drops a perpendicular from a point onto any kind of
// line, by a bounded iterative search that says whether it converged.
#pragma once

#include <geo/GeoLine.h>
#include <pvc/Vector3.h>

namespace geo {

class CGeoLine_ParametricGC_Impl : public CGeoLine {
public:
    pvc::CGeoPoint InitandCalculateEnd(const pvc::CGeoPoint& start, const pvc::CBrg& bearing,
                                       const pvc::CDistance& length) const override;
    pvc::CGeoPoint Midpoint(const pvc::CGeoPoint& p1, const pvc::CGeoPoint& p2) const override;
    pvc::CDistance Length(const pvc::CGeoPoint& p1, const pvc::CGeoPoint& p2) const override;
    pvc::CBrg Bearing(const pvc::CGeoPoint& from, const pvc::CGeoPoint& to) const override;
    pvc::CGeoRect BoundingRect() const override;
    bool IsValid() const override;
    bool IsCurved() const override { return true; }

    static pvc::CDistance ArcLength(const pvc::CGeoPoint& p1, const pvc::CGeoPoint& p2);
    // Start bearing at p1 and the direction of travel on arrival at p2.
    static void Bearings(pvc::CBrg& start, pvc::CBrg& end, const pvc::CGeoPoint& p1, const pvc::CGeoPoint& p2);
    static pvc::CGeoPoint ArcEnd(const pvc::CGeoPoint& start, const pvc::CBrg& bearing, const pvc::CDistance& length);

protected:
    CGeoLine_ParametricGC_Impl() = default;
    CGeoLine_ParametricGC_Impl(const CGeoLine_ParametricGC_Impl&) = default;
    CGeoLine_ParametricGC_Impl& operator=(const CGeoLine_ParametricGC_Impl&) = default;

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

// Result of dropping a perpendicular onto a line.
struct SPerpendicularFoot {
    pvc::CGeoPoint foot;     // undefined when the line or the start is
    bool converged = false;  // false: the step limit was reached and foot is the last estimate
    int steps = 0;
};

class CGeoLine_ParametricGC : public CGeoLine_ParametricGC_Impl {
public:
    // Steps of the perpendicular search before it gives up.
    static constexpr int MaxFootSteps = 5000;

    CGeoLine_ParametricGC() = default;
    CGeoLine_ParametricGC(const pvc::CGeoPoint& start, const pvc::CGeoPoint& end);
    CGeoLine_ParametricGC(const pvc::CGeoPoint& start, const pvc::CBrg& bearing, const pvc::CDistance& length);
    // From start to the foot of the perpendicular on the other line (of any kind).
    CGeoLine_ParametricGC(const pvc::CGeoPoint& start, const CGeoLine& line);
    CGeoLine_ParametricGC(const CGeoLine_ParametricGC&) = default;
    CGeoLine_ParametricGC& operator=(const CGeoLine_ParametricGC&) = default;

    std::unique_ptr<CGeoLine> CreateBetween(const pvc::CGeoPoint& p1, const pvc::CGeoPoint& p2) const override;
    std::unique_ptr<CGeoLine> Clone() const override;
    pvc::CGeoPoint Point1() const override { return m_start; }
    pvc::CGeoPoint Point2() const override { return m_end; }

    // Directions of travel (not normalised): at Point1 towards Point2, and at
    // Point2 back towards Point1.
    CVector3 StartTangent() const;
    CVector3 EndTangent() const;

    static SPerpendicularFoot FindPerpendicularFoot(const pvc::CGeoPoint& start, const CGeoLine& line);
    // For a line built by the perpendicular constructor: whether its search
    // converged (true for lines built otherwise).
    bool FootConverged() const { return m_footConverged; }

private:
    pvc::CGeoPoint m_start;
    pvc::CGeoPoint m_end;
    bool m_footConverged = true;
};

} // namespace geo
