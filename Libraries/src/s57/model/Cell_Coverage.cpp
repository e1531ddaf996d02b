#include <s57/model/Cell.h>

#include <s57/model/CellVectorHelpers.h>
#include <s57/model/Vector_Edge.h>
#include <s57/model/Vector_Point.h>

#include <geo/GeoArea_Cylindrical.h>
#include <pvc/GeoPoint.h>

#include <algorithm>

namespace s57 {

namespace {

constexpr uint32_t kObjectCodeM_COVR = 302;
constexpr uint16_t kAttributeCATCOV = 18;

// Appends a position to the outline being walked: a repeat replaces the
// last point, as does a last point that adds nothing between the one
// before it and the new one.
void AddCoveragePoint(CoverageOutline& points, const pvc::CGeoPos& p, double tolerance)
{
    if (!points.empty() && points.back() == p) {
        points.back() = p;
        return;
    }
    if (points.size() >= 2 && IsRedundantPoint(points[points.size() - 2], points.back(), p, tolerance)) {
        points.back() = p;
        return;
    }
    points.push_back(p);
}

// The first closed ring of an area's stored edges, thinned.
CoverageOutline CoverageRing(const CFeature_Area& area, double tolerance)
{
    CoverageOutline points;
    const auto& edges = area.Edges();
    const auto& flags = area.Flags();
    const vc::CNode* ringStart = nullptr;
    for (size_t i = 0; i < edges.size(); ++i) {
        const CVector_Edge* edge = edges[i];
        if (!edge)
            continue;
        const bool forwards = EdgeOrientation(i < flags.size() ? flags[i] : uint8_t{0}) == 1;
        vc::CEdge::CPositionIterator positions(*edge, forwards);
        while (positions.Next())
            AddCoveragePoint(points, positions.Position(), tolerance);
        const vc::CNode* nearNode = forwards ? edge->StartNode() : edge->EndNode();
        const vc::CNode* farNode = forwards ? edge->EndNode() : edge->StartNode();
        if (i == 0)
            ringStart = nearNode;
        if (farNode && farNode == ringStart)
            break;
    }
    // Closing: the repeated first point, then a last or first point that
    // adds nothing across the join.
    if (points.size() > 2 && points.back() == points.front())
        points.pop_back();
    if (points.size() > 2 && IsRedundantPoint(points[points.size() - 2], points.back(), points.front(), tolerance))
        points.pop_back();
    if (points.size() > 2 && IsRedundantPoint(points.back(), points.front(), points[1], tolerance))
        points.erase(points.begin());
    return points;
}

} // namespace

std::vector<CoverageOutline> CCell::GetCoverageOutlines() const
{
    const pvc::CGeoRect& extent = m_index.CellExtent();
    // Spans as north - south and east - west (the units count both ends).
    const uint32_t span = extent.IsEmpty() ? 0u : std::max(extent.HeightUnits(), extent.WidthUnits()) - 1u;
    const double tolerance = double(std::max<uint32_t>(10u, span / 100000u));
    std::vector<CoverageOutline> outlines;
    for (const CFeature* feature : m_discreteFeatures) {
        if (!feature || feature->ObjectCode() != kObjectCodeM_COVR || feature->Geometry() != FG_Area)
            continue;
        int32_t catcov = 0;
        if (!feature->GetAttributeInt(kAttributeCATCOV, catcov) || catcov != 1)
            continue;
        outlines.push_back(CoverageRing(static_cast<const CFeature_Area&>(*feature), tolerance));
    }
    return outlines;
}

std::vector<geo::CGeoArea_Cylindrical> CCell::ToCoverageAreas(const std::vector<CoverageOutline>& outlines)
{
    std::vector<geo::CGeoArea_Cylindrical> areas;
    areas.reserve(outlines.size());
    for (const CoverageOutline& outline : outlines) {
        std::vector<pvc::CGeoPoint> points;
        points.reserve(outline.size());
        for (const pvc::CGeoPos& p : outline)
            points.emplace_back(double(p.lat) / pvc::UnitsPerDegree, double(p.lon) / pvc::UnitsPerDegree);
        areas.emplace_back(points);
    }
    return areas;
}

} // namespace s57
