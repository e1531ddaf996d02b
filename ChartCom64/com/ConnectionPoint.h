// Events of an SDK object: a connection point for one dispatch-only event
// interface, held inside its object (its count is the object's). Firing
// calls every sink advised when the event began, through
// Invoke(dispid, IID_NULL, locale, DISPATCH_METHOD, arguments reversed); a
// sink that unadvises itself or another while the event fires is safe: each
// sink is held for the call and a sink unadvised meanwhile is skipped.
#pragma once

#include <plat/com/ComPtr.h>
#include <plat/com/Unknown.h>

#include <cstdint>
#include <map>
#include <vector>

namespace atlx {

class CConnectionPoint final : public plat::com::IConnectionPoint {
public:
    CConnectionPoint(plat::com::IUnknown& owner, plat::com::IConnectionPointContainer& container,
                     const plat::com::GUID& eventIid)
        : m_owner(owner), m_container(container), m_eventIid(eventIid)
    {
    }
    ~CConnectionPoint()
    {
        for (auto& [cookie, sink] : m_sinks)
            sink->Release();
    }
    CConnectionPoint(const CConnectionPoint&) = delete;
    CConnectionPoint& operator=(const CConnectionPoint&) = delete;

    plat::com::HRESULT QueryInterface(const plat::com::GUID& iid, void** object) override
    {
        if (!object)
            return plat::com::E_POINTER;
        if (plat::com::SameGuid(iid, plat::com::IID_IUnknown) ||
            plat::com::SameGuid(iid, plat::com::IID_IConnectionPoint)) {
            *object = static_cast<IConnectionPoint*>(this);
            AddRef();
            return plat::com::S_OK;
        }
        *object = nullptr;
        return plat::com::E_NOINTERFACE;
    }
    uint32_t AddRef() override { return m_owner.AddRef(); }
    uint32_t Release() override { return m_owner.Release(); }

    plat::com::HRESULT GetConnectionInterface(plat::com::GUID* iid) override
    {
        if (!iid)
            return plat::com::E_POINTER;
        *iid = m_eventIid;
        return plat::com::S_OK;
    }
    plat::com::HRESULT GetConnectionPointContainer(plat::com::IConnectionPointContainer** container) override
    {
        if (!container)
            return plat::com::E_POINTER;
        m_container.AddRef();
        *container = &m_container;
        return plat::com::S_OK;
    }
    plat::com::HRESULT Advise(plat::com::IUnknown* sink, uint32_t* cookie) override
    {
        if (!sink || !cookie)
            return plat::com::E_POINTER;
        *cookie = 0;
        plat::com::IDispatch* events = nullptr;
        if (plat::com::FAILED(sink->QueryInterface(m_eventIid, reinterpret_cast<void**>(&events))) || !events)
            return plat::com::CONNECT_E_CANNOTCONNECT;
        *cookie = ++m_lastCookie;
        m_sinks.emplace(*cookie, events);
        return plat::com::S_OK;
    }
    plat::com::HRESULT Unadvise(uint32_t cookie) override
    {
        const auto found = m_sinks.find(cookie);
        if (found == m_sinks.end())
            return plat::com::CONNECT_E_NOCONNECTION;
        plat::com::IDispatch* sink = found->second;
        m_sinks.erase(found);
        sink->Release();
        return plat::com::S_OK;
    }

    size_t SinkCount() const { return m_sinks.size(); }

    // Fires an event to every sink; arguments in the order of the event's
    // parameters (they are passed reversed, as dispatch calls expect). The
    // first failing sink's HRESULT is returned after all were called.
    plat::com::HRESULT Fire(plat::com::DISPID dispid, std::vector<plat::com::VARIANT> arguments = {})
    {
        std::vector<std::pair<uint32_t, plat::com::CComPtr<plat::com::IDispatch>>> sinks;
        for (const auto& [cookie, sink] : m_sinks)
            sinks.emplace_back(cookie, sink);
        std::vector<plat::com::VARIANT> reversed(arguments.rbegin(), arguments.rend());
        plat::com::DISPPARAMS params;
        params.rgvarg = reversed.empty() ? nullptr : reversed.data();
        params.cArgs = static_cast<uint32_t>(reversed.size());
        plat::com::HRESULT first = plat::com::S_OK;
        for (auto& [cookie, sink] : sinks) {
            if (!m_sinks.count(cookie))
                continue; // unadvised by an earlier sink of this event
            const plat::com::HRESULT hr = sink->Invoke(dispid, plat::com::IID_NULL, plat::com::LOCALE_USER_DEFAULT,
                                                       plat::com::DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
            if (plat::com::FAILED(hr) && plat::com::SUCCEEDED(first))
                first = hr;
        }
        return first;
    }

private:
    plat::com::IUnknown& m_owner;
    plat::com::IConnectionPointContainer& m_container;
    plat::com::GUID m_eventIid;
    std::map<uint32_t, plat::com::IDispatch*> m_sinks;
    uint32_t m_lastCookie = 0;
};

} // namespace atlx
