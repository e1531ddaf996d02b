// The installation of GeoTIFF images into a raster chart store: the store's
// lock and version rules, the order of the charts, each chart failing
// alone with its cause in the log, keys that cannot name a chart file,
// charts that replace each other, the writer's refusal and a cancel.
#include "geotiff/GeoTiffPanel.h"
#include "geotiff/Install_GeoTIFF.h"
#include "ChartReadBack.h"
#include "GeoTiffTestSupport.h"
#include "GmlPanelFixture.h"
#include "UtmZoneGrid.h"

#include <ras/RencFileLock.h>
#include <ras/RencFolderName.h>
#include <ras/RencMetaData.h>

#include <env/Exception.h>
#include <plat/Text.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace install_geotiff_test {

namespace fs = std::filesystem;
using Group = CInstall_GeoTIFF::CImageGroup;

// The tests link to these images from their own folder. A symlink resolves a relative target
// against the folder of the link, so this path has to be absolute for the links to open.
const fs::path kImages = fs::path(QV_SHARED_DATA) / "geotiff" / "rasterio";

std::wstring Wide(const fs::path& p) { return plat::text::FromUtf8(p.string()); }

// Googletest builds a new fixture for each test, so no test sees the charts, version or lock state
// that another left in its store.
class InstallGeoTiff : public geotiff_test::CGdalSuite {
protected:
    void SetUp() override
    {
        MakeFolder("qv_install_geotiff", "images");
        // The store sits beside the images folder under one parent, so a chart file that escapes
        // the store can be looked for in that parent.
        m_store = ras::CRencFolderName(file::CFolderName(Wide(folder / "store")));
        m_store.Create();
    }

    // A link to an image under another name, as a chart of that title.
    ras::CGeoTiffPanel Linked(const fs::path& image, const std::string& name)
    {
        // The link's name gives the chart its key: a2.tif is installed as A2. A name can be linked
        // once per test, as create_symlink throws when the path exists, and a subfolder in the
        // name must be made first.
        fs::create_symlink(image, folder / "images" / name);
        return ras::GetGeoTiffPanel(Wide(folder / "images" / name));
    }
    fs::path Charts() const { return plat::text::ToUtf8(m_store.GetChartsFolder().AsString()); }
    std::vector<std::string> ChartFiles() const
    {
        std::vector<std::string> names;
        // Every entry is listed, whatever its extension, so comparing the result with an exact
        // list also catches stray files in the charts folder.
        for (const auto& entry : fs::directory_iterator(Charts()))
            names.push_back(entry.path().filename().string());
        // Directory order is unspecified, hence the sort. It is a plain character sort that puts
        // A10.ras before A2.ras, so it says nothing of the order of installation.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Finds the first line equal to the whole text, or gives lines.size() when there is none. A
    // result below size() therefore means the line is present, and a missing line can never
    // compare as earlier than another.
    static size_t IndexOf(const std::vector<std::wstring>& lines, const std::wstring& text)
    {
        return static_cast<size_t>(std::find(lines.begin(), lines.end(), text) - lines.begin());
    }

    ras::CRencFolderName m_store;
};

// Two failing charts between good ones; the store upgraded from version 1
// first; natural key order; the marker touched at the end.
TEST_F(InstallGeoTiff, ARunGoesOnAfterFailures)
{
    // Puts the store back to version 1, so that the run has an upgrade to do and to log.
    ras::CRencMetaData(m_store.GetMetaDataFile().AsString()).SetVersionNumber(1);
    const fs::path marker = plat::text::ToUtf8(m_store.GetMarkerFile().AsString());
    // The marker is aged by two hours and later has to be more than one hour newer than that,
    // which leaves a wide margin for coarse file times.
    const auto before = fs::last_write_time(marker) - std::chrono::hours(2);
    fs::last_write_time(marker, before);

    ras::CGeoTiffPanel utm = Linked(kImages / "RGB.byte.tif", "utm.tif");
    // The image is the same one that installs as A2 and A10, so the exchanged grid is what makes
    // this chart fail.
    utm.m_grid = std::make_shared<geotiff_test::CUtmZoneGrid>();
    // The failing groups come first, so the later charts prove that the run went on. In the last
    // group A10 is listed before a2, so installing in list order would fail the check below.
    const std::vector<Group> groups{{ras::GetGeoTiffPanel(Wide(kImages / "byte.tif"))},
                                    {utm},
                                    {Linked(kImages / "RGB.byte.tif", "A10.tif"),
                                     Linked(kImages / "RGB.byte.tif", "a2.tif")}};
    geotiff_test::CQuietMonitor monitor;
    CInstall_GeoTIFF::Run(monitor, groups, m_store, 200);

    EXPECT_EQ(ChartFiles(), (std::vector<std::string>{"A10.ras", "A2.ras"}));
    EXPECT_EQ(ras::CRencMetaData(m_store.GetMetaDataFile().AsString()).GetVersionNumber(), 2);
    const std::wstring upgraded = L"Raster chart folder upgraded to version 2 from version 1";
    // Calling front() on an empty vector is undefined, so an empty log has to end the test here.
    for (const auto& log : monitor.logs)
        ASSERT_FALSE(log.lines.empty()) << "every destination has the upgrade";
    EXPECT_EQ(monitor.logs[0].lines.front(), upgraded);
    EXPECT_EQ(monitor.logs[1].lines.front(), upgraded);
    EXPECT_EQ(monitor.logs[2].lines.front(), upgraded);

    // Each entry joins the problem and its detail with a bar. The two failures appear in group
    // order, and the exact match shows that the good charts reported nothing.
    EXPECT_EQ(monitor.problems,
              (std::vector<std::wstring>{L"Failed to create geographical to pixel conversion | Image must be at least "
                                         L"25 pixels wide and 25 pixels high",
                                         L"Geotiff file does not use a supported projected co-ordinate system | "
                                         L"Expected TransverseMercator, Mercator or LambertConical"}));
    // The logs are indexed by destination, not by group: this one holds the lines of all three
    // groups.
    const std::vector<std::wstring>& run = monitor.logs[1].lines;
    const size_t byteReport = IndexOf(run, L"Failed to create geographical to pixel conversion");
    const size_t byteFailed = IndexOf(run, L"GeoTIFF chart installation failed: BYTE");
    const size_t utmFailed = IndexOf(run, L"GeoTIFF chart installation failed: UTM");
    const size_t a2 = IndexOf(run, L"GeoTIFF installed: A2");
    const size_t a10 = IndexOf(run, L"GeoTIFF installed: A10");
    // These comparisons form a chain that ends at run.size(), so together they prove both the
    // order of the five lines and that none is missing.
    EXPECT_LT(byteReport, byteFailed) << "the monitor's report first";
    EXPECT_LT(byteFailed, utmFailed);
    EXPECT_LT(utmFailed, a2);
    EXPECT_LT(a2, a10);
    EXPECT_LT(a10, run.size());
    // The failed chart's context is logged with it.
    EXPECT_LT(IndexOf(run, L"\tInstalling byte"), run.size());

    EXPECT_GT(fs::last_write_time(marker), before + std::chrono::hours(1));
}

// Stores the run may not write: refused before any chart, with the
// refusal's own text.
TEST_F(InstallGeoTiff, StoresItMayNotWriteAreRefusedBeforeAnyChart)
{
    // This image installs in other tests, so a refusal here comes from the state of the store.
    const Group group{ras::GetGeoTiffPanel(Wide(kImages / "RGB.byte.tif"))};
    const ras::CRencMetaData metadata(m_store.GetMetaDataFile().AsString());
    // Declared outside the rows so that the lock taken by the last prepare is still held while Run
    // is called.
    std::unique_ptr<ras::CRencFileLock> otherWriter;
    struct SRow {
        const char* name;
        std::function<void()> prepare;
        // A detail of * is a wildcard: the text is then not compared.
        std::wstring problem, detail;
    };
    const ras::CRencFolderName plain{file::CFolderName(Wide(folder / "images"))};
    // The rows depend on their order, since all of them change the same store. Each prepare first
    // undoes the state before it: version 3 goes back to 2, then ReadOnly goes back to 0, so that
    // just one cause of refusal is left each time.
    const SRow rows[] = {
        {"newer", [&] { metadata.SetVersionNumber(3); },
         L"Cannot downgrade renc. Use a later version of the application", L"nNewVersionNumber(2) nOldVersionNumber(3)"},
        {"read-only", [&] {
             metadata.SetVersionNumber(2);
             metadata.SetInt(L"ReadOnly", 1);
         },
         L"Cannot update a read-only raster chart folder", L""},
        {"second writer", [&] {
             metadata.SetInt(L"ReadOnly", 0);
             otherWriter = std::make_unique<ras::CRencFileLock>(m_store.GetMarkerFile().AsString(), false);
         },
         L"Only one application can open a particular Raster chart folder for update at any one time", L"*"},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.name);
        row.prepare();
        geotiff_test::CQuietMonitor monitor;
        try {
            CInstall_GeoTIFF::Run(monitor, {group}, m_store, 200);
            ADD_FAILURE() << "the store must be refused";
        } catch (const env::CExceptionBase& e) {
            EXPECT_EQ(e.GetProblem(), row.problem);
            if (row.detail != L"*") {
                EXPECT_EQ(e.GetDetail(), row.detail);
            }
        }
        EXPECT_TRUE(ChartFiles().empty());
    }
    otherWriter.reset();

    geotiff_test::CQuietMonitor monitor;
    try {
        CInstall_GeoTIFF::Run(monitor, {group}, plain, 200);
        ADD_FAILURE() << "a folder that is no store must be refused";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"No raster chart folder found");
        EXPECT_EQ(e.GetDetail(), plain.RootFolder().AsString());
        EXPECT_EQ(e.GetSourceLine(), 170);
    }
}

TEST_F(InstallGeoTiff, KeysThatCannotNameAChartFileFailAlone)
{
    // Dots within a key are accepted, as in A..B, while a key that is just one or two dots is not.
    // The refused keys also cover the empty key, the slash and control characters such as tab and
    // 0x7f.
    for (const wchar_t* key : {L"A2", L"19351_2", L"A..B", L"RGB.BYTE"})
        EXPECT_TRUE(CInstall_GeoTIFF::IsSafeChartKey(key)) << plat::text::ToUtf8(key);
    for (const wchar_t* key : {L"", L".", L"..", L"../X", L"A/B", L"A\tB", L"A\x7f"})
        EXPECT_FALSE(CInstall_GeoTIFF::IsSafeChartKey(key)) << plat::text::ToUtf8(key);

    // Only the chart number differs from the good panel in the third group, so the key alone
    // decides the failure.
    ras::CGeoTiffPanel escape = ras::GetGeoTiffPanel(Wide(kImages / "RGB.byte.tif"));
    escape.m_chartNumber = L"../../ESCAPE";
    ras::CGeoTiffPanel dots = escape;
    dots.m_chartNumber = L"..";
    geotiff_test::CQuietMonitor monitor;
    CInstall_GeoTIFF::Run(monitor, {{escape}, {dots}, {ras::GetGeoTiffPanel(Wide(kImages / "RGB.byte.tif"))}},
                          m_store, 200);
    EXPECT_EQ(monitor.problems, (std::vector<std::wstring>{
                                    L"The GeoTIFF chart number cannot name a chart file | key(../../ESCAPE)",
                                    L"The GeoTIFF chart number cannot name a chart file | key(..)"}));
    EXPECT_EQ(ChartFiles(), std::vector<std::string>{"RGB.BYTE.ras"});
    // The key climbs two levels, so both the store's root and the folder above it are checked for
    // the file.
    EXPECT_FALSE(fs::exists(folder / "ESCAPE.ras"));
    EXPECT_FALSE(fs::exists(folder / "store" / "ESCAPE.ras"));
}

// Two images of one title in different folders: both charts are made, the
// later replaces the earlier, and the log says so with both paths. Within a
// group the keys ignore case and the panels come in panel-number order.
TEST_F(InstallGeoTiff, ChartsOfOneKeyReplaceEachOtherWithAWarning)
{
    fs::create_directories(folder / "images" / "other");
    const ras::CGeoTiffPanel first = ras::GetGeoTiffPanel(Wide(kImages / "RGB.byte.tif"));
    const ras::CGeoTiffPanel second = Linked(kImages / "RGB.byte.tif", "other/rgb.byte.tif");
    geotiff_test::CQuietMonitor monitor;
    // The two panels are passed as separate groups, which makes them two charts with one key. In a
    // single group they would be gathered as panels of one chart, as the second half of this test
    // shows.
    CInstall_GeoTIFF::Run(monitor, {{first}, {second}}, m_store, 200);
    EXPECT_TRUE(monitor.problems.empty());
    const std::vector<std::wstring>& run = monitor.logs[1].lines;
    // Both installations are logged although one file remains, because the second overwrites the
    // first.
    EXPECT_EQ(std::count(run.begin(), run.end(), L"GeoTIFF installed: RGB.BYTE"), 2);
    EXPECT_LT(IndexOf(run, L"Warning: the GeoTIFF chart RGB.BYTE of " + second.m_path + L" replaces the one of " +
                               first.m_path),
              run.size());
    EXPECT_EQ(ChartFiles(), std::vector<std::string>{"RGB.BYTE.ras"});

    ras::CGeoTiffPanel p1 = first, p2 = first, p3 = first;
    p1.m_chartNumber = L"a10";
    p1.m_panelNumber = 2;
    p2.m_chartNumber = L"A10";
    p2.m_panelNumber = 1;
    p3.m_chartNumber = L"A9";
    // The input is a10 panel 2, A9, A10 panel 1. The two spellings share one entry with panel 1
    // moved to the front, and A9 precedes A10 because 9 is less than 10; a plain text order would
    // put A10 first.
    const CInstall_GeoTIFF::CChartMap charts = CInstall_GeoTIFF::GroupByChart({p1, p3, p2});
    ASSERT_EQ(charts.size(), 2u);
    EXPECT_EQ(charts.begin()->first, L"A9");
    const auto& a10 = charts.at(L"A10");
    ASSERT_EQ(a10.size(), 2u);
    EXPECT_EQ(a10[0].m_panelNumber, 1);
    EXPECT_EQ(a10[1].m_panelNumber, 2);
}

// A panel whose boundary encloses no area: the writer declines the chart,
// which fails with that reason, nothing of it left behind.
TEST_F(InstallGeoTiff, TheWritersRefusalFailsTheChart)
{
    const fs::path cut = folder / "images" / "LINE_1.tif";
    ASSERT_TRUE(geotiff_test::CutKap(cut, 100, 100, 300, 300));
    // Two opposite corners only.
    std::wstring corners = geotiff_test::ImageCorners(cut);
    std::vector<std::wstring> tuples;
    // A tuple is taken only when a space follows it, so the text must end with a space: four
    // tuples without the last space would give three. The count is asserted before the tuples are
    // indexed.
    for (size_t at = 0, end; (end = corners.find(L' ', at)) != std::wstring::npos; at = end + 1)
        tuples.push_back(corners.substr(at, end - at));
    ASSERT_EQ(tuples.size(), 4u);
    const fs::path gml = folder / "images" / "LINE_all.gml";
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before it is read below.
    std::ofstream(gml, std::ios::binary) << plat::text::ToUtf8(
        geotiff_test::PanelFile({{L"LINE", L"", L"1", L"0,0", tuples[0] + L" " + tuples[2]}}));
    const std::vector<ras::CGeoTiffPanel> panels = ras::GetGmlChartPanels(Wide(gml), L"LINE");
    ASSERT_EQ(panels.size(), 1u);

    geotiff_test::CQuietMonitor monitor;
    CInstall_GeoTIFF::Run(monitor, {panels}, m_store, 200);
    EXPECT_EQ(monitor.problems,
              std::vector<std::wstring>{L"Chart writer refused the chart | a panel outline gives no usable area"});
    EXPECT_LT(IndexOf(monitor.logs[1].lines, L"GeoTIFF chart installation failed: LINE"), monitor.logs[1].lines.size());
    EXPECT_TRUE(ChartFiles().empty());
    // The working folder is checked as well as the charts folder, so a partly written chart would
    // be noticed.
    EXPECT_FALSE(fs::exists(plat::text::ToUtf8(m_store.GetWorkingFolder().Combine(L"LINE.ras"))));
}

// Stop pressed: the monitor asks whether to go on; answered no, the rest
// of the batch is skipped.
TEST_F(InstallGeoTiff, ACancelAbandonsTheRestWhenTheUserSaysSo)
{
    // Stands in for the user: it records each message and answers No, which here means not to
    // continue with the remaining charts.
    struct CAnswerNo : qvx::CProgressMonitor::CQuestion {
        Answer Ask(const std::wstring& message, Buttons) override
        {
            asked.push_back(message);
            return Answer::No;
        }
        std::vector<std::wstring> asked;
    } answer;
    geotiff_test::CQuietMonitor monitor;
    monitor.SetQuestion(&answer);
    // The cancel is already pending when the run starts, so the first chart meets it and is logged
    // as failed.
    monitor.RequestCancel();
    const Group rgb{ras::GetGeoTiffPanel(Wide(kImages / "RGB.byte.tif"))};
    const Group world{ras::GetGeoTiffPanel(Wide(kImages / "world.byte.tif"))};
    CInstall_GeoTIFF::Run(monitor, {rgb, world}, m_store, 200);
    // The exact list also shows that the question was put once, not again for the second chart.
    EXPECT_EQ(answer.asked, std::vector<std::wstring>{L"Action cancelled\n\nContinue with remaining operations ?"});
    EXPECT_TRUE(monitor.IsAborted());
    EXPECT_TRUE(ChartFiles().empty());
    const std::vector<std::wstring>& run = monitor.logs[1].lines;
    EXPECT_LT(IndexOf(run, L"GeoTIFF chart installation failed: RGB.BYTE"), run.size());
    // An index equal to run.size() means the line is absent.
    EXPECT_EQ(IndexOf(run, L"GeoTIFF chart installation failed: WORLD.BYTE"), run.size()) << "not tried";
    // Detaches the local object so that the monitor no longer points to it.
    monitor.SetQuestion(nullptr);
}

} // namespace install_geotiff_test
