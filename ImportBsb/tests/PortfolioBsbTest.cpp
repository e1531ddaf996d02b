/*
 * Runs ras::CPortfolio_BSB against a temporary chart store and checks what ends up on disk and in
 * the monitor's logs. The fixture creates a store at version 2, and the tests fill the install and
 * update lists. Constructing the portfolio claims the store and can already be refused; Run then
 * checks the version, installs charts, applies patches and rebuilds the chart directory. Most
 * tests use a temporary portfolio object, so the store is released before the results are read
 * back.
 */
#include "bsb/Portfolio_BSB.h"
#include "bsb/BsbRencUtils.h"

#include "BsbPatchWriter.h"
#include <qvtest/qvx/QuietMonitor.h>
#include "RasTestSupport.h"

#include <ras/ChartDirectory.h>
#include <ras/RencHost.h>
#include <ras/RencMetaData.h>

#include <env/Exception.h>
#include <qvx/AppRegistry.h>

#include <plat/File.h>
#include <plat/MessageLoop.h>
#include <plat/Text.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

const std::string kPortfolioKap =
    std::string(QV_SHARED_DATA) + "/bsb/noaa_19351_Molokai-Lanai-Channel/19351_2.KAP";

void WritePortfolioText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Only the env exceptions are turned into text. Another exception type passes through and fails
// the test, while "(none)" makes a missing exception visible in the comparison.
std::wstring PortfolioProblem(const std::function<void()>& work)
{
    try {
        work();
    } catch (const env::CExceptionBase& e) {
        return e.GetProblem();
    }
    return L"(none)";
}

// A monitor that asks for a cancel once the operation after a given log
// line is under way (as a user's click would).
class CCancellingMonitor : public qvxtest::CQuietMonitor {
public:
    // The line is passed on before it is compared, so the trigger line itself is still logged when
    // the owner becomes armed.
    class CArmingLines : public qvxtest::CLogLines {
    public:
        explicit CArmingLines(CCancellingMonitor& owner) : m_owner(owner) {}
        void Write(const std::wstring& text) override
        {
            CLogLines::Write(text);
            if (text == m_owner.trigger)
                m_owner.m_armed = true;
        }

    private:
        CCancellingMonitor& m_owner;
    };
    // Members are built before this body runs, so page is complete when its address is handed over
    // as log 0.
    CCancellingMonitor() { SetDestination(0, &page); }
    void ShowProgress(int percent, int, const std::wstring&) override
    {
        // Waits for a percentage above 0, when the next operation has really begun. Disarming
        // first means one trigger line leads to one cancel request, however many progress calls
        // follow.
        if (m_armed && percent > 0) {
            m_armed = false;
            RequestCancel();
        }
    }
    std::wstring trigger;
    // Gets a reference to a monitor that is still being built. Its constructor only stores the
    // reference, so nothing is read through it too early.
    CArmingLines page{*this};

private:
    bool m_armed = false;
};

class PortfolioBsb : public ::testing::Test {
protected:
    PortfolioBsb()
    {
        // The key applies to the whole process, so the destructor resets it for the tests that
        // follow.
        qvx::SetApplicationRegistryKey(L"Quarvane", L"PortfolioBsbTest");
        m_store.Create();
        // 2 is the version a run itself writes, so a test that leaves it alone meets neither the
        // upgrade nor the downgrade check.
        WriteVersion(2);
    }
    ~PortfolioBsb() override { qvx::SetApplicationRegistryKey(L""); }

    void WriteVersion(int version)
    {
        WritePortfolioText(plat::text::ToUtf8(m_store.GetMetaDataFile().AsString()),
                           "<metadata>\r\n<versionnumber>" + std::to_string(version) +
                               "</versionnumber>\r\n</metadata>\r\n");
    }
    std::string Marker() const { return plat::text::ToUtf8(m_store.GetMarkerFile().AsString()); }
    std::string DirectoryFile() const { return plat::text::ToUtf8(m_store.GetDirectoryFile().AsString()); }
    // Chart 900 with `panels` panels, each a copy of 19351_2.KAP.
    std::wstring WriteChart(int panels)
    {
        fs::create_directories(m_folder.Utf8("source"));
        std::string text = "VER/3.0\r\nCHT/NA=TEST CHART,NU=900\r\nCED/SE=11,RE=01,ED=09/01/2011\r\n";
        for (int i = 1; i <= panels; ++i) {
            const std::string file = "900_" + std::to_string(i) + ".KAP";
            // The fixed "K0" prefix gives two-digit record numbers for 1 to 9 panels, so callers
            // have to stay in that range.
            text += "K0" + std::to_string(i) + "/NA=PANEL " + std::to_string(i) + ",NU=900,TY=BASE,FN=" + file + "\r\n";
            fs::copy_file(kPortfolioKap, m_folder.Utf8("source/" + file), fs::copy_options::overwrite_existing);
        }
        WritePortfolioText(m_folder.Utf8("source/900.BSB"), text);
        return m_folder.Wide("source");
    }

    rastest::CTempRegistry m_registry;
    rastest::CTempFolder m_folder;
    // Takes its path from m_folder, so it has to be declared after it.
    ras::CRencFolderName m_store{file::CFolderName(m_folder.Wide("store"))};
    qvxtest::CQuietMonitor m_monitor;
    BsbInstallList m_install;
    ras::BsbUpdateList m_updates;
};

TEST_F(PortfolioBsb, TheLockIsRefusedWhileAnotherProcessHoldsIt)
{
    // Two pipes put the processes in order. The child writes to held once it has the lock and then
    // blocks on release until the parent has tried to open the store.
    int held[2], release[2];
    ASSERT_EQ(::pipe(held), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        // Success is set only after both pipe steps, so an exception or a failed read leaves 1 for
        // the parent's exit status check.
        int code = 1;
        try {
            // The lock lives inside the try block, so it is released there; _exit runs no
            // destructors.
            ras::CRencFileLock lock(m_store.GetMarkerFile().AsString(), false);
            char c = 'h';
            if (::write(held[1], &c, 1) == 1 && ::read(release[0], &c, 1) == 1)
                code = 0;
        } catch (...) {
        }
        ::_exit(code);
    }
    char c = 0;
    ASSERT_EQ(::read(held[0], &c, 1), 1);
    // Waiting for the child's byte first guarantees that the lock is taken. Without it the parent
    // could get in before the child.
    EXPECT_EQ(PortfolioProblem([&] { ras::CPortfolio_BSB(m_store, false, false, m_install, m_updates); }),
              L"Only one application can open a particular Raster chart folder for update at any one time");
    ASSERT_EQ(::write(release[1], "r", 1), 1);
    int status = 0;
    // The child has to be gone before the read-only check below, or that one could report the busy
    // store instead.
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int fd : {held[0], held[1], release[0], release[1]})
        ::close(fd);
    EXPECT_FALSE(fs::exists(DirectoryFile())) << "nothing written";

    plat::fs::SetReadOnly(Marker(), true);
    EXPECT_EQ(PortfolioProblem([&] { ras::CPortfolio_BSB(m_store, false, false, m_install, m_updates); }),
              L"Failed because file is read-only. Updating a Raster chart folder requires write access");
    plat::fs::SetReadOnly(Marker(), false);
}

TEST_F(PortfolioBsb, StoreVersions)
{
    m_install = {{L"900", WriteChart(1)}};
    WriteVersion(3);
    {
        ras::CPortfolio_BSB portfolio(m_store, false, false, m_install, m_updates);
        // Stays empty if Run does not throw, so the comparison after the try block also catches a
        // missing exception.
        std::wstring detail;
        try {
            portfolio.Run(m_monitor);
        } catch (const env::CExceptionUser& e) {
            EXPECT_EQ(e.GetProblem(), L"Cannot downgrade renc. Use a later version of the application");
            detail = e.GetDetail();
        }
        EXPECT_EQ(detail, L"nNewVersionNumber(2) nOldVersionNumber(3)");
    }
    EXPECT_TRUE(fs::is_empty(plat::text::ToUtf8(m_store.GetChartsFolder().AsString()))) << "no chart touched";
    EXPECT_FALSE(fs::exists(DirectoryFile()));

    // The block above has ended the first portfolio, so the store is free to be opened again for
    // the upgrade from 1 to 2.
    WriteVersion(1);
    ras::CPortfolio_BSB(m_store, false, false, m_install, m_updates).Run(m_monitor);
    EXPECT_EQ(ras::CRencMetaData(m_store.GetMetaDataFile().AsString()).GetVersionNumber(), 2);
    const std::wstring upgraded = L"Raster chart folder upgraded to version 2 from version 1";
    for (int i = 0; i < 3; ++i) {
        ASSERT_FALSE(m_monitor.logs[i].lines.empty()) << i;
        EXPECT_EQ(m_monitor.logs[i].lines.front(), upgraded) << i;
        EXPECT_EQ(m_monitor.logs[i].lines.back(), L"Updated chart directory") << i;
    }
    EXPECT_EQ(ras::CChartDirectory(m_store).GetCount(), 1u);
}

// Empty lists still rebuild the directory; the lock's release touches the
// marker once and the SDK's store host reopens the store once.
TEST_F(PortfolioBsb, EmptyListsRebuildTheDirectoryAndTheHostReloadsOnce)
{
    {
        qvx::CProgressMonitor monitor;
        ras::CChartDirectory(m_store, monitor).Save();
    }
    // Sets the marker ten seconds back so that a touch gives a clearly later time even where file
    // times are coarse. The value is read back because the file system may round it.
    fs::last_write_time(Marker(), fs::file_time_type::clock::now() - std::chrono::seconds(10));
    const auto before = fs::last_write_time(Marker());
    int changes = 0;
    ras::CRencHost host([&] { ++changes; });
    host.Open(m_store);
    const auto first = host.Renc();
    auto& loop = plat::thread::CMessageLoop::ForThisThread();
    // The condition is never true, so this pumps messages for the full 1200 ms. Changes reported
    // up to here are counted in opened and subtracted later.
    loop.PumpUntil([] { return false; }, 1200); // the watch's baseline
    const int opened = changes;
    // Removed so that its presence after the run proves that the run wrote it.
    fs::remove(DirectoryFile());

    ras::CPortfolio_BSB(m_store, false, false, m_install, m_updates).Run(m_monitor);
    EXPECT_TRUE(fs::exists(DirectoryFile()));
    EXPECT_EQ(ras::CChartDirectory(m_store).GetCount(), 0u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m_monitor.logs[i].lines, std::vector<std::wstring>{L"Updated chart directory"}) << i;
    EXPECT_GT(fs::last_write_time(Marker()), before) << "the release touched the marker";

    EXPECT_TRUE(loop.PumpUntil([&] { return host.Renc() != first; }, 4000));
    // Keeps pumping after the first reload; a second one arriving late would make the difference
    // 2.
    loop.PumpUntil([] { return false; }, 2500);
    EXPECT_EQ(changes - opened, 1) << "one run, one reload";
}

// A cancel during the installation, confirmed: the charts installed before
// it are in the directory, no patch is applied.
TEST_F(PortfolioBsb, CancelDuringTheInstallationStillRebuildsTheDirectory)
{
    m_install = {{L"900", WriteChart(5)}};
    bsbtest::SPatchHeaderFields fields;
    // The date and source edition agree with the ED and SE that WriteChart puts in chart 900, so a
    // mismatch there cannot be the reason why the patch is not applied.
    fields.editionDate = "09/01/2011";
    fields.sourceEdition = "11";
    fields.editionNumber = "11.92";
    const std::string patch = m_folder.Utf8("900_01_11_92_NTM_KAP.ptc");
    bsbtest::SPatchBlock block;
    block.width = block.height = 4;
    block.pixels.assign(16, 3);
    bsbtest::WritePatch(patch, fields, 4, {block});
    m_updates = {plat::text::FromUtf8(patch)};

    CCancellingMonitor monitor;
    // The log line for panel B arms the monitor, and the next progress above 0 percent asks for
    // the cancel. With five panels that falls in the work on the third, so A and B are installed
    // and C is not.
    monitor.trigger = L"BSB chart installed: B900_B";
    ras::CPortfolio_BSB(m_store, false, false, m_install, m_updates).Run(monitor);
    const std::vector<std::wstring>& page = monitor.page.lines;

    EXPECT_TRUE(monitor.IsAborted());
    const ras::CChartDirectory directory(m_store);
    std::vector<std::wstring> charts;
    for (const auto& [key, stub] : directory)
        charts.push_back(key);
    EXPECT_EQ(charts, (std::vector<std::wstring>{L"B900_A", L"B900_B"}));
    EXPECT_FALSE(ras::ChartArchiveExists(L"B900_C", m_store));
    EXPECT_NE(ras::ReadChartStubData(L"B900_A", m_store).m_noticesEdition.ToText(), L"11.92") << "no patch applied";
    ASSERT_FALSE(page.empty());
    EXPECT_EQ(page.back(), L"Updated chart directory");
    EXPECT_EQ(std::count(page.begin(), page.end(), L"900_01_11_92_NTM_KAP applied"), 0);
    EXPECT_EQ(std::count(page.begin(), page.end(), L"BSB chart installed: B900_B"), 1);
}

} // namespace
