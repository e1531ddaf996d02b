/*
 * Links a COM observer to a manager's host through a subscriber object whose lifetime is the
 * registration: creating it subscribes, deleting it unsubscribes.
 */
#include "com/RasCatalogueObserver.h"

#include "com/RasManager.h"

#include <ras/RencHost.h>

namespace chartcom {

using namespace plat::com;

CRasCatalogueObserver::CRasCatalogueObserverImpl::CRasCatalogueObserverImpl(CRasCatalogueObserver& observer,
                                                                            std::shared_ptr<ras::CRencHost> host)
    : m_observer(observer), m_host(std::move(host))
{
    // Subscribing comes last, when both members are set and a notification can use them.
    m_host->Subscribe(this);
}

CRasCatalogueObserver::CRasCatalogueObserverImpl::~CRasCatalogueObserverImpl() { m_host->Unsubscribe(this); }

void CRasCatalogueObserver::CRasCatalogueObserverImpl::OnNotify(ras::CRencHost&)
{
    // A sink may unregister the observer, which deletes this subscriber:
    // the observer is held for the round and nothing of this is touched
    // after it.
    CComPtr<IRasCatalogueObserver> held(static_cast<IRasCatalogueObserver*>(&m_observer));
    m_observer.FireChanged();
}

CRasCatalogueObserver::~CRasCatalogueObserver()
{
    // The subscriber refers back to this object, so it must leave the host before the observer's
    // members go.
    m_subscriber.reset();
    m_manager.Reset();
}

HRESULT CRasCatalogueObserver::Register(IRasManager* manager)
{
    if (!manager)
        return E_INVALIDARG;
    CRasManager* impl = atlx::Resolve<CRasManager>(manager);
    if (!impl)
        return E_INVALIDARG;
    // Both checks come first, so a rejected manager leaves the earlier registration in place.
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

} // namespace chartcom
