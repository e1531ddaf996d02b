/*
 * Builds typed records from raw ISO 8211 data records and reads the name that identifies a record.
 * Each ReadRaw function wraps the bytes, starts a record from the 0001 field and then adds fields
 * tag by tag, so their order in the record comes from the code and not from the file. A missing
 * 0001 field or an unreadable repeated field throws, a missing FRID or VRID gives a null result,
 * and other single fields are left out when they can't be read. The caller's highest identifier is
 * passed by reference through all of them, so one variable can follow a whole file.
 */
#include <s57/records/BaseFileHelper.h>

#include <env/ContextScope.h>
#include <env/Exception.h>

#include <cstring>

namespace s57 {

namespace {

const wchar_t* const kBaseFileHelperUnit = L"BaseFileHelper";

// A field of kind Field made from bytes read from a file.
template <class Field>
auto MakerOf()
{
    // Serves the field kinds whose constructor takes just the bytes and their length; NATF needs a
    // third argument and has its own lambda in ReadRawFeatureRecord.
    return [](const uint8_t* b, size_t n) -> std::unique_ptr<CFileField> { return std::make_unique<Field>(b, n); };
}

// The record's "0001" value; a new record of kind R made with it raises the
// caller's highest identifier.
template <class R>
std::unique_ptr<R> StartRawRecord(uint16_t& highest, const CFileRawDataRecord& raw, int line)
{
    const uint8_t* bytes = nullptr;
    uint32_t count = 0;
    // Validity is tested first, so no field is looked up in a raw record that failed to parse. The
    // line number comes from the caller and tells in the exception which reader refused the
    // record.
    if (!raw.IsValid() || raw.GetFieldData(bytes, count, "0001", 0) != iso8211::kStatusValid)
        throw env::CExceptionUser(L"Invalid raw record. No 0001 field", L"", kBaseFileHelperUnit, line);
    const CBaseFile::C0001 id(bytes, count);
    const uint16_t recordId = id.GetRecordId();
    // The value only grows: starting from 7, a record 5 leaves it at 7 and a record 9 raises it to
    // 9. This happens before the caller looks for FRID or VRID, so a record it then drops still
    // counts.
    if (recordId > highest)
        highest = recordId;
    return std::make_unique<R>(recordId);
}

// Adds occurrence 0 of the tag when the record has it.
template <class FieldMaker>
void AddOptionalField(CFileRecord& record, const CFileRawDataRecord& raw, const char* tag, const FieldMaker& make)
{
    const uint8_t* bytes = nullptr;
    uint32_t count = 0;
    // Any status other than valid counts as absent here, bad field data included; AddRepeatedField
    // is strict where this is lenient.
    if (raw.GetFieldData(bytes, count, tag, 0) == iso8211::kStatusValid)
        record.AddField(make(bytes, count));
}

// Every occurrence of the tag joined into one field, groups in file order.
template <class FieldMaker>
void AddRepeatedField(CFileRecord& record, const CFileRawDataRecord& raw, const char* tag, const FieldMaker& make,
                      const wchar_t* problem, int line)
{
    std::unique_ptr<CFileField> joined;
    for (uint32_t occurrence = 0;; ++occurrence) {
        const uint8_t* bytes = nullptr;
        uint32_t count = 0;
        const int status = raw.GetFieldData(bytes, count, tag, occurrence);
        // Running out of occurrences is the one normal end of the loop. A tag the data descriptive
        // record doesn't describe gives kStatusNoFieldDescription instead, and so throws below.
        if (status == iso8211::kStatusNoField)
            break;
        if (status != iso8211::kStatusValid)
            throw env::CExceptionUser(problem, env::FormatNamedValue(L"dv", std::to_wstring(status)),
                                      kBaseFileHelperUnit, line);
        std::unique_ptr<CFileField> field = make(bytes, count);
        if (!joined) {
            joined = std::move(field);
            continue;
        }
        // Groups are appended at the current group count: when the first occurrence has 3 groups
        // and the second has 2, the new ones go in at 3 and 4 and the joined field has 5.
        const uint32_t groups = field->GetGroupCount();
        for (uint32_t g = 0; g < groups; ++g) {
            size_t size = 0;
            const uint8_t* group = field->GetGroup(g, size);
            if (group)
                joined->InsertGroup(joined->GetGroupCount(), group, size);
        }
    }
    if (joined)
        record.AddField(std::move(joined));
}

} // namespace

// The status tells apart a tag the file never describes, a tag this record lacks and an entry
// whose data can't be reached. The callers above depend on that difference. Both outputs are
// written only with kStatusValid.
int CFileRawDataRecord::GetFieldData(const uint8_t*& bytes, uint32_t& count, std::string_view tag,
                                     uint32_t occurrence) const
{
    if (!GetDDR().FindField(tag))
        return iso8211::kStatusNoFieldDescription;
    uint32_t position = 0, length = 0;
    if (!FindDirectoryEntry(position, length, tag, occurrence))
        return iso8211::kStatusNoField;
    const uint8_t* p = GetFieldPointer(position, length);
    if (!p)
        return iso8211::kStatusBadFieldData;
    bytes = p;
    count = length;
    return iso8211::kStatusValid;
}

std::unique_ptr<CBaseFile::CFileRecord_DSGI> ReadRawDsgiRecord(uint16_t& highest, const uint8_t* data,
                                                               size_t available,
                                                               const iso8211::CDataDescriptiveRecord& ddr)
{
    const CFileRawDataRecord raw(data, available, ddr);
    auto record = StartRawRecord<CBaseFile::CFileRecord_DSGI>(highest, raw, 67);
    AddOptionalField(*record, raw, "DSID", MakerOf<CBaseFile::CDSID>());
    AddOptionalField(*record, raw, "DSSI", MakerOf<CBaseFile::CDSSI>());
    return record;
}

std::unique_ptr<CBaseFile::CFileRecord_DSGR> ReadRawDsgrRecord(uint16_t& highest, const uint8_t* data,
                                                               size_t available,
                                                               const iso8211::CDataDescriptiveRecord& ddr)
{
    const CFileRawDataRecord raw(data, available, ddr);
    auto record = StartRawRecord<CBaseFile::CFileRecord_DSGR>(highest, raw, 100);
    AddOptionalField(*record, raw, "DSPM", MakerOf<CBaseFile::CDSPM>());
    return record;
}

std::unique_ptr<CBaseFile::CBaseRecord> ReadRawFeatureRecord(uint16_t& highest, const uint8_t* data,
                                                             size_t available,
                                                             const iso8211::CDataDescriptiveRecord& ddr)
{
    const CFileRawDataRecord raw(data, available, ddr);
    auto record = StartRawRecord<CBaseFile::CBaseRecord>(highest, raw, 356);
    const uint8_t* bytes = nullptr;
    uint32_t count = 0;
    // FRID holds the record's name, version and instruction, so without it there is no feature to
    // return. The caller has to test for null.
    if (raw.GetFieldData(bytes, count, "FRID", 0) != iso8211::kStatusValid)
        return nullptr;
    record->AddField(std::make_unique<CBaseFile::CFRID>(bytes, count));
    AddOptionalField(*record, raw, "FOID", MakerOf<CBaseFile::CFOID>());
    AddRepeatedField(*record, raw, "ATTF", MakerOf<CBaseFile::CATTF>(), L"Error reading ATTF", 394);
    const iso8211::CDataDescriptiveField* natf = ddr.FindField("NATF");
    // Whether NATF is two-byte is a property of the field's description, not of its bytes, so it
    // is looked up once and used for each occurrence.
    const bool twoByte = natf && natf->IsTwoByte();
    AddRepeatedField(
        *record, raw, "NATF",
        [twoByte](const uint8_t* b, size_t n) -> std::unique_ptr<CFileField> {
            return std::make_unique<CBaseFile::CNATF>(b, n, twoByte);
        },
        L"Error reading NATF", 426);
    AddRepeatedField(*record, raw, "FFPT", MakerOf<CBaseFile::CFFPT>(), L"Error reading FFPT", 461);
    AddRepeatedField(*record, raw, "FSPT", MakerOf<CBaseFile::CFSPT>(), L"Error reading FSPT", 493);
    return record;
}

std::unique_ptr<CBaseFile::CBaseRecord> ReadRawVectorRecord(uint16_t& highest, const uint8_t* data,
                                                            size_t available,
                                                            const iso8211::CDataDescriptiveRecord& ddr)
{
    const CFileRawDataRecord raw(data, available, ddr);
    auto record = StartRawRecord<CBaseFile::CBaseRecord>(highest, raw, 126);
    const uint8_t* bytes = nullptr;
    uint32_t count = 0;
    if (raw.GetFieldData(bytes, count, "VRID", 0) != iso8211::kStatusValid)
        return nullptr;
    record->AddField(std::make_unique<CBaseFile::CVRID>(bytes, count));
    AddRepeatedField(*record, raw, "ATTV", MakerOf<CBaseFile::CATTV>(), L"Error reading ATTV", 163);
    AddRepeatedField(*record, raw, "VRPT", MakerOf<CBaseFile::CVRPT>(), L"Error reading VRPT", 195);
    AddRepeatedField(*record, raw, "SG2D", MakerOf<CBaseFile::CSG2D>(), L"Error reading SG2D", 227);
    // AddRepeatedField throws for a tag without a description, so the arc fields are read only
    // when the file describes both of them.
    if (ddr.FindField("ARCC") && ddr.FindField("AR2D")) {
        AddRepeatedField(*record, raw, "ARCC", MakerOf<CBaseFile::CARCC>(), L"Error reading ARCC", 260);
        AddRepeatedField(*record, raw, "AR2D", MakerOf<CBaseFile::CAR2D>(), L"Error reading AR2D", 290);
    }
    AddRepeatedField(*record, raw, "SG3D", MakerOf<CBaseFile::CSG3D>(), L"Error reading SG3D", 322);
    return record;
}

bool GetRecordName(const CFileRecord& record, SRecordName& name)
{
    // The first VRID, else the first FRID, in one walk over the fields.
    constexpr uint64_t kVrid = SFieldDefinition::TagCode("VRID");
    constexpr uint64_t kFrid = SFieldDefinition::TagCode("FRID");
    const CFileField* id = nullptr;
    const CFileField* frid = nullptr;
    for (const auto& f : record.GetFields()) {
        if (!f)
            continue;
        const uint64_t tag = f->GetDefinition().tagCode;
        // A VRID ends the walk and wins even when an FRID came before it; the first FRID is just
        // remembered in case no VRID follows.
        if (tag == kVrid) {
            id = f.get();
            break;
        }
        if (!frid && tag == kFrid)
            frid = f.get();
    }
    if (!id)
        id = frid;
    // The name is left untouched when the record has neither field, so the caller must heed the
    // result or start from a default name.
    if (!id)
        return false;
    // RCNM and RCID lead a VRID or FRID field: read in place when the field
    // holds them whole before its terminator, where GetByte and GetDword find them.
    const SFieldDefinition* definition = &id->GetDefinition();
    // Six bytes are one for RCNM, four for RCID and at least one for the terminator. The
    // definition is compared by address, so a field with the same tag but another definition takes
    // the slower path below.
    if ((definition == &fielddef::kVRID || definition == &fielddef::kFRID) && id->GetSize() >= 6) {
        const uint8_t* bytes = id->GetData();
        name.rcnm = bytes[0];
        // RCID is stored low byte first: the bytes 2A 01 00 00 give 42 + 256 = 298. Building it
        // from single bytes needs no alignment and doesn't depend on the machine's byte order.
        name.rcid = uint32_t(bytes[1]) | uint32_t(bytes[2]) << 8 | uint32_t(bytes[3]) << 16 | uint32_t(bytes[4]) << 24;
        return true;
    }
    name.rcnm = id->GetByte(0, 0);
    name.rcid = id->GetDword(0, 1);
    return true;
}

} // namespace s57
