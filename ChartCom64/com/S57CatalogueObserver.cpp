#include "com/S57CatalogueObserver.h"

#include "com/S57Manager.h"

namespace chartcom {

using namespace plat::com;

CS57CatalogueObserver::CS57CatalogueObserverImpl::CS57CatalogueObserverImpl(CS57CatalogueObserver& observer,
                                                                            std::shared_ptr<s57::CSenc> senc)
    : m_observer(observer), m_senc(std::move(senc))
{
    m_senc->AddCellInterest(*this);
}

CS57CatalogueObserver::CS57CatalogueObserverImpl::~CS57CatalogueObserverImpl()
{
    // Leaves the SENC before the reference to it goes: the base class would
    // leave it only after, when the SENC may be gone.
    if (s57::CSenc* senc = GetSenc())
        senc->RemoveCellInterest(*this);
}

void CS57CatalogueObserver::CS57CatalogueObserverImpl::OnCellsChanged()
{
    // A sink may unregister or release the observer, which deletes this
    // interest: the observer is held for the round, and nothing of this
    // object is touched after the sinks were called.
    CComPtr<IS57CatalogueObserver> held(static_cast<IS57CatalogueObserver*>(&m_observer));
    m_observer.FireChanged();
}

CS57CatalogueObserver::~CS57CatalogueObserver() { Unregister(); }

HRESULT CS57CatalogueObserver::Register(IS57Manager* s57Mgr)
{
    if (!s57Mgr)
        return E_INVALIDARG;
    const CS57Manager* manager = atlx::Resolve<CS57Manager>(s57Mgr);
    if (!manager)
        return E_INVALIDARG;
    // The new manager is held before the old one goes, so that registering
    // with the same manager again never lets it go in between.
    CComPtr<IS57Manager> held(s57Mgr);
    m_interest.reset();
    m_manager = std::move(held);
    m_interest = std::make_unique<CS57CatalogueObserverImpl>(*this, manager->Senc());
    return S_OK;
}

HRESULT CS57CatalogueObserver::Unregister()
{
    m_interest.reset();
    m_manager.Reset();
    return S_OK;
}

} // namespace chartcom
