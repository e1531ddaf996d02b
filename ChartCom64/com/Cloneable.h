// Classes that clients may copy through System.ICloneable: Clone calls the
// class's own Copy member of its default interface and hands the copy out
// as VT_UNKNOWN holding the copy's default interface.
#pragma once

#include "com/Atlx.h"

namespace atlx {

// ICloneable over Base, a class built on CDualImpl with the default
// interface Itf (a plain class or a collection).
template <class Derived, class Itf, class Base>
class CCloneableOn : public Base, public plat::com::ICloneable {
public:
    HRESULT QueryInterface(const GUID& iid, void** object) override { return Base::QueryInterface(iid, object); }
    uint32_t AddRef() override { return Base::AddRef(); }
    uint32_t Release() override { return Base::Release(); }
    HRESULT GetTypeInfoCount(uint32_t* count) override { return Base::GetTypeInfoCount(count); }
    HRESULT GetIDsOfNames(const GUID& iid, const char16_t* const* names, uint32_t count, plat::com::LCID locale,
                          plat::com::DISPID* dispids) override
    {
        return Base::GetIDsOfNames(iid, names, count, locale, dispids);
    }
    HRESULT Invoke(plat::com::DISPID dispid, const GUID& iid, plat::com::LCID locale, uint16_t flags,
                   plat::com::DISPPARAMS* params, plat::com::VARIANT* result, plat::com::EXCEPINFO* exception,
                   uint32_t* argumentError) override
    {
        return Base::Invoke(dispid, iid, locale, flags, params, result, exception, argumentError);
    }

    HRESULT Clone(plat::com::VARIANT* copy) override
    {
        if (!copy)
            return plat::com::E_POINTER;
        Itf* made = nullptr;
        const HRESULT hr = static_cast<Derived*>(this)->Copy(&made);
        if (plat::com::FAILED(hr))
            return hr;
        plat::com::VariantClear(copy);
        copy->vt = plat::com::VT_UNKNOWN;
        copy->punkVal = made;
        return plat::com::S_OK;
    }

    void* FindOtherInterface(const GUID& iid)
    {
        if (plat::com::SameGuid(iid, plat::com::IID_ICloneable))
            return static_cast<plat::com::ICloneable*>(this);
        return nullptr;
    }
};

// A class only the SDK makes, cloneable.
template <class Derived, class Itf, const GUID& Iid, const GUID& Clsid>
using CCoClassCloneable = CCloneableOn<Derived, Itf, CDualImpl<Derived, Itf, Iid, Clsid>>;

// A creatable class (factory and registration script), cloneable.
template <class Derived, class Itf, const GUID& Iid, const GUID& Clsid>
using CCoClassCloneableReg = CCoClassCloneable<Derived, Itf, Iid, Clsid>;

} // namespace atlx
