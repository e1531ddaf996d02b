/*
 * Checks which grids GetNationalGrids and GetUtmGrids return and in what order, how a registry
 * setting changes the UTM texts, and that the definition of a national grid survives being written
 * and read back. Order matters because the tests address the grids by index. The test that changes
 * settings runs in a fixture that points the registry at a temporary folder and removes it
 * afterwards.
 */
#include <dag/GridList.h>

#include <dag/LatLonFmtGrid.h>
#include <dag/LatLonFmtGridLambertConical.h>
#include <dag/LatLonFmtGridTransMercator.h>
#include <dag/LatLonFmtGridUTM.h>
#include <qvx/AppRegistry.h>
#include <qvx/ProfilePrivate.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "GridTestSupport.h"

using namespace dag;

namespace {

// A private registry in a temporary folder, so the settings of one test
// never reach another or the user's.
class GridListSettings : public testing::Test {
protected:
    // mkdtemp writes the name it created over the six X characters, so it needs a writable string,
    // and the name is kept only on success. Environment variables hold for the whole process,
    // which is why the destructor removes them again.
    GridListSettings()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "grid-registry-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_folder = pattern;
        setenv("QV_REGISTRY_USER_DIR", (m_folder + "/user").c_str(), 1);
        setenv("QV_REGISTRY_MACHINE_DIR", (m_folder + "/machine").c_str(), 1);
        qvx::SetApplicationRegistryKey(L"Quarvane", L"GridTest");
    }
    ~GridListSettings() override
    {
        qvx::SetApplicationRegistryKey(L"");
        unsetenv("QV_REGISTRY_USER_DIR");
        unsetenv("QV_REGISTRY_MACHINE_DIR");
        // With an error code remove_all reports failure without throwing; an exception leaving a
        // destructor would end the program.
        std::error_code ignored;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ignored);
    }

    // Stays empty if no folder could be made, and the destructor then deletes nothing.
    std::string m_folder;
};

using dagtest::Text;
} // namespace

TEST(GridList, NationalGridsInOrder)
{
    const NationalGridList list = GetNationalGrids();
    // Ends the test on a wrong count, since the loop and the casts below index the list.
    ASSERT_EQ(list.size(), 12u);
    const struct {
        const wchar_t* name;
        // False for the numeric variants and for both Ord Svy entries, true for the other eight.
        bool automatic;
    } expected[] = {
        {L"British National Grid", true},          {L"British National Grid (Numeric)", false},
        {L"Irish National Grid", true},            {L"Irish National Grid (Numeric)", false},
        {L"Ord Svy of Ireland Grid", false},       {L"Ord Svy of Ireland Grid (Numeric)", false},
        {L"Nord Algerie Grid", true},              {L"Sud Algerie Grid", true},
        {L"Nord Maroc Grid", true},                {L"Sud Maroc Grid", true},
        {L"Nord Tunisie Grid", true},              {L"Sud Tunisie Grid", true},
    };
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].first->Name(), expected[i].name) << i;
        EXPECT_EQ(list[i].second, expected[i].automatic) << i;
        EXPECT_TRUE(list[i].first->IsNationalGrid());
    }
    // A name cannot show which class is behind an entry; the pointer cast gives null for a wrong
    // one.
    EXPECT_NE(dynamic_cast<CLatLonFmtGridTransMercatorINGRefOSI*>(list[4].first.get()), nullptr);
    EXPECT_NE(dynamic_cast<CLatLonFmtGridLambertConicalSTunisie*>(list[11].first.get()), nullptr);
}

TEST_F(GridListSettings, UniversalGridsFollowTheSetting)
{
    UniversalGridList list = GetUtmGrids();
    // Two runs of ten, first the point's own zone and then the next one, each with five UTM grids
    // before five MGRS grids. Entry 13 is thus UTM and entry 17 MGRS, both for the next zone.
    ASSERT_EQ(list.size(), 20u);
    // Absent: the central meridian is shown and the value 1 is written.
    EXPECT_EQ(qvx::GetApplicationProfileString(L"Grids", L"Show UTM Central Meridian"), L"1");
    // On the equator at the central meridian of zone 31 (6 * 31 - 183 = 3), so the easting is
    // exactly the false easting of 500000 and the northing 0.
    const pvc::CGeoPoint p(0.0, 3.0);
    EXPECT_EQ(Text(*list[4], p), L"E003 N 0500000 0000000");
    for (size_t i = 0; i < 20; ++i) {
        const auto* utm = dynamic_cast<const CLatLonFmtGridUTM*>(list[i].get());
        ASSERT_NE(utm, nullptr);
        EXPECT_EQ(utm->IsNextZone(), i >= 10) << i;
        const bool isMgrs = (i % 10) >= 5;
        EXPECT_EQ(dynamic_cast<const CLatLonFmtGridMGRS*>(utm) != nullptr, isMgrs) << i;
        EXPECT_EQ(utm->ShowsCentralMeridian(), !isMgrs) << i;
    }
    EXPECT_EQ(list[0]->Name(), L"UTM");
    EXPECT_NE(dynamic_cast<const CLatLonFmtGridUTM_Bessel1841*>(list[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<const CLatLonFmtGridMGRS_WGS84*>(list[19].get()), nullptr);
    EXPECT_EQ(list[19]->Name(), L"MGRS (next zone)");

    {
        // The inner block destroys the settings object before the grids are fetched again to pick
        // up the change.
        qvx::CProfilePrivate settings(L"Grids");
        settings.SetBool(L"Show UTM Central Meridian", false);
    }
    list = GetUtmGrids();
    EXPECT_EQ(Text(*list[4], p), L"31 N 0500000 0000000");
    // Column E is the 100 km square that starts at easting 500000 in zone 31, and row A starts at
    // the equator, so both remainders are 0.
    EXPECT_EQ(Text(*list[9], p), L"31 N EA 00000 00000");
    EXPECT_EQ(qvx::GetApplicationProfileString(L"Grids", L"Show UTM Central Meridian"), L"0");

    // A value that is neither 0 nor 1 falls back to showing the meridian.
    {
        qvx::CProfilePrivate settings(L"Grids");
        settings.SetString(L"Show UTM Central Meridian", L"7");
    }
    list = GetUtmGrids();
    EXPECT_EQ(Text(*list[4], p), L"E003 N 0500000 0000000");
}

TEST(GridList, EveryNationalDefinitionReadsBack)
{
    // Two separate lists, so that each text is read into an object other than the one that wrote
    // it.
    const NationalGridList grids = GetNationalGrids();
    const NationalGridList fresh = GetNationalGrids();
    const pvc::CGeoPoint samples[] = {{51.5, -0.1}, {53.35, -6.26}, {36.75, 3.05}, {30.5, 2.0},
                                      {32.0, -11.5}, {30.5, -9.6},  {36.8, 10.18}, {33.88, 10.1}};
    for (size_t i = 0; i < grids.size(); ++i) {
        const std::wstring text = DefinitionText(*grids[i].first);
        EXPECT_EQ(text.substr(0, grids[i].first->Name().size()), grids[i].first->Name());
        ASSERT_TRUE(ReadDefinitionText(*fresh[i].first, text));
        EXPECT_EQ(DefinitionText(*fresh[i].first), text);
        // Each point goes through each grid, even one of another country; the text need not be a
        // sensible position there, just the same from both objects.
        for (const pvc::CGeoPoint& p : samples)
            EXPECT_EQ(Text(*fresh[i].first, p), Text(*grids[i].first, p)) << i;
    }
    // The universal grids keep no definition.
    const UniversalGridList universal = GetUtmGrids(false);
    EXPECT_EQ(DefinitionText(*universal[0]), L"");
}
