// What the catalogue observers share: a creatable, aggregatable class that
// answers IConnectionPointContainer with one connection point for its
// dispatch-only event interface, whose OnChanged (dispid 1, no arguments)
// it fires to every connected sink. Sinks are called one at a time outside
// any lock, so a sink may connect, disconnect, unregister or release the
// observer from inside OnChanged (see ConnectionPoint.h).
#pragma once

#include "com/Atlx.h"
#include "com/ConnectionPoint.h"

#include <plat/com/Unknown.h>

namespace atlx {

template <class Derived, class Itf, const GUID& Iid, const GUID& Clsid, const GUID& EventIid>
class CCatalogueObserverBase : public CCoClassIDL<Derived, Itf, Iid, Clsid>,
                               public plat::com::IConnectionPointContainer {
    using Base = CCoClassIDL<Derived, Itf, Iid, Clsid>;

public:
    HRESULT QueryInterface(const GUID& iid, void** object) override { return Base::QueryInterface(iid, object); }
    uint32_t AddRef() override { return Base::AddRef(); }
    uint32_t Release() override { return Base::Release(); }
    void* FindOtherInterface(const GUID& iid)
    {
        return plat::com::SameGuid(iid, plat::com::IID_IConnectionPointContainer)
                   ? static_cast<plat::com::IConnectionPointContainer*>(this)
                   : nullptr;
    }
    HRESULT FindConnectionPoint(const GUID& iid, plat::com::IConnectionPoint** point) override
    {
        if (!point)
            return plat::com::E_POINTER;
        *point = nullptr;
        if (!plat::com::SameGuid(iid, EventIid))
            return plat::com::CONNECT_E_NOCONNECTION;
        return m_events.QueryInterface(plat::com::IID_IConnectionPoint, reinterpret_cast<void**>(point));
    }

    // Fires OnChanged to every connected sink; what a sink answers is its
    // own affair, and the others are still told.
    void FireChanged() { m_events.Fire(kOnChanged); }

private:
    static constexpr plat::com::DISPID kOnChanged = 1;

    CConnectionPoint m_events{*static_cast<Itf*>(this), *this, EventIid};
};

} // namespace atlx
