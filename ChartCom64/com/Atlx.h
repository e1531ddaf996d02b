// The class templates every COM class of the SDK is built from. An object
// holds an atomic reference count and one module lock for its life, records
// the interface pointers it hands out in the process's live-object registry
// (so that SDK code given a pointer by a client finds the object behind it
// only when it really is one of ours, see Resolve), serves IDispatch as the
// dual interfaces' late-bound side from the type-library tables and may be
// aggregated by an outer object.
#pragma once

#include "com/ChartComModule.h"

#include <ChartCom64.h>
#include <com/YARVTables.h>

#include <plat/com/Dispatch.h>
#include <plat/com/ErrorInfo.h>
#include <plat/com/LiveObjects.h>
#include <plat/com/Unknown.h>

#include <atomic>
#include <new>

namespace atlx {

using plat::com::GUID;
using plat::com::HRESULT;
using plat::com::IUnknown;

// Reference count, module lock, aggregation and live-object record shared by
// every SDK object. Derived is the most derived implementation class.
class CObjectRoot {
public:
    CObjectRoot()
    {
        chartcom::CChartComModule::Instance().Lock();
        chartcom::CChartComModule::Instance().ObjectCreated();
    }
    virtual ~CObjectRoot()
    {
        plat::com::UnregisterLiveObject(this);
        chartcom::CChartComModule::Instance().ObjectDestroyed();
        chartcom::CChartComModule::Instance().Unlock();
    }
    CObjectRoot(const CObjectRoot&) = delete;
    CObjectRoot& operator=(const CObjectRoot&) = delete;

    // The unknown that owns the object's count: the object's own, or the
    // inner unknown when it is aggregated.
    uint32_t InnerAddRef() { return ++m_refs; }
    uint32_t InnerRelease()
    {
        const uint32_t left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    bool IsAggregated() const { return m_outer != nullptr; }
    IUnknown* Outer() const { return m_outer; }

    // Answers an interface of the object itself (not IUnknown of an
    // aggregate); null when it has none.
    virtual void* FindInterface(const GUID& iid) = 0;

    // The non-delegating unknown handed to the outer object of an aggregate.
    class CInnerUnknown : public IUnknown {
    public:
        explicit CInnerUnknown(CObjectRoot& owner) : m_owner(owner) {}
        HRESULT QueryInterface(const GUID& iid, void** object) override
        {
            if (!object)
                return plat::com::E_POINTER;
            if (plat::com::SameGuid(iid, plat::com::IID_IUnknown)) {
                *object = static_cast<IUnknown*>(this);
                m_owner.InnerAddRef();
                return plat::com::S_OK;
            }
            return m_owner.OwnQuery(iid, object);
        }
        uint32_t AddRef() override { return m_owner.InnerAddRef(); }
        uint32_t Release() override { return m_owner.InnerRelease(); }

    private:
        CObjectRoot& m_owner;
    };

    void SetOuter(IUnknown* outer) { m_outer = outer; }
    IUnknown* InnerUnknown() { return &m_inner; }

    // IUnknown as every interface of the object serves it.
    HRESULT DelegatingQuery(const GUID& iid, void** object)
    {
        if (m_outer)
            return m_outer->QueryInterface(iid, object);
        if (!object)
            return plat::com::E_POINTER;
        if (plat::com::SameGuid(iid, plat::com::IID_IUnknown)) {
            *object = FindInterface(plat::com::IID_IDispatch);
            InnerAddRef();
            return plat::com::S_OK;
        }
        return OwnQuery(iid, object);
    }
    uint32_t DelegatingAddRef() { return m_outer ? m_outer->AddRef() : InnerAddRef(); }
    uint32_t DelegatingRelease() { return m_outer ? m_outer->Release() : InnerRelease(); }

private:
    HRESULT OwnQuery(const GUID& iid, void** object)
    {
        *object = FindInterface(iid);
        if (!*object)
            return plat::com::E_NOINTERFACE;
        DelegatingAddRef();
        return plat::com::S_OK;
    }

    std::atomic<uint32_t> m_refs{0};
    IUnknown* m_outer = nullptr;
    CInnerUnknown m_inner{*this};
};

// Whether an interface ends with the shared Address member (a few handed-out
// value interfaces have none).
template <class Itf>
concept HasAddressMember = requires(Itf& itf, ULONG_PTR* value) { itf.Address(value); };

// The interface with its Address, when it has one.
template <class Itf, bool = HasAddressMember<Itf>>
class CAddressImpl : public Itf {
public:
    // The interface pointer as a number, for clients that compare objects;
    // SDK code never turns it back into a pointer (see Resolve).
    HRESULT Address(ULONG_PTR* value) override
    {
        if (!value)
            return plat::com::E_POINTER;
        *value = reinterpret_cast<ULONG_PTR>(static_cast<Itf*>(this));
        return plat::com::S_OK;
    }
};

template <class Itf>
class CAddressImpl<Itf, false> : public Itf {};

// The late-bound side of the dual interfaces, served from the type-library
// tables: names are the members' (compared case-blind), dispids theirs, and a
// call reaches the vtable member through the generated dispatcher. A member
// that fails answers its HRESULT with its error information; with exception
// information asked for, that goes into it and the answer is
// DISP_E_EXCEPTION.
struct LateBinding {
    static HRESULT IdsOfNames(const GUID& iid, const char16_t* const* names, uint32_t count,
                              plat::com::DISPID* dispids);
    static HRESULT Finish(const GUID& clsid, const GUID& iid, HRESULT hr, bool memberCalled,
                          plat::com::EXCEPINFO* exception);
    // Sets error information for a failure of the member when the thread has
    // none.
    static void ReportUnexplained(const GUID& clsid, const GUID& iid, HRESULT hr, const wchar_t* member);

    template <class Call>
    static HRESULT Invoke(const GUID& clsid, const GUID& interfaceId, const GUID& iid, plat::com::DISPPARAMS* params,
                          plat::com::EXCEPINFO* exception, Call&& call)
    {
        if (!plat::com::SameGuid(iid, plat::com::IID_NULL))
            return plat::com::DISP_E_UNKNOWNINTERFACE;
        const plat::com::DISPPARAMS none;
        plat::com::dispatch::SCall state{0, params ? params : &none, nullptr, nullptr};
        plat::com::SetErrorInfo(std::nullopt);
        const HRESULT hr = call(state);
        return Finish(clsid, interfaceId, hr, state.memberCalled, exception);
    }
};

// IUnknown and IDispatch of one dual interface Itf, and its Address. Clsid
// is the class's identity in the live-object registry.
template <class Derived, class Itf, const GUID& Iid, const GUID& Clsid>
class CDualImpl : public CAddressImpl<Itf>, public CObjectRoot {
public:
    static const GUID& ClassId() { return Clsid; }

    HRESULT QueryInterface(const GUID& iid, void** object) override { return DelegatingQuery(iid, object); }
    uint32_t AddRef() override { return DelegatingAddRef(); }
    uint32_t Release() override { return DelegatingRelease(); }

    HRESULT GetTypeInfoCount(uint32_t* count) override
    {
        if (!count)
            return plat::com::E_POINTER;
        *count = 0;
        return plat::com::S_OK;
    }
    HRESULT GetIDsOfNames(const GUID&, const char16_t* const* names, uint32_t count, plat::com::LCID,
                          plat::com::DISPID* dispids) override
    {
        return LateBinding::IdsOfNames(Iid, names, count, dispids);
    }
    HRESULT Invoke(plat::com::DISPID dispid, const GUID& iid, plat::com::LCID, uint16_t flags,
                   plat::com::DISPPARAMS* params, plat::com::VARIANT* result, plat::com::EXCEPINFO* exception,
                   uint32_t* argumentError) override
    {
        return LateBinding::Invoke(
            Clsid, Iid, iid, params, exception, [&](plat::com::dispatch::SCall& call) {
                call.flags = flags;
                call.result = result;
                call.argumentError = argumentError;
                return yarv::DispatchInvoke(static_cast<Itf*>(this), dispid, call);
            });
    }

    // Runs a member: a failure that left no error information of its own
    // gets it (the class's ProgID as source and a sentence of what the
    // answer means); a success leaves the error object the thread had.
    template <class Call>
    HRESULT ReportFailure(const wchar_t* member, Call&& call)
    {
        std::optional<plat::com::CErrorInfo> earlier = plat::com::GetErrorInfo();
        const HRESULT hr = call();
        if (plat::com::FAILED(hr)) {
            LateBinding::ReportUnexplained(Clsid, Iid, hr, member);
        } else if (earlier) {
            std::optional<plat::com::CErrorInfo> now = plat::com::GetErrorInfo();
            plat::com::SetErrorInfo(now ? std::move(now) : std::move(earlier));
        }
        return hr;
    }

    void* FindInterface(const GUID& iid) override
    {
        if (plat::com::SameGuid(iid, Iid) || plat::com::SameGuid(iid, plat::com::IID_IDispatch))
            return static_cast<Itf*>(this);
        return static_cast<Derived*>(this)->FindOtherInterface(iid);
    }
    // Further interfaces of a class (error support, ICloneable, connection points).
    void* FindOtherInterface(const GUID&) { return nullptr; }
    // The work of a new object that can fail (making the objects it holds);
    // a failure destroys the object and is the creation's answer.
    HRESULT FinalConstruct() { return plat::com::S_OK; }

    // Makes an object with one reference; aggregated when outer is given.
    static HRESULT CreateInstance(IUnknown* outer, const GUID& iid, void** object)
    {
        if (!object)
            return plat::com::E_POINTER;
        *object = nullptr;
        if (outer && !plat::com::SameGuid(iid, plat::com::IID_IUnknown))
            return plat::com::CLASS_E_NOAGGREGATION;
        // Made with every member of the interface reporting its failures.
        Derived* created = new (std::nothrow) typename yarv::ReportingOn<Itf>::template type<Derived>();
        if (!created)
            return plat::com::E_OUTOFMEMORY;
        created->RegisterLive();
        created->InnerAddRef(); // holds the object while it is finished
        const HRESULT built = created->FinalConstruct();
        if (plat::com::FAILED(built)) {
            created->InnerRelease();
            return built;
        }
        if (outer) {
            created->SetOuter(outer);
            *object = created->InnerUnknown();
            return plat::com::S_OK;
        }
        const HRESULT hr = created->QueryInterface(iid, object);
        created->InnerRelease();
        return hr;
    }
    // A creator that refuses any outer object.
    static HRESULT CreateNotAggregated(IUnknown* outer, const GUID& iid, void** object)
    {
        if (object)
            *object = nullptr;
        if (outer)
            return plat::com::CLASS_E_NOAGGREGATION;
        return CreateInstance(nullptr, iid, object);
    }

    void RegisterLive() { plat::com::RegisterLiveObject(static_cast<Itf*>(this), static_cast<CObjectRoot*>(this), Clsid); }
};

// The default interface's error support.
template <const GUID& Iid>
class CErrorSupport : public plat::com::ISupportErrorInfo {
public:
    HRESULT InterfaceSupportsErrorInfo(const GUID& iid) override
    {
        return plat::com::SameGuid(iid, Iid) ? plat::com::S_OK : plat::com::S_FALSE;
    }
};

// A class with its own factory and registration script (creatable).
template <class Derived, class Itf, const GUID& Iid, const GUID& Clsid>
using CCoClassIDL = CDualImpl<Derived, Itf, Iid, Clsid>;

// A class only the SDK makes (CreateNotAggregated): no factory, no script;
// the class identity names it in the live-object registry.
template <class Derived, class Itf, const GUID& Iid, const GUID& Clsid>
using CCoClassNoIDL = CDualImpl<Derived, Itf, Iid, Clsid>;

// The object behind an interface pointer a client handed to the SDK: only
// an object of class T that this process's SDK made and that still lives;
// null for anything else (a client's own implementation, a released object,
// an object of another class).
template <class T>
T* Resolve(const void* interface)
{
    if (!interface)
        return nullptr;
    void* root = plat::com::FindLiveObject(interface, T::ClassId());
    return root ? dynamic_cast<T*>(static_cast<CObjectRoot*>(root)) : nullptr;
}

} // namespace atlx

namespace atlx {

// A creatable class with error support on its default interface.
template <class Derived, class Itf, const GUID& Iid, const GUID& Clsid>
class CCoClassIDLErrorSupport : public CDualImpl<Derived, Itf, Iid, Clsid>, public CErrorSupport<Iid> {
    using Base = CDualImpl<Derived, Itf, Iid, Clsid>;

public:
    HRESULT QueryInterface(const GUID& iid, void** object) override { return Base::QueryInterface(iid, object); }
    uint32_t AddRef() override { return Base::AddRef(); }
    uint32_t Release() override { return Base::Release(); }
    void* FindOtherInterface(const GUID& iid)
    {
        if (plat::com::SameGuid(iid, plat::com::IID_ISupportErrorInfo))
            return static_cast<plat::com::ISupportErrorInfo*>(this);
        return nullptr;
    }
};

} // namespace atlx
