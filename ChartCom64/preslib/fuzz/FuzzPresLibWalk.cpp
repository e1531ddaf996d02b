// Fuzz entry point of the presentation library reader: arbitrary bytes as a
// DAI text, walked field by field; every field is read through the record
// kind of its tag and through every other kind as well, so each accessor
// meets every shape of data. Nothing may be read outside the input. The
// SDK's test program may hold further entry points, so this one has its own
// name; a libFuzzer build links it under the libFuzzer name.
#include "preslib/PresLibRecord.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void FuzzPresLibReadAll(const s57::CPresLibRecord& record)
{
    for (size_t n = 0; n < record.GetWidths().size() + 1 && n < 64; ++n) {
        const std::wstring text = record.GetSubfield(n);
        if (text.size() > static_cast<size_t>(record.Length()))
            std::abort();
        (void)record.GetSubfieldInt(n);
        (void)record.GetSubfieldReal(n);
    }
    (void)record.IsValid();
}

void FuzzPresLibField(const char* data, int32_t length)
{
    const s57::CPresLibRecord_Text text(data, length);
    FuzzPresLibReadAll(text);
    (void)text.GetText();
    (void)text.GetUInt();
    (void)s57::CPresLibRecord_DISC(data, length).GetDisplayCategory();

    const s57::CPresLibRecord_LUPT lupt(data, length);
    FuzzPresLibReadAll(lupt);
    (void)lupt.GetObjectType();
    (void)lupt.IsSimplifiedTable();

    const s57::CPresLibRecord_ATTC attc(data, length);
    std::wstring acronym, value;
    for (size_t i = 0; i < attc.GetPairCount() + 1u && i < 64; ++i)
        if (attc.GetAttribute(i, acronym, value) && acronym.size() > 6)
            std::abort();

    const s57::CPresLibRecord_xCRF crf(data, length);
    s57::PresLibColourPairs pairs;
    crf.GetColourPairs(pairs);
    if (pairs.size() > crf.GetPairCount())
        std::abort();

    const s57::CPresLibRecord_COLS cols(data, length);
    FuzzPresLibReadAll(cols);
    (void)cols.GetTableIndex();
    FuzzPresLibReadAll(s57::CPresLibRecord_CCIE(data, length));

    plat::gdi::RectL box;
    const s57::CPresLibRecord_SYMD symd(data, length);
    FuzzPresLibReadAll(symd);
    symd.GetBoundingBox(box);
    (void)symd.IsVector();
    const s57::CPresLibRecord_PATD patd(data, length);
    FuzzPresLibReadAll(patd);
    patd.GetBoundingBox(box);
    (void)patd.IsVector();
    const s57::CPresLibRecord_LIND lind(data, length);
    FuzzPresLibReadAll(lind);
    lind.GetBoundingBox(box);
}

} // namespace

extern "C" int QvFuzzPresLibWalk(const uint8_t* data, size_t size)
{
    s57::CPresLibWalk walk(reinterpret_cast<const char*>(data), size);
    size_t previous = 0;
    // Bounded work per input: a crafted text may hold many tiny fields.
    for (int fields = 0; fields < 4096 && walk.Next(); ++fields) {
        const s57::SPresLibField& f = walk.Field();
        if (f.offset < previous || f.data + f.length > reinterpret_cast<const char*>(data) + size)
            std::abort();
        previous = walk.NextOffset();
        FuzzPresLibField(f.data, f.length);
    }
    return 0;
}

#ifdef QV_FUZZ_PRES_LIB_WALK
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return QvFuzzPresLibWalk(data, size);
}
#endif
