// Fuzz entry point of the display settings' XML reader: arbitrary bytes as
// a client's UTF-8 document, applied over held settings as a merge and as a
// replacement. A document either reads whole (and the result writes again)
// or fails with one of the program's errors; what the text does not carry
// (SCAMIN overrides, filters) comes through a merge unchanged.
// The SDK's test program holds further entry points, so this one has its
// own name; a libFuzzer build links it under the libFuzzer name.
#include "portrayal/ChartDisplaySettingsXML.h"

#include <env/Exception.h>
#include <plat/Text.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int QvFuzzChartDisplaySettingsXml(const uint8_t* data, size_t size)
{
    // Bounded work per input: the settings are a few kilobytes of text.
    if (size > 65536)
        return 0;
    static const s57::CChartDisplaySettings kHeld = [] {
        s57::CChartDisplaySettings s;
        s.Date = pvc::CDateTime::FromUtcFields(2017, 7, 20, 10, 30, 0);
        s.SetScamin(75, 22000);
        s.CellFilterInclusive = true;
        return s;
    }();
    const std::wstring text = plat::text::FromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    try {
        const s57::CChartDisplaySettings merged = s57::ChartDisplaySettingsFromXml(kHeld, text);
        if (merged.Scamin != kHeld.Scamin || !merged.CellFilterInclusive)
            std::abort(); // the text carries no SCAMIN overrides nor filters
        (void)s57::ChartDisplaySettingsToXml(merged);
        (void)s57::ChartDisplaySettingsToXml(s57::ChartDisplaySettingsFromXml(text));
    } catch (const env::CExceptionBase&) {
    }
    return 0;
}

#ifdef QV_FUZZ_CHART_DISPLAY_SETTINGS_XML
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return QvFuzzChartDisplaySettingsXml(data, size);
}
#endif
