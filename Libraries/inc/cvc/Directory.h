// A world shoreline in the cellular vector chart format, opened as a
// read-only mapping of the whole file: the directory header is checked and
// the cell-set table read, every cell record and cell block bounded to the
// mapped file. Sets are one resolution level of one product each (key: the
// product code in the low 16 bits, the level in the high 16 bits). The
// mapping is shared by every drawing that holds the directory.
#pragma once

#include <cvc/Reader.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace file {
class CFileMapping;
}

namespace cvc {

class CCellSpatialIndex;

class CDirectory {
public:
    struct SCell {
        uint32_t dataOffset = 0;
        uint32_t dataLength = 0;
        pvc::CGeoRect rect;
    };
    struct SCellSet {
        uint32_t key = 0;
        std::vector<SCell> cells;
        uint16_t Product() const { return static_cast<uint16_t>(key & 0xFFFF); }
        uint16_t Level() const { return static_cast<uint16_t>(key >> 16); }
    };

    // Maps and checks the file; throws env::CExceptionUser ("Failed to open
    // CVCF directory file", "Not a CVCF file", "Unexpected version number",
    // "Overrun end of data").
    explicit CDirectory(const std::wstring& path);
    // Checks bytes already in memory (they must outlive the directory).
    CDirectory(const uint8_t* data, uint32_t length);
    ~CDirectory();

    const std::vector<SCellSet>& Sets() const { return m_sets; }
    // The set of a key; the first of several with one key. Null when none.
    const SCellSet* FindSet(uint32_t key) const;
    // A reader over a cell's data block.
    CReader CellBlock(const SCell& cell) const;
    // The keys of the sets in file order.
    std::vector<uint32_t> Keys() const;
    // The cell index of the first set with the key; the process-wide empty
    // index (not owned) for a key no set has.
    std::shared_ptr<const CCellSpatialIndex> CellIndex(uint32_t key) const;

    class CIterator;

private:
    void Load();

    std::unique_ptr<file::CFileMapping> m_mapping;
    const uint8_t* m_data = nullptr;
    uint32_t m_length = 0;
    std::vector<SCellSet> m_sets;
    std::vector<std::shared_ptr<const CCellSpatialIndex>> m_indexes;
};


// Positions of one cell: full positions (encoding 1) or 16-bit steps within
// the cell's coordinate frame (encoding 2); every position index is checked
// against the cell block.
class CCylindricalPositionReader {
public:
    explicit CCylindricalPositionReader(const CReader& block);
    pvc::CGeoPos Read(uint32_t index) const;
    // The |count| positions of a part from first on, backwards when count
    // is negative; appended to out.
    void AppendPart(std::vector<pvc::CGeoPos>& out, uint32_t first, int32_t count) const;

    uint8_t Encoding() const { return m_encoding; }
    const pvc::CGeoRect& Frame() const { return m_frame; }

private:
    CReader m_block;
    uint8_t m_encoding = 0;
    uint32_t m_count = 0;
    uint32_t m_arrayOffset = 0;
    pvc::CGeoRect m_frame;
};

} // namespace cvc
