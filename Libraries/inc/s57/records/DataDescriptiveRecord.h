// The data descriptive record written in front of a ".base" file whose
// records were not loaded from a file: the S-57 base-cell DDR (1969 bytes,
// interchange level 3) describing DSID, DSSI, DSPM, vector and feature
// fields. Built once, read-only afterwards.
#pragma once

#include <iso8211/DataDescriptiveRecord.h>

#include <cstddef>
#include <cstdint>

namespace s57 {

class CDataDescriptiveRecord : public iso8211::CDataDescriptiveRecord {
public:
    ~CDataDescriptiveRecord() override = default;

    // The process-wide instance over the template bytes, already read.
    static const CDataDescriptiveRecord& GetBaseFileDdr();
    static const uint8_t* GetData();
    static uint32_t GetLength();

private:
    CDataDescriptiveRecord(const uint8_t* data, size_t length);
};

} // namespace s57
