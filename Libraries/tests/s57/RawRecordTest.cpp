/*
 * Checks the path of an S-57 record from raw ISO 8211 bytes to a file record and back to bytes.
 * The data descriptive record (DDR) comes first, since the raw readers need it to find and split
 * the fields. Small records built by hand then test joined fields, record names and the errors for
 * fields the DDR lacks. At the end the sample cells are read whole and written again, and the
 * result is compared byte for byte or, for two of them, field by field.
 */
#include <s57/records/BaseFileHelper.h>
#include <s57/records/ByteSink.h>
#include <s57/records/DataDescriptiveRecord.h>

#include <env/Exception.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "S57TestSupport.h"

namespace d = s57::fielddef;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// A file that cannot be opened gives an empty vector and no error, so callers notice it only when
// they parse the bytes.
Bytes ReadFileBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

using s57test::Written;
TEST(BaseFileDdr, TemplateIsTheS57BaseCellDdr)
{
    const uint8_t* p = s57::CDataDescriptiveRecord::GetData();
    ASSERT_EQ(s57::CDataDescriptiveRecord::GetLength(), 1969u);
    // The leader gives the record length 01969 and the start of the field area 00245. The closing
    // 3404 sets the digits of a directory entry: 3 for the length, 4 for the position and 4 for
    // the tag.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), 24), "019693LE1 0900245 ! 3404");
    // An entry is thus 4 + 3 + 4 = 11 bytes: tag 0000, length 155, position 0000.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p) + 24, 11), "00001550000");
    // The directory ends after 20 entries, at 24 + 20 * 11 = 244, with a field terminator.
    EXPECT_EQ(p[244], 0x1e);
    // The last entry starts at 24 + 19 * 11 = 233. Its field ends at 245 + 1634 + 90 = 1969,
    // exactly the record length.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p) + 233, 11), "FSPT0901634");
    EXPECT_EQ(p[1968], 0x1e);

    const s57::CDataDescriptiveRecord& ddr = s57::CDataDescriptiveRecord::GetBaseFileDdr();
    uint32_t sl = 0, sp = 0, st = 0, entries = 0;
    ASSERT_TRUE(ddr.GetSizeOfFieldLength(sl) && ddr.GetSizeOfFieldPosition(sp) && ddr.GetSizeOfFieldTag(st));
    EXPECT_EQ(sl, 3u);
    EXPECT_EQ(sp, 4u);
    EXPECT_EQ(st, 4u);
    ASSERT_TRUE(ddr.GetDirectoryEntryCount(entries));
    EXPECT_EQ(entries, 20u);
    ASSERT_NE(ddr.GetFieldControlField(), nullptr);
    // The pairs link parent and child tags: 19 fields in one tree have 18 links.
    EXPECT_EQ(ddr.GetFieldControlField()->GetTagPairs().size(), 18u);
    // One less than the directory entries, as the field control field 0000 is not counted.
    EXPECT_EQ(ddr.GetFieldDescriptionCount(), 19u);

    // The DDR's widths equal the definitions, except the pointer fields whose
    // NAME or LNAM is one bit field there.
    const s57::SFieldDefinition* defs[] = {&d::k0001, &d::kDSID, &d::kDSSI, &d::kDSPM, &d::kVRID, &d::kATTV,
                                           &d::kVRPC, &d::kSGCC, &d::kSG2D, &d::kSG3D, &d::kFRID, &d::kFOID,
                                           &d::kATTF, &d::kNATF, &d::kFFPC, &d::kFSPC};
    for (const s57::SFieldDefinition* def : defs) {
        const iso8211::CDataDescriptiveField* f = ddr.FindField(def->tag);
        ASSERT_NE(f, nullptr) << def->tag;
        EXPECT_EQ(f->GetWidths(), def->widths) << def->tag;
    }
    // The 5 is the NAME: one byte of record type and four of record number.
    EXPECT_EQ(ddr.FindField("VRPT")->GetWidths(), (std::vector<uint32_t>{5, 1, 1, 1, 1}));
    EXPECT_EQ(ddr.FindField("FSPT")->GetWidths(), (std::vector<uint32_t>{5, 1, 1, 1}));
    // The 8 is the LNAM, made of 2 + 4 + 2 bytes. Width 0 marks a text that runs to its
    // terminator.
    EXPECT_EQ(ddr.FindField("FFPT")->GetWidths(), (std::vector<uint32_t>{8, 1, 0}));
    EXPECT_EQ(ddr.FindField("ARCC"), nullptr);
}

// A feature record through 6.102's classes, with extra occurrences of
// ATTF added by hand to its directory.
Bytes FeatureWithAttfOccurrences(uint16_t recordId, const std::vector<std::vector<std::pair<uint16_t, std::string>>>& occurrences)
{
    // The 0001 field comes first in the record, and the readers refuse a record without it.
    s57::CFileRecord rec(std::make_unique<s57::CBaseFile::C0001>(recordId), 1, 1);
    auto frid = std::make_unique<s57::CBaseFile::CFRID>();
    // 100 is the record type of a feature; together with the record number it forms the record's
    // name.
    frid->SetByte(0, 0, 100);
    frid->SetDword(0, 1, recordId);
    rec.AddField(std::move(frid));
    for (const auto& occ : occurrences) {
        auto attf = std::make_unique<s57::CBaseFile::CATTF>();
        for (size_t g = 0; g < occ.size(); ++g) {
            attf->SetWord(uint32_t(g), 0, occ[g].first);
            attf->SetString(uint32_t(g), 1, occ[g].second);
        }
        // Each call adds a field of its own, so the written directory names ATTF once per
        // occurrence.
        rec.AddField(std::move(attf));
    }
    return Written(rec);
}

TEST(RawRecords, RepeatedOccurrencesJoinInFileOrder)
{
    const s57::CDataDescriptiveRecord& ddr = s57::CDataDescriptiveRecord::GetBaseFileDdr();
    // Groups of 2, 1 and 3 make 6. Codes rise by one across the occurrences, so a swapped or lost
    // one shows; the empty text in the middle must survive as a group.
    const Bytes raw = FeatureWithAttfOccurrences(
        5, {{{1, "a"}, {2, "bb"}}, {{3, ""}}, {{4, "d"}, {5, "e"}, {6, "fff"}}});
    uint16_t highest = 0;
    auto rec = s57::ReadRawFeatureRecord(highest, raw.data(), raw.size(), ddr);
    ASSERT_TRUE(rec);
    const s57::CFileField* attf = rec->FindField("ATTF");
    ASSERT_NE(attf, nullptr);
    ASSERT_EQ(attf->GetGroupCount(), 6u);
    const char* texts[] = {"a", "bb", "", "d", "e", "fff"};
    for (uint32_t g = 0; g < 6; ++g) {
        EXPECT_EQ(attf->GetWord(g, 0), g + 1);
        EXPECT_EQ(attf->GetString(g, 1), texts[g]);
    }
    EXPECT_EQ(rec->GetFields().size(), 3u) << "0001, FRID and one ATTF";

    // Highest record identifier after 5, 3 and 9.
    highest = 0;
    // The readers raise the caller's value but do not lower it: after 5, record 3 leaves it at 5
    // and 9 lifts it.
    for (uint16_t id : {5, 3, 9}) {
        const Bytes r = FeatureWithAttfOccurrences(id, {});
        ASSERT_TRUE(s57::ReadRawFeatureRecord(highest, r.data(), r.size(), ddr));
    }
    EXPECT_EQ(highest, 9u);

    s57::SRecordName name;
    // For a feature the name comes from its FRID field, for a vector record from VRID.
    ASSERT_TRUE(s57::GetRecordName(*rec, name));
    EXPECT_EQ(name.rcnm, 100);
    EXPECT_EQ(name.rcid, 5u);
}

TEST(RawRecords, RecordNameOfAVectorRecord)
{
    s57::CBaseFile::CBaseRecord rec(1);
    auto vrid = std::make_unique<s57::CBaseFile::CVRID>();
    vrid->SetByte(0, 0, 110);
    vrid->SetDword(0, 1, 42);
    rec.AddField(std::move(vrid));
    s57::SRecordName name;
    ASSERT_TRUE(s57::GetRecordName(rec, name));
    // The record number follows the type with its low byte first, so 42 becomes 42, 0, 0, 0.
    EXPECT_EQ(name.ToBytes(), (std::array<uint8_t, 5>{110, 42, 0, 0, 0}));
    s57::CBaseFile::CBaseRecord bare(2);
    // A record with nothing but its 0001 field has no name to give.
    EXPECT_FALSE(s57::GetRecordName(bare, name));
}

// A copy of the template DDR with one field description's tag renamed, so
// the DDR no longer describes that tag.
Bytes TemplateWithout(const std::string& tag)
{
    Bytes b(s57::CDataDescriptiveRecord::GetData(),
            s57::CDataDescriptiveRecord::GetData() + s57::CDataDescriptiveRecord::GetLength());
    // Steps over the 11-byte directory entries between the leader and the terminator at 244.
    for (size_t off = 24; off + 11 <= 244; off += 11)
        if (std::string(b.begin() + off, b.begin() + off + 4) == tag)
            b[off] = 'Q';
    return b;
}

// The readers report a field that the DDR does not describe by exception. The test pins the
// problem text and the reported source line, so a reader that reports another line fails here.
TEST(RawRecords, FailuresNameTheFieldAndStatus)
{
    const Bytes raw = FeatureWithAttfOccurrences(5, {{{1, "a"}}});
    const Bytes noAttf = TemplateWithout("ATTF");
    iso8211::CDataDescriptiveRecord ddr(noAttf.data(), noAttf.size());
    ASSERT_TRUE(ddr.CreateDataDescriptions());
    uint16_t highest = 0;
    try {
        s57::ReadRawFeatureRecord(highest, raw.data(), raw.size(), ddr);
        // Reached only when nothing was thrown.
        FAIL() << "no exception";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"Error reading ATTF");
        EXPECT_EQ(e.GetDetail(), L"dv(0)");
        EXPECT_EQ(e.GetSourceFile(), L"BaseFileHelper");
        EXPECT_EQ(e.GetSourceLine(), 394);
    }

    const Bytes no0001 = TemplateWithout("0001");
    iso8211::CDataDescriptiveRecord ddr2(no0001.data(), no0001.size());
    ASSERT_TRUE(ddr2.CreateDataDescriptions());
    struct Row {
        int line;
        std::function<void()> read;
    } rows[] = {
        {67, [&] { s57::ReadRawDsgiRecord(highest, raw.data(), raw.size(), ddr2); }},
        {100, [&] { s57::ReadRawDsgrRecord(highest, raw.data(), raw.size(), ddr2); }},
        {356, [&] { s57::ReadRawFeatureRecord(highest, raw.data(), raw.size(), ddr2); }},
        {126, [&] { s57::ReadRawVectorRecord(highest, raw.data(), raw.size(), ddr2); }},
    };
    // The same feature record serves all four readers: each looks for 0001 first, so the wrong
    // record type does not matter. ADD_FAILURE lets the remaining rows run.
    for (const Row& r : rows) {
        try {
            r.read();
            ADD_FAILURE() << "no exception, line " << r.line;
        } catch (const env::CExceptionUser& e) {
            EXPECT_EQ(e.GetProblem(), L"Invalid raw record. No 0001 field");
            EXPECT_EQ(e.GetSourceLine(), r.line);
        }
    }
    // A feature record given to the vector reader has no VRID: none, no error.
    const s57::CDataDescriptiveRecord& base = s57::CDataDescriptiveRecord::GetBaseFileDdr();
    EXPECT_EQ(s57::ReadRawVectorRecord(highest, raw.data(), raw.size(), base), nullptr);
}

// Reads every data record of an image with the raw readers by level-one tag.
struct SRawRecord {
    // A copy of just this record's bytes, the yardstick for the written form.
    Bytes original;
    std::unique_ptr<s57::CFileRecord> record;
};

// Throws on a record it cannot read or has no reader for, so a returned list covers the image to
// its end.
std::vector<SRawRecord> ReadAllRaw(const Bytes& image, iso8211::CDataDescriptiveRecord& ddr)
{
    std::vector<SRawRecord> out;
    uint32_t offset = 0;
    // The data records begin right behind the DDR, so its length is the first offset.
    ddr.GetRecordLength(offset);
    uint16_t highest = 0;
    while (offset < image.size()) {
        // The view gets all the remaining bytes, since the record's length is known only once its
        // leader is read.
        iso8211::CDataRecord view(image.data() + offset, image.size() - offset, ddr);
        uint32_t length = 0;
        std::string tag;
        if (!view.GetRecordLength(length) || view.GetLevelOneTag(tag) != 9)
            throw std::runtime_error("unreadable record");
        const uint8_t* p = image.data() + offset;
        const size_t avail = image.size() - offset;
        SRawRecord r{Bytes(p, p + length), nullptr};
        if (tag == "DSID")
            r.record = s57::ReadRawDsgiRecord(highest, p, avail, ddr);
        else if (tag == "DSPM")
            r.record = s57::ReadRawDsgrRecord(highest, p, avail, ddr);
        else if (tag == "FRID")
            r.record = s57::ReadRawFeatureRecord(highest, p, avail, ddr);
        else if (tag == "VRID")
            r.record = s57::ReadRawVectorRecord(highest, p, avail, ddr);
        // Catches both a tag without a branch above and a reader that returned no record.
        if (!r.record)
            throw std::runtime_error("no record for " + tag);
        out.push_back(std::move(r));
        offset += length;
    }
    return out;
}

TEST(RawRecords, SampleCellsWriteBackByteForByte)
{
    std::vector<fs::path> cells;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(QV_SHARED_DATA) / "s57"))
        if (e.is_regular_file() && e.path().extension() == ".000")
            cells.push_back(e.path());
    // Directory iteration has no fixed order; sorting makes runs comparable.
    std::sort(cells.begin(), cells.end());
    // An exact count, so that missing sample data cannot pass unnoticed. A further .000 file under
    // this folder needs the number changed.
    ASSERT_EQ(cells.size(), 20u);
    for (const fs::path& cell : cells) {
        SCOPED_TRACE(cell.string());
        const Bytes image = ReadFileBytes(cell);
        // The file starts with its DDR, so the whole image can be handed over; the leader tells
        // where the DDR ends.
        iso8211::CDataDescriptiveRecord ddr(image.data(), image.size());
        ASSERT_TRUE(ddr.CreateDataDescriptions());
        std::vector<SRawRecord> records = ReadAllRaw(image, ddr);
        ASSERT_FALSE(records.empty());
        // These two write their data set records with directory sizes 5 and 5.
        const bool writtenForm = cell.filename() != "AA3MSPAN.000" && cell.filename() != "AA500012.000";
        Bytes rewritten;
        for (SRawRecord& r : records) {
            const Bytes out = Written(*r.record);
            if (writtenForm) {
                ASSERT_EQ(out, r.original);
            }
            rewritten.insert(rewritten.end(), out.begin(), out.end());
        }
        if (writtenForm)
            continue;
        // Records not in the written form: the rewritten ones read back to
        // the same fields.
        uint32_t ddrLength = 0;
        ASSERT_TRUE(ddr.GetRecordLength(ddrLength));
        // The original DDR is kept in front, because the rewritten records need it to be read
        // again.
        Bytes again(image.begin(), image.begin() + ddrLength);
        again.insert(again.end(), rewritten.begin(), rewritten.end());
        // With sizes 5 and 5 an entry takes 4 + 5 + 5 = 14 bytes, so fewer digits shorten every
        // such directory.
        EXPECT_LT(again.size(), image.size()) << "directory sizes 5 and 5 written smaller";
        iso8211::CDataDescriptiveRecord ddr2(again.data(), again.size());
        ASSERT_TRUE(ddr2.CreateDataDescriptions());
        const std::vector<SRawRecord> back = ReadAllRaw(again, ddr2);
        ASSERT_EQ(back.size(), records.size());
        for (size_t i = 0; i < back.size(); ++i) {
            const auto& a = records[i].record->GetFields();
            const auto& b = back[i].record->GetFields();
            // The loop indexes both lists by the same number, so unequal sizes must stop the test
            // first.
            ASSERT_EQ(a.size(), b.size());
            for (size_t f = 0; f < a.size(); ++f) {
                // Tags, order and field bytes must match; the directories may differ.
                EXPECT_EQ(a[f]->GetTag(), b[f]->GetTag());
                EXPECT_EQ(Bytes(a[f]->GetData(), a[f]->GetData() + a[f]->GetSize()),
                          Bytes(b[f]->GetData(), b[f]->GetData() + b[f]->GetSize()));
            }
        }
    }
}

} // namespace
