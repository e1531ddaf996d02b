/*
 * Keeps an outline as a list of edges, each with its first point, flags and, where flagged, two
 * further points, beside a bounding rectangle and a value. Build makes the edges from plain points
 * and leaves the value alone. Serialize writes one layout but reads two, told apart by a marker,
 * and passes the older point list through Build.
 */
#include <geo/GeoPolygonArea.h>

#include <mfcx/ArchiveSchema.h>
#include <plat/Archive.h>

namespace geo {

namespace {

// Written where the older form holds its value, so the first number after the rectangle decides
// how the rest is read.
constexpr double kGeoPolygonAreaMarker = 1042.0;

bool SameGeoPoint(const pvc::CGeoPoint& a, const pvc::CGeoPoint& b)
{
    // Two undefined points match, and an undefined one never matches a defined one.
    if (a.IsUndefined() || b.IsUndefined())
        return a.IsUndefined() == b.IsUndefined();
    return a.Lat() == b.Lat() && a.Lon() == b.Lon();
}

} // namespace

void CGeoPolygonArea::Build(const std::vector<pvc::CGeoPoint>& points)
{
    m_edges.clear();
    m_rect.SetEmpty();
    size_t count = points.size();
    // A, B, C, A gives the same three edges as A, B, C, while A, B, A falls to two points and
    // leaves the area empty.
    if (count > 1 && SameGeoPoint(points.front(), points.back()))
        --count;
    if (count < 3)
        return;
    m_edges.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        CEdge edge;
        edge.first = points[i];
        // An undefined point still gets its edge; it just does not widen the rectangle.
        m_edges.push_back(edge);
        if (points[i].IsDefined())
            m_rect = m_rect.IsEmpty() ? pvc::CGeoRect::FromPoint(points[i]) : m_rect.UnionPoint(points[i]);
    }
}

bool CGeoPolygonArea::IsEmpty() const
{
    if (m_edges.empty())
        return true;
    // One or two edges count as empty unless one of them carries further points.
    if (m_edges.size() > 2)
        return false;
    for (const CEdge& edge : m_edges)
        if (edge.firstFlag)
            return false;
    return true;
}

void CGeoPolygonArea::Serialize(plat::mfc::CArchive& ar)
{
    if (ar.IsStoring()) {
        pvc::WriteGeoRect(ar, m_rect);
        ar << kGeoPolygonAreaMarker << m_value << static_cast<int32_t>(m_edges.size());
        for (const CEdge& edge : m_edges) {
            mfcx::CArchiveSchema schema(ar, 1, 1);
            pvc::WriteGeoPoint(ar, edge.first);
            // Bit 4 is set when thirdFlag is false, the reverse of the other two, so an edge with
            // only thirdFlag true is written as 0 and reading has to invert the bit again.
            const uint16_t flags = static_cast<uint16_t>((edge.firstFlag ? 1 : 0) | (edge.secondFlag ? 2 : 0) |
                                                         (edge.thirdFlag ? 0 : 4));
            ar << flags;
            if (edge.firstFlag) {
                pvc::WriteGeoPoint(ar, edge.further1);
                pvc::WriteGeoPoint(ar, edge.further2);
            }
        }
        return;
    }

    pvc::ReadGeoRect(ar, m_rect);
    double marker = 0.0;
    ar >> marker;
    m_edges.clear();
    if (marker != kGeoPolygonAreaMarker) {
        // The older form: the value, then the outline points.
        m_value = marker;
        int32_t count = 0;
        ar >> count;
        std::vector<pvc::CGeoPoint> points;
        for (int32_t i = 0; i < count; ++i) {
            pvc::CGeoPoint point;
            pvc::ReadGeoPoint(ar, point);
            points.push_back(point);
        }
        // Build recomputes the rectangle from the points, so the one read from the archive is put
        // back afterwards.
        const pvc::CGeoRect stored = m_rect;
        Build(points);
        m_rect = stored;
        return;
    }
    int32_t count = 0;
    ar >> m_value >> count;
    for (int32_t i = 0; i < count; ++i) {
        CEdge edge;
        mfcx::CArchiveSchema schema(ar, 1, 1);
        pvc::ReadGeoPoint(ar, edge.first);
        uint16_t flags = 0;
        ar >> flags;
        edge.firstFlag = (flags & 1) != 0;
        edge.secondFlag = (flags & 2) != 0;
        edge.thirdFlag = (flags & 4) == 0;
        if (edge.firstFlag) {
            pvc::ReadGeoPoint(ar, edge.further1);
            pvc::ReadGeoPoint(ar, edge.further2);
        }
        m_edges.push_back(edge);
    }
}

bool CGeoPolygonArea::operator==(const CGeoPolygonArea& other) const
{
    if (!(m_rect.latN == other.m_rect.latN && m_rect.latS == other.m_rect.latS && m_rect.lonE == other.m_rect.lonE &&
          m_rect.lonW == other.m_rect.lonW) ||
        m_value != other.m_value || m_edges.size() != other.m_edges.size())
        return false;
    for (size_t i = 0; i < m_edges.size(); ++i) {
        const CEdge& a = m_edges[i];
        const CEdge& b = other.m_edges[i];
        if (!SameGeoPoint(a.first, b.first) || a.firstFlag != b.firstFlag || a.secondFlag != b.secondFlag ||
            a.thirdFlag != b.thirdFlag)
            return false;
        if (a.firstFlag && (!SameGeoPoint(a.further1, b.further1) || !SameGeoPoint(a.further2, b.further2)))
            return false;
    }
    return true;
}

} // namespace geo
