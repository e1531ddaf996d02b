#include <s57/records/DataSetGeneralInformationRecord.h>

#include <s57/catalogue/AgencyTable.h>
#include <s57/records/CellUpdateLogAndCheckSettings.h>
#include <s57/catalogue/ProductAndUsage.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <pvc/DateTimeFormat.h>
#include <plat/LocaleNumberFormat.h>

#include <plat/Text.h>
#include <pvc/TimeZone.h>

#include <cmath>
#include <ostream>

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
    if (index < 0 || index > 7)
        return iso8211::kStatusNoSubfieldDescription;
    const uint8_t* p = nullptr;
    uint32_t n = 0;
    int kind = 0;
    const int st = GetSubfieldData(p, n, kind, "DSSI", 0, kNames[index], 0);
    if (st != iso8211::kStatusValid)
        return st;
    if (kind != iso8211::kKindBinaryLsbFirst || n != 4)
        return iso8211::kStatusIncompatibleStorage;
    value = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    return st;
}

int CDataSetGeneralInformationRecord::GetWholeNumber(uint32_t& value, const char* subfield) const
{
    const int st = GetUInt32(value, "DSID", 0, subfield, 0);
    if (st != iso8211::kStatusBadNumber)
        return st;
    double real = 0;
    const int realStatus = GetReal(real, "DSID", 0, subfield, 0);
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
    if (text.size() < 8)
        return iso8211::kStatusBadNumber;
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
    int year = 0, month = 0, day = 0;
    if (!number(0, 4, year) || !number(4, 2, month) || !number(6, 2, day))
        return iso8211::kStatusBadNumber;
    if (year == 0 && month == 0 && day == 0)
        return iso8211::kStatusBadNumber;
    // Midday UTC; a day that does not exist (month 13, 30 February) is no date.
    const pvc::CDateTime t = pvc::CDateTime::FromLocalFields(year, month, day, 12, 0, 0, 0.0, pvc::CTimeZone::Utc(),
                                                             pvc::DaylightModes::Automatic);
    if (t.IsNull())
        return iso8211::kStatusBadNumber;
    value = t;
    return iso8211::kStatusValid;
}


namespace {
const wchar_t* const kDsgiUnit = L"DataSetGeneralInformationRecord";

std::wstring DsgiNumber(uint64_t n) { return plat::locale::FormatIntegerForLocale(static_cast<double>(n)); }

bool DsgiIsAml(uint8_t product) { return (product >= 51 && product <= 57) || (product >= 101 && product <= 117); }

// The application profile a product expects: new data (exchange purpose 1) or revisions.
bool DsgiProfileMatches(uint8_t product, bool isNew, uint8_t prof)
{
    switch (product) {
    case 1:
    case 10:
    case 20: return prof == (isNew ? 1 : 2);
    case 25:
    case 80:
    case 100:
    case 200: return prof == 1;
    case 51: return prof == (isNew ? 12 : 13);
    case 52: return prof == (isNew ? 16 : 17);
    case 53: return prof == (isNew ? 10 : 11);
    case 54: return prof == (isNew ? 4 : 5);
    case 55: return prof == (isNew ? 6 : 7);
    case 56: return prof == (isNew ? 18 : 19);
    default:
        if (product == 57 || (product >= 101 && product <= 117))
            return prof == (isNew ? 20 : 21);
        return false;
    }
}
} // namespace

int CDataSetGeneralInformationRecord::GetProduct(uint8_t& value) const
{
    uint8_t prsp = 0;
    int st = GetProductSpecification(prsp);
    if (st != iso8211::kStatusValid)
        return st;
    if (prsp == PD_AMLV3_GEN) {
        std::wstring psdn;
        st = GetSubfieldText(psdn, "DSID", 0, "PSDN", 0);
        if (st != iso8211::kStatusValid)
            return st;
        prsp = AmlProductFromPsdn(psdn);
    }
    value = prsp;
    return iso8211::kStatusValid;
}

int CDataSetGeneralInformationRecord::GetProductDescription(std::wstring& value) const
{
    uint8_t prsp = 0;
    const int st = GetProductSpecification(prsp);
    if (st != iso8211::kStatusValid)
        return st;
    std::wstring psdn;
    const int psdnStatus = GetSubfieldText(psdn, "DSID", 0, "PSDN", 0);
    if (prsp == PD_AMLV3_GEN) {
        if (psdnStatus == iso8211::kStatusValid)
            value = psdn;
        return psdnStatus;
    }
    const std::wstring name = ProductLongName(prsp);
    value = name.empty() && psdnStatus == iso8211::kStatusValid ? psdn : name;
    return iso8211::kStatusValid;
}

void CDataSetGeneralInformationRecord::CheckValidity(uint16_t product, uint8_t exchangePurpose,
                                                     qvx::CLogger& monitor,
                                                     const CCellUpdateLogAndCheckSettings& settings) const
{
    using S = CCellUpdateLogAndCheckSettings;
    env::CContextScope scope(L"Checking validity of a Data Set General Information record",
                             L"CDataSetGeneralInformationRecord::CheckValidity()", kDsgiUnit, 42);
    CDataRecord::CheckValidity(product, exchangePurpose, monitor, settings);
    const auto unreadable = [](const wchar_t* problem, int status, int line) {
        throw env::CExceptionUser(problem, iso8211::GetStatusText(status), kDsgiUnit, line);
    };
    std::string tag;
    GetLevelOneTag(tag);
    if (tag != "DSID")
        throw env::CExceptionUser(L"Unexpected Level One Tag",
                                  L"Read: " + plat::text::FromAnsi(tag) + L" Expected: " + L"DSID", kDsgiUnit, 49);
    uint8_t read = 0;
    int st = GetProduct(read);
    if (st != iso8211::kStatusValid)
        unreadable(L"Unable to read the Product Specification. ", st, 59);
    if (product != 0 && product != read)
        throw env::CExceptionUser(L"Unexpected Product Specification", DsgiNumber(read), kDsgiUnit, 65);
    uint8_t expp = 0;
    st = GetExchangePurpose(expp);
    if (st != iso8211::kStatusValid)
        unreadable(L"Unable to read the Exchange Purpose", st, 72);
    if (exchangePurpose != 3 && expp != exchangePurpose)
        throw env::CExceptionUser(L"Unexpected Exchange Purpose", DsgiNumber(expp), kDsgiUnit, 78);
    uint8_t intu = 0;
    st = GetIntendedUsage(intu);
    if (st != iso8211::kStatusValid)
        unreadable(L"Unable to read the Intended Useage", st, 85);
    const SProductAndUsage pu(read, intu);
    if (!IsKnownProductAndUsage(pu))
        CheckCellUpdateResult(settings.GetAction(S::kIntendedUsage), L"Unexpected Product Intended Useage: ",
                              DescribeProductAndUsage(pu), monitor);
    uint8_t prof = 0;
    st = GetApplicationProfile(prof);
    if (st != iso8211::kStatusValid)
        unreadable(L"Unable to read the Application Profile. ", st, 99);
    if (!DsgiProfileMatches(read, expp == 1, prof))
        CheckCellUpdateResult(settings.GetAction(S::kApplicationProfile), L"Unexpected Application Profile: ",
                              DsgiNumber(prof), monitor);
    uint32_t dssi = 0;
    if (GetFieldCount(dssi, "DSSI") != iso8211::kStatusValid || dssi == 0)
        return;
    uint8_t aall = 0, nall = 0, dstr = 0;
    st = GetAttfLexicalLevel(aall);
    if (st != iso8211::kStatusValid)
        unreadable(L"Unable to read the Lexical level for ATTF. ", st, 164);
    if (aall > 1)
        CheckCellUpdateResult(settings.GetAction(S::kLexicalLevelAttf), L"Unexpected Lexical level for ATTF: ",
                              DsgiNumber(aall), monitor);
    st = GetNatfLexicalLevel(nall);
    if (st != iso8211::kStatusValid)
        unreadable(L"Unable to read the Lexical level for NATF", st, 177);
    if (read != PD_AIO && nall > 2)
        CheckCellUpdateResult(settings.GetAction(S::kLexicalLevelNatf), L"Unexpected Lexical level for NATF: ",
                              DsgiNumber(nall), monitor);
    st = GetDataStructure(dstr);
    if (st != iso8211::kStatusValid)
        unreadable(L"Unable to read the Data Structure Type. ", st, 201);
    if (dstr != 2)
        CheckCellUpdateResult(settings.GetAction(S::kDataStructureType), L"Unexpected Data Structure Type: ",
                              DsgiNumber(dstr), monitor);
    uint32_t nocr = 0, nofa = 0;
    st = GetRecordCount(nocr, 1);
    if (st != iso8211::kStatusValid)
        unreadable(L"Unable to read the Cartographical Record Count", st, 214);
    if (nocr != 0 && !DsgiIsAml(read))
        CheckCellUpdateResult(settings.GetAction(S::kCartographicalRecordCount),
                              L"Unexpected number of Cartographical Records: ", DsgiNumber(nocr), monitor);
    st = GetRecordCount(nofa, 7);
    if (st != iso8211::kStatusValid)
        unreadable(L"Unable to read the Face Record Count. ", st, 258);
    if (nofa != 0)
        CheckCellUpdateResult(settings.GetAction(S::kFaceRecordCount), L"Unexpected number of Face Records: ",
                              DsgiNumber(nofa), monitor);
}

void CDataSetGeneralInformationRecord::Dump(std::wostream& out, uint32_t flags) const
{
    const bool compact = (flags & 0x40) != 0;
    const pvc::CDateTime::CFmtDate dates(pvc::CTimeZone::Utc());
    out << L"Data Set General Information record\n";
    std::wstring description;
    GetProductDescription(description);
    double pred = 0;
    GetProductSpecificationEdition(pred);
    const std::wstring edition = plat::locale::FormatDecimalForLocale(pred, -1);
    out << (compact ? L"" : L"Product: ") << description << L", Edition " << edition << (compact ? L",\n" : L"\n");

    const uint8_t* name = nullptr;
    if (GetRecordNamePointer(name) == iso8211::kStatusValid)
        out << RecordNameToString(name);
    uint8_t expp = 0, intu = 0, product = 0;
    GetExchangePurpose(expp);
    GetIntendedUsage(intu);
    GetProduct(product);
    const wchar_t* exppName = expp == 1 ? L"New" : expp == 2 ? L"Revision" : L"Unknown";
    const std::wstring usage = DescribeProductAndUsage(SProductAndUsage(product, intu));
    std::wstring dsnm;
    GetDataSetName(dsnm);
    if (compact)
        out << L", " << exppName << L", " << usage << L", " << dsnm;
    else
        out << L", Exchange Purpose: " << exppName << L", Product Intended Usage: " << usage << L"\n"
            << L"Dataset Name: " << dsnm;
    uint32_t edtn = 0, updn = 0;
    GetEditionNumber(edtn);
    GetUpdateNumber(updn);
    pvc::CDateTime isdt, uadt;
    GetIssueDate(isdt);
    GetUpdateApplicationDate(uadt);
    out << L", Edition: " << edtn << L", Update: " << updn << L", Issue: " << dates.Format(isdt) << L", Update: "
        << dates.Format(uadt) << (compact ? L",\n" : L"\n");

    uint16_t agen = 0;
    GetAgency(agen);
    std::wstring country, code, authority;
    GetAgencyCountry(agen, country);
    GetAgencyCountryCode(agen, code);
    GetAgencyAuthority(agen, authority);
    out << (compact ? L"Agency Country: " : L"Agency  Country: ") << country << L", CountryCode: " << code
        << L", Description: " << authority << (compact ? L",\n" : L"\n");
    std::wstring comment;
    GetComment(comment);
    out << L"Comments: " << comment << L"\n";

    uint32_t dssi = 0;
    if (GetFieldCount(dssi, "DSSI") == iso8211::kStatusValid && dssi > 0) {
        uint8_t aall = 0, nall = 0;
        GetAttfLexicalLevel(aall);
        GetNatfLexicalLevel(nall);
        out << L"Lexical level ATTF: " << int(aall) << L", NATF: " << int(nall) << L"\n";
        static const wchar_t* const kCountNames[] = {L"Meta", L"Cartographic", L"Geo", L"Collection",
                                                     L"Isolated node", L"Connected node", L"Edge", L"Face"};
        out << L"Record counts  ";
        for (int i = 0; i < 8; ++i) {
            uint32_t n = 0;
            GetRecordCount(n, i);
            out << (i ? L", " : L"") << kCountNames[i] << L": " << n;
        }
        out << (compact ? L", " : L"") << L"\n";
    } else if (edtn == 0) {
        out << L"No DSSI - this should be an update to delete base cell\n";
    } else {
        out << L"No DSSI - this should be an update to signal that a new edition is about to be published\n";
    }
}

} // namespace s57
