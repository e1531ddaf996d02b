/*
 * Checks how vpf::ReadTextLabelStyles builds label styles from the text tables of a symbol set
 * folder. The tests write small tables to a temporary folder through CLabelFolder, make a colour
 * table with ColoursFrom, read the styles and compare them by id. A row of textjoin.txt gives the
 * style id and points to a row of textchar.txt and one of textloc.txt; the character row in turn
 * points to a colour and a list of abbreviations. Other tests cover the cell parsers, the errors
 * for bad tables, the single text.txt form and a replay of the fuzz entry.
 */
#include <gtest/gtest.h>

#include <FuzzReplay.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <qvx/LocaleNumberFormat.h>
#include <vpf/GeosymFile.h>
#include <vpf/TextLabelStyle.h>

#include "GeosymTestSupport.h"
#include "VpfTestSupport.h"

// Declared here so that the replay test can call it directly. The C linkage has to match that of
// the definition, or the program will not link.
extern "C" int QvFuzzGeosymTables(const uint8_t* data, size_t size);

namespace vpflabel_test {

namespace fs = std::filesystem;

// The table headers as the symbol set writes them.
const std::string kJoinHeader = "textjoin.txt,Text Join File:\n"
                                "id=I,1,Text Row Identifier,-,:\n"
                                "textcharid=I,1,Text Character Identifier,-,:\n"
                                "textlocid=I,1,Text Location Identifier,-,:\n"
                                ";\n";
// Cells are found by position, so the order of these columns is the order in which the rows below
// must give their values.
const std::string kCharHeader = "textchar.txt,Text Character File:\n"
                                "id=I,1,Text Character Identifier,-,:\n"
                                "tfont=I,1,Font,code.txt,:\n"
                                "tstyle=I,1,Style,code.txt,:\n"
                                "tsize=I,1,Size,-,:\n"
                                "tcolor=I,1,Color,color.txt,:\n"
                                "tprepend=T,20,Prepend,-,:\n"
                                "tappend=T,20,Append,-,:\n"
                                "abindexid=I,1,Abbreviation Index,textabbr.txt,:\n"
                                ";\n";
const std::string kLocHeader = "textloc.txt,Text Location File:\n"
                               "id=I,1,Text Location Identifier,-,:\n"
                               "tjust=I,1,Justification,code.txt,:\n"
                               "tdist=I,1,Distance,-,:\n"
                               "tdir=I,1,Direction,-,:\n"
                               ";\n";
// The abbreviation and text headers declare no columns, only a title line and the closing
// semicolon.
const std::string kAbbrHeader = "textabbr.txt,Text Abbreviation File:\n;\n";
const std::string kTextHeader = "text.txt,Text File:\n;\n";

// The text rows of the built-in symbol set.
const std::string kBuiltInJoin = "6|13|5\n";
// Character row 13: font 0, style 0, size 10, colour 17, the hex codes of "(" and ")", and
// abbreviation list 1.
const std::string kBuiltInChar = "13|0|0|10|17|0028|0029|1\n";
// Location row 5: justification 3, then 11 mm in the direction of 300 degrees.
const std::string kBuiltInLoc = "5|3|11|300\n";
// A number with a colon opens a list, and the code|text rows after it belong to that list.
const std::string kBuiltInAbbr = "1:\n1|B\n3|Br\n20|RW\n";

// The colour table as the presentation library builds it from COLOR.TXT:
// index -> 0xFF000000 + red x 65536 + green x 256 + blue, gaps opaque black.
std::vector<uint32_t> ColoursFrom(const fs::path& folder, const std::string& rows)
{
    vpftest::WriteBytes(folder / "color.txt", "color.txt,Color Assignment File:\n;\n" + rows);
    // The 5 matches the five cells of a colour row: index, name, red, green and blue. The name is
    // never looked at.
    vpf::CGeosymFile file(plat::text::FromUtf8((folder / "color.txt").string()), 5);
    std::vector<uint32_t> colours;
    while (file.ReadRow()) {
        const auto& c = file.CurrentRow();
        const size_t index = static_cast<size_t>(vpf::ParseCellInt(c[0]));
        // Grows the table up to the index and fills the gap with opaque black. Indices 0 and 17
        // alone give 18 entries, of which 1 to 16 are filler.
        if (index >= colours.size())
            colours.resize(index + 1, 0xFF000000u);
        // Each part is masked to 8 bits so that it cannot spill into its neighbour. The row
        // 17|CHBLK|0|0|1 gives 0xFF000001.
        colours[index] = 0xFF000000u + (static_cast<uint32_t>(vpf::ParseCellInt(c[2])) & 0xFF) * 65536u +
                         (static_cast<uint32_t>(vpf::ParseCellInt(c[3])) & 0xFF) * 256u +
                         (static_cast<uint32_t>(vpf::ParseCellInt(c[4])) & 0xFF);
    }
    return colours;
}

// The blue of 1 makes colour 17 differ from the 0xFF000000 of the gaps, so a test can tell the two
// apart.
const std::string kBuiltInColours = "0|white|255|255|255\n17|CHBLK|0|0|1\n";

// The rows of the four tables without their headers. The defaults form a consistent set, so a test
// replaces only the parts it is about.
struct SFiles {
    std::string join = kBuiltInJoin;
    std::string chars = kBuiltInChar;
    std::string loc = kBuiltInLoc;
    std::string abbr = kBuiltInAbbr;
};

// A symbol set folder holding the four tables (a null part leaves its file out).
class CLabelFolder {
public:
    // Puts the matching header in front of each part and replaces files from an earlier call.
    void Write(const SFiles& files)
    {
        vpftest::WriteBytes(m_folder.Path() / "textjoin.txt", kJoinHeader + files.join);
        vpftest::WriteBytes(m_folder.Path() / "textchar.txt", kCharHeader + files.chars);
        vpftest::WriteBytes(m_folder.Path() / "textloc.txt", kLocHeader + files.loc);
        vpftest::WriteBytes(m_folder.Path() / "textabbr.txt", kAbbrHeader + files.abbr);
    }
    // Starts from an empty map. A test about styles that already exist calls ReadTextLabelStyles
    // itself.
    vpf::TextLabelStyleMap Read(const std::vector<uint32_t>& colours) const
    {
        vpf::TextLabelStyleMap styles;
        vpf::ReadTextLabelStyles(Folder(), colours, styles);
        return styles;
    }
    // Also writes color.txt into the folder, since the colours are read back from a real file.
    std::vector<uint32_t> Colours() const { return ColoursFrom(m_folder.Path(), kBuiltInColours); }
    std::wstring Folder() const { return m_folder.Wide() + L"/"; }
    const fs::path& Path() const { return m_folder.Path(); }

private:
    vpftest::CTempFolder m_folder;
};

using geosymtest::FailureOf;
using geosymtest::SFailure;

TEST(VpfTextLabelStyle, BuiltInRowsGiveStyleSix)
{
    CLabelFolder folder;
    folder.Write(SFiles{});
    const std::vector<uint32_t> colours = folder.Colours();
    // The highest index is 17, so the table has 18 entries, and index 5 below is one of the gaps.
    ASSERT_EQ(colours.size(), 18u);
    EXPECT_EQ(colours[0], 0xFFFFFFFFu);
    EXPECT_EQ(colours[5], 0xFF000000u);

    const vpf::TextLabelStyleMap styles = folder.Read(colours);
    ASSERT_EQ(styles.size(), 1u);
    // Join row 6 leads to character row 13 and location row 5, and the checks below follow those
    // two rows.
    const vpf::STextLabelStyle& s = styles.at(6);
    EXPECT_EQ(s.colour, 0xFF000001u);
    EXPECT_FALSE(s.bBold);
    EXPECT_FALSE(s.bItalic);
    EXPECT_FALSE(s.bUnderline);
    EXPECT_FALSE(s.bSounding);
    EXPECT_EQ(s.sPrepend, L"(");
    EXPECT_EQ(s.sAppend, L")");
    const std::map<int32_t, std::wstring> abbreviations = {{1, L"B"}, {3, L"Br"}, {20, L"RW"}};
    EXPECT_EQ(s.abbreviations, abbreviations);
    // Justification 3 is bottom right: 2 is right horizontally and bottom vertically.
    EXPECT_EQ(s.nHorzAlign, 2);
    EXPECT_EQ(s.nVertAlign, 2);
    // 11 mm = 0.433071 in at an azimuth of 300 degrees: up and to the left.
    EXPECT_NEAR(s.fOffsetX, -0.37505, 1e-5);
    // The offset is in inches, with x = d sin(a) and y = -d cos(a), so y grows downwards. With d =
    // 11 / 25.4 = 0.433071 and a = 300 degrees, x is -0.37505 and y is -0.21654.
    EXPECT_NEAR(s.fOffsetY, -0.21654, 1e-5);
}

TEST(VpfTextLabelStyle, FourFileRowsAndTheirReferences)
{
    CLabelFolder folder;
    const std::vector<uint32_t> colours = folder.Colours();
    SFiles files;
    files.join = "1|20|-1\n"    // no location row
                 "2|21|7\n"     // justification 10
                 "3|22|8\n"     // 254 mm at 90 degrees
                 "4|22|9\n"     // 254 mm at 180 degrees
                 "5|22|10\n"    // 254 mm at -90 degrees
                 "6|22|11\n"    // 254 mm at 450 degrees
                 "7|20|-1\n"
                 "7|23|-1\n";   // a later row of an id replaces the earlier
    // The third cell is a set of bits: 1 bold, 2 italic, 4 underline. 7 is therefore all three and
    // 3 is bold italic. An empty prepend or append cell means no text.
    files.chars = "20|0|7|10|0|0020|0020+0028|\n"   // no abbreviation index
                  "21|1|3|12|17|| 0041 + 0042 |\n"
                  "22|0|4|10|0|0000||\n"
                  "23|0|2|10|17|||2\n";
    // 254 mm is 10 inches, which makes the expected offsets round numbers.
    files.loc = "7|10|0|0\n8|1|254|90\n9|1|254|180\n10|1|254|-90\n11|1|254|450\n";
    // Index 1 only: style 1 would fail if its empty index cell were looked up.
    files.abbr = "2:\n5|Fv\n";
    folder.Write(files);
    const vpf::TextLabelStyleMap styles = folder.Read(colours);
    // Eight join rows but seven styles, because id 7 occurs twice.
    ASSERT_EQ(styles.size(), 7u);

    const vpf::STextLabelStyle& one = styles.at(1);
    EXPECT_TRUE(one.bBold && one.bItalic && one.bUnderline);
    EXPECT_EQ(one.colour, 0xFFFFFFFFu);
    EXPECT_EQ(one.sPrepend, L" ");
    EXPECT_EQ(one.sAppend, L" (");
    EXPECT_TRUE(one.abbreviations.empty());
    // A location id of -1 means no row is looked up, so alignment and offset keep their defaults
    // of 0.
    EXPECT_EQ(one.nHorzAlign, 0);
    EXPECT_EQ(one.nVertAlign, 0);
    EXPECT_EQ(one.fOffsetX, 0.0f);
    EXPECT_EQ(one.fOffsetY, 0.0f);

    const vpf::STextLabelStyle& two = styles.at(2);
    // Code 10 marks a sounding and leaves the alignment alone, hence the zeros below.
    EXPECT_TRUE(two.bSounding);
    EXPECT_TRUE(two.bBold && two.bItalic && !two.bUnderline);
    EXPECT_EQ(two.sPrepend, L"");
    // Blanks around the codes and the plus sign are ignored: " 0041 + 0042 " gives AB.
    EXPECT_EQ(two.sAppend, L"AB");
    EXPECT_EQ(two.colour, 0xFF000001u);
    EXPECT_EQ(two.nHorzAlign, 0);
    EXPECT_EQ(two.nVertAlign, 0);
    EXPECT_EQ(two.fOffsetX, 0.0f);
    EXPECT_EQ(two.fOffsetY, 0.0f);

    // Code 0000 is a real character, so the result has length 1. The expected string is built with
    // a count, since a literal would end at the zero and compare as empty.
    EXPECT_EQ(styles.at(3).sPrepend, std::wstring(1, L'\0'));
    EXPECT_TRUE(styles.at(3).bUnderline && !styles.at(3).bBold);
    EXPECT_EQ(styles.at(3).nVertAlign, 2);   // justification 1: bottom left
    struct Offset {
        int id;
        // At 90 degrees the offset points right and at 180 down. -90 points left, and 450 is a
        // full turn plus 90, so it equals the first.
        float x, y;
    } offsets[] = {{3, 10.0f, 0.0f}, {4, 0.0f, 10.0f}, {5, -10.0f, 0.0f}, {6, 10.0f, 0.0f}};
    for (const Offset& o : offsets) {
        SCOPED_TRACE(o.id);
        EXPECT_NEAR(styles.at(o.id).fOffsetX, o.x, 1e-5);
        EXPECT_NEAR(styles.at(o.id).fOffsetY, o.y, 1e-5);
    }

    const vpf::STextLabelStyle& seven = styles.at(7);
    // Comes from the second join row of id 7, which names character row 23: style 2, colour 17 and
    // abbreviation list 2. The first one named row 20, which is bold as well.
    EXPECT_TRUE(seven.bItalic && !seven.bBold);
    EXPECT_EQ(seven.colour, 0xFF000001u);
    const std::map<int32_t, std::wstring> two5 = {{5, L"Fv"}};
    EXPECT_EQ(seven.abbreviations, two5);

    // Styles of other ids already in the map stay; the same ids are replaced.
    vpf::TextLabelStyleMap kept;
    // Indexing creates these entries: 99 is in no table, while 1 is and must be overwritten.
    kept[99].bBold = true;
    kept[1].bSounding = true;
    vpf::ReadTextLabelStyles(folder.Folder(), colours, kept);
    // The seven styles read plus the untouched 99.
    EXPECT_EQ(kept.size(), 8u);
    EXPECT_TRUE(kept.at(99).bBold);
    // The old flag is gone, so a style is replaced as a whole and not merged with what was there.
    EXPECT_FALSE(kept.at(1).bSounding);
}

TEST(VpfTextLabelStyle, JustificationCodes)
{
    // Codes 1 to 9 fill a grid from the bottom left: horz is (code - 1) % 3 and vert is 2 - (code
    // - 1) / 3. Code 6 gives 5 % 3 = 2 and 2 - 1 = 1. Code 10 sets only the sounding flag, and
    // codes outside 1 to 10 change nothing.
    struct Case {
        int code;
        int horz, vert;
        bool sounding;
    } cases[] = {{1, 0, 2, false}, {2, 1, 2, false}, {3, 2, 2, false}, {4, 0, 1, false}, {5, 1, 1, false},
                 {6, 2, 1, false}, {7, 0, 0, false}, {8, 1, 0, false}, {9, 2, 0, false}, {10, 1, 2, true},
                 {0, 1, 2, false}, {11, 1, 2, false}, {-1, 1, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        vpf::STextLabelStyle style;
        style.nHorzAlign = 1;   // as code 2 sets them, for the codes that keep them
        style.nVertAlign = 2;
        vpf::ApplyJustification(style, c.code);
        EXPECT_EQ(style.nHorzAlign, c.horz);
        EXPECT_EQ(style.nVertAlign, c.vert);
        EXPECT_EQ(style.bSounding, c.sounding);
    }
}

TEST(VpfTextLabelStyle, HexCodeCells)
{
    // Codes are separated by plus signs, and empty pieces are skipped, so 0020++0073+ is just a
    // blank and an s. A 0x prefix is allowed. 10041 keeps only 0041, the letter A.
    struct Case {
        const wchar_t* cell;
        std::wstring text;
    } cases[] = {
        {L"", L""},
        {L"0020", L" "},
        {L"0020+0028", L" ("},
        {L"0000", std::wstring(1, L'\0')},
        {L"0020++0073+", L" s"},
        {L"0x00e9", L"\u00E9"},
        {L"20AC", L"\u20AC"},
        {L"10041", L"A"},   // one 16-bit code unit: the low 16 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        EXPECT_EQ(vpf::ParseHexCodes(c.cell), c.text);
    }
    // A blank between two codes does not separate them. D800 and DFFF are halves of surrogate
    // pairs and stand for no character alone. 100000000 needs 33 bits and is refused, unlike the
    // shorter 10041, which is cut to 16.
    struct Bad {
        const wchar_t* cell;
        const wchar_t* token;
    } bad[] = {{L"002G", L"002G"}, {L"0020+002G", L"002G"}, {L"0020 0028", L"0020 0028"},
               {L"D800", L"D800"}, {L"0041+DFFF", L"DFFF"}, {L"100000000", L"100000000"}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.cell);
        const SFailure failure = FailureOf([&] { vpf::ParseHexCodes(b.cell); });
        // The problem names only the bad code, while the detail gives the whole cell.
        EXPECT_EQ(failure.problem, std::wstring(L"Invalid hex number ") + b.token);
        EXPECT_EQ(failure.detail, std::wstring(L"sField(") + b.cell + L")");
        EXPECT_EQ(failure.source, L"TextLabelStyle");
    }
}

TEST(VpfTextLabelStyle, BadTablesAndReferencesFail)
{
    // 18 is the number of colours. It goes through the locale's integer format so that the
    // expected text matches under whatever locale the test runs.
    const std::wstring colourDetail = L"Number in the range 0 .. " + qvx::FormatIntegerForLocale(18) + L" expected";
    struct Case {
        const char* name;
        // In the order join, chars, loc, abbr. Each case spoils one part and keeps the built-in
        // rows for the others, so only one thing can fail.
        SFiles files;
        // The source tells which stage failed: GeosymFile for cells and column counts,
        // TextAbbrFileReader for the layout of the lists, and TextLabelStyle for references,
        // colours and hex codes. A font that is no number fails although no style uses it.
        SFailure failure;
    } cases[] = {
        {"colour equal to the count", {kBuiltInJoin, "13|0|0|10|18|0028|0029|1\n", kBuiltInLoc, kBuiltInAbbr},
         {L"Invalid Colour Index 18", colourDetail, L"TextLabelStyle"}},
        {"negative colour", {kBuiltInJoin, "13|0|0|10|-1|||\n", kBuiltInLoc, kBuiltInAbbr},
         {L"Invalid Colour Index -1", colourDetail, L"TextLabelStyle"}},
        {"missing textchar row", {"6|12|5\n", kBuiltInChar, kBuiltInLoc, kBuiltInAbbr},
         {L"Missing row in textchar.txt", L"textJoin.nTextCharId(12)", L"TextLabelStyle"}},
        {"missing textloc row", {"6|13|4\n", kBuiltInChar, kBuiltInLoc, kBuiltInAbbr},
         {L"Missing row in textloc.txt", L"textJoin.nTextLocId(4)", L"TextLabelStyle"}},
        {"missing abbreviation", {kBuiltInJoin, "13|0|0|10|17|0028|0029|4\n", kBuiltInLoc, kBuiltInAbbr},
         {L"Missing abbreviation in textabbr.txt", L"textChar.nRowId(13) *textChar.onAbbrevIndex(4)",
          L"TextLabelStyle"}},
        {"bad hex", {kBuiltInJoin, "13|0|0|10|17|002G|0029|1\n", kBuiltInLoc, kBuiltInAbbr},
         {L"Invalid hex number 002G", L"sField(002G)", L"TextLabelStyle"}},
        {"unused font not a number", {kBuiltInJoin, "13|x|0|10|17|0028|0029|1\n", kBuiltInLoc, kBuiltInAbbr},
         {L"Invalid number x", L"Number expected", L"GeosymFile"}},
        {"short join row", {"6|13\n", kBuiltInChar, kBuiltInLoc, kBuiltInAbbr},
         {L"Invalid number of columns", L"6|13", L"GeosymFile"}},
        {"bad location number", {kBuiltInJoin, kBuiltInChar, "5|3|11|3OO\n", kBuiltInAbbr},
         {L"Invalid number 3OO", L"Number expected", L"GeosymFile"}},
        {"bad abbreviation table", {kBuiltInJoin, kBuiltInChar, kBuiltInLoc, "1|B\n"},
         {L"Invalid file, expected \":\"", L"1|B", L"TextAbbrFileReader"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLabelFolder folder;
        folder.Write(c.files);
        // Colours also runs inside the guarded call, but its rows are well formed, so the failure
        // caught comes from the text tables.
        const SFailure failure = FailureOf([&] { folder.Read(folder.Colours()); });
        EXPECT_EQ(failure.problem, c.failure.problem);
        EXPECT_EQ(failure.detail, c.failure.detail);
        EXPECT_EQ(failure.source, c.failure.source);
    }
}

TEST(VpfTextLabelStyle, OlderTextTableAndMissingTables)
{
    CLabelFolder folder;
    const std::vector<uint32_t> colours = folder.Colours();
    // Three of the four new tables, malformed: they must not be read.
    vpftest::WriteBytes(folder.Path() / "textjoin.txt", "no header");
    // textabbr.txt is left out. The four-file form needs all four tables, so without it the reader
    // turns to text.txt.
    vpftest::WriteBytes(folder.Path() / "textchar.txt", "no header");
    vpftest::WriteBytes(folder.Path() / "textloc.txt", "no header");
    // Stored in lower case, asked for as TEXT.TXT. Columns 1 and 3 are not
    // read, not even as numbers.
    vpftest::WriteBytes(folder.Path() / "text.txt", kTextHeader +
                                                        "4|font|5|size|3|17|11|300\n"
                                                        "8|x|0|y|10|0|0|0\n"
                                                        "4|x|1|y|7|0|254|90\n");
    vpf::TextLabelStyleMap styles;
    vpf::ReadTextLabelStyles(folder.Folder(), colours, styles);
    ASSERT_EQ(styles.size(), 2u);
    // The cells are id, font, style, size, justification, colour, distance and direction. The
    // later row has style 1 and justification 7; style 5 of the earlier row would have set
    // underline too.
    const vpf::STextLabelStyle& four = styles.at(4);   // the later row
    EXPECT_TRUE(four.bBold && !four.bItalic && !four.bUnderline);
    EXPECT_EQ(four.colour, 0xFFFFFFFFu);
    EXPECT_EQ(four.nHorzAlign, 0);
    EXPECT_EQ(four.nVertAlign, 0);
    EXPECT_NEAR(four.fOffsetX, 10.0f, 1e-5);
    EXPECT_NEAR(four.fOffsetY, 0.0f, 1e-5);
    // This form has no cells for prepended or appended text or for abbreviations, so those stay
    // empty.
    EXPECT_TRUE(four.sPrepend.empty() && four.sAppend.empty() && four.abbreviations.empty());
    EXPECT_TRUE(styles.at(8).bSounding);

    // Colour 18 is one past the last of the 18 colours. The range check applies to this form as
    // well.
    vpftest::WriteBytes(folder.Path() / "text.txt", kTextHeader + "4|0|5|0|3|18|11|300\n");
    SFailure failure = FailureOf([&] { folder.Read(colours); });
    EXPECT_EQ(failure.problem, L"Invalid Colour Index 18");
    EXPECT_EQ(failure.detail, L"Number in the range 0 .. " + qvx::FormatIntegerForLocale(18) + L" expected");

    // Now neither form is complete: text.txt is gone and textabbr.txt was never written.
    fs::remove(folder.Path() / "text.txt");
    failure = FailureOf([&] { folder.Read(colours); });
    EXPECT_EQ(failure.problem, L"Can't find text file(s)");
    EXPECT_EQ(failure.detail, L"");
    EXPECT_EQ(failure.source, L"TextLabelStyle");

    // The four tables in upper case are found as the four-file form, which
    // wins over TEXT.TXT.
    CLabelFolder upper;
    vpftest::WriteBytes(upper.Path() / "TEXTJOIN.TXT", kJoinHeader + kBuiltInJoin);
    vpftest::WriteBytes(upper.Path() / "TEXTCHAR.TXT", kCharHeader + kBuiltInChar);
    vpftest::WriteBytes(upper.Path() / "TEXTLOC.TXT", kLocHeader + kBuiltInLoc);
    vpftest::WriteBytes(upper.Path() / "TEXTABBR.TXT", kAbbrHeader + kBuiltInAbbr);
    vpftest::WriteBytes(upper.Path() / "TEXT.TXT", "no header");
    const vpf::TextLabelStyleMap upperStyles = upper.Read(upper.Colours());
    // The headerless TEXT.TXT would raise an error if it were read, so a good result shows that it
    // was left alone.
    ASSERT_EQ(upperStyles.size(), 1u);
    EXPECT_EQ(upperStyles.at(6).sPrepend, L"(");
    // A folder named without its trailing separator reads alike.
    vpf::TextLabelStyleMap bare;
    vpf::ReadTextLabelStyles(plat::text::FromUtf8(upper.Path().string()), upper.Colours(), bare);
    EXPECT_EQ(bare.size(), 1u);
}

TEST(VpfTextLabelStyle, FuzzEntryReadsItsSeedsAndMutants)
{
    const std::vector<std::vector<uint8_t>> seeds =
        qvfuzz::ReadSeedFolder(fs::path(QV_FUZZ_SEEDS) / "FuzzGeosymTables");
    // Fixes the number of seeds, so a missing or empty seed folder fails here instead of passing
    // with nothing replayed.
    ASSERT_EQ(seeds.size(), 2u);
    // Every seed counts 401 runs, once as it is and 400 times changed, which makes 802 for two
    // seeds.
    EXPECT_EQ(qvfuzz::Replay(&QvFuzzGeosymTables, seeds, 400), seeds.size() * 401);
}

} // namespace vpflabel_test
