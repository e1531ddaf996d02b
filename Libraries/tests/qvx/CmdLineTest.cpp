/*
 * Command lines are parsed here from literal text and, in the last test, from the real arguments
 * of a helper process. The parser splits the text into a program path and a list of tokens, and
 * the option getters then search that list. A successful getter removes the switch and its value,
 * so the result of a call depends on the calls before it. The tests therefore check the remaining
 * tokens as well as the returned value.
 */
#include <qvx/CmdLine.h>

#include "HelperProcess.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using qvx::CCmdLine;
using Tokens = std::vector<std::wstring>;

TEST(CmdLine, SplitsTokens)
{
    struct Row {
        std::wstring text;
        std::wstring program;
        Tokens tokens;
    };
    // Blanks and tabs separate tokens, and the first token becomes the program path instead of
    // entering the list. A quote that opens a token also ends it at the closing quote, so "a b"c
    // gives two tokens, while x"a b"y stays one. An unclosed quote runs to the end of the text.
    const Row rows[] = {
        {L"prog.exe -r \"/data/My Charts\" /M2", L"prog.exe", {L"-r", L"/data/My Charts", L"/M2"}},
        {L"\"/opt/My App/prog\"  \t a", L"/opt/My App/prog", {L"a"}},
        {L"p \"a b\"c", L"p", {L"a b", L"c"}},           // closing quote ends the token
        {L"p x\"a b\"y", L"p", {L"xa by"}},              // quoted run inside a token
        {L"p \"\" z", L"p", {L"", L"z"}},                // empty quoted token
        {L"p \"open to the end", L"p", {L"open to the end"}},
        {L"p ab\"cd ef", L"p", {L"abcd ef"}},
        {L"", L"", {}},
        {L"   ", L"", {}},
        {L"only", L"only", {}},
    };
    for (const Row& row : rows) {
        const CCmdLine line(row.text);
        EXPECT_EQ(line.GetProgramPath(), row.program) << testing::PrintToString(row.text);
        EXPECT_EQ(line.GetTokens(), row.tokens) << testing::PrintToString(row.text);
    }
}

TEST(CmdLine, FindsOptionsInEveryForm)
{
    // One option has its value in the next token and the other has it attached. M2 is found by
    // asking for a lower-case m, so letters match without case.
    CCmdLine line(L"prog.exe -r \"/data/My Charts\" /M2");
    std::wstring folder;
    int monitor = 0;
    EXPECT_TRUE(line.GetOption(folder, L'r'));
    EXPECT_EQ(folder, L"/data/My Charts");
    EXPECT_TRUE(line.GetNumber(monitor, L'm'));
    EXPECT_EQ(monitor, 2);
    // Both options have been consumed, and the program path was not among the tokens.
    EXPECT_TRUE(line.GetTokens().empty());

    struct Row {
        std::wstring text;
        wchar_t letter;
        bool found;
        std::wstring value;
        Tokens left;
    };
    // A value may follow the letter directly, follow a colon, or be the next token. In
    // /r:C:\Charts only the colon after the letter is dropped; the drive's colon stays in the
    // value.
    const Row rows[] = {
        {L"p -rC:\\Charts", L'r', true, L"C:\\Charts", {}},
        {L"p /r:C:\\Charts", L'r', true, L"C:\\Charts", {}},
        {L"p /R: /data", L'r', true, L"/data", {}},            // three characters ending in ':'
        {L"p -r", L'r', false, L"unchanged", {L"-r"}},         // no value: no option, token stays
        {L"p -r -t", L'r', true, L"-t", {}},                   // the next token, whatever it is
        {L"p x -h help.chm y", L'H', true, L"help.chm", {L"x", L"y"}},
        {L"p r -x", L'r', false, L"unchanged", {L"r", L"-x"}}, // needs '/' or '-' first
        {L"p - r", L'r', false, L"unchanged", {L"-", L"r"}},
        {L"p -a 1 -a 2", L'a', true, L"1", {L"-a", L"2"}},     // only the first is consumed
    };
    for (const Row& row : rows) {
        CCmdLine options(row.text);
        // The preset text shows that a failed search leaves the caller's variable alone.
        std::wstring value = L"unchanged";
        EXPECT_EQ(options.GetOption(value, row.letter), row.found) << testing::PrintToString(row.text);
        EXPECT_EQ(value, row.value) << testing::PrintToString(row.text);
        EXPECT_EQ(options.GetTokens(), row.left) << testing::PrintToString(row.text);
    }
}

TEST(CmdLine, ConsumedTokensAreGoneForLaterOptions)
{
    // Here -t is taken as the value of -r, so no token remains for the later search for t.
    CCmdLine line(L"p -r -t");
    std::wstring value;
    ASSERT_TRUE(line.GetOption(value, L'r'));
    EXPECT_FALSE(line.GetString(value, L't'));
    EXPECT_EQ(value, L"-t");

    // Repeating the call walks through repeated options from left to right, until the third call
    // finds none.
    CCmdLine twice(L"p -a 1 -a 2");
    ASSERT_TRUE(twice.GetString(value, L'a'));
    EXPECT_EQ(value, L"1");
    ASSERT_TRUE(twice.GetString(value, L'a'));
    EXPECT_EQ(value, L"2");
    EXPECT_FALSE(twice.GetString(value, L'a'));
}

TEST(CmdLine, ReadsNumbers)
{
    struct Row {
        const wchar_t* value;
        bool ok;
        int number;
    };
    // Leading zeros do not change the base: 010 is ten, and 00x10 is still hexadecimal, 16. Commas
    // are removed before parsing, so 1,000 gives 1000 and a lone comma leaves nothing to read.
    const Row rows[] = {
        {L"0x1F", true, 31},
        {L"0X1f", true, 31},
        {L"00x10", true, 16},
        {L"010", true, 10},        // never octal
        {L"-010", true, -10},
        {L"0", true, 0},
        {L"000", true, 0},
        {L"1,000", true, 1000},    // thousands separators
        {L"1,000,000", true, 1000000},
        {L"-42", true, -42},
        {L"+7", true, 7},
        {L"12x", false, 0},
        {L"0x", false, 0},
        {L"two", false, 0},
        {L",", false, 0},          // empty once the commas are gone
        {L"-", false, 0},
        {L"2147483647", true, 2147483647},
        {L"2147483648", false, 0}, // out of range is no number
        {L"0xFFFFFFFF", false, 0},
        {L"9", true, 9},
    };
    for (const Row& row : rows) {
        CCmdLine line(std::wstring(L"p -n \"") + row.value + L"\"");
        // This start value is not expected in any row, so a rejected value must really have set
        // the number to 0.
        int number = 12345;
        EXPECT_EQ(line.GetNumber(number, L'n'), row.ok) << testing::PrintToString(std::wstring(row.value));
        EXPECT_EQ(number, row.number) << testing::PrintToString(std::wstring(row.value));
    }

    // The quotes produce an empty token, so the option is present but its value is unreadable. The
    // number becomes 0, unlike the absent option below, which leaves it at 5.
    CCmdLine empty(L"p -n \"\"");
    int number = 5;
    EXPECT_FALSE(empty.GetNumber(number, L'n'));
    EXPECT_EQ(number, 0);

    CCmdLine absent(L"p -x 3");
    number = 5;
    EXPECT_FALSE(absent.GetNumber(number, L'n'));
    EXPECT_EQ(number, 5);  // untouched
}

TEST(CmdLine, ProcessCommandLineGivesTheProgramAndItsArguments)
{
    // The helper process started with known arguments: every argument is
    // one token as it was given (blanks, quotes and an empty one too), and
    // the program path comes first.
    const CHelperResult result = RunHelper({"cmdline", "-r", "/data/My Charts", "say \"hi\"", "", "/M2"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    // The whole map is compared, so an extra token would fail the test just as a missing one
    // would. Token numbers start at 0, after the program.
    const std::map<std::string, std::string> expected = {
        {"program", QV_QVX_HELPER}, {"token0", "cmdline"}, {"token1", "-r"},  {"token2", "/data/My Charts"},
        {"token3", "say \"hi\""},   {"token4", ""},        {"token5", "/M2"}};
    EXPECT_EQ(result.Values(), expected);
}

} // namespace
