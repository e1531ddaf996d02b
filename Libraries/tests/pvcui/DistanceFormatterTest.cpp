/*
 * Checks how lengths in metres become text in a chosen unit, and how a table picks the formatter
 * for a unit. The fixture sets an English locale, because grouping and decimal signs in the
 * expected texts come from the locale. Some tests go through FormatValue to the finished text,
 * others read the rounded number, the decimal count or the layout words directly. The table tests
 * compare pointers, so they pin which object is returned and not just what it writes.
 */
#include <pvcui/DistanceFormatter.h>

#include <plat/Locale.h>

#include <gtest/gtest.h>

using namespace pvcui;
using pvc::DistanceUnits::Metres;

namespace {

class DistanceFormatterTest : public ::testing::Test {
protected:
    // A member, so it exists before the test body starts and outlives any locale object the body
    // declares.
    plat::locale::CScopedLocale m_locale{plat::locale::EnglishUS()};

    static std::wstring Text(const CDistanceFormatter& f, double metres)
    {
        std::wstring text;
        return FormatValue(metres, text, f);
    }
};

TEST_F(DistanceFormatterTest, UnsignedHeightsAndDistances)
{
    // The first argument limits the resolution and the second the significant digits. With 1 and
    // 0, three digits remain: 2.3456 nautical miles gives 2.35 and 123.456 gives 123. In statute
    // miles the same length is 2.699, which rounds to 2.70 and is written 2.7, without the
    // trailing zero.
    const CDistanceFmtUnsigned metres(1, 1, Metres, L'.', 4);
    const CDistanceFmtUnsigned feet(1, 1, pvc::DistanceUnits::Feet, L'.', 4);
    const CDistanceFmtUnsigned nm(1, 0, pvc::DistanceUnits::NauticalMiles, L'.', 4);
    const CDistanceFmtUnsigned miles(1, 0, pvc::DistanceUnits::StatuteMiles, L'.', 4);
    const CDistanceFmtUnsigned km(1, 0, pvc::DistanceUnits::Kilometres, L'.', 4);
    struct Row { const CDistanceFormatter* f; double metres; const wchar_t* expected; };
    // Worked examples of the distance formats, English (United States).
    const Row rows[] = {
        {&metres, 12.345, L"12.3 m"},  {&metres, 1234.56, L"1,235 m"}, {&metres, 0.04, L"0 m"},
        {&feet, 12.345, L"40.5 ft"},   {&feet, 1234.56, L"4,050 ft"},
        {&nm, 2.3456 * 1852, L"2.35 nM"}, {&miles, 2.3456 * 1852, L"2.7 mile"}, {&km, 2.3456 * 1852, L"4.34 km"},
        {&nm, 123.456 * 1852, L"123 nM"},
        {&metres, -12.345, L"-12.3 m"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Text(*r.f, r.metres), r.expected) << r.metres;
}

TEST_F(DistanceFormatterTest, TheTablesDefaultIsSignedToWholeMetresTowardZero)
{
    // A table without entries still hands out a formatter, and Formatter and Current return the
    // same object.
    const CDistanceFormatterDB empty({});
    const auto f = empty.Formatter(Metres);
    ASSERT_TRUE(f);
    struct Row { double metres; const wchar_t* expected; };
    // Truncation shows in 12.5 becoming 12 and 1234.5 becoming 1,234. A value cut to zero, such as
    // 0.4, loses its plus sign.
    const Row rows[] = {{12.5, L"+12 m"}, {-12.5, L"-12 m"}, {0.4, L"0 m"}, {1234.5, L"+1,234 m"}};
    for (const Row& r : rows)
        EXPECT_EQ(Text(*f, r.metres), r.expected) << r.metres;
    EXPECT_EQ(empty.Current(), f.get());
}

TEST_F(DistanceFormatterTest, RoundingModesOfHalves)
{
    // Whole units: resolution 3 m, seven significant digits.
    struct Row { int mode; double expected[4]; };
    // Halves go away from zero in modes 0 and 4, down in 1, up in 2 and toward zero in 3. Mode 9
    // gives the same results as mode 2.
    const Row rows[] = {
        {0, {3, -3, 4, -4}}, {4, {3, -3, 4, -4}}, {1, {2, -3, 3, -4}},
        {2, {3, -2, 4, -3}}, {3, {2, -2, 3, -3}}, {9, {3, -2, 4, -3}},
    };
    const double inputs[4] = {2.5, -2.5, 3.5, -3.5};
    for (const Row& r : rows) {
        const CDistanceFmtUnsigned f(2, 4, Metres, L'.', r.mode);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(f.RoundedValue(inputs[i], Metres), r.expected[i]) << "mode " << r.mode << " " << inputs[i];
    }
    // Mode 0 beyond 32 bits still rounds instead of overflowing.
    const CDistanceFmtUnsigned wide(2, 4, Metres, L'.', 0);
    // A double holds this half exactly, so the expected result is a true round up and not a
    // product of lost precision.
    EXPECT_EQ(wide.RoundedValue(5.0e12 + 0.5, Metres), 5.0e12 + 1);
}

TEST_F(DistanceFormatterTest, DecimalsFromTheResolutionAndTheSeparator)
{
    // The decimals depend on the unit as well as the resolution: setting 2 needs none in metres
    // but three in kilometres, where a metre is 0.001.
    EXPECT_EQ(CDistanceFmtUnsigned(1, 0, Metres, L'.', 4).DecimalsForResolution(Metres), 1);
    EXPECT_EQ(CDistanceFmtUnsigned(1, 0, Metres, L'.', 4).DecimalsForResolution(pvc::DistanceUnits::NauticalMiles), 4);
    EXPECT_EQ(CDistanceFmtUnsigned(2, 0, Metres, L'.', 4).DecimalsForResolution(Metres), 0);
    EXPECT_EQ(CDistanceFmtUnsigned(2, 0, Metres, L'.', 4).DecimalsForResolution(pvc::DistanceUnits::Kilometres), 3);
    EXPECT_EQ(CDistanceFmtUnsigned(8, 0, Metres, L'.', 4).DecimalsForResolution(Metres), 5);
    // A separator other than "." replaces every "." of the locale's text.
    EXPECT_EQ(Text(CDistanceFmtUnsigned(1, 1, Metres, L',', 4), 12.345), L"12,3 m");
    // In this locale 1234.56 reads 1.234,6 before the replacement. The apostrophe then takes the
    // place of the grouping dot, and the decimal comma stays.
    plat::locale::CLocaleInfo dotGrouping = plat::locale::EnglishUS();
    dotGrouping.thousandSeparator = L".";
    dotGrouping.decimalSeparator = L",";
    plat::locale::CScopedLocale german(dotGrouping);
    EXPECT_EQ(Text(CDistanceFmtUnsigned(1, 3, Metres, L'\'', 4), 1234.56), L"1'234,6 m");
}

TEST_F(DistanceFormatterTest, TableSlotsAndFallbacks)
{
    auto nm = std::make_shared<CDistanceFmtUnsigned>(1, 0, pvc::DistanceUnits::NauticalMiles, L'.', 4);
    auto km = std::make_shared<CDistanceFmtUnsigned>(1, 0, pvc::DistanceUnits::Kilometres, L'.', 4);
    auto km2 = std::make_shared<CDistanceFmtUnsigned>(2, 0, pvc::DistanceUnits::Kilometres, L'.', 4);
    // Two entries share kilometres, and the later one, km2, takes the slot. It also comes out as
    // the first of the table although nm is listed ahead of it, so list order does not decide the
    // fallback.
    CDistanceFormatterDB table({nm, km, km2});
    EXPECT_EQ(table.Formatter(pvc::DistanceUnits::Kilometres), km2);
    EXPECT_EQ(table.Formatter(pvc::DistanceUnits::NauticalMiles), nm);
    // The selected unit (metres) has no formatter: the first of the table.
    EXPECT_EQ(table.Current(), km2.get());
    // A unit number outside the known units takes the same fallback instead of failing.
    EXPECT_EQ(table.Formatter(-4), km2);
    mfcx::CMultiWordFormatter::CA words;
    CDistanceFmtSigned(2, 2, Metres, L'.', 3).Layout(words);
    ASSERT_EQ(words.GetSize(), 5u);
    EXPECT_EQ(words[0].PartType, 134);
    EXPECT_EQ(words[2].PartType, 132);
    EXPECT_EQ(words[4].PartType, 133);
    EXPECT_EQ(words[3].Text, L" ");
}

} // namespace
