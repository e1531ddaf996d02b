// Applies one S-57 update file (exchange purpose 2) to a base file held in
// memory: the update's DSID is checked against the base (edition, update
// number, issue date) before anything changes, then the feature and vector
// records are inserted, deleted or modified in file order. Record problems
// are logged to the technical log and counted, not thrown.
#pragma once

#include <s57/records/BaseFile.h>

#include <iso8211/DataDescriptiveRecord.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qvx {
class CLogger;
}

namespace s57 {

class CBaseFileUpdater {
public:
    CBaseFileUpdater(CBaseFile& baseFile, qvx::CLogger& monitor, bool checkSequence, bool carryOverHeader);
    CBaseFileUpdater(const CBaseFileUpdater&) = delete;
    CBaseFileUpdater& operator=(const CBaseFileUpdater&) = delete;
    ~CBaseFileUpdater();

    // Throws env::CExceptionUser when the update file is refused; the base's
    // records are then unchanged.
    void Apply(const uint8_t* data, uint32_t size);

    int32_t m_nInvalidUpdates = 0;
    int32_t m_nUpdateRecords = 0;
    std::vector<uint32_t> m_connectedNodeIds;
    std::vector<uint32_t> m_edgeIds;

private:
    using RecordList = std::vector<std::unique_ptr<CFileRecord>>;
    class CRecordIndex;

    RecordList ReadUpdateFile(const uint8_t* data, uint32_t size);
    static std::unique_ptr<CFileRecord> ReadUpdateRecord(bool vector, uint16_t& highest, const uint8_t* data,
                                                         size_t available, const iso8211::CDataDescriptiveRecord& ddr);
    void CheckDsid(const uint8_t* data, size_t available, const iso8211::CDataDescriptiveRecord& ddr);
    void ApplyRecords(RecordList& list);
    void ApplyVectorRecord(CFileRecord& update);
    void ApplyFeatureRecord(CFileRecord& update);
    bool InsertRecord(const CFileRecord& update, const std::wstring& name);
    // Steps common to both modifications: identifier fields, base record and
    // version sequence; the base record, or none after logging the failure.
    CFileRecord* StartModification(const CFileRecord& update, const char* idTag, uint32_t rverSubfield,
                                   const wchar_t* noIdMessage, const wchar_t* noOriginalId);
    void MergeAttributes(CFileRecord& base, const CFileRecord& update, const char* tag,
                         size_t (*merge)(CFileField&, const CFileField&));
    void ModifyFeatureRecord(const CFileRecord& update);
    void ModifyVectorRecord(const CFileRecord& update);
    bool UpdateField(CFileRecord& base, const std::string& tag, const CFileField* update, int instruction,
                     uint32_t index, uint32_t count);
    void Fail(const std::wstring& message);
    void Log(const std::wstring& message);
    // The base's record of that name, as CBaseFile::FindRecord finds it
    // (through the index while the records of a file are applied); adding
    // and removing a record keep the index.
    CFileRecord* FindBaseRecord(const SRecordName& name) const;
    bool AddBaseRecord(std::unique_ptr<CFileRecord>& record);
    bool RemoveBaseRecord(CFileRecord* record, const SRecordName& name);

    CBaseFile* m_pBaseFile;
    qvx::CLogger* m_pMonitor;
    bool m_bCheckSequence;
    bool m_bCarryOverHeader;
    std::wstring m_dsnm;
    std::unique_ptr<CRecordIndex> m_index;
};

// Update control fields (FFPC, FSPC, VRPC, SGCC): instruction 1 to 3 (other
// values read as 1), the 1-based index and the count.
uint8_t GetUpdateInstruction(const CFileField& field);
uint16_t GetUpdateIndex(const CFileField& field);
uint16_t GetUpdateCount(const CFileField& field);

// Merge an update's attribute field into the base's; returns the number of
// attributes left in the base field. A value of the single character 0x7F
// deletes the attribute.
size_t MergeAttributeField(CFileField& base, const CFileField& update);
size_t MergeNationalAttributeField(CFileField& base, const CFileField& update);

} // namespace s57
