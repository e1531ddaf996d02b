// Fuzz entry point of the cell file's point and sounding records and of the
// packed attribute block: arbitrary bytes read as an archive holding an
// attribute block, then an object array of points and soundings. Every
// failure must be one of the archive's own exceptions; what was read writes
// and reads back the same. The library's test program already has an entry
// point under the libFuzzer name, so this one has its own name.
#include <s57/model/AttributeBlock.h>
#include <s57/model/Vector_Point.h>
#include <s57/model/Vector_Sounding.h>

#include <plat/Archive.h>
#include <plat/MfcException.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int QvFuzzCellArchiveVectors(const uint8_t* data, size_t size)
{
    plat::mfc::CMemoryArchiveStream in(std::vector<uint8_t>(data, data + size));
    plat::mfc::CArchive ar(in, plat::mfc::CArchive::load);
    try {
        s57::CAttributeBlock block;
        s57::ReadAttributeBlock(ar, block);
        {
            plat::mfc::CMemoryArchiveStream out;
            plat::mfc::CArchive store(out, plat::mfc::CArchive::store);
            s57::WriteAttributeBlock(store, block);
            store.Close();
            plat::mfc::CMemoryArchiveStream again(out.Bytes());
            plat::mfc::CArchive load(again, plat::mfc::CArchive::load);
            s57::CAttributeBlock copy;
            s57::ReadAttributeBlock(load, copy);
            if (!(copy == block))
                std::abort();
        }
        uint8_t count = 0;
        ar >> count;
        // Only the two node classes are accepted, so no object that holds
        // references to others (and would release them) is ever made here.
        for (uint8_t i = 0; i < count; ++i) {
            uint8_t kind = 0;
            ar >> kind;
            const plat::mfc::CRuntimeClass* cls =
                kind % 2 ? s57::CVector_Sounding::RuntimeClass() : s57::CVector_Point::RuntimeClass();
            ar.ReadObject(cls);
        }
    } catch (const plat::mfc::CException&) {
    }
    // Every object the archive made, also before a failure, once each.
    for (plat::mfc::CObject* o : ar.LoadedObjects())
        delete o;
    return 0;
}

#ifdef QV_FUZZ_CELL_ARCHIVE_VECTORS
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return QvFuzzCellArchiveVectors(data, size);
}
#endif
