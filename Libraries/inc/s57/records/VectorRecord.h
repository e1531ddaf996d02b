// The vector (VRID) and feature (FRID) records of a base cell, read in place
// while a cell is built: their checks under the data-check settings and the
// typed getters of their identifier fields.
#pragma once

#include <s57/records/DataRecord.h>

#include <string>

namespace s57 {

// The integer as "%d" text: the detail of every rule violation here.
std::wstring FormatCheckValue(int value);

class CVectorRecord : public CDataRecord {
public:
    using CDataRecord::CDataRecord;
    ~CVectorRecord() override = default;

    void CheckValidity(uint16_t product, uint8_t exchangePurpose, qvx::CLogger& monitor,
                       const CCellUpdateLogAndCheckSettings& settings) const override;
    // Flag 0x20 adds the meanings of attribute values.
    void Dump(std::wostream& out, uint32_t flags) const override;
    // VRID RUIN as stored.
    int GetUpdateInstruction(uint8_t& value) const { return GetByte(value, "VRID", 0, "RUIN", 0); }
};

class CFeatureRecord : public CDataRecord {
public:
    using CDataRecord::CDataRecord;
    ~CFeatureRecord() override = default;

    void CheckValidity(uint16_t product, uint8_t exchangePurpose, qvx::CLogger& monitor,
                       const CCellUpdateLogAndCheckSettings& settings) const override;
    // Flag 0x02 adds the meanings of attribute values (with 0x40: none for
    // ATTF, and for NATF only codes 300, 301, 302 and 304).
    void Dump(std::wostream& out, uint32_t flags) const override;
    int GetUpdateInstruction(uint8_t& value) const { return GetByte(value, "FRID", 0, "RUIN", 0); }
    // The FOID's first byte (AGEN, FIDN, FIDS follow least significant byte first).
    int GetFoid(const uint8_t*& foid) const;
    // The first ATTF, then NATF, value of the code; 7 when neither holds it.
    int FindAttributeValue(std::wstring& value, uint16_t code) const;
    // 0 none (PRIM 255), 4 sounding (PRIM 1, OBJL 129), else PRIM.
    int GetGeometryKind() const;
    bool IsGroup1() const;
    int GetObjectLabel(uint16_t& code) const { return GetUInt16(code, "FRID", 0, "OBJL", 0); }
};

} // namespace s57
