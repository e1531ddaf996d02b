// The data set geographic reference record (DSPM), the second record of a
// base cell: datums, units, compilation scale and coordinate factors, read
// in place and checked against the data-check settings.
#pragma once

#include <s57/records/DataRecord.h>

namespace s57 {

class CDataSetGeographicReferenceRecord : public CDataRecord {
public:
    using CDataRecord::CDataRecord;
    ~CDataSetGeographicReferenceRecord() override = default;

    void CheckValidity(uint16_t product, uint8_t exchangePurpose, qvx::CLogger& monitor,
                       const CCellUpdateLogAndCheckSettings& settings) const override;
    // Datums, scale, factor and units with their meanings; the flags are not used.
    void Dump(std::wostream& out, uint32_t flags) const override;

    int GetCompilationScale(uint32_t& value) const { return GetUInt32(value, "DSPM", 0, "CSCL", 0); }
    int GetCoordinateMultiplicationFactor(uint32_t& value) const { return GetUInt32(value, "DSPM", 0, "COMF", 0); }
    int GetSoundingMultiplicationFactor(uint32_t& value) const { return GetUInt32(value, "DSPM", 0, "SOMF", 0); }
    int GetDepthUnits(uint8_t& value) const { return GetByte(value, "DSPM", 0, "DUNI", 0); }
    int GetHeightUnits(uint8_t& value) const { return GetByte(value, "DSPM", 0, "HUNI", 0); }
    int GetPositionalAccuracyUnits(uint8_t& value) const { return GetByte(value, "DSPM", 0, "PUNI", 0); }
    int GetHorizontalDatum(uint8_t& value) const { return GetByte(value, "DSPM", 0, "HDAT", 0); }
    int GetSoundingDatum(uint8_t& value) const { return GetByte(value, "DSPM", 0, "SDAT", 0); }
    int GetVerticalDatum(uint8_t& value) const { return GetByte(value, "DSPM", 0, "VDAT", 0); }
    int GetCoordinateUnits(uint8_t& value) const { return GetByte(value, "DSPM", 0, "COUN", 0); }
};

} // namespace s57
