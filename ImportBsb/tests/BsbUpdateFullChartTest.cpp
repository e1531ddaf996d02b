/*
 * Replaces an installed chart by a complete new image and checks what the store holds afterwards.
 * The fixture installs a one-panel chart and lays two patch files beside it, one with
 * documentation and one with the image. The tests pass both, either one alone, or a pair that must
 * fail, and compare the live container, the log lines and the working folder. An update that
 * cannot finish must leave the container byte for byte as it was.
 */
#include "bsb/BsbUpdateFullChart.h"
#include "bsb/BsbRencUtils.h"
#include "bsb/Install_BSB.h"

#include <qvtest/qvx/QuietMonitor.h>
#include "RasTestSupport.h"

#include <qvtest/ras/MinimalChart.h>

#include <ras/ChartHeader.h>

#include <plat/MfcException.h>
#include <plat/Text.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// The installed image and the image patch are copies of this one file, so differences after an
// update come from the documentation or the options.
const std::string kFullChartKap =
    std::string(QV_SHARED_DATA) + "/bsb/noaa_19351_Molokai-Lanai-Channel/19351_2.KAP";
const std::wstring kFullChartKey = L"B900_A";

// The edition date, month first, is the one thing that varies, so the date in the installed chart
// tells which documentation file was used.
std::string FullChartDocumentation(const std::string& editionDate)
{
    return "VER/3.0\r\nCHT/NA=TEST CHART,NU=900\r\nCED/SE=11,RE=01,ED=" + editionDate +
           "\r\nK01/NA=KAUMALAPAU HARBOR,NU=900,TY=BASE,FN=900_1.KAP\r\n";
}

void WriteFullChartText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Test chart 900: one panel, 900_1.KAP, a copy of 19351_2.KAP, installed
// with the scale option.
class BsbUpdateFullChart : public ::testing::Test {
protected:
    // Order matters: the documentation file names 900_1.KAP, so both must be in the source folder
    // before the installation, and the store must exist before its metadata file can be written.
    BsbUpdateFullChart()
    {
        fs::create_directories(m_folder.Utf8("source"));
        WriteFullChartText(m_folder.Utf8("source/900.BSB"), FullChartDocumentation("09/01/2011"));
        fs::copy_file(kFullChartKap, m_folder.Utf8("source/900_1.KAP"));
        m_store.Create();
        WriteFullChartText(plat::text::ToUtf8(m_store.GetMetaDataFile().AsString()),
                  "<metadata>\r\n<versionnumber>2</versionnumber>\r\n</metadata>\r\n");
        // The installation reports to a monitor of its own, so that m_monitor holds the lines of
        // the update alone.
        qvxtest::CQuietMonitor installer;
        // The constructor does the installation. The last two arguments turn the scale option on
        // and anti-aliasing off, which the update has to find out again from the chart.
        CInstall_BSB(installer, BsbInstallList{{L"900", m_folder.Wide("source")}}, m_store, true, false);
        // The patches: a new documentation file of another edition date and
        // the same image.
        WriteFullChartText(m_folder.Utf8("900_00_11_92_CHT_BSB.ptc"), FullChartDocumentation("03/01/2018"));
        fs::copy_file(kFullChartKap, m_folder.Utf8("900_01_11_92_CHT_KAP.ptc"));
    }

    // Reads the name and the header at once, so the file must exist now; a test may remove it
    // afterwards.
    std::shared_ptr<ras::CBsbPatch> Patch(const std::string& name) const
    {
        return std::make_shared<ras::CBsbPatch>(m_folder.Wide(name));
    }
    std::wstring Live() const { return ras::GetChartArchivePath(kFullChartKey, m_store); }
    std::string WorkingFolder() const { return plat::text::ToUtf8(m_store.GetWorkingFolder().AsString()); }

    rastest::CTempRegistry m_registry;
    rastest::CTempFolder m_folder;
    // Declared after m_folder, because members are built in this order and the store's path is
    // taken from that folder.
    ras::CRencFolderName m_store{file::CFolderName(m_folder.Wide("store"))};
    qvxtest::CQuietMonitor m_monitor;
};

TEST_F(BsbUpdateFullChart, PairReplacesTheChartWithItsInstalledOptions)
{
    // Preconditions: without the installed scale flag and an existing working folder the checks
    // further down would prove nothing.
    ASSERT_TRUE(ras::ChartArchiveExists(kFullChartKey, m_store));
    ASSERT_TRUE(ras::ReadChartStubData(kFullChartKey, m_store).m_scaledTo200Microns);
    ASSERT_TRUE(fs::exists(WorkingFolder()));
    const auto files = ras::BsbUpdateFullChart(m_monitor, Patch("900_00_11_92_CHT_BSB.ptc"),
                                               Patch("900_01_11_92_CHT_KAP.ptc"), m_store);

    const std::wstring working = m_store.GetWorkingFolder().AsString();
    // The working container comes first, then the documentation file and the image. The image gets
    // a lower-case .kap whatever the patch or the source called it.
    EXPECT_EQ(files, (std::vector<std::wstring>{working + L"B900_A.ras", working + L"900.BSB",
                                                working + L"900_1.kap"}));
    const std::vector<std::wstring> installed{L"BSB full chart update installed: B900_A"};
    EXPECT_EQ(m_monitor.logs[0].lines, installed);
    EXPECT_EQ(m_monitor.logs[1].lines, installed);

    // The new documentation file and the installed options.
    const ras::CStubFileChartData stub = ras::ReadChartStubData(kFullChartKey, m_store);
    // The call passes no options, so these two values can only have come from the chart installed
    // before.
    EXPECT_TRUE(stub.m_scaledTo200Microns);
    EXPECT_FALSE(stub.m_antiAliased);
    EXPECT_EQ(stub.m_editionDate.Value(), pvc::CDateTime::FromUtcFields(2018, 3, 1).Value());
    const auto bsb = rastest::ContainerEntryBytes(m_store.GetChartsFolder().Combine(L"B900_A.bsb"));
    EXPECT_EQ(std::string(bsb.begin(), bsb.end()), FullChartDocumentation("03/01/2018"));
    // 2521 x 2624 at 64 micrometres, reduced by 3: 839 x 873, 7 x 7 tiles.
    const ras::CChartHeader header(m_store.GetChartsFolder().AsString(), kFullChartKey, true);
    // Tiles are 128 pixels wide: 839 / 128 is 6.6 and 873 / 128 is 6.8, both rounded up to 7.
    // Without the scale option there would be 20 x 21.
    EXPECT_EQ(header.m_tilesAcross, 7);
    EXPECT_EQ(header.m_tilesDown, 7);

    EXPECT_TRUE(fs::exists(WorkingFolder())) << "the working folder was there before";
    EXPECT_TRUE(fs::is_empty(WorkingFolder()));
}

TEST_F(BsbUpdateFullChart, ImagePatchAloneTakesTheInstalledDocumentationFile)
{
    const auto before = rastest::ContainerEntryBytes(m_store.GetChartsFolder().Combine(L"B900_A.bsb"));
    // With the folder gone the update has to make it, and must then remove it again; a folder
    // found in place is emptied and kept.
    m_store.GetWorkingFolder().Delete();
    ras::BsbUpdateFullChart(m_monitor, nullptr, Patch("900_01_11_92_CHT_KAP.ptc"), m_store);
    EXPECT_EQ(m_monitor.logs[1].lines, std::vector<std::wstring>{L"BSB full chart update installed: B900_A"});
    EXPECT_EQ(rastest::ContainerEntryBytes(m_store.GetChartsFolder().Combine(L"B900_A.bsb")), before);
    EXPECT_EQ(ras::ReadChartStubData(kFullChartKey, m_store).m_editionDate.Value(),
              pvc::CDateTime::FromUtcFields(2011, 9, 1).Value());
    EXPECT_FALSE(fs::exists(WorkingFolder())) << "the working folder the update made is gone";
}

// Without an image there is nothing to replace. This ends in a line in both logs, not in an
// exception.
TEST_F(BsbUpdateFullChart, DocumentationPatchAloneChangesNothing)
{
    const auto before = rastest::ReadAllBytes(plat::text::ToUtf8(Live()));
    ras::BsbUpdateFullChart(m_monitor, Patch("900_00_11_92_CHT_BSB.ptc"), nullptr, m_store);
    const std::vector<std::wstring> failed{L"BSB full chart replacement failed: B900_A - no KAP patch file"};
    EXPECT_EQ(m_monitor.logs[0].lines, failed);
    EXPECT_EQ(m_monitor.logs[1].lines, failed);
    EXPECT_EQ(rastest::ReadAllBytes(plat::text::ToUtf8(Live())), before);
    EXPECT_TRUE(fs::is_empty(WorkingFolder()));
}

TEST_F(BsbUpdateFullChart, FailuresLeaveTheInstalledChart)
{
    // A chart without a "bsb" entry: the container's file error.
    {
        rastest::CMinimalChart other(kFullChartKey, m_store.GetChartsFolder().AsString());
        ASSERT_TRUE(other.Create());
        // Read after the minimal chart has taken the place of the installed one, so it is that
        // container which must stay the same.
        const auto before = rastest::ReadAllBytes(plat::text::ToUtf8(Live()));
        EXPECT_THROW(ras::BsbUpdateFullChart(m_monitor, nullptr, Patch("900_01_11_92_CHT_KAP.ptc"), m_store),
                     plat::mfc::CFileException);
        EXPECT_EQ(rastest::ReadAllBytes(plat::text::ToUtf8(Live())), before);
    }
    // An image patch that vanished: the copy fails, the documentation file
    // stays in the working folder.
    {
        // The patch object is complete before its file is removed, so the failure comes from the
        // copy and not from reading the header.
        const auto patch = Patch("900_01_11_92_CHT_KAP.ptc");
        fs::remove(plat::text::ToUtf8(patch->GetPath()));
        const auto before = rastest::ReadAllBytes(plat::text::ToUtf8(Live()));
        const auto [problem, detail] = rastest::FailureOf(
            [&] { ras::BsbUpdateFullChart(m_monitor, Patch("900_00_11_92_CHT_BSB.ptc"), patch, m_store); });
        EXPECT_EQ(problem, L"File copying failed.");
        // Only the start is compared: source, arrow, target and line break. What follows is left
        // open.
        EXPECT_TRUE(detail.starts_with(patch->GetPath() + L"->" + m_store.GetWorkingFolder().Combine(L"900_1.kap") +
                                       L"\n"))
            << detail;
        EXPECT_EQ(rastest::ReadAllBytes(plat::text::ToUtf8(Live())), before);
        // Shows the order of the copies: the documentation file was already in place when the
        // image failed.
        EXPECT_TRUE(fs::exists(WorkingFolder() + "900.BSB"));
    }
    EXPECT_TRUE(m_monitor.logs[1].lines.empty());
}

} // namespace
