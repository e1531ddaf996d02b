/*
 * Checks the reader's basic conversions: numbers from leader and directory text, texts up to a
 * terminator, and the wording of status codes. Each test calls free functions on small byte
 * arrays, so no record is needed.
 */
#include <iso8211/Iso8211.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The limit is 32 bits whatever the platform's long is: where long has 64 bits, plain strtoul
// would return 99999999999 unchanged.
TEST(Iso8211Numbers, LeaderItemsReadLikeStrtoulAndMustBeUsedWhole)
{
    struct Row {
        const char* text;
        bool ok;
        uint32_t value;
        const char* why;
    } rows[] = {
        {"01969", true, 1969, "record length with leading zeros"},
        {"00000", true, 0, "zero length: computed from the directory"},
        {" 0245", true, 245, "leading blank accepted as strtoul does"},
        {"+12", true, 12, "sign accepted"},
        {"12a", false, 0, "trailing letter leaves a character unused"},
        {"   ", false, 0, "no digit used"},
        {"1 2", false, 0, "embedded blank stops the conversion"},
        {"99999999999", true, 0xFFFFFFFFu, "eleven digits saturate as a 32-bit strtoul does"},
    };
    for (const Row& r : rows) {
        uint32_t v = 0;
        const bool ok = iso8211::ParseNumber(v, reinterpret_cast<const uint8_t*>(r.text), std::strlen(r.text));
        EXPECT_EQ(ok, r.ok) << r.why;
        if (r.ok) {
            EXPECT_EQ(v, r.value) << r.why;
        }
    }
    uint32_t v = 0;
    // Length alone decides here; the value would be 1, but eleven characters are the most
    // accepted.
    EXPECT_FALSE(iso8211::ParseNumber(v, reinterpret_cast<const uint8_t*>("000000000001"), 12)) << "over 11 characters";
    EXPECT_FALSE(iso8211::ParseNumber(v, reinterpret_cast<const uint8_t*>("1"), 0)) << "empty item";
}

// The result is one more than the characters read, so that the caller can step over the
// terminator. It is so even when the maximum ends the text: 2 characters give 3.
TEST(Iso8211Numbers, TextsEndAtEitherTerminatorOrTheMaximum)
{
    const uint8_t bytes[] = {'D', 'S', 'I', 'D', 0x1F, 'x', 0x1E};
    std::wstring t;
    EXPECT_EQ(iso8211::ReadText(t, bytes, sizeof bytes), 5u);
    EXPECT_EQ(t, L"DSID");
    EXPECT_EQ(iso8211::ReadText(t, bytes + 5, 2), 2u);
    EXPECT_EQ(t, L"x");
    EXPECT_EQ(iso8211::ReadText(t, bytes, 2), 3u) << "maximum reached before a terminator";
    EXPECT_EQ(t, L"DS");
    const uint8_t ansi[] = {0xE9, 0x80, 0x1F};
    EXPECT_EQ(iso8211::ReadText(t, ansi, 3), 3u);
    EXPECT_EQ(t, L"\u00E9\u20AC") << "8-bit texts are Windows-1252";
}

TEST(Iso8211Numbers, StatusTexts)
{
    EXPECT_EQ(iso8211::GetStatusText(9), L"Data is valid.");
    EXPECT_EQ(iso8211::GetStatusText(8), L"Subfield was found but was empty.");
    EXPECT_EQ(iso8211::GetStatusText(4), L"An array index > 1 was used for a non-repeating field.");
    // Codes outside the known range give an empty text, on either side.
    EXPECT_EQ(iso8211::GetStatusText(10), L"");
    EXPECT_EQ(iso8211::GetStatusText(-1), L"");
}

} // namespace
