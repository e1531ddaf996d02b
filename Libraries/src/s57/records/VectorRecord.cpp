#include <s57/records/VectorRecord.h>

#include <s57/catalogue/Catalogue.h>
#include <s57/catalogue/AgencyTable.h>
#include <s57/records/CellUpdateLogAndCheckSettings.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/Text.h>

#include <algorithm>
#include <initializer_list>
#include <ostream>

namespace s57 {

namespace {

bool RecordInstructionValid(uint8_t ruin, uint8_t exchangePurpose)
{
    return exchangePurpose == 1 ? ruin == 1 : (ruin >= 1 && ruin <= 3);
}

void CheckLevelOneTag(const CDataRecord& r, const char* expected, const wchar_t* unit, int line)
{
    std::string tag;
    r.GetLevelOneTag(tag);
    if (tag != expected)
        throw env::CExceptionUser(L"Unexpected Level One Tag",
                                  L"Read: " + plat::text::FromAnsi(tag) + L" Expected: " + plat::text::FromAnsi(expected),
                                  unit, line);
}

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
    if (exchangePurpose == 2) {
        uint8_t ui = 0;
        if (GetByte(ui, "FFPC", 0, "FFUI", 0) == iso8211::kStatusValid && (ui < 1 || ui > 3))
            CheckCellUpdateResult(action, L"Unexpected FFPC FFUI value: ", FormatCheckValue(ui), monitor);
        if (GetByte(ui, "FSPC", 0, "FSUI", 0) == iso8211::kStatusValid && (ui < 1 || ui > 3))
            CheckCellUpdateResult(action, L"Unexpected FSPC FSUI value: ", FormatCheckValue(ui), monitor);
    }
    const uint8_t prim = ReadCheckedByte(*this, "FRID", "PRIM", L"Unable to read the Geometric Primitive", unit, 121);
    if (!(prim >= 1 && prim <= 3) && prim != 255)
        CheckCellUpdateResult(settings.GetAction(S::kGeometricPrimitive), L"Unexpected Geometric Primitive: ",
                              FormatCheckValue(prim), monitor);
    uint16_t objl = 0;
    const int st = GetObjectLabel(objl);
    if (st != iso8211::kStatusValid)
        throw env::CExceptionUser(L"Unable to read the Object Class", iso8211::GetStatusText(st), unit, 134);
    if (!IsObjectClassInProduct(static_cast<ObjectCode>(objl), product))
        CheckCellUpdateResult(settings.GetAction(S::kObjectCode), L"Unexpected Object Class: ", FormatCheckValue(objl),
                              monitor);
    const uint8_t grup = ReadCheckedByte(*this, "FRID", "GRUP", L"Unable to read the Group", unit, 152);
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

int CFeatureRecord::GetFoid(const uint8_t*& foid) const
{
    const uint8_t* p = nullptr;
    uint32_t n = 0;
    int kind = 0;
    const int st = GetSubfieldData(p, n, kind, "FOID", 0, "AGEN", 0);
    if (st != iso8211::kStatusValid)
        return st;
    if (kind != iso8211::kKindBinaryLsbFirst || n != 2)
        return iso8211::kStatusIncompatibleStorage;
    // AGEN, FIDN and FIDS: eight bytes that must lie within the field.
    uint32_t pos = 0, len = 0;
    if (!FindDirectoryEntry(pos, len, "FOID", 0))
        return iso8211::kStatusNoField;
    const uint8_t* field = GetFieldPointer(pos, len);
    if (!field || p + 8 > field + len)
        return iso8211::kStatusBadFieldData;
    foid = p;
    return iso8211::kStatusValid;
}

int CFeatureRecord::FindAttributeValue(std::wstring& value, uint16_t code) const
{
    for (const char* tag : {"ATTF", "NATF"}) {
        CFieldIterator it(*this, tag);
        while (it.Next()) {
            uint16_t c = 0;
            std::wstring v;
            const int st = it.GetAttribute(c, v);
            if (c == code && (st == iso8211::kStatusValid || st == iso8211::kStatusEmpty)) {
                if (st == iso8211::kStatusValid)
                    value = v;
                return st;
            }
        }
    }
    return iso8211::kStatusSubfieldNotFound;
}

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

bool CFeatureRecord::IsGroup1() const
{
    uint8_t grup = 0;
    return GetByte(grup, "FRID", 0, "GRUP", 0) == iso8211::kStatusValid && grup == 1;
}

} // namespace s57

namespace s57 {

namespace {

const wchar_t* DumpInstructionText(uint8_t v)
{
    return v == 1 ? L"Insert" : v == 2 ? L"Delete" : v == 3 ? L"Modify" : L"?";
}

// Names of coded pointer and arc values; 0 and 255 are "NULL".
const wchar_t* DumpCodedText(uint8_t v, std::initializer_list<const wchar_t*> names)
{
    if (v == 0 || v == 255)
        return L"NULL";
    return v <= names.size() ? names.begin()[v - 1] : L"?";
}

std::wstring DumpName(const uint8_t* name) { return RecordNameToString(name); }

// " VRPC Insert, index 1, count 2" and its likes, when the control field reads.
void DumpControlField(std::wostream& out, const CDataRecord& r, const char* tag, const char* ui, const char* ix,
                      const char* count)
{
    uint8_t instruction = 0;
    uint16_t index = 0, n = 0;
    if (r.GetByte(instruction, tag, 0, ui, 0) != iso8211::kStatusValid)
        return;
    r.GetUInt16(index, tag, 0, ix, 0);
    r.GetUInt16(n, tag, 0, count, 0);
    out << L" " << tag << L" " << DumpInstructionText(instruction) << L", index " << index << L", count " << n
        << L"\n";
}

// One attribute line per group of ATTV, ATTF or NATF.
void DumpAttributes(std::wostream& out, const CDataRecord& r, const char* tag, bool meanings,
                    const std::initializer_list<uint16_t>& onlyCodes = {})
{
    CFieldIterator it(r, tag);
    while (it.Next()) {
        uint16_t code = 0;
        std::wstring value;
        it.GetAttribute(code, value);
        const auto attribute = static_cast<AttributeCode>(code);
        out << L" " << tag << L" " << code << L" (" << CAttribute::GetAcronym(attribute) << L") = ";
        const int32_t type = CAttribute::GetType(attribute);
        if (value == std::wstring(1, L'\x7f'))
            out << L"<<DELETE>>";
        else if (type == ATTR_E || type == ATTR_L || type == ATTR_F || type == ATTR_I)
            out << (value.empty() ? L"<<NO VALUE>>" : value);
        else if (type == ATTR_A || type == ATTR_S)
            out << L"\"" << value << L"\"";
        else
            out << value;
        const bool listed = onlyCodes.size() == 0 ||
                            std::find(onlyCodes.begin(), onlyCodes.end(), code) != onlyCodes.end();
        if (meanings && listed) {
            std::wstring text;
            const int st = CAttribute::FormatValue(attribute, value, text);
            out << L" [" << CAttribute::GetName(attribute) << L" = ";
            if (st == iso8211::kStatusValid)
                out << text << L"]";
            else
                out << L"<<" << iso8211::GetStatusText(st) << L">>]";
        }
        out << L"\n";
    }
}

} // namespace

void CVectorRecord::Dump(std::wostream& out, uint32_t flags) const
{
    out << L"Vector record\n";
    const uint8_t* name = nullptr;
    const std::wstring nameText = GetRecordNamePointer(name) == iso8211::kStatusValid ? DumpName(name) : L"";
    uint16_t rver = 0;
    uint8_t ruin = 0;
    GetUInt16(rver, "VRID", 0, "RVER", 0);
    GetUpdateInstruction(ruin);
    out << L" VRID " << nameText << L" Version " << rver << L" " << DumpInstructionText(ruin) << L"\n";
    DumpAttributes(out, *this, "ATTV", (flags & 0x20) != 0);
    DumpControlField(out, *this, "VRPC", "VPUI", "VPIX", "NVPT");
    CFieldIterator vrpt(*this, "VRPT");
    while (vrpt.Next()) {
        const uint8_t* p = nullptr;
        uint32_t n = 0;
        int kind = 0;
        std::wstring pointer;
        if (vrpt.GetSubfieldData(p, n, kind, "NAME") == iso8211::kStatusValid && n >= 5)
            pointer = DumpName(p);
        uint8_t topi = 0;
        GetByte(topi, "VRPT", vrpt.GetOccurrence(), "TOPI", vrpt.GetGroup());
        out << L" VRPT " << pointer << L" "
            << DumpCodedText(topi, {L"Begin", L"End", L"Left", L"Right", L"Containing"}) << L"\n";
    }
    DumpControlField(out, *this, "SGCC", "CCUI", "CCIX", "CCNC");
    const auto integer = [&](const char* tag, const char* subfield, uint32_t occurrence, uint32_t group) {
        uint32_t v = 0;
        GetUInt32(v, tag, occurrence, subfield, group);
        return static_cast<int32_t>(v);
    };
    for (const char* tag : {"SG2D", "SG3D"}) {
        CFieldIterator it(*this, tag);
        while (it.Next()) {
            out << L" " << tag << L" " << integer(tag, "YCOO", it.GetOccurrence(), it.GetGroup()) << L" "
                << integer(tag, "XCOO", it.GetOccurrence(), it.GetGroup());
            if (std::string(tag) == "SG3D")
                out << L" " << integer(tag, "VE3D", it.GetOccurrence(), it.GetGroup());
            out << L"\n";
        }
    }
    CFieldIterator arcc(*this, "ARCC");
    while (arcc.Next()) {
        uint8_t atyp = 0, surf = 0, ordr = 0;
        GetByte(atyp, "ARCC", arcc.GetOccurrence(), "ATYP", arcc.GetGroup());
        GetByte(surf, "ARCC", arcc.GetOccurrence(), "SURF", arcc.GetGroup());
        GetByte(ordr, "ARCC", arcc.GetOccurrence(), "ORDR", arcc.GetGroup());
        out << L" ARCC" << L" type "
            << DumpCodedText(atyp, {L"Arc 3 point centre", L"Elliptical arc", L"Uniform Bspline", L"Piecewise bezier",
                                    L"Non-uniform rational B-spline"})
            << L", surface " << DumpCodedText(surf, {L"Ellipsoidal", L"Planar"});
        if (ordr == 255)
            out << L", poly_degree NULL";
        else
            out << L", poly_degree " << int(ordr);
        out << L", resolution(mm) " << integer("ARCC", "RESO", arcc.GetOccurrence(), arcc.GetGroup())
            << L", resolution factor " << integer("ARCC", "FPMF", arcc.GetOccurrence(), arcc.GetGroup()) << L"\n";
    }
    CFieldIterator ar2d(*this, "AR2D");
    while (ar2d.Next()) {
        const auto v = [&](const char* s) { return integer("AR2D", s, ar2d.GetOccurrence(), ar2d.GetGroup()); };
        out << L" AR2D start " << v("STYC") << L" " << v("STXC") << L", centre " << v("CTYC") << L" " << v("CTXC")
            << L", end " << v("ENYC") << L" " << v("ENXC") << L"\n";
    }
}

void CFeatureRecord::Dump(std::wostream& out, uint32_t flags) const
{
    out << L"Feature record\n";
    const uint8_t* name = nullptr;
    const std::wstring nameText = GetRecordNamePointer(name) == iso8211::kStatusValid ? DumpName(name) : L"";
    uint8_t grup = 0, ruin = 0;
    uint16_t rver = 0, objl = 0;
    GetByte(grup, "FRID", 0, "GRUP", 0);
    GetUInt16(rver, "FRID", 0, "RVER", 0);
    GetUpdateInstruction(ruin);
    GetObjectLabel(objl);
    static const wchar_t* const kKinds[] = {L"None", L"Point", L"Line", L"Area", L"Sounding"};
    const int kind = GetGeometryKind();
    out << L" FRID " << nameText << L" GeometricPrimitive:" << (kind >= 0 && kind <= 4 ? kKinds[kind] : L"?")
        << L" Group:" << int(grup) << L" Version:" << rver << L" " << DumpInstructionText(ruin) << L"\n";
    const auto object = static_cast<ObjectCode>(objl);
    out << L"  Object:" << objl << L" " << CObjectClass::GetAcronym(object) << L" "
        << CObjectClass::GetDescription(object) << L"\n";
    const uint8_t* foid = nullptr;
    std::wstring foidText;
    uint16_t agen = 0;
    if (GetFoid(foid) == iso8211::kStatusValid) {
        foidText = FoidToString(foid);
        agen = static_cast<uint16_t>(foid[0] | foid[1] << 8);
    }
    std::wstring country, code, authority;
    GetAgencyCountry(agen, country);
    GetAgencyCountryCode(agen, code);
    GetAgencyAuthority(agen, authority);
    out << L" FOID " << foidText << L" " << country << L" " << code << L" " << authority << L"\n";
    const bool meanings = (flags & 0x02) != 0;
    const bool compact = (flags & 0x40) != 0;
    DumpAttributes(out, *this, "ATTF", meanings && !compact);
    if (compact)
        DumpAttributes(out, *this, "NATF", meanings, {300, 301, 302, 304});
    else
        DumpAttributes(out, *this, "NATF", meanings);
    DumpControlField(out, *this, "FFPC", "FFUI", "FFIX", "NFPT");
    CFieldIterator ffpt(*this, "FFPT");
    while (ffpt.Next()) {
        const uint8_t* p = nullptr;
        uint32_t n = 0;
        int k = 0;
        std::wstring lnam;
        if (ffpt.GetSubfieldData(p, n, k, "LNAM") == iso8211::kStatusValid && n >= 8)
            lnam = FoidToString(p);
        uint8_t rind = 0;
        GetByte(rind, "FFPT", ffpt.GetOccurrence(), "RIND", ffpt.GetGroup());
        std::wstring comment;
        GetSubfieldText(comment, "FFPT", ffpt.GetOccurrence(), "COMT", ffpt.GetGroup());
        const wchar_t* rindText = rind == 1 ? L"Master" : rind == 2 ? L"Slave" : rind == 3 ? L"Peer" : L"?";
        out << L" FFPT " << lnam << L" Relationship: " << int(rind) << L" (" << rindText << L") Comments: " << comment
            << L"\n";
    }
    DumpControlField(out, *this, "FSPC", "FSUI", "FSIX", "NSPT");
    CFieldIterator fspt(*this, "FSPT");
    while (fspt.Next()) {
        const uint8_t* p = nullptr;
        uint32_t n = 0;
        int k = 0;
        std::wstring pointer;
        if (fspt.GetSubfieldData(p, n, k, "NAME") == iso8211::kStatusValid && n >= 5)
            pointer = DumpName(p);
        uint8_t ornt = 0, usag = 0, mask = 0;
        GetByte(ornt, "FSPT", fspt.GetOccurrence(), "ORNT", fspt.GetGroup());
        GetByte(usag, "FSPT", fspt.GetOccurrence(), "USAG", fspt.GetGroup());
        GetByte(mask, "FSPT", fspt.GetOccurrence(), "MASK", fspt.GetGroup());
        out << L" FSPT " << pointer << L" " << DumpCodedText(ornt, {L"Fwd ", L"Rev "}) << L" "
            << DumpCodedText(usag, {L"Ext ", L"Int ", L"ExtT"}) << L" " << DumpCodedText(mask, {L"Mask", L"Show"})
            << L"\n";
    }
}

} // namespace s57
