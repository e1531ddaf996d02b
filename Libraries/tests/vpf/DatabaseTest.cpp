/*
 * Opens the sample database, walks its library rows and follows the one library that has folders
 * down through coverages, tiles and primitive folders to single tables and an edge. Each level is
 * reached through an iterator that must be stepped with Next() before it hands out a current
 * object. The expected names, counts and rectangles are those of the sample data, so a change to
 * that data fails here even when the reading code is unchanged. The last test covers lifetime: an
 * object taken from a walk must outlive it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vpf/Coverage.h>
#include <vpf/Database.h>
#include <vpf/Library.h>

#include "VpfTestSupport.h"

namespace vpfdatabase_test {

using vpftest::Degrees;

// GoogleTest builds a new fixture for each test, so every test starts with its own cache and
// database.
class VpfSampleDatabase : public ::testing::Test {
protected:
    VpfSampleDatabase() : m_database(new vpf::CDatabase(vpftest::DncPath(""), m_cache)) {}

    // The sample's one library with folders, opened through the iterator.
    vc::CRefPtr<vpf::CLibrary> Coastal()
    {
        // Local to the call, so a reference library met on this walk does not change what a test's
        // own walk sees.
        uint8_t flag = 0;
        vpf::CDatabase::CLibraryIterator libraries(m_database.get(), &flag);
        // Stops at the match; the returned pointer takes its reference before the iterator is
        // destroyed.
        while (libraries.Next())
            if (libraries.CurrentName() == L"coa17d")
                return libraries.Current();
        // Null when no row has that name, so callers assert the result before using it.
        return nullptr;
    }

    // Must stay declared before m_database: members are initialised in declaration order, and the
    // database's constructor is given this cache.
    std::shared_ptr<vpf::CCache> m_cache = std::make_shared<vpf::CCache>(20);
    vc::CRefPtr<vpf::CDatabase> m_database;
};

TEST_F(VpfSampleDatabase, NamesItselfAndWalksEveryLibraryRow)
{
    EXPECT_EQ(m_database->DatabaseName(), L"DNC17");
    uint8_t flag = 0;
    vpf::CDatabase::CLibraryIterator libraries(m_database.get(), &flag);
    EXPECT_EQ(libraries.Current(), nullptr);   // before the first step
    std::vector<std::wstring> names;
    int withoutFolder = 0;
    while (libraries.Next()) {
        names.push_back(libraries.CurrentName());
        // Rows count from 1: after the first name is pushed the size is 1, and so is the row.
        EXPECT_EQ(libraries.Row(), static_cast<int32_t>(names.size()));
        vpf::CLibrary* library = libraries.Current();
        ASSERT_NE(library, nullptr) << plat::text::ToUtf8(names.back());
        // Asking again without a step gives the same object, not a second one for the same row.
        EXPECT_EQ(libraries.Current(), library);
        EXPECT_EQ(library->Name(), names.back());
        if (names.back() == L"coa17d")
            continue;
        // No folder: a shoreline library drawn below 1:1,000,000, with
        // nothing in it.
        SCOPED_TRACE(plat::text::ToUtf8(names.back()));
        ++withoutFolder;
        EXPECT_EQ(library->ProductType(), vpf::PT_WVS);
        EXPECT_EQ(library->UsageScale(), 1000000);
        EXPECT_EQ(library->ScaleClass(), 0);
        EXPECT_TRUE(library->Tiles().empty());
        vpf::CLibrary::CCoverageIterator coverages(library);
        EXPECT_FALSE(coverages.Next());
    }
    EXPECT_FALSE(libraries.Next());
    // 75 rows without a folder plus coa17d. Fatal on a mismatch, because front() and back() below
    // need a filled vector.
    ASSERT_EQ(names.size(), 76u);
    EXPECT_EQ(withoutFolder, 75);
    EXPECT_EQ(names.front(), L"a1707300");
    EXPECT_EQ(names.back(), L"browse");
    EXPECT_EQ(flag, 1);   // the browse library was the first reference library met

    // A second walk in the same traversal steps over it.
    vpf::CDatabase::CLibraryIterator again(m_database.get(), &flag);
    // The flag is still 1 from the first walk, so browse is left out: 76 - 1 = 75.
    int rows = 0;
    while (again.Next())
        ++rows;
    EXPECT_EQ(rows, 75);
}

TEST_F(VpfSampleDatabase, TheCoastalLibraryIsADncLibraryOfTwoTilesAndTwelveCoverages)
{
    vc::CRefPtr<vpf::CLibrary> library = Coastal();
    ASSERT_TRUE(library);
    EXPECT_EQ(library->ProductType(), vpf::PT_DNC);
    EXPECT_EQ(vpf::ProductName(library->ProductType()), L"DNC");
    // The header's scale is null; a 'c' library is drawn below 1:250,000.
    EXPECT_EQ(library->UsageScale(), 250000);
    EXPECT_EQ(library->ScaleClass(), 3);
    // Degrees takes north, south, east, west: here 36 to 42 N and 78 to 75 W.
    EXPECT_EQ(library->Extent(), Degrees(42, 36, -75, -78));
    EXPECT_EQ(library->Folder(), vpftest::DncPath("coa17d/"));
    EXPECT_NE(library->GetTable(L"lineage.doc"), nullptr);

    struct SExpected {
        const wchar_t* name;
        const wchar_t* description;
        int32_t level;
    };
    // In the order the iterator must deliver them; the loop below compares position by position.
    const SExpected expected[] = {
        {L"cul", L"Cultural Landmarks", 3}, {L"ecr", L"Earth Cover", 3},      {L"hyd", L"Hydrography", 3},
        {L"iwy", L"Inland Waterways", 3},   {L"lcr", L"Land Cover", 3},       {L"lim", L"Limits", 3},
        {L"nav", L"Aids to Navigation", 3}, {L"obs", L"Obstructions", 3},     {L"por", L"Port Facilities", 3},
        {L"dqy", L"Data Quality", 3},       {L"tileref", L"Tile Reference", 3}, {L"libref", L"Library Reference", 2},
    };
    vpf::CLibrary::CCoverageIterator coverages(library.get());
    // Before the first step there is no coverage, and the level reads -1 rather than a real one.
    EXPECT_EQ(coverages.Coverage(), nullptr);
    EXPECT_EQ(coverages.Level(), -1);
    for (const SExpected& e : expected) {
        ASSERT_TRUE(coverages.Next()) << plat::text::ToUtf8(e.name);
        EXPECT_EQ(coverages.Name(), e.name);
        EXPECT_EQ(coverages.Description(), e.description);
        EXPECT_EQ(coverages.Level(), e.level);
        ASSERT_NE(coverages.Coverage(), nullptr);
        EXPECT_EQ(coverages.Coverage()->Name(), e.name);
        EXPECT_EQ(coverages.Coverage()->Library(), library.get());
        EXPECT_EQ(coverages.Coverage()->Folder(), library->Folder() + e.name + L"/");
        // Reached through the case-insensitive names of the media.
        EXPECT_NE(coverages.Coverage()->GetTable(L"fcs"), nullptr) << plat::text::ToUtf8(e.name);
    }
    // Exactly the twelve listed; a further coverage would fail here. Stepping again past the end
    // must stay false.
    EXPECT_FALSE(coverages.Next());
    EXPECT_EQ(coverages.Coverage(), nullptr);
    EXPECT_FALSE(coverages.Next());

    const std::vector<vpf::CLibrary::STile>& tiles = library->Tiles();
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ(tiles[0].id, 1);
    EXPECT_EQ(tiles[0].name, L"gjng");
    EXPECT_EQ(tiles[0].rect, Degrees(39, 36, -75, -78));   // face 3's rectangle
    EXPECT_EQ(tiles[1].id, 2);
    EXPECT_EQ(tiles[1].name, L"gjnk");
    EXPECT_EQ(tiles[1].rect, Degrees(42, 39, -75, -78));   // face 2's rectangle
    // The same vector, not an equal copy, so the reference taken above still refers to the
    // library's own list.
    EXPECT_EQ(&library->Tiles(), &tiles);
}

TEST_F(VpfSampleDatabase, HydrographyFoldersAreTheTilesThatMeetTheFilter)
{
    vc::CRefPtr<vpf::CLibrary> library = Coastal();
    ASSERT_TRUE(library);
    vc::CRefPtr<vpf::CCoverage> hyd(new vpf::CCoverage(library.get(), L"hyd", m_cache));
    struct SCase {
        const char* what;
        pvc::CGeoRect filter;
        std::vector<int32_t> tiles;
    };
    // Tile 1 spans 36 to 39 N and tile 2 spans 39 to 42 N. A filter from 38.5 to 39.5 therefore
    // meets both, while one from 45 to 45.5 lies north of both and yields no folder.
    const SCase cases[] = {
        {"37 to 38 N", Degrees(38, 37, -76, -77), {1}},
        {"across 39 N", Degrees(39.5, 38.5, -76, -77), {1, 2}},
        {"at 45 N", Degrees(45.5, 45, -76, -77), {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        vpf::CCoverage::CFolderIterator folders(hyd.get(), c.filter);
        EXPECT_TRUE(folders.IsTiled());
        std::vector<int32_t> ids;
        while (folders.Next()) {
            vpf::CPrimitivesFolder* folder = folders.Current();
            ASSERT_NE(folder, nullptr);
            ids.push_back(folder->TileId());
            EXPECT_EQ(folder->Folder(), hyd->Folder() + (folder->TileId() == 1 ? L"gjng/" : L"gjnk/"));
            EXPECT_EQ(folder->Coverage(), hyd.get());
            ASSERT_NE(folder->GetTable(L"edg"), nullptr);
            EXPECT_NE(folder->GetEdge(1, c.filter, true), nullptr);
        }
        EXPECT_EQ(folders.Current(), nullptr);
        EXPECT_FALSE(folders.Next());
        // Compares order as well as content: tile 1 has to come before tile 2.
        EXPECT_EQ(ids, c.tiles);
    }
}

TEST_F(VpfSampleDatabase, ObjectsHoldWhatTheyStandOn)
{
    // A bare pointer that holds nothing, kept only to compare addresses; the reference in folder
    // is what must keep the object alive.
    vpf::CPrimitivesFolder* kept = nullptr;
    vc::CRefPtr<vpf::CPrimitivesFolder> folder;
    {
        // The inner scope ends the library reference and both iterators, leaving folder as the
        // test's only handle on the chain.
        vc::CRefPtr<vpf::CLibrary> library = Coastal();
        ASSERT_TRUE(library);
        vpf::CLibrary::CCoverageIterator coverages(library.get());
        ASSERT_TRUE(coverages.Next());
        vpf::CCoverage::CFolderIterator folders(coverages.Coverage(), Degrees(38, 37, -76, -77));
        ASSERT_TRUE(folders.Next());
        folder = folders.Current();
        kept = folder.get();
    }
    // The walk is gone; the folder still reaches its coverage and library
    // (the sanitizer build catches a dangling one).
    ASSERT_EQ(folder.get(), kept);
    ASSERT_NE(folder->Coverage(), nullptr);
    EXPECT_EQ(folder->Coverage()->Name(), L"cul");
    EXPECT_EQ(folder->Coverage()->Library()->Name(), L"coa17d");
    // Goes all the way up from folder to coverage to library and reads the tile list, so each link
    // has to be alive, not just non-null.
    EXPECT_EQ(folder->Coverage()->Library()->Tiles().size(), 2u);
}

} // namespace vpfdatabase_test
