// Fuzz entry point of the update service's catalogue reader: the input is a
// catalogue document as the service sends it. What was read is looked up as
// the reconciliation does: every cell found by its name, the suppressed
// names listed. Every failure must be one of the reader's own errors.
#include <nydrac/Catalog.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <xml/Dom2.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int QvFuzzCatalogue(const uint8_t* data, size_t size)
{
    // Keep single inputs short enough to run quickly.
    if (size > 1u << 20)
        return 0;
    // The XML library is set up once for the run: the reader's own scope
    // then only counts, where setting the library up and down for every
    // input took most of each input's time (about 30 inputs a second).
    static const xml::dom2::CXercesScope xerces;
    try {
        nydrac::CCatalog catalog;
        catalog.ReadText(std::string(reinterpret_cast<const char*>(data), size));
        (void)catalog.GetProvider();
        (void)catalog.GetTagGroups();
        int looked = 0;
        for (const nydrac::CEncCell& cell : catalog.GetCells()) {
            if (++looked > 64)
                break;
            (void)catalog.FindCell(cell.Name);
        }
        (void)catalog.GetSuppressedCellNames();
    } catch (const env::CExceptionBase&) {
        // a document the reader refuses
    }
    // What a refusal's scopes left in the thread's context trail goes with
    // the input: a trail kept from input to input would grow for the whole
    // run, and every input that left memory behind costs the fuzzer a leak
    // check of the process.
    env::ThreadContextTrail().clear();
    return 0;
}

#ifdef QV_FUZZ_CATALOGUE
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return QvFuzzCatalogue(data, size);
}
#endif
