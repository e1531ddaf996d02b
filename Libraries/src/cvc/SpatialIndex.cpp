/*
 * Finds the cells of a file, and the features of a cell block, that meet a query rectangle. Both
 * indexes use a binary tree of nodes in which code 1 is the whole area and node n has children 2n
 * and 2n + 1, with the area halved by longitude first and then by latitude in turn. SmallestNode
 * picks the deepest node that holds the query, WalkNodes lists the nodes worth visiting, and the
 * iterators test each entry's own rectangle. The cell tree is built here from the cell records,
 * whereas the feature tree is read from a table in the block.
 */
#include <cvc/SpatialIndex.h>

#include <env/Exception.h>

#include <algorithm>
#include <bit>
#include <string>

namespace cvc {

namespace {

constexpr int64_t kIndexTurn = 3'600'000'000LL;
constexpr int64_t kIndexHalfTurn = 1'800'000'000LL;
constexpr int kFeatureWalkRecordLine = 212;
constexpr uint32_t kFeatureRecordFixed = 44;   // through the bounds

uint32_t IndexOddBits(uint32_t v)
{
    uint32_t r = 0;
    for (int k = 0; 2 * k + 1 < 32; ++k)
        r |= ((v >> (2 * k + 1)) & 1u) << k;
    return r;
}

uint32_t IndexEvenBits(uint32_t v)
{
    uint32_t r = 0;
    for (int k = 0; 2 * k < 32; ++k)
        r |= ((v >> (2 * k)) & 1u) << k;
    return r;
}

uint32_t IndexSpread(uint32_t v)
{
    uint32_t r = 0;
    for (int k = 0; k < 16; ++k)
        r |= ((v >> k) & 1u) << (2 * k);
    return r;
}

// Corrects by a single turn, so the input may lie at most one turn outside the range:
// 1,900,000,000 becomes -1,700,000,000. Both half-turn values are left as they are.
int32_t IndexWrapLon(int64_t lon)
{
    if (lon > kIndexHalfTurn)
        lon -= kIndexTurn;
    else if (lon < -kIndexHalfTurn)
        lon += kIndexTurn;
    return static_cast<int32_t>(lon);
}

bool IndexCovers(const pvc::CGeoRect& q, int64_t lon)
{
    // A rectangle with its east border below its west border crosses the 180 degree meridian, and
    // then either side of the gap counts as inside.
    if (q.lonE >= q.lonW)
        return q.lonW <= lon && lon <= q.lonE;
    return lon >= q.lonW || lon <= q.lonE;
}

} // namespace

void SNodeGrid::Place(uint32_t code, uint32_t& column, uint32_t& row, uint32_t& columns, uint32_t& rows)
{
    // The leading 1 bit of a code gives its level, and the bits below it interleave column and
    // row. Code 6 is level 2 with e = 2 (binary 10), which gives column 1 and row 0 in a grid of 2
    // by 2, the south-east quarter. Code 0 has no leading bit, so callers must keep it out.
    const int level = std::bit_width(code) - 1;
    const uint32_t e = code - (1u << level);
    columns = 1u << ((level + 1) / 2);
    rows = 1u << (level / 2);
    if (level % 2 == 1) {
        column = IndexEvenBits(e);
        row = IndexOddBits(e);
    } else {
        column = IndexOddBits(e);
        row = IndexEvenBits(e);
    }
}

pvc::CGeoRect SNodeGrid::Rect(uint32_t code) const
{
    uint32_t x = 0, y = 0, columns = 1, rows = 1;
    if (code > 0)
        Place(code, x, y, columns, rows);
    const int64_t w = west + width * x / columns;
    // Each node but the last stops one unit short of its neighbour, so a point on the seam belongs
    // to one node. For the world grid, code 2 runs from -1,800,000,000 to -1 and code 3 from 0 to
    // 1,800,000,000.
    const int64_t e = west + width * (x + 1) / columns - (x + 1 < columns ? 1 : 0);
    const int64_t s = south + height * y / rows;
    const int64_t n = south + height * (y + 1) / rows - (y + 1 < rows ? 1 : 0);
    if (wrap)
        return pvc::CGeoRect(static_cast<int32_t>(n), static_cast<int32_t>(s), IndexWrapLon(e), IndexWrapLon(w));
    return pvc::CGeoRect(static_cast<int32_t>(n), static_cast<int32_t>(s), static_cast<int32_t>(e),
                         static_cast<int32_t>(w));
}

uint32_t SNodeGrid::FinestCode(uint32_t column, uint32_t row)
{
    // Inverse of Place for level 9, which has 32 columns and 16 rows: column bits go to the even
    // places and row bits to the odd ones, giving codes 512 to 1023.
    return 512 + IndexSpread(column) + 2 * IndexSpread(row);
}

uint32_t SNodeGrid::Common(uint32_t westColumn, uint32_t eastColumn, uint32_t northRow, uint32_t southRow)
{
    uint32_t a = FinestCode(westColumn, northRow);
    uint32_t b = FinestCode(eastColumn, southRow);
    // Dropping the last bit moves to the parent. Both codes start on the same level, so they meet
    // at 1 at the latest: 512 and 513 meet at 256, while 512 and 853 meet only at 1.
    while (a != b) {
        a >>= 1;
        b >>= 1;
    }
    return a;
}

uint32_t SNodeGrid::Row(int32_t lat) const
{
    if (height <= 0)
        return 0;
    // The north border itself computes to 16, one past the last row, and is clamped to 15.
    return static_cast<uint32_t>(std::clamp<int64_t>(16 * (int64_t{lat} - south) / height, 0, 15));
}

uint32_t SNodeGrid::Column(int64_t distanceEast) const
{
    if (width <= 0)
        return 0;
    return static_cast<uint32_t>(std::clamp<int64_t>(32 * distanceEast / width, 0, 31));
}

std::vector<uint32_t> WalkNodes(uint32_t smallest, uint32_t limit, const pvc::CGeoRect& query,
                                const std::function<pvc::CGeoRect(uint32_t)>& nodeRect)
{
    std::vector<uint32_t> nodes;
    if (limit == 0)
        return nodes;
    uint32_t s = smallest;
    // The tree may be shallower than the node asked for, so climb to the nearest ancestor that has
    // a code below limit. This reaches 0 when limit is 1.
    while (s >= limit)
        s /= 2;
    if (s == 0)
        return {0};
    // Ancestors are taken without a test, because an entry that straddles two halves is stored
    // above them and may still meet the query.
    for (uint32_t a = s; a >= 1; a /= 2)
        nodes.push_back(a);
    nodes.push_back(0);
    for (int k = 1; k < 17; ++k) {
        // The descendants of s on level k have consecutive codes: for s = 5 they are 10 to 11,
        // then 20 to 23. Codes only grow from here, so the first one at or past limit ends the
        // whole walk. With limit 22 the result is 5, 2, 1, 0 and then those of 10, 11, 20 and 21
        // that meet the query.
        const uint64_t lo = uint64_t{s} << k;
        const uint64_t hi = (uint64_t{s + 1} << k) - 1;
        for (uint64_t c = lo; c <= hi; ++c) {
            if (c >= limit)
                return nodes;
            if (nodeRect(static_cast<uint32_t>(c)).Intersects(query))
                nodes.push_back(static_cast<uint32_t>(c));
        }
    }
    return nodes;
}

// ---------------------------------------------------------------------------

SNodeGrid CCellSpatialIndex::Grid()
{
    return SNodeGrid{-kIndexHalfTurn, -900'000'000, kIndexTurn, 1'800'000'000, false};
}

CCellSpatialIndex::CCellSpatialIndex(const uint8_t* fileBase, uint32_t fileLength,
                                     const std::vector<uint32_t>& cellRecordOffsets)
    : m_fileBase(fileBase), m_fileLength(fileLength)
{
    struct SWorkNode {
        std::vector<uint32_t> offsets;
        std::vector<pvc::CGeoRect> rects;
        bool split = false;
    };
    std::vector<SWorkNode> work(1024);
    const SNodeGrid grid = Grid();
    const CReader file(fileBase, fileLength);
    uint32_t m = 0;
    for (uint32_t offset : cellRecordOffsets) {
        CReader r = file.Sub(uint64_t{offset} + 8, 16);
        const pvc::CGeoRect rect = r.ReadRect();
        uint32_t e = 1;
        // Descend through split nodes until the rectangle touches both halves; such a cell stays
        // with the parent and is therefore stored once.
        while (e <= m / 2 && work[e].split) {
            const bool low = grid.Rect(2 * e).Intersects(rect);
            const bool high = grid.Rect(2 * e + 1).Intersects(rect);
            if (low && high)
                break;
            e = high ? 2 * e + 1 : 2 * e;
        }
        work[e].offsets.push_back(offset);
        work[e].rects.push_back(rect);
        m = std::max(m, e);
        // The ninth entry splits a node, and each node splits once, so one full of straddling
        // cells may hold more than 8. The limit of 510 keeps the highest child at 1021, inside the
        // 1024 work nodes.
        if (work[e].offsets.size() > 8 && !work[e].split && e >= 1 && e <= 510) {
            const pvc::CGeoRect lowRect = grid.Rect(2 * e);
            const pvc::CGeoRect highRect = grid.Rect(2 * e + 1);
            SWorkNode& node = work[e];
            size_t staying = node.offsets.size();
            for (size_t i = node.offsets.size(); i-- > 0;) {
                const bool low = lowRect.Intersects(node.rects[i]);
                const bool high = highRect.Intersects(node.rects[i]);
                if (low && high)
                    continue;
                SWorkNode& child = work[high ? 2 * e + 1 : 2 * e];
                child.offsets.push_back(node.offsets[i]);
                child.rects.push_back(node.rects[i]);
                --staying;
                // The leaving entry trades places with the last one that stays. Running i
                // downwards means that entry has been examined already, and the leavers gather at
                // the end for resize to cut off.
                if (i < staying) {
                    std::swap(node.offsets[i], node.offsets[staying]);
                    std::swap(node.rects[i], node.rects[staying]);
                }
            }
            node.offsets.resize(staying);
            node.rects.resize(staying);
            node.split = true;
            m = std::max(m, 2 * e + 1);
        }
    }
    if (cellRecordOffsets.empty())
        return;
    // Flattens the tree: node code owns the offsets from m_nodeStarts[code] up to
    // m_nodeStarts[code + 1]. The extra start pushed after the loop closes the last node.
    for (uint32_t code = 0; code <= m; ++code) {
        m_nodeStarts.push_back(static_cast<uint16_t>(m_offsets.size()));
        m_offsets.insert(m_offsets.end(), work[code].offsets.begin(), work[code].offsets.end());
    }
    m_nodeStarts.push_back(static_cast<uint16_t>(m_offsets.size()));
}

const CCellSpatialIndex& CCellSpatialIndex::Empty()
{
    static const CCellSpatialIndex empty;
    return empty;
}

pvc::CGeoRect CCellSpatialIndex::NodeRect(uint32_t code) const
{
    return Grid().Rect(code);
}

uint32_t CCellSpatialIndex::SmallestNode(const pvc::CGeoRect& q) const
{
    // A query that reaches both ends of the longitude range, as one crossing the 180 degree
    // meridian does, fits no half of the world, so the search starts at the root. Past this test
    // the west column cannot lie east of the east column.
    if (IndexCovers(q, kIndexHalfTurn) && IndexCovers(q, -kIndexHalfTurn))
        return 1;
    const SNodeGrid grid = Grid();
    uint32_t westColumn = grid.Column(int64_t{q.lonW} + kIndexHalfTurn);
    uint32_t eastColumn = grid.Column(int64_t{q.lonE} + kIndexHalfTurn);
    if (IndexCovers(q, kIndexHalfTurn))
        eastColumn = 31;
    else if (IndexCovers(q, -kIndexHalfTurn))
        westColumn = 0;
    return SNodeGrid::Common(westColumn, eastColumn, grid.Row(q.latN), grid.Row(q.latS));
}

CCellSpatialIndex::CIterator::CIterator(std::shared_ptr<const CCellSpatialIndex> index, const pvc::CGeoRect& query)
    : m_index(std::move(index)), m_query(query)
{
    if (!m_index || m_index->m_offsets.empty() || query.IsEmpty())
        return;
    const CCellSpatialIndex* idx = m_index.get();
    m_nodes = WalkNodes(idx->SmallestNode(query), static_cast<uint32_t>(idx->m_nodeStarts.size() - 1), query,
                        [idx](uint32_t code) { return idx->NodeRect(code); });
}

bool CCellSpatialIndex::CIterator::Next()
{
    const CReader file(m_index ? m_index->m_fileBase : nullptr, m_index ? m_index->m_fileLength : 0);
    for (;;) {
        while (m_entry < m_entryEnd) {
            // m_entry moves on before the tests, so the next call resumes after this cell whether
            // it matched or not.
            CReader r = file.Sub(m_index->m_offsets[m_entry++], 28);
            const uint32_t dataOffset = r.ReadUInt32();
            const uint32_t dataLength = r.ReadUInt32();
            const pvc::CGeoRect rect = r.ReadRect();
            if (!rect.Intersects(m_query))
                continue;
            file.Sub(dataOffset, dataLength);   // the block lies in the file
            m_block = m_index->m_fileBase + dataOffset;
            m_blockLength = dataLength;
            return true;
        }
        if (m_node >= m_nodes.size())
            return false;
        const uint32_t code = m_nodes[m_node++];
        m_entry = m_index->m_nodeStarts[code];
        m_entryEnd = m_index->m_nodeStarts[code + 1];
    }
}

// ---------------------------------------------------------------------------

CFeatureSpatialIndex::CFeatureSpatialIndex(const CReader& block) : m_block(block)
{
    CReader header = block.Sub(16, 60);
    m_extent = header.ReadRect();
    m_frame = header.ReadRect();
    m_node0 = header.ReadRect();
    const uint32_t tableOffset = header.ReadUInt32();
    const uint32_t tableCount = header.ReadUInt32();
    CReader table = block.Sub(tableOffset, uint64_t{tableCount} * 4);
    m_table.reserve(tableCount);
    for (uint32_t i = 0; i < tableCount; ++i)
        m_table.push_back(table.ReadInt32());
    // An extent across the 180 degree meridian gives a negative difference. From 1,700,000,000 to
    // -1,700,000,000 it is -3,400,000,000, and adding a turn makes it 200,000,000.
    int64_t width = int64_t{m_extent.lonE} - m_extent.lonW;
    if (m_extent.lonE < m_extent.lonW)
        width += kIndexTurn;
    m_grid = SNodeGrid{m_extent.lonW, m_extent.latS, width, int64_t{m_extent.latN} - m_extent.latS, true};
    m_centreLon = m_extent.Centre().lon;
}

pvc::CGeoRect CFeatureSpatialIndex::NodeRect(uint32_t code) const
{
    if (code == 0)
        return m_node0;
    return m_grid.Rect(code);
}

uint32_t CFeatureSpatialIndex::SmallestNode(const pvc::CGeoRect& q) const
{
    const int64_t eastBorder = m_grid.west + m_grid.width;
    if (IndexCovers(q, IndexWrapLon(eastBorder)) && IndexCovers(q, m_grid.west))
        return 1;
    const int64_t c = m_centreLon;
    const bool crosses = m_extent.lonE < m_extent.lonW;
    // Distance east of the grid's west border, taken the short way round from the centre. For an
    // extent from 100 to 170 degrees, a longitude of -170 gives -270 + 360 = 90 and lands in the
    // last column; without the turn it would be negative and land in the first.
    const auto distance = [&](int64_t lon) {
        int64_t d = lon - m_grid.west;
        if (!crosses) {
            if (c >= 0 && lon < c - kIndexHalfTurn)
                d += kIndexTurn;
            else if (c < 0 && lon > c + kIndexHalfTurn)
                d -= kIndexTurn;
        } else if ((c >= 0 && lon < c - kIndexHalfTurn) || (c < 0 && lon < c + kIndexHalfTurn)) {
            d += kIndexTurn;
        }
        return d;
    };
    uint32_t westColumn = m_grid.Column(distance(q.lonW));
    uint32_t eastColumn = m_grid.Column(distance(q.lonE));
    if (IndexCovers(q, IndexWrapLon(eastBorder)))
        eastColumn = 31;
    else if (IndexCovers(q, m_grid.west))
        westColumn = 0;
    return SNodeGrid::Common(westColumn, eastColumn, m_grid.Row(q.latN), m_grid.Row(q.latS));
}

CFeatureSpatialIndex::CIterator::CIterator(std::shared_ptr<const CFeatureSpatialIndex> index,
                                           const pvc::CGeoRect& query)
    : m_index(std::move(index)), m_query(query)
{
    // The table holds one more entry than there are nodes, so fewer than two entries means no
    // nodes.
    if (!m_index || m_index->m_table.size() < 2 || query.IsEmpty() || !query.Intersects(m_index->m_frame))
        return;
    const CFeatureSpatialIndex* idx = m_index.get();
    m_nodes = WalkNodes(idx->SmallestNode(query), static_cast<uint32_t>(idx->m_table.size() - 1), query,
                        [idx](uint32_t code) { return idx->NodeRect(code); });
}

bool CFeatureSpatialIndex::CIterator::Next()
{
    for (;;) {
        while (m_pos < m_end) {
            const CReader& block = m_index->m_block;
            CReader r = block.Sub(m_pos, kFeatureRecordFixed);
            const uint32_t length = r.ReadUInt32();
            // A length below the fixed part cannot be a record, and a length of 0 would keep this
            // loop on the same position for ever.
            if (length < kFeatureRecordFixed)
                throw env::CExceptionUser(
                    L"Overrun end of data",
                    env::FormatNamedValue(L"record offset", std::to_wstring(m_pos)) + L" " +
                        env::FormatNamedValue(L"record length", std::to_wstring(length)),
                    L"FeatureSpatialIndex", kFeatureWalkRecordLine);
            r.Skip(24);
            const pvc::CGeoRect bounds = r.ReadRect();
            const uint64_t at = m_pos;
            m_pos += length;
            if (bounds.Intersects(m_query)) {
                m_feature = CFeatureHandle(block, static_cast<uint32_t>(at));
                return true;
            }
        }
        if (m_node >= m_nodes.size())
            return false;
        const uint32_t code = m_nodes[m_node++];
        const int32_t from = m_index->m_table[code];
        const int32_t to = m_index->m_table[code + 1];
        if (from < 0 || to < 0)
            throw env::CExceptionUser(L"Overrun end of data",
                                      env::FormatNamedValue(L"node", std::to_wstring(code)),
                                      L"FeatureSpatialIndex", kFeatureWalkRecordLine);
        // Records of a node lie end to end between two table entries; equal entries mark an empty
        // node, which the inner loop passes over.
        m_pos = static_cast<uint32_t>(from);
        m_end = static_cast<uint32_t>(to);
    }
}

} // namespace cvc
