// Fuzz entry point of the ISO 8211 reader: the input is a file image; its
// first record is read as the DDR and every following record as a data
// record, every field, group and subfield of which is located and read.
#include <iso8211/DataRecord.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    iso8211::CDataDescriptiveRecord ddr(data, size);
    if (!ddr.IsValid() || !ddr.CreateDataDescriptions())
        return 0;
    uint32_t offset = 0;
    if (!ddr.GetRecordLength(offset))
        return 0;
    // Bounded work per input: a crafted file may hold many tiny records.
    for (int records = 0; offset < size && records < 64; ++records) {
        iso8211::CDataRecord rec(data + offset, size - offset, ddr);
        uint32_t length = 0;
        if (!rec.IsValid() || !rec.GetRecordLength(length) || length == 0)
            break;
        std::string tag;
        rec.GetLevelOneTag(tag);
        uint32_t entries = 0;
        rec.GetDirectoryEntryCount(entries);
        for (uint32_t i = 0; i < entries && i < 64; ++i) {
            uint32_t pos = 0, len = 0;
            if (!rec.GetDirectoryEntry(tag, pos, len, i))
                continue;
            const iso8211::CDataDescriptiveField* field = ddr.FindField(tag);
            if (!field)
                continue;
            uint32_t groups = 0, occurrences = 0;
            rec.GetFieldCount(occurrences, tag);
            rec.GetGroupCount(groups, tag, 0);
            std::vector<std::string> names;
            std::string d = field->GetArrayDescriptor();
            if (!d.empty() && d[0] == '*')
                d.erase(0, 1);
            size_t start = 0;
            for (size_t c = 0; c <= d.size() && names.size() < 32; ++c)
                if (c == d.size() || d[c] == '!') {
                    names.push_back(d.substr(start, c - start));
                    start = c + 1;
                }
            for (uint32_t g = 0; g <= groups && g < 256; ++g)
                for (const std::string& name : names) {
                    const uint8_t* p = nullptr;
                    uint32_t n = 0;
                    int kind = 0;
                    if (rec.GetSubfieldData(p, n, kind, tag, 0, name, g) == 9) {
                        // Touch every byte the reader claims is there.
                        volatile uint8_t sink = 0;
                        const uint32_t bytes = kind == 4 ? 2 * n : n;
                        for (uint32_t b = 0; b < bytes && b < 4096; ++b)
                            sink = sink ^ p[b];
                        (void)sink;
                        std::wstring text;
                        rec.GetSubfieldText(text, tag, 0, name, g);
                        double real = 0;
                        iso8211::CDataRecord::ConvertToReal(real, p, n, kind);
                    }
                }
            iso8211::CGroupIterator it(rec, tag, 0);
            while (it.Next() && it.GetGroup() < 256) {
            }
        }
        offset += length;
    }
    return 0;
}
