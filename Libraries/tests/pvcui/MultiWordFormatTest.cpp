/*
 * Checks the helpers that position and distance formats are built on: zero padding, decimal
 * magnitude, the record of part values and the list of layout words. The record maps a range of
 * part codes to integers and marks unwritten ones with INT32_MIN. The word list keeps parts and
 * literals in the order they were added.
 */
#include <mfcx/MultiWordFormatter.h>
#include <pvcui/MultiWordFormat.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(MultiWordFormat, FormatZeroPaddedPadsButNeverCuts)
{
    struct Row { int32_t value; int minDigits; const wchar_t* expected; };
    // Padding to the minimum digit count, and values longer than it kept whole.
    const Row rows[] = {
        {0, 1, L"0"},       {7, 2, L"07"},         {5, 4, L"0005"},   {123, 2, L"123"},
        {9999, 4, L"9999"}, {10000, 5, L"10000"},  {1234567, 3, L"1234567"},
        {99, 3, L"099"},    {100, 3, L"100"},      {2147483647, 19, L"0000000002147483647"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(pvcui::FormatZeroPadded(r.value, r.minDigits), r.expected) << r.value << " " << r.minDigits;
}

TEST(MultiWordFormat, DecimalMagnitudeIsCeilOfLog10AboveOne)
{
    struct Row { double x; int expected; };
    // For 10.5 the logarithm is 1.02, giving 2, while exactly 10 gives 1. The sign is ignored, so
    // -250 gives 3, and zero, which has no logarithm, gives 0.
    const Row rows[] = {{0.5, 0}, {1.0, 0}, {9.9, 1}, {10.0, 1}, {10.5, 2}, {100.0, 2}, {-250.0, 3}, {0.0, 0}};
    for (const Row& r : rows)
        EXPECT_EQ(pvcui::DecimalMagnitude(r.x), r.expected) << r.x;
}

// The fixed underlying type makes it valid to cast codes without an enumerator, such as 93 or 105,
// to this enum.
enum TestPart : int32_t { First = 92, Middle = 95, Last = 104 };

TEST(MultiWordFormat, FreshPartsAreAllNotSetAndKeepWhatIsWritten)
{
    // Both bounds are inclusive: 92 and 104 are readable, 91 and 105 throw.
    mfcx::CMultiWordFormatter::CPartsOfValue<TestPart, 92, 104> parts;
    for (int32_t code = 92; code <= 104; ++code)
        EXPECT_EQ(parts[static_cast<TestPart>(code)], INT32_MIN) << code;
    parts[Middle] = 7;
    EXPECT_EQ(parts[Middle], 7);
    EXPECT_TRUE(parts.IsSet(Middle));
    EXPECT_FALSE(parts.IsSet(Last));
    // A code outside the family's range is refused rather than read past the record.
    EXPECT_THROW(parts.Get(static_cast<TestPart>(91)), std::out_of_range);
    EXPECT_THROW(parts.Get(static_cast<TestPart>(105)), std::out_of_range);
}

TEST(MultiWordFormat, LayoutKeepsOrderFlagsAndCopiesTexts)
{
    mfcx::CMultiWordFormatter::CA words;
    std::wstring literal = L"° ";
    words.AddPart(165, true, false);
    words.AddText(217, literal);
    // Changed after AddText, so the check on word 1 fails if the list refers to the caller's
    // string.
    literal = L"changed";
    words.AddPart(170, false, true);
    ASSERT_EQ(words.GetSize(), 3u);
    EXPECT_EQ(words[0].PartType, 165);
    EXPECT_TRUE(words[0].Long);
    EXPECT_FALSE(words[0].Numeric);
    EXPECT_TRUE(words[0].Text.empty());
    EXPECT_EQ(words[1].PartType, 217);
    EXPECT_EQ(words[1].Text, L"° ");
    EXPECT_FALSE(words[1].Long);
    EXPECT_EQ(words[2].PartType, 170);
    EXPECT_TRUE(words[2].Numeric);
    // A default entry must have defined values, since AddPart and AddText each set just some of
    // the fields.
    mfcx::CMultiWordFormatter::CA::C fresh;
    EXPECT_EQ(fresh.PartType, 0);
    EXPECT_FALSE(fresh.Long || fresh.Numeric);
}

} // namespace
