// The harbour cell US5HA24M installed by the importer with the cell model's
// builder at senctool's edge tolerance, then read back from the ".current" cell file the install wrote:
// its lights and associations read as GDAL reads the source file, with the
// same checks as on features made straight from the cell's records
// (Libraries/tests/s57/HarbourGdalChecks.h). Features are found by the
// object identifier GDAL lists (AGEN, FIDN, FIDS), each exactly once.
#include "InstallerTestSupport.h"
#include "SencTestSupport.h"

#include "senc/ModelCellBuilder.h"

#include <s57/model/Cell.h>
#include <s57/store/CellDirectory.h>
#include <s57/store/SencFolderName.h>

#include <gtest/gtest.h>

#include "../../Libraries/tests/s57/HarbourGdalChecks.h"

#include <filesystem>
#include <memory>
#include <string>

namespace installed_harbour_cell_test {

// An empty SENC into which the importer installs the harbour set with the
// model builder; the cell as read from its ".current" file.
class InstalledHarbourCell : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s57::UseModelCellBuilder();
        senc = new installertest::SScratchSenc("qv_installed_harbour");
        installertest::CRecordingMonitor monitor;
        ASSERT_EQ(installertest::ImportSet(senc->folder, senctest::kS57 / "noaa_US5HA24M", monitor), 1);
        const auto directory = s57::CCellDirectory::Open(senc->folder);
        ASSERT_EQ(directory->size(), 1u);
        const s57::SCellIdentifier id = directory->begin()->first;
        ASSERT_EQ(id.name, L"US5HA24M");
        cell = new s57::CCell;
        cell->ReadFile(s57::GetSencCurrentFileName(senc->folder, id).AsString());
    }
    static void TearDownTestSuite()
    {
        s57::SetCellBuilder(nullptr);
        delete cell;
        cell = nullptr;
        delete senc;
        senc = nullptr;
    }
    void SetUp() override { ASSERT_NE(cell, nullptr) << "the install failed"; }

    // The installed feature with the object identifier GDAL lists; a second
    // feature of that identifier fails the test.
    static const s57::CFeature* ByFoid(const s57test::OgrFields& gdal)
    {
        s57::SFoid foid;
        foid.agen = static_cast<uint16_t>(std::stoul(gdal.at("AGEN")));
        foid.fidn = static_cast<uint32_t>(std::stoul(gdal.at("FIDN")));
        foid.fids = static_cast<uint16_t>(std::stoul(gdal.at("FIDS")));
        const std::vector<s57::CFeature*> found = cell->FindFeatures(foid);
        EXPECT_LE(found.size(), 1u) << s57test::LongNameText(foid);
        return found.empty() ? nullptr : found.front();
    }

    static inline const std::filesystem::path kFixtures =
        std::filesystem::path(QV_TEST_SOURCE_DIR) / "../../Libraries/tests/s57/fixtures";
    static installertest::SScratchSenc* senc;
    static s57::CCell* cell;
};

installertest::SScratchSenc* InstalledHarbourCell::senc = nullptr;
s57::CCell* InstalledHarbourCell::cell = nullptr;

TEST_F(InstalledHarbourCell, LightsReadAsGdalReadsThem)
{
    int lights = 0;
    for (s57::CCell::CFeatureIterator it(*cell, false); it.Next();)
        lights += it.Current()->ObjectCode() == 75;
    EXPECT_EQ(lights, 18);
    s57test::ExpectHarbourLightsAsGdal(kFixtures, ByFoid);
}

TEST_F(InstalledHarbourCell, AssociationsHaveGdalsSlavesInOrder)
{
    s57test::ExpectHarbourAssociationsAsGdal(kFixtures, ByFoid);
}

} // namespace installed_harbour_cell_test
