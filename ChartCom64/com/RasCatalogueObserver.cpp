#include "com/RasCatalogueObserver.h"

#include "com/RasManager.h"

#include <ras/RencHost.h>

namespace chartcom {

using namespace plat::com;

namespace {

constexpr DISPID kOnChanged = 1;

} // namespace

CRasCatalogueObserver::CRasCatalogueObserverImpl::CRasCatalogueObserverImpl(CRasCatalogueObserver& observer,
                                                                            std::shared_ptr<ras::CRencHost> host)
    : m_observer(observer), m_host(std::move(host))
{
    m_host->Subscribe(this);
}

CRasCatalogueObserver::CRasCatalogueObserverImpl::~CRasCatalogueObserverImpl() { m_host->Unsubscribe(this); }

void CRasCatalogueObserver::CRasCatalogueObserverImpl::OnPublished(ras::CRencHost&)
{
    // A sink may unregister the observer, which deletes this subscriber:
    // the observer is held for the round and nothing of this is touched
    // after it.
    CComPtr<IRasCatalogueObserver> held(static_cast<IRasCatalogueObserver*>(&m_observer));
    m_observer.FireChanged();
}

CRasCatalogueObserver::~CRasCatalogueObserver()
{
    m_subscriber.reset();
    m_manager.Reset();
}

void* CRasCatalogueObserver::FindOtherInterface(const GUID& iid)
{
    return SameGuid(iid, IID_IConnectionPointContainer) ? static_cast<IConnectionPointContainer*>(this) : nullptr;
}

HRESULT CRasCatalogueObserver::FindConnectionPoint(const GUID& iid, IConnectionPoint** point)
{
    if (!point)
        return E_POINTER;
    *point = nullptr;
    if (!SameGuid(iid, DIID__IRasCatalogueObserverEvents))
        return CONNECT_E_NOCONNECTION;
    return m_events.QueryInterface(IID_IConnectionPoint, reinterpret_cast<void**>(point));
}

HRESULT CRasCatalogueObserver::Register(IRasManager* manager)
{
    if (!manager)
        return E_INVALIDARG;
    CRasManager* impl = atlx::Resolve<CRasManager>(manager);
    if (!impl)
        return E_INVALIDARG;
    Unregister();
    m_manager = CComPtr<IRasManager>(manager);
    m_subscriber = std::make_unique<CRasCatalogueObserverImpl>(*this, impl->Host());
    return S_OK;
}

HRESULT CRasCatalogueObserver::Unregister()
{
    m_subscriber.reset();
    m_manager.Reset();
    return S_OK;
}

void CRasCatalogueObserver::FireChanged()
{
    // Failures of a sink are its own; the others are still told.
    m_events.Fire(kOnChanged);
}

} // namespace chartcom
