/*
 * Answers geometric questions about features and derives the mid points of lines and edges.
 * FeaturesIntersect picks a test by the two geometry kinds, and the tests stop at the first pair
 * of parts that meet. For a mid point, the positions of the edges go into a chain of radians, the
 * chain is measured, and the point at half its length is written as text into an attribute. Lines
 * and single edges share one chain buffer per thread, so a chain must be finished with before the
 * next is begun on that thread.
 */
#include <s57/model/FeatureGeometry.h>

#include <s57/model/AttributeBlock.h>
#include <s57/model/Feature.h>
#include <s57/model/Vector_Areas.h>
#include <s57/model/Vector_Edge.h>
#include <s57/model/Vector_Point.h>
#include <s57/model/Vector_Sounding.h>

#include <vc/Node.h>

#include <plat/Thread.h>

#include <pvc/Angle.h>

#include <charconv>
#include <cmath>
#include <numbers>
#include <string>

namespace s57 {

// The casts rely on Geometry() naming the actual class of the feature. A point gives a rectangle
// of its single position; a point feature without a point, or a feature without geometry, gives an
// empty one.
pvc::CGeoRect GetFeatureGeometryExtent(const CFeature& feature)
{
    switch (feature.Geometry()) {
    case FG_Point: {
        const auto& point = static_cast<const CFeature_Point&>(feature);
        return point.HasPoint() ? pvc::CGeoRect::FromPos(point.Position()) : pvc::CGeoRect();
    }
    case FG_Line:
        return static_cast<const CFeature_Line&>(feature).BoundingRect();
    case FG_Area:
        return static_cast<const CFeature_Area&>(feature).Rings()->Bounds();
    case FG_Sounding:
        return static_cast<const CFeature_Sounding&>(feature).Soundings()->BoundingRect();
    default:
        return pvc::CGeoRect();
    }
}

// Compares nodes, not positions, and only the end nodes of the edges. A point along the inside of
// an edge does not touch the line, nor does one at the same position on another node.
bool LineTouchesPoint(const CFeature_Line& line, const CFeature_Point& point)
{
    if (!point.HasPoint())
        return false;
    const vc::CNode* node = point.Point();
    for (const CVector_Edge* edge : line.Edges())
        if (edge->HasEndNode(node))
            return true;
    return false;
}

bool AreaContainsPoint(const CFeature_Area& area, const CFeature_Point& point)
{
    if (!point.HasPoint())
        return false;
    const pvc::CGeoPos position = point.Position();
    for (const CVector_Area* face : area.Rings()->Faces())
        if (face->Contains(position))
            return true;
    return false;
}

// Tests the faces against the edges pair by pair, so the cost grows with the product of their
// numbers when nothing meets.
bool AreaIntersectsLine(const CFeature_Area& area, const CFeature_Line& line)
{
    for (const CVector_Area* face : area.Rings()->Faces())
        for (const CVector_Edge* edge : line.Edges())
            if (face->IntersectsEdge(*edge))
                return true;
    return false;
}

namespace {

bool LinesIntersect(const CFeature_Line& a, const CFeature_Line& b)
{
    for (const CVector_Edge* ea : a.Edges())
        for (const CVector_Edge* eb : b.Edges())
            if (ea->Intersects(*eb))
                return true;
    return false;
}

bool AreasIntersect(const CFeature_Area& a, const CFeature_Area& b)
{
    for (const CVector_Area* fa : a.Rings()->Faces())
        for (const CVector_Area* fb : b.Rings()->Faces())
            if (vc::CFace::Intersects(*fa, *fb))
                return true;
    return false;
}

// Unlike LineTouchesPoint this compares positions, so two points on different nodes can coincide.
bool PointsCoincide(const CFeature_Point& a, const CFeature_Point& b)
{
    return a.HasPoint() && b.HasPoint() && a.Position() == b.Position();
}

} // namespace

// Mixed pairs are turned round to fit the one test for their kinds, so swapping a and b does not
// change the outcome.
bool FeaturesIntersect(const CFeature& a, const CFeature& b)
{
    const S57FeatureGeometry ga = a.Geometry(), gb = b.Geometry();
    const auto point = [](const CFeature& f) -> const CFeature_Point& { return static_cast<const CFeature_Point&>(f); };
    const auto line = [](const CFeature& f) -> const CFeature_Line& { return static_cast<const CFeature_Line&>(f); };
    const auto area = [](const CFeature& f) -> const CFeature_Area& { return static_cast<const CFeature_Area&>(f); };
    if (ga == FG_Point && gb == FG_Point)
        return PointsCoincide(point(a), point(b));
    if (ga == FG_Point && gb == FG_Line)
        return LineTouchesPoint(line(b), point(a));
    if (ga == FG_Line && gb == FG_Point)
        return LineTouchesPoint(line(a), point(b));
    if (ga == FG_Point && gb == FG_Area)
        return AreaContainsPoint(area(b), point(a));
    if (ga == FG_Area && gb == FG_Point)
        return AreaContainsPoint(area(a), point(b));
    if (ga == FG_Line && gb == FG_Line)
        return LinesIntersect(line(a), line(b));
    if (ga == FG_Line && gb == FG_Area)
        return AreaIntersectsLine(area(b), line(a));
    if (ga == FG_Area && gb == FG_Line)
        return AreaIntersectsLine(area(a), line(b));
    if (ga == FG_Area && gb == FG_Area)
        return AreasIntersect(area(a), area(b));
    // Pairs with a sounding or with a feature without geometry end here and never intersect.
    return false;
}

namespace {

// A position of a chain in radians, with the length of the segment that
// ends at it once measured.
struct SChainPoint {
    double lat, lon;
    double length;
};

// The chain of the thread's last mid point, emptied for the next: the
// derivation asks for thousands, each would else allocate and free one. The
// room a long chain took is not kept for short ones.
struct SChainPointsTag;

std::vector<SChainPoint>& ChainPointsOfThread()
{
    return plat::thread::ThreadOwned<std::vector<SChainPoint>, SChainPointsTag>();
}

// The variable exists for its initialiser: the comma expression registers the primer at start-up
// and then yields true.
const bool g_chainPointsPrimed = (plat::thread::AddThreadPrimer([] { ChainPointsOfThread(); }), true);

// Returns the thread's buffer, empty and with room for count points. The reference is shared by
// all callers on the thread, and the next call empties it.
std::vector<SChainPoint>& ChainPointsBuffer(size_t count)
{
    constexpr size_t kKept = 4096;
    std::vector<SChainPoint>& points = ChainPointsOfThread();
    // Swapping with a temporary frees the memory, which clear would keep. After a chain of 10000
    // points a request for 50 drops the large block, while one for 5000 reuses it.
    if (points.capacity() > kKept && count <= kKept)
        std::vector<SChainPoint>().swap(points);
    points.clear();
    points.reserve(count);
    return points;
}

// Adds a position to a chain unless it is undefined.
void AddChainPoint(std::vector<SChainPoint>& points, const pvc::CGeoPos& p)
{
    if (p.lat != pvc::GeoUndefined && p.lon != pvc::GeoUndefined)
        points.push_back({p.Lat(pvc::AngleUnits::Radians), p.Lon(pvc::AngleUnits::Radians), 0});
}

// Adds an edge's positions in the direction (a missing node as an undefined
// position, which AddChainPoint leaves out); skipFirst leaves out the first
// of them.
void AddEdgeChainPoints(std::vector<SChainPoint>& points, const vc::CEdge& edge, bool forwards, bool skipFirst)
{
    vc::CEdge::CPositionWalk walk(edge, forwards);
    pvc::CGeoPos first;
    // Reads one position and discards it, so the loop below starts at the second.
    if (skipFirst)
        walk.Next(first);
    walk.ForEach([&points](const pvc::CGeoPos& p) { AddChainPoint(points, p); });
}

// The mid point of the chain (see ChainMidPoint).
std::optional<pvc::CGeoPos> ChainPointsMidPoint(std::vector<SChainPoint>& points, double referenceLatitude)
{
    // Shrinks longitude steps to the scale of latitude steps. At 60 degrees the cosine is 0.5, so
    // 2 degrees of longitude measure as much as 1 degree of latitude.
    const double c = std::cos(referenceLatitude * pvc::DegreesToRadians);
    // Longitude steps the short way round, so that a segment across the
    // 180th meridian is not measured (and interpolated) across the globe.
    const auto lonStep = [](const SChainPoint& s, const SChainPoint& e) {
        // From 179 to -179 degrees the plain difference is -358; adding a full turn gives the
        // short step of +2.
        double d = e.lon - s.lon;
        if (d > std::numbers::pi)
            d -= 2 * std::numbers::pi;
        else if (d < -std::numbers::pi)
            d += 2 * std::numbers::pi;
        return d;
    };
    const auto length = [&](const SChainPoint& s, const SChainPoint& e) {
        const double dlat = e.lat - s.lat, dlon = lonStep(s, e) * c;
        return std::sqrt(dlat * dlat + dlon * dlon);
    };
    double total = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        points[i].length = length(points[i - 1], points[i]);
        total += points[i].length;
    }
    // Covers an empty chain, a single position and positions that all coincide. Written as a
    // negation so that a total that is not a number is refused too. Past this point the chain has
    // a last element.
    if (!(total > 0))
        return std::nullopt;
    const double half = total / 2;
    double run = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        const SChainPoint& s = points[i - 1];
        const SChainPoint& e = points[i];
        const double segment = e.length;
        // The running sum never exceeds the half here, so a segment that passes the test is longer
        // than zero and can be divided by. Segments of 3 and 5 have a half of 4: the first is
        // passed, and the second is cut at (4 - 3) / 5 = 0.2.
        if (run + segment > half) {
            const double f = (half - run) / segment;
            const double lat = s.lat + (e.lat - s.lat) * f;
            // Interpolated in the shrunk longitude the lengths use.
            const double lon = c != 0 ? (s.lon * c + lonStep(s, e) * c * f) / c : s.lon + lonStep(s, e) * f;
            return pvc::CGeoPos(pvc::LatToUnits(lat, pvc::AngleUnits::Radians),
                                pvc::LonToUnits(lon, pvc::AngleUnits::Radians));
        }
        run += segment;
    }
    // Rounding kept the running sum at or below the half: the last position.
    const SChainPoint& last = points.back();
    return pvc::CGeoPos(pvc::LatToUnits(last.lat, pvc::AngleUnits::Radians),
                        pvc::LonToUnits(last.lon, pvc::AngleUnits::Radians));
}

} // namespace

// Uses a vector of its own, so a chain in the thread's buffer is not disturbed.
std::optional<pvc::CGeoPos> ChainMidPoint(const std::vector<pvc::CGeoPos>& positions, double referenceLatitude)
{
    std::vector<SChainPoint> points;
    points.reserve(positions.size());
    for (const pvc::CGeoPos& p : positions)
        AddChainPoint(points, p);
    return ChainPointsMidPoint(points, referenceLatitude);
}

// Writes latitude, comma, longitude as the stored integers: 10 and -20 give 10,-20. The digits do
// not depend on the locale.
std::wstring MidPointText(const pvc::CGeoPos& position)
{
    // A 32-bit integer in decimal takes at most 11 characters.
    char lat[16], lon[16];
    char* const latEnd = std::to_chars(lat, lat + sizeof lat, position.lat).ptr;
    char* const lonEnd = std::to_chars(lon, lon + sizeof lon, position.lon).ptr;
    std::wstring text(lat + 0, latEnd);
    text += L',';
    text.append(lon + 0, lonEnd);
    return text;
}

std::optional<std::wstring> LineMidPointText(const CFeature_Line& line)
{
    const pvc::CGeoRect& extent = line.BoundingRect();
    if (extent.IsEmpty())
        return std::nullopt;
    // The positions of the line's point iterator over its extent, read in
    // place: the edges that meet the extent, each in its own direction, a
    // following edge without its first position.
    const std::vector<CVector_Edge*>& edges = line.Edges();
    const std::vector<uint8_t>& flags = line.Flags();
    size_t count = 0;
    // Two more than the interior positions, for the nodes at the ends. The count is an upper
    // bound, so the buffer does not grow while it is filled.
    for (const CVector_Edge* edge : edges)
        if (edge)
            count += edge->InteriorPositions().size() + 2;
    std::vector<SChainPoint>& points = ChainPointsBuffer(count);
    bool walkedOne = false;
    for (size_t i = 0; i < edges.size(); ++i) {
        if (!edges[i]->BoundingRect().Intersects(extent))
            continue;
        // Orientation 1 walks the edge forwards, any other value backwards. The first edge that
        // meets the extent gives all its positions, later ones skip their first.
        AddEdgeChainPoints(points, *edges[i], EdgeOrientation(flags.at(i)) == 1, walkedOne);
        walkedOne = true;
    }
    if (const auto mid = ChainPointsMidPoint(points, extent.Centre().Lat()))
        return MidPointText(*mid);
    return std::nullopt;
}

// Walks the edge in its stored direction, since no feature's orientation flag applies to it.
std::optional<std::wstring> EdgeMidPointText(const CVector_Edge& edge)
{
    const pvc::CGeoRect& rect = edge.BoundingRect();
    if (rect.IsEmpty())
        return std::nullopt;
    std::vector<SChainPoint>& points = ChainPointsBuffer(edge.InteriorPositions().size() + 2);
    AddEdgeChainPoints(points, edge, true, false);
    if (const auto mid = ChainPointsMidPoint(points, rect.Centre().Lat()))
        return MidPointText(*mid);
    return std::nullopt;
}

void SetLineMidPoint(CFeature_Line& line)
{
    // A line without a mid point is left unchanged.
    if (auto text = LineMidPointText(line))
        line.AppendAttributes({{kAttrMidPoint, std::move(*text)}});
}

void SetEdgeMidPoint(CVector_Edge& edge)
{
    // An existing value is kept, so calling this again for an edge shared by several features adds
    // no second one.
    if (edge.Attributes().Has(kAttrMidPoint))
        return;
    if (auto text = EdgeMidPointText(edge))
        edge.AppendAttributes({{kAttrMidPoint, std::move(*text)}});
}

} // namespace s57
