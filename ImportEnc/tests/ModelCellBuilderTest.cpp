// The cell model's builder behind the cell updater: the harbour cell built
// from its base file gives the directory entry's values, writes a cell file
// that reads back with the same features, a catalyst, and a coverage file
// that keeps only the coverage area; through the cell updater, a cell
// updated file by file is rebuilt each time from the catalyst before.
#include "InstallerTestSupport.h"
#include "SencTestSupport.h"

#include "senc/ModelCellBuilder.h"

#include <s57/model/Cell.h>
#include <s57/model/CellCatalyst.h>
#include <s57/store/CellDirectory.h>
#include <s57/records/CellUpdateLogAndCheckSettings.h>

#include <geo/GeoArea_Cylindrical.h>
#include <qvx/ProgressMonitor.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

TEST(ModelCellBuilder, HarbourCellGivesEntryCellFileCatalystAndCoverage)
{
    std::ifstream in(senctest::kS57 / "noaa_US5HA24M/US5HA24M/US5HA24M.000", std::ios::binary);
    const std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), {});
    qvx::CProgressMonitor monitor;
    const std::atomic<uint8_t> cancel{0};
    const auto settings = s57::CCellUpdateLogAndCheckSettings::Defaults();
    const s57::SCellBuildInput input{image, monitor, cancel, settings, L"US5HA24M", s57::kDefaultEdgeTolerance, true};
    s57::CModelCellBuilder builder;
    const auto built = builder.Build(input, nullptr, {});
    ASSERT_TRUE(built);

    s57::CCellDirectoryEntry entry;
    built->FillEntry(entry);
    EXPECT_EQ(entry.edition, 8);
    EXPECT_EQ(entry.updateNumber, 0);
    EXPECT_EQ(entry.compilationScale, 15000u);
    EXPECT_EQ(entry.agency, 550);
    EXPECT_EQ(entry.wvsBandValue, 0);
    EXPECT_TRUE(entry.extent.Contains(pvc::CGeoPos(208800000, -1566800000))); // Lahaina roads
    EXPECT_TRUE(entry.extentWithLights.ContainsRect(entry.extent));
    EXPECT_EQ(entry.coverageOutlines.size(), 1u);

    const senctest::STempFolder temp("model_builder");
    const auto current = temp.path / "US5HA24M.current";
    const auto catalyst = temp.path / "US5HA24M.catalyst";
    const auto coverage = temp.path / "US5HA24M.coverage";
    built->WriteFile(file::CFileName(current.wstring()));
    built->WriteCatalyst(file::CFileName(catalyst.wstring()));
    built->ReduceToCoverage();
    built->WriteFile(file::CFileName(coverage.wstring()));
    EXPECT_GT(std::filesystem::file_size(catalyst), 0u);
    EXPECT_LT(std::filesystem::file_size(coverage), std::filesystem::file_size(current));

    s57::CCell full, reduced;
    full.ReadFile(current.wstring());
    reduced.ReadFile(coverage.wstring());
    EXPECT_EQ(full.GetDiscreteFeatures().size() + full.GetSlaveFeatures().size(), 646u); // GDAL's count
    ASSERT_EQ(reduced.GetDiscreteFeatures().size(), 1u);
    EXPECT_TRUE(reduced.GetDiscreteFeatures()[0]->IsCoverage());
}

// US4MD81M installed as its base, then .001 to .003 one file per run, as the
// single-file job does: every run after the first builds with the catalyst
// the run before wrote and the update it applied, which the catalyst takes
// (no "Failed to use" or "Ignored" line); the last cell has the features of
// the updated cell (SOUNDG 56 and WRECKS 111, as GDAL reads it) and its
// catalyst is made for update 3.
TEST(ModelCellBuilder, CellUpdatedFileByFileIsRebuiltFromItsCatalyst)
{
    s57::SetCellBuilder(std::make_shared<s57::CModelCellBuilder>());
    struct SReset {
        ~SReset() { s57::SetCellBuilder(nullptr); }
    } reset;
    installertest::SScratchSenc senc("qv_model_builder_updates");
    const s57::SCellIdentifier id(L"US4MD81M", 0x0104);
    const auto folder = senctest::kS57 / "noaa_US4MD81M" / "US4MD81M";
    installertest::CRecordingMonitor monitor;
    const auto settings = s57::CCellUpdateLogAndCheckSettings::Defaults();
    for (int update = 0; update <= 3; ++update) {
        const auto updater = s57::CCellUpdater::LoadCell(senc.folder, id, monitor, settings, s57::kDefaultEdgeTolerance);
        s57::SUpdateRequest request;
        request.fileUpdate = update;
        request.file = folder / ("US4MD81M.00" + std::to_string(update));
        request.folder = folder;
        updater->ApplyUpdates(request);
        uint8_t outcome[4] = {0, 0, 0, 0};
        const std::atomic<uint8_t> cancel{0};
        updater->PersistCell(outcome, cancel);
        EXPECT_EQ(outcome[0], 1) << update;
    }
    for (const auto& [bits, text] : monitor.lines) {
        EXPECT_EQ(text.find(L"Failed to use catalyst file"), std::wstring::npos) << plat::text::ToUtf8(text);
        EXPECT_EQ(text.find(L"Ignored catalyst file"), std::wstring::npos) << plat::text::ToUtf8(text);
    }
    s57::CCell cell;
    cell.ReadFile(installertest::CellFile(senc.folder, id, L".current").wstring());
    EXPECT_EQ(cell.GetUpdateNumber(), 3);
    std::map<uint32_t, int> counts;
    for (s57::CCell::CFeatureIterator it(cell, false); it.Next();)
        ++counts[it.Current()->ObjectCode()];
    EXPECT_EQ(counts[129], 56);
    EXPECT_EQ(counts[159], 111);
    std::ifstream in(installertest::CellFile(senc.folder, id, L".catalyst"), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_TRUE(s57::CCellCatalyst(bytes.data(), bytes.size()).Matches(31, 3));
}
