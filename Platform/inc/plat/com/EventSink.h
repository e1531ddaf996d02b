// A C++ client's event sink: an object implementing one dispatch-only event
// interface whose events arrive as Invoke(dispid, ...) and are handed to the
// typed handler registered for the dispid (arguments in their declared
// order). Events without a handler are accepted and ignored.
#pragma once

#include <plat/com/Unknown.h>

#include <atomic>
#include <functional>
#include <map>
#include <vector>

namespace plat::com {

class CEventSink final : public IDispatch {
public:
    using Handler = std::function<HRESULT(const std::vector<const VARIANT*>& arguments)>;

    // Made with one reference, owned by the caller.
    static CEventSink* Create(const GUID& eventIid) { return new CEventSink(eventIid); }

    void On(DISPID dispid, Handler handler) { m_handlers[dispid] = std::move(handler); }

    HRESULT QueryInterface(const GUID& iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (SameGuid(iid, IID_IUnknown) || SameGuid(iid, IID_IDispatch) || SameGuid(iid, m_eventIid)) {
            *object = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    uint32_t AddRef() override { return ++m_refs; }
    uint32_t Release() override
    {
        const uint32_t left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT GetTypeInfoCount(uint32_t* count) override
    {
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT GetIDsOfNames(const GUID&, const char16_t* const*, uint32_t, LCID, DISPID*) override
    {
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID dispid, const GUID&, LCID, uint16_t flags, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                   uint32_t*) override
    {
        if (!(flags & DISPATCH_METHOD))
            return DISP_E_MEMBERNOTFOUND;
        const auto found = m_handlers.find(dispid);
        if (found == m_handlers.end())
            return S_OK;
        std::vector<const VARIANT*> arguments;
        if (params)
            for (uint32_t i = params->cArgs; i-- > 0;)
                arguments.push_back(&params->rgvarg[i]);
        // The handler may unadvise this sink; the caller holds it meanwhile.
        Handler handler = found->second;
        return handler(arguments);
    }

private:
    explicit CEventSink(const GUID& eventIid) : m_eventIid(eventIid) {}
    ~CEventSink() = default;

    GUID m_eventIid;
    std::map<DISPID, Handler> m_handlers;
    std::atomic<uint32_t> m_refs{1};
};

} // namespace plat::com
