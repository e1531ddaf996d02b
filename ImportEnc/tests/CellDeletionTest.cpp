/*
 * Deletes cells from a SENC through s57::DeleteSencCells and checks that the disk, the cell
 * directory, the change marker and the monitor's lines agree afterwards. The import that supplies
 * the 14 cells runs once per process, and SetUp copies its result into a temporary folder, so a
 * test may damage its copy freely. SetUp also ages the marker and hands the monitor a way to find
 * a cell's folder, which the monitor needs before the first deletion line arrives. The tests then
 * count what is left twice, once from the directory and once from the folders, because a run may
 * get either one wrong alone.
 */
#include "InstallerTestSupport.h"

#include "senc/CellDeletion.h"
#include "senc/ModelCellBuilder.h"

#include <s57/store/CellDirectory.h>
#include <s57/store/SencFolderName.h>

#include <plat/Text.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <functional>
#include <iostream>

namespace {

namespace fs = std::filesystem;
using installertest::CRecordingMonitor;
using s57::SCellIdentifier;

// The SENC of ecdis_chart1 as the model's builder installs it, made once;
// every test deletes from a copy of its own.
class CDeletionSenc {
public:
    static const CDeletionSenc& Get()
    {
        // Built on the first call and kept until the process ends, so the costly import is paid
        // once however many tests and table rows copy it.
        static const CDeletionSenc senc;
        return senc;
    }
    installertest::SScratchSenc scratch{"qv_deletion_template"};
    // Stays at -1 until ImportSet has returned; SetUp goes on only with 1, so a failed import
    // stops the tests before they judge a deletion.
    int imported = -1;

private:
    CDeletionSenc()
    {
        // The builder is a global setting: it is there for this import and cleared again below, so
        // the deletions start without one. The last test sets it again for its own import.
        s57::UseModelCellBuilder();
        CRecordingMonitor monitor;
        imported = installertest::ImportSet(scratch.folder, senctest::kS57 / "ecdis_chart1", monitor);
        s57::SetCellBuilder(nullptr);
    }
};

// A monitor that notes, for every "Deleted cell " line, whether the cell's
// folder was still there when it was logged.
class CDeletionMonitor : public CRecordingMonitor {
public:
    explicit CDeletionMonitor(const file::CFolderName& senc) : m_senc(senc) {}
    void OnLog(CDestinationSet destinations, const std::wstring& text) override
    {
        const std::wstring prefix = L"Deleted cell ";
        // The text after the prefix is taken whole as the cell's name: "Deleted cell AA5C1AB1"
        // gives "AA5C1AB1". folderOf must be set by then, since calling an empty std::function
        // throws.
        if (text.rfind(prefix, 0) == 0 && fs::exists(fs::path(folderOf(text.substr(prefix.size())))))
            loggedTooEarly.push_back(text);
        CRecordingMonitor::OnLog(destinations, text);
    }
    void ShowProgress(int percent, int overallPercent, const std::wstring& action) override
    {
        // Only the latest values are kept. They start at -1, so a run that reports no progress at
        // all cannot pass for one that ended at 100.
        lastPercent = percent;
        lastOverall = overallPercent;
        CRecordingMonitor::ShowProgress(percent, overallPercent, action);
    }
    std::function<std::wstring(const std::wstring&)> folderOf;
    std::vector<std::wstring> loggedTooEarly;
    int lastPercent = -1;
    int lastOverall = -1;
    std::vector<std::wstring> problems;
    void LogProblem(const env::CExceptionBase& e, const env::CContextTrail& trail) override
    {
        // Joined as "problem | detail" so that a table row can match the problem alone or, with a
        // longer prefix, the detail as well.
        problems.push_back(e.GetProblem() + L" | " + e.GetDetail());
        CRecordingMonitor::LogProblem(e, trail);
    }

private:
    file::CFolderName m_senc;
};

class CellDeletion : public ::testing::Test {
public:
    // Also called by hand for each table row. The copy needs root/senc to be absent, because
    // fs::copy without an overwrite option fails on files that already exist.
    void SetUp() override
    {
        ASSERT_EQ(CDeletionSenc::Get().imported, 1);
        fs::copy(CDeletionSenc::Get().scratch.folder.GetWithoutBackslash(), root / "senc",
                 fs::copy_options::recursive);
        const auto directory = s57::CCellDirectory::Open(senc);
        ASSERT_EQ(directory->size(), 14u);
        // A name alone does not identify a cell; the map gives back the identifier with its
        // product and usage, from which the folder is derived.
        for (const auto& [id, entry] : *directory)
            ids[id.name] = id;
        monitor.folderOf = [this](const std::wstring& name) { return FolderOf(name); };
        // An old change signal, so that a touch shows.
        fs::last_write_time(MarkerPath(), fs::file_time_type::clock::now() - std::chrono::hours(1));
    }

    SCellIdentifier Id(const std::wstring& name) const { return ids.at(name); }
    std::wstring FolderOf(const std::wstring& name) const
    {
        // A name the SENC does not list gets 0 as product and usage, so the result is then a path
        // without a real cell behind it.
        return s57::GetSencCellFolder(senc, ids.count(name) ? ids.at(name) : SCellIdentifier(name, 0))
            .GetWithoutBackslash();
    }
    fs::path MarkerPath() const { return fs::path(s57::CSencFolderName(senc).GetMarkerFile().AsString()); }
    bool MarkerTouched() const
    {
        // SetUp sets the marker 60 minutes back and a touch brings it to about now; the limit of
        // 30 minutes tells the two apart with room for a slow run.
        return fs::last_write_time(MarkerPath()) > fs::file_time_type::clock::now() - std::chrono::minutes(30);
    }
    size_t DirectorySize() const { return s57::CCellDirectory::Open(senc)->size(); }
    size_t CellFolderCount() const
    {
        size_t n = 0;
        // Cells lie three levels down, as in cells/ENC/5/AA5C1AB1, and the entries of the third
        // level are counted, links included. An empty folder beside the usages, such as
        // cells/ENC/X, adds nothing.
        for (const auto& product : fs::directory_iterator(root / "senc" / "cells"))
            for (const auto& usage : fs::directory_iterator(product))
                n += std::distance(fs::directory_iterator(usage), fs::directory_iterator());
        return n;
    }

    senctest::STempFolder temp{"qv_deletion"};
    // The order of these members matters: root is made from temp, senc from root and monitor from
    // senc, and members are initialized in the order of declaration.
    fs::path root = temp.path;
    file::CFolderName senc{(root / "senc").wstring()};
    std::map<std::wstring, SCellIdentifier> ids;
    CDeletionMonitor monitor{senc};
};

// Makes a file in the folder undeletable, even for the superuser; false when
// the file system or the process's rights do not allow it.
bool MakeUndeletable(const fs::path& file, bool on)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        // The other flags are read first and written back unchanged; only the immutable bit
        // differs. Setting it needs a privilege that an ordinary process lacks, hence the false
        // result.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

} // namespace

TEST_F(CellDeletion, RemovesExactlyTheChosenCellsAndRebuildsTheDirectory)
{
    s57::DeleteSencCells(senc, {Id(L"AA5C1AB1"), Id(L"AA5C1AB2")}, monitor);

    EXPECT_EQ(FolderOf(L"AA5C1AB1"), (root / "senc/cells/ENC/5/AA5C1AB1").wstring());
    EXPECT_FALSE(fs::exists(FolderOf(L"AA5C1AB1")));
    EXPECT_FALSE(fs::exists(FolderOf(L"AA5C1AB2")));
    EXPECT_EQ(CellFolderCount(), 12u) << "the other cells stay";
    EXPECT_EQ(DirectorySize(), 12u);
    EXPECT_EQ(s57::CCellDirectory::Open(senc)->Find(Id(L"AA5C1AB1")), nullptr);
    EXPECT_TRUE(monitor.Has(0, L"Deleted cell AA5C1AB1"));
    EXPECT_TRUE(monitor.Has(0, L"Deleted cell AA5C1AB2"));
    EXPECT_FALSE(monitor.Has(1, L"Deleted cell AA5C1AB1")) << "the page's view only";
    EXPECT_TRUE(monitor.loggedTooEarly.empty()) << "logged once the folder was gone";
    EXPECT_TRUE(monitor.problems.empty());
    EXPECT_FALSE(monitor.IsAborted());
    EXPECT_TRUE(MarkerTouched());
    EXPECT_EQ(monitor.lastPercent, 100);
    EXPECT_EQ(monitor.lastOverall, 100) << "the finished run ends both bars";
    const fs::path logs = root / "senc" / "LogENC";
    EXPECT_TRUE(!fs::exists(logs) || fs::is_empty(logs)) << "the delete wizard opens no run log";
}

TEST_F(CellDeletion, AnEmptyListStillRebuildsTheDirectoryFromTheDisk)
{
    fs::remove_all(FolderOf(L"AA5C1CDE"));
    // Opening the directory reads its stored list, not the folders, so it still says 14 here; the
    // run without cells has to bring it to 13.
    ASSERT_EQ(DirectorySize(), 14u) << "the directory still lists the cell removed by hand";
    s57::DeleteSencCells(senc, {}, monitor);
    EXPECT_EQ(DirectorySize(), 13u);
    EXPECT_EQ(CellFolderCount(), 13u);
    EXPECT_TRUE(MarkerTouched());
    EXPECT_TRUE(monitor.problems.empty());
}

TEST_F(CellDeletion, OneCellThatFailsOrIsGoneLeavesTheOthersAndATrueDirectory)
{
    struct Row {
        const char* why;
        std::vector<std::wstring> cells;
        std::function<bool(CellDeletion&)> prepare; // false: not possible here
        // Expected both in the directory and on disk. Two deleted of 14 leave 12, also when one is
        // listed twice; a cell that fails or a name that is refused leaves 13.
        size_t remaining;
        std::vector<std::wstring> problems; // each a prefix of "problem | detail"
        std::function<void(CellDeletion&)> undo;
    };
    const fs::path outsideCanary = root / "X";
    const Row rows[] = {
        {"an entry listed twice", {L"AA5C1AB1", L"AA5C1AB1", L"AA5C1AB2"}, nullptr, 12, {}, nullptr},
        {"a folder removed beforehand",
         {L"AA5C1AB1", L"AA5C1AB2"},
         [](CellDeletion& t) { return fs::remove_all(t.FolderOf(L"AA5C1AB1")) > 0; },
         12,
         {},
         nullptr},
        {"a folder that cannot be deleted",
         {L"AA5C1AB1", L"AA5C1AB2"},
         [](CellDeletion& t) {
             return MakeUndeletable(fs::path(t.FolderOf(L"AA5C1AB1")) / "AA5C1AB1.current", true);
         },
         13,
         {L"Unable to delete"},
         [](CellDeletion& t) { MakeUndeletable(fs::path(t.FolderOf(L"AA5C1AB1")) / "AA5C1AB1.current", false); }},
        {"names that climb out of cells/",
         {L"../X", L"../../../../X", L"AA5C1AB2"},
         [&](CellDeletion& t) {
             fs::create_directories(outsideCanary);
             // Both names are resolved from cells/ENC/5: "../X" would reach cells/ENC/X and
             // "../../../../X" would reach root/X. A folder waits at each place, so a deletion
             // that followed the name would be seen.
             fs::create_directories(fs::path(t.FolderOf(L"AA5C1AB2")).parent_path().parent_path() / "X");
             return true;
         },
         13,
         {L"Invalid cell name | ../X", L"Invalid cell name | ../../../../X"},
         nullptr},
        {"a cell folder that is a link",
         {L"AA5C1AB1", L"AA5C1AB2"},
         [&](CellDeletion& t) {
             const fs::path link = t.FolderOf(L"AA5C1AB1");
             fs::create_directories(outsideCanary);
             // The real folder has to go first, as a link cannot be created over an existing path.
             fs::remove_all(link);
             fs::create_directory_symlink(outsideCanary, link);
             return true;
         },
         12,
         {},
         nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        TearDown();
        // The framework's own SetUp, or the row before, has left a copy here; it must go before
        // the next SetUp copies the template again.
        fs::remove_all(root / "senc");
        fs::remove_all(outsideCanary);
        SetUp();
        monitor.problems.clear();
        monitor.lines.clear();
        monitor.Reset();
        if (row.prepare && !row.prepare(*this)) {
            std::cout << "skipped here: " << row.why << "\n";
            continue;
        }
        std::vector<SCellIdentifier> cells;
        // Names unknown to the SENC borrow the product and usage of AA5C1AB2, so that their paths
        // start in cells/ENC/5 and climb to the two waiting folders.
        for (const std::wstring& name : row.cells)
            cells.push_back(ids.count(name) ? ids.at(name) : SCellIdentifier(name, Id(L"AA5C1AB2").productAndUsage));
        s57::DeleteSencCells(senc, cells, monitor);
        // Undone before the checks: a failed ASSERT leaves the test at once, and a file still
        // immutable would defeat the removal of the temporary folder.
        if (row.undo)
            row.undo(*this);
        EXPECT_FALSE(fs::exists(FolderOf(L"AA5C1AB2"))) << "the other cells went on";
        EXPECT_EQ(DirectorySize(), row.remaining) << "the directory lists what is on disk";
        EXPECT_EQ(CellFolderCount(), row.remaining);
        ASSERT_EQ(monitor.problems.size(), row.problems.size());
        for (size_t i = 0; i < row.problems.size(); ++i)
            EXPECT_EQ(monitor.problems[i].rfind(row.problems[i], 0), 0u) << plat::text::ToUtf8(monitor.problems[i]);
        EXPECT_TRUE(MarkerTouched());
        EXPECT_EQ(monitor.lastOverall, 100) << "a run with failed cells ends its bars too";
        if (std::string(row.why) == "names that climb out of cells/") {
            EXPECT_TRUE(fs::exists(outsideCanary));
            EXPECT_TRUE(fs::exists(root / "senc/cells/ENC/X"));
        }
        if (std::string(row.why) == "a cell folder that is a link") {
            // The status of the link itself is asked for, since fs::exists on the path would
            // follow it and report on the target.
            EXPECT_FALSE(fs::exists(fs::symlink_status(FolderOf(L"AA5C1AB1")))) << "the link went";
            EXPECT_TRUE(fs::is_directory(outsideCanary)) << "its target stays";
        }
    }
}

TEST_F(CellDeletion, ASencLockedByAnotherWriterLosesNothing)
{
    // Held until the test ends, so the deletion meets a SENC that is already taken; it must report
    // this through the monitor, not by an exception.
    const s57::CSencLockFile other(s57::CSencFolderName(senc).GetMarkerFile().AsString(), false);
    s57::DeleteSencCells(senc, {Id(L"AA5C1AB1")}, monitor);
    EXPECT_TRUE(fs::exists(FolderOf(L"AA5C1AB1")));
    EXPECT_EQ(DirectorySize(), 14u);
    ASSERT_EQ(monitor.problems.size(), 1u);
    EXPECT_TRUE(monitor.IsAborted());
    EXPECT_FALSE(monitor.Has(0, L"Deleted cell AA5C1AB1"));
}

TEST_F(CellDeletion, ACommittedInstallLeftByAKillIsCompletedFirstSoTheCellStaysDeleted)
{
    // A run killed after its commit: the cell's whole working folder, ".entry"
    // included, waits in working/ to be moved into place.
    const fs::path live = FolderOf(L"AA5C1AB1");
    const fs::path staged = root / "senc/working/ENC/5/AA5C1AB1";
    fs::create_directories(staged);
    // Copied while the cell is still live, because the deletion removes the source.
    for (const auto& item : fs::directory_iterator(live))
        if (item.is_regular_file())
            fs::copy_file(item.path(), staged / item.path().filename());

    s57::DeleteSencCells(senc, {Id(L"AA5C1AB1")}, monitor);
    EXPECT_FALSE(fs::exists(live));
    EXPECT_FALSE(fs::exists(staged));

    // The next writer finds nothing of the cell to roll forward.
    s57::UseModelCellBuilder();
    const fs::path set = root / "us4";
    installertest::CopyUs4WithCatalogue(set);
    CRecordingMonitor importMonitor;
    EXPECT_EQ(installertest::ImportSet(senc, set, importMonitor), 1);
    s57::SetCellBuilder(nullptr);
    EXPECT_FALSE(fs::exists(live)) << "the deleted cell came back";
    EXPECT_EQ(s57::CCellDirectory::Open(senc)->Find(Id(L"AA5C1AB1")), nullptr);
    // 14 less the deleted cell, plus the imported one, is 14 again; a cell brought back from
    // working/ would make it 15.
    EXPECT_EQ(DirectorySize(), 14u) << "13 of the set and US4MD81M";
}
