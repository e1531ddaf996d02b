// The datum and grid page's decisions without windows: the rows, buttons
// and status of the sample images as the wizard hands them over, the
// selections that may get a datum or a grid, the check of the grids on
// Next, and what the datum and grid dialogs offer.
#include "geotiff/DatumPageModel.h"
#include "DatumPageSamples.h"
#include "GeoTiffTestSupport.h"

#include <dag/GridList.h>
#include <dag/HorizontalDatumThreeTerm.h>
#include <dag/LatLonFmtGridTransMercator_User.h>
#include <mfcx/PropSheetState.h>
#include <plat/Text.h>
#include <pvcui/LatLonFormatterDB.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace datum_page_model_test {

namespace fs = std::filesystem;
using namespace geotiffui;
const std::wstring kCompletion = L"Press Next to set options";

std::wstring Wide(const fs::path& p) { return plat::text::FromUtf8(p.string()); }

// A grid on a datum code (a transverse Mercator on the Airy ellipsoid).
GridPtr GridOn(const std::wstring& name, const std::wstring& datumCode)
{
    return std::make_shared<dag::CLatLonFmtGridTransMercator_User>(name, datumCode, 6377563.396, 6356256.909,
                                                                   0.9996012717, 49.0, -2.0, -100000.0, 400000.0);
}

// A three-term datum of a code and long name, valid everywhere.
DatumPtr DatumOf(const std::wstring& code, const std::wstring& longName)
{
    return std::make_shared<dag::CHorDatumThreeTerm>(code, longName, code, L"", L"", 573.604, 0.11960023, 375.0,
                                                     10.0, -111.0, 10.0, 431.0, 15.0,
                                                     new dag::CHorDatum::CExtentWholeWorld);
}

const DatumPtr kWgs84 = std::make_shared<dag::CHorDatumWGS84>();

// The sample images as the selection page hands them over.
class DatumPageModel : public geotiff_test::CGdalSuite {
protected:
    void SetUp() override
    {
        MakeFolder("qv_datumpage");
        files = geotiff_test::CopyDatumPageSamples(folder);
    }
    std::wstring Path(const char* name) const { return Wide(folder / name); }
    int RowOf(const CDatumPageModel& model, const char* name) const
    {
        const auto& rows = model.GetRows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i][kColumnName] == Path(name))
                return int(i);
        return -1;
    }

    DatumAndGridMap files;
};

TEST_F(DatumPageModel, TheSampleImagesAreListedWhereTheyLackADatumOrAGrid)
{
    CDatumPageModel model;
    model.Refresh(files, false);
    using Row = CDatumPageModel::Row;
    // RGB.byte.tif (WGS84 and its own grid) and world.byte.tif (geographic,
    // WGS84) lack nothing. rgba_geotiff.tiff is projected, but its
    // spherical Mercator is no grid.
    const std::vector<Row> expected = {
        {Path("rgba_geotiff.tiff"), L"World Geodetic System 1984", L"<not known>", L"WGE"},
        {Path("rotated.tif"), L"<not known>", L"<not known (optional)>", L"UNK"},
        {Path("toronto.tif"), L"<not known>", L"<not known (optional)>", L"UNK"},
    };
    EXPECT_EQ(model.GetRows(), expected);
    EXPECT_EQ(model.GetEntries().size(), 5u);
    EXPECT_FALSE(model.IsComplete());
    EXPECT_EQ(model.GetWizardButtons(), mfcx::kWizardBack);
    EXPECT_EQ(model.GetStatusText(kCompletion), L"Select items to change datum or grid");

    // With the list-all switch every file is listed, geographic ones "n/a".
    model.Refresh(files, true);
    ASSERT_EQ(model.GetRows().size(), 5u);
    EXPECT_EQ(model.GetRows()[0], (Row{Path("RGB.byte.tif"), L"World Geodetic System 1984",
                                       L"<Transverse Mercator from file>", L"WGE"}));
    EXPECT_EQ(model.GetRows()[4], (Row{Path("world.byte.tif"), L"World Geodetic System 1984", L"n/a", L"WGE"}));
}

TEST_F(DatumPageModel, DatumsThenAGridCompleteThePageAndEveryFileIsHandedBack)
{
    CDatumPageModel model;
    model.Refresh(files, false);
    const int rgba = RowOf(model, "rgba_geotiff.tiff"), rotated = RowOf(model, "rotated.tif"),
              toronto = RowOf(model, "toronto.tif");
    // Rows without a datum cannot get a grid yet.
    EXPECT_EQ(model.GetGridCandidates({rgba, rotated, toronto}), std::vector<int>{rgba});
    EXPECT_TRUE(model.GetGridCandidates({rotated, toronto}).empty());
    EXPECT_FALSE(model.CanSetDatum({}));

    const DatumPtr nad = DatumOf(L"NAS", L"North American 1927");
    model.SetDatum({rotated, toronto}, nad);
    EXPECT_EQ(model.GetRows()[size_t(toronto)][kColumnDatum], L"North American 1927");
    EXPECT_EQ(model.GetEntries().at(Path("toronto.tif")).datum, nad);
    // An optional grid does not hold the page back; the required one does.
    EXPECT_FALSE(model.IsComplete());
    EXPECT_EQ(model.GetStatusText(kCompletion), L"Select items to change datum or grid");

    const auto request = model.PrepareGrid({rgba});
    ASSERT_FALSE(request.refused);
    EXPECT_EQ(request.datumCode, L"WGE");
    const GridPtr grid = GridOn(L"Web grid", L"WGE");
    model.SetGrid(request.rows, grid);
    EXPECT_EQ(model.GetRows()[size_t(rgba)][kColumnGrid], L"Web grid");
    EXPECT_TRUE(model.IsComplete());
    EXPECT_EQ(model.GetWizardButtons(), mfcx::kWizardBack | mfcx::kWizardNext);
    EXPECT_EQ(model.GetStatusText(kCompletion), kCompletion);
    EXPECT_EQ(model.ValidationMessage(), L"");

    // Every file goes back, also RGB.byte.tif that was never listed.
    const DatumAndGridMap choices = model.GetChoices();
    ASSERT_EQ(choices.size(), 5u);
    EXPECT_EQ(choices.at(Path("RGB.byte.tif")).datum, files.at(Path("RGB.byte.tif")).datum);
    EXPECT_EQ(choices.at(Path("RGB.byte.tif")).grid, files.at(Path("RGB.byte.tif")).grid);
    EXPECT_EQ(choices.at(Path("rgba_geotiff.tiff")).grid, grid);
    EXPECT_EQ(choices.at(Path("rotated.tif")).datum, nad);
    EXPECT_EQ(choices.at(Path("rotated.tif")).grid, nullptr);

    // Back and again: the page starts from what the wizard holds.
    model.Refresh(files, false);
    EXPECT_EQ(model.GetEntries().at(Path("toronto.tif")).datum, nullptr);
    EXPECT_EQ(model.GetEntries().at(Path("rgba_geotiff.tiff")).grid, nullptr);
    EXPECT_FALSE(model.IsComplete());
}

TEST_F(DatumPageModel, WhoGetsAGridOnAMixedOrForeignSelection)
{
    CDatumPageModel model;
    files[Path("toronto.tif")].datum = DatumOf(L"NAS", L"North American 1927");
    model.Refresh(files, true);
    const int rgb = RowOf(model, "RGB.byte.tif"), rotated = RowOf(model, "rotated.tif"),
              toronto = RowOf(model, "toronto.tif"), world = RowOf(model, "world.byte.tif");

    // A file without a datum takes the grid of the first datum met.
    auto request = model.PrepareGrid({rotated, world});
    EXPECT_FALSE(request.refused);
    EXPECT_EQ(request.datumCode, L"WGE");
    EXPECT_EQ(request.rows, (std::vector<int>{rotated, world}));
    // Nothing with a datum: no code; two datums: refused.
    EXPECT_EQ(model.PrepareGrid({rotated}).datumCode, L"");
    EXPECT_TRUE(model.PrepareGrid({rgb, toronto}).refused);
    EXPECT_EQ(MixedDatumsText(), L"Can only choose a grid for a single horizontal datum at once");
    // "n/a" rows are no candidates, yet a grid chosen with them reaches them.
    EXPECT_TRUE(model.GetGridCandidates({world}).empty());
    const GridPtr grid = GridOn(L"Any datum", L"");
    model.SetGrid(request.rows, grid);
    EXPECT_EQ(model.GetEntries().at(Path("world.byte.tif")).grid, grid);
    EXPECT_EQ(model.GetRows()[size_t(world)][kColumnGrid], L"Any datum");
    EXPECT_EQ(model.GetEntries().at(Path("rotated.tif")).grid, grid);
}

// Files the page cannot open (paths that do not exist) stand for the
// wizard's files here: need 1, no citation, nothing thrown.
TEST_F(DatumPageModel, FilesThatCannotBeOpenedAndTheEmptyPage)
{
    CDatumPageModel model;
    model.Refresh({}, false);
    EXPECT_TRUE(model.IsComplete());
    EXPECT_EQ(model.GetWizardButtons(), mfcx::kWizardBack | mfcx::kWizardNext);
    EXPECT_EQ(model.GetStatusText(kCompletion), kCompletion);

    const std::wstring missing = Path("missing.tif");
    model.Refresh({{missing, {kWgs84, nullptr}}}, false);
    ASSERT_EQ(model.GetRows().size(), 1u);
    EXPECT_EQ(model.GetRows()[0], (CDatumPageModel::Row{missing, L"World Geodetic System 1984",
                                                        L"<not known (optional)>", L""}));
    EXPECT_EQ(model.GetEntries().at(missing).gridNeed, kGridOptional);
    EXPECT_TRUE(model.IsComplete());
    EXPECT_TRUE(env::ThreadContextTrail().empty());
}

TEST_F(DatumPageModel, GridsOfAnotherDatumStopNext)
{
    // National grids are each defined on a datum of their own, never WGE.
    std::vector<GridPtr> national;
    for (const auto& [format, automatic] : dag::GetNationalGrids())
        if (auto grid = std::dynamic_pointer_cast<dag::CLatLonFmtGrid>(format))
            national.push_back(grid);
    ASSERT_GE(national.size(), 7u);
    std::set<std::wstring> names;
    for (const auto& grid : national)
        names.insert(grid->Name());
    ASSERT_EQ(names.size(), national.size());

    const auto files = [&](std::vector<std::pair<DatumPtr, GridPtr>> rows) {
        DatumAndGridMap map;
        for (size_t i = 0; i < rows.size(); ++i)
            map[Path(("file" + std::to_string(i) + ".tif").c_str())] = {rows[i].first, rows[i].second};
        return map;
    };
    const DatumPtr osgb = DatumOf(L"OGB", L"Ordnance Survey of GB 1936");
    const GridPtr onOsgb = GridOn(L"Grid on OGB", L"OGB");
    struct Case {
        const char* what;
        DatumAndGridMap files;
        std::wstring message;
    };
    std::vector<Case> cases = {
        {"grids on the file's datum or on any datum", files({{osgb, onOsgb}, {kWgs84, GridOn(L"Free", L"")}}), L""},
        {"one grid on another datum", files({{kWgs84, onOsgb}}), L"Invalid datum for grid \"Grid on OGB\""},
        {"two failing grids of one name are named once",
         files({{kWgs84, onOsgb}, {kWgs84, GridOn(L"Grid on OGB", L"OGB")}}),
         L"Invalid datum for grid \"Grid on OGB\""},
    };
    // Seven failing grids: the number, the first five names in order, "...".
    std::vector<std::pair<DatumPtr, GridPtr>> seven;
    for (size_t i = 0; i < 7; ++i)
        seven.push_back({kWgs84, national[i]});
    std::set<std::wstring> sevenNames;
    for (size_t i = 0; i < 7; ++i)
        sevenNames.insert(national[i]->Name());
    std::wstring message = L"Invalid datum for 7 grids";
    auto it = sevenNames.begin();
    for (int i = 0; i < 5; ++i, ++it)
        message += L"\n    " + *it;
    message += L"\n    ...";
    cases.push_back({"seven failing grids", files(seven), message});
    seven.resize(5);
    message = L"Invalid datum for 5 grids";
    std::set<std::wstring> fiveNames;
    for (size_t i = 0; i < 5; ++i)
        fiveNames.insert(national[i]->Name());
    for (const std::wstring& name : fiveNames)
        message += L"\n    " + name;
    cases.push_back({"five failing grids, all named", files(seven), message});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDatumPageModel model;
        model.Refresh(c.files, false);
        EXPECT_EQ(model.ValidationMessage(), c.message);
    }
}

// The dialogs' offers from a database of the test's own datums and grids.
class DatumAndGridOffers : public testing::Test {
protected:
    static std::unique_ptr<dag::CLatLonFormatterDB> Database(const dag::HorDatumList& datums)
    {
        return std::make_unique<dag::CLatLonFormatterDB>(pvcui::MakeGeodeticFormatters(false, false),
                                                         dag::GetNationalGrids(), dag::GetUtmGrids(), datums,
                                                         std::vector<std::wstring>());
    }
    static std::vector<std::wstring> Names(const std::vector<DatumPtr>& datums)
    {
        std::vector<std::wstring> names;
        for (const auto& d : datums)
            names.push_back(DatumListText(*d));
        return names;
    }
};

TEST_F(DatumAndGridOffers, TheDatumDialogOffersEachLongNameOnceAndWgs84Always)
{
    EXPECT_EQ(Names(DatumsToOffer(*Database({}))), std::vector<std::wstring>{L"World Geodetic System 1984"});

    const DatumPtr first = DatumOf(L"OGBA", L"Ordnance Survey of GB 1936");
    const DatumPtr second = DatumOf(L"OGBC", L"Ordnance Survey of GB 1936");
    const DatumPtr nad = DatumOf(L"NAS", L"North American 1927");
    const std::vector<DatumPtr> offer = DatumsToOffer(*Database({first, second, nad, kWgs84}));
    EXPECT_EQ(Names(offer), (std::vector<std::wstring>{L"Ordnance Survey of GB 1936", L"North American 1927",
                                                       L"World Geodetic System 1984", L"World Geodetic System 1984"}));
    EXPECT_EQ(offer[0], first);
    EXPECT_NE(dynamic_cast<const dag::CHorDatumWGS84*>(offer.back().get()), nullptr);
}

TEST_F(DatumAndGridOffers, TheGridDialogPrefersTheDatumsGrids)
{
    // A datum for the code of every national grid, and a user grid on
    // WGS84 that the database holds twice and so lists twice.
    const auto database = Database({DatumOf(L"OGBM", L"OSGB 1936 mean"), DatumOf(L"IRL", L"Ireland 1965"),
                                    DatumOf(L"OSI", L"Datum OSI"), DatumOf(L"VOR", L"Voirol 1874"),
                                    DatumOf(L"MER", L"Merchich"), DatumOf(L"CGE", L"Carthage")});
    const GridPtr twice = GridOn(L"Harbour grid", L"WGE");
    database->AddNationalGrid(twice, false);
    database->AddNationalGrid(twice, false);
    std::vector<dag::CLatLonFormatterDB::FormatterPtr> formats;
    std::vector<std::wstring> codes, texts;
    database->ListFormats(formats, codes, texts, nullptr, L"WGE", pvc::CGeoPoint(), true);
    ASSERT_EQ(std::count(formats.begin(), formats.end(), twice), 2);
    EXPECT_EQ(GridsToOffer(*database, L"WGE"), std::vector<GridPtr>{twice});

    const std::vector<GridPtr> british = GridsToOffer(*database, L"OGB");
    ASSERT_EQ(british.size(), 2u);
    for (const auto& grid : british)
        EXPECT_EQ(grid->DatumId(), L"OGB") << grid->Name();

    // A code no grid accepts, and no code at all (no grid here has none),
    // offer every grid once; the UTM and MGRS formats are no such grids.
    std::multiset<std::wstring> national;
    for (const auto& [format, automatic] : dag::GetNationalGrids())
        national.insert(format->Name());
    national.insert(twice->Name());
    ASSERT_EQ(national.size(), 13u);
    for (const std::wstring code : {L"XYZ", L""}) {
        SCOPED_TRACE(std::string(code.begin(), code.end()));
        std::multiset<std::wstring> offered;
        for (const auto& grid : GridsToOffer(*database, code))
            offered.insert(grid->Name());
        EXPECT_EQ(offered, national);
    }
}

} // namespace datum_page_model_test
