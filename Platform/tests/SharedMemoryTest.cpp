/*
 * Checks two kinds of shared mappings: named memory that several handles or processes hold
 * together, and views of files. A named mapping lives as long as somebody holds it, and
 * AlreadyExisted tells the creator from those who came later, which is how a program can notice
 * another running copy. The tests create, move, close and race such handles, and kill a helper
 * process that holds one, looking at the system's own object with ObjectExists to see when the
 * name is gone. The file tests map files of a temporary folder and compare the view with the
 * content on disk.
 */
#include <plat/File.h>
#include <plat/Process.h>
#include <plat/SharedMemory.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "HelperProcess.h"

namespace {

using plat::shm::CFileView;
using plat::shm::CSharedMemory;

// Names unique to this test run, so parallel runs never meet.
std::wstring UniqueName(const std::wstring& base)
{
    // The process id sets runs apart, not tests: within one run each test needs a base name of its
    // own.
    return base + L" " + std::to_wstring(getpid());
}

// Asks the system directly, past the class under test. Without O_CREAT the probe cannot create the
// object it looks for, and it closes its descriptor at once.
bool ObjectExists(const std::wstring& name)
{
    const int fd = shm_open(plat::shm::PosixName(name).c_str(), O_RDONLY, 0);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

TEST(SharedMemoryNameTest, EveryNameGetsASafeDistinctObjectName)
{
    // The user id is part of the name, so the same program name used by two users leads to two
    // objects.
    const std::string prefix = "/qv-" + std::to_string(getuid()) + "-";
    struct Row {
        std::wstring name;
        std::string expected;
    };
    // Characters outside the plain set become a percent sign and two hex digits for each UTF-8
    // byte: a blank gives %20, and the accented e, two bytes long, gives %C3%A9.
    const Row rows[] = {
        {L"importbsb application mutex", prefix + "importbsb%20application%20mutex"},
        {L"QuarVane_mfcx_CDialogZOrder_4242", prefix + "QuarVane_mfcx_CDialogZOrder_4242"},
        {L"Local\\a/b", prefix + "Local%5Ca%2Fb"},
        {L"a%20b", prefix + "a%2520b"}, // the escape character is escaped, so no two names meet
        {L"caf\u00e9", prefix + "caf%C3%A9"},
        {L"", prefix},
    };
    for (const Row& row : rows)
        EXPECT_EQ(plat::shm::PosixName(row.name), row.expected);

    // Long names stay within the system's limit and distinct to the end.
    const std::wstring longBase(400, L' ');
    // Escaped in full, 400 blanks would take 1200 characters. The names differ only in their last
    // character, so simply cutting them at the limit would make all three the same.
    std::set<std::string> names;
    for (const wchar_t last : {L'a', L'b', L'c'}) {
        const std::string name = plat::shm::PosixName(longBase + last);
        EXPECT_LE(name.size(), 255u);
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 3u);
}

TEST(SharedMemoryTest, CreateThenOpenSeesTheSameMemoryAndTheNameEndsWithTheLastHandle)
{
    const std::wstring name = UniqueName(L"importbsb application mutex");
    CSharedMemory first;
    ASSERT_EQ(first.Create(name, 12, plat::shm::Access::ReadWrite), 0);
    EXPECT_FALSE(first.AlreadyExisted());
    ASSERT_EQ(first.Size(), 12u);
    const unsigned char zeros[12] = {};
    EXPECT_EQ(std::memcmp(first.Data(), zeros, 12), 0);
    std::memcpy(first.Data(), "\x01\x02\x03\x04", 4);

    CSharedMemory second;
    // Reading access is enough to join a mapping that was created for writing.
    ASSERT_EQ(second.Create(name, 12, plat::shm::Access::ReadOnly), 0);
    EXPECT_TRUE(second.AlreadyExisted());
    EXPECT_EQ(std::memcmp(second.Data(), "\x01\x02\x03\x04", 4), 0);

    CSharedMemory third;
    ASSERT_EQ(third.OpenExisting(name, plat::shm::Access::ReadWrite), 0);
    EXPECT_TRUE(third.AlreadyExisted());
    // Offset 11 is the last of the 12 bytes. The write is seen through another handle, so both
    // show the same memory and not copies.
    static_cast<char*>(third.Data())[11] = 'z';
    EXPECT_EQ(static_cast<const char*>(first.Data())[11], 'z');

    // The creator leaving does not end the mapping while others hold it.
    first.Close();
    EXPECT_TRUE(ObjectExists(name));
    CSharedMemory fourth;
    ASSERT_EQ(fourth.Create(name, 12, plat::shm::Access::ReadOnly), 0);
    EXPECT_TRUE(fourth.AlreadyExisted());
    fourth.Close();
    second.Close();
    // third is now the only holder. The move hands its hold over without letting go in between, so
    // the name must survive and end only when moved is closed.
    CSharedMemory moved(std::move(third));
    EXPECT_FALSE(third.IsOpen());
    EXPECT_TRUE(ObjectExists(name));
    moved.Close();
    EXPECT_FALSE(ObjectExists(name));

    // A test that creates and closes leaves nothing, and the next creator
    // starts from zeros.
    CSharedMemory again;
    ASSERT_EQ(again.Create(name, 12, plat::shm::Access::ReadWrite), 0);
    EXPECT_FALSE(again.AlreadyExisted());
    EXPECT_EQ(std::memcmp(again.Data(), zeros, 12), 0);
}

// Two copies started together: only one can be the creator (the other is
// told the mapping already existed), every round.
TEST(SharedMemoryTest, RacingCreatorsExactlyOneCreates)
{
    const std::wstring name = UniqueName(L"race");
    for (int round = 0; round < 20; ++round) {
        // Sized before the threads start, so the elements do not move while threads work on them.
        std::vector<CSharedMemory> handles(8);
        std::atomic<int> creators {0};
        // Holds the threads back until all are started, so that their Create calls overlap.
        std::atomic<bool> go {false};
        std::vector<std::thread> threads;
        for (size_t i = 0; i < handles.size(); ++i) {
            // The index is captured by value; by reference the threads would see it change as the
            // loop goes on.
            threads.emplace_back([&, i] {
                while (!go)
                    std::this_thread::yield();
                EXPECT_EQ(handles[i].Create(name, 12, plat::shm::Access::ReadWrite), 0);
                if (!handles[i].AlreadyExisted())
                    ++creators;
            });
        }
        go = true;
        // All handles stay open until the count is taken. If one were closed earlier, the name
        // could end and a later thread would rightly become a second creator.
        for (auto& t : threads)
            t.join();
        EXPECT_EQ(creators.load(), 1) << "round " << round;
        handles.clear();
        EXPECT_FALSE(ObjectExists(name));
    }
}

TEST(SharedMemoryTest, OpenExistingAndBadSizesFail)
{
    const std::wstring name = UniqueName(L"never created");
    CSharedMemory memory;
    EXPECT_EQ(memory.OpenExisting(name, plat::shm::Access::ReadOnly), ENOENT);
    EXPECT_FALSE(memory.IsOpen());
    // A size of zero is refused, and the failed call must not leave an object behind.
    EXPECT_EQ(memory.Create(name, 0, plat::shm::Access::ReadWrite), EINVAL);
    EXPECT_FALSE(ObjectExists(name));
}

using plattest::StartHelper;
using plattest::ReadLine;
TEST(SharedMemoryTest, AnotherProcessSeesTheMappingAndItsDeathEndsIt)
{
    const std::wstring name = UniqueName(L"importenc");
    // Copying character by character is enough only because this name is plain ASCII.
    const std::string utf8(name.begin(), name.end());
    auto holder = StartHelper({"shm", utf8, "12"});
    // Waiting for this line makes sure the mapping exists before the probe looks for it.
    ASSERT_EQ(ReadLine(holder), "created");

    CSharedMemory probe;
    ASSERT_EQ(probe.Create(name, 12, plat::shm::Access::ReadOnly), 0);
    EXPECT_TRUE(probe.AlreadyExisted());
    // The memory started as zeros, so the byte after "helper" ends the text.
    EXPECT_EQ(std::string(static_cast<const char*>(probe.Data())), "helper");
    probe.Close();

    auto second = StartHelper({"shm", utf8, "12"});
    EXPECT_EQ(ReadLine(second), "existed helper");
    second.CloseInput();
    EXPECT_EQ(second.Wait(), 0);

    // Killed, the holder cannot clean up; the name must not outlive it all
    // the same, or no copy of the program could start again.
    holder.Kill();
    // Kill only sends the signal. The mapping counts as held until the process is really gone, so
    // the wait must come first.
    holder.Wait();
    CSharedMemory fresh;
    ASSERT_EQ(fresh.Create(name, 12, plat::shm::Access::ReadWrite), 0);
    EXPECT_FALSE(fresh.AlreadyExisted());
    EXPECT_EQ(static_cast<const char*>(fresh.Data())[0], '\0');
    fresh.Close();
    EXPECT_FALSE(ObjectExists(name));

    auto crashed = StartHelper({"shm", utf8, "12"});
    ASSERT_EQ(ReadLine(crashed), "created");
    crashed.Kill();
    crashed.Wait();
    CSharedMemory none;
    // The same crash seen by a caller that only opens: the leftover must not pass for a living
    // mapping, and the attempt leaves no object behind.
    EXPECT_EQ(none.OpenExisting(name, plat::shm::Access::ReadOnly), ENOENT);
    EXPECT_FALSE(ObjectExists(name));
}

class FileViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qv-view-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string MakeFile(const std::string& name, const std::string& content) const
    {
        const std::string path = m_dir + "/" + name;
        // The stream is a temporary that is closed at the end of this statement, so the content is
        // on file before the path is returned.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    std::string m_dir;
};

TEST_F(FileViewTest, ReadOnlyViewShowsTheWholeFileOrItsStart)
{
    const std::string path = MakeFile("chart.kap", "BSB/NA=Sample");
    plat::fs::CFile file(path, plat::fs::Access::Read, plat::fs::Share::DenyWrite);
    CFileView view;
    ASSERT_EQ(view.Map(file, plat::shm::Access::ReadOnly), 0);
    EXPECT_EQ(std::string(static_cast<const char*>(view.Data()), view.Size()), "BSB/NA=Sample");
    // Mapping again replaces the earlier view, and the third argument limits the new one to the
    // first 3 bytes.
    ASSERT_EQ(view.Map(file, plat::shm::Access::ReadOnly, 3), 0);
    EXPECT_EQ(std::string(static_cast<const char*>(view.Data()), view.Size()), "BSB");
    // The file has 13 bytes, and a view that only reads cannot make it longer. The failed call
    // also leaves the view unmapped, so the earlier one is no longer there to fall back on.
    EXPECT_EQ(view.Map(file, plat::shm::Access::ReadOnly, 100), EINVAL);
    EXPECT_FALSE(view.IsMapped());
    // The file was opened for reading only, and a view cannot have more rights than its file.
    EXPECT_EQ(view.Map(file, plat::shm::Access::ReadWrite), EACCES);
}

TEST_F(FileViewTest, ReadWriteViewGrowsTheFileAndWritesReachIt)
{
    const std::string path = m_dir + "/new.bin";
    plat::fs::CFile file(path, plat::fs::Access::ReadWrite, plat::fs::Share::DenyAll, plat::fs::Disposition::CreateAlways);
    CFileView view;
    // The new file is empty, and mapping 4096 bytes for writing extends it to that size first.
    ASSERT_EQ(view.Map(file, plat::shm::Access::ReadWrite, 4096), 0);
    EXPECT_EQ(view.Size(), 4096u);
    EXPECT_EQ(file.Size(), 4096u);
    // 4090 and 6 make 4096, so this fills the very last bytes of the view.
    std::memcpy(static_cast<char*>(view.Data()) + 4090, "abcdef", 6);
    EXPECT_EQ(view.Flush(), 0);
    CFileView moved(std::move(view));
    EXPECT_FALSE(view.IsMapped());
    moved.Unmap();
    // The file was opened with DenyAll, so it is closed before another stream reads it back.
    file.Close();

    std::ifstream in(path, std::ios::binary);
    in.seekg(4090);
    std::string tail(6, '\0');
    in.read(tail.data(), 6);
    EXPECT_EQ(tail, "abcdef");
}

TEST_F(FileViewTest, EmptyFileMapsAsNothing)
{
    const std::string path = MakeFile("empty.txt", "");
    plat::fs::CFile file(path, plat::fs::Access::ReadWrite, plat::fs::Share::DenyNone);
    CFileView view;
    ASSERT_EQ(view.Map(file, plat::shm::Access::ReadOnly), 0);
    EXPECT_TRUE(view.IsMapped());
    // The system cannot map zero bytes, so an empty file counts as mapped but has no address.
    // Callers have to go by IsMapped and Size; a null pointer alone does not mean failure.
    EXPECT_EQ(view.Data(), nullptr);
    EXPECT_EQ(view.Size(), 0u);
    ASSERT_EQ(view.Map(file, plat::shm::Access::ReadWrite), 0);
    EXPECT_EQ(view.Size(), 0u);
    plat::fs::CFile closed;
    EXPECT_EQ(view.Map(closed, plat::shm::Access::ReadOnly), EBADF);
}

} // namespace
