// Fuzz entry point of the cell file: arbitrary bytes read as a cell file
// (the reserved bytes, then the cell body with its features, vectors and
// spatial index). Every failure must be one of the archive's own exceptions
// (a schema outside the range among them); a failed read deletes what it
// made, and a cell that reads writes bytes that read back and write the
// same again (its extent brought onto the earth). The library's test program already has an entry point under
// the libFuzzer name, so this one has its own name.
#include <s57/model/Cell.h>
#include <s57/cellfile/CellFileStream.h>

#include <plat/Archive.h>
#include <plat/MfcException.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr size_t kFuzzCellBuffer = 4096;

// Reads a cell file's bytes into the cell as the cell file reader does.
void FuzzReadCellBytes(s57::CCell& cell, const std::vector<uint8_t>& bytes)
{
    plat::mfc::CMemoryArchiveStream inner(bytes);
    s57::CCellReadStream stream(inner, bytes.size(), kFuzzCellBuffer);
    plat::mfc::CArchive ar(stream, plat::mfc::CArchive::load, kFuzzCellBuffer);
    uint8_t reserved[8];
    ar.ReadExact(reserved, sizeof reserved);
    cell.Serialize(ar);
}

std::vector<uint8_t> FuzzWriteCellBytes(s57::CCell& cell)
{
    plat::mfc::CMemoryArchiveStream out;
    plat::mfc::CArchive ar(out, plat::mfc::CArchive::store, kFuzzCellBuffer);
    const uint8_t reserved[8] = {};
    ar.Write(reserved, sizeof reserved);
    cell.Serialize(ar);
    ar.Close();
    return out.Bytes();
}

} // namespace

extern "C" int QvFuzzCellFile(const uint8_t* data, size_t size)
{
    s57::CCell cell;
    try {
        FuzzReadCellBytes(cell, std::vector<uint8_t>(data, data + size));
    } catch (const plat::mfc::CArchiveException&) {
        if (!cell.GetDiscreteFeatures().empty() || !cell.GetSlaveFeatures().empty())
            std::abort();
        return 0;
    }
    // Written again, it reads and writes the same bytes; only the extent
    // may move once, since a position beyond the earth read from outside
    // comes back brought onto it (offsets 20 to 51).
    std::vector<uint8_t> first = FuzzWriteCellBytes(cell);
    s57::CCell again;
    FuzzReadCellBytes(again, first);
    std::vector<uint8_t> second = FuzzWriteCellBytes(again);
    if (first.size() != second.size() || first.size() < 52)
        std::abort();
    std::fill(first.begin() + 20, first.begin() + 52, uint8_t{0});
    std::fill(second.begin() + 20, second.begin() + 52, uint8_t{0});
    if (first != second)
        std::abort();
    return 0;
}

#ifdef QV_FUZZ_CELL_FILE
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return QvFuzzCellFile(data, size);
}
#endif
