/*
 * Reports a failure with its text, source and interface, checks that another thread sees no error
 * object, and then checks that ThrowIfFailed carries those details in its exception and leaves no
 * error object behind.
 */
#include <plat/com/ErrorInfo.h>

#include <gtest/gtest.h>

#include <thread>

using namespace plat::com;

TEST(ErrorInfo, OneObjectPerThreadTakenByTheCaller)
{
    GUID iid{};
    ASSERT_TRUE(GUID::FromString(L"{12345678-9ABC-DEF0-1234-56789ABCDEF0}", iid));
    EXPECT_EQ(ReportError(L"ChartCom.S57Manager.3", L"File not found, /x", iid, E_FAIL), E_FAIL);

    std::thread other([] { EXPECT_FALSE(GetErrorInfo().has_value()) << "error objects are per thread"; });
    other.join();

    try {
        ThrowIfFailed(E_FAIL);
        FAIL() << "a failed HRESULT must throw";
    } catch (const CComError& e) {
        EXPECT_EQ(e.Error(), E_FAIL);
        EXPECT_EQ(e.Description(), L"File not found, /x");
        EXPECT_EQ(e.Source(), L"ChartCom.S57Manager.3");
        EXPECT_EQ(e.Guid(), iid);
    }
    EXPECT_FALSE(GetErrorInfo().has_value()) << "getting takes the object";
    EXPECT_NO_THROW(ThrowIfFailed(S_FALSE));
    // 101 is 0x65, which fills the low bits of 0x80040000 and gives 0x80040065.
    EXPECT_EQ(static_cast<uint32_t>(MakeResourceHResult(101)), 0x80040065u);
}
