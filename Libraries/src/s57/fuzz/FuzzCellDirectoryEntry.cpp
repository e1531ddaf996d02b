// Fuzz entry point of the SENC directory's entry record: arbitrary bytes read
// as one entry (schema byte, identifier, rectangles, dates, outlines). Every
// failure must be one of the archive's own exceptions; what was read writes
// and reads back the same.
#include <s57/store/CellDirectory.h>

#include <plat/Archive.h>
#include <plat/MfcException.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int QvFuzzCellDirectoryEntry(const uint8_t* data, size_t size)
{
    plat::mfc::CMemoryArchiveStream in(std::vector<uint8_t>(data, data + size));
    plat::mfc::CArchive ar(in, plat::mfc::CArchive::load);
    try {
        s57::CCellDirectoryEntry entry;
        entry.Serialize(ar);
        plat::mfc::CMemoryArchiveStream out;
        {
            plat::mfc::CArchive store(out, plat::mfc::CArchive::store);
            s57::CCellDirectoryEntry copy = entry;
            copy.Serialize(store);
            store.Close();
        }
        plat::mfc::CMemoryArchiveStream again(out.Bytes());
        plat::mfc::CArchive load(again, plat::mfc::CArchive::load);
        s57::CCellDirectoryEntry back;
        back.Serialize(load);
        if (!(back.identifier == entry.identifier) || back.coverageOutlines.size() != entry.coverageOutlines.size())
            std::abort();
    } catch (const plat::mfc::CException&) {
    }
    return 0;
}

#ifdef QV_FUZZ_CELL_DIRECTORY_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return QvFuzzCellDirectoryEntry(data, size);
}
#endif
