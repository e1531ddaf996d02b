#include <mfcx/DialogZOrderBlock.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace dialog_zorder_test {
// Defined in a second unit, as another module's code would reach the block.
mfcx::CDialogZOrderBlock* BlockSeenElsewhere();
} // namespace dialog_zorder_test

TEST(DialogZOrderBlock, StartsClearedWithTheSwitchOff)
{
    const auto& b = mfcx::GetDialogZOrderBlock();
    EXPECT_EQ(b.m_openScopeCount, 0);
    EXPECT_EQ(b.m_innermostDialog, nullptr);
    EXPECT_FALSE(mfcx::IsDialogZOrderEnabled());
}

TEST(DialogZOrderBlock, EveryUnitSeesTheSameBlock)
{
    EXPECT_EQ(dialog_zorder_test::BlockSeenElsewhere(), &mfcx::GetDialogZOrderBlock());
    void* handleMember = &handleMember;
    auto& b = mfcx::GetDialogZOrderBlock();
    b.m_openScopeCount = 1;
    b.m_innermostDialog = handleMember;
    EXPECT_EQ(dialog_zorder_test::BlockSeenElsewhere()->m_innermostDialog, handleMember);
    b = mfcx::CDialogZOrderBlock{};
}

TEST(DialogZOrderBlock, AnotherProcessHasItsOwnBlock)
{
    auto& b = mfcx::GetDialogZOrderBlock();
    b.m_openScopeCount = 3;
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A fresh process image would start with zero; a forked copy starts
        // with the parent's values but changes only its own.
        mfcx::GetDialogZOrderBlock().m_openScopeCount = 7;
        const char c = 'x';
        (void)!write(pipeFds[1], &c, 1);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(pipeFds[0], &c, 1), 1);
    int status = 0;
    waitpid(child, &status, 0);
    close(pipeFds[0]);
    close(pipeFds[1]);
    EXPECT_EQ(b.m_openScopeCount, 3);
    b = mfcx::CDialogZOrderBlock{};
}

TEST(DialogZOrderBlock, NoSharedMappingCarriesTheBlock)
{
    // The block must not live in named shared memory another process of the
    // user could write: none of this process's mappings is such an object.
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        EXPECT_EQ(line.find("CDialogZOrder"), std::string::npos) << line;
}

TEST(DialogZOrderBlock, SwitchBelongsToTheModule)
{
    mfcx::EnableDialogZOrder(true);
    EXPECT_TRUE(mfcx::IsDialogZOrderEnabled());
    mfcx::EnableDialogZOrder(false);
    EXPECT_FALSE(mfcx::IsDialogZOrderEnabled());
}
