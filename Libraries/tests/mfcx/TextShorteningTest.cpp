#include <mfcx/TextShortening.h>

#include <gtest/gtest.h>

// Every character 10 wide: "..." is 30.
TEST(TextShortening, EndShorteningKeepsTheLongestBeginningThatLeavesRoom)
{
    const mfcx::TextMeasure measure = [](const std::wstring& t) { return int(t.size()) * 10; };
    struct {
        const wchar_t* text;
        int width;
        const wchar_t* shown;
    } const cases[] = {
        {L"Chart", 50, L"Chart"},          // fits exactly
        {L"Charts", 50, L"C..."},          // room 20: "Ch" is as wide, dropped
        {L"Charts of the world", 95, L"Charts..."},
        {L"AB", 5, L"A..."},               // one character still gets "..."
        {L"A", 5, L"A..."},
        {L"", 0, L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mfcx::ShortenAtEnd(c.text, c.width, measure), c.shown) << c.text << " " << c.width;
}
