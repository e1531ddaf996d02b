// RasCatalogueObserver turns the publications of a RasManager's store host
// (every successful OpenRasFolder, and every reopen after an importer
// released the store's writer lock) into the OnChanged event of its
// connected sinks. Registering again, or on another manager, ends the
// earlier registration; the observer keeps its manager alive while it is
// registered. Sinks are called outside any lock, so a sink may connect,
// disconnect or unregister from inside OnChanged.
#pragma once

#include "com/CatalogueObserverBase.h"

#include <ChartCom64.h>

#include <plat/com/ComPtr.h>
#include <qvx/Publisher.h>

#include <memory>

namespace ras {
class CRencHost;
}

namespace chartcom {

class CRasCatalogueObserver
    : public atlx::CCatalogueObserverBase<CRasCatalogueObserver, IRasCatalogueObserver, IID_IRasCatalogueObserver,
                                          CLSID_RasCatalogueObserver, DIID__IRasCatalogueObserverEvents> {
public:
    // The subscriber on the manager's host; it leaves the host when it is
    // deleted.
    class CRasCatalogueObserverImpl : public qvx::CSubscriber<ras::CRencHost> {
    public:
        CRasCatalogueObserverImpl(CRasCatalogueObserver& observer, std::shared_ptr<ras::CRencHost> host);
        ~CRasCatalogueObserverImpl() override;
        // The host published a new state: the observer tells its clients.
        void OnNotify(ras::CRencHost& host);
        void OnPublished(ras::CRencHost& host) override { OnNotify(host); }

    private:
        CRasCatalogueObserver& m_observer;
        std::shared_ptr<ras::CRencHost> m_host;
    };

    ~CRasCatalogueObserver() override;

    plat::com::HRESULT Register(IRasManager* manager) override;
    plat::com::HRESULT Unregister() override;

private:
    std::unique_ptr<CRasCatalogueObserverImpl> m_subscriber;
    plat::com::CComPtr<IRasManager> m_manager;
};

} // namespace chartcom
