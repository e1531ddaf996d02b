// The data set general information record (DSID and DSSI), the first record
// of every base cell and update file, read in place: its DSID and DSSI values
// by the typed reader rules of CDataRecord.
#pragma once

#include <s57/records/DataRecord.h>

#include <pvc/DateTime.h>

namespace s57 {

class CDataSetGeneralInformationRecord : public CDataRecord {
public:
    using CDataRecord::CDataRecord;
    ~CDataSetGeneralInformationRecord() override = default;

    // The DSID and DSSI values against the product, the exchange purpose and
    // the data-check settings (3 accepts any exchange purpose, product 0 any product).
    void CheckValidity(uint16_t product, uint8_t exchangePurpose, qvx::CLogger& monitor,
                       const CCellUpdateLogAndCheckSettings& settings) const override;
    // Labelled lines, or the compact form with flag 0x40.
    void Dump(std::wostream& out, uint32_t flags) const override;

    // PRSP, with PRSP 57 replaced by the AML product PSDN names.
    int GetProduct(uint8_t& value) const;
    int GetProductDescription(std::wstring& value) const;

    int GetAgency(uint16_t& value) const;
    int GetComment(std::wstring& value) const;
    int GetDataSetName(std::wstring& value) const;
    // Whole numbers; a text such as "3.0" is read as a real and kept when whole and positive.
    int GetEditionNumber(uint32_t& value) const;
    int GetUpdateNumber(uint32_t& value) const;
    int GetExchangePurpose(uint8_t& value) const;
    int GetIntendedUsage(uint8_t& value) const;
    int GetProductSpecification(uint8_t& value) const;
    int GetProductSpecificationEdition(double& value) const;
    int GetApplicationProfile(uint8_t& value) const;
    // CCYYMMDD at midday UTC.
    int GetIssueDate(pvc::CDateTime& value) const;
    int GetUpdateApplicationDate(pvc::CDateTime& value) const;
    int GetAttfLexicalLevel(uint8_t& value) const;
    int GetNatfLexicalLevel(uint8_t& value) const;
    int GetDataStructure(uint8_t& value) const;
    // DSSI NOMR, NOCR, NOGR, NOLR, NOIN, NOCN, NOED, NOFA by index 0 to 7; binary only.
    int GetRecordCount(uint32_t& value, int index) const;

private:
    int GetWholeNumber(uint32_t& value, const char* subfield) const;
    int GetDate(pvc::CDateTime& value, const char* subfield) const;
};

} // namespace s57
