// Fuzz entry point of the GML panel file reader: arbitrary bytes (taken as
// Latin-1 characters) read as a panel file, every panel's texts and
// boundary touched.
#include "geotiff/ReadCarisGml.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/ComError.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int QvFuzzCarisGml(const uint8_t* data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    try {
        size_t points = 0;
        for (const geotiff::SCarisGmlPanel& panel : geotiff::ReadCarisGmlPanelsFromText(std::wstring(data, data + size)))
            points += panel.Boundary.size() + panel.ChartNumber.size() + panel.PanelName.size();
        (void)points;
    } catch (const env::CExceptionUser&) {
        // refused files end the reading
    } catch (const plat::com::CComError&) {
    }
    // What a refusal's scopes left in the thread's context trail goes with
    // the input, as in the catalogue's entry point.
    env::ThreadContextTrail().clear();
    return 0;
}

#ifdef QV_FUZZ_CARIS_GML
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return QvFuzzCarisGml(data, size);
}
#endif
