// How a getter of the SDK hands a value out: E_POINTER for a null out
// pointer, else the value (a new BSTR copy for a text) and S_OK.
#pragma once

#include <plat/com/Variant.h>

#include <string>

namespace chartcom::valueout {

inline plat::com::HRESULT Text(const std::wstring& text, plat::com::BSTR* value)
{
    if (!value)
        return plat::com::E_POINTER;
    *value = plat::com::ToBstr(text);
    return plat::com::S_OK;
}

template <class T>
plat::com::HRESULT Number(T field, T* value)
{
    if (!value)
        return plat::com::E_POINTER;
    *value = field;
    return plat::com::S_OK;
}

inline plat::com::HRESULT Flag(bool flag, plat::com::VARIANT_BOOL* value)
{
    return Number(flag ? plat::com::VARIANT_TRUE : plat::com::VARIANT_FALSE, value);
}

// A new object of class T made by the SDK (T::CreateNotAggregated), given to
// setup before the caller gets it. A null out pointer answers nullOut: the
// interfaces differ there (E_POINTER for most, E_INVALIDARG for some).
template <class T, class Itf, class Setup>
plat::com::HRESULT NewObject(const plat::com::GUID& iid, Itf** made, plat::com::HRESULT nullOut, Setup setup)
{
    if (!made)
        return nullOut;
    *made = nullptr;
    Itf* created = nullptr;
    const plat::com::HRESULT hr = T::CreateNotAggregated(nullptr, iid, reinterpret_cast<void**>(&created));
    if (plat::com::FAILED(hr))
        return hr;
    setup(*static_cast<T*>(created));
    *made = created;
    return plat::com::S_OK;
}

} // namespace chartcom::valueout
