#include <pvcui/AngleFormatter.h>

#include <gtest/gtest.h>

using namespace pvcui;

namespace {

TEST(AngleFormatter, SignedDegreesRoundedHalfAwayFromZero)
{
    const CAngleFmtDegs degs(1);
    struct Row { double v; const wchar_t* expected; };
    const Row rows[] = {{23.4, L"+23°"}, {-6.5, L"-7°"}, {0, L"+0°"}, {-0.4, L"+0°"}, {370, L"+370°"}, {-370, L"-370°"}};
    for (const Row& r : rows) {
        std::wstring text;
        EXPECT_EQ(FormatAngle(r.v, text, degs), r.expected) << r.v;
    }
    std::wstring text;
    EXPECT_EQ(FormatAngle(12.345, text, CAngleFmtDegs(0)), L"+12° 20' 42\"");
    EXPECT_EQ(FormatAngle(-12.345, text, CAngleFmtSeconds(60)), L"-12° 21'");
    EXPECT_EQ(FormatAngle(0.25, text, CAngleFmtSeconds(60, true)), L"+ 15'");
}

TEST(AngleFormatter, ConstructionAndQuantisation)
{
    EXPECT_EQ(CAngleFmtDegs(1).SecondsPerStep(), 3600);
    EXPECT_EQ(CAngleFmtDegs(1).StepsPerCircle(), 360);
    EXPECT_EQ(CAngleFmtDegs(5).StepsPerCircle(), 72);
    EXPECT_EQ(CAngleFmtDegs(7).SecondsPerStep(), 25200);
    EXPECT_EQ(CAngleFmtDegs(7).StepsPerCircle(), 51);
    EXPECT_EQ(CAngleFmtDegs(-3).SecondsPerStep(), 1);
    EXPECT_EQ(CAngleFmtDegs(0).StepsPerCircle(), 1296000);
    EXPECT_EQ(QuantiseAngle(45.5, 3600, 360), 165600);
    EXPECT_EQ(QuantiseAngle(-45.5, 3600, 360), -165600);
    EXPECT_EQ(QuantiseAngle(359.6, 1, 360), 360);
    EXPECT_EQ(AngleSignText(true), L"-");
    EXPECT_EQ(AngleSignText(false), L"+");
    const wchar_t* units[] = {L"°", L"'", L"\"", L"rad", L"µ"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(AngleUnitText(i), units[i]);
}

TEST(AngleFormatter, PartsBackToAnAngle)
{
    CAngleFormatter::CParts parts;
    parts[CAngleFormatter::Degrees] = 12;
    parts[CAngleFormatter::Minutes] = 30;
    parts[CAngleFormatter::Sign] = 1;
    double angle = 0;
    ASSERT_TRUE(CAngleFmtDegs(1).PartsToValue(angle, parts));
    EXPECT_DOUBLE_EQ(angle, -12.5);
    CAngleFormatter::CParts split;
    CAngleFmtDegs(0).ValueToParts(split, -370.5);
    EXPECT_EQ(split[CAngleFormatter::Sign], 1);
    EXPECT_EQ(split[CAngleFormatter::Degrees], 370);
    EXPECT_EQ(split[CAngleFormatter::Minutes], 30);
    EXPECT_EQ(split[CAngleFormatter::Seconds], 0);
    mfcx::CMultiWordFormatter::CA words;
    CAngleFmtDegs(1).Layout(words);
    ASSERT_EQ(words.GetSize(), 4u);
    EXPECT_EQ(words[0].PartType, 159);
    EXPECT_EQ(words[1].Text, L" ");
    EXPECT_EQ(words[2].PartType, 155);
    EXPECT_EQ(words[3].Text, L"°");
}

} // namespace
