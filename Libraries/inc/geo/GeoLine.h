// The interface every geodesic line kind offers: a line between two points
// on the WGS84 ellipsoid that can measure, bisect and bound itself, and
// travel from a point along its own rule. Areas, spatial indexes, views and
// route checks work through it without knowing the kind. Accuracy is each
// kind's own (see its header). Lines are values whose caches fill on first
// use, so one line must not be queried from two threads at once.
#pragma once

#include <pvc/Brg.h>
#include <pvc/Distance.h>
#include <pvc/GeoPoint.h>
#include <pvc/GeoRect.h>

#include <memory>

namespace geo {

class CGeoLine {
public:
    // A new line of the same kind between the two points.
    virtual std::unique_ptr<CGeoLine> CreateBetween(const pvc::CGeoPoint& p1, const pvc::CGeoPoint& p2) const = 0;
    virtual std::unique_ptr<CGeoLine> Clone() const = 0;
    virtual pvc::CGeoPoint Point1() const = 0;
    virtual pvc::CGeoPoint Point2() const = 0;
    // The point reached from start along this kind of line; the line itself
    // is not changed.
    virtual pvc::CGeoPoint InitandCalculateEnd(const pvc::CGeoPoint& start, const pvc::CBrg& bearing,
                                               const pvc::CDistance& length) const = 0;
    // This kind's middle point between any two points.
    virtual pvc::CGeoPoint Midpoint(const pvc::CGeoPoint& p1, const pvc::CGeoPoint& p2) const = 0;
    virtual pvc::CDistance Length(const pvc::CGeoPoint& p1, const pvc::CGeoPoint& p2) const = 0;
    // Initial bearing at from towards to, [0, 360).
    virtual pvc::CBrg Bearing(const pvc::CGeoPoint& from, const pvc::CGeoPoint& to) const = 0;
    // A rectangle holding the line between its own ends.
    virtual pvc::CGeoRect BoundingRect() const = 0;
    virtual bool IsValid() const = 0;
    // False only for a line that is straight in latitude and longitude.
    virtual bool IsCurved() const = 0;
    virtual ~CGeoLine() = default;

    // The course on arrival at Point2.
    pvc::CBrg EndBearing() const;

protected:
    CGeoLine() = default;
    CGeoLine(const CGeoLine&) = default;
    CGeoLine& operator=(const CGeoLine&) = default;
};

// The course of a line made from a start, a bearing and a length: a
// negative length travels the reversed bearing, and what the line keeps
// describes it from Point1 to Point2, a positive length and the bearing
// actually taken.
struct SForwardCourse {
    pvc::CBrg bearing;
    pvc::CDistance length;
};
SForwardCourse ForwardCourse(const pvc::CBrg& bearing, const pvc::CDistance& length);

// Signed meridian arc in metres from the equator to a geodetic latitude in
// radians, by the series in the third flattening (error below 1e-7 m), and
// its inverse (Newton steps to 1e-9 m; lengths beyond a pole give +-pi/2).
// The lines measure with these rather than the shorter series in e^2, which
// is up to 2 mm out over long meridional lines.
double MeridianDistance(double phi);
double LatitudeFromMeridianDistance(double metres);

// Isometric latitude of a geodetic latitude (radians) in closed form,
// asinh(tan phi) - e atanh(e sin phi), and its inverse (Newton steps to
// 1e-15 rad). The closed form keeps rhumb lines exact where the series in e^2
// would cost them up to 2 mm over a few thousand kilometres.
double IsometricLatitude(double phi);
double LatitudeFromIsometric(double psi);

} // namespace geo
