// One area of a vector chart as a perimeter ring with hole rings of
// identified vertices, and the two operations that turn it into simple
// rings without holes for drawing and for the cell files:
// - Split cuts it along a latitude/longitude grid (spacing given, widened
//   until the bounds hold about 1000 cells) into hole-free pieces: every
//   hole is joined to the perimeter by straight cuts through existing
//   vertices and new interior points, thin slivers the cuts leave are
//   merged again, and every ring edge ends up, unsplit, in one piece;
// - SplitAtSelfIntersections cuts a single ring that crosses or touches
//   itself into its simple loops.
// All geometry works on latitude and longitude relative to the centre
// meridian of the perimeter's bounds, as planar integers (1e-7 degree), so
// a polygon across the 180th meridian is continuous. Vertices the polygon
// creates get fresh ids from 1000000001 upwards. Long operations read a
// cancel flag that another thread may set, and log to the technical log
// (destination 2); they throw nothing of their own.
#pragma once

#include <vc/Ring.h>
#include <vc/SegmentIndex.h>

#include <pvc/GeoPos.h>
#include <pvc/GeoRect.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace qvx { class CLogger; }

namespace vc {

class CPolygon {
public:
    struct CVertex {
        int32_t lat = 0;
        int32_t lon = 0;
        int32_t relLat = INT32_MIN;
        int32_t relLon = INT32_MIN;
        int32_t ring = 0;
        int32_t id = 0;

        pvc::CGeoPos Position() const { return {lat, lon}; }
        pvc::CGeoPos Relative() const { return {relLat, relLon}; }
    };

    struct CRingSpan {
        int32_t first = 0;
        int32_t count = 0;
    };

    // A result ring: indices into the polygon's vertices in walking order,
    // the first not repeated at the end. The polygon must outlive it.
    struct CPiece {
        const CPolygon* polygon = nullptr;
        std::vector<int32_t> vertices;
    };

    struct CCandidate {
        int32_t from = -1;
        int32_t to = -1;
        double distance = 0;
    };

    // Interior points in groups: one point, or the two ends of a cut along
    // a grid line.
    struct CPointGroups {
        std::vector<std::vector<pvc::CGeoPos>> groups;
        int pending = 0;
        void AddPoint(const pvc::CGeoPos& point);
    };

    // Crossing vertices per ring edge (by its start vertex), ordered by
    // their distance from the edge's start.
    class CIntersectionLists {
    public:
        explicit CIntersectionLists(const CPolygon& polygon) : m_polygon(&polygon) {}
        void Add(int32_t edgeStart, int32_t vertex);
        const std::vector<int32_t>* Find(int32_t edgeStart) const;

    private:
        const CPolygon* m_polygon;
        std::map<int32_t, std::vector<int32_t>> m_lists;
    };

    struct CChain {
        std::vector<int32_t> vertices;
        bool flag = false;
    };

    using CancelFlag = std::atomic<uint8_t>;

    static constexpr int32_t FirstCreatedId = 1000000001;

    CPolygon() = default;

    // Appends to the open ring; id 0 asks for a fresh id.
    void AddVertex(const pvc::CGeoPos& pos, int32_t id);
    // The ring's vertices with their tags as ids, then CloseRing.
    void AddRing(const CRing& ring);
    // Closes the open ring: repeated vertices and spikes are erased, a ring
    // left with fewer than three vertices is dropped.
    void CloseRing();
    void PrepareRing(int ring);
    // Perimeter clockwise, holes counterclockwise (north up).
    void OrientRings();

    double DistanceSquared(int i, int j) const
    {
        const CVertex& a = m_vertices[static_cast<size_t>(i)];
        const CVertex& b = m_vertices[static_cast<size_t>(j)];
        const double dLat = double(a.relLat) - b.relLat, dLon = double(a.relLon) - b.relLon;
        return dLat * dLat + dLon * dLon;
    }
    // Inline: the cut graph and the searches ask for every vertex they pass.
    int NextInRing(int v) const
    {
        const CRingSpan& span = m_rings[static_cast<size_t>(m_vertices[static_cast<size_t>(v)].ring)];
        return v + 1 < span.first + span.count ? v + 1 : span.first;
    }
    int PrevInRing(int v) const
    {
        const CRingSpan& span = m_rings[static_cast<size_t>(m_vertices[static_cast<size_t>(v)].ring)];
        return v > span.first ? v - 1 : span.first + span.count - 1;
    }
    int RingSizeOf(int v) const { return m_rings[static_cast<size_t>(m_vertices[static_cast<size_t>(v)].ring)].count; }
    // Twice the signed area on relative coordinates, positive clockwise.
    double SignedArea(int first, int end) const;
    double SignedAreaOf(const std::vector<int32_t>& vertices) const;

    bool ContainsPoint(const pvc::CGeoPos& relative, const CSegmentIndex& index) const;
    // Whether x lies strictly inside the angle swept counterclockwise from
    // the direction o->a to o->b.
    bool IsInsideCorner(int a, int o, int b, int x) const;
    bool IsValidCut(int i, int j, const CSegmentIndex& index) const;
    void GridLineCrossings(std::vector<pvc::CGeoPos>& out, const CSegmentIndex& index, const pvc::CGeoPos& a,
                           const pvc::CGeoPos& b) const;
    std::pair<int, int> FindNearestConnection(const std::vector<int>& labels, const CSegmentIndex& index, int point,
                                              int neighbour) const;
    std::pair<int, int> FindComponentConnection(const std::vector<int>& ringLabels, const CSegmentIndex& index,
                                                int label) const;
    // The same permutation for the same input, every time.
    static void Shuffle(std::vector<int32_t>& values);

    // Hole-free pieces along a grid of the spacings (1e-7 degree).
    void Split(std::vector<CPiece>& pieces, int32_t lonSpacing, int32_t latSpacing, qvx::CLogger& logger,
               const CancelFlag& cancel);
    // The simple loops of a single self-crossing ring; false when the ring
    // was not split (the pieces are then not to be used).
    bool SplitAtSelfIntersections(std::vector<CPiece>& pieces, qvx::CLogger& logger, const CancelFlag& cancel);

    const std::vector<CVertex>& Vertices() const { return m_vertices; }
    const std::vector<CRingSpan>& Rings() const { return m_rings; }
    const pvc::CGeoRect& Bounds() const { return m_bounds; }
    const pvc::CGeoRect& RelBounds() const { return m_relBounds; }
    int32_t NextId() const { return m_nextId; }

private:
    class CCutGraph;
    class CFaceTable;
    // The cut graph's and face table's tables, kept by each thread from one
    // polygon to the next (made on the thread's start: see AddThreadPrimer).
    struct CCutScratch;
    static CCutScratch& CutScratchOfThread();
    static const bool s_cutScratchPrimed;

    int OpenRingStart() const;
    int32_t CentreLon() const;
    // Appends a created vertex at a relative position, in a span of its own.
    int AppendPoint(const pvc::CGeoPos& relative);
    void ReverseSpan(const CRingSpan& span);
    // The vertices bucketed by position and the tie ranks of the nearest
    // connection search, kept while the vertices do not change.
    struct CNearSearch;
    std::pair<int, int> FindNearestConnection(const std::vector<int>& labels, const CSegmentIndex& index, int point,
                                              int neighbour, CNearSearch& search) const;
    std::pair<int, int> FindComponentConnection(const std::vector<int>& ringLabels, const CSegmentIndex& index,
                                                int label, CNearSearch& search) const;
    void BuildRingIndex(CSegmentIndex& index, const CancelFlag& cancel, bool& cancelled) const;
    // The last phase of Split: the planar graph of ring edges and cuts, its
    // spurs, straight cut chains and slivers cleaned, its faces walked.
    // False when cancelled.
    bool ExtractPieces(std::vector<CPiece>& pieces, const std::vector<std::pair<int, int>>& cuts,
                       const CancelFlag& cancel) const;
    // What ExtractPieces makes of a lone ring without cuts, without the
    // graph: the ring itself from its first vertex when it runs clockwise,
    // nothing when it does not or when cancelled.
    void TakeLoneRing(std::vector<CPiece>& pieces, const CancelFlag& cancel) const;

    int32_t m_nextId = FirstCreatedId - 1;
    std::vector<CVertex> m_vertices;
    std::vector<CRingSpan> m_rings;
    pvc::CGeoRect m_bounds;
    pvc::CGeoRect m_relBounds;
};

} // namespace vc
