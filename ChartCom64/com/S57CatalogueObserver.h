// S57CatalogueObserver turns the cell notifications of an S57Manager's SENC
// (every open, every reload after an importer released the store, every
// close) into the OnChanged event of its connected sinks. The registration
// is with the manager's SENC object itself, so it outlives the manager's
// opens of other folders and its closes; the manager's world shoreline
// SENC is not observed. Registering again, or with another manager, ends
// the earlier registration; the observer keeps its manager alive while it
// is registered. Sinks are called outside any lock, one at a time, so a
// sink may connect, disconnect, unregister or release the observer from
// inside OnChanged.
#pragma once

#include "com/CatalogueObserverBase.h"

#include <ChartCom64.h>

#include <plat/com/ComPtr.h>

#include "senc/Senc.h"

#include <memory>

namespace chartcom {

class CS57CatalogueObserver
    : public atlx::CCatalogueObserverBase<CS57CatalogueObserver, IS57CatalogueObserver, IID_IS57CatalogueObserver,
                                          CLSID_S57CatalogueObserver, DIID__IS57CatalogueObserverEvents> {
public:
    // The observer's cell interest in the manager's SENC; it leaves the
    // SENC when it is deleted.
    class CS57CatalogueObserverImpl : public s57::CSencCellInterest {
    public:
        CS57CatalogueObserverImpl(CS57CatalogueObserver& observer, std::shared_ptr<s57::CSenc> senc);
        ~CS57CatalogueObserverImpl() override;
        void OnCellsChanged() override;

    private:
        CS57CatalogueObserver& m_observer;
        std::shared_ptr<s57::CSenc> m_senc;
    };

    ~CS57CatalogueObserver() override;

    // E_INVALIDARG for a null manager or one that is not this server's,
    // with nothing changed.
    plat::com::HRESULT Register(IS57Manager* s57Mgr) override;
    // Always S_OK.
    plat::com::HRESULT Unregister() override;

    // The SENC registered with, or null (tests).
    s57::CSenc* RegisteredSenc() const { return m_interest ? m_interest->GetSenc() : nullptr; }

private:
    std::unique_ptr<CS57CatalogueObserverImpl> m_interest;
    plat::com::CComPtr<IS57Manager> m_manager;
};

} // namespace chartcom
