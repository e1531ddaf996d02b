// The update run against the update service's mock, on the sample cells:
// a SENC holding ecdis_chart1 is brought up to date from a NOAA catalogue
// offering US5HA24M 8/0 and US4MD81M 31/0-31/2 and suppressing one of its
// cells; the service then offers 31/3, then nothing new. Also: suppressed
// names that are no cell names, a reconciliation that fails, a cancel
// during the downloads, and the access token kept out of every line. The
// Manager's job runs the same run on its worker thread and reports it as
// events.
#include "ComJobTestSupport.h"
#include "InstallerTestSupport.h"
#include "MockService.h"
#include "S63SetSupport.h"
#include "UpdateServiceTestSupport.h"

#include "com/NydraDownloader.h"

#include "senc/ChartUpdateRun.h"
#include "senc/ExchangeSetSource.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <nydrac/Catalog.h>
#include <s57/store/CellDirectory.h>
#include <s57/store/SencFolderName.h>

#include <plat/Text.h>
#include <qvx/ProfilePrivate.h>
#include <qvx/Zipper.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using installertest::SScratchSenc;
using nydractest::ReadBytes;

using updatetest::kOffered;
using updatetest::kRunAvcsId;
using updatetest::kRunNoaaId;
using updatetest::kRunToken;
using updatetest::SRunCell;

// The update run's monitor, also keeping the problems' contexts.
class CRunMonitor : public updatetest::CUpdateRunMonitor {
public:
    // The context of every problem handed to the monitor, with its values
    // (the lines show only the descriptions).
    void LogProblem(const env::CExceptionBase& e, const env::CContextTrail& trail) override
    {
        installertest::CRecordingMonitor::LogProblem(e, trail);
        for (const env::CContextTrailEntry& entry : trail)
            problemContext += env::FormatContextEntry(entry) + L"\n";
    }
    std::wstring problemContext;
    size_t CountStartingWith(int destination, const std::wstring& prefix) const
    {
        const auto texts = Texts(destination);
        return static_cast<size_t>(std::count_if(texts.begin(), texts.end(), [&](const std::wstring& t) {
            return t.rfind(prefix, 0) == 0;
        }));
    }
};

class ChartUpdateRun : public updatetest::CNoaaServiceTest {
protected:
    int Run(const SScratchSenc& senc, CRunMonitor& monitor, s57::SChartUpdateOptions options = {})
    {
        options.sencFolder = senc.folder;
        options.baseUrl = m_mock.Base();
        const int outcome = s57::RunChartUpdate(options, monitor);
        m_lines += monitor.All();
        return outcome;
    }

    static fs::path Nydra(const SScratchSenc& senc) { return fs::path(senc.folder.AsString()) / "NYDRA"; }
    static bool LockIsFree(const SScratchSenc& senc)
    {
        try {
            s57::CSencLockFile probe(s57::CSencFolderName(senc.folder).GetMarkerFile().AsString(), false);
            return true;
        } catch (const env::CExceptionBase&) {
            return false;
        }
    }
    static std::vector<std::wstring> DirectoryNames(const SScratchSenc& senc)
    {
        std::vector<std::wstring> names;
        const auto directory = s57::CCellDirectory::Open(senc.folder);
        for (const auto& [id, entry] : *directory)
            names.push_back(id.name);
        return names;
    }
    static std::string RunLogText(const SScratchSenc& senc)
    {
        std::string text;
        std::error_code ec;
        for (const auto& item :
             fs::directory_iterator(s57::CSencFolderName(senc.folder).GetLogFolder().AsString(), ec))
            text += installertest::ReadInstalledText(item.path());
        return text;
    }
    static size_t ZipsIn(const fs::path& folder)
    {
        size_t n = 0;
        std::error_code ec;
        for (const auto& item : fs::directory_iterator(folder, ec))
            n += item.path().extension() == ".zip";
        return n;
    }
    static size_t CountOf(const std::string& text, const std::string& part)
    {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }
    // Every line any run of the test showed, for the token check.
    std::wstring m_lines;
};

TEST_F(ChartUpdateRun, BringsTheSencUpToDateThenFetchesOnlyTheNewUpdateThenNothing)
{
    installertest::SFakeBuilderScope fake;
    SScratchSenc senc("qv_update_run");
    installertest::CRecordingMonitor setup;
    ASSERT_EQ(installertest::ImportSet(senc.folder, senctest::kS57 / "ecdis_chart1", setup), 1);
    const fs::path suppressed(s57::GetSencCellFolder(senc.folder, s57::SCellIdentifier::FromName(L"AA5C1WOO", 1))
                                  .GetWithoutBackslash());
    ASSERT_TRUE(fs::is_directory(suppressed));
    ServeCatalogue(kOffered, "2025-09-23T14:30:05", false);
    ServeSampleCharts();

    // First run: the catalogue, four charts, their install, the suppressed cell gone.
    CRunMonitor first;
    EXPECT_EQ(Run(senc, first), s57::kOutcomeSucceeded) << first.All();
    const auto shown = first.Texts(0);
    const auto at = [&](const std::wstring& text) { return std::find(shown.begin(), shown.end(), text); };
    ASSERT_NE(at(L"Preparing to install charts (Step 1 of 2)"), shown.end()) << first.All();
    EXPECT_EQ(at(L"Preparing to install charts (Step 1 of 2)"), shown.begin());
    EXPECT_LT(at(L"NOAA catalogue downloaded"), at(L"Downloaded US4MD81M"));
    EXPECT_LT(at(L"Downloaded US5HA24M"), at(L"Installing charts (Step 2 of 2)"));
    EXPECT_LT(at(L"Installing charts (Step 2 of 2)"), at(L"Deleted cell AA5C1WOO"));
    EXPECT_EQ(first.CountStartingWith(0, L"Installed "), 2u);
    EXPECT_TRUE(first.Has(1, L"Deleted cell AA5C1WOO"));
    EXPECT_FALSE(first.Has(0, L"Import operation cancelled"));
    EXPECT_EQ(CountOf(m_mock.Requests(), "/svc/Data/Download/"), 4u);
    EXPECT_TRUE(fs::exists(Nydra(senc) / "Catalogs" / (kRunNoaaId + ".xml")));
    EXPECT_TRUE(fs::exists(fs::path(senc.folder.AsString()) / "directory" / (kRunNoaaId + ".directory")));
    EXPECT_FALSE(fs::exists(suppressed));
    auto names = DirectoryNames(senc);
    EXPECT_EQ(std::count(names.begin(), names.end(), L"AA5C1WOO"), 0);
    EXPECT_EQ(names.size(), 15u) << "13 sample cells left and the two downloaded";
    EXPECT_EQ(ZipsIn(Nydra(senc) / "Working"), 0u) << "the unpacked zips are deleted";
    EXPECT_TRUE(LockIsFree(senc));
    EXPECT_NE(RunLogText(senc).find("Deleted cell AA5C1WOO"), std::string::npos);

    // The service then offers 31/3: only that file comes.
    std::vector<SRunCell> newer = kOffered;
    newer[1].versions.push_back({31, 3});
    ServeCatalogue(newer, "2025-10-01T08:00:00", false);
    const size_t before = m_mock.Requests().size();
    CRunMonitor second;
    EXPECT_EQ(Run(senc, second), s57::kOutcomeSucceeded) << second.All();
    const std::string later = m_mock.Requests().substr(before);
    EXPECT_EQ(CountOf(later, "/svc/Data/Download/"), 1u) << later;
    EXPECT_NE(later.find("/US4MD81M/31/3/0"), std::string::npos);
    EXPECT_EQ(second.CountStartingWith(0, L"Installed "), 1u) << second.All();
    const std::string approach = installertest::ReadInstalledText(
        installertest::CellFile(senc.folder, s57::SCellIdentifier::FromName(L"US4MD81M", 1), L".current"));
    EXPECT_EQ(approach.substr(0, 14), "EDTN 31 UPDN 3") << approach;
    EXPECT_NE(approach.find(" SOUNDG 56 WRECKS 111"), std::string::npos) << approach;

    // Nothing new: the catalogue is unchanged (304), nothing downloads, and
    // the catalogue's directory in the SENC, built from it before, is not
    // built again.
    ServeCatalogue(newer, "2025-10-01T08:00:00", true);
    const fs::path catalogueDirectory = fs::path(senc.folder.AsString()) / "directory" / (kRunNoaaId + ".directory");
    const auto built = fs::last_write_time(catalogueDirectory);
    EXPECT_TRUE(second.Has(0, L"charts catalogue saved")) << second.All();
    const size_t beforeThird = m_mock.Requests().size();
    CRunMonitor third;
    EXPECT_EQ(Run(senc, third), s57::kOutcomeSucceeded) << third.All();
    EXPECT_TRUE(third.Has(0, L"No downloads required"));
    EXPECT_TRUE(third.Has(0, L"NOAA catalogue up to date")) << third.All();
    EXPECT_FALSE(third.Has(0, L"charts catalogue saved")) << third.All();
    EXPECT_EQ(fs::last_write_time(catalogueDirectory), built);
    EXPECT_EQ(CountOf(m_mock.Requests().substr(beforeThird), "/svc/Data/Download/"), 0u);
    EXPECT_TRUE(LockIsFree(senc));
    // Unchanged, but what was built from it is gone: built again.
    fs::remove(catalogueDirectory);
    CRunMonitor fourth;
    EXPECT_EQ(Run(senc, fourth), s57::kOutcomeSucceeded) << fourth.All();
    EXPECT_TRUE(fourth.Has(0, L"charts catalogue saved")) << fourth.All();
    EXPECT_TRUE(fs::exists(catalogueDirectory));

    // The token went into the requests' Authorization lines, and nowhere else.
    EXPECT_EQ(CountOf(m_mock.Requests(), "Authorization: NYDRA-token SECRET-TOKEN-5F1C"), 5u);
    EXPECT_EQ(m_lines.find(kRunToken), std::wstring::npos);
    EXPECT_EQ(RunLogText(senc).find("SECRET-TOKEN"), std::string::npos);
}

TEST_F(ChartUpdateRun, SuppressedNamesThatAreNoCellNamesNeverLeaveTheCellsFolder)
{
    installertest::SFakeBuilderScope fake;
    SScratchSenc senc("qv_update_run_names");
    // A canary beside the SENC, where "../../X" would lead from a cell folder.
    const fs::path canary = senc.temp.path / "X";
    fs::create_directories(canary);
    std::ofstream(canary / "keep.txt") << "canary";
    fs::create_directories(fs::path(senc.folder.AsString()) / "cells" / "A");
    std::ofstream(fs::path(senc.folder.AsString()) / "cells" / "A" / "B") << "not a cell";
    ServeCatalogue({{"../../X", {{1, 0}}, true}, {"..\\..\\X", {{1, 0}}, true}, {"A/B", {{1, 0}}, true}},
                   "2025-09-23T14:30:05", false);

    CRunMonitor monitor;
    EXPECT_EQ(Run(senc, monitor), s57::kOutcomeSucceeded) << monitor.All();
    for (const wchar_t* name : {L"../../X", L"..\\..\\X", L"A/B"}) {
        EXPECT_TRUE(monitor.Has(0, std::wstring(L"Invalid cell name ") + name)) << monitor.All();
        EXPECT_TRUE(monitor.Has(1, std::wstring(L"Invalid cell name ") + name));
    }
    EXPECT_TRUE(monitor.Has(0, L"No downloads required"));
    EXPECT_EQ(monitor.CountStartingWith(0, L"Deleted cell "), 0u);
    EXPECT_EQ(ReadBytes(canary / "keep.txt"), "canary");
    EXPECT_TRUE(fs::exists(fs::path(senc.folder.AsString()) / "cells" / "A" / "B"));
    EXPECT_TRUE(fs::exists(fs::path(senc.folder.AsString()) / "directory" / "quarvane.directory"))
        << "the directory is rebuilt even when nothing was deleted";
    EXPECT_TRUE(LockIsFree(senc));
}

TEST_F(ChartUpdateRun, AFailedReconciliationEndsFailedAndACancelledDownloadCancelledWithTheLockReleased)
{
    installertest::SFakeBuilderScope fake;
    {
        // A new cell without a base: nothing downloads, and the run failed
        // (it was not cancelled).
        SScratchSenc senc("qv_update_run_nobase");
        ServeCatalogue({{"US5HA24M", {{8, 1}}}, {"AA5C1WOO", {{1, 0}}, true}}, "2025-09-23T14:30:05", false);
        CRunMonitor monitor;
        EXPECT_EQ(Run(senc, monitor), s57::kOutcomeFailed);
        const std::wstring all = monitor.All();
        const size_t problem = all.find(L"Did not find base cell - found no base");
        ASSERT_NE(problem, std::wstring::npos) << all;
        EXPECT_LT(problem, all.find(L"Import operation failed"));
        EXPECT_TRUE(monitor.Has(0, L"Import operation failed"));
        EXPECT_TRUE(monitor.Has(1, L"Import operation failed"));
        EXPECT_FALSE(monitor.Has(0, L"Import operation cancelled"));
        EXPECT_EQ(CountOf(m_mock.Requests(), "/svc/Data/Download/"), 0u);
        EXPECT_TRUE(LockIsFree(senc));
        EXPECT_TRUE(fs::exists(fs::path(senc.folder.AsString()) / "directory" / "quarvane.directory"))
            << "the suppressed cells are still dealt with and the directory rebuilt";
    }
    {
        // A cancel once the first cell has come: the downloaded zips stay
        // for the next run, which clears the old transmittals away.
        SScratchSenc senc("qv_update_run_cancel");
        ServeCatalogue(kOffered, "2025-09-23T14:30:05", false);
        ServeSampleCharts();
        CRunMonitor cancelled;
        cancelled.cancelAt = L"Downloaded US4MD81M";
        EXPECT_EQ(Run(senc, cancelled), s57::kOutcomeCancelled) << cancelled.All();
        EXPECT_TRUE(cancelled.Has(0, L"Import operation cancelled"));
        EXPECT_FALSE(cancelled.Has(0, L"Installing charts (Step 2 of 2)"));
        EXPECT_TRUE(LockIsFree(senc));
        EXPECT_EQ(ZipsIn(Nydra(senc) / "Working"), 3u) << "the US4MD81M zips are kept";
        fs::create_directories(Nydra(senc) / "Transmittals" / "quarvane_old");

        CRunMonitor next;
        EXPECT_EQ(Run(senc, next), s57::kOutcomeSucceeded) << next.All();
        EXPECT_EQ(next.CountStartingWith(0, L"Installed "), 2u);
        EXPECT_FALSE(fs::exists(Nydra(senc) / "Transmittals" / "quarvane_old"));
        EXPECT_EQ(ZipsIn(Nydra(senc) / "Working"), 0u);
    }
    EXPECT_EQ(m_lines.find(kRunToken), std::wstring::npos);
}

// Each answer that is no sound chart zip fails its run and is never counted
// as downloaded: the next run, against the good answer, fetches the chart
// again and installs it.
TEST_F(ChartUpdateRun, ABadChartAnswerIsFetchedAgainAndInstalledByTheNextRun)
{
    installertest::SFakeBuilderScope fake;
    const std::string cell = ReadBytes(updatetest::kRunUs5 / "US5HA24M.000");
    const std::string good = updatetest::RunZipOf(L"US5HA24M.000", cell);
    const std::string corrupt = nydractest::CorruptedZip(good);
    const struct {
        const char* shape;
        std::string body;
        std::string extra;
    } rows[] = {
        {"truncated", good.substr(0, good.size() / 2), ""},
        {"corrupt", corrupt, ""},
        {"an HTML page", "<html><body>Down for maintenance</body></html>", ""},
        {"a ../ member", updatetest::RunZipOf(L"../US5HA24M.000", cell), ""},
        {"an absolute member", updatetest::RunZipOf(L"/tmp/US5HA24M.000", cell), ""},
        {"a backslash member", updatetest::RunZipOf(L"..\\US5HA24M.000", cell), ""},
        {"a sub/../.. member", updatetest::RunZipOf(L"sub/../../US5HA24M.000", cell), ""},
        // The catalogue lists the file at 1 byte.
        {"far beyond its size", "", ", \"filler\": 25165824, \"no_length\": true"},
    };
    const std::string path = "/svc/Data/Download/" + kRunNoaaId + "/US5HA24M/8/0/1?APIVersion=1.0";
    for (const auto& r : rows) {
        SCOPED_TRACE(r.shape);
        SScratchSenc senc("qv_update_run_bad_chart");
        ServeCatalogue({{"US5HA24M", {{8, 0}}}}, "2025-09-23T14:30:05", false);
        m_mock.Route(path, 200, r.body, r.extra);
        CRunMonitor bad;
        EXPECT_EQ(Run(senc, bad), s57::kOutcomeFailed) << bad.All();
        EXPECT_FALSE(bad.Has(0, L"Downloaded US5HA24M")) << bad.All();
        EXPECT_EQ(ZipsIn(Nydra(senc) / "Working"), 0u);
        EXPECT_EQ(ZipsIn(Nydra(senc) / "Download"), 0u);
        EXPECT_TRUE(LockIsFree(senc));

        ServeChart("US5HA24M", 8, 0, updatetest::kRunUs5 / "US5HA24M.000");
        const size_t before = m_mock.Requests().size();
        CRunMonitor next;
        EXPECT_EQ(Run(senc, next), s57::kOutcomeSucceeded) << next.All();
        EXPECT_EQ(CountOf(m_mock.Requests().substr(before), "/US5HA24M/8/0/1"), 1u);
        EXPECT_TRUE(next.Has(0, L"Downloaded US5HA24M"));
        EXPECT_EQ(next.CountStartingWith(0, L"Installed US5HA24M"), 1u) << next.All();
        const auto names = DirectoryNames(senc);
        EXPECT_EQ(std::count(names.begin(), names.end(), L"US5HA24M"), 1);
        EXPECT_EQ(ZipsIn(Nydra(senc) / "Working"), 0u);
    }
    EXPECT_FALSE(fs::exists("/tmp/US5HA24M.000"));
}

// Sets or clears the file's immutable flag; false when the file system or
// the process may not.
bool SetImmutable(const fs::path& path, bool on)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
}

TEST_F(ChartUpdateRun, ATemporaryFileThatCannotBeDeletedIsReportedAndTheOthersAreDeleted)
{
    installertest::SFakeBuilderScope fake;
    SScratchSenc senc("qv_update_run_undeletable");
    ServeCatalogue(kOffered, "2025-09-23T14:30:05", false);
    ServeSampleCharts();
    const fs::path stuck = Nydra(senc) / "Working" / "US5HA24M_8_0B.zip";
    bool immutable = false;
    CRunMonitor monitor;
    monitor.onLine = [&](const std::wstring& text) {
        if (text == L"Installing charts (Step 2 of 2)")
            immutable = SetImmutable(stuck, true);
    };
    const int outcome = Run(senc, monitor);
    if (!immutable)
        GTEST_SKIP() << "this file system or process cannot make a file undeletable";
    SetImmutable(stuck, false);
    EXPECT_EQ(outcome, s57::kOutcomeSucceeded) << monitor.All();
    const std::wstring failed = L"Failed to remove temporary working file: " + stuck.wstring();
    const auto shown = monitor.Texts(0);
    const auto line = std::find(shown.begin(), shown.end(), failed);
    ASSERT_NE(line, shown.end()) << monitor.All();
    ASSERT_NE(line + 1, shown.end());
    EXPECT_EQ((line + 1)->rfind(L"Unable to delete " + stuck.wstring(), 0), 0u) << *(line + 1);
    EXPECT_TRUE(monitor.Has(1, failed));
    EXPECT_TRUE(fs::exists(stuck));
    EXPECT_EQ(ZipsIn(Nydra(senc) / "Working"), 1u) << "the other three zips are deleted";
    EXPECT_TRUE(LockIsFree(senc));
}

// An encrypted provider's chart: the signed and encrypted AA5C1AB1 with its
// signature file, its permit in the SENC's certificates and the HW_ID in
// the user's settings. Its data server is signed by the test's own scheme
// administrator, which the built-in key refuses; with the test's key the
// cell installs with its permit's expiry.
TEST_F(ChartUpdateRun, AnEncryptedProvidersChartIsAuthenticatedDecryptedAndInstalled)
{
    installertest::SFakeBuilderScope fake;
    const senctest::SS63Set set;
    SScratchSenc senc("qv_update_run_avcs");
    const fs::path certificates = fs::path(senc.folder.AsString()) / "certificates";
    fs::create_directories(certificates);
    fs::copy_file(set.folder.path / "PERMIT.TXT", certificates / "PERMIT.TXT");
    s63::CAuthenticationSettings::WriteHardwareIdSetting("12348");
    ServeCatalogue({{"AA5C1AB1", {{7, 0}}}}, "2025-09-23T14:30:05", false, kRunAvcsId);
    const std::string encrypted(set.encrypted.begin(), set.encrypted.end());
    ServeChartZip("AA5C1AB1", 7, 0,
                  {{L"AA5C1AB1.000", encrypted}, {L"AAEC1AB1.000", ReadBytes(set.encRoot / "AAEC1AB1.000")}},
                  kRunAvcsId);
    const s57::SCellIdentifier id(L"AA5C1AB1", 0x0105);
    s57::SChartUpdateOptions options;
    options.provider = s57::kProviderAvcs;

    // The built-in administrator key: the cell is refused and the run fails.
    CRunMonitor refused;
    EXPECT_EQ(Run(senc, refused, options), s57::kOutcomeFailed) << refused.All();
    EXPECT_NE(refused.All().find(L"Data server certificate is not signed by the scheme administrator"),
              std::wstring::npos)
        << refused.All();
    EXPECT_FALSE(s57::CCellDirectory::Open(senc.folder)->Find(id));
    EXPECT_TRUE(LockIsFree(senc));

    // The test's key: the transmittal is read as a downloaded encrypted one.
    options.adjustAuthentication = [&set](s63::CAuthenticationSettings& authentication) {
        authentication.SetSchemeAdministratorKey(set.administrator.publicKey);
    };
    CRunMonitor installed;
    EXPECT_EQ(Run(senc, installed, options), s57::kOutcomeSucceeded) << installed.All();
    EXPECT_TRUE(installed.Has(0, L"AVCS catalogue downloaded")) << installed.All();
    EXPECT_TRUE(installed.Has(0, L"Downloaded AA5C1AB1"));
    // The transmittal stays until the next run: an exchange set of the cell
    // and its signature file, read as a downloaded encrypted transmittal.
    std::vector<fs::path> transmittals;
    for (const auto& item : fs::directory_iterator(Nydra(senc) / "Transmittals"))
        transmittals.push_back(item.path());
    ASSERT_EQ(transmittals.size(), 1u);
    EXPECT_TRUE(installed.Has(0, L"Updating 1 cell from " + transmittals[0].wstring())) << installed.All();
    s57::CExchangeSetSource source = s57::CExchangeSetSource::ForDownloadedTransmittal(transmittals[0], true);
    EXPECT_EQ(source.GetKind(), 2);
    EXPECT_EQ(source.GetKindText(), L"Downloaded Transmittal");
    EXPECT_EQ(source.GetCells(), (std::vector<s57::SCellIdentifier>{id}));
    const auto& entries = source.ReadCatalogue();
    const auto kindOf = [&](const std::wstring& file) {
        const auto it = std::find_if(entries.begin(), entries.end(),
                                     [&](const s57::SCatalogueEntry& e) { return e.file == file; });
        return it == entries.end() ? s57::SCatalogueEntry::EClass::Other : it->recordClass;
    };
    EXPECT_EQ(kindOf(L"AA/AA5C1AB1/7/0/AA5C1AB1.000"), s57::SCatalogueEntry::EClass::CellFile);
    EXPECT_EQ(kindOf(L"AA/AA5C1AB1/7/0/AAEC1AB1.000"), s57::SCatalogueEntry::EClass::AsciiCellFile);
    EXPECT_EQ(installed.CountStartingWith(0, L"Installed AA5C1AB1"), 1u) << installed.All();
    const auto entry = s57::CCellDirectory::Open(senc.folder)->Find(id);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->edition, 7);
    EXPECT_EQ(entry->permitExpiry, pvc::CDateTime::FromUtcFields(2099, 12, 31, 0, 0, 0)) << "Permit To";
    EXPECT_EQ(ZipsIn(Nydra(senc) / "Working"), 0u);
    EXPECT_TRUE(LockIsFree(senc));
    const std::string log = RunLogText(senc);
    for (const char* secret : {"12348", "C1CB518E9C", "SECRET-TOKEN"}) {
        EXPECT_EQ(m_lines.find(plat::text::FromUtf8(secret)), std::wstring::npos) << secret;
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    }
}

TEST(ChartUpdateRunFolders, TransmittalFoldersAreNewEachTimeAndTheProvidersEncryptionIsKnown)
{
    senctest::STempFolder temp("qv_update_run_folders");
    const file::CFolderName parent((temp.path / "NYDRA" / "Transmittals").wstring());
    const file::CFolderName a = s57::CChartUpdateRun::MakeTransmittalFolder(parent);
    const file::CFolderName b = s57::CChartUpdateRun::MakeTransmittalFolder(parent);
    EXPECT_NE(a.AsString(), b.AsString());
    for (const file::CFolderName& folder : {a, b}) {
        EXPECT_TRUE(folder.IsEmptyFolder());
        EXPECT_EQ(fs::path(folder.GetWithoutBackslash()).filename().wstring().rfind(L"quarvane_", 0), 0u)
            << folder.AsString();
    }
    EXPECT_FALSE(s57::IsEncryptedProvider(s57::kProviderNoaa));
    EXPECT_TRUE(s57::IsEncryptedProvider(s57::kProviderPrimar));
    EXPECT_TRUE(s57::IsEncryptedProvider(s57::kProviderAvcs));
    EXPECT_EQ(s57::GetServiceRoot(file::CFolderName(L"/data/senc/")).AsString(), L"/data/senc/NYDRA/");

    // Storing or deleting before the catalogues are loaded is a fault of the caller.
    s57::SChartUpdateOptions options;
    options.sencFolder = file::CFolderName((temp.path / "senc").wstring());
    s57::CChartUpdateRun run(options, nullptr);
    qvx::CProgressMonitor quiet;
    for (const auto& step : std::vector<std::function<void()>>{[&] { run.StoreCatalogueInSenc(quiet); },
                                                               [&] { run.DeleteSuppressedCells(quiet); }}) {
        const senctest::SFailure failure = senctest::FailureOf(step);
        EXPECT_EQ(failure.problem, L"Catalogs not initialised");
        EXPECT_EQ(failure.detail, L"Software development error");
    }
}

// The Manager's job over the same run, its events recorded.
class NydraDownloader : public ChartUpdateRun {
protected:
    // Runs the job to its thread's end; whether the lock was free when
    // OnFinished came goes to lockFreeAtFinish. The client stops the job
    // before it starts (stopAt "*") or once a message of that text comes.
    std::shared_ptr<importenc::CNydraDownloader> RunJob(comjobtest::CRecordingSink& sink, const SScratchSenc& senc,
                                                        const std::wstring& stopAt, bool& lockFreeAtFinish,
                                                        int provider = s57::kProviderNoaa)
    {
        auto job = std::make_shared<importenc::CNydraDownloader>(std::vector<plat::com::IUnknown*>{sink.Get()},
                                                                 provider, senc.folder, m_mock.Base(),
                                                                 s57::kDefaultInstallTolerance);
        importenc::CNydraDownloader* client = job.get();
        sink.OnEvent([&senc, &lockFreeAtFinish, stopAt, client](const comjobtest::SEvent& event) {
            if (event.dispid == importenc::kDispidOnFinished)
                lockFreeAtFinish = LockIsFree(senc);
            if (event.dispid == importenc::kDispidOnMessage && event.text == stopAt)
                client->Stop();
        });
        if (stopAt == L"*")
            job->Stop();
        job->Resume();
        EXPECT_TRUE(job->WaitUntilFinished(240000));
        return job;
    }
    static std::wstring AllMessages(const comjobtest::CRecordingSink& sink)
    {
        std::wstring all;
        for (const std::wstring& text : sink.Messages())
            all += text + L"\n";
        return all;
    }
};

TEST_F(NydraDownloader, ARunReportsItsLinesAsEventsOfItsThreadAndFinishesAfterTheLockIsReleased)
{
    installertest::SFakeBuilderScope fake;
    SScratchSenc senc("qv_update_job");
    FillAndServe(senc);

    comjobtest::CRecordingSink sink;
    bool lockFreeAtFinish = false;
    const auto job = RunJob(sink, senc, L"", lockFreeAtFinish);
    ASSERT_TRUE(job->IsFinished());
    EXPECT_EQ(job->GetExitCode(), importenc::CDownloader::kExitCompleted);
    EXPECT_EQ(job->GetOutcome(), s57::kOutcomeSucceeded) << AllMessages(sink);

    const std::vector<comjobtest::SEvent> events = sink.Events();
    ASSERT_GE(events.size(), 2u);
    const std::vector<std::wstring> messages = sink.Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front(), L"Preparing to install charts (Step 1 of 2)");
    const auto at = [&](const std::wstring& text) { return std::find(messages.begin(), messages.end(), text); };
    EXPECT_LT(at(L"Downloaded US5HA24M"), at(L"Installing charts (Step 2 of 2)"));
    EXPECT_LT(at(L"Installing charts (Step 2 of 2)"), at(L"Deleted cell AA5C1WOO")) << AllMessages(sink);
    EXPECT_EQ(sink.CountMessagesStartingWith(L"Installed "), 2u);
    EXPECT_EQ(sink.CountMessagesStartingWith(L"There was a problem"), 0u);
    EXPECT_EQ(events.back().dispid, importenc::kDispidOnFinished);
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const comjobtest::SEvent& e) { return e.dispid == importenc::kDispidOnFinished; }),
              1);
    for (const comjobtest::SEvent& event : events)
        EXPECT_EQ(event.thread, events.front().thread);
    EXPECT_NE(events.front().thread, std::this_thread::get_id());
    const auto last = std::find_if(events.rbegin(), events.rend(), [](const comjobtest::SEvent& e) {
        return e.dispid == importenc::kDispidOnProgress;
    });
    ASSERT_NE(last, events.rend());
    EXPECT_EQ(last->overall, 100) << "a run that succeeded ends at 100 %";
    EXPECT_TRUE(lockFreeAtFinish);
    EXPECT_EQ(AllMessages(sink).find(kRunToken), std::wstring::npos);
}

TEST_F(NydraDownloader, AJobStoppedDuringTheDownloadsStillDeletesTheSuppressedCellAndRebuildsTheDirectory)
{
    installertest::SFakeBuilderScope fake;
    SScratchSenc senc("qv_update_job_stop_late");
    FillAndServe(senc);
    comjobtest::CRecordingSink sink;
    bool lockFreeAtFinish = false;
    const auto job = RunJob(sink, senc, L"Downloaded US4MD81M", lockFreeAtFinish);
    EXPECT_EQ(job->GetOutcome(), s57::kOutcomeCancelled) << AllMessages(sink);
    EXPECT_EQ(job->GetExitCode(), importenc::CDownloader::kExitFailed) << "a stopped job did not complete";
    const std::vector<std::wstring> messages = sink.Messages();
    const auto deleted = std::find(messages.begin(), messages.end(), L"Deleted cell AA5C1WOO");
    ASSERT_NE(deleted, messages.end()) << AllMessages(sink);
    EXPECT_LT(deleted, std::find(messages.begin(), messages.end(), L"Import operation cancelled"));
    EXPECT_EQ(sink.CountMessagesStartingWith(L"Installed "), 0u);
    const auto names = DirectoryNames(senc);
    EXPECT_EQ(names.size(), 13u) << "the directory lists what is left on disk";
    EXPECT_EQ(std::count(names.begin(), names.end(), L"AA5C1WOO"), 0);
    EXPECT_TRUE(lockFreeAtFinish);
}

TEST_F(NydraDownloader, AStoppedJobEndsCancelledAndAMissingCatalogueFailedWithTheLockReleased)
{
    installertest::SFakeBuilderScope fake;
    {
        // Stopped before it starts: the first report asks for the cancel.
        SScratchSenc senc("qv_update_job_stop");
        ServeCatalogue(kOffered, "2025-09-23T14:30:05", false);
        ServeSampleCharts();
        comjobtest::CRecordingSink sink;
        bool lockFreeAtFinish = false;
        const auto job = RunJob(sink, senc, L"*", lockFreeAtFinish);
        EXPECT_EQ(job->GetOutcome(), s57::kOutcomeCancelled);
        EXPECT_EQ(job->GetExitCode(), importenc::CDownloader::kExitFailed);
        EXPECT_EQ(sink.Messages().back(), L"Import operation cancelled") << AllMessages(sink);
        EXPECT_EQ(sink.CountMessagesStartingWith(L"There was a problem"), 0u) << "a stop is no problem";
        EXPECT_EQ(CountOf(m_mock.Requests(), "/svc/Data/Download/"), 0u);
        EXPECT_TRUE(lockFreeAtFinish);
    }
    {
        // The service has no catalogue for the provider: the problem, then
        // the failed end.
        SScratchSenc senc("qv_update_job_nocatalogue");
        m_mock.Route("/svc/Catalog/Get/" + kRunNoaaId + "?APIVersion=1.0", 404);
        comjobtest::CRecordingSink sink;
        bool lockFreeAtFinish = false;
        const auto job = RunJob(sink, senc, L"", lockFreeAtFinish);
        EXPECT_EQ(job->GetOutcome(), s57::kOutcomeFailed);
        EXPECT_EQ(job->GetExitCode(), importenc::CDownloader::kExitFailed);
        const std::wstring all = AllMessages(sink);
        const size_t problem = all.find(L"There was a problem");
        ASSERT_NE(problem, std::wstring::npos) << all;
        EXPECT_NE(all.find(L"Download and install charts from the internet", problem), std::wstring::npos)
            << "the problem names the run's context: " << all;
        EXPECT_LT(problem, all.find(L"Import operation failed"));
        EXPECT_EQ(all.find(kRunToken), std::wstring::npos) << "no failure text carries the token";
        EXPECT_TRUE(lockFreeAtFinish);
    }
}

// A chart the service fails to send: the failure names the file and its
// request, the cells after it are not fetched, the run ends failed with
// the suppressed cell still deleted and the lock released; the job reports
// the same as its one problem message and ends with the failed exit code.
// The token went into the requests and into no line, message or log.
TEST_F(NydraDownloader, AFailedChartDownloadNamesItsFileEndsFailedAndNeverShowsTheToken)
{
    installertest::SFakeBuilderScope fake;
    struct SRow {
        int status;
        std::wstring problem;
        bool job;
    } rows[] = {{500, L"500 Internal Server Error", false}, {404, L"404 Not Found", true}};
    for (const SRow& row : rows) {
        SScratchSenc senc("qv_update_run_failed_chart");
        FillAndServe(senc);
        ServeChartZip("US4MD81M", 31, 1, {}, kRunNoaaId, row.status);
        const size_t before = m_mock.Requests().size();
        std::wstring all;
        if (row.job) {
            comjobtest::CRecordingSink sink;
            bool lockFreeAtFinish = false;
            const auto job = RunJob(sink, senc, L"", lockFreeAtFinish);
            EXPECT_EQ(job->GetOutcome(), s57::kOutcomeFailed);
            EXPECT_EQ(job->GetExitCode(), importenc::CDownloader::kExitFailed);
            EXPECT_EQ(sink.CountMessagesStartingWith(L"There was a problem"), 1u) << AllMessages(sink);
            EXPECT_TRUE(lockFreeAtFinish);
            all = AllMessages(sink);
        } else {
            CRunMonitor monitor;
            EXPECT_EQ(Run(senc, monitor), s57::kOutcomeFailed);
            all = monitor.All() + monitor.problemContext;
        }
        const size_t problem = all.find(row.problem);
        ASSERT_NE(problem, std::wstring::npos) << all;
        EXPECT_NE(all.find(L"Download/US4MD81M_31_1U.zip", problem), std::wstring::npos) << "the file is named: " << all;
        EXPECT_NE(all.find(L"/US4MD81M/31/1/0?APIVersion=1.0", problem), std::wstring::npos) << all;
        EXPECT_LT(problem, all.find(L"Deleted cell AA5C1WOO"));
        EXPECT_LT(all.find(L"Deleted cell AA5C1WOO"), all.find(L"Import operation failed"));
        EXPECT_EQ(all.find(L"Installing charts (Step 2 of 2)"), std::wstring::npos);
        const std::string requests = m_mock.Requests().substr(before);
        EXPECT_EQ(CountOf(requests, "/svc/Data/Download/"), 2u) << "31/0, then the failing 31/1: " << requests;
        EXPECT_EQ(CountOf(requests, "/US5HA24M/"), 0u) << "the later cell is not fetched";
        EXPECT_EQ(CountOf(requests, "Authorization: NYDRA-token SECRET-TOKEN-5F1C"), 2u);
        EXPECT_EQ(ZipsIn(Nydra(senc) / "Working"), 0u) << "no partial set of the cell reaches Working";
        EXPECT_TRUE(LockIsFree(senc));
        EXPECT_EQ(all.find(kRunToken), std::wstring::npos) << all;
        const std::string log = RunLogText(senc);
        EXPECT_NE(log.find("Import operation failed"), std::string::npos);
        EXPECT_EQ(log.find("SECRET-TOKEN"), std::string::npos) << log;
    }
}

// The job's exit code follows the run's outcome: an import whose cell
// fails (the built-in scheme administrator refuses the test's data server)
// ends the run failed and the job with the failed exit code.
TEST_F(NydraDownloader, AJobWhoseImportFailsEndsWithTheFailedExitCode)
{
    installertest::SFakeBuilderScope fake;
    const senctest::SS63Set set;
    SScratchSenc senc("qv_update_job_failed_import");
    fs::create_directories(fs::path(senc.folder.AsString()) / "certificates");
    fs::copy_file(set.folder.path / "PERMIT.TXT", fs::path(senc.folder.AsString()) / "certificates" / "PERMIT.TXT");
    s63::CAuthenticationSettings::WriteHardwareIdSetting("12348");
    ServeCatalogue({{"AA5C1AB1", {{7, 0}}}}, "2025-09-23T14:30:05", false, kRunAvcsId);
    ServeChartZip("AA5C1AB1", 7, 0,
                  {{L"AA5C1AB1.000", std::string(set.encrypted.begin(), set.encrypted.end())},
                   {L"AAEC1AB1.000", ReadBytes(set.encRoot / "AAEC1AB1.000")}},
                  kRunAvcsId);
    comjobtest::CRecordingSink sink;
    bool lockFreeAtFinish = false;
    const auto job = RunJob(sink, senc, L"", lockFreeAtFinish, s57::kProviderAvcs);
    EXPECT_EQ(job->GetOutcome(), s57::kOutcomeFailed) << AllMessages(sink);
    EXPECT_EQ(job->GetExitCode(), importenc::CDownloader::kExitFailed);
    EXPECT_NE(AllMessages(sink).find(L"Data server certificate is not signed by the scheme administrator"),
              std::wstring::npos)
        << AllMessages(sink);
    EXPECT_EQ(sink.Events().back().dispid, importenc::kDispidOnFinished);
    EXPECT_TRUE(lockFreeAtFinish);
}

} // namespace
