// The presentation library texts the SDK carries, walked through the DAI
// reader: the edition 4.0 draft as published (its real counts, which differ
// from those of the final edition), and the four small texts written from
// it, with their headers, their classes per look-up table and the quirks
// they keep (an empty ATTC of length 1 whose byte is the CR, a last module
// without its end field).
#include "preslib/PresLibRecord.h"
#include "preslib/PresLibTexts.h"

#include <env/Exception.h>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace preslib_texts_test {

using Counts = std::map<std::string, int>;

// What a walk finds in a text.
struct SCensus {
    // Counts the "0001" fields, each of which opens a module.
    int modules = 0;
    Counts kinds;                        // modules by their first field
    std::map<int, int> coloursPerTable;  // colour table index -> CCIE fields
    // Keyed like coloursPerTable. A set, so a token repeated within a table shows as a count of
    // fields larger than the number of tokens.
    std::map<int, std::set<std::wstring>> tokensPerTable;
    std::map<std::string, Counts> classes; // look-up table -> "OBCL" -> entries
    std::map<std::string, std::string> inst; // "TABLE OBCL" -> INST of the first entry
    std::set<std::wstring> symbols, lineStyles, patterns;
    int invalid = 0;                     // LUPT, COLS, SYMD, PATD records failing IsValid
    int lookUpsOutOfOrder = 0;           // look-up modules not LUPT ATTC INST DISC LUCM
    int carriageReturnAttc = 0;          // ATTC of length 1 holding the CR
    int ccie = 0;
    // The whole LBID field with its 0x1f separators still in it; LbidPieces cuts it up.
    std::string lbid;
    // The tag of the last field the walk reached. It is "****" when the text ends with an end
    // field, and some other tag when the last module is left open.
    std::string lastTag;
};

// Makes one pass over a text and gathers what the tests compare. It leans on two properties of the
// format: a "0001" field opens a module, and the field right after it tells the module's kind. The
// details of a look-up table entry are spread over several fields, so table and key carry them
// from the LUPT to the INST that follows.
SCensus Walk(std::string_view text)
{
    SCensus c;
    s57::CPresLibWalk walk(text.data(), text.size());
    std::string previous, table, key;
    std::vector<std::string> lookUp;
    // CCIE fields count under 7 until a COLS field has named their table.
    int colourTable = 7;
    // Judges the tags gathered since the last LUPT. An empty list means the module was no look-up
    // and counts for nothing. The list must match exactly, so a missing, repeated or swapped field
    // counts once for its module. Clearing it keeps one module's tags out of the next one's check.
    auto closeLookUp = [&] {
        if (!lookUp.empty() && lookUp != std::vector<std::string>{"LUPT", "ATTC", "INST", "DISC", "LUCM"})
            ++c.lookUpsOutOfOrder;
        lookUp.clear();
    };
    while (walk.Next()) {
        const s57::SPresLibField& f = walk.Field();
        const std::string tag(f.tag);
        c.lastTag = tag;
        // A new module ends the one before it, whether or not an end field was seen, so the
        // pending look-up is judged here.
        if (tag == "0001") {
            ++c.modules;
            closeLookUp();
        } else if (previous == "0001") {
            ++c.kinds[tag];
        }
        // Stands ahead of the LUPT branch, while the list is still empty, so the LUPT that opens
        // the list is not entered twice. End fields and module openings are no part of the
        // expected order and stay out.
        if (!lookUp.empty() && tag != "****" && tag != "0001")
            lookUp.push_back(tag);
        if (tag == "LBID") {
            c.lbid.assign(f.data, static_cast<size_t>(f.length));
        } else if (tag == "COLS") {
            const s57::CPresLibRecord_COLS cols(f.data, f.length);
            // The bool adds 1 for a bad record and 0 for a good one.
            c.invalid += !cols.IsValid();
            // The CCIE fields that follow carry no table index, so they are filed under this one
            // until the next COLS.
            colourTable = cols.GetTableIndex();
        } else if (tag == "CCIE") {
            ++c.ccie;
            ++c.coloursPerTable[colourTable];
            c.tokensPerTable[colourTable].insert(s57::CPresLibRecord_CCIE(f.data, f.length).GetToken());
        } else if (tag == "LUPT") {
            const s57::CPresLibRecord_LUPT lupt(f.data, f.length);
            c.invalid += !lupt.IsValid();
            // The table name runs from byte 23 to the end of the field, less its last byte, which
            // closes the name. PLAIN_BOUNDARIES with its 16 letters therefore comes from a field
            // of 40 bytes: 23 + 16 + 1.
            table = std::string(f.data + 23, f.data + f.length - 1);
            // The object class is six bytes wide; "######" stands there for the table's default
            // entry.
            const std::string obcl(f.data + 10, 6);
            key = table + " " + obcl;
            ++c.classes[table][obcl];
            // Starts a fresh list; the fields up to the next module are appended to it above.
            lookUp = {"LUPT"};
        } else if (tag == "ATTC") {
            // Such a field has a length of 1, but its one byte is already the line end. The record
            // must read it as having no attribute pairs, not as a broken pair.
            if (f.length == 1 && f.data[0] == '\r') {
                ++c.carriageReturnAttc;
                EXPECT_EQ(s57::CPresLibRecord_ATTC(f.data, f.length).GetPairCount(), 0);
            }
        } else if (tag == "INST") {
            const std::string inst(f.data, static_cast<size_t>(f.length));
            // emplace keeps the value already there, so a class with several entries in a table
            // keeps the instruction of the first. The last byte closes the field and is dropped.
            c.inst.emplace(key, inst.substr(0, inst.size() - 1));
        } else if (tag == "SYMD") {
            const s57::CPresLibRecord_SYMD symd(f.data, f.length);
            c.invalid += !symd.IsValid();
            c.symbols.insert(symd.GetName());
        } else if (tag == "PATD") {
            const s57::CPresLibRecord_PATD patd(f.data, f.length);
            c.invalid += !patd.IsValid();
            c.patterns.insert(patd.GetName());
        } else if (tag == "LIND") {
            c.lineStyles.insert(s57::CPresLibRecord_LIND(f.data, f.length).GetName());
        }
        // Set after the branches, so that during the next field it still names the one before.
        previous = tag;
    }
    // No "0001" follows the last module, so its look-up would otherwise go unjudged.
    closeLookUp();
    return c;
}

// Turns a blank-separated list into a set, so the expected names can be written in any order and
// compared directly with the sets of a census.
std::set<std::wstring> Names(const wchar_t* list)
{
    std::wistringstream in(list);
    std::set<std::wstring> names;
    for (std::wstring name; in >> name;)
        names.insert(name);
    return names;
}

// Cuts the field at each 0x1f. Two separators in a row give an empty piece, so the later pieces
// keep their positions: "a", 0x1f, 0x1f, "b" gives "a", "" and "b". A last piece without a
// separator is kept, while a separator at the very end adds no empty piece.
std::vector<std::string> LbidPieces(const std::string& lbid)
{
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : lbid) {
        if (c == 0x1f) {
            pieces.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}

// Binary mode keeps the CR LF pairs as they are on every platform. A file that cannot be opened
// gives an empty string, which the caller has to test for before comparing.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Gives lower-case digits, the form the sums file is compared in. A failed digest is reported with
// EXPECT because the ASSERT macros cannot be used in a function that returns a value.
std::string Sha256Hex(std::string_view bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EXPECT_EQ(EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr), 1);
    std::string hex;
    static const char kDigits[] = "0123456789abcdef";
    for (unsigned int i = 0; i < size; ++i) {
        // High half first: the byte 0xAF gives "af".
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 15];
    }
    return hex;
}

const std::filesystem::path kTextFolder = std::filesystem::path(QV_TEST_SOURCE_DIR) / ".." / "preslib" / "texts";

TEST(PresLibTexts, EditionFourIsThePublishedDraftUnchanged)
{
    const std::string_view text = s57::GetPresLibText_Ed40();
    EXPECT_EQ(text.size(), 469042u);
    std::ifstream sums(std::filesystem::path(QV_SHARED_DATA) / "SHA256SUMS");
    std::string sum, name, expected;
    // Each line is a sum and a name. If the list is missing or lacks the entry, expected stays
    // empty and the assertion below says so, instead of showing a puzzling mismatch of sums.
    while (sums >> sum >> name)
        if (name == "s52/PresLib_e4.0.0.dai")
            expected = sum;
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Sha256Hex(text), expected);
    // Eleven bytes: four stars, four blanks, the digit 0, then CR and LF.
    EXPECT_EQ(text.substr(text.size() - 11), "****    0\r\n");
}

TEST(PresLibTexts, EveryCarriedTextIsItsFileInTheTree)
{
    const std::pair<std::string_view, const char*> texts[] = {
        {s57::GetPresLibText_Ed40(), "PresLib_e4.0.0.dai"}, {s57::GetPresLibText_Ed30A(), "PresLib_Ed30A.dai"},
        {s57::GetPresLibText_Ed30B(), "PresLib_Ed30B.dai"}, {s57::GetPresLibText_Ed30C(), "PresLib_Ed30C.dai"},
        {s57::GetPresLibText_SDD30(), "PresLib_SDD30.dai"},
    };
    for (const auto& [text, file] : texts) {
        const std::string bytes = ReadFile(kTextFolder / file);
        ASSERT_FALSE(bytes.empty()) << file;
        // Compared as a bool, so a failure names the file instead of printing two whole texts.
        EXPECT_TRUE(text == bytes) << file;
    }
}

TEST(PresLibTexts, EditionFourDraftWalksToItsRealCounts)
{
    const SCensus c = Walk(s57::GetPresLibText_Ed40());
    EXPECT_EQ(c.modules, 1892);
    // The kinds add up to the 1892 modules, so every module was followed by one of these six
    // fields.
    EXPECT_EQ(c.kinds, (Counts{{"LBID", 1}, {"COLS", 3}, {"LUPT", 1276}, {"LNST", 55}, {"PATT", 25}, {"SYMB", 532}}));
    EXPECT_EQ(c.coloursPerTable, (std::map<int, int>{{s57::CT_Day, 67}, {s57::CT_Dusk, 67}, {s57::CT_Night, 67}}));
    // All three tables must define the same tokens, or a colour would exist by day and be missing
    // at night. With 67 tokens each they make the 201 CCIE fields checked below.
    EXPECT_EQ(c.tokensPerTable.at(s57::CT_Day), c.tokensPerTable.at(s57::CT_Dusk));
    EXPECT_EQ(c.tokensPerTable.at(s57::CT_Day), c.tokensPerTable.at(s57::CT_Night));
    EXPECT_EQ(c.ccie, 201);
    EXPECT_EQ(c.invalid, 0);
    EXPECT_EQ(c.lookUpsOutOfOrder, 0);
    EXPECT_EQ(c.carriageReturnAttc, 0);
    EXPECT_EQ(c.lastTag, "****");
    int entries = 0;
    // Adds up the entries of the classes per table; the five sums together give the 1276 LUPT
    // modules.
    std::map<std::string, int> perTable;
    for (const auto& [table, classes] : c.classes)
        for (const auto& [obcl, n] : classes) {
            perTable[table] += n;
            entries += n;
        }
    EXPECT_EQ(entries, 1276);
    EXPECT_EQ(perTable, (std::map<std::string, int>{{"PLAIN_BOUNDARIES", 230}, {"SYMBOLIZED_BOUNDARIES", 229},
                                                    {"LINES", 163}, {"SIMPLIFIED", 332}, {"PAPER_CHART", 322}}));
    EXPECT_EQ(c.inst.at("PLAIN_BOUNDARIES ######"), "SY(QUESMRK1);LS(DASH,1,CHMGD)");

    const std::vector<std::string> pieces = LbidPieces(c.lbid);
    ASSERT_GE(pieces.size(), 4u);
    EXPECT_EQ(pieces[0], "LI00001REVIHO");
    EXPECT_EQ(pieces[1], "0");
    EXPECT_EQ(pieces[2], "04.0");
    EXPECT_EQ(pieces[3].substr(0, 8), "20140201");
    // In the fourth piece 32 characters stand ahead of the free comment; the small texts' test
    // below spells such a run out in full.
    EXPECT_EQ(pieces[3].substr(32), "Official IHO Presentation Library for ECDIS Ed 4 revision 0");
    // Every text defines QUESMRK1 as symbol, line style and pattern.
    EXPECT_TRUE(c.symbols.count(L"QUESMRK1") && c.lineStyles.count(L"QUESMRK1") && c.patterns.count(L"QUESMRK1"));
}

TEST(PresLibTexts, EditionFourWalksTheSameWithoutItsLastLineEnd)
{
    const std::string_view text = s57::GetPresLibText_Ed40();
    // Takes off CR and LF, so the end field's last digit is the last byte of the text. The walk
    // must not need a line end to accept that field.
    const std::string cut(text.substr(0, text.size() - 2));
    ASSERT_EQ(cut.substr(cut.size() - 9), "****    0");
    const SCensus whole = Walk(text), shortened = Walk(cut);
    EXPECT_EQ(shortened.modules, whole.modules);
    EXPECT_EQ(shortened.kinds, whole.kinds);
    EXPECT_EQ(shortened.ccie, 201);
    EXPECT_EQ(shortened.lastTag, "****");
}

TEST(PresLibTexts, SmallTextsHoldTheirModulesClassesAndQuirks)
{
    struct Row {
        const char* name;
        std::string_view text;
        int modules;
        Counts kinds;
        // Each of these is compared with two tables: areas with both boundary tables and points
        // with both point tables. For text A the nine LUPT modules are 2 x 3 area classes, 1 line
        // class and 2 x 1 point classes.
        Counts areas, lines, points; // classes of the area, line and point tables
        const wchar_t* symbols;
        const wchar_t* lineStyles;
        const wchar_t* patterns;
        const char* comment;
        bool endField; // whether the last module ends with "****"
        int carriageReturnAttc;
    };
    const char* kOfficial = "Official IHO Presentation Library for ECDIS Ed3.0";
    const Row rows[] = {
        {"A", s57::GetPresLibText_Ed30A(), 17,
         {{"LBID", 1}, {"COLS", 3}, {"LUPT", 9}, {"LNST", 1}, {"PATT", 1}, {"SYMB", 2}},
         {{"######", 1}, {"LNDARE", 1}, {"LAKARE", 1}}, {{"######", 1}}, {{"######", 1}},
         L"NORTHAR1 QUESMRK1", L"QUESMRK1", L"QUESMRK1", kOfficial, false, 2},
        {"B", s57::GetPresLibText_Ed30B(), 55,
         {{"LBID", 1}, {"COLS", 3}, {"LUPT", 11}, {"LNST", 1}, {"PATT", 1}, {"SYMB", 38}},
         {{"######", 1}, {"LAKARE", 1}}, {{"######", 1}}, {{"######", 1}, {"FOGSIG", 1}, {"LIGHTS", 1}},
         L"AISATN01 AISDGR01 AISLST01 AISSEL01 AISSLP01 AISTRN01 AISTRN02 AISTSO01 AISVES01 ARPATG01 ARPONE01 "
         L"ARPSIX01 FOGSIG01 LIGHTS11 LIGHTS12 LIGHTS13 LIGHTS81 LIGHTS82 LITDEF11 LITFLT01 LITFLT02 LITVES01 "
         L"LITVES02 NORTHAR1 QUESMRK1 RTPBCN02 aisatn91 aissel91 arpatg91 fogsig91 lightdf9 lights91 lights92 "
         L"lights93 lights94 lights95 litdef21 rtpbcn92",
         L"QUESMRK1", L"QUESMRK1", kOfficial, false, 0},
        {"C", s57::GetPresLibText_Ed30C(), 63,
         {{"LBID", 1}, {"COLS", 3}, {"LUPT", 42}, {"LNST", 4}, {"PATT", 3}, {"SYMB", 10}},
         {{"######", 1}, {"DEPARE", 2}, {"DWRTPT", 5}, {"ISTZNE", 1}, {"LAKARE", 1}, {"PRCARE", 1}, {"TSEZNE", 1},
          {"SLCONS", 1}},
         {{"######", 1}, {"TSSBND", 1}, {"COALNE", 5}, {"DEPARE", 1}, {"DEPCNT", 1}, {"SLCONS", 1}},
         {{"######", 1}, {"PRCARE", 1}, {"SLCONS", 1}},
         L"DWRTPT51 DWRUTE51 ITZARE51 NORTHAR1 QUESMRK1 PRCARE12 PRCARE51 TSLDEF51 TSSLPT51 MORFAC03",
         L"DWRUTE51 QUESMRK1 PRCARE51 RESARE51", L"QUESMRK1 PRTSUR01 TSSJCT02", kOfficial, true, 0},
        {"SDD", s57::GetPresLibText_SDD30(), 34,
         {{"LBID", 1}, {"COLS", 3}, {"LUPT", 21}, {"LNST", 3}, {"PATT", 4}, {"SYMB", 2}},
         {{"######", 1}, {"LNDARE", 1}, {"LAKARE", 1}, {"DEPARE", 2}, {"DRGARE", 1}, {"M_COVR", 1}, {"M_QUAL", 1},
          {"M_SREL", 1}},
         {{"######", 1}}, {{"######", 1}}, L"NORTHAR1 QUESMRK1", L"QUESMRK1 NONHODAT SCLBDY51",
         L"QUESMRK1 PRTSUR01 DIAMOND1 DRGARE01", "Presentation Library for Source Data Diagrams Ed3.0", false, 6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const SCensus c = Walk(row.text);
        EXPECT_EQ(c.modules, row.modules);
        EXPECT_EQ(c.kinds, row.kinds);
        // Four colours fewer per table than the draft's 67; the loop below names four tokens these
        // texts must not define.
        EXPECT_EQ(c.coloursPerTable, (std::map<int, int>{{s57::CT_Day, 63}, {s57::CT_Dusk, 63}, {s57::CT_Night, 63}}));
        for (const auto& [table, tokens] : c.tokensPerTable)
            for (const wchar_t* marine : {L"MARBL", L"MARCY", L"MARMG", L"MARWH"})
                EXPECT_EQ(tokens.count(marine), 0u) << table;
        EXPECT_EQ(c.classes.at("PLAIN_BOUNDARIES"), row.areas);
        EXPECT_EQ(c.classes.at("SYMBOLIZED_BOUNDARIES"), row.areas);
        EXPECT_EQ(c.classes.at("LINES"), row.lines);
        EXPECT_EQ(c.classes.at("SIMPLIFIED"), row.points);
        EXPECT_EQ(c.classes.at("PAPER_CHART"), row.points);
        EXPECT_EQ(c.symbols, Names(row.symbols));
        EXPECT_EQ(c.lineStyles, Names(row.lineStyles));
        EXPECT_EQ(c.patterns, Names(row.patterns));
        EXPECT_EQ(c.invalid, 0);
        EXPECT_EQ(c.lookUpsOutOfOrder, 0) << "an ATTC holding the CR must still reach its INST";
        EXPECT_EQ(c.carriageReturnAttc, row.carriageReturnAttc);
        // Compares two bools, so a text that gains an end field fails just as one that loses it.
        // Of the four texts only C has one.
        EXPECT_EQ(c.lastTag == "****", row.endField) << c.lastTag;

        // The small libraries' own default entries.
        for (const char* table : {"PLAIN_BOUNDARIES", "SYMBOLIZED_BOUNDARIES"})
            EXPECT_EQ(c.inst.at(std::string(table) + " ######"), "AP(QUESMRK1);LS(DASH,1,CHMGD)");
        EXPECT_EQ(c.inst.at("LINES ######"), "LC(QUESMRK1)");
        EXPECT_EQ(c.inst.at("SIMPLIFIED ######"), "SY(QUESMRK1)");
        EXPECT_EQ(c.inst.at("PAPER_CHART ######"), "SY(QUESMRK1)");

        const std::vector<std::string> pieces = LbidPieces(c.lbid);
        ASSERT_EQ(pieces.size(), 4u);
        EXPECT_EQ(pieces[0], "LI00001NEWIHO");
        EXPECT_EQ(pieces[1], "0");
        EXPECT_EQ(pieces[2], "3.0.2");
        // The 32 leading characters are the same in all four texts; only the comment after them
        // differs.
        EXPECT_EQ(pieces[3], std::string("1997071811000019970431PR19961130") + row.comment);
    }
    const SCensus sdd = Walk(s57::GetPresLibText_SDD30());
    for (const char* table : {"PLAIN_BOUNDARIES", "SYMBOLIZED_BOUNDARIES"}) {
        EXPECT_EQ(sdd.inst.at(std::string(table) + " M_QUAL"), "CS(sdd___01)");
        EXPECT_EQ(sdd.inst.at(std::string(table) + " M_SREL"), "CS(sdd___01)");
        EXPECT_EQ(sdd.inst.at(std::string(table) + " M_COVR"), "CS(DATCVR03)");
    }
}

TEST(PresLibTexts, LastModuleWithoutEndFieldIsStillRead)
{
    // Text A ends inside its last symbol module: the walk still reaches the
    // module's last vector field, which ends exactly at the text's end.
    const std::string_view text = s57::GetPresLibText_Ed30A();
    s57::CPresLibWalk walk(text.data(), text.size());
    std::string last;
    size_t end = 0;
    while (walk.Next()) {
        last = std::string(walk.Field().tag);
        // Taken inside the loop, so it belongs to the last field that was read and not to the
        // failed step after it.
        end = walk.NextOffset();
    }
    EXPECT_EQ(last, "SVCT");
    EXPECT_EQ(end, text.size());
}

TEST(PresLibTexts, AmlLibraryIsNotAvailable)
{
    // ADD_FAILURE only records the failure, so a call that returns normally still leaves the block
    // in an orderly way. An exception of another type is not caught here and fails the test too.
    try {
        (void)s57::GetPresLibText_AML200();
        ADD_FAILURE() << "no exception";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"The AML presentation library 2.0.0 is not available");
        EXPECT_EQ(e.GetSourceFile(), L"PresLibTexts");
    }
}

} // namespace preslib_texts_test
