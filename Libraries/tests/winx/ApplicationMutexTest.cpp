/*
 * Checks that one holder at a time can lock a named application mutex, both within a process and
 * across processes, and that the lock ends with the object holding it. One object takes the lock,
 * then others ask for it by the same name, one of them in a forked child.
 */
#include <winx/ApplicationMutex.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>

namespace {
std::wstring UniqueName(const wchar_t* base)
{
    return std::wstring(base) + L" " + std::to_wstring(::getpid()) + L" application mutex";
}
} // namespace

TEST(ApplicationMutex, OneHolderPerNameAndTheTestLeavesNothingBehind)
{
    // The name is built before the fork because it holds the process id: the child would get a
    // different one and look for another mutex.
    const std::wstring name = UniqueName(L"importbsb");
    winx::CApplicationMutex first(name);
    EXPECT_FALSE(first.IsRunning(true));
    EXPECT_FALSE(first.IsRunning(false)) << "a test must not leave a holder behind";

    std::atomic<int64_t> activated{0};
    // The activator refers to a local variable, so it has to be taken out again before the test
    // returns.
    winx::CApplicationMutex::SetWindowActivator([&](int64_t w) { activated = w; return true; });

    const int64_t window = -2; // a 32-bit handle sign-extended
    ASSERT_TRUE(first.Lock(window, true));
    EXPECT_FALSE(first.Lock(window, false)) << "the name is already held";

    // A second process sees the holder and its window.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        winx::CApplicationMutex second(name);
        const bool ok = second.IsRunning(false) && second.GetMappedInfo().window == window &&
                        second.GetMappedInfo().word == 0 && !second.Lock(7, false);
        // The child reports by exit status, since a failed expectation there would not reach the
        // parent. _exit skips the destructors and exit handlers it inherited.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    winx::CApplicationMutex tester(name);
    EXPECT_TRUE(tester.IsRunning(true));
    EXPECT_EQ(activated.load(), window);
    winx::CApplicationMutex::SetWindowActivator(nullptr);
}

TEST(ApplicationMutex, ReleasedWhenTheHolderGoes)
{
    const std::wstring name = UniqueName(L"importenc");
    {
        winx::CApplicationMutex holder(name);
        ASSERT_TRUE(holder.Lock(42, false));
    }
    winx::CApplicationMutex again(name);
    EXPECT_FALSE(again.IsRunning(false));
    EXPECT_TRUE(again.Lock(43, false));
}
