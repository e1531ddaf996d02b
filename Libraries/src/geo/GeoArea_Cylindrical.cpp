/*
 * Holds a closed polygon on the globe with a drawn or hidden flag per edge, and clips it to
 * rectangles, stores it and breaks its outline into short pieces. The bounding rectangle and
 * centre longitude are derived from the vertices, so code that replaces the vertices has to renew
 * both. Clipping works on longitudes unwrapped around the centre, so an area across the 180 degree
 * meridian is handled as one connected shape. IntersectRect splits the work into pieces,
 * ClipToRect cuts each piece border by border, and SetFromClipped turns the cut outline back into
 * an area.
 */
#include <geo/GeoArea_Cylindrical.h>

#include "GeoMath.h"

#include <geo/GeoLine_Cylindrical.h>
#include <mfcx/ArchiveSchema.h>
#include <plat/Archive.h>
#include <plat/MfcException.h>

#include <algorithm>
#include <cmath>

namespace geo {

namespace {

using detail::UnwrapStep;

// One turn plus a hair, so that a longitude unwrapped onto the far side of
// the centre meridian never coincides with a point already there.
// Bit 2 of the stored vertex word: the edge leaving the vertex is not drawn.
constexpr int16_t HiddenEdgeBit = 4;
// The smallest tolerance that still ends the halving of an edge: pieces of
// about one metre.
constexpr double SmallestTolerance = 1e-5;

// Moves a longitude to the same side of the date line as the centre. With the centre at 170, -175
// lies below -10 and becomes slightly more than 185, next to 180 instead of a turn away. A centre
// of exactly 0 changes nothing.
double Unwrap(double lon, double centre)
{
    if (centre > 0.0 && lon < centre - 180.0)
        return lon + UnwrapStep;
    if (centre < 0.0 && lon > centre + 180.0)
        return lon - UnwrapStep;
    return lon;
}

double CentreLonOf(const pvc::CGeoRect& rect)
{
    if (rect.IsEmpty())
        return 0.0;
    return rect.Centre().lon / static_cast<double>(pvc::UnitsPerDegree);
}

pvc::CGeoPoint MakePoint(double lat, double lon)
{
    pvc::CGeoPoint p;
    p.Set(lat, lon, pvc::LatitudeKinds::Geodetic, pvc::AngleUnits::Degrees, false);
    return p;
}

} // namespace

// Keeps each side border twice: unwrapped for comparing and interpolating, and as given for the
// points that are built on it. The unwrapped values read west and east, so those two must be
// declared earlier in the class.
CGeoArea_Cylindrical::CClipRect::CClipRect(const pvc::CGeoRect& rect, double centre)
    : west(rect.LonW()), east(rect.LonE()), westUnwrapped(Unwrap(west, centre)), eastUnwrapped(Unwrap(east, centre)),
      north(rect.LatN()), south(rect.LatS()), centreLon(centre)
{
}

// Bits 1, 2, 4 and 8 mean beyond the north, south, east and west border, so 5 is north-east. A
// point exactly on a border counts as inside.
int CGeoArea_Cylindrical::CClipRect::Outcode(const pvc::CGeoPoint& point) const
{
    int code = 0;
    const double lat = point.Lat();
    if (lat > north)
        code = 1;
    else if (lat < south)
        code = 2;
    const double lon = Unwrap(point.Lon(), centreLon);
    if (lon > eastUnwrapped)
        code += 4;
    if (lon < westUnwrapped)
        code += 8;
    return code;
}

// Two points or fewer enclose nothing and leave the area empty.
CGeoArea_Cylindrical::CGeoArea_Cylindrical(const std::vector<pvc::CGeoPoint>& points)
{
    if (points.size() <= 2)
        return;
    m_vertices.reserve(points.size());
    for (const pvc::CGeoPoint& p : points)
        m_vertices.push_back({p, true});
    ComputeRect();
}

void CGeoArea_Cylindrical::SetEdgeFlag(size_t i, bool drawn)
{
    if (i < m_vertices.size())
        m_vertices[i].edgeFlag = drawn;
}

void CGeoArea_Cylindrical::ComputeRect()
{
    m_rect.SetEmpty();
    const size_t n = m_vertices.size();
    // Joins the rectangles of the edges, with the modulo adding the closing edge from the last
    // vertex to the first.
    for (size_t i = 0; i < n; ++i)
        m_rect = m_rect.Union(pvc::CGeoRect::FromPoints(m_vertices[i].point, m_vertices[(i + 1) % n].point));
    m_centreLon = CentreLonOf(m_rect);
}

// The order is rectangle, centre, count and vertices. If at least one edge is hidden, a marker
// precedes the centre, and each vertex gains a schema number before it and a flag word after it.
// Writing and reading must change together.
void CGeoArea_Cylindrical::Serialize(plat::mfc::CArchive& ar)
{
    if (ar.IsStoring()) {
        const bool withFlags =
            std::any_of(m_vertices.begin(), m_vertices.end(), [](const CVertex& v) { return !v.edgeFlag; });
        pvc::WriteGeoRect(ar, m_rect);
        if (withFlags)
            ar << FlagsMarker;
        ar << m_centreLon;
        ar << static_cast<int32_t>(m_vertices.size());
        for (const CVertex& v : m_vertices) {
            if (withFlags) {
                int32_t schema = 1;
                mfcx::SerializeSchema(ar, schema, 1, 1);
            }
            pvc::WriteGeoPoint(ar, v.point);
            if (withFlags)
                ar << static_cast<int16_t>(v.edgeFlag ? 0 : HiddenEdgeBit);
        }
        return;
    }
    pvc::CGeoRect rect;
    pvc::ReadGeoRect(ar, rect);
    double centre = 0.0;
    ar >> centre;
    // The marker stands where the centre would be, so the first number read tells the two layouts
    // apart; the real centre follows it.
    const bool withFlags = centre == FlagsMarker;
    if (withFlags)
        ar >> centre;
    int32_t count = 0;
    ar >> count;
    if (count < 0)
        throw plat::mfc::CArchiveException(plat::mfc::CArchiveException::badIndex, ar.GetFile().GetFilePath());
    // The count comes from the file: grow while reading, so a forged count
    // ends at the end of the data rather than in one huge allocation.
    std::vector<CVertex> vertices;
    vertices.reserve(std::min<int32_t>(count, 4096));
    for (int32_t i = 0; i < count; ++i) {
        CVertex v;
        if (withFlags) {
            int32_t schema = 0;
            mfcx::SerializeSchema(ar, schema, 1, 1);
        }
        pvc::ReadGeoPoint(ar, v.point);
        if (withFlags) {
            int16_t word = 0;
            ar >> word;
            v.edgeFlag = (word & HiddenEdgeBit) == 0;
        }
        vertices.push_back(v);
    }
    // The members are set only once everything has been read, so an exception on the way leaves
    // the area as it was.
    m_rect = rect;
    m_centreLon = centre;
    m_vertices = std::move(vertices);
}

// Returns how many results were filled, 0 to 2, since the overlap of two rectangles on the globe
// can fall into two pieces. Only that many results may be used; a result beyond the count can
// still hold old contents.
int CGeoArea_Cylindrical::IntersectRect(CGeoArea_Cylindrical& result1, CGeoArea_Cylindrical& result2,
                                        const pvc::CGeoRect& rect) const
{
    const double x = CentreLonOf(m_rect);
    pvc::CGeoRect first, second;
    const int pieces = rect.Intersection(first, second, m_rect);
    if (pieces == 0)
        return 0;
    if (pieces == 1)
        return ClipToRect(result1, first, x) ? 1 : 0;
    if (ClipToRect(result1, first, x))
        return ClipToRect(result2, second, x) ? 2 : 1;
    // The first piece gave nothing, so the second goes into result1, which keeps the filled
    // results at the front.
    return ClipToRect(result1, second, x) ? 1 : 0;
}

// Cuts the outline against one border at a time, each pass working on the output of the one
// before. Returns false if no area remains. The result is emptied before the vertices are read, so
// it must not be the object itself.
bool CGeoArea_Cylindrical::ClipToRect(CGeoArea_Cylindrical& result, const pvc::CGeoRect& rect, double x) const
{
    result = CGeoArea_Cylindrical();
    if (!rect.Intersects(m_rect))
        return false;
    const CClipRect clip(rect, x);
    const size_t n = m_vertices.size();
    if (n < 3)
        return false;

    std::vector<int> codes(n);
    for (size_t i = 0; i < n; ++i)
        codes[i] = clip.Outcode(m_vertices[i].point);

    // Vertices lying with both neighbours beyond the same borders cannot
    // reach the rectangle; the list starts with the last vertex.
    std::vector<SClipVertex> list;
    list.reserve(n);
    int orCodes = 0, andCodes = ~0;
    for (size_t i = 0; i < n; ++i) {
        const size_t v = (i + n - 1) % n;
        const size_t before = (i + n - 2) % n;
        // Only the inside of a run of equal codes is dropped. Its two ends stay, so orCodes still
        // shows that the outline leaves the rectangle there.
        if (codes[v] != 0 && codes[v] == codes[before] && codes[v] == codes[i])
            continue;
        list.push_back({m_vertices[v].point, m_vertices[v].edgeFlag, codes[v]});
        orCodes |= codes[v];
        andCodes &= codes[v];
    }
    // A bit common to all codes means that the whole outline lies beyond that one border.
    if (list.size() < 3 || andCodes != 0)
        return false;
    if (orCodes == 0) {
        result = *this;
        return true;
    }

    std::vector<SClipVertex> output;
    for (int border = 1; border <= 8; border <<= 1) {
        if ((orCodes & border) == 0)
            continue;
        output.clear();
        output.reserve(list.size() + 4);
        // Starting from the last vertex brings in the closing edge.
        const SClipVertex* previous = &list.back();
        for (const SClipVertex& current : list) {
            bool inside = (current.outcode & border) == 0;
            const bool previousInside = (previous->outcode & border) == 0;
            if (inside != previousInside) {
                const double lat1 = previous->point.Lat(), lat2 = current.point.Lat();
                const double lon1 = Unwrap(previous->point.Lon(), x), lon2 = Unwrap(current.point.Lon(), x);
                pvc::CGeoPoint crossing;
                bool made = false;
                if (border <= 2) {
                    if (lat1 != lat2) {
                        const double lat = border == 1 ? clip.north : clip.south;
                        // Linear along the edge: from latitude 50, longitude 10 to latitude 60,
                        // longitude 20, a border at 55 is crossed at longitude 15.
                        double lon = lon1 + (lat - lat1) * (lon2 - lon1) / (lat2 - lat1);
                        // Undoes the unwrapping with the same step that Unwrap added, so the point
                        // returns to the usual range.
                        if (x > 0.0 && lon > 180.0)
                            lon -= UnwrapStep;
                        else if (x < 0.0 && lon < -180.0)
                            lon += UnwrapStep;
                        crossing = MakePoint(lat, lon);
                        made = true;
                    }
                } else if (lon1 != lon2) {
                    const double lonUnwrapped = border == 4 ? clip.eastUnwrapped : clip.westUnwrapped;
                    const double lat = lat1 + (lonUnwrapped - lon1) * (lat2 - lat1) / (lon2 - lon1);
                    crossing = MakePoint(lat, border == 4 ? clip.east : clip.west);
                    made = true;
                }
                if (made) {
                    const int code = clip.Outcode(crossing);
                    // A crossing on the north border can itself lie beyond the east or west one.
                    // Adding its code here makes sure the later pass for that border is not
                    // skipped.
                    orCodes |= code;
                    output.push_back({crossing, previous->edgeFlag, code});
                } else {
                    // The two ends have different codes but the same coordinate, so there is no
                    // slope to divide by; the current vertex is kept in place of a crossing.
                    inside = true;
                }
            }
            // A vertex exactly on the border can equal the crossing just added, and would make an
            // edge of no length. The check after the loop does the same for the two ends of the
            // closed list.
            if (inside && (output.empty() || !(output.back().point == current.point)))
                output.push_back(current);
            previous = &current;
        }
        if (output.size() > 1 && output.back().point == output.front().point)
            output.pop_back();
        if (output.size() < 3)
            return false;
        list.swap(output);
    }
    result.SetFromClipped(list, x);
    return result.m_vertices.size() >= 3;
}

// Takes over the clipped outline and puts extra points on very long edges. This has to happen
// before ComputeRect, which takes each edge the short way round.
void CGeoArea_Cylindrical::SetFromClipped(const std::vector<SClipVertex>& clipped, double x)
{
    m_vertices.clear();
    m_vertices.reserve(clipped.size() + 4);
    const size_t n = clipped.size();
    // Brings a longitude to within 180 degrees of x: with x = 170, -175 becomes 185. Differences
    // between two such values keep the direction in which the edge really runs.
    auto moved = [x](double lon) {
        if (std::fabs(lon - x) > 180.0)
            return lon > 0.0 ? lon - 360.0 : lon + 360.0;
        return lon;
    };
    for (size_t i = 0; i < n; ++i) {
        const SClipVertex& before = clipped[(i + n - 1) % n];
        const SClipVertex& vertex = clipped[i];
        const double b = moved(vertex.point.Lon());
        const double c = moved(before.point.Lon());
        const double d = b - c;
        if (std::fabs(d) > 179.0) {
            // Such an edge would be taken the short way round by everything
            // downstream: points on it keep it on the side it was clipped on.
            const double iso1 = before.point.Lat(pvc::LatitudeKinds::Isometric);
            const double iso2 = vertex.point.Lat(pvc::LatitudeKinds::Isometric);
            // One point in the middle splits an edge of up to 359 degrees into parts below 180.
            // Nearly a full turn would leave halves of about 180, so it gets two points at the
            // thirds.
            const bool two = std::fabs(d) > 359.0;
            const double fractions[2] = {two ? 0.3333 : 0.5, 0.6667};
            for (int k = 0; k < (two ? 2 : 1); ++k) {
                const double f = fractions[k];
                pvc::CGeoPoint p;
                p.Set(iso1 + f * (iso2 - iso1), c + f * d, pvc::LatitudeKinds::Isometric, pvc::AngleUnits::Degrees,
                      true);
                // The added point lies on the edge leaving the vertex before, so it inherits that
                // vertex's flag.
                m_vertices.push_back({p, before.edgeFlag});
            }
        }
        m_vertices.push_back({vertex.point, vertex.edgeFlag});
    }
    if (m_vertices.size() >= 3) {
        ComputeRect();
    } else {
        m_vertices.clear();
        m_rect.SetEmpty();
        m_centreLon = 0.0;
    }
}

// Each edge adds the end points of its pieces but not its start, which the edge before has already
// supplied. The list begins on the edge from the last vertex to the first and ends with the last
// vertex.
void CGeoArea_Cylindrical::GetEdgeLines(std::vector<pvc::CGeoPoint>& out, double tolerance) const
{
    out.clear();
    out.reserve(2 * m_vertices.size());
    const size_t n = m_vertices.size();
    for (size_t i = 0; i < n; ++i)
        DensifyEdge(out, m_vertices[(i + n - 1) % n].point, m_vertices[i].point, tolerance);
}

// Halves the edge until a piece is short enough, then adds its end, so the points come out in
// order from a to b. The negated comparison also catches a tolerance that is not a number.
void CGeoArea_Cylindrical::DensifyEdge(std::vector<pvc::CGeoPoint>& out, const pvc::CGeoPoint& a,
                                       const pvc::CGeoPoint& b, double tolerance)
{
    // A tolerance of zero or below would halve for ever.
    if (!(tolerance >= SmallestTolerance))
        tolerance = SmallestTolerance;
    const CGeoLine_Cylindrical line(a, b);
    // A tolerance of 0.01 allows pieces of 1000 metres, so an edge of 2500 metres is halved twice
    // into four pieces of about 625.
    if (line.Length(a, b).GetMetres() > tolerance * 100000.0) {
        const pvc::CGeoPoint mid = line.Midpoint(a, b);
        DensifyEdge(out, a, mid, tolerance);
        DensifyEdge(out, mid, b, tolerance);
    } else {
        out.push_back(b);
    }
}

} // namespace geo
