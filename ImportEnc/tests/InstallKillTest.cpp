#include "InstallerTestSupport.h"

#include "senc/CellManifests.h"
#include "senc/CellMap.h"
#include "senc/ImportExchangeSet.h"

#include <s57/CellDirectory.h>

#include <plat/MessageLoop.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <regex>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

int KillTestImport(const file::CFolderName& senc, const fs::path& set)
{
    qvx::CProgressMonitor monitor;
    auto map = std::make_shared<const s57::CCellMap>(set, s63::CAuthenticationSettings(), std::set<std::wstring>{},
                                                     monitor);
    s57::CImportExchangeSet import(map, senc, 1, monitor);
    return installertest::RunImport(import);
}

// A run killed at any point leaves a SENC that opens, whose cell files read
// completely (the old version or the new one), and a rerun finishes the job.
TEST(ImportKilled, LeavesACompleteOldOrNewCellAndARerunFinishes)
{
    installertest::SFakeBuilderScope fake;
    installertest::SScratchSenc scratch("qv_import_kill");
    const fs::path set = scratch.temp.path / "set";
    installertest::CopyUs4WithCatalogue(set);
    // The starting SENC: the cell at update 1, from a set of the base and update 1.
    const fs::path early = scratch.temp.path / "early";
    fs::create_directories(early / "US4MD81M");
    for (const char* name : {"US4MD81M.000", "US4MD81M.001"})
        fs::copy(set / "US4MD81M" / name, early / "US4MD81M" / name);
    {
        qvx::CProgressMonitor quiet;
        s57::WriteExchangeSetCatalogue(early, quiet);
    }
    ASSERT_EQ(KillTestImport(scratch.folder, early), 1);
    const fs::path baseline = scratch.temp.path / "senc";

    // How long an uninterrupted run takes, to spread the kills over it.
    const fs::path timed = scratch.temp.path / "timed";
    fs::copy(baseline, timed, fs::copy_options::recursive);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(KillTestImport(file::CFolderName(timed.wstring()), set), 1);
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);

    const s57::SCellIdentifier id(L"US4MD81M", 0x0104);
    const std::regex complete("EDTN 31 UPDN [13] FEATURES [0-9]+ SOUNDG [0-9]+ WRECKS [0-9]+");
    std::mt19937 random(20261217);
    // Half the kills anywhere in the run, half in its last part, where the
    // files are written and moved into place.
    for (int round = 0; round < 12; ++round) {
        const fs::path copy = scratch.temp.path / ("round" + std::to_string(round));
        fs::copy(baseline, copy, fs::copy_options::recursive);
        const file::CFolderName senc(copy.wstring());
        const long long whole = static_cast<long long>(span.count());
        const auto delay = std::chrono::microseconds(
            std::uniform_int_distribution<long long>(round % 2 ? whole * 6 / 10 : 0, whole * 11 / 10)(random));

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            ::_exit(KillTestImport(senc, set) == 1 ? 0 : 3);
        std::this_thread::sleep_for(delay);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        SCOPED_TRACE("round " + std::to_string(round) + ", killed after " + std::to_string(delay.count()) + " us");
        EXPECT_NO_THROW(s57::CCellDirectory::Open(senc));
        const fs::path current = installertest::CellFile(senc, id, L".current");
        if (fs::exists(current)) {
            EXPECT_TRUE(std::regex_match(installertest::ReadInstalledText(current), complete))
                << installertest::ReadInstalledText(current);
        } else {
            EXPECT_TRUE(fs::exists(installertest::CellFile(senc, id, L".previous")));
        }
        const fs::path entry = installertest::CellFile(senc, id, L".entry");
        if (fs::exists(entry)) {
            EXPECT_NO_THROW(s57::CCellDirectoryEntry::ReadEntryFile(file::CFileName(entry.wstring())));
        }

        ASSERT_EQ(KillTestImport(senc, set), 1);
        EXPECT_EQ(installertest::ReadInstalledText(current).substr(0, 14), "EDTN 31 UPDN 3");
        const auto directory = s57::CCellDirectory::Open(senc);
        ASSERT_TRUE(directory->Find(id));
        EXPECT_EQ(directory->Find(id)->updateNumber, 3);
    }
}

} // namespace
