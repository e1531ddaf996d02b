/*
 * Checks the texts made from system error codes and from MAPI codes, and the filling of numbered
 * markers in message formats. The system texts are compared with errno values, so the expected
 * wording is that of the C library. The format cases run through a table, then through the forms
 * with one and two inserts.
 */
#include <winx/ErrorText.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cwctype>
#include <fcntl.h>
#include <unistd.h>

namespace {

TEST(ErrorTextTest, SystemTextsHaveNoTrailingWhiteSpace)
{
    const std::wstring notFound = winx::GetErrorText(ENOENT);
    EXPECT_EQ(notFound, L"No such file or directory");
    for (uint32_t code : {uint32_t(EACCES), uint32_t(EEXIST), uint32_t(ENOSPC), uint32_t(EINVAL)}) {
        const std::wstring text = winx::GetErrorText(code);
        ASSERT_FALSE(text.empty()) << code;
        EXPECT_FALSE(std::iswspace(text.back())) << code;
    }
}

TEST(ErrorTextTest, UnknownCodesGiveNoText)
{
    EXPECT_EQ(winx::GetErrorText(99999), L"");
    // All bits set is the unsigned form of -1; it gets an empty text like any other unknown
    // number.
    EXPECT_EQ(winx::GetErrorText(0xFFFFFFFFu), L"");
}

TEST(ErrorTextTest, LastErrorIsTheFailedCallsError)
{
    // The text belongs to the last error of the thread, so no other system call should come
    // between this failing open and the request.
    ASSERT_EQ(open("/nonexistent-folder-of-the-test/x", O_RDONLY), -1);
    EXPECT_EQ(winx::GetLastErrorText(), L"No such file or directory");
}

TEST(ErrorTextTest, MapiTexts)
{
    EXPECT_EQ(winx::GetMapiErrorText(0), L"The call succeeded and the message was sent.");
    EXPECT_EQ(winx::GetMapiErrorText(6), L"Access denied.");
    EXPECT_EQ(winx::GetMapiErrorText(8),
              L"The user had too many sessions open simultaneously. No session handle was returned.");
    EXPECT_EQ(winx::GetMapiErrorText(26), L"Mail unavailable.");
    EXPECT_EQ(winx::GetMapiErrorText(7), L"Unknown MAPI error (0x7)");
    // The number is shown in hexadecimal without padding: 27 becomes 0x1b.
    EXPECT_EQ(winx::GetMapiErrorText(27), L"Unknown MAPI error (0x1b)");
    EXPECT_EQ(winx::GetMapiErrorText(0xFFFFFFFFu), L"Unknown MAPI error (0xffffffff)");
}

TEST(ErrorTextTest, NumberedInserts)
{
    struct Row {
        const wchar_t* format;
        const wchar_t* expected;
    };
    // A digit past the last insert, or a capital letter, gives a question mark; %0, a small letter
    // and a lone percent sign stay as they are. A doubled percent sign is no escape: in %%1 the
    // first sign is kept and %1 is filled, giving %comctl32.
    const Row rows[] = {
        {L"%1 version %2.%3.%4 detected.", L"comctl32 version 6.10.0 detected."},
        {L"%1 needs %5", L"comctl32 needs ?"},
        {L"%A and %Z", L"? and ?"},
        {L"100% sure %0 %a %%1 %", L"100% sure %0 %a %comctl32 %"},
        {L"%2%1", L"6comctl32"},
        {L"", L""},
    };
    for (const Row& row : rows) {
        // The old content shows that the result replaces the string and is not appended, even for
        // an empty format.
        std::wstring out = L"old";
        FormatString4(out, row.format, L"comctl32", L"6", L"10", L"0");
        EXPECT_EQ(out, row.expected) << row.format;
    }
    std::wstring out;
    FormatString1(out, L"%1 cannot be started. %2", L"ImportEnc");
    // With one insert given, %2 is already past the end and turns into a question mark.
    EXPECT_EQ(out, L"ImportEnc cannot be started. ?");
    FormatString2(out, L"%2-%1", L"a", L"b");
    EXPECT_EQ(out, L"b-a");
    // An insert holding a marker is not filled again.
    FormatString2(out, L"%1", L"%2", L"x");
    EXPECT_EQ(out, L"%2");
}

} // namespace
