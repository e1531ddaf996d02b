// The image selection's decisions without a window, on a copy of the sample
// GeoTIFF folder: the rows and their texts (sizes and resolutions as
// gdalinfo reports them, scales from gdalinfo's geotransforms), an image
// without its georeferencing in red, the sort order, the bottom line, the
// metadata dump, the panels of a panel file grouped and highlighted
// together, and the search of a folder.
#include "GeoTiffTestSupport.h"
#include "GmlPanelFixture.h"
#include "geotiff/GeoTiffSelectList.h"

#include <env/Exception.h>
#include <plat/Locale.h>
#include <plat/Text.h>
#include <qvx/ProfilePrivateDebug.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace select_list_test {

namespace fs = std::filesystem;

// Paths go through UTF-8 here, both when handed to the list and when compared with the paths it
// gives back, so the two sides match.
std::wstring Wide(const fs::path& p) { return plat::text::FromUtf8(p.string()); }

// Each test works on its own copy of the sample folder and on its own list, so a test may delete
// or add files without touching the shared data or another test.
class SelectList : public geotiff_test::CGdalSuite {
protected:
    void SetUp() override
    {
        // This comes first because the copy goes into the folder it makes. The copy is recursive
        // since the images lie in subfolders such as rasterio and mapserver.
        MakeFolder("qv_select_list");
        fs::copy(fs::path(QV_SHARED_DATA) / "geotiff", folder / "geotiff", fs::copy_options::recursive);
    }
    void TearDown() override
    {
        // The setting is kept in the profile, not in this fixture, so without the reset a dump
        // path set by one test would still be there when the next one fills its list.
        qvx::CProfilePrivateDebug().SetString(L"TIFF Metadata Dump file", L"");
        CGdalSuite::TearDown();
    }
    // The folder searched and listed.
    void Fill(const fs::path& where)
    {
        // Scanning and filling are two steps: the scan only collects file names, and Fill makes
        // the rows from them. The flag stays false, so the scan runs to its end and returns the
        // name of the kind of data it looks for.
        std::vector<file::CFileName> found;
        const std::atomic<bool> cancel{false};
        EXPECT_EQ(rasui::ScanGeoTiffFolder(file::CFolderName(Wide(where)), cancel, found),
                  L"Installable data (GeoTIFF)");
        list.Fill(found);
    }
    // The entry of an image title.
    size_t Entry(const std::wstring& title) const
    {
        // The result is an index into GetEntries, not a position in the sorted display, and it is
        // what the selections in these tests are made of. If two entries share a title the first
        // one counts. A title not found marks the test as failed and gives 0.
        const auto& entries = list.GetEntries();
        for (size_t i = 0; i < entries.size(); ++i)
            if (file::CFileName(entries[i].path).GetTitle() == title)
                return i;
        ADD_FAILURE() << "no entry " << plat::text::ToUtf8(title);
        return 0;
    }
    std::vector<std::wstring> Titles() const
    {
        // SortedEntries yields indices into GetEntries in display order, so the titles come out as
        // the user would see them from top to bottom.
        std::vector<std::wstring> titles;
        for (size_t e : list.SortedEntries())
            titles.push_back(file::CFileName(list.GetEntries()[e].path).GetTitle());
        return titles;
    }

    // Declared before the list, so the locale is in force when the list is constructed and until
    // after it is destroyed. Expected texts such as "2,880" and "1:1,150,000" depend on its digit
    // grouping.
    const plat::locale::CScopedLocale english{plat::locale::EnglishUS()};
    rasui::CGeoTiffSelectList list;
};

TEST_F(SelectList, TheSampleImagesWithTheirScaleSizeResolutionDatumAndProjection)
{
    Fill(folder / "geotiff");
    const std::wstring tm = L" (Transverse Mercator)";
    const std::wstring wgs84 = L"World Geodetic System 1984";
    // The datum table's long name of NASC, byte.tif's datum.
    const std::wstring nasc = L"North American Datum 1927";
    struct SRow {
        std::wstring name, scale, width, height, dpi, datum;
        bool gridFromFile;
        std::wstring projection;
        bool datumNeeded;
    };
    // The order of these rows does not matter, as each is looked up by its title. A datum is
    // needed exactly where the datum text is "<not known>"; "n/a" as the projection goes with a
    // known datum and asks for nothing.
    const std::vector<SRow> rows{
        {L"RGB.byte", L"1:1,150,000", L"791", L"718", L"96", wgs84, true, tm, false},
        {L"byte", L"1:225,000", L"20", L"20", L"96", nasc, true, tm, false},
        {L"rgb-byte-tenth", L"1:11,500,000", L"79", L"71", L"96", wgs84, true, tm, false},
        {L"rotated", L"1:53,500", L"10", L"15", L"96", L"<not known>", false, L"<not known>", true},
        {L"world.byte", L"1:52,500,000", L"2,880", L"1,200", L"96", wgs84, false, L"n/a", false},
        {L"global_dem", L"1:435,000,000", L"360", L"180", L"100", wgs84, false, L"n/a", false},
        {L"toronto", L"1:395,000", L"125", L"112", L"100", L"<not known>", false, L"<not known>", true},
        {L"raster", L"1:190", L"163", L"159", L"72", L"<not known>", false, L"<not known>", true},
    };
    // Looking rows up by title would never notice an additional entry, so the count is checked
    // first.
    ASSERT_EQ(list.GetEntries().size(), rows.size()) << "rgba_geotiff.tiff is no '.tif'";
    for (const SRow& row : rows) {
        const rasui::SImageEntry& e = list.GetEntries()[Entry(row.name)];
        SCOPED_TRACE(plat::text::ToUtf8(row.name));
        // A missing datum does not make an image uninstallable: rotated, toronto and raster pass
        // here too and only have datumNeeded set.
        EXPECT_FALSE(e.notInstallable) << plat::text::ToUtf8(e.problem);
        EXPECT_EQ(rasui::CGeoTiffSelectList::CellText(e, 0), row.name);
        EXPECT_EQ(rasui::CGeoTiffSelectList::CellText(e, 1), row.scale);
        EXPECT_EQ(rasui::CGeoTiffSelectList::CellText(e, 2), row.width);
        EXPECT_EQ(rasui::CGeoTiffSelectList::CellText(e, 3), row.height);
        EXPECT_EQ(rasui::CGeoTiffSelectList::CellText(e, 4), row.dpi);
        EXPECT_EQ(rasui::CGeoTiffSelectList::CellText(e, 5), L"");
        EXPECT_EQ(rasui::CGeoTiffSelectList::CellText(e, 6), row.datum);
        const std::wstring projection = rasui::CGeoTiffSelectList::CellText(e, 7);
        if (row.gridFromFile) {
            // The grid's own name, then its kind.
            ASSERT_GT(projection.size(), tm.size());
            // The strict size check above keeps this subtraction from wrapping below zero, and
            // shows that some name stands before the kind.
            EXPECT_EQ(projection.substr(projection.size() - tm.size()), tm);
            // "<not known>" is 11 characters long, so a text like "<not known> (Transverse
            // Mercator)" would pass the check of its ending but fail here.
            EXPECT_NE(projection.substr(0, 11), L"<not known>");
        } else {
            EXPECT_EQ(projection, row.projection);
        }
        EXPECT_EQ(e.datumNeeded, row.datumNeeded);
    }
}

TEST_F(SelectList, AnImageWithoutItsWorldFileIsRedWithItsProblemAndCountsAsNoSelection)
{
    // The file has to go before the list is filled. It holds the only pixel-to-ground
    // transformation toronto has, as the problem text below shows.
    fs::remove(folder / "geotiff" / "mapserver" / "toronto.tfw");
    Fill(folder / "geotiff");
    const size_t toronto = Entry(L"toronto"), rgb = Entry(L"RGB.byte"), rotated = Entry(L"rotated");
    const rasui::SImageEntry& e = list.GetEntries()[toronto];
    EXPECT_TRUE(e.notInstallable);
    EXPECT_EQ(rasui::CGeoTiffSelectList::CellText(e, 0), L"toronto");
    // A red row keeps its title in column 0, leaves columns 1 to 6 blank and shows its problem in
    // column 7, where the projection would be.
    for (size_t column = 1; column < 7; ++column)
        EXPECT_EQ(rasui::CGeoTiffSelectList::CellText(e, column), L"") << column;
    EXPECT_EQ(rasui::CGeoTiffSelectList::CellText(e, 7), L"No pixel to projection transformation");

    // A red row counts as not selected, so toronto alone gives the same line as no selection, and
    // beside RGB.byte it does not bring up the question for a datum. One installable image that
    // needs a datum is enough to change the line for the whole selection.
    const struct {
        std::vector<size_t> selected;
        std::wstring line;
        bool installable;
    } cases[] = {
        {{}, L"Select one or more files from the list", false},
        {{toronto}, L"Select one or more files from the list", false},
        {{rgb}, L"Press Next to set options", true},
        {{rgb, toronto}, L"Press Next to set options", true},
        {{rotated}, L"Press Next to specify datum(s)", true},
        {{rgb, rotated}, L"Press Next to specify datum(s)", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(list.BottomLine(c.selected), c.line) << c.selected.size();
        EXPECT_EQ(list.IsInstallable(c.selected), c.installable) << c.selected.size();
    }
    // The red row is skipped: one group, RGB.byte's.
    const rasui::GeoTiffImageGroups groups = list.TakeSelection({toronto, rgb}, nullptr);
    ASSERT_EQ(groups.size(), 1u);
    ASSERT_EQ(groups[0].size(), 1u);
    EXPECT_EQ(groups[0][0].m_path, list.GetEntries()[rgb].path);
    // The chart number is made from the title in capitals, RGB.byte becoming RGB.BYTE.
    EXPECT_EQ(groups[0][0].m_chartNumber, L"RGB.BYTE");

    // With rows listed, an empty selection asks the user to select something; with no rows the
    // line is blank.
    list.Clear();
    EXPECT_EQ(list.BottomLine({}), L"") << "nothing listed, nothing said";
}

TEST_F(SelectList, SortingByAColumnAndTurningItRound)
{
    Fill(folder / "geotiff");
    list.ClickColumn(1);
    // Scales sort by their number, not their text: as text "1:1,150,000" would come before
    // "1:190".
    EXPECT_EQ(Titles().front(), L"raster");
    EXPECT_EQ(Titles().back(), L"global_dem");
    list.ClickColumn(1);
    EXPECT_TRUE(list.IsDescending(1));
    EXPECT_EQ(Titles().front(), L"global_dem");
    EXPECT_EQ(Titles().back(), L"raster");
    // Another column first keeps the scale's direction for later.
    list.ClickColumn(4);
    // A clicked column moves to the front and the others keep their order, so the earlier ones
    // break ties. Resolution now runs upwards with the scale still descending inside it: raster at
    // 72 dpi, the five 96-dpi images from 1:52,500,000 down, then global_dem and toronto at 100.
    EXPECT_EQ(list.GetSortOrder(), (std::vector<size_t>{4, 1, 0, 2, 3, 5, 6, 7}));
    EXPECT_EQ(Titles().front(), L"raster") << "72 dpi";
    EXPECT_EQ(Titles()[1], L"world.byte") << "the biggest scale of the 96-dpi images";
    EXPECT_EQ(Titles().back(), L"toronto") << "the smaller scale of the 100-dpi images";

    // By name, digit runs as numbers, then the paths.
    const fs::path names = folder / "names";
    fs::create_directories(names / "sub");
    // All four are copies of one image, so the other columns are equal and only names and paths
    // can decide the order.
    for (const char* name : {"chart10.tif", "chart2.tif", "Chart1.tif", "sub/chart2.tif"})
        fs::copy_file(folder / "geotiff" / "rasterio" / "byte.tif", names / name);
    // A new list, free of the clicks above, starts out sorted by name ascending.
    rasui::CGeoTiffSelectList byName;
    std::vector<file::CFileName> found;
    rasui::ScanGeoTiffFolder(file::CFolderName(Wide(names)), std::atomic<bool>{false}, found);
    byName.Fill(found);
    std::vector<std::wstring> paths;
    for (size_t e : byName.SortedEntries())
        paths.push_back(byName.GetEntries()[e].path.substr(Wide(names).size()));
    // Compared as text, chart10 would come before chart2. The two files titled chart2 tie on the
    // name and are ordered by path.
    EXPECT_EQ(paths, (std::vector<std::wstring>{L"/Chart1.tif", L"/chart2.tif", L"/sub/chart2.tif", L"/chart10.tif"}));
    // Name is already the leading column of a fresh list, so the first click turns it round at
    // once.
    byName.ClickColumn(0);
    EXPECT_TRUE(byName.IsDescending(0));
    EXPECT_EQ(byName.GetEntries()[byName.SortedEntries().front()].path, Wide(names / "chart10.tif"));
}

TEST_F(SelectList, TheDumpSettingWritesEachPathWithItsMetadata)
{
    const fs::path dump = folder / "dump.txt";
    // The temporary stream closes at the end of the statement, so the old text is on disk before
    // the list is filled and its absence later proves something.
    std::ofstream(dump) << "old contents\n";
    qvx::CProfilePrivateDebug().SetString(L"TIFF Metadata Dump file", Wide(dump));
    Fill(folder / "geotiff" / "rasterio");
    std::ifstream in(dump);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("old contents"), std::string::npos) << "the file starts afresh";
    for (const rasui::SImageEntry& e : list.GetEntries()) {
        // The expected text is made by opening the image again and dumping it here, so the test
        // follows whatever Dump writes and checks only that the path line stands directly before
        // it.
        const geotiff::CGeoTiffFile image(e.path, false, false, 0);
        std::ostringstream block;
        image.Dump(block);
        EXPECT_NE(text.find(plat::text::ToUtf8(e.path) + "\n" + block.str()), std::string::npos)
            << plat::text::ToUtf8(e.path);
    }
    // The loop above would pass on an empty list; this count shows that it compared five images.
    EXPECT_EQ(list.GetEntries().size(), 5u);

    // A dump that cannot be opened is not written; the listing goes on.
    qvx::CProfilePrivateDebug().SetString(L"TIFF Metadata Dump file", Wide(folder / "missing" / "dump.txt"));
    Fill(folder / "geotiff" / "rasterio");
    // Five again and not ten, since filling replaces the earlier rows.
    EXPECT_EQ(list.GetEntries().size(), 5u);
}

TEST_F(SelectList, ThePanelsOfAPanelFileAreMarkedHighlightedAndGroupedTogether)
{
    // The panel files must exist before the folder is searched.
    ASSERT_FALSE(geotiff_test::WriteAb12Panels(folder / "geotiff" / "panels").empty());
    Fill(folder / "geotiff");
    // Eight sample images and the three panels AB12_1, AB12_2 and CD34_1; the panel file itself
    // gets no row.
    ASSERT_EQ(list.GetEntries().size(), 11u);
    const size_t a1 = Entry(L"AB12_1"), a2 = Entry(L"AB12_2"), c1 = Entry(L"CD34_1"), rgb = Entry(L"RGB.byte");
    for (size_t e : {a1, a2, c1})
        EXPECT_EQ(rasui::CGeoTiffSelectList::CellText(list.GetEntries()[e], 5), L"Yes");
    EXPECT_EQ(rasui::CGeoTiffSelectList::CellText(list.GetEntries()[rgb], 5), L"");

    // Selecting AB12_1 lights AB12_2 up, not CD34_1 (another chart) nor an
    // image of no panel file; a selected row only while the list lacks the focus.
    const std::vector<size_t> selected{a1};
    // The arguments are the row asked about, whether it is itself selected, whether the list has
    // the focus, and the selected rows.
    EXPECT_TRUE(list.IsHighlighted(a2, false, true, selected));
    EXPECT_FALSE(list.IsHighlighted(c1, false, true, selected));
    EXPECT_FALSE(list.IsHighlighted(rgb, false, true, selected));
    EXPECT_FALSE(list.IsHighlighted(a1, true, true, selected));
    EXPECT_TRUE(list.IsHighlighted(a1, true, false, selected));
    EXPECT_FALSE(list.IsHighlighted(a2, false, true, {rgb}));

    // One group of AB12's two panels, read from the panel file, however many
    // of its rows are selected; the others one group each.
    const auto one = list.TakeSelection({a1}, nullptr);
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(one[0].size(), 2u);
    EXPECT_EQ(one[0][0].m_path, list.GetEntries()[a1].path);
    EXPECT_EQ(one[0][1].m_path, list.GetEntries()[a2].path);
    EXPECT_EQ(one[0][1].m_panelName, L"South");
    const auto groups = list.TakeSelection({a1, rgb, a2, c1}, nullptr);
    // Four selected rows give three groups, in the order in which each chart first occurs: a1
    // brings in both AB12 panels, so a2 adds nothing, and rgb and c1 follow.
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].size(), 2u);
    ASSERT_EQ(groups[1].size(), 1u);
    EXPECT_EQ(groups[1][0].m_path, list.GetEntries()[rgb].path);
    ASSERT_EQ(groups[2].size(), 1u);
    EXPECT_EQ(groups[2][0].m_chartNumber, L"CD34");

    // A row that fails: the answer says whether the others follow; the
    // groups made before it stay.
    fs::remove(folder / "geotiff" / "panels" / "AB12_2.tif");
    std::vector<bool> asked;
    // Builds a handler with a fixed answer. goOn is copied because the handler outlives this call,
    // while asked is shared so that all three runs below add to one record.
    const auto answer = [&](bool goOn) {
        return [&asked, goOn](const env::CExceptionBase& e, bool more) {
            EXPECT_EQ(e.GetProblem(), L"Can't find geotiff file");
            asked.push_back(more);
            return goOn;
        };
    };
    // AB12_1 still exists, but its group needs AB12_2 as well, so the whole group fails. Going on
    // leaves rgb and c1, two groups; stopping leaves only rgb. In the third run the failing row is
    // the last, so the handler is told that nothing follows.
    EXPECT_EQ(list.TakeSelection({rgb, a1, c1}, answer(true)).size(), 2u);
    EXPECT_EQ(list.TakeSelection({rgb, a1, c1}, answer(false)).size(), 1u);
    EXPECT_EQ(list.TakeSelection({rgb, a1}, answer(true)).size(), 1u);
    EXPECT_EQ(asked, (std::vector<bool>{true, true, false}));
}

TEST_F(SelectList, TheSearchKeepsTifAndGmlFilesAndACancelledOneHandsNothingOver)
{
    const fs::path where = folder / "search";
    fs::create_directories(where / "sub");
    for (const char* name : {"a.TIF", "b.tiff", "c.gml", "d.txt", ".e.tif", "sub/f.tif", "sub/g_all.GML"})
        std::ofstream(where / name) << "x";
    // The stale name shows that the scan replaces what the vector held and does not append to it.
    std::vector<file::CFileName> found{file::CFileName(L"stale")};
    EXPECT_EQ(rasui::ScanGeoTiffFolder(file::CFolderName(Wide(where)), std::atomic<bool>{false}, found),
              L"Installable data (GeoTIFF)");
    std::vector<std::wstring> names;
    for (const file::CFileName& f : found)
        names.push_back(f.AsString().substr(Wide(where).size() + 1));
    // The extension is matched whole and without regard to case: a.TIF and g_all.GML stay, b.tiff
    // goes. The name with a leading dot is left out although it ends in .tif, and subfolders are
    // searched too.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"a.TIF", L"c.gml", L"sub/f.tif", L"sub/g_all.GML"}));
    // c.gml is no panel file and a.TIF no image: a red row, nothing else.
    list.Fill(found);
    // Four files give two rows: a.TIF and sub/f.tif are listed in red, while the two GML files
    // contribute none.
    ASSERT_EQ(list.GetEntries().size(), 2u);
    EXPECT_TRUE(list.GetEntries()[0].notInstallable);
    EXPECT_FALSE(list.GetEntries()[0].problem.empty());

    const std::atomic<bool> cancelled{true};
    // The vector still holds the four names from the first search, so finding it empty shows that
    // a cancelled search clears it. The blank result tells a cancel from a search that found
    // nothing.
    EXPECT_EQ(rasui::ScanGeoTiffFolder(file::CFolderName(Wide(where)), cancelled, found), L"");
    EXPECT_TRUE(found.empty());
    // A missing folder is not a cancel: the search completes, returns its usual name and finds no
    // files.
    EXPECT_EQ(rasui::ScanGeoTiffFolder(file::CFolderName(Wide(folder / "missing")), std::atomic<bool>{false}, found),
              L"Installable data (GeoTIFF)");
    EXPECT_TRUE(found.empty());
}

} // namespace select_list_test
