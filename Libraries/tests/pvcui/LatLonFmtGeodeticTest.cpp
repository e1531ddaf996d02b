/*
 * Checks seven ways of writing a latitude and longitude, from degrees with decimals to degrees,
 * minutes and seconds, and the way back from parts to a point. Most tests build a Formats set and
 * pass its members through Text, comparing whole strings. Others split a point with ValueToParts,
 * change or inspect the parts and rebuild it with PartsToValue. Names and layout words are checked
 * on the same objects, since both depend on the symbols given at construction.
 */
#include <pvcui/LatLonFmtGeodetic.h>

#include <gtest/gtest.h>

#include <memory>

using namespace pvcui;

namespace {

constexpr wchar_t kSec = L'\u2033';  // the examples' second symbol

std::wstring Text(const CLatLonFormatter& f, double lat, double lon, bool latitude = true, bool longitude = true)
{
    // Starts with old content so that a formatter that appended to the text, or left it alone when
    // nothing is requested, would fail the comparison.
    std::wstring text = L"left over";
    return FormatLatLon(pvc::CGeoPoint(lat, lon), text, f, latitude, longitude);
}

// One object of each format, all built from the same symbols. The degree formats take no minute or
// second symbol, and the degree and minute formats no second symbol, so those arguments affect
// only some members.
struct Formats {
    explicit Formats(wchar_t second = kSec, bool before = false, wchar_t point = L'.', wchar_t minute = L'\'')
        : dmmss_s(point, minute, second, before), dmmss_ss(point, minute, second, before), dmm_m5(point, minute, before),
          dmm_mmm(point, minute, before), dmm_mmmm(point, minute, before), d_ddddd(point, before),
          d_dddddd(point, before)
    {
    }
    CLatLonFmtGeodeticDMMSS_S dmmss_s;
    CLatLonFmtGeodeticDMMSS_SS dmmss_ss;
    CLatLonFmtGeodeticDMM_M5 dmm_m5;
    CLatLonFmtGeodeticDMM_MMM dmm_mmm;
    CLatLonFmtGeodeticDMM_MMMM dmm_mmmm;
    CLatLonFmtGeodeticD_DDDDD d_ddddd;
    CLatLonFmtGeodeticD_DDDDDD d_dddddd;
};

TEST(LatLonFmtGeodetic, SevenFormatsOfTheTwoReferencePositions)
{
    const Formats f;
    struct Row { const CLatLonFormatter* format; const wchar_t* a; const wchar_t* b; };
    // a: (12.5, -0.25); b: (-33.8567844, 151.2152967); the format table.
    const Row rows[] = {
        {&f.dmmss_s, L"12°30'00.0″N 0°15'00.0″W", L"33°51'24.4″S 151°12'55.1″E"},
        {&f.dmmss_ss, L"12°30'00.00″N 0°15'00.00″W", L"33°51'24.42″S 151°12'55.07″E"},
        {&f.dmm_m5, L"12°30.00'N 0°15.00'W", L"33°51.40'S 151°12.90'E"},
        {&f.dmm_mmm, L"12°30.000'N 0°15.000'W", L"33°51.407'S 151°12.918'E"},
        {&f.dmm_mmmm, L"12°30.0000'N 0°15.0000'W", L"33°51.4071'S 151°12.9178'E"},
        {&f.d_ddddd, L"12.50000°N 0.25000°W", L"33.85678°S 151.21530°E"},
        {&f.d_dddddd, L"12.500000°N 0.250000°W", L"33.856784°S 151.215297°E"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Text(*r.format, 12.5, -0.25), r.a) << r.format->Name();
        EXPECT_EQ(Text(*r.format, -33.8567844, 151.2152967), r.b) << r.format->Name();
    }
}

TEST(LatLonFmtGeodetic, RoundingCarriesIntoTheNextUnit)
{
    const Formats f;
    // 0.999999 degrees is 59.99994 minutes, which is 60.000 at three decimals and so has to carry
    // into the degrees.
    EXPECT_EQ(Text(f.dmm_mmm, 0.999999, 0, true, false), L"1°00.000'N");
    EXPECT_EQ(Text(f.dmmss_ss, 89.999999999, 0, true, false), L"90°00'00.00″N");
    // 59.9999' rounds to the next degree, never to 60 minutes.
    EXPECT_EQ(Text(f.dmm_mmm, 10.0 + 59.9999 / 60.0, 0, true, false), L"11°00.000'N");
    // The carry passes through two units here: 59.99 seconds rounds to 60.0, which makes 60
    // minutes, which makes the next degree.
    EXPECT_EQ(Text(f.dmmss_s, 10.0 + 59.0 / 60.0 + 59.99 / 3600.0, 0, true, false), L"11°00'00.0″N");
    // A small negative latitude that rounds to zero is north.
    EXPECT_EQ(Text(f.dmmss_s, -0.00001, 0, true, false), L"0°00'00.0″N");
}

TEST(LatLonFmtGeodetic, OneHundredEightyDegreesIsWrittenWest)
{
    const Formats f;
    // The last value is east of Greenwich and below 180, but reaches 180 by rounding. The letter
    // therefore has to be chosen from the rounded value, not from the input.
    for (double lon : {180.0, -180.0, 179.9999999})
        EXPECT_EQ(Text(f.dmm_mmm, 0, lon, false, true), L"180°00.000'W") << lon;
    EXPECT_EQ(Text(f.d_dddddd, 0, 180.0, false, true), L"180.000000°W");
}

TEST(LatLonFmtGeodetic, StepsOfFiveHundredthsOfAMinute)
{
    const Formats f;
    // 10.50125 degrees is 30.075 minutes, midway between two steps, and goes to the upper one.
    EXPECT_EQ(Text(f.dmm_m5, 10.50125, 0, true, false), L"10°30.10'N");
    // PartsToValue snaps the fraction to a multiple of 5: 07 reads as 05, 08 as 10.
    CLatLonFormatter::CParts parts;
    // Fills the degrees, minutes and hemispheres too, so the steps below can change the fraction
    // alone and still have a full set to convert.
    f.dmm_m5.ValueToParts(parts, pvc::CGeoPoint(10.5, 1.0));
    pvc::CGeoPoint p;
    parts[CLatLonFormatter::LatMinuteFraction5Steps] = 7;
    f.dmm_m5.PartsToValue(p, parts);
    EXPECT_NEAR(p.Lat(), 10.0 + 30.05 / 60.0, 1e-12);
    parts[CLatLonFormatter::LatMinuteFraction5Steps] = 8;
    f.dmm_m5.PartsToValue(p, parts);
    EXPECT_NEAR(p.Lat(), 10.0 + 30.10 / 60.0, 1e-12);
}

TEST(LatLonFmtGeodetic, SymbolBeforeFractionAndTypographicSymbols)
{
    // With the flag set, the symbol moves between the whole number and the decimal point, and the
    // hemisphere letter follows the last digit directly.
    const Formats before(kSec, true);
    EXPECT_EQ(Text(before.dmmss_s, 12.5, 0, true, false), L"12°30'00″.0N");
    EXPECT_EQ(Text(before.dmm_mmm, 12.5, 0, true, false), L"12°30'.000N");
    // The fraction of 50.123456789 degrees is 7.4074 minutes, and 0.4074 minutes is 24.44 seconds,
    // hence 07 and 24 with the tenth 4 after the raised point.
    const Formats typographic(L'\u2033', true, L'\u00B7', L'\u2032');
    EXPECT_EQ(Text(typographic.dmmss_s, 50.123456789, 0, true, false), L"50°07′24″·4N");
    // The default second symbol is the double quotation mark.
    const Formats plain(L'"');
    EXPECT_EQ(Text(plain.dmmss_s, 12.5, -0.25), L"12°30'00.0\"N 0°15'00.0\"W");
}

TEST(LatLonFmtGeodetic, WordsWrittenOnRequestOnly)
{
    const Formats f;
    // The space between the halves belongs to neither of them: a half written alone has no space
    // before or after it.
    EXPECT_EQ(Text(f.dmm_mmm, 12.5, -0.25, false, true), L"0°15.000'W");
    EXPECT_EQ(Text(f.dmm_mmm, 12.5, -0.25, true, false), L"12°30.000'N");
    EXPECT_EQ(Text(f.dmm_mmm, 12.5, -0.25, false, false), L"");
}

TEST(LatLonFmtGeodetic, NamesFollowTheSymbols)
{
    const Formats after(kSec, false);
    const Formats before(kSec, true);
    struct Row { const CLatLonFormatter* a; const CLatLonFormatter* b; const wchar_t* nameAfter; const wchar_t* nameBefore; };
    // A name is built from the symbols the format was given, so moving the symbol changes the name
    // too. The two degree formats keep theirs, because their degree sign stays at the end with
    // either flag.
    const Row rows[] = {
        {&after.dmmss_s, &before.dmmss_s, L"D°MM'SS.S″", L"D°MM'SS″.S"},
        {&after.dmmss_ss, &before.dmmss_ss, L"D°MM'SS.SS″", L"D°MM'SS″.SS"},
        {&after.dmm_m5, &before.dmm_m5, L"D°MM.M5'", L"D°MM'.M5"},
        {&after.dmm_mmm, &before.dmm_mmm, L"D°MM.MMM'", L"D°MM'.MMM"},
        {&after.dmm_mmmm, &before.dmm_mmmm, L"D°MM.MMMM'", L"D°MM'.MMMM"},
        {&after.d_ddddd, &before.d_ddddd, L"D.DDDDD°", L"D.DDDDD°"},
        {&after.d_dddddd, &before.d_dddddd, L"D.DDDDDD°", L"D.DDDDDD°"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.a->Name(), r.nameAfter);
        EXPECT_EQ(r.b->Name(), r.nameBefore);
    }
    EXPECT_FALSE(after.dmm_mmm.IsNationalGrid());
    EXPECT_TRUE(after.dmm_mmm.SupportsDatum(L"OGB"));
    EXPECT_EQ(after.dmm_mmm.DefaultPart(), CLatLonFormatter::LonDegrees);
    EXPECT_FALSE(after.dmm_mmm.IsUserDefined());
}

TEST(LatLonFmtGeodetic, LayoutsListTheWordsInTextOrder)
{
    const Formats f;
    // Entries of type 217 carry literal text; the others are value parts, whose text must be
    // empty.
    struct Expect { int32_t type; const wchar_t* text; };
    // ASSERT_EQ returns from this lambda only, so a layout of the wrong length is not indexed, and
    // the remaining layouts are still checked.
    auto check = [](const CLatLonFormatter& format, std::initializer_list<Expect> expected) {
        mfcx::CMultiWordFormatter::CA words;
        format.Layout(words);
        ASSERT_EQ(words.GetSize(), expected.size()) << format.Name();
        size_t i = 0;
        for (const Expect& e : expected) {
            EXPECT_EQ(words[i].PartType, e.type) << format.Name() << " entry " << i;
            EXPECT_EQ(words[i].Text, e.text) << format.Name() << " entry " << i;
            EXPECT_FALSE(words[i].Long || words[i].Numeric);
            ++i;
        }
    };
    // The longitude repeats the latitude's pattern with its own codes. The literals are not the
    // ones Format writes: the layout has a space after the degree sign, where the text reads
    // 12°30.000'N.
    check(f.dmm_mmm, {{165, L""}, {217, L"° "}, {170, L""}, {217, L"."}, {174, L""}, {217, L"' "}, {181, L""},
                      {217, L" "},
                      {182, L""}, {217, L"° "}, {187, L""}, {217, L"."}, {191, L""}, {217, L"' "}, {198, L""}});
    check(f.dmmss_ss, {{165, L""}, {217, L"° "}, {170, L""}, {217, L"'"}, {177, L""}, {217, L"."}, {179, L""},
                       {217, L"″"}, {181, L""}, {217, L" "},
                       {182, L""}, {217, L"° "}, {187, L""}, {217, L"'"}, {194, L""}, {217, L"."}, {196, L""},
                       {217, L"″"}, {198, L""}});
    check(f.d_ddddd, {{165, L""}, {217, L"."}, {167, L""}, {217, L"° "}, {181, L""}, {217, L" "},
                      {182, L""}, {217, L"."}, {184, L""}, {217, L"° "}, {198, L""}});
    // An empty trail is still a word of its own.
    const Formats before(kSec, true);
    mfcx::CMultiWordFormatter::CA words;
    before.dmmss_s.Layout(words);
    // The symbol joins the decimal point in word 5, and word 7, which would otherwise hold the
    // symbol, stays as an empty entry. Word positions are thus the same for both placements.
    EXPECT_EQ(words[5].Text, L"″.");
    EXPECT_EQ(words[7].Text, L"");
}

TEST(LatLonFmtGeodetic, PartsBackToThePointRoundedToTheUnit)
{
    const Formats f;
    // The order must match halfStep below, as both are read with the same index.
    const CLatLonFormatter* formats[] = {&f.dmmss_s, &f.dmmss_ss, &f.dmm_m5, &f.dmm_mmm, &f.dmm_mmmm, &f.d_ddddd, &f.d_dddddd};
    // Half of the smallest step of each format, in degrees.
    const double halfStep[] = {0.5 / 36000, 0.5 / 360000, 0.5 / 1200, 0.5 / 60000, 0.5 / 600000, 0.5 / 100000, 0.5 / 1000000};
    for (size_t i = 0; i < 7; ++i) {
        CLatLonFormatter::CParts parts;
        ASSERT_TRUE(formats[i]->ValueToParts(parts, pvc::CGeoPoint(-33.8567844, 151.2152967)));
        // Hemispheres are separate parts, 1 for this southern latitude and 0 for this eastern
        // longitude. The other parts alone could not restore the minus sign.
        EXPECT_EQ(parts[CLatLonFormatter::LatHemisphere], 1);
        EXPECT_EQ(parts[CLatLonFormatter::LonHemisphere], 0);
        EXPECT_FALSE(parts.IsSet(CLatLonFormatter::GridZone1));
        pvc::CGeoPoint back;
        ASSERT_TRUE(formats[i]->PartsToValue(back, parts));
        // The added 1e-12 leaves room for floating-point error on top of the rounding.
        EXPECT_NEAR(back.Lat(), -33.8567844, halfStep[i] + 1e-12) << formats[i]->Name();
        EXPECT_NEAR(back.Lon(), 151.2152967, halfStep[i] + 1e-12) << formats[i]->Name();
    }
}

} // namespace
