/*
 * Writes small text tables into a temporary folder, reads them back and compares the rows or the
 * failure. A table is free header text, a line holding only ";" and then lines of cells parted by
 * "|". CGeosymFile gives such rows one at a time, ParseNumber and ParseCellInt turn a cell into an
 * integer, and ReadTextAbbreviations builds a nested map from a table whose "index:" lines group
 * the rows after them. Failures are compared by problem, detail and source text, so the exact
 * wording of the messages is part of what is pinned here.
 */
#include <gtest/gtest.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/MfcException.h>
#include <vpf/GeosymFile.h>
#include <vpf/TextAbbreviations.h>

#include "GeosymTestSupport.h"
#include "VpfTestSupport.h"

namespace vpfgeosym_test {

using Cells = std::vector<std::wstring>;

// The header of the symbol set's color.txt.
const std::string kColorHeader = "color.txt,Color Assignment File:\n"
                                 "index=N,1,Color Index Number,-,:\n"
                                 "token=T,14,Color Token Name,-,:\n"
                                 "red=N,1,Red Value,-,:\n"
                                 "green=N,1,Green Value,-,:\n"
                                 "blue=N,1,Blue Value,-,:\n";

// Unlike kColorHeader, this one already ends with the ";" line, so rows can be appended to it
// directly. kColorHeader leaves the ";" to each test, which lets a case omit it or pad it with
// spaces.
const std::string kAbbrHeader = "textabbr.txt,Text Abbreviation File:\n"
                                "value=N,1,Attribute Value,-,:\n"
                                "abbrev=T,10,Abbreviation,-,:\n"
                                ";\n";

using geosymtest::FailureOf;
using geosymtest::SFailure;

// Copies each row, because the reader and its open file are gone when this returns. Nothing is
// caught here: a bad header fails in the constructor or in ReadRow, a bad row in ReadRow, and
// either reaches the caller, where FailureOf can record it.
std::vector<Cells> ReadAll(const std::wstring& path, int columns)
{
    vpf::CGeosymFile file(path, columns);
    std::vector<Cells> rows;
    while (file.ReadRow())
        rows.push_back(file.CurrentRow());
    return rows;
}

TEST(VpfGeosymFile, ColorTableReadsTwoRowsOfFiveCellsWhateverTheLineEndsAndNameCase)
{
    vpftest::CTempFolder folder;
    const std::string body = kColorHeader + ";\n0|white|255|255|255\n1|black|0|0|0\n";
    std::string crlf;
    // Each "\n" becomes "\r\n" and other characters are copied, so both files must give the same
    // cells with no CR left at the end of the last one.
    for (char c : body)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    vpftest::WriteBytes(folder.Path() / "color.txt", body);
    vpftest::WriteBytes(folder.Path() / "crlf.txt", crlf);
    // The last line without its end of line.
    vpftest::WriteBytes(folder.Path() / "open.txt", body.substr(0, body.size() - 1));
    const std::vector<Cells> expected = {{L"0", L"white", L"255", L"255", L"255"}, {L"1", L"black", L"0", L"0", L"0"}};
    // Asked for as the presentation library spells it; stored in lower case.
    EXPECT_EQ(ReadAll(folder.Wide("COLOR.TXT"), 5), expected);
    EXPECT_EQ(ReadAll(folder.Wide("crlf.txt"), 5), expected);
    EXPECT_EQ(ReadAll(folder.Wide("open.txt"), 5), expected);

    // Rows across the reader's 64 KiB pieces, a CR and its LF falling in
    // different pieces somewhere among them.
    std::string large = ";\r\n";
    // The third cell is 0 to 6 letters long, so line lengths vary and the line ends drift against
    // the piece boundaries. The rows come to about 400 KB, which spans seven pieces. Row 19999 has
    // an empty third cell, as 19999 = 2857 * 7.
    for (int i = 0; i < 20000; ++i)
        large += std::to_string(i) + "|token|" + std::string(static_cast<size_t>(i % 7), 'x') + "|0|0\r\n";
    vpftest::WriteBytes(folder.Path() / "large.txt", large);
    const std::vector<Cells> rows = ReadAll(folder.Wide("large.txt"), 5);
    // Stops the test on a wrong count, since the loop below takes each row's number from its place
    // in the vector.
    ASSERT_EQ(rows.size(), 20000u);
    for (size_t i = 0; i < rows.size(); ++i)
        ASSERT_EQ(rows[i][2], std::wstring(i % 7, L'x')) << i;
    EXPECT_EQ(rows.back()[0], L"19999");

    vpf::CGeosymFile file(folder.Wide("color.txt"), 5);
    EXPECT_EQ(file.ColumnCount(), 5);
    ASSERT_TRUE(file.ReadRow());
    ASSERT_TRUE(file.ReadRow());
    // Asked twice on purpose: once the rows have run out, a further call must again answer false
    // and not raise a failure.
    EXPECT_FALSE(file.ReadRow());
    EXPECT_FALSE(file.ReadRow());
}

TEST(VpfGeosymFile, HeaderAndRowEdgeCases)
{
    vpftest::CTempFolder folder;
    // A case expects either rows or a failure; an empty failure.problem marks one that must read.
    // The column count is exact: "7|red|0|0|0|" has six cells because the final bar opens an empty
    // sixth, and an empty line is a row with too few cells, not one to skip. A cell of one space
    // reads as empty text.
    struct Case {
        const char* name;
        std::string text;
        std::vector<Cells> rows;   // when it reads
        SFailure failure;          // else
    } cases[] = {
        {"no-semicolon.txt", kColorHeader + "0|white|255|255|255\n", {},
         {L"Invalid file, expected \";\"", L"", L"GeosymFile"}},
        {"empty.txt", "", {}, {L"Invalid file, expected \";\"", L"", L"GeosymFile"}},
        {"spaced.txt", kColorHeader + " ; \n7|red||0|0\n", {{L"7", L"red", L"", L"0", L"0"}}, {}},
        {"blank-cells.txt", ";\n | | | | \n", {{L"", L"", L"", L"", L""}}, {}},
        {"four-cells.txt", ";\n0|white|255|255|255\n7|red|0|0\n", {},
         {L"Invalid number of columns", L"7|red|0|0", L"GeosymFile"}},
        {"six-cells.txt", ";\n7|red|0|0|0|\n", {}, {L"Invalid number of columns", L"7|red|0|0|0|", L"GeosymFile"}},
        {"empty-line.txt", ";\n0|white|255|255|255\n\n1|black|0|0|0\n", {},
         {L"Invalid number of columns", L"", L"GeosymFile"}},
        {"header-only.txt", kColorHeader + ";\n", {}, {}},
        // Bytes above 127 are Windows-1252 text.
        {"ansi.txt", ";\n3|caf\xE9 \x80|1|2|3\n", {{L"3", L"caf\u00E9 \u20AC", L"1", L"2", L"3"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vpftest::WriteBytes(folder.Path() / c.name, c.text);
        std::vector<Cells> rows;
        // When reading throws, the assignment never happens and rows stays empty, so rows is
        // compared only in the branch that expects success.
        const SFailure failure = FailureOf([&] { rows = ReadAll(folder.Wide(c.name), 5); });
        if (c.failure.problem.empty()) {
            EXPECT_EQ(failure.problem, L"(no failure)");
            EXPECT_EQ(rows, c.rows);
        } else {
            EXPECT_EQ(failure.problem, c.failure.problem);
            EXPECT_EQ(failure.detail, c.failure.detail);
            EXPECT_EQ(failure.source, c.failure.source);
        }
    }
}

TEST(VpfGeosymFile, OpenTableAdmitsReadersOnlyAndAMissingOneRaisesTheFileException)
{
    vpftest::CTempFolder folder;
    vpftest::WriteBytes(folder.Path() / "code.txt", ";\n1|fullsym.txt|pid|5|DNC\n");
    {
        // Both readers are open at once here, the second under the upper-case name. The enclosing
        // braces matter: they close the two before the writer below is opened.
        vpf::CGeosymFile open(folder.Wide("code.txt"), 5);
        vpf::CGeosymFile second(folder.Wide("CODE.TXT"), 5);
        ASSERT_TRUE(second.ReadRow());
        EXPECT_EQ(second.CurrentRow()[4], L"DNC");
        EXPECT_THROW(plat::fs::CFile((folder.Path() / "code.txt").string(), plat::fs::Access::Write,
                                     plat::fs::Share::DenyNone),
                     plat::fs::CFileError);
    }
    // The same open that was refused above now succeeds, which shows that the readers held the
    // file and that their destructors let it go.
    plat::fs::CFile writer((folder.Path() / "code.txt").string(), plat::fs::Access::Write, plat::fs::Share::DenyNone);
    EXPECT_TRUE(writer.IsOpen());

    // The path comes back in the exception exactly as it was asked for, in upper case.
    const std::wstring path = folder.Wide("ATTEXP.TXT");
    try {
        vpf::CGeosymFile file(path, 6);
        ADD_FAILURE() << "opened a missing file";
    } catch (const plat::mfc::CFileException& e) {
        EXPECT_EQ(e.m_cause, plat::mfc::CFileException::fileNotFound);
        EXPECT_EQ(e.m_strFileName, path);
    }
}

TEST(VpfGeosymFile, NumbersOfCellsAndTheirResultCodes)
{
    // Leading blanks and a sign are accepted, while anything after the digits, even one space,
    // makes the text invalid. The value must fit a signed 32-bit integer in base 16 too: 7FFFFFFF
    // reads, but FFFFFFFF is invalid rather than -1. The 0x prefix is optional in base 16 and
    // refused in base 10. The number is 0 for each result other than kParseNumberRead, so callers
    // must look at the result to tell a real 0 apart.
    struct Case {
        const wchar_t* text;
        int base;
        int result;
        int32_t number;
    } cases[] = {
        {L"0", 10, vpf::kParseNumberRead, 0},
        {L"000", 10, vpf::kParseNumberRead, 0},
        {L"007", 10, vpf::kParseNumberRead, 7},
        {L"300", 10, vpf::kParseNumberRead, 300},
        {L"-1", 10, vpf::kParseNumberRead, -1},
        {L"+12", 10, vpf::kParseNumberRead, 12},
        {L" \t42", 10, vpf::kParseNumberRead, 42},
        {L"2147483647", 10, vpf::kParseNumberRead, 2147483647},
        {L"-2147483648", 10, vpf::kParseNumberRead, INT32_MIN},
        {L"2147483648", 10, vpf::kParseNumberInvalid, 0},
        {L"99999999999999999999", 10, vpf::kParseNumberInvalid, 0},
        {L"0x7", 10, vpf::kParseNumberInvalid, 0},
        {L"12a", 10, vpf::kParseNumberInvalid, 0},
        {L"7 ", 10, vpf::kParseNumberInvalid, 0},
        {L"1.5", 10, vpf::kParseNumberInvalid, 0},
        {L"0 5", 10, vpf::kParseNumberInvalid, 0},
        {L"-", 10, vpf::kParseNumberInvalid, 0},
        {L" ", 10, vpf::kParseNumberInvalid, 0},
        {L"\u0663", 10, vpf::kParseNumberInvalid, 0},   // a digit of another script
        {L"", 10, vpf::kParseNumberEmpty, 0},
        {nullptr, 10, vpf::kParseNumberNoText, 0},
        {L"0028", 16, vpf::kParseNumberRead, 0x28},
        {L"00aF", 16, vpf::kParseNumberRead, 0xAF},
        {L"0x0041", 16, vpf::kParseNumberRead, 0x41},
        {L"-0X10", 16, vpf::kParseNumberRead, -16},
        {L"0x", 16, vpf::kParseNumberInvalid, 0},
        {L"002G", 16, vpf::kParseNumberInvalid, 0},
        {L"7FFFFFFF", 16, vpf::kParseNumberRead, 0x7FFFFFFF},
        {L"FFFFFFFF", 16, vpf::kParseNumberInvalid, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : L"(null)");
        const vpf::SParsedNumber parsed = vpf::ParseNumber(c.text, c.base);
        EXPECT_EQ(parsed.result, c.result);
        EXPECT_EQ(parsed.number, c.number);
        // ParseCellInt is given no base, so the hexadecimal cases don't apply to it, and the null
        // case is left out because the expected message is built from the text.
        if (c.text && c.base == 10) {
            const SFailure failure = FailureOf([&] { EXPECT_EQ(vpf::ParseCellInt(c.text), c.number); });
            if (c.result == vpf::kParseNumberRead) {
                EXPECT_EQ(failure.problem, L"(no failure)");
            } else {
                // For an empty cell the message ends after "Invalid number " with its trailing
                // space, since the text is appended as it stands.
                EXPECT_EQ(failure.problem, std::wstring(L"Invalid number ") + c.text);
                EXPECT_EQ(failure.detail, L"Number expected");
                EXPECT_EQ(failure.source, L"GeosymFile");
            }
        }
    }
}

TEST(VpfTextAbbreviations, IndexLinesGatherValueRows)
{
    vpftest::CTempFolder folder;
    // Keys are compared as numbers, so "007" lands under 7. "20 | RW" must lose its blanks before
    // parsing, because ParseNumber refuses "20 " with its trailing space. After the second "1:"
    // line, 3 keeps "Br" and 21 is added to the values already there. The last row also lacks its
    // line end.
    vpftest::WriteBytes(folder.Path() / "textabbr.txt", kAbbrHeader +
                                                            "1:\r\n"
                                                            "1|B\r\n"
                                                            "3|Br\n"
                                                            "12||R\n"     // empty pieces dropped
                                                            "007|Gy\n"
                                                            "20 | RW\n"
                                                            "4:\n"        // no rows: adds nothing
                                                            "2:\n"
                                                            "1|X\n"
                                                            "1:\n"        // again: rows join index 1
                                                            "3|Other\n"   // a repeat keeps the first
                                                            "21|Twenty one");
    const vpf::TextAbbreviationTable expected = {
        {1, {{1, L"B"}, {3, L"Br"}, {7, L"Gy"}, {12, L"R"}, {20, L"RW"}, {21, L"Twenty one"}}},
        {2, {{1, L"X"}}},
    };
    EXPECT_EQ(vpf::ReadTextAbbreviations(folder.Wide("TEXTABBR.TXT")), expected);

    vpftest::WriteBytes(folder.Path() / "bare.txt", ";\n");
    EXPECT_TRUE(vpf::ReadTextAbbreviations(folder.Wide("bare.txt")).empty());
}

TEST(VpfTextAbbreviations, MalformedTablesFailInsideTheReadingContext)
{
    vpftest::CTempFolder folder;
    const std::wstring path = folder.Wide("textabbr.txt");
    // "3|" fails because dropping the empty piece leaves one piece that is not an index line, and
    // "1|2|3" because it leaves three. An index line must end in the colon itself: "1: " with a
    // trailing blank is refused. The detail quotes the raw line, except for number failures. In
    // the last case no ";" is found, so the whole text is taken as header.
    struct Case {
        std::string text;
        std::wstring problem;
        std::wstring detail;
    } cases[] = {
        {kAbbrHeader + "1:\n1|B\n3|\n", L"Invalid file, expected \":\"", L"3|"},
        {kAbbrHeader + "1:\n0x7|Gy\n", L"Invalid number 0x7", L"Number expected"},
        {kAbbrHeader + "\n1:\n1|B\n", L"Invalid file, expected \":\"", L""},
        {kAbbrHeader + "1|B\n", L"Invalid file, expected \":\"", L"1|B"},
        {kAbbrHeader + "1:\n1|2|3\n", L"Invalid file, expected \":\"", L"1|2|3"},
        {kAbbrHeader + "one:\n1|B\n", L"Invalid number one", L"Number expected"},
        {kAbbrHeader + "1: \n1|B\n", L"Invalid file, expected \":\"", L"1: "},
        {"textabbr.txt,Text Abbreviation File:\n1:\n1|B\n", L"Invalid file, expected \";\"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        vpftest::WriteBytes(folder.Path() / "textabbr.txt", c.text);
        // Caught here instead of through FailureOf, since the context trail has to be examined
        // along with the exception.
        try {
            vpf::ReadTextAbbreviations(path);
            ADD_FAILURE() << "read";
        } catch (const env::CExceptionBase& e) {
            EXPECT_EQ(e.GetProblem(), c.problem);
            EXPECT_EQ(e.GetDetail(), c.detail);
            EXPECT_EQ(e.GetSourceFile(), L"TextAbbrFileReader");
            // Exactly one context entry is expected in each round, so an entry left over from an
            // earlier failure would break the count. Its value carries the full path, while the
            // description names the file only.
            const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
            ASSERT_EQ(trail.size(), 1u);
            EXPECT_EQ(trail[0].description, L"Reading textabbr.txt");
            EXPECT_EQ(trail[0].value, L"fn(" + path + L")");
            EXPECT_EQ(trail[0].sourceFile, L"TextAbbrFileReader");
        }
    }
}

} // namespace vpfgeosym_test
