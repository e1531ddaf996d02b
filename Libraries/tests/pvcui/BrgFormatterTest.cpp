#include <pvcui/BrgFormatter.h>

#include <gtest/gtest.h>

using namespace pvcui;

namespace {

std::wstring Abs(const CBrgFormatterAbs& f, double v, int reference)
{
    std::wstring text;
    return FormatBrg(v, text, reference, f);
}

std::wstring Rel(const CBrgFormatterRel& f, double v)
{
    std::wstring text;
    return FormatRelBrg(v, text, f);
}

TEST(BrgFormatter, AbsoluteFormsRoundToTheirStepAndWrapAFullCircle)
{
    const CBrgFmtAbsDegs degs(0, 1);
    const CBrgFmtAbsMinutes minutes(0, 1);
    const CBrgFmtAbsMinutes seconds(3, 0);
    const CBrgFmtAbsTenthsOfDeg tenths(3, 1, L'.');
    const CBrgFmtAbsMils mils(0);
    struct Row { const CBrgFormatterAbs* f; double v; int reference; const wchar_t* expected; };
    // Worked examples of each bearing format, with rounding into 000.
    const Row rows[] = {
        {&degs, 0, 0, L"000° T"},          {&degs, 45.5, 0, L"046° T"},         {&degs, 359.4, 0, L"359° T"},
        {&degs, 359.5, 0, L"000° T"},      {&degs, 45.5, 3, L"046°"},           {&degs, 400, 3, L"400°"},
        {&degs, 45.5, 1, L"046° M"},       {&degs, 45.5, 2, L"046° C"},
        {&minutes, 12.345, 0, L"012° 21' T"}, {&minutes, 359.5, 0, L"359° 30' T"},
        {&minutes, 359.9999, 0, L"000° 00' T"},
        {&seconds, 12.345, 3, L"012° 20' 42\""},
        {&tenths, 123.45, 3, L"123.5°"},   {&tenths, 359.96, 3, L"000.0°"},
        {&mils, 90, 0, L"1600µ T"},        {&mils, 359.99, 0, L"0µ T"},         {&mils, 359.97, 0, L"6399µ T"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Abs(*r.f, r.v, r.reference), r.expected) << r.v;
    EXPECT_EQ(Abs(CBrgFmtAbsTenthsOfDeg(3, 10, L'.'), 123.45, 3), L"123°");
}

TEST(BrgFormatter, NamesFollowTheStep)
{
    EXPECT_EQ(CBrgFmtAbsMinutes(3, 0).Name(), L"Degrees, minutes and seconds");
    EXPECT_EQ(CBrgFmtAbsMinutes(3, 1).Name(), L"Degrees and minutes");
    EXPECT_EQ(CBrgFmtAbsDegs(3, 1).Name(), L"Degrees");
    EXPECT_EQ(CBrgFmtAbsTenthsOfDeg(3, 1, L'.').Name(), L"Degrees and tenths");
    EXPECT_EQ(CBrgFmtAbsTenthsOfDeg(3, 10, L'.').Name(), L"Degrees");
    EXPECT_EQ(CBrgFmtAbsMils(0).Name(), L"Mils");
    EXPECT_EQ(CBrgFmtRelMinutes(true, 1).Name(), L"Degrees and minutes");
}

TEST(BrgFormatter, RelativeFormsFoldIntoAHalfCircle)
{
    const CBrgFmtRelMinutes letters(true, 1);
    const CBrgFmtRelMinutes signs(false, 1);
    struct Row { const CBrgFormatterRel* f; double v; const wchar_t* expected; };
    const Row rows[] = {
        {&letters, -3.25, L"3° 15' W"}, {&letters, 3.25, L"3° 15' E"}, {&letters, 0, L"0° 00' E"},
        {&letters, 181, L"179° 00' W"}, {&letters, 180, L"180° 00' E"}, {&letters, -180, L"180° 00' W"},
        {&signs, -3.25, L"-3° 15'"},    {&signs, 0, L"+0° 00'"},       {&signs, 270, L"-90° 00'"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Rel(*r.f, r.v), r.expected) << r.v;
    // The yearly change of variation: one-second step, degrees always shown.
    EXPECT_EQ(Rel(CBrgFmtRelSeconds(true, 1, false), -0.0125), L"0° 00' 45\" W");
}

TEST(BrgFormatter, OmittedZeroDegreesLeaveTheBlankBeforeTheMinutes)
{
    EXPECT_EQ(Rel(CBrgFmtRelSeconds(false, 60, true), -0.25), L"- 15'");
    EXPECT_EQ(Rel(CBrgFmtRelSeconds(true, 60, true), 0.25), L" 15' E");
    EXPECT_EQ(Rel(CBrgFmtRelSeconds(true, 60, true), 1.25), L"1° 15' E");
}

TEST(BrgFormatter, PartsBackToABearing)
{
    CBrgFormatterAbs::CParts parts;
    const CBrgFmtAbsMinutes minutes(0, 1);
    minutes.ValueToParts(parts, 12.345, 1);
    EXPECT_EQ(parts[CBrgFormatterAbs::Degrees], 12);
    EXPECT_EQ(parts[CBrgFormatterAbs::Minutes], 21);
    EXPECT_FALSE(parts.IsSet(CBrgFormatterAbs::Seconds));
    EXPECT_EQ(parts[CBrgFormatterAbs::Reference], 1);
    double bearing = 0;
    int reference = 0;
    ASSERT_TRUE(minutes.PartsToValue(bearing, reference, parts));
    EXPECT_NEAR(bearing, 12.35, 1e-12);
    EXPECT_EQ(reference, 1);
    // A missing reference reads as none.
    CBrgFormatterAbs::CParts bare;
    bare[CBrgFormatterAbs::Degrees] = 370;
    minutes.PartsToValue(bearing, reference, bare);
    EXPECT_NEAR(bearing, 10.0, 1e-12);
    EXPECT_EQ(reference, 3);

    // A relative value comes back in [0, 360); a missing side counts negative.
    const CBrgFmtRelMinutes letters(true, 1);
    CBrgFormatterRel::CParts rel;
    letters.ValueToParts(rel, -30.0);
    EXPECT_EQ(rel[CBrgFormatterRel::SideAfter], 1);
    EXPECT_FALSE(rel.IsSet(CBrgFormatterRel::SideBefore));
    letters.PartsToValue(bearing, rel);
    EXPECT_NEAR(bearing, 330.0, 1e-12);
    CBrgFormatterRel::CParts noSide;
    noSide[CBrgFormatterRel::Degrees] = 10;
    letters.PartsToValue(bearing, noSide);
    EXPECT_NEAR(bearing, 350.0, 1e-12);
}

TEST(BrgFormatter, LayoutsOfTheForms)
{
    using CA = mfcx::CMultiWordFormatter::CA;
    auto types = [](const CA& words) {
        std::vector<int32_t> t;
        for (const auto& w : words)
            t.push_back(w.PartType);
        return t;
    };
    CA abs;
    CBrgFmtAbsMinutes(0, 0).Layout(abs);
    EXPECT_EQ(types(abs), (std::vector<int32_t>{148, 155, 149, 155, 150, 155, 153}));
    EXPECT_EQ(abs[1].Text, L"° ");
    EXPECT_EQ(abs[5].Text, L"\" ");
    EXPECT_TRUE(abs[0].Long);
    EXPECT_FALSE(abs[6].Long);
    CA tenths;
    CBrgFmtAbsTenthsOfDeg(0, 1, L'\u00B7').Layout(tenths);
    EXPECT_EQ(types(tenths), (std::vector<int32_t>{148, 155, 151, 155, 153}));
    EXPECT_EQ(tenths[1].Text, L"\u00B7");
    CA rel;
    CBrgFmtRelMinutes(false, 1).Layout(rel);
    EXPECT_EQ(types(rel), (std::vector<int32_t>{160, 163, 155, 163, 163, 156, 163}));
    CA relLetters;
    CBrgFmtRelDegs(true, 1).Layout(relLetters);
    EXPECT_EQ(types(relLetters), (std::vector<int32_t>{155, 163, 163, 161}));
}

TEST(BrgFormatter, TableHandsOutTheSelectedFormatter)
{
    std::vector<CBrgFormatterAbsDB::Entry> entries;
    std::shared_ptr<CBrgFormatterAbs> oneDegree[3];
    for (int reference = 0; reference < 3; ++reference) {
        oneDegree[reference] = std::make_shared<CBrgFmtAbsDegs>(reference, 1);
        entries.push_back({pvc::AngleUnits::Degrees, oneDegree[reference]});
        entries.push_back({pvc::AngleUnits::Minutes, oneDegree[reference]});
        entries.push_back({pvc::AngleUnits::Mils, std::make_shared<CBrgFmtAbsMils>(reference)});
    }
    CBrgFormatterAbsDB table(entries);
    EXPECT_EQ(table.Current(), oneDegree[0].get());
    table.SelectedReference = 3;
    EXPECT_EQ(table.Current(), oneDegree[0].get());
    table.SelectedReference = 1;
    table.SelectedUnit = pvc::AngleUnits::Mils;
    EXPECT_EQ(table.Current()->Name(), L"Mils");
    EXPECT_EQ(table.Current()->GetReference(), 1);
    // A unit without a slot: the first formatter with the reference.
    EXPECT_EQ(table.Formatter(2, pvc::AngleUnits::Seconds), oneDegree[2]);

    const CBrgFormatterAbsDB empty({});
    const auto fallback = empty.Formatter(0, pvc::AngleUnits::Minutes);
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->GetReference(), 0);
    EXPECT_EQ(fallback.get(), empty.Formatter(2, 7).get());
}

} // namespace
