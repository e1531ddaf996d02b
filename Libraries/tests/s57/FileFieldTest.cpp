/*
 * Checks fields and records against exact bytes. A field holds its groups one after another,
 * numbers low byte first, variable texts normally ended by 0x1F, and 0x1E after the last group;
 * two-byte definitions widen both terminators. The field tests build such bytes through setters,
 * raw input and group edits, then locate values in them. The record tests hand fields to a
 * CFileRecord, write it to a CMemorySink and compare the leader and directory computed from the
 * field sizes.
 */
#include <s57/records/ByteSink.h>
#include <s57/records/FileRecord.h>

#include <env/Exception.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace d = s57::fielddef;
using Bytes = std::vector<uint8_t>;

namespace {

Bytes FieldBytes(const s57::CFileField& f) { return Bytes(f.GetData(), f.GetData() + f.GetSize()); }

TEST(FileField, NewFieldsAreTheirEmptyGroups)
{
    s57::CFileField vrid(d::kVRID);
    EXPECT_EQ(FieldBytes(vrid), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0x1e}));
    EXPECT_EQ(vrid.GetGroupCount(), 1u);
    // ATTF starts with no group, leaving just the field terminator, and takes groups later; VRID
    // and DSID start with one group already there.
    s57::CFileField attf(d::kATTF);
    EXPECT_EQ(FieldBytes(attf), (Bytes{0x1e}));
    EXPECT_EQ(attf.GetGroupCount(), 0u);
    s57::CFileField dsid(d::kDSID);
    EXPECT_EQ(dsid.GetGroupCount(), 1u);
    EXPECT_EQ(dsid.GetSize(), 38u) << "31 bytes of fixed values, 6 unit terminators and the field terminator";
    s57::CFileField natf(d::kNATF2);
    EXPECT_EQ(FieldBytes(natf), (Bytes{0x1e, 0}));
}

// A setter given an index equal to the group count appends a group; a higher index is dropped
// silently, so no gap can arise, and a read past the count gives 0.
TEST(FileField, SettersAddGroupsOnlyAtTheEnd)
{
    s57::CFileField sg(d::kSG2D);
    sg.SetDword(0, 0, 0x01020304); // appends group 0
    EXPECT_EQ(sg.GetGroupCount(), 1u);
    sg.SetDword(1, 1, 7); // appends group 1
    EXPECT_EQ(sg.GetGroupCount(), 2u);
    sg.SetDword(3, 0, 9); // beyond the count: nothing
    EXPECT_EQ(sg.GetGroupCount(), 2u);
    EXPECT_EQ(sg.GetDword(0, 0), 0x01020304u);
    EXPECT_EQ(sg.GetDword(1, 1), 7u);
    EXPECT_EQ(sg.GetDword(2, 0), 0u);

    s57::CFileField attf(d::kATTF);
    attf.SetWord(0, 0, 116);
    EXPECT_EQ(attf.GetGroupCount(), 1u);
    attf.SetWord(1, 0, 75);
    EXPECT_EQ(attf.GetGroupCount(), 2u);
    attf.SetWord(3, 0, 1);
    EXPECT_EQ(attf.GetGroupCount(), 2u);
    EXPECT_EQ(FieldBytes(attf), (Bytes{116, 0, 0x1f, 75, 0, 0x1f, 0x1e}));

    s57::CFileField frid(d::kFRID);
    // Index 1 equals the count, which would append in SG2D or ATTF, but FRID does not repeat. The
    // value must not land in group 0 either, hence the read that follows.
    frid.SetWord(1, 4, 5); // one group only
    EXPECT_EQ(frid.GetGroupCount(), 1u);
    EXPECT_EQ(frid.GetWord(0, 4), 0u);
}

TEST(FileField, StringsFixedAndVariable)
{
    s57::CFileField dsid(d::kDSID);
    dsid.SetString(0, 7, "20"); // UADT, width 8
    EXPECT_EQ(dsid.GetString(0, 7), "20      ");
    dsid.SetString(0, 4, "US5HA24M.000"); // DSNM, variable
    EXPECT_EQ(dsid.GetString(0, 4), "US5HA24M.000");
    dsid.SetString(0, 4, "AB");
    EXPECT_EQ(dsid.GetString(0, 4), "AB");
    dsid.SetString(0, 4, "");
    EXPECT_EQ(dsid.GetString(0, 4), "");
    EXPECT_EQ(dsid.GetSize(), 38u) << "an empty text leaves only the unit terminator";
    dsid.SetString(0, 15, "Comment");
    EXPECT_EQ(dsid.GetString(0, 15), "Comment");
    // Subfield 14 lies between the two texts changed above, so a wrong shift would show in its two
    // zero bytes.
    EXPECT_EQ(dsid.GetString(0, 14), std::string(2, '\0')) << "AGEN untouched";

    s57::CFileField natf(d::kNATF2);
    natf.SetWord(0, 0, 300);
    natf.SetWideString(0, 1, u"H\u00e9\u20ac");
    EXPECT_EQ(natf.GetWideString(0, 1), u"H\u00e9\u20ac");
    // 300 is 0x012C, stored as 0x2C, 1; the euro sign U+20AC becomes 0xAC, 0x20. Both terminators
    // gain a zero byte.
    EXPECT_EQ(FieldBytes(natf), (Bytes{0x2c, 1, 'H', 0, 0xe9, 0, 0xac, 0x20, 0x1f, 0, 0x1e, 0}));
    EXPECT_EQ(natf.GetGroupCount(), 1u);
}

TEST(FileField, RawBytesAreCheckedAgainstTheDefinition)
{
    struct Row {
        const s57::SFieldDefinition* def;
        Bytes raw;
        Bytes kept; // empty: throws
        std::wstring problem;
        // Problem, line and detail are compared exactly, so the throwing code has to keep its
        // reported line numbers and wording.
        int line;
        std::wstring detail;
        const char* why;
    } rows[] = {
        {&d::kSG2D, Bytes(16, 1), [] { Bytes b(16, 1); b.push_back(0x1e); return b; }(), L"", 0, L"",
         "whole groups get a terminator"},
        {&d::kSG2D, [] { Bytes b(16, 1); b.push_back(0x1e); return b; }(),
         [] { Bytes b(16, 1); b.push_back(0x1e); return b; }(), L"", 0, L"", "17 bytes ending 0x1E stay"},
        {&d::kATTF, Bytes{116, 0, 'a', 0x1f}, Bytes{116, 0, 'a', 0x1f, 0x1e}, L"", 0, L"",
         "ends with a unit terminator: field terminator added"},
        {&d::kATTF, Bytes{116, 0, 'a', 0x1f, 0x1e}, Bytes{116, 0, 'a', 0x1f, 0x1e}, L"", 0, L"", "complete"},
        {&d::kATTF, Bytes{116, 0, 'a', 'b'}, {}, L"Bad field length", 111, L"m_vData.size()(4) nNumSubFields(2)",
         "last value without a terminator"},
        {&d::kATTF, Bytes{116, 0, 'a', 0x1f, 0x41}, {}, L"Bad field terminator", 138, L"nSpare(1) nNumSubFields(2)",
         "a leftover byte other than 0x1E"},
        {&d::kNATF2, Bytes{1, 0, 'a', 0, 0x1f, 0, 0x1e}, Bytes{1, 0, 'a', 0, 0x1f, 0, 0x1e, 0}, L"", 0, L"",
         "two-byte: one byte of the terminator"},
        {&d::kNATF2, Bytes{1, 0, 'a', 0, 0x1f, 0, 0x41}, {}, L"Bad field terminator", 121,
         L"nSpare(1) nNumSubFields(2)", "two-byte: one bad byte"},
        {&d::kNATF2, Bytes{1, 0, 'a', 0, 0x1f, 0, 0x1e, 1}, {}, L"Bad field terminator", 123,
         L"nSpare(2) nNumSubFields(2)", "two-byte: bad pair"},
        {&d::kSG2D, Bytes(13, 1), {}, L"Bad field terminator", 138, L"nSpare(5) nNumSubFields(2)",
         "partial group of a fixed field"},
    };
    // The constructor judges the raw bytes: after the complete groups, what is left over must be
    // nothing, a terminator or the first byte of a two-byte one. For 13 bytes of SG2D, one group
    // takes 8 and leaves nSpare at 5.
    for (const Row& r : rows) {
        if (r.kept.empty()) {
            try {
                s57::CFileField f(*r.def, r.raw.data(), r.raw.size());
                ADD_FAILURE() << "no exception: " << r.why;
            } catch (const env::CExceptionUser& e) {
                EXPECT_EQ(e.GetProblem(), r.problem) << r.why;
                EXPECT_EQ(e.GetSourceLine(), r.line) << r.why;
                EXPECT_EQ(e.GetDetail(), r.detail) << r.why;
                EXPECT_EQ(e.GetSourceFile(), L"FileField") << r.why;
            }
        } else {
            s57::CFileField f(*r.def, r.raw.data(), r.raw.size());
            EXPECT_EQ(FieldBytes(f), r.kept) << r.why;
        }
    }
}

TEST(FileField, GroupsInsertedAndDeleted)
{
    s57::CFileField attf(d::kATTF);
    const Bytes g1 = {116, 0, 'x', 0x1f};
    const Bytes g2 = {75, 0, 0x1f};
    const Bytes g3 = {187, 0, 'y', 'z', 0x1f};
    EXPECT_TRUE(attf.InsertGroup(0, g1.data(), g1.size()));
    EXPECT_TRUE(attf.InsertGroup(1, g3.data(), g3.size()));
    // Inserting at an index in use pushes later groups up: g3 moves from 1 to 2. An index equal to
    // the count appends, as in the two calls before.
    EXPECT_TRUE(attf.InsertGroup(1, g2.data(), g2.size()));
    EXPECT_FALSE(attf.InsertGroup(4, g2.data(), g2.size())) << "beyond the count";
    EXPECT_EQ(FieldBytes(attf), (Bytes{116, 0, 'x', 0x1f, 75, 0, 0x1f, 187, 0, 'y', 'z', 0x1f, 0x1e}));
    size_t size = 0;
    const uint8_t* g = attf.GetGroup(2, size);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(Bytes(g, g + size), g3);
    EXPECT_TRUE(attf.DeleteGroup(1));
    EXPECT_FALSE(attf.DeleteGroup(2));
    EXPECT_EQ(attf.GetGroupCount(), 2u);
    EXPECT_EQ(attf.GetString(1, 1), "yz");

    s57::CFileField frid(d::kFRID);
    // Twelve bytes is exactly one FRID group, so the size cannot be the ground for the refusal.
    const Bytes one(12, 3);
    EXPECT_FALSE(frid.InsertGroup(1, one.data(), one.size())) << "a field that does not repeat has its group";
}

// Short fields keep their bytes in the field, longer ones on the heap: values
// and copies stay whole while a field grows past that room and shrinks back.
TEST(FileField, BytesStayWholeAcrossTheInlineRoom)
{
    s57::CFileField attf(d::kATTF);
    std::vector<std::string> values;
    // Each group adds its text length plus 3 bytes, so with the field terminator the size runs
    // through 4, 12, 34, 57, 81, 124 and 427, passing the inline room at the third step.
    for (size_t length : {0u, 5u, 19u, 20u, 21u, 40u, 300u}) {
        const uint32_t g = uint32_t(values.size());
        values.push_back(std::string(length, char('a' + g)));
        attf.SetWord(g, 0, uint16_t(100 + g));
        attf.SetString(g, 1, values.back());
        const s57::CFileField copy(attf);
        ASSERT_EQ(FieldBytes(copy), FieldBytes(attf));
        for (uint32_t i = 0; i <= g; ++i) {
            EXPECT_EQ(attf.GetWord(i, 0), 100 + i);
            EXPECT_EQ(copy.GetString(i, 1), values[i]) << "group " << i << " of " << g + 1;
        }
        EXPECT_EQ(attf.GetData()[attf.GetSize() - 1], 0x1e);
    }
    // Shrinking back below the room, then raw bytes of exactly the room's size.
    while (attf.GetGroupCount() > 1)
        ASSERT_TRUE(attf.DeleteGroup(0));
    // Deleting from the front left the last group, 300 letters under number 106, so the field is
    // still far beyond the room; the short text then brings it down to 6 bytes.
    EXPECT_EQ(attf.GetString(0, 1), values.back());
    attf.SetString(0, 1, "xy");
    EXPECT_EQ(FieldBytes(attf), (Bytes{106, 0, 'x', 'y', 0x1f, 0x1e}));
    Bytes raw;
    for (int i = 0; i < 6; ++i)
        raw.insert(raw.end(), {uint8_t(i), 0, 'v', 0x1f});
    // Six groups of 4 bytes make 24, so it is the added terminator that takes the field past the
    // room during construction.
    const s57::CFileField fromRaw(d::kATTF, raw.data(), raw.size());
    EXPECT_EQ(fromRaw.GetGroupCount(), 6u);
    EXPECT_EQ(fromRaw.GetSize(), 25u) << "the terminator added to 24 bytes";
    EXPECT_EQ(fromRaw.GetString(5, 1), "v");
}

// One walk over the groups finds what Locate finds group by group, in fields
// of fixed and variable groups, two-byte values and a last value ended by the
// field terminator.
TEST(FileField, GroupStartsLocateAsLocateDoes)
{
    s57::CFileField attf(d::kATTF);
    // Texts of 0, 7, 14 and 21 letters give groups of 3, 10, 17 and 24 bytes, so the starts are 0,
    // 3, 13 and 30 and no constant stride would pass.
    for (uint32_t g = 0; g < 4; ++g) {
        attf.SetWord(g, 0, uint16_t(g + 1));
        attf.SetString(g, 1, std::string(g * 7, 'q'));
    }
    s57::CFileField sg2d(d::kSG2D);
    for (uint32_t g = 0; g < 3; ++g)
        sg2d.SetDword(g, 1, g);
    s57::CFileField natf(d::kNATF2);
    natf.SetWord(0, 0, 304);
    natf.SetWideString(0, 1, u"name.txt");
    natf.SetWord(1, 0, 300);
    // The second text ends at the field terminator with no 0x1F of its own; it still counts as a
    // group, giving starts 0 and 4.
    const Bytes open{1, 0, 'a', 0x1f, 2, 0, 'b', 'c', 0x1e};
    const s57::CFileField unterminated(d::kATTF, open.data(), open.size());
    const s57::CFileField* const fields[] = {&attf, &sg2d, &natf, &unterminated};
    for (const s57::CFileField* f : fields) {
        SCOPED_TRACE(f->GetTag());
        std::vector<size_t> starts;
        f->GetGroupStarts(starts);
        // The loop below is bounded by starts, so a list that is too short would skip groups
        // unseen without this check.
        ASSERT_EQ(starts.size(), f->GetGroupCount());
        for (uint32_t g = 0; g < starts.size(); ++g)
            for (uint32_t sub = 0; sub <= f->GetDefinition().subfieldCount; ++sub)
                EXPECT_EQ(f->LocateInGroup(starts[g], sub), f->Locate(g, sub)) << g << " " << sub;
        EXPECT_EQ(f->LocateInGroup(f->End(), 0), f->End());
    }
    std::vector<size_t> starts;
    unterminated.GetGroupStarts(starts);
    // A value is read in three steps: group start, subfield offset, value. Start 4 plus two bytes
    // of number gives 6, and the text runs up to 0x1E.
    EXPECT_EQ(unterminated.GetStringAt(unterminated.LocateInGroup(starts[1], 1), 1), "bc");
    // The vector is reused, so old offsets must be replaced, not added to: natf's second group
    // starts at 2 + 16 + 2 = 20.
    natf.GetGroupStarts(starts);
    EXPECT_EQ(natf.GetWideStringAt(natf.LocateInGroup(starts[0], 1), 1), u"name.txt");
    EXPECT_EQ(natf.GetWordAt(natf.LocateInGroup(starts[1], 0)), 300);
}

TEST(FileRecord, WriteComputesLeaderAndDirectory)
{
    s57::CFileRecord rec(std::make_unique<s57::CFileField>(d::k0001), 1, 1);
    rec.GetFields()[0]->SetWord(0, 0, 7);
    auto attf = std::make_unique<s57::CFileField>(d::kATTF);
    attf->SetWord(0, 0, 1);
    attf->SetString(0, 1, std::string(116, 'a'));
    ASSERT_EQ(attf->GetSize(), 120u);
    rec.AddField(std::move(attf));
    rec.AddField(std::make_unique<s57::CFileField>(d::kFOID));
    ASSERT_EQ(rec.FindField("FOID")->GetSize(), 9u);
    s57::CMemorySink sink;
    rec.Write(sink);
    const std::string out(sink.GetBytes().begin(), sink.GetBytes().end());
    // The largest size (120) and position (123) need three digits, so an entry is 4 + 3 + 3 = 10
    // characters. Three entries and a terminator make 31, the data starts at 24 + 31 = 55, and 55
    // + 3 + 120 + 9 gives 187. The leader ends with both digit counts, a 0 and the tag length 4.
    EXPECT_EQ(out.substr(0, 24), "00187 D     00055   3304");
    EXPECT_EQ(out.substr(24, 31), "0001003000ATTF120003FOID009123\x1e");
    EXPECT_EQ(out.size(), 187u);

    rec.RemoveField("ATTF");
    EXPECT_EQ(rec.FindField("ATTF"), nullptr);
    s57::CMemorySink again;
    rec.Write(again);
    // The layout is computed anew on each write: sizes 3 and 9 and positions 0 and 3 fit one
    // digit, so entries shrink to 6 characters, the base to 24 + 13 = 37 and the total to 49.
    EXPECT_EQ(std::string(again.GetBytes().begin(), again.GetBytes().begin() + 24), "00049 D     00037   1104");

    s57::CFileRecord big(std::make_unique<s57::CFileField>(d::k0001), 1, 1);
    auto text = std::make_unique<s57::CFileField>(d::kATTF);
    text->SetWord(0, 0, 1);
    text->SetString(0, 1, std::string(100000, 'b'));
    big.AddField(std::move(text));
    s57::CMemorySink bigSink;
    big.Write(bigSink);
    // The total, 47 + 3 + 100004 = 100054, does not fit the five digits of the record length,
    // which is then written as zeros.
    EXPECT_EQ(std::string(bigSink.GetBytes().begin(), bigSink.GetBytes().begin() + 5), "00000");
    EXPECT_EQ(std::string(bigSink.GetBytes().begin() + 12, bigSink.GetBytes().begin() + 17), "00047") << "sizes 6 and 1: base 24 + 1 + 2 x 11";

    s57::CFileRecord copy(std::make_unique<s57::CFileField>(d::k0001), 5, 5);
    // CopyFrom brings over the fields with their values, while the minimums given to the
    // constructor stay: five digits are used though one would do.
    copy.CopyFrom(rec);
    s57::CMemorySink copySink;
    copy.Write(copySink);
    EXPECT_EQ(std::string(copySink.GetBytes().begin() + 20, copySink.GetBytes().begin() + 24), "5504")
        << "the copy keeps its own minimum sizes";
    EXPECT_EQ(copy.FindField("0001")->GetWord(0, 0), 7u);
}

// Fields are found by their whole tag: a shorter or longer tag, or one that
// differs in one character, finds none; fields of one tag under two
// definitions (8-bit and two-byte NATF) both answer to it.
TEST(FileRecord, FieldsAreFoundByTheirWholeTag)
{
    s57::CFileRecord rec(std::make_unique<s57::CFileField>(d::k0001), 1, 1);
    rec.AddField(std::make_unique<s57::CFileField>(d::kFRID));
    rec.AddField(std::make_unique<s57::CFileField>(d::kNATF2));
    const struct {
        const char* tag;
        const s57::SFieldDefinition* found;
    } cases[] = {
        {"0001", &d::k0001}, {"FRID", &d::kFRID}, {"NATF", &d::kNATF2}, {"FRI", nullptr}, {"FRIDS", nullptr},
        {"", nullptr},        {"FRIE", nullptr},    {"ERID", nullptr},    {"VRID", nullptr},
    };
    for (const auto& c : cases) {
        const s57::CFileField* f = rec.FindField(c.tag);
        // Comparing definition addresses tells kNATF from kNATF2, which a comparison of tags could
        // not.
        EXPECT_EQ(f ? &f->GetDefinition() : nullptr, c.found) << c.tag;
    }
    s57::CFileRecord plain(std::make_unique<s57::CFileField>(d::kNATF), 1, 1);
    ASSERT_NE(plain.FindField("NATF"), nullptr);
    EXPECT_EQ(&plain.FindField("NATF")->GetDefinition(), &d::kNATF);
    // Removing a tag that no field has is a quiet no-op, and a near match must not take FRID away.
    rec.RemoveField("FRI");
    rec.RemoveField("FRIDX");
    EXPECT_NE(rec.FindField("FRID"), nullptr) << "no field has a tag of another length";
    rec.RemoveField("FRID");
    EXPECT_EQ(rec.FindField("FRID"), nullptr);
    EXPECT_NE(rec.FindField("NATF"), nullptr);
}

} // namespace
