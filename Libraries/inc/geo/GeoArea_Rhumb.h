// Areas on the WGS84 ellipsoid bounded by rhumb lines and by arcs of rhumb
// circles (points at one rhumb distance from a centre): raster panel
// outlines, and the areas the chart views clip, draw and test. Plane work is
// done in the Mercator plane (x = longitude in degrees unwrapped toward a
// reference longitude, y = isometric latitude in degrees), where rhumb lines
// are straight. Ends and lengths are the rhumb line's own (micrometres);
// rounded corners are fitted to 0.01-1 m, arc crossings with the sides of a
// clip rectangle are refined on the ellipsoid to 1 m, and points closer than
// 1/6000 nautical mile count as one. Areas are values; the only thing that
// changes after building is the radius cache of the arc vertices, so one
// area must not be measured from two threads at once.
#pragma once

#include <geo/GeoLine_Rhumb.h>

#include <pvc/Distance.h>
#include <pvc/GeoPoint.h>
#include <pvc/GeoRect.h>

#include <cstdint>
#include <vector>

namespace plat::mfc { class CArchive; }

namespace geo {

// A point of the Mercator plane: psi the isometric latitude, x the
// longitude, both in degrees.
struct SRhumbPlanePoint {
    double psi = 0.0;
    double x = 0.0;
};

class CGeoArea_Rhumb {
public:
    // A vertex and the edge that leaves it.
    class CArcPoint {
    public:
        pvc::CGeoPoint vertex;
        bool isArc = false;
        bool clockwise = true;     // bearing from the centre grows along the arc
        bool edgeVisible = true;   // the edge is drawn as outline
        pvc::CGeoPoint centre;
        pvc::CGeoPoint through;    // a point of the arc between its ends
        mutable double radius = 0.0;   // metres; 0 = not yet measured

        CArcPoint() = default;
        explicit CArcPoint(const pvc::CGeoPoint& p) : vertex(p) {}

        // Bounding rectangle of the edge from this vertex to the next.
        pvc::CGeoRect ArcRect(const pvc::CGeoPoint& next) const;
        // Rhumb distance from the vertex to the centre, cached.
        pvc::CDistance Radius() const;
        // Whether edge a-aNext and edge b-bNext cross away from their ends.
        static bool CrossesEdge(const CArcPoint& a, const pvc::CGeoPoint& aNext,
                                const CArcPoint& b, const pvc::CGeoPoint& bNext);
    };

    // The clip rectangle prepared once per clip (degrees).
    struct CClipWindow {
        double lonW = 0.0, lonE = 0.0;
        double lonWu = 0.0, lonEu = 0.0;   // unwrapped toward ref
        double psiN = 0.0, psiS = 0.0;
        double latN = 0.0, latS = 0.0;
        double ref = 0.0;

        CClipWindow() = default;
        CClipWindow(const pvc::CGeoRect& r, double reference);
        // Two bits per side k (0 N, 1 S, 2 E, 3 W): 1 << k reaches beyond
        // it, 0x100 << k lies wholly beyond it.
        int32_t EdgeCode(const CArcPoint& a, const pvc::CGeoPoint& b) const;
    };

    std::vector<CArcPoint> arcs;
    pvc::CGeoRect rect;
    double refLon = 0.0;

    CGeoArea_Rhumb() = default;
    explicit CGeoArea_Rhumb(const std::vector<CArcPoint>& vertices);
    explicit CGeoArea_Rhumb(const std::vector<pvc::CGeoPoint>& points);

    // Rounded corners: indices of vertices replaced by the rhumb-circle arc
    // through them and their two neighbours; every edge visible.
    static CGeoArea_Rhumb FromPoints(const std::vector<pvc::CGeoPoint>& points, const std::vector<int32_t>& rounded);
    static CGeoArea_Rhumb FromRect(const pvc::CGeoRect& r);
    // Straight edges kept off the cut meridian by inserted points.
    static CGeoArea_Rhumb FromPointsWithCut(const std::vector<pvc::CGeoPoint>& points, double cutLon);
    static CGeoArea_Rhumb FromPointsAutoCut(const std::vector<pvc::CGeoPoint>& points);
    static CGeoArea_Rhumb FromPointsClockwise(const std::vector<pvc::CGeoPoint>& points);
    // First meridian (from -180 in steps of 43 degrees) for which the points
    // run clockwise; -180 when there is none.
    static double FindCutMeridian(const std::vector<pvc::CGeoPoint>& points);

    // Replace the vertices; return the bounding rectangle (rect and refLon
    // are left to the caller).
    pvc::CGeoRect BuildStraight(const std::vector<pvc::CGeoPoint>& points);
    pvc::CGeoRect BuildRounded(const std::vector<pvc::CGeoPoint>& points, const std::vector<int32_t>& rounded,
                               const std::vector<int32_t>& visible);

    bool IsClockwise(double cutLon) const;

    // Stores with the 1042.0 marker form; loads that form and the older
    // straight-edged form. Rectangle and reference longitude are checked
    // against the vertices on loading: a damaged record is refused with a
    // CArchiveException (generic), never kept.
    void Serialize(plat::mfc::CArchive& ar);

    // Clipping to a view rectangle: 0, 1 or 2 areas (two when the
    // intersection falls apart at the 180th meridian). Arcs stay arcs.
    int ClipToRect(CGeoArea_Rhumb& out1, CGeoArea_Rhumb& out2, const pvc::CGeoRect& r) const;
    bool ClipToSingleRect(CGeoArea_Rhumb& out, const pvc::CGeoRect& r, double refX) const;
    static void ClipToWindowSides(std::vector<CArcPoint>& working, std::vector<int32_t>& codes, int32_t any,
                                  const CClipWindow& window);
    // True when the list was empty (the caller closes the ring later).
    static bool ConnectAlongSide(std::vector<CArcPoint>& working, std::vector<int32_t>& codes, int32_t sideMask,
                                 const pvc::CGeoPoint& x, const CClipWindow& window);
    static CGeoArea_Rhumb FromClippedPoints(const std::vector<CArcPoint>& vertices, double cutLon);

    // 0 outside, 1 inside, 2 on the boundary, 3 on a vertex.
    int32_t Locate(const pvc::CGeoPoint& p) const;
    bool Contains(const pvc::CGeoPoint& p) const { return Locate(p) != 0; }
    bool Overlaps(const CGeoArea_Rhumb& other) const;

    // The ring as points close enough for straight screen segments; the
    // resolution is in metres.
    void OutlinePoints(std::vector<pvc::CGeoPoint>& out, const pvc::CDistance& resolution) const;
    // Points after a up to and including b along a's edge.
    static void DensifyArc(const CArcPoint& a, std::vector<pvc::CGeoPoint>& out, const pvc::CGeoPoint& b,
                           const pvc::CDistance& resolution);
};

// 1/6000 nautical mile: two points closer than this are the same point.
pvc::CDistance RhumbPointTolerance();
inline constexpr double RhumbLargestCornerRadius = 370400.0;  // metres, 200 NM
inline constexpr double RhumbAreaFormatMarker = 1042.0;

double UnwrapLon(double lon, double ref);
double WrapLonBack(double lon, double ref);
double LonSpan(const pvc::CGeoPoint& p, const pvc::CGeoPoint& q, double ref);
double IsometricLatOf(double latDegrees);

struct SRhumbCircleFit {
    bool found = false;
    pvc::CGeoPoint centre;
    bool clockwise = true;
};
SRhumbCircleFit FitRhumbCircle(const pvc::CGeoPoint& k, const pvc::CGeoPoint& l, const pvc::CGeoPoint& m);
SRhumbCircleFit PlaneCircleCentre(const pvc::CGeoPoint& k, const pvc::CGeoPoint& l, const pvc::CGeoPoint& m,
                                  double refLon, double refPsi, bool clockwiseSoFar = true);
bool IsPolygonClockwise(const std::vector<pvc::CGeoPoint>& points, double cutLon);
// 0 north-east, 1 south-east, 2 south-west, 3 north-west of the centre.
int RhumbQuadrant(const pvc::CGeoPoint& centre, const pvc::CGeoPoint& p);
// k = 0 east, 1 south, 2 west, 3 north.
pvc::CGeoPoint RhumbQuadrantExtreme(const pvc::CGeoPoint& centre, double radius, int k);

// Crossings of an arc with a parallel (longitudes) or a meridian
// (isometric latitudes), in order along the arc.
struct SArcCrossings {
    int count = 0;
    double value[2] = {0.0, 0.0};
};
SArcCrossings ArcParallelCrossings(const pvc::CGeoPoint& a, const pvc::CGeoPoint& b, const pvc::CGeoPoint& c,
                                   double latS, double psiS, double refLon, bool clockwise);
SArcCrossings ArcMeridianCrossings(const pvc::CGeoPoint& a, const pvc::CGeoPoint& b, const pvc::CGeoPoint& c,
                                   double lonS, double lonSUnwrapped, double refLon, bool clockwise);
bool RefineParallelCrossing(double latC, double radius, double latS, double psiS, double w0, double& w);
bool RefineMeridianCrossing(const pvc::CGeoPoint& c, double radius, double lonS, double y0, double& y);
bool IsOnRhumbArc(const pvc::CGeoPoint& c, const pvc::CGeoPoint& a, const pvc::CGeoPoint& b, bool clockwise,
                  const pvc::CGeoPoint& p);
pvc::CGeoPoint RhumbArcMidPoint(const pvc::CGeoPoint& c, const pvc::CGeoPoint& a, const pvc::CGeoPoint& b,
                                bool clockwise);

// Plane crossing tests of the point location and overlap.
bool SegmentsCross(const SRhumbPlanePoint& p1, const SRhumbPlanePoint& p2, const SRhumbPlanePoint& q1,
                   const SRhumbPlanePoint& q2);
int SegmentArcCrossings(pvc::CGeoPoint& x1, pvc::CGeoPoint& x2, const SRhumbPlanePoint& p1,
                        const SRhumbPlanePoint& p2, const SRhumbPlanePoint& a, const SRhumbPlanePoint& b,
                        const SRhumbPlanePoint& c, bool clockwise);
int ArcArcCrossings(pvc::CGeoPoint& x1, pvc::CGeoPoint& x2, const SRhumbPlanePoint& a1, const SRhumbPlanePoint& b1,
                    const SRhumbPlanePoint& c1, bool clockwise1, const SRhumbPlanePoint& a2,
                    const SRhumbPlanePoint& b2, const SRhumbPlanePoint& c2, bool clockwise2);
// a, b, x relative to the circle's centre.
bool IsOnPlaneArc(const SRhumbPlanePoint& a, const SRhumbPlanePoint& b, bool clockwise, const SRhumbPlanePoint& x);
SRhumbPlanePoint FitPlaneCentre(const SRhumbPlanePoint& a, const SRhumbPlanePoint& b, const SRhumbPlanePoint& c0);
int32_t PlaneOrientation(const SRhumbPlanePoint& a, const SRhumbPlanePoint& b, const SRhumbPlanePoint& c);
bool IsWithinSegment(const SRhumbPlanePoint& a, const SRhumbPlanePoint& b, const SRhumbPlanePoint& c);

// Outline densification.
void DensifyRhumbLine(std::vector<pvc::CGeoPoint>& out, const pvc::CGeoPoint& p, const pvc::CGeoPoint& q,
                      const pvc::CDistance& resolution);
// The profile's "Rhumb circle smoothness" limited to 0.1..1.
double LimitRhumbCircleSmoothness(double s);
// Reads (and writes back) the profile value now; 0.5 without an
// application profile. Returns the limited value.
double ReadRhumbCircleSmoothness();
// Half the smoothness, read once per process on first use.
double RhumbCircleSmoothnessFactor();
// Step angle in degrees of an arc of radius r drawn at resolution p with
// the factor k (360 when one chord will do).
double RhumbArcStepAngle(double resolution, double radius, double k);

} // namespace geo
