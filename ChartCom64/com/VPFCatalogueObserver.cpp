#include "com/VPFCatalogueObserver.h"

#include "com/ReportComError.h"
#include "com/VPFManager.h"

namespace chartcom {

using namespace plat::com;

namespace {

constexpr const wchar_t* kCallOpenVencFirst = L"Call OpenVenc first";

} // namespace

CVPFCatalogueObserver::CVPFCatalogueObserverImpl::CVPFCatalogueObserverImpl(
    CVPFCatalogueObserver& observer, std::shared_ptr<CVPFIteratorGuide::CImpl> state)
    : m_observer(observer), m_state(std::move(state))
{
    m_state->Subscribe(this);
}

CVPFCatalogueObserver::CVPFCatalogueObserverImpl::~CVPFCatalogueObserverImpl() { m_state->Unsubscribe(this); }

void CVPFCatalogueObserver::CVPFCatalogueObserverImpl::OnPublished(CVPFIteratorGuide::CImpl&)
{
    // A sink may unregister or release the observer, which deletes this
    // subscriber: the observer is held for the round, and nothing of this
    // object is touched after the sinks were called.
    CComPtr<IVPFCatalogueObserver> held(static_cast<IVPFCatalogueObserver*>(&m_observer));
    m_observer.FireChanged();
}

CVPFCatalogueObserver::~CVPFCatalogueObserver() { Unregister(); }

void* CVPFCatalogueObserver::FindOtherInterface(const GUID& iid)
{
    if (SameGuid(iid, IID_ISupportErrorInfo))
        return static_cast<ISupportErrorInfo*>(this);
    return Base::FindOtherInterface(iid);
}

HRESULT CVPFCatalogueObserver::Register(IVPFManager* vpfMgr)
{
    if (!vpfMgr)
        return E_INVALIDARG;
    const CVPFManager* manager = atlx::Resolve<CVPFManager>(vpfMgr);
    if (!manager)
        return E_INVALIDARG;
    std::shared_ptr<CVPFIteratorGuide::CImpl> state = manager->GuideState();
    if (!state)
        return ReportComError(CLSID_VPFCatalogueObserver, std::wstring(kCallOpenVencFirst), IID_IVPFCatalogueObserver,
                              E_FAIL);
    // The new manager is held before the old one goes, so that registering
    // with the same manager again never lets it go in between.
    CComPtr<IVPFManager> held(vpfMgr);
    m_subscriber.reset();
    m_manager = std::move(held);
    m_subscriber = std::make_unique<CVPFCatalogueObserverImpl>(*this, std::move(state));
    return S_OK;
}

HRESULT CVPFCatalogueObserver::Unregister()
{
    m_subscriber.reset();
    m_manager.Reset();
    return S_OK;
}

} // namespace chartcom
