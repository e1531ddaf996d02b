// GML panel files and panel descriptors. The panel images are cut from the
// sample BSB chart 19351_2.KAP with GDAL's translate (as gdal_translate
// -srcwin would); each boundary is the cut's corners in WGS84 degrees.
#include "geotiff/GeoTiffFile.h"
#include "GdalTranslateFixture.h"
#include "GmlPanelFixture.h"
#include "GeoTiffTestSupport.h"
#include "geotiff/GeoTiffPanel.h"
#include "geotiff/ReadCarisGml.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/Text.h>
#include <qvx/AppRegistry.h>

#include <gtest/gtest.h>

#include "FuzzReplay.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

// Declared by hand with libFuzzer's C signature. C linkage carries no parameter types, so the
// linker would not notice a mismatch with the definition; keep the two in step.
extern "C" int QvFuzzCarisGml(const uint8_t* data, size_t size);

namespace gml_panels_test {

namespace fs = std::filesystem;

// The path's bytes are taken as UTF-8, the reverse of Narrow, so paths and problem texts compare
// correctly in both directions.
std::wstring Wide(const fs::path& p) { return plat::text::FromUtf8(p.string()); }
std::string Narrow(const std::wstring& s) { return plat::text::ToUtf8(s); }

using SMember = geotiff_test::SPanelMember;
using geotiff_test::PanelFile;

class GmlPanels : public geotiff_test::CGdalSuite {
protected:
    // Cut writes into the "panels" subfolder, so it must exist before a test body runs. Panel
    // files that need no images go into the folder above it through Write.
    void SetUp() override { MakeFolder("qv_gmlpanels", "panels"); }

    fs::path Write(const std::string& name, const std::wstring& text)
    {
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete on disk before the caller hands its path to the reader.
        std::ofstream(folder / name, std::ios::binary) << Narrow(text);
        return folder / name;
    }

    // The KAP's window cut to a GeoTIFF in "panels", with extra translate
    // options.
    fs::path Cut(const std::string& name, int x, int y, int w, int h, std::vector<std::string> extra = {})
    {
        const fs::path out = folder / "panels" / name;
        // A failed cut is recorded but does not stop the test, because a function returning a
        // value cannot use ASSERT; the path returned then leads to no usable image.
        EXPECT_TRUE(geotiff_test::CutKap(out, x, y, w, h, extra));
        return out;
    }
    static std::wstring Corners(const fs::path& image) { return geotiff_test::ImageCorners(image); }
};

TEST_F(GmlPanels, ReadingRules)
{
    // cs separates the numbers of a pair, ts the pairs and decimal marks the fraction, with comma,
    // space and point as defaults. The first two members therefore spell the same boundary,
    // longitude first: 1.5;50.2 is 50.2 N 1.5 E.
    const auto panels = geotiff::ReadCarisGmlPanels(Wide(Write(
        "rules_all.gml",
        PanelFile({{L"2045a", L"two", L"2", L"120,45", L"1.5;50.2|1.6;50.3", L" cs=';' ts='|'"},
                   {L"2045A", L"one", L"1", L"0,0", L"1,5;50,2 1,6;50,3", L" decimal=',' cs=';'"},
                   {L"B7", L"", L"007", L"1,2", L"-3.25,51.0"},
                   {L"B8", L"", L"0x10", L"1,2", L""},
                   {L"B9", L"", L"12b", L"1,2", L""},
                   {L"C1", L"", L"", L"1,2", L""}}))));
    ASSERT_EQ(panels.size(), 6u);
    // 2045A, panel 1, stands second in the file and comes back first: chart numbers that differ
    // just in case are ordered by panel number, and each keeps its own spelling.
    EXPECT_EQ(panels[0].ChartNumber, L"2045A");
    EXPECT_EQ(panels[0].PanelNumber, 1);
    EXPECT_EQ(panels[1].ChartNumber, L"2045a");
    EXPECT_EQ(panels[1].PanelNumber, 2);
    for (const auto* p : {&panels[0], &panels[1]}) {
        ASSERT_EQ(p->Boundary.size(), 2u);
        EXPECT_DOUBLE_EQ(p->Boundary[0].Lat(), 50.2);
        EXPECT_DOUBLE_EQ(p->Boundary[0].Lon(), 1.5);
        EXPECT_DOUBLE_EQ(p->Boundary[1].Lat(), 50.3);
        EXPECT_DOUBLE_EQ(p->Boundary[1].Lon(), 1.6);
    }
    // The file gives the panel position in millimetres and the reader returns metres: 120,45
    // becomes 0.12 and 0.045.
    EXPECT_DOUBLE_EQ(panels[1].PanelPos.first, 0.12);
    EXPECT_DOUBLE_EQ(panels[1].PanelPos.second, 0.045);
    EXPECT_EQ(panels[2].PanelNumber, 7);
    ASSERT_EQ(panels[2].Boundary.size(), 1u);
    EXPECT_DOUBLE_EQ(panels[2].Boundary[0].Lon(), -3.25);
    EXPECT_DOUBLE_EQ(panels[2].Boundary[0].Lat(), 51.0);
    // A 0x prefix is read as hexadecimal, so 0x10 is 16. Trailing letters spoil the whole number:
    // 12b gives 0, not 12, the same as a member without a PANNUM element.
    EXPECT_EQ(panels[3].PanelNumber, 16);
    EXPECT_EQ(panels[4].PanelNumber, 0);
    EXPECT_EQ(panels[5].PanelNumber, 0);
    EXPECT_TRUE(panels[5].Boundary.empty());

    // A well-formed document with another root element yields an empty list, not an exception.
    EXPECT_TRUE(geotiff::ReadCarisGmlPanels(Wide(Write("noroot.gml", L"<other/>"))).empty());
}

TEST_F(GmlPanels, RefusedFiles)
{
    // line is the source line the exception reports. It tells apart refusals that share a problem
    // text, such as a panel position without a second number (103) and one whose second number is
    // not numeric (107).
    struct Row {
        SMember member;
        std::wstring problem;
        int line;
    };
    // The default pair separator is a space alone, so the line break in the first row joins both
    // pairs into one faulty coordinate. The second row shows that nan is refused although number
    // parsers commonly accept it.
    const Row rows[] = {
        {{L"A", L"", L"1", L"1,2", L"1,50\n2,51"}, L"Invalid coordinate 1,50\n2,51", 56},
        {{L"A", L"", L"1", L"1,2", L"nan,50"}, L"Invalid coordinate nan,50", 56},
        {{L"A", L"", L"1", L"1,2", L"150"}, L"Invalid coordinate 150", 49},
        {{L"A", L"", L"1", L"120", L""}, L"Invalid panel position", 103},
        {{L"A", L"", L"1", L"120,abc", L""}, L"Invalid panel position", 107},
        {{L"../../x", L"", L"1", L"1,2", L""}, L"Invalid chart number", 115},
        {{L"", L"", L"1", L"1,2", L""}, L"Invalid chart number", 115},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(Narrow(r.problem));
        try {
            geotiff::ReadCarisGmlPanels(Wide(Write("bad_all.gml", PanelFile({r.member}))));
            ADD_FAILURE() << "must be refused";
        } catch (const env::CExceptionUser& e) {
            EXPECT_EQ(e.GetProblem(), r.problem);
            EXPECT_EQ(e.GetSourceFile(), L"ReadCarisGml.cpp");
            EXPECT_EQ(e.GetSourceLine(), r.line);
        }
    }
    // A chart number climbing out of the folder opens nothing outside it.
    EXPECT_THROW(ras::GetGmlPanels(Wide(Write("climb_all.gml", PanelFile({{L"../../x", L"", L"1", L"1,2", L""}})))),
                 env::CExceptionUser);

    // Empties this thread's trail, so that entries from the refusals above cannot be taken for
    // those of the absent file.
    env::TakeContextTrail(env::ThreadContextTrail());
    const fs::path missing = folder / "missing_all.gml";
    try {
        geotiff::ReadCarisGmlPanels(Wide(missing));
        ADD_FAILURE() << "a missing file must be refused";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"Failed to load XML");
        const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
        ASSERT_GE(trail.size(), 2u);
        // Entries run from innermost to outermost, so the last one names the whole operation and
        // its file.
        EXPECT_EQ(trail.back().description, L"Reading Caris GML file");
        EXPECT_EQ(trail.back().value, L"fn(" + Wide(missing) + L")");
    }
}

TEST_F(GmlPanels, DescriptorsOfAPanelFile)
{
    // Two overlapping cuts of one chart, 96 pixels apart (an inch at the
    // cuts' 96 dpi, 25.4 mm on the sheet), and one of another chart.
    const fs::path a1 = Cut("AB12_1.tif", 0, 0, 400, 300);
    const fs::path a2 = Cut("AB12_2.tif", 96, 192, 400, 300);
    const fs::path c1 = Cut("CD34_1.tif", 1000, 1000, 200, 200);
    // The panel file must lie beside the cuts: each image is looked up in its folder as chart
    // number, underscore and panel number, here AB12_1.tif.
    const fs::path gml = folder / "panels" / "AB12_all.gml";
    std::ofstream(gml, std::ios::binary) << Narrow(PanelFile({{L"AB12", L"North", L"1", L"0,0", Corners(a1)},
                                                              {L"CD34", L"Inset", L"1", L"0,0", Corners(c1)},
                                                              {L"AB12", L"South", L"2", L"25.4,50.8", Corners(a2)}}));
    // The chart is asked for in lower case and still matches AB12. The CD34 member, listed between
    // the two, must be left out.
    const auto ab12 = ras::GetGmlChartPanels(Wide(gml), L"ab12");
    ASSERT_EQ(ab12.size(), 2u);
    EXPECT_EQ(ab12[0].m_path, Wide(a1));
    EXPECT_EQ(ab12[1].m_path, Wide(a2));
    EXPECT_EQ(ab12[1].m_panelName, L"South");
    // 25.4 mm is one inch, 96 pixels at 96 dpi, and 50.8 mm gives 192. These equal the offsets at
    // which the second image was cut from the chart.
    EXPECT_EQ(ab12[1].m_x, 96);
    EXPECT_EQ(ab12[1].m_y, 192);
    for (size_t i = 0; i < 2; ++i) {
        // Opening the image on its own gives the values to compare with. Exact equality holds
        // because the descriptor's transform is the image's own, not one worked out from the
        // boundary.
        const geotiff::CGeoTiffFile cut(ab12[i].m_path, false, false, 0);
        EXPECT_EQ(ab12[i].m_width, 400);
        EXPECT_EQ(ab12[i].m_height, 300);
        EXPECT_EQ(ab12[i].m_transform.OriginX, cut.m_transform.OriginX);
        EXPECT_EQ(ab12[i].m_transform.ScaleY, cut.m_transform.ScaleY);
        pvc::CGeoRect extent;
        for (const pvc::CGeoPoint& p : ab12[i].m_boundary)
            extent = extent.UnionPoint(p);
        EXPECT_EQ(ab12[i].m_boundary.size(), 4u);
        EXPECT_TRUE(ab12[i].m_extent == extent);
        EXPECT_FALSE(ab12[i].m_extent.IsEmpty());
    }
    EXPECT_EQ(ras::GetGmlPanels(Wide(gml)).size(), 3u);

    // Descriptors copy freely, sharing datum and grid.
    const ras::CGeoTiffPanel copy = ab12[0];
    EXPECT_EQ(copy.m_datum, ab12[0].m_datum);
    EXPECT_EQ(copy.m_grid, ab12[0].m_grid);

    // A listed image missing fails the whole call.
    fs::remove(a2);
    try {
        // The first panel's image is still present, so this shows that no partial list comes back;
        // the detail names the absent image.
        ras::GetGmlChartPanels(Wide(gml), L"AB12");
        ADD_FAILURE() << "the missing image must be refused";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"Can't find geotiff file");
        EXPECT_EQ(e.GetDetail(), L"fn(" + Wide(a2) + L")");
        EXPECT_EQ(e.GetSourceLine(), 27);
    }

    // The fuzz entry point over these files; they seed the libFuzzer program.
    const fs::path seeds = fs::path(QV_BINARY_DIR) / "fuzz-seeds" / "FuzzCarisGml";
    fs::create_directories(seeds);
    // Without overwrite_existing a second run in the same build tree would throw on the seed left
    // by the first.
    fs::copy_file(gml, seeds / "AB12_all.gml", fs::copy_options::overwrite_existing);
    // The expected count is one for the seed itself plus the 300 runs asked for.
    EXPECT_EQ(qvfuzz::Replay(&QvFuzzCarisGml, {qvfuzz::ReadSeed(gml)}, 300), 301u);
    // The libFuzzer program's seed in the tree: such a file made once from
    // the same cuts of the sample chart.
    const std::vector<uint8_t> kept =
        qvfuzz::ReadSeed(fs::path(QV_FUZZ_SEEDS) / "FuzzCarisGml" / "AB12_all.gml");
    // Each byte becomes one wide character, which is right just for ASCII text such as PanelFile
    // writes here.
    EXPECT_EQ(geotiff::ReadCarisGmlPanelsFromText(std::wstring(kept.begin(), kept.end())).size(), 3u);
    EXPECT_EQ(qvfuzz::Replay(&QvFuzzCarisGml, {kept}, 100), 101u);
}

TEST_F(GmlPanels, TheResolutionOfTheFirstImageServesEveryPanel)
{
    // GDAL's GeoTIFF driver stores these metadata items as the resolution tags; unit 2 means
    // pixels per inch.
    const std::vector<std::string> at300{"-mo", "TIFFTAG_XRESOLUTION=300", "-mo", "TIFFTAG_YRESOLUTION=300",
                                         "-mo", "TIFFTAG_RESOLUTIONUNIT=2"};
    Cut("EF56_1.tif", 0, 0, 100, 100, at300);
    Cut("EF56_2.tif", 0, 0, 100, 100);
    const fs::path gml = folder / "panels" / "EF56_all.gml";
    std::ofstream(gml, std::ios::binary) << Narrow(
        PanelFile({{L"EF56", L"", L"1", L"0,0", L""}, {L"EF56", L"", L"2", L"25.4,50.8", L""}}));
    const auto panels = ras::GetGmlPanels(Wide(gml));
    ASSERT_EQ(panels.size(), 2u);
    // 25.4 mm at the first image's 300 dpi is 300 pixels. The second image's own 96 dpi would have
    // given 96 and 192.
    EXPECT_EQ(panels[1].m_x, 300);
    EXPECT_EQ(panels[1].m_y, 600);
}

TEST_F(GmlPanels, ASingleImage)
{
    const fs::path image = Cut("ab12_3.tif", 0, 0, 50, 40);
    const ras::CGeoTiffPanel panel = ras::GetGeoTiffPanel(Wide(image));
    // The chart number is the whole file stem in upper case, suffix included, and the panel number
    // stays 0. With no panel file there is no boundary, hence the empty extent.
    EXPECT_EQ(panel.m_chartNumber, L"AB12_3");
    EXPECT_EQ(panel.m_panelNumber, 0);
    EXPECT_TRUE(panel.m_extent.IsEmpty());
    EXPECT_EQ(panel.m_width, 50);
    // Unlike the descriptor's chart number, this name loses the panel suffix and keeps its case; a
    // stem without an underscore comes back whole.
    EXPECT_EQ(ras::GetChartNameFromFile(Wide(image)), L"ab12");
    EXPECT_EQ(ras::GetChartNameFromFile(L"/charts/harbour.tif"), L"harbour");
}

} // namespace gml_panels_test
