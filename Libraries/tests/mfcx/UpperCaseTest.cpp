#include <env/Exception.h>
#include <mfcx/UpperCase.h>

#include <gtest/gtest.h>

#include <clocale>
#include <string>

TEST(UpperCase, FollowsTheCurrentLocale)
{
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_CTYPE, "C");
    EXPECT_EQ(mfcx::UpperCase(L"chart 1-b.kap"), L"CHART 1-B.KAP");
    EXPECT_EQ(mfcx::UpperCase(L"\u00e9"), L"\u00e9") << "the C locale knows no accents";
    if (std::setlocale(LC_CTYPE, "C.UTF-8")) {
        EXPECT_EQ(mfcx::UpperCase(L"d\u00e9p\u00f4t"), L"D\u00c9P\u00d4T");
    }
    std::setlocale(LC_CTYPE, before.c_str());
    EXPECT_EQ(mfcx::UpperCase(L""), L"");
}

TEST(IntToString, IsTheDecimalText)
{
    EXPECT_EQ(env::IntToString(-2147483647 - 1), L"-2147483648");
    EXPECT_EQ(env::IntToString(0), L"0");
    EXPECT_EQ(env::IntToString(4096), env::IntToText(4096));
}
