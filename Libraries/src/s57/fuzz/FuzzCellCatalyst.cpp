// Fuzz entry point of the catalyst reader: arbitrary bytes as a catalyst file.
// Every failure must be one of the reader's own errors. The library's test
// program already has the raw-record entry point under the libFuzzer name, so
// this one has its own name; a libFuzzer build links it under that name.
#include <s57/model/CellCatalyst.h>

#include <env/Exception.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int QvFuzzCellCatalyst(const uint8_t* data, size_t size)
{
    try {
        const s57::CCellCatalyst catalyst(data, size);
        // What was read writes and reads back the same.
        const std::string text = catalyst.BuildXml();
        const s57::CCellCatalyst again(text.data(), text.size());
        if (again.BuildXml() != text)
            std::abort();
    } catch (const env::CExceptionUser&) {
    }
    return 0;
}

#ifdef QV_FUZZ_CELL_CATALYST
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return QvFuzzCellCatalyst(data, size);
}
#endif
