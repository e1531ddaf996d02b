/*
 * Checks the splitting of delimited text, the reading of positions from text and the conversion of
 * strings to unsigned numbers. A position is written as latitude, comma, longitude, and a list
 * separates its positions by blanks. A group without exactly two numbers gives an undefined point
 * or is left out of the list, while a longitude too far out of range raises env::CExceptionUser.
 * The exception checks also pin the source line of the throw, so moving code in
 * ItemsFromString.cpp or lexical_cast.h means updating the numbers here.
 */
#include <qvx/ItemsFromString.h>
#include <qvx/lexical_cast.h>

#include <env/Exception.h>

#include <gtest/gtest.h>

#include <list>

namespace {

using Items = std::vector<std::wstring>;

TEST(ItemsFromStringTest, SplitModes)
{
    // Mode 0 trims the items and keeps empty ones, mode 1 trims and drops empty ones, mode 2
    // leaves blanks and empty items as they stand; another number, such as 3 or -1, yields
    // nothing. Each character of the delimiter string separates on its own, so ";|" splits "1;2|3"
    // twice. Without delimiters the whole text is one item.
    const struct {
        const wchar_t* text;
        const wchar_t* delimiters;
        int mode;
        Items items;
    } rows[] = {
        {L"a, b,,c", L",", 0, {L"a", L"b", L"", L"c"}},
        {L"a, b,,c", L",", 1, {L"a", L"b", L"c"}},
        {L"a, b,,c", L",", 2, {L"a", L" b", L"", L"c"}},
        {L"", L",", 0, {L""}},
        {L"", L",", 2, {L""}},
        {L"", L",", 1, {}},
        {L" , ,, ", L",", 1, {}},
        {L",a,", L",", 0, {L"", L"a", L""}},
        {L" x y ", L"", 0, {L"x y"}},
        {L" x y ", L"", 2, {L" x y "}},
        {L" x y ", L"", 1, {L"x y"}},
        {L"1;2|3", L";|", 1, {L"1", L"2", L"3"}},
        {L"\tcell\r\n|\v two \f", L"|", 0, {L"cell", L"two"}},
        {L"a,,b,", L",", 0, {L"a", L"", L"b", L""}},
        {L"a,,b,", L",", 1, {L"a", L"b"}},
        {L"a,,b,", L",", 2, {L"a", L"", L"b", L""}},
        {L" x ; y ", L";", 0, {L"x", L"y"}},
        {L" x ; y ", L";", 1, {L"x", L"y"}},
        {L" x ; y ", L";", 2, {L" x ", L" y "}},
        {L"a,b", L",", 3, {}},
        {L"a,b", L",", -1, {}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(qvx::SplitString(r.text, r.delimiters, r.mode), r.items)
            << "text \"" << std::string(r.text, r.text + std::wcslen(r.text)) << "\" mode " << r.mode;

    // Narrow texts and any output iterator, continuing where it stood.
    std::list<std::string> out{"before"};
    auto it = qvx::SplitString(std::string("x-y"), "-", 1, std::back_inserter(out));
    *it = "after";
    EXPECT_EQ(out, (std::list<std::string>{"before", "x", "y", "after"}));
}

TEST(ItemsFromStringTest, OnePosition)
{
    const pvc::CGeoPoint p = GeoPointFromString(L"50.5, -1.25");
    ASSERT_TRUE(p.IsDefined());
    EXPECT_DOUBLE_EQ(p.Lat(), 50.5);
    EXPECT_DOUBLE_EQ(p.Lon(), -1.25);

    // Empty items do not count, so ",,12,,,34," holds two numbers. In the last row latitude 95
    // lies 5 degrees beyond the pole: it becomes 180 - 95 = 85, and the longitude turns to the
    // opposite side, 10 - 180 = -170.
    const struct {
        const wchar_t* text;
        double lat, lon;
    } rows[] = {
        {L"50.5,x", 50.5, 0},          // a malformed number reads as 0
        {L"north,east", 0, 0},
        {L"007.5,0x10", 7.5, 16},      // leading zeros; hexadecimal after 0x
        {L"000,-0", 0, 0},
        {L"1e999,2", 0, 2},            // an overflow reads as 0
        {L"nan,inf", 0, 0},            // so do spelled-out non-numbers
        {L",,12,,,34,", 12, 34},       // runs of commas count as one
        {L"95,10", 85, -170},          // folded over the pole by the point itself
    };
    for (const auto& r : rows) {
        const pvc::CGeoPoint q = GeoPointFromString(r.text);
        ASSERT_TRUE(q.IsDefined());
        EXPECT_DOUBLE_EQ(q.Lat(), r.lat);
        EXPECT_DOUBLE_EQ(q.Lon(), r.lon);
    }
    // One number, three or none give an undefined point and no exception.
    for (const wchar_t* text : {L"50.5", L"1,2,3", L"", L" , "})
        EXPECT_TRUE(GeoPointFromString(text).IsUndefined());
}

TEST(ItemsFromStringTest, PositionThatCannotExist)
{
    // A longitude still outside +-180 after one wrap leaves the point undefined.
    try {
        GeoPointFromString(L"10,600");
        FAIL();
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"Invalid position 10,600");
        EXPECT_EQ(e.GetDetail(), L"");
        EXPECT_EQ(e.GetSourceFile(), L"ItemsFromString.cpp");
        EXPECT_EQ(e.GetSourceLine(), 47);
    }
    try {
        // One impossible position makes the whole list fail, although 1,2 before it is valid; the
        // message names just the group at fault.
        GeoPointsFromString(L"1,2 10,600");
        FAIL();
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"Invalid position 10,600");
        EXPECT_EQ(e.GetSourceLine(), 31);
    }
}

TEST(ItemsFromStringTest, ListOfPositions)
{
    // The lone 5 forms no pair and is left out without disturbing the pairs around it.
    const std::vector<pvc::CGeoPoint> points = GeoPointsFromString(L"1,2 3,4 5 6,7");
    ASSERT_EQ(points.size(), 3u);
    const double expected[3][2] = {{1, 2}, {3, 4}, {6, 7}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(points[i].Lat(), expected[i][0]);
        EXPECT_DOUBLE_EQ(points[i].Lon(), expected[i][1]);
    }
    EXPECT_TRUE(GeoPointsFromString(L"").empty());
    EXPECT_EQ(GeoPointsFromString(L"  -32.5,60.97   -32.47,61.0  ").size(), 2u);
}

TEST(ItemsFromStringTest, UnsignedConversions)
{
    EXPECT_EQ(qvx::lexical_cast<unsigned char>(L"255"), 255);
    EXPECT_EQ(qvx::lexical_cast<unsigned char>(L"0x1F"), 31);
    EXPECT_EQ(qvx::lexical_cast<unsigned char>(L"007"), 7);
    EXPECT_EQ(qvx::lexical_cast<unsigned char>(L"0"), 0);
    EXPECT_EQ(qvx::lexical_cast<unsigned char>(L"000"), 0);
    EXPECT_EQ(qvx::lexical_cast<unsigned char>(L" 12"), 12);
    // Leading zeros do not mean octal: read that way, 0012 would be 10.
    EXPECT_EQ(qvx::lexical_cast<unsigned short>(L"0012"), 12);
    EXPECT_EQ(qvx::lexical_cast<unsigned short>(L"65535"), 65535);
    EXPECT_EQ(qvx::lexical_cast<unsigned short>(std::wstring(L"550")), 550);
    EXPECT_EQ(qvx::lexical_cast<uint32_t>(L"4294967295"), 4294967295u);
    EXPECT_EQ(qvx::lexical_cast<uint32_t>(L"99999999999"), 0xFFFFFFFFu) << "saturates";
    // The wrap is accepted at this width; for unsigned char the same text is among the failures
    // below.
    EXPECT_EQ(qvx::lexical_cast<uint32_t>(L"-1"), 0xFFFFFFFFu) << "a minus sign wraps";
    EXPECT_EQ(qvx::lexical_cast<unsigned long>(L"0xFFFFFFFF"), 0xFFFFFFFFul);

    const struct {
        const wchar_t* text;
        const wchar_t* detail;
        // Selects the conversion by width in bits, since a template argument cannot come from a
        // table read at run time.
        int target; // 8, 16, 32
    } failures[] = {
        {L"256", L"256 cannot be converted to unsigned char", 8},
        {L"12a", L"12a cannot be converted to unsigned char", 8},
        {L"", L" cannot be converted to unsigned char", 8},
        {L"-1", L"-1 cannot be converted to unsigned char", 8},
        {L"0x", L"0x cannot be converted to unsigned char", 8},
        {L"65536", L"65536 cannot be converted to unsigned short", 16},
        {L"1 2", L"1 2 cannot be converted to unsigned short", 16},
        {L"x", L"x cannot be converted to unsigned long", 32},
    };
    for (const auto& f : failures) {
        try {
            if (f.target == 8)
                qvx::lexical_cast<unsigned char>(f.text);
            else if (f.target == 16)
                qvx::lexical_cast<unsigned short>(f.text);
            else
                qvx::lexical_cast<uint32_t>(f.text);
            ADD_FAILURE() << "accepted";
        } catch (const env::CExceptionUser& e) {
            EXPECT_EQ(e.GetProblem(), L"Invalid string to number conversion");
            EXPECT_EQ(e.GetDetail(), f.detail);
            EXPECT_EQ(e.GetSourceFile(), L"lexical_cast.h");
            EXPECT_EQ(e.GetSourceLine(), 17);
        }
    }
    EXPECT_THROW(qvx::lexical_cast<unsigned char>(static_cast<const wchar_t*>(nullptr)), env::CExceptionUser);
    // The length 3 keeps the constructor from stopping at the zero. The literal is split because
    // \02 would be read as one octal escape.
    EXPECT_THROW(qvx::lexical_cast<unsigned char>(std::wstring(L"1\0" L"2", 3)), env::CExceptionUser)
        << "characters after an embedded zero still count";
}

// Positions keep the numbers as written, brought into range, in 1e-7 degree.
TEST(ItemsFromString, PositionLists)
{
    // 505000000 stands for 50.5 degrees. Unlike the points above, a latitude of 95 is cut off at
    // 90 and leaves the longitude alone, while longitudes wrap: 190 - 360 = -170 and -190.5 + 360
    // = 169.5. A group of one or three numbers is skipped.
    const struct {
        const wchar_t* text;
        std::vector<pvc::CGeoPos> positions;
    } rows[] = {
        {L"50.5,-1.25  51,-2", {{505000000, -12500000}, {510000000, -20000000}}},
        {L"50,-1,7 50", {}},
        {L"0050.5,-1", {{505000000, -10000000}}},
        {L"abc,10", {{0, 100000000}}},
        {L"95,10 10,190", {{900000000, 100000000}, {100000000, -1700000000}}},
        {L"-95,-10 -10,-190.5", {{-900000000, -100000000}, {-100000000, 1695000000}}},
        {L"", {}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(ItemsFromString(r.text), r.positions) << r.text;

    try {
        ItemsFromString(L"1,2 10,600");
        ADD_FAILURE() << "a longitude of 600 must fail";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"Invalid position 10,600");
        EXPECT_EQ(e.GetSourceFile(), L"ItemsFromString.cpp");
        EXPECT_EQ(e.GetSourceLine(), 66);
    }

    // \r\n becomes one blank, and a single \r or \n one each, so the closing \n\r turns into two.
    EXPECT_EQ(ReplaceLineBreaksWithBlanks(L"a\r\nb\nc\rd\n\r"), L"a b c d  ");
    EXPECT_EQ(ItemsFromString(ReplaceLineBreaksWithBlanks(L"1,2\r\n  3,4\n5,6")), ItemsFromString(L"1,2 3,4 5,6"));
}

} // namespace
