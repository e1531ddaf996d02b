// VPFCatalogueObserver turns the publications of a VPFManager's iterator
// guide state (each change of the VENC found by its marker watch, another
// VENC taking over the subscribers, the VENC going away) into the OnChanged
// event of its connected sinks. Register joins the guide state current at
// the time: after the manager's next OpenVenc the observer stays with the
// replaced state, which publishes once more for the takeover and then never
// again, until the client registers again. Registering again, or with
// another manager, ends the earlier registration; the observer keeps its
// manager alive while it is registered. Sinks are called outside any lock,
// one at a time, so a sink may connect, disconnect, unregister or release
// the observer from inside OnChanged.
#pragma once

#include "com/CatalogueObserverBase.h"
#include "com/VPFIteratorGuide.h"

#include <ChartCom64.h>

#include <plat/com/ComPtr.h>
#include <qvx/Publisher.h>

#include <memory>

namespace chartcom {

class CVPFCatalogueObserver
    : public atlx::CCatalogueObserverBase<CVPFCatalogueObserver, IVPFCatalogueObserver, IID_IVPFCatalogueObserver,
                                          CLSID_VPFCatalogueObserver, DIID__IVPFCatalogueObserverEvents>,
      public atlx::CErrorSupport<IID_IVPFCatalogueObserver> {
    using Base = atlx::CCatalogueObserverBase<CVPFCatalogueObserver, IVPFCatalogueObserver, IID_IVPFCatalogueObserver,
                                              CLSID_VPFCatalogueObserver, DIID__IVPFCatalogueObserverEvents>;

public:
    // The subscriber on the guide state it joined, which it holds: it
    // leaves that state when it is deleted.
    class CVPFCatalogueObserverImpl : public qvx::CSubscriber<CVPFIteratorGuide::CImpl> {
    public:
        CVPFCatalogueObserverImpl(CVPFCatalogueObserver& observer, std::shared_ptr<CVPFIteratorGuide::CImpl> state);
        ~CVPFCatalogueObserverImpl() override;
        void OnPublished(CVPFIteratorGuide::CImpl& state) override;

        const std::shared_ptr<CVPFIteratorGuide::CImpl>& State() const { return m_state; }

    private:
        CVPFCatalogueObserver& m_observer;
        std::shared_ptr<CVPFIteratorGuide::CImpl> m_state;
    };

    ~CVPFCatalogueObserver() override;

    plat::com::HRESULT QueryInterface(const plat::com::GUID& iid, void** object) override
    {
        return Base::QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return Base::AddRef(); }
    uint32_t Release() override { return Base::Release(); }
    void* FindOtherInterface(const plat::com::GUID& iid);

    // E_INVALIDARG for a null manager or one that is not this server's;
    // E_FAIL with "Call OpenVenc first" for a manager that never opened a
    // VENC. Either leaves the observer as it was.
    plat::com::HRESULT Register(IVPFManager* vpfMgr) override;
    // Always S_OK.
    plat::com::HRESULT Unregister() override;

    // The guide state registered with, or null (tests).
    CVPFIteratorGuide::CImpl* RegisteredState() const { return m_subscriber ? m_subscriber->State().get() : nullptr; }

private:
    std::unique_ptr<CVPFCatalogueObserverImpl> m_subscriber;
    plat::com::CComPtr<IVPFManager> m_manager;
};

} // namespace chartcom
