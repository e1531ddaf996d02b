/*
 * Runs the BSB chart creator and the store installer on two NOAA samples and a LINZ sample, and
 * checks what they leave on disk. Most tests write or link source files in a temporary folder,
 * build a chart or install a list, then look at the result through the creator's getters, the
 * container's entries or a stub read back from the container. Expected geographic corners come
 * from gdalinfo, so the polynomials are checked against another reader. The install tests also
 * compare the monitor's log lines in order, the refusal texts and the state of the charts folder
 * afterwards.
 */
#include "bsb/ChartCreate_BSB.h"
#include "bsb/Install_BSB.h"

#include <qvtest/qvx/QuietMonitor.h>
#include "RasTestSupport.h"

#include <qvtest/ras/MinimalChart.h>

#include <ras/RencFolderName.h>
#include <ras/StubFileChartData.h>
#include <ras/StubFilePanelData.h>

#include <env/Exception.h>
#include <qvx/ProgressMonitor.h>

#include <plat/Text.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

// Defined before the two folder names because they are built from it: dynamic initialisers in one
// source file run in the order of definition. The closing slash matters, since folder names are
// appended directly.
const std::string kBsbData = std::string(QV_SHARED_DATA) + "/bsb/";
const std::wstring k19351 = plat::text::FromUtf8(kBsbData + "noaa_19351_Molokai-Lanai-Channel/");
const std::wstring k19347 = plat::text::FromUtf8(kBsbData + "noaa_19347_Auau-Channel/");

using qvxtest::CQuietMonitor;

// A new fixture object is made for every test, so the registry and folder start afresh and
// container names can repeat between tests.
class ChartCreateBsb : public ::testing::Test {
protected:
    rastest::CTempRegistry m_registry;
    rastest::CTempFolder m_folder;
};

// Degrees, minutes and seconds as gdalinfo prints them, in arc-seconds.
double Seconds(int degrees, int minutes, double seconds, bool negative)
{
    // The sign is passed apart from the degrees, so that an angle under one degree could still be
    // negative. 156, 59, 42.58 with negative set gives -(561600 + 3540 + 42.58) = -565182.58.
    const double value = degrees * 3600.0 + minutes * 60.0 + seconds;
    return negative ? -value : value;
}

TEST_F(ChartCreateBsb, InsetOf19351WithEntriesStubAndPanel)
{
    CQuietMonitor monitor;
    // The last two arguments are scaling to 200 microns and anti-aliasing. Both are off here, so
    // the stub flags read back below must be false and the image keeps the size of the source.
    ras::CChartCreate_BSB chart(monitor, L"B19351_B", m_folder.Wide(""), k19351, false, false);
    const std::wstring container = m_folder.Wide("B19351_B.ras");
    ASSERT_EQ(chart.GetContainerPath(), container);

    const auto entries = rastest::ContainerEntries(container);
    std::set<std::wstring> names;
    for (const auto& [name, bytes] : entries)
        names.insert(name);
    // Checks presence alone: a further entry in the container would not fail the test.
    for (const wchar_t* name : {L"pal", L"hdr", L"chr", L"chi", L"lor", L"loi", L"n00", L"p00", L"snarcs", L"kap",
                                L"img", L"bsb"})
        EXPECT_TRUE(names.count(name)) << name;
    const auto& kap = entries.at(L"kap");
    // An ASSERT, because the next two lines index the last two bytes, 3763 and 3764, and must not
    // run on a shorter entry.
    ASSERT_EQ(kap.size(), 3765u);
    EXPECT_EQ(kap[3763], 0x1A);
    EXPECT_EQ(kap[3764], 0x00);
    EXPECT_EQ(entries.at(L"bsb").size(), 639u);
    EXPECT_GT(entries.at(L"img").size(), 24u);

    const ras::CStubFileChartData stub(container);
    EXPECT_EQ(stub.m_countryOfOrigin.GetText(), L"United States of America");
    EXPECT_EQ(stub.m_nativeFormat.Value(), ras::CNativeFormat::BSB);
    EXPECT_EQ(stub.m_sourceEdition, 11);
    EXPECT_EQ(stub.m_noticesEdition.ToText(), L"11.91");
    EXPECT_FALSE(stub.m_antiAliased);
    EXPECT_FALSE(stub.m_scaledTo200Microns);
    EXPECT_EQ(stub.m_editionDate.Value(), pvc::CDateTime::FromUtcFields(2011, 9, 1).Value());
    // Stops the test before the first panel is dereferenced if the list is empty.
    ASSERT_EQ(stub.Panels().size(), 1u);
    const ras::CStubFilePanelData& panel = *stub.Panels()[0];
    EXPECT_EQ(panel.m_scale, 5000);
    EXPECT_EQ(panel.m_horizontalDatum.Code(), L"WGE");
    EXPECT_EQ(panel.m_depthUnits.GetText(), L"Fathoms and Feet");
    EXPECT_EQ(panel.m_depthDatum.GetText(), L"Mean Lower Low Water");
    EXPECT_EQ(panel.m_pixelOutline.GetVertices().size(), 4u);
    EXPECT_NE(panel.m_description.find(L"KAUMALAPAU HARBOR (2795)"), std::wstring::npos) << panel.m_description;

    EXPECT_EQ(chart.GetTitle(), L"KAUMALAPAU HARBOR (2795)");
    // Pixel size is in microns: 25400 microns to the inch over 400 dots per inch is 63.5, which
    // comes out as 64.
    EXPECT_EQ(chart.GetPixelSize(), 64);   // DU=400
    EXPECT_EQ(chart.GetProjection(0, 0), 0);
    pvc::CGeoPoint origin;
    // Starts at a wrong value on purpose, so that the 0.0 expected below has to come from the
    // call.
    double skew = 1.0;
    chart.GetMercatorParameters(0, 0, origin, skew);
    EXPECT_DOUBLE_EQ(origin.Lat(), 21.017);
    EXPECT_DOUBLE_EQ(skew, 0.0);
    std::vector<pvc::CGeoPoint> positions;
    std::vector<plat::gdi::Point> pixels;
    chart.GetReferencePoints(0, 0, positions, pixels);
    EXPECT_EQ(positions.size(), 10u) << "10 of the 12 reference points";

    // gdalinfo NOAA 19351_2.KAP: upper left 156d59'42.58"W 20d47'20.86"N,
    // lower right 156d59'14.86"W 20d46'53.73"N.
    ras::CArcPolyCoef toWorld, toPixel;
    chart.GetNativePolynomials(0, 0, toWorld, toPixel);
    int32_t w = 0, h = 0;
    chart.GetImageSize(w, h);
    EXPECT_EQ(w, 2521);
    EXPECT_EQ(h, 2624);
    // The last argument picks the result: false gives longitude, true gives latitude, both in
    // arc-seconds. The points (0, 0) and (w, h) are the outer corners of the image, as in
    // gdalinfo, not pixel centres. The tolerance of 0.01 second is about 0.3 m on the ground in
    // latitude.
    EXPECT_NEAR(toWorld.Transform(0, 0, false), Seconds(156, 59, 42.58, true), 0.01);
    EXPECT_NEAR(toWorld.Transform(0, 0, true), Seconds(20, 47, 20.86, false), 0.01);
    EXPECT_NEAR(toWorld.Transform(w, h, false), Seconds(156, 59, 14.86, true), 0.01);
    EXPECT_NEAR(toWorld.Transform(w, h, true), Seconds(20, 46, 53.73, false), 0.01);
}

TEST_F(ChartCreateBsb, NZ61401ScaledWithLargeSourceEdition)
{
    // A documentation file beside a link to the KAP.
    std::filesystem::create_symlink(kBsbData + "linz_NZ61401/NZ61401.KAP", m_folder.Utf8("NZ61401.KAP"));
    {
        // The inner block closes the stream, so the text is on disk before the creator looks for
        // it.
        std::ofstream out(m_folder.Utf8("61401.BSB"), std::ios::binary);
        out << "CHT/NA=TASMAN BAY,NU=61401\r\nCED/SE=20090401,ED=04/01/2009\r\nVER/3.0\r\n"
               "K01/NA=TASMAN BAY,TY=BASE,FN=NZ61401.KAP\r\n";
    }
    // Keeps the container apart from the source folder, which holds the link and the documentation
    // file.
    std::filesystem::create_directories(m_folder.Utf8("out"));
    CQuietMonitor monitor;
    ras::CChartCreate_BSB chart(monitor, L"B61401_A", m_folder.Wide("out"), m_folder.Wide(""), true, true);
    EXPECT_EQ(chart.GetReductionFactor(), 2);
    EXPECT_EQ(chart.GetPixelSize(), 200);
    int32_t w = 0, h = 0;
    chart.GetImageSize(w, h);
    // Half the source less one: 10517 / 2 - 1 = 5257 and 6966 / 2 - 1 = 3482 in whole numbers.
    EXPECT_EQ(w, 5257);
    EXPECT_EQ(h, 3482);
    const ras::CStubFileChartData stub(m_folder.Wide("out/B61401_A.ras"));
    // SE=20090401 does not fit in 16 bits. What is compared is its remainder: 20090401 - 306 *
    // 65536 = 36385. The cast makes the comparison unsigned, as 36385 is above the signed 16-bit
    // range.
    EXPECT_EQ(static_cast<uint16_t>(stub.m_sourceEdition), 36385);
    EXPECT_TRUE(stub.m_antiAliased);
    EXPECT_TRUE(stub.m_scaledTo200Microns);
    std::vector<plat::gdi::Point> outline;
    chart.GetPanelOutline(0, 0, outline);
    EXPECT_EQ(outline.size(), 22u) << "23 PLY records, the closing one a duplicate";

    // gdalinfo NZ61401.KAP: upper left 172d42'29.81"E 40d40'37.42"S, lower
    // right 173d57'29.86"E 41d18'15.85"S, over the source's 10517 x 6966
    // pixels; the reduced image's pixel (x, y) is the source's (2x, 2y).
    ras::CArcPolyCoef toWorld, toPixel;
    chart.GetNativePolynomials(0, 0, toWorld, toPixel);
    EXPECT_NEAR(toWorld.Transform(0, 0, false), Seconds(172, 42, 29.81, false), 0.01);
    EXPECT_NEAR(toWorld.Transform(0, 0, true), Seconds(40, 40, 37.42, true), 0.01);
    // Takes half the source size and not GetImageSize, whose 5257 falls short of the true corner
    // at 5258.5. Dividing by 2.0 keeps the half pixel; at about 0.86 seconds of longitude per
    // reduced pixel, losing it would miss by some 0.43 seconds, far over the tolerance.
    EXPECT_NEAR(toWorld.Transform(10517 / 2.0, 6966 / 2.0, false), Seconds(173, 57, 29.86, false), 0.01);
    EXPECT_NEAR(toWorld.Transform(10517 / 2.0, 6966 / 2.0, true), Seconds(41, 18, 15.85, true), 0.01);
}

// The rows the tile writer reads are its pixels, at both levels; where the
// anti-alias filter chooses the pixels there are no rows.
void ExpectRowsArePixels(ras::CChartCreate_BSB& chart, bool overviewRows)
{
    int32_t width = 0, height = 0;
    chart.GetImageSize(width, height);
    for (const bool full : {true, false}) {
        // The overview has one pixel for every six, rounded up so that a partial block at the edge
        // still gets one: 5257 x 3482 becomes 877 x 581.
        const int32_t w = full ? width : (width + 5) / 6, h = full ? height : (height + 5) / 6;
        std::vector<uint8_t> row(static_cast<size_t>(w));
        if (!full && !overviewRows) {
            // With the filter on, the call has to decline by returning false, which tells the
            // caller to fetch pixels one at a time.
            EXPECT_FALSE(chart.GetPixelRow(0, w, false, row.data()));
            continue;
        }
        // First, inner and last row; the last is where a height that is not a multiple of six
        // leaves an incomplete block in the overview.
        for (const int32_t y : {0, h / 3, h - 1}) {
            ASSERT_TRUE(chart.GetPixelRow(y, w, full, row.data())) << full;
            // Mismatches are counted and reported once per row, so that a wrong row does not print
            // thousands of failures.
            size_t differing = 0;
            for (int32_t x = 0; x < w; ++x)
                differing += row[size_t(x)] != chart.GetPixel(x, y, full);
            EXPECT_EQ(differing, 0u) << (full ? "full" : "overview") << " row " << y;
        }
    }
}

TEST_F(ChartCreateBsb, TileRowsAreThePixelsOfEachLevel)
{
    std::filesystem::create_symlink(kBsbData + "linz_NZ61401/NZ61401.KAP", m_folder.Utf8("NZ61401.KAP"));
    // The unnamed stream is destroyed at the end of the statement, which writes and closes the
    // file before the creator runs.
    std::ofstream(m_folder.Utf8("61401.BSB"), std::ios::binary) << "CHT/NU=61401\r\nK01/TY=BASE,FN=NZ61401.KAP\r\n";
    std::filesystem::create_directories(m_folder.Utf8("out"));
    CQuietMonitor monitor;
    {
        SCOPED_TRACE("NZ61401 scaled to 200 microns (every second pixel), not anti-aliased");
        ras::CChartCreate_BSB chart(monitor, L"B61401_A", m_folder.Wide("out"), m_folder.Wide(""), true, false);
        ASSERT_EQ(chart.GetReductionFactor(), 2);
        ExpectRowsArePixels(chart, true);
    }
    {
        SCOPED_TRACE("the inset of 19351, anti-aliased: rows at full resolution only");
        ras::CChartCreate_BSB chart(monitor, L"B19351_B", m_folder.Wide(""), k19351, false, true);
        ASSERT_EQ(chart.GetReductionFactor(), 1);
        ExpectRowsArePixels(chart, false);
    }
}

// Replaces the store's metadata file, since opening the stream truncates it. A test can therefore
// call this repeatedly without lines from an earlier call lingering.
void WriteMetaData(const ras::CRencFolderName& store, const std::string& lines)
{
    const std::string text = "<metadata>\r\n" + lines + "</metadata>\r\n";
    std::ofstream out(plat::text::ToUtf8(store.GetMetaDataFile().AsString()), std::ios::binary);
    out << text;
}

TEST_F(ChartCreateBsb, Install19347FromTheSampleFolder)
{
    const ras::CRencFolderName store(file::CFolderName(m_folder.Wide("store")));
    store.Create();
    WriteMetaData(store, "<versionnumber>1</versionnumber>\r\n");
    // Removed so that the install has to create the working folder itself; the last check of this
    // test then shows that it also takes it away.
    store.GetWorkingFolder().Delete();
    CQuietMonitor monitor;
    // The second pair asks for chart 18400 in the folder of 19347, a request that has to fail
    // without stopping the first chart.
    BsbInstallList charts{{L"19347", k19347}, {L"18400", k19347}};
    CInstall_BSB(monitor, charts, store, false, false);

    // The order is part of the check. The failure of 18400 precedes the panels of 19347 although
    // it comes second in the list, and the failed panel A does not keep panel B from being
    // installed.
    const std::vector<std::wstring> expected = {L"Raster chart folder upgraded to version 2 from version 1",
                                                L"BSB chart installation failed: 18400",
                                                L"BSB chart installation failed: B19347_A",
                                                L"BSB chart installed: B19347_B"};
    EXPECT_EQ(monitor.logs[1].lines, expected);
    // This log gets the upgrade line but none of the results per chart.
    EXPECT_EQ(monitor.logs[2].lines,
              std::vector<std::wstring>{L"Raster chart folder upgraded to version 2 from version 1"});
    EXPECT_TRUE(std::filesystem::exists(plat::text::ToUtf8(store.GetChartsFolder().Combine(L"B19347_B.ras"))));
    EXPECT_FALSE(std::filesystem::exists(plat::text::ToUtf8(store.GetChartsFolder().Combine(L"B19347_A.ras"))));
    EXPECT_FALSE(store.GetWorkingFolder().Exists()) << "the folder the step created is gone";
}

TEST_F(ChartCreateBsb, StoresRefusedBeforeAnythingIsWritten)
{
    const ras::CRencFolderName store(file::CFolderName(m_folder.Wide("store")));
    store.Create();
    // The installer works at version 2: the previous test upgrades a store at version 1, while
    // version 3 is refused here as newer.
    const std::pair<std::string, std::wstring> rows[] = {
        {"<readonly>1</readonly>\r\n", L"Cannot update a read-only raster chart folder"},
        {"<versionnumber>3</versionnumber>\r\n", L"Cannot downgrade renc. Use a later version of the application"}};
    for (const auto& [lines, problem] : rows) {
        WriteMetaData(store, lines);
        CQuietMonitor monitor;
        try {
            // These refusals concern the whole store, so they arrive as an exception and not as a
            // failure line per chart.
            CInstall_BSB(monitor, BsbInstallList{{L"19347", k19347}}, store, false, false);
            ADD_FAILURE() << "not refused";
        } catch (const env::CExceptionUser& e) {
            EXPECT_EQ(e.GetProblem(), problem);
            if (lines.find("versionnumber") != std::string::npos) {
                EXPECT_EQ(e.GetDetail(), L"nNewVersionNumber(2) nOldVersionNumber(3)");
            }
        }
        EXPECT_TRUE(std::filesystem::is_empty(plat::text::ToUtf8(store.GetChartsFolder().AsString())));
    }
}

TEST_F(ChartCreateBsb, UnsafeChartNumbersAndPanelFilesAreRefused)
{
    // NU=../x and FN=../../y: nothing read outside the source, nothing written
    // outside the store.
    std::filesystem::create_directories(m_folder.Utf8("src"));
    {
        std::ofstream out(m_folder.Utf8("src/1.BSB"), std::ios::binary);
        out << "CHT/NU=../x\nK01/TY=BASE,FN=a.KAP\n";
    }
    {
        std::ofstream out(m_folder.Utf8("src/2.BSB"), std::ios::binary);
        out << "CHT/NU=2\nK01/TY=BASE,FN=../../y\n";
    }
    const ras::CRencFolderName store(file::CFolderName(m_folder.Wide("store")));
    store.Create();
    // Already at version 2, so no upgrade line precedes the failures in the log.
    WriteMetaData(store, "<versionnumber>2</versionnumber>\r\n");
    CQuietMonitor monitor;
    CInstall_BSB(monitor, BsbInstallList{{L"1", m_folder.Wide("src")}, {L"2", m_folder.Wide("src")}}, store, false,
                 false);
    // The names show how far each chart got: the bad number fails under the list's own key, 1,
    // while the bad file name is met later, when the panel is already called B2_A.
    EXPECT_EQ(monitor.logs[1].lines, (std::vector<std::wstring>{L"BSB chart installation failed: 1",
                                                                L"BSB chart installation failed: B2_A"}));
    ASSERT_EQ(monitor.problems.size(), 2u);
    EXPECT_NE(monitor.problems[0].find(L"../x"), std::wstring::npos) << monitor.problems[0];
    EXPECT_NE(monitor.problems[1].find(L"../../y"), std::wstring::npos) << monitor.problems[1];
    EXPECT_TRUE(std::filesystem::is_empty(plat::text::ToUtf8(store.GetChartsFolder().AsString())));
}

// The first argument is the index of a polynomial term, the second the reduction. A source
// coordinate is twice the reduced one, so a term of degree d grows by 2 to the power d: degrees 0,
// 1, 3 and 5 give factors 1, 2, 8 and 32, times 3600 for arc-seconds. The other way, each degree
// divides by 3600 and the resulting pixel is halved once.
TEST_F(ChartCreateBsb, PolynomialScales)
{
    EXPECT_DOUBLE_EQ(ras::CChartCreate_BSB::PixelToWorldScale(0, 2), 3600.0);
    EXPECT_DOUBLE_EQ(ras::CChartCreate_BSB::PixelToWorldScale(2, 2), 7200.0);
    EXPECT_DOUBLE_EQ(ras::CChartCreate_BSB::PixelToWorldScale(9, 2), 3600.0 * 8);
    EXPECT_DOUBLE_EQ(ras::CChartCreate_BSB::PixelToWorldScale(11, 2), 3600.0 * 32);
    EXPECT_DOUBLE_EQ(ras::CChartCreate_BSB::WorldToPixelScale(0, 2), 0.5);
    EXPECT_DOUBLE_EQ(ras::CChartCreate_BSB::WorldToPixelScale(5, 2), 1.0 / (3600.0 * 3600.0 * 2));
}

} // namespace
