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
    b.U8('C');
    b.U8('V');
    b.U8('C');
    b.U8('F');
    b.U16(versionMinor);
    b.U16(versionMajor);
    b.Zeros(16);
    b.U32(uint32_t(sets.size()));
    const size_t table = b.data.size();
    b.Zeros(16 * sets.size());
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

} // namespace cvctest
