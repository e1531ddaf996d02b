// The installer with the cell model's builder on the sample exchange sets:
// every installed cell file holds, class by class, the features GDAL's S-57
// driver reads from the same files (ogrinfo's counts in
// ../shared/data/README.md were taken with that driver).
#include "InstallerTestSupport.h"

#include "senc/CellMap.h"
#include "senc/ImportExchangeSet.h"
#include "senc/ModelCellBuilder.h"

#include <s57/model/Cell.h>
#include <s57/store/CellDirectory.h>

#include <gtest/gtest.h>

#include "CellLoadTestSupport.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using installertest::CRecordingMonitor;
using installertest::ImportSet;
using s57::SCellIdentifier;

constexpr uint32_t kRealSoundg = 129, kRealWrecks = 159, kRealRivers = 114;

// The model's builder for the test's lifetime.
struct SModelBuilderScope {
    SModelBuilderScope() { s57::UseModelCellBuilder(); }
    ~SModelBuilderScope() { s57::SetCellBuilder(nullptr); }
};

std::map<uint32_t, int> InstalledCountByClass(const file::CFolderName& senc, const SCellIdentifier& id)
{
    s57::CCell cell;
    cell.ReadFile(installertest::CellFile(senc, id, L".current").wstring());
    return s57test::CountByClass(cell);
}

size_t CountLines(const CRecordingMonitor& monitor, int destination, const std::wstring& prefix)
{
    size_t n = 0;
    for (const std::wstring& text : monitor.Texts(destination))
        n += text.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

} // namespace

TEST(InstallRealCells, SampleSetsInstallWithGdalsCountsAndASecondRunFindsThemUpToDate)
{
    SModelBuilderScope builder;
    struct SSet {
        const char* folder;
        size_t cells;
        bool updates;
    };
    const SSet sets[] = {{"ecdis_chart1", 14, false}, {"noaa_US5HA24M", 1, false}, {"iho_s58/AA500006", 1, true}};
    for (const SSet& s : sets) {
        SCOPED_TRACE(s.folder);
        installertest::SScratchSenc senc("qv_install_real");
        const fs::path set = senctest::kS57 / s.folder;
        CRecordingMonitor monitor;
        ASSERT_EQ(ImportSet(senc.folder, set, monitor), 1);
        EXPECT_EQ(CountLines(monitor, 0, L"Installed "), s.cells);
        const auto directory = s57::CCellDirectory::Open(senc.folder);
        ASSERT_EQ(directory->size(), s.cells);
        EXPECT_TRUE(directory->GetUnreadable().empty());
        for (const auto& [id, entry] : *directory) {
            SCOPED_TRACE(testing::Message() << plat::text::ToUtf8(id.name));
            fs::path base;
            for (const auto& file : fs::recursive_directory_iterator(set))
                if (file.path().filename() == id.name + L".000")
                    base = file.path();
            ASSERT_FALSE(base.empty());
            const std::map<uint32_t, int> installed = InstalledCountByClass(senc.folder, id);
            EXPECT_EQ(installed, s57test::GdalCountByClass(base, s.updates));
            if (id.name == L"AA500006") {
                EXPECT_EQ(installed.count(kRealSoundg) ? installed.at(kRealSoundg) : 0, 27);
                EXPECT_EQ(installed.count(kRealRivers), 0u);
                EXPECT_EQ(entry->updateNumber, 2);
            }
            EXPECT_FALSE(entry->extent.IsEmpty());
            EXPECT_FALSE(entry->lastChangeDate.IsNull());
        }

        CRecordingMonitor again;
        ASSERT_EQ(ImportSet(senc.folder, set, again), 1);
        // A set of one cell counts it in the singular.
        const std::wstring upToDate = s.cells == 1 ? L"1 cell" : std::to_wstring(s.cells) + L" cells";
        EXPECT_TRUE(again.Has(0, L"0 new cells, 0 cells updated, " + upToDate +
                                     L" already up to date, 0 cells withdrawn, 0 cells failed"));
    }
}

// senctool cellfile's path: each file of US4MD81M in turn through the
// single-file updater; then the same cell through its catalogue in one run.
TEST(InstallRealCells, SingleFilesOfUs4md81mThenItsCatalogue)
{
    SModelBuilderScope builder;
    installertest::SScratchSenc senc("qv_install_real_us4");
    const fs::path cellFolder = senctest::kS57 / "noaa_US4MD81M" / "US4MD81M";
    const SCellIdentifier id(L"US4MD81M", 0x0104);
    qvx::CProgressMonitor monitor;
    const auto settings = s57::CCellUpdateLogAndCheckSettings::Defaults();
    for (int n = 0; n <= 3; ++n) {
        SCOPED_TRACE(n);
        s57::SUpdateRequest request;
        request.fileUpdate = n;
        request.file = cellFolder / ("US4MD81M.00" + std::to_string(n));
        request.folder = cellFolder;
        const auto updater = s57::CCellUpdater::LoadCell(senc.folder, id, monitor, settings, installertest::kImportTolerance);
        updater->ApplyUpdates(request);
        uint8_t outcome[4] = {0, 0, 0, 0};
        const std::atomic<uint8_t> cancel{0};
        updater->PersistCell(outcome, cancel);
        EXPECT_EQ(outcome[0], 1);
        EXPECT_EQ(outcome[3], n == 0 ? 1 : 0);
    }
    const std::map<uint32_t, int> installed = InstalledCountByClass(senc.folder, id);
    EXPECT_EQ(installed.at(kRealSoundg), 56);
    EXPECT_EQ(installed.at(kRealWrecks), 111);
    EXPECT_EQ(installed, s57test::GdalCountByClass(cellFolder / "US4MD81M.000", true));
    const auto entry = s57::CCellDirectoryEntry::ReadEntryFile(s57::GetSencEntryFileName(senc.folder, id));
    EXPECT_EQ(entry.edition, 31);
    EXPECT_EQ(entry.updateNumber, 3);
    EXPECT_EQ(entry.issueDate, pvc::CDateTime::FromUtcFields(2025, 9, 23, 12, 0, 0)); // dates of the data set read at noon
    s57::CCell previous;
    previous.ReadFile(installertest::CellFile(senc.folder, id, L".previous").wstring());
    EXPECT_EQ(previous.GetUpdateNumber(), 2);

    // The whole cell through its catalogue in one run is built without a
    // catalyst; the single-file runs above reused theirs (whose rings may
    // start at another vertex), so the files are compared once the cell is
    // regenerated from its merged base alone, with the same features.
    installertest::SScratchSenc other("qv_install_real_us4_catalogue");
    const fs::path set = other.temp.path / "set";
    installertest::CopyUs4WithCatalogue(set);
    CRecordingMonitor catalogueRun;
    ASSERT_EQ(ImportSet(other.folder, set, catalogueRun), 1);
    EXPECT_EQ(InstalledCountByClass(other.folder, id), installed);
    fs::remove(installertest::CellFile(senc.folder, id, L".current"));
    fs::remove(installertest::CellFile(senc.folder, id, L".catalyst"));
    CRecordingMonitor regenerating;
    {
        const auto updater = s57::CCellUpdater::LoadCell(senc.folder, id, regenerating, settings, installertest::kImportTolerance);
        uint8_t outcome[4] = {0, 0, 0, 0};
        const std::atomic<uint8_t> cancel{0};
        updater->PersistCell(outcome, cancel);
        EXPECT_EQ(outcome[0], 1);
    }
    EXPECT_TRUE(regenerating.Has(0, L"Regenerating the cell file"));
    EXPECT_EQ(s57test::ReadBytes(installertest::CellFile(other.folder, id, L".current")),
              s57test::ReadBytes(installertest::CellFile(senc.folder, id, L".current")));
}
