// Late binding of a dual interface: what the dispatch code generated from a
// type-library description uses to take a call's arguments out of its
// DISPPARAMS (converted to the parameter's type, interfaces asked for the
// parameter's interface), check their number, and hand a member's results
// back in VARIANTs. Arguments come in reverse order, as IDispatch passes
// them. An [out] parameter that is not the return value writes its value
// into the argument's VARIANT, since these VARIANTs carry no references.
#pragma once

#include <plat/com/Unknown.h>
#include <plat/com/Variant.h>

#include <cstdint>
#include <type_traits>

namespace plat::com {

inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr DISPID DISPID_PROPERTYPUT = -3;
inline constexpr uint16_t DISPATCH_PROPERTYPUTREF = 8;
inline constexpr HRESULT DISP_E_NONAMEDARGS = static_cast<HRESULT>(0x80020007u);

namespace dispatch {

// The call a generated dispatcher serves.
struct SCall {
    uint16_t flags;
    const DISPPARAMS* params; // never null: an empty one for a call without
    VARIANT* result;          // null when the caller wants none
    uint32_t* argumentError;  // null when the caller wants none
    // Set once the arguments are taken and the member is called: a failure
    // after it is the member's own.
    bool memberCalled = false;
};

inline bool IsGet(uint16_t flags) { return (flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD)) != 0; }
inline bool IsPut(uint16_t flags) { return (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0; }
inline bool IsMethod(uint16_t flags) { return (flags & DISPATCH_METHOD) != 0; }

// Exactly count arguments; a property put's value is its one named
// argument, other named arguments are not taken.
inline HRESULT CheckArguments(const SCall& call, uint32_t count)
{
    const DISPPARAMS& p = *call.params;
    if (p.cNamedArgs > 0) {
        const bool putValue = IsPut(call.flags) && p.cNamedArgs == 1 && p.rgdispidNamedArgs &&
                              p.rgdispidNamedArgs[0] == DISPID_PROPERTYPUT;
        if (!putValue)
            return DISP_E_NONAMEDARGS;
    }
    if (p.cArgs != count)
        return DISP_E_BADPARAMCOUNT;
    if (count > 0 && !p.rgvarg)
        return E_INVALIDARG;
    return S_OK;
}

// The argument at a parameter position (0 the first).
inline VARIANT& Argument(const SCall& call, uint32_t position)
{
    return call.params->rgvarg[call.params->cArgs - 1 - position];
}

inline HRESULT FailArgument(const SCall& call, uint32_t position, HRESULT hr)
{
    if (call.argumentError)
        *call.argumentError = call.params->cArgs - 1 - position;
    return hr;
}

// The argument converted to type into holder (which owns what it holds).
inline HRESULT Convert(const SCall& call, uint32_t position, VARTYPE type, VARIANT& holder)
{
    const VARIANT& argument = Argument(call, position);
    const HRESULT hr = VariantChangeType(&holder, &argument, 0, type);
    return FAILED(hr) ? FailArgument(call, position, hr == DISP_E_OVERFLOW ? hr : DISP_E_TYPEMISMATCH) : S_OK;
}

// The argument as the interface iid into *out with one reference (null
// for an empty, null or nothing argument); DISP_E_TYPEMISMATCH for a value
// that is no object or an object without the interface.
inline HRESULT ConvertInterface(const SCall& call, uint32_t position, const GUID& iid, void** out)
{
    *out = nullptr;
    const VARIANT& argument = Argument(call, position);
    IUnknown* object = nullptr;
    if (argument.vt == VT_DISPATCH)
        object = argument.pdispVal;
    else if (argument.vt == VT_UNKNOWN)
        object = argument.punkVal;
    else if (argument.vt != VT_EMPTY && argument.vt != VT_NULL)
        return FailArgument(call, position, DISP_E_TYPEMISMATCH);
    if (!object)
        return S_OK;
    if (FAILED(object->QueryInterface(iid, out)))
        return FailArgument(call, position, DISP_E_TYPEMISMATCH);
    return S_OK;
}

// An interface argument released when the call is over.
template <class Itf>
class CHeld {
public:
    CHeld() = default;
    CHeld(const CHeld&) = delete;
    CHeld& operator=(const CHeld&) = delete;
    ~CHeld()
    {
        if (m_itf)
            m_itf->Release();
    }
    void** Out() { return reinterpret_cast<void**>(&m_itf); }
    Itf* Get() const { return m_itf; }

private:
    Itf* m_itf = nullptr;
};

// A value into a VARIANT (cleared first; texts and objects move into it).
inline void Store(VARIANT& to, VARTYPE type, int64_t value)
{
    VariantClear(&to);
    to.vt = type;
    switch (type) {
    case VT_I2: to.iVal = static_cast<int16_t>(value); break;
    case VT_BOOL: to.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE; break;
    case VT_UI1: to.bVal = static_cast<uint8_t>(value); break;
    case VT_UI4: to.ulVal = static_cast<uint32_t>(value); break;
    case VT_UI8: to.ullVal = static_cast<uint64_t>(value); break;
    default: to.vt = VT_I4; to.lVal = static_cast<int32_t>(value); break;
    }
}
inline void Store(VARIANT& to, VARTYPE type, double value)
{
    VariantClear(&to);
    to.vt = type;
    if (type == VT_R4)
        to.fltVal = static_cast<float>(value);
    else
        to.dblVal = value;
}
inline void StoreText(VARIANT& to, BSTR text)
{
    VariantClear(&to);
    to.vt = VT_BSTR;
    to.bstrVal = text;
}
inline void StoreObject(VARIANT& to, IDispatch* object)
{
    VariantClear(&to);
    to.vt = VT_DISPATCH;
    to.pdispVal = object;
}
inline void StoreUnknown(VARIANT& to, IUnknown* object)
{
    VariantClear(&to);
    to.vt = VT_UNKNOWN;
    to.punkVal = object;
}
inline void StoreVariant(VARIANT& to, VARIANT& value)
{
    VariantClear(&to);
    to = value;
    value.vt = VT_EMPTY;
}

// The return value into the call's result, or given back when the caller
// wants none.
template <class T>
void Return(const SCall& call, VARTYPE type, T value)
{
    if (!call.result)
        return;
    if constexpr (std::is_floating_point_v<T>)
        Store(*call.result, type, static_cast<double>(value));
    else
        Store(*call.result, type, static_cast<int64_t>(value));
}
inline void ReturnText(const SCall& call, BSTR text)
{
    if (call.result)
        StoreText(*call.result, text);
    else
        SysFreeString(text);
}
inline void ReturnObject(const SCall& call, IDispatch* object)
{
    if (call.result)
        StoreObject(*call.result, object);
    else if (object)
        object->Release();
}
inline void ReturnUnknown(const SCall& call, IUnknown* object)
{
    if (call.result)
        StoreUnknown(*call.result, object);
    else if (object)
        object->Release();
}
inline void ReturnVariant(const SCall& call, VARIANT& value)
{
    if (call.result)
        StoreVariant(*call.result, value);
    else
        VariantClear(&value);
}

} // namespace dispatch
} // namespace plat::com
