/*
 * Builds single S-57 records in memory, runs their validity checks and compares what was thrown
 * and what was logged with tables of expected text. Dspm, Feature and Vector turn a few chosen
 * subfields into record bytes; Check parses those bytes with a DDR, calls CheckValidity with a
 * product, a purpose and settings, and returns both results as an SOutcome. The settings decide
 * whether a finding is ignored, logged or thrown, so the same bytes appear under several settings.
 * A last test runs the checks over the records of the sample cells, which must pass without a
 * message.
 */
#include "../iso8211/RecordBuilder.h"

#include <s57/records/BaseFile.h>
#include <s57/records/ByteSink.h>
#include <s57/records/CellUpdateLogAndCheckSettings.h>
#include <s57/records/DataDescriptiveRecord.h>
#include <s57/records/DataSetGeographicReferenceRecord.h>
#include <s57/records/VectorRecord.h>

#include <env/Exception.h>
#include <qvx/Logger.h>

#include <qvtest/s57/RecordingLogger.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "S57TestSupport.h"

namespace fs = std::filesystem;
using S = s57::CCellUpdateLogAndCheckSettings;

namespace {

using CRecordLog = s57test::CRecordingLogger;

using s57test::Written;
// Subfields are set by position, with the setter that matches their width. Position 3, the
// vertical datum, is left unset, and the dump test relies on it reading back as 0.
std::vector<uint8_t> Dspm(uint8_t hdat, uint8_t duni, uint32_t somf)
{
    s57::CBaseFile::CFileRecord_DSGR rec(2);
    auto dspm = std::make_unique<s57::CBaseFile::CDSPM>();
    dspm->SetByte(0, 0, 20);
    dspm->SetDword(0, 1, 1);
    dspm->SetByte(0, 2, hdat);
    dspm->SetByte(0, 6, duni);
    dspm->SetByte(0, 7, 1);
    dspm->SetByte(0, 8, 1);
    dspm->SetByte(0, 9, 1);
    dspm->SetDword(0, 11, somf);
    rec.AddField(std::move(dspm));
    return Written(rec);
}

// thrown is empty when the check returned normally; otherwise it is the problem and the detail
// joined by a bar. Lines logged before a throw are kept as well, so a row states both sides.
struct SOutcome {
    std::wstring thrown;
    std::vector<std::wstring> logged;
};

// The record is built outside the try block, so an exception from its constructor fails the test
// instead of being taken for a finding. A caller passes its own DDR to change which subfields
// exist.
template <class R>
SOutcome Check(const std::vector<uint8_t>& bytes, uint16_t product, uint8_t purpose, const S& settings,
               const iso8211::CDataDescriptiveRecord& ddr = s57::CDataDescriptiveRecord::GetBaseFileDdr())
{
    R record(bytes.data(), bytes.size(), ddr);
    CRecordLog log;
    SOutcome o;
    try {
        record.CheckValidity(product, purpose, log, settings);
    } catch (const env::CExceptionUser& e) {
        o.thrown = e.GetProblem() + L"|" + e.GetDetail();
    }
    o.logged = log.lines;
    return o;
}

TEST(GeographicReferenceCheck, Rules)
{
    // By default an odd HDAT is logged; action 2 makes the same finding throw. The text differs
    // too: the log line ends in "Datum: 1", while the exception has "Datum: " in its problem and
    // "1" as its detail, which Check joins to "Datum: |1".
    const S defaults = S::Defaults();
    S fatal = defaults;
    fatal.SetAction(S::kHorizontalGeodeticDatum, 2);
    // The rows vary the first, plain one: SOMF 1 is quiet for product 80 and logged for product 1,
    // and a record that passes for purpose 1 is refused for purposes 2 and 3.
    struct Row {
        std::vector<uint8_t> record;
        uint16_t product;
        uint8_t purpose;
        const S* settings;
        SOutcome expected;
        const char* why;
    } rows[] = {
        {Dspm(2, 1, 10), 1, 1, &defaults, {}, "plain"},
        {Dspm(2, 1, 10), 1, 2, &defaults, {L"Unexpected DSPM record|DSPM only appears in base cells", {}}, "purpose 2"},
        {Dspm(2, 1, 10), 1, 3, &defaults, {L"Unexpected DSPM record|DSPM only appears in base cells", {}}, "purpose 3"},
        {Dspm(1, 1, 10), 1, 1, &defaults, {L"", {L"1:Unexpected Horizontal Geodetic Datum: 1"}}, "HDAT 1 logged"},
        {Dspm(1, 1, 10), 1, 1, &fatal, {L"Unexpected Horizontal Geodetic Datum: |1", {}}, "HDAT 1 thrown"},
        {Dspm(2, 2, 10), 1, 1, &defaults, {}, "DUNI 2 silent by default"},
        {Dspm(2, 1, 1), 80, 1, &defaults, {}, "SOMF 1 in an AIO cell"},
        {Dspm(2, 1, 1), 1, 1, &defaults, {L"", {L"1:Unexpected 3D (Sounding) Multiplication Factor: 1"}}, "SOMF 1 ENC"},
    };
    for (const Row& r : rows) {
        const SOutcome o = Check<s57::CDataSetGeographicReferenceRecord>(r.record, r.product, r.purpose, *r.settings);
        EXPECT_EQ(o.thrown, r.expected.thrown) << r.why;
        EXPECT_EQ(o.logged, r.expected.logged) << r.why;
    }
}

TEST(GeographicReferenceCheck, DumpOfUnknownVerticalDatum)
{
    // Nothing sets the vertical datum, so the dump must print the raw 0 with a placeholder text
    // rather than fail on a value outside the enumeration.
    const auto bytes = Dspm(2, 2, 10);
    s57::CDataSetGeographicReferenceRecord r(bytes.data(), bytes.size(), s57::CDataDescriptiveRecord::GetBaseFileDdr());
    std::wostringstream out;
    r.Dump(out, 0);
    EXPECT_NE(out.str().find(L" Vertical Datum: 0 (<unknown enum value 0>)\n"), std::wstring::npos) << "VDAT 0";
    EXPECT_NE(out.str().find(L" Depth Units: 2 ("), std::wstring::npos);
    EXPECT_EQ(out.str().find(L"Comments"), std::wstring::npos) << "an empty COMT is not written";
}

// The defaults describe a feature that product 1 accepts under the default settings, so a row
// names the one subfield it changes and a message can be traced to it.
struct SFrid {
    uint8_t rcnm = 100;
    uint8_t prim = 1;
    uint8_t grup = 2;
    uint16_t objl = 75;
    uint8_t ruin = 1;
};

// Writes FRID as the one field added to the record. Without ATTF and NATF an attribute lookup has
// nothing to search, which the geometry kind table further down uses.
std::vector<uint8_t> Feature(const SFrid& f)
{
    s57::CBaseFile::CBaseRecord rec(3);
    auto frid = std::make_unique<s57::CBaseFile::CFRID>();
    frid->SetByte(0, 0, f.rcnm);
    frid->SetDword(0, 1, 7);
    frid->SetByte(0, 2, f.prim);
    frid->SetByte(0, 3, f.grup);
    frid->SetWord(0, 4, f.objl);
    frid->SetWord(0, 5, 1);
    frid->SetByte(0, 6, f.ruin);
    rec.AddField(std::move(frid));
    return Written(rec);
}

// The vector counterpart of Feature, with VRID alone. The rows use record name 130, which is
// accepted, and 140, which is logged as unexpected.
std::vector<uint8_t> Vector(uint8_t rcnm, uint8_t ruin)
{
    s57::CBaseFile::CBaseRecord rec(4);
    auto vrid = std::make_unique<s57::CBaseFile::CVRID>();
    vrid->SetByte(0, 0, rcnm);
    vrid->SetDword(0, 1, 9);
    vrid->SetWord(0, 2, 1);
    vrid->SetByte(0, 3, ruin);
    rec.AddField(std::move(vrid));
    return Written(rec);
}

TEST(VectorAndFeatureCheck, Rules)
{
    const S defaults = S::Defaults();
    // The Group check is silent by default, so it is switched on here. What counts as wrong
    // depends on the product: 255 for product 1, 1 for product 53 and 2 for product 30, while
    // product 100 accepts the 1 it is given.
    S group = defaults;
    group.SetAction(S::kGroup, 1);
    group.SetAction(S::kObjectCode, 0); // class 75 is in no AML product
    // With Object Code at 2, class 17018 throws for product 1 and passes for product 10, so the
    // accepted classes depend on the product.
    S objectFatal = defaults;
    objectFatal.SetAction(S::kObjectCode, 2);
    struct Row {
        bool feature;
        std::vector<uint8_t> record;
        uint16_t product;
        uint8_t purpose;
        const S* settings;
        SOutcome expected;
        const char* why;
    } rows[] = {
        {false, Vector(140, 1), 1, 1, &defaults, {L"", {L"1:Unexpected Record Name: 140"}}, "face record"},
        {false, Vector(130, 3), 1, 1, &defaults, {L"", {L"1:Unexpected Update Instruction: 3"}}, "RUIN 3 in a base"},
        {false, Vector(130, 3), 1, 2, &defaults, {}, "RUIN 3 in a revision"},
        {false, Dspm(2, 1, 10), 1, 1, &defaults,
         {L"Unexpected Level One Tag|Read: DSPM Expected: VRID", {}}, "a DSPM record"},
        {true, Feature({.ruin = 3}), 1, 1, &defaults, {L"", {L"1:Unexpected Update Instruction: 3"}}, "feature RUIN 3"},
        {true, Feature({.prim = 255}), 1, 1, &defaults, {}, "PRIM 255"},
        {true, Feature({.prim = 0}), 1, 1, &defaults, {L"", {L"1:Unexpected Geometric Primitive: 0"}}, "PRIM 0"},
        {true, Feature({.grup = 255}), 1, 1, &defaults, {}, "Group off by default"},
        {true, Feature({.grup = 255}), 1, 1, &group, {L"", {L"1:Unexpected Group: 255"}}, "ENC GRUP 255"},
        {true, Feature({.grup = 1}), 53, 1, &group, {L"", {L"1:Unexpected Group: 1"}}, "AML GRUP 1"},
        {true, Feature({.grup = 1}), 100, 1, &group, {}, "product 100 any GRUP"},
        {true, Feature({.grup = 2}), 30, 1, &group, {L"", {L"1:Unexpected Group: 2"}}, "product 30"},
        {true, Feature({.rcnm = 110}), 1, 1, &defaults, {L"", {L"1:Unexpected Record Name: 110"}}, "feature RCNM"},
        {true, Feature({.objl = 17018}), 1, 1, &objectFatal, {L"Unexpected Object Class: |17018", {}},
         "an inland class in an ENC, Object Code at action 2"},
        {true, Feature({.objl = 17018}), 10, 1, &objectFatal, {}, "the same class in an inland ENC"},
    };
    // The flag picks the record class, not the bytes: one row hands a DSPM record to CVectorRecord
    // on purpose, which must refuse it because its tag is not VRID.
    for (const Row& r : rows) {
        const SOutcome o = r.feature ? Check<s57::CFeatureRecord>(r.record, r.product, r.purpose, *r.settings)
                                     : Check<s57::CVectorRecord>(r.record, r.product, r.purpose, *r.settings);
        EXPECT_EQ(o.thrown, r.expected.thrown) << r.why;
        EXPECT_EQ(o.logged, r.expected.logged) << r.why;
    }

    // A DDR whose FRID has no PRIM: refused whatever the settings say.
    using namespace iso8211test;
    // The FRID format gives one width per label: RCNM 1 byte, RCID 4, GRUP 1, OBJL 2, RVER 2 and
    // RUIN 1, so 11 bytes in all.
    const Bytes ddrBytes = BuildRecord(
        {}, {{"0000", B("0000;&   \x1f" "0001FRID\x1e")},
             {"0001", Description("0500;&   ", "id", "", "(b12)")},
             {"FRID", Description("1600;&   ", "frid", "RCNM!RCID!GRUP!OBJL!RVER!RUIN", "(b11,b14,b11,2b12,b11)")}});
    iso8211::CDataDescriptiveRecord ddr(ddrBytes.data(), ddrBytes.size());
    ASSERT_TRUE(ddr.CreateDataDescriptions());
    // ISO 8211 marks a data record by the leader identifier D.
    SLeader dl;
    dl.id = 'D';
    // The FRID bytes follow the format above: 100 is RCNM, 7 0 0 0 is RCID 7, 2 is GRUP, 75 0 is
    // OBJL 75, 1 0 is RVER 1, the last 1 is RUIN, and 0x1e ends the field.
    const Bytes rec = BuildRecord(dl, {{"0001", {3, 0, 0x1e}}, {"FRID", {100, 7, 0, 0, 0, 2, 75, 0, 1, 0, 1, 0x1e}}});
    // With the primitive check turned off, the exception must come from the failed read of PRIM
    // and not from judging its value.
    S off = defaults;
    off.SetAction(S::kGeometricPrimitive, 0);
    const SOutcome o = Check<s57::CFeatureRecord>(rec, 1, 1, off, ddr);
    EXPECT_EQ(o.thrown, L"Unable to read the Geometric Primitive|The subfield tag could not be resolved in the DDR.");

    // PRIM 1, 2 and 3 give the kind of the same number here, and 255 gives 0. Class 129 with PRIM
    // 1 is the exception and gives 4, while class 129 with PRIM 2 stays 2, so both inputs matter.
    struct Kind {
        uint8_t prim;
        uint16_t objl;
        int kind;
    } kinds[] = {{1, 129, 4}, {2, 129, 2}, {255, 129, 0}, {3, 42, 3}, {1, 75, 1}};
    for (const Kind& k : kinds) {
        const auto bytes = Feature({.prim = k.prim, .objl = k.objl});
        s57::CFeatureRecord f(bytes.data(), bytes.size(), s57::CDataDescriptiveRecord::GetBaseFileDdr());
        EXPECT_EQ(f.GetGeometryKind(), k.kind) << int(k.prim) << " " << k.objl;
        std::wstring value = L"unchanged";
        // 7 is the result when neither attribute field exists, whereas a value that is found gives
        // 9. The output string must be left alone in the first case.
        EXPECT_EQ(f.FindAttributeValue(value, 116), 7) << "neither ATTF nor NATF";
        EXPECT_EQ(value, L"unchanged");
    }
}

TEST(VectorAndFeatureCheck, SampleCellRecords)
{
    const S defaults = S::Defaults();
    CRecordLog log;
    size_t natfFound = 0;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(QV_SHARED_DATA) / "s57")) {
        if (!e.is_regular_file() || e.path().extension() != ".000")
            continue;
        std::ifstream in(e.path(), std::ios::binary);
        const std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), {});
        iso8211::CDataDescriptiveRecord ddr(image.data(), image.size());
        // Records are read through the cell's own DDR, so its data descriptions must exist before
        // the first data record is parsed.
        ASSERT_TRUE(ddr.CreateDataDescriptions());
        uint32_t offset = 0;
        // The DDR is the first record of the file, so its length is the offset of the first data
        // record.
        ddr.GetRecordLength(offset);
        while (offset < image.size()) {
            const uint8_t* p = image.data() + offset;
            // The size passed on runs to the end of the file, not to the end of this record, whose
            // own length comes from GetRecordLength.
            const size_t avail = image.size() - offset;
            s57::CDataRecord any(p, avail, ddr);
            std::string tag;
            // The tag decides which record class may parse the bytes; records with a tag not named
            // below are stepped over.
            any.GetLevelOneTag(tag);
            if (tag == "VRID") {
                EXPECT_NO_THROW(s57::CVectorRecord(p, avail, ddr).CheckValidity(1, 1, log, defaults)) << e.path();
            } else if (tag == "FRID") {
                const s57::CFeatureRecord f(p, avail, ddr);
                EXPECT_NO_THROW(f.CheckValidity(1, 1, log, defaults)) << e.path();
                std::wstring value;
                // NINFOM (300) is held only in NATF, in one record of AA5C1NOO.
                if (f.FindAttributeValue(value, 300) == 9) {
                    ++natfFound;
                    EXPECT_EQ(value, L"Area with minor restrictions or information notices");
                }
                const uint8_t* foid = nullptr;
                EXPECT_EQ(f.GetFoid(foid), 9);
            } else if (tag == "DSPM") {
                EXPECT_NO_THROW(s57::CDataSetGeographicReferenceRecord(p, avail, ddr).CheckValidity(1, 1, log, defaults))
                    << e.path();
            }
            uint32_t length = 0;
            any.GetRecordLength(length);
            // Records follow one another without gaps, so adding the length leads to the next
            // record and finally to the end of the image.
            offset += length;
        }
    }
    // One log serves all the cells, so a single unexpected message from any checked record fails
    // the test.
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(natfFound, 1u);
}

} // namespace
