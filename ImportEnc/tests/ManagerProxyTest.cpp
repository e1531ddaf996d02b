// The generated client proxies of the public header, over the server's
// objects made in this process: each member goes through IDispatch::Invoke
// with its dispid and comes back as a vtable call would (the member's own
// HRESULT rather than DISP_E_EXCEPTION, its error information, its out value
// untouched on failure, objects and texts in their types), so that a client
// holding only IDispatch proxies over the bus calls the interfaces as if
// they were in its own process.
#include "InstallerTestSupport.h"
#include "RegistryTestSupport.h"

#include "com/Cells.h"
#include "com/Manager.h"

#include <ImportEncComProxies.h>

#include <plat/com/ComPtr.h>
#include <plat/com/DispatchProxy.h>
#include <plat/com/ErrorInfo.h>
#include <plat/Text.h>

#include <gtest/gtest.h>

#include <string>

namespace manager_proxy_test {

using plat::com::CComPtr;

// The interface through its registered proxy around the object's IDispatch.
template <class Itf>
CComPtr<Itf> ThroughProxy(plat::com::IUnknown* object, const plat::com::GUID& iid)
{
    CComPtr<plat::com::IDispatch> dispatch;
    EXPECT_EQ(object->QueryInterface(plat::com::IID_IDispatch, dispatch.Out()), plat::com::S_OK);
    const plat::com::DispatchProxyMaker maker = plat::com::FindDispatchProxy(iid);
    EXPECT_NE(maker, nullptr);
    CComPtr<Itf> proxy;
    if (maker && dispatch) {
        plat::com::IUnknown* made = maker(dispatch.Get());
        EXPECT_EQ(made->QueryInterface(iid, proxy.Out()), plat::com::S_OK);
        made->Release();
    }
    return proxy;
}

std::wstring ErrorText()
{
    const std::optional<plat::com::CErrorInfo> info = plat::com::GetErrorInfo();
    return info ? info->description : L"<no error information>";
}

class ManagerProxyTest : public ::testing::Test {
private:
    senctest::SScratchRegistry m_hives{"manager-proxy-hives"};
};

TEST_F(ManagerProxyTest, TheManagersMembersComeBackThroughTheProxyAsTheyLeftTheObject)
{
    installertest::SScratchSenc senc("manager-proxy");
    CComPtr<IManager> object;
    ASSERT_EQ(importenc::ManagerClassObject().CreateInstance(nullptr, IID_IManager, object.Out()), plat::com::S_OK);
    CComPtr<IManager> manager = ThroughProxy<IManager>(object.Get(), IID_IManager);
    ASSERT_TRUE(manager);
    EXPECT_NE(static_cast<void*>(manager.Get()), static_cast<void*>(object.Get())) << "a proxy, not the object";

    // A property put (its value a named argument) and its get, with the text.
    std::wstring bare = senc.folder.AsString();
    bare.pop_back();
    EXPECT_EQ(manager->put_SencFolder(plat::com::CComBSTR(std::wstring_view(bare))), plat::com::S_OK);
    plat::com::CComBSTR folder;
    EXPECT_EQ(manager->get_SencFolder(&folder), plat::com::S_OK);
    EXPECT_EQ(folder.Text(), senc.folder.AsString());

    const struct {
        double tolerance;
        plat::com::HRESULT expected;
    } tolerances[] = {{0.00001, plat::com::S_OK}, {0.0005, plat::com::S_OK}, {0.000009, plat::com::E_INVALIDARG}};
    for (const auto& row : tolerances) {
        EXPECT_EQ(manager->put_LineSimplificationTolerance(row.tolerance), row.expected) << row.tolerance;
        if (row.expected != plat::com::S_OK) {
            const std::optional<plat::com::CErrorInfo> info = plat::com::GetErrorInfo();
            ASSERT_TRUE(info.has_value());
            EXPECT_EQ(info->description, L"Tolerance value must be between 0.00001 and 0.0005");
            EXPECT_EQ(info->source, L"ImportEnc.Manager.1");
            EXPECT_TRUE(plat::com::SameGuid(info->guid, IID_IManager));
        }
    }
    double tolerance = 0;
    EXPECT_EQ(manager->get_LineSimplificationTolerance(&tolerance), plat::com::S_OK);
    EXPECT_EQ(tolerance, 0.0005);

    plat::com::VARIANT_BOOL valid = plat::com::VARIANT_FALSE;
    EXPECT_EQ(manager->IsValidSencFolder(folder, &valid), plat::com::S_OK);
    EXPECT_EQ(valid, plat::com::VARIANT_TRUE);
    plat::com::VARIANT_BOOL busy = plat::com::VARIANT_TRUE;
    EXPECT_EQ(manager->get_Busy(&busy), plat::com::S_OK);
    EXPECT_EQ(busy, plat::com::VARIANT_FALSE);

    // E_NOTIMPL leaves the out value as it was.
    plat::com::BSTR untouched = plat::com::ToBstr(L"kept");
    plat::com::BSTR metadata = untouched;
    EXPECT_EQ(manager->ReadMetaData(plat::com::CComBSTR(std::wstring_view(L"tag")), &metadata), plat::com::E_NOTIMPL);
    EXPECT_EQ(metadata, untouched);
    plat::com::SysFreeString(untouched);
    EXPECT_EQ(manager->DownloadAndInstall(static_cast<ENCProvider>(3)), plat::com::E_FAIL);
    const std::wstring provider = ErrorText();
    EXPECT_NE(provider.find(L"Unknown ENC provider"), std::wstring::npos) << plat::text::ToUtf8(provider);
    EXPECT_NE(provider.find(L"provider(3)"), std::wstring::npos) << plat::text::ToUtf8(provider);

    // An object result in its interface; a collection's failures as they are.
    CComPtr<ICells> cells;
    ASSERT_EQ(manager->EnumCells(plat::com::CComBSTR(std::wstring_view((senctest::kS57 / "ecdis_chart1").wstring())),
                                 &cells),
              plat::com::S_OK);
    int32_t count = 0;
    EXPECT_EQ(cells->get_Count(&count), plat::com::S_OK);
    EXPECT_EQ(count, 14);
    CComPtr<ICell> cell;
    EXPECT_EQ(cells->get_Item(plat::com::CComVariant(15), &cell), plat::com::DISP_E_EXCEPTION);
    EXPECT_EQ(ErrorText(), L"Invalid index");
    EXPECT_FALSE(cell);

    // Anything the proxy is not asked for itself goes to the object.
    CComPtr<plat::com::IConnectionPointContainer> container;
    EXPECT_EQ(manager->QueryInterface(plat::com::IID_IConnectionPointContainer, container.Out()), plat::com::S_OK);
}

} // namespace manager_proxy_test
