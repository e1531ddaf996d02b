/*
 * Checks that the names given to SetRegistryKey show up in the sub-folder and the registry path.
 */
#include "plat/AppIdentity.h"

#include <gtest/gtest.h>

namespace {

TEST(AppIdentity, NamesFollowTheRegistryKeyAndTheProgramFile)
{
    plat::app::SetRegistryKey(L"Quarvane", L"ImportBsb");
    EXPECT_EQ(plat::app::CompanyName(), L"Quarvane");
    EXPECT_EQ(plat::app::ApplicationKeyName(), L"ImportBsb");
    EXPECT_EQ(plat::app::CompanyAppSubFolder(), L"Quarvane/ImportBsb/");
    EXPECT_EQ(plat::app::ApplicationKeyPath(), L"SOFTWARE\\Quarvane\\ImportBsb");
    // Without a profile name the program's file names the application.
    plat::app::SetRegistryKey(L"Quarvane");
    // Holds only while the test program's file is called test_platform; it also shows that the
    // earlier ImportBsb does not linger.
    EXPECT_EQ(plat::app::ApplicationKeyName(), L"test_platform");
    EXPECT_EQ(plat::app::ApplicationKeyPath(), L"SOFTWARE\\Quarvane\\test_platform");
    plat::app::SetRegistryKey(L"");
    EXPECT_EQ(plat::app::CompanyName(), L"");
}

} // namespace
