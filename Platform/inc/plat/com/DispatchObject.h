// The frame of a dispatch-only object and of a class object that makes
// such objects: reference counting, IUnknown and IDispatch discovery, no
// type information and no names (members are called by number). A derived
// object implements Invoke; it is made with no reference and deleted with
// its last Release.
#pragma once

#include <plat/com/RefCounted.h>
#include <plat/com/Unknown.h>

#include <atomic>

namespace plat::com {

class CDispatchObject : public CRefCounted<IDispatch, IID_IDispatch> {
public:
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

protected:
    ~CDispatchObject() override = default;
};

// A class object that lives as long as the program (a static) and makes a
// new T (a CDispatchObject made with no arguments) for each CreateInstance.
template <class T>
class CStaticClassObject final : public IClassFactory {
public:
    HRESULT QueryInterface(const GUID& iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (SameGuid(iid, IID_IUnknown) || SameGuid(iid, IID_IClassFactory)) {
            *object = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    uint32_t AddRef() override { return 2; }
    uint32_t Release() override { return 1; }
    HRESULT CreateInstance(IUnknown* outer, const GUID& iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        T* created = new T;
        created->AddRef();
        const HRESULT hr = created->QueryInterface(iid, object);
        created->Release();
        return hr;
    }
    HRESULT LockServer(bool) override { return S_OK; }
};

} // namespace plat::com
