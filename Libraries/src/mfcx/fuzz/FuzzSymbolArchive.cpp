// Fuzz entry point of the symbol reader: the input is an archive holding one
// symbol object (class tag, icon part in any schema, name), as the raster
// chart records keep them. A loaded symbol is rendered at two sizes and
// stored again, and what it stored must read back. Failures must be the
// archive's own exceptions.
#include <mfcx/MaskedImage.h>

#include <plat/Archive.h>
#include <plat/MfcException.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

void FuzzSymbolFree(plat::mfc::CArchive& ar)
{
    for (plat::mfc::CObject* o : ar.LoadedObjects())
        delete o;
}

} // namespace

extern "C" int QvFuzzSymbolArchive(const uint8_t* data, size_t size)
{
    plat::mfc::CMemoryArchiveStream in(std::vector<uint8_t>(data, data + size));
    plat::mfc::CArchive ar(in, plat::mfc::CArchive::load);
    try {
        mfcx::CSymbol* symbol = nullptr;
        ar >> symbol;
        if (symbol) {
            for (int side : {16, 40})
                if (mfcx::HICON h = symbol->GetScaledImage(0, side, side))
                    symbol->ReleaseHandle(h);
            plat::mfc::CMemoryArchiveStream out;
            {
                plat::mfc::CArchive store(out, plat::mfc::CArchive::store);
                store << static_cast<const plat::mfc::CObject*>(symbol);
                store.Close();
            }
            plat::mfc::CMemoryArchiveStream again(out.Bytes());
            plat::mfc::CArchive reload(again, plat::mfc::CArchive::load);
            mfcx::CSymbol* copy = nullptr;
            reload >> copy;
            if (!copy || copy->GetName() != symbol->GetName() || copy->GetImageCount() != symbol->GetImageCount())
                __builtin_trap();
            FuzzSymbolFree(reload);
        }
    } catch (const plat::mfc::CException&) {
    }
    FuzzSymbolFree(ar);
    return 0;
}

#ifdef QV_FUZZ_SYMBOL_ARCHIVE
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return QvFuzzSymbolArchive(data, size);
}
#endif
