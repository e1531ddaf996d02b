/*
 * Checks the reading of ISO 8211 records from byte images built in memory. A descriptive record
 * (DDR) says how fields are laid out, and a data record holds the values and is read with the
 * DDR's help. Tests therefore build both images, call CreateDataDescriptions on the DDR, and only
 * then ask the data record for subfields. The reading calls mostly answer with a status number,
 * where 9 means a valid value and 8 an empty one, while lower numbers say why nothing was read.
 * The images must outlive the records made over them.
 */
#include "RecordBuilder.h"

#include <iso8211/DataRecord.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace iso8211test;

namespace {

// A small S-57-like DDR: record identifier, a fixed repeating field, a
// variable repeating field and a non-repeating field.
Bytes SampleDdr(SLeader leader = {}, const std::string& attfFormats = "(b12,A)")
{
    // The literal is cut after \x1f because a hex escape takes in all hex digits that follow, and
    // the next tag starts with some. After the nine control characters come pairs of parent and
    // child tags: 0001 with DSID and FRID, then FRID with ATTF and SG2D.
    Bytes fcf = B("0000;&   \x1f" "0001DSID" "0001FRID" "FRIDATTF" "FRIDSG2D\x1e");
    return BuildRecord(leader, {
                                   {"0000", fcf},
                                   {"0001", Description("0500;&   ", "ISO/IEC 8211 Record Identifier", "", "(b12)")},
                                   {"FRID", Description("1600;&   ", "Feature record identifier field",
                                                        "RCNM!RCID!PRIM!GRUP!OBJL!RVER!RUIN",
                                                        "(b11,b14,2b11,2b12,b11)")},
                                   {"ATTF", Description("2600;&   ", "Feature record attribute field", "*ATTL!ATVL",
                                                        attfFormats)},
                                   {"SG2D", Description("2500;&   ", "2-D coordinate field", "*YCOO!XCOO", "(2b24)")},
                                   {"0003", Description("0000;&   ", "ignored", "", "")},
                               });
}

// Builds a data record that fits SampleDdr. With zeroLength the leader states the length as
// "00000", which leaves the reader to work it out.
Bytes SampleData(bool zeroLength = false)
{
    SLeader d;
    d.level = ' ';
    d.id = 'D';
    d.ice = ' ';
    d.fcl = "  ";
    d.zeroLength = zeroLength;
    // The bytes follow the formats of FRID: one for RCNM, four for RCID, one each for PRIM and
    // GRUP, then 42 and 0 for OBJL, low byte first. RVER, RUIN and the field terminator end the 13
    // bytes.
    Bytes frid = {100, 1, 0, 0, 0, 1, 2, 42, 0, 1, 0, 1, 0x1e};
    // Three groups of a two-byte code and a text closed by 0x1f: 116 "Name", 75 with an empty
    // text, and 187 "3". The field terminator 0x1e follows the last unit terminator.
    Bytes attf = {116, 0};
    Append(attf, B("Name\x1f"));
    Append(attf, {75, 0, 0x1f});
    Append(attf, {187, 0});
    Append(attf, B("3\x1f\x1e"));
    // Two groups of two four-byte numbers. Byte 0 starts YCOO of group 0, and byte 12 starts XCOO
    // of group 1, as 1 x 8 + 4 = 12.
    Bytes sg2d(16, 0);
    sg2d[0] = 7;
    sg2d[12] = 9;
    sg2d.push_back(0x1e);
    return BuildRecord(d, {{"0001", {5, 0, 0x1e}}, {"FRID", frid}, {"ATTF", attf}, {"SG2D", sg2d}});
}

// Keeps the images together with the records read from them. Members are initialised in the order
// of their declaration, so the byte vectors must stay above the records that point into them, and
// ddr above data.
struct SParsed {
    Bytes ddrBytes;
    Bytes dataBytes;
    iso8211::CDataDescriptiveRecord ddr;
    iso8211::CDataRecord data;
    SParsed(Bytes d, Bytes r)
        : ddrBytes(std::move(d)), dataBytes(std::move(r)), ddr(ddrBytes.data(), ddrBytes.size()),
          data(dataBytes.data(), dataBytes.size(), ddr)
    {
    }
};

// Both images hold the same fields and differ only in the stated length, so the length computed
// from the directory must equal the stated one.
TEST(Iso8211Record, AcceptanceAndLengthFromTheDirectory)
{
    const Bytes measured = SampleData(true);
    const Bytes stated = SampleData(false);
    iso8211::CRecord a(measured.data(), measured.size());
    iso8211::CRecord b(stated.data(), stated.size());
    ASSERT_TRUE(a.IsValid());
    uint32_t la = 0, lb = 0;
    ASSERT_TRUE(a.GetRecordLength(la));
    ASSERT_TRUE(b.GetRecordLength(lb));
    EXPECT_EQ(la, measured.size()) << "\"00000\": base address + position + length of the last entry";
    EXPECT_EQ(la, lb);

    // Each row changes one byte of a good image, or cuts the image to keep bytes. Offsets 0 to 4
    // are the record length digits and offset 6 is the leader identifier. Writing '0' at offset 0
    // changes nothing, as the length already begins with a zero.
    struct Row {
        size_t offset;
        uint8_t byte;
        size_t keep;
        bool accepted;
        const char* why;
    } rows[] = {
        {0, '0', stated.size(), true, "unchanged"},
        {4, '^', stated.size(), false, "length ending in ^"},
        {4, 'B', stated.size(), false, "length ending in B"},
        {6, 'R', stated.size(), false, "leader identifier neither L nor D"},
        {2, 'x', stated.size(), false, "length digits do not parse"},
        {0, '0', stated.size() - 1, false, "record longer than the image"},
        {0, '0', 23, false, "fewer than 24 bytes"},
    };
    for (const Row& r : rows) {
        Bytes copy(stated.begin(), stated.begin() + r.keep);
        if (r.offset < copy.size())
            copy[r.offset] = r.byte;
        iso8211::CRecord rec(copy.data(), copy.size());
        EXPECT_EQ(rec.IsValid(), r.accepted) << r.why;
        uint32_t n = 0;
        if (!r.accepted) {
            // A refused record must still answer calls, with false or 0, and not read its bytes.
            EXPECT_FALSE(rec.GetDirectoryEntryCount(n)) << r.why;
            EXPECT_EQ(rec.GetInlineCodeExtensionIndicator(), 0) << r.why;
        }
    }
    // The 24 bytes of the leader are enough to recognise a DDR. The temporary image lives until
    // the end of the full expression, so its pointer is valid during the call.
    EXPECT_TRUE(iso8211::CRecord::IsDDR(SampleDdr().data(), 24));
    EXPECT_FALSE(iso8211::CRecord::IsDDR(stated.data(), stated.size()));
    EXPECT_FALSE(iso8211::CRecord::IsDDR(SampleDdr().data(), 23));
}

// SG2D is the last field of the image: 16 value bytes and a terminator make its 17 bytes.
TEST(Iso8211Record, DirectoryEntriesByIndexAndByTag)
{
    const Bytes r = SampleData();
    iso8211::CRecord rec(r.data(), r.size());
    uint32_t count = 0, pos = 0, len = 0;
    ASSERT_TRUE(rec.GetDirectoryEntryCount(count));
    EXPECT_EQ(count, 4u);
    std::string tag;
    ASSERT_TRUE(rec.GetDirectoryEntry(tag, pos, len, 2));
    EXPECT_EQ(tag, "ATTF");
    EXPECT_FALSE(rec.GetDirectoryEntry(tag, pos, len, 4));
    ASSERT_TRUE(rec.FindDirectoryEntry(pos, len, "SG2D", 0));
    EXPECT_EQ(len, 17u);
    EXPECT_FALSE(rec.FindDirectoryEntry(pos, len, "SG2D", 1));
    // A prefix does not match: a tag must have the size that the leader gives for tags.
    EXPECT_FALSE(rec.FindDirectoryEntry(pos, len, "SG2", 0)) << "tag of the wrong size";
    ASSERT_TRUE(rec.CountDirectoryEntries(count, "ATTF"));
    EXPECT_EQ(count, 1u);
    // pos and len still describe SG2D, which relies on the failed lookups above leaving them
    // alone. As that field ends the image, asking for one byte more must give null.
    const uint8_t* p = rec.GetFieldPointer(pos, len);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[len - 1], 0x1e);
    EXPECT_EQ(rec.GetFieldPointer(pos, len + 1), nullptr) << "one byte past the image";
}

// The directory listed in one walk answers as FindDirectoryEntry does for
// every entry, repeated tags and an entry whose numbers do not read
// included; too little room, or tags of another size, list nothing.
TEST(Iso8211Record, ListedDirectoryTagsAnswerAsFindDirectoryEntry)
{
    SLeader d;
    d.level = ' ';
    d.id = 'D';
    d.ice = ' ';
    d.fcl = "  ";
    const std::vector<std::pair<std::string, Bytes>> fields = {
        {"0001", {5, 0, 0x1e}}, {"ATTF", {1, 0, 0x1f, 0x1e}}, {"SG2D", Bytes(9, 1)}, {"ATTF", {2, 0, 0x1e}}};
    Bytes r = BuildRecord(d, fields);
    Bytes damaged = r;
    // Skips the 24-byte leader, two entries of 11 bytes and the 4-character tag, then one digit
    // more: byte 51 lies inside the length of entry 2.
    damaged[24 + 2 * 11 + 4 + 1] = 'x'; // the SG2D entry's length (entries of 4 + 3 + 4 bytes)
    d.sizeTag = 3;
    const Bytes shortTags = BuildRecord(d, {{"001", {5, 0, 0x1e}}, {"ATF", {1, 0, 0x1e}}});
    for (const Bytes* image : {&r, &damaged}) {
        iso8211::CRecord rec(image->data(), image->size());
        ASSERT_TRUE(rec.IsValid());
        // The count starts at 99 so that the later zeros are seen to have been written by the
        // call, including when it fails.
        iso8211::CRecord::SDirectoryTag tags[8];
        size_t count = 99;
        ASSERT_TRUE(rec.ListDirectoryTags(tags, 8, count));
        ASSERT_EQ(count, fields.size());
        std::vector<std::string> seen;
        for (size_t i = 0; i < count; ++i) {
            // The listed tag is kept as its four raw characters, so it is read back as bytes and
            // does not depend on byte order.
            const std::string tag(reinterpret_cast<const char*>(&tags[i].tag), 4);
            EXPECT_EQ(tag, fields[i].first);
            // Counts equal tags met so far. The second ATTF, at index 3, gets occurrence 1, which
            // is what FindDirectoryEntry needs to reach it.
            const auto occurrence = uint32_t(std::count(seen.begin(), seen.end(), tag));
            seen.push_back(tag);
            uint32_t pos = 0, len = 0, foundPos = 0, foundLen = 0;
            const bool listed = rec.ListedDirectoryEntry(tags[i], pos, len);
            EXPECT_EQ(listed, rec.FindDirectoryEntry(foundPos, foundLen, tag, occurrence)) << i;
            // In the damaged image entry 2 stays in the list, since its tag can be read, but
            // asking for its position and length fails. The entries around it are still answered.
            EXPECT_EQ(listed, image == &r || i != 2) << i;
            if (listed) {
                EXPECT_EQ(pos, foundPos) << i;
                EXPECT_EQ(len, foundLen) << i;
                EXPECT_EQ(len, fields[i].second.size()) << i;
            }
        }
        EXPECT_FALSE(rec.ListDirectoryTags(tags, 3, count)) << "more entries than room";
        EXPECT_EQ(count, 0u);
    }
    iso8211::CRecord rec(shortTags.data(), shortTags.size());
    ASSERT_TRUE(rec.IsValid());
    iso8211::CRecord::SDirectoryTag tags[8];
    size_t count = 99;
    EXPECT_FALSE(rec.ListDirectoryTags(tags, 8, count)) << "three-character tags";
    EXPECT_EQ(count, 0u);
}

// Fields found by tag and occurrence, counted and found by place, in records
// whose directory is listed when read (up to 32 entries) and in one too long
// for the list (walked at each lookup): the same answers. Field i is i + 2
// bytes long; every third field is another ATTF.
TEST(Iso8211Record, FieldsAreFoundByTagWhateverTheDirectorySize)
{
    // 32 and 33 fields stand on either side of the limit for a listed directory, and 4 and 40 well
    // to each side of it.
    for (const size_t fieldCount : {4u, 32u, 33u, 40u}) {
        SLeader d;
        d.level = ' ';
        d.id = 'D';
        d.ice = ' ';
        d.fcl = "  ";
        std::vector<std::pair<std::string, Bytes>> fields;
        for (size_t i = 0; i < fieldCount; ++i) {
            char tag[16];
            std::snprintf(tag, sizeof tag, "F%03u", unsigned(i % 1000));
            // Value bytes repeat the field's index, so fields 30 and 31 are filled with 0x1e and
            // 0x1f. Their extent has to come from the directory; a scan for terminators would end
            // them early.
            fields.emplace_back(i % 3 == 1 ? std::string("ATTF") : std::string(tag), Bytes(i + 1, uint8_t(i)));
            fields.back().second.push_back(0x1e);
        }
        const Bytes image = BuildRecord(d, fields);
        const iso8211::CRecord rec(image.data(), image.size());
        ASSERT_TRUE(rec.IsValid()) << fieldCount;
        uint32_t position = 0, seenAttf = 0;
        for (size_t i = 0; i < fieldCount; ++i) {
            const std::string& tag = fields[i].first;
            // Occurrences count only fields with the same tag: with 40 fields ATTF stands at 1, 4,
            // 7 and so on up to 37, so the last one is occurrence 12.
            const uint32_t occurrence = tag == "ATTF" ? seenAttf++ : 0;
            uint32_t pos = 99, len = 99;
            ASSERT_TRUE(rec.FindDirectoryEntry(pos, len, tag, occurrence)) << fieldCount << " " << i;
            // Fields lie one behind another, so each position is the sum of the lengths before it:
            // field 2 starts at 2 + 3 = 5.
            EXPECT_EQ(pos, position) << fieldCount << " " << i;
            EXPECT_EQ(len, i + 2) << fieldCount << " " << i;
            std::string placeTag;
            ASSERT_TRUE(rec.GetDirectoryEntry(placeTag, pos, len, uint32_t(i))) << fieldCount << " " << i;
            EXPECT_EQ(placeTag, tag);
            EXPECT_EQ(pos, position);
            EXPECT_EQ(len, i + 2);
            position += len;
        }
        uint32_t pos = 0, len = 0, count = 99;
        // After the loop seenAttf is the number of ATTF fields, and so one past the last valid
        // occurrence.
        EXPECT_FALSE(rec.FindDirectoryEntry(pos, len, "ATTF", seenAttf)) << fieldCount;
        EXPECT_FALSE(rec.FindDirectoryEntry(pos, len, "F001", 0)) << fieldCount << ": an ATTF's place";
        EXPECT_FALSE(rec.FindDirectoryEntry(pos, len, "F00", 0)) << fieldCount << ": tag of the wrong size";
        std::string placeTag;
        EXPECT_FALSE(rec.GetDirectoryEntry(placeTag, pos, len, uint32_t(fieldCount))) << fieldCount;
        ASSERT_TRUE(rec.CountDirectoryEntries(count, "ATTF")) << fieldCount;
        EXPECT_EQ(count, seenAttf) << fieldCount;
        ASSERT_TRUE(rec.CountDirectoryEntries(count, "F000")) << fieldCount;
        EXPECT_EQ(count, 1u) << fieldCount;
        // Counting a tag of the wrong size succeeds with 0, whereas looking up such a tag fails.
        ASSERT_TRUE(rec.CountDirectoryEntries(count, "F0000")) << fieldCount;
        EXPECT_EQ(count, 0u) << fieldCount;
    }
}

// Follows a DDR from its control field to the field descriptions. The tag tree needs only the
// pairs in the control field, so DSID appears there although no description for it exists.
TEST(Iso8211Ddr, ControlFieldTagTreeAndPassedOverTags)
{
    const Bytes level3 = SampleDdr();
    iso8211::CDataDescriptiveRecord ddr(level3.data(), level3.size());
    ASSERT_TRUE(ddr.CreateDataDescriptions());
    ASSERT_NE(ddr.GetFieldControlField(), nullptr);
    EXPECT_EQ(ddr.GetFieldControlField()->GetFieldControls(), "0000;&   ");
    const iso8211::CTagTree* tree = ddr.GetFieldControlField()->GetTagTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetRoot().GetTag(), "0001");
    ASSERT_EQ(tree->GetRoot().GetChildren().size(), 2u) << "DSID and FRID hang under the root";
    // Children keep the order of the pairs, so FRID comes second, after DSID.
    const auto& frid = *tree->GetRoot().GetChildren()[1];
    EXPECT_EQ(frid.GetTag(), "FRID");
    ASSERT_EQ(frid.GetChildren().size(), 2u);
    EXPECT_EQ(frid.GetChildren()[1]->GetTag(), "SG2D");
    EXPECT_EQ(frid.GetChildren()[1]->GetParent(), &frid);

    EXPECT_EQ(ddr.GetFieldDescriptionCount(), 4u) << "0001, FRID, ATTF, SG2D; 0003 passed over";
    EXPECT_NE(ddr.FindField("0001"), nullptr);
    EXPECT_EQ(ddr.FindField("0003"), nullptr);
    // Asked twice on purpose, because the second answer may come from a remembered miss and must
    // still be null.
    EXPECT_EQ(ddr.FindField("0003"), nullptr) << "cached none";

    SLeader two;
    two.level = '2';
    const Bytes level2 = SampleDdr(two);
    iso8211::CDataDescriptiveRecord ddr2(level2.data(), level2.size());
    ASSERT_TRUE(ddr2.CreateDataDescriptions());
    EXPECT_EQ(ddr2.GetFieldControlField()->GetTagTree(), nullptr) << "no tree below level 3";

    // The field control length must suit the interchange level: level 1 takes 00 and 03 but not
    // 09, and level 2 takes 06 but not 03. Levels 0 and 4 are refused with 09.
    struct Row {
        char level;
        const char* fcl;
        bool ok;
    } rows[] = {{'1', "00", true}, {'1', "03", true}, {'1', "09", false}, {'2', "06", true},
                {'2', "03", false}, {'4', "09", false}, {'0', "09", false}};
    for (const Row& r : rows) {
        SLeader l;
        l.level = r.level;
        l.fcl = r.fcl;
        const Bytes b = SampleDdr(l);
        iso8211::CDataDescriptiveRecord d(b.data(), b.size());
        EXPECT_EQ(d.CreateDataDescriptions(), r.ok) << r.level << " " << r.fcl;
    }
}

// A width of 0 stands for a value of variable length. The first table checks how repeat counts
// unfold, the second how one format gives a width and a kind.
TEST(Iso8211Ddr, FormatControlsGiveWidthsAndKinds)
{
    struct Row {
        const char* formats;
        std::vector<uint32_t> widths;
    } rows[] = {
        {"(b11,b14,2b11,3A,2A(8),R(4),b11,2A,b11,b12,A)", {1, 4, 1, 1, 0, 0, 0, 8, 8, 4, 1, 0, 0, 1, 2, 0}},
        {"(B(40),4b11)", {5, 1, 1, 1, 1}},
        {"b11,2b12", {1, 2, 2}},
        {"(3b24)", {4, 4, 4}},
        {"(A(3),0b11,,12,I(5))", {3, 5}},
        {"(2(b11,A))", {1, 0, 1, 0}},
        {"", {}},
    };
    for (const Row& r : rows) {
        std::string f = r.formats;
        // SplitFormatControls gets its list in parentheses, so they are added where the row has
        // none; an empty text is passed on as it is.
        if (!f.empty() && f[0] != '(')
            f = "(" + f + ")";
        const auto list = iso8211::CDataDescriptiveField::SplitFormatControls(f);
        std::vector<uint32_t> widths;
        for (size_t i = 0; i < list.size(); ++i)
            widths.push_back(iso8211::CDataDescriptiveSubfield(list[i], uint32_t(i), false).GetWidth());
        EXPECT_EQ(widths, r.widths) << r.formats;
    }
    // b and B differ in byte order, giving kinds 1 and 2 for the same four bytes. In a two-byte
    // field A(8) is 4 wide, as its width counts characters. Unknown letters give kind 6, and a
    // size that is not a number in closed parentheses counts as variable.
    struct Kind {
        const char* format;
        bool twoByte;
        uint32_t width;
        int kind;
    } kinds[] = {
        {"A", false, 0, 3},     {"A", true, 0, 4},      {"A(8)", true, 4, 4}, {"B", false, 0, 0},
        {"B(64)", false, 8, 0}, {"B24", false, 4, 2},   {"b14", false, 4, 1}, {"X(3)", false, 3, 5},
        {"I(5)", false, 5, 3},  {"Z(4)", false, 0, 6},  {"A(*)", false, 0, 3}, {"A(12", false, 0, 3},
    };
    for (const Kind& k : kinds) {
        iso8211::CDataDescriptiveSubfield s(k.format, 0, k.twoByte);
        EXPECT_EQ(s.GetWidth(), k.width) << k.format;
        EXPECT_EQ(s.GetKind(), k.kind) << k.format;
    }
}

// The first two control characters are the structure and type codes, and the last three the escape
// sequence. Two-byte text needs both an escape beginning with % and the extension indicator E;
// either one alone is not enough.
TEST(Iso8211Ddr, FieldDescriptionRules)
{
    struct Row {
        const char* controls;
        const char* descriptor;
        const char* formats;
        char ice;
        bool read;
        size_t subfields;
        bool repeating;
        bool twoByte;
        const char* why;
    } rows[] = {
        {"2600;&-A ", "*ATTL!ATVL", "(b12,A)", 'E', true, 2, true, false, "escape - is not two-byte"},
        {"2600;&%/A", "*ATTL!ATVL", "(b12,A)", 'E', true, 2, true, true, "E and % make it two-byte"},
        {"2600;&%/A", "*ATTL!ATVL", "(b12,A)", ' ', true, 2, true, false, "% without E"},
        {"2600;&   ", "*ATTL!ATVL", "(b12,A)", 'E', true, 2, true, false, "blank escape"},
        {"2500;&   ", "*STPT!CTPT!ENPT*YCOO!XCOO", "(2b24)", ' ', true, 6, true, false, "arc field"},
        {"1600;&   ", "A!B!C", "(b11,b11)", ' ', true, 0, false, false, "three names, two formats"},
        {"1600;&   ", "A!B", "b11,b12", ' ', true, 2, false, false, "formats without parentheses"},
        {"1600;&   ", "A!B", "(b1,b12)", ' ', false, 0, false, false, "binary format of two characters"},
        {"1600;&   ", "A!B", "(B2,b12)", ' ', false, 0, false, false, "B format of two characters"},
        {"1800;&   ", "A", "(b11)", ' ', false, 0, false, false, "type code 8"},
        {"4600;&   ", "A", "(b11)", ' ', false, 0, false, false, "structure code 4"},
    };
    for (const Row& r : rows) {
        const Bytes b = Description(r.controls, "field", r.descriptor, r.formats);
        iso8211::CDataDescriptiveField f;
        EXPECT_EQ(f.Read(b.data(), uint32_t(b.size()), 9, r.ice), r.read) << r.why;
        if (!r.read)
            continue;
        EXPECT_EQ(f.GetSubfieldCount(), r.subfields) << r.why;
        EXPECT_EQ(f.IsRepeating(), r.repeating) << r.why;
        EXPECT_EQ(f.IsTwoByte(), r.twoByte) << r.why;
        EXPECT_EQ(f.GetName(), L"field");
    }
    // A descriptor with two label lists is a table: three points by two coordinates give six
    // subfields, although the format list names only two numbers. Each name joins the first two
    // letters of the point with a coordinate letter and C, as in STYC and STXC.
    const Bytes arc = Description("2500;&   ", "arc", "*STPT!CTPT!ENPT*YCOO!XCOO", "(2b24)");
    iso8211::CDataDescriptiveField f;
    ASSERT_TRUE(f.Read(arc.data(), uint32_t(arc.size()), 9, ' '));
    const char* names[] = {"STYC", "STXC", "CTYC", "CTXC", "ENYC", "ENXC"};
    for (uint32_t i = 0; i < 6; ++i) {
        uint32_t index = 99;
        ASSERT_TRUE(f.GetSubfieldIndex(index, names[i])) << names[i];
        EXPECT_EQ(index, i);
        EXPECT_EQ(f.FindSubfield(names[i])->GetWidth(), 4u);
    }
    EXPECT_EQ(f.GetArrayDescriptor(), "*STPT!CTPT!ENPT*YCOO!XCOO") << "stored descriptor unchanged";
    // YCOO is now only part of the table's labels and no subfield of its own, so its kind is 6,
    // unreadable.
    EXPECT_EQ(f.GetSubfieldKind("YCOO"), 6);
}

TEST(Iso8211Ddr, SubfieldNamesShortLongRepeatedAndPrefixes)
{
    // A repeated name stands for its last subfield; every subfield stays in
    // the walk by index, each with its own format.
    const Bytes b = Description("1600;&   ", "field", "ATTL!LONGERNAME!A!AB!ATTL!EIGHTCHR",
                                "(b11,b12,A(3),A,b14,R(2))");
    iso8211::CDataDescriptiveField f;
    ASSERT_TRUE(f.Read(b.data(), uint32_t(b.size()), 9, ' '));
    // The near misses check that whole names are compared: ATT is a prefix of ATTL, ATTLX extends
    // it, and LONGERNAMF differs from LONGERNAME only in the tenth letter.
    const struct {
        const char* name;
        bool found;
        uint32_t index;
        int kind;
    } rows[] = {
        {"ATTL", true, 4, iso8211::kKindBinaryLsbFirst}, {"LONGERNAME", true, 1, iso8211::kKindBinaryLsbFirst},
        {"A", true, 2, iso8211::kKindText},              {"AB", true, 3, iso8211::kKindText},
        {"EIGHTCHR", true, 5, iso8211::kKindText},       {"ATT", false, 0, iso8211::kKindUnreadable},
        {"ATTLX", false, 0, iso8211::kKindUnreadable},   {"LONGERNAMF", false, 0, iso8211::kKindUnreadable},
        {"", false, 0, iso8211::kKindUnreadable},
    };
    for (const auto& r : rows) {
        uint32_t index = 99;
        EXPECT_EQ(f.GetSubfieldIndex(index, r.name), r.found) << r.name;
        if (r.found) {
            EXPECT_EQ(index, r.index) << r.name;
        }
        EXPECT_EQ(f.GetSubfieldKind(r.name), r.kind) << r.name;
    }
    // The walk by index still shows both ATTL subfields, b11 at 0 and b14 at 4, while the lookup
    // by name gives only the later one.
    const auto& inOrder = f.GetSubfieldsInOrder();
    ASSERT_EQ(inOrder.size(), 6u);
    const char* formats[] = {"b11", "b12", "A(3)", "A", "b14", "R(2)"};
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(inOrder[i]->GetIndex(), i);
        EXPECT_EQ(inOrder[i]->GetFormat(), formats[i]);
    }
}

// One bad description must not cost the others: building the descriptions still succeeds, the ATTF
// field is missing from them, and reading it gives status 0, as for a field never described.
TEST(Iso8211Ddr, MalformedFormatIsReportedNotThrown)
{
    const Bytes ddrBytes = SampleDdr({}, "(b1,A)");
    iso8211::CDataDescriptiveRecord ddr(ddrBytes.data(), ddrBytes.size());
    bool ok = false;
    // The assignment stands inside the macro so that the result is kept while an exception would
    // be reported as a failure.
    EXPECT_NO_THROW(ok = ddr.CreateDataDescriptions());
    EXPECT_TRUE(ok);
    EXPECT_EQ(ddr.FindField("ATTF"), nullptr) << "the bad description is left out";
    const Bytes data = SampleData();
    iso8211::CDataRecord rec(data.data(), data.size(), ddr);
    const uint8_t* p = nullptr;
    uint32_t len = 0, count = 0;
    int kind = -1;
    EXPECT_EQ(rec.GetSubfieldData(p, len, kind, "ATTF", 0, "ATTL", 0), 0);
    EXPECT_EQ(rec.GetGroupCount(count, "ATTF", 0), 0);
}

// Takes one record through the statuses of a subfield read: 9 valid, 8 empty, 4 a group index in a
// non-repeating field, 3 beyond the last group, 2 no such occurrence, 1 unknown subfield and 0 no
// description.
TEST(Iso8211DataRecord, SubfieldsGroupsAndStatuses)
{
    SParsed s(SampleDdr(), SampleData());
    ASSERT_TRUE(s.ddr.CreateDataDescriptions());
    ASSERT_TRUE(s.data.IsValid());
    std::string tag;
    EXPECT_EQ(s.data.GetLevelOneTag(tag), 9);
    EXPECT_EQ(tag, "FRID");

    struct Row {
        const char* tag;
        uint32_t occurrence;
        const char* subfield;
        uint32_t group;
        int status;
        uint32_t length;
        std::string bytes; // the value's first bytes
        // The text literals become strings that end at their first zero byte, so "\x2a\x00" stands
        // for one byte; the length column covers the rest of the value.
        const char* why;
    } rows[] = {
        {"FRID", 0, "OBJL", 0, 9, 2, "\x2a\x00", "fixed value"},
        {"FRID", 0, "OBJL", 1, 4, 0, "", "group 1 of a non-repeating field"},
        {"ATTF", 0, "ATVL", 0, 9, 4, "Name", "variable value"},
        {"ATTF", 0, "ATVL", 1, 8, 0, "", "empty variable value"},
        {"ATTF", 0, "ATTL", 2, 9, 2, "\xbb\x00", "third group's code"},
        {"ATTF", 0, "ATVL", 2, 9, 1, "3", "last value before the field terminator"},
        {"ATTF", 0, "ATTL", 3, 3, 0, "", "beyond the last group"},
        {"ATTF", 0, "NONE", 0, 1, 0, "", "unknown subfield"},
        {"ATTF", 1, "ATTL", 0, 2, 0, "", "no second occurrence"},
        {"VRID", 0, "RCNM", 0, 0, 0, "", "no description"},
        {"SG2D", 0, "XCOO", 1, 9, 4, "\x09\x00", "fixed repeating, by arithmetic"},
        {"SG2D", 0, "XCOO", 2, 3, 0, "", "fixed repeating beyond the field"},
    };
    for (const Row& r : rows) {
        const uint8_t* p = nullptr;
        uint32_t len = 99;
        int kind = -1;
        const int st = s.data.GetSubfieldData(p, len, kind, r.tag, r.occurrence, r.subfield, r.group);
        EXPECT_EQ(st, r.status) << r.why;
        if (st == 9 || st == 8) {
            EXPECT_EQ(len, r.length) << r.why;
            EXPECT_EQ(std::memcmp(p, r.bytes.data(), r.bytes.size()), 0) << r.why;
        }
        // A cursor found once answers every group as the reads by name do.
        const iso8211::CDataRecord::CSubfieldCursor cursor(s.data, r.tag, r.occurrence, r.subfield);
        for (uint32_t g = 0; g < 4; ++g) {
            const uint8_t* byName = nullptr;
            const uint8_t* byCursor = nullptr;
            // Both lengths start alike, and so do both kinds, so the comparisons also hold where
            // neither call writes an answer.
            uint32_t nameLength = 77, cursorLength = 77;
            int nameKind = -1, cursorKind = -1;
            EXPECT_EQ(cursor.Get(byCursor, cursorLength, cursorKind, g),
                      s.data.GetSubfieldData(byName, nameLength, nameKind, r.tag, r.occurrence, r.subfield, g))
                << r.why << " group " << g;
            EXPECT_EQ(byCursor, byName) << r.why << " group " << g;
            EXPECT_EQ(cursorLength, nameLength) << r.why << " group " << g;
            EXPECT_EQ(cursorKind, nameKind) << r.why << " group " << g;
        }
        uint32_t cursorLength = 0;
        int cursorKind = -1;
        const uint8_t* q = nullptr;
        EXPECT_EQ(cursor.Get(q, cursorLength, cursorKind, r.group), r.status) << r.why;
    }
    const iso8211::CDataRecord::CSubfieldCursor none;
    const uint8_t* q = nullptr;
    uint32_t qLength = 5;
    int qKind = 5;
    EXPECT_EQ(none.Get(q, qLength, qKind, 0), 0) << "a cursor made empty finds no description";
    EXPECT_EQ(qKind, 5) << "and leaves the answers as they were";
    uint32_t n = 0;
    EXPECT_EQ(s.data.GetGroupCount(n, "ATTF", 0), 9);
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(s.data.GetGroupCount(n, "SG2D", 0), 9);
    EXPECT_EQ(n, 2u) << "17 bytes of 8-byte groups";
    EXPECT_EQ(s.data.GetGroupCount(n, "FRID", 0), 9);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(s.data.GetFieldCount(n, "ATTF"), 9);
    EXPECT_EQ(n, 1u);

    // The iterator starts before the first group, so Next has to succeed before a value is read.
    iso8211::CGroupIterator it(s.data, "ATTF", 0);
    std::vector<uint32_t> codes;
    while (it.Next()) {
        const uint8_t* p = nullptr;
        uint32_t len = 0;
        int kind = 0;
        ASSERT_EQ(it.GetSubfieldData(p, len, kind, "ATTL"), 9);
        // Joins the two bytes with the low one first, as format b12 stores them.
        codes.push_back(p[0] | p[1] << 8);
    }
    EXPECT_EQ(codes, (std::vector<uint32_t>{116, 75, 187}));
}

// The second group has its code 75 but then meets the field terminator at once, with no byte and
// no unit terminator for ATVL. Only the first group counts.
TEST(Iso8211DataRecord, IncompleteLastGroupIsNotCounted)
{
    SLeader d;
    d.id = 'D';
    Bytes attf = {116, 0};
    Append(attf, B("ab\x1f"));
    Append(attf, {75, 0, 0x1e});
    const Bytes data = BuildRecord(d, {{"0001", {5, 0, 0x1e}}, {"ATTF", attf}});
    SParsed s(SampleDdr(), data);
    ASSERT_TRUE(s.ddr.CreateDataDescriptions());
    uint32_t n = 0;
    EXPECT_EQ(s.data.GetGroupCount(n, "ATTF", 0), 9);
    EXPECT_EQ(n, 1u);
}

// Text reads change the caller's string only with status 9; for binary (5) and empty values (8)
// the old text stays.
TEST(Iso8211DataRecord, TextAndRealReaders)
{
    SParsed s(SampleDdr(), SampleData());
    ASSERT_TRUE(s.ddr.CreateDataDescriptions());
    std::wstring text = L"unchanged";
    EXPECT_EQ(s.data.GetSubfieldText(text, "FRID", 0, "OBJL", 0), 5) << "binary value is not text";
    EXPECT_EQ(text, L"unchanged");
    EXPECT_EQ(s.data.GetSubfieldText(text, "ATTF", 0, "ATVL", 1), 8);
    EXPECT_EQ(text, L"unchanged");
    EXPECT_EQ(s.data.GetSubfieldText(text, "ATTF", 0, "ATVL", 0), 9);
    EXPECT_EQ(text, L"Name");

    // Kinds 1 and 2 hold the same 8-byte real in opposite byte order, and any other size gives 5.
    // In text, leading blanks are allowed, but a leftover letter, an overflow such as 1e999 or
    // "nan" gives 6. The binary rows state the length 8, because a string made from the bare
    // literal would end at its first zero byte.
    struct Row {
        std::string bytes;
        int kind;
        int status;
        double value;
    } rows[] = {
        {"  12.5", 3, 9, 12.5}, {"12.5x", 3, 6, 0}, {"   ", 3, 8, 0},       {"-3e2", 3, 9, -300},
        {"1e999", 3, 6, 0},     {"nan", 3, 6, 0},   {"2.0", 1, 5, 0},       {std::string("\0\0\0\0\0\0\xf0\x3f", 8), 1, 9, 1.0},
        {std::string("\x3f\xf0\0\0\0\0\0\0", 8), 2, 9, 1.0},                {"abc", 0, 5, 0},
    };
    for (const Row& r : rows) {
        double v = -1;
        const int st = iso8211::CDataRecord::ConvertToReal(v, reinterpret_cast<const uint8_t*>(r.bytes.data()),
                                                           uint32_t(r.bytes.size()), r.kind);
        EXPECT_EQ(st, r.status) << r.bytes;
        // The value is compared only after success, so the test does not fix what a failed
        // conversion leaves in v.
        if (st == 9) {
            EXPECT_EQ(v, r.value) << r.bytes;
        }
    }
}

// The escape %/A in the field controls makes NATF two-byte, together with the extension indicator
// in the leader.
TEST(Iso8211DataRecord, TwoByteTextsAreCountedInCharacters)
{
    SLeader l;
    Bytes fcf = B("0000;&   \x1f" "0001NATF\x1e");
    const Bytes ddrBytes = BuildRecord(
        l, {{"0000", fcf},
            {"0001", Description("0500;&   ", "id", "", "(b12)")},
            {"NATF", Description("2600;&%/A", "national", "*ATTL!ATVL", "(b12,A)")}});
    SLeader d;
    d.id = 'D';
    // Codes are 0x012c = 300 and 0x012d = 301. Characters and terminators take two bytes each, low
    // byte first, so 0xac 0x20 is U+20AC. The second value ends at the field terminator without a
    // unit terminator and still counts as a group.
    Bytes natf = {0x2c, 0x01, 'H', 0, 0xe9, 0, 0x1f, 0, 0x2d, 0x01, 0xac, 0x20, 0x1e, 0};
    const Bytes data = BuildRecord(d, {{"0001", {5, 0, 0x1e}}, {"NATF", natf}});
    SParsed s(ddrBytes, data);
    ASSERT_TRUE(s.ddr.CreateDataDescriptions());
    ASSERT_TRUE(s.ddr.FindField("NATF")->IsTwoByte());
    const uint8_t* p = nullptr;
    uint32_t len = 0;
    int kind = 0;
    ASSERT_EQ(s.data.GetSubfieldData(p, len, kind, "NATF", 0, "ATVL", 0), 9);
    EXPECT_EQ(len, 2u) << "characters, not bytes";
    EXPECT_EQ(kind, 4);
    std::wstring t;
    EXPECT_EQ(s.data.GetSubfieldText(t, "NATF", 0, "ATVL", 0), 9);
    EXPECT_EQ(t, L"H\u00e9");
    EXPECT_EQ(s.data.GetSubfieldText(t, "NATF", 0, "ATVL", 1), 9);
    EXPECT_EQ(t, L"\u20ac");
    uint32_t n = 0;
    EXPECT_EQ(s.data.GetGroupCount(n, "NATF", 0), 9);
    EXPECT_EQ(n, 2u);
}

} // namespace
