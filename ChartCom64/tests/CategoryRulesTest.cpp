// The route check's category rules: each row of the table in its order,
// the conditions of the restricted areas and the virtual aids, and what
// matches no rule.
#include "senc/CategoryRules.h"

#include "SencIteratorTestSupport.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <optional>
#include <string>
#include <vector>

namespace category_rules_test {

// The first three numbers are attribute codes and the last two object class codes. They are
// separate number spaces, so 112 names a class here and would mean something else as an attribute.
constexpr uint16_t kCATREA = 56;
constexpr uint16_t kRESTRN = 131;
constexpr uint16_t kCLSNAM = 191;
constexpr uint16_t kRESARE = 112;
constexpr uint16_t kNEWOBJ = 163;

// Makes a point whatever the class, even for classes charted as areas, because these tests vary
// only the class and the attributes. The result is reference counted: in a call such as
// FeatureCategory(*Feature(71)) the temporary lives until the full expression ends, so the
// reference stays valid.
vc::CRefPtr<s57::CFeature> Feature(uint16_t objectClass, const s57::AttributePairs& attributes = {})
{
    auto feature = senc_iterator_test::MakePoint(objectClass, pvc::CGeoPos(10.0, 50.0), 1);
    feature->AppendAttributes(attributes);
    return feature;
}

// Compares the table by position, since order is part of its meaning. Class 112 stands in rows 36,
// 39 and 45 with categories 8, 5 and 14, and the first row whose conditions hold decides. Moving
// one of them could change the result even with all rows still present.
TEST(CategoryRules, EveryClassOfTheTableInRowOrder)
{
    struct Row {
        int32_t objectClass;
        int32_t category;
    };
    const Row rows[] = {
        {5, 2},   {6, 2},   {7, 2},   {8, 2},   {9, 2},   {14, 2},  {15, 2},  {16, 2},   {17, 2},
        {18, 2},  {19, 2},  {11, 2},  {21, 2},  {39, 2},  {93, 2},  {34, 2},  {84, 2},   {163, 2},
        {55, 2},  {66, 2},  {76, 2},  {77, 2},  {80, 2},  {87, 2},  {89, 2},  {90, 2},   {98, 2},
        {57, 0},  {65, 0},  {71, 0},  {95, 0},  {154, 0}, {122, 0}, {150, 3}, {68, 4},   {112, 8},
        {27, 6},  {88, 7},  {112, 5}, {83, 9},  {120, 10}, {133, 11}, {4, 12},  {82, 13}, {112, 14},
    };
    const auto& rules = s57::RouteCheckCategoryRules();
    // This must stop the test on a mismatch, because the loop below runs to rules.size() and would
    // read past the end of rows if the table had grown.
    ASSERT_EQ(rules.size(), std::size(rows));
    for (size_t i = 0; i < rules.size(); ++i) {
        EXPECT_EQ(rules[i].ObjectClass(), rows[i].objectClass) << "row " << i + 1;
        EXPECT_EQ(rules[i].Category(), rows[i].category) << "row " << i + 1;
    }
    // A class without conditions gets its row's category whatever it holds.
    EXPECT_EQ(s57::FeatureCategory(*Feature(71, {{kCATREA, L"28"}})), s57::InsideSafetyContour);
    EXPECT_EQ(s57::FeatureCategory(*Feature(150)), s57::TrafficSeparationZone);
    EXPECT_EQ(s57::FeatureCategory(*Feature(82)), s57::MarineFarm);
    // A class of no row.
    EXPECT_EQ(s57::FeatureCategory(*Feature(42)), s57::NoCategory);
    // Class 129 is in no row either. It is compared with the plain number 15, which the virtual
    // aid test below also expects when nothing matches.
    EXPECT_EQ(s57::FeatureCategory(*Feature(129)), 15);
}

// Traces the three RESARE rows. RESTRN 7 with CATREA 1 fails row 36 on its RESTRN and is taken by
// row 39, giving 5, although row 45 would match as well. RESTRN 14 with CATREA 1 fails row 36 on
// its CATREA, fails row 39 because RESTRN is 14, and ends at row 45 with 14.
TEST(CategoryRules, RestrictedAreasByRestrictionAndCategory)
{
    struct Row {
        // An empty optional means that the feature does not carry the attribute at all, which the
        // rules treat differently from an attribute with some other text.
        std::optional<const wchar_t*> restrn;
        std::optional<const wchar_t*> catrea;
        int32_t category;
        const char* why;
    };
    const Row rows[] = {
        {std::nullopt, std::nullopt, 8, "row 36: both absent"},
        {L"14", std::nullopt, 8, "row 36: RESTRN 14, no CATREA"},
        {L"14", L"28", 8, "row 36: RESTRN 14 and CATREA 28"},
        {std::nullopt, L"28", 8, "row 36: CATREA 28, no RESTRN"},
        {L"7", std::nullopt, 5, "row 39: RESTRN other than 14"},
        {L"7,14", std::nullopt, 5, "row 39: whole texts compared, 7,14 is not 14"},
        {std::nullopt, L"1", 14, "row 45: CATREA 1, no RESTRN"},
        {L"14", L"1", 14, "row 45: RESTRN 14 and CATREA 1"},
        {L"14", L"28,1", 14, "row 45: CATREA 28,1 is not 28"},
        {L"7", L"1", 5, "row 39 comes before row 45"},
    };
    for (const Row& row : rows) {
        s57::AttributePairs attributes;
        if (row.restrn) attributes.emplace_back(kRESTRN, *row.restrn);
        if (row.catrea) attributes.emplace_back(kCATREA, *row.catrea);
        EXPECT_EQ(s57::FeatureCategory(*Feature(kRESARE, attributes)), row.category) << row.why;
    }
    // Rows 36, 39 and 45 between them take every RESARE: failing row 36
    // needs a RESTRN other than 14 (row 39's) or a CATREA other than 28 (row
    // 45's). So no RESARE reaches 15; only a class of no row does (above).
    const std::optional<const wchar_t*> values[] = {std::nullopt, L"14", L"28", L"7", L""};
    // Runs all 25 pairings of the five values. The check accepts any of the three categories, so
    // it proves only that no pairing falls through; the exact results are pinned by the rows
    // above.
    for (const auto& restrn : values)
        for (const auto& catrea : values) {
            s57::AttributePairs attributes;
            if (restrn) attributes.emplace_back(kRESTRN, *restrn);
            if (catrea) attributes.emplace_back(kCATREA, *catrea);
            const int32_t category = s57::FeatureCategory(*Feature(kRESARE, attributes));
            EXPECT_TRUE(category == 8 || category == 5 || category == 14) << category;
        }
}

// Class 163 has a single row, number 18, which gives 2 when CLSNAM is present and does not begin
// with the words "Virtual AtoN" in any case. A feature that fails it finds no later row for its
// class, so both a virtual aid and a missing CLSNAM end at 15.
TEST(CategoryRules, VirtualAidsByClassName)
{
    struct Row {
        std::optional<const wchar_t*> clsnam;
        int32_t category;
    };
    const Row rows[] = {
        {L"Virtual AtoN", 15},
        {L"virtual aton", 15},       // any case
        {L"VIRTUAL ATON, east", 15}, // more text after the words
        {L"Virtual", 2},             // shorter than the words: compared whole
        {L"Virtual buoy", 2},
        {L"Wreck marker", 2},
        {L"", 2},
        {std::nullopt, 15},          // no CLSNAM
    };
    for (const Row& row : rows) {
        s57::AttributePairs attributes;
        if (row.clsnam) attributes.emplace_back(kCLSNAM, *row.clsnam);
        EXPECT_EQ(s57::FeatureCategory(*Feature(kNEWOBJ, attributes)), row.category)
            << (row.clsnam ? std::string(*row.clsnam, *row.clsnam + std::wcslen(*row.clsnam)) : "none");
    }
}

TEST(CategoryRules, ConditionKindsAndAnyClass)
{
    // The feature holds RESTRN and no CATREA, so conditions on kRESTRN try a present attribute and
    // those on kCATREA an absent one. Only EqualOrAbsent is met by absence; the other two kinds
    // need the attribute to be there.
    const auto point = Feature(42, {{kRESTRN, L"14"}});
    struct Row {
        s57::CAttributeCondition condition;
        bool met;
        const char* why;
    };
    const Row rows[] = {
        {{kRESTRN, std::nullopt, s57::NotEqual}, true, "present, no value given"},
        {{kRESTRN, std::nullopt, s57::EqualOrAbsent}, true, "present, no value given"},
        {{kRESTRN, std::nullopt, s57::NotPrefixNoCase}, true, "present, no value given"},
        {{kCATREA, std::nullopt, s57::NotEqual}, false, "absent"},
        {{kCATREA, L"1", s57::EqualOrAbsent}, true, "absent"},
        {{kCATREA, std::nullopt, s57::NotPrefixNoCase}, false, "absent"},
        {{kRESTRN, L"14", s57::NotEqual}, false, "equal"},
        {{kRESTRN, L"1", s57::EqualOrAbsent}, false, "differs"},
        {{kRESTRN, L"1", s57::NotPrefixNoCase}, false, "prefix 1 of 14"},
        {{kRESTRN, L"14", 3}, false, "unknown kind"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.condition.IsMetBy(*point), row.met) << row.why;
    // Class 0 stands for every class.
    EXPECT_TRUE(s57::CCategoryRule(0, 6).Matches(*point));
    EXPECT_FALSE(s57::CCategoryRule(43, 6).Matches(*point));
    // With no kind given, the condition asks for a differing text: 14 differs from 7, so this rule
    // matches, while the next one compares 14 with 14 and does not.
    EXPECT_TRUE(s57::CCategoryRule(0, kRESTRN, L"7", 5).Matches(*point));
    EXPECT_FALSE(s57::CCategoryRule(0, kRESTRN, L"14", 5).Matches(*point));
}

} // namespace category_rules_test
