// An S-57 base cell file held in memory as editable records: the data set
// general information and geographic reference records, the vector records
// and the feature records, each a CFileRecord of CFileField fields. Loaded
// from a file or a memory image, changed record by record by update
// application, counted, ordered and written back as an S-57 base cell (the
// SENC's ".base" file). Also the record and field kinds of base files, each
// bound to its static field definition.
#pragma once

#include <s57/records/FieldDefinition.h>
#include <s57/records/FileRecord.h>
#include <s57/records/RecordName.h>

#include <pvc/DateTime.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qvx {
class CLogger;
}

namespace s57 {

class CByteSink;

// (code, 8-bit text) pairs of ATTF and ATTV; (code, text) of NATF.
using AttributeList = std::vector<std::pair<uint16_t, std::string>>;
using NationalAttributeList = std::vector<std::pair<uint16_t, std::wstring>>;

// FOID as the 8-byte key AGEN, FIDN, FIDS.
struct SFoid {
    uint16_t agen = 0;
    uint32_t fidn = 0;
    uint16_t fids = 0;
    friend bool operator<(const SFoid& a, const SFoid& b)
    {
        if (a.agen != b.agen)
            return a.agen < b.agen;
        if (a.fidn != b.fidn)
            return a.fidn < b.fidn;
        return a.fids < b.fids;
    }
    friend bool operator==(const SFoid& a, const SFoid& b)
    {
        return a.agen == b.agen && a.fidn == b.fidn && a.fids == b.fids;
    }
};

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
        // RUIN; values other than 1, 2 and 3 read as 1 (insert).
        uint8_t GetUpdateInstruction() const;
        uint16_t GetRecordVersion() const { return GetWord(0, 2); }
        void SetRecordVersion(uint16_t version) { SetWord(0, 2, version); }
    };
    QV_S57_BASE_FIELD(CATTV, fielddef::kATTV)
        void GetAttributes(AttributeList& list) const;
        void SetAttributes(const AttributeList& list);
    };
    QV_S57_BASE_FIELD(CVRPT, fielddef::kVRPT) };
    QV_S57_BASE_FIELD(CSG2D, fielddef::kSG2D) };
    QV_S57_BASE_FIELD(CSG3D, fielddef::kSG3D) };
    QV_S57_BASE_FIELD(CARCC, fielddef::kARCC) };
    QV_S57_BASE_FIELD(CAR2D, fielddef::kAR2D) };
    QV_S57_BASE_FIELD(CFRID, fielddef::kFRID)
        SRecordName GetName() const { return {GetByte(0, 0), GetDword(0, 1)}; }
        uint32_t GetRecordId() const { return GetDword(0, 1); }
        void SetRecordId(uint32_t id) { SetDword(0, 1, id); }
        // PRIM; 255 for values other than 1, 2 and 3.
        uint8_t GetPrimitive() const;
        void SetPrimitive(uint8_t prim) { SetByte(0, 2, prim); }
        uint8_t GetGroup() const { return GetByte(0, 3); }
        void SetGroup(uint8_t group) { SetByte(0, 3, group); }
        uint16_t GetObjectLabel() const { return GetWord(0, 4); }
        void SetObjectLabel(uint16_t objl) { SetWord(0, 4, objl); }
        uint16_t GetRecordVersion() const { return GetWord(0, 5); }
        void SetRecordVersion(uint16_t version) { SetWord(0, 5, version); }
        uint8_t GetUpdateInstruction() const;
    };
    QV_S57_BASE_FIELD(CFOID, fielddef::kFOID)
        SFoid GetFoid() const { return {GetWord(0, 0), GetDword(0, 1), GetWord(0, 2)}; }
        void SetFoid(const SFoid& foid);
    };
    QV_S57_BASE_FIELD(CATTF, fielddef::kATTF)
        void GetAttributes(AttributeList& list) const;
        void SetAttributes(const AttributeList& list);
    };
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
        // Two-byte values as they are; 8-bit ones through the system's code page.
        void GetAttributes(NationalAttributeList& list) const;
        void SetAttributes(const NationalAttributeList& list);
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
        uint16_t GetAgency() const;
        std::string GetDataSetName() const;
        uint8_t GetProductSpecification() const;
    };
    class CFileRecord_DSGR : public CBaseRecord {
    public:
        using CBaseRecord::CBaseRecord;
        ~CFileRecord_DSGR() override = default;
    };

    using RecordList = std::vector<std::unique_ptr<CFileRecord>>;

    // Loads the file through a read-only mapping; throws env::CExceptionUser.
    CBaseFile(const std::wstring& path, bool numbering);
    // Loads an image the caller keeps; it is not needed afterwards.
    CBaseFile(const uint8_t* image, size_t length, bool numbering);
    // An empty base file: template DDR, empty data set records.
    explicit CBaseFile(bool numbering);
    CBaseFile(const CBaseFile&) = delete;
    CBaseFile& operator=(const CBaseFile&) = delete;
    virtual ~CBaseFile() = default;

    void Reset();
    void LoadMemoryImage(const uint8_t* image, size_t length);

    // Takes the record (true) by its name: RCNM 100 to the features, 110 to
    // 140 to the vectors; otherwise it stays the caller's (false).
    bool AddRecord(std::unique_ptr<CFileRecord>& record);
    bool RemoveRecord(const CFileRecord* record);
    CFileRecord* FindRecord(const SRecordName& name) const;
    // A new record the caller owns until it adds it.
    std::unique_ptr<CBaseRecord> NewRecord();

    std::string GetDataSetName() const;
    uint32_t GetEditionNumber() const;
    uint32_t GetUpdateNumber() const;
    pvc::CDateTime GetIssueDate() const;
    uint32_t GetCompilationScale() const;
    void SetComment(const std::string& text);
    void SetDataSetName(const std::string& text);
    void SetIssueDate(const pvc::CDateTime& date);
    void SetUpdateApplicationDate(const pvc::CDateTime& date);
    void SetUpdateNumber(uint32_t number);

    void GetAuxiliaryFileNames(std::set<std::wstring>& names) const;
    // NOMR, NOCR, NOGR, NOLR, NOIN, NOCN, NOED, NOFA.
    std::array<uint32_t, 8> CountRecords() const;
    void OrderVectors(int mode);
    void OrderFeatures(qvx::CLogger& logger, int mode);
    // Mode 0 records as they stand, 1 ordered, 2 ordered and sorted.
    void Write(CByteSink& sink, int mode, qvx::CLogger& logger);


    CFileRecord_DSGI& GetDsgi() { return *m_dsgi; }
    CFileRecord_DSGR& GetDsgr() { return *m_dsgr; }
    const CFileRecord_DSGI& GetDsgi() const { return *m_dsgi; }
    const CFileRecord_DSGR& GetDsgr() const { return *m_dsgr; }
    RecordList& GetVectors() { return m_vectors; }
    RecordList& GetFeatures() { return m_features; }
    const RecordList& GetVectors() const { return m_vectors; }
    const RecordList& GetFeatures() const { return m_features; }
    const std::vector<uint8_t>& GetDdrImage() const { return m_ddr; }
    uint16_t GetHighestRecordId() const { return m_highest; }

    // Depth of a feature in the FFPT pointer graph (0: points to nothing known).
    int GetPointerDepth(size_t index, std::vector<bool>& onPath, const std::map<SFoid, size_t>& foids,
                        bool& revisit) const;

private:
    // Mode 2's attribute order: each ATTV, ATTF and NATF field's pairs by code.
    void SortAttributes();
    struct SVectorFacts;
    struct SPointerFacts;
    // The features' facts in list order, and each FOID with its feature's
    // index, sorted by FOID.
    struct SPointerWalk {
        std::vector<SPointerFacts> facts;
        std::vector<std::pair<SFoid, size_t>> foids;
    };
    // The facts of the vector and feature records (either may be none), in list order.
    void ReadFacts(std::vector<SVectorFacts>* vectors, std::vector<SPointerFacts>* features) const;
    static std::array<uint32_t, 8> CountRecords(const std::vector<SVectorFacts>& vectors,
                                                const std::vector<SPointerFacts>& features);
    // Order the list; the list's i-th record is the one the facts' entry
    // order[i] (returned) is of. The vectors' facts stay in list order as
    // read; the features' come back in the order mode 2 sorts them into.
    std::vector<size_t> OrderVectors(int mode, const std::vector<SVectorFacts>& facts);
    std::vector<size_t> OrderFeatures(qvx::CLogger& logger, int mode, std::vector<SPointerFacts>& facts);
    int PointerDepth(size_t index, std::vector<bool>& onPath, const SPointerWalk& walk, bool& revisit,
                     std::vector<int>& known) const;

    // Writing in its phases: the records measured and counted, each list
    // ordered and its records placed, the records put into the sink's room
    // (on the workers for a large file) or written one after the other.
    struct SWriteLayout;
    void MeasureForWrite(int mode, SWriteLayout& layout);
    const CFileRecord& WrittenRecord(const SWriteLayout& layout, size_t i) const;
    static void PlaceVectors(SWriteLayout& layout);
    static void PlaceFeatures(SWriteLayout& layout);
    void PutRecords(SWriteLayout& layout, uint8_t* room, size_t from, size_t to) const;
    uint8_t* OrderAndPutRecordsOnWorkers(SWriteLayout& layout, CByteSink& sink, int mode, qvx::CLogger& logger);

    std::vector<uint8_t> m_ddr;
    std::unique_ptr<CFileRecord_DSGI> m_dsgi;
    std::unique_ptr<CFileRecord_DSGR> m_dsgr;
    RecordList m_vectors;
    RecordList m_features;
    uint16_t m_highest = 0;
    bool m_numbering;
};

// Attribute pairs of any ATTF/ATTV field (8-bit texts) and any NATF field
// (two-byte or 8-bit); writing appends groups as needed and deletes the rest.
void ReadAttributePairs(const CFileField& field, AttributeList& list);
void WriteAttributePairs(CFileField& field, const AttributeList& list);
void ReadNationalAttributePairs(const CFileField& field, NationalAttributeList& list);
void WriteNationalAttributePairs(CFileField& field, const NationalAttributeList& list);

// The EDTN/UPDN number rule: leading zeros skipped (not the one of "0x"),
// then a whole unsigned number with base detection; anything else gives 0.
uint32_t ParseBaseFileNumber(const std::string& text);

} // namespace s57
