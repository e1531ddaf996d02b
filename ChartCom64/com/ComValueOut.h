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

} // namespace chartcom::valueout
