// The creator's answers for small hand-made KAP headers: pixel size and
// reduction, reference points, datum, projection, outline and the header
// failures.
#include "bsb/ChartCreate_BSB.h"

#include "KapFixtures.h"
#include "RasTestSupport.h"

#include <env/Exception.h>
#include <qvx/ProgressMonitor.h>

#include <plat/Text.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

namespace {

// x = (lon - 172) * 1000, y = (41 - lat) * 1000, and back.
const std::string kHookPolynomials = "WPX/1,-172000,1000,0\r\nWPY/1,41000,0,-1000\r\n"
                                     "PWX/1,172,0.001,0\r\nPWY/1,41,0,-0.001\r\n";

// The first argument is glued on after NU=7, so it has to start with a comma, as in
// ",RA=10,8,DU=254". The second follows the polynomials and needs a line end after each record.
std::string HookHeader(const std::string& bsb, const std::string& records)
{
    return "VER/3.0\r\nBSB/NA=TEST,NU=7" + bsb + "\r\nOST/1\r\nRGB/1,0,0,0\r\nRGB/2,255,255,255\r\n" +
           kHookPolynomials + records;
}

class ChartCreateHooks : public ::testing::Test {
protected:
    // Writes the KAP (10 x 8 pixels) and its documentation file, then runs
    // the creator; the writer may decline (no outline), the hooks stay.
    std::unique_ptr<ras::CChartCreate_BSB> Make(const std::string& header, bool scale = false)
    {
        // Eight empty rows match the 8 in RA=10,8, which the headers in these tests share.
        const std::vector<uint8_t> kap = rastest::MakeKap(header, 3, std::vector<std::vector<uint8_t>>(8));
        // Both files are written through unnamed streams, closed at the end of their statements,
        // so they are complete when the creator opens them. They are truncated on opening, so
        // repeated calls in one test replace the previous pair.
        std::ofstream(m_folder.Utf8("7_1.KAP"), std::ios::binary)
            .write(reinterpret_cast<const char*>(kap.data()), static_cast<std::streamsize>(kap.size()));
        std::ofstream(m_folder.Utf8("7.BSB"), std::ios::binary) << "CHT/NU=7\r\nK01/TY=BASE,FN=7_1.KAP\r\n";
        // A bad header makes the constructor throw, and the exception passes through to the test.
        // Source and output share one folder.
        return std::make_unique<ras::CChartCreate_BSB>(m_monitor, L"B7_A", m_folder.Wide(""), m_folder.Wide(""),
                                                       scale, false);
    }

    // The charts are locals of the test bodies and are destroyed before these members, so the
    // monitor and the folder outlast them.
    rastest::CTempRegistry m_registry;
    rastest::CTempFolder m_folder;
    qvx::CProgressMonitor m_monitor;
};

TEST_F(ChartCreateHooks, PixelSizeAndReduction)
{
    // Pixel size is 25400 / DU microns: 254 gives 100, 127 gives 200 and 100 gives 254. Scaling
    // aims at 200 microns by dropping whole pixels, so the 100 micron chart is reduced by 2, while
    // charts already at 200 or coarser keep reduction 1 and their full size.
    struct SRow {
        const char* du;
        bool scale;
        int pixelSize, reduction, width, height;
    } rows[] = {
        {"254", false, 100, 1, 10, 8}, {"254", true, 200, 2, 4, 3},   // (10 / 2 - 1, 8 / 2 - 1)
        {"127", true, 200, 1, 10, 8},  {"100", true, 254, 1, 10, 8},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.du);
        auto chart = Make(HookHeader(",RA=10,8,DU=" + std::string(row.du), ""), row.scale);
        EXPECT_EQ(chart->GetPixelSize(), row.pixelSize);
        EXPECT_EQ(chart->GetReductionFactor(), row.reduction);
        int32_t w = 0, h = 0;
        chart->GetImageSize(w, h);
        EXPECT_EQ(w, row.width);
        EXPECT_EQ(h, row.height);
    }
}

TEST_F(ChartCreateHooks, HeaderFailures)
{
    // A DU of zero, a negative one and a missing one end in the same message about the BSB record.
    // In the last row three polynomial records are absent, WPY, PWX and PWY, and the detail names
    // the first of them.
    struct SRow {
        std::string header;
        const wchar_t* problem;
        const wchar_t* detail;
    } rows[] = {
        {HookHeader(",RA=10,8,DU=0", ""), L"Unable to read the file correctly", L"'BSB' (general parameters)"},
        {HookHeader(",RA=10,8,DU=-5", ""), L"Unable to read the file correctly", L"'BSB' (general parameters)"},
        {HookHeader(",RA=10,8", ""), L"Unable to read the file correctly", L"'BSB' (general parameters)"},
        {"BSB/NA=T,NU=7,RA=10,8,DU=254\r\nOST/1\r\n", L"Unable to read the file correctly", L"'VER' (format version)"},
        // A polynomial record missing: its keyword is named.
        {"VER/3.0\r\nBSB/NA=T,NU=7,RA=10,8,DU=254\r\nOST/1\r\nRGB/1,0,0,0\r\nWPX/1,0,1,0\r\n",
         L"Unable to read polynomials correctly", L"WPY"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.header);
        try {
            // Other exception types are not caught below and would fail the test, so the kind of
            // exception is checked along with its texts.
            Make(row.header);
            ADD_FAILURE() << "no failure";
        } catch (const env::CExceptionUser& e) {
            EXPECT_EQ(e.GetProblem(), row.problem);
            EXPECT_EQ(e.GetDetail(), row.detail);
        }
    }
    EXPECT_FALSE(std::filesystem::exists(m_folder.Utf8("B7_A.ras"))) << "no container left behind";
}

TEST_F(ChartCreateHooks, DatumProjectionUnitsAndScale)
{
    // A datum in KNQ wins over the one in KNP. NAD83 maps to NAR, but the spelling with a space is
    // not recognised and gives UNK. A header without a projection gets 6, the same code as
    // TRANSVERSE MERCATOR, and one without SC gets scale -1.
    struct SRow {
        std::string records;
        const wchar_t* datum;
        int projection;
        const wchar_t* units;
        const wchar_t* soundings;
        int32_t scale;
    } rows[] = {
        {"KNQ/GD=WGE\r\nKNP/GD=NAD83,PR=MERCATOR,SC=20000,UN=METRES,SD=LOWEST LOW WATER\r\n", L"WGE", 0, L"Metres",
         L"Lowest Low Water", 20000},
        {"KNP/GD=NAD83,PR=TRANSVERSE MERCATOR,UN=FEET,SD=LOWER LOW WATER LARGE TIDE\r\n", L"NAR", 6, L"Feet",
         L"Low Water Springs", -1},
        {"KNP/GD=NAD 83,PR=POLYCONIC,UN=LEAGUES,SD=NOWHERE\r\n", L"UNK", 2, L"as was", L"as was", -1},
        {"", L"UNK", 6, L"as was", L"as was", -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.records);
        auto chart = Make(HookHeader(",RA=10,8,DU=254", row.records));
        EXPECT_EQ(chart->GetHorizontalDatum(0, 0).Code(), row.datum);
        EXPECT_EQ(chart->GetProjection(0, 0), row.projection);
        // Filled in beforehand to show that unknown or absent units and soundings leave the
        // caller's strings untouched.
        std::wstring datum = L"as was", units = L"as was";
        chart->GetDepthDatum(0, 0, datum, units);
        EXPECT_EQ(units, row.units);
        EXPECT_EQ(datum, row.soundings);
        EXPECT_EQ(chart->GetScale(0, 0), row.scale);
    }
}

TEST_F(ChartCreateHooks, ReferencePointsOutlineAndShift)
{
    std::string records = "PLY/1,41,172\r\nPLY/2,41,172.01\r\nPLY/9,41,172,5\r\nPLY/3,40.992,172.01\r\n"
                          "PLY/4,40.992,172\r\nPLY/5,41,172\r\nDTM/1.5,-2.25\r\n";
    records += "REF/1,1001,500,41,172\r\n";   // not whole at reduction 2
    // Twelve usable points at x = 0, 2, ..., 22 and longitudes 172 to 183, after the one above
    // that has to be skipped.
    for (int i = 0; i < 12; ++i)
        records += "REF/" + std::to_string(i + 2) + "," + std::to_string(2 * i) + ",2,41," + std::to_string(172 + i) +
                   "\r\n";
    auto chart = Make(HookHeader(",RA=10,8,DU=254", records), true);
    std::vector<pvc::CGeoPoint> positions;
    std::vector<plat::gdi::Point> pixels;
    chart->GetReferencePoints(0, 0, positions, pixels);
    ASSERT_EQ(positions.size(), 10u) << "the eleventh usable point is not read";
    // The source pixel (0, 2) halved, which also shows that the point at x = 1001 was passed over
    // and not rounded.
    EXPECT_EQ(pixels.front(), (plat::gdi::Point{0, 1}));
    // The tenth usable point has i = 9, hence longitude 181, which is brought into the range of
    // 180 degrees either side as -179.
    EXPECT_DOUBLE_EQ(positions.back().Lon(), 181.0 - 360.0);

    // Reduction 2: the outline in reduced pixels; the four-number record is
    // skipped and the closing vertex dropped as a duplicate.
    std::vector<plat::gdi::Point> outline;
    chart->GetPanelOutline(0, 0, outline);
    // Longitude 172.01 is x = 10 in the source and 5 when reduced; latitude 40.992 is y = 8 and
    // becomes 4.
    EXPECT_EQ(outline, (std::vector<plat::gdi::Point>{{0, 0}, {5, 0}, {5, 4}, {0, 4}}));

    // The shift: degrees in the point, arc-seconds on the WGS84 pair.
    const pvc::CGeoPoint shift = chart->GetManualWGS84Shift(0, 0);
    // DTM gives latitude first, then longitude, in arc-seconds; multiplying by 3600 undoes the
    // conversion to degrees.
    EXPECT_DOUBLE_EQ(shift.Lat() * 3600.0, 1.5);
    EXPECT_DOUBLE_EQ(shift.Lon() * 3600.0, -2.25);
    ras::CArcPolyCoef native, nativeBack, wgs, wgsBack;
    chart->GetNativePolynomials(0, 0, native, nativeBack);
    chart->GetPolynomials(0, 0, wgs, wgsBack);
    ASSERT_TRUE(wgs.IsValid());
    // The two polynomials differ by the shift alone, so subtracting them at any one pixel leaves
    // the DTM values.
    EXPECT_NEAR(wgs.Transform(3, 2, false) - native.Transform(3, 2, false), -2.25, 1e-6);
    EXPECT_NEAR(wgs.Transform(3, 2, true) - native.Transform(3, 2, true), 1.5, 1e-6);
    // Reduced x = 5 is source x = 10, so the longitude is 172 + 10 * 0.001 = 172.01 degrees, or
    // 619236 arc-seconds.
    EXPECT_NEAR(native.Transform(5, 4, false), (172.01) * 3600.0, 1e-6);

    // Without "DTM" the WGS84 pair stays cleared.
    auto plain = Make(HookHeader(",RA=10,8,DU=254", ""));
    ras::CArcPolyCoef cleared, clearedBack;
    plain->GetPolynomials(0, 0, cleared, clearedBack);
    EXPECT_FALSE(cleared.IsValid());
}

} // namespace
