// RasCatalogueObserver turns the publications of a RasManager's store host
// (every successful OpenRasFolder, and every reopen after an importer
// released the store's writer lock) into the OnChanged event of its
// connected sinks. Registering again, or on another manager, ends the
// earlier registration; the observer keeps its manager alive while it is
// registered. Sinks are called outside any lock, so a sink may connect,
// disconnect or unregister from inside OnChanged.
#pragma once

#include "com/Atlx.h"
#include "com/ConnectionPoint.h"

#include <ChartCom64.h>

#include <plat/com/ComPtr.h>
#include <qvx/Publisher.h>

#include <memory>

namespace ras {
class CRencHost;
}

namespace chartcom {

class CRasCatalogueObserver
    : public atlx::CCoClassIDL<CRasCatalogueObserver, IRasCatalogueObserver, IID_IRasCatalogueObserver,
                               CLSID_RasCatalogueObserver>,
      public plat::com::IConnectionPointContainer {
    using Base = atlx::CCoClassIDL<CRasCatalogueObserver, IRasCatalogueObserver, IID_IRasCatalogueObserver,
                                   CLSID_RasCatalogueObserver>;

public:
    // The subscriber on the manager's host; it leaves the host when it is
    // deleted.
    class CRasCatalogueObserverImpl : public qvx::CSubscriber<ras::CRencHost> {
    public:
        CRasCatalogueObserverImpl(CRasCatalogueObserver& observer, std::shared_ptr<ras::CRencHost> host);
        ~CRasCatalogueObserverImpl() override;
        void OnPublished(ras::CRencHost& host) override;

    private:
        CRasCatalogueObserver& m_observer;
        std::shared_ptr<ras::CRencHost> m_host;
    };

    ~CRasCatalogueObserver() override;

    plat::com::HRESULT QueryInterface(const plat::com::GUID& iid, void** object) override
    {
        return Base::QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return Base::AddRef(); }
    uint32_t Release() override { return Base::Release(); }
    void* FindOtherInterface(const plat::com::GUID& iid);
    plat::com::HRESULT FindConnectionPoint(const plat::com::GUID& iid, plat::com::IConnectionPoint** point) override;

    plat::com::HRESULT Register(IRasManager* manager) override;
    plat::com::HRESULT Unregister() override;

    // Fires OnChanged to every connected sink.
    void FireChanged();

private:
    std::unique_ptr<CRasCatalogueObserverImpl> m_subscriber;
    plat::com::CComPtr<IRasManager> m_manager;
    atlx::CConnectionPoint m_events{*static_cast<IRasCatalogueObserver*>(this), *this,
                                    DIID__IRasCatalogueObserverEvents};
};

} // namespace chartcom
