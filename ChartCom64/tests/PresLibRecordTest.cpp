// The DAI reader of the presentation library: the field walk, the record
// kinds and their accessors, on small hand-made fields that show each rule
// (the rows name it), including damaged fields, which must read bounded.
#include "preslib/PresLibRecord.h"

#include "senc/ColourTokenTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace preslib_record_test {

using namespace std::string_literals;

// The fields the walk yields, as tag and data.
std::vector<std::pair<std::string, std::string>> WalkFields(const std::string& text)
{
    // Collects tag and data of each field in walk order, so a field that is split, lost or
    // invented shows as a difference in the compared list.
    std::vector<std::pair<std::string, std::string>> fields;
    // The walk gets the text as pointer and length, so the size passed here is the only end it can
    // go by; text must outlive it.
    s57::CPresLibWalk walk(text.data(), text.size());
    while (walk.Next())
        fields.emplace_back(std::string(walk.Field().tag),
                            std::string(walk.Field().data, static_cast<size_t>(walk.Field().length)));
    return fields;
}

// An ATTC field is a run of pairs: six characters of acronym, then the value up to the 0x1F that
// closes it. CATLMK17 with its terminator gives CATLMK and 17.
TEST(PresLibRecord, AttributeConditionsReadAsPairs)
{
    struct Row {
        std::string data;
        std::vector<std::pair<std::wstring, std::wstring>> pairs;
        const char* why;
    };
    // Some literals are split after \x1f because a hex escape takes in as many hex digits as
    // follow: "\x1fF" would be one escape, whereas "\x1fT" ends before the T. Joining the pieces
    // changes the data.
    const Row rows[] = {
        {"\x1f", {}, "an empty ATTC of length 1 holds no pair"},
        {"\r", {}, "the CR of an ATTC written without its terminator is no pair either"},
        {"CATLMK17\x1f" "FUNCTN33\x1f" "CONVIS1\x1f", {{L"CATLMK", L"17"}, {L"FUNCTN", L"33"}, {L"CONVIS", L"1"}},
         "three pairs"},
        {"ORIENT\x1fTRAFIC1\x1f", {{L"ORIENT", L""}, {L"TRAFIC", L"1"}}, "an empty value"},
        {"DRVAL1?\x1f" "DRVAL2?\x1f", {{L"DRVAL1", L"?"}, {L"DRVAL2", L"?"}}, "unknown values"},
        {"CATCOA6\x1f" "CONRAD", {{L"CATCOA", L"6"}}, "a second pair without terminator is not counted"},
        {"COLOUR1,3\x1f", {{L"COLOUR", L"1,3"}}, "a list value"},
    };
    // The size comes from the string, not from a search for a zero byte, so a row without a
    // closing 0x1F is read just as it stands.
    for (const Row& row : rows) {
        const s57::CPresLibRecord_ATTC attc(row.data.data(), static_cast<int32_t>(row.data.size()));
        std::vector<std::pair<std::wstring, std::wstring>> pairs;
        // Both strings start with a marker that no row contains, which makes it visible whether a
        // failing call wrote to them.
        std::wstring acronym = L"unset", value = L"unset";
        // GetAttribute returns false for the first index without a complete pair, and that ends
        // the loop. An empty value is still a pair: ORIENT followed directly by 0x1F returns true
        // with an empty string.
        for (size_t i = 0; attc.GetAttribute(i, acronym, value); ++i)
            pairs.emplace_back(acronym, value);
        EXPECT_EQ(pairs, row.pairs) << row.why;
        // Only rows without pairs can show this: there the very first call fails and must leave
        // the acronym alone. In the other rows it holds the last pair read.
        if (row.pairs.empty()) {
            EXPECT_EQ(acronym, L"unset") << row.why;
        }
    }
}

// A pair takes six bytes, one letter and a token of five, so the count is the length divided by
// six, rounded down: 12 bytes give 2 pairs, 7 give 1 and 5 give 0.
TEST(PresLibRecord, ColourReferencesReadAsLetterAndTokenIndex)
{
    struct Row {
        std::string data;
        std::vector<std::pair<wchar_t, std::wstring>> pairs;
        const char* why;
    };
    const Row rows[] = {
        {"ACHYLWBBKAJ1", {{L'A', L"CHYLW"}, {L'B', L"BKAJ1"}}, "two pairs without separators"},
        {"ACHMGDX", {{L'A', L"CHMGD"}}, "7 bytes hold one pair"},
        {"\\DEPCN", {{L'\\', L"DEPCN"}}, "the backslash is an ordinary letter"},
        {"ANOTOK", {{L'A', L"NOTOK"}}, "an unknown token"},
        {"ACHBL", {}, "5 bytes hold no pair"},
    };
    for (const Row& row : rows) {
        const s57::CPresLibRecord_xCRF crf(row.data.data(), static_cast<int32_t>(row.data.size()));
        s57::PresLibColourPairs pairs;
        crf.GetColourPairs(pairs);
        // A wrong count must stop the test here, since the loop below indexes both lists with the
        // same i.
        ASSERT_EQ(pairs.size(), row.pairs.size()) << row.why;
        for (size_t i = 0; i < pairs.size(); ++i) {
            EXPECT_EQ(pairs[i].first, row.pairs[i].first) << row.why;
            // The expected index is looked up by name, so the rows stay valid if the table is
            // reordered. The fixed numbers after the loop pin the table itself.
            EXPECT_EQ(pairs[i].second, s57::ColourTokenFromName(row.pairs[i].second)) << row.why;
        }
    }
    // The index is the colour token table's: -1 for a token it does not know.
    const std::string data = "ACHYLWBNOTOK";
    s57::PresLibColourPairs pairs;
    // The 12 bytes are A with CHYLW and B with NOTOK. The unknown token keeps its place in the
    // list, so the count stays 2.
    s57::CPresLibRecord_xCRF(data.data(), 12).GetColourPairs(pairs);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].second, 30);
    EXPECT_EQ(pairs[1].second, -1);
}

// After the name and the kind letters come numbers of five digits. In a symbol the third and
// fourth are width and height, the fifth and sixth the left and top edge. LIGHTS11 has 00232,
// 00705, 02130 and 01515, so its box runs from (2130, 1515) to (2362, 2220); the first two numbers
// do not enter it.
TEST(PresLibRecord, BoxesOfSymbolsPatternsAndLineStyles)
{
    struct Row {
        char kind; // S symbol, P pattern, L line style
        std::string data;
        plat::gdi::RectL box;
        bool vector;
        const char* why;
    };
    // A pattern has two three-letter codes and two more numbers before its extents, and a line
    // style has no kind letter, so the same number starts at a different byte in each record. Line
    // styles also raise an extent of 0 to 1, while a symbol keeps 0 and gets an empty box.
    const Row rows[] = {
        {'S', "LIGHTS11V022500222000232007050213001515", {2130, 1515, 2130 + 232, 1515 + 705}, true,
         "a symbol of the edition 4.0 text"},
        {'S', "EMPTYBOX" "R" "00010" "00020" "00000" "00000" "00300" "00400", {300, 400, 300, 400}, false,
         "a symbol box of width and height 0 is empty"},
        {'P', "QUESMRK1VSTGCON0200010000016760150100220004430156801227", {1568, 1227, 1568 + 220, 1227 + 443},
         true, "a pattern of the edition 4.0 text"},
        {'L', "LINEBOX1" "00100" "00200" "00000" "00000" "00005" "00006", {5, 6, 6, 7}, false,
         "a line style box of width and height 0 counts 1 by 1"},
        {'L', "LINEBOX2" "00100" "00200" "00001" "00030" "00005" "00006", {5, 6, 6, 36}, false,
         "extents below 2 count as 1 (width 1, height 30)"},
    };
    // The kind letter chooses the record class. The vector flag is compared for symbols and
    // patterns only, as the line style branch reads just the box.
    for (const Row& row : rows) {
        const int32_t n = static_cast<int32_t>(row.data.size());
        plat::gdi::RectL box;
        if (row.kind == 'S') {
            const s57::CPresLibRecord_SYMD symd(row.data.data(), n);
            symd.GetBoundingBox(box);
            EXPECT_EQ(symd.IsVector(), row.vector) << row.why;
            // A box of width and height 0 does not make a symbol invalid: EMPTYBOX has to pass
            // here too.
            EXPECT_TRUE(symd.IsValid()) << row.why;
        } else if (row.kind == 'P') {
            const s57::CPresLibRecord_PATD patd(row.data.data(), n);
            patd.GetBoundingBox(box);
            EXPECT_EQ(patd.IsVector(), row.vector) << row.why;
            EXPECT_EQ(patd.GetName(), L"QUESMRK1");
        } else {
            s57::CPresLibRecord_LIND(row.data.data(), n).GetBoundingBox(box);
        }
        EXPECT_EQ(box, row.box) << row.why;
    }
}

// These three records turn text into a code or a number. The closing 0x1F is not part of the text,
// and names must match exactly, including case and blanks.
TEST(PresLibRecord, DisplayCategoriesColourTablesAndViewingGroups)
{
    // A field holding only its terminator and a field of length 0 both give DC_Empty, which is
    // distinct from DC_Unknown for text that matches no category.
    const std::pair<std::string, s57::PresLibDisplayCategory> categories[] = {
        {"DISPLAYBASE\x1f", s57::DC_DisplayBase},
        {"STANDARD\x1f", s57::DC_Standard},
        {"OTHER\x1f", s57::DC_Other},
        {"\x1f", s57::DC_Empty},
        {"", s57::DC_Empty},
        {"MARINERS STANDARD\x1f", s57::DC_MarinersStandard},
        {"MARINERS OTHER\x1f", s57::DC_MarinersOther},
        {"2DISPLAYBASE\x1f", s57::DC_DisplayBase2},
        {"Standard\x1f", s57::DC_Unknown},   // case counts
        {"STANDARD \x1f", s57::DC_Unknown},  // so does a blank
    };
    for (const auto& [data, code] : categories)
        EXPECT_EQ(s57::CPresLibRecord_DISC(data.data(), static_cast<int32_t>(data.size())).GetDisplayCategory(),
                  code)
            << data;

    // The table name starts after ten bytes: CS, five digits and NIL. The name decides the code
    // and the number does not, as CS00002 stands before three different tables here.
    const std::pair<std::string, s57::PresLibColourTable> tables[] = {
        {"CS00002NILDAY_BRIGHT\x1f", s57::CT_DayBright}, {"CS00002NILDAY\x1f", s57::CT_Day},
        {"CS00002NILDAY_BLACKBACK\x1f", s57::CT_DayBlackBack}, {"CS00003NILDUSK\x1f", s57::CT_Dusk},
        {"CS00004NILNIGHT\x1f", s57::CT_Night}, {"CS00005NILNIGHT_UNFILTERED\x1f", s57::CT_NightUnfiltered},
        {"CS00003NILDUSK \x1f", s57::CT_Unknown}, {"CS00003NILDAY_WHITEBACK\x1f", s57::CT_Unknown},
    };
    for (const auto& [data, code] : tables) {
        const s57::CPresLibRecord_COLS cols(data.data(), static_cast<int32_t>(data.size()));
        EXPECT_EQ(cols.GetTableIndex(), code) << data;
        // For these records, validity comes down to whether the table name is known.
        EXPECT_EQ(cols.IsValid(), code != s57::CT_Unknown) << data;
    }

    // Leading blanks are skipped, no digits give 0, and a number too large for 32 bits stops at
    // 4294967295 instead of wrapping round.
    const std::pair<std::string, uint32_t> groups[] = {
        {"21010\x1f", 21010u}, {"", 0u}, {"\x1f", 0u}, {" 42\x1f", 42u}, {"99999999999\x1f", 4294967295u}};
    for (const auto& [data, group] : groups)
        EXPECT_EQ(s57::CPresLibRecord_LUCM(data.data(), static_cast<int32_t>(data.size())).GetUInt(), group)
            << data;
}

// The header subfields have widths 2, 5, 3, 6, 1, 5 and 1, and number 7 runs to the terminator.
// LU00011NILAIRAREA00002S thus splits into LU, 00011, NIL, AIRARE, A, 00002 and S.
TEST(PresLibRecord, LookUpHeaderAndColourFields)
{
    const std::string lupt = "LU00011NILAIRAREA00002SPLAIN_BOUNDARIES\x1f";
    const s57::CPresLibRecord_LUPT record(lupt.data(), static_cast<int32_t>(lupt.size()));
    EXPECT_TRUE(record.IsValid());
    EXPECT_EQ(record.GetSubfield(3), L"AIRARE");
    EXPECT_EQ(record.GetSubfieldInt(1), 11);
    EXPECT_EQ(record.GetSubfieldInt(5), 2);
    EXPECT_EQ(record.GetObjectType(), s57::FG_Area);
    EXPECT_TRUE(record.IsSimplifiedTable());
    EXPECT_EQ(record.GetSubfield(7), L"PLAIN_BOUNDARIES");
    EXPECT_EQ(record.GetSubfield(8), L""); // beyond the width table

    // The false rows each spoil one thing in an otherwise good header: the NIL, the object type
    // letter, the letter before the table name, the table name, or the length. The object class
    // may be a name or six # signs.
    const std::pair<std::string, bool> validity[] = {
        {"LU00477NIL######L00005OLINES\x1f", true},
        {"LU00477NILLNDARAL00005OLINES\x1f", true},
        {"LU00477XXX######L00005OLINES\x1f", false},
        {"LU00477NIL######X00005OLINES\x1f", false},
        {"LU00477NIL######L00005XLINES\x1f", false},
        {"LU00477NIL######L00005OCURVES\x1f", false},
        {"LU00477NIL######", false}, // cut after OBCL
    };
    for (const auto& [data, valid] : validity)
        EXPECT_EQ(s57::CPresLibRecord_LUPT(data.data(), static_cast<int32_t>(data.size())).IsValid(), valid)
            << data;
    // The counterpart of the first record: type letter P instead of A, and a table name that does
    // not count as simplified.
    const std::string paper = "LU00997NIL######P00005OPAPER_CHART\x1f";
    const s57::CPresLibRecord_LUPT point(paper.data(), static_cast<int32_t>(paper.size()));
    EXPECT_EQ(point.GetObjectType(), s57::FG_Point);
    EXPECT_FALSE(point.IsSimplifiedTable());

    // The token has a fixed width of five and no terminator, so the first number follows it
    // directly. The later subfields each end at 0x1F.
    const std::string ccie = "CHRED0.4800\x1f" "0.3000\x1f" "25.00\x1fred\x1f";
    const s57::CPresLibRecord_CCIE colour(ccie.data(), static_cast<int32_t>(ccie.size()));
    EXPECT_EQ(colour.GetToken(), L"CHRED");
    EXPECT_DOUBLE_EQ(colour.GetSubfieldReal(1), 0.48);
    EXPECT_DOUBLE_EQ(colour.GetSubfieldReal(2), 0.3);
    EXPECT_DOUBLE_EQ(colour.GetSubfieldReal(3), 25.0);
    EXPECT_EQ(colour.GetSubfield(4), L"red");
    EXPECT_DOUBLE_EQ(colour.GetSubfieldReal(4), 0.0); // no number
}

// A field head is nine bytes: a tag of four and a length of five characters, padded on the left.
// The data follows with exactly that length, and a line end after it is skipped.
TEST(PresLibRecord, WalkDividesFieldsAtTheirLengthsAndLineEnds)
{
    struct Row {
        std::string text;
        std::vector<std::pair<std::string, std::string>> fields;
        const char* why;
    };
    // In the row with a lone CR, the next head starts at the CR: the tag is CR, D, I, S and the
    // length is "C" with four blanks, which holds no number and reads as 0. The seven bytes left
    // are fewer than a head, so the walk ends there.
    const Row rows[] = {
        {"0001    500001\r\nLUCM    621010\x1f\r\n****    0\r\n",
         {{"0001", "00001"}, {"LUCM", "21010\x1f"}, {"****", ""}}, "CR LF line ends"},
        {"LUCM    621010\x1f\nDISC    6OTHER\x1f", {{"LUCM", "21010\x1f"}, {"DISC", "OTHER\x1f"}},
         "a lone LF, and no line end at the end"},
        {"LUCM    621010\x1f\rDISC    6OTHER\x1f", {{"LUCM", "21010\x1f"}, {"\rDIS", ""}},
         "a CR without LF stays the first byte of the next tag"},
        {"ATTC    1\r\nINST   10AC(LANDA)\x1f\r\n", {{"ATTC", "\r"}, {"INST", "AC(LANDA)\x1f"}},
         "an ATTC of length 1 takes the CR; the lone LF after it is skipped"},
        {"INST   99AC(LANDA)\x1f\r\n", {}, "a length running past the end ends the walk"},
        {"LUCM    621010\x1f\r\nINST   99AC(LANDA)\x1f\r\nLUCM    621010\x1f",
         {{"LUCM", "21010\x1f"}}, "and nothing after it is read"},
        {"LUCM   -1\r\n", {}, "a negative length runs past the end"},
        {"LUCM     \r\n****    0", {{"LUCM", ""}, {"****", ""}}, "a length without digits is 0"},
        {"****    0\r\nLUC", {{"****", ""}}, "a cut field head ends the walk"},
        {"", {}, "an empty text"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(WalkFields(row.text), row.fields) << row.why;
}

TEST(PresLibRecord, SubfieldsAreBoundedByTheField)
{
    // The bytes after each field's data belong to the next field; none of
    // them may show up in a subfield.
    struct Row {
        std::string text; // the field's data, then the bytes that follow it
        int32_t length;
        size_t subfield;
        std::wstring expected;
        const char* why;
    };
    // The length column decides what is visible. CHRED0.48 is 9 bytes, so the X bytes lie outside
    // the field; with 0x1E and 0.30 it is 14, which leaves the final 0x1F outside.
    const Row rows[] = {
        {"CHRED0.48XXXX\x1f", 9, 1, L"0.48", "a variable subfield without terminator ends at the field's end"},
        {"CHRED0.48XXXX\x1f", 9, 2, L"", "a variable subfield past the end reads empty"},
        {"CHRED0.48\x1e" "0.30\x1f", 14, 2, L"", "0x1E ends a subfield and is not passed"},
        {"CHRED0.48\x1f" "0.30\x1f", 15, 2, L"0.30", "a terminated subfield"},
        {"CHRXXX", 3, 0, L"CHR", "a fixed subfield cut by the end reads what is there"},
        {"CHREDXXXXX", 5, 0, L"CHRED", "a fixed subfield ending at the end"},
    };
    for (const Row& row : rows) {
        // The record gets row.length and not the size of the text: the difference is the tail that
        // must stay unread.
        const s57::CPresLibRecord_CCIE ccie(row.text.data(), row.length);
        EXPECT_EQ(ccie.GetSubfield(row.subfield), row.expected) << row.why;
    }
    // Fixed subfields past the end read empty (an LUPT cut after its STAT).
    const std::string lupt = "LU00011NILAIRAREA00002SPLAIN_BOUNDARIES\x1f";
    // Ten bytes hold LU, 00011 and NIL exactly, so subfield 2 is the last one with content. Text
    // beyond it reads empty, a number reads 0 and the object type is unknown.
    const s57::CPresLibRecord_LUPT cut(lupt.data(), 10);
    EXPECT_EQ(cut.GetSubfield(2), L"NIL");
    EXPECT_EQ(cut.GetSubfield(3), L"");
    EXPECT_EQ(cut.GetSubfield(7), L"");
    EXPECT_EQ(cut.GetObjectType(), s57::FG_Unknown);
    EXPECT_EQ(cut.GetSubfieldInt(5), 0);
    // A text field's whole data, less one terminator.
    const std::string inst = "SY(QUESMRK1)\x1f\x1f" "AFTER";
    // The 14 bytes are 12 of text and two terminators. Only the last one is taken off, so the
    // other remains part of the text.
    EXPECT_EQ(s57::CPresLibRecord_Text(inst.data(), 14).GetText(), L"SY(QUESMRK1)\x1f");
    // Length 0 gives an empty text although readable bytes stand at the pointer.
    EXPECT_EQ(s57::CPresLibRecord_Text(inst.data(), 0).GetText(), L"");
}

// Leading blanks and a sign are accepted, and reading stops at the first character that does not
// fit.
TEST(PresLibRecord, NumbersReadAsTheCLibraryReadsThem)
{
    struct Row {
        std::string data;
        int32_t integer;
        double real;
    };
    // The integer of -7.5 is -7 because reading stops at the point, and 0.2800 gives 0 for the
    // same reason. Beyond 32 bits the integer stops at INT32_MAX or INT32_MIN, while the real
    // keeps the full value.
    const Row rows[] = {
        {"  42\x1f", 42, 42.0},     {"-7.5\x1f", -7, -7.5}, {"+3x\x1f", 3, 3.0},
        {"abc\x1f", 0, 0.0},        {"\x1f", 0, 0.0},       {"0.2800\x1f", 0, 0.28},
        {"99999999999\x1f", INT32_MAX, 99999999999.0},       {"-99999999999\x1f", INT32_MIN, -99999999999.0},
    };
    for (const Row& row : rows) {
        // Subfield 0 of a text record is the whole field, so both number readers see the same
        // characters.
        const s57::CPresLibRecord_Text text(row.data.data(), static_cast<int32_t>(row.data.size()));
        EXPECT_EQ(text.GetSubfieldInt(0), row.integer) << row.data;
        EXPECT_DOUBLE_EQ(text.GetSubfieldReal(0), row.real) << row.data;
    }
}

} // namespace preslib_record_test
