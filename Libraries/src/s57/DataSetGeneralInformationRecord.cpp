/*
 * Reads a data set's general information from the first DSID and DSSI fields of a record. The
 * one-line getters name a field and subfield, let a typed reader convert the content and pass its
 * status back. Record counts, whole numbers and dates need more work: counts are assembled from
 * raw bytes, whole numbers may be stored as reals, and dates are parsed from text.
 */
#include <s57/DataSetGeneralInformationRecord.h>

#include <pvc/TimeZone.h>

#include <cmath>

namespace s57 {

int CDataSetGeneralInformationRecord::GetAgency(uint16_t& v) const { return GetUInt16(v, "DSID", 0, "AGEN", 0); }
int CDataSetGeneralInformationRecord::GetComment(std::wstring& v) const { return GetSubfieldText(v, "DSID", 0, "COMT", 0); }
int CDataSetGeneralInformationRecord::GetDataSetName(std::wstring& v) const { return GetSubfieldText(v, "DSID", 0, "DSNM", 0); }
int CDataSetGeneralInformationRecord::GetEditionNumber(uint32_t& v) const { return GetWholeNumber(v, "EDTN"); }
int CDataSetGeneralInformationRecord::GetUpdateNumber(uint32_t& v) const { return GetWholeNumber(v, "UPDN"); }
int CDataSetGeneralInformationRecord::GetExchangePurpose(uint8_t& v) const { return GetByte(v, "DSID", 0, "EXPP", 0); }
int CDataSetGeneralInformationRecord::GetIntendedUsage(uint8_t& v) const { return GetByte(v, "DSID", 0, "INTU", 0); }
int CDataSetGeneralInformationRecord::GetProductSpecification(uint8_t& v) const { return GetByte(v, "DSID", 0, "PRSP", 0); }
int CDataSetGeneralInformationRecord::GetProductSpecificationEdition(double& v) const { return GetReal(v, "DSID", 0, "PRED", 0); }
int CDataSetGeneralInformationRecord::GetApplicationProfile(uint8_t& v) const { return GetByte(v, "DSID", 0, "PROF", 0); }
int CDataSetGeneralInformationRecord::GetIssueDate(pvc::CDateTime& v) const { return GetDate(v, "ISDT"); }
int CDataSetGeneralInformationRecord::GetUpdateApplicationDate(pvc::CDateTime& v) const { return GetDate(v, "UADT"); }
int CDataSetGeneralInformationRecord::GetAttfLexicalLevel(uint8_t& v) const { return GetByte(v, "DSSI", 0, "AALL", 0); }
int CDataSetGeneralInformationRecord::GetNatfLexicalLevel(uint8_t& v) const { return GetByte(v, "DSSI", 0, "NALL", 0); }
int CDataSetGeneralInformationRecord::GetDataStructure(uint8_t& v) const { return GetByte(v, "DSSI", 0, "DSTR", 0); }

int CDataSetGeneralInformationRecord::GetRecordCount(uint32_t& value, int index) const
{
    static const char* const kNames[] = {"NOMR", "NOCR", "NOGR", "NOLR", "NOIN", "NOCN", "NOED", "NOFA"};
    // The range is checked before the table is indexed; an index outside 0 to 7 is answered like a
    // subfield the record does not describe.
    if (index < 0 || index > 7)
        return iso8211::kStatusNoSubfieldDescription;
    const uint8_t* p = nullptr;
    uint32_t n = 0;
    int kind = 0;
    const int st = GetSubfieldData(p, n, kind, "DSSI", 0, kNames[index], 0);
    if (st != iso8211::kStatusValid)
        return st;
    // Both storage form and length must match before p is read, since the next step takes exactly
    // four bytes.
    if (kind != iso8211::kKindBinaryLsbFirst || n != 4)
        return iso8211::kStatusIncompatibleStorage;
    // Least significant byte first, whatever the host's byte order: 10 02 00 00 in hexadecimal
    // gives 0x210, or 528.
    value = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    return st;
}

int CDataSetGeneralInformationRecord::GetWholeNumber(uint32_t& value, const char* subfield) const
{
    const int st = GetUInt32(value, "DSID", 0, subfield, 0);
    // Only a malformed integer earns a second attempt as a real; success and other failures return
    // at once.
    if (st != iso8211::kStatusBadNumber)
        return st;
    double real = 0;
    const int realStatus = GetReal(real, "DSID", 0, subfield, 0);
    // 4294967295 is the largest uint32_t; converting a larger real would be undefined.
    if (realStatus == iso8211::kStatusValid && real > 0 && real <= 4294967295.0 && std::floor(real) == real)
        value = static_cast<uint32_t>(real);
    return realStatus;
}

int CDataSetGeneralInformationRecord::GetDate(pvc::CDateTime& value, const char* subfield) const
{
    std::wstring text;
    const int st = GetSubfieldText(text, "DSID", 0, subfield, 0);
    if (st != iso8211::kStatusValid)
        return st;
    // The parser below indexes characters 0 to 7, so shorter text must stop here. Characters after
    // the eighth are ignored.
    if (text.size() < 8)
        return iso8211::kStatusBadNumber;
    // Accepts plain digits only, so a sign or blank fails the date; out is written only once the
    // whole group has passed.
    const auto number = [&](size_t from, size_t count, int& out) {
        int v = 0;
        for (size_t i = from; i < from + count; ++i) {
            if (text[i] < L'0' || text[i] > L'9')
                return false;
            v = v * 10 + (text[i] - L'0');
        }
        out = v;
        return true;
    };
    // "20240315" splits into 2024, 3 and 15.
    int year = 0, month = 0, day = 0;
    if (!number(0, 4, year) || !number(4, 2, month) || !number(6, 2, day))
        return iso8211::kStatusBadNumber;
    // Eight zeros pass the digit test but stand for no date.
    if (year == 0 && month == 0 && day == 0)
        return iso8211::kStatusBadNumber;
    // Midday UTC; a day that does not exist (month 13, 30 February) is no date.
    const pvc::CDateTime t = pvc::CDateTime::FromLocalFields(year, month, day, 12, 0, 0, 0.0, pvc::CTimeZone::Utc(),
                                                             pvc::DaylightModes::Automatic);
    if (t.IsNull())
        return iso8211::kStatusBadNumber;
    // Assigned last, so a failure leaves the caller's date as it was.
    value = t;
    return iso8211::kStatusValid;
}

} // namespace s57
