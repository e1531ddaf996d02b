#include "senc/ServerObjects.h"

#include "senc/ServerRegistration.h"

#include <plat/VersionInfo.h>
#include <plat/com/Dispatch.h>
#include <plat/com/LocalServer.h>
#include <plat/Text.h>

#include <atomic>

namespace s57ui {

namespace {

using namespace plat::com;

constexpr DISPID kDispidVersion = 1;

class CServerProbe final : public IDispatch {
public:
    HRESULT QueryInterface(const GUID& iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (SameGuid(iid, IID_IUnknown) || SameGuid(iid, IID_IDispatch)) {
            *object = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    uint32_t AddRef() override { return ++m_count; }
    uint32_t Release() override
    {
        const uint32_t count = --m_count;
        if (count == 0)
            delete this;
        return count;
    }
    HRESULT GetTypeInfoCount(uint32_t* count) override
    {
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT GetIDsOfNames(const GUID&, const char16_t* const*, uint32_t, LCID, DISPID*) override
    {
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID dispid, const GUID&, LCID, uint16_t, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                   uint32_t*) override
    {
        if (dispid != kDispidVersion)
            return DISP_E_MEMBERNOTFOUND;
        if (params && params->cArgs != 0)
            return DISP_E_BADPARAMCOUNT;
        if (result) {
            result->vt = VT_BSTR;
            result->bstrVal =
                ToBstr(plat::text::FromUtf8(plat::version::VersionLine(plat::version::ThisModule())));
        }
        return S_OK;
    }

private:
    std::atomic<uint32_t> m_count{0};
};

// A class object for the life of the program.
template <class T>
class CStaticFactory final : public IClassFactory {
public:
    HRESULT QueryInterface(const GUID& iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (SameGuid(iid, IID_IUnknown) || SameGuid(iid, IID_IClassFactory)) {
            *object = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    uint32_t AddRef() override { return 2; }
    uint32_t Release() override { return 1; }
    HRESULT CreateInstance(IUnknown* outer, const GUID& iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer)
            return E_INVALIDARG;
        auto* created = new T;
        created->AddRef();
        const HRESULT hr = created->QueryInterface(iid, object);
        created->Release();
        return hr;
    }
    HRESULT LockServer(bool) override { return S_OK; }
};

} // namespace

bool CImportEncServer::Start(std::function<void()> clientsGone)
{
    if (m_serving)
        return true;
    static CStaticFactory<CServerProbe> probe;
    const struct {
        const GUID* clsid;
        IUnknown* factory;
    } classes[] = {{&kClsidServerProbe, &probe}};
    // Registration stops at the first failure.
    for (const auto& entry : classes) {
        uint32_t cookie = 0;
        if (CoRegisterClassObject(*entry.clsid, entry.factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie) !=
            S_OK)
            break;
        m_cookies.push_back(cookie);
    }
    SetLocalServerIdleCallback(std::move(clientsGone));
    m_serving = StartLocalServer(kImportEncBusName) == S_OK;
    return m_serving;
}

void CImportEncServer::Stop()
{
    for (uint32_t cookie : m_cookies)
        if (CoRevokeClassObject(cookie) != S_OK)
            break;
    m_cookies.clear();
    if (m_serving)
        StopLocalServer();
    SetLocalServerIdleCallback(nullptr);
    m_serving = false;
}

int CImportEncServer::ClientObjects() const
{
    return m_serving ? LocalServerClientObjectCount() : 0;
}

} // namespace s57ui
