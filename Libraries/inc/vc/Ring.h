// One closed ring of tagged positions (1e-7 degree), as the S-57 area
// builder assembles it from the edges around an area: the tag lets the
// builder map a vertex back to its edge. Cleaning removes repeated
// vertices, back-tracking spikes, needless collinear vertices and the tips
// of very thin spikes (it adds no vertex), and computes longitudes relative
// to the ring's centre meridian so that a ring across the 180th meridian is
// continuous for the area, orientation and containment tests. The containment test keeps its
// segments by longitude column, which any change of the ring drops.
#pragma once

#include <vc/SegmentIndex.h>
#include <vc/SegmentPredicates.h>

#include <pvc/GeoPos.h>
#include <pvc/GeoRect.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

namespace vc {

class CRing {
public:
    struct CVertex {
        int32_t lat = 0;
        int32_t lon = 0;
        int32_t relLat = INT_MIN;
        int32_t relLon = INT_MIN;
        int32_t tag = 0;

        pvc::CGeoPos Position() const { return {lat, lon}; }
        pvc::CGeoPos Relative() const { return {relLat, relLon}; }
    };

    class CVertexIterator {
    public:
        explicit CVertexIterator(const CRing& ring) : m_ring(&ring) {}
        bool Next() { return ++m_index < static_cast<int>(m_ring->m_vertices.size()); }
        pvc::CGeoPos Position() const { return m_ring->m_vertices[static_cast<size_t>(m_index)].Position(); }
        int32_t Tag() const { return m_ring->m_vertices[static_cast<size_t>(m_index)].tag; }

    private:
        const CRing* m_ring;
        int m_index = -1;
    };

    CRing();
    CRing(const CRing& other);
    CRing& operator=(const CRing& other);
    CRing(CRing&& other) noexcept;
    CRing& operator=(CRing&& other) noexcept;
    ~CRing();

    // Room for n vertices, so that a ring built vertex by vertex is not moved as it grows.
    void Reserve(size_t n) { m_vertices.reserve(n); }
    void AddVertex(const pvc::CGeoPos& pos, int32_t tag);
    // As AddVertex(at(k), tagOf(k)) for k = 0 .. n-1 in turn, the rectangle
    // grown once at the end.
    template <class At, class TagOf>
    void AddVertices(size_t n, At at, TagOf tagOf)
    {
        const size_t from = m_vertices.size();
        m_vertices.reserve(from + n);
        for (size_t k = 0; k < n; ++k) {
            const pvc::CGeoPos pos = at(k);
            m_vertices.push_back(CVertex{pos.lat, pos.lon, INT_MIN, INT_MIN, tagOf(k)});
        }
        GrowRect(from);
        ForgetColumns();
    }
    void Add(const pvc::CGeoPos& pos, int32_t tag) { AddVertex(pos, tag); }
    void Clear();
    void Clean();
    void Normalise() { Clean(); }
    void Unwrap();
    void Reverse();

    // Twice the signed area of vertices first..end-1 on relative
    // coordinates; positive for a ring running clockwise with north up.
    double SignedArea(int first, int end) const;
    bool IsClockwise() const { return SignedArea(0, Count()) >= 0; }
    bool HasNoArea() const { return SignedArea(0, Count()) == 0; }

    // Whether every vertex of the other ring lies strictly inside this one
    // (a shared vertex counts as outside). This ring must be cleaned.
    bool ContainsRing(const CRing& other) const;
    bool Contains(const CRing& other) const { return ContainsRing(other); }
    // A point in latitude and relative longitude, by the ray to the pole:
    // through an index of the ring's segments, or through the ring's own
    // columns (the same answer). This ring must be cleaned.
    bool ContainsPoint(const pvc::CGeoPos& relative, const CSegmentIndex& index) const;
    bool ContainsPoint(const pvc::CGeoPos& relative) const;

    int Count() const { return static_cast<int>(m_vertices.size()); }
    const std::vector<CVertex>& Vertices() const { return m_vertices; }
    const pvc::CGeoRect& Rect() const { return m_rect; }
    const pvc::CGeoRect& RelativeRect() const { return m_relRect; }

private:
    // The rectangle grown by the segments that end at vertices from onwards.
    void GrowRect(size_t from);
    struct CColumns;
    const CColumns& Columns() const;
    void ForgetColumns();

    std::vector<CVertex> m_vertices;
    pvc::CGeoRect m_relRect;
    pvc::CGeoRect m_rect;
    mutable std::unique_ptr<CColumns> m_columns;
};

} // namespace vc
