// The built-in groups 4 and 2257 evaluated over the feature tables of the
// sample DNC library (a private copy).
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include <vpf/AttributeTestParser.h>
#include <vpf/Coverage.h>
#include <vpf/Feature.h>
#include <vpf/Library.h>
#include <plat/Text.h>
#include <vpf/Table.h>

#include "VpfTestSupport.h"

namespace vpfattsample_test {

using Rows = std::vector<std::vector<std::wstring>>;

vpf::CAttributeTest SampleTest(const Rows& rows)
{
    vpf::AttributeTestMap tests;
    vpf::AddAttributeTest(tests, rows);
    return tests.begin()->second;
}

int Passing(const vpf::CTable& table, const vpf::CAttributeTest& test, const vpf::CDisplaySettings& settings)
{
    int passing = 0;
    for (int32_t row = 1; row <= table.RowCount(); ++row)
        passing += test.Evaluate(vpf::CAttributeRow(&table, row), settings) ? 1 : 0;
    return passing;
}

TEST(AttributeTestSample, NamedBuoysAndBeacons)
{
    const vpf::CTable table(vpftest::DncPath("COA17D/NAV/BUOYBCNP.PFT"), nullptr);
    ASSERT_EQ(table.RowCount(), 405);
    const vpf::CAttributeTest named = SampleTest({{L"4", L"1", L"nam", L"2", L"\"UNK\"", L"0"}});
    EXPECT_EQ(Passing(table, named, vpf::CDisplaySettings()), 391);
    int unknown = 0;
    for (int32_t row = 1; row <= table.RowCount(); ++row)
        unknown += vpf::CAttributeRow(&table, row).ReadText("nam") == L"UNK" ? 1 : 0;
    EXPECT_EQ(unknown, 14);
}

TEST(AttributeTestSample, FeaturesOfTheNavigationCoverageAnswerAsTheirRows)
{
    // The buoys and beacons as features of the library's walk, not as rows.
    auto cache = std::make_shared<vpf::CCache>(20);
    vc::CRefPtr<vpf::CLibrary> library(new vpf::CLibrary(vpftest::DncPath(""),
                                                         L"coa17d", pvc::CGeoRect::WholeWorld(), cache));
    vc::CRefPtr<vpf::CCoverage> nav(new vpf::CCoverage(library.get(), L"nav", cache));
    const vpf::CAttributeTest named = SampleTest({{L"4", L"1", L"nam", L"2", L"\"UNK\"", L"0"}});
    int buoys = 0, passing = 0, nullNames = 0;
    vpf::CCoverage::CFolderIterator folders(nav.get(), pvc::CGeoRect::WholeWorld());
    while (folders.Next()) {
        vpf::CPrimitivesFolder::CFeatureIterator features(folders.Current(), pvc::CGeoRect::WholeWorld(),
                                                          vpf::FeatureTypeSet().set());
        while (features.Next()) {
            const vpf::CFeature* feature = features.Current();
            if (plat::text::ToLower(feature->TableName()) != L"buoybcnp.pft")
                continue;
            ++buoys;
            passing += named.Evaluate(feature->AttributeRow(), vpf::CDisplaySettings()) ? 1 : 0;
            nullNames += feature->IsAttributeNull("nam") ? 1 : 0;
            EXPECT_TRUE(feature->IsAttributeNull("no_such_column"));
        }
    }
    EXPECT_EQ(buoys, 405);
    EXPECT_EQ(passing, 391);
    EXPECT_EQ(nullNames, 0) << "every buoy has a name, UNK where it is unknown";
}

TEST(AttributeTestSample, DeepWaterAreasFollowTheDeepContour)
{
    const vpf::CTable table(vpftest::DncPath("COA17D/HYD/HYDAREA.AFT"), nullptr);
    ASSERT_EQ(table.RowCount(), 252);
    const vpf::CAttributeTest deep = SampleTest({{L"2257", L"1", L"idsm", L"1", L"0", L"2"},
                                                 {L"2257", L"2", L"cvl", L"6", L"msdc", L"3"},
                                                 {L"2257", L"3", L"cvl", L"2", L"99999", L"0"}});
    vpf::CDisplaySettings settings;
    EXPECT_EQ(Passing(table, deep, settings), 0); // deep contour 30 m
    settings.SetDeepContourMetres(pvc::CDistance::Metres(10.0));
    EXPECT_EQ(Passing(table, deep, settings), 26);
    std::set<double> contours;
    for (int32_t row = 1; row <= table.RowCount(); ++row) {
        const vpf::CAttributeRow feature(&table, row);
        if (deep.Evaluate(feature, settings))
            contours.insert(std::round(feature.ReadDouble("cvl") * 10.0) / 10.0);
    }
    EXPECT_EQ(contours, (std::set<double>{10.9, 18.2}));
    settings.SetTwoColourShadingForDepthZones(true);
    EXPECT_EQ(Passing(table, deep, settings), 0);
}

} // namespace vpfattsample_test
