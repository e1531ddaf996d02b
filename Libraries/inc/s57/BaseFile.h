// An S-57 base cell file held in memory as editable records: the data set
// general information and geographic reference records, the vector records
// and the feature records, each a CFileRecord of CFileField fields; with the
// record and field kinds of base files, each bound to its static definition.
#pragma once

#include <s57/FieldDefinition.h>
#include <s57/FileRecord.h>
#include <s57/RecordName.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace s57 {

class CBaseFile {
public:
    // One field kind: an empty field of its definition, or one made from the
    // bytes of a field read from a file (checked).
#define QV_S57_BASE_FIELD(Name, Definition)                                                   \
    class Name : public CFileField {                                                          \
    public:                                                                                   \
        Name() : CFileField(Definition) {}                                                    \
        Name(const uint8_t* bytes, size_t count) : CFileField(Definition, bytes, count) {}    \
        ~Name() override = default;

    QV_S57_BASE_FIELD(C0001, fielddef::k0001)
        explicit C0001(uint16_t recordId) : CFileField(fielddef::k0001) { SetWord(0, 0, recordId); }
        uint16_t GetRecordId() const { return GetWord(0, 0); }
    };
    QV_S57_BASE_FIELD(CDSID, fielddef::kDSID) };
    QV_S57_BASE_FIELD(CDSSI, fielddef::kDSSI) };
    QV_S57_BASE_FIELD(CDSPM, fielddef::kDSPM) };
    QV_S57_BASE_FIELD(CVRID, fielddef::kVRID)
        SRecordName GetName() const { return {GetByte(0, 0), GetDword(0, 1)}; }
    };
    QV_S57_BASE_FIELD(CATTV, fielddef::kATTV) };
    QV_S57_BASE_FIELD(CVRPT, fielddef::kVRPT) };
    QV_S57_BASE_FIELD(CSG2D, fielddef::kSG2D) };
    QV_S57_BASE_FIELD(CSG3D, fielddef::kSG3D) };
    QV_S57_BASE_FIELD(CARCC, fielddef::kARCC) };
    QV_S57_BASE_FIELD(CAR2D, fielddef::kAR2D) };
    QV_S57_BASE_FIELD(CFRID, fielddef::kFRID)
        SRecordName GetName() const { return {GetByte(0, 0), GetDword(0, 1)}; }
    };
    QV_S57_BASE_FIELD(CFOID, fielddef::kFOID) };
    QV_S57_BASE_FIELD(CATTF, fielddef::kATTF) };
    QV_S57_BASE_FIELD(CFFPT, fielddef::kFFPT) };
    QV_S57_BASE_FIELD(CFSPT, fielddef::kFSPT) };
#undef QV_S57_BASE_FIELD

    // NATF of lexical level 2 (two-byte) or of the 8-bit levels.
    class CNATF : public CFileField {
    public:
        explicit CNATF(bool twoByte) : CFileField(twoByte ? fielddef::kNATF2 : fielddef::kNATF) {}
        CNATF(const uint8_t* bytes, size_t count, bool twoByte)
            : CFileField(twoByte ? fielddef::kNATF2 : fielddef::kNATF, bytes, count)
        {
        }
        ~CNATF() override = default;
    };

    // A record whose first field is its "0001" record identifier.
    class CBaseRecord : public CFileRecord {
    public:
        explicit CBaseRecord(uint16_t recordId) : CFileRecord(std::make_unique<C0001>(recordId), 1, 1) {}
        ~CBaseRecord() override = default;
    };
    class CFileRecord_DSGI : public CBaseRecord {
    public:
        using CBaseRecord::CBaseRecord;
        ~CFileRecord_DSGI() override = default;
    };
    class CFileRecord_DSGR : public CBaseRecord {
    public:
        using CBaseRecord::CBaseRecord;
        ~CFileRecord_DSGR() override = default;
    };
};

} // namespace s57
