// The installation page's run without windows, driven as the page drives
// it (rasui::CWorkPageRun with the page's windows as a record): the groups
// installed, then the store's chart directory rebuilt and saved, also when
// nothing was installed and not when the run itself fails; the pause
// option's question after a failed chart; a second run on the same store.
#include "ChartReadBack.h"
#include "GeoTiffTestSupport.h"
#include "geotiff/GeoTiffPanel.h"
#include "geotiff/GeoTiffWizard.h"

#include <env/Exception.h>
#include <mfcx/PropSheetState.h>
#include <plat/Text.h>
#include <ras/ChartDirectory.h>
#include <ras/RencFolderName.h>
#include <ras/RencMetaData.h>
#include <rasui/WorkPageRun.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace install_run_test {

namespace fs = std::filesystem;

const fs::path kImages = fs::path(QV_SHARED_DATA) / "geotiff" / "rasterio";

std::wstring Wide(const fs::path& p) { return plat::text::FromUtf8(p.string()); }

// The page's windows: what the run asked of them.
class CPageWindows : public rasui::CWorkPageRun::CWindows {
public:
    std::vector<uint32_t> buttons;
    int problemsShown = 0;
    void SetLogViewTabStops(const std::vector<int>&) override {}
    void PostWizardButtons(uint32_t flags) override { buttons.push_back(flags); }
    void EnableCloseCommands(bool) override {}
    void SetCancelText(const std::wstring&) override {}
    void SetBottomLine(const std::wstring&) override {}
    void EnableCancelButton(bool) override {}
    void PostSheetClose() override {}
    int ShowProblem(bool ask, const env::CExceptionBase&, const env::CContextTrail&) override
    {
        ++problemsShown;
        return ask ? rasui::CWorkPageRun::kIdYes : 1;
    }
};

// The page as the monitor: its question after a problem is the run's; the
// test sees what the run log held when it was asked.
class CPageMonitor : public geotiff_test::CQuietMonitor {
public:
    rasui::CWorkPageRun* run = nullptr;
    std::vector<std::vector<std::wstring>> logWhenAsked;
    bool AskCancelRemaining(bool more, const env::CExceptionBase& e, const env::CContextTrail& trail) override
    {
        logWhenAsked.push_back(logs[1].lines);
        return run->AskAttemptRemaining(more, e, trail);
    }
};

class InstallRun : public geotiff_test::CGdalSuite {
protected:
    void SetUp() override
    {
        MakeFolder("qv_install_run", "images");
        store = ras::CRencFolderName(file::CFolderName(Wide(folder / "store")));
        store.Create();
        monitor.run = &pageRun;
    }
    // A link to an image under another name: a chart of that title.
    ras::CGeoTiffPanel Linked(const fs::path& image, const std::string& name)
    {
        if (!fs::exists(folder / "images" / name))
            fs::create_symlink(image, folder / "images" / name);
        return ras::GetGeoTiffPanel(Wide(folder / "images" / name));
    }
    rasui::CGeoTiffWizardState State(const rasui::GeoTiffImageGroups& groups, bool pause = false)
    {
        rasui::CGeoTiffWizardState state(store.RootFolder().AsString());
        state.SetImageGroups(groups);
        state.SetMaximumDpi(200);
        state.SetPauseOnError(pause);
        return state;
    }
    void RunPage(const rasui::CGeoTiffWizardState& state)
    {
        pageRun.Run([&] { rasui::RunGeoTiffInstallation(monitor, state); });
    }
    std::vector<std::wstring> Directory() const
    {
        std::vector<std::wstring> charts;
        try {
            const ras::CChartDirectory directory(store);
            for (const auto& [number, chart] : directory.Charts())
                charts.push_back(number);
        } catch (const env::CExceptionBase& e) {
            ADD_FAILURE() << "the directory cannot be read: " << plat::text::ToUtf8(e.GetProblem());
        }
        return charts;
    }
    fs::path DirectoryFile() const { return plat::text::ToUtf8(store.GetDirectoryFile().AsString()); }
    size_t Count(const std::wstring& line) const
    {
        return size_t(std::count(monitor.logs[1].lines.begin(), monitor.logs[1].lines.end(), line));
    }

    ras::CRencFolderName store;
    CPageWindows windows;
    CPageMonitor monitor;
    rasui::CWorkPageRun pageRun{monitor, windows};
};

TEST_F(InstallRun, TheGroupsAreInstalledAndTheDirectoryRebuiltAfterEveryRunThatEnds)
{
    RunPage(State({{Linked(kImages / "RGB.byte.tif", "A2.tif")}, {Linked(kImages / "RGB.byte.tif", "B7.tif")}}));
    EXPECT_EQ(windows.buttons, std::vector<uint32_t>{0}) << "no Back-only after a run that ended";
    EXPECT_EQ(Directory(), (std::vector<std::wstring>{L"A2", L"B7"}));
    EXPECT_EQ(Count(L"GeoTIFF installed: A2"), 1u);

    // Back, another selection, Next: the same store, the same logs; the
    // directory again, also when nothing new was installed.
    fs::remove(DirectoryFile());
    RunPage(State({}));
    EXPECT_TRUE(fs::exists(DirectoryFile()));
    EXPECT_EQ(Directory(), (std::vector<std::wstring>{L"A2", L"B7"}));
    RunPage(State({{Linked(kImages / "RGB.byte.tif", "C1.tif")}}));
    EXPECT_EQ(Directory(), (std::vector<std::wstring>{L"A2", L"B7", L"C1"}));
    EXPECT_EQ(Count(L"GeoTIFF installed: A2"), 1u);
    EXPECT_EQ(Count(L"GeoTIFF installed: C1"), 1u) << "the run log goes on";
    EXPECT_TRUE(monitor.problems.empty());
}

TEST_F(InstallRun, AStoreItMayNotWriteLeavesBackOnlyTheFailureLoggedAndTheDirectoryAsItWas)
{
    ras::CRencMetaData(store.GetMetaDataFile().AsString()).SetInt(L"ReadOnly", 1);
    RunPage(State({{Linked(kImages / "RGB.byte.tif", "A2.tif")}}));
    EXPECT_EQ(windows.buttons, (std::vector<uint32_t>{0, mfcx::kWizardBack}));
    ASSERT_EQ(monitor.problems.size(), 1u);
    EXPECT_FALSE(fs::exists(DirectoryFile())) << "not rebuilt after a failed run";
    ras::CRencMetaData(store.GetMetaDataFile().AsString()).SetInt(L"ReadOnly", 0);
}

TEST_F(InstallRun, WithPauseOnErrorTheRunWaitsForTheAnswerAfterAFailingChart)
{
    // byte.tif is too small to be a chart.
    const rasui::GeoTiffImageGroups groups{{ras::GetGeoTiffPanel(Wide(kImages / "byte.tif"))},
                                           {Linked(kImages / "RGB.byte.tif", "A2.tif")}};
    RunPage(State(groups, true));
    ASSERT_EQ(monitor.logWhenAsked.size(), 1u) << "asked once, after the failed chart";
    const auto& before = monitor.logWhenAsked[0];
    EXPECT_NE(std::find(before.begin(), before.end(), L"Failed to create geographical to pixel conversion"),
              before.end())
        << "the failure reported first";
    EXPECT_EQ(std::find(before.begin(), before.end(), L"GeoTIFF installed: A2"), before.end())
        << "the next chart waits for the answer";
    EXPECT_EQ(Count(L"GeoTIFF installed: A2"), 1u) << "Yes goes on";
    EXPECT_EQ(Directory(), std::vector<std::wstring>{L"A2"});

    // Without the option the next chart follows at once.
    monitor.logWhenAsked.clear();
    RunPage(State(groups, false));
    EXPECT_TRUE(monitor.logWhenAsked.empty());
    EXPECT_EQ(Count(L"GeoTIFF chart installation failed: BYTE"), 2u);
    EXPECT_EQ(Count(L"GeoTIFF installed: A2"), 2u);
}

} // namespace install_run_test
