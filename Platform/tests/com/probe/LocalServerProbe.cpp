// A local server for the tests, and a client of it. As a server
// ("/Embedding") it owns "com.quarvane.Test.Probe" and serves one class,
// whose objects answer by number: 1 adds two numbers, 2 prefixes a text,
// 3 hands out another such object, 4 fails with a description; it ends
// when the last object its clients hold goes (or after a minute without
// any). As a client ("client <ProgID>") it creates one object, says
// "created" and waits to be killed.
#include <plat/com/Client.h>
#include <plat/com/Dispatch.h>
#include <plat/com/DispatchObject.h>
#include <plat/com/LocalServer.h>

#include <glib.h>

#include <cstdio>
#include <string>
#include <unistd.h>

using namespace plat::com;

namespace {

constexpr GUID kProbeClsid = {0x6C1F2A10, 0x3B7D, 0x4E55, {0x9A, 0x21, 0x5D, 0x0C, 0x7E, 0x44, 0x18, 0x02}};

class CCounter final : public CDispatchObject {
public:
    HRESULT Invoke(DISPID dispid, const GUID&, LCID, uint16_t, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, uint32_t*) override
    {
        switch (dispid) {
        case 1:
            if (params->cArgs != 2 || params->rgvarg[0].vt != VT_I4 || params->rgvarg[1].vt != VT_I4)
                return DISP_E_TYPEMISMATCH;
            result->vt = VT_I4;
            result->lVal = params->rgvarg[1].lVal + params->rgvarg[0].lVal;
            return S_OK;
        case 2:
            if (params->cArgs != 1 || params->rgvarg[0].vt != VT_BSTR)
                return DISP_E_TYPEMISMATCH;
            result->vt = VT_BSTR;
            result->bstrVal = ToBstr(L"probe: " + FromBstr(params->rgvarg[0].bstrVal));
            return S_OK;
        case 3: {
            auto* child = new CCounter;
            child->AddRef();
            result->vt = VT_DISPATCH;
            result->pdispVal = child;
            return S_OK;
        }
        case 4:
            exception->bstrDescription = ToBstr(L"probe failure");
            return DISP_E_EXCEPTION;
        default: return DISP_E_MEMBERNOTFOUND;
        }
    }
};

int Serve()
{
    static CStaticClassObject<CCounter> factory;
    GMainLoop* loop = g_main_loop_new(nullptr, false);
    uint32_t cookie = 0;
    if (CoRegisterClassObject(kProbeClsid, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie) != S_OK ||
        StartLocalServer(L"com.quarvane.Test.Probe") != S_OK)
        return 2;
    SetLocalServerIdleCallback([loop] { g_main_loop_quit(loop); });
    g_timeout_add_seconds(
        60,
        [](gpointer data) -> gboolean {
            if (LocalServerClientObjectCount() == 0)
                g_main_loop_quit(static_cast<GMainLoop*>(data));
            return G_SOURCE_CONTINUE;
        },
        loop);
    g_main_loop_run(loop);
    CoRevokeClassObject(cookie);
    StopLocalServer();
    g_main_loop_unref(loop);
    return 0;
}

int Client(const char* progId)
{
    CoInitialize();
    GUID clsid;
    const std::wstring name(progId, progId + std::string(progId).size());
    if (CLSIDFromProgID(name.c_str(), &clsid) != S_OK)
        return 3;
    IDispatch* object = nullptr;
    if (CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, reinterpret_cast<void**>(&object)) !=
        S_OK)
        return 4;
    std::puts("created");
    std::fflush(stdout);
    for (;;)
        pause();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::string(argv[1]) == "/Embedding")
        return Serve();
    if (argc >= 3 && std::string(argv[1]) == "client")
        return Client(argv[2]);
    return 1;
}
