/*
 * Checks the text form of a profile value: items separated by commas, quoted where their content
 * calls for it, and read one after another with a default for what is missing. CProfileString
 * works on a value in memory, which the constructor can supply and ReadValue returns. Written
 * items gather until Flush or the selection of another entry stores them, while a flush during
 * reading only drops the unread rest. Most tests run a table of values through this cycle, with
 * numbers checked for exact round trips and for what counts as a number at all.
 */
#include <qvx/ProfileString.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using qvx::CProfileString;

// What a bare profile composes from the items, as stored at the flush.
std::wstring Composed(const std::vector<std::wstring>& items)
{
    CProfileString profile;
    for (const std::wstring& item : items)
        profile.AppendString(item);
    // AppendString only gathers the items; without the flush ReadValue would still return the
    // empty initial value.
    profile.Flush();
    return profile.ReadValue();
}

TEST(ProfileString, EncodesAndDecodesItems)
{
    struct Row {
        std::vector<std::wstring> items;
        std::wstring value;
    };
    const Row rows[] = {
        {{L"a", L"b,c", L"x\"y", L"q?"}, L"a,\"b,c\",\"x?\"y\",\"q??\""},
        {{L"plain", L"with blank ", L" lead"}, L"plain,with blank , lead"},
        {{L"?"}, L"\"??\""},
        {{L"\""}, L"\"?\"\""},
        {{L",,"}, L"\",,\""},
        {{L"a?b?\"c\""}, L"\"a??b???\"c?\"\""},
        {{L"C:\\Charts\\My \"best\", ok?"}, L"\"C:\\Charts\\My ?\"best?\", ok??\""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Composed(row.items), row.value);
        CProfileString reader(row.value);
        for (const std::wstring& expected : row.items)
            EXPECT_EQ(reader.ReadString(L"<none>"), expected) << testing::PrintToString(row.value);
        // One more read after the last item must give the default, which proves that no item was
        // split in two.
        EXPECT_EQ(reader.ReadString(L"<none>"), L"<none>") << testing::PrintToString(row.value);
    }
}

TEST(ProfileString, ReadsItemsOffValues)
{
    // Each row: a stored value and what ReadString("d") gives, read after read.
    struct Row {
        std::wstring value;
        std::vector<std::wstring> reads;
    };
    // Reading past the end gives the default just as an empty item does. That is why "a,,b" reads
    // as a, d, b and then d again.
    const Row rows[] = {
        {L"a,,b", {L"a", L"d", L"b", L"d"}},                 // empty item reads as absent
        {L"", {L"d", L"d"}},
        {L",", {L"d", L"d"}},
        {L"a,", {L"a", L"d"}},
        {L"\"\",b", {L"d", L"b"}},                           // a pair of quotes is no item
        {L"  \"q,1\"  ,next", {L"q,1", L"next"}},            // blanks round a quoted item go
        {L"x \"y\",z", {L"x \"y\"", L"z"}},                  // text before the quote: plain item
        {L"\"ab\"cd,e", {L"ab", L"cd", L"e"}},               // text right after the quote starts an item
        {L"\"never closed, at all", {L"d", L"d"}},           // unterminated quote eats the rest
        {L"ok,\"open", {L"ok", L"d", L"d"}},
        {L"\"end?", {L"d"}},                                 // trailing question mark, still unterminated
        {L"\"a?b\"", {L"ab"}},                               // ? takes any next character literally
        {L" spaced , out ", {L" spaced ", L" out "}},        // plain items keep their blanks
    };
    for (const Row& row : rows) {
        CProfileString profile(row.value);
        for (size_t i = 0; i < row.reads.size(); ++i)
            EXPECT_EQ(profile.ReadString(L"d"), row.reads[i])
                << "value " << testing::PrintToString(row.value) << ", read " << i;
    }
}

TEST(ProfileString, TypedReaders)
{
    {
        // Blanks around a number are ignored, so "7 " is 7. The x is no number and gives the
        // default.
        CProfileString profile(L"7 , x");
        EXPECT_EQ(profile.ReadInt(0), 7);
        EXPECT_EQ(profile.ReadInt(0), 0);
    }
    {
        // The default 99 is not in the list, so a refused item can be told from an accepted one. A
        // refused item is used up all the same: after 0x10 and 5.0 the next read gets 2147483647.
        CProfileString profile(L"-12,+3,\t4\t,0x10,5.0,2147483647,2147483648,-2147483649, ");
        EXPECT_EQ(profile.ReadInt(99), -12);
        EXPECT_EQ(profile.ReadInt(99), 3);
        EXPECT_EQ(profile.ReadInt(99), 4);
        EXPECT_EQ(profile.ReadInt(99), 99);  // decimal only
        EXPECT_EQ(profile.ReadInt(99), 99);  // not wholly a number
        EXPECT_EQ(profile.ReadInt(99), 2147483647);
        EXPECT_EQ(profile.ReadInt(99), 99);  // out of range is no number, not a wrapped one
        EXPECT_EQ(profile.ReadInt(99), 99);
        EXPECT_EQ(profile.ReadInt(99), 99);  // blanks only
    }
    {
        // Only 0 and 1 decide the result. For 2, -1 and yes the reader returns the default it was
        // given, as it does when no item is left.
        CProfileString profile(L"2,0,1,-1,yes");
        EXPECT_TRUE(profile.ReadBool(true));
        EXPECT_FALSE(profile.ReadBool(true));
        EXPECT_TRUE(profile.ReadBool(false));
        EXPECT_FALSE(profile.ReadBool(false));
        EXPECT_TRUE(profile.ReadBool(true));
        EXPECT_TRUE(profile.ReadBool(true));  // absent
    }
    {
        // The default 1.5 is not among the items. The word nan is accepted in any case, and "1e3x"
        // is refused as a whole instead of being read as 1000.
        CProfileString profile(L"nan,1e3,1e3x,NaN, -2.5 ,inf,,0.1");
        EXPECT_TRUE(std::isnan(profile.ReadDouble(1.5)));
        EXPECT_EQ(profile.ReadDouble(1.5), 1000.0);
        EXPECT_EQ(profile.ReadDouble(1.5), 1.5);
        EXPECT_TRUE(std::isnan(profile.ReadDouble(1.5)));
        EXPECT_EQ(profile.ReadDouble(1.5), -2.5);
        EXPECT_EQ(profile.ReadDouble(1.5), std::numeric_limits<double>::infinity());
        EXPECT_EQ(profile.ReadDouble(1.5), 1.5);  // the empty item reads as absent
        EXPECT_EQ(profile.ReadDouble(1.5), 0.1);
        EXPECT_EQ(profile.ReadDouble(1.5), 1.5);
    }
}

TEST(ProfileString, DoublesAreStoredWithEighteenDigits)
{
    // Texts as printf "%.18g" gives them (checked with Python's % operator).
    struct Row {
        double value;
        const wchar_t* text;
    };
    // Eighteen significant digits are more than the 17 that identify a double, so each text leads
    // back to the same value; trailing zeros are dropped, which leaves 14 as it is. A NaN loses
    // its sign and is written in capitals, while infinity is in lower case.
    const Row rows[] = {
        {0.1, L"0.100000000000000006"},
        {1.0 / 3.0, L"0.333333333333333315"},
        {14.0, L"14"},
        {-2.5e-300, L"-2.49999999999999998e-300"},
        {1e20, L"1e+20"},
        {std::numeric_limits<double>::quiet_NaN(), L"NAN"},
        {-std::numeric_limits<double>::quiet_NaN(), L"NAN"},
        {std::numeric_limits<double>::infinity(), L"inf"},
    };
    for (const Row& row : rows) {
        CProfileString profile;
        profile << row.value;
        profile.Flush();
        EXPECT_EQ(profile.ReadValue(), row.text);
        double back = 0;
        CProfileString reader(profile.ReadValue());
        reader >> back;
        // A NaN is not equal even to itself, so it needs a test of its own.
        if (std::isnan(row.value))
            EXPECT_TRUE(std::isnan(back));
        else
            EXPECT_EQ(back, row.value);  // exactly the same double
    }
}

TEST(ProfileString, StreamFormsChain)
{
    CProfileString writer;
    // The casts choose the overloads for the narrow and unsigned types. An unsigned char goes in
    // as the number 200, not as a character, and a bool as 1.
    writer << 42 << true << static_cast<unsigned char>(200) << static_cast<unsigned short>(65535)
           << static_cast<uint32_t>(4000000000u) << static_cast<uint64_t>(18446744073709551615ull) << 2.5
           << std::wstring(L"t,x") << L"lit";
    writer.Flush();
    EXPECT_EQ(writer.ReadValue(), L"42,1,200,65535,4000000000,18446744073709551615,2.5,\"t,x\",lit");

    CProfileString reader(writer.ReadValue());
    int i = 0;
    bool b = false;
    uint32_t u1 = 1, u2 = 1, u3 = 1, u4 = 1;
    double d = 0;
    std::wstring s1, s2;
    // The order of types follows the order of writing, except that unsigned items of all widths
    // are read into 32 bits. Only the 64-bit one does not fit and comes back as 4294967295.
    reader >> i >> b >> u1 >> u2 >> u3 >> u4 >> d >> s1 >> s2;
    EXPECT_EQ(i, 42);
    EXPECT_TRUE(b);
    EXPECT_EQ(u1, 200u);
    EXPECT_EQ(u2, 65535u);
    EXPECT_EQ(u3, 4000000000u);
    EXPECT_EQ(u4, 4294967295u);  // beyond 32 bits: the largest
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(s1, L"t,x");
    EXPECT_EQ(s2, L"lit");

    // Missing items give zero values; a bool is true only for 1.
    CProfileString shortValue(L"2,-5");
    // The variables start with values other than the expected ones, so each check shows that the
    // extractor has assigned something even where no item was left.
    bool flag = true;
    uint32_t unsignedValue = 7;
    int missing = 9;
    std::wstring text = L"x";
    double missingDouble = 3;
    shortValue >> flag >> unsignedValue >> missing >> text >> missingDouble;
    EXPECT_FALSE(flag);
    EXPECT_EQ(unsignedValue, 4294967291u);  // -5 modulo 2^32
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(text, L"");
    EXPECT_EQ(missingDouble, 0.0);
}

TEST(ProfileString, StreamItemsOfUnsignedAndDoubleNumbers)
{
    // Each item of one value, and what the two extractors read off it.
    struct Row {
        const wchar_t* item;
        uint32_t asUnsigned;
        double asDouble;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The whole item must be a number of the kind asked for: "5." and "1e-2" are doubles but give
    // 0 as unsigned. A minus sign counts modulo 2^32 while the magnitude fits, so -1 gives
    // 4294967295 and -4294967295 gives 1. A larger magnitude gives 4294967295 with either sign. A
    // double too large for its type, such as 1e999, becomes infinity.
    const Row rows[] = {
        {L" 42\t", 42u, 42.0},
        {L"42a", 0u, 0.0},
        {L"a", 0u, 0.0},
        {L"", 0u, 0.0},
        {L"+7", 7u, 7.0},
        {L"-1", 4294967295u, -1.0},
        {L"-0", 0u, -0.0},
        {L"-4294967295", 1u, -4294967295.0},
        {L"-4294967296", 4294967295u, -4294967296.0},  // the magnitude saturates first
        {L"4294967295", 4294967295u, 4294967295.0},
        {L"4294967296", 4294967295u, 4294967296.0},
        {L"99999999999999999999999", 4294967295u, 1e23},
        {L"- 1", 0u, 0.0},
        {L"1 2", 0u, 0.0},
        {L"0x10", 0u, 0.0},         // hexadecimal is no number of either kind
        {L"0x1p3", 0u, 0.0},
        {L"5.", 0u, 5.0},
        {L".5", 0u, 0.5},
        {L".", 0u, 0.0},
        {L"1e", 0u, 0.0},
        {L"1e-2", 0u, 0.01},
        {L"2E+2", 0u, 200.0},
        {L"nAn", 0u, nan},
        {L"-INF", 0u, -inf},
        {L"Infinity", 0u, inf},
        {L"infin", 0u, 0.0},
        {L"nan(1)", 0u, 0.0},
        {L"1e999", 0u, inf},
    };
    for (const Row& row : rows) {
        // Extraction uses up the item, so each kind of number needs its own reader.
        CProfileString unsignedReader(row.item);
        CProfileString doubleReader(row.item);
        // Neither 77 appears in the table, so a refused item must have set its variable to 0.
        uint32_t u = 77;
        double d = 77.0;
        unsignedReader >> u;
        doubleReader >> d;
        const std::string name = testing::PrintToString(std::wstring(row.item));
        EXPECT_EQ(u, row.asUnsigned) << name;
        if (std::isnan(row.asDouble))
            EXPECT_TRUE(std::isnan(d)) << name;
        else {
            EXPECT_EQ(d, row.asDouble) << name;
            // The signs are compared separately because -0.0 and 0.0 are equal under ==.
            EXPECT_EQ(std::signbit(d), std::signbit(row.asDouble)) << name;
        }
    }

    // Past the last item both read 0, and the profile still takes items.
    CProfileString profile(L"3");
    uint32_t u = 9;
    double d = 9.0;
    // The first extraction gives 3 and the second, finding nothing, overwrites it with 0.
    profile >> u >> u >> d;
    EXPECT_EQ(u, 0u);
    EXPECT_EQ(d, 0.0);
    // Selecting an entry ends the reading, so the next items start a new value. Items appended in
    // the middle of reading would be lost.
    profile.SelectEntry(L"Next");
    profile << 5u << 0.25;
    profile.Flush();
    EXPECT_EQ(profile.ReadValue(), L"5,0.25");
    // After the flush, reading begins at the start of the value just stored.
    profile >> u >> d;
    EXPECT_EQ(u, 5u);
    EXPECT_EQ(d, 0.25);
}

TEST(ProfileString, EveryFiniteDoubleReadsBackAsItself)
{
    // The list takes in the edges of the type: both zeros, the smallest subnormals, the smallest
    // normal value, the largest values of either sign, and the nearest neighbour above 1.
    const double values[] = {
        0.0,
        -0.0,
        std::numeric_limits<double>::denorm_min(),
        -std::numeric_limits<double>::denorm_min(),
        std::numeric_limits<double>::min(),
        std::numeric_limits<double>::max(),
        std::numeric_limits<double>::lowest(),
        std::nextafter(1.0, 2.0),
        0.1,
        -123456.789e-200,
        6378137.0,
        1.0 / 298.257223563,
    };
    CProfileString writer;
    for (double value : values)
        writer << value;
    // These two follow the finite values to show that each of those took up exactly one item;
    // otherwise the last two reads would be out of step.
    writer << std::numeric_limits<double>::quiet_NaN() << 4294967295u;
    writer.Flush();
    CProfileString reader(writer.ReadValue());
    for (double value : values) {
        double back = 1.0;
        reader >> back;
        EXPECT_EQ(back, value) << value;
        EXPECT_EQ(std::signbit(back), std::signbit(value)) << value;
    }
    double nan = 0.0;
    uint32_t largest = 0;
    reader >> nan >> largest;
    EXPECT_TRUE(std::isnan(nan));
    EXPECT_EQ(largest, 4294967295u);
    EXPECT_NE(writer.ReadValue().find(L",NAN,4294967295"), std::wstring::npos);
}

TEST(ProfileString, UnsignedValues)
{
    // ReadUnsigned reports whether the item was a number and sets the value to 0 if not. Unlike
    // the stream extractor, it refuses a minus sign and a number that is too large:
    // 18446744073709551615 just fits into 64 bits, one more does not.
    CProfileString list(L" 18446744073709551615 ,18446744073709551616,-1,+5,x");
    uint64_t value = 1;
    EXPECT_TRUE(list.ReadUnsigned(value));
    EXPECT_EQ(value, 18446744073709551615ull);
    EXPECT_FALSE(list.ReadUnsigned(value));  // one too many for 64 bits
    EXPECT_EQ(value, 0u);
    // Set to 1 again, so that the 0 checked below must come from the refused -1.
    value = 1;
    EXPECT_FALSE(list.ReadUnsigned(value));
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(list.ReadUnsigned(value));
    EXPECT_EQ(value, 5u);
    EXPECT_FALSE(list.ReadUnsigned(value));
    EXPECT_FALSE(list.ReadUnsigned(value));  // none left

    CProfileString stored(L"4294967295");
    EXPECT_EQ(stored.GetUnsigned(L"U", 7, true), 4294967295u);
    // 4294967296 is one more than 32 bits can hold. The default 7 takes its place, and with
    // write-back it also replaces the stored text.
    CProfileString tooLarge(L"4294967296");
    EXPECT_EQ(tooLarge.GetUnsigned(L"U", 7, true), 7u);
    tooLarge.Flush();
    EXPECT_EQ(tooLarge.ReadValue(), L"7");
    CProfileString trailing(L"12abc");
    EXPECT_EQ(trailing.GetUnsigned(L"U", 9, true), 9u);
    trailing.Flush();
    EXPECT_EQ(trailing.ReadValue(), L"9");
}

TEST(ProfileString, EmptyItemsKeepTheirPlace)
{
    CProfileString profile;
    // Nothing is written between the two commas, but the place is kept, so b remains the third
    // item when the value is read back.
    profile << L"a" << L"" << L"b";
    profile.Flush();
    EXPECT_EQ(profile.ReadValue(), L"a,,b");
}

TEST(ProfileString, WholeValueOperationsWriteBackAtTheNextFlush)
{
    CProfileString profile;
    EXPECT_EQ(profile.GetString(L"Name", L"fallback", true), L"fallback");
    EXPECT_EQ(profile.ReadValue(), L"");  // not stored before the flush
    profile.Flush();
    EXPECT_EQ(profile.ReadValue(), L"fallback");

    // Only the first item is read and only it is written back.
    CProfileString list(L"3,4");
    EXPECT_EQ(list.GetInt(L"N", 0, true), 3);
    list.Flush();
    EXPECT_EQ(list.ReadValue(), L"3");

    // 7 is neither 0 nor 1, so the default is returned, and write-back stores it in the normal
    // form 1.
    CProfileString flags(L"7");
    EXPECT_TRUE(flags.GetBool(L"F", true, true));
    flags.Flush();
    EXPECT_EQ(flags.ReadValue(), L"1");

    // The item is a proper NaN and so the default 14 is not used. Write-back changes its spelling
    // to NAN.
    CProfileString number(L"nan");
    EXPECT_TRUE(std::isnan(number.GetDouble(L"D", 14.0, true)));
    // Selecting another entry flushes like Flush does. This profile has a single value whatever
    // the entry's name, so ReadValue still finds the result.
    number.SelectEntry(L"Other");
    EXPECT_EQ(number.ReadValue(), L"NAN");

    // An absent number with write-back stores the default in its shortest
    // exact form.
    CProfileString days;
    EXPECT_EQ(days.GetDoubleSetting(L"Retain withdrawn charts days", 14.0, true), 14.0);
    days.Flush();
    EXPECT_EQ(days.ReadValue(), L"14");

    CProfileString noWriteBack(L"kept,as is");
    // Without write-back nothing is pending, so the flush leaves both items of the value in place.
    EXPECT_EQ(noWriteBack.GetString(L"S", L"", false), L"kept");
    noWriteBack.Flush();
    EXPECT_EQ(noWriteBack.ReadValue(), L"kept,as is");
}

TEST(ProfileString, FlushAfterReadingDiscardsTheRest)
{
    CProfileString profile(L"1,2,3");
    EXPECT_EQ(profile.ReadInt(0), 1);
    profile.Flush();
    // Reading starts again from the stored value, which is unchanged.
    EXPECT_EQ(profile.ReadInt(0), 1);
    EXPECT_EQ(profile.ReadInt(0), 2);
    // Appending while reading goes to the unread text and is never stored.
    profile.AppendInt(9);
    // Drops the unread 3 together with the 9 that was appended behind it.
    profile.Flush();
    EXPECT_EQ(profile.ReadValue(), L"1,2,3");
}

} // namespace
