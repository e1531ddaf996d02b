// BSB charts from damaged or unusual KAP images, written by the tests into
// temporary folders from the sample 19347 chart: a header that lies about
// the image size, a missing panel image, an image without an outline, and
// the KAP's own dusk and night palettes.
#include "bsb/ChartCreate_BSB.h"
#include "bsb/Install_BSB.h"

#include <qvtest/AddressSpaceLimit.h>
#include <qvtest/qvx/QuietMonitor.h>
#include "RasTestSupport.h"

#include <ras/ArcPanelHdr.h>
#include <ras/ArcPal.h>
#include <ras/ChartData.h>
#include <ras/RencFolderName.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <qvx/ProgressMonitor.h>

#include <plat/Text.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

namespace bsb_bad_images_test {

const std::string k19347 = std::string(QV_SHARED_DATA) + "/bsb/noaa_19347_Auau-Channel/";

using qvxtest::CQuietMonitor;

// Keeps every problem with its context trail, as a user reads it.
class CTrailMonitor : public CQuietMonitor {
public:
    void LogProblem(const env::CExceptionBase& e, const env::CContextTrail& trail) override
    {
        CQuietMonitor::LogProblem(e, trail);
        messages.push_back(FormatProblemMessage(e, trail));
    }
    std::vector<std::wstring> messages;
};

class BsbBadImages : public ::testing::Test {
protected:
    // The 19347 documentation file and its second panel's KAP in folder
    // `name`, the KAP's text header changed by `edit` (each pair: a text and
    // its replacement; the replacement may differ in length, as an editor's
    // would).
    std::wstring WriteSource(const std::string& name, const std::vector<std::pair<std::string, std::string>>& edit)
    {
        const std::string folder = m_folder.Utf8(name + "/");
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(k19347 + "19347.BSB", folder + "19347.BSB");
        const std::vector<uint8_t> bytes = rastest::ReadAllBytes(k19347 + "19347_2.KAP");
        std::string kap(bytes.begin(), bytes.end());
        const size_t headerEnd = kap.find('\x1A');
        std::string header = kap.substr(0, headerEnd);
        for (const auto& [from, to] : edit) {
            for (size_t at = header.find(from); at != std::string::npos; at = header.find(from, at + to.size()))
                header.replace(at, from.size(), to);
        }
        kap = header + kap.substr(headerEnd);
        rastest::WriteAllBytes(folder + "19347_2.KAP", std::vector<uint8_t>(kap.begin(), kap.end()));
        return plat::text::FromUtf8(folder);
    }

    ras::CRencFolderName MakeStore()
    {
        const ras::CRencFolderName store(file::CFolderName(m_folder.Wide("store")));
        store.Create();
        return store;
    }

    rastest::CTempRegistry m_registry;
    rastest::CTempFolder m_folder;
};

TEST_F(BsbBadImages, AHeaderLyingAboutTheSizeIsRefusedInBoundedMemory)
{
#ifdef QV_ADDRESS_SPACE_LIMIT_UNUSABLE
    GTEST_SKIP() << "the address sanitizer reserves the address space a limit would cap";
#endif
    // The real image is 2248 x 1536 pixels in a 159 KB file; decoding the
    // first lie would take 2 GB.
    struct SRow {
        const char* ra;
        const wchar_t* size;
    };
    const SRow rows[] = {
        {"RA=1300000,1536", L"1300000 x 1536 pixels"},
        {"RA=600000,1536", L"600000 x 1536 pixels"},
        {"RA=2248,1536000", L"2248 x 1536000 pixels"},
        {"RA=32769,1536", L"32769 x 1536 pixels"},   // one past the writer's tile index
    };
    for (const SRow& row : rows) {
        const std::wstring source = WriteSource(row.ra, {{"RA=2248,1536", row.ra}});
        const std::string out = m_folder.Utf8(std::string(row.ra) + "-out/");
        std::filesystem::create_directories(out);
        // Room for the real image several times over, not for the lie.
        const std::string text = qvtest::RunUnderAddressSpaceLimit(size_t(384) << 20, out + "report.txt", [&] {
            try {
                CQuietMonitor monitor;
                ras::CChartCreate_BSB(monitor, L"B19347_B", plat::text::FromUtf8(out), source, false, false);
            } catch (const env::CExceptionBase& e) {
                return plat::text::ToUtf8(e.GetProblem() + L" | " + e.GetDetail());
            } catch (const std::bad_alloc&) {
                return std::string("std::bad_alloc");
            }
            return std::string("created");
        });
        EXPECT_EQ(plat::text::FromUtf8(text), L"The chart image is too large | " + source + L"19347_2.KAP: " +
                                                  std::wstring(row.size) + L"; a chart holds at most 32768 pixels a side")
            << row.ra;
        EXPECT_FALSE(std::filesystem::exists(out + "B19347_B.ras")) << row.ra;
    }
}

TEST_F(BsbBadImages, AMissingPanelImageIsNamed)
{
    // The sample folder lacks 19347_1.KAP, the first panel's image.
    const ras::CRencFolderName store = MakeStore();
    CTrailMonitor monitor;
    CInstall_BSB(monitor, BsbInstallList{{L"19347", plat::text::FromUtf8(k19347)}}, store, false, false);
    ASSERT_EQ(monitor.messages.size(), 1u);
    EXPECT_NE(monitor.messages[0].find(L"Reading " + plat::text::FromUtf8(k19347) + L"19347_1.KAP"), std::wstring::npos)
        << monitor.messages[0];
    EXPECT_EQ(monitor.logs[1].lines.back(), L"BSB chart installed: B19347_B");
}

TEST_F(BsbBadImages, ADamagedKapOfATwoPanelChartIsNamed)
{
    // Both panels of 19347 from the sample's inset image; the second one
    // damaged. Its refusal names its own KAP, never the sound one, in the
    // system's words.
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> edit;
        size_t cutTo; // 0: the whole file
        const wchar_t* detail;
    } rows[] = {
        {"raster cut", {}, 60000, nullptr},
        {"general parameters", {{"BSB/NA", "XSB/NA"}}, 0, L"'BSB' (general parameters)"},
        {"format version", {{"VER/3.0", "XER/3.0"}}, 0, L"'VER' (format version)"},
        {"outline vertex", {{"PLY/4,", "PLY/9,"}}, 0, L"19347_2.KAP: 'PLY' vertex 9 of 4"},
        {"polynomial", {{"WPX/", "XPX/"}}, 0, L"WPX"},
    };
    for (const auto& row : rows) {
        const std::wstring source = WriteSource(row.what, row.edit);
        const std::string folder = plat::text::ToUtf8(source);
        std::filesystem::copy_file(k19347 + "19347_2.KAP", folder + "19347_1.KAP");
        if (row.cutTo)
            std::filesystem::resize_file(folder + "19347_2.KAP", row.cutTo);
        const ras::CRencFolderName store(file::CFolderName(m_folder.Wide(std::string(row.what) + "-store")));
        store.Create();
        CTrailMonitor monitor;
        CInstall_BSB(monitor, BsbInstallList{{L"19347", source}}, store, false, false);
        ASSERT_EQ(monitor.messages.size(), 1u) << row.what;
        const std::wstring& message = monitor.messages[0];
        EXPECT_NE(message.find(L"Reading " + source + L"19347_2.KAP"), std::wstring::npos) << row.what << "\n"
                                                                                            << message;
        EXPECT_EQ(message.find(L"19347_1.KAP"), std::wstring::npos) << row.what << "\n" << message;
        EXPECT_EQ(message.find(L"MFC"), std::wstring::npos) << row.what << "\n" << message;
        if (row.detail) {
            EXPECT_NE(message.find(row.detail), std::wstring::npos) << row.what << "\n" << message;
        }
        EXPECT_EQ(monitor.logs[1].lines.back(), L"BSB chart installation failed: B19347_B") << row.what;
        EXPECT_TRUE(std::filesystem::exists(plat::text::ToUtf8(store.GetChartsFolder().Combine(L"B19347_A.ras"))))
            << row.what << ": the sound panel is installed";
    }
}

TEST_F(BsbBadImages, AChartNotCreatedIsReportedAndNothingIsMoved)
{
    // No "PLY" record: the writer finds no outline and writes no chart.
    const std::wstring source = WriteSource("noply", {{"PLY/", "PLX/"}});
    const ras::CRencFolderName store = MakeStore();
    CQuietMonitor monitor;
    CInstall_BSB(monitor, BsbInstallList{{L"19347", source}}, store, false, false);
    ASSERT_EQ(monitor.problems.size(), 2u) << "the missing first panel, then the second";
    EXPECT_EQ(monitor.problems[1],
              L"The chart was not created | " + source + L"19347_2.KAP: its 'PLY' records give no outline of a usable area");
    EXPECT_EQ(monitor.logs[1].lines.back(), L"BSB chart installation failed: B19347_B");
    EXPECT_TRUE(std::filesystem::is_empty(plat::text::ToUtf8(store.GetChartsFolder().AsString())));
    EXPECT_FALSE(std::filesystem::exists(plat::text::ToUtf8(store.GetWorkingFolder().Combine(L"B19347_B.ras"))));
}

// 19347_2.KAP's palettes as GDAL reads them: `gdalinfo --config BSB_PALETTE
// <name> 19347_2.KAP` (GDAL 3.6.2), entries 0-8 for KAP indices 1-9, each
// red, green, blue.
constexpr uint8_t kGdalDay[9][3] = {{0, 0, 0},       {255, 255, 255}, {219, 73, 150}, {94, 153, 193}, {150, 176, 155},
                                    {114, 114, 114}, {214, 219, 201}, {244, 232, 193}, {209, 221, 239}};
constexpr uint8_t kGdalDusk[9][3] = {{0, 0, 0},    {128, 128, 128}, {110, 37, 75},  {19, 69, 96},  {19, 106, 42},
                                     {57, 57, 57}, {91, 91, 62},    {119, 112, 81}, {93, 105, 120}};
constexpr uint8_t kGdalNight[9][3] = {{55, 55, 55}, {0, 0, 0},  {64, 0, 64},   {0, 55, 55}, {1, 50, 1},
                                      {35, 35, 35}, {0, 23, 12}, {30, 21, 13}, {0, 0, 38}};

// The colour the drawing gives chart colour `index` under a display palette
// (1 day, 3 dusk, 4 night).
plat::gdi::PaletteEntry DrawnColour(const ras::CChartData& chart, ras::CArcPal& palette, int32_t display, size_t index)
{
    EXPECT_TRUE(chart.ApplyPaletteSettings(palette, ras::SDisplayParams{display, -1, 1.0, 1.0}));
    return palette.m_palette.at(palette.m_map.at(index));
}

TEST_F(BsbBadImages, DuskAndNightAreTheKapsOwnPalettes)
{
    CQuietMonitor monitor;
    const std::wstring out = m_folder.Wide("");
    ras::CChartCreate_BSB(monitor, L"B19347_B", out, plat::text::FromUtf8(k19347), false, false);
    // Without "DSK" and "NGT" records every lighting takes the day palette.
    const std::wstring plain = WriteSource("dayonly", {{"DSK/", "XSK/"}, {"NGT/", "XGT/"}});
    std::filesystem::create_directories(m_folder.Utf8("dayonly-out"));
    ras::CChartCreate_BSB(monitor, L"B19347_B", m_folder.Wide("dayonly-out/"), plain, false, false);

    const ras::CChartData chart(out, L"B19347_B");
    const ras::CChartData dayOnly(m_folder.Wide("dayonly-out/"), L"B19347_B");
    const auto palette = chart.CreatePalette();
    const auto dayOnlyPalette = dayOnly.CreatePalette();
    ASSERT_TRUE(palette && dayOnlyPalette);
    const struct {
        int32_t display;
        const uint8_t (*colours)[3];
    } lightings[] = {{1, kGdalDay}, {3, kGdalDusk}, {4, kGdalNight}};
    for (const auto& lighting : lightings) {
        // The nine colours are distinct by day: chart colour k - 1 is KAP
        // index k.
        for (size_t k = 0; k < 9; ++k) {
            const plat::gdi::PaletteEntry drawn = DrawnColour(chart, *palette, lighting.display, k);
            EXPECT_EQ(drawn.red, lighting.colours[k][0]) << lighting.display << " " << k;
            EXPECT_EQ(drawn.green, lighting.colours[k][1]) << lighting.display << " " << k;
            EXPECT_EQ(drawn.blue, lighting.colours[k][2]) << lighting.display << " " << k;
            const plat::gdi::PaletteEntry day = DrawnColour(dayOnly, *dayOnlyPalette, lighting.display, k);
            EXPECT_EQ(day.red, kGdalDay[k][0]) << lighting.display << " " << k;
            EXPECT_EQ(day.blue, kGdalDay[k][2]) << lighting.display << " " << k;
        }
    }
}

TEST_F(BsbBadImages, ANightPaletteLackingAnEntryNeverDrawsItsDayColour)
{
    // "NGT/3" (KAP index 3, day 219,73,150) taken out: by day its nearest
    // colour is KAP index 6's 114,114,114 (squared distance 14002; index
    // 5's 150,176,155 is next at 15395), whose night colour it takes. The
    // other entries keep the KAP's own night colours.
    const std::wstring source = WriteSource("nightless", {{"NGT/3,", "XGT/3,"}});
    std::filesystem::create_directories(m_folder.Utf8("nightless-out"));
    CQuietMonitor monitor;
    ras::CChartCreate_BSB(monitor, L"B19347_B", m_folder.Wide("nightless-out/"), source, false, false);
    const ras::CChartData chart(m_folder.Wide("nightless-out/"), L"B19347_B");
    const auto palette = chart.CreatePalette();
    ASSERT_TRUE(palette);
    for (size_t k = 0; k < 9; ++k) {
        const uint8_t* expected = kGdalNight[k == 2 ? 5 : k];
        const plat::gdi::PaletteEntry drawn = DrawnColour(chart, *palette, 4, k);
        EXPECT_EQ(drawn.red, expected[0]) << k;
        EXPECT_EQ(drawn.green, expected[1]) << k;
        EXPECT_EQ(drawn.blue, expected[2]) << k;
    }
    const plat::gdi::PaletteEntry magenta = DrawnColour(chart, *palette, 4, 2);
    EXPECT_FALSE(magenta.red == kGdalDay[2][0] && magenta.green == kGdalDay[2][1] && magenta.blue == kGdalDay[2][2])
        << "the day colour at night";
}

TEST_F(BsbBadImages, StoredOutlinesComeBackToTheirPixelsToTheNearest)
{
    // The outline the store keeps is read back into pixels: within the
    // half-step of its stored thousandths of a minute (0.93 m, 1.45 pixels
    // of 0.64 m here) of the "PLY" pixels, and not all on one side.
    CQuietMonitor monitor;
    ras::CChartCreate_BSB chart(monitor, L"B19347_B", m_folder.Wide(""), plat::text::FromUtf8(k19347), false, false);
    std::vector<plat::gdi::Point> ply;
    chart.GetPanelOutline(0, 0, ply);
    ASSERT_GE(ply.size(), 4u);
    const ras::CArcPanelHdr header(m_folder.Wide("B19347_B.P00"), true, ras::CNativeFormat::BSB);
    ASSERT_EQ(header.VertexCount(0), static_cast<int>(ply.size()));
    double largest = 0.0;
    int above = 0, below = 0;
    for (int v = 0; v < header.VertexCount(0); ++v) {
        const ras::CScnsVertex vertex = header.Vertex(v, 0);
        // The writer may turn the outline round; match each vertex to its
        // nearest PLY point.
        double nearest = 1e9;
        int dy = 0;
        for (const plat::gdi::Point& p : ply) {
            const double d = std::hypot(double(vertex.x) - p.X, double(vertex.y) - p.Y);
            if (d < nearest) {
                nearest = d;
                dy = vertex.y - p.Y;
            }
        }
        largest = std::max(largest, nearest);
        above += dy < 0;
        below += dy > 0;
    }
    EXPECT_LE(largest, 2.0);
    EXPECT_FALSE(above == 0 && below == header.VertexCount(0)) << "every vertex moved south";
}

} // namespace bsb_bad_images_test
