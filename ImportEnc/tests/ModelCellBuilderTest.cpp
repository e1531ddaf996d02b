// The cell model's builder behind the cell updater: the harbour cell built
// from its base file gives the directory entry's values, writes a cell file
// that reads back with the same features, a catalyst, and a coverage file
// that keeps only the coverage area.
#include "SencTestSupport.h"

#include "senc/ModelCellBuilder.h"

#include <s57/Cell.h>
#include <s57/CellDirectory.h>
#include <s57/CellUpdateLogAndCheckSettings.h>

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
    const s57::SCellBuildInput input{image, monitor, cancel, settings, L"US5HA24M", 0.00003, true};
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
