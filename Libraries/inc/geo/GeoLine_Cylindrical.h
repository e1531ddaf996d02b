// The line that runs straight in latitude and longitude, measured as if one
// degree of latitude and one degree of longitude were both 60 nautical miles
// (no shrinking of longitude towards the poles). It is a drawing convention
// rather than a path on the earth: exact in its own plate carree terms,
// lengths and bearings differ from the earth's by the cosine of the latitude.
// Longitudes are always taken the short way round (through the 180th
// meridian when that is shorter).
#pragma once

#include <geo/GeoLine.h>

namespace geo {

class CGeoLine_Cylindrical_Impl : public CGeoLine {
public:
    pvc::CGeoPoint InitandCalculateEnd(const pvc::CGeoPoint& start, const pvc::CBrg& bearing,
                                       const pvc::CDistance& length) const override;
    pvc::CGeoPoint Midpoint(const pvc::CGeoPoint& p1, const pvc::CGeoPoint& p2) const override;
    pvc::CDistance Length(const pvc::CGeoPoint& p1, const pvc::CGeoPoint& p2) const override;
    pvc::CBrg Bearing(const pvc::CGeoPoint& from, const pvc::CGeoPoint& to) const override;
    pvc::CGeoRect BoundingRect() const override;
    // Both ends defined.
    bool IsValid() const override;
    // Straight in latitude and longitude: a view need not subdivide it.
    bool IsCurved() const override { return false; }

protected:
    CGeoLine_Cylindrical_Impl() = default;
    CGeoLine_Cylindrical_Impl(const CGeoLine_Cylindrical_Impl&) = default;
    CGeoLine_Cylindrical_Impl& operator=(const CGeoLine_Cylindrical_Impl&) = default;
};

class CGeoLine_Cylindrical : public CGeoLine_Cylindrical_Impl {
public:
    CGeoLine_Cylindrical() = default;
    CGeoLine_Cylindrical(const pvc::CGeoPoint& p1, const pvc::CGeoPoint& p2) : m_p1(p1), m_p2(p2) {}
    // From the start, the end the direct problem gives for the bearing and
    // the length on this straight-in-degrees line.
    CGeoLine_Cylindrical(const pvc::CGeoPoint& start, const pvc::CBrg& bearing, const pvc::CDistance& length)
        : m_p1(start), m_p2(InitandCalculateEnd(start, bearing, length))
    {
    }
    CGeoLine_Cylindrical(const CGeoLine_Cylindrical& other) = default;
    CGeoLine_Cylindrical& operator=(const CGeoLine_Cylindrical& other) = default;

    std::unique_ptr<CGeoLine> CreateBetween(const pvc::CGeoPoint& p1, const pvc::CGeoPoint& p2) const override;
    std::unique_ptr<CGeoLine> Clone() const override;
    pvc::CGeoPoint Point1() const override { return m_p1; }
    pvc::CGeoPoint Point2() const override { return m_p2; }

private:
    pvc::CGeoPoint m_p1;
    pvc::CGeoPoint m_p2;
};

} // namespace geo
