// Fuzz entry point of the symbology instruction parser: arbitrary bytes as
// an instruction text (each byte one character, as a cell's SYMINS value
// may hold anything), parsed with and without SYMINS02 against the carried
// edition 4.0 library's symbols; every instruction is described and
// explained, and an entry is built from the text and asked for its text
// group. The parser must answer for every text without throwing or reading
// outside it. A libFuzzer build links it under the libFuzzer name.
#include "preslib/PresLibTexts.h"
#include "preslib/PresentationLibrary.h"
#include "preslib/Symbology.h"

#include <qvx/ProgressMonitor.h>
#include <s57/model/AttributeBlock.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const s57::CPresentationLibrary& FuzzSymbologyLibrary()
{
    static const s57::CPresentationLibrary* library = [] {
        const std::string_view text = s57::GetPresLibText_Ed40();
        auto* lib = new s57::CPresentationLibrary;
        qvx::CProgressMonitor monitor;
        lib->PointSymbols().BuildSymbols(text.data(), text.size(), monitor, lib->PointSymbols());
        lib->LineSymbols().BuildSymbols(text.data(), text.size(), monitor, lib->PointSymbols());
        lib->AreaSymbols().BuildSymbols(text.data(), text.size(), monitor, lib->PointSymbols());
        return lib;
    }();
    return *library;
}

} // namespace

extern "C" int QvFuzzSymbologyInstructions(const uint8_t* data, size_t size)
{
    // Bounded work per input.
    if (size > 4096)
        size = 4096;
    std::wstring text;
    text.reserve(size);
    for (size_t i = 0; i < size; ++i)
        text.push_back(static_cast<wchar_t>(data[i]));
    const s57::CPresentationLibrary& library = FuzzSymbologyLibrary();
    for (bool allow : {true, false}) {
        s57::CSymbology::Instructions list;
        (void)s57::CSymbology::ParseInstructions(text, list, &library, allow);
        for (const auto& info : list) {
            if (info->Describe().empty())
                std::abort();
            (void)info->GetExplanation();
        }
    }
    const s57::CSymbology entry(1, true, 5, false, 1, 0, {}, text, &library);
    s57::CAttributeBlock attributes;
    attributes.Assign({{116, L"name"}, {75, L"1"}});
    if (entry.GetTextGroupForFeature(attributes) < 0)
        std::abort();
    (void)s57::CSymbology::GetCharsBodySize(text);
    (void)s57::CSymbology::GetCharsWeight(text);
    return 0;
}

#ifdef QV_FUZZ_SYMBOLOGY_INSTRUCTIONS
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return QvFuzzSymbologyInstructions(data, size);
}
#endif
