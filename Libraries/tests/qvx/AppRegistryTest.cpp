#include <qvx/AppRegistry.h>

#include <gtest/gtest.h>

namespace {

TEST(AppRegistry, KeyPathsJoinTheMakerAndTheApplication)
{
    qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportBsb");
    EXPECT_EQ(qvx::GetCompanyName(), L"Quarvane");
    EXPECT_EQ(qvx::GetApplicationKeyName(), L"ImportBsb");
    EXPECT_EQ(qvx::GetMachineKeyPath(), L"SOFTWARE\\Quarvane\\ImportBsb");
    EXPECT_EQ(qvx::GetUserKeyPath(), L"SOFTWARE\\Quarvane\\ImportBsb");
    // A folder, so it ends in the path separator of this system.
    EXPECT_EQ(qvx::GetCompanyAppSubFolder(), L"Quarvane/ImportBsb/");

    // Without a profile name of its own, the application is named after
    // its program file.
    qvx::SetApplicationRegistryKey(L"Quarvane");
    EXPECT_EQ(qvx::GetApplicationKeyName(), L"test_qvx");
    EXPECT_EQ(qvx::GetMachineKeyPath(), L"SOFTWARE\\Quarvane\\test_qvx");
    qvx::SetApplicationRegistryKey(L"");
}

} // namespace
