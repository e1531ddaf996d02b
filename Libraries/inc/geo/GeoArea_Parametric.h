// A closed area whose edges are great-circle arcs on the auxiliary sphere of
// parametric latitudes, optionally small-circle arcs (rounded corners):
// built from points or from a latitude/longitude rectangle, bounded,
// sampled for drawing only as densely as the display needs, tested for
// containment by counting crossings from a reference point outside, and
// intersected with another such area by tracing both boundaries. Crossing
// points are exact spherical constructions (rounding only, well under a
// millimetre); points within 0.1 mm count as one. Rings run clockwise seen
// from outside the sphere, the inside on the right of travel.
#pragma once

#include <geo/PossiblyIntersectingLineSegmentsIterator.h>
#include <pvc/Distance.h>
#include <pvc/GeoPoint.h>
#include <pvc/GeoRect.h>
#include <pvc/Vector3.h>

#include <cstdint>
#include <vector>

namespace geo {

class CGeoLine_ParametricGC;

class CGeoArea_Parametric {
public:
    struct CArcPoint {
        pvc::CGeoPoint vertex;      // where the arc starts
        pvc::CGeoPoint pole;        // great circle: its pole (next x this); small circle: its centre
        bool smallCircle = false;
        bool clockwise = true;      // about the pole seen from above it
        bool edgeVisible = true;    // the edge is drawn
        pvc::CGeoPoint through;     // small circle: the rounded corner it passes
        double radius = 0.0;        // reserved

        // A copy whose vertex is the given point.
        static CArcPoint WithVertex(const CArcPoint& arc, const pvc::CGeoPoint& point);
    };

    // Two points closer than this (1/6000 nautical mile) are one when areas
    // are built and densified.
    static const pvc::CDistance SamePointTolerance;
    // Two points closer than this (0.1 mm) are one in the crossing tests.
    static const pvc::CDistance CrossingTolerance;
    // The cosine of the largest corner circle radius, 5000 nautical miles.
    static const double LargestSmallCircleCosine;
    static constexpr double RadiansPerMetre = 1.5706706731410453e-07;

    CGeoArea_Parametric() = default;

    static CGeoArea_Parametric FromPoints(const std::vector<pvc::CGeoPoint>& points);
    static CGeoArea_Parametric FromPoints(const std::vector<pvc::CGeoPoint>& points, const std::vector<int32_t>& corners);
    // The rectangle grown by the margin; empty when that spans more than
    // 350 degrees of longitude.
    static CGeoArea_Parametric FromRect(const pvc::CGeoRect& rect, const pvc::CDistance& margin);
    void Build(const std::vector<pvc::CGeoPoint>& points, const std::vector<int32_t>& corners,
               const std::vector<int32_t>& visible);

    const std::vector<CArcPoint>& Arcs() const { return m_arcs; }
    const pvc::CGeoRect& Rect() const { return m_rect; }
    bool IsEmpty() const { return m_arcs.empty(); }

    static pvc::CGeoRect ArcRect(const CArcPoint& arc, const pvc::CGeoPoint& end);
    pvc::CGeoRect ComputeBoundingRect() const;
    pvc::CGeoPoint MeanPoint() const;
    pvc::CGeoPoint CentrePoint() const;

    // The outline, starting with the closing arc (its last point is vertex 0).
    void OutlinePoints(std::vector<pvc::CGeoPoint>& out, const pvc::CDistance& smoothness,
                       const pvc::CGeoPoint& reference) const;
    // The points of one arc after its start (a small circle also its start).
    static void DensifyArc(const CArcPoint& arc, std::vector<pvc::CGeoPoint>& out, const CArcPoint& next,
                           const pvc::CDistance& smoothness, const pvc::CGeoPoint& reference);
    // The longest chord (metres) at point r heading along bearing whose
    // chart deviation stays within the smoothness near the reference.
    static double MaxSegmentLength(const pvc::CGeoPoint& r, double bearing, const pvc::CDistance& smoothness,
                                   const pvc::CGeoPoint& reference, double arcLength);
    // The half of the smoothness setting that sizes small-circle steps.
    static double SmallCircleSmoothness();

    static pvc::CGeoPoint GreatCirclePole(const pvc::CGeoPoint& a, const pvc::CGeoPoint& b);
    // The small circle through three points; false when the points lie on
    // one great circle or the circle is too large.
    static bool CircleThrough(const pvc::CGeoPoint& d, const pvc::CGeoPoint& e, const pvc::CGeoPoint& f,
                              pvc::CGeoPoint& centre, bool& clockwise);

    // Intersection and containment.
    static bool Intersect(const CGeoArea_Parametric& a, std::vector<CGeoArea_Parametric>& out,
                          const CGeoArea_Parametric& b);
    bool Contains(const pvc::CGeoPoint& point) const;
    int CountCrossings(const pvc::CGeoPoint& x, const pvc::CGeoPoint& y) const;
    bool FindReferencePoints(pvc::CGeoPoint& p1, pvc::CGeoPoint& p2) const;
    // Crossings of the arc from a1 to e1 and the arc from a2 to e2 (0, 1 or
    // 2); full: the arc is a whole circle. Circles about one centre (or
    // about antipodal centres) have no crossings.
    static int ArcCrossings(pvc::CGeoPoint& x1, pvc::CGeoPoint& x2, const CArcPoint& a1, const pvc::CGeoPoint& e1,
                            bool full1, const CArcPoint& a2, const pvc::CGeoPoint& e2, bool full2);
    static void SortCrossingsAlongEdge(std::vector<int>& list, const std::vector<pvc::CGeoPoint>& crossings,
                                       const CArcPoint& arc);
    static double AngularLength(const CGeoLine_ParametricGC& line);
    static double SignedBearing(const CGeoLine_ParametricGC& line);

private:
    static void DensifyGreatCircle(std::vector<pvc::CGeoPoint>& out, const pvc::CGeoPoint& x, const pvc::CGeoPoint& y,
                                   const pvc::CDistance& smoothness, const pvc::CGeoPoint& reference,
                                   double arcLength, int depth);

    std::vector<CArcPoint> m_arcs;
    pvc::CGeoRect m_rect;
};

template <>
struct SArcPointTraits<CGeoArea_Parametric::CArcPoint> {
    static pvc::CGeoRect ArcRect(const CGeoArea_Parametric::CArcPoint& from, const CGeoArea_Parametric::CArcPoint& to)
    {
        return CGeoArea_Parametric::ArcRect(from, to.vertex);
    }
};

} // namespace geo
