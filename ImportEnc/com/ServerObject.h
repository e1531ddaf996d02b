// The frame of every object of ImportEnc's component server: an atomic
// reference count, the server's count of live objects (the program serves
// while any lives), IUnknown and IDispatch of one dual interface, late
// binding through the generated dispatcher and names from the type-library
// tables, and, when asked for, error support on that interface. An object
// is made with no reference and deleted with its last Release.
#pragma once

#include <ImportEncCom.h>
#include <com/ImportEncTables.h>

#include <plat/com/Dispatch.h>
#include <plat/com/ErrorInfo.h>
#include <plat/com/Unknown.h>
#include <plat/com/Variant.h>

#include <atomic>
#include <new>
#include <optional>

namespace importenc {

// Objects of the server alive now (every class, enumerators included).
std::atomic<int>& ServerObjectCount();
// Jobs whose worker thread runs now (started and not yet at its end); a job
// runs on after its Manager has gone, so the server counts it apart.
std::atomic<int>& RunningJobCount();

// Looks a member's name up in the interface's table (case-blind); named
// arguments are not taken.
plat::com::HRESULT ServerIdsOfNames(const plat::com::GUID& iid, const char16_t* const* names, uint32_t count,
                                    plat::com::DISPID* dispids);

// Serves one late-bound call: the member's failure with error information,
// asked for as exception information, goes into it (DISP_E_EXCEPTION).
template <class Call>
plat::com::HRESULT ServerInvoke(const plat::com::GUID& iid, uint16_t flags, plat::com::DISPPARAMS* params,
                                plat::com::VARIANT* result, plat::com::EXCEPINFO* exception,
                                uint32_t* argumentError, Call&& call)
{
    if (!plat::com::SameGuid(iid, plat::com::IID_NULL))
        return plat::com::DISP_E_UNKNOWNINTERFACE;
    const plat::com::DISPPARAMS none;
    plat::com::dispatch::SCall state{flags, params ? params : &none, result, argumentError};
    plat::com::SetErrorInfo(std::nullopt);
    const plat::com::HRESULT hr = call(state);
    if (plat::com::SUCCEEDED(hr) || !state.memberCalled || !exception)
        return hr;
    std::optional<plat::com::CErrorInfo> info = plat::com::GetErrorInfo();
    if (!info)
        return hr;
    *exception = plat::com::EXCEPINFO{};
    exception->scode = hr;
    exception->bstrSource = plat::com::ToBstr(info->source);
    exception->bstrDescription = plat::com::ToBstr(info->description);
    plat::com::SetErrorInfo(std::move(info));
    return plat::com::DISP_E_EXCEPTION;
}

template <class Itf, const plat::com::GUID& Iid, bool ErrorSupport = false>
class CServerObject : public Itf, public plat::com::ISupportErrorInfo {
public:
    CServerObject() { ++ServerObjectCount(); }
    CServerObject(const CServerObject&) = delete;
    CServerObject& operator=(const CServerObject&) = delete;

    plat::com::HRESULT QueryInterface(const plat::com::GUID& iid, void** object) override
    {
        if (!object)
            return plat::com::E_POINTER;
        *object = FindInterface(iid);
        if (!*object)
            return plat::com::E_NOINTERFACE;
        AddRef();
        return plat::com::S_OK;
    }
    uint32_t AddRef() override { return ++m_refs; }
    uint32_t Release() override
    {
        const uint32_t left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

    plat::com::HRESULT GetTypeInfoCount(uint32_t* count) override
    {
        if (!count)
            return plat::com::E_POINTER;
        *count = 0;
        return plat::com::S_OK;
    }
    plat::com::HRESULT GetIDsOfNames(const plat::com::GUID&, const char16_t* const* names, uint32_t count,
                                     plat::com::LCID, plat::com::DISPID* dispids) override
    {
        return ServerIdsOfNames(Iid, names, count, dispids);
    }
    plat::com::HRESULT Invoke(plat::com::DISPID dispid, const plat::com::GUID& iid, plat::com::LCID,
                              uint16_t flags, plat::com::DISPPARAMS* params, plat::com::VARIANT* result,
                              plat::com::EXCEPINFO* exception, uint32_t* argumentError) override
    {
        return ServerInvoke(iid, flags, params, result, exception, argumentError,
                            [&](plat::com::dispatch::SCall& call) {
                                return typelib::DispatchInvoke(static_cast<Itf*>(this), dispid, call);
                            });
    }

    plat::com::HRESULT InterfaceSupportsErrorInfo(const plat::com::GUID& iid) override
    {
        return plat::com::SameGuid(iid, Iid) ? plat::com::S_OK : plat::com::S_FALSE;
    }

protected:
    virtual ~CServerObject() { --ServerObjectCount(); }

    // The interfaces of the object; a class with more adds them here.
    virtual void* FindInterface(const plat::com::GUID& iid)
    {
        if (plat::com::SameGuid(iid, Iid) || plat::com::SameGuid(iid, plat::com::IID_IDispatch) ||
            plat::com::SameGuid(iid, plat::com::IID_IUnknown))
            return static_cast<Itf*>(this);
        if (ErrorSupport && plat::com::SameGuid(iid, plat::com::IID_ISupportErrorInfo))
            return static_cast<plat::com::ISupportErrorInfo*>(this);
        return nullptr;
    }

private:
    std::atomic<uint32_t> m_refs{0};
};

// Hands a new object out through its interface with one reference.
template <class T, class Itf>
plat::com::HRESULT HandOut(T* created, Itf** out)
{
    created->AddRef();
    *out = created;
    return plat::com::S_OK;
}

// A class object that lives as long as the program and makes a new T for
// each CreateInstance (no aggregation).
template <class T>
class CServerClassObject final : public plat::com::IClassFactory {
public:
    plat::com::HRESULT QueryInterface(const plat::com::GUID& iid, void** object) override
    {
        if (!object)
            return plat::com::E_POINTER;
        if (plat::com::SameGuid(iid, plat::com::IID_IUnknown) || plat::com::SameGuid(iid, plat::com::IID_IClassFactory)) {
            *object = static_cast<plat::com::IClassFactory*>(this);
            return plat::com::S_OK;
        }
        *object = nullptr;
        return plat::com::E_NOINTERFACE;
    }
    uint32_t AddRef() override { return 2; }
    uint32_t Release() override { return 1; }
    plat::com::HRESULT CreateInstance(plat::com::IUnknown* outer, const plat::com::GUID& iid, void** object) override
    {
        if (!object)
            return plat::com::E_POINTER;
        *object = nullptr;
        if (outer)
            return plat::com::CLASS_E_NOAGGREGATION;
        T* created = new (std::nothrow) T;
        if (!created)
            return plat::com::E_OUTOFMEMORY;
        created->AddRef();
        const plat::com::HRESULT hr = created->QueryInterface(iid, object);
        created->Release();
        return hr;
    }
    plat::com::HRESULT LockServer(bool) override { return plat::com::S_OK; }
};

} // namespace importenc
