// A writer of small cellular vector chart files for the tests (there is no
// public file in this format): a header, cell sets of cells, each cell a
// block with a coordinate frame, an empty feature index and a position
// array in either encoding. Little-endian, field by field.
#pragma once

#include <pvc/GeoPos.h>
#include <pvc/GeoRect.h>

#include <cstdint>
#include <string>
#include <vector>

namespace cvctest {

class CBytes {
public:
    std::vector<uint8_t> data;
    void U8(uint8_t v) { data.push_back(v); }
    void U16(uint16_t v) { U8(uint8_t(v)); U8(uint8_t(v >> 8)); }
    void U32(uint32_t v) { U16(uint16_t(v)); U16(uint16_t(v >> 16)); }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void Rect(const pvc::CGeoRect& r) { I32(r.latN); I32(r.latS); I32(r.lonE); I32(r.lonW); }
    void Zeros(size_t n) { data.insert(data.end(), n, 0); }
    void PatchU32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            data[at + i] = uint8_t(v >> (8 * i));
    }
};

// The directory header with the set count, then room for the set table;
// answers where the table starts.
inline size_t WriteHeader(CBytes& b, size_t setCount, uint16_t versionMinor = 2, uint16_t versionMajor = 0)
{
    for (char c : {'C', 'V', 'C', 'F'})
        b.U8(uint8_t(c));
    b.U16(versionMinor);
    b.U16(versionMajor);
    b.Zeros(16);
    b.U32(uint32_t(setCount));
    const size_t table = b.data.size();
    b.Zeros(16 * setCount);
    return table;
}

struct SCellSpec {
    pvc::CGeoRect rect;
    pvc::CGeoRect frame;
    uint8_t encoding = 1;
    std::vector<pvc::CGeoPos> positions;              // encoding 1
    std::vector<std::pair<uint16_t, uint16_t>> steps; // encoding 2
};

struct SSetSpec {
    uint32_t key = 0;
    std::vector<SCellSpec> cells;
};

// The whole file; versions as given so that tests can break them.
inline std::vector<uint8_t> WriteCvcf(const std::vector<SSetSpec>& sets, uint16_t versionMinor = 2,
                                      uint16_t versionMajor = 0)
{
    CBytes b;
    const size_t table = WriteHeader(b, sets.size(), versionMinor, versionMajor);
    for (size_t s = 0; s < sets.size(); ++s) {
        const size_t records = b.data.size();
        b.Zeros(28 * sets[s].cells.size());
        std::vector<std::pair<uint32_t, uint32_t>> blocks;
        for (const SCellSpec& cell : sets[s].cells) {
            const size_t start = b.data.size();
            b.Zeros(16);
            b.Rect(cell.frame);   // index extent
            b.Rect(cell.frame);   // coordinate frame
            b.Rect(cell.frame);   // node-0 rectangle
            b.U32(92);            // node table offset
            b.U32(0);             // node table count
            b.Zeros(8);
            b.U8(cell.encoding);
            b.Zeros(3);
            b.U32(uint32_t(cell.encoding == 2 ? cell.steps.size() : cell.positions.size()));
            b.U32(92);
            if (cell.encoding == 2) {
                for (const auto& [a, c] : cell.steps) {
                    b.U16(a);
                    b.U16(c);
                }
            } else {
                for (const pvc::CGeoPos& p : cell.positions) {
                    b.I32(p.lat);
                    b.I32(p.lon);
                }
            }
            blocks.emplace_back(uint32_t(start), uint32_t(b.data.size() - start));
        }
        CBytes rec;
        for (size_t c = 0; c < blocks.size(); ++c) {
            rec.U32(blocks[c].first);
            rec.U32(blocks[c].second);
            rec.Rect(sets[s].cells[c].rect);
            rec.U32(0);
        }
        std::copy(rec.data.begin(), rec.data.end(), b.data.begin() + records);
        CBytes entry;
        entry.U32(sets[s].key);
        entry.U32(uint32_t(records));
        entry.U32(0);
        entry.U32(uint32_t(sets[s].cells.size()));
        std::copy(entry.data.begin(), entry.data.end(), b.data.begin() + table + 16 * s);
    }
    return b.data;
}

struct SPartSpec {
    pvc::CGeoRect rect;
    uint32_t first = 0;
    int32_t count = 0;
};

struct SRingSpec {
    pvc::CGeoRect rect;
    std::vector<SPartSpec> parts;
};

struct SFeatureSpec {
    uint16_t agency = 0;
    uint32_t fidn = 0;
    uint16_t fids = 0;
    uint16_t objectClass = 71;
    uint16_t primitive = 3;
    pvc::CGeoRect bounds;
    std::vector<SPartSpec> edges;
    std::vector<SRingSpec> rings;
};

inline void WritePart(CBytes& b, const SPartSpec& part)
{
    b.Rect(part.rect);
    b.U32(0);
    b.U32(part.first);
    b.I32(part.count);
}

// One feature record; its length field is the record's own size.
inline std::vector<uint8_t> FeatureRecord(const SFeatureSpec& f)
{
    CBytes b;
    b.U32(0);
    b.U32(0);
    b.U16(f.agency);
    b.U32(f.fidn);
    b.U16(f.fids);
    b.U16(f.objectClass);
    b.U16(f.primitive);
    b.Zeros(8);
    b.Rect(f.bounds);
    b.U32(uint32_t(f.edges.size()));
    for (const SPartSpec& part : f.edges)
        WritePart(b, part);
    if (f.primitive == 3) {
        b.U32(uint32_t(f.rings.size()));
        for (const SRingSpec& ring : f.rings) {
            b.Rect(ring.rect);
            b.U32(uint32_t(ring.parts.size()));
            for (const SPartSpec& part : ring.parts)
                WritePart(b, part);
        }
    }
    b.PatchU32(0, uint32_t(b.data.size()));
    return b.data;
}

// A cell block with full positions and the features after them; the
// features' block offsets go to offsets.
inline std::vector<uint8_t> CellBlock(const std::vector<pvc::CGeoPos>& positions,
                                      const std::vector<SFeatureSpec>& features, std::vector<uint32_t>& offsets)
{
    CBytes b;
    const pvc::CGeoRect frame(900'000'000, -900'000'000, 1'800'000'000, -1'800'000'000);
    b.Zeros(16);
    b.Rect(frame);
    b.Rect(frame);
    b.Rect(frame);
    b.U32(0);
    b.U32(0);
    b.Zeros(8);
    b.U8(1);
    b.Zeros(3);
    b.U32(uint32_t(positions.size()));
    b.U32(92);
    for (const pvc::CGeoPos& p : positions) {
        b.I32(p.lat);
        b.I32(p.lon);
    }
    offsets.clear();
    for (const SFeatureSpec& f : features) {
        offsets.push_back(uint32_t(b.data.size()));
        const std::vector<uint8_t> record = FeatureRecord(f);
        b.data.insert(b.data.end(), record.begin(), record.end());
    }
    return b.data;
}

// A file of one set (key) of one cell whose block is given as it stands.
inline std::vector<uint8_t> FileOfOneCell(uint32_t key, const pvc::CGeoRect& cellRect,
                                          const std::vector<uint8_t>& block)
{
    CBytes b;
    b.data.reserve(72 + block.size());
    WriteHeader(b, 0);
    b.PatchU32(24, 1);
    b.U32(key);
    b.U32(44);   // the cell record follows the table
    b.U32(0);
    b.U32(1);
    b.U32(72);   // the block follows the cell record
    b.U32(uint32_t(block.size()));
    b.Rect(cellRect);
    b.U32(0);
    b.data.insert(b.data.end(), block.begin(), block.end());
    return b.data;
}

} // namespace cvctest
