/*
 * Offers three class objects to other processes and keeps track of what still needs them. Start
 * registers the class objects, installs the idle callback and the work test, and then takes the
 * bus name; Stop revokes, leaves the bus and clears both callbacks. The registration cookies and
 * the serving flag are the state that links the two calls.
 */
#include "senc/ServerObjects.h"

#include "senc/ServerRegistration.h"

#include "com/Cells.h"
#include "com/Manager.h"
#include "com/ServerObject.h"

// A client's own object passed as an argument answers through these.
#include <ImportEncComProxies.h>

#include <plat/VersionInfo.h>
#include <plat/com/Dispatch.h>
#include <plat/com/DispatchObject.h>
#include <plat/com/LocalServer.h>
#include <plat/Text.h>

namespace s57ui {

namespace {

using namespace plat::com;

constexpr DISPID kDispidVersion = 1;

class CServerProbe final : public CDispatchObject {
public:
    HRESULT Invoke(DISPID dispid, const GUID&, LCID, uint16_t, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                   uint32_t*) override
    {
        if (dispid != kDispidVersion)
            return DISP_E_MEMBERNOTFOUND;
        // Null params count as no arguments, so such a call still succeeds.
        if (params && params->cArgs != 0)
            return DISP_E_BADPARAMCOUNT;
        // A caller that passes no result still gets S_OK; otherwise the string is the caller's to
        // free, by COM's rule for a returned VARIANT.
        if (result) {
            result->vt = VT_BSTR;
            result->bstrVal =
                ToBstr(plat::text::FromUtf8(plat::version::VersionLine(plat::version::ThisModule())));
        }
        return S_OK;
    }
};

} // namespace

bool CImportEncServer::Start(std::function<void()> clientsGone)
{
    if (m_serving)
        return true;
    // Static, because the registration goes on using this address after Start returns.
    static CStaticClassObject<CServerProbe> probe;
    const struct {
        const GUID* clsid;
        IUnknown* factory;
    } classes[] = {{&kClsidServerProbe, &probe},
                   {&kClsidManager, &importenc::ManagerClassObject()},
                   {&kClsidCellsForUpdate, &importenc::CellsForUpdateClassObject()}};
    // Registration stops at the first failure.
    for (const auto& entry : classes) {
        uint32_t cookie = 0;
        if (CoRegisterClassObject(*entry.clsid, entry.factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie) !=
            S_OK)
            break;
        m_cookies.push_back(cookie);
    }
    // Both are in place before the name is taken, since clients can arrive as soon as
    // StartLocalServer succeeds.
    SetLocalServerIdleCallback(std::move(clientsGone));
    SetLocalServerWorkTest(
        [] { return importenc::ServerObjectCount() > 0 || importenc::RunningJobCount() > 0; });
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
    SetLocalServerWorkTest(nullptr);
    m_serving = false;
}

int CImportEncServer::ClientObjects() const
{
    // For example, 2 client-held objects, 1 server object and 1 running job give 4.
    return m_serving ? LocalServerClientObjectCount() + importenc::ServerObjectCount() + importenc::RunningJobCount()
                     : 0;
}

} // namespace s57ui
