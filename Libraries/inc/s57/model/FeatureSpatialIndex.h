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
#include <s57/model/SpatialNodeGrid.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace s57 {

class CFeature;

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

    // Builds the index over the cell's discrete features, puts them in
    // bucket order and keeps the array (which must outlive the index).
    void Build(std::vector<CFeature*>& features, const pvc::CGeoRect& extent);
    // The same with what each feature brings read ahead (its extent and
    // light flags, see GetFeatureExtent and GetLightFlags), one entry per
    // feature: a feature marked unread is read while building, in its turn,
    // so that a failure to read it is thrown there. Lists of another length
    // are read again whole.
    void Build(std::vector<CFeature*>& features, const pvc::CGeoRect& extent, std::vector<SIndexedFeature> indexed,
               std::vector<uint8_t> unread);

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

    // The extent of a feature, with the range and sector lines of lights
    // and, recursively, its slaves.
    static pvc::CGeoRect GetFeatureExtent(const CFeature& feature);
    // Bit 0 LIGHTS, bit 1 directional (CATLIT 1 or 16), bit 2 sectored, or-ed
    // over the slaves.
    static uint32_t GetLightFlags(const CFeature& feature);
    // The feature's geometry, the circle of a light's range (directional or
    // sectored) or a slave meets the rectangle.
    static bool FeatureTouchesRect(const CFeature& feature, const pvc::CGeoRect& rect);

    // The features whose extent touches a query rectangle, of a kind: 1
    // coverage, 2 group 1, coverage or collections, 3 all (against the cell
    // extent), 4 all (against the extent with lights); no-coverage features
    // never. Valid while the index and its feature array live.
    class CFeatureIterator;

    const std::vector<CFeature*>* Features() const { return m_features; }
    void SetFeatures(const std::vector<CFeature*>* features) { m_features = features; }

    // The index record with the discrete features it addresses: loading
    // binds the index to the array.
    void Serialize(plat::mfc::CArchive& ar, std::vector<CFeature*>& features);

    // The index record: schema byte 1, the index rectangle, the extent with
    // lights, the cell extent, the table. A stored cell extent of four zeros
    // reads as the index rectangle; a table longer than the tree allows
    // fails with CArchiveException::badIndex, a truncated one at the end of
    // the data.
    void Serialize(plat::mfc::CArchive& ar);

protected:
    void SetDerived();

    // The node below node a (a parent node) that feature i goes on to, or a
    // itself when the feature stays there (it touches both children).
    using FeatureDescend = std::function<int(size_t, int)>;
    std::vector<size_t> BuildBuckets(const std::vector<SIndexedFeature>& features, const pvc::CGeoRect& extent,
                                     const FeatureDescend& descend);

    pvc::CGeoRect m_indexRect;
    pvc::CGeoRect m_extentWithLights;
    pvc::CGeoRect m_cellExtent;
    CSpatialNodeGrid m_grid;
    int32_t m_centreLon = 0;
    uint32_t m_width = 1;
    int32_t m_height = 1;
    std::vector<uint16_t> m_table;
    const std::vector<CFeature*>* m_features = nullptr;
};

// The iterator over features in an area.
class CSpatialIterator_Features {
public:
    virtual ~CSpatialIterator_Features() = default;
    virtual bool Next() = 0;
    virtual CFeature* Current() const = 0;
};

class CFeatureSpatialIndex::CFeatureIterator : public CSpatialIterator_Features {
public:
    CFeatureIterator(const CFeatureSpatialIndex& index, const pvc::CGeoRect& query, int kind);
    bool Next() override;
    CFeature* Current() const override { return m_current; }

private:
    const CFeatureSpatialIndex* m_index;
    pvc::CGeoRect m_query;
    int m_kind;
    CBucketWalk m_walk;
    CFeature* m_current = nullptr;
};

} // namespace s57
