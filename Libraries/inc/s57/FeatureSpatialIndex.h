// The spatial index of a cell's discrete features: an implicit tree over the
// index rectangle (node 1; node n has the children 2n and 2n + 1, split by
// longitude first, then latitude, alternating, down to 32 columns by 16 rows
// at nodes 512 to 1023), plus bucket 0 for what lies outside or has light
// lines reaching beyond. The features are stored in bucket order; the table
// holds where each bucket starts. This part holds the rectangles, the node
// geometry and the index record of the cell file.
#pragma once

#include <plat/Archive.h>
#include <pvc/GeoRect.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace s57 {

// What building needs of one feature: its extent (lights: with their
// range) and its light flags (bit 0 LIGHTS, bit 1 directional, bit 2
// sectored, or-ed over its slaves).
struct SIndexedFeature {
    pvc::CGeoRect extent;
    uint32_t lightFlags = 0;
};

class CFeatureSpatialIndex {
public:
    // Whether feature i (its geometry, light lines or slaves) touches a
    // rectangle.
    using FeatureTouch = std::function<bool(size_t, const pvc::CGeoRect&)>;

    CFeatureSpatialIndex() = default;
    virtual ~CFeatureSpatialIndex() = default;

    // Steps 1 to 3 of building: an empty extent without features becomes
    // (0, 0, 0, 0); the rectangle is widened to at least 16 by 32 units; all
    // three rectangles become it.
    void SetIndexRect(pvc::CGeoRect extent, bool noFeatures);

    // Builds the buckets over the features and returns their new order
    // (entry k: the index of the feature that goes to position k). More
    // than 65535 features cannot be addressed by the 16-bit table and fail
    // with env::CExceptionUser.
    std::vector<size_t> Build(const std::vector<SIndexedFeature>& features, const pvc::CGeoRect& extent,
                              const FeatureTouch& touches);

    const pvc::CGeoRect& IndexRect() const { return m_indexRect; }
    const pvc::CGeoRect& ExtentWithLights() const { return m_extentWithLights; }
    const pvc::CGeoRect& CellExtent() const { return m_cellExtent; }
    int32_t CentreLon() const { return m_centreLon; }
    uint32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    const std::vector<uint16_t>& Table() const { return m_table; }

    // Whether the kind's rectangle meets the rectangle: kinds 1 and 2 the
    // index rectangle, 3 the cell extent, 4 the extent with lights; false
    // for any other kind.
    bool KindRectIntersects(const pvc::CGeoRect& rect, int kind) const;

    // The buckets a query reads, in order: from the start node up to node 1,
    // then bucket 0, then the start node's descendants level by level whose
    // node rectangle meets the query. Yields positions in the (reordered)
    // feature array; the caller filters them by kind and touch test.
    class CBucketWalk {
    public:
        CBucketWalk(const CFeatureSpatialIndex& index, const pvc::CGeoRect& query, int kind);
        bool Next(size_t& position);
        int StartNode() const { return m_start; }

    private:
        const CFeatureSpatialIndex* m_index;
        std::vector<int> m_nodes;
        size_t m_node = 0;
        size_t m_position = 0;
        size_t m_end = 0;
        int m_start = -1;
    };

    // Node 0: the extent with lights; else the node's part of the index
    // rectangle.
    pvc::CGeoRect NodeRect(int node) const;
    // Column 0..31 and row 0..15 of a position at the deepest level.
    std::pair<int, int> GridCell(int32_t lat, int32_t lon) const;
    // Bit k of the value to bit 2k.
    static int Spread(int value);

    // The index record: schema byte 1, the index rectangle, the extent with
    // lights, the cell extent, the table. A stored cell extent of four zeros
    // reads as the index rectangle; a table longer than the tree allows
    // fails with CArchiveException::badIndex, a truncated one at the end of
    // the data.
    void Serialize(plat::mfc::CArchive& ar);

protected:
    void SetDerived();

    pvc::CGeoRect m_indexRect;
    pvc::CGeoRect m_extentWithLights;
    pvc::CGeoRect m_cellExtent;
    int32_t m_centreLon = 0;
    uint32_t m_width = 1;
    int32_t m_height = 1;
    std::vector<uint16_t> m_table;
};

} // namespace s57
