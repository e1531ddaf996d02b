/*
 * Starts real child processes through CProcess and checks what the parent learns about them:
 * arguments, output, exit codes, signals, timeouts and clean-up. Most tests describe the child
 * with Helper, whose first argument selects what the helper program does, then start it, read its
 * output and wait for its end. Where the output matters it is read before the wait, because a
 * child blocked on a full pipe would never exit. The last tests cover children that are detached
 * or dropped without a wait.
 */
#include <plat/Process.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using plat::proc::CProcess;
using plat::proc::CProcessError;
using plat::proc::StartInfo;

// Output capture is on for all callers, so a test can read without setting it. Input pipe,
// detaching and working folder keep their defaults until the test changes the returned copy.
StartInfo Helper(std::vector<std::string> args)
{
    StartInfo info;
    info.program = QV_PLATFORM_HELPER;
    info.arguments = std::move(args);
    info.captureOutput = true;
    return info;
}

// A part ends at its NUL, so empty arguments survive: "a\0\0b\0" gives "a", "" and "b". Text after
// the last NUL is dropped, so an unterminated last argument would show up as a missing part.
std::vector<std::string> SplitAtNul(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\0') {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// The arguments a program of the system passes: quoted folders with blanks,
// the options the importers read, and texts a shell would have changed.
TEST(ProcessTest, EveryArgumentArrivesAsOneUnchangedArgument)
{
    const std::vector<std::string> args {
        "say \"hi\" there",
        "/s",
        "\"C:\\Charts\\My SENC\"",
        "",
        "  leading and trailing  ",
        "$HOME `id` *.rtp; echo no",
        "back\\slash\\",
        "tab\there\nnewline",
        "caf\xc3\xa9",
    };
    // "args" only selects the helper's mode. It is not echoed, so the output is compared with args
    // alone.
    std::vector<std::string> command {"args"};
    command.insert(command.end(), args.begin(), args.end());
    CProcess process = CProcess::Start(Helper(command));
    const std::string output = process.ReadAllOutput();
    EXPECT_EQ(process.Wait(), 0);
    EXPECT_EQ(SplitAtNul(output), args);
}

TEST(ProcessTest, OutputAndErrorAreReadThroughOnePipe)
{
    CProcess process = CProcess::Start(Helper({"streams"}));
    // A shared pipe keeps the bytes in the order they were written; with two pipes the order
    // between the streams would be lost.
    EXPECT_EQ(process.ReadAllOutput(), "to stdout\nto stderr\n");
    EXPECT_EQ(process.Wait(), 0);
    EXPECT_EQ(process.ExitCode(), 0);
    // 0 stands for a child that ended by itself and not through a signal.
    EXPECT_EQ(process.TermSignal(), 0);
    EXPECT_FALSE(process.IsRunning());
}

// A caller that must keep its window alive reads in short slices: a slice
// without output ends empty-handed, output arrives whole across slices, and
// the end of the output reads as 0.
TEST(ProcessTest, ATimedReadWaitsAtMostItsTimeForOutput)
{
    StartInfo info;
    info.program = "/bin/sh";
    // The child is silent until about 400 ms, writes "early", is silent again until about 700 ms,
    // writes "late" and ends.
    info.arguments = {"-c", "sleep 0.4; printf early; sleep 0.3; printf late"};
    info.captureOutput = true;
    CProcess process = CProcess::Start(info);
    char block[256];
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(process.ReadOutputFor(block, sizeof block, std::chrono::milliseconds(100)), std::nullopt);
    const auto waited = std::chrono::steady_clock::now() - before;
    // The lower bound leaves 10 ms for timer rounding. The upper bound stays below the 400 ms of
    // the first write, so a read that waited for data and not for its time would fail here.
    EXPECT_GE(waited, std::chrono::milliseconds(90));
    EXPECT_LT(waited, std::chrono::milliseconds(390)) << "returned before the child wrote";
    std::string text;
    int emptySlices = 0;
    while (true) {
        const std::optional<size_t> n = process.ReadOutputFor(block, sizeof block, std::chrono::milliseconds(100));
        // No value means the time ran out and the child may still write; a value of 0 means the
        // output has ended. Mixing them up would cut the text short or loop on. The limit of 100
        // slices of 100 ms stops a hanging test after about ten seconds.
        if (!n) {
            ++emptySlices;
            ASSERT_LT(emptySlices, 100) << "no end of output";
            continue;
        }
        if (*n == 0)
            break;
        text.append(block, *n);
    }
    EXPECT_EQ(text, "earlylate");
    EXPECT_GE(emptySlices, 2) << "the pause between the two writes spans slices";
    EXPECT_EQ(process.Wait(), 0);
    // The end of output is lasting: a later read reports 0 again at once, also after the child was
    // waited for.
    EXPECT_EQ(process.ReadOutputFor(block, sizeof block, std::chrono::milliseconds(100)), std::optional<size_t>(0));
}

TEST(ProcessTest, ExitCodesAndWorkingFolder)
{
    // 0 and 255 are the two ends of what an exit status can carry in its eight bits.
    for (const int code : {0, 1, 3, 255}) {
        CProcess process = CProcess::Start(Helper({"exit", std::to_string(code)}));
        EXPECT_EQ(process.Wait(), code);
        EXPECT_EQ(process.ExitCode(), code);
    }

    StartInfo info = Helper({"cwd"});
    info.workingFolder = "/usr/share";
    CProcess process = CProcess::Start(info);
    EXPECT_EQ(process.ReadAllOutput(), "/usr/share\n");
    EXPECT_EQ(process.Wait(), 0);

    info.workingFolder = "/no/such/folder";
    // The program is the one that just ran, so only the folder can be at fault. Start itself
    // throws; the caller does not get a process that exits with some code.
    EXPECT_THROW(CProcess::Start(info), CProcessError);
}

TEST(ProcessTest, StartFailuresCarryErrno)
{
    StartInfo missing;
    missing.program = "/no/such/program";
    // Written as try and catch because the error number inside the exception is checked, not just
    // its type.
    try {
        CProcess::Start(missing);
        ADD_FAILURE() << "started a missing program";
    } catch (const CProcessError& e) {
        EXPECT_EQ(e.Error(), ENOENT);
    }

    // A bare name is not looked up in PATH unless asked: never a shell, no
    // surprise program from the current folder either.
    StartInfo bare;
    bare.program = "true";
    EXPECT_THROW(CProcess::Start(bare), CProcessError);
    bare.searchPath = true;
    CProcess process = CProcess::Start(bare);
    EXPECT_EQ(process.Wait(), 0);
}

TEST(ProcessTest, WaitWithTimeoutThenKill)
{
    CProcess process = CProcess::Start(Helper({"sleep"}));
    // A timeout of zero only polls. An empty result means the child is still running and can be
    // waited for again.
    EXPECT_FALSE(process.Wait(std::chrono::milliseconds(0)).has_value());
    EXPECT_FALSE(process.Wait(std::chrono::milliseconds(20)).has_value());
    EXPECT_TRUE(process.IsRunning());
    EXPECT_TRUE(process.Kill());
    // A child ended by a signal reports 128 plus the signal number, as shells do: SIGKILL is 9, so
    // 137. TermSignal gives the bare 9.
    EXPECT_EQ(process.Wait(), 128 + SIGKILL);
    EXPECT_EQ(process.TermSignal(), SIGKILL);
    EXPECT_FALSE(process.Kill()); // already ended: nothing sent
    EXPECT_EQ(process.ReadAllOutput(), "");
}

TEST(ProcessTest, InputPipeEndsWhenClosed)
{
    // The helper is asked for a file that does not exist, so it prints one error line and then
    // stays until its input ends.
    StartInfo info = Helper({"lock", "/no/such/file", "r", "denynone"});
    info.pipeInput = true;
    CProcess process = CProcess::Start(info);
    EXPECT_TRUE(process.WriteInput("ignored\n", 8));
    std::string line;
    char c;
    // Reads byte by byte up to the line end. ReadAllOutput would wait for the end of the output,
    // which comes only after CloseInput below, so the test would hang.
    while (process.ReadOutput(&c, 1) == 1 && c != '\n')
        line += c;
    EXPECT_EQ(line, "error " + std::to_string(ENOENT));
    EXPECT_TRUE(process.IsRunning()); // holds until its input ends
    process.CloseInput();
    EXPECT_EQ(process.Wait(), 0);
}

TEST(ProcessTest, WritingToAChildThatStoppedReadingFailsWithoutSignal)
{
    StartInfo info = Helper({"exit", "0"});
    info.pipeInput = true;
    CProcess process = CProcess::Start(info);
    // Once the child has ended, nobody holds the reading end of its input. Such a write raises
    // SIGPIPE, whose default action would end the whole test program, so the failure must come
    // back as false.
    EXPECT_EQ(process.Wait(), 0);
    std::string block(1 << 16, 'x');
    EXPECT_FALSE(process.WriteInput(block.data(), block.size()));
}

bool Gone(pid_t pid) { return !std::filesystem::exists("/proc/" + std::to_string(pid)); }

// Neither a detached child nor one whose CProcess went away unwaited may
// stay behind as a zombie (a zombie keeps its /proc entry until reaped).
TEST(ProcessTest, ChildrenNobodyWaitsForLeaveNoZombie)
{
    StartInfo detached = Helper({"streams"});
    detached.detached = true;
    CProcess first = CProcess::Start(detached);
    const pid_t detachedPid = first.Id();
    EXPECT_EQ(first.ReadAllOutput(), "to stdout\nto stderr\n"); // output still readable
    EXPECT_FALSE(first.Wait(std::chrono::milliseconds(0)).has_value()); // never waited for

    pid_t droppedPid = 0;
    {
        CProcess dropped = CProcess::Start(Helper({"exit", "0"}));
        // The id is copied out because the CProcess is destroyed at the closing brace, without a
        // wait.
        droppedPid = dropped.Id();
    }
    // Reaping happens some time after the child ends, so this polls for up to 1000 times 10 ms and
    // stops early once both entries are gone.
    for (int i = 0; i < 1000 && !(Gone(detachedPid) && Gone(droppedPid)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(Gone(detachedPid));
    EXPECT_TRUE(Gone(droppedPid));
    EXPECT_FALSE(first.IsRunning());
}

TEST(ProcessTest, DetachedChildRunsInASessionOfItsOwn)
{
    for (const bool detached : {false, true}) {
        StartInfo info = Helper({"session"});
        info.detached = detached;
        CProcess process = CProcess::Start(info);
        // A session carries the process id of its leader, so a detached child must print its own
        // id. An ordinary child inherits the session of this test, which getsid(0) returns.
        const std::string expected = std::to_string(detached ? process.Id() : getsid(0)) + "\n";
        EXPECT_EQ(process.ReadAllOutput(), expected) << detached;
    }
}

} // namespace
