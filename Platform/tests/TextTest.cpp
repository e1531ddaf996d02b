#include <plat/Text.h>

#include <gtest/gtest.h>

using namespace plat::text;

TEST(Text, Utf8RoundTripsEveryPlane)
{
    const std::wstring text = L"A\x00e9\x20ac\x1f30a z";
    const std::string utf8 = ToUtf8(text);
    EXPECT_EQ(utf8, "A\xc3\xa9\xe2\x82\xac\xf0\x9f\x8c\x8a z");
    EXPECT_EQ(FromUtf8(utf8), text);
}

// The first rows are RFC 2152's own examples.
TEST(Text, Utf7ShiftsOnlyWhatCannotStandDirect)
{
    struct Row { std::wstring in; std::string out; };
    const Row rows[] = {
        {L"Hi Mom -\x263a-!", "Hi Mom -+Jjo--!"},
        {L"A\x2262\x0391.", "A+ImIDkQ."},
        {L"\x65e5\x672c\x8a9e", "+ZeVnLIqe-"},
        {L"", ""},
        {L"a+b", "a+-b"},                      // the shift character itself
        {L"~\\", "+AH4AXA-"},                 // not direct characters
        {L"\x263a\x263a=", "+JjomOg-="},       // a run closed before a direct character
        {L"\x1f30a", "+2DzfCg-"},               // a surrogate pair
    };
    for (const auto& r : rows)
        EXPECT_EQ(ToUtf7(r.in), r.out) << r.out;
}

TEST(Text, MalformedUtf8BecomesReplacementCharacters)
{
    struct Row { std::string in; std::wstring out; };
    const Row rows[] = {
        {"\xff", L"\xfffd"},                  // never valid
        {"a\xc3", L"a\xfffd"},                // truncated sequence
        {"\xc0\xaf", L"\xfffd"},              // overlong '/'
        {"\xed\xa0\x80", L"\xfffd"},          // encoded surrogate
        {"\xe2\x82x", L"\xfffdx"},            // broken continuation keeps next byte
    };
    for (const auto& r : rows)
        EXPECT_EQ(FromUtf8(r.in), r.out) << r.in;
}

TEST(Text, Utf16LeUsesSurrogatePairs)
{
    const std::wstring text = L"\x00e9\x1f30a";
    const std::string bytes = ToUtf16LE(text);
    ASSERT_EQ(bytes, std::string("\xe9\x00\x3c\xd8\x0a\xdf", 6));
    EXPECT_EQ(FromUtf16LE(bytes.data(), bytes.size()), text);
    // An odd trailing byte is ignored rather than read past the end.
    EXPECT_EQ(FromUtf16LE("A\0B", 3), L"A");
}

TEST(Text, AnsiIsWindows1252)
{
    EXPECT_EQ(ToAnsi(L"\x20ac\x00e9\x2019"), "\x80\xe9\x92");
    EXPECT_EQ(ToAnsi(L"\x4e2d"), "?");
    for (int b = 0; b < 256; ++b) {
        std::string one(1, static_cast<char>(b));
        EXPECT_EQ(ToAnsi(FromAnsi(one)), one) << b;
    }
}

TEST(Text, CaseMappingIgnoresProcessLocale)
{
    EXPECT_EQ(ToUpper(L"caf\x00e9"), L"CAF\x00c9");
    EXPECT_EQ(ToLower(L"\x00c9TAT"), L"\x00e9tat");
}
