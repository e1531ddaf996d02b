// The program itself on the private display. Started without a SENC it
// asks for one with the SENC folder dialog, and a second copy started
// meanwhile ends quietly. Started on a SENC whose cell directory was
// deleted, it builds the directory again (all 14 cells of ecdis_chart1,
// the marker touched) before its cell manager shows. On a plain folder it
// shows the error and leaves the folder alone; started by a client it shows
// nothing. The screen is photographed at each step.
#include "ScratchWithHives.h"
#include "xtest/ProgramRun.h"

#include <plat/Text.h>
#include <s57/store/CellDirectory.h>
#include <s57/store/SencFolderName.h>
#include <winx/ApplicationMutex.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

namespace importenc_run_test {

using namespace mfcx_ui_test;
namespace fs = std::filesystem;

class ImportEncRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveDisplay())
            GTEST_SKIP() << "no display (Xvfb) for the window tests";
        if (!m_driver.IsUsable())
            GTEST_SKIP() << "no X test extension";
        if (winx::CApplicationMutex(L"importenc").IsRunning(false))
            GTEST_SKIP() << "another ImportEnc of this user runs";
        // The programs' settings in hives of the test's own.
        m_scratch = importenc_windows_test::MakeScratchWithHives("qv_importenc_run");
        ASSERT_FALSE(m_scratch.empty());
    }
    void TearDown() override
    {
        std::error_code ec;
        if (!m_scratch.empty())
            fs::remove_all(m_scratch, ec);
    }
    // The program's first window of at least 100 pixels, waited for.
    std::optional<SWindowBox> WaitForWindow(pid_t pid, int seconds = 60)
    {
        if (!WaitFor([&] { return !m_driver.WindowsOf(pid, 100).empty(); }, std::chrono::seconds(seconds)))
            return std::nullopt;
        Settle(1000);
        const auto windows = m_driver.WindowsOf(pid, 100);
        if (windows.empty())
            return std::nullopt;
        return windows.front();
    }

    CXTestDriver m_driver;
    fs::path m_scratch;
};

TEST_F(ImportEncRun, WithoutASencTheFolderDialogShowsAndASecondCopyEndsQuietly)
{
    SProgramGuard first{StartProgram(QV_IMPORTENC, {})};
    ASSERT_GT(first.pid, 0);
    const std::optional<SWindowBox> dialog = WaitForWindow(first.pid);
    ASSERT_TRUE(dialog.has_value()) << "the SENC folder dialog";
    EXPECT_EQ(m_driver.TitleOf(dialog->id), "ENC Chart Folder");
    EXPECT_TRUE(SaveScreen(m_driver, "importenc-run-1-folder-dialog.png"));

    // A second copy ends quietly; the first keeps its one dialog.
    ExpectSecondCopyEndsAndFirstKeepsItsWindow(m_driver, first.pid, StartProgram(QV_IMPORTENC, {}),
                                               std::chrono::seconds(60), 100);
}

// Cancelling the folder dialog is how a user ends the start: a normal end,
// exit code 0, as "--help" is, which prints the switches and opens nothing.
TEST_F(ImportEncRun, CancellingTheFolderDialogEndsWithZeroAndHelpPrintsTheSwitches)
{
    SProgramGuard program{StartProgram(QV_IMPORTENC, {})};
    ASSERT_GT(program.pid, 0);
    const std::optional<SWindowBox> dialog = WaitForWindow(program.pid);
    ASSERT_TRUE(dialog.has_value()) << "the SENC folder dialog";
    // Cancel's middle in the dialog's layout (145 + 47/2, 99 + 14/2 of 278 x 120).
    m_driver.Click(dialog->x + dialog->width * 168 / 278, dialog->y + dialog->height * 106 / 120);
    const std::optional<int> status = WaitForExit(program.pid, std::chrono::seconds(60));
    ASSERT_TRUE(status.has_value()) << "Cancel ended the program";
    program.pid = -1;
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);

    const fs::path out = m_scratch / "help.txt";
    const int help = std::system(("'" + std::string(QV_IMPORTENC) + "' --help >'" + out.string() + "' 2>&1").c_str());
    ASSERT_TRUE(WIFEXITED(help));
    EXPECT_EQ(WEXITSTATUS(help), 0);
    std::ifstream in(out);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* line : {"usage: ImportEnc", "-s SENC", "-m MONITOR", "-h HELPFILE", "/Embedding", "/RegServer"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
}

TEST_F(ImportEncRun, TheMissingDirectoryIsRebuiltBeforeTheCellManagerShows)
{
    const fs::path senc = m_scratch / "senc";
    const std::string tool = QV_SENCTOOL;
    const fs::path data = fs::path(QV_SHARED_DATA) / "s57" / "ecdis_chart1";
    ASSERT_EQ(std::system((tool + " create '" + senc.string() + "' >/dev/null 2>&1").c_str()), 0);
    ASSERT_EQ(std::system((tool + " import '" + senc.string() + "' '" + data.string() + "' >/dev/null 2>&1").c_str()),
              0);
    const fs::path directory = senc / "directory" / "quarvane.directory";
    ASSERT_TRUE(fs::remove(directory));
    const auto markerBefore = fs::last_write_time(senc / "quarvane.senc");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

    // As the SDK starts it: the folder as one argument, no trailing '/'.
    SProgramGuard program{StartProgram(QV_IMPORTENC, {"/s", senc.string()})};
    ASSERT_GT(program.pid, 0);
    std::optional<SWindowBox> manager;
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const SWindowBox& box : m_driver.WindowsOf(program.pid, 100))
                if (m_driver.TitleOf(box.id) == "Cell Manager")
                    manager = box;
            return manager.has_value();
        },
        std::chrono::seconds(120)))
        << "the cell manager";
    Settle(1000);
    EXPECT_TRUE(SaveScreen(m_driver, "importenc-run-2-cell-manager.png"));
    ASSERT_TRUE(fs::exists(directory));
    const auto rebuilt = s57::CCellDirectory::Open(file::CFolderName(senc.wstring()));
    EXPECT_EQ(rebuilt->size(), 14u);
    EXPECT_TRUE(rebuilt->GetUnreadable().empty());
    EXPECT_GT(fs::last_write_time(senc / "quarvane.senc"), markerBefore) << "the lock's release touched the marker";
}

TEST_F(ImportEncRun, APlainFolderIsNotAValidSencAndEmbeddingShowsNothing)
{
    const fs::path plain = m_scratch / "plain";
    fs::create_directories(plain);
    {
        SProgramGuard program{StartProgram(QV_IMPORTENC, {"-s", plain.string()})};
        ASSERT_GT(program.pid, 0);
        const std::optional<SWindowBox> error = WaitForWindow(program.pid);
        ASSERT_TRUE(error.has_value()) << "the error dialog";
        EXPECT_TRUE(SaveScreen(m_driver, "importenc-run-3-not-a-senc.png"));
        EXPECT_TRUE(fs::is_empty(plain)) << "nothing is written into the folder";
    }

    const fs::path senc = m_scratch / "senc";
    s57::CSencFolderName(file::CFolderName(senc.wstring())).Create();
    SProgramGuard client{StartProgram(QV_IMPORTENC, {"/Embedding", "/s", senc.string()})};
    ASSERT_GT(client.pid, 0);
    bool sawWindow = false;
    std::optional<int> status;
    WaitFor(
        [&] {
            sawWindow = sawWindow || !m_driver.WindowsOf(client.pid, 1).empty();
            int raw = 0;
            if (waitpid(client.pid, &raw, WNOHANG) == client.pid)
                status = raw;
            return status.has_value();
        },
        std::chrono::seconds(60));
    ASSERT_TRUE(status.has_value()) << "a client's start with nothing to serve ends";
    client.pid = -1;
    EXPECT_FALSE(sawWindow);
    EXPECT_FALSE(fs::exists(senc / "directory" / "quarvane.directory")) << "no start-up work for a client";
}

// A relative SENC folder is taken in the folder the program was started in;
// when that is no SENC the closing error names the folder, on the screen and
// on standard error.
TEST_F(ImportEncRun, ARelativeSencFolderThatIsNoSencIsNamedInTheError)
{
    const fs::path output = m_scratch / "output.txt";
    fs::create_directories(m_scratch / "relative" / "path");
    SProgramGuard program{StartProgramIn(QV_IMPORTENC, {"-s", "relative/path"}, m_scratch, output)};
    ASSERT_GT(program.pid, 0);
    const std::optional<SWindowBox> error = WaitForWindow(program.pid);
    ASSERT_TRUE(error.has_value()) << "the error dialog";
    EXPECT_TRUE(SaveScreen(m_driver, "importenc-run-4-relative-not-a-senc.png"));
    std::ifstream in(output);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("ImportEnc: The application must close due to an error"), std::string::npos) << text;
    EXPECT_NE(text.find("Not a valid SENC"), std::string::npos) << text;
    EXPECT_NE(text.find("Opening the SENC " + (m_scratch / "relative" / "path").string()), std::string::npos) << text;
    EXPECT_TRUE(fs::is_empty(m_scratch / "relative" / "path")) << "nothing is written into the folder";
}

} // namespace importenc_run_test
