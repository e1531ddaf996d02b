/*
 * Checks vector and feature records against the product and exchange purpose, and gives access to
 * a feature's identifier, attributes, geometry kind and group. The checks have two levels: a wrong
 * leading tag or an unreadable required subfield throws and ends the check, while a readable but
 * unexpected value goes to CheckCellUpdateResult with the action chosen in the settings. The
 * accessors do not depend on the checks having run; they report trouble through a status or a
 * neutral result.
 */
#include <s57/VectorRecord.h>

#include <s57/Catalogue.h>
#include <s57/CellUpdateLogAndCheckSettings.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/Text.h>

namespace s57 {

namespace {

// Purpose 1 accepts only instruction 1; any other purpose accepts 1 to 3. Instruction 3 therefore
// passes with purpose 2 and is reported with purpose 1.
bool RecordInstructionValid(uint8_t ruin, uint8_t exchangePurpose)
{
    return exchangePurpose == 1 ? ruin == 1 : (ruin >= 1 && ruin <= 3);
}

// Runs before any subfield is read, so a record of the wrong type is named as such instead of
// failing later on a missing subfield.
void CheckLevelOneTag(const CDataRecord& r, const char* expected, const wchar_t* unit, int line)
{
    std::string tag;
    r.GetLevelOneTag(tag);
    if (tag != expected)
        throw env::CExceptionUser(L"Unexpected Level One Tag",
                                  L"Read: " + plat::text::FromAnsi(tag) + L" Expected: " + plat::text::FromAnsi(expected),
                                  unit, line);
}

// For subfields a record cannot do without: any status but valid throws, with the caller's problem
// text and the status text. Judging the value is left to the caller.
uint8_t ReadCheckedByte(const CDataRecord& r, const char* tag, const char* subfield, const wchar_t* problem,
                        const wchar_t* unit, int line)
{
    uint8_t v = 0;
    const int st = r.GetByte(v, tag, 0, subfield, 0);
    if (st != iso8211::kStatusValid)
        throw env::CExceptionUser(problem, iso8211::GetStatusText(st), unit, line);
    return v;
}

} // namespace

std::wstring FormatCheckValue(int value) { return std::to_wstring(value); }

void CVectorRecord::CheckValidity(uint16_t product, uint8_t exchangePurpose, qvx::CLogger& monitor,
                                  const CCellUpdateLogAndCheckSettings& settings) const
{
    using S = CCellUpdateLogAndCheckSettings;
    const wchar_t* const unit = L"VectorRecord";
    env::CContextScope scope(L"Checking validity of a vector record", L"CVectorRecord::CheckValidity()", unit, 47);
    // The checks common to all data records come first; the ones below add what is particular to
    // vector records.
    CDataRecord::CheckValidity(product, exchangePurpose, monitor, settings);
    CheckLevelOneTag(*this, "VRID", unit, 54);
    const uint8_t rcnm = ReadCheckedByte(*this, "VRID", "RCNM", L"Unable to read the Record Name", unit, 65);
    if (rcnm != 110 && rcnm != 120 && rcnm != 130)
        CheckCellUpdateResult(settings.GetAction(S::kRecordName), L"Unexpected Record Name: ", FormatCheckValue(rcnm),
                              monitor);
    const uint8_t ruin = ReadCheckedByte(*this, "VRID", "RUIN", L"Unable to read the Update Instruction", unit, 78);
    const int32_t action = settings.GetAction(S::kUpdateInstruction);
    if (!RecordInstructionValid(ruin, exchangePurpose))
        CheckCellUpdateResult(action, L"Unexpected Update Instruction: ", FormatCheckValue(ruin), monitor);
    // The control field is optional: when VPUI cannot be read, nothing is reported. A bad value
    // uses the same action as a bad RUIN.
    uint8_t vpui = 0;
    if (exchangePurpose == 2 && GetByte(vpui, "VRPC", 0, "VPUI", 0) == iso8211::kStatusValid &&
        (vpui < 1 || vpui > 3))
        CheckCellUpdateResult(action, L"Unexpected VRPC VPUI value", FormatCheckValue(vpui), monitor);
}

void CFeatureRecord::CheckValidity(uint16_t product, uint8_t exchangePurpose, qvx::CLogger& monitor,
                                   const CCellUpdateLogAndCheckSettings& settings) const
{
    using S = CCellUpdateLogAndCheckSettings;
    const wchar_t* const unit = L"FeatureRecord";
    env::CContextScope scope(L"Checking validity of a feature record", L"CFeatureRecord::CheckValidity()", unit, 53);
    CDataRecord::CheckValidity(product, exchangePurpose, monitor, settings);
    CheckLevelOneTag(*this, "FRID", unit, 60);
    const uint8_t rcnm = ReadCheckedByte(*this, "FRID", "RCNM", L"Unable to read the Record Name", unit, 72);
    if (rcnm != 100)
        CheckCellUpdateResult(settings.GetAction(S::kRecordName), L"Unexpected Record Name: ", FormatCheckValue(rcnm),
                              monitor);
    const uint8_t ruin = ReadCheckedByte(*this, "FRID", "RUIN", L"Unable to read the Update Instruction", unit, 85);
    const int32_t action = settings.GetAction(S::kUpdateInstruction);
    if (!RecordInstructionValid(ruin, exchangePurpose))
        CheckCellUpdateResult(action, L"Unexpected Update Instruction: ", FormatCheckValue(ruin), monitor);
    // FFPC and FSPC are looked at only for purpose 2, each on its own, and a record lacking either
    // passes. The shared variable is tested only after a valid read, so a value left from FFPC is
    // not judged as FSPC's.
    if (exchangePurpose == 2) {
        uint8_t ui = 0;
        if (GetByte(ui, "FFPC", 0, "FFUI", 0) == iso8211::kStatusValid && (ui < 1 || ui > 3))
            CheckCellUpdateResult(action, L"Unexpected FFPC FFUI value: ", FormatCheckValue(ui), monitor);
        if (GetByte(ui, "FSPC", 0, "FSUI", 0) == iso8211::kStatusValid && (ui < 1 || ui > 3))
            CheckCellUpdateResult(action, L"Unexpected FSPC FSUI value: ", FormatCheckValue(ui), monitor);
    }
    const uint8_t prim = ReadCheckedByte(*this, "FRID", "PRIM", L"Unable to read the Geometric Primitive", unit, 121);
    // 255 is accepted beside 1 to 3; GetGeometryKind later turns it into 0.
    if (!(prim >= 1 && prim <= 3) && prim != 255)
        CheckCellUpdateResult(settings.GetAction(S::kGeometricPrimitive), L"Unexpected Geometric Primitive: ",
                              FormatCheckValue(prim), monitor);
    // The object class is a 16-bit value, so it cannot go through ReadCheckedByte, but an
    // unreadable one throws in the same way.
    uint16_t objl = 0;
    const int st = GetObjectLabel(objl);
    if (st != iso8211::kStatusValid)
        throw env::CExceptionUser(L"Unable to read the Object Class", iso8211::GetStatusText(st), unit, 134);
    if (!IsObjectClassInProduct(static_cast<ObjectCode>(objl), product))
        CheckCellUpdateResult(settings.GetAction(S::kObjectCode), L"Unexpected Object Class: ", FormatCheckValue(objl),
                              monitor);
    const uint8_t grup = ReadCheckedByte(*this, "FRID", "GRUP", L"Unable to read the Group", unit, 152);
    // Starts as false so that a product matching no branch has every group reported. Group 2
    // passes for product 10 but not for product 51, which wants 255; product 100 takes any group.
    bool groupOk = false;
    if (product == 1 || product == 10 || product == 20 || product == 25 || product == 200)
        groupOk = grup == 1 || grup == 2;
    else if ((product >= 51 && product <= 57) || product == 80 || (product >= 101 && product <= 117))
        groupOk = grup == 255;
    else if (product == 100)
        groupOk = true;
    if (!groupOk)
        CheckCellUpdateResult(settings.GetAction(S::kGroup), L"Unexpected Group: ", FormatCheckValue(grup), monitor);
}

// On success foid points at AGEN inside the record's own data, so nothing is copied and the
// pointer must not outlive that data. On any other status foid is left as it was.
int CFeatureRecord::GetFoid(const uint8_t*& foid) const
{
    const uint8_t* p = nullptr;
    uint32_t n = 0;
    int kind = 0;
    const int st = GetSubfieldData(p, n, kind, "FOID", 0, "AGEN", 0);
    if (st != iso8211::kStatusValid)
        return st;
    // Callers get raw bytes, so only the least-significant-byte-first form with a two-byte AGEN is
    // accepted; other storage is refused rather than converted.
    if (kind != iso8211::kKindBinaryLsbFirst || n != 2)
        return iso8211::kStatusIncompatibleStorage;
    // AGEN, FIDN and FIDS: eight bytes that must lie within the field.
    uint32_t pos = 0, len = 0;
    if (!FindDirectoryEntry(pos, len, "FOID", 0))
        return iso8211::kStatusNoField;
    // The read above vouches only for AGEN's two bytes, so the full eight are measured against the
    // field. With AGEN at the field's start, a length of 8 passes and 7 gives kStatusBadFieldData.
    const uint8_t* field = GetFieldPointer(pos, len);
    if (!field || p + 8 > field + len)
        return iso8211::kStatusBadFieldData;
    foid = p;
    return iso8211::kStatusValid;
}

// Searches ATTF before NATF and stops at the first match, so a code present in both yields the
// ATTF one. An attribute present without a value returns kStatusEmpty and leaves value untouched,
// which callers can tell from kStatusSubfieldNotFound.
int CFeatureRecord::FindAttributeValue(std::wstring& value, uint16_t code) const
{
    for (const char* tag : {"ATTF", "NATF"}) {
        CFieldIterator it(*this, tag);
        while (it.Next()) {
            uint16_t c = 0;
            std::wstring v;
            const int st = it.GetAttribute(c, v);
            // An entry that fails to read in any other way is passed over and the search goes on.
            if (c == code && (st == iso8211::kStatusValid || st == iso8211::kStatusEmpty)) {
                if (st == iso8211::kStatusValid)
                    value = v;
                return st;
            }
        }
    }
    return iso8211::kStatusSubfieldNotFound;
}

// Returns PRIM itself with two exceptions: 255 becomes 0, and 1 with object class 129 becomes 4.
// The read statuses are not looked at, and a PRIM outside the expected values is returned
// unchanged, so 7 stays 7.
int CFeatureRecord::GetGeometryKind() const
{
    uint8_t prim = 0;
    uint16_t objl = 0;
    GetByte(prim, "FRID", 0, "PRIM", 0);
    GetObjectLabel(objl);
    if (prim == 255)
        return 0;
    if (prim == 1 && objl == 129)
        return 4;
    return prim;
}

// An unreadable GRUP counts as not being in group 1.
bool CFeatureRecord::IsGroup1() const
{
    uint8_t grup = 0;
    return GetByte(grup, "FRID", 0, "GRUP", 0) == iso8211::kStatusValid && grup == 1;
}

} // namespace s57
