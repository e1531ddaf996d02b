/*
 * Checks the HRESULT, GUID and error-object helpers of plat::com with GoogleTest cases that share
 * no state. They cover the sign test on codes, GUID text in both directions, the text chosen for a
 * code, and the optional details an error can carry. Expected texts are literals, so a changed
 * wording or format fails a comparison.
 */
#include "plat/ComError.h"

#include <gtest/gtest.h>

namespace {

using namespace plat::com;

TEST(ComErrorTest, SuccessAndFailureFollowTheSignBit)
{
    EXPECT_TRUE(SUCCEEDED(S_OK));
    EXPECT_TRUE(SUCCEEDED(S_FALSE));
    for (HRESULT hr : {E_FAIL, E_INVALIDARG, E_OUTOFMEMORY, E_NOTIMPL, E_POINTER, E_ACCESSDENIED, E_UNEXPECTED,
                       E_NOINTERFACE}) {
        EXPECT_TRUE(FAILED(hr)) << hr;
        EXPECT_FALSE(SUCCEEDED(hr)) << hr;
    }
}

TEST(ComErrorTest, GuidTextRoundTrips)
{
    GUID g;
    g.Data1 = 0x0A1B2C3D;
    g.Data2 = 0x4E5F;
    g.Data3 = 0x0607;
    // The first two tail bytes, 80 91, form the fourth text group and the other six the last one.
    // Data1 to Data3 print as zero-padded numbers, so 0x0607 gives 0607.
    const uint8_t tail[8] = {0x80, 0x91, 0xA2, 0xB3, 0xC4, 0xD5, 0xE6, 0xF7};
    for (int i = 0; i < 8; ++i)
        g.Data4[i] = tail[i];
    EXPECT_EQ(g.ToString(), L"{0A1B2C3D-4E5F-0607-8091-A2B3C4D5E6F7}");
    EXPECT_EQ(GUID_NULL.ToString(), L"{00000000-0000-0000-0000-000000000000}");

    GUID back;
    ASSERT_TRUE(GUID::FromString(L"{0a1b2c3d-4e5f-0607-8091-a2b3c4d5e6f7}", back));
    EXPECT_EQ(back, g);
    EXPECT_FALSE(back.IsNull());

    // A failed parse must leave the output argument as it was. The bad texts are empty, lack
    // braces, are one digit short, contain a G, or have + in place of a dash.
    const GUID before = back;
    for (const wchar_t* bad : {L"", L"0A1B2C3D-4E5F-0607-8091-A2B3C4D5E6F7", L"{0A1B2C3D-4E5F-0607-8091-A2B3C4D5E6F}",
                               L"{0A1B2C3D-4E5F-0607-8091-A2B3C4D5E6FG}", L"{0A1B2C3D+4E5F-0607-8091-A2B3C4D5E6F7}"}) {
        EXPECT_FALSE(GUID::FromString(bad, back)) << bad;
        EXPECT_EQ(back, before);
    }
}

TEST(ComErrorTest, MessagesForKnownDispatchAndUnknownCodes)
{
    EXPECT_EQ(CComError(E_INVALIDARG).ErrorMessage(), L"The parameter is incorrect.");
    // The codes a client of the SDK meets have the system's texts.
    EXPECT_EQ(CComError(REGDB_E_CLASSNOTREG).ErrorMessage(), L"Class not registered");
    EXPECT_EQ(CComError(CO_E_CLASSSTRING).ErrorMessage(), L"Invalid class string");
    EXPECT_EQ(CComError(CO_E_SERVER_EXEC_FAILURE).ErrorMessage(), L"Server execution failed");
    EXPECT_EQ(CComError(DISP_E_EXCEPTION).ErrorMessage(), L"Exception occurred.");
    EXPECT_EQ(CComError(E_ACCESSDENIED).ErrorMessage(), L"Access is denied.");
    // The number shown is the distance from 0x80040200: 0x205 - 0x200 = 5, and 0xFFFF - 0x200 =
    // 65023. The base itself and 0x80050000 get the hexadecimal text instead.
    EXPECT_EQ(CComError(static_cast<HRESULT>(0x80040205u)).ErrorMessage(), L"IDispatch error #5");
    EXPECT_EQ(CComError(static_cast<HRESULT>(0x8004FFFFu)).ErrorMessage(), L"IDispatch error #65023");
    EXPECT_EQ(CComError(static_cast<HRESULT>(0x80040200u)).ErrorMessage(), L"Unknown error 0x80040200");
    EXPECT_EQ(CComError(static_cast<HRESULT>(0x80050000u)).ErrorMessage(), L"Unknown error 0x80050000");
}

TEST(ComErrorTest, ErrorInformationIsOptional)
{
    const CComError bare(E_FAIL);
    EXPECT_FALSE(bare.HasErrorInfo());
    EXPECT_EQ(bare.Description(), L"");
    EXPECT_EQ(bare.Source(), L"");
    EXPECT_TRUE(bare.Guid().IsNull());

    GUID g;
    g.Data1 = 7;
    const CComError rich(E_FAIL, CErrorInfo{L"Chart not found", L"ChartCom64.Library", g});
    EXPECT_TRUE(rich.HasErrorInfo());
    EXPECT_EQ(rich.Error(), E_FAIL);
    EXPECT_EQ(rich.Description(), L"Chart not found");
    EXPECT_EQ(rich.Source(), L"ChartCom64.Library");
    EXPECT_EQ(rich.Guid(), g);
}

} // namespace
