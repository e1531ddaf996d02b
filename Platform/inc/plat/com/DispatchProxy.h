// The client's side of a dual interface over IDispatch: a proxy class,
// generated from a type-library description, implements the interface's
// vtable by calling Invoke with the member's dispid, its arguments put into
// VARIANTs and its result taken back out. A proxy maker is registered per
// interface, so that an object reached over a local server (which a client
// holds as an IDispatch proxy) answers QueryInterface for the interface with
// the generated proxy around it. A failure the object reports as
// DISP_E_EXCEPTION comes back as its own HRESULT (the exception's scode),
// its error information left on the calling thread, as a vtable call of the
// interface would leave it.
#pragma once

#include <plat/com/Dispatch.h>
#include <plat/com/ErrorInfo.h>
#include <plat/com/Unknown.h>
#include <plat/com/Variant.h>

#include <atomic>
#include <cstdint>
#include <vector>

#ifndef QV_COM_API
#define QV_COM_API __attribute__((visibility("default")))
#endif

namespace plat::com {

// Makes the proxy of one interface around inner (taking its own reference
// to inner); the proxy comes with one reference, as the interface.
using DispatchProxyMaker = IUnknown* (*)(IDispatch* inner);

// Registers the maker for iid (a later registration of the same iid wins);
// returns true, so that a generated header may register at load time.
QV_COM_API bool RegisterDispatchProxy(const GUID& iid, DispatchProxyMaker maker);
// The maker registered for iid; null when none is.
QV_COM_API DispatchProxyMaker FindDispatchProxy(const GUID& iid);
// The interfaces with a registered maker.
QV_COM_API std::vector<GUID> RegisteredDispatchProxies();

namespace proxy {

// Calls the member: arguments given in their declared order (not owned by
// the call), the result into *result when asked for (VT_EMPTY first).
inline HRESULT CallMember(IDispatch* target, DISPID dispid, uint16_t flags, VARIANT* arguments, uint32_t count,
                          VARIANT* result)
{
    if (!target)
        return E_POINTER;
    VARIANT reversed[16];
    if (count > 16)
        return E_INVALIDARG;
    for (uint32_t i = 0; i < count; ++i)
        reversed[count - 1 - i] = arguments[i];
    DISPPARAMS params;
    params.rgvarg = count ? reversed : nullptr;
    params.cArgs = count;
    DISPID putId = DISPID_PROPERTYPUT;
    if (dispatch::IsPut(flags)) {
        params.rgdispidNamedArgs = &putId;
        params.cNamedArgs = 1;
    }
    EXCEPINFO exception;
    uint32_t argumentError = 0;
    VARIANT ignored;
    HRESULT hr = target->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result ? result : &ignored,
                                &exception, &argumentError);
    if (!result)
        VariantClear(&ignored);
    if (hr == DISP_E_EXCEPTION && FAILED(exception.scode))
        hr = exception.scode;
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    return hr;
}

inline VARIANT InText(BSTR value)
{
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = value;
    return v;
}
inline VARIANT InInt32(int32_t value)
{
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}
inline VARIANT InInt16(int16_t value)
{
    VARIANT v;
    v.vt = VT_I2;
    v.iVal = value;
    return v;
}
inline VARIANT InDouble(double value)
{
    VARIANT v;
    v.vt = VT_R8;
    v.dblVal = value;
    return v;
}
inline VARIANT InBool(VARIANT_BOOL value)
{
    VARIANT v;
    v.vt = VT_BOOL;
    v.boolVal = value;
    return v;
}
inline VARIANT InObject(IDispatch* value)
{
    VARIANT v;
    v.vt = VT_DISPATCH;
    v.pdispVal = value;
    return v;
}
inline VARIANT InUnknown(IUnknown* value)
{
    VARIANT v;
    v.vt = VT_UNKNOWN;
    v.punkVal = value;
    return v;
}

// The result as the out type; the result's VARIANT is emptied either way.
inline HRESULT TakeText(VARIANT& result, BSTR* out)
{
    CComVariant converted;
    const HRESULT hr = VariantChangeType(&converted, &result, 0, VT_BSTR);
    VariantClear(&result);
    if (FAILED(hr))
        return hr;
    *out = converted.bstrVal;
    converted.vt = VT_EMPTY;
    return S_OK;
}
template <class T, VARTYPE Type>
HRESULT TakeNumber(VARIANT& result, T* out)
{
    CComVariant converted;
    const HRESULT hr = VariantChangeType(&converted, &result, 0, Type);
    VariantClear(&result);
    if (FAILED(hr))
        return hr;
    if constexpr (Type == VT_R8)
        *out = static_cast<T>(converted.dblVal);
    else if constexpr (Type == VT_BOOL)
        *out = converted.boolVal;
    else if constexpr (Type == VT_I2)
        *out = static_cast<T>(converted.iVal);
    else
        *out = static_cast<T>(converted.lVal);
    return S_OK;
}
inline HRESULT TakeVariant(VARIANT& result, VARIANT* out)
{
    *out = result;
    result.vt = VT_EMPTY;
    return S_OK;
}
// An object result asked for iid; null stays null.
inline HRESULT TakeObject(VARIANT& result, const GUID& iid, void** out)
{
    *out = nullptr;
    IUnknown* object = result.vt == VT_DISPATCH ? result.pdispVal : result.vt == VT_UNKNOWN ? result.punkVal : nullptr;
    HRESULT hr = S_OK;
    if (object)
        hr = object->QueryInterface(iid, out);
    else if (result.vt != VT_EMPTY && result.vt != VT_DISPATCH && result.vt != VT_UNKNOWN)
        hr = DISP_E_TYPEMISMATCH;
    VariantClear(&result);
    return hr;
}

// The frame of a generated proxy: the reference count, the inner object
// and QueryInterface, which answers the interface itself and hands every
// other question to the inner object.
template <class Itf>
class CDispatchProxy : public Itf {
public:
    explicit CDispatchProxy(IDispatch* inner, const GUID& iid) : m_inner(inner), m_iid(iid) { m_inner->AddRef(); }
    CDispatchProxy(const CDispatchProxy&) = delete;
    CDispatchProxy& operator=(const CDispatchProxy&) = delete;

    HRESULT QueryInterface(const GUID& iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (SameGuid(iid, m_iid) || SameGuid(iid, IID_IDispatch) || SameGuid(iid, IID_IUnknown)) {
            *object = static_cast<Itf*>(this);
            AddRef();
            return S_OK;
        }
        return m_inner->QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return ++m_refs; }
    uint32_t Release() override
    {
        const uint32_t left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT GetTypeInfoCount(uint32_t* count) override { return m_inner->GetTypeInfoCount(count); }
    HRESULT GetIDsOfNames(const GUID& iid, const char16_t* const* names, uint32_t count, LCID lcid,
                          DISPID* dispids) override
    {
        return m_inner->GetIDsOfNames(iid, names, count, lcid, dispids);
    }
    HRESULT Invoke(DISPID dispid, const GUID& iid, LCID lcid, uint16_t flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, uint32_t* argumentError) override
    {
        return m_inner->Invoke(dispid, iid, lcid, flags, params, result, exception, argumentError);
    }

protected:
    virtual ~CDispatchProxy() { m_inner->Release(); }
    IDispatch* Inner() const { return m_inner; }

private:
    IDispatch* m_inner;
    GUID m_iid;
    std::atomic<uint32_t> m_refs{0};
};

} // namespace proxy
} // namespace plat::com
