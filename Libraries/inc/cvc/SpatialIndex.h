// Spatial indexes of a shoreline file: a binary tree over a rectangle whose
// nodes are numbered as in a heap (root 1, children 2n and 2n + 1), split in
// longitude and latitude in turn, longitude first. Code 0 is a node outside
// the tree. The cell index of a set is built in memory when the file is
// opened; the feature index of a cell is stored in its block and read in
// place when the cell is visited.
#pragma once

#include <cvc/Directory.h>
#include <cvc/FeatureHandle.h>
#include <cvc/Reader.h>
#include <pvc/GeoRect.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace cvc {

// The node grid of a rectangle with origin (west, south) and spans in
// 1e-7 degree.
struct SNodeGrid {
    int64_t west = 0;
    int64_t south = 0;
    int64_t width = 0;
    int64_t height = 0;
    bool wrap = false;   // longitudes wrapped into +-180 degrees
    // Column and row of a code at its level, and the grid size there.
    static void Place(uint32_t code, uint32_t& column, uint32_t& row, uint32_t& columns, uint32_t& rows);
    pvc::CGeoRect Rect(uint32_t code) const;
    // Level-9 code of the grid cell (column, row): 512 + S(x) + 2 S(y).
    static uint32_t FinestCode(uint32_t column, uint32_t row);
    // The common ancestor of the level-9 codes at the query's corners.
    static uint32_t Common(uint32_t westColumn, uint32_t eastColumn, uint32_t northRow, uint32_t southRow);
    uint32_t Row(int32_t lat) const;
    uint32_t Column(int64_t distanceEast) const;
};

// The order in which a walk visits nodes for a query: the smallest node
// holding the query (halved while it has no entries), its ancestors, code 0,
// then its descendants level by level that meet the query. Codes from
// limit on do not exist.
std::vector<uint32_t> WalkNodes(uint32_t smallest, uint32_t limit, const pvc::CGeoRect& query,
                                const std::function<pvc::CGeoRect(uint32_t)>& nodeRect);

class CCellSpatialIndex {
public:
    class CIterator;

    CCellSpatialIndex() = default;
    // Places each cell record (at the given file offsets) by its rectangle.
    CCellSpatialIndex(const uint8_t* fileBase, uint32_t fileLength, const std::vector<uint32_t>& cellRecordOffsets);
    // The process-wide index without cells.
    static const CCellSpatialIndex& Empty();

    pvc::CGeoRect NodeRect(uint32_t code) const;
    uint32_t SmallestNode(const pvc::CGeoRect& query) const;
    const std::vector<uint16_t>& NodeStarts() const { return m_nodeStarts; }
    const std::vector<uint32_t>& Offsets() const { return m_offsets; }

private:
    static SNodeGrid Grid();
    const uint8_t* m_fileBase = nullptr;
    uint32_t m_fileLength = 0;
    std::vector<uint16_t> m_nodeStarts;
    std::vector<uint32_t> m_offsets;
};

class CCellSpatialIndex::CIterator {
public:
    CIterator(std::shared_ptr<const CCellSpatialIndex> index, const pvc::CGeoRect& query);
    bool Next();
    // The current cell block.
    const uint8_t* Block() const { return m_block; }
    uint32_t BlockLength() const { return m_blockLength; }

private:
    std::shared_ptr<const CCellSpatialIndex> m_index;
    pvc::CGeoRect m_query;
    std::vector<uint32_t> m_nodes;
    size_t m_node = 0;
    uint32_t m_entry = 0;
    uint32_t m_entryEnd = 0;
    const uint8_t* m_block = nullptr;
    uint32_t m_blockLength = 0;
};

class CFeatureSpatialIndex {
public:
    class CIterator;

    CFeatureSpatialIndex() = default;
    // Reads the index extent, frame, node-0 rectangle and node table of a
    // cell block.
    explicit CFeatureSpatialIndex(const CReader& block);

    pvc::CGeoRect NodeRect(uint32_t code) const;
    uint32_t SmallestNode(const pvc::CGeoRect& query) const;
    const std::vector<int32_t>& NodeTable() const { return m_table; }
    const pvc::CGeoRect& Frame() const { return m_frame; }
    const CReader& Block() const { return m_block; }

private:
    CReader m_block{nullptr, 0};
    pvc::CGeoRect m_extent;
    pvc::CGeoRect m_frame;
    pvc::CGeoRect m_node0;
    std::vector<int32_t> m_table;
    SNodeGrid m_grid;
    int32_t m_centreLon = 0;
};

class CFeatureSpatialIndex::CIterator {
public:
    CIterator() = default;   // yields nothing
    CIterator(std::shared_ptr<const CFeatureSpatialIndex> index, const pvc::CGeoRect& query);
    // Throws "Overrun end of data" for a record whose length does not pass
    // its fixed fields (a length of 0 would never move the walk on).
    bool Next();
    const CFeatureHandle& Feature() const { return m_feature; }

private:
    std::shared_ptr<const CFeatureSpatialIndex> m_index;
    pvc::CGeoRect m_query;
    std::vector<uint32_t> m_nodes;
    size_t m_node = 0;
    uint64_t m_pos = 0;
    uint64_t m_end = 0;
    CFeatureHandle m_feature;
};

// A query over the whole directory: while NextCellSet, while NextCell,
// while NextFeature. The directory must outlive the iterator.
class CDirectory::CIterator {
public:
    CIterator(const CDirectory& directory, const pvc::CGeoRect& query);
    bool NextCellSet();
    uint32_t Key() const { return m_key; }
    bool NextCell();
    // The current cell block.
    CReader Cell() const { return CReader(m_cells ? m_cells->Block() : nullptr, m_cells ? m_cells->BlockLength() : 0); }
    bool NextFeature();
    const CFeatureHandle& Feature() const { return m_features.Feature(); }

private:
    const CDirectory* m_directory;
    pvc::CGeoRect m_query;
    std::vector<uint32_t> m_keys;
    size_t m_next = 0;
    uint32_t m_key = 0;
    std::unique_ptr<CCellSpatialIndex::CIterator> m_cells;
    std::shared_ptr<const CFeatureSpatialIndex> m_featureIndex;
    CFeatureSpatialIndex::CIterator m_features;
};

} // namespace cvc
