/*
 * Writes small VPF databases into temporary folders as raw table bytes and checks what
 * vpf::CDatabase, vpf::CLibrary and vpf::CCoverage make of them. The helpers build a record as a
 * plain byte string and a column list beside it, and MakeTable joins the two, so the order of the
 * appended values has to follow the order of the columns. Tests write the tables, open the object
 * on the folder and then step its iterators with Next before they read the current item. Where a
 * table is changed halfway through a test, a new library is mostly opened on the folder, but the
 * tile test also asks the same library again on purpose.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <vpf/Coverage.h>
#include <vpf/Database.h>
#include <vpf/Library.h>

#include "VpfTestSupport.h"

namespace vpflibrary_test {

namespace fs = std::filesystem;
using vpftest::Degrees;
using vpftest::Float;
using vpftest::Int32;
using vpftest::MakeTable;
using vpftest::Text;

// The null of an integer column in these tables. The tests below expect a null level to read as
// -1, a null fac_id to give no tile and a null scale to count as no scale.
constexpr int32_t kNullInt = INT32_MIN;

// The values follow kRectColumns: west, south, east, north. Degrees takes north, south, east, west
// instead, so Rect(0, 1, 1, 2) is the same rectangle as Degrees(2, 1, 1, 0).
std::string Rect(float xmin, float ymin, float xmax, float ymax)
{
    return Float(xmin) + Float(ymin) + Float(xmax) + Float(ymax);
}

const std::vector<std::string> kRectColumns = {"xmin=F,1,N,-,-,-,-", "ymin=F,1,N,-,-,-,-", "xmax=F,1,N,-,-,-,-",
                                               "ymax=F,1,N,-,-,-,-"};

// The first list is taken by value, so the caller's list stays as it was. The additions go behind
// it, and a record must therefore hold its own values first and the Rect bytes last.
std::vector<std::string> With(std::vector<std::string> columns, const std::vector<std::string>& more)
{
    columns.insert(columns.end(), more.begin(), more.end());
    return columns;
}

// A library header table of one row; a column left out is absent.
std::string Header(const std::optional<std::string>& productType, const std::optional<std::string>& libraryName,
                   const std::optional<int32_t>& scale)
{
    // Columns and record grow in step: an absent value adds neither a column nor bytes. Adding
    // just one of the two would shift the fields behind it.
    std::vector<std::string> columns = {"id=I,1,P,-,-,-,-"};
    std::string record = Int32(1);
    if (productType) {
        columns.push_back("product_type=T,*,N,-,-,-,-");
        record += Text(*productType);
    }
    if (libraryName) {
        columns.push_back("library_name=T,*,N,-,-,-,-");
        record += Text(*libraryName);
    }
    if (scale) {
        columns.push_back("scale=I,1,N,-,-,-,-");
        record += Int32(*scale);
    }
    return MakeTable(columns, record);
}

// The extent is handed in here, 0-1 N and 0-1 E, in place of being read from a LAT, and the tests
// expect Extent() to give it back unchanged. The database path carries no closing slash.
vc::CRefPtr<vpf::CLibrary> OpenLibrary(const vpftest::CTempFolder& database, const std::string& name)
{
    return vc::CRefPtr<vpf::CLibrary>(new vpf::CLibrary(database.Wide(), plat::text::FromUtf8(name),
                                                        Degrees(1, 0, 1, 0), nullptr));
}

// Product type, usage scale and scale class come from three inputs: the product_type and scale of
// the LHT and the library's name. A positive scale replaces the usage scale but leaves the class
// alone: DNC library "h1" with 50000 gets 4 * 50000 = 200000 and keeps class 5.
TEST(VpfLibrary, TheHeaderGivesTheProductAndTheScalesItIsDrawnAt)
{
    struct SCase {
        // The folder name, also passed to the constructor as the library's name. It decides the
        // DNC cases by its first letter; headerName is the separate library_name column of the
        // LHT.
        const char* library;
        std::optional<std::string> productType;
        std::optional<std::string> headerName;
        std::optional<int32_t> scale;
        vpf::ProductType type;
        // The expected denominator. For a source scale of 600000000 four times the value is
        // 2400000000, more than an int32_t holds, so 2147483647 is expected; 536870911 gives
        // 2147483644 and still fits.
        int32_t usageScale;
        int32_t scaleClass;
    };
    const std::optional<std::string> none;
    const std::optional<int32_t> noScale;
    // Precedence shows in the last rows: a reference name in the header gives 2147483647 only
    // while no positive scale is present. With "BROWSE" and scale 1000 the result is 4 * 1000 =
    // 4000.
    const SCase cases[] = {
        // Only the first four and the last character of "VMAP..." count,
        // on the upper-cased text.
        {"lib", "vmap1", none, noScale, vpf::PT_VMAP1, 1000000, 2},
        {"lib", "VMAPLV1", none, noScale, vpf::PT_VMAP1, 1000000, 2},
        {"lib", "VMAPLV0", none, noScale, vpf::PT_VMAP0, 10000000, 1},
        {"lib", "VMAP2", none, noScale, vpf::PT_VMAP2, 100000, 3},
        {"lib", "VMAP", none, noScale, vpf::PT_WVS, 100000000, 0},
        {"lib", "uvmap", none, noScale, vpf::PT_UVMAP, 10000, 4},
        {"lib", "WVS", none, noScale, vpf::PT_WVS, 100000000, 0},
        {"lib", "VITD", none, noScale, vpf::PT_VITD, 100000, 1},
        {"lib", "FFD", none, noScale, vpf::PT_FFD, 100000, 1},
        {"lib", "TOD0", none, noScale, vpf::PT_TOD0, 10000000, 1},
        {"lib", "TOD1", none, noScale, vpf::PT_TOD1, 1000000, 2},
        {"lib", "TOD2", none, noScale, vpf::PT_TOD2, 100000, 3},
        {"lib", "TOD3", none, noScale, vpf::PT_WVS, 100000000, 0},
        {"lib", "TOD4", none, noScale, vpf::PT_TOD4, 10000, 4},
        {"lib", "DTOP", none, noScale, vpf::PT_DTOP, 100000, 5},
        {"lib", "chart", none, noScale, vpf::PT_WVS, 100000000, 0},
        {"lib", none, none, noScale, vpf::PT_WVS, 100000000, 0},
        // DNC libraries by the first letter of the name given by the LAT.
        {"a1707300", "DNC", none, noScale, vpf::PT_DNC, 50000, 4},
        {"B1", "DNC", none, noScale, vpf::PT_DNC, 100000000, 1},
        {"coa17d", "DNC", none, kNullInt, vpf::PT_DNC, 250000, 3},
        {"gen17c", "DNC", none, noScale, vpf::PT_DNC, 500000, 2},
        {"h1708490", "DNC", none, noScale, vpf::PT_DNC, 10000, 5},
        {"x", "DNC", none, noScale, vpf::PT_DNC, 250000000, 1},
        // A source scale is drawn out to four times itself, whatever the
        // product; 64-bit arithmetic held to the largest denominator; a
        // negative scale counts as none.
        {"h1", "DNC", none, 50000, vpf::PT_DNC, 200000, 5},
        {"lib", "VMAP1", none, 50000, vpf::PT_VMAP1, 200000, 2},
        {"lib", none, none, 600000000, vpf::PT_WVS, 2147483647, 0},
        {"lib", none, none, 536870911, vpf::PT_WVS, 2147483644, 0},
        {"a1", "DNC", none, -5, vpf::PT_DNC, 50000, 4},
        {"lib", "VMAP1", "browse", -5, vpf::PT_VMAP1, 2147483647, 2},
        // Reference libraries named in the header.
        {"lib", "DNC", "BROWSE", noScale, vpf::PT_DNC, 2147483647, 1},
        {"lib", "DNC", "Rference", 0, vpf::PT_DNC, 2147483647, 1},
        {"lib", "DNC", "BROWSE", 1000, vpf::PT_DNC, 4000, 1},
    };
    for (const SCase& c : cases) {
        // Many cases share the folder name "lib", so the trace adds product and scale to tell a
        // failing case from its neighbours.
        SCOPED_TRACE(std::string(c.library) + " " + c.productType.value_or("(no product_type)") + " scale " +
                     (c.scale ? std::to_string(*c.scale) : "(none)"));
        // A fresh folder for each case keeps the LHT of an earlier case with the same library name
        // out of this one.
        vpftest::CTempFolder database;
        fs::create_directory(database.Path() / c.library);
        vpftest::WriteBytes(database.Path() / c.library / "LHT", Header(c.productType, c.headerName, c.scale));
        vc::CRefPtr<vpf::CLibrary> library = OpenLibrary(database, c.library);
        EXPECT_EQ(library->ProductType(), c.type);
        EXPECT_EQ(library->UsageScale(), c.usageScale);
        EXPECT_EQ(library->ScaleClass(), c.scaleClass);
        // The library adds the closing slash itself; code that appends file names to Folder()
        // relies on it.
        EXPECT_EQ(library->Folder(), database.Wide(std::string(c.library) + "/"));
        EXPECT_EQ(library->Extent(), Degrees(1, 0, 1, 0));
    }
}

TEST(VpfLibrary, EveryProductCodeHasItsDisplayName)
{
    const std::pair<int32_t, const wchar_t*> names[] = {
        {0, L"VPF Unknown"}, {1, L"VPF VMAP0"}, {2, L"VPF VMAP1"}, {3, L"VPF VMAP2"}, {4, L"VPF UVMAP"},
        {5, L"DNC"},         {8, L"VPF WVS"},   {9, L"VPF VITD"},  {17, L"VPF FFD"},  {18, L"VPF TOD0"},
        {19, L"VPF TOD1"},   {20, L"VPF TOD2"}, {22, L"VPF TOD4"}, {25, L"VPF DTOP"},
    };
    // The range runs past both ends of the table, which spans 0 to 25, so the gaps (6, 7, 21 and
    // so on) and the codes outside it are covered as well.
    for (int32_t code = -1; code <= 30; ++code) {
        // Stays empty for a code not in the table. Code 0 does have a name, so an empty result
        // means an unassigned code and not an unknown product.
        std::wstring expected;
        for (const auto& [c, name] : names)
            if (c == code)
                expected = name;
        EXPECT_EQ(vpf::ProductName(code), expected) << code;
    }
    EXPECT_EQ(vpf::ProductName(6), L"");
}

// The iterator treats an empty coverage name as the end of the list, not as a row to step over. A
// row placed behind a nameless one is therefore invisible to callers.
TEST(VpfLibrary, CoveragesEndAtTheFirstRowWithoutAName)
{
    vpftest::CTempFolder database;
    fs::create_directory(database.Path() / "lib");
    // Row 2 has a null description and level; row 3 a null name, row 4 a
    // name that is never reached.
    const std::string records = Int32(1) + Text("hyd") + Text("Hydrography") + Int32(3) + Int32(2) + Text("nav") +
                                Text("") + Int32(kNullInt) + Int32(3) + Text("") + Text("Nothing") + Int32(1) +
                                Int32(4) + Text("obs") + Text("Obstructions") + Int32(3);
    vpftest::WriteBytes(database.Path() / "lib/CAT",
                        MakeTable({"id=I,1,P,-,-,-,-", "coverage_name=T,*,P,-,-,-,-", "description=T,*,N,-,-,-,-",
                                   "level=I,1,N,-,-,-,-"},
                                  records));
    vc::CRefPtr<vpf::CLibrary> library = OpenLibrary(database, "lib");
    vpf::CLibrary::CCoverageIterator coverages(library.get());
    ASSERT_TRUE(coverages.Next());
    EXPECT_EQ(coverages.Name(), L"hyd");
    EXPECT_EQ(coverages.Description(), L"Hydrography");
    EXPECT_EQ(coverages.Level(), 3);
    // Row 2 has a name, so it is walked although its other fields are null. They come back as an
    // empty description and level -1.
    ASSERT_TRUE(coverages.Next());
    EXPECT_EQ(coverages.Name(), L"nav");
    EXPECT_EQ(coverages.Description(), L"");
    EXPECT_EQ(coverages.Level(), -1);
    // Row 3 has the empty name and stops the walk here; "obs" in row 4 is not reported.
    EXPECT_FALSE(coverages.Next());
    // Once the walk has ended the accessors can still be called: they give a null coverage and an
    // empty name, not those of the last good row.
    EXPECT_EQ(coverages.Coverage(), nullptr);
    EXPECT_EQ(coverages.Name(), L"");
    EXPECT_FALSE(coverages.Next());

    // Without the columns: names end the walk at once, descriptions and
    // levels take their defaults.
    vpftest::WriteBytes(database.Path() / "lib/CAT", MakeTable({"id=I,1,P,-,-,-,-", "coverage_name=T,*,P,-,-,-,-"},
                                                               Int32(1) + Text("hyd")));
    // Opened anew so that the result rests on the rewritten CAT and not on anything the first
    // library may hold from the old one.
    vc::CRefPtr<vpf::CLibrary> bare = OpenLibrary(database, "lib");
    vpf::CLibrary::CCoverageIterator bareCoverages(bare.get());
    ASSERT_TRUE(bareCoverages.Next());
    EXPECT_EQ(bareCoverages.Description(), L"");
    EXPECT_EQ(bareCoverages.Level(), -1);
    EXPECT_FALSE(bareCoverages.Next());
}

// A library whose tile reference lists tiles with the given (id, name,
// fac_id); the face rectangles are face 1 at 0-1 N and face 2 at 1-2 N,
// both 0-1 E.
void WriteTileReference(const vpftest::CTempFolder& database, const std::string& records)
{
    // Also makes "lib" if it is not there yet, and does not fail when the caller has already
    // created it.
    fs::create_directories(database.Path() / "lib/TILEREF");
    // A tile row's fac_id is matched with the id here, so a tile pointing at face 2 gets the
    // rectangle 1-2 N. Only two faces exist; a fac_id of 3 has no rectangle.
    vpftest::WriteBytes(database.Path() / "lib/TILEREF/FBR",
                        MakeTable(With({"id=I,1,P,-,-,-,-"}, kRectColumns),
                                  Int32(1) + Rect(0, 0, 1, 1) + Int32(2) + Rect(0, 1, 1, 2)));
    vpftest::WriteBytes(database.Path() / "lib/TILEREF/TILEREF.AFT",
                        MakeTable({"id=I,1,P,-,-,-,-", "tile_name=T,*,N,-,-,-,-", "fac_id=I,1,N,-,-,-,-"}, records));
}

// The values follow the columns of TILEREF.AFT in WriteTileReference: id, tile_name, fac_id.
std::string TileRow(int32_t id, const std::string& name, int32_t face)
{
    return Int32(id) + Text(name) + Int32(face);
}

// A tile needs both a name and a face rectangle. Rows lacking either are left out without ending
// the list, unlike the coverage list, which stops at its first nameless row.
TEST(VpfLibrary, TilesAreTheTileReferenceRowsWithAReadableFace)
{
    vpftest::CTempFolder database;
    fs::create_directory(database.Path() / "lib");
    vc::CRefPtr<vpf::CLibrary> library = OpenLibrary(database, "lib");
    // This call comes before the tile reference is written, on the library that is asked again
    // below. It sets up the check that an empty result is looked up afresh.
    EXPECT_TRUE(library->Tiles().empty());   // no "tileref" folder

    // Row 2's face lies beyond FBR, row 3 has a null face and row 4 no name.
    WriteTileReference(database, TileRow(1, "t1", 2) + TileRow(2, "t2", 3) + TileRow(3, "t3", kNullInt) +
                                     TileRow(4, "", 1) + TileRow(5, "n\\a\\5", 1));
    // An empty answer is not remembered: the folder made since is found.
    const std::vector<vpf::CLibrary::STile>& tiles = library->Tiles();
    // Rows 1 and 5 remain out of five. The size is asserted, not just expected, because the lines
    // below index both elements.
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ(tiles[0].id, 1);
    EXPECT_EQ(tiles[0].name, L"t1");
    // Traced: tile 1 has fac_id 2, FBR row 2 is Rect(0, 1, 1, 2), and that is north 2, south 1,
    // east 1, west 0.
    EXPECT_EQ(tiles[0].rect, Degrees(2, 1, 1, 0));
    EXPECT_EQ(tiles[1].id, 5);
    // The name is kept with its backslashes. They turn into slashes only when a coverage makes a
    // folder path of it, as the coverage test shows with "n/a/2/".
    EXPECT_EQ(tiles[1].name, L"n\\a\\5");
    EXPECT_EQ(tiles[1].rect, Degrees(1, 0, 1, 0));

    // Without one of its three columns the tile reference gives no tiles.
    vpftest::WriteBytes(database.Path() / "lib/TILEREF/TILEREF.AFT",
                        MakeTable({"id=I,1,P,-,-,-,-", "tile_name=T,*,N,-,-,-,-"}, Int32(1) + Text("t1")));
    // The temporary library lives to the end of the whole expression, so empty() is called while
    // it still exists.
    EXPECT_TRUE(OpenLibrary(database, "lib")->Tiles().empty());
}

// The folder iterator hides whether a coverage is tiled: callers loop on Next in both cases. The
// filter is compared with the tile rectangles from the tile reference, so it has an effect only
// when the library has tiles.
TEST(VpfCoverage, AnUntiledCoverageIsOneFolderAndATiledOneItsTilesInTheFilter)
{
    vpftest::CTempFolder database;
    fs::create_directories(database.Path() / "lib/hyd");
    // At this point "lib" has no TILEREF folder, and that alone makes its coverages untiled.
    vc::CRefPtr<vpf::CLibrary> untiled = OpenLibrary(database, "lib");
    vc::CRefPtr<vpf::CCoverage> coverage(new vpf::CCoverage(untiled.get(), L"hyd", nullptr));
    EXPECT_EQ(coverage->Folder(), database.Wide("lib/hyd/"));
    {
        // The filter does not matter to an untiled coverage.
        vpf::CCoverage::CFolderIterator folders(coverage.get(), Degrees(60, 59, 60, 59));
        EXPECT_FALSE(folders.IsTiled());
        ASSERT_TRUE(folders.Next());
        // -1 is the tile id of the single folder of an untiled coverage, and that folder is the
        // coverage folder itself.
        EXPECT_EQ(folders.Current()->TileId(), -1);
        EXPECT_EQ(folders.Current()->Folder(), coverage->Folder());
        EXPECT_EQ(folders.Current()->Coverage(), coverage.get());
        EXPECT_FALSE(folders.Next());
        EXPECT_EQ(folders.Current(), nullptr);
        EXPECT_FALSE(folders.Next());
    }

    WriteTileReference(database, TileRow(1, "t1", 1) + TileRow(2, "n\\a\\2", 2));
    // A second library is opened after the tile reference has been written; the first one stays
    // with the untiled coverage.
    vc::CRefPtr<vpf::CLibrary> tiled = OpenLibrary(database, "lib");
    vc::CRefPtr<vpf::CCoverage> tiledCoverage(new vpf::CCoverage(tiled.get(), L"hyd", nullptr));
    using Folders = std::vector<std::pair<int32_t, std::wstring>>;
    struct SCase {
        pvc::CGeoRect filter;
        Folders folders;   // tile id and folder under the coverage folder
    };
    // Tile 1 covers 0-1 N and tile 2 covers 1-2 N, both 0-1 E. A filter from 0.2 to 0.5 N meets
    // tile 1 alone, and one from 0.5 to 1.5 N meets both. The tile folders are not created on
    // disk, so the iterator goes by the table and not by the file system.
    const SCase cases[] = {
        {Degrees(60, 59, 60, 59), {}},
        {Degrees(0.5, 0.2, 0.5, 0.2), {{1, L"t1/"}}},
        {Degrees(1.5, 1.2, 0.5, 0.2), {{2, L"n/a/2/"}}},   // a Windows tile path
        {Degrees(1.5, 0.5, 0.5, 0.2), {{1, L"t1/"}, {2, L"n/a/2/"}}},
    };
    for (const SCase& c : cases) {
        vpf::CCoverage::CFolderIterator folders(tiledCoverage.get(), c.filter);
        EXPECT_TRUE(folders.IsTiled());
        Folders seen;
        while (folders.Next()) {
            const std::wstring& folder = folders.Current()->Folder();
            // Asserted before the substr below, which would throw if the folder were shorter than
            // the coverage folder.
            ASSERT_TRUE(folder.starts_with(tiledCoverage->Folder()));
            seen.emplace_back(folders.Current()->TileId(), folder.substr(tiledCoverage->Folder().size()));
        }
        // The comparison includes the order: folders are expected in the order of the tile rows.
        EXPECT_EQ(seen, c.folders);
    }
}

// A database folder with a "dht" naming it and a "lat" of the given
// library names (each 0-1 N, 0-1 E; an empty name gives a null rectangle).
void WriteDatabase(const fs::path& folder, const std::string& name, const std::vector<std::string>& libraries)
{
    fs::create_directories(folder);
    vpftest::WriteBytes(folder / "DHT", MakeTable({"id=I,1,P,-,-,-,-", "database_name=T,*,N,-,-,-,-"},
                                                  Int32(1) + Text(name)));
    // Ids count from 1 in list order. The name "norect" gets four NaN values, the null of a float
    // column, while any other name, the empty one too, gets the rectangle 0-1 N, 0-1 E.
    std::string records;
    int32_t id = 1;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const std::string& library : libraries)
        records += Int32(id++) + Text(library) + (library == "norect" ? Rect(nan, nan, nan, nan) : Rect(0, 0, 1, 1));
    vpftest::WriteBytes(folder / "LAT",
                        MakeTable(With({"id=I,1,P,-,-,-,-", "library_name=T,*,P,-,-,-,-"}, kRectColumns), records));
}

// Collects the names of one full traversal. The flag belongs to the caller and carries the state
// "a reference library was walked" from one database to the next; a null flag limits that state to
// this one walk.
std::vector<std::wstring> Walk(vpf::CDatabase* database, uint8_t* flag)
{
    std::vector<std::wstring> names;
    vpf::CDatabase::CLibraryIterator libraries(database, flag);
    while (libraries.Next())
        names.push_back(libraries.CurrentName());
    return names;
}

TEST(VpfDatabase, OnlyTheFirstReferenceLibraryOfATraversalIsWalked)
{
    vpftest::CTempFolder root;
    WriteDatabase(root.Path() / "first", "FIRST", {"a1", "browse", "a2"});
    // The second database's BROWSE is stepped over together with the test
    // of the row after it, which is walked even though it names a reference
    // library; a stepped-over last row ends the walk.
    WriteDatabase(root.Path() / "second", "SECOND", {"b1", "BROWSE", "rference", "b2", "Browse"});
    vc::CRefPtr<vpf::CDatabase> first(new vpf::CDatabase(root.Wide("first"), nullptr));
    vc::CRefPtr<vpf::CDatabase> second(new vpf::CDatabase(root.Wide("second/"), nullptr));
    EXPECT_EQ(first->DatabaseName(), L"FIRST");
    EXPECT_EQ(second->Folder(), root.Wide("second/"));

    // Zero means that no reference library has been walked yet. The same variable has to go to
    // both walks, first database first, or the second would show its BROWSE.
    uint8_t flag = 0;
    EXPECT_EQ(Walk(first.get(), &flag), (std::vector<std::wstring>{L"a1", L"browse", L"a2"}));
    // Set by "browse" in the first database; names are matched without regard to case, as BROWSE
    // and Browse below show.
    EXPECT_EQ(flag, 1);
    // Traced: b1 is walked, BROWSE is stepped over, rference is taken as the row after it, b2 is
    // walked, and Browse is stepped over as the last row, which ends the walk.
    EXPECT_EQ(Walk(second.get(), &flag), (std::vector<std::wstring>{L"b1", L"rference", L"b2"}));

    // Separate traversals each walk their first reference library.
    EXPECT_EQ(Walk(second.get(), nullptr), (std::vector<std::wstring>{L"b1", L"BROWSE", L"b2"}));
}

// Next reports rows, not usable libraries. It returns true for a row without a name or rectangle,
// and Current() is then null, so callers have to test Current() before using it.
TEST(VpfDatabase, RowsWithoutANameOrRectangleGiveNoLibrary)
{
    vpftest::CTempFolder root;
    WriteDatabase(root.Path() / "db", "DB", {"lib", "norect", ""});
    vc::CRefPtr<vpf::CDatabase> database(new vpf::CDatabase(root.Wide("db"), nullptr));
    vpf::CDatabase::CLibraryIterator libraries(database.get(), nullptr);
    ASSERT_TRUE(libraries.Next());
    ASSERT_NE(libraries.Current(), nullptr);
    EXPECT_EQ(libraries.Current()->Folder(), root.Wide("db/lib/"));
    EXPECT_EQ(libraries.Current()->Extent(), Degrees(1, 0, 1, 0));
    ASSERT_TRUE(libraries.Next());
    // The name can still be read although no library could be made for want of a rectangle.
    EXPECT_EQ(libraries.CurrentName(), L"norect");
    EXPECT_EQ(libraries.Current(), nullptr);
    ASSERT_TRUE(libraries.Next());
    EXPECT_EQ(libraries.CurrentName(), L"");
    EXPECT_EQ(libraries.Current(), nullptr);
    EXPECT_FALSE(libraries.Next());
    EXPECT_FALSE(libraries.Next());

    // No "dht": no name; no "lat": no libraries.
    fs::create_directories(root.Path() / "empty");
    // Opening a folder without a DHT and LAT is no failure: the database has an empty name and its
    // iterator ends at the first Next.
    vc::CRefPtr<vpf::CDatabase> empty(new vpf::CDatabase(root.Wide("empty"), nullptr));
    EXPECT_EQ(empty->DatabaseName(), L"");
    vpf::CDatabase::CLibraryIterator none(empty.get(), nullptr);
    EXPECT_FALSE(none.Next());
    EXPECT_EQ(none.Current(), nullptr);
    EXPECT_EQ(none.CurrentName(), L"");
}

} // namespace vpflibrary_test
