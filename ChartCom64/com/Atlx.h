// The class templates every COM class of the SDK is built from. An object
// holds an atomic reference count and one module lock for its life, records
// the interface pointers it hands out in the process's live-object registry
// (so that SDK code given a pointer by a client finds the object behind it
// only when it really is one of ours, see Resolve), serves IDispatch as the
// dual interfaces' late-bound side (no member is called late-bound: Invoke
// answers DISP_E_MEMBERNOTFOUND) and may be aggregated by an outer object.
#pragma once

#include "com/ChartComModule.h"

#include <ChartCom64.h>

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
    HRESULT GetIDsOfNames(const GUID&, const char16_t* const*, uint32_t, plat::com::LCID,
                          plat::com::DISPID*) override
    {
        return plat::com::DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(plat::com::DISPID, const GUID&, plat::com::LCID, uint16_t, plat::com::DISPPARAMS*,
                   plat::com::VARIANT*, plat::com::EXCEPINFO*, uint32_t*) override
    {
        return plat::com::DISP_E_MEMBERNOTFOUND;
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
        Derived* created = new (std::nothrow) Derived();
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
