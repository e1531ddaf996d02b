// The view of one S-57 data record over a file's memory image, read through
// the file's DDR. Record kinds with typed readers, checks and dumps derive
// from it.
#pragma once

#include <iso8211/DataRecord.h>

namespace s57 {

class CDataRecord : public iso8211::CDataRecord {
public:
    CDataRecord(const uint8_t* data, size_t available, const iso8211::CDataDescriptiveRecord& ddr)
        : iso8211::CDataRecord(data, available, ddr)
    {
    }
    ~CDataRecord() override = default;
};

} // namespace s57
