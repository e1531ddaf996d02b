// Fuzz entry point of the S-57 file layer: the input is a file image whose
// records are copied into base-file records by their level-one tag and read
// through the field classes; then the image is loaded as a base file,
// ordered and written, and applied to that base as an update file.
#include <s57/records/BaseFile.h>
#include <s57/records/BaseFileHelper.h>
#include <s57/records/BaseFileUpdater.h>
#include <s57/records/ByteSink.h>

#include <env/Exception.h>
#include <qvx/Logger.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    iso8211::CDataDescriptiveRecord ddr(data, size);
    if (!ddr.IsValid() || !ddr.CreateDataDescriptions())
        return 0;
    uint32_t offset = 0;
    if (!ddr.GetRecordLength(offset))
        return 0;
    uint16_t highest = 0;
    for (int records = 0; offset < size && records < 64; ++records) {
        iso8211::CDataRecord view(data + offset, size - offset, ddr);
        uint32_t length = 0;
        std::string tag;
        if (!view.IsValid() || !view.GetRecordLength(length) || length == 0 || view.GetLevelOneTag(tag) != 9)
            break;
        try {
            std::unique_ptr<s57::CFileRecord> rec;
            if (tag == "DSID")
                rec = s57::ReadRawDsgiRecord(highest, data + offset, size - offset, ddr);
            else if (tag == "DSPM")
                rec = s57::ReadRawDsgrRecord(highest, data + offset, size - offset, ddr);
            else if (tag == "FRID")
                rec = s57::ReadRawFeatureRecord(highest, data + offset, size - offset, ddr);
            else if (tag == "VRID")
                rec = s57::ReadRawVectorRecord(highest, data + offset, size - offset, ddr);
            if (rec) {
                for (const auto& f : rec->GetFields()) {
                    if (!f)
                        continue;
                    const uint32_t groups = f->GetGroupCount();
                    for (uint32_t g = 0; g < groups && g < 256; ++g)
                        for (uint32_t s = 0; s < f->GetDefinition().subfieldCount; ++s) {
                            f->GetDword(g, s);
                            f->IsTwoByte() ? (void)f->GetWideString(g, s) : (void)f->GetString(g, s);
                        }
                }
                s57::CMemorySink sink;
                rec->Write(sink);
            }
        } catch (const env::CExceptionUser&) {
            // Malformed records are reported this way.
        }
        offset += length;
    }
    try {
        s57::CBaseFile base(data, size, true);
        qvx::CLogger log;
        s57::CMemorySink sink;
        base.Write(sink, 1, log);
        // Sequence checks off, so that an update file applies to itself.
        s57::CBaseFileUpdater updater(base, log, false, false);
        updater.Apply(data, static_cast<uint32_t>(size));
    } catch (const env::CExceptionUser&) {
    }
    return 0;
}
