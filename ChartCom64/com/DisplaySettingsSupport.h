// What the settings value objects share: the objects they hold by reference
// (collections, pens, feature sets), handed out themselves and taken only
// when they are this server's, and their Copy member: a new object of the
// same class, filled from the original, handed out only when it equals the
// original exactly. A copy that differs is released and the client gets no
// object, only E_FAIL with the class's text, so a drawing can never go on
// with settings other than the ones the user set.
#pragma once

#include "com/Atlx.h"
#include "com/ComValueOut.h"
#include "com/ReportComError.h"

#include <plat/com/ComPtr.h>
#include <plat/com/Unknown.h>
#include <plat/com/Variant.h>
#include <pvc/Distance.h>

#include <string>

namespace chartcom {

// The forms in which a setting held as a record field crosses the
// interface: the type a client sees, and the conversion each way.
struct SFlagSetting {
    using Com = plat::com::VARIANT_BOOL;
    static Com Out(bool field) { return field ? plat::com::VARIANT_TRUE : plat::com::VARIANT_FALSE; }
    static bool In(Com value) { return value != plat::com::VARIANT_FALSE; }
};
// A distance in metres, kept as given.
struct SMetresSetting {
    using Com = double;
    static Com Out(const pvc::CDistance& field) { return field.GetMetres(); }
    static pvc::CDistance In(Com value) { return pvc::CDistance::Metres(value); }
};

// A value kept as given, of the type the client sees.
template <class T>
struct SAsGivenSetting {
    using Com = T;
    static Com Out(T field) { return field; }
    static T In(Com value) { return value; }
};

template <class Form, class Field>
plat::com::HRESULT GetSetting(const Field& field, typename Form::Com* value)
{
    return valueout::Number<typename Form::Com>(Form::Out(field), value);
}

// The held object itself, one more reference for the caller.
template <class Itf>
plat::com::HRESULT HandOutHeld(const plat::com::CComPtr<Itf>& held, Itf** value)
{
    if (!value)
        return plat::com::E_POINTER;
    *value = held.Get();
    if (*value)
        (*value)->AddRef();
    return plat::com::S_OK;
}

// Holds the given object, and the object of class T behind it, in place of
// the held one; E_INVALIDARG (nothing changed) for null or for an object
// that is not this server's T.
template <class T, class Itf>
plat::com::HRESULT HoldGiven(Itf* given, plat::com::CComPtr<Itf>& held, T*& object)
{
    T* resolved = atlx::Resolve<T>(given);
    if (!resolved)
        return plat::com::E_INVALIDARG;
    held = plat::com::CComPtr<Itf>(given);
    object = resolved;
    return plat::com::S_OK;
}

// T makes its new object through `static HRESULT Create(Itf**)`; fill(T&)
// copies the values into it and answers an HRESULT, same(const T&) compares.
template <class T, class Itf, class Fill, class Same>
plat::com::HRESULT ExactCopy(Itf** copy, const plat::com::GUID& clsid, const plat::com::GUID& iid,
                             const wchar_t* notExact, Fill&& fill, Same&& same)
{
    if (!copy)
        return plat::com::E_INVALIDARG;
    *copy = nullptr;
    plat::com::CComPtr<Itf> made;
    plat::com::HRESULT hr = T::Create(&made);
    if (plat::com::FAILED(hr))
        return hr;
    T& object = *static_cast<T*>(made.Get());
    hr = fill(object);
    if (plat::com::FAILED(hr))
        return hr;
    if (!same(static_cast<const T&>(object)))
        return ReportComError(clsid, std::wstring(notExact), iid, plat::com::E_FAIL);
    *copy = made.Detach();
    return plat::com::S_OK;
}

} // namespace chartcom
